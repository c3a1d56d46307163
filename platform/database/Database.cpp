/*
 * Runs a small database connection over Excel 97-2003 workbook files. OpenEx parses the connection
 * string, checks the driver and the file's kind, and keeps the path. ExecuteSQL parses one
 * statement, then takes an exclusive lock on the workbook's folder and refuses if an office lock
 * file is present. It runs CREATE TABLE or INSERT by reading the whole workbook, editing it
 * through WorkbookEditor or building it with EncodeWorkbook, and writing it back through
 * WriteFileReplacing. Test hooks replace the installed driver list or make connections refuse.
 * Failures are raised through Fail as CDBException with French text.
 */
#include "platform/database/Database.h"

#include "platform/archive/FileCause.h"
#include "platform/archive/SafeFile.h"
#include "platform/database/CompoundFile.h"
#include "platform/database/Sql.h"
#include "platform/database/WorkbookEditor.h"
#include "platform/database/WorkbookFile.h"
#include "platform/database/WorkbookText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <span>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Function-local statics, created on first use. nullopt means no override, and InstalledDrivers
// then reports the workbook driver alone.
std::optional<std::vector<std::string>>& TestDrivers()
{
    static std::optional<std::vector<std::string>> drivers;
    return drivers;
}

bool& TestRefusal()
{
    static bool refused = false;
    return refused;
}

std::vector<std::string> InstalledDrivers()
{
    return TestDrivers() ? *TestDrivers() : std::vector<std::string>{kWorkbookDriverName};
}

[[noreturn]] void Fail(const std::string& what)
{
    throw CDBException(what);
}

// ---- The connection string ----------------------------------------------------------

struct Connection {
    std::string driver;
    std::string path;
    // Set only by CREATE_DB; ParseConnect requires it to equal path, so its presence serves as
    // permission to create the workbook.
    std::optional<std::string> createPath;
    bool readOnly = false;
};

std::string UpperAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return s;
}

std::string TrimBlanks(std::string_view s)
{
    // Only spaces and tabs are trimmed; an all-blank text gives an empty string.
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t") - first + 1));
}

[[noreturn]] void BadConnect(const std::string& what)
{
    Fail("Chaîne de connexion refusée : " + what + ".");
}

// Reads key=value pairs separated by semicolons. Keys are trimmed and upper-cased, each may appear
// once, and unknown keys are refused. For example, "Driver={X};DBQ=/a/b.xls" gives driver X and
// path /a/b.xls.
Connection ParseConnect(const std::string& s)
{
    Connection c;
    std::vector<std::string> seen;
    bool haveDriver = false, haveDbq = false;
    size_t at = 0;
    while (at < s.size()) {
        // Only blanks and semicolons left: the string ends there.
        if (s.find_first_not_of(" \t;", at) == std::string::npos)
            break;
        const size_t eq = s.find('=', at);
        if (eq == std::string::npos)
            BadConnect("« clé=valeur » attendu à la position " + std::to_string(at + 1));
        const std::string key = UpperAscii(TrimBlanks(std::string_view(s).substr(at, eq - at)));
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            BadConnect("la clé " + key + " figure deux fois");
        seen.push_back(key);

        std::string value;
        size_t next = eq + 1;
        // DBQ takes everything after its '=', untrimmed, so any key after it becomes part of the
        // path: "DBQ=/a.xls;READONLY=1" gives the path "/a.xls;READONLY=1".
        if (key == "DBQ") {
            // The rest of the string, whatever it holds.
            value = s.substr(eq + 1);
            next = s.size();
        } else if (next < s.size() && (s[next] == '{' || s[next] == '"' || s[next] == '\'')) {
            const char close = s[next] == '{' ? '}' : s[next];
            size_t end = next + 1;
            for (;; ++end) {
                end = s.find(close, end);
                if (end == std::string::npos)
                    BadConnect("valeur de " + key + " non fermée");
                if (end + 1 >= s.size() || s[end + 1] == ';')
                    break;
            }
            value = s.substr(next + 1, end - next - 1);
            next = end + 1;
        } else {
            // An unquoted value runs to the next ';' and is trimmed.
            const size_t end = s.find(';', next);
            value = TrimBlanks(
                std::string_view(s).substr(next, end == std::string::npos ? std::string::npos : end - next));
            next = end == std::string::npos ? s.size() : end;
        }
        if (next < s.size() && s[next] == ';')
            ++next;
        at = next;

        if (key == "DRIVER") {
            c.driver = value;
            haveDriver = true;
        } else if (key == "DSN") {
            // Only an empty DSN is accepted.
            if (!value.empty())
                BadConnect("le pilote de classeurs ne connaît aucune source de données nommée");
        } else if (key == "FIRSTROWHASNAMES") {
            if (value != "1")
                BadConnect("les noms de colonnes sont toujours dans la première ligne (FIRSTROWHASNAMES=1)");
        } else if (key == "READONLY") {
            const std::string v = UpperAscii(value);
            if (v != "TRUE" && v != "FALSE" && v != "1" && v != "0")
                BadConnect("READONLY vaut TRUE ou FALSE");
            // TRUE and 1, in any case, make the connection read-only.
            c.readOnly = v == "TRUE" || v == "1";
        } else if (key == "CREATE_DB") {
            c.createPath = value;
        } else if (key == "DBQ") {
            c.path = value;
            haveDbq = true;
        } else {
            BadConnect("clé inconnue " + key);
        }
    }
    if (!haveDriver)
        BadConnect("DRIVER manque");
    if (!haveDbq || c.path.empty())
        BadConnect("DBQ (le classeur) manque");
    // CREATE_DB must name the same file as DBQ, which makes it a flag rather than a second path.
    if (c.createPath && *c.createPath != c.path)
        BadConnect("CREATE_DB et DBQ désignent deux fichiers différents");
    if (!Utf16FromUtf8(c.path))
        BadConnect("le chemin du classeur n'est pas un texte UTF-8 valable");
    return c;
}

// ---- The workbook file ----------------------------------------------------------------

bool Exists(const std::string& path)
{
    struct stat st { };
    // stat follows links, so a dangling link counts as absent, and a folder counts as present.
    return ::stat(path.c_str(), &st) == 0;
}

std::string FolderOf(const std::string& path)
{
    const fs::path folder = fs::path(path).parent_path();
    // A bare file name gives ".", the current folder.
    return folder.empty() ? std::string(".") : folder.string();
}

// The workbook file itself, where a link leads from the name the user chose.
std::string WorkbookBehindLinks(const std::string& path)
{
    try {
        return FileBehindLinks(path);
    } catch (const CFileException& e) {
        // The file exception is turned into the database's own error, with its cause in the user's
        // words.
        Fail("Le classeur " + Quoted(path) + " ne peut pas être lu. " + FileCauseText(e.m_cause, e.m_lOsError));
    }
}

// A lock file that an office program keeps beside a document it has open,
// under the name it was opened by: the user's, or the one a link leads to.
std::optional<std::string> OfficeLockFile(const std::string& path, const std::string& file)
{
    for (const fs::path& p : {fs::path(path), fs::path(file)}) {
        // For /d/book.xls, this looks for /d/.~lock.book.xls#; only the lock's file name is
        // returned.
        const fs::path lock = p.parent_path() / (".~lock." + p.filename().string() + "#");
        if (Exists(lock.string()))
            return lock.filename().string();
    }
    return std::nullopt;
}

// The lock every statement of every program holds on the workbook's folder
// while it reads and replaces a workbook there.
class FolderLock {
public:
    // Opens the folder itself and takes a non-blocking exclusive flock, retrying every 20 ms for
    // about 2 seconds; EINTR also retries, and any other error fails at once.
    explicit FolderLock(const std::string& workbook)
    {
        const std::string folder = FolderOf(workbook);
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            Fail("Le dossier " + Quoted(folder) + " du classeur est introuvable.");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > deadline) {
                ::close(m_fd);
                Fail("Le classeur " + Quoted(workbook) +
                     " est en cours d'écriture par une autre exportation ; "
                     "recommencez dans un instant.");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Closing the descriptor releases the flock.
    ~FolderLock() { ::close(m_fd); }
    // One descriptor with one close: the lock cannot be copied.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};

// The first bytes of a file: enough to tell a workbook from anything else.
std::string KindProblem(const std::string& path)
{
    // A single read of up to 8 bytes, retried on EINTR. A read error or an empty file gives no
    // bytes, which fail the signature test. An empty result means the file is acceptable.
    uint8_t head[8] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        Fail("Le classeur " + Quoted(path) + " ne peut pas être lu. " + FileCauseText(FileCauseOfError(error), error));
    }
    ssize_t n;
    do
        n = ::read(fd, head, sizeof head);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    const std::span<const uint8_t> bytes(head, n > 0 ? size_t(n) : 0);
    // Zip archives, the container of .xlsx files, start with "PK".
    if (bytes.size() >= 2 && head[0] == 'P' && head[1] == 'K')
        return "c'est un classeur Excel 2007 ou plus récent (.xlsx), pas un classeur Excel 97-2003";
    if (!HasCompoundFileSignature(bytes))
        return "ce n'est pas un classeur Excel 97-2003 (.xls)";
    return {};
}

// The cause of a failed step on the workbook, in the user's words: the
// exception's own text names the temporary file beside it.
std::string CauseOf(const CFileException& e)
{
    return FileCauseText(e.m_cause, e.m_lOsError);
}

std::vector<uint8_t> ReadBookBytes(const std::string& path)
{
    try {
        // At most kWorkbookMaxFileBytes are read. On failure, existence is checked afterwards to
        // tell a missing workbook from an unreadable one.
        return ReadWholeFile(path, kWorkbookMaxFileBytes);
    } catch (const CFileException& e) {
        if (!Exists(path))
            Fail("Le classeur " + Quoted(path) + " est introuvable.");
        Fail("Le classeur " + Quoted(path) + " ne peut pas être lu. " + CauseOf(e));
    }
}

// Writes the workbook's new content in its place; `existed` tells a
// replacement from a creation.
void WriteBookBytes(const std::string& path, std::span<const uint8_t> bytes, bool existed)
{
    try {
        WriteFileReplacing(path, bytes);
    } catch (const CFileException& e) {
        // A failed replacement leaves the old workbook in place, which the message says; a failed
        // creation says nothing about a previous file.
        Fail("Le classeur " + Quoted(path) + (existed ? " ne peut pas être écrit. " : " ne peut pas être créé. ") +
             CauseOf(e) + (existed ? " Il reste tel qu'il était." : ""));
    }
}

[[noreturn]] void Unkept(const std::string& path, const WorkbookError& e)
{
    Fail("Le classeur " + Quoted(path) + " ne peut pas être repris : " + e.what() + ".");
}

int ParseInt(std::string_view digits)
{
    // Digits only: DateSerial checks every character before calling this.
    int v = 0;
    for (char c : digits)
        v = v * 10 + (c - '0');
    return v;
}

// "dd/mm/yyyy" as a day number of the 1900 system; nothing for another text
// or a day that does not exist (or lies before March 1900, where the
// format's days are not those of the calendar).
std::optional<double> DateSerial(const std::string& text)
{
    if (text.size() != 10 || text[2] != '/' || text[5] != '/')
        return std::nullopt;
    for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    const int d = ParseInt(std::string_view(text).substr(0, 2));
    const int m = ParseInt(std::string_view(text).substr(3, 2));
    const int y = ParseInt(std::string_view(text).substr(6, 4));
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The Gregorian rule: 2024 and 2000 are leap years, 1900 is not, so 29/02/2023 is refused and
    // 29/02/2024 accepted.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && leap ? 1 : 0))
        return std::nullopt;
    const double serial = WorkbookDateSerial(y, m, d);
    if (serial < 61)
        return std::nullopt;
    return serial;
}

// A workbook that is there gets the sheet where it stands, everything else
// in it kept as it was; a new one holds the sheet alone.
void CreateTable(const SqlCreateTable& create, const std::string& path, bool mayCreate)
{
    const bool existed = Exists(path);
    if (!existed && !mayCreate)
        Fail("Le classeur " + Quoted(path) + " est introuvable.");
    std::vector<std::string> header;
    std::vector<ColumnFormat> formats;
    for (const SqlColumn& column : create.columns) {
        header.push_back(column.name);
        // Text and Date columns get their own formats; every other type becomes General.
        formats.push_back(column.type == SqlType::Text   ? ColumnFormat::Text
                          : column.type == SqlType::Date ? ColumnFormat::Date
                                                         : ColumnFormat::General);
    }
    std::vector<uint8_t> bytes;
    if (existed) {
        const std::vector<uint8_t> old = ReadBookBytes(path);
        std::optional<WorkbookEditor> editor;
        try {
            editor.emplace(old);
        } catch (const WorkbookError& e) {
            Unkept(path, e);
        }
        // A sheet of the same name is refused before anything is written.
        if (editor->FindSheet(create.table))
            Fail("Le tableau " + Quoted(create.table) + " existe déjà dans le classeur " + Quoted(path) + ".");
        try {
            bytes = editor->AddSheet(create.table, header, formats);
        } catch (const WorkbookError& e) {
            Fail("Le classeur " + Quoted(path) + " ne peut pas recevoir ce tableau : " + e.what() +
                 " ; il reste tel qu'il était.");
        }
    } else {
        WorkbookSheet sheet;
        sheet.name = create.table;
        std::vector<WorkbookCell> names;
        for (const std::string& name : header)
            names.push_back(WorkbookCell::Text(name));
        sheet.rows.push_back(std::move(names));
        sheet.columnFormats = std::move(formats);
        // Trailing General formats are dropped: Text, General, General keeps only Text.
        while (!sheet.columnFormats.empty() && sheet.columnFormats.back() == ColumnFormat::General)
            sheet.columnFormats.pop_back();
        try {
            bytes = EncodeWorkbook(Workbook{{std::move(sheet)}});
        } catch (const WorkbookError& e) {
            Fail("Le classeur " + Quoted(path) + " ne peut pas recevoir ces données : " + e.what() + ".");
        }
    }
    // The file is written once, after the new bytes are complete; existed chooses between the
    // replace and create messages.
    WriteBookBytes(path, bytes, existed);
}

// The row goes below everything the sheet holds; the rest of the workbook
// stays as it was, byte for byte.
void Insert(const SqlInsert& insert, const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadBookBytes(path);
    std::optional<WorkbookEditor> editor;
    std::optional<size_t> sheet;
    WorkbookEditor::Table table;
    try {
        editor.emplace(bytes);
        sheet = editor->FindWorksheet(insert.table);
        if (sheet)
            table = editor->TableOf(*sheet);
    } catch (const WorkbookError& e) {
        Unkept(path, e);
    }
    if (!sheet)
        Fail("Le tableau " + Quoted(insert.table) + " n'existe pas dans le classeur " + Quoted(path) + ".");
    if (table.header.empty())
        Fail("Le tableau " + Quoted(insert.table) + " n'a pas de ligne de noms de colonnes.");
    // This compares the next free row with kWorkbookMaxRows; a sheet that has reached it is
    // refused.
    if (table.nextRow >= kWorkbookMaxRows)
        Fail("Le tableau " + Quoted(insert.table) +
             " est plein : une feuille de classeur Excel 97-2003 contient au "
             "plus 65536 lignes.");
    const std::vector<std::string>& header = table.header;

    std::vector<WorkbookCell> row;
    // values[i] belongs to columns[i], so the statement must give as many values as columns.
    for (size_t i = 0; i < insert.columns.size(); ++i) {
        const std::string& name = insert.columns[i];
        size_t column = header.size();
        for (size_t c = 0; c < header.size(); ++c) {
            // Header cells are trimmed and compared without regard to case, and empty header cells
            // are skipped; two matches for one name are refused.
            if (header[c].empty() || !SameNameIgnoringCase(TrimBlanks(header[c]), name))
                continue;
            if (column != header.size())
                Fail("Le tableau " + Quoted(insert.table) + " a deux colonnes " + Quoted(name) + ".");
            column = c;
        }
        if (column == header.size())
            Fail("La colonne " + Quoted(name) + " n'existe pas dans le tableau " + Quoted(insert.table) + ".");

        const SqlValue& value = insert.values[i];
        WorkbookCell cell;
        const ColumnFormat format = table.FormatOf(column);
        // Empty text, or any value kind other than Text and Number, leaves the cell empty.
        if (value.kind == SqlValue::Kind::Text && !value.text.empty()) {
            if (format == ColumnFormat::Date) {
                const std::optional<double> serial = DateSerial(value.text);
                if (!serial)
                    Fail("La valeur " + Quoted(value.text) + " de la colonne " + Quoted(name) +
                         " n'est pas une date jj/mm/aaaa.");
                cell = WorkbookCell::Date(*serial);
            } else {
                cell = WorkbookCell::Text(value.text);
            }
        } else if (value.kind == SqlValue::Kind::Number) {
            // Numbers go only into General columns; a Date column needs dd/mm/yyyy text.
            if (format != ColumnFormat::General)
                Fail("La colonne " + Quoted(name) + " attend " +
                     (format == ColumnFormat::Date ? "une date" : "un texte") + ", pas un nombre.");
            cell = WorkbookCell::Number(value.number);
        }
        // Columns skipped by the statement stay as default cells, which the check below treats
        // through IsEmpty.
        if (row.size() <= column)
            row.resize(column + 1);
        row[column] = std::move(cell);
    }
    if (std::all_of(row.begin(), row.end(), [](const WorkbookCell& c) { return c.IsEmpty(); }))
        return; // nothing to add: the workbook stays as it is
    std::vector<uint8_t> changed;
    try {
        changed = editor->AppendRow(*sheet, row);
    } catch (const WorkbookError& e) {
        Fail("Le classeur " + Quoted(path) + " ne peut pas recevoir cette ligne : " + e.what() +
             " ; il reste tel qu'il était.");
    }
    WriteBookBytes(path, changed, true);
}

} // namespace

// Writes the names as a list in which each name is followed by a null, with one more null at the
// end. A name that would leave no room for the final null, or an empty name, stops the list. With
// size 10 and the single name "ABCDEF", 0+6+2 = 8 fits: the buffer gets ABCDEF\0\0, and *used
// becomes 8.
bool SQLGetInstalledDrivers(char* buffer, uint16_t size, uint16_t* used)
{
    if (!buffer || size < 1)
        return false;
    size_t at = 0;
    for (const std::string& name : InstalledDrivers()) {
        if (name.empty() || at + name.size() + 2 > size)
            break;
        std::memcpy(buffer + at, name.c_str(), name.size() + 1);
        at += name.size() + 1;
    }
    buffer[at++] = '\0';
    if (used)
        *used = uint16_t(at);
    return true;
}

void SetInstalledDriversHook(std::optional<std::vector<std::string>> drivers)
{
    // nullopt restores the default list.
    TestDrivers() = std::move(drivers);
}

void SetConnectionRefusedHook(bool refused)
{
    TestRefusal() = refused;
}

CDatabase::CDatabase() = default;

CDatabase::~CDatabase()
{
    // Close only clears state; no file or lock outlives a statement.
    Close();
}

bool CDatabase::OpenEx(const std::string& connect, unsigned options)
{
    // An earlier connection is dropped first, so a failed open leaves the object closed.
    Close();
    const Connection c = ParseConnect(connect);
    const std::vector<std::string> drivers = InstalledDrivers();
    if (std::find(drivers.begin(), drivers.end(), c.driver) == drivers.end())
        Fail("Le pilote " + Quoted(c.driver) + " n'est pas installé.");
    if (c.driver != kWorkbookDriverName)
        Fail("Le pilote " + Quoted(c.driver) + " ne sait pas ouvrir de classeur.");

    // The dialog runs only with forceOdbcDialog and a callback set; a false answer cancels the
    // open without an error.
    if ((options & forceOdbcDialog) && m_connectionDialog &&
        !m_connectionDialog(CConnectionPrompt{c.driver, c.path, c.createPath.has_value()}))
        return false;
    if (TestRefusal())
        return false;

    // An existing path must be a workbook of the right kind. A missing one needs CREATE_DB, and
    // the folder of the file its links lead to must exist.
    if (Exists(c.path)) {
        if (const std::string problem = KindProblem(c.path); !problem.empty())
            Fail("Le fichier " + Quoted(c.path) + " ne convient pas : " + problem + ".");
    } else if (!c.createPath) {
        Fail("Le classeur " + Quoted(c.path) + " est introuvable.");
    } else if (const std::string folder = FolderOf(WorkbookBehindLinks(c.path)); !fs::is_directory(folder)) {
        Fail("Le dossier " + Quoted(folder) + " du classeur est introuvable.");
    }
    m_bOpen = true;
    // Either the connection string or the options can make the connection read-only.
    m_bReadOnly = c.readOnly || (options & openReadOnly);
    m_bMayCreate = c.createPath.has_value();
    m_strPath = c.path;
    return true;
}

void CDatabase::ExecuteSQL(const std::string& sql)
{
    if (!m_bOpen)
        Fail("Aucune connexion n'est ouverte.");
    SqlStatement statement;
    try {
        // Parsing comes before the read-only check, so a syntax error is reported even on a
        // read-only connection.
        statement = ParseSqlStatement(sql);
    } catch (const SqlError& e) {
        Fail(std::string(e.what()) + ".");
    }
    if (m_bReadOnly)
        Fail("La connexion au classeur " + Quoted(m_strPath) + " est en lecture seule.");

    // The lock is on the folder where the workbook is replaced.
    const std::string file = WorkbookBehindLinks(m_strPath);
    const FolderLock lock(file);
    // The office lock is checked while the folder lock is held, so no other statement is replacing
    // the workbook meanwhile.
    if (const std::optional<std::string> office = OfficeLockFile(m_strPath, file))
        Fail("Le classeur " + Quoted(m_strPath) + " est ouvert dans un autre programme (verrou " + Quoted(*office) +
             ") : fermez-le, puis recommencez.");
    // A statement that is not a CREATE TABLE goes to Insert through std::get, which throws
    // std::bad_variant_access if it holds anything else.
    if (const auto* create = std::get_if<SqlCreateTable>(&statement))
        CreateTable(*create, m_strPath, m_bMayCreate);
    else
        Insert(std::get<SqlInsert>(statement), m_strPath);
}

void CDatabase::Close()
{
    // No file or lock is held between statements, so closing only resets the fields.
    m_bOpen = false;
    m_bReadOnly = false;
    m_bMayCreate = false;
    m_strPath.clear();
}
