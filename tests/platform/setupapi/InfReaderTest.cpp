// The INF reader: what a sound file reads as, and a table of damaged and
// hostile files, each refused with its reason and line.

#include "platform/setupapi/Inf.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// Wraps Parse so callers may skip the error and the line. Both are always collected into locals
// first. A line of -1 is what a caller sees if Parse leaves it unset.
std::unique_ptr<CInfFile> Read(const QByteArray& bytes, QString* error = nullptr, int* line = nullptr)
{
    QString e;
    int l = -1;
    auto inf = CInfFile::Parse(bytes, &e, &l);
    if (error)
        *error = e;
    if (line)
        *line = l;
    return inf;
}

// Features read here: a UTF-8 mark and comments; section, key and string names in any case;
// sections with the same name merged into one; doubled quotes inside quotes; empty fields; %%
// giving a single %; and a string that is empty. A trailing backslash continues a line, a
// semicolon inside quotes is not a comment, and lines may end in LF alone.
TEST(InfReader, ReadsSectionsKeysFieldsAndStrings)
{
    const QByteArray text = "\xEF\xBB\xBF; a comment\r\n"
                            "[Version]\r\n"
                            "Signature = \"$Chicago$\" ; trailing comment\r\n"
                            "[strings]\r\n"
                            "Maker = \"Brenak, Inc\"\r\n"
                            "Empty =\r\n"
                            "[Install]\r\n"
                            "CopyFiles = One, Two\r\n"
                            "Line = %Maker%, \"a \"\"quoted\"\" word\", , %65600%\\bin, 100%%, %empty%end\r\n"
                            "Long = first, \\\r\n"
                            "       second\r\n"
                            "[VERSION]\r\n"
                            "Provider=%MAKER%\r\n"
                            "[Files]\n"
                            "kalvor\n"
                            "\"semi;colon\",,,0\n";
    QString error;
    auto inf = Read(text, &error);
    ASSERT_TRUE(inf) << error.toStdString();

    EXPECT_EQ(inf->Value("version", "signature"), QStringList{"$Chicago$"});
    EXPECT_EQ(inf->Value("Version", "Provider"), QStringList{"Brenak, Inc"}) << "same-named sections are one";
    EXPECT_EQ(inf->Value("Install", "CopyFiles"), (QStringList{"One", "Two"}));
    // A %name% that is a number and not a defined string becomes a reference wrapped in kDirIdOpen
    // and kDirIdClose.
    const QString dirRef = QString(kDirIdOpen) + "65600" + QString(kDirIdClose);
    EXPECT_EQ(inf->Value("Install", "Line"),
              (QStringList{"Brenak, Inc", "a \"quoted\" word", "", dirRef + "\\bin", "100%", "end"}));
    EXPECT_EQ(inf->Value("Install", "Long"), (QStringList{"first", "second"}));
    const CInfSection* files = inf->Section("files");
    ASSERT_TRUE(files);
    ASSERT_EQ(files->lines.size(), 2u);
    EXPECT_FALSE(files->lines[0].key);
    EXPECT_EQ(files->lines[0].fields, QStringList{"kalvor"});
    EXPECT_EQ(files->lines[1].fields, (QStringList{"semi;colon", "", "", "0"}));
    // Line numbers count from 1 and include continuation lines: "semi;colon" sits on the sixteenth
    // physical line.
    EXPECT_EQ(files->lines[1].lineNumber, 16);
    EXPECT_EQ(inf->Section("Nothing"), nullptr);
}

// The UTF-16 code units are copied in the host's byte order after the FF FE mark.
TEST(InfReader, ReadsUtf16WithItsMark)
{
    const QString text = QStringLiteral("[Version]\r\nSignature=\"$Windows NT$\"\r\n[Strings]\r\nName=\"Kalvor é\"\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    bytes += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    auto inf = Read(bytes);
    ASSERT_TRUE(inf);
    EXPECT_EQ(inf->Value("Strings", "Name"), QStringList{QStringLiteral("Kalvor é")});
}

// One refused file. The line is 0 for faults of the whole file, such as bad encoding or size, and
// the reason is a fragment the error text must contain.
struct Damaged {
    const char* name;
    QByteArray text;
    int line;
    const char* reason;
};

class InfReaderRefuses : public testing::TestWithParam<Damaged> {};

// The refusal, the line and the reason are each checked, so a file refused for the wrong cause
// still fails.
TEST_P(InfReaderRefuses, WithItsReasonAndLine)
{
    QString error;
    int line = -1;
    EXPECT_FALSE(Read(GetParam().text, &error, &line));
    EXPECT_EQ(line, GetParam().line) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().reason))) << error.toStdString();
}

QByteArray Repeat(const QByteArray& piece, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, InfReaderRefuses,
    testing::Values(
        Damaged{"LineOutsideSection", "Signature=x\n[Version]\n", 1, "outside any section"},
        Damaged{"HeaderNotClosed", "[Version\nSignature=x\n", 1, "no closing"},
        Damaged{"EmptyHeader", "[Version]\n[ ]\n", 2, "empty"},
        Damaged{"TextAfterHeader", "[Version] junk\n", 1, "follows a section header"},
        Damaged{"QuoteNotClosed", "[A]\nx = \"open\n", 2, "quote is not closed"},
        Damaged{"TextAfterQuote", "[A]\nx = \"a\"b\n", 2, "closing quote"},
        Damaged{"UnknownString", "[A]\nx = %Nowhere%\n", 2, "not defined"},
        Damaged{"LonePercent", "[A]\nx = 50% off\n", 2, "not closed"},
        Damaged{"NulByte", QByteArray("[A]\nx=\0y\n", 9), 2, "control character"},
        Damaged{"EscapeCharacter", "[A]\nx=\x1b[2J\n", 2, "control character"},
        Damaged{"NotUtf8", "[A]\nx=\xE9t\xE9\n", 0, "not text"},
        Damaged{"StringsLineWithoutName", "[Strings]\njust a value\n", 2, "no name"},
        Damaged{"TooLarge", Repeat("; padding padding padding padding\n", 40000), 0, "larger than"},
        Damaged{"FieldTooLong", "[A]\nx=" + Repeat("a", 5000) + "\n", 2, "longer than"},
        // One string referred to many times would grow a line without end.
        Damaged{"StringExpansionBomb", "[Strings]\nb=\"" + Repeat("b", 4000) + "\"\n[A]\nx=" + Repeat("%b%", 200) + "\n",
                4, "longer than"},
        // Many fields, each within its limit, that would grow the whole without end.
        Damaged{"ManyFieldsExpansionBomb",
                "[Strings]\nb=\"" + Repeat("b", 4000) + "\"\n[A]\n" + Repeat("x=" + Repeat("%b%,", 60) + "\n", 30), 4 + 17,
                "larger than"},
        Damaged{"ContinuationWithoutEnd", "[A]\nx=" + Repeat("a\\\n", 20000) + "a\n", 2, "too long"}),
    [](const auto& p) { return std::string(p.param.name); });

// Strings are expanded only once, so a string that refers to itself cannot make expansion loop.
TEST(InfReader, StringsAreTakenOnceNotExpandedAgain)
{
    // A string that names itself or another is kept as its text.
    auto inf = Read("[Strings]\na=\"%a%%b%\"\nb=x\n[S]\nk=%a%\n");
    ASSERT_TRUE(inf);
    EXPECT_EQ(inf->Value("S", "k"), QStringList{"%a%%b%"});
}

} // namespace
