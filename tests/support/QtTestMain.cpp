// The main of the test programs that use widgets: a QApplication on the
// offscreen platform (unless the environment names another), in French as
// the programs are, then every test.
// A message box that no test expects fails the running test instead of
// waiting for a click that never comes, and no sound is played.

#include "platform/sound/Sound.h"
#include "platform/ui/Language.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Also when ctest lists the tests, outside the tests' own environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // French, as the programs are (the tests that read it check it is there).
    InstallFrenchInterface(app);
    SetMessageBoxHook([](const QString& text, unsigned int) {
        ADD_FAILURE() << "unexpected message box: " << text.toStdString();
        return IDOK;
    });
    SetSoundHook([](const std::string&) {});
    return RUN_ALL_TESTS();
}
