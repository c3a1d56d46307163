// The program folder's sample files: the five built-in scenarios as the
// model reads them, and the radiograph with its objects of known length.

#include "tools/make-samples/SampleFiles.h"

#include "editor/core/BuiltinScenarios.h"
#include "platform/archive/Archive.h"
#include "platform/archive/SafeFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace SampleRadiograph;

class SampleFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One folder per test and process: ctest runs them side by side, and
        // other builds of the project may run them at the same time.
        dir = fs::path(::testing::TempDir()) /
              (std::string("sample_files_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
               std::to_string(getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The longest run of pixels brighter than 200 along row y (from the
    // top), between columns x0 and x1.
    static int BrightRun(const CImage& image, int y, int x0, int x1)
    {
        int best = 0, run = 0;
        for (int x = x0; x < x1; ++x) {
            run = image.GetPixel(x, image.GetHeight() - 1 - y) > 200 ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    }

    fs::path dir;
};

TEST_F(SampleFilesTest, ScenariosReadBackAsBuilt)
{
    std::string error;
    ASSERT_TRUE(WriteSampleFiles(dir.string(), error)) << error;
    for (const CBuiltinScenario& builtin : BuiltinScenarios()) {
        SCOPED_TRACE(builtin.name);
        const fs::path path = dir / "Scenarios" / (std::string(builtin.name) + ".sce");
        ASSERT_TRUE(fs::exists(path));
        CScenario expected;
        builtin.build(expected);
        CArchive out;
        expected.Serialize(out);

        CScenario read;
        CArchive in = CArchive::FromFile(path.string());
        read.Serialize(in);
        EXPECT_EQ(in.Remaining(), 0u);
        EXPECT_EQ(read.m_strName, builtin.name);
        CArchive again;
        read.Serialize(again);
        EXPECT_EQ(again.Buffer(), out.Buffer());
    }
    // A second run finds everything in place and changes nothing.
    const auto before = ReadWholeFile((dir / "Scenarios" / "Cupule.sce").string(), 1 << 20);
    ASSERT_TRUE(WriteSampleFiles(dir.string(), error)) << error;
    EXPECT_EQ(ReadWholeFile((dir / "Scenarios" / "Cupule.sce").string(), 1 << 20), before);
}

TEST_F(SampleFilesTest, RadiographWithItsReferenceObjects)
{
    std::string error;
    ASSERT_TRUE(WriteSampleFiles(dir.string(), error)) << error;
    CImage image;
    ASSERT_TRUE(image.Load((dir / "Radios" / kFileName).string()));
    EXPECT_EQ(image.GetWidth(), 1000);
    EXPECT_EQ(image.GetHeight(), 1200);
    EXPECT_EQ(image.GetBitCount(), 8);
    EXPECT_EQ(image.GetXPelsPerMeter(), 2954);
    EXPECT_EQ(image.GetYPelsPerMeter(), 2954);

    // 25 mm at 2.954 pixels per mm: 73.85 pixels across the ball's centre.
    const int ball = BrightRun(image, kBallCentreY, kBallCentreX - 60, kBallCentreX + 60);
    EXPECT_NEAR(ball / 2.954, 25.0, 0.5);
    // The ruler's bar: 100 mm, 295.4 pixels.
    const int ruler = BrightRun(image, (kRulerTop + kRulerBottom) / 2, 0, kRulerLeft + 320);
    EXPECT_NEAR(ruler / 2.954, 100.0, 0.5);
    // Its 10 mm ticks: 11 of them along a row just above the bar (the
    // femur's bright cortex lies further right).
    int ticks = 0;
    bool inTick = false;
    for (int x = 0; x < kRulerLeft + 320; ++x) {
        const bool bright = image.GetPixel(x, image.GetHeight() - 1 - (kRulerTop - 5)) > 200;
        if (bright && !inTick)
            ++ticks;
        inTick = bright;
    }
    EXPECT_EQ(ticks, 11);
}

TEST_F(SampleFilesTest, FolderThatCannotBeMadeIsReported)
{
    fs::create_directories(dir);
    const fs::path file = dir / "plain";
    std::ofstream(file) << "x";
    std::string error;
    EXPECT_FALSE(WriteSampleFiles(file.string(), error));
    EXPECT_FALSE(error.empty());
}

} // namespace
