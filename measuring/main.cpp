// The measuring program's entry: the Qt application, the application
// object's start, the message loop and the exit.

#include "measuring/KalvorApp.h"
#include "measuring/KalvorView.h"
#include "platform/ui/Language.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    // French throughout, Qt's own dialogs included.
    InstallFrenchInterface(qapp);
    CKalvorApp& app = KalvorApp();
    app.m_makeView = [] { return new CKalvorView; };

    // The splash and the first-start reminder come and go before the main
    // window stays: their closing must not end the program.
    qapp.setQuitOnLastWindowClosed(false);
    if (!app.InitInstance(CKalvorApp::DocumentPathOf(QCoreApplication::arguments())))
        return app.ExitInstance();
    qapp.setQuitOnLastWindowClosed(true);
    app.m_nExitCode = qapp.exec();
    return app.ExitInstance();
}
