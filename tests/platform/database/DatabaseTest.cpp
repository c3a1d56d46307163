// Connections of the workbook driver: the driver list, the connection
// strings it takes, tables created and rows appended as the statements say,
// and every failure reported in the driver's words with the previous
// workbook left byte for byte as it was.

#include "platform/database/Database.h"
#include "platform/archive/SafeFile.h"
#include "platform/database/WorkbookEditor.h"
#include "platform/database/WorkbookFile.h"
#include "tests/platform/database/BiffRecords.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <tuple>

namespace fs = std::filesystem;
using testbytes::Bytes;

namespace {

// Each test gets a fresh folder in the temp directory, named after the process id, and the
// destructor resets the three driver hooks. The hooks are set through free functions, so a test
// that stops early at an ASSERT would otherwise leave its fault or driver list in force for the
// next test.
class Driver : public ::testing::Test {
public:
    // Path is public because the setup lambdas in EveryFailureLeavesThePreviousWorkbookByteForByte
    // get a Driver& and call it from outside the class.
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

protected:
    Driver() : m_dir(fs::temp_directory_path() / ("kalvor-db-" + std::to_string(::getpid())))
    {
        // This clears any folder left by an earlier process that had the same id, so counts from
        // FilesInFolder start at zero.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    ~Driver() override
    {
        SetWriteFaultHook(nullptr);
        SetInstalledDriversHook(std::nullopt);
        SetConnectionRefusedHook(false);
        fs::remove_all(m_dir);
    }

    // DBQ always comes last because the driver takes the rest of the string as the path, which
    // lets paths hold semicolons and quotes. For example, Connect("/t/a.xls", true) gives the
    // usual keys followed by CREATE_DB="/t/a.xls";DBQ=/t/a.xls.
    static std::string Connect(const std::string& path, bool create = false)
    {
        std::string s = std::string("DRIVER={") + kWorkbookDriverName + "};DSN='';FIRSTROWHASNAMES=1;READONLY=FALSE;";
        if (create)
            s += "CREATE_DB=\"" + path + "\";";
        return s + "DBQ=" + path;
    }

    // A workbook with the measurement table, created through the driver.
    std::string Created(const std::string& name = "mesures.xls")
    {
        // The file comes from the CREATE TABLE, not from the connection:
        // TheConnectionDialogIsAsked shows that opening alone leaves no file.
        const std::string path = Path(name);
        CDatabase db;
        EXPECT_TRUE(db.OpenEx(Connect(path, true), CDatabase::forceOdbcDialog));
        db.ExecuteSQL(kCreate);
        return path;
    }

    // The read is capped at 1 << 26 bytes, well above the 1 << 20 used for single-sheet reads
    // elsewhere, so a sheet filled to kWorkbookMaxRows still fits.
    static Workbook Read(const std::string& path) { return DecodeWorkbook(ReadWholeFile(path, 1 << 26)); }

    // This counts every entry in the test folder. Tests expect only the workbook, so a temporary
    // or lock file left behind changes the count.
    size_t FilesInFolder() const
    {
        return size_t(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }

    // The table has five columns covering all three declared types, TEXT, DATE and NUMBER. One
    // column name holds an accented letter.
    static constexpr const char* kCreate =
        "CREATE TABLE [Hanche] ([Nom] TEXT,[Date RX] DATE,[Coté] TEXT,[Angle AB] NUMBER,[Indice] NUMBER)";

    fs::path m_dir;
};

WorkbookCell T(const char* utf8)
{
    return WorkbookCell::Text(utf8);
}

TEST_F(Driver, TheDriverListHoldsTheWorkbookDriverAndTestsCanEmptyIt)
{
    char buffer[2000];
    uint16_t used = 0;
    // The list is a run of zero-terminated names closed by one more zero. With a single name, used
    // is strlen + 2: the name's own zero plus the closing one.
    ASSERT_TRUE(SQLGetInstalledDrivers(buffer, sizeof buffer, &used));
    EXPECT_EQ(std::string(buffer), kWorkbookDriverName);
    EXPECT_NE(std::string(buffer).find("Excel"), std::string::npos);
    EXPECT_EQ(used, std::strlen(kWorkbookDriverName) + 2);
    EXPECT_EQ(buffer[used - 1], '\0');

    // The hook replaces the list the driver reports.
    SetInstalledDriversHook(std::vector<std::string>{"SQL Server", "Pilote texte"});
    ASSERT_TRUE(SQLGetInstalledDrivers(buffer, sizeof buffer, &used));
    // The 25 bytes are 10 for "SQL Server", 1 zero, 12 for "Pilote texte", 1 zero, and the closing
    // zero.
    EXPECT_EQ(std::string(buffer, used), std::string("SQL Server\0Pilote texte\0\0", 25));
    // Too small a buffer holds whole names only, and the final zero.
    ASSERT_TRUE(SQLGetInstalledDrivers(buffer, 14, &used));
    EXPECT_EQ(std::string(buffer, used), std::string("SQL Server\0\0", 12));
    // A one-byte buffer still takes the closing zero, so used is 1.
    ASSERT_TRUE(SQLGetInstalledDrivers(buffer, 1, &used));
    EXPECT_EQ(used, 1);
    EXPECT_FALSE(SQLGetInstalledDrivers(nullptr, 10, &used));

    // With an empty list the buffer holds only the closing zero, and opening fails because the
    // workbook driver is not listed.
    SetInstalledDriversHook(std::vector<std::string>{});
    ASSERT_TRUE(SQLGetInstalledDrivers(buffer, sizeof buffer, &used));
    EXPECT_EQ(buffer[0], '\0');
    CDatabase db;
    EXPECT_THROW(db.OpenEx(Connect(Path("a.xls"), true)), CDBException);
}

TEST_F(Driver, ConnectionStringsOutsideTheDriversKeysAreRefused)
{
    // An existing workbook is needed so that DBQ names a real file. Each case then fails on its
    // connection string alone: a missing or repeated key, an unknown key, a wrong value, two
    // different files, an unclosed quote, a missing file, or a missing folder.
    const std::string path = Created();
    const std::string driver = std::string("DRIVER={") + kWorkbookDriverName + "};";
    struct Case {
        std::string connect;
        const char* cause;
    };
    const std::vector<Case> cases = {
        {"DSN='';DBQ=" + path, "DRIVER manque"},
        {driver + "DSN=''", "DBQ"},
        {"DRIVER={Autre pilote};DBQ=" + path, "n'est pas installé"},
        {driver + "DSN='Paie';DBQ=" + path, "source de données"},
        {driver + "FIRSTROWHASNAMES=0;DBQ=" + path, "FIRSTROWHASNAMES"},
        {driver + "READONLY=PEUT-ETRE;DBQ=" + path, "READONLY"},
        {driver + "PWD=secret;DBQ=" + path, "clé inconnue PWD"},
        {driver + "DSN='';DSN='';DBQ=" + path, "deux fois"},
        {driver + "CREATE_DB=\"" + Path("autre.xls") + "\";DBQ=" + path, "deux fichiers"},
        {driver + "CREATE_DB=\"" + path + ";DBQ=" + path, "non fermée"},
        {driver + "DBQ=" + Path("absent.xls"), "introuvable"},
        {driver + "CREATE_DB=\"" + Path("nulle/part.xls") + "\";DBQ=" + Path("nulle/part.xls"), "dossier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connect);
        CDatabase db;
        try {
            db.OpenEx(c.connect);
            ADD_FAILURE() << "opened";
        } catch (const CDBException& e) {
            EXPECT_NE(e.m_strError.find(c.cause), std::string::npos) << e.m_strError;
        }
        // A failed open leaves the object closed, not half open.
        EXPECT_FALSE(db.IsOpen());
    }
    // Files that are no workbooks fail at once.
    std::ofstream(Path("notes.xls")) << "Nom;Date\n";
    std::ofstream(Path("neuf.xls")) << "PK\x03\x04 du zip";
    for (const char* name : {"notes.xls", "neuf.xls"}) {
        CDatabase db;
        EXPECT_THROW(db.OpenEx(Connect(Path(name))), CDBException) << name;
    }
}

TEST_F(Driver, APathHoldingSemicolonsAndQuotesIsTheRestOfTheString)
{
    // The folder name holds ';' and '=', and the file name holds an apostrophe, a semicolon and
    // double quotes.
    fs::create_directories(m_dir / "a;b=c");
    const std::string path = Path("a;b=c/l'été; \"1\".xls");
    {
        CDatabase db;
        ASSERT_TRUE(db.OpenEx(Connect(path, true)));
        // GetDatabaseName returns the whole path, not the part before the first semicolon.
        EXPECT_EQ(db.GetDatabaseName(), path);
        db.ExecuteSQL(kCreate);
    }
    CDatabase db;
    ASSERT_TRUE(db.OpenEx(Connect(path)));
    db.ExecuteSQL("INSERT INTO [Hanche] ([Nom]) VALUES ('x')");
    // Two rows: the header written by CREATE TABLE, then the inserted row.
    EXPECT_EQ(Read(path).sheets[0].rows.size(), 2u);
}

TEST_F(Driver, TheConnectionDialogIsAskedWhenForcedAndItsCancelIsNoFailure)
{
    const std::string path = Path("nouveau.xls");
    std::vector<CConnectionPrompt> prompts;
    bool answer = false;
    CDatabase db;
    // The callback records every prompt it is shown, and its return value answers the dialog:
    // false acts as Cancel.
    db.m_connectionDialog = [&](const CConnectionPrompt& p) {
        prompts.push_back(p);
        return answer;
    };
    // A cancel makes OpenEx return false rather than throw, and no file is created.
    EXPECT_FALSE(db.OpenEx(Connect(path, true), CDatabase::forceOdbcDialog));
    EXPECT_FALSE(db.IsOpen());
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].driver, kWorkbookDriverName);
    EXPECT_EQ(prompts[0].workbookPath, path);
    EXPECT_TRUE(prompts[0].creating);
    EXPECT_FALSE(fs::exists(path));

    answer = true;
    // The same connection string now opens once the dialog answers yes.
    EXPECT_TRUE(db.OpenEx(Connect(path, true), CDatabase::forceOdbcDialog));
    EXPECT_TRUE(db.IsOpen());
    // Without the option the dialog stays away; the connection alone
    // creates no file.
    EXPECT_TRUE(db.OpenEx(Connect(path, true), CDatabase::noOdbcDialog));
    // The count stays at 2, so the noOdbcDialog call asked nothing.
    EXPECT_EQ(prompts.size(), 2u);
    EXPECT_FALSE(fs::exists(path));

    // With the refusal hook set, OpenEx returns false without an exception and the object stays
    // closed.
    SetConnectionRefusedHook(true);
    EXPECT_FALSE(db.OpenEx(Connect(path, true)));
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(Driver, TablesAreCreatedAsSheetsAndRowsAppendedBelowTheLast)
{
    const std::string path = Created();
    {
        CDatabase db;
        // Passing CREATE_DB for a workbook that already exists does not fail; the new table is
        // added to that file.
        ASSERT_TRUE(db.OpenEx(Connect(path, true)));
        // A second table becomes a second sheet.
        db.ExecuteSQL("CREATE TABLE [Genou] ([Nom] TEXT,[Date RX] DATE,[Coté] TEXT)");
    }
    const std::vector<std::string> inserts = {
        "INSERT INTO [Hanche] ([Nom],[Date RX],[Coté],[Angle AB],[Indice]) VALUES "
        "('Dupré','15/03/2001','Droit',12.35,0.00)",
        // Columns in another order and case; an empty value; a name with quotes.
        "INSERT INTO [HANCHE] ([indice],[Nom],[Coté],[Date RX],[Angle AB]) VALUES "
        "(-1.50,'O''Brien','Gauche','29/02/2004',NULL)",
        "INSERT INTO [Hanche] ([Nom],[Date RX]) VALUES ('', '31/12/2038')",
        "INSERT INTO [Genou] ([Nom],[Date RX],[Coté]) VALUES ('Martin','01/01/1970','Aucun')",
    };
    // Each insert uses its own connection, closed after one statement, so every row is read back
    // from the file.
    for (const std::string& sql : inserts) {
        CDatabase db;
        ASSERT_TRUE(db.OpenEx(Connect(path), CDatabase::noOdbcDialog));
        db.ExecuteSQL(sql);
        db.Close();
    }
    const Workbook book = Read(path);
    ASSERT_EQ(book.sheets.size(), 2u);
    const WorkbookSheet& hanche = book.sheets[0];
    EXPECT_EQ(hanche.name, "Hanche");
    // The expected list stops after the third column, so the two NUMBER columns have no entry
    // here.
    EXPECT_EQ(hanche.columnFormats,
              (std::vector<ColumnFormat>{ColumnFormat::Text, ColumnFormat::Date, ColumnFormat::Text}));
    ASSERT_EQ(hanche.rows.size(), 4u);
    EXPECT_EQ(hanche.rows[0],
              (std::vector<WorkbookCell>{T("Nom"), T("Date RX"), T("Coté"), T("Angle AB"), T("Indice")}));
    // Day-first dates become serial day numbers. For example, 15/03/2001 is 36965, and 01/01/1970
    // is 25569.
    EXPECT_EQ(hanche.rows[1], (std::vector<WorkbookCell>{T("Dupré"), WorkbookCell::Date(36965), T("Droit"),
                                                         WorkbookCell::Number(12.35), WorkbookCell::Number(0)}));
    // Columns given in another order and case still land under their header. NULL leaves the cell
    // empty, and 'O''Brien' is unescaped to one apostrophe.
    EXPECT_EQ(hanche.rows[2],
              (std::vector<WorkbookCell>{
                  T("O'Brien"), WorkbookCell::Date(38046), T("Gauche"), {}, WorkbookCell::Number(-1.5)}));
    // An empty string '' gives an empty cell, and the row ends at its last given column, so it has
    // two cells.
    EXPECT_EQ(hanche.rows[3], (std::vector<WorkbookCell>{{}, WorkbookCell::Date(50770)}));
    ASSERT_EQ(book.sheets[1].rows.size(), 2u);
    EXPECT_EQ(book.sheets[1].rows[1], (std::vector<WorkbookCell>{T("Martin"), WorkbookCell::Date(25569), T("Aucun")}));
    // Nothing is left beside the workbook.
    EXPECT_EQ(FilesInFolder(), 1u);
}

// A workbook that LibreOffice saved again takes new rows like one of ours.
TEST_F(Driver, AWorkbookSavedByLibreOfficeTakesNewRows)
{
    const std::string path = Path("repris.xls");
    fs::copy_file(KALVOR_FIXTURES "/workbooks/resaved-by-libreoffice.xls", path);
    CDatabase db;
    ASSERT_TRUE(db.OpenEx(Connect(path)));
    // 01/04/2001 is 17 days after 15/03/2001, so its serial is 36965 + 17 = 36982.
    db.ExecuteSQL("INSERT INTO [Hanche] ([Nom],[Date RX],[Coté],[Angle AB]) VALUES ('Zoé','01/04/2001','Droit',7.00)");
    const Workbook book = Read(path);
    ASSERT_EQ(book.sheets[0].rows.size(), 4u);
    EXPECT_EQ(book.sheets[0].rows[3],
              (std::vector<WorkbookCell>{T("Zoé"), WorkbookCell::Date(36982), T("Droit"), WorkbookCell::Number(7)}));
}

// A workbook edited in another program since the last row: an average
// below the rows, a bold header. The next row goes below the average; the
// rest stays byte for byte.
TEST_F(Driver, AWorkbookEditedElsewhereTakesRowsBelowEverything)
{
    const std::string path = Created();
    {
        CDatabase db;
        ASSERT_TRUE(db.OpenEx(Connect(path)));
        db.ExecuteSQL(
            "INSERT INTO [Hanche] ([Nom],[Date RX],[Coté],[Angle AB]) VALUES ('Dupré','15/03/2001','Droit',2)");
    }
    const Workbook book = Read(path);
    // The edit inserts a FORMULA record (0x0006) on row 2, just below Dupré's row 1, before the
    // first sheet's WINDOW2 (0x023E). It also raises the DIMENSIONS (0x0200) row bound to 3 so the
    // sheet's extent includes the formula.
    const Bytes edited = biff::Edited(book, [](biff::Substreams& s) {
        using testbytes::Concat;
        using testbytes::Word;
        s.InsertBefore(1, 0x023E,
                       {0x0006, Concat({biff::Cell(2, 3, 15), testbytes::Double(2), Word(0), testbytes::Dword(0),
                                        Word(3), testbytes::Byte(0x1E), Word(2)})});
        biff::Put32(s.First(1, 0x0200)->body, 4, 3);
    });
    // The edited bytes replace the workbook, standing in for a save by another program.
    WriteFileReplacing(path, edited);
    CDatabase db;
    ASSERT_TRUE(db.OpenEx(Connect(path)));
    db.ExecuteSQL("INSERT INTO [Hanche] ([Nom],[Date RX],[Coté],[Angle AB]) VALUES ('Zoé','01/04/2001','Gauche',7.5)");
    const Bytes after = ReadWholeFile(path, 1 << 20);
    // Substream 0 holds the globals, so sheet n is substream n + 1; here 1 is the Hanche sheet.
    // Everything outside the added row must match byte for byte.
    const biff::RowChange change = biff::CheckOnlyTheRowChanged(biff::StreamOf(edited), biff::StreamOf(after), 1);
    EXPECT_EQ(change.problem, "");
    const std::vector<biff::Placed>& added = change.added;
    // The row below the formula: its row record and four cells.
    ASSERT_EQ(added.size(), 5u);
    // The new row is row 3, below the formula on row 2.
    EXPECT_EQ(biff::Get16(added[0].body, 0), 3);
    // After row 3 is taken, the next free row is 4.
    EXPECT_EQ(WorkbookEditor(after).TableOf(0).nextRow, 4u);
}

// A table created in a workbook that is there becomes a sheet after the
// others: every record the workbook held stays as it was (a formula, the
// LibreOffice globals and their formats included), the row index of every
// sheet and the index of the string table point where their records now
// stand, and the new sheet takes rows like any other.
TEST_F(Driver, ATableCreatedInAWorkbookThatIsThereKeepsEveryRecord)
{
    struct Case {
        const char* name;
        std::function<std::string()> make;
    };
    const std::vector<Case> cases = {
        {"saved by LibreOffice",
         [this] {
             const std::string path = Path("repris.xls");
             fs::copy_file(KALVOR_FIXTURES "/workbooks/resaved-by-libreoffice.xls", path);
             return path;
         }},
        {"a formula below the rows",
         [this] {
             const std::string path = Created();
             WriteFileReplacing(
                 path, biff::Edited(Read(path), [](biff::Substreams& s) {
                     using testbytes::Concat;
                     using testbytes::Word;
                     s.InsertBefore(1, 0x023E,
                                    {0x0006, Concat({biff::Cell(1, 3, 15), testbytes::Double(2), Word(0),
                                                     testbytes::Dword(0), Word(3), testbytes::Byte(0x1E), Word(2)})});
                     biff::Put32(s.First(1, 0x0200)->body, 4, 2);
                 }));
             return path;
         }},
        {"sheets with a row index, strings in several records",
         [this] {
             // 1500 names: blocks of rows, each with its DBCELL, in the
             // first sheet, a string table running into CONTINUE records.
             const std::string path = Created();
             Workbook book = Read(path);
             // Fifteen hundred rows are enough to need blocks of rows, each with its own index
             // record, and a string table spanning CONTINUE records.
             for (int r = 0; r < 1500; ++r)
                 book.sheets[0].rows.push_back(
                     {WorkbookCell::Text("Patient " + std::to_string(r)), WorkbookCell::Date(36965 + r), T("Droit")});
             WorkbookSheet notes;
             notes.name = "Notes";
             notes.rows = {{T("Service")}, {WorkbookCell::Number(3)}};
             book.sheets.push_back(notes);
             // The encoded book's stream goes through biff::WithRowIndex and is then wrapped back
             // into a file, so the starting workbook already carries a row index.
             WriteFileReplacing(path, biff::FileOf(biff::WithRowIndex(biff::StreamOf(EncodeWorkbook(book)))));
             return path;
         }},
    };
    // This is the empty problem list that every index check is compared against.
    const std::vector<std::string> none;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make();
        const Bytes before = ReadWholeFile(path, 1 << 20);
        // These checks confirm that the starting file's indexes are consistent, so any problem
        // found later comes from the new table.
        ASSERT_EQ(biff::RowIndexProblems(biff::StreamOf(before)), none);
        ASSERT_EQ(biff::StringIndexProblems(biff::StreamOf(before)), none);
        const size_t sheets = WorkbookEditor(before).SheetCount();
        {
            CDatabase db;
            // Connecting with CREATE_DB to a file that exists adds the table as a new sheet
            // instead of replacing the workbook.
            ASSERT_TRUE(db.OpenEx(Connect(path, true)));
            db.ExecuteSQL("CREATE TABLE [Genou] ([Nom] TEXT,[Date RX] DATE,[Coté] TEXT,[Flexion] NUMBER)");
        }
        const Bytes created = ReadWholeFile(path, 1 << 20);
        const biff::RowChange change = biff::CheckOnlyASheetAdded(biff::StreamOf(before), biff::StreamOf(created));
        EXPECT_EQ(change.problem, "");
        EXPECT_EQ(biff::RowIndexProblems(biff::StreamOf(created)), none);
        EXPECT_EQ(biff::StringIndexProblems(biff::StreamOf(created)), none);
        const WorkbookEditor editor(created);
        ASSERT_EQ(editor.SheetCount(), sheets + 1);
        // The lookup ignores case, and the new sheet takes the last index, equal to the old sheet
        // count.
        EXPECT_EQ(editor.FindWorksheet("genou"), sheets);
        const WorkbookEditor::Table table = editor.TableOf(sheets);
        EXPECT_EQ(table.header, (std::vector<std::string>{"Nom", "Date RX", "Coté", "Flexion"}));
        // As in the first sheet, only the first three columns have a format; the NUMBER column
        // Flexion has none.
        EXPECT_EQ(table.formats,
                  (std::vector<ColumnFormat>{ColumnFormat::Text, ColumnFormat::Date, ColumnFormat::Text}));
        // Only the header row exists, so rows go in from row 1.
        EXPECT_EQ(table.nextRow, 1u);

        CDatabase db;
        ASSERT_TRUE(db.OpenEx(Connect(path)));
        db.ExecuteSQL(
            "INSERT INTO [Genou] ([Nom],[Date RX],[Coté],[Flexion]) VALUES ('Zoé','01/04/2001','Droit',95.5)");
        const Bytes after = ReadWholeFile(path, 1 << 20);
        // The new sheet is sheet index sheets, so its substream is sheets + 1.
        EXPECT_EQ(biff::CheckOnlyTheRowChanged(biff::StreamOf(created), biff::StreamOf(after), sheets + 1).problem, "");
        EXPECT_EQ(biff::RowIndexProblems(biff::StreamOf(after)), none);
        EXPECT_EQ(biff::StringIndexProblems(biff::StreamOf(after)), none);
        EXPECT_EQ(WorkbookEditor(after).TableOf(sheets).nextRow, 2u);
        EXPECT_EQ(FilesInFolder(), 1u);
        // The folder is emptied for the next case. copy_file fails if repris.xls is already there,
        // and Created() would fail on a Hanche table that already exists.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
}

// A workbook whose structure the user locked (a PROTECT record in its
// globals) takes no new table: the creation names the workbook and says
// why, and the file stays byte for byte. Its sheets still take rows. A
// PROTECT that locks nothing, locked windows and a sheet's own protection
// (which guards only that sheet's cells) stop no new table.
TEST_F(Driver, ALockedStructureTakesNoNewTableButTakesRows)
{
    using testbytes::Word;
    struct Case {
        const char* name;
        std::function<void(biff::Substreams&)> edit;
        bool refused;
    };
    // PROTECT (0x0012) in the globals locks the structure when its value is 1. WINDOWPROTECT
    // (0x0019) locks only the windows. The last case puts a PROTECT into substream 2, the Notes
    // sheet, before its WINDOW2.
    const std::vector<Case> cases = {
        {"the structure locked", [](biff::Substreams& s) { s.First(0, 0x0012)->body = Word(1); }, true},
        {"a PROTECT locking nothing", [](biff::Substreams& s) { s.First(0, 0x0012)->body = Word(0); }, false},
        {"the windows locked", [](biff::Substreams& s) { s.First(0, 0x0019)->body = Word(1); }, false},
        {"the other sheet protected",
         [](biff::Substreams& s) {
             s.InsertBefore(2, 0x023E, {0x0012, Word(1)});
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Created();
        Workbook book = Read(path);
        // The Notes sheet gives substream 2 for the sheet-protection case and makes the workbook
        // hold two sheets in every case.
        WorkbookSheet notes;
        notes.name = "Notes";
        notes.rows = {{T("Service")}};
        book.sheets.push_back(notes);
        WriteFileReplacing(path, biff::Edited(book, c.edit));
        const Bytes before = ReadWholeFile(path, 1 << 20);
        {
            CDatabase db;
            // The open succeeds even when the structure is locked; the refusal comes only from
            // CREATE TABLE.
            ASSERT_TRUE(db.OpenEx(Connect(path, true)));
            try {
                db.ExecuteSQL("CREATE TABLE [Genou] ([Nom] TEXT,[Flexion] NUMBER)");
                EXPECT_FALSE(c.refused) << "created";
            } catch (const CDBException& e) {
                EXPECT_TRUE(c.refused) << e.m_strError;
                EXPECT_EQ(e.m_strError, "Le classeur « " + path +
                                            " » ne peut pas recevoir ce tableau : la structure du classeur est "
                                            "protégée contre l'ajout de feuilles ; il reste tel qu'il était.");
            }
        }
        const Bytes created = ReadWholeFile(path, 1 << 20);
        // Only a refused creation is checked byte for byte; an allowed one makes the file grow by
        // a sheet.
        if (c.refused) {
            EXPECT_EQ(created, before);
        }
        EXPECT_EQ(WorkbookEditor(created).FindWorksheet("Genou").has_value(), !c.refused);

        CDatabase db;
        ASSERT_TRUE(db.OpenEx(Connect(path)));
        // Rows still go into the existing Hanche sheet whether or not the new table was refused.
        db.ExecuteSQL("INSERT INTO [Hanche] ([Nom],[Date RX],[Coté]) VALUES ('Zoé','01/04/2001','Droit')");
        const Bytes after = ReadWholeFile(path, 1 << 20);
        EXPECT_EQ(biff::CheckOnlyTheRowChanged(biff::StreamOf(created), biff::StreamOf(after), 1).problem, "");
        const Workbook appended = Read(path);
        ASSERT_EQ(appended.sheets[0].rows.size(), 2u);
        EXPECT_EQ(appended.sheets[0].rows[1],
                  (std::vector<WorkbookCell>{T("Zoé"), WorkbookCell::Date(36982), T("Droit")}));
        EXPECT_EQ(FilesInFolder(), 1u);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
}

// A write that fails gives its cause as the document saves do, and names
// the user's workbook, never the temporary file written beside it; the
// workbook stays as it was and nothing is left beside it.
TEST_F(Driver, AFailedWriteGivesItsCauseAndNamesTheWorkbook)
{
    // failWith(e) returns a setup step. When called, that step installs a write hook that sets
    // errno to e and fails every write, which feeds the driver's message for that cause.
    auto failWith = [](int error) {
        return [error] {
            SetWriteFaultHook([error](size_t) {
                errno = error;
                return false;
            });
        };
    };
    const std::string insert = "INSERT INTO [Hanche] ([Nom]) VALUES ('X')";
    struct Case {
        const char* name;
        bool exists;
        std::string sql;
        std::function<void()> fault;
        std::string text; // after the workbook's name
    };
    // Replacing an existing workbook adds that it stays as it was, while a failed creation does
    // not. EIO's number, 5 on Linux, appears in the generic message.
    const std::vector<Case> cases = {
        {"a row on a full disk", true, insert, failWith(ENOSPC),
         " ne peut pas être écrit. Le disque est plein. Il reste tel qu'il était."},
        {"a table in a workbook there, access refused", true, "CREATE TABLE [Genou] ([Nom] TEXT)", failWith(EACCES),
         " ne peut pas être écrit. L'accès au fichier est refusé. Il reste tel qu'il était."},
        {"a new workbook on a full disk", false, kCreate, failWith(ENOSPC),
         " ne peut pas être créé. Le disque est plein."},
        {"a new workbook on a read-only disk", false, kCreate, failWith(EROFS),
         " ne peut pas être créé. Le disque est protégé en écriture."},
        {"another failure of the system", true, insert, failWith(EIO),
         " ne peut pas être écrit. Le système a refusé l'opération sur le fichier (erreur 5). Il reste tel qu'il "
         "était."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For creation cases, the path is only named, with no file on disk.
        const std::string path = c.exists ? Created() : Path("mesures.xls");
        const std::optional<Bytes> before = c.exists ? std::optional<Bytes>(ReadWholeFile(path, 1 << 20))
                                                     : std::nullopt;
        CDatabase db;
        ASSERT_TRUE(db.OpenEx(Connect(path, true)));
        // The fault is set after the open, so Created() and the connection itself write freely.
        c.fault();
        try {
            db.ExecuteSQL(c.sql);
            ADD_FAILURE() << "executed";
        } catch (const CDBException& e) {
            // The message names the user's path between « and », never the temporary file written
            // beside it.
            EXPECT_EQ(e.m_strError, "Le classeur « " + path + " »" + c.text);
        }
        // The hook is removed before the checks.
        SetWriteFaultHook(nullptr);
        if (before)
            EXPECT_EQ(ReadWholeFile(path, 1 << 20), *before);
        else
            EXPECT_FALSE(fs::exists(path));
        // Nothing may remain beside the workbook: one file when it existed before, none when it
        // was being created.
        EXPECT_EQ(FilesInFolder(), c.exists ? 1u : 0u);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
}

// A folder the user may not write: the creation and the export give the
// cause, naming the workbook. Root writes whatever the modes say, so this
// runs for other users only.
TEST_F(Driver, AFolderTheUserMayNotWriteIsReportedAsRefusedAccess)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes whatever the modes say";
    const std::string there = Created();
    const Bytes before = ReadWholeFile(there, 1 << 20);
    // With read and execute only, no new entry can be made in the folder. Even the insert into the
    // existing workbook, whose own mode still allows writing, is refused, because writes go
    // through a file created beside it.
    fs::permissions(m_dir, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string fresh = Path("nouveau.xls");
    for (const auto& [path, sql, text] : std::vector<std::tuple<std::string, std::string, std::string>>{
             {fresh, kCreate, " ne peut pas être créé. L'accès au fichier est refusé."},
             {there, "INSERT INTO [Hanche] ([Nom]) VALUES ('X')",
              " ne peut pas être écrit. L'accès au fichier est refusé. Il reste tel qu'il était."}}) {
        CDatabase db;
        // The open still succeeds; the refusal comes only when the statement writes.
        ASSERT_TRUE(db.OpenEx(Connect(path, true)));
        try {
            db.ExecuteSQL(sql);
            ADD_FAILURE() << "executed";
        } catch (const CDBException& e) {
            EXPECT_EQ(e.m_strError, "Le classeur « " + path + " »" + text);
        }
    }
    // Write permission comes back before the checks and before the fixture's remove_all, which
    // needs it to delete the folder's files.
    fs::permissions(m_dir, fs::perms::owner_all);
    EXPECT_EQ(ReadWholeFile(there, 1 << 20), before);
    EXPECT_FALSE(fs::exists(fresh));
}

TEST_F(Driver, EveryFailureLeavesThePreviousWorkbookByteForByte)
{
    struct Case {
        const char* name;
        // before may be null when a case needs no setup beyond Created(). after undoes what before
        // set, and defaults to doing nothing.
        std::function<void(Driver&, const std::string& path)> before; // what the test sets up
        std::string sql;
        const char* cause;
        std::function<void()> after = [] {};
    };
    const std::string good = "INSERT INTO [Hanche] ([Nom],[Date RX],[Coté]) VALUES ('X','15/03/2001','Droit')";
    const std::vector<Case> cases = {
        {"the table exists", nullptr, kCreate, "existe déjà"},
        {"the table exists in another case", nullptr, "CREATE TABLE [HANCHE] ([a] TEXT)", "existe déjà"},
        {"no such table", nullptr, "INSERT INTO [Genou] ([Nom]) VALUES ('X')", "n'existe pas dans le classeur"},
        {"no such column", nullptr, "INSERT INTO [Hanche] ([Nom],[Angle CD]) VALUES ('X',1.00)",
         "colonne « Angle CD » n'existe pas"},
        {"not a date", nullptr, "INSERT INTO [Hanche] ([Date RX]) VALUES ('2001-03-15')", "n'est pas une date"},
        {"a day that does not exist", nullptr, "INSERT INTO [Hanche] ([Date RX]) VALUES ('29/02/2001')",
         "n'est pas une date"},
        {"a number for a text", nullptr, "INSERT INTO [Hanche] ([Nom]) VALUES (12)", "attend un texte"},
        {"outside the grammar", nullptr, "DELETE FROM [Hanche]", "instruction SQL refusée"},
        {"a write fault",
         [](Driver&, const std::string&) {
             // Writes go through while the hook's argument is below 1000 and fail after that, so
             // the failure comes partway through the file.
             SetWriteFaultHook([](size_t written) { return written < 1000; });
         },
         good, "ne peut pas être écrit", [] { SetWriteFaultHook(nullptr); }},
        {"open in LibreOffice",
         [](Driver& d, const std::string&) { std::ofstream(d.Path(".~lock.mesures.xls#")) << "Zoé,poste,01/01/2024;"; },
         good, "ouvert dans un autre programme", [] {}},
        {"encrypted since",
         [](Driver&, const std::string& path) {
             Workbook book = DecodeWorkbook(ReadWholeFile(path, 1 << 20));
             WriteFileReplacing(path, biff::Edited(book, [](biff::Substreams& s) {
                                    // A FILEPASS record (0x002F) inserted before CODEPAGE (0x0042)
                                    // in the globals marks the workbook as encrypted.
                                    s.InsertBefore(0, 0x0042, {0x002F, Bytes(54, 0)});
                                }));
         },
         good, "chiffré"},
        {"merged cells over the next row",
         [](Driver&, const std::string& path) {
             Workbook book = DecodeWorkbook(ReadWholeFile(path, 1 << 20));
             WriteFileReplacing(path, biff::Edited(book, [](biff::Substreams& s) {
                                    // A MERGEDCELLS record (0x00E5) holding one range, rows 1 to 2
                                    // across columns 0 to 4, covers row 1, the next free row.
                                    s.InsertBefore(1, 0x023E,
                                                   {0x00E5, testbytes::Concat({testbytes::Word(1), testbytes::Word(1),
                                                                               testbytes::Word(2), testbytes::Word(0),
                                                                               testbytes::Word(4)})});
                                }));
         },
         good, "cellules fusionnées"},
        {"a full sheet",
         [](Driver&, const std::string& path) {
             Workbook book = DecodeWorkbook(ReadWholeFile(path, 1 << 20));
             // The sheet is filled to kWorkbookMaxRows, header included, so no row is left for the
             // insert.
             book.sheets[0].rows.resize(kWorkbookMaxRows, {T("x")});
             WriteFileReplacing(path, EncodeWorkbook(book));
         },
         good, "65536 lignes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Created();
        if (c.before)
            c.before(*this, path);
        // The snapshot is taken after the setup, so the setup's own edits are part of what must
        // survive.
        const Bytes before = ReadWholeFile(path, 1 << 26);
        // The count includes any lock file the setup wrote, so only files the failed statement
        // left behind change it.
        const size_t files = FilesInFolder();
        CDatabase db;
        ASSERT_TRUE(db.OpenEx(Connect(path, true)));
        try {
            db.ExecuteSQL(c.sql);
            ADD_FAILURE() << "executed";
        } catch (const CDBException& e) {
            EXPECT_NE(e.m_strError.find(c.cause), std::string::npos) << e.m_strError;
        }
        // The hook is reset before reading back, so later cases write normally.
        c.after();
        EXPECT_EQ(ReadWholeFile(path, 1 << 26), before);
        EXPECT_EQ(FilesInFolder(), files);
        // The folder is emptied because Created() on an existing workbook would fail with the
        // table already there, and a lock file would carry into the next case.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
}

TEST_F(Driver, ReadOnlyConnectionsWriteNothing)
{
    const std::string path = Created();
    const Bytes before = ReadWholeFile(path, 1 << 20);
    // Read-only is tested two ways: through the openReadOnly option, and through the READONLY=TRUE
    // key with no options. The second string also shows that DSN and FIRSTROWHASNAMES may be left
    // out.
    for (const auto& [connect, options] : std::vector<std::pair<std::string, unsigned>>{
             {Connect(path), CDatabase::openReadOnly},
             {std::string("DRIVER={") + kWorkbookDriverName + "};READONLY=TRUE;DBQ=" + path, 0u}}) {
        CDatabase db;
        ASSERT_TRUE(db.OpenEx(connect, options));
        EXPECT_THROW(db.ExecuteSQL("INSERT INTO [Hanche] ([Nom]) VALUES ('X')"), CDBException);
    }
    EXPECT_EQ(ReadWholeFile(path, 1 << 20), before);
    CDatabase closed;
    // A CDatabase that was never opened also refuses statements.
    EXPECT_THROW(closed.ExecuteSQL("INSERT INTO [Hanche] ([Nom]) VALUES ('X')"), CDBException);
}

// Another export writing in the same folder holds its lock: after waiting a
// while, the statement gives up with its cause, the workbook untouched.
TEST_F(Driver, AnotherExportsLockIsWaitedForThenReported)
{
    const std::string path = Created();
    const Bytes before = ReadWholeFile(path, 1 << 20);
    // Taking an exclusive flock on the folder itself stands for another export at work there.
    const int fd = ::open(m_dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    CDatabase db;
    ASSERT_TRUE(db.OpenEx(Connect(path)));
    try {
        // The statement waits for the lock, then gives up with its cause instead of blocking for
        // good.
        db.ExecuteSQL("INSERT INTO [Hanche] ([Nom]) VALUES ('X')");
        ADD_FAILURE() << "executed";
    } catch (const CDBException& e) {
        EXPECT_NE(e.m_strError.find("autre exportation"), std::string::npos) << e.m_strError;
    }
    ::close(fd);
    EXPECT_EQ(ReadWholeFile(path, 1 << 20), before);
    // Once the lock is released, the same connection writes again, so the earlier failure left it
    // usable.
    db.ExecuteSQL("INSERT INTO [Hanche] ([Nom]) VALUES ('X')");
    EXPECT_EQ(Read(path).sheets[0].rows.size(), 2u);
}

} // namespace
