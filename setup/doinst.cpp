#include "setup/doinst.h"

#include "platform/settings/Registry.h"
#include "platform/setupapi/SetupApi.h"
#include "platform/ui/MessageBox.h"
#include "setup/instwiz.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <unistd.h>

namespace {

constexpr const char* kFailure = "Installation script did not complete successfully!";

DesktopToolHook& ToolHook()
{
    static DesktopToolHook hook;
    return hook;
}

// The package that brings each desktop tool, for the message when it is missing.
QString PackageOf(const QString& tool)
{
    return tool == u"update-mime-database" ? QStringLiteral("shared-mime-info") : QStringLiteral("desktop-file-utils");
}

QString RunDesktopTool(const QString& tool, const QStringList& arguments)
{
    if (ToolHook())
        return ToolHook()(tool, arguments);
    const QString command = tool + u' ' + arguments.join(u' ');
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return QStringLiteral("%1: the program was not found (the package %2 installs it).")
            .arg(command, PackageOf(tool));
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return QStringLiteral("%1: %2").arg(command, process.errorString());
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        return QStringLiteral("%1: it did not finish.").arg(command);
    }
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return QString();
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return QStringLiteral("%1: %2").arg(
        command, said.isEmpty() ? QStringLiteral("it ended with code %1.").arg(process.exitCode()) : said);
}

// The registry values, beside "DestinationPath", that let an
// uninstallation leave things as the first installation found them.
constexpr const char* kDesktopFolderValue = "DesktopDataPath";
constexpr const char* kDesktopFoundValue = "DesktopDataFound";     // paths below it, ';' between them
constexpr const char* kSettingsFoundValue = "SettingsFolderFound"; // "1" when the settings folder was there

// The files update-mime-database writes at the top of the database, besides
// one file per type in the folder of its media type.
constexpr const char* kMimeDatabaseFiles[] = {"mime.cache",    "globs",      "globs2",    "magic",
                                              "types",         "subclasses", "aliases",   "XMLnamespaces",
                                              "generic-icons", "icons",      "treemagic", "version"};

std::optional<QString> Machine(const char* value)
{
    return CRegistry::LocalMachine().GetValue(QString::fromLatin1(kUserInfoKey), QString::fromLatin1(value));
}

bool SetMachine(const char* value, const QString& text)
{
    return CRegistry::LocalMachine().SetValue(QString::fromLatin1(kUserInfoKey), QString::fromLatin1(value), text);
}

// The paths below the desktop's data folder that setup's work touches: the
// folder itself ("."), the folders of the queued files and their parents,
// the menu folder, and the two databases.
QStringList DesktopPaths(HSPFILEQ queue, const QString& data)
{
    QStringList paths = {QStringLiteral("."),    QStringLiteral("applications"),  QString::fromLatin1(kMenuDatabase),
                         QStringLiteral("mime"), QStringLiteral("mime/packages"), QString::fromLatin1(kMimeDatabase)};
    const QString root = QDir::cleanPath(data) + u'/';
    for (int i = 0; i < SetupGetFileQueueCount(queue); ++i) {
        const QString target = SetupGetQueuedFile(queue, i).paths.Target;
        if (!target.startsWith(root))
            continue;
        QString folder = QFileInfo(target.mid(root.size())).path();
        for (; folder != u"." && !folder.isEmpty(); folder = QFileInfo(folder).path())
            paths << folder;
    }
    paths.removeDuplicates();
    return paths;
}

// Whether the folder holds a file of that pattern (in its sub-folders too
// when asked).
bool Holds(const QString& folder, const QString& pattern, bool below)
{
    QDirIterator it(folder, {pattern}, QDir::Files,
                    below ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    return it.hasNext();
}

// The sub-folders of a folder that hold nothing.
QStringList EmptyFolders(const QString& folder)
{
    QStringList empty;
    for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (QDir(folder + u'/' + name).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            empty << name;
    return empty;
}

// A media type or subtype name as the database's "types" file lists it.
bool TypeName(const QString& name)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9!#$&+^_.-]{0,126}$"));
    return valid.match(name).hasMatch();
}

// The database update-mime-database generated, once no package feeds it:
// its files, and the file of each type it lists, with the media folders
// left empty.
void RemoveMimeDatabase(const QString& mime)
{
    QFile types(mime + QStringLiteral("/types"));
    QStringList media;
    if (types.size() <= (1 << 20) && types.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : types.readAll().split('\n')) {
            const QStringList names = QString::fromUtf8(line).trimmed().split(u'/');
            if (names.size() != 2 || !TypeName(names[0]) || !TypeName(names[1]))
                continue;
            QFile::remove(mime + u'/' + names[0] + u'/' + names[1] + QStringLiteral(".xml"));
            media << names[0];
        }
    }
    media.removeDuplicates();
    for (const QString& name : media)
        QDir().rmdir(mime + u'/' + name);
    for (const char* name : kMimeDatabaseFiles)
        QFile::remove(mime + u'/' + QString::fromLatin1(name));
}

// The machine's settings once an uninstallation removed its values: the
// file goes when nothing is left in it, and its folder when left empty,
// unless that folder was there before the installation.
void RemoveEmptySettings(bool folderFound)
{
    const QString file = CRegistry::LocalMachine().FileName();
    QFile f(file);
    if (f.size() < 4096 && f.open(QIODevice::ReadOnly) && f.readAll().trimmed().isEmpty()) {
        f.close();
        QFile::remove(file);
    }
    if (!folderFound)
        QDir().rmdir(QFileInfo(file).absolutePath());
}

QString SourceFolder(const INSTALLINFO& info)
{
    return QFileInfo(info.hInst.file).absolutePath() + u'/';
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

void SetDesktopToolHook(DesktopToolHook hook)
{
    ToolHook() = std::move(hook);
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

long InstallFinish(bool runNow, const DESKTOP_DATA& desktop, QString* failure)
{
    if (!runNow)
        return 0;
    const QString data = desktop.folder;
    auto found = [&](const QString& path) { return desktop.found.contains(path); };
    // The file queue removes the folders it leaves empty: those that were
    // there before come back.
    for (const QString& path : desktop.found)
        if (path != QLatin1String(kMenuDatabase) && path != QLatin1String(kMimeDatabase))
            QDir().mkpath(data + u'/' + path);
    auto removeFolder = [&](const QString& path) {
        if (!found(path))
            QDir().rmdir(data + u'/' + path);
    };

    QStringList why;
    const QString menu = data + QStringLiteral("/applications");
    if (found(QString::fromLatin1(kMenuDatabase)) || Holds(menu, QStringLiteral("*.desktop"), true)) {
        if (const QString said = RunDesktopTool(QStringLiteral("update-desktop-database"), {menu}); !said.isEmpty())
            why << said;
    } else {
        QFile::remove(data + u'/' + QString::fromLatin1(kMenuDatabase));
        removeFolder(QStringLiteral("applications"));
    }
    const QString mime = data + QStringLiteral("/mime");
    if (found(QString::fromLatin1(kMimeDatabase)) ||
        Holds(mime + QStringLiteral("/packages"), QStringLiteral("*.xml"), false)) {
        // The tool removes the files of the types that are gone, not their
        // media folders: those it empties go too.
        const QStringList empty = EmptyFolders(mime);
        if (const QString said = RunDesktopTool(QStringLiteral("update-mime-database"), {mime}); !said.isEmpty())
            why << said;
        for (const QString& folder : EmptyFolders(mime))
            if (!empty.contains(folder) && folder != u"packages")
                QDir().rmdir(mime + u'/' + folder);
    } else {
        RemoveMimeDatabase(mime);
        removeFolder(QStringLiteral("mime/packages"));
        removeFolder(QStringLiteral("mime"));
    }
    removeFolder(QStringLiteral("."));
    if (failure)
        *failure = why.join(u'\n');
    return why.isEmpty() ? 1 : 0;
}

bool DoInstallation(QWidget* hWnd, INSTALLINFO& info)
{
    // 1. The INF beside setup.
    const QString source = SourceFolder(info);
    const QString infPath = source + QStringLiteral("kalvor.inf");
    HINF inf = SetupOpenInfFile(infPath, INF_STYLE_WIN4);
    if (!inf) {
        Error(hWnd, QStringLiteral("The installation script cannot be read:\n%1").arg(SetupGetLastError()));
        return false;
    }

    // 2. The wizard; cancelled, setup ends.
    if (CreateWizard(hWnd, info.hInst) <= 0) {
        SetupCloseInfFile(inf);
        return false;
    }

    // 3. The folder: recorded for an installation (with whether the
    // settings folder was there before the first one); for an
    // uninstallation, the one an earlier installation recorded.
    const bool uninstall = info.iInstall_Type == IDC_UNINSTALL;
    const bool settingsFound = QFileInfo(QFileInfo(CRegistry::LocalMachine().FileName()).absolutePath()).isDir();
    if (uninstall) {
        QString recorded;
        if (!GetRegString(QString::fromLatin1(kUserInfoKey), QString::fromLatin1(kDestinationValue), recorded)
            || recorded.isEmpty()) {
            Error(hWnd, QStringLiteral("No installation of Kalvor is recorded on this machine: nothing was uninstalled."));
            SetupCloseInfFile(inf);
            return false;
        }
        info.pszDestPath = recorded;
    } else if (!RuntimeRegistration(info) ||
               (!Machine(kSettingsFoundValue) &&
                !SetMachine(kSettingsFoundValue, settingsFound ? QStringLiteral("1") : QStringLiteral("0")))) {
        Error(hWnd, QStringLiteral("The installation folder could not be recorded in %1.\n"
                                   "Run setup as the administrator (root).")
                        .arg(QDir::toNativeSeparators(CRegistry::LocalMachine().FileName())));
        SetupCloseInfFile(inf);
        return false;
    }

    // 4. The folders of the INF's directory ids; an uninstallation works in
    // the desktop's data folder that the installation used.
    DESKTOP_DATA desktop;
    desktop.folder = DesktopDataFolder();
    if (const std::optional<QString> used = Machine(kDesktopFolderValue);
        uninstall && used && QDir::isAbsolutePath(*used))
        desktop.folder = QDir::cleanPath(*used);
    if (!SetupSetDirectoryId(inf, kDirIdDestination, info.pszDestPath) ||
        !SetupSetDirectoryId(inf, kDirIdDesktopData, desktop.folder)) {
        if (uninstall)
            Error(hWnd, QStringLiteral("The recorded installation folder \"%1\" is not a full path: nothing was uninstalled.")
                            .arg(info.pszDestPath));
        SetupCloseInfFile(inf);
        return false;
    }

    // 5. The queue and the default callback's context.
    MY_INSTALL_DATA data;
    HSPFILEQ queue = SetupOpenFileQueue();
    data.pDefaultContext = queue ? SetupInitDefaultQueueCallbackEx(hWnd, nullptr, 0, 0, nullptr) : nullptr;
    if (!queue || !data.pDefaultContext) {
        if (queue)
            SetupCloseFileQueue(queue);
        SetupCloseInfFile(inf);
        return false;
    }

    // 6. The files of the chosen sections; the first refusal ends the work.
    bool result = true;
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
        result = false;
        refused = true;
    }

    // What of setup's work the desktop's data folder held before the first
    // installation: recorded by it (a later one keeps that record), read
    // back by the uninstallation.
    QString why;
    const QStringList paths = DesktopPaths(queue, desktop.folder);
    const bool recorded = Machine(kDesktopFolderValue) == desktop.folder;
    if (result && (uninstall || recorded)) {
        // Without a record (an installation by an earlier setup), the data
        // folder itself stays.
        const QStringList listed =
            Machine(kDesktopFoundValue).value_or(QStringLiteral(".")).split(u';', Qt::SkipEmptyParts);
        for (const QString& path : paths)
            if (listed.contains(path))
                desktop.found << path;
    } else if (result) {
        for (const QString& path : paths)
            if (QFileInfo::exists(desktop.folder + u'/' + path))
                desktop.found << path;
        if (!SetMachine(kDesktopFolderValue, desktop.folder) ||
            !SetMachine(kDesktopFoundValue, desktop.found.join(u';'))) {
            why = QStringLiteral("The installation could not be recorded in %1.")
                      .arg(QDir::toNativeSeparators(CRegistry::LocalMachine().FileName()));
            result = false;
        }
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
    if (why.isEmpty())
        why = SetupGetLastError();

    // 9. What was made is released.
    SetupTermDefaultQueueCallback(data.pDefaultContext);
    SetupCloseFileQueue(queue);
    SetupCloseInfFile(inf);

    // 10. The outcome.
    if (result) {
        bool settingsFolderFound = true;
        if (uninstall) {
            // Without a record (an installation by an earlier setup), the folder stays.
            settingsFolderFound = Machine(kSettingsFoundValue) != QStringLiteral("0");
            CRegistry machine = CRegistry::LocalMachine();
            for (const char* value : {kDestinationValue, kDesktopFolderValue, kDesktopFoundValue, kSettingsFoundValue})
                machine.DeleteValue(QString::fromLatin1(kUserInfoKey), QString::fromLatin1(value));
            // The folder goes too once nothing is left in it.
            QDir().rmdir(info.pszDestPath);
        }
        // The desktop's databases, when setup changed what feeds them.
        QString refresh;
        if ((uninstall || info.iCustom_Options1) && !InstallFinish(true, desktop, &refresh)) {
            Error(
                hWnd,
                QStringLiteral("%1, but the desktop's menus and file types could not be brought up to date:\n\n%2")
                    .arg(uninstall ? QStringLiteral("Kalvor was uninstalled") : QStringLiteral("Kalvor was installed"),
                         refresh));
            result = false;
        }
        if (uninstall)
            RemoveEmptySettings(settingsFolderFound);
    } else if (!refused) {
        Error(hWnd, why.isEmpty() ? QString::fromLatin1(kFailure)
                                  : QString::fromLatin1(kFailure) + QStringLiteral("\n\n") + why);
    }
    return result;
}
