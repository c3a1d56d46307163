// Every seed of the fuzz corpus and every input a fuzz run once broke a
// reader with is read again through the fuzz targets' own code: seeds are
// accepted or refused as their readers decide, none may break a promise,
// and no reader may ask for a block far larger than its input.

#include "fuzz/FuzzTargets.h"
#include "platform/archive/SafeFile.h"
#include "tests/support/AllocationProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace kalvor::fuzz {
void PrintTo(const Target& target, std::ostream* os) { *os << target.name; }
} // namespace kalvor::fuzz

namespace {

// What a reader may ask for at once; fuzz/run-fuzzers holds its runs to the
// same rule, taken at the largest input they make. The archive readers
// check every count and length against what remains and build a list only
// from what they have found, so at most a string object (32 bytes) for each
// byte; a layer picture cut short is taken only with an eighth of its rows
// there, 8 bytes for each. Pictures may decode to far more than their
// compressed file, but an input whose header promises pixels the file does
// not hold must not reach the caps.
size_t AllocationLimit(const std::string& target, size_t inputSize)
{
    constexpr size_t kMiB = size_t(1) << 20;
    if (target == "image")
        return 64 * kMiB + 64 * inputSize;
    // A used range of 65536 rows takes its row slots whatever the file's size.
    if (target == "workbook")
        return 4 * kMiB + 64 * inputSize;
    return kMiB + 32 * inputSize;
}

std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Runs every file of `folder` through `target`; gives how many were read.
size_t Replay(const kalvor::fuzz::Target& target, const fs::path& folder)
{
    size_t count = 0;
    for (const fs::path& file : FilesIn(folder)) {
        SCOPED_TRACE(file.string());
        const std::vector<uint8_t> bytes = ReadWholeFile(file.string(), size_t(16) << 20);
        testsupport::AllocationProbe probe;
        try {
            target.run(bytes);
        } catch (const kalvor::fuzz::PromiseBroken& e) {
            ADD_FAILURE() << target.name << ": " << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << target.name << ": the reader let an exception escape: " << e.what();
        }
        EXPECT_LE(probe.Largest(), AllocationLimit(target.name, bytes.size()))
            << target.name << ": the reader asked for a block far larger than its input";
        ++count;
    }
    return count;
}

class FuzzReplay : public ::testing::TestWithParam<kalvor::fuzz::Target> {};

TEST_P(FuzzReplay, SeedsAndRegressionInputsKeepTheirReadersPromises)
{
    const auto& target = GetParam();
    const size_t seeds = Replay(target, fs::path(KALVOR_FUZZ_CORPUS) / target.name);
    EXPECT_GT(seeds, 0u) << "no seed corpus for " << target.name;
    Replay(target, fs::path(KALVOR_FIXTURES) / "fuzz" / target.name);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(kalvor::fuzz::Targets().begin(),
                                                                      kalvor::fuzz::Targets().end()),
                         [](const auto& target) { return std::string(target.param.name); });

} // namespace
