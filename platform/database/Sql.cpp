/*
 * Turns one statement of the workbook driver's grammar into an SqlStatement: CREATE TABLE with
 * bracketed names and TEXT, DATE or NUMBER columns, or INSERT INTO with a column list and an
 * equally long VALUES list of quoted text, numbers or NULL. The Parser keeps one cursor into the
 * string_view and skips blanks after every token. Each failure throws SqlError with a French
 * message and the cursor position, so checks that judge a whole name rewind the cursor to the
 * name's start before failing. The name rules are also offered as free functions, and table names
 * must pass the workbook's sheet-name rules as well.
 */
#include "platform/database/Sql.h"

#include "platform/database/Workbook.h"
#include "platform/database/WorkbookText.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
char Upper(char c)
{
    // Only ASCII letters are raised, with no locale, so keywords match in any case while bytes of
    // multibyte characters pass unchanged.
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

class Parser {
public:
    explicit Parser(std::string_view sql) : m_sql(sql) { }

    SqlStatement Statement()
    {
        // A statement that is not valid UTF-8 fails before any token is read, so its message
        // reports position 1.
        if (!Utf16FromUtf8(m_sql))
            Fail("l'instruction n'est pas un texte UTF-8 valable");
        Blanks();
        SqlStatement statement;
        if (Keyword("CREATE")) {
            statement = Create();
        } else if (Keyword("INSERT")) {
            statement = Insert();
        } else {
            Fail("seules les instructions CREATE TABLE et INSERT INTO sont acceptées");
        }
        Blanks();
        if (m_at != m_sql.size())
            Fail("texte inattendu après la fin de l'instruction");
        return statement;
    }

private:
    [[noreturn]] void Fail(const std::string& what) const
    {
        // Positions in the message count from 1, while SqlError also receives the 0-based offset.
        throw SqlError("instruction SQL refusée : " + what + " (position " + std::to_string(m_at + 1) + ")", m_at);
    }

    void Blanks()
    {
        while (m_at < m_sql.size() && IsBlank(m_sql[m_at]))
            ++m_at;
    }

    // The keyword, whole, in any case, then the blanks after it.
    bool Keyword(std::string_view word)
    {
        // The cursor never passes the end, so this subtraction cannot wrap.
        if (m_sql.size() - m_at < word.size())
            return false;
        for (size_t i = 0; i < word.size(); ++i)
            if (Upper(m_sql[m_at + i]) != word[i])
                return false;
        const size_t end = m_at + word.size();
        // The keyword must end at a word boundary: "CREATED" does not match CREATE, while "TABLE["
        // matches TABLE.
        if (end < m_sql.size() && (std::isalnum(static_cast<unsigned char>(m_sql[end])) || m_sql[end] == '_'))
            return false;
        m_at = end;
        Blanks();
        return true;
    }

    void Expect(std::string_view word)
    {
        if (!Keyword(word))
            Fail("« " + std::string(word) + " » attendu");
    }

    void Punct(char c)
    {
        if (m_at >= m_sql.size() || m_sql[m_at] != c)
            Fail(std::string("« ") + c + " » attendu");
        ++m_at;
        Blanks();
    }

    bool TryPunct(char c)
    {
        if (m_at < m_sql.size() && m_sql[m_at] == c) {
            ++m_at;
            Blanks();
            return true;
        }
        return false;
    }

    std::string Name(bool table)
    {
        if (m_at >= m_sql.size() || m_sql[m_at] != '[')
            Fail(table ? "nom de tableau entre crochets attendu" : "nom de colonne entre crochets attendu");
        const size_t start = m_at;
        // Names have no escape: the first ']' ends the name, and a '[' inside it is refused by the
        // name rules.
        const size_t close = m_sql.find(']', m_at + 1);
        if (close == std::string_view::npos)
            Fail("crochet fermant attendu");
        std::string name(m_sql.substr(m_at + 1, close - m_at - 1));
        const std::string problem = table ? SqlTableNameProblem(name) : SqlColumnNameProblem(name);
        if (!problem.empty()) {
            // Rewinding to the opening bracket makes the reported position point at the refused
            // name rather than past it.
            m_at = start;
            Fail(problem);
        }
        m_at = close + 1;
        Blanks();
        return name;
    }

    SqlCreateTable Create()
    {
        Expect("TABLE");
        SqlCreateTable create;
        create.table = Name(true);
        Punct('(');
        std::vector<std::string> names;
        do {
            SqlColumn column;
            // Each column is checked against the names collected so far, so a repeat is refused
            // where it appears.
            column.name = ColumnName(names);
            names.push_back(column.name);
            if (Keyword("TEXT"))
                column.type = SqlType::Text;
            else if (Keyword("DATE"))
                column.type = SqlType::Date;
            else if (Keyword("NUMBER"))
                column.type = SqlType::Number;
            else
                Fail("type de colonne attendu (TEXT, DATE ou NUMBER)");
            create.columns.push_back(std::move(column));
        } while (TryPunct(','));
        Punct(')');
        return create;
    }

    SqlInsert Insert()
    {
        Expect("INTO");
        SqlInsert insert;
        insert.table = Name(true);
        Punct('(');
        do
            insert.columns.push_back(ColumnName(insert.columns));
        while (TryPunct(','));
        Punct(')');
        Expect("VALUES");
        Punct('(');
        do
            insert.values.push_back(Value());
        while (TryPunct(','));
        Punct(')');
        // Both lists are read first, so 3 columns with 2 values fails as "3 colonnes mais 2
        // valeurs" at the closing parenthesis.
        if (insert.values.size() != insert.columns.size())
            Fail(std::to_string(insert.columns.size()) + " colonnes mais " + std::to_string(insert.values.size()) +
                 " valeurs");
        return insert;
    }

    // A column name, refused where it stands when the list has it already
    // (case aside) or is full.
    std::string ColumnName(const std::vector<std::string>& names)
    {
        const size_t start = m_at;
        std::string name = Name(false);
        const size_t after = m_at;
        // Failures below report the start of the name; the cursor returns past it only when the
        // name is accepted.
        m_at = start;
        // The name is refused once the list already holds kWorkbookMaxColumns names.
        if (names.size() >= kWorkbookMaxColumns)
            Fail("plus de 256 colonnes");
        for (const std::string& earlier : names)
            if (SameNameIgnoringCase(earlier, name))
                Fail("la colonne " + Quoted(name) + " figure deux fois");
        m_at = after;
        return name;
    }

    SqlValue Value()
    {
        SqlValue value;
        const size_t start = m_at;
        if (m_at < m_sql.size() && m_sql[m_at] == '\'') {
            value.kind = SqlValue::Kind::Text;
            for (++m_at;; ++m_at) {
                if (m_at >= m_sql.size())
                    Fail("apostrophe fermante attendue");
                if (m_sql[m_at] == '\'') {
                    // Two apostrophes in a row stand for one, so 'l''été' yields the text l'été.
                    if (m_at + 1 < m_sql.size() && m_sql[m_at + 1] == '\'') {
                        value.text.push_back('\'');
                        ++m_at;
                        continue;
                    }
                    ++m_at;
                    break;
                }
                value.text.push_back(m_sql[m_at]);
            }
            // Length is counted in UTF-16 units, and an overlong text is reported at its opening
            // apostrophe.
            if (Utf16Length(value.text) > kWorkbookMaxTextUnits) {
                m_at = start;
                Fail("texte de plus de 4096 caractères");
            }
            Blanks();
            return value;
        }
        // NULL returns the value as default-constructed, its kind untouched.
        if (Keyword("NULL"))
            return value;
        // Only a leading minus is read: no plus sign, no leading dot, no exponent.
        if (m_at < m_sql.size() && m_sql[m_at] == '-')
            ++m_at;
        const size_t digits = m_at;
        while (m_at < m_sql.size() && IsDigit(m_sql[m_at]))
            ++m_at;
        if (m_at == digits)
            Fail("valeur attendue (texte entre apostrophes, nombre ou NULL)");
        if (m_at < m_sql.size() && m_sql[m_at] == '.') {
            const size_t fraction = ++m_at;
            while (m_at < m_sql.size() && IsDigit(m_sql[m_at]))
                ++m_at;
            if (m_at == fraction)
                Fail("chiffres attendus après le point");
        }
        // A letter or second dot right after the digits is refused, so "12abc", "1.2.3" and "1e5"
        // all fail.
        if (m_at < m_sql.size() && (std::isalpha(static_cast<unsigned char>(m_sql[m_at])) || m_sql[m_at] == '.'))
            Fail("nombre mal formé");
        value.kind = SqlValue::Kind::Number;
        // The parse starts at the minus sign when there is one, so "-12.5" gives -12.5; a value
        // beyond the double range, such as 400 digits, fails as too large.
        const auto r = std::from_chars(m_sql.data() + start, m_sql.data() + m_at, value.number);
        if (r.ec != std::errc{} || !std::isfinite(value.number))
            Fail("nombre trop grand");
        Blanks();
        return value;
    }

    std::string_view m_sql;
    size_t m_at = 0;
};

std::string NameProblem(std::string_view utf8, const char* what)
{
    const std::optional<std::u16string> units = Utf16FromUtf8(utf8);
    if (!units)
        return std::string(what) + " n'est pas un texte UTF-8 valable";
    if (units->empty())
        return std::string(what) + " est vide";
    // The blanks tested are ASCII, so checking the first and last bytes is enough; emptiness was
    // ruled out just above.
    if (IsBlank(utf8.front()) || IsBlank(utf8.back()))
        return std::string(what) + " " + Quoted(utf8) + " commence ou finit par un blanc";
    for (char16_t c : *units)
        if (c < 0x20 || c == 0x7F || c == u'[' || c == u']')
            return std::string(what) + " " + Quoted(utf8) + " contient un crochet ou un caractère de contrôle";
    // The 255 limit counts UTF-16 units, not bytes.
    if (units->size() > 255)
        return std::string(what) + " " + Quoted(utf8) + " dépasse 255 caractères";
    return {};
}

} // namespace

SqlStatement ParseSqlStatement(std::string_view sql)
{
    return Parser(sql).Statement();
}

std::string SqlTableNameProblem(std::string_view utf8)
{
    if (std::string problem = NameProblem(utf8, "le nom de tableau"); !problem.empty())
        return problem;
    // A name passing the common rules must still be acceptable as a sheet name.
    return SheetNameProblem(utf8);
}

std::string SqlColumnNameProblem(std::string_view utf8)
{
    return NameProblem(utf8, "le nom de colonne");
}

std::string SqlDuplicateName(const std::vector<std::string>& names)
{
    // Each name is compared with all earlier ones, so the later of the first clashing pair is
    // returned: {"A","b","a"} gives "a"; no clash, or an empty list, gives an empty string.
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            if (SameNameIgnoringCase(names[i], names[j]))
                return names[i];
    return {};
}
