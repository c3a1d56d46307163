// The project's own distribution: kalvor.inf installs the whole system from
// the build's distribution folder into temporary folders; the desktop
// accepts its menu entries and file types; the installed kalvor starts and
// opens the measurement file named on its command line; the uninstallation
// takes everything away again.

#include "platform/database/Database.h"
#include "platform/settings/Profile.h"
#include "platform/settings/Registry.h"
#include "tests/setup/SetupFixture.h"
#include "tools/make-samples/SampleFiles.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QXmlStreamReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class KalvorInfTest : public SetupFixture {
protected:
    void SetUp() override
    {
        SetupFixture::SetUp();
        setupInfo.hInst.file = QStringLiteral(KALVOR_DIST_DIR "/setup");
        // The desktop tools run for real, on the temporary data folder.
        SetDesktopToolHook({});
    }

    bool Run(std::function<void(QDialog*)> walk)
    {
        gLicenseAccepted = 0;
        ModalAnswers answers{[walk](QDialog* sheet) {
            NextThroughLicence(sheet, Press(IDC_YES));
            Click(sheet, "next");
            walk(sheet);
        }};
        return DoInstallation(nullptr, setupInfo);
    }
    QString Folder() const { return m_root.path() + "/Programmes/Kalvor"; }
    QString Data(const QString& name) const { return m_desktop.path() + "/" + name; }
    // A configured installation of every component into Folder().
    bool InstallAll()
    {
        QDir().mkpath(m_root.path() + "/Programmes");
        return Run([&](QDialog* sheet) {
            ClickControl(sheet, IDC_CONFIGURED);
            Click(sheet, "next");
            SetDlgItemText(static_cast<CPropertySheet*>(sheet)->CurrentPage(), IDC_DESTINATION, Folder());
            Click(sheet, "next");
            Click(sheet, "next");
            Click(sheet, "finish");
        });
    }
    bool Uninstall()
    {
        return Run([](QDialog* sheet) {
            ClickControl(sheet, IDC_UNINSTALL);
            Click(sheet, "finish");
        });
    }
    QString FirstMessage() const { return m_messages.empty() ? QString() : m_messages[0].text; }
};

// Every file and folder below `root`, by its path from there (folders end
// with /), with a digest of each file's bytes when asked.
QStringList Listing(const QString& root, bool contents = false)
{
    QStringList list;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        QString entry = info.filePath().mid(root.size() + 1) + (info.isDir() ? "/" : "");
        if (contents && info.isFile())
            entry += " " + QCryptographicHash::hash(SetupFixture::ReadFile(info.filePath()), QCryptographicHash::Sha256)
                               .toHex()
                               .left(16);
        list << entry;
    }
    list.sort();
    return list;
}

// The file type the desktop gives a file (GLib's lookup), with this data
// folder before the system's.
QString ContentType(const QString& file, const QString& data)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", data);
    p.setProcessEnvironment(env);
    p.start("gio", {"info", "-a", "standard::content-type", file});
    if (!p.waitForFinished(30000))
        return "gio did not run (libglib2.0-bin is installed by scripts/install-deps)";
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n'))
        if (line.trimmed().startsWith("standard::content-type:"))
            return line.section(':', -1).trimmed();
    return "no type";
}

QString Validate(const QString& desktopFile)
{
    QProcess p;
    p.start(QStringLiteral("desktop-file-validate"), {desktopFile});
    if (!p.waitForFinished(30000))
        return "desktop-file-validate did not run (desktop-file-utils is installed by scripts/install-deps)";
    const QString said = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
    return p.exitCode() == 0 && said.isEmpty() ? QString() : said;
}

// Waits until a program opens the pipe for reading; false after the time.
bool PipeOpenedByReader(const QString& pipe, int milliseconds, int& fd)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) {
        fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            return true;
        QThread::msleep(20);
    }
    return false;
}

TEST_F(KalvorInfTest, InstallsTheWholeSystemThatStartsAndOpensAMeasurementThenUninstallsIt)
{
    ASSERT_TRUE(InstallAll()) << FirstMessage().toStdString();

    // The programs, their sounds, the licence, the data folders and samples.
    for (const char* name : {"kalvor", "kalpen", "Change.wav", "All.wav", "Export.wav", "license.txt",
                             "Scenarios/Distance.sce", "Scenarios/Angle3pts.sce", "Scenarios/Index.sce",
                             "Scenarios/Cercles.sce", "Scenarios/Cupule.sce", "Radios/Exemple.bmp"})
        EXPECT_TRUE(QFileInfo(Folder() + "/" + name).isFile()) << name;
    for (const char* name : {"Mesures", "Calques", "Database"})
        EXPECT_TRUE(QFileInfo(Folder() + "/" + name).isDir()) << name;
    EXPECT_TRUE(QFileInfo(Folder() + "/kalvor").isExecutable());
    for (const char* name : {"icons/hicolor/48x48/apps/kalvor.png", "icons/hicolor/256x256/apps/kalpen.png"})
        EXPECT_TRUE(QFileInfo(Data(name)).isFile()) << name;
    EXPECT_EQ(CRegistry::LocalMachine().GetValue("Software\\ODBC\\ODBCINST.INI\\ODBC Drivers", kWorkbookDriverName),
              "Installed");

    // The desktop's menu entries and file types.
    for (const char* program : {"kalvor", "kalpen"}) {
        const QString entry = Data(QStringLiteral("applications/%1.desktop").arg(program));
        EXPECT_EQ(Validate(entry), QString()) << program;
        EXPECT_TRUE(ReadFile(entry).contains("Exec=\"" + Folder().toUtf8() + "/" + program + "\" %f")) << program;
    }
    EXPECT_TRUE(ReadFile(Data("applications/mimeinfo.cache")).contains("application/x-kalvor-measurement=kalvor.desktop"))
        << "the menu database was refreshed";
    QFile mime(Data("mime/packages/kalvor.xml"));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&mime);
    QStringList globs;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"glob")
            globs << xml.attributes().value("pattern").toString();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(globs, (QStringList{"*.kvr", "*.sce"}));
    EXPECT_TRUE(ReadFile(Data("mime/globs2")).contains("*.kvr")) << "the MIME database was refreshed";

    // kalvor starts from its folder and opens the file on its command line:
    // a pipe shows the moment the program opens it.
    CProfile("Brenak", "Kalvor").WriteProfileString("Remnants", "Factor", "1.000000"); // no first-start reminder
    const QString pipe = m_root.path() + "/from the desktop.kvr";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QProcess kalvor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    kalvor.setProcessEnvironment(env);
    kalvor.setProcessChannelMode(QProcess::MergedChannels);
    kalvor.start(Folder() + "/kalvor", {pipe});
    ASSERT_TRUE(kalvor.waitForStarted(10000));
    int fd = -1;
    const bool opened = PipeOpenedByReader(pipe, 60000, fd);
    if (fd >= 0)
        ::close(fd);
    EXPECT_TRUE(opened) << "kalvor did not open the file named on its command line";
    EXPECT_EQ(kalvor.state(), QProcess::Running) << kalvor.readAll().toStdString();
    kalvor.kill();
    kalvor.waitForFinished(10000);

    // The uninstallation takes it all away.
    ASSERT_TRUE(Uninstall()) << FirstMessage().toStdString();
    EXPECT_FALSE(QFileInfo::exists(Folder()));
    EXPECT_FALSE(QFileInfo::exists(Data("applications/kalvor.desktop")));
    EXPECT_FALSE(QFileInfo::exists(Data("mime/packages/kalvor.xml")));
    EXPECT_FALSE(QFileInfo::exists(Data("icons/hicolor/48x48/apps/kalvor.png")));
    EXPECT_FALSE(ReadFile(Data("applications/mimeinfo.cache")).contains("kalvor"));
    EXPECT_FALSE(CRegistry::LocalMachine().GetValue("Software\\ODBC\\ODBCINST.INI\\ODBC Drivers", kWorkbookDriverName));
}

// The installed program folder holds every sample file that the build lays
// into the program folder (build/bin), byte for byte, and the empty data
// folders; the driver the third component enters is the one the export
// lists.
TEST_F(KalvorInfTest, InstalledCopyHoldsEverySampleFileOfTheProgramFolder)
{
    ASSERT_TRUE(InstallAll()) << FirstMessage().toStdString();
    QTemporaryDir program;
    std::string error;
    ASSERT_TRUE(WriteSampleFiles(program.path().toStdString(), error)) << error;
    for (const char* folder : {"Mesures", "Database"})
        QDir().mkpath(program.path() + "/" + folder);
    for (const char* folder : {"Scenarios", "Radios", "Calques", "Mesures", "Database"}) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(QFileInfo(Folder() + "/" + folder).isDir());
        EXPECT_EQ(Listing(Folder() + "/" + folder, true), Listing(program.path() + "/" + folder, true));
    }

    std::array<char, 2000> drivers{};
    ASSERT_TRUE(SQLGetInstalledDrivers(drivers.data(), uint16_t(drivers.size()), nullptr));
    EXPECT_EQ(CRegistry::LocalMachine().GetValue("Software\\ODBC\\ODBCINST.INI\\ODBC Drivers",
                                                 QString::fromUtf8(drivers.data())),
              "Installed");
}

// What the desktop's data folder and the settings held before an
// installation they hold again after its uninstallation, file for file, and
// a .kvr or .sce file has the type it had: in a fresh data folder, and in
// one that already held another program's menu entry, file type and icon
// (refreshed by the real tools), an empty icon folder and other settings.
TEST_F(KalvorInfTest, UninstallLeavesTheDesktopDataAndSettingsAsTheInstallationFoundThem)
{
    struct Prefix {
        const char* name;
        bool withOtherData;
    };
    for (const Prefix prefix : {Prefix{"fresh", false}, Prefix{"with other desktop data", true}}) {
        SCOPED_TRACE(prefix.name);
        QTemporaryDir desktop, settings;
        qputenv("XDG_DATA_HOME", desktop.path().toLocal8Bit());
        // Fresh: the settings folder is made by the installation.
        const QString settingsFolder = settings.path() + (prefix.withOtherData ? "" : "/machine");
        qputenv("KALVOR_SETTINGS_DIR", settingsFolder.toLocal8Bit());
        const QString data = desktop.path();
        if (prefix.withOtherData) {
            WriteFile(data + "/applications/other.desktop",
                      "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\nMimeType=text/x-other-notes;\n");
            WriteFile(
                data + "/mime/packages/other.xml",
                "<?xml version=\"1.0\"?>\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                "  <mime-type type=\"text/x-other-notes\"><sub-class-of type=\"text/plain\"/>"
                "<comment>Notes</comment><glob pattern=\"*.notes\"/></mime-type>\n</mime-info>\n");
            WriteFile(data + "/icons/hicolor/48x48/apps/other.png", "png");
            QDir().mkpath(data + "/icons/hicolor/256x256/apps");
            for (const auto& [tool, folder] :
                 {std::pair{"update-desktop-database", "/applications"}, std::pair{"update-mime-database", "/mime"}}) {
                QProcess p;
                p.start(tool, {data + folder});
                ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << tool;
            }
            ASSERT_TRUE(CRegistry::LocalMachine().SetValue("Software\\Other", "Kept", "yes"));
        }
        const QString kvr = m_root.path() + "/patient.kvr", sce = m_root.path() + "/hanche.sce",
                      notes = m_root.path() + "/a.notes";
        WriteFile(kvr, QByteArray(64, '\x01'));
        WriteFile(sce, QByteArray(64, '\x02'));
        WriteFile(notes, "notes\n");
        const QStringList types = {ContentType(kvr, data), ContentType(sce, data), ContentType(notes, data)};
        const QStringList dataBefore = Listing(data), settingsBefore = Listing(settings.path());
        ASSERT_NE(types[0], "application/x-kalvor-measurement");

        ASSERT_TRUE(InstallAll()) << FirstMessage().toStdString();
        EXPECT_EQ(ContentType(kvr, data), "application/x-kalvor-measurement");
        EXPECT_EQ(ContentType(sce, data), "application/x-kalpen-scenario");
        EXPECT_EQ(ContentType(notes, data), types[2]);

        ASSERT_TRUE(Uninstall()) << FirstMessage().toStdString();
        EXPECT_TRUE(m_messages.empty()) << FirstMessage().toStdString();
        EXPECT_EQ(Listing(data), dataBefore);
        EXPECT_EQ(Listing(settings.path()), settingsBefore);
        EXPECT_EQ((QStringList{ContentType(kvr, data), ContentType(sce, data), ContentType(notes, data)}), types);
        if (prefix.withOtherData) {
            EXPECT_EQ(CRegistry::LocalMachine().GetValue("Software\\Other", "Kept"), "yes");
            EXPECT_FALSE(ReadFile(data + "/applications/mimeinfo.cache").contains("kalvor"));
            EXPECT_TRUE(ReadFile(data + "/applications/mimeinfo.cache").contains("text/x-other-notes=other.desktop"));
        }
        EXPECT_FALSE(QFileInfo::exists(Folder()));
        m_messages.clear();
    }
}

} // namespace
