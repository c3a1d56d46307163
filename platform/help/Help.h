#pragma once
// Opening the programs' help file in the desktop's viewer.

#include <QString>
#include <QUrl>

#include <functional>

// Opens the file of that name, taken from the current folder, with the
// desktop's viewer for its type. The name is only ever a file path: it goes
// to the desktop as a file URL and is never part of a command. False when no
// such file exists, when there is no application object to ask the desktop
// through, or when the desktop cannot open it.
bool OpenHelpFile(const QString& fileName);

// Tests: while a hook is set it receives the file URL instead of the desktop,
// and its result is OpenHelpFile's. An empty hook restores the desktop.
using HelpHook = std::function<bool(const QUrl& url)>;
void SetHelpHook(HelpHook hook);
HelpHook CurrentHelpHook();
