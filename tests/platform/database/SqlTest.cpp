// The driver's statement grammar: the two forms it accepts give their names
// and values as written (quotes undoubled, numbers in the C locale's form);
// anything else is refused with its cause and where it stands.

#include "platform/database/Sql.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the value a quoted literal must parse to; its number stays 0.0.
SqlValue Text(const std::string& t)
{
    return {SqlValue::Kind::Text, t, 0.0};
}
// Builds the value a numeric literal must parse to, with no text.
SqlValue Number(double v)
{
    return {SqlValue::Kind::Number, {}, v};
}
// The value the parser must give for the keyword NULL, as the insert cases expect.
const SqlValue Null{};

TEST(Sql, CreateTableGivesItsNamesAndTypes)
{
    struct Case {
        std::string sql;
        SqlCreateTable expected;
    };
    // Each case pairs a statement with the table name and the columns it must yield, in their
    // written order.
    const std::vector<Case> cases = {
        {"CREATE TABLE [Hanche] ([Nom] TEXT,[Date RX] DATE,[Coté] TEXT,[Angle AB] NUMBER)",
         {"Hanche",
          {{"Nom", SqlType::Text},
           {"Date RX", SqlType::Date},
           {"Coté", SqlType::Text},
           {"Angle AB", SqlType::Number}}}},
        // Keywords in any case, blanks anywhere between the pieces.
        {"  create\ttable [a b]\n( [x]text , [y] Number )  ", {"a b", {{"x", SqlType::Text}, {"y", SqlType::Number}}}},
        // A name may hold what a sheet name may: quotes, semicolons, parentheses.
        {"CREATE TABLE [O'Brien; (1)] ([Nom] TEXT)", {"O'Brien; (1)", {{"Nom", SqlType::Text}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const SqlStatement statement = ParseSqlStatement(c.sql);
        // ASSERT_TRUE stops the test at the first statement of the wrong kind, so std::get never
        // runs on it; on that alternative it would throw std::bad_variant_access.
        ASSERT_TRUE(std::holds_alternative<SqlCreateTable>(statement));
        EXPECT_EQ(std::get<SqlCreateTable>(statement), c.expected);
    }
}

TEST(Sql, InsertGivesItsColumnsAndValues)
{
    struct Case {
        std::string sql;
        SqlInsert expected;
    };
    // In the second case the doubled quote comes back single and -0.50 comes back as -0.5. In the
    // third, the quoted text passes through whole, and its closing '' yields one quote.
    const std::vector<Case> cases = {
        {"INSERT INTO [Hanche] ([Nom],[Date RX],[Coté],[Angle AB]) VALUES ('Dupré','15/03/2001','Droit',12.35)",
         {"Hanche",
          {"Nom", "Date RX", "Coté", "Angle AB"},
          {Text("Dupré"), Text("15/03/2001"), Text("Droit"), Number(12.35)}}},
        {"insert into [t] ([a], [b], [c], [d]) values ('O''Brien', -0.50, NULL, '')",
         {"t", {"a", "b", "c", "d"}, {Text("O'Brien"), Number(-0.5), Null, Text("")}}},
        // A literal keeps everything between its quotes: brackets, a
        // semicolon, SQL of its own, a line break.
        {"INSERT INTO [t] ([a]) VALUES ('x]; DROP TABLE [t]; --\n''')",
         {"t", {"a"}, {Text("x]; DROP TABLE [t]; --\n'")}}},
        {"INSERT INTO [t] ([a]) VALUES (12)", {"t", {"a"}, {Number(12)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const SqlStatement statement = ParseSqlStatement(c.sql);
        ASSERT_TRUE(std::holds_alternative<SqlInsert>(statement));
        EXPECT_EQ(std::get<SqlInsert>(statement), c.expected);
    }
}

TEST(Sql, AnythingElseIsRefusedWithItsCauseAndPosition)
{
    struct Case {
        std::string sql;
        const char* cause;
        size_t position;
    };
    // Each position is a byte offset into the statement. For example, 27 is the ';' just after the
    // 27 bytes of a complete CREATE TABLE. 430 is the byte after 400 digits that follow the
    // 30-byte "INSERT ... VALUES (" prefix. 30 in the long-literal case is its opening quote.
    const std::vector<Case> cases = {
        {"", "CREATE TABLE et INSERT INTO", 0},
        {"DROP TABLE [t]", "CREATE TABLE et INSERT INTO", 0},
        {"SELECT * FROM [t]", "CREATE TABLE et INSERT INTO", 0},
        {"CREATE TABLE t ([a] TEXT)", "nom de tableau entre crochets", 13},
        {"CREATE TABLE [t] ([a] TEXT); DROP TABLE [t]", "après la fin", 27},
        {"CREATE TABLE [t] ([a] BLOB)", "type de colonne", 22},
        {"CREATE TABLE [t] ([a] TEXT, [A] NUMBER)", "figure deux fois", 28},
        {"INSERT INTO [t] ([a],[b],[A]) VALUES (1,2,3)", "figure deux fois", 25},
        {"CREATE TABLE [t] ([] TEXT)", "vide", 18},
        {"CREATE TABLE [t] ([ a] TEXT)", "blanc", 18},
        {"CREATE TABLE [t] ([a[b] TEXT)", "crochet", 18},
        {"CREATE TABLE [a/b] ([a] TEXT)", ": \\ / ? * [ ]", 13},
        {"CREATE TABLE [" + std::string(32, 'x') + "] ([a] TEXT)", "31 caractères", 13},
        {"CREATE TABLE [t] ([a] TEXT", "« ) » attendu", 26},
        {"CREATE TABLE [t ([a] TEXT)", "crochet", 13},
        {"INSERT INTO [t] ([a],[b]) VALUES (1)", "2 colonnes mais 1 valeurs", 36},
        {"INSERT INTO [t] ([a]) VALUES ('it''s)", "apostrophe fermante", 37},
        {"INSERT INTO [t] ([a]) VALUES (1e5)", "nombre mal formé", 31},
        {"INSERT INTO [t] ([a]) VALUES (1.)", "chiffres attendus", 32},
        {"INSERT INTO [t] ([a]) VALUES (.5)", "valeur attendue", 30},
        {"INSERT INTO [t] ([a]) VALUES (1,5)", "1 colonnes mais 2 valeurs", 34},
        {"INSERT INTO [t] ([a]) VALUES (nan)", "valeur attendue", 30},
        {"INSERT INTO [t] ([a]) VALUES (" + std::string(400, '9') + ")", "trop grand", 430},
        {"INSERT INTO [t] ([a]) VALUES (\"x\")", "valeur attendue", 30},
        {"INSERT INTO [t] ([a]) VALUES ('\xC3')", "UTF-8", 0},
        {"INSERT INTO [t] ([a]) VALUES ('" + std::string(4097, 'x') + "')", "4096 caractères", 30},
        {"INSERT [t] ([a]) VALUES (1)", "« INTO » attendu", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // If the parse returns, ADD_FAILURE marks that case as accepted and the loop goes on to
        // the next one.
        try {
            ParseSqlStatement(c.sql);
            ADD_FAILURE() << "accepted";
        } catch (const SqlError& e) {
            // The cause is matched as a substring of what(), so the rest of the message may change
            // without failing the test.
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
            // The position is checked on its own, apart from the message.
            EXPECT_EQ(e.m_position, c.position) << e.what();
        }
    }
}

TEST(Sql, NameChecksForCallers)
{
    // An empty string means no problem. Table names follow sheet-name rules, refusing '?' and a
    // leading quote.
    EXPECT_EQ(SqlTableNameProblem("Hanche"), "");
    EXPECT_NE(SqlTableNameProblem("a?b"), "");
    EXPECT_NE(SqlTableNameProblem("'a"), "");
    // Column names refuse a tab but allow '?'.
    EXPECT_EQ(SqlColumnNameProblem("a?b"), ""); // a column name is no sheet name
    EXPECT_NE(SqlColumnNameProblem("a\tb"), "");
    EXPECT_EQ(SqlDuplicateName({"Nom", "Date RX", "Coté", "Angle"}), "");
    // A clash is found without regard to case, É against é included, and the later name of the
    // pair is returned. A list with no clash gives "".
    EXPECT_EQ(SqlDuplicateName({"Nom", "Date RX", "Coté", "COTÉ"}), "COTÉ");
    EXPECT_EQ(SqlDuplicateName({"Nom", "nom"}), "nom");
}

} // namespace
