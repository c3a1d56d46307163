// Default file names, made safe for a single name inside their folder, and
// the patient name and date read back from a radiograph's file title.

#include "measuring/core/MeasurementNames.h"
#include "model/Measure.h"
#include "tests/measuring/TestDates.h"

#include <gtest/gtest.h>

#include <filesystem>

using testdates::Local;

// The test expects MeasurementFileName to give the patient, the local date as YYYYMMDD, rx with
// the incidence and c with the side, joined by underscores and ending in .kvr. The patient goes
// from code page 1252 to UTF-8, and each separator, reserved, control or unassigned character
// becomes one underscore.
TEST(MeasurementNames, DefaultMeasurementNames)
{
    const int64_t march15 = Local(2001, 3, 15, 12);
    // The control case has an explicit length of 9, so its NUL byte is kept. Its literal is split
    // so that \x7F does not take in the hex digit d. The five unassigned bytes give five
    // underscores, plus the one before the date.
    struct Case {
        const char* what;
        std::string patient; // code page 1252
        int64_t date;
        int incidence, side;
        std::string expected; // UTF-8
    } cases[] = {
        {"plain", "Dupont", march15, 1, 0, "Dupont_20010315_rx1_c0.kvr"},
        {"late in the day, local", "Dupont", Local(1999, 12, 31, 23), 5, 2, "Dupont_19991231_rx5_c2.kvr"},
        {"accents", "H\xE9l\xE8ne M\xFCller", march15, 0, 1, "H\u00e9l\u00e8ne M\u00fcller_20010315_rx0_c1.kvr"},
        {"folder separators", "a/b\\c", march15, 0, 0, "a_b_c_20010315_rx0_c0.kvr"},
        {"climbing out", "../../etc/passwd", march15, 0, 0, ".._.._etc_passwd_20010315_rx0_c0.kvr"},
        {"two dots", "..", march15, 0, 0, ".._20010315_rx0_c0.kvr"},
        {"empty patient", "", march15, 2, 2, "_20010315_rx2_c2.kvr"},
        {"reserved characters", "a:b*c?d\"e<f>g|h", march15, 0, 0, "a_b_c_d_e_f_g_h_20010315_rx0_c0.kvr"},
        {"control characters", std::string("a\tb\nc\x7F" "d\0e", 9), march15, 0, 0,
         "a_b_c_d_e_20010315_rx0_c0.kvr"},
        {"unassigned code page bytes", "\x81\x8D\x8F\x90\x9D", march15, 0, 0, "______20010315_rx0_c0.kvr"},
        {"euro sign and dots kept", "\x80.x.", march15, 0, 0, "\u20ac.x._20010315_rx0_c0.kvr"},
    };
    const std::filesystem::path folder = "/prog/Mesures";
    for (const Case& c : cases) {
        const std::string name = MeasurementFileName(c.patient, c.date, c.incidence, c.side);
        EXPECT_EQ(name, c.expected) << c.what;
        // Whatever the patient, the path names one file inside the folder.
        const std::filesystem::path path = (folder / name).lexically_normal();
        EXPECT_EQ(path.parent_path(), folder) << c.what;
        EXPECT_EQ(path.filename().string(), name) << c.what;
    }
}

// Separators in "../Tige" and "1/2" become underscores, and an empty name and size still leave
// both underscores.
TEST(MeasurementNames, DefaultLayerNames)
{
    struct Case {
        std::string name, size;
        int points;
        std::string expected;
    } cases[] = {
        {"Tige", "12", 3, "Tige_12_3Pts.lay"},
        {"Cupule", "Default", 20, "Cupule_Default_20Pts.lay"},
        {"../Tige", "1/2", 1, ".._Tige_1_2_1Pts.lay"},
        {"", "", 1, "__1Pts.lay"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerFileName(c.name, c.size, c.points), c.expected) << c.name;
}

// The expected title is the last path element without its last extension. A dot in a folder name
// is ignored, a leading dot as in .hidden is not an extension, and an empty path gives an empty
// title.
TEST(MeasurementNames, FileTitles)
{
    struct Case {
        std::string path, title;
    } cases[] = {
        {"/a/b/Dupont_20010315.png", "Dupont_20010315"},
        {"Dupont.tar.gz", "Dupont.tar"},
        {"/a.b/Dupont", "Dupont"},
        {"/a/.hidden", ".hidden"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileTitleOf(c.path), c.title) << c.path;
}

// The date is read as four year digits, two month digits and a day taken up to the first
// non-digit, so seven characters already make a date. The patient is what stands before the
// underscore ahead of it. A bad month or day, or a year outside 1970 to 2038, gives no date, but a
// day past the month's end carries over: 31 February 2001 gives 3 March.
TEST(MeasurementNames, RecoverNameFromTitle)
{
    struct Case {
        std::string title;
        std::string patient;
        int year, month, day; // 0: no date
    } cases[] = {
        {"Martin_19991231", "Martin", 1999, 12, 31},
        {"Martin_19991331", "Martin", 0, 0, 0},          // month 13
        {"ab", "", 0, 0, 0},
        {"1999125", "", 1999, 12, 5},                    // seven digits: a one-digit day
        {"_20010315", "", 2001, 3, 15},                  // nine characters: no name
        {"Dupont_20010315", "Dupont", 2001, 3, 15},
        {"Jean_Dupont_20010315", "Jean_Dupont", 2001, 3, 15},
        {"Dupont_20010231", "Dupont", 2001, 3, 3},       // 31 February carried into March
        {"Dupont_20000230", "Dupont", 2000, 3, 1},       // a leap year
        {"Dupont_19700101", "Dupont", 1970, 1, 1},
        {"Dupont_19691231", "Dupont", 0, 0, 0},          // year too early
        {"Dupont_20381231", "Dupont", 2038, 12, 31},
        {"Dupont_20390101", "Dupont", 0, 0, 0},          // year too late
        {"Dupont_20010015", "Dupont", 0, 0, 0},          // month 0
        {"Dupont_20010300", "Dupont", 0, 0, 0},          // day 0
        {"Dupont_20010332", "Dupont", 0, 0, 0},          // day 32
        {"Dupont_2001a315", "Dupont", 0, 0, 0},          // the month stops at a letter: 0
        {"Dupont_200103 5", "Dupont", 0, 0, 0},          // a blank before the day: no digit, day 0
        {"Dupont_2001035x", "Dupont", 2001, 3, 5},       // the day stops at the letter
        {"H\xE9l\xE8ne_20010315", "H\xE9l\xE8ne", 2001, 3, 15},
        {"", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const RecoveredName r = RecoverNameFromTitle(c.title);
        EXPECT_EQ(r.patient, c.patient) << c.title;
        // Every row without a date is all zeros, and the ASSERT ends the case before *r.date is
        // read when no date is expected.
        const bool expectDate = c.year != 0 && c.day != 0;
        ASSERT_EQ(r.date.has_value(), expectDate) << c.title;
        if (!expectDate)
            continue;
        // The value must be local midnight: "Dupont_20000230" gives 1 March 2000 at 00:00:00.
        const std::time_t t = static_cast<std::time_t>(*r.date);
        std::tm local{};
        ASSERT_NE(localtime_r(&t, &local), nullptr);
        EXPECT_EQ(local.tm_year + 1900, c.year) << c.title;
        EXPECT_EQ(local.tm_mon + 1, c.month) << c.title;
        EXPECT_EQ(local.tm_mday, c.day) << c.title;
        EXPECT_EQ(local.tm_hour, 0) << c.title;
        EXPECT_EQ(local.tm_min, 0) << c.title;
        EXPECT_EQ(local.tm_sec, 0) << c.title;
    }
}

// Without a measure the result is Capture. With results shown it is the name, a blank, the value
// with two decimals and a trailing blank, so -3.456 gives "-3.46". Hidden results leave only the
// name, and Capture again when that name is only dots or blanks.
TEST(CaptureName, ProposedNames)
{
    struct Case {
        const char* what;
        bool measure;
        const char* name;
        double value;
        bool showResults;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"no current measure", false, "", 0.0, true, "Capture"},
        {"name and value", true, "Angle", 12.5, true, "Angle 12.50 "},
        {"negative value, rounded", true, "D", -3.456, true, "D -3.46 "},
        {"blind: the value is not shown", true, "Angle", 12.5, false, "Angle"},
        {"a folder separator", true, "A/B", 1.0, true, "A_B 1.00 "},
        {"reserved characters", true, "a\\b:c*d?e", 2.0, true, "a_b_c_d_e 2.00 "},
        {"blind, a name that names a folder", true, "..", 1.0, false, "Capture"},
        {"blind, a name of blanks", true, "  ", 1.0, false, "Capture"},
        {"dots with a value are a file name", true, "..", 1.0, true, ".. 1.00 "},
        {"accents kept", true, "Angle\xE9", 1.0, true, "Angle\xC3\xA9 1.00 "},
    };
    for (const Case& c : cases) {
        // A fresh measure is made for each case, and its address is passed only when the case has
        // a current measure.
        CMeasure measure;
        measure.m_strName = c.name;
        measure.m_dValue = c.value;
        EXPECT_EQ(CaptureFileName(c.measure ? &measure : nullptr, c.showResults), c.expected) << c.what;
    }
}
