// The export dialog as the user meets it: a workbook created from the
// current scenario and made current only once its table exists, a workbook
// selected, a measurement exported with its sound; and each failure with
// its message, the previous workbook byte for byte as it was and no sound.

#include "measuring/CommandIds.h"
#include "measuring/ExportDlg.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "platform/database/Database.h"
#include "platform/database/WorkbookFile.h"
#include "tests/measuring/ExportFixture.h"
#include "tests/measuring/TestDates.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace exporttest;

namespace {

// Turns a UTF-8 literal into a QString, so the accented French texts of dialogs and messages
// compare exactly with what the widgets and the message recorder hold.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Finds a dialog's button by its object name, which is the control id written in decimal. It
// returns null when no child has that name, so callers that chain a call on the result rely on the
// id being there.
QPushButton* Button(QDialog* dlg, int id)
{
    return dlg->findChild<QPushButton*>(QString::number(id));
}
// The same lookup as Button, for line edits. The name field of CNewXlsDlg and the current-workbook
// field of CExportDlg are reached this way.
QLineEdit* Edit(QDialog* dlg, int id)
{
    return dlg->findChild<QLineEdit*>(QString::number(id));
}

// Dialog 167: the name typed over the proposed one, then Enter.
ModalAnswers::Action TypeName(const QString& name, QString* proposed = nullptr)
{
    // The action captures the name by value and the out pointer by copy, so it can run after
    // TypeName has returned. The string the pointer targets must still be alive when the dialog
    // opens.
    return [name, proposed](QDialog* dlg) {
        QLineEdit* edit = Edit(dlg, CNewXlsDlg::IDC_NAME);
        // ASSERT_NE inside a void lambda returns only from the lambda. A missing field fails the
        // test but does not stop the test body.
        ASSERT_NE(edit, nullptr);
        // The proposal is read before setText overwrites it. That is how a test learns the default
        // name, for example the scenario title "Hanche".
        if (proposed)
            *proposed = edit->text();
        edit->setText(name);
        // Pressing Return triggers the default button, so the dialog's own OK handling runs,
        // including its refusals of bad names, as it would for a user.
        ModalAnswers::Key(Qt::Key_Return)(dlg);
    };
}

// Shared answers: Enter accepts through the default button and Escape cancels. As Action values
// they can be queued in a ModalAnswers list or called directly on an open dialog.
const ModalAnswers::Action kEnter = ModalAnswers::Key(Qt::Key_Return);
const ModalAnswers::Action kEscape = ModalAnswers::Key(Qt::Key_Escape);

using Bytes = std::vector<uint8_t>;

// Whole contents of a file, used for byte-for-byte comparisons of a workbook before and after an
// operation. The read is capped at 1 << 26, that is 67,108,864 bytes.
Bytes FileBytes(const std::string& path)
{
    return ReadWholeFile(path, 1 << 26);
}

// Adds Create to ExportFixture, a short way to reach a state where a workbook exists and is
// current.
class Export : public ExportFixture {
protected:
    // Creates the workbook `title` from the current scenario, answering the
    // name and the driver's dialog.
    void Create(const std::string& title)
    {
        CExportDlg dlg;
        // Answers are queued in the order the dialogs open: first the name dialog receives the
        // title, then the driver's setup dialog is accepted unchanged.
        ModalAnswers answers({TypeName(QString::fromStdString(title)), kEnter});
        MessageRecorder none;
        dlg.OnCreateWorkbook();
        // Any message here means the creation failed. The last text is printed so the cause shows
        // in the failure output.
        ASSERT_EQ(none.Count(), 0) << none.Last().toStdString();
        // The application's workbook title changes only when creation succeeds, so this confirms
        // the new workbook is current before the caller goes on.
        ASSERT_EQ(KalvorApp().m_strWorkbookTitle, title);
    }
};

TEST_F(Export, ACreatedWorkbookBecomesCurrentAndTakesTheMeasurement)
{
    const std::string title = WorkbookName("creer");
    CExportDlg dlg;
    // Starting the field at "Aucun" lets the later read of the field show that creation replaced
    // it with the new title.
    dlg.m_strCurrentWorkbook = "Aucun";
    QString proposed, fieldAfter;
    bool exportEnabled = false;
    QStringList driverFields;
    std::vector<SeenDialog> nestedSeen;
    // The single answer runs inside the export dialog's modal loop. It records the button state,
    // clicks Création, which opens two more modal dialogs, reads the field, and then leaves
    // through EXPORTATION (IDOK).
    ModalAnswers answers({[&](QDialog* d) {
        exportEnabled = Button(d, IDOK)->isEnabled();
        {
            // The dialogs that "Création" opens over this one.
            ModalAnswers nested({TypeName(QString::fromStdString(title), &proposed), [&](QDialog* setup) {
                                     // Collects every line edit of the driver's setup dialog in
                                     // child order. The test expects exactly two: the driver name
                                     // and the database path of the new file.
                                     for (QLineEdit* e : setup->findChildren<QLineEdit*>())
                                         driverFields << e->text();
                                     kEnter(setup);
                                 }});
            // The nested Seen list is read right after click returns, so the test relies on both
            // nested dialogs having opened and closed within the click.
            Button(d, CExportDlg::IDC_CREATE)->click();
            nestedSeen = nested.Seen();
        }
        fieldAfter = Edit(d, CExportDlg::IDC_CURRENT_WORKBOOK)->text();
        Button(d, IDOK)->click();
    }});
    MessageRecorder none;
    // DoModal returns IDOK because the answer left through EXPORTATION. Creating the workbook
    // shows no message on the way.
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(none.Count(), 0) << none.Last().toStdString();
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].title, "Exportation");
    EXPECT_TRUE(answers.Seen()[0].labels.contains(U("Fichier d'exportation en cours :")));
    // The expected list fixes both the captions and the number of buttons, in the order the
    // recorder saw them.
    EXPECT_EQ(answers.Seen()[0].buttons, (QStringList{U("Création"), U("Sélection"), "EXPORTATION", "Fermer"}));
    ASSERT_EQ(nestedSeen.size(), 2u);
    EXPECT_EQ(nestedSeen[0].title, "Nouveau fichier (.xls)");
    EXPECT_EQ(nestedSeen[0].labels, (QStringList{U("Entrez le nom du nouveau fichier (tableau) de données, "),
                                                 U("créé a partir du scénario courant : ")}));
    EXPECT_TRUE(exportEnabled);
    EXPECT_EQ(proposed, "Hanche"); // the scenario's title
    EXPECT_EQ(driverFields,
              (QStringList{QString::fromUtf8(kWorkbookDriverName), QString::fromStdString(DatabasePath(title))}));
    EXPECT_EQ(fieldAfter, QString::fromStdString(title));

    CKalvorApp& app = KalvorApp();
    EXPECT_EQ(app.m_strWorkbookTitle, title);
    EXPECT_EQ(app.m_strWorkbookPath, DatabasePath(title));
    // Right after creation, the single sheet holds only its header row. Its five cells line up
    // with the five-cell data row exported later: three fixed columns and one column per measure.
    Workbook book = DecodeWorkbook(FileBytes(DatabasePath(title)));
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].name, "Hanche");
    ASSERT_EQ(book.sheets[0].rows.size(), 1u);
    EXPECT_EQ(book.sheets[0].rows[0].size(), 5u);
    // Creation alone plays no sound; the sound comes only with an exported row.
    EXPECT_TRUE(m_sounds.Played().empty());

    // The row, then the sound.
    auto scenario = MakeScenario("Hanche", {{"Angle AB", 12.35}, {"Indice", 0.5}});
    // The last argument picks the side cell: 1 gives "Gauche" here, and the document test shows
    // side 2 giving "Aucun".
    dlg.ExportMeasures(scenario.get(), Cp("Dupré"), testdates::Local(2001, 3, 15, 12), 1);
    EXPECT_EQ(none.Count(), 0) << none.Last().toStdString();
    EXPECT_EQ(m_sounds.Played(), (std::vector<std::string>{"Export.wav"}));
    book = DecodeWorkbook(FileBytes(DatabasePath(title)));
    ASSERT_EQ(book.sheets[0].rows.size(), 2u);
    // Measure values follow the three fixed cells in the order of the scenario's measures.
    EXPECT_EQ(
        book.sheets[0].rows[1],
        (std::vector<WorkbookCell>{WorkbookCell::Text("Dupré"), WorkbookCell::Date(36965), WorkbookCell::Text("Gauche"),
                                   WorkbookCell::Number(12.35), WorkbookCell::Number(0.5)}));
}

// A scenario whose name holds what no sheet name can ("/" here) makes a
// table without it, and its measurements go there.
TEST_F(Export, AScenarioNamedWithASlashIsExported)
{
    const std::string title = WorkbookName("genou");
    // The table is built from the current scenario, so this scenario's name decides the sheet name
    // checked below.
    UseScenario(*MakeScenario("Genou / face", {{"Angle A/B", 0.0}}), "Genou face");
    Create(title);
    CExportDlg dlg;
    MessageRecorder none;
    auto scenario = MakeScenario("Genou / face", {{"Angle A/B", 4.5}});
    dlg.ExportMeasures(scenario.get(), Cp("Dupré"), testdates::Local(2001, 3, 15, 12), 0);
    EXPECT_EQ(none.Count(), 0) << none.Last().toStdString();
    EXPECT_EQ(m_sounds.Played(), (std::vector<std::string>{"Export.wav"}));
    const Workbook book = DecodeWorkbook(FileBytes(DatabasePath(title)));
    ASSERT_EQ(book.sheets.size(), 1u);
    // Only the "/" is dropped; the spaces around it stay, so "Genou / face" becomes "Genou  face"
    // with two spaces. Column names keep their "/".
    EXPECT_EQ(book.sheets[0].name, "Genou  face");
    ASSERT_EQ(book.sheets[0].rows.size(), 2u);
    // Index 3 is the first measure column, after the three fixed ones, in both the header row and
    // the data row.
    EXPECT_EQ(book.sheets[0].rows[0][3], WorkbookCell::Text("Angle A/B"));
    EXPECT_EQ(book.sheets[0].rows[1][3], WorkbookCell::Number(4.5));
}

TEST_F(Export, CreationStopsBeforeAnythingChangesWhenItCannotGoOn)
{
    CKalvorApp& app = KalvorApp();
    const std::string previous = WorkbookName("avant");
    const QString fresh = QString::fromStdString(WorkbookName("neuf"));
    // The before hook runs after the common reset, so each case changes exactly one thing from a
    // state where creation would succeed.
    struct Case {
        const char* name;
        std::function<void(Export&)> before;
        std::vector<ModalAnswers::Action> dialogs;
        const char* message; // empty: none
    };
    const std::vector<Case> cases = {
        {"no driver",
         [](Export&) { SetInstalledDriversHook(std::vector<std::string>{"SQL Server"}); },
         {},
         "Le driver ODBC Excel n'est pas installé."},
        {"the name dialog cancelled", nullptr, {kEscape}, ""},
        {"no scenario",
         [](Export&) { kalvor::test::ChooseScenario(KalvorApp(), std::nullopt); },
         {TypeName(fresh)},
         "Il faut tout d'abord selectionner un scénario!"},
        {"the scenario file missing",
         [](Export&) {
             kalvor::test::ChooseScenario(KalvorApp(),
                                          QString::fromStdString(WorkingFolderPath("Scenarios")) + "/part.sce");
         },
         {TypeName(fresh)},
         "Erreur d'ouverture du fichier scénario!"},
        {"a scenario without measures",
         [](Export& t) { t.UseScenario(*MakeScenario("Vide", {})); },
         {TypeName(fresh)},
         ""},
        // The driver's own dialog cancelled: no table, and the current
        // workbook stays the one before.
        {"the driver's dialog cancelled", nullptr, {TypeName(fresh), kEscape}, ""},
    };
    // Each pass restores the current workbook, the scenario and the driver list, so one case's
    // change cannot leak into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.m_strWorkbookTitle = previous;
        app.m_strWorkbookPath = DatabasePath(previous);
        UseScenario(*MakeScenario("Hanche", {{"Angle AB", 0.0}}));
        // Passing nullopt clears the hooked driver list. The "no driver" case then replaces it
        // with a list that lacks the Excel driver.
        SetInstalledDriversHook(std::nullopt);
        if (c.before)
            c.before(*this);
        CExportDlg dlg;
        // The field is preset so that a stray update by a stopped creation would be visible; only
        // the application's state is asserted here.
        dlg.m_strCurrentWorkbook = "champ";
        MessageRecorder messages;
        ModalAnswers answers(c.dialogs);
        dlg.OnCreateWorkbook();
        // A Pending count of zero shows every queued answer was used. The "no driver" case queues
        // none, so its message must come before any dialog opens.
        EXPECT_EQ(answers.Pending(), 0u);
        // An empty message in the table stands for no message at all, not a message with empty
        // text.
        EXPECT_EQ(messages.Texts(), *c.message ? QStringList{U(c.message)} : QStringList{});
        EXPECT_EQ(app.m_strWorkbookTitle, previous);
        EXPECT_EQ(app.m_strWorkbookPath, DatabasePath(previous));
        // The freshly typed name must never leave a file behind, even when the cancel comes in the
        // driver's dialog after the name was accepted.
        EXPECT_FALSE(fs::exists(DatabasePath(fresh.toStdString())));
        EXPECT_TRUE(m_sounds.Played().empty());
    }
}

// A creation the driver refuses, or whose names could not make the table,
// leaves no current workbook and the file as it was.
TEST_F(Export, ACreationThatFailsLeavesNoCurrentWorkbookAndTheFileAsItWas)
{
    CKalvorApp& app = KalvorApp();
    const std::string title = WorkbookName("double");
    // Creates the workbook whose bytes every failing case below must leave untouched.
    Create(title);
    const Bytes before = FileBytes(DatabasePath(title));
    struct Case {
        const char* name;
        std::unique_ptr<CScenario> scenario;
        const char* message;
    };
    std::vector<Case> cases;
    // Creating the same scenario again targets a table the workbook already holds, so the driver
    // refuses it as a duplicate.
    cases.push_back({"the table exists already", MakeScenario("Hanche", {{"Angle AB", 0.0}}),
                     "Erreur lors de la création du fichier :Le tableau « Hanche » existe déjà dans le classeur"});
    // Once cleaned of its brackets and dot, "Angle [A.B]" becomes "Angle AB" and collides with the
    // second measure.
    cases.push_back({"two measures of one cleaned name",
                     MakeScenario("Genou", {{"Angle [A.B]", 0.0}, {"Angle AB", 0.0}}),
                     "Erreur lors de la création du fichier :La colonne « Angle AB » figurerait deux fois"});
    // A measure named like the fixed column "date rx" would give that column twice.
    cases.push_back({"a measure named like a fixed column", MakeScenario("Genou", {{"date rx", 0.0}}),
                     "Erreur lors de la création du fichier :La colonne « date rx » figurerait deux fois"});
    // A sheet name may not begin or end with a quote, so "'Genou'" is refused.
    cases.push_back({"a name no sheet can bear", MakeScenario("'Genou'", {{"a", 0.0}}),
                     "Erreur lors de la création du fichier :Le nom de feuille « 'Genou' » commence ou finit"});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The title is set again each pass because a failed creation resets it to "Aucun".
        app.m_strWorkbookTitle = title;
        UseScenario(*c.scenario);
        CExportDlg dlg;
        MessageRecorder messages;
        ModalAnswers answers({TypeName(QString::fromStdString(title)), kEnter});
        dlg.OnCreateWorkbook();
        ASSERT_EQ(messages.Count(), 1);
        // The messages continue past these prefixes, so only their beginning is compared.
        EXPECT_TRUE(messages.Last().startsWith(U(c.message))) << messages.Last().toStdString();
        // Once the driver has been reached, a failure clears the current workbook instead of
        // keeping the previous one. This differs from the earlier stops, which leave it unchanged.
        EXPECT_EQ(app.m_strWorkbookTitle, "Aucun");
        EXPECT_EQ(dlg.m_strCurrentWorkbook, "Aucun");
        EXPECT_EQ(FileBytes(DatabasePath(title)), before);
    }
}

// The typed name is a plain file name of "Database": a separator, a control
// character or an empty name is refused on OK, the dialog staying open; no
// more than 16 characters are typed, yet a longer proposal shows whole and
// OK refuses it until it is shortened.
TEST_F(Export, TheNewWorkbookNameStaysAPlainShortFileName)
{
    struct Case {
        QString typed;
        const char* message;
    };
    // Refused inputs: a path separator of either kind, a tab, a NUL, a name of blanks only, and a
    // character outside what the file can store.
    const std::vector<Case> cases = {
        {"../autre", "Le nom du fichier ne peut contenir ni « / », ni « \\ », ni caractère de contrôle."},
        {"a\\b", "Le nom du fichier ne peut contenir ni « / », ni « \\ », ni caractère de contrôle."},
        {QString("a") + QChar(9) + "b",
         "Le nom du fichier ne peut contenir ni « / », ni « \\ », ni caractère de contrôle."},
        {QString("a") + QChar(0) + "b",
         "Le nom du fichier ne peut contenir ni « / », ni « \\ », ni caractère de contrôle."},
        {"   ", "Entrez le nom du nouveau fichier."},
        {U("Ωmega"), "Ce texte contient un caractère qui ne peut pas être enregistré."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CNewXlsDlg dlg;
        MessageRecorder messages;
        // Enter is refused, and the message is recorded while the dialog stays open. Escape then
        // closes it, which makes DoModal return IDCANCEL.
        ModalAnswers answers({[&](QDialog* d) {
            Edit(d, CNewXlsDlg::IDC_NAME)->setText(c.typed);
            kEnter(d);
            // Still open: the refusal keeps it.
            EXPECT_TRUE(d->isVisible());
            kEscape(d);
        }});
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(messages.Texts(), QStringList{U(c.message)});
    }

    CNewXlsDlg dlg;
    // A proposal longer than the 16-character limit is shown whole, but OK refuses it.
    dlg.m_strName = "Un titre de vingt-six lettres";
    QString shown, afterTyping, shortened;
    MessageRecorder messages;
    ModalAnswers answers({[&](QDialog* d) {
        QLineEdit* edit = Edit(d, CNewXlsDlg::IDC_NAME);
        shown = edit->text();
        kEnter(d); // refused: too long
        edit->end(false);
        // The length limit blocks typing at the end of the over-long text, so the field is
        // unchanged.
        QTest::keyClicks(edit, "xyz"); // nothing more goes in
        afterTyping = edit->text();
        edit->setText("Court");
        edit->end(false);
        // "Court" is 5 characters and " nom de dix" adds 11, which reaches 16. The rest of " nom
        // de dix-sept" is dropped.
        QTest::keyClicks(edit, " nom de dix-sept");
        shortened = edit->text();
        kEnter(d);
    }});
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(shown, "Un titre de vingt-six lettres");
    EXPECT_EQ(afterTyping, shown);
    EXPECT_EQ(shortened, "Court nom de dix");
    EXPECT_EQ(dlg.m_strName, "Court nom de dix");
    // Only one message appears, from the first Enter. The shortened name is accepted silently.
    EXPECT_EQ(messages.Texts(), QStringList{U("Entrez au plus 16 caractères.")});
}

TEST_F(Export, ASelectedWorkbookBecomesCurrentWhenItIsAnXlsFile)
{
    CKalvorApp& app = KalvorApp();
    const QString folder = QString::fromStdString(WorkingFolderPath(kFolderDatabase));
    // The Database folder is made current; the file dialog's initial folder is compared against
    // it.
    QDir::setCurrent(folder);
    // The dialog takes only files that exist; they are not read here.
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    ASSERT_TRUE(QDir(chosen.path()).mkdir("ailleurs"));
    // "Suivi 2001.XLS" shows that the extension check ignores case. The ".xlsx" and ".txt" files
    // are refused, and a ".xls" in another folder is accepted.
    for (const char* name : {"Suivi 2001.XLS", "notes.txt", "classeur.xlsx", "ailleurs/Genou.xls"}) {
        QFile file(chosen.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    }
    struct Case {
        std::optional<QString> chosen;
        const char* title; // the current workbook after
        const char* message;
    };
    const std::vector<Case> cases = {
        {chosen.filePath("Suivi 2001.XLS"), "Suivi 2001", ""},
        {chosen.filePath("notes.txt"), "Suivi 2001", "Mauvais type de fichier!"},
        {chosen.filePath("classeur.xlsx"), "Suivi 2001", "Mauvais type de fichier!"},
        {std::nullopt, "Suivi 2001", ""},
        {chosen.filePath("ailleurs/Genou.xls"), "Genou", ""},
    };
    for (const Case& c : cases) {
        CExportDlg dlg;
        FileDialogAnswers files({c.chosen});
        MessageRecorder messages;
        dlg.OnSelectWorkbook();
        ASSERT_EQ(files.Requests().size(), 1u);
        const FileDialogRequest& request = files.Requests()[0];
        EXPECT_TRUE(request.open);
        EXPECT_EQ(request.title, U("Selection du fichier base de données (.xls)"));
        EXPECT_EQ(request.filters, (std::vector<FileFilter>{{"Tableaux (XLS)", {"*.xls"}}}));
        // The request must ask for an existing file, hide the read-only box and leave the current
        // directory unchanged.
        EXPECT_EQ(request.flags, unsigned(OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST));
        EXPECT_EQ(QDir(request.initialFolder).canonicalPath(), QDir(folder).canonicalPath());
        EXPECT_EQ(messages.Texts(), *c.message ? QStringList{U(c.message)} : QStringList{});
        EXPECT_EQ(app.m_strWorkbookTitle, c.title);
        EXPECT_EQ(dlg.m_strCurrentWorkbook, c.title);
    }
    // Only the last accepted selection remains current, with its full path outside Database and no
    // title derived from the folder.
    EXPECT_EQ(app.m_strWorkbookPath, chosen.filePath("ailleurs/Genou.xls").toStdString());
}

// A workbook kept elsewhere and linked into "Database" takes the exported
// row in the file the link leads to, which keeps its owner and group; the
// link stays a link and stays the current workbook.
TEST_F(Export, AWorkbookReachedThroughALinkTakesTheRowInTheLinkedFile)
{
    CKalvorApp& app = KalvorApp();
    const std::string made = WorkbookName("cible");
    Create(made);
    // The created workbook is moved out of Database into a folder under the fixture's temporary
    // directory. A symlink under a new title then points at it.
    const fs::path target = fs::path(m_dir.path().toStdString()) / "suivi" / "cible.xls";
    fs::create_directories(target.parent_path());
    fs::rename(DatabasePath(made), target);
    // Changing a file's owner needs root, so the ownership checks run only when the test runs as
    // root.
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0); // another user's workbook
    }
    const std::string title = WorkbookName("Lien");
    fs::create_symlink(target, DatabasePath(title));

    CExportDlg dlg;
    {
        FileDialogAnswers files({QString::fromStdString(DatabasePath(title))});
        MessageRecorder none;
        dlg.OnSelectWorkbook();
        EXPECT_EQ(none.Count(), 0) << none.Last().toStdString();
    }
    ASSERT_EQ(app.m_strWorkbookTitle, title);
    MessageRecorder none;
    auto scenario = MakeScenario("Hanche", {{"Angle AB", 12.35}, {"Indice", 0.5}});
    dlg.ExportMeasures(scenario.get(), Cp("Dupré"), testdates::Local(2001, 3, 15, 12), 1);
    EXPECT_EQ(none.Count(), 0) << none.Last().toStdString();
    EXPECT_EQ(m_sounds.Played(), (std::vector<std::string>{"Export.wav"}));

    // The export writes through the link: the link is still a link to the same target, and the
    // current path is still the link's path.
    EXPECT_TRUE(fs::is_symlink(DatabasePath(title)));
    EXPECT_EQ(fs::read_symlink(DatabasePath(title)), target);
    EXPECT_EQ(app.m_strWorkbookPath, DatabasePath(title));
    const Workbook book = DecodeWorkbook(FileBytes(target.string()));
    ASSERT_EQ(book.sheets.size(), 1u);
    ASSERT_EQ(book.sheets[0].rows.size(), 2u);
    EXPECT_EQ(book.sheets[0].rows[1][0], WorkbookCell::Text("Dupré"));
    struct stat st { };
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    // Exactly one entry in the target's folder shows that no temporary or backup file was left
    // beside the linked workbook.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);

    // An office program that has the linked file open keeps its lock beside
    // that file: the export is refused, the workbook left as it is.
    const fs::path office = target.parent_path() / ".~lock.cible.xls#";
    std::ofstream(office) << "x";
    const Bytes before = FileBytes(target.string());
    MessageRecorder refused;
    dlg.ExportMeasures(scenario.get(), Cp("Dupré"), testdates::Local(2001, 3, 15, 12), 1);
    ASSERT_EQ(refused.Count(), 1);
    // The refusal names the lock file, so a user can see which file blocks the export.
    EXPECT_TRUE(refused.Last().contains(U("« .~lock.cible.xls# »"))) << refused.Last().toStdString();
    EXPECT_EQ(FileBytes(target.string()), before);
}

// Each failure of an export shows its message, plays no sound and leaves
// the current workbook byte for byte as it was.
TEST_F(Export, AFailedExportLeavesTheWorkbookAsItWasAndIsSilent)
{
    CKalvorApp& app = KalvorApp();
    const std::string title = WorkbookName("echec");
    Create(title);
    const std::string workbook = DatabasePath(title);
    // A plain text file with a ".xls" name in Database serves as the workbook of another type.
    const std::string notAWorkbook = DatabasePath(WorkbookName("texte"));
    std::ofstream(notAWorkbook) << "Nom;Date RX\n";
    struct Case {
        const char* name;
        std::function<void()> before;
        std::unique_ptr<CScenario> scenario;
        const char* message; // its beginning; empty: none
    };
    // Each case needs a scenario of its own, because Case owns it through unique_ptr. Its measures
    // match the table that Create made.
    auto hanche = [] { return MakeScenario("Hanche", {{"Angle AB", 1.0}, {"Indice", 2.0}}); };
    std::vector<Case> cases;
    cases.push_back(
        {"no current workbook", [&] { app.m_strWorkbookTitle = "Aucun"; }, hanche(), "Selectionnez un fichier !"});
    cases.push_back({"no driver", [] { SetInstalledDriversHook(std::vector<std::string>{}); }, hanche(),
                     "Le driver ODBC Excel n'est pas installé."});
    cases.push_back({"no measures", nullptr, MakeScenario("Hanche", {}), ""});
    cases.push_back({"a table missing", nullptr, MakeScenario("Genou", {{"Angle AB", 1.0}}),
                     "Erreur: Le tableau « Genou » n'existe pas dans le classeur"});
    cases.push_back({"a measure the table lacks", nullptr,
                     MakeScenario("Hanche", {{"Angle AB", 1.0}, {"Indice", 2.0}, {"Angle CD", 3.0}}),
                     "Erreur: La colonne « Angle CD » n'existe pas dans le tableau « Hanche »"});
    cases.push_back(
        {"a workbook of another type", [&] { app.m_strWorkbookPath = notAWorkbook; }, hanche(), "Erreur: Le fichier"});
    // The hook decides by the number of bytes written so far, which makes the append fail partway
    // through.
    cases.push_back({"a write fault mid-append",
                     [] { SetWriteFaultHook([](size_t written) { return written < 2048; }); }, hanche(),
                     "Erreur: Le classeur"});
    cases.push_back({"a read-only workbook",
                     [&] { fs::permissions(workbook, fs::perms::owner_read | fs::perms::group_read); }, hanche(),
                     "Erreur: Le classeur"});
    cases.push_back({"a workbook open in LibreOffice",
                     [&] { std::ofstream(WorkingFolderPath(kFolderDatabase) + "/.~lock." + title + ".xls#") << "x"; },
                     hanche(), "Erreur: Le classeur"});
    cases.push_back({"a connection refused without a failure", [] { SetConnectionRefusedHook(true); }, hanche(),
                     "Erreur: le pilote a refusé la connexion au classeur ; rien n'a été exporté."});
    cases.push_back({"names that cannot make a table", nullptr, MakeScenario("[.]", {{"a", 1.0}}),
                     "Erreur: Le nom du scénario « [.] » ne donne aucun nom de tableau"});
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.m_strWorkbookTitle = title;
        app.m_strWorkbookPath = workbook;
        // These bytes are taken before the case's change, so the check covers both the change and
        // the export.
        const Bytes before = FileBytes(workbook);
        if (c.before)
            c.before();
        // The mode is taken after the change, so comparing it later shows the export itself did
        // not alter the permissions.
        const fs::perms mode = fs::status(workbook).permissions();
        CExportDlg dlg;
        MessageRecorder messages;
        dlg.ExportMeasures(c.scenario.get(), Cp("Dupré"), testdates::Local(2001, 3, 15, 12), 0);
        // The hooks are reset right after the export and before any ASSERT can return, so a
        // failing case does not leave them set for later cases.
        SetInstalledDriversHook(std::nullopt);
        SetConnectionRefusedHook(false);
        SetWriteFaultHook(nullptr);
        fs::remove(WorkingFolderPath(kFolderDatabase) + "/.~lock." + title + ".xls#");
        if (*c.message) {
            ASSERT_EQ(messages.Count(), 1);
            EXPECT_TRUE(messages.Last().startsWith(U(c.message))) << messages.Last().toStdString();
        } else {
            EXPECT_EQ(messages.Count(), 0) << messages.Last().toStdString();
        }
        EXPECT_TRUE(m_sounds.Played().empty());
        EXPECT_EQ(FileBytes(workbook), before);
        EXPECT_EQ(fs::status(workbook).permissions(), mode);
        // Write permission is given back for the next case, after the mode check, since the
        // read-only case removed it.
        fs::permissions(workbook, fs::perms::owner_write, fs::perm_options::add);
    }
}

// Paramètres > Exportation opens the dialog in "Database" with the current
// workbook and the export button disabled; F2 opens it with the button
// enabled, and exports only when it is left with EXPORTATION.
TEST_F(Export, TheSettingsCommandOnlyChoosesAndTheDocumentsCommandExports)
{
    CKalvorApp& app = KalvorApp();
    const std::string title = WorkbookName("cmd");
    Create(title);
    // The current directory is moved away, so the command itself must move into Database before
    // opening the dialog.
    QDir::setCurrent(m_dir.path());

    QString folder, field;
    bool exportEnabled = true, createEnabled = false;
    {
        ModalAnswers answers({[&](QDialog* d) {
            folder = QDir::currentPath();
            field = Edit(d, CExportDlg::IDC_CURRENT_WORKBOOK)->text();
            exportEnabled = Button(d, IDOK)->isEnabled();
            createEnabled = Button(d, CExportDlg::IDC_CREATE)->isEnabled() &&
                            Button(d, CExportDlg::IDC_SELECT)->isEnabled();
            // The disabled default button ignores Enter, so the dialog stays open and Cancel is
            // needed to leave.
            kEnter(d); // the default button is disabled: nothing happens
            EXPECT_TRUE(d->isVisible());
            Button(d, IDCANCEL)->click();
        }});
        app.OnExportSettings();
        EXPECT_EQ(answers.Pending(), 0u);
    }
    EXPECT_EQ(QDir(folder).canonicalPath(),
              QDir(QString::fromStdString(WorkingFolderPath(kFolderDatabase))).canonicalPath());
    EXPECT_EQ(field, QString::fromStdString(title));
    EXPECT_FALSE(exportEnabled);
    EXPECT_TRUE(createEnabled);

    CKalvorDoc doc;
    // The patient, date and side are set through AcceptNewMeasures, as the new-measurement dialog
    // would set them; a fresh application object supplies the settings.
    CKalvorDoc::NewMeasuresFields measures;
    measures.patient = Cp("O'Brien");
    measures.date = testdates::Local(2002, 7, 1, 12);
    measures.side = 2;
    CKalvorApp settings;
    doc.AcceptNewMeasures(measures, settings);
    auto scenario = MakeScenario("Hanche", {{"Angle AB", 7.25}, {"Indice", 1.5}});
    // The measures are moved from the made scenario into the document's own scenario; the name is
    // copied next so that export finds the "Hanche" table.
    for (auto& measure : scenario->m_measures)
        doc.m_scenario.m_measures.AddTail(std::move(measure));
    doc.m_scenario.m_strName = scenario->m_strName;
    // The first pass cancels and the second exports. The sound count and the row count grow only
    // on the exporting pass, from 0 to 1 and from 1 to 2.
    for (bool exportIt : {false, true}) {
        QDir::setCurrent(m_dir.path());
        ModalAnswers answers({[&](QDialog* d) {
            EXPECT_TRUE(Button(d, IDOK)->isEnabled());
            (exportIt ? Button(d, IDOK) : Button(d, IDCANCEL))->click();
        }});
        MessageRecorder none;
        EXPECT_TRUE(doc.OnCmdMsg(ID_EXPORT, nullptr));
        EXPECT_EQ(none.Count(), 0) << none.Last().toStdString();
        EXPECT_EQ(m_sounds.Played().size(), exportIt ? 1u : 0u);
        EXPECT_EQ(DecodeWorkbook(FileBytes(DatabasePath(title))).sheets[0].rows.size(), exportIt ? 2u : 1u);
    }
    const Workbook book = DecodeWorkbook(FileBytes(DatabasePath(title)));
    // The apostrophe in "O'Brien" is kept as typed, and side 2 gives the text "Aucun".
    EXPECT_EQ(book.sheets[0].rows[1],
              (std::vector<WorkbookCell>{WorkbookCell::Text("O'Brien"), WorkbookCell::Date(37438),
                                         WorkbookCell::Text("Aucun"), WorkbookCell::Number(7.25),
                                         WorkbookCell::Number(1.5)}));
}

} // namespace
