// Installation, configured installation and uninstallation of a small INF
// made here, into temporary folders, through the whole of DoInstallation
// with its wizard answered.

#include "platform/settings/Registry.h"
#include "tests/setup/SetupFixture.h"

#include <filesystem>
#include <memory>

namespace {

// The tests expect DefaultDestDir files in Dest() and Menu files under the desktop data folder.
// ProductInstall copies prog and makes the empty Data folder. Option2Section adds lib.so, and
// Option3Section adds driver and its registry value. The uninstall section deletes every file
// section but runs only Unreg, so the Driver value is meant to survive it.
constexpr const char* kInf =
    "[Version]\nSignature=\"$Chicago$\"\n"
    "[SourceDisksNames]\n1=\"Test\",,,\n"
    "[SourceDisksFiles]\nprog=1\nlib.so=1\ndriver=1\n"
    "[DestinationDirs]\nDefaultDestDir=65600\nMenu=65601,applications\nData=65600,Mesures\n"
    "[ProductInstall]\nCopyFiles=Programs,Data\nUpdateInis=Entries\nAddReg=Reg\n"
    "[Option2Section]\nCopyFiles=Libs\n"
    "[Option3Section]\nCopyFiles=Drivers\nAddReg=DriverReg\n"
    "[MyProgramUninstall]\nDelFiles=Programs,Libs,Drivers,Data,Menu\nDelReg=Unreg\n"
    "[Unreg]\nHKLM,Software\\Test,Program\n"
    "[Programs]\nprog\n[Libs]\nlib.so\n[Drivers]\ndriver\n[Data]\n[Menu]\nprog.desktop\n"
    "[Entries]\n%65601%\\applications\\prog.desktop,Desktop Entry,,\"Exec=%65600%/prog\"\n"
    "[Reg]\nHKLM,Software\\Test,Program,,%65600%\\prog\n"
    "[DriverReg]\nHKLM,Software\\Test,Driver,,installed\n";

// Key on the local machine where setup records DestinationPath. The uninstallation reads it to
// find what to remove and deletes the value when done.
const char* kUserInfo = "Software\\Brenak\\Kalvor\\UserInfo\\";

// Each test starts from SetupFixture's temporary folders, with messages and desktop tool calls
// recorded instead of shown or run.
class InstallTest : public SetupFixture {
protected:
    void SetUp() override
    {
        // The base comes first: it checks the temporary folders, points the settings and desktop
        // data variables at them and installs the hooks before any source file is written.
        SetupFixture::SetUp();
        Write("kalvor.inf", kInf);
        // These names match the SourceDisksFiles entries; the contents are what the tests read
        // back from the destination.
        Write("prog", "program");
        Write("lib.so", "library");
        Write("driver", "driver");
    }

    // DoInstallation with the wizard walked by `walk` after the licence is accepted.
    bool Run(std::function<void(QDialog*)> walk)
    {
        // The answers live only for this call and act on the sheet once it is modal. Welcome Next,
        // then the licence answered Yes, then one more Next reaches the choice page where `walk`
        // takes over.
        ModalAnswers answers{[walk](QDialog* sheet) {
            NextThroughLicence(sheet, Press(IDC_YES));
            Click(sheet, "next");
            walk(sheet);
        }};
        // This blocks until the wizard closes, so every click must be queued in `answers`
        // beforehand. Tests set gLicenseAccepted back to 0 before each later Run, as SetUp does
        // before the first.
        return DoInstallation(nullptr, setupInfo);
    }
    // Leaves the choice page as it opens and goes through to Finish; the tests show this installs
    // prog and lib.so but not driver.
    static void Standard(QDialog* sheet)
    {
        Click(sheet, "next");
        Click(sheet, "finish");
    }
    // The lambda is returned and run later, so `folder` and `untick` are captured by value. Each
    // id is clicked once, which toggles it: the configured page starts with both options on, and
    // {IDC_OPTION2} drops lib.so.
    std::function<void(QDialog*)> Configured(const QString& folder, std::vector<int> untick = {})
    {
        return [folder, untick](QDialog* sheet) {
            ClickControl(sheet, IDC_CONFIGURED);
            Click(sheet, "next");
            SetDlgItemText(static_cast<CPropertySheet*>(sheet)->CurrentPage(), IDC_DESTINATION, folder);
            Click(sheet, "next");
            for (int id : untick)
                ClickControl(sheet, id);
            Click(sheet, "next");
            Click(sheet, "finish");
        };
    }
    // Uninstallation goes straight from the choice page to Finish, with no destination or
    // component page.
    static void Uninstall(QDialog* sheet)
    {
        ClickControl(sheet, IDC_UNINSTALL);
        Click(sheet, "finish");
    }
    std::optional<QString> Machine(const char* key, const char* value) const
    {
        // An empty optional means the value is absent; EXPECT_FALSE on the result checks exactly
        // that.
        return CRegistry::LocalMachine().GetValue(key, value);
    }
    QString Menu() const { return m_desktop.path() + "/applications/prog.desktop"; }
    QStringList Refreshes() const
    {
        // The one command line the recording hook logs for the menu database: tool name, a space,
        // then the applications folder.
        return {"update-desktop-database " + m_desktop.path() + "/applications"};
    }
};

TEST_F(InstallTest, StandardInstallsTheProgramsAndLibrariesRecordsTheFolderAndRefreshesTheDesktopOnce)
{
    // The first setup message is streamed so a failed run shows why.
    ASSERT_TRUE(Run(Standard)) << (m_messages.empty() ? "" : m_messages[0].text.toStdString());
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(ReadFile(Dest("prog")), "program");
    EXPECT_EQ(ReadFile(Dest("lib.so")), "library");
    EXPECT_FALSE(QFileInfo::exists(Dest("driver")));
    EXPECT_TRUE(QFileInfo(Dest("Mesures")).isDir()) << "a data folder is made empty";
    // The INF line becomes a section header and an Exec line, with %65600% expanded to Dest().
    EXPECT_EQ(ReadFile(Menu()), "[Desktop Entry]\nExec=" + Dest().toUtf8() + "/prog\n");
    EXPECT_EQ(Machine(kUserInfo, "DestinationPath"), Dest());
    // The registry string keeps its backslash after the expanded folder.
    EXPECT_EQ(Machine("Software\\Test", "Program"), Dest() + "\\prog");
    EXPECT_FALSE(Machine("Software\\Test", "Driver"));
    // Comparing the whole list checks that the tool ran exactly once.
    EXPECT_EQ(m_tools, Refreshes());
}

TEST_F(InstallTest, ConfiguredInstallsTheChosenComponentsIntoTheChosenFolder)
{
    const QString folder = m_root.path() + "/Choisi";
    ASSERT_TRUE(Run(Configured(folder, {IDC_OPTION2})));
    EXPECT_EQ(ReadFile(folder + "/prog"), "program");
    EXPECT_FALSE(QFileInfo::exists(folder + "/lib.so"));
    EXPECT_EQ(ReadFile(folder + "/driver"), "driver");
    EXPECT_EQ(Machine("Software\\Test", "Driver"), "installed");
    EXPECT_EQ(Machine(kUserInfo, "DestinationPath"), folder);
    // Choosing another folder must not also create the standard one.
    EXPECT_FALSE(QFileInfo::exists(Dest()));
}

TEST_F(InstallTest, NewerTargetIsKeptOnAReinstallation)
{
    ASSERT_TRUE(Run(Standard));
    WriteFile(Dest("prog"), "changed by the user");
    // Pushing the modification time 30 seconds ahead makes the installed file newer than the
    // source, so the second copy must skip it.
    std::filesystem::last_write_time(Dest("prog").toStdString(),
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(30));
    gLicenseAccepted = 0;
    ASSERT_TRUE(Run(Standard));
    EXPECT_EQ(ReadFile(Dest("prog")), "changed by the user");
}

TEST_F(InstallTest, UninstallRemovesTheRecordedInstallationAndNothingElse)
{
    const QString folder = m_root.path() + "/Choisi";
    ASSERT_TRUE(Run(Configured(folder)));
    // A file the user made inside the data folder; DelFiles names only the INF's own files, so it
    // must survive.
    WriteFile(folder + "/Mesures/patient.kvr", "the user's measurement");
    m_tools.clear();
    gLicenseAccepted = 0;
    // The standard folder set on the way must not replace the recorded one.
    ASSERT_TRUE(Run([](QDialog* sheet) {
        Click(sheet, "next");
        Click(sheet, "back");
        ClickControl(sheet, IDC_UNINSTALL);
        Click(sheet, "finish");
    })) << (m_messages.empty() ? "" : m_messages[0].text.toStdString());
    EXPECT_FALSE(QFileInfo::exists(folder + "/prog"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/driver"));
    EXPECT_EQ(ReadFile(folder + "/Mesures/patient.kvr"), "the user's measurement");
    // Menu was deleted by DelFiles; it would come back only if the install's UpdateInis ran again.
    EXPECT_FALSE(QFileInfo::exists(Menu())) << "the install's INI lines are not applied again";
    EXPECT_FALSE(Machine("Software\\Test", "Program")) << "the uninstallation's own registry lines are";
    EXPECT_EQ(Machine("Software\\Test", "Driver"), "installed") << "the install's are not";
    EXPECT_FALSE(Machine(kUserInfo, "DestinationPath"));
    // The applications folder held only prog.desktop, so with it gone no refresh runs.
    EXPECT_TRUE(m_tools.isEmpty()) << "no menu entry is left to feed the menu database";
    EXPECT_FALSE(QFileInfo::exists(m_desktop.path() + "/applications")) << "its cache went with the folder it made";
}

TEST_F(InstallTest, UninstallOfAnEmptiedFolderRemovesTheFolder)
{
    ASSERT_TRUE(Run(Standard));
    gLicenseAccepted = 0;
    ASSERT_TRUE(Run(Uninstall));
    EXPECT_FALSE(QFileInfo::exists(Dest()));
}

TEST_F(InstallTest, UninstallRefusesWithoutARecordOrWithoutAnInstalledProgram)
{
    // First case: nothing recorded, so setup refuses with one message and the outcome is false.
    EXPECT_FALSE(Run(Uninstall));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text, "No installation of Kalvor is recorded on this machine: nothing was uninstalled.");
    EXPECT_EQ(m_messages[0].caption, "Kalvor Install Error");

    m_messages.clear();
    // The folder exists and is recorded, so the second refusal comes only from prog being absent
    // there. The record is kept (171).
    QDir().mkpath(Dest());
    ASSERT_TRUE(CRegistry::LocalMachine().SetValue(kUserInfo, "DestinationPath", Dest()));
    gLicenseAccepted = 0;
    EXPECT_FALSE(Run(Uninstall));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text, "No installed program of Kalvor was found in " + Dest() + ": nothing was uninstalled.");
    EXPECT_EQ(Machine(kUserInfo, "DestinationPath"), Dest());
    EXPECT_TRUE(m_tools.isEmpty());
}

// A desktop tool that fails, at the installation and at the uninstallation
// (where another program's menu entry still feeds the database): its
// answer is shown and the outcome is not success.
TEST_F(InstallTest, FailedRefreshOfTheDesktopIsReportedAndNotSuccess)
{
    // A non-empty answer makes the recording hook report failure. Setup shows a fixed sentence, a
    // blank line, then that answer.
    m_toolFailure = "update-desktop-database: cannot write the cache";
    EXPECT_FALSE(Run(Standard));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text, "Kalvor was installed, but the desktop's menus and file types could not be brought "
                                  "up to date:\n\nupdate-desktop-database: cannot write the cache");
    EXPECT_EQ(m_messages[0].caption, "Kalvor Install Error");
    EXPECT_EQ(ReadFile(Dest("prog")), "program") << "the files stay installed";

    m_messages.clear();
    m_tools.clear();
    // This entry keeps the applications folder non-empty after prog.desktop is deleted, so the
    // uninstallation still calls the tool.
    WriteFile(m_desktop.path() + "/applications/other.desktop", "[Desktop Entry]\n");
    gLicenseAccepted = 0;
    EXPECT_FALSE(Run(Uninstall));
    EXPECT_EQ(m_tools, Refreshes());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].text.startsWith("Kalvor was uninstalled, but the desktop's menus and file types could "
                                              "not be brought up to date:"))
        << m_messages[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Dest("prog")));
}

// The tools themselves: one that ends with an error is reported with what it
// said, one that is missing by its name and package.
TEST_F(InstallTest, RealToolThatFailsOrIsMissingIsReported)
{
    // With no hook, setup runs the real update-desktop-database found through PATH.
    SetDesktopToolHook({});
    const QByteArray path = qgetenv("PATH");
    // The deleter puts PATH back when the test leaves, including through a failed ASSERT.
    const std::unique_ptr<const QByteArray, void (*)(const QByteArray*)> restore(
        &path, [](const QByteArray* p) { qputenv("PATH", *p); });
    const QString tools = m_root.path() + "/tools";
    WriteFile(tools + "/update-desktop-database", "#!/bin/sh\necho 'the cache cannot be written' >&2\nexit 3\n");
    QFile::setPermissions(tools + "/update-desktop-database", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Prepended so this script is found before any system copy.
    qputenv("PATH", tools.toLocal8Bit() + ":" + path);
    EXPECT_FALSE(Run(Standard));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].text.endsWith("update-desktop-database " + m_desktop.path() +
                                            "/applications: the cache cannot be written"))
        << m_messages[0].text.toStdString();

    m_messages.clear();
    QFile::remove(tools + "/update-desktop-database");
    // PATH now holds only the emptied tools folder, so the tool cannot be found at all.
    qputenv("PATH", tools.toLocal8Bit());
    gLicenseAccepted = 0;
    EXPECT_FALSE(Run(Standard));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].text.endsWith("update-desktop-database " + m_desktop.path() +
                                            "/applications: the program was not found (the package "
                                            "desktop-file-utils installs it)."))
        << m_messages[0].text.toStdString();
}

TEST_F(InstallTest, FailedCopyGivesTheFailureMessageAndNoRegistryLines)
{
    // A folder where the program must go: its copy fails, and the later
    // steps (registry, INI lines) are not carried out.
    QDir().mkpath(Dest("prog/in-the-way"));
    // Copy error prompts are recorded and answered with Cancel, separately from the setup messages
    // in m_messages.
    MessageRecorder copyErrors(IDCANCEL);
    EXPECT_FALSE(Run(Standard));
    EXPECT_EQ(copyErrors.Count(), 1) << "the default callback asks once, Cancel stops";
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].text.startsWith("Installation script did not complete successfully!\n\n"))
        << m_messages[0].text.toStdString();
    EXPECT_EQ(m_messages[0].caption, "Kalvor Install Error");
    EXPECT_FALSE(Machine("Software\\Test", "Program"));
    EXPECT_FALSE(QFileInfo::exists(Menu()));
    EXPECT_TRUE(m_tools.isEmpty());
}

TEST_F(InstallTest, HostileInfIsRefusedWithItsReasonAndWritesNothingOutside)
{
    // Appends a subfolder to the default destination that climbs two levels up from Dest().
    Write("kalvor.inf", QByteArray(kInf).replace("DefaultDestDir=65600", "DefaultDestDir=65600,..\\..\\escaped"));
    EXPECT_FALSE(Run(Standard));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].text.contains("leaves its directory")) << m_messages[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_root.path() + "/escaped"));
    // Checks both the temporary root and its parent, the two places the climbing path could reach.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_root.path()).absolutePath() + "/escaped"));
}

TEST_F(InstallTest, MissingOrDamagedInfIsReportedBeforeTheWizard)
{
    QFile::remove(Source("kalvor.inf"));
    // No ModalAnswers is set up, since the error must come before any wizard opens.
    EXPECT_FALSE(DoInstallation(nullptr, setupInfo));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].text.startsWith("The installation script cannot be read:\n" + Source("kalvor.inf")));

    m_messages.clear();
    Write("kalvor.inf", "[Version]\nSignature=\"$Chicago$\"\n[Broken\n");
    EXPECT_FALSE(DoInstallation(nullptr, setupInfo));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].text.contains("line 3")) << m_messages[0].text.toStdString();
}

TEST_F(InstallTest, CancelledWizardEndsSilently)
{
    // Cancel on the first page: no message, and no destination recorded.
    ModalAnswers answers{[](QDialog* sheet) { Click(sheet, "cancel"); }};
    EXPECT_FALSE(DoInstallation(nullptr, setupInfo));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_FALSE(Machine(kUserInfo, "DestinationPath"));
}

} // namespace
