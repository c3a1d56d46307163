/*
 * Checks a settings profile that stores text and integer entries under a section, reading each
 * value back through a newly built profile. With a company name, values land in the current-user
 * registry store under Software, then company, then application, then section. Without one, they
 * go in the application's own .ini file in the test folder. Each test runs in a fresh folder from
 * SettingsFolderTest. The tests also cover damaged or hand-edited files, and double values written
 * as text that does not depend on the locale.
 */
#include "platform/settings/Profile.h"

#include "SettingsFolder.h"

#include <QDir>
#include <QLocale>

#include <climits>
#include <clocale>

namespace {

const QString kSection = QStringLiteral("Remnants");

using Profile = SettingsFolderTest;

// Builds a new profile on every call, so each write and each read goes through its own object
// rather than one kept in memory.
CProfile Kalvor()
{
    return CProfile("Brenak", "Kalvor");
}

} // namespace

// The texts hold path separators, outer blanks, characters special to INI files, tabs and
// newlines, typed-looking text, non-ASCII letters and a null string. The null string must come
// back as empty, not as the default, because a null and an empty QString compare equal.
TEST_F(Profile, StringsComeBackExactlyAsWritten)
{
    const QString texts[] = {
        QStringLiteral("Aucun"),
        QStringLiteral("C:\\Kalvor\\Scenarios\\Hanche.sce"),
        QStringLiteral("\\\\serveur\\radios\\"),
        QStringLiteral("/home/u/Radios/Épaule gauche été.bmp"),
        QStringLiteral("Dupont, Jean"),
        QStringLiteral("  blancs autour  "),
        QStringLiteral("\"guillemets\" ; # = [x]"),
        QStringLiteral("@Variant(rien)"),
        QStringLiteral("deux\nlignes\ttab"),
        QStringLiteral("coût 5 €"),
        QString(),
    };
    // Each text gets its own entry, E0, E1 and so on. Every write is done before any read, so a
    // later write cannot hide a mistake in an earlier one.
    int i = 0;
    for (const QString& text : texts) {
        const QString entry = QStringLiteral("E%1").arg(i++);
        ASSERT_TRUE(Kalvor().WriteProfileString(kSection, entry, text)) << text.toStdString();
    }
    i = 0;
    for (const QString& text : texts) {
        const QString entry = QStringLiteral("E%1").arg(i++);
        EXPECT_EQ(Kalvor().GetProfileString(kSection, entry, "défaut"), text) << text.toStdString();
    }
}

TEST_F(Profile, IntegersRoundTrip)
{
    // Every value overwrites the same entry, and both int limits must survive the trip through
    // text.
    for (int value : {0, 1, -1, 100, 5, INT_MAX, INT_MIN}) {
        ASSERT_TRUE(Kalvor().WriteProfileInt(kSection, "Resolution", value));
        EXPECT_EQ(Kalvor().GetProfileInt(kSection, "Resolution", 42), value);
    }
}

TEST_F(Profile, MissingEntriesGiveTheDefaults)
{
    EXPECT_EQ(Kalvor().GetProfileInt(kSection, "ScaleType", 1), 1);
    EXPECT_EQ(Kalvor().GetProfileString(kSection, "SCEpath", "Aucun"), "Aucun");
    // Once this entry exists, the section exists too. A missing entry in that same section, the
    // same entry in another section, and the same entry under another application must still give
    // their defaults.
    ASSERT_TRUE(Kalvor().WriteProfileInt(kSection, "PenSize", 3));
    EXPECT_EQ(Kalvor().GetProfileInt(kSection, "BigCross", 1), 1);
    EXPECT_EQ(Kalvor().GetProfileInt("Autre", "PenSize", 1), 1);
    EXPECT_EQ(CProfile("Brenak", "Kalpen").GetProfileInt(kSection, "PenSize", 1), 1);
    // With no default given, a missing entry compares equal to an empty string.
    EXPECT_EQ(Kalvor().GetProfileString(kSection, "Factor"), QString());
}

TEST_F(Profile, TextThatIsNotAnIntegerGivesTheDefault)
{
    // Only optional outer blanks and one sign around decimal digits are accepted. Decimals,
    // commas, hex, trailing text, doubled signs, full-width digits and anything past INT_MAX
    // (2147483648) all give the default -99.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"12", 12}, {" 7 ", 7}, {"+8", 8}, {"-3", -3}, {"2147483647", INT_MAX},
        {"", -99}, {"abc", -99}, {"12abc", -99}, {"1.5", -99}, {"1,5", -99}, {"0x10", -99},
        {"2147483648", -99}, {"99999999999", -99}, {"+-1", -99}, {"- 1", -99}, {"１２", -99},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Kalvor().WriteProfileString(kSection, "ScaleType", QString::fromUtf8(c.text)));
        EXPECT_EQ(Kalvor().GetProfileInt(kSection, "ScaleType", -99), c.expected) << c.text;
    }
}

TEST_F(Profile, ValuesLiveUnderTheCompanyAndApplicationKeys)
{
    // Two applications under one company write the same entry name without overwriting each other.
    // The value is kept as the text "2", and nothing is written to the machine store.
    ASSERT_TRUE(Kalvor().WriteProfileInt(kSection, "ScaleType", 2));
    ASSERT_TRUE(CProfile("Brenak", "Kalpen").WriteProfileInt(kSection, "ScaleType", 3));
    EXPECT_EQ(CRegistry::CurrentUser().GetValue("Software\\Brenak\\Kalvor\\Remnants", "ScaleType"), "2");
    EXPECT_EQ(Kalvor().GetProfileInt(kSection, "ScaleType", 0), 2);
    EXPECT_EQ(Kalvor().SectionKey(kSection), "Software\\Brenak\\Kalvor\\Remnants");
    EXPECT_FALSE(CRegistry::LocalMachine().KeyExists("Software"));
}

// An empty company sends the profile to its own <application>.ini and never creates the user store
// file. A slash in the name becomes an underscore, so "../x" gives ".._x.ini".
TEST_F(Profile, WithoutCompanyKeyTheProfileIsTheApplicationsOwnFile)
{
    CProfile kalpen("", "Kalpen");
    ASSERT_TRUE(kalpen.WriteProfileString("Recent File List", "File1", "/s/a.sce"));
    EXPECT_EQ(kalpen.Store().FileName(), Folder() + "/Kalpen.ini");
    EXPECT_EQ(CProfile("", "Kalpen").GetProfileString("Recent File List", "File1"), "/s/a.sce");
    EXPECT_FALSE(QFile::exists(CRegistry::CurrentUser().FileName()));

    // A name from the program still never leaves the folder.
    EXPECT_EQ(CProfile("", "../x").Store().FileName(), Folder() + "/.._x.ini");
}

// Deleting an entry keeps its sibling. Deleting a section keeps the same entry name in another
// section.
TEST_F(Profile, DeletingEntriesAndSections)
{
    CProfile p = Kalvor();
    ASSERT_TRUE(p.WriteProfileInt(kSection, "ScaleType", 2));
    ASSERT_TRUE(p.WriteProfileInt(kSection, "PenSize", 3));
    ASSERT_TRUE(p.WriteProfileInt("Autre", "PenSize", 5));

    EXPECT_TRUE(p.DeleteProfileEntry(kSection, "PenSize"));
    EXPECT_EQ(p.GetProfileInt(kSection, "PenSize", 1), 1);
    EXPECT_EQ(p.GetProfileInt(kSection, "ScaleType", 1), 2);

    EXPECT_TRUE(p.DeleteProfileSection(kSection));
    EXPECT_EQ(p.GetProfileInt(kSection, "ScaleType", 1), 1);
    EXPECT_EQ(p.GetProfileInt("Autre", "PenSize", 1), 5);
}

// Each byte string is written over the user store file. Every read must then give its default, on
// both passes.
TEST_F(Profile, DamagedOrUnreadableFilesReadAsEmpty)
{
    const QByteArray damaged[] = {
        QByteArray("[Software\nBrenak\\Kalvor\\Remnants\\ScaleType=3\n"), // section never closed
        QByteArray("\x00\x01\x02[\xff\xfe]\n=\n\x00zz\x7f", 15),
        QByteArray("[Software]\nBrenak\\Kalvor\\Remnants\\ScaleType=@Variant(\\0\\0\\0\\x7f\\0)\n"
                   "Brenak\\Kalvor\\Remnants\\SCEpath=@Rect(1 2 3 4)\n"),
    };
    for (const QByteArray& bytes : damaged) {
        SCOPED_TRACE(bytes.toStdString());
        WriteFile(CRegistry::CurrentUser().FileName(), bytes);
        for (int pass = 0; pass < 2; ++pass) { // the second read must not see a remembered parse
            EXPECT_EQ(Kalvor().GetProfileInt(kSection, "ScaleType", 1), 1);
            EXPECT_EQ(Kalvor().GetProfileString(kSection, "SCEpath", "Aucun"), "Aucun");
            EXPECT_EQ(Kalvor().GetProfileInt(kSection, "PenSize", 1), 1);
        }
    }
    // A folder in place of the .ini file reads as empty, and a write to it fails.
    ASSERT_TRUE(QDir().mkpath(Folder() + "/Kalpen.ini")); // a folder where the file should be
    EXPECT_EQ(CProfile("", "Kalpen").GetProfileInt(kSection, "PenSize", 1), 1);
    EXPECT_FALSE(CProfile("", "Kalpen").WriteProfileInt(kSection, "PenSize", 3));
}

TEST_F(Profile, FilesEditedByHandInOtherStylesStillRead)
{
    // Hand-edit styles covered: a UTF-8 byte order mark, CRLF line ends, ; and # comments, blank
    // lines, spaces around =, and no final newline.
    const QByteArray files[] = {
        QByteArray("\xEF\xBB\xBF[Software]\nBrenak\\Kalvor\\Remnants\\PenSize=3\n"),
        QByteArray("; notes\r\n[Software]\r\n# more\r\n\r\nBrenak\\Kalvor\\Remnants\\PenSize = 3\r\n"),
        QByteArray("[Software]\nBrenak\\Kalvor\\Remnants\\PenSize=3"),
    };
    for (const QByteArray& bytes : files) {
        SCOPED_TRACE(bytes.toStdString());
        WriteFile(CRegistry::CurrentUser().FileName(), bytes);
        EXPECT_EQ(Kalvor().GetProfileInt(kSection, "PenSize", 1), 3);
    }
}

TEST_F(Profile, WritingOverADamagedFileStartsAfreshAndKeepsTheOldAside)
{
    const QString file = CRegistry::CurrentUser().FileName();
    const QByteArray bytes("[Software\nBrenak\\Kalvor\\Remnants\\ScaleType=3\n");
    WriteFile(file, bytes);

    // A delete on an unreadable file fails and must leave its bytes untouched.
    EXPECT_FALSE(Kalvor().DeleteProfileEntry(kSection, "ScaleType")); // nothing readable to delete
    EXPECT_EQ(ReadFile(file), bytes);

    // The write starts a fresh file, so the old ScaleType is gone. The old bytes are copied to the
    // file name plus ".damaged".
    ASSERT_TRUE(Kalvor().WriteProfileInt(kSection, "PenSize", 5));
    EXPECT_EQ(Kalvor().GetProfileInt(kSection, "PenSize", 1), 5);
    EXPECT_EQ(Kalvor().GetProfileInt(kSection, "ScaleType", 1), 1);
    EXPECT_EQ(ReadFile(file + ".damaged"), bytes);
}

// Both the C locale and Qt's default locale are switched to French, which uses a decimal comma.
// Text must still use a dot and six decimals: 0.1234567 rounds to "0.123457", and 0.0000004 to
// "0.000000". A tolerance of 5e-7 is half the step of the sixth decimal.
TEST_F(Profile, FactorTextIsCLocaleWhateverTheDesktopLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "fr_FR.UTF-8"); // when installed; the C locale otherwise
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));

    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.0, "1.000000"}, {1.5, "1.500000"}, {0.1234567, "0.123457"}, {-2.25, "-2.250000"},
        {1234567.0, "1234567.000000"}, {0.0000004, "0.000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatProfileDouble(c.value), c.text);
        ASSERT_TRUE(Kalvor().WriteProfileString(kSection, "Factor", FormatProfileDouble(c.value)));
        const auto back = ParseProfileDouble(Kalvor().GetProfileString(kSection, "Factor"));
        ASSERT_TRUE(back) << c.text;
        EXPECT_NEAR(*back, c.value, 5e-7);
    }
    EXPECT_EQ(ParseProfileDouble("1,5"), std::nullopt);

    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, saved.c_str());
}

// Parsing accepts outer blanks, a plus sign and an exponent. It refuses empty or blank text,
// trailing text, commas, nan, infinities, overflow such as 1e999, hex floats and doubled signs.
TEST_F(Profile, FactorTextThatIsNotAFiniteNumberIsRefused)
{
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"2.5", 2.5}, {" 0.75 ", 0.75}, {"+3", 3.0}, {"1e2", 100.0}, {"7", 7.0},
        {"", std::nullopt}, {"  ", std::nullopt}, {"abc", std::nullopt}, {"1.5x", std::nullopt},
        {"1,5", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt}, {"-inf", std::nullopt},
        {"1e999", std::nullopt}, {"0x1p3", std::nullopt}, {"--1", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseProfileDouble(QString::fromUtf8(c.text)), c.expected) << c.text;
}
