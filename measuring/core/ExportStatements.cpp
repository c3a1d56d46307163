/*
 * Builds the text sent to the workbook driver when a scenario's results are exported: a table
 * named after the scenario, with three fixed columns and then one column per measure, and the
 * insert of one measurement's row. TableName and ColumnNames clean names the same way each time,
 * so ExportTableProblem checks exactly the names that CreateTableStatement and InsertStatement
 * later put between brackets. Both statements assume that check came back empty. Texts go in as
 * quoted literals with their quotes doubled; values go in with two decimals, or as NULL.
 */
#include "measuring/core/ExportStatements.h"

#include "platform/database/Sql.h"
#include "platform/database/Workbook.h"
#include "platform/database/WorkbookText.h"
#include "platform/text/Cp1252.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

// The fixed columns, before the measures'.
constexpr const char* kFixedColumns[] = {"Nom", "Date RX", "Coté"};

// These are the C locale's blanks, tested one by one, so a code page 1252 byte above 0x7F is never
// taken for one.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The name is cleaned while it is still code page 1252, one byte per character, and only then
// turned into UTF-8.
std::string TableName(const CScenario& scenario)
{
    return Utf8FromCp1252(CleanExportTableName(scenario.m_strName));
}

// The fixed columns, then one per measure, cleaned, in UTF-8.
std::vector<std::string> ColumnNames(const CScenario& scenario)
{
    // The fixed names come first, so the measure at position k of m_measures has its column at
    // index k + 3. ExportTableProblem and CreateTableStatement rely on that offset.
    std::vector<std::string> names(std::begin(kFixedColumns), std::end(kFixedColumns));
    for (const auto& measure : scenario.m_measures)
        names.push_back(Utf8FromCp1252(CleanExportName(measure->m_strName)));
    return names;
}

// Only a lowercase ASCII first letter is raised, so "abc" gives "Abc". An accented first letter,
// or an empty text, is returned unchanged.
std::string Capitalised(std::string sentence)
{
    if (!sentence.empty() && sentence[0] >= 'a' && sentence[0] <= 'z')
        sentence[0] = char(sentence[0] - 'a' + 'A');
    return sentence;
}

// A text literal: the text in single quotes, each quote written twice.
std::string Literal(const std::string& utf8)
{
    // For example, O'Brien gives 'O''Brien'.
    std::string literal = "'";
    for (char c : utf8) {
        literal += c;
        if (c == '\'')
            literal += '\'';
    }
    return literal + "'";
}

// The name without any of `removed`, then without the blanks at the right
// end, then at the left end.
std::string Cleaned(std::string_view cp1252, std::string_view removed)
{
    std::string name;
    for (char c : cp1252)
        if (removed.find(c) == std::string_view::npos)
            name += c;
    // Removal comes before trimming, so blanks uncovered by a removed character are trimmed too:
    // "a ." gives "a " and then "a".
    while (!name.empty() && IsBlank(name.back()))
        name.pop_back();
    size_t first = 0;
    while (first < name.size() && IsBlank(name[first]))
        ++first;
    return name.substr(first);
}

} // namespace

std::string CleanExportName(std::string_view cp1252)
{
    return Cleaned(cp1252, ".[]");
}

std::string CleanExportTableName(std::string_view cp1252)
{
    // Dots, as in a column name, and what no sheet name may hold.
    return Cleaned(cp1252, "." + std::string(kWorkbookSheetNameForbidden));
}

// Only the first problem found is returned. The checks run in this order: an empty table name, a
// table name the SQL rules reject, then each measure's column in list order (empty, then
// rejected), and last a duplicate among all columns.
std::string ExportTableProblem(const CScenario& scenario)
{
    const std::string table = TableName(scenario);
    if (table.empty())
        return "Le nom du scénario " + Quoted(Utf8FromCp1252(scenario.m_strName)) +
               " ne donne aucun nom de tableau une fois ôtés les points, les crochets et les caractères : \\ / ? *.";
    if (const std::string problem = SqlTableNameProblem(table); !problem.empty())
        return Capitalised(problem) + ".";
    const std::vector<std::string> columns = ColumnNames(scenario);
    // Index i starts after the three fixed columns, and measure i - 3 is the one that produced
    // column i.
    for (size_t i = std::size(kFixedColumns); i < columns.size(); ++i) {
        const std::string measure = Utf8FromCp1252(scenario.m_measures[i - std::size(kFixedColumns)]->m_strName);
        if (columns[i].empty())
            return "Le nom de la mesure " + Quoted(measure) +
                   " ne donne aucun nom de colonne une fois ôtés les points et les crochets.";
        if (const std::string problem = SqlColumnNameProblem(columns[i]); !problem.empty())
            return Capitalised(problem) + ".";
    }
    // The fixed names are part of `columns`, so a measure named Nom collides with the fixed
    // column.
    if (const std::string twice = SqlDuplicateName(columns); !twice.empty())
        return "La colonne " + Quoted(twice) +
               " figurerait deux fois dans le tableau : deux mesures portent ce nom, ou une mesure porte celui "
               "d'une colonne Nom, Date RX ou Coté.";
    return {};
}

std::string CreateTableStatement(const CScenario& scenario)
{
    std::string measures;
    const std::vector<std::string> columns = ColumnNames(scenario);
    for (size_t i = std::size(kFixedColumns); i < columns.size(); ++i)
        measures += ",[" + columns[i] + "] NUMBER";
    // These literal fixed columns must match kFixedColumns, since InsertStatement lists its column
    // names from ColumnNames.
    return "CREATE TABLE [" + TableName(scenario) + "] ([Nom] TEXT,[Date RX] DATE,[Coté] TEXT" + measures + ")";
}

std::string InsertStatement(const CScenario& scenario, const std::string& patientCp1252, int64_t date, int side)
{
    std::string columns, values;
    for (const std::string& column : ColumnNames(scenario))
        columns += (columns.empty() ? "[" : ",[") + column + "]";
    // The patient, date and side fill the three fixed columns in the order of kFixedColumns. The
    // measure values then follow in m_measures order, matching the column list.
    values = Literal(Utf8FromCp1252(patientCp1252)) + "," + Literal(ExportDateText(date)) + "," +
             Literal(ExportSideText(side));
    for (const auto& measure : scenario.m_measures)
        values += "," + ExportValueText(measure->m_dValue);
    return "INSERT INTO [" + TableName(scenario) + "] (" + columns + ") VALUES (" + values + ")";
}

std::string ExportDateText(int64_t date)
{
    const std::time_t t = static_cast<std::time_t>(date);
    std::tm local{};
    // If the time cannot be converted, the text falls back to the first day of 1970.
    if (!localtime_r(&t, &local))
        return "01/01/1970";
    char text[32];
    // tm_mon counts from 0 and tm_year from 1900, so 5 March 2001 gives "05/03/2001".
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    return text;
}

const char* ExportSideText(int side)
{
    switch (side) {
    case 0:
        return "Droit";
    case 1:
        return "Gauche";
    default:
        return "Aucun";
    }
}

std::string ExportValueText(double value)
{
    // NaN and the infinities become the bare, unquoted word NULL rather than a text.
    if (!std::isfinite(value))
        return "NULL";
    char text[512];
    // to_chars ignores the locale, so the separator is always a point: 3.14159 gives "3.14". The
    // 512 bytes hold even the largest finite double, which has 309 integer digits.
    const auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return std::string(text, r.ptr);
}
