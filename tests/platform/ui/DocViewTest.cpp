/*
 * Google Test cases that drive a document/view framework through its manager, templates, frames,
 * views, menus, command routing, accelerators and recent-file list. TestDoc holds a text and a
 * number, and its Serialize defines the file form that WriteDoc and the read-back checks share.
 * TestView counts its initial and ordinary updates so tests can see which views were reached. The
 * MdiTest and SdiTest fixtures make a temporary folder the current folder, register a template
 * built from factories and wire the manager, main frame and recent list. TearDown closes
 * documents, destroys the frame and flushes deferred deletes before restoring the folder.
 * FileDialogAnswers and MessageRecorder script the dialog and message-box answers and record what
 * was shown.
 */
#include "platform/archive/Archive.h"
#include "platform/settings/RecentFileList.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Document.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Frame.h"
#include "platform/ui/View.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QShortcut>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <filesystem>

namespace {

// Newline-separated template fields; the first field is empty. The first test reads all seven back
// and derives the "kvr" extension and the dialog filter from them.
const QString kMdiString = "\nMesures \nMesures\nFichier Mesures (*.kvr)\n.kvr\nKalvor.Document\nKalvor Document";
// Here the first field is filled, and the SDI tests see it as the frame's window title.
const QString kSdiString = "Kalpen\n\nScenario\nFichiers Kalpen (*.sce)\n.sce\nKalpen.Document\nKalpen Document";

// A document of one text and one number.
class TestDoc : public CDocument {
public:
    // Stored text first, then number; every writer and reader in this file uses that order.
    std::string m_text;
    int32_t m_number = 0;
    // As a program may set a proposed path without a file behind it.
    void SetPathDirect(const QString& path) { m_strPathName = path; }
    // Resetting both fields is what the SDI tests see when the single document is reused, or is
    // left new after a failed read.
    void DeleteContents() override
    {
        m_text.clear();
        m_number = 0;
    }
    // The direction comes from the archive. Loading must read exactly what storing wrote, or a
    // file from WriteDoc would not load.
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_text << m_number;
        else
            ar >> m_text >> m_number;
    }
};

// Keeps counts and the last hint so the update tests can tell which views were reached and with
// what.
class TestView : public CView {
public:
    int m_nInitial = 0;
    int m_nUpdates = 0;
    long m_lastHint = -1;
    void OnInitialUpdate() override
    {
        ++m_nInitial;
        // Counts first, then forwards, so the base behaviour still runs.
        CView::OnInitialUpdate();
    }
    // Every call is counted and its hint kept; the sender and pointer go to the base unchanged.
    void OnUpdate(CView* sender, long hint, void* p) override
    {
        ++m_nUpdates;
        m_lastHint = hint;
        CView::OnUpdate(sender, hint, p);
    }
    // A fixed colour that the numbering test finds at the centre of a grabbed image, which proves
    // painting reaches OnDraw.
    void OnDraw(QPainter& p) override { p.fillRect(rect(), QColor(10, 20, 30)); }
    // The cast holds because every template in these tests creates TestDoc or a type derived from
    // it.
    TestDoc* Doc() const { return static_cast<TestDoc*>(GetDocument()); }
};

// Deletes objects queued with deleteLater. Windows closed during a test are gone only after this,
// so emptiness checks must follow it.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Top-level menu texts in order; they tell which menu bar the frame currently shows.
QStringList BarTitles(QMainWindow& frame)
{
    QStringList titles;
    for (QAction* a : frame.menuBar()->actions())
        titles << a->text();
    return titles;
}

// Distinct command ids. kNobody never gets a handler, and kToggle appears in both menu bars.
enum { kToggle = 32793, kViewCmd = 32800, kDocCmd = 32801, kFrameCmd = 32802, kAppCmd = 32803, kNobody = 32811 };

// The bar shown while no document is open; SetUp makes it the frame's default.
const MenuTable kNoDocMenu = {
    MenuItem::Popup("&Fichier", {{"&Nouvelles mesures\tCtrl+N", ID_FILE_NEW},
                                 {"&Ouvrir\tCtrl+O", ID_FILE_OPEN},
                                 MenuItem::Separator(),
                                 {"Fichier récent", ID_FILE_MRU_FILE1},
                                 MenuItem::Separator(),
                                 {"&Quitter", ID_APP_EXIT}}),
    MenuItem::Popup("&Paramètres", {{"&Mesures en aveugle", kToggle}}),
};
// The template's bar, shown while one of its documents is active. kNobody and kFrameCmd sit in a
// nested popup, so lookups must search submenus.
const MenuTable kDocMenu = {
    MenuItem::Popup("&Fichier", {{"&Nouvelles mesures\tCtrl+N", ID_FILE_NEW},
                                 {"&Fermer", ID_FILE_CLOSE},
                                 {"&Enregistrer\tCtrl+S", ID_FILE_SAVE},
                                 MenuItem::Separator(),
                                 {"Fichier récent", ID_FILE_MRU_FILE1}}),
    MenuItem::Popup("&Outils", {{"Vue", kViewCmd},
                                {"Doc", kDocCmd},
                                MenuItem::Popup("&Planification", {{"(Déplacement par flèches)", kNobody},
                                                                   {"Cadre", kFrameCmd}}),
                                {"App", kAppCmd},
                                {"Bascule", kToggle}}),
    MenuItem::Popup("Fe&nêtre", {{"&Double fenêtre", ID_WINDOW_NEW}, {"&Maximale", ID_WINDOW_TILE_HORZ}}),
};

// An MDI program in a temporary folder: frame, manager, template, recent files.
class MdiTest : public ::testing::Test {
protected:
    // ASSERT_TRUE returns from SetUp on failure. The current folder is switched so relative paths
    // and the dialog's initial folder fall inside the temporary folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        // The factories are called per document and per view.
        auto t = std::make_unique<CMultiDocTemplate>(
            kMdiString, [] { return new TestDoc; }, [] { return new TestView; });
        t->m_menu = kDocMenu;
        // The manager takes ownership; the raw pointer is kept for tests that query the template.
        m_tmpl = static_cast<CMultiDocTemplate*>(m_mgr.AddDocTemplate(std::move(t)));
        m_frame = new CMDIFrameWnd;
        m_frame->resize(800, 600);
        m_frame->SetDocManager(&m_mgr);
        // The application target comes last on the command route, after view, document and frame,
        // as the routing test shows.
        m_frame->AddCommandTarget(&m_app);
        m_mgr.SetMainFrame(m_frame);
        m_mgr.SetRecentFileList(&m_recent);
        // AddMenuBar returns the bar made from the table, and that bar becomes what the frame
        // falls back to with no document.
        m_frame->SetDefaultMenuBar(m_frame->AddMenuBar(kNoDocMenu));
        m_frame->show();
    }
    // Documents close before the frame is deleted, deferred deletes run, and the old folder is
    // restored before the temporary folder's destructor removes it.
    void TearDown() override
    {
        m_mgr.CloseAllDocuments();
        delete m_frame;
        FlushDeletes();
        QDir::setCurrent(m_previous);
    }
    QString Path(const QString& name) const { return QDir(m_dir.path()).absoluteFilePath(name); }
    // Goes through OnFileNew, the same path as the New command.
    TestDoc* NewDoc() { return static_cast<TestDoc*>(m_mgr.OnFileNew()); }
    // A file of the test document's form.
    void WriteDoc(const QString& name, const std::string& text, int32_t number)
    {
        // Writes in Serialize's order, so the file loads as a TestDoc with these values.
        CArchive ar;
        ar << text << number;
        // encodeName turns the path into the local file-name encoding that the archive's
        // std::string path expects.
        ar.SaveToFile(QFile::encodeName(Path(name)).toStdString());
    }
    TestView* ActiveView() const { return static_cast<TestView*>(m_frame->GetActiveView()); }

    // Declared first, so it is destroyed after the manager and the recent list.
    QTemporaryDir m_dir;
    QString m_previous;
    CDocManager m_mgr;
    CMultiDocTemplate* m_tmpl = nullptr;
    CMDIFrameWnd* m_frame = nullptr;
    CCmdTarget m_app;
    // Keeps up to 10 files.
    CRecentFileList m_recent{10};
};

} // namespace

// Checks how a template splits its string and what it derives from the fields.
TEST(DocTemplateString, FieldsExtensionAndFilter)
{
    struct Case {
        QString docString;
        QStringList fields;
        QString ext, filter;
    };
    const std::vector<Case> cases = {
        {kMdiString,
         {"", "Mesures ", "Mesures", "Fichier Mesures (*.kvr)", ".kvr", "Kalvor.Document", "Kalvor Document"},
         "kvr", "Fichier Mesures (*.kvr)|*.kvr||"},
        {kSdiString,
         {"Kalpen", "", "Scenario", "Fichiers Kalpen (*.sce)", ".sce", "Kalpen.Document", "Kalpen Document"},
         "sce", "Fichiers Kalpen (*.sce)|*.sce||"},
        {"Titre", {"Titre", "", "", "", "", "", ""}, "", ""},
    };
    for (const Case& c : cases) {
        CMultiDocTemplate t(c.docString, nullptr, nullptr);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(t.GetDocString(CDocTemplate::DocStringIndex(i)), c.fields[i]) << i;
        EXPECT_EQ(t.DefaultExtension(), c.ext);
        EXPECT_EQ(t.FileDialogFilter(), c.filter);
    }
    CMultiDocTemplate kvr(kMdiString, nullptr, nullptr);
    // Only the last path component's extension counts, regardless of case, so an upper-case
    // extension matches. A folder named with the extension does not match, and a bare "kvr"
    // without a dot does not either.
    EXPECT_TRUE(kvr.MatchesFile("/a/b/Dupont.KVR"));
    EXPECT_FALSE(kvr.MatchesFile("/a/b.kvr/Dupont.sce"));
    EXPECT_FALSE(kvr.MatchesFile("kvr"));
}

// Splits menu text at the tab into label and trimmed accelerator. The mnemonic is the character
// after a single ampersand, while a doubled one is literal text: in "A && &B" the pair is skipped
// and 'B' is taken. A trailing ampersand yields no mnemonic.
TEST(MenuText, LabelAcceleratorAndMnemonic)
{
    struct Case {
        QString text, label, accel;
        QChar mnemonic;
    };
    const std::vector<Case> cases = {
        {"&Ouvrir un fichier de mesure  (.kvr)\tCtrl+O", "&Ouvrir un fichier de mesure  (.kvr)", "Ctrl+O", 'O'},
        {"&Aide\t F1", "&Aide", "F1", 'A'},
        {"Fe&nêtre", "Fe&nêtre", "", 'n'},
        {"Cadre de &Selection\t W", "Cadre de &Selection", "W", 'S'},
        {"Pile && face", "Pile && face", "", QChar()},
        {"A && &B", "A && &B", "", 'B'},
        {"(Déplacement par flèches)", "(Déplacement par flèches)", "", QChar()},
        {"fin&", "fin&", "", QChar()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MenuItemLabel(c.text), c.label);
        EXPECT_EQ(MenuItemAccelerator(c.text), c.accel);
        EXPECT_EQ(MenuMnemonic(MenuItemLabel(c.text)), c.mnemonic) << c.text.toStdString();
    }
}

TEST_F(MdiTest, NewDocumentsAreNumberedAndSwitchTheMenuBar)
{
    // No document yet, so the default bar is shown.
    EXPECT_EQ(BarTitles(*m_frame), QStringList({"&Fichier", "&Paramètres"}));
    TestDoc* a = NewDoc();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetTitle(), "Mesures 1");
    EXPECT_TRUE(a->GetPathName().isEmpty());
    EXPECT_FALSE(a->IsModified());
    ASSERT_EQ(a->GetViews().size(), 1u);
    auto* view = static_cast<TestView*>(a->GetViews().front());
    EXPECT_EQ(view->m_nInitial, 1);
    EXPECT_EQ(view->GetDocument(), a);
    view->resize(40, 30);
    // grab() paints the widget, and painting reaches OnDraw.
    const QImage painted = view->grab().toImage();   // painting goes through OnDraw
    ASSERT_FALSE(painted.isNull());
    EXPECT_EQ(painted.pixelColor(painted.width() / 2, painted.height() / 2), QColor(10, 20, 30));
    // With a document active, the frame shows the template's bar.
    EXPECT_EQ(BarTitles(*m_frame), QStringList({"&Fichier", "&Outils", "Fe&nêtre"}));
    TestDoc* b = NewDoc();
    EXPECT_EQ(b->GetTitle(), "Mesures 2");
    // Each new document gets its own child window, and the newest becomes active.
    EXPECT_EQ(m_frame->GetChildren().size(), 2u);
    EXPECT_EQ(ActiveView()->GetDocument(), b);
    EXPECT_EQ(m_frame->MDIGetActive()->windowTitle(), "Mesures 2");

    b->OnCloseDocument();
    a->OnCloseDocument();
    // The child windows are deleted late, so flush before checking that none remain.
    FlushDeletes();
    EXPECT_TRUE(m_mgr.GetDocuments().empty());
    EXPECT_TRUE(m_frame->GetChildren().empty());
    EXPECT_TRUE(m_frame->GetMDIClient()->subWindowList().isEmpty());
    // With the last document gone, the default bar returns.
    EXPECT_EQ(BarTitles(*m_frame), QStringList({"&Fichier", "&Paramètres"}));
}

TEST_F(MdiTest, AFailingNewDocumentLeavesNoWindow)
{
    // A document whose creation always fails.
    struct Refusing : TestDoc {
        bool OnNewDocument() override { return false; }
    };
    auto t = std::make_unique<CMultiDocTemplate>(kMdiString, [] { return new Refusing; }, [] { return new TestView; });
    CDocTemplate* refusing = m_mgr.AddDocTemplate(std::move(t));
    // An empty path asks for a new document. The refused document must leave neither a document
    // nor a child window behind, and the bar must not switch.
    EXPECT_EQ(refusing->OpenDocumentFile(QString()), nullptr);
    FlushDeletes();
    EXPECT_TRUE(refusing->GetDocuments().empty());
    EXPECT_TRUE(m_frame->GetMDIClient()->subWindowList().isEmpty());
    EXPECT_EQ(BarTitles(*m_frame), QStringList({"&Fichier", "&Paramètres"}));
}

TEST_F(MdiTest, SaveAsksForANameOnlyWhenNoWritableFileIsThere)
{
    TestDoc* doc = NewDoc();
    doc->m_text = "Dupont";
    doc->m_number = 7;
    doc->SetModifiedFlag();
    {
        // One scripted answer. The saved path at the end shows that the template's extension is
        // appended to the bare name.
        FileDialogAnswers answers({"premier"});
        EXPECT_TRUE(m_frame->OnCommand(ID_FILE_SAVE));
        ASSERT_EQ(answers.Requests().size(), 1u);
        const FileDialogRequest& req = answers.Requests()[0];
        EXPECT_FALSE(req.open);
        // Proposed name is the title plus the extension.
        EXPECT_EQ(req.proposedName, "Mesures 1.kvr");   // the title with the template's extension
        EXPECT_EQ(req.initialFolder, QDir::currentPath());
        EXPECT_EQ(req.defaultExt, "kvr");
        ASSERT_FALSE(req.filters.empty());
        EXPECT_EQ(req.filters[0], (FileFilter{"Fichier Mesures (*.kvr)", {"*.kvr"}}));
    }
    EXPECT_EQ(doc->GetPathName(), Path("premier.kvr"));
    EXPECT_EQ(doc->GetTitle(), "premier");
    EXPECT_FALSE(doc->IsModified());
    // A successful save adds the new path to the recent list.
    EXPECT_EQ(m_recent.Files(), QStringList({Path("premier.kvr")}));
    {
        // The file is there now: the second save writes without asking.
        FileDialogAnswers answers;
        doc->m_number = 8;
        doc->SetModifiedFlag();
        EXPECT_TRUE(m_frame->OnCommand(ID_FILE_SAVE));
        EXPECT_TRUE(answers.Requests().empty());
    }
    // Reads the saved file in Serialize's order. The number 8 shows the second save really wrote.
    CArchive back = CArchive::FromFile(QFile::encodeName(Path("premier.kvr")).toStdString());
    std::string text;
    int32_t number = 0;
    back >> text >> number;
    EXPECT_EQ(text, "Dupont");
    EXPECT_EQ(number, 8);
}

TEST_F(MdiTest, ADefaultPathWithoutFileOrAReadOnlyFileIsProposedInTheDialog)
{
    ASSERT_TRUE(QDir().mkpath("Mesures"));
    WriteDoc("Mesures/lu.kvr", "x", 1);
    QFile::setPermissions(Path("Mesures/lu.kvr"), QFile::ReadOwner | QFile::ReadUser);
    // A path with no file behind it and a read-only file both go through the dialog. A cancelled
    // dialog makes DoFileSave fail, and the path stays as it was.
    for (const QString& name : {QString("Mesures/Dupont_20010315_rx1_c0.kvr"), QString("Mesures/lu.kvr")}) {
        TestDoc* doc = NewDoc();
        doc->SetPathDirect(Path(name));
        FileDialogAnswers answers({std::nullopt});
        EXPECT_FALSE(doc->DoFileSave());
        ASSERT_EQ(answers.Requests().size(), 1u) << name.toStdString();
        // The dialog opens in the path's own folder and proposes the path's file name.
        EXPECT_EQ(answers.Requests()[0].initialFolder, Path("Mesures"));
        EXPECT_EQ(answers.Requests()[0].proposedName, QFileInfo(name).fileName());
        EXPECT_EQ(doc->GetPathName(), Path(name));   // cancelled: nothing changes
        doc->OnCloseDocument();
    }
    QFile::setPermissions(Path("Mesures/lu.kvr"), QFile::ReadOwner | QFile::WriteOwner);
}

// The save command sends to "Enregistrer sous" exactly the files that the
// save itself would refuse, through links too; any other file is written in
// place, through its link, which stays one.
TEST_F(MdiTest, TheSaveCommandSendsToTheDialogWhatTheSaveWouldRefuse)
{
    namespace fs = std::filesystem;
    // The superuser ignores permission bits, which changes the group-writable case.
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name; // the document's file
        const char* file; // the file it is, or leads to
        mode_t mode;
        bool otherUsers; // the file is nobody's (only the superuser can make that)
        bool asks;
    } cases[] = {
        {"lu.kvr", "lu.kvr", 0444, false, true},
        {"lien-lu.kvr", "cible-lue.kvr", 0444, false, true},
        {"lien.kvr", "cible.kvr", 0644, false, false},
        // the group may write it: not read-only for the superuser, who may
        {"groupe.kvr", "groupe.kvr", 0464, true, !root},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Changing the owner needs the superuser, so that case runs only as root, where its asks
        // value is always false.
        if (c.otherUsers && !root)
            continue;
        WriteDoc(c.file, "x", 1);
        if (c.otherUsers) {
            // Hands the file to a non-root owner and group so that only the group bits apply to
            // other users.
            ASSERT_EQ(::chown(QFile::encodeName(Path(c.file)).constData(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(Path(c.file)).constData(), c.mode), 0);
        // The link's target is relative, so it resolves inside the temporary folder next to the
        // link.
        if (std::string(c.name) != c.file)
            fs::create_symlink(c.file, QFile::encodeName(Path(c.name)).toStdString());
        TestDoc* doc = NewDoc();
        doc->SetPathDirect(Path(c.name));
        doc->m_text = "nouveau";
        FileDialogAnswers answers({std::nullopt});
        // A save in place returns true. When the dialog is shown, its scripted cancel makes the
        // save return false.
        EXPECT_EQ(doc->DoFileSave(), !c.asks);
        EXPECT_EQ(answers.Requests().size(), c.asks ? 1u : 0u);
        CArchive back = CArchive::FromFile(QFile::encodeName(Path(c.file)).toStdString());
        std::string text;
        back >> text;
        // A refused save leaves the target's old contents in place.
        EXPECT_EQ(text, c.asks ? "x" : "nouveau");
        // Saving through a link writes the target and keeps the link a link.
        EXPECT_EQ(fs::is_symlink(QFile::encodeName(Path(c.name)).toStdString()), std::string(c.name) != c.file);
        doc->OnCloseDocument();
        ::chmod(QFile::encodeName(Path(c.file)).constData(), 0644);
    }
}

TEST_F(MdiTest, AFailedSaveKeepsTheDocumentAsItWas)
{
    TestDoc* doc = NewDoc();
    doc->SetModifiedFlag();
    // A folder occupies the exact path the save would produce from the dialog's answer.
    ASSERT_TRUE(QDir().mkpath("dossier.kvr"));   // a folder where the file would go
    MessageRecorder rec;
    FileDialogAnswers answers({"dossier"});
    // The existing name triggers an overwrite question, answered yes so the write itself is what
    // fails.
    rec.SetAnswer(IDYES); // the overwrite question
    EXPECT_FALSE(doc->DoFileSave());
    // On failure the document keeps its modified flag and gets no path, and the recent list stays
    // empty.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_TRUE(m_recent.Files().isEmpty());
    ASSERT_GE(rec.Count(), 1);
    // The message names the path with native separators and gives the cause.
    EXPECT_EQ(rec.Last(), "Impossible d'enregistrer le document " + QDir::toNativeSeparators(Path("dossier.kvr")) +
                              ".\nCe nom ne désigne pas un fichier (un dossier porte-t-il ce nom ?).");
}

TEST_F(MdiTest, SaveModifiedAsksTheQuestionAndFollowsTheAnswer)
{
    struct Case {
        bool modified;
        int answer;
        std::optional<QString> file;   // the save dialog's answer, after Yes
        bool result;
        bool asked;
        bool saved;
    };
    // An unmodified document returns true without asking. No returns true without saving, and
    // Cancel returns false. Yes saves through the dialog, and if the dialog is then cancelled, the
    // result is false.
    const std::vector<Case> cases = {
        {false, IDCANCEL, std::nullopt, true, false, false},
        {true, IDNO, std::nullopt, true, true, false},
        {true, IDCANCEL, std::nullopt, false, true, false},
        {true, IDYES, QString("oui"), true, true, true},
        {true, IDYES, std::nullopt, false, true, false},   // Yes, then the file dialog cancelled
    };
    for (const Case& c : cases) {
        // Each case starts with no saved file, so the existence check reflects only that case.
        QFile::remove(Path("oui.kvr"));
        TestDoc* doc = NewDoc();
        doc->SetModifiedFlag(c.modified);
        const QString title = doc->GetTitle();
        // The recorder answers every question with the case's answer.
        MessageRecorder rec(c.answer);
        FileDialogAnswers answers({c.file});
        EXPECT_EQ(doc->SaveModified(), c.result);
        EXPECT_EQ(rec.Count(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(rec.Last(), QString("Enregistrer les modifications apportées à ") + title + " ?");
            EXPECT_EQ(rec.Types()[0], MB_YESNOCANCEL | MB_ICONQUESTION);
        }
        EXPECT_EQ(QFile::exists(Path("oui.kvr")), c.saved);
        doc->OnCloseDocument();
    }
    // A document with a path is named by its full path.
    WriteDoc("nomme.kvr", "n", 1);
    // A document opened from a file has a path, and the question then names it by its native full
    // path.
    TestDoc* named = static_cast<TestDoc*>(m_mgr.OpenDocumentFile(Path("nomme.kvr")));
    ASSERT_NE(named, nullptr);
    named->SetModifiedFlag();
    MessageRecorder rec(IDNO);
    EXPECT_TRUE(named->SaveModified());
    EXPECT_EQ(rec.Last(), CDocument::SaveChangesQuestion(QDir::toNativeSeparators(Path("nomme.kvr"))));
}

TEST_F(MdiTest, OpeningReadsTheFileAndActivatesADocumentAlreadyOpen)
{
    WriteDoc("a.kvr", "alpha", 41);
    WriteDoc("b.kvr", "beta", 42);
    auto* a = static_cast<TestDoc*>(m_mgr.OpenDocumentFile(Path("a.kvr")));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_text, "alpha");
    EXPECT_EQ(a->m_number, 41);
    EXPECT_FALSE(a->IsModified());
    EXPECT_EQ(a->GetTitle(), "a");
    // A relative name is resolved against the current folder, which SetUp set to the temporary
    // folder.
    auto* b = static_cast<TestDoc*>(m_mgr.OpenDocumentFile("b.kvr"));   // relative to the current folder
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetPathName(), Path("b.kvr"));
    EXPECT_EQ(ActiveView()->GetDocument(), b);
    // "./a.kvr" resolves to the open document. It is activated rather than read again, so the
    // count stays two.
    EXPECT_EQ(m_mgr.OpenDocumentFile(Path("./a.kvr")), a);
    EXPECT_EQ(m_mgr.GetDocuments().size(), 2u);
    EXPECT_EQ(ActiveView()->GetDocument(), a);
    // Most recent first: b was opened after a. Reactivating a, which was already open, did not
    // move it.
    EXPECT_EQ(m_recent.Files(), QStringList({Path("b.kvr"), Path("a.kvr")}));

    // The open command goes through the dialog, and an answer naming an open file activates it.
    FileDialogAnswers answers({"b.kvr"});
    m_frame->OnCommand(ID_FILE_OPEN);
    ASSERT_EQ(answers.Requests().size(), 1u);
    EXPECT_TRUE(answers.Requests()[0].open);
    EXPECT_EQ(answers.Requests()[0].filters[0].patterns, QStringList({"*.kvr"}));
    EXPECT_EQ(ActiveView()->GetDocument(), b);
}

TEST_F(MdiTest, AFileThatCannotBeReadOpensNothing)
{
    // Three contents that the document cannot load: an empty file and two short byte strings.
    const std::vector<QByteArray> contents = {QByteArray(), QByteArray("\x05" "ab", 3), QByteArray("\xff\xff\xff", 3)};
    for (const QByteArray& bytes : contents) {
        QFile f(Path("abime.kvr"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        MessageRecorder rec;
        EXPECT_EQ(m_mgr.OpenDocumentFile(Path("abime.kvr")), nullptr);
        FlushDeletes();
        // One message per failure, two lines: the document's path, then a French cause.
        ASSERT_EQ(rec.Count(), 1);
        // The class library's words, then the cause in French: no byte counts.
        const QStringList lines = rec.Last().split('\n');
        ASSERT_EQ(lines.size(), 2) << rec.Last().toStdString();
        EXPECT_EQ(lines[0], "Impossible d'ouvrir le document " + QDir::toNativeSeparators(Path("abime.kvr")) + ".");
        EXPECT_TRUE(lines[1].startsWith("Le fichier ")) << lines[1].toStdString();
        EXPECT_FALSE(lines[1].contains("byte")) << lines[1].toStdString();
        // A failed open leaves no document, no window and no recent entry.
        EXPECT_TRUE(m_mgr.GetDocuments().empty());
        EXPECT_TRUE(m_frame->GetMDIClient()->subWindowList().isEmpty());
        EXPECT_TRUE(m_recent.Files().isEmpty());
    }
    MessageRecorder rec;
    // A missing file gives a single message with its own cause line.
    EXPECT_EQ(m_mgr.OpenDocumentFile(Path("absent.kvr")), nullptr);
    EXPECT_EQ(rec.Texts(), QStringList{"Impossible d'ouvrir le document " +
                                       QDir::toNativeSeparators(Path("absent.kvr")) + ".\nLe fichier est introuvable."});
}

TEST_F(MdiTest, UpdateAllViewsReachesEveryViewButTheSender)
{
    TestDoc* doc = NewDoc();
    // Opens a second window, and so a second view, on the active document.
    CMDIChildWnd* second = m_frame->OnWindowNew();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(doc->GetViews().size(), 2u);
    auto* first = static_cast<TestView*>(doc->GetViews()[0]);
    auto* other = static_cast<TestView*>(doc->GetViews()[1]);
    const int before = first->m_nUpdates;
    // The sender is skipped, so only the first view is updated, and it receives the hint.
    doc->UpdateAllViews(other, 5);
    EXPECT_EQ(first->m_nUpdates, before + 1);
    EXPECT_EQ(first->m_lastHint, 5);
    const int otherBefore = other->m_nUpdates;
    // A null sender reaches every view.
    doc->UpdateAllViews(nullptr, 6);
    EXPECT_EQ(other->m_nUpdates, otherBefore + 1);
    EXPECT_EQ(first->m_lastHint, 6);
}

TEST_F(MdiTest, ASecondWindowSharesTheDocumentAndOnlyTheLastWindowAsks)
{
    // With no active document there is nothing to show in a new window.
    EXPECT_EQ(m_frame->OnWindowNew(), nullptr);   // no document
    TestDoc* doc = NewDoc();
    CMDIChildWnd* firstWnd = m_frame->MDIGetActive();
    CMDIChildWnd* secondWnd = m_frame->OnWindowNew();
    ASSERT_NE(secondWnd, nullptr);
    EXPECT_EQ(static_cast<TestView*>(secondWnd->GetView())->m_nInitial, 1);
    EXPECT_EQ(secondWnd->GetView()->GetDocument(), doc);
    // While two windows share a document, their titles carry ":1" and ":2".
    EXPECT_EQ(firstWnd->windowTitle(), "Mesures 1:1");
    EXPECT_EQ(secondWnd->windowTitle(), "Mesures 1:2");
    EXPECT_EQ(m_frame->GetActiveView(), secondWnd->GetView());

    doc->SetModifiedFlag();
    MessageRecorder rec(IDCANCEL);
    // Closing a window that is not the document's last asks nothing, even though the document is
    // modified.
    EXPECT_TRUE(secondWnd->close());
    FlushDeletes();
    EXPECT_EQ(rec.Count(), 0);
    ASSERT_EQ(doc->GetViews().size(), 1u);
    // With one window left, the suffix goes away.
    EXPECT_EQ(firstWnd->windowTitle(), "Mesures 1");

    // The last window asks. Cancel keeps both the window and the document.
    EXPECT_FALSE(firstWnd->close());   // Cancel: the document stays
    EXPECT_EQ(rec.Count(), 1);
    EXPECT_EQ(m_mgr.GetDocuments().size(), 1u);
    rec.SetAnswer(IDNO);
    EXPECT_TRUE(firstWnd->close());
    FlushDeletes();
    EXPECT_TRUE(m_mgr.GetDocuments().empty());
}

TEST_F(MdiTest, TilingStacksTheWindowsAcrossTheWholeWidth)
{
    NewDoc();
    NewDoc();
    NewDoc();
    EXPECT_TRUE(m_frame->OnCommand(ID_WINDOW_TILE_HORZ));
    // Positions are measured against the MDI area's viewport.
    const QRect area = m_frame->GetMDIClient()->viewport()->rect();
    std::vector<CMDIChildWnd*> children = m_frame->GetChildren();
    ASSERT_EQ(children.size(), 3u);
    // Sorted top to bottom so each window can be checked against the running top edge.
    std::sort(children.begin(), children.end(), [](auto* l, auto* r) { return l->y() < r->y(); });
    int top = 0;
    for (CMDIChildWnd* c : children) {
        EXPECT_EQ(c->x(), 0);
        EXPECT_EQ(c->y(), top);
        EXPECT_EQ(c->width(), area.width());
        top += c->height();
    }
    // The windows lie flush with no gaps, and their heights add up to the whole viewport height.
    EXPECT_EQ(top, area.height());
}

TEST_F(MdiTest, CommandsGoToTheFirstTargetOnTheRoute)
{
    TestDoc* doc = NewDoc();
    TestView* view = ActiveView();
    QStringList calls;
    struct Route {
        CCmdTarget* target;
        QString name;
    };
    // Route order: view, document, frame, application.
    const std::vector<Route> route = {{view, "view"}, {doc, "doc"}, {m_frame, "frame"}, {&m_app, "app"}};
    // Every target maps the same command; the first one takes it, then the next when it leaves.
    for (const Route& r : route)
        r.target->MapCommand(kAppCmd, [&calls, name = r.name] { calls << name; });
    for (const Route& r : route) {
        EXPECT_TRUE(m_frame->OnCommand(kAppCmd));
        // Removes the handler of the target that just took the command, so the next target takes
        // it on the next pass.
        r.target->MapCommand(kAppCmd, nullptr);
    }
    EXPECT_EQ(calls, QStringList({"view", "doc", "frame", "app"}));
    // With no handler anywhere, OnCommand reports false.
    EXPECT_FALSE(m_frame->OnCommand(kAppCmd));   // nobody left
    CCmdUI ui;
    // An id with no handler has no update either.
    EXPECT_FALSE(m_frame->UpdateCommand(kNobody, ui));
}

TEST_F(MdiTest, MenuItemsAreGreyedWithoutHandlerAndFollowTheirUpdate)
{
    NewDoc();
    bool enabled = false;
    bool toggled = false;
    ActiveView()->MapCommand(kViewCmd, [] {});
    ActiveView()->GetDocument()->MapCommand(kDocCmd, [] {});
    ActiveView()->GetDocument()->MapUpdate(kDocCmd, [&](CCmdUI& ui) { ui.Enable(enabled); });
    m_frame->MapCommand(kFrameCmd, [] {});
    m_frame->MapUpdate(kFrameCmd, [&](CCmdUI& ui) { ui.SetCheck(toggled); });
    // Menu states are applied only on a refresh.
    m_frame->RefreshMenus();
    struct Case {
        int id;
        bool enabled;
        bool checked;
    };
    // Items with no handler on the route are greyed. kDocCmd has a handler but its update disables
    // it. Save and New Window are enabled without mappings made here.
    for (const Case& c : std::vector<Case>{{kViewCmd, true, false}, {kDocCmd, false, false}, {kFrameCmd, true, false},
                                           {kNobody, false, false}, {kAppCmd, false, false}, {ID_FILE_SAVE, true, false},
                                           {ID_WINDOW_NEW, true, false}}) {
        ASSERT_NE(m_frame->GetMenuItem(c.id), nullptr) << c.id;
        EXPECT_EQ(m_frame->GetMenuItem(c.id)->isEnabled(), c.enabled) << c.id;
        EXPECT_EQ(m_frame->GetMenuItem(c.id)->isChecked(), c.checked) << c.id;
    }
    enabled = true;
    toggled = true;
    // The handlers are read again, so the new values show up on this refresh.
    m_frame->RefreshMenus();
    EXPECT_TRUE(m_frame->GetMenuItem(kDocCmd)->isEnabled());
    EXPECT_TRUE(m_frame->IsMenuItemChecked(kFrameCmd));
    // A disabled command does not run, from a key or otherwise.
    int runs = 0;
    m_frame->MapCommand(kToggle, [&] { ++runs; });
    m_frame->MapUpdate(kToggle, [](CCmdUI& ui) { ui.Enable(false); });
    // A disabled command is refused at OnCommand and its handler never runs.
    EXPECT_FALSE(m_frame->OnCommand(kToggle));
    EXPECT_EQ(runs, 0);
}

TEST_F(MdiTest, CheckMarksBelongToTheMenuBarThatWasCurrent)
{
    // Each menu bar keeps its own check marks. The mark set here survives the document's life and
    // shows again once the default bar returns.
    m_frame->CheckMenuItem(kToggle, true);   // no document: the first bar
    EXPECT_TRUE(m_frame->IsMenuItemChecked(kToggle));
    TestDoc* doc = NewDoc();
    EXPECT_FALSE(m_frame->IsMenuItemChecked(kToggle));   // the document's bar has its own
    m_frame->CheckMenuItem(kToggle, true);
    m_frame->CheckMenuItem(kToggle, false);
    doc->OnCloseDocument();
    FlushDeletes();
    EXPECT_TRUE(m_frame->IsMenuItemChecked(kToggle));
    NewDoc();
    // A new document gets a fresh bar without the earlier check.
    EXPECT_FALSE(m_frame->IsMenuItemChecked(kToggle));
}

TEST_F(MdiTest, AcceleratorsComeFromTheirTable)
{
    int runs = 0;
    m_frame->MapCommand(kFrameCmd, [&] { ++runs; });
    // Each entry becomes a QShortcut child of the frame. Return and Enter are separate keys, both
    // mapped to the same command.
    m_frame->LoadAccelTable({{QKeySequence("Ctrl+N"), ID_FILE_NEW}, {QKeySequence("Z"), kFrameCmd},
                             {QKeySequence(Qt::Key_Return), kFrameCmd}, {QKeySequence(Qt::Key_Enter), kFrameCmd}});
    const QList<QShortcut*> keys = m_frame->findChildren<QShortcut*>();
    QStringList bound;
    for (QShortcut* s : keys) {
        bound << s->key().toString();
        if (s->key() == QKeySequence("Z"))
            emit s->activated();
    }
    std::sort(bound.begin(), bound.end());
    EXPECT_EQ(bound, QStringList({"Ctrl+N", "Enter", "Return", "Z"}));
    EXPECT_EQ(runs, 1);
    // The menus carry the accelerator text but no key of their own.
    QAction* item = m_frame->GetMenuItem(ID_FILE_NEW);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "&Nouvelles mesures\tCtrl+N");
    // The accelerator shows as text only; the action carries no shortcut.
    EXPECT_TRUE(item->shortcut().isEmpty());
    m_frame->LoadAccelTable({{QKeySequence("F2"), kFrameCmd}});
    // Loading a table replaces the previous shortcuts.
    EXPECT_EQ(m_frame->findChildren<QShortcut*>().size(), 1);
}

TEST_F(MdiTest, TheRecentFileMenuListsOpensAndDropsMissingFiles)
{
    // The default bar's File menu, taken while no document is open.
    QMenu* fileMenu = m_frame->menuBar()->actions().front()->menu();
    auto entries = [&] {
        m_frame->RefreshMenus();
        QStringList texts;
        for (QAction* a : fileMenu->actions())
            if (a->isVisible() && !a->isSeparator())
                texts << a->text() + (a->isEnabled() ? "" : " (grisé)");
        return texts;
    };
    // With an empty list, the recent-file placeholder is greyed.
    EXPECT_EQ(entries(), QStringList({"&Nouvelles mesures\tCtrl+N", "&Ouvrir\tCtrl+O", "Fichier récent (grisé)", "&Quitter"}));

    WriteDoc("un.kvr", "un", 1);
    WriteDoc("deux & co.kvr", "deux", 2);
    m_recent.Add(Path("un.kvr"));
    m_recent.Add(Path("deux & co.kvr"));
    m_recent.Add(Path("parti.kvr"));
    // Numbered most recent first. An ampersand in a path is doubled so it shows as text.
    EXPECT_EQ(entries(), QStringList({"&Nouvelles mesures\tCtrl+N", "&Ouvrir\tCtrl+O", "&1 " + Path("parti.kvr"),
                                      "&2 " + Path("deux && co.kvr"), "&3 " + Path("un.kvr"), "&Quitter"}));
    {
        MessageRecorder rec;
        // Choosing a missing file reports it, removes it from the list and opens nothing.
        EXPECT_TRUE(m_frame->OnCommand(ID_FILE_MRU_FILE1));   // parti.kvr is not there
        EXPECT_EQ(rec.Texts(), QStringList({CDocManager::MissingRecentFileMessage(Path("parti.kvr"))}));
        EXPECT_TRUE(rec.Last().contains(QDir::toNativeSeparators(Path("parti.kvr"))));
    }
    EXPECT_EQ(m_recent.Files(), QStringList({Path("deux & co.kvr"), Path("un.kvr")}));
    EXPECT_TRUE(m_mgr.GetDocuments().empty());

    // After the removal the list holds two files with un.kvr second, so the second recent entry
    // opens it and moves it to the front.
    EXPECT_TRUE(m_frame->OnCommand(ID_FILE_MRU_FILE1 + 1));
    ASSERT_EQ(m_mgr.GetDocuments().size(), 1u);
    EXPECT_EQ(static_cast<TestDoc*>(m_mgr.GetDocuments()[0])->m_text, "un");
    EXPECT_EQ(m_recent.Files(), QStringList({Path("un.kvr"), Path("deux & co.kvr")}));
    // The document's bar shows the same list; entries past its end do nothing.
    QMenu* docFileMenu = m_frame->menuBar()->actions().front()->menu();
    m_frame->RefreshMenus();
    QStringList docEntries;
    for (QAction* a : docFileMenu->actions())
        if (a->text().startsWith("&1") || a->text().startsWith("&2"))
            docEntries << a->text();
    EXPECT_EQ(docEntries, QStringList({"&1 " + Path("un.kvr"), "&2 " + Path("deux && co.kvr")}));
    // An entry number past the list's end is not handled.
    EXPECT_FALSE(m_frame->OnCommand(ID_FILE_MRU_FILE1 + 5));
}

TEST_F(MdiTest, ClosingTheMainFrameAsksEachModifiedDocument)
{
    TestDoc* a = NewDoc();
    NewDoc();
    a->SetModifiedFlag();
    {
        MessageRecorder rec(IDCANCEL);
        // Only the modified document asks. Cancel stops the close and keeps both documents.
        EXPECT_FALSE(m_frame->close());
        EXPECT_EQ(rec.Count(), 1);
        EXPECT_EQ(m_mgr.GetDocuments().size(), 2u);
    }
    MessageRecorder rec(IDNO);
    // No closes the frame and every document.
    EXPECT_TRUE(m_frame->close());
    FlushDeletes();
    EXPECT_EQ(rec.Count(), 1);
    EXPECT_TRUE(m_mgr.GetDocuments().empty());
}

TEST_F(MdiTest, TheFrameMayGoBeforeItsDocuments)
{
    TestDoc* a = NewDoc();
    m_frame->OnWindowNew();
    NewDoc();
    // Nulling the pointer makes TearDown's delete a no-op.
    delete m_frame;
    m_frame = nullptr;
    FlushDeletes();
    // The frame's destruction takes the views with it, but the documents survive.
    EXPECT_TRUE(a->GetViews().empty());
    m_mgr.SetMainFrame(nullptr);
    // With no main frame, no document is created, and the count stays two.
    EXPECT_EQ(m_mgr.OnFileNew(), nullptr);   // no frame to show a new one in
    EXPECT_EQ(m_mgr.GetDocuments().size(), 2u);
}

// ---- single document

namespace {

class SdiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        // The frame factory counts frames so tests can check that only one is ever made.
        m_tmpl = static_cast<CSingleDocTemplate*>(m_mgr.AddDocTemplate(std::make_unique<CSingleDocTemplate>(
            kSdiString, [] { return new TestDoc; }, [this] { ++m_nFrames; return new CFrameWnd; },
            [] { return new TestView; })));
        m_mgr.SetRecentFileList(&m_recent);
    }
    void TearDown() override
    {
        m_mgr.CloseAllDocuments();
        // The single frame belongs to the template; it is deleted here after the documents are
        // closed.
        delete m_tmpl->GetFrame();
        FlushDeletes();
        QDir::setCurrent(m_previous);
    }
    QString Path(const QString& name) const { return QDir(m_dir.path()).absoluteFilePath(name); }
    void WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QTemporaryDir m_dir;
    QString m_previous;
    CDocManager m_mgr;
    CSingleDocTemplate* m_tmpl = nullptr;
    // Keeps up to 4 files.
    CRecentFileList m_recent{4};
    int m_nFrames = 0;
};

} // namespace

TEST_F(SdiTest, TheOneDocumentIsReusedInTheOneFrame)
{
    // The first new document creates the frame, which also becomes the manager's main frame.
    auto* doc = static_cast<TestDoc*>(m_mgr.OnFileNew());
    ASSERT_NE(doc, nullptr);
    CFrameWnd* frame = m_tmpl->GetFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(m_mgr.GetMainFrame(), frame);
    EXPECT_EQ(frame->windowTitle(), "Kalpen");
    EXPECT_EQ(doc->GetTitle(), "Sans titre");
    auto* view = static_cast<TestView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(view->m_nInitial, 1);

    doc->m_text = "garde";
    doc->SetModifiedFlag();
    {
        MessageRecorder rec(IDCANCEL);
        // Cancelling the save question aborts the new document, leaving contents and view
        // untouched.
        EXPECT_EQ(m_mgr.OnFileNew(), nullptr);   // the save question cancelled: nothing changes
        EXPECT_EQ(doc->m_text, "garde");
        EXPECT_EQ(view->m_nInitial, 1);
    }
    MessageRecorder rec(IDNO);
    // Answering No reuses the same document and view: the contents are cleared, the initial update
    // runs again, and no second frame appears.
    EXPECT_EQ(m_mgr.OnFileNew(), doc);
    EXPECT_TRUE(doc->m_text.empty());
    EXPECT_EQ(view->m_nInitial, 2);
    EXPECT_EQ(m_nFrames, 1);
    EXPECT_EQ(frame->windowTitle(), "Kalpen");

    CArchive ar;
    ar << std::string("lu") << int32_t(3);
    ar.SaveToFile(QFile::encodeName(Path("s.sce")).toStdString());
    // Opening a file also reuses the document and adds the file to the recent list.
    EXPECT_EQ(m_mgr.OpenDocumentFile(Path("s.sce")), doc);
    EXPECT_EQ(doc->m_text, "lu");
    EXPECT_EQ(frame->windowTitle(), "Kalpen");
    EXPECT_EQ(view->m_nInitial, 3);
    EXPECT_EQ(m_recent.Files(), QStringList({Path("s.sce")}));
}

TEST_F(SdiTest, AFailedReadLeavesANewDocumentBoundToNoFile)
{
    CArchive ar;
    ar << std::string("bon") << int32_t(1);
    ar.SaveToFile(QFile::encodeName(Path("bon.sce")).toStdString());
    auto* doc = static_cast<TestDoc*>(m_mgr.OpenDocumentFile(Path("bon.sce")));
    ASSERT_NE(doc, nullptr);
    // Content the document cannot load, written over nothing the document holds.
    WriteFile("abime.sce", QByteArray("\x09" "abc", 4));
    MessageRecorder rec;
    EXPECT_EQ(m_mgr.OpenDocumentFile(Path("abime.sce")), nullptr);
    EXPECT_EQ(rec.Count(), 1);
    // Saving now cannot write the partial contents over bon.sce.
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_EQ(doc->GetTitle(), "Sans titre");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->m_text.empty());
    // The failed file is not added to the recent list.
    EXPECT_EQ(m_recent.Files(), QStringList({Path("bon.sce")}));
}

TEST_F(SdiTest, AFirstDocumentThatFailsLeavesNoFrame)
{
    WriteFile("abime.sce", QByteArray("\x09", 1));
    MessageRecorder rec;
    // When the very first document fails to load, no frame is kept and there is no main frame.
    EXPECT_EQ(m_mgr.OpenDocumentFile(Path("abime.sce")), nullptr);
    EXPECT_EQ(m_tmpl->GetFrame(), nullptr);
    EXPECT_EQ(m_mgr.GetMainFrame(), nullptr);
    EXPECT_TRUE(m_mgr.GetDocuments().empty());
}
