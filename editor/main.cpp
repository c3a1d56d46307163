// The scenario editor's entry point.

#include "editor/KalpenApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CKalpenApp& theApp = KalpenApp();
    if (!theApp.InitInstance(CKalpenApp::CommandLineOf(QCoreApplication::arguments())))
        return 1;
    const int code = QApplication::exec();
    theApp.ExitInstance();
    return code;
}
