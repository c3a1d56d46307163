#pragma once
// The programs speak French, the toolkit's own windows included: its file
// dialogs, message box buttons and edit menus through Qt's French
// translations (Debian's qt6-translations-l10n), the date picker's month and
// day names and the file dialogs' sizes, dates and file types through a
// French default locale for the widgets. Numbers typed and shown
// in dialogs keep their C-locale forms: the data exchange formats and reads
// them itself, and the C library's numeric locale stays "C".

class QCoreApplication;

// Installs the French translations of Qt and the French locale; call once
// the application object exists. False when Qt's French translations cannot
// be found (the toolkit's texts then stay English).
bool InstallFrenchInterface(QCoreApplication& app);
