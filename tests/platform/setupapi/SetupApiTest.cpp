// Installing from a small INF made here into temporary folders: files
// queued and copied, kept when newer, deleted; registry and INI lines; every
// path the INF names kept inside its folders.

#include "platform/settings/Registry.h"
#include "platform/setupapi/SetupApi.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, so a path under a folder that does not exist yet can be written;
// the ASSERT only returns from this helper, so the calling test goes on after a failed open.
void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Returns "<missing>" rather than an empty array when the file cannot be opened, so an expected
// content check tells an absent file from an empty one.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Sets the last write time relative to the file clock's present; a negative count makes the file
// older, so -3600 puts it one hour back.
void SetTime(const QString& path, int secondsFromNow)
{
    fs::last_write_time(path.toStdString(), fs::file_time_type::clock::now() + std::chrono::seconds(secondsFromNow));
}

// Head shared by the INFs these tests open: a version section, one source disk whose folder is
// disk under the source root, and the three files it holds; data.txt is listed with the subfolder
// data, which is why SetUp writes it under disk/data.
constexpr const char* kHead = "[Version]\nSignature=\"$Chicago$\"\n"
                              "[SourceDisksNames]\n1=\"Disk\",,,\\disk\n"
                              "[SourceDisksFiles]\nprog=1\ndata.txt=1,data\nicon.png=1\n";

// Every notification the commit sent, for the tests that follow the queue.
struct Journal {
    // In the order the commit sent them, so the first and last can be checked against the start
    // and end of the queue.
    std::vector<unsigned> notifications;
    // Only notifications read as carrying file paths add an entry, so this is not index-aligned
    // with notifications.
    std::vector<QString> targets;
    // Returned for copy errors, delete errors and media requests; the default aborts the queue,
    // and a test sets FILEOP_SKIP to let it go on.
    unsigned answerToErrors = FILEOP_ABORT;
};

// Queue callback for SetupCommitFileQueue; context must point to a Journal that outlives the
// commit. It logs each notification, answers error and media notifications from answerToErrors,
// skips a newer target, and lets everything else proceed.
unsigned Record(void* context, unsigned notification, uintptr_t param1, uintptr_t)
{
    auto& j = *static_cast<Journal*>(context);
    j.notifications.push_back(notification);
    // Each notification numbered from STARTDELETE through TARGETNEWER is read as having a
    // FILEPATHS in param1, so this range test depends on the numeric order of those constants.
    const bool withPaths = notification >= SPFILENOTIFY_STARTDELETE && notification <= SPFILENOTIFY_TARGETNEWER;
    if (withPaths)
        j.targets.push_back(reinterpret_cast<const FILEPATHS*>(param1)->Target);
    switch (notification) {
    case SPFILENOTIFY_COPYERROR:
    case SPFILENOTIFY_DELETEERROR:
    case SPFILENOTIFY_NEEDMEDIA:
        return j.answerToErrors;
    // A target reported as newer than its source is kept.
    case SPFILENOTIFY_TARGETNEWER:
        return FILEOP_SKIP;
    default:
        return FILEOP_DOIT;
    }
}

// Three temporary folders: the installation source, the destination that directory id 65600 is
// bound to, and a settings folder that the registry and INI stores are pointed at through an
// environment variable, so no test touches real settings.
class SetupApiTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_source.isValid() && m_dest.isValid() && m_settings.isValid());
        // The previous value is kept so TearDown can put it back after the test has pointed the
        // stores at its own folder.
        m_previous = qgetenv("KALVOR_SETTINGS_DIR");
        qputenv("KALVOR_SETTINGS_DIR", m_settings.path().toLocal8Bit());
        // Laid out as the head's SourceDisksNames and SourceDisksFiles describe them, including
        // the data subfolder.
        Write(Src("disk/prog"), "program");
        Write(Src("disk/data/data.txt"), "data");
        Write(Src("disk/icon.png"), "icon");
    }
    void TearDown() override
    {
        // Runs even for tests that never call Open, so m_inf may still be null here.
        SetupCloseInfFile(m_inf);
        qputenv("KALVOR_SETTINGS_DIR", m_previous);
    }

    QString Src(const QString& name) const { return m_source.path() + "/" + name; }
    QString Dest(const QString& name) const { return m_dest.path() + "/" + name; }

    // Opens an INF of the common head and these sections, the destination at 65600.
    void Open(const QByteArray& sections)
    {
        Write(Src("test.inf"), QByteArray(kHead) + sections);
        // Receives the number of the line at fault when the INF cannot be parsed.
        int line = -1;
        m_inf = SetupOpenInfFile(Src("test.inf"), INF_STYLE_WIN4, &line);
        ASSERT_TRUE(m_inf) << SetupGetLastError().toStdString();
        // Binds 65600, the id the sections use as their destination root, to the destination
        // folder; it needs the handle from a successful open.
        ASSERT_TRUE(SetupSetDirectoryId(m_inf, 65600, m_dest.path()));
    }

    // Queues the section's files with the given copy style and commits only when queuing
    // succeeded, so a section refused while queuing never reaches the commit; the queue is closed
    // in both cases, and the default style is SP_COPY_NEWER.
    bool Install(const QString& section, Journal& journal, unsigned style = SP_COPY_NEWER)
    {
        HSPFILEQ queue = SetupOpenFileQueue();
        bool ok = SetupInstallFilesFromInfSection(m_inf, nullptr, queue, section, m_source.path(), style)
                  && SetupCommitFileQueue(nullptr, queue, Record, &journal);
        SetupCloseFileQueue(queue);
        return ok;
    }

    QTemporaryDir m_source, m_dest, m_settings;
    QByteArray m_previous;
    HINF m_inf = nullptr;
};

// Main copies the Files section to the destination root, Data into Mesures\Sub under it, and
// icon.png alone through the @ form; the line kalvor,prog copies the source prog under the target
// name kalvor, and Remove deletes what Files and Data name.
constexpr const char* kSections = "[DestinationDirs]\nDefaultDestDir=65600\nData=65600,Mesures\\Sub\n"
                                  "[Main]\nCopyFiles=Files,Data,@icon.png\n"
                                  "[Files]\nprog\nkalvor,prog\n"
                                  "[Data]\ndata.txt\n"
                                  "[Remove]\nDelFiles=Files,Data\n";

TEST_F(SetupApiTest, CopiesEveryQueuedFileWithItsPermissionsAndTime)
{
    Open(kSections);
    // The source is made executable and one hour old so the renamed copy can be checked to carry
    // both its mode and its time.
    fs::permissions(Src("disk/prog").toStdString(), fs::perms(0755));
    SetTime(Src("disk/prog"), -3600);
    Journal journal;
    ASSERT_TRUE(Install("Main", journal)) << SetupGetLastError().toStdString();

    EXPECT_EQ(Read(Dest("prog")), "program");
    EXPECT_EQ(Read(Dest("kalvor")), "program") << "the second field names the source";
    EXPECT_EQ(Read(Dest("Mesures/Sub/data.txt")), "data");
    EXPECT_EQ(Read(Dest("icon.png")), "icon");
    EXPECT_EQ(fs::status(Dest("kalvor").toStdString()).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(fs::last_write_time(Dest("kalvor").toStdString()), fs::last_write_time(Src("disk/prog").toStdString()));
    EXPECT_EQ(journal.notifications.front(), unsigned(SPFILENOTIFY_STARTQUEUE));
    EXPECT_EQ(journal.notifications.back(), unsigned(SPFILENOTIFY_ENDQUEUE));
    // No leftover temporary file with ".setup-new" in its name may stay after the commit; hidden
    // entries are listed too.
    EXPECT_TRUE(QDir(m_dest.path()).entryList(QDir::Hidden | QDir::Files).filter(".setup-new").isEmpty());
}

TEST_F(SetupApiTest, NewerFlagKeepsATargetAtLeastAsNewAndReplacesAnOlderOne)
{
    Open(kSections);
    // prog's target is a minute newer than the source written in SetUp, kalvor's two hours older,
    // so the newer rule keeps the first and replaces the second.
    Write(Dest("prog"), "newer target");
    SetTime(Dest("prog"), +60);
    Write(Dest("kalvor"), "older target");
    SetTime(Dest("kalvor"), -7200);
    Journal journal;
    ASSERT_TRUE(Install("Main", journal));
    EXPECT_EQ(Read(Dest("prog")), "newer target");
    EXPECT_EQ(Read(Dest("kalvor")), "program");

    // Without the flag every file is copied.
    Journal again;
    // Style 0 drops the newer check, so the newer prog target is overwritten this time.
    ASSERT_TRUE(Install("Main", again, 0));
    EXPECT_EQ(Read(Dest("prog")), "program");
}

TEST_F(SetupApiTest, DeletionsRemoveTheFilesAndTheFoldersLeftEmptyButNotTheRoot)
{
    Open(kSections);
    Journal journal;
    ASSERT_TRUE(Install("Main", journal));
    // A file no section names, in Mesures, the folder that the removal would otherwise leave
    // empty.
    Write(Dest("Mesures/patient.kvr"), "the user's own");
    Journal removal;
    ASSERT_TRUE(Install("Remove", removal));
    EXPECT_FALSE(QFileInfo::exists(Dest("prog")));
    // Sub is emptied by deleting data.txt and goes with it; Mesures still holds the user's file,
    // so it stays, and the destination root is never removed.
    EXPECT_FALSE(QFileInfo::exists(Dest("Mesures/Sub")));
    EXPECT_EQ(Read(Dest("Mesures/patient.kvr")), "the user's own");
    EXPECT_TRUE(QFileInfo(m_dest.path()).isDir());
    // Deleting what is already gone is no error.
    Journal twice;
    // A second removal finds every listed file already gone and must still succeed.
    EXPECT_TRUE(Install("Remove", twice));
}

TEST_F(SetupApiTest, CopyErrorAbortedFailsTheCommitAndNamesTheFile)
{
    Open(kSections);
    // A folder with a child where the kalvor file must go makes that copy fail, and the journal's
    // default answer aborts.
    QDir().mkpath(Dest("kalvor/inside"));
    Journal journal;
    EXPECT_FALSE(Install("Main", journal));
    EXPECT_NE(std::count(journal.notifications.begin(), journal.notifications.end(), SPFILENOTIFY_COPYERROR), 0);
    EXPECT_TRUE(SetupGetLastError().contains("kalvor")) << SetupGetLastError().toStdString();
    // icon.png comes after Files in Main's CopyFiles list, so an abort at kalvor leaves it
    // uncopied.
    EXPECT_FALSE(QFileInfo::exists(Dest("icon.png"))) << "the queue stops at the aborted copy";

    // A file where a section's folder must be stops the queue before any copy.
    QDir(Dest("Mesures")).removeRecursively();
    QDir(Dest("kalvor")).removeRecursively();
    Write(Dest("Mesures"), "a file where the folder must be");
    Journal again;
    EXPECT_FALSE(Install("Main", again));
    EXPECT_TRUE(SetupGetLastError().contains("Mesures")) << SetupGetLastError().toStdString();
}

TEST_F(SetupApiTest, MissingSourceAsksForItAndSkipGoesOn)
{
    Open(kSections);
    // prog is the source of both the prog and kalvor targets.
    QFile::remove(Src("disk/prog"));
    Journal journal;
    // Skipping each media request lets the queue continue past the missing source.
    journal.answerToErrors = FILEOP_SKIP;
    EXPECT_TRUE(Install("Main", journal));
    EXPECT_NE(std::count(journal.notifications.begin(), journal.notifications.end(), SPFILENOTIFY_NEEDMEDIA), 0);
    EXPECT_FALSE(QFileInfo::exists(Dest("prog")));
    // Files after the missing source are still copied.
    EXPECT_EQ(Read(Dest("icon.png")), "icon");
}

// Hostile and broken install sections: each refused with its reason, and
// nothing written anywhere.
struct Refused {
    // Used as the suffix of the test's name; reason must appear in the last error text.
    const char* name;
    const char* sections;
    const char* reason;
};

// Runs the fixture once per Refused entry, with the same fresh folders each time.
class SetupApiRefuses : public SetupApiTest, public testing::WithParamInterface<Refused> {};

TEST_P(SetupApiRefuses, WithAReasonAndWritesNothing)
{
    Open(GetParam().sections);
    Journal journal;
    // A folder beside the destination, where the cases with ..\escaped would land if they got out.
    const QString outside = QFileInfo(m_dest.path()).absolutePath() + "/escaped";
    // The && short-circuits: the INI and registry pass only runs once the file install has
    // succeeded, so each case is refused by whichever pass meets its bad line, and either way the
    // result must be false.
    EXPECT_FALSE(Install("Main", journal) && SetupInstallFromInfSection(nullptr, m_inf, "Main", SPINST_INIFILES | SPINST_REGISTRY,
                                                                       nullptr, QString(), 0, nullptr, nullptr));
    EXPECT_TRUE(SetupGetLastError().contains(GetParam().reason)) << SetupGetLastError().toStdString();
    // The destination must stay empty, hidden entries included, so a refusal may not leave a
    // partial install.
    EXPECT_TRUE(QDir(m_dest.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_FALSE(QFileInfo::exists(outside));
    // No machine-wide settings file may have been made in the redirected settings folder.
    EXPECT_FALSE(QFileInfo::exists(m_settings.path() + "/LocalMachine.ini"));
}

// Each case gives its name, the sections after the common head, and a fragment of the expected
// error: missing sections, directory ids that are unset or not numbers, destinations, targets,
// sources and INI files that leave their folders, malformed INI lines, and registry lines with an
// unknown root, unsupported flags, no value name or an unset id; the lambda names each instance
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Table, SetupApiRefuses,
    testing::Values(
        Refused{"NoSuchSection", "[Other]\n", "missing"},
        Refused{"NoSuchFileSection", "[Main]\nCopyFiles=Nowhere\n", "does not exist"},
        Refused{"NoDestination", "[Main]\nCopyFiles=F\n[F]\nprog\n", "no folder"},
        Refused{"UnsetDirId", "[DestinationDirs]\nF=11\n[Main]\nCopyFiles=F\n[F]\nprog\n", "not one the installer set"},
        Refused{"DirIdNotANumber", "[DestinationDirs]\nF=abc\n[Main]\nCopyFiles=F\n[F]\nprog\n", "not a directory id"},
        Refused{"SubfolderClimbsOut", "[DestinationDirs]\nF=65600,..\\escaped\n[Main]\nCopyFiles=F\n[F]\nprog\n",
                "leaves its directory"},
        Refused{"DriveLetter", "[DestinationDirs]\nF=65600,C:\\Windows\n[Main]\nCopyFiles=F\n[F]\nprog\n",
                "leaves its directory"},
        Refused{"TargetWithFolders", "[DestinationDirs]\nDefaultDestDir=65600\n[Main]\nCopyFiles=F\n[F]\n..\\escaped,prog\n",
                "not a plain file name"},
        Refused{"TargetDotDot", "[DestinationDirs]\nDefaultDestDir=65600\n[Main]\nCopyFiles=F\n[F]\n..,prog\n",
                "not a plain file name"},
        Refused{"SourceClimbsOut",
                "[DestinationDirs]\nDefaultDestDir=65600\n[SourceDisksFiles]\nup=1,..\\..\n[Main]\nCopyFiles=F\n[F]\nup\n",
                "leaves the installation files"},
        Refused{"SourceNotListed", "[DestinationDirs]\nDefaultDestDir=65600\n[Main]\nCopyFiles=F\n[F]\nunlisted\n",
                "not listed"},
        Refused{"DeleteOutside", "[DestinationDirs]\nDefaultDestDir=65600\n[Main]\nDelFiles=F\n[F]\n../../etc/passwd\n",
                "not a plain file name"},
        Refused{"IniOutside", "[Main]\nUpdateInis=I\n[I]\n%65600%\\..\\escaped,S,,k=v\n", "leaves its directory"},
        Refused{"IniWithoutDirId", "[Main]\nUpdateInis=I\n[I]\n/etc/escaped,S,,k=v\n", "does not start with a directory id"},
        Refused{"IniLineBreakInSection", "[Main]\nUpdateInis=I\n[I]\n%65600%\\a.ini,\"S]x\",,k=v\n", "INI line"},
        Refused{"IniEntryWithoutKey", "[Main]\nUpdateInis=I\n[I]\n%65600%\\a.ini,S,,value\n", "INI line"},
        Refused{"RegistryOtherRoot", "[Main]\nAddReg=R\n[R]\nHKCR,.kvr,,,Kalvor\n", "not a registry root"},
        Refused{"RegistryUnsupportedFlags", "[Main]\nAddReg=R\n[R]\nHKLM,Software\\K,V,0x20000,x\n", "not supported"},
        Refused{"RegistryDefaultValue", "[Main]\nAddReg=R\n[R]\nHKLM,Software\\K,,,x\n", "value name"},
        Refused{"RegistryUnsetDirId", "[Main]\nAddReg=R\n[R]\nHKLM,Software\\K,V,,%11%\\x\n", "not one the installer set"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SetupApiTest, RegistryLinesAreAddedAndRemovedInTheStoresOfTheSettings)
{
    // Add writes a string whose %65600% is expanded, a DWORD (flag 0x10001) given in hex, and a
    // no-clobber (flag 2) value for the current user; Del removes one value and a key that never
    // existed.
    Open("[Main]\nAddReg=Add\n[Add]\nHKLM,Software\\Brenak\\Kalvor,Folder,,%65600%\\bin\n"
         "HKLM,Software\\Brenak\\Kalvor,Count,0x10001,0x10\n"
         "HKCU,Software\\Brenak\\Kalvor,Kept,2,new\n"
         "[Remove]\nDelReg=Del\n[Del]\nHKLM,Software\\Brenak\\Kalvor,Count\nHKLM,Software\\Nothing\n");
    // An existing value that the no-clobber line must leave as it is.
    ASSERT_TRUE(CRegistry::CurrentUser().SetValue("Software\\Brenak\\Kalvor", "Kept", "old"));
    ASSERT_TRUE(SetupInstallFromInfSection(nullptr, m_inf, "Main", SPINST_REGISTRY, nullptr, QString(), 0, nullptr, nullptr))
        << SetupGetLastError().toStdString();
    const CRegistry machine = CRegistry::LocalMachine();
    // The id expands to the destination path and the backslash after it is kept as written, giving
    // the path followed by \bin.
    EXPECT_EQ(machine.GetValue("Software\\Brenak\\Kalvor", "Folder"), m_dest.path() + "\\bin");
    // The DWORD 0x10 is read back as the decimal text 16.
    EXPECT_EQ(machine.GetValue("Software\\Brenak\\Kalvor", "Count"), "16");
    EXPECT_EQ(CRegistry::CurrentUser().GetValue("Software\\Brenak\\Kalvor", "Kept"), "old") << "no-clobber keeps it";

    // Only the registry was asked for: INI lines and files wait.
    ASSERT_TRUE(SetupInstallFromInfSection(nullptr, m_inf, "Remove", SPINST_REGISTRY, nullptr, QString(), 0, nullptr, nullptr));
    // GetValue's result is tested as a truth value: false once the value is deleted, while Folder,
    // which Del does not name, remains.
    EXPECT_FALSE(machine.GetValue("Software\\Brenak\\Kalvor", "Count"));
    EXPECT_TRUE(machine.GetValue("Software\\Brenak\\Kalvor", "Folder"));
}

TEST_F(SetupApiTest, IniLinesEditTheirFileAndKeepEverythingElse)
{
    // The first line's value is quoted, with doubled quotes for literal quotes and %% for a
    // literal percent, so it yields Exec="<destination>/prog" %f; the third line has a key and no
    // value, which removes Old; the fourth adds the new section Other.
    Open("[Main]\nUpdateInis=I\n"
         "[I]\n%65600%\\share\\app.desktop,Desktop Entry,,\"Exec=\"\"%65600%/prog\"\" %%f\"\n"
         "%65600%\\share\\app.desktop,Desktop Entry,,Name=Kalvor\n"
         "%65600%\\share\\app.desktop,Desktop Entry,Old,\n"
         "%65600%\\share\\app.desktop,Other,,Key=1\n");
    // An existing file with a comment, a key to replace, a key to remove, a key to keep, a blank
    // line and another section, all of which must be kept in place.
    Write(Dest("share/app.desktop"), "# kept\n[Desktop Entry]\nName=Before\nOld=gone\nType=Application\n\n[Action]\nX=1\n");
    ASSERT_TRUE(SetupInstallFromInfSection(nullptr, m_inf, "Main", SPINST_INIFILES, nullptr, QString(), 0, nullptr, nullptr))
        << SetupGetLastError().toStdString();
    // Name is replaced where it stood, Old is gone, Exec is added at the end of its section before
    // the blank line, and Other is appended at the end of the file after a blank line.
    EXPECT_EQ(Read(Dest("share/app.desktop")),
              "# kept\n[Desktop Entry]\nName=Kalvor\nType=Application\nExec=\"" + m_dest.path().toUtf8()
                  + "/prog\" %f\n\n[Action]\nX=1\n\n[Other]\nKey=1\n");
}

TEST_F(SetupApiTest, DefaultCallbackAsksOnAMissingSourceAndCancelStops)
{
    Open(kSections);
    QFile::remove(Src("disk/prog"));
    // Records the messages shown; IDCANCEL is passed to it so the missing-source prompt is
    // cancelled, which the failed commit below depends on.
    MessageRecorder messages(IDCANCEL);
    void* context = SetupInitDefaultQueueCallbackEx(nullptr, nullptr, 0, 0, nullptr);
    HSPFILEQ queue = SetupOpenFileQueue();
    // Queuing succeeds although prog is missing: the source is only looked for during the commit.
    ASSERT_TRUE(SetupInstallFilesFromInfSection(m_inf, nullptr, queue, "Main", m_source.path(), SP_COPY_NEWER));
    EXPECT_FALSE(SetupCommitFileQueue(nullptr, queue, SetupDefaultQueueCallback, context));
    SetupCloseFileQueue(queue);
    SetupTermDefaultQueueCallback(context);
    // One prompt only: cancelling ends the queue at the first missing source, even though kalvor
    // also copies from prog.
    ASSERT_EQ(messages.Count(), 1);
    // The path in the message uses native separators.
    EXPECT_TRUE(messages.Last().startsWith("The installation file " + QDir::toNativeSeparators(Src("disk/prog"))
                                           + " is missing."))
        << messages.Last().toStdString();
}

TEST(SetupApiOpen, RefusesWhatIsNotAWindows4Inf)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/x.inf";
    // The file does not exist yet, so the open fails as unreadable.
    EXPECT_EQ(SetupOpenInfFile(path, INF_STYLE_WIN4), nullptr);
    EXPECT_TRUE(SetupGetLastError().contains("cannot be read"));
    Write(path, "[Version]\nSignature=\"$Other$\"\n");
    EXPECT_EQ(SetupOpenInfFile(path, INF_STYLE_WIN4), nullptr);
    EXPECT_TRUE(SetupGetLastError().contains("Signature"));
    Write(path, "[Version]\nSignature=\"$Chicago$\"\n[A]\nx=\"open\n");
    int line = 0;
    EXPECT_EQ(SetupOpenInfFile(path, INF_STYLE_WIN4, &line), nullptr);
    EXPECT_EQ(line, 4);
    EXPECT_TRUE(SetupGetLastError().contains("line 4"));
    Write(path, "[Version]\nSignature=\"$Chicago$\"\n");
    HINF inf = SetupOpenInfFile(path, INF_STYLE_WIN4);
    ASSERT_TRUE(inf);
    // Id 10 is refused while 65600 is accepted in the fixture.
    EXPECT_FALSE(SetupSetDirectoryId(inf, 10, dir.path())) << "system ids are not set";
    // A relative folder is refused.
    EXPECT_FALSE(SetupSetDirectoryId(inf, 65600, "relative/folder"));
    SetupCloseInfFile(inf);
}

} // namespace
