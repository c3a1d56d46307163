#include "platform/archive/Archive.h"
#include "platform/archive/SafeFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
