/*
 * Runs setup as a Qt application whose only job is one installation. WinMain records the program's
 * own file in setupInfo, sets the application's name and icon, makes the hidden main window and
 * runs the event loop. The window's creation reads the recorded destination folder from the
 * machine settings into setupInfo, then queues the install command, so DoInstallation runs inside
 * the loop and the loop ends as soon as it returns. The registry helpers work on the machine root,
 * and SetupMessageBox sends setup's messages to a test hook, the dialog layer's hook or a
 * QMessageBox.
 */
#include "setup/infinst.h"

#include "platform/settings/Registry.h"
#include "platform/ui/MessageBox.h"
#include "resources/desktop/Icons.h"
#include "setup/doinst.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

INSTALLINFO setupInfo;
int gLicenseAccepted = 0;
bool bCreated = false;

namespace {

// The message and command ids MainWndProc dispatches on; every other message falls to the default
// case and does nothing.
enum : unsigned { WM_CREATE = 0x0001, IDM_INSTALL = 100 };

// A function-local static, so the hook exists on first use whatever the order of static
// initialization.
SetupMessageHook& Hook()
{
    static SetupMessageHook hook;
    return hook;
}

// The main window: it carries the message loop and is never shown.
class CMainWindow : public QWidget {
public:
    CMainWindow()
    {
        setWindowTitle(QStringLiteral("Kalvor Installation"));
        setWindowIcon(SetupIconPixmap(32));
        // The create case runs from the constructor, so the folder is read and the install command
        // queued before exec() starts.
        MainWndProc(WM_CREATE, 0);
    }

    void MainWndProc(unsigned message, unsigned command)
    {
        switch (message) {
        case WM_CREATE:
            // GetRegString writes only on success, so a missing key or value leaves pszDestPath as
            // it was.
            GetRegString(QString::fromLatin1(kUserInfoKey), QString::fromLatin1(kDestinationValue),
                         setupInfo.pszDestPath);
            // A zero-delay single shot fires only once the event loop runs, so the wizard's
            // dialogs run inside it; with the window as context, the call is dropped if the window
            // is gone.
            QTimer::singleShot(0, this, [this] { MainWndProc(WM_COMMAND, IDM_INSTALL); });
            break;
        case WM_COMMAND:
            if (command == IDM_INSTALL) {
                DoInstallation(this, setupInfo);
                // Exit code 0 whatever DoInstallation returned.
                QCoreApplication::exit(0);
            }
            break;
        default:
            break;
        }
    }
};

CMainWindow* g_mainWindow = nullptr;

} // namespace

bool InitApplication(const HINSTANCE&)
{
    // The name is the caption of the file queue's messages; a display name
    // would also be added to every window title.
    QApplication::setApplicationName(QStringLiteral("Kalvor Install"));
    QApplication::setWindowIcon(SetupIconPixmap(64));
    return true;
}

bool InitInstance(const HINSTANCE&, int)
{
    g_mainWindow = new CMainWindow;
    bCreated = true;
    return g_mainWindow != nullptr;
}

int WinMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program's own file, whose folder holds the INF and the files.
    setupInfo.hInst.file = QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath();
    if (!InitApplication(setupInfo.hInst) || !InitInstance(setupInfo.hInst, 0))
        return 0;
    // The main window is never shown, so the wizard and message boxes closing must not end the
    // loop; only the exit in MainWndProc does.
    app.setQuitOnLastWindowClosed(false);
    const int code = QApplication::exec();
    // Deleted after exec() returns, while the QApplication still exists.
    delete g_mainWindow;
    g_mainWindow = nullptr;
    return code;
}

bool RuntimeRegistration(const INSTALLINFO& info)
{
    return RegisterString(QString::fromLatin1(kUserInfoKey), QString::fromLatin1(kDestinationValue), info.pszDestPath);
}

bool RegisterString(const QString& subKey, const QString& valueName, const QString& text)
{
    CRegistry machine = CRegistry::LocalMachine();
    return machine.SetValue(subKey, valueName, text) ? true : false;
}

bool GetRegString(const QString& subKey, const QString& valueName, QString& buffer)
{
    const std::optional<QString> value = CRegistry::LocalMachine().GetValue(subKey, valueName);
    if (!value)
        return false;
    buffer = *value;
    return true;
}

void SetSetupMessageHook(SetupMessageHook hook)
{
    Hook() = std::move(hook);
}

int SetupMessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type)
{
    if (Hook())
        return Hook()(text, caption, type);
    if (CurrentMessageBoxHook())
        return CurrentMessageBoxHook()(text, type);
    // With no QApplication no widget can be shown: 0 is returned, not IDOK.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    // Only the bits under 0xF0 choose the icon; a value there matching none of the three gives no
    // icon.
    const QMessageBox::Icon icon = (type & 0xF0) == MB_ICONSTOP          ? QMessageBox::Critical
                                   : (type & 0xF0) == MB_ICONEXCLAMATION ? QMessageBox::Warning
                                   : (type & 0xF0) == MB_ICONINFORMATION ? QMessageBox::Information
                                                                         : QMessageBox::NoIcon;
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, owner ? owner->window() : nullptr);
    // One OK button whatever the type asks for, so a shown box always answers IDOK.
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return IDOK;
}
