#pragma once
// The two statements the workbook driver understands, parsed by a strict
// grammar into names and values; nothing of a statement's text is ever
// carried into another language or a file name.
//
//   CREATE TABLE [table] ([column] type, ...)         type: TEXT, DATE or NUMBER
//   INSERT INTO [table] ([column], ...) VALUES (value, ...)
//
// Keywords in any case, blanks (space, tab, line breaks) free between the
// pieces. A name stands in square brackets, with no bracket, no control
// character and no blank at either end inside. A value is a text literal in
// single quotes, where two quotes stand for one ('O''Brien'), a decimal
// number (-12.35: digits, an optional point followed by digits, no
// exponent), or NULL for an empty cell.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class SqlError : public std::runtime_error {
public:
    SqlError(const std::string& what, size_t position) : std::runtime_error(what), m_position(position) { }
    size_t m_position; // in bytes from the start of the statement
};

enum class SqlType { Text, Date, Number };

struct SqlColumn {
    std::string name; // UTF-8
    SqlType type = SqlType::Text;
    friend bool operator==(const SqlColumn&, const SqlColumn&) = default;
};

struct SqlCreateTable {
    std::string table;
    std::vector<SqlColumn> columns;
    friend bool operator==(const SqlCreateTable&, const SqlCreateTable&) = default;
};

struct SqlValue {
    enum class Kind { Null, Text, Number };
    Kind kind = Kind::Null;
    std::string text; // Text: UTF-8, quotes undoubled
    double number = 0.0;
    friend bool operator==(const SqlValue&, const SqlValue&) = default;
};

struct SqlInsert {
    std::string table;
    std::vector<std::string> columns;
    std::vector<SqlValue> values;
    friend bool operator==(const SqlInsert&, const SqlInsert&) = default;
};

using SqlStatement = std::variant<SqlCreateTable, SqlInsert>;

// Throws SqlError (French, with the position) for anything outside the
// grammar, malformed UTF-8, a table name a sheet cannot bear, two columns of
// one name (case aside), as many values as columns not given, more than
// 256 columns, a text longer than a cell holds, a number too large.
SqlStatement ParseSqlStatement(std::string_view sql);

// The checks the grammar makes on names, for callers that build statements:
// why that table or column name is refused (French), empty when it is not.
std::string SqlTableNameProblem(std::string_view utf8);
std::string SqlColumnNameProblem(std::string_view utf8);
// The first name of the list that repeats an earlier one, case aside; empty
// when none does.
std::string SqlDuplicateName(const std::vector<std::string>& names);
