#pragma once
// What every test program of widgets does once its application object
// exists: French, as the programs are; a message box that no test expects
// fails the running test instead of waiting for a click that never comes;
// no sound is played. Then every test.

#include "platform/sound/Sound.h"
#include "platform/ui/Language.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>

inline int RunWidgetTests(QApplication& app)
{
    // The tests that read the toolkit's French texts check they are there.
    InstallFrenchInterface(app);
    SetMessageBoxHook([](const QString& text, unsigned int) {
        ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        return IDOK;
    });
    SetSoundHook([](const std::string&) {});
    return RUN_ALL_TESTS();
}
