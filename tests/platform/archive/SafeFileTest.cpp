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

// Runs `body` in a child process as the unprivileged user "nobody" and
// gives back what it reports (empty when all went well); nullopt when this
// process cannot take another user's identity.
std::optional<std::string> AsUnprivilegedUser(const std::function<std::string()>& body)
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
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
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
