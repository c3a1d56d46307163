// What the export sends to the workbook driver: the statements built for
// the built-in scenarios and for names that need cleaning, compared with
// texts worked out by hand; the names refused before any statement is
// built; the date, side and value texts.

#include "editor/core/BuiltinScenarios.h"
#include "measuring/core/ExportStatements.h"
#include "platform/text/Cp1252.h"
#include "tests/measuring/TestDates.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

// Converts a UTF-8 literal to the single-byte encoding the scenario names are stored in, so
// accented names match what the export reads.
std::string Cp(const char* utf8)
{
    return Cp1252FromUtf8(utf8).value();
}

// Ids run 1, 2, 3… in the order measures are added, taken from the current count.
void AddMeasure(CScenario& scenario, const char* utf8Name, double value = 0.0)
{
    auto measure = std::make_unique<CMeasure>();
    measure->m_nId = int32_t(scenario.m_measures.size() + 1);
    measure->m_strName = Cp(utf8Name);
    measure->m_dValue = value;
    scenario.m_measures.AddTail(std::move(measure));
}

// Runs the builder of each built-in whose name matches exactly. An unknown name leaves the
// scenario as it was.
void Build(CScenario& scenario, const char* name)
{
    for (const CBuiltinScenario& builtin : BuiltinScenarios())
        if (std::string(builtin.name) == name)
            builtin.build(scenario);
}

TEST(ExportStatements, CreateTableForTheBuiltInScenariosAndCleanedNames)
{
    struct Case {
        const char* builtin; // or nullptr: the scenario below
        const char* expected;
    };
    // Every table starts with the same three columns, Nom, Date RX and Coté, then gets one NUMBER
    // column per measure, in measure order.
    const std::vector<Case> cases = {
        {"Distance", "CREATE TABLE [Distance] ([Nom] TEXT,[Date RX] DATE,[Coté] TEXT,[Distance] NUMBER)"},
        {"Angle3pts", "CREATE TABLE [Angle3pts] ([Nom] TEXT,[Date RX] DATE,[Coté] TEXT,[Angle] NUMBER)"},
        {"Index", "CREATE TABLE [Index] ([Nom] TEXT,[Date RX] DATE,[Coté] TEXT,[Index] NUMBER)"},
        {"Cercles",
         "CREATE TABLE [Cercles] ([Nom] TEXT,[Date RX] DATE,[Coté] TEXT,[Rayon1] NUMBER,[Différence] NUMBER)"},
        {"Cupule", "CREATE TABLE [Cupule] ([Nom] TEXT,[Date RX] DATE,[Coté] TEXT,[Latéralisation] NUMBER,"
                   "[Ascension] NUMBER,[Inclinaison] NUMBER,[Usure] NUMBER)"},
        // Points and brackets go, then the blanks at both ends.
        {nullptr, "CREATE TABLE [Angle AB] ([Nom] TEXT,[Date RX] DATE,[Coté] TEXT,[Angle AB] NUMBER,"
                  "[d1] NUMBER,[Cote de l'axe] NUMBER)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin ? c.builtin : "cleaned");
        CScenario scenario;
        // For the cleaned case, "  Angle [A.B]\t" loses '.', '[' and ']' to give "  Angle AB\t",
        // then is trimmed to "Angle AB". " d.1. " becomes "d1". The apostrophe in "Cote de l'axe"
        // stays.
        if (c.builtin) {
            Build(scenario, c.builtin);
        } else {
            scenario.m_strName = Cp("  Angle [A.B]\t");
            AddMeasure(scenario, "Angle [A.B]");
            AddMeasure(scenario, " d.1. ");
            AddMeasure(scenario, "Cote de l'axe");
        }
        // An empty text means the scenario is accepted. Asserting it first keeps
        // CreateTableStatement from being checked on a refused scenario.
        ASSERT_EQ(ExportTableProblem(scenario), "");
        EXPECT_EQ(CreateTableStatement(scenario), c.expected);
    }
}

TEST(ExportStatements, InsertCarriesThePatientDateSideAndValues)
{
    CScenario cupule;
    Build(cupule, "Cupule");
    // Cupule has four measures, as its CREATE TABLE shows, so the four values fill them in order.
    // 12.3456 prints as 12.35 and NaN as NULL.
    const double values[] = {12.3456, 0.0, -3.1, std::numeric_limits<double>::quiet_NaN()};
    for (size_t i = 0; i < cupule.m_measures.size(); ++i)
        cupule.m_measures[i]->m_dValue = values[i];
    // The apostrophe in the name is doubled inside the quotes. Side 0 gives "Droit".
    EXPECT_EQ(InsertStatement(cupule, Cp("O'Brien-Dupré"), testdates::Local(2001, 3, 15, 12), 0),
              "INSERT INTO [Cupule] ([Nom],[Date RX],[Coté],[Latéralisation],[Ascension],[Inclinaison],[Usure]) "
              "VALUES ('O''Brien-Dupré','15/03/2001','Droit',12.35,0.00,-3.10,NULL)");

    CScenario cleaned;
    cleaned.m_strName = Cp("[Genou.]");
    AddMeasure(cleaned, "a.b", 1.0);
    // Each of the two apostrophes is doubled, giving four, and the surrounding quotes make six.
    // "[Genou.]" cleans to Genou and "a.b" to ab. A date late on 31 December still prints as
    // 31/12/1999.
    EXPECT_EQ(InsertStatement(cleaned, Cp("''"), testdates::Local(1999, 12, 31, 23), 2),
              "INSERT INTO [Genou] ([Nom],[Date RX],[Coté],[ab]) VALUES ('''''','31/12/1999','Aucun',1.00)");
}

// A sheet cannot be named with ":", "\", "/", "?" or "*": the table name
// loses them (and the blanks they leave at its ends); a column header can
// hold them, and its name keeps them.
TEST(ExportStatements, TableNamesLoseWhatNoSheetNameHolds)
{
    struct Case {
        const char* scenario;
        const char* table;
    };
    // Only the ends are trimmed: "Genou / face" keeps two blanks inside. " /Hanche* " loses '/'
    // and '*', then its outer blanks.
    const std::vector<Case> cases = {
        {"Genou / face", "Genou  face"},
        {"Hanche : face", "Hanche  face"},
        {"Hanche/face", "Hancheface"},
        {"a\\b?c*d", "abcd"},
        {" /Hanche* ", "Hanche"},
        {"[Hanche?]", "Hanche"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        EXPECT_EQ(CleanExportTableName(Cp(c.scenario)), Cp(c.table));
        CScenario scenario;
        scenario.m_strName = Cp(c.scenario);
        // The measure name holds the characters stripped from table names, and the expected column
        // keeps them all.
        AddMeasure(scenario, "Angle A/B : 1*");
        ASSERT_EQ(ExportTableProblem(scenario), "");
        EXPECT_EQ(CreateTableStatement(scenario),
                  std::string("CREATE TABLE [") + c.table +
                      "] ([Nom] TEXT,[Date RX] DATE,[Coté] TEXT,[Angle A/B : 1*] NUMBER)");
    }
    // CleanExportName trims the ends but keeps '/' and ':'. These are stripped only from table
    // names.
    EXPECT_EQ(CleanExportName(Cp(" a/b:c ")), "a/b:c");
}

TEST(ExportStatements, NamesThatCannotMakeATableAreRefused)
{
    struct Case {
        const char* scenario;
        std::vector<const char*> measures;
        const char* cause;
    };
    // "[.]", blanks and "?*" are empty once cleaned. The long name has 33 characters. An
    // apostrophe is refused in a table name, though a column keeps one. "Angle [A.B]" cleans to
    // the same column as "Angle AB". "nom" and "COTÉ" collide with the fixed Nom and Coté columns
    // whatever their case. A tab is a control character.
    const std::vector<Case> cases = {
        {"[.]", {"a"}, "aucun nom de tableau"},
        {"  ", {"a"}, "aucun nom de tableau"},
        {" / ", {"a"}, "aucun nom de tableau"},
        {"?*", {"a"}, "aucun nom de tableau"},
        {"Un scénario au nom bien trop long", {"a"}, "31 caractères"},
        {"'Hanche'", {"a"}, "apostrophe"},
        {"Hanche", {"a", "[.]"}, "aucun nom de colonne"},
        {"Hanche", {"Angle [A.B]", "Angle AB"}, "« Angle AB » figurerait deux fois"},
        {"Hanche", {"nom"}, "« nom » figurerait deux fois"},
        {"Hanche", {"COTÉ"}, "« COTÉ » figurerait deux fois"},
        {"Hanche", {"a\tb"}, "caractère de contrôle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        CScenario scenario;
        scenario.m_strName = Cp(c.scenario);
        for (const char* m : c.measures)
            AddMeasure(scenario, m);
        const std::string problem = ExportTableProblem(scenario);
        // The cause only has to appear somewhere in the message, which is printed on failure.
        EXPECT_NE(problem.find(c.cause), std::string::npos) << problem;
    }
}

TEST(ExportStatements, DateSideAndValueTexts)
{
    // Day, month and year, zero-padded. The late hour in the second case must not move the day.
    EXPECT_EQ(ExportDateText(testdates::Local(2001, 3, 15)), "15/03/2001");
    EXPECT_EQ(ExportDateText(testdates::Local(2038, 1, 1, 23)), "01/01/2038");
    EXPECT_STREQ(ExportSideText(0), "Droit");
    EXPECT_STREQ(ExportSideText(1), "Gauche");
    EXPECT_STREQ(ExportSideText(2), "Aucun");
    // Sides other than 0 and 1, such as 2 or -1, give "Aucun".
    EXPECT_STREQ(ExportSideText(-1), "Aucun");

    // A point whatever the desktop's language says.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // The French locale writes a comma as the decimal separator. If the locale is not installed,
    // setlocale leaves the current one in place.
    std::setlocale(LC_ALL, "fr_FR.UTF-8");
    struct Case {
        double value;
        const char* text;
    };
    // 2.675 gives 2.67 because the stored double lies just below 2.675. -0.004 keeps its minus
    // sign. 1e20 is written out in full digits, and both infinities and NaN give NULL.
    const std::vector<Case> cases = {
        {12.35, "12.35"},
        {12.3456, "12.35"},
        {2.675, "2.67"},
        {0.0, "0.00"},
        {-0.004, "-0.00"},
        {-3.1, "-3.10"},
        {1e20, "100000000000000000000.00"},
        {std::numeric_limits<double>::infinity(), "NULL"},
        {-std::numeric_limits<double>::infinity(), "NULL"},
        {std::nan(""), "NULL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExportValueText(c.value), c.text) << c.value;
    std::setlocale(LC_ALL, previous.c_str());

    // The same digits as the C library's "%.2f" in the C locale, halves
    // and long fractions included.
    std::setlocale(LC_NUMERIC, "C");
    for (int i = -2000; i <= 2000; ++i) {
        // Steps of 0.005 hit every half-cent from -10 to 10, and i * 1e-7 nudges each one off the
        // exact half. For i = 1 the value is 0.0050001, which prints as "0.01".
        const double value = i * 0.005 + i * 1e-7;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.2f", value);
        EXPECT_EQ(ExportValueText(value), expected) << value;
    }
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace
