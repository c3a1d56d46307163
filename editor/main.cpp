// The scenario editor's entry point.

#include "editor/KalpenApp.h"
#include "platform/ui/Language.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // French throughout, Qt's own dialogs included.
    InstallFrenchInterface(app);
    CKalpenApp& theApp = KalpenApp();
    const bool started = theApp.InitInstance(CKalpenApp::CommandLineOf(QCoreApplication::arguments()));
    const int code = started ? QApplication::exec() : 1;
    // The windows go while the application object still exists.
    theApp.ExitInstance();
    return code;
}
