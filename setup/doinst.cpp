#include "setup/doinst.h"

#include "platform/settings/Registry.h"
#include "platform/setupapi/SetupApi.h"
#include "platform/ui/MessageBox.h"
#include "setup/instwiz.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace {

constexpr const char* kFailure = "Installation script did not complete successfully!";

DesktopToolRunner& Runner()
{
    static DesktopToolRunner runner;
    return runner;
}

void RunDesktopTool(const QString& tool, const QStringList& arguments)
{
    if (Runner()) {
        Runner()(tool, arguments);
        return;
    }
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.waitForFinished(60000);
}

QString SourceFolder(const INSTALLINFO& info)
{
    return QFileInfo(info.hInst).absolutePath() + u'/';
}

void Error(QWidget* owner, const QString& text)
{
    SetupMessageBox(owner, text, QString::fromLatin1(kErrorCaption), MB_OK | MB_ICONSTOP);
}

// Whether any file that the uninstallation deletes from the installation
// folder is there.
bool HoldsInstalledFile(HSPFILEQ queue, const QString& folder)
{
    const QString root = QDir::cleanPath(folder) + u'/';
    for (int i = 0; i < SetupGetFileQueueCount(queue); ++i) {
        const QueuedFile file = SetupGetQueuedFile(queue, i);
        if (file.operation == FILEOP_DELETE && file.paths.Target.startsWith(root) && QFileInfo(file.paths.Target).isFile())
            return true;
    }
    return false;
}

} // namespace

void SetDesktopToolRunner(DesktopToolRunner runner)
{
    Runner() = std::move(runner);
}

QString DesktopDataFolder()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    if (geteuid() == 0)
        return QStringLiteral("/usr/local/share");
    return QDir::homePath() + QStringLiteral("/.local/share");
}

unsigned MyQueueCallback(void* context, unsigned notification, uintptr_t param1, uintptr_t param2)
{
    // A file that cannot be deleted does not stop an uninstallation.
    if (notification == SPFILENOTIFY_DELETEERROR)
        return FILEOP_SKIP;
    auto* data = static_cast<MY_INSTALL_DATA*>(context);
    return SetupDefaultQueueCallback(data ? data->pDefaultContext : nullptr, notification, param1, param2);
}

long InstallFinish(BOOL runNow)
{
    if (!runNow)
        return 0;
    const QString data = DesktopDataFolder();
    if (QFileInfo(data + QStringLiteral("/applications")).isDir())
        RunDesktopTool(QStringLiteral("update-desktop-database"), {data + QStringLiteral("/applications")});
    if (QFileInfo(data + QStringLiteral("/mime")).isDir())
        RunDesktopTool(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")});
    return 1;
}

BOOL DoInstallation(QWidget* hWnd, INSTALLINFO& info)
{
    // 1. The INF beside setup.
    const QString source = SourceFolder(info);
    const QString infPath = source + QStringLiteral("kalvor.inf");
    HINF inf = SetupOpenInfFile(infPath, INF_STYLE_WIN4);
    if (!inf) {
        Error(hWnd, QStringLiteral("The installation script cannot be read:\n%1").arg(SetupGetLastError()));
        return FALSE;
    }

    // 2. The wizard; cancelled, setup ends.
    if (CreateWizard(hWnd, info.hInst) <= 0) {
        SetupCloseInfFile(inf);
        return FALSE;
    }

    // 3. The folder: recorded for an installation; for an uninstallation,
    // the one an earlier installation recorded.
    const bool uninstall = info.iInstall_Type == IDC_UNINSTALL;
    if (uninstall) {
        QString recorded;
        if (!GetRegString(QString::fromLatin1(kUserInfoKey), QString::fromLatin1(kDestinationValue), recorded)
            || recorded.isEmpty()) {
            Error(hWnd, QStringLiteral("No installation of Kalvor is recorded on this machine: nothing was uninstalled."));
            SetupCloseInfFile(inf);
            return FALSE;
        }
        info.pszDestPath = recorded;
    } else if (!RuntimeRegistration(info)) {
        Error(hWnd, QStringLiteral("The installation folder could not be recorded in %1.\n"
                                   "Run setup as the administrator (root).")
                        .arg(QDir::toNativeSeparators(CRegistry::LocalMachine().FileName())));
        SetupCloseInfFile(inf);
        return FALSE;
    }

    // 4. The folders of the INF's directory ids.
    if (!SetupSetDirectoryId(inf, kDirIdDestination, info.pszDestPath)
        || !SetupSetDirectoryId(inf, kDirIdDesktopData, DesktopDataFolder())) {
        if (uninstall)
            Error(hWnd, QStringLiteral("The recorded installation folder \"%1\" is not a full path: nothing was uninstalled.")
                            .arg(info.pszDestPath));
        SetupCloseInfFile(inf);
        return FALSE;
    }

    // 5. The queue and the default callback's context.
    MY_INSTALL_DATA data;
    HSPFILEQ queue = SetupOpenFileQueue();
    data.pDefaultContext = queue ? SetupInitDefaultQueueCallbackEx(hWnd, nullptr, 0, 0, nullptr) : nullptr;
    if (!queue || !data.pDefaultContext) {
        if (queue)
            SetupCloseFileQueue(queue);
        SetupCloseInfFile(inf);
        return FALSE;
    }

    // 6. The files of the chosen sections; the first refusal ends the work.
    BOOL result = TRUE;
    auto queueSection = [&](const char* section) {
        if (result)
            result = SetupInstallFilesFromInfSection(inf, nullptr, queue, QString::fromLatin1(section), source,
                                                     SP_COPY_NEWER);
    };
    if (uninstall) {
        queueSection("MyProgramUninstall");
    } else {
        if (info.iCustom_Options1)
            queueSection("ProductInstall");
        if (info.iCustom_Options2)
            queueSection("Option2Section");
        if (info.iCustom_Options3)
            queueSection("Option3Section");
    }
    bool refused = false;
    if (result && uninstall && !HoldsInstalledFile(queue, info.pszDestPath)) {
        Error(hWnd, QStringLiteral("No installed program of Kalvor was found in %1: nothing was uninstalled.")
                        .arg(QDir::toNativeSeparators(info.pszDestPath)));
        result = FALSE;
        refused = true;
    }

    // 7. The copies and deletions.
    if (result)
        result = SetupCommitFileQueue(hWnd, queue, MyQueueCallback, &data);

    // 8. An installation's INI and registry lines, once its files are in
    // place; an uninstallation's own lines (what removes the installation's
    // registrations), never the installation's.
    auto apply = [&](const char* section, unsigned flags) {
        if (result)
            result = SetupInstallFromInfSection(hWnd, inf, QString::fromLatin1(section), flags, nullptr, QString(), 0,
                                                nullptr, nullptr);
    };
    if (uninstall) {
        apply("MyProgramUninstall", SPINST_INIFILES | SPINST_REGISTRY);
    } else {
        if (info.iCustom_Options1)
            apply("ProductInstall", SPINST_INIFILES | SPINST_REGISTRY);
        if (info.iCustom_Options3)
            apply("Option3Section", SPINST_REGISTRY);
    }
    const QString why = SetupGetLastError();

    // 9. What was made is released.
    SetupTermDefaultQueueCallback(data.pDefaultContext);
    SetupCloseFileQueue(queue);
    SetupCloseInfFile(inf);

    // 10. The outcome.
    if (result) {
        if (uninstall) {
            CRegistry machine = CRegistry::LocalMachine();
            machine.DeleteValue(QString::fromLatin1(kUserInfoKey), QString::fromLatin1(kDestinationValue));
            // The folder goes too once nothing is left in it.
            QDir().rmdir(info.pszDestPath);
        }
        InstallFinish(TRUE);
    } else if (!refused) {
        Error(hWnd, why.isEmpty() ? QString::fromLatin1(kFailure)
                                  : QString::fromLatin1(kFailure) + QStringLiteral("\n\n") + why);
    }
    return result;
}
