#pragma once
// Database connections as the programs use them to reach spreadsheet
// workbooks: the list of installed drivers, a connection opened on a
// connection string, statements executed on it, and failures as
// CDBException with the driver's own (French) text. One driver is built in:
// the workbook driver, which keeps each table as a sheet of an Excel
// 97-2003 workbook (.xls), its column names in the first row, one row per
// inserted record.
//
// Every statement is complete on its own: under a lock on the workbook's
// folder, the workbook is read back whole, changed, written beside itself
// and renamed over the old file, so that a statement that fails (or a
// program that stops) leaves the previous file exactly as it was. A row is
// added where the workbook stands: whatever else it holds, from whichever
// program, stays byte for byte.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class CDBException : public std::runtime_error {
public:
    explicit CDBException(const std::string& error) : std::runtime_error(error), m_strError(error) { }
    std::string m_strError; // UTF-8, French
};

// The name of the built-in workbook driver.
inline constexpr const char* kWorkbookDriverName = "Pilote de classeurs Excel 97-2003 (*.xls)";

// The installed drivers' names, each ended by a zero byte, the list ended by
// an empty name, as much of it as `size` bytes hold (whole names only, and
// always the final zero); `used` (when given) receives the bytes written.
// False without a buffer or with a size under 1.
bool SQLGetInstalledDrivers(char* buffer, uint16_t size, uint16_t* used);

// Hooks set by tests: the names SQLGetInstalledDrivers lists (nullopt: the
// built-in driver alone), and a connection that the driver refuses without
// a failure (OpenEx then returns false).
void SetInstalledDriversHook(std::optional<std::vector<std::string>> drivers);
void SetConnectionRefusedHook(bool refused);

// What the driver's own connection dialog shows.
struct CConnectionPrompt {
    std::string driver;
    std::string workbookPath; // UTF-8
    bool creating = false;    // the connection may create the workbook
};

class CDatabase {
public:
    enum : unsigned {
        openExclusive = 0x0001,
        openReadOnly = 0x0002,
        useCursorLib = 0x0004,
        noOdbcDialog = 0x0008,
        forceOdbcDialog = 0x0010,
    };

    CDatabase();
    ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    // Opens a connection. The string holds KEY=value pairs separated by ';':
    // DRIVER={name} (an installed driver), DSN='' (none), FIRSTROWHASNAMES=1,
    // READONLY=TRUE or FALSE, CREATE_DB="path" (the workbook may be created:
    // the same path as DBQ), and DBQ=path, whose value is the whole rest of
    // the string, so that a path may hold ';'. With forceOdbcDialog the
    // driver's dialog (m_connectionDialog) is shown first: Cancel leaves the
    // connection closed and returns false, without failure. Throws
    // CDBException for a string outside these keys, a driver not installed,
    // a workbook that is missing (without CREATE_DB) or is no Excel 97-2003
    // workbook, or a folder that does not exist.
    bool OpenEx(const std::string& connect, unsigned options = 0);
    bool IsOpen() const { return m_bOpen; }
    // The workbook of the open connection (UTF-8); empty when closed.
    std::string GetDatabaseName() const { return m_bOpen ? m_strPath : std::string(); }

    // Executes one statement of the driver's grammar (platform/database/Sql.h):
    // CREATE TABLE adds a sheet after the others (creating the workbook when
    // the connection allows it), INSERT INTO appends a row below everything its sheet holds
    // (see WorkbookEditor). Throws CDBException: a statement refused by the
    // grammar, a read-only connection, the workbook open in another program
    // (its lock file beside it) or being written by another export, a table
    // that exists already or does not exist, a column it does not have, a
    // value of the wrong kind, a sheet already holding 65536 rows, protected,
    // or whose next row something already holds, a workbook that cannot be
    // read, is encrypted or kept from changes by a password, a write that
    // fails (its cause in the user's words, naming the workbook).
    void ExecuteSQL(const std::string& sql);

    void Close();

    // The driver's connection dialog (the programs give a window for it);
    // empty: the connection goes ahead as if confirmed.
    std::function<bool(const CConnectionPrompt&)> m_connectionDialog;

private:
    bool m_bOpen = false;
    bool m_bReadOnly = false;
    bool m_bMayCreate = false;
    std::string m_strPath;
};
