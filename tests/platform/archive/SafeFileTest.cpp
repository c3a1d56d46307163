#include "platform/archive/Archive.h"
#include "platform/archive/SafeFile.h"

#include <gtest/gtest.h>

#include <optional>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TempFolder {
    fs::path path;
    TempFolder() : path(fs::temp_directory_path() / ("kalvor-safefile-" + std::to_string(::getpid())))
    {
        fs::create_directories(path);
    }
    ~TempFolder()
    {
        SetWriteFaultHook(nullptr);
        fs::remove_all(path);
    }
};

std::string Contents(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process as the unprivileged user "nobody", member
// of `groups` besides its own, and
// gives back what it reports (empty when all went well); nullopt when this
// process cannot take another user's identity.
std::optional<std::string> AsUnprivilegedUser(const std::function<std::string()>& body,
                                              const std::vector<gid_t>& groups = {})
{
    if (::geteuid() != 0)
        return std::nullopt;
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string report;
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            report = "\x01"; // could not become nobody
        else
            report = body();
        (void)!::write(channel[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, size_t(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (report == "\x01")
        return std::nullopt;
    if (!WIFEXITED(status))
        return "the child ended abnormally";
    return report;
}

// A save over the file at `target` with the mode it has: whether it was
// replaced, the cause when it was refused, what the file then holds and its
// mode, and what lies beside it; described in words when it is not what the
// case expects.
std::string SaveOver(const fs::path& target, bool replaced)
{
    const std::string before = Contents(target);
    const auto mode = fs::status(target).permissions();
    const std::vector<uint8_t> data = {'n', 'e', 'w'};
    std::string report;
    try {
        WriteFileReplacing(target.string(), data);
        if (!replaced)
            report += "replaced; ";
    } catch (const CFileException& e) {
        if (replaced)
            report += std::string("refused: ") + e.what() + "; ";
        else if (e.m_cause != CFileException::accessDenied || e.m_lOsError != EACCES)
            report += std::string("another cause: ") + e.what() + "; ";
    }
    if (Contents(target) != (replaced ? "new" : before))
        report += "contents " + Contents(target) + "; ";
    if (fs::status(target).permissions() != mode)
        report += "mode changed; ";
    if (fs::exists(target.string() + ".tmp~"))
        report += "temporary left; ";
    return report.empty() ? report : target.filename().string() + ": " + report;
}

} // namespace

TEST(SafeFile, ReplacesTheFileAndLeavesNoTemporary)
{
    TempFolder dir;
    fs::path target = dir.path / "a.sce";
    std::ofstream(target) << "old";
    std::vector<uint8_t> data = {'n', 'e', 'w'};
    WriteFileReplacing(target.string(), data);
    EXPECT_EQ(Contents(target), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

// A write that fails part-way leaves the previous file whole.
TEST(SafeFile, AFailedWriteKeepsTheOldFile)
{
    TempFolder dir;
    fs::path target = dir.path / "a.kvr";
    std::ofstream(target) << "previous content";
    std::vector<uint8_t> data(300000, 'x');
    SetWriteFaultHook([](size_t written) { return written < 100000; });
    EXPECT_THROW(WriteFileReplacing(target.string(), data), CFileException);
    EXPECT_EQ(Contents(target), "previous content");
    EXPECT_FALSE(fs::exists(target.string() + ".tmp~"));
}

TEST(SafeFile, ReadRefusesMissingAndOversizedFiles)
{
    TempFolder dir;
    EXPECT_THROW(ReadWholeFile((dir.path / "none").string(), 100), CFileException);
    fs::path big = dir.path / "big";
    std::ofstream(big) << std::string(101, 'b');
    EXPECT_THROW(ReadWholeFile(big.string(), 100), CFileException);
    EXPECT_EQ(ReadWholeFile(big.string(), 101).size(), 101u);
    EXPECT_THROW(ReadWholeFile(dir.path.string(), 100), CFileException);
}

TEST(SafeFile, ArchiveSavesAndLoadsThroughTheFile)
{
    TempFolder dir;
    fs::path target = dir.path / "x.bin";
    CArchive out;
    out << int32_t(42) << std::string("abc");
    out.SaveToFile(target.string());
    CArchive in = CArchive::FromFile(target.string());
    int32_t v;
    std::string s;
    in >> v >> s;
    EXPECT_EQ(v, 42);
    EXPECT_EQ(s, "abc");

    try {
        CArchive::FromFile((dir.path / "missing").string());
        ADD_FAILURE();
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::fileError);
    }
}

// The protection test: the system's for the user, and no write bit at all,
// which the superuser, whom the system lets write anything, respects too.
TEST(SafeFile, AFileWithoutWriteBitIsProtectedForEveryUser)
{
    TempFolder dir;
    const bool root = ::geteuid() == 0;
    const struct {
        mode_t mode;
        bool forOwner;
        bool forRoot;
    } cases[] = {
        {0444, true, true},   {0400, true, true},   {0044, true, true},  {0000, true, true},
        {0644, false, false}, {0200, false, false}, {0464, true, false}, // another user may write it: only its owner is
                                                                         // kept out
    };
    const fs::path target = dir.path / "a.kvr";
    std::ofstream(target) << "x";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode));
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        struct stat st { };
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        int error = 0;
        const bool expected = root ? c.forRoot : c.forOwner;
        EXPECT_EQ(IsProtectedFile(target.string(), st, &error), expected);
        EXPECT_EQ(error, expected ? EACCES : 0);
    }
}

// A protected file keeps its bytes and mode and the refusal says why; a
// replaced one keeps its mode, whatever the mode new files get.
TEST(SafeFile, AProtectedFileIsKeptAndAReplacedOneKeepsItsMode)
{
    TempFolder dir;
    const struct {
        const char* name;
        mode_t mode;
        bool replaced;
    } cases[] = {
        {"locked.kvr", 0444, false}, {"mine.kvr", 0400, false}, {"private.lay", 0600, true},
        {"shared.xls", 0666, true},  {"group.sce", 0660, true},
    };
    for (const auto& c : cases) {
        std::ofstream(dir.path / c.name) << "old " << c.name;
        ASSERT_EQ(::chmod((dir.path / c.name).c_str(), c.mode), 0);
        EXPECT_EQ(SaveOver(dir.path / c.name, c.replaced), "");
    }
}

// The same as an ordinary user, who also may not replace another user's
// file that it may only read, even in a folder where it may write.
TEST(SafeFile, AnUnprivilegedUserReplacesOnlyWhatItMayWrite)
{
    TempFolder dir;
    ASSERT_EQ(::chmod(dir.path.c_str(), 0777), 0);
    const struct {
        const char* name;
        mode_t mode;
        bool own;
        bool replaced;
    } cases[] = {
        {"root.kvr", 0644, false, false},     {"root-group.lay", 0664, false, false},
        {"root-open.xls", 0666, false, true}, {"own-locked.kvr", 0444, true, false},
        {"own.sce", 0640, true, true},
    };
    for (const auto& c : cases) {
        const fs::path file = dir.path / c.name;
        std::ofstream(file) << "old " << c.name;
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (c.own && ::geteuid() == 0) {
            ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
        }
    }
    const std::optional<std::string> report = AsUnprivilegedUser([&] {
        std::string all;
        for (const auto& c : cases)
            all += SaveOver(dir.path / c.name, c.replaced);
        return all;
    });
    if (!report)
        GTEST_SKIP() << "this process cannot run as another user";
    EXPECT_EQ(*report, "");
}

// A save through a symbolic link writes the file the link leads to, through
// every link of a chain and from each relative link's own folder, and makes
// it where it is missing; the links stay as they were and nothing is left
// beside either end.
TEST(SafeFile, ASaveThroughLinksWritesTheFileTheyLeadTo)
{
    TempFolder dir;
    const fs::path data = dir.path / "data";
    const fs::path work = dir.path / "work";
    fs::create_directories(data / "suivi");
    fs::create_directories(work / "sub");
    fs::create_directory_symlink(data / "suivi", work / "suivi"); // a linked folder
    const struct {
        const char* name;               // the link, in work/
        std::vector<std::string> chain; // the links it starts, each beside the one before
        const char* target;             // the file reached, under the temporary folder
        bool existed;
    } cases[] = {
        {"absolute.xls", {(data / "suivi/cible.xls").string()}, "data/suivi/cible.xls", true},
        {"relative.kvr", {"../data/suivi/mesure.kvr"}, "data/suivi/mesure.kvr", true},
        {"sub/up.sce", {"../../data/suivi/up.sce"}, "data/suivi/up.sce", true},
        // ".." after a linked folder is taken from the folder the link leads to
        {"through.lay", {"suivi/../suivi/through.lay"}, "data/suivi/through.lay", true},
        {"chain.kvr", {"sub/step1", "step2", (data / "suivi/chain.kvr").string()}, "data/suivi/chain.kvr", true},
        {"missing.kvr", {"../data/suivi/nouveau.kvr"}, "data/suivi/nouveau.kvr", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path target = dir.path / c.target;
        if (c.existed)
            std::ofstream(target) << "old";
        // The first link is the name the user chose; each further one lies
        // where the one before leads.
        fs::path link = work / c.name;
        std::vector<fs::path> links;
        for (const std::string& to : c.chain) {
            fs::create_symlink(to, link);
            links.push_back(link);
            link = fs::path(to).is_absolute() ? fs::path(to) : link.parent_path() / to;
        }
        const std::vector<uint8_t> bytes = {'n', 'e', 'w'};
        EXPECT_EQ(FileBehindLinks((work / c.name).string()), link.string());
        ASSERT_NO_THROW(WriteFileReplacing((work / c.name).string(), bytes));
        EXPECT_EQ(Contents(target), "new");
        EXPECT_EQ(Contents(work / c.name), "new");
        for (size_t i = 0; i < links.size(); ++i) {
            EXPECT_TRUE(fs::is_symlink(links[i])) << links[i];
            EXPECT_EQ(fs::read_symlink(links[i]).string(), c.chain[i]);
        }
        EXPECT_FALSE(fs::exists(target.string() + ".tmp~"));
        EXPECT_FALSE(fs::exists(fs::symlink_status((work / c.name).string() + ".tmp~")));
    }
}

// A chain of links that comes back to itself is refused with the old file
// untouched; so is a file the links lead to that the user may not write,
// and the read-only test of the document's save gives the same verdict.
TEST(SafeFile, LinksToALoopOrToAProtectedFileAreRefused)
{
    TempFolder dir;
    fs::create_symlink("b.kvr", dir.path / "a.kvr");
    fs::create_symlink("a.kvr", dir.path / "b.kvr");
    const std::vector<uint8_t> bytes = {'n', 'e', 'w'};
    try {
        WriteFileReplacing((dir.path / "a.kvr").string(), bytes);
        ADD_FAILURE() << "a loop of links was written";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_lOsError, ELOOP);
        EXPECT_NE(std::string(e.what()).find((dir.path / "a.kvr").string()), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_symlink(dir.path / "a.kvr"));
    EXPECT_FALSE(IsReadOnlyFile((dir.path / "a.kvr").string()));

    const fs::path locked = dir.path / "locked.kvr";
    std::ofstream(locked) << "old";
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    fs::create_symlink("locked.kvr", dir.path / "lien.kvr");
    EXPECT_TRUE(IsReadOnlyFile((dir.path / "lien.kvr").string()));
    try {
        WriteFileReplacing((dir.path / "lien.kvr").string(), bytes);
        ADD_FAILURE() << "a read-only file was replaced through a link";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    }
    EXPECT_EQ(Contents(locked), "old");
    EXPECT_FALSE(IsReadOnlyFile((dir.path / "nothing.kvr").string()));
}

// A replaced file keeps its permission bits but never the set-user-id,
// set-group-id or sticky bit; the superuser keeps its owner and group.
TEST(SafeFile, AReplacedFileKeepsOwnerGroupAndPermissionBitsOnly)
{
    TempFolder dir;
    const bool root = ::geteuid() == 0;
    const struct {
        mode_t mode;
        mode_t kept;
    } cases[] = {{0644, 0644}, {04755, 0755}, {02775, 0775}, {01666, 0666}, {06711, 0711}};
    const fs::path target = dir.path / "cible.xls";
    const std::vector<uint8_t> bytes = {'n', 'e', 'w'};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode));
        std::ofstream(target) << "old";
        if (root) {
            ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
        }
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        ASSERT_NO_THROW(WriteFileReplacing(target.string(), bytes));
        struct stat st { };
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.kept);
        if (root) {
            EXPECT_EQ(st.st_uid, kNobody);
            EXPECT_EQ(st.st_gid, gid_t(kNobody));
        }
        fs::remove(target);
    }
    if (!root)
        GTEST_SKIP() << "only the superuser may give a file to another user";
}

// An ordinary user who replaces another user's file that it may write keeps
// the file's group when it is one of its own, and otherwise the save goes
// through with the file its own.
TEST(SafeFile, AnUnprivilegedUserKeepsTheGroupWhenItIsTheirs)
{
    TempFolder dir;
    ASSERT_EQ(::chmod(dir.path.c_str(), 0777), 0);
    constexpr gid_t kUsers = 100; // a group of nobody's here, not its own
    const struct {
        const char* name;
        gid_t group; // the file's, before
        gid_t after;
    } cases[] = {{"users.xls", kUsers, kUsers}, {"rootgroup.xls", 0, kNobody}};
    for (const auto& c : cases) {
        const fs::path file = dir.path / c.name;
        std::ofstream(file) << "old";
        ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(file.c_str(), 0, c.group), 0);
        }
    }
    const std::optional<std::string> report = AsUnprivilegedUser(
        [&] {
            std::string all;
            for (const auto& c : cases) {
                const fs::path file = dir.path / c.name;
                all += SaveOver(file, true);
                struct stat st { };
                if (::stat(file.c_str(), &st) != 0)
                    all += std::string(c.name) + ": gone; ";
                else if (st.st_uid != kNobody || st.st_gid != c.after)
                    all += std::string(c.name) + ": owner " + std::to_string(st.st_uid) + ":" +
                           std::to_string(st.st_gid) + "; ";
            }
            return all;
        },
        {kUsers});
    if (!report)
        GTEST_SKIP() << "this process cannot run as another user";
    EXPECT_EQ(*report, "");
}
