/*
 * Runs the export dialog and its workbook-name dialog. CExportDlg shows the current workbook;
 * Création asks CNewXlsDlg for a name, reads the scenario named in the settings and creates a
 * table in a new .xls through the Excel ODBC driver, while Sélection picks an existing .xls.
 * Either way the application's workbook title and path change and the edit is refreshed.
 * ExportMeasures, called once the dialog closed with OK, opens that workbook, inserts one row for
 * the measurement and plays a sound. A paint filter keeps EXPORTATION disabled when the dialog is
 * opened for the settings only.
 */
#include "measuring/ExportDlg.h"

#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/core/ExportStatements.h"
#include "model/Helpers.h"
#include "platform/archive/Archive.h"
#include "platform/database/Database.h"
#include "platform/database/WorkbookSetupDlg.h"
#include "platform/sound/Sound.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageBox.h"

#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QLineEdit>

#include <algorithm>
#include <array>
#include <exception>
#include <optional>

namespace {

// The value held by the application's workbook title or scenario path when none is chosen; both
// comparisons below rely on it.
constexpr const char* kNone = "Aucun";
// Room for the driver list that SQLGetInstalledDrivers fills.
constexpr size_t kDriverListBytes = 2000;

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Hands the dialog window's painting to the dialog object; the window still
// paints itself.
class PaintEvents : public QObject {
public:
    PaintEvents(CExportDlg* pDlg, QObject* parent) : QObject(parent), m_pDlg(pDlg) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only paint events of the window the filter is parented to reach OnPaint.
        if (watched == parent() && event->type() == QEvent::Paint)
            m_pDlg->OnPaint();
        // Returning false lets every event, paint included, go on to the window.
        return false;
    }

private:
    CExportDlg* m_pDlg;
};

std::string ConnectionString(const QString& driver, const std::string& pathUtf8, bool create)
{
    // Example: driver X, path /d/a.xls and create give
    // DRIVER={X};DSN='';FIRSTROWHASNAMES=1;READONLY=FALSE;CREATE_DB="/d/a.xls";DBQ=/d/a.xls;
    // without create the CREATE_DB part is absent.
    std::string s = "DRIVER={" + driver.toStdString() + "};DSN='';FIRSTROWHASNAMES=1;READONLY=FALSE;";
    if (create)
        s += "CREATE_DB=\"" + pathUtf8 + "\";";
    return s + "DBQ=" + pathUtf8;
}

// The scenario file named in the settings, read whole; nothing when it
// cannot be opened or read.
bool ReadScenario(const std::string& pathCp1252, CScenario& scenario)
{
    try {
        // The stored path is in code page 1252; it is turned into a QString, then into the file
        // system's encoding. Any std::exception thrown while opening or reading gives false.
        CArchive ar = CArchive::FromFile(QFile::encodeName(FromCp1252(pathCp1252)).toStdString(),
                                         CKalvorDoc::kMaxMeasurementFileBytes);
        scenario.Serialize(ar);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A workbook name leads to a plain file of the "Database" folder: no folder
// separator, no control character, and text the settings can hold.
void DDV_WorkbookName(CDataExchange* pDX, const QString& name)
{
    if (!pDX->m_bSaveAndValidate)
        return;
    QString why;
    // The checks run in order and only the first failing one is reported: "a/b" gets the separator
    // message, never the code-page one.
    if (name.trimmed().isEmpty())
        why = Text("Entrez le nom du nouveau fichier.");
    else if (std::any_of(name.begin(), name.end(),
                         [](QChar c) { return c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F; }))
        why = Text("Le nom du fichier ne peut contenir ni « / », ni « \\ », ni caractère de contrôle.");
    else if (!IsCp1252Representable(name))
        why = Text("Ce texte contient un caractère qui ne peut pas être enregistré.");
    if (why.isEmpty())
        return;
    AfxMessageBox(why, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// Typing stops at the limit, yet a longer name proposed is shown whole: the
// limit never falls below the text there, and OK refuses it until it is
// short enough.
void LimitTyping(QLineEdit* edit, int limit)
{
    // Example: with a limit of 20 and a 25-character name proposed, the maximum becomes 25; once
    // the text is cut to 18, it falls back to 20.
    auto apply = [edit, limit] { edit->setMaxLength(std::max(limit, int(edit->text().size()))); };
    apply();
    QObject::connect(edit, &QLineEdit::textChanged, edit, apply);
}

} // namespace

// ---- Dialog 165 ------------------------------------------------------------------

CExportDlg::CExportDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 232;
    m_template.cy = 100;
    m_template.caption = QStringLiteral("Exportation");
    m_template.centred = true;
}

CExportDlg::~CExportDlg()
{
    // The filter is a child of the window; if the window has already deleted it, the QPointer is
    // null and deleting null does nothing.
    delete m_pPaintFilter.data();
}

void CExportDlg::BuildControls(QDialog*)
{
    AddStatic(Text("Fichier d'exportation en cours :"), QRect(7, 9, 105, 8));
    AddEdit(IDC_CURRENT_WORKBOOK, QRect(114, 7, 111, 12), esReadOnly);
    AddStatic(Text("Création d'un nouveau fichier (tableau) :"), QRect(7, 30, 150, 8));
    AddButton(IDC_CREATE, Text("Création"), QRect(162, 27, 63, 14));
    AddStatic(Text("Sélection du fichier (tableau) en cours : "), QRect(7, 50, 150, 8));
    AddButton(IDC_SELECT, Text("Sélection"), QRect(162, 47, 63, 14));
    AddButton(IDOK, Text("EXPORTATION"), QRect(7, 75, 70, 16), true);
    AddStatic(Text("des mesures courantes."), QRect(82, 79, 85, 8));
    AddButton(IDCANCEL, Text("Fermer"), QRect(175, 75, 50, 16));
    // The two buttons run their handlers; OK and Fermer end the dialog as usual.
    MapCommand(IDC_CREATE, [this] { OnCreateWorkbook(); });
    MapCommand(IDC_SELECT, [this] { OnSelectWorkbook(); });
}

void CExportDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Binding the OK button to m_btnExport lets OnPaint disable it.
    DDX_Control(pDX, IDOK, m_btnExport);
    DDX_Text(pDX, IDC_CURRENT_WORKBOOK, m_strCurrentWorkbook);
}

bool CExportDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The filter is parented to the window, so it lives as long as the window does.
    auto* filter = new PaintEvents(this, GetWindow());
    GetWindow()->installEventFilter(filter);
    m_pPaintFilter = filter;
    // The window paints once it shows: the button's state is right from the start.
    OnPaint();
    return true;
}

void CExportDlg::OnPaint()
{
    // Only disabling happens here; nothing in this file enables the button again.
    if (!m_bExportAllowed)
        m_btnExport.EnableWindow(false);
}

QString CExportDlg::GetExcelDriverName()
{
    std::array<char, kDriverListBytes> buffer{};
    uint16_t used = 0;
    // A failed call gives an empty name, which both callers take as no Excel driver.
    if (!SQLGetInstalledDrivers(buffer.data(), uint16_t(buffer.size()), &used))
        return QString();
    // Names one after the other, each ended by a zero byte, up to an empty one.
    for (size_t at = 0; at < used && buffer[at] != '\0';) {
        const std::string name(buffer.data() + at);
        // The first name containing "Excel" wins.
        if (name.find("Excel") != std::string::npos)
            return QString::fromStdString(name);
        // Steps past the name and its ending zero byte to the next name.
        at += name.size() + 1;
    }
    return QString();
}

void CExportDlg::OnCreateWorkbook()
{
    CKalvorApp& app = KalvorApp();
    const QString driver = GetExcelDriverName();
    if (driver.isEmpty()) {
        AfxMessageBox(Text(kMsgNoExcelDriver));
        return;
    }

    CNewXlsDlg nameDlg(GetWindow());
    // The scenario's title is proposed as the workbook name.
    nameDlg.m_strName = FromCp1252(app.GetScenarioTitle());
    if (nameDlg.DoModal() != IDOK)
        return;
    // The dialog took only a plain name that code page 1252 holds. The
    // current workbook changes once its table exists, not before.
    const std::string title = ToCp1252(nameDlg.m_strName).value_or(std::string());

    // The scenario is checked only after the name was given, so a missing scenario is reported
    // after that dialog.
    if (app.GetScenarioPath() == kNone) {
        AfxMessageBox(Text(kMsgChooseScenarioFirst));
        return;
    }
    CScenario scenario;
    if (!ReadScenario(app.GetScenarioPath(), scenario)) {
        AfxMessageBox(Text(kMsgExportScenarioOpenError));
        return;
    }
    // A scenario without measures ends here silently, before the edit is refreshed.
    if (scenario.m_measures.empty())
        return;

    // Example: the title Genou gives the Database folder's path followed by /Genou.xls.
    const std::string path = WorkingFolderPath(kFolderDatabase) + "/" + Utf8FromCp1252(title) + ".xls";
    try {
        // Nothing is built from a name that was not checked first.
        if (const std::string problem = ExportTableProblem(scenario); !problem.empty())
            throw CDBException(problem);
        // The path is kept in code page 1252 like the title; a path it cannot hold is reported as
        // a database error.
        const std::optional<std::string> pathCp1252 = Cp1252FromUtf8(path);
        if (!pathCp1252)
            throw CDBException("Le chemin du classeur " + path +
                               " contient un caractère que le programme ne peut pas garder.");
        CDatabase db;
        QWidget* parent = GetWindow();
        // Whatever the driver asks while creating the workbook is shown over the export dialog.
        db.m_connectionDialog = [parent](const CConnectionPrompt& prompt) {
            return RunWorkbookSetupDialog(prompt, parent);
        };
        bool created = false;
        // The table counts as created only when the connection opens and CREATE TABLE does not
        // throw.
        if (db.OpenEx(ConnectionString(driver, path, true), CDatabase::forceOdbcDialog)) {
            db.ExecuteSQL(CreateTableStatement(scenario));
            created = true;
        }
        db.Close();
        // Title and path change together, and only once the table exists; a refused connection
        // leaves both as they were.
        if (created) {
            app.m_strWorkbookTitle = title;
            app.m_strWorkbookPath = *pathCp1252;
        }
    } catch (const CDBException& e) {
        // After a database error the title goes back to kNone, so ExportMeasures refuses to run
        // until a workbook is chosen again.
        app.m_strWorkbookTitle = kNone;
        AfxMessageBox(Text(kMsgCreationError) + QString::fromStdString(e.m_strError));
    }

    // The edit is refreshed from the application's title whatever happened above.
    m_strCurrentWorkbook = FromCp1252(app.m_strWorkbookTitle);
    UpdateData(false);
}

void CExportDlg::OnSelectWorkbook()
{
    CKalvorApp& app = KalvorApp();
    CFileDialog dlg(true, QString(), QString(), OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST,
                    QStringLiteral("Tableaux (XLS)|*.xls||"), GetWindow());
    dlg.m_strTitle = Text("Selection du fichier base de données (.xls)");
    if (dlg.DoModal() == IDOK) {
        // The extension is compared in lower case, so A.XLS is accepted.
        if (dlg.GetFileExt().toLower() != QLatin1String("xls")) {
            AfxMessageBox(Text(kMsgWrongFileType));
        } else {
            const std::optional<std::string> title = ToCp1252(dlg.GetFileTitle());
            const std::optional<std::string> path = ToCp1252(dlg.GetPathName());
            // Unless both title and path convert to code page 1252, neither changes.
            if (title && path) {
                app.m_strWorkbookTitle = *title;
                app.m_strWorkbookPath = *path;
            } else {
                AfxMessageBox(Text("Le chemin du classeur contient un caractère que le programme ne peut pas garder."),
                              MB_OK | MB_ICONEXCLAMATION);
            }
        }
    }
    m_strCurrentWorkbook = FromCp1252(app.m_strWorkbookTitle);
    UpdateData(false);
}

void CExportDlg::ExportMeasures(CScenario* scenario, const std::string& patientCp1252, int64_t date, int side)
{
    CKalvorApp& app = KalvorApp();
    // kNone as the title means no workbook was created or selected.
    if (app.m_strWorkbookTitle == kNone) {
        AfxMessageBox(Text(kMsgSelectWorkbook));
        return;
    }
    const QString driver = GetExcelDriverName();
    if (driver.isEmpty()) {
        AfxMessageBox(Text(kMsgNoExcelDriver));
        return;
    }
    try {
        CDatabase db;
        // No driver dialog is allowed here; the stored path goes back to UTF-8 for the connection
        // string.
        if (!db.OpenEx(ConnectionString(driver, Utf8FromCp1252(app.m_strWorkbookPath), false),
                       CDatabase::noOdbcDialog)) {
            // A refusal without a cause is a failure all the same.
            AfxMessageBox(Text(kMsgExportError) +
                          Text("le pilote a refusé la connexion au classeur ; rien n'a été exporté."));
            return;
        }
        // A missing scenario or one without measures inserts nothing, shows no message and plays
        // no sound.
        if (!scenario || scenario->m_measures.empty())
            return;
        // The same table check as at creation runs before any statement is built.
        if (const std::string problem = ExportTableProblem(*scenario); !problem.empty())
            throw CDBException(problem);
        // One INSERT carries the scenario's measures with the patient, date and side.
        db.ExecuteSQL(InsertStatement(*scenario, patientCp1252, date, side));
        db.Close();
    } catch (const CDBException& e) {
        AfxMessageBox(Text(kMsgExportError) + QString::fromStdString(e.m_strError));
        return;
    }
    // The sound plays only when no early return or exception came first.
    PlayWaveSync("Export.wav");
}

// ---- Dialog 167 ------------------------------------------------------------------

CNewXlsDlg::CNewXlsDlg(QWidget* pParent) : CDialog(IDD, pParent)
{
    m_template.cx = 212;
    m_template.cy = 64;
    m_template.caption = QStringLiteral("Nouveau fichier (.xls)");
    m_template.centred = true;
}

CNewXlsDlg::~CNewXlsDlg() = default;

void CNewXlsDlg::BuildControls(QDialog*)
{
    AddStatic(Text("Entrez le nom du nouveau fichier (tableau) de données, "), QRect(7, 7, 198, 8));
    AddStatic(Text("créé a partir du scénario courant : "), QRect(7, 16, 198, 8));
    AddEdit(IDC_NAME, QRect(7, 28, 198, 12));
    AddButton(IDOK, QStringLiteral("OK"), QRect(100, 45, 50, 14), true);
    AddButton(IDCANCEL, QStringLiteral("Annuler"), QRect(155, 45, 50, 14));
}

void CNewXlsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_NAME, m_strName);
    // Validation runs only on the way back; when the edit is filled, its typing limit is set
    // instead.
    if (pDX->m_bSaveAndValidate) {
        DDV_MaxChars(pDX, m_strName, kMaxNameChars);
        // The length is checked first, then the name rules, so a 40-character name is refused for
        // its length.
        DDV_WorkbookName(pDX, m_strName);
    } else if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NAME))) {
        LimitTyping(edit, kMaxNameChars);
    }
}
