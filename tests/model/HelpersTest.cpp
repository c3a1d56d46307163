/*
 * Tests the rounding helpers and the working-folder helpers. Folder names resolve under the
 * program folder, an empty or single-space name means that folder itself, and SetWorkingFolder
 * moves the process's current directory.
 */
#include "model/Helpers.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(Rounding, HalvesAwayFromZero)
{
    // 0.49999999999999994 is the largest double below 0.5 and must round to 0; halves go away from
    // zero for both signs.
    struct Case {
        double in, out;
    } cases[] = {
        {2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-0.5, -1}, {-1.5, -2}, {0.49999999999999994, 0}, {0, 0}, {7, 7},
        {-0.4, 0}, {1e300, 1e300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundNearest(c.in), c.out) << c.in;
}

TEST(Rounding, TwoDecimalsThroughTheProductByHundred)
{
    // 1.005 gives 1.0 because the double nearest 1.005 lies just below it, so its product by 100
    // falls below 100.5.
    struct Case {
        double in, out;
    } cases[] = {
        {1.005, 1.0}, {2.345, 2.35}, {-2.345, -2.35}, {12.344, 12.34}, {0.125, 0.13}, {-0.004, 0},
    };
    for (const auto& c : cases) {
        double v = c.in;
        RoundTo2Decimals(v);
        EXPECT_EQ(v, c.out) << c.in;
    }
}

TEST(WorkingFolder, ProgramFolderAndItsSubFolders)
{
    fs::path program = ProgramFolder();
    EXPECT_TRUE(fs::exists(program / "model_tests"));
    EXPECT_EQ(WorkingFolderPath(""), program.string());
    EXPECT_EQ(WorkingFolderPath(" "), program.string());
    EXPECT_EQ(WorkingFolderPath("Calques"), (program / "Calques").string());

    fs::path start = fs::current_path();
    fs::path made = program / "Mesures";
    bool existed = fs::exists(made);
    fs::create_directories(made);
    SetWorkingFolder("Mesures");
    EXPECT_EQ(fs::current_path(), made);
    SetWorkingFolder(" ");
    EXPECT_EQ(fs::current_path(), program);

    // A missing folder leaves the current directory as it was.
    SetWorkingFolder("No such folder");
    EXPECT_EQ(fs::current_path(), program);

    // Restores the starting directory, and removes Mesures only if the test created it.
    fs::current_path(start);
    if (!existed)
        fs::remove(made);
}
