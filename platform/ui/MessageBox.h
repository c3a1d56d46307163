#pragma once
// Modal message boxes, as the programs ask them: a text, a set of buttons and
// an icon, the answer being the button pressed. Tests install a hook that
// receives every message instead of the screen.

#include <QString>

#include <functional>

enum : unsigned int {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};

enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The caption of every message box: the program's title ("Kalvor",
// "Kalpen"). Until one is set, the application's name.
void SetMessageBoxTitle(const QString& title);
QString MessageBoxTitle();

// A modal message box over the application's active window, at least as
// wide as a title bar needs to show its caption whole; returns the
// button pressed (Escape or closing the box gives IDCANCEL where there is a
// Cancel button, IDOK for a lone OK, IDNO for Yes/No). Without an
// application object nothing can be shown and the result is 0.
int AfxMessageBox(const QString& text, unsigned int type = MB_OK);

// While a hook is set, every message box goes to it instead of the screen,
// and its result is the button. An empty hook restores the screen.
using MessageBoxHook = std::function<int(const QString& text, unsigned int type)>;
void SetMessageBoxHook(MessageBoxHook hook);
// The hook in place (empty when none), so that a test can put it back.
MessageBoxHook CurrentMessageBoxHook();
