// The editor's shell: its menus and keys, and its start with and without a
// command line.

#include "tests/editor/KalpenTestApp.h"
#include "tests/support/MessageRecorder.h"

#include "platform/settings/Profile.h"
#include "platform/ui/CmdTarget.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// A menu as the user sees it: its title, then its items ("-" a separator).
struct MenuSpec {
    // The title as the menu bar shows it, with the "&" that marks its access key kept, so it is
    // compared to QMenu::title() unchanged.
    QString title;
    // The item texts in menu order, each with any shortcut after a tab, exactly as QAction::text()
    // returns them, and "-" for each separator.
    QStringList items;
};

// Builds the menu's actions in order, with a separator as "-" and any other action by its full
// text, shortcut part included, so that the list compares whole with MenuSpec::items.
QStringList MenuTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

// Reads a dialog control's text whether the control is a one-line QLineEdit or a multi-line
// QPlainTextEdit; a missing ID or any other widget records a non-fatal failure and gives an empty
// string, so the test goes on.
QString EditText(CDialog& dlg, int nID)
{
    QWidget* w = dlg.GetDlgItem(nID);
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->toPlainText();
    ADD_FAILURE() << "no edit " << nID;
    return {};
}

// Gives false for a missing control or one that is not a checkbox as well as for an unchecked one,
// so a false result does not by itself prove the box exists.
bool Checked(CDialog& dlg, int nID)
{
    auto* b = qobject_cast<QCheckBox*>(dlg.GetDlgItem(nID));
    return b && b->isChecked();
}

// The twelve kinds the start test expects empty; the quoted-path test checks 1, 2 and 5 by content
// and the other nine as empty, which is the same twelve.
const int kListKinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14};

} // namespace

TEST_F(KalpenWindowTest, MenusAndKeysAreTheEditorsOwn)
{
    Start();
    CMainFrame* frame = Frame();
    ASSERT_NE(frame, nullptr);

    const std::vector<MenuSpec> expected = {
        {"&Fichier",
         {"&Nouveau\tCtrl+N", "&Ouvrir...\tCtrl+O", "&Enregistrer\tCtrl+S", "En&registrer sous...", "-",
          "Fichier récent", "-", "&Quitter"}},
        {"&Prédéfinis", {"&Distance", "&Angle", "&Index", "C&ercles", "&Cupule"}},
        {"&Edition", {"&Annuler\tCtrl+Z", "-", "&Couper\tCtrl+X", "Co&pier\tCtrl+C", "C&oller\tCtrl+V"}},
        {"&?", {"&Aide", "A&uteur"}},
    };
    const QList<QAction*> bar = frame->menuBar()->actions();
    // Asserting the count first keeps the loop below from indexing past the end of the bar's
    // actions.
    ASSERT_EQ(bar.size(), qsizetype(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        // Asserted before either use, since both lines after it dereference menu().
        ASSERT_NE(bar[qsizetype(i)]->menu(), nullptr);
        EXPECT_EQ(bar[qsizetype(i)]->menu()->title(), expected[i].title);
        // The streamed title names the failing menu when only the item lists differ.
        EXPECT_EQ(MenuTexts(bar[qsizetype(i)]->menu()), expected[i].items) << expected[i].title.toStdString();
    }

    // Each item's command, and whether it can be chosen now: the built-in
    // scenarios and the editing commands are greyed, so is the empty recent list.
    struct Item {
        int id;
        const char* text;
        bool enabled;
    };
    const Item items[] = {
        {57600, "&Nouveau\tCtrl+N", true},   {57601, "&Ouvrir...\tCtrl+O", true},
        {57603, "&Enregistrer\tCtrl+S", true}, {57604, "En&registrer sous...", true},
        {57616, "Fichier récent", false},     {57665, "&Quitter", true},
        {32771, "&Distance", true},           {32772, "&Angle", true},
        {32773, "&Index", true},              {32774, "C&ercles", true},
        {32775, "&Cupule", true},             {57643, "&Annuler\tCtrl+Z", false},
        {57635, "&Couper\tCtrl+X", false},    {57634, "Co&pier\tCtrl+C", false},
        {57637, "C&oller\tCtrl+V", false},    {32778, "&Aide", true},
        {57664, "A&uteur", true},
    };
    // Enabled states are read only after the frame has refreshed its menus, so they reflect the
    // state just after start.
    frame->RefreshMenus();
    for (const Item& item : items) {
        // Items are found by command ID, not by position, so a null result is reported with that
        // ID.
        QAction* a = frame->GetMenuItem(item.id);
        ASSERT_NE(a, nullptr) << item.id;
        EXPECT_EQ(a->text(), QString::fromUtf8(item.text)) << item.id;
        EXPECT_EQ(a->isEnabled(), item.enabled) << item.id;
    }

    // The expected accelerator table in its order; undo, cut, copy and paste each have two keys,
    // e.g. both Ctrl+Z and Alt+Backspace give 57643, while F6 and Shift+F6 give IDs that no menu
    // item carries.
    const std::vector<std::pair<QKeySequence, int>> keys = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), 57600},         {QKeySequence(Qt::CTRL | Qt::Key_O), 57601},
        {QKeySequence(Qt::CTRL | Qt::Key_S), 57603},         {QKeySequence(Qt::CTRL | Qt::Key_Z), 57643},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), 57643},  {QKeySequence(Qt::CTRL | Qt::Key_X), 57635},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), 57635},   {QKeySequence(Qt::CTRL | Qt::Key_C), 57634},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), 57634},    {QKeySequence(Qt::CTRL | Qt::Key_V), 57637},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), 57637},   {QKeySequence(Qt::Key_F6), 57680},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), 57681},
    };
    // Collected as (keys, id) pairs so that the comparison covers order and duplicate IDs, not
    // just membership.
    std::vector<std::pair<QKeySequence, int>> table;
    for (const Accelerator& acc : frame->GetAccelTable())
        table.emplace_back(acc.keys, acc.id);
    EXPECT_EQ(table, keys);
    // The pane keys lead nowhere with a single view.
    EXPECT_FALSE(frame->OnCommand(57680));
}

TEST_F(KalpenWindowTest, StartWithoutCommandLineShowsAnEmptyScenario)
{
    CKalpenDoc* doc = Start();
    ASSERT_NE(doc, nullptr);
    // With no file, the document holds a scenario named "Aucun" whose text is a single blank.
    EXPECT_EQ(doc->m_scenario.m_strName, "Aucun");
    EXPECT_EQ(doc->m_scenario.m_strText, " ");
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Frame()->windowTitle(), "Kalpen");
    EXPECT_TRUE(Frame()->isVisible());
    // windowState() is a set of flags, so only the maximised bit is tested.
    EXPECT_TRUE(Frame()->windowState() & Qt::WindowMaximized);
    // Its message boxes carry its title, and its windows its icon.
    EXPECT_EQ(MessageBoxTitle(), "Kalpen");
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // Comparing cache keys checks that each window carries the application's own icon, not merely
    // some icon.
    for (QWidget* w : {static_cast<QWidget*>(Frame()), static_cast<QWidget*>(doc->m_scenarioDlg.GetWindow()),
                       static_cast<QWidget*>(doc->m_referencesDlg.GetWindow())})
        EXPECT_EQ(w->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());

    CScenarioDlg& scenario = doc->m_scenarioDlg;
    ASSERT_TRUE(scenario.IsWindowCreated());
    EXPECT_EQ(EditText(scenario, 1000), "Aucun");
    EXPECT_EQ(EditText(scenario, 1001), " ");
    // The quoted-path test shows 1030 as the selected measure's number and 1024 as the count of
    // measures; with no measure both are "0", and 1025 and 1026 hold ".".
    EXPECT_EQ(EditText(scenario, 1030), "0");
    EXPECT_EQ(EditText(scenario, 1024), "0");
    EXPECT_EQ(EditText(scenario, 1025), ".");
    EXPECT_EQ(EditText(scenario, 1026), ".");
    EXPECT_FALSE(Checked(scenario, 1050));
    EXPECT_EQ(scenario.MeasureCombo()->count(), 0);

    CReferencesDlg& references = doc->m_referencesDlg;
    ASSERT_TRUE(references.IsWindowCreated());
    // Every list of the references panel starts empty.
    for (int kind : kListKinds)
        EXPECT_TRUE(Entries(kind).isEmpty()) << kind;
    // With nothing selected, the selection's name shows a blank, its text "." and the selected
    // kind 0.
    EXPECT_EQ(EditText(references, 1012), " ");
    EXPECT_EQ(EditText(references, 1011), ".");
    EXPECT_EQ(doc->GetSelKind(), 0);
}

TEST_F(KalpenWindowTest, StartWithQuotedCommandLineOpensThatScenario)
{
    // A folder with a blank in its name: the whole command line is the path.
    ASSERT_TRUE(QDir(m_files.path()).mkdir("mes scenarios"));
    // The blank in the folder name is what makes the quoting at Start matter.
    const QString path = FilePath("mes scenarios/hanche.sce");
    {
        CScenario s;
        s.m_strName = "HANCHE";
        s.m_strText = "Bassin de face";
        for (int i = 1; i <= 2; ++i) {
            auto p = std::make_unique<CMyPoint>();
            p->m_nId = i;
            p->m_strName = "P" + std::to_string(i);
            // Stored as escaped bytes; the references panel is expected to show it as "premier
            // élément".
            p->m_strText = i == 1 ? "premier \xE9l\xE9ment" : "second";
            s.m_points.AddTail(std::move(p));
        }
        auto axis = std::make_unique<CAxis_2>();
        axis->m_nId = 1;
        axis->m_strName = "AX";
        axis->m_ref1 = {1, 1};
        axis->m_ref2 = {1, 2};
        s.m_axes2.AddTail(std::move(axis));
        auto h = std::make_unique<CParallel>();
        h->m_nId = 1;
        h->m_strName = "HOR";
        h->m_point = {1, 2};
        h->m_line = {10, 0};
        s.m_parallels.AddTail(std::move(h));
        for (const char* name : {"M1", "M2"}) {
            auto m = std::make_unique<CMeasure>();
            // Numbers the measures 1 and 2 from the list's size before each is added.
            m->m_nId = int(s.m_measures.size()) + 1;
            m->m_strName = name;
            m->m_strText = std::string("mesure ") + name;
            s.m_measures.AddTail(std::move(m));
        }
        s.m_scale.m_nId1 = 1;
        s.m_scale.m_nId2 = 2;
        // Written before Start so that the program finds it on its command line.
        WriteScenario(s, path);
    }

    // The whole path in double quotes, as one command line; ScenarioPathOf removes them.
    CKalpenDoc* doc = Start(QLatin1Char('"') + path + QLatin1Char('"'));
    ASSERT_NE(doc, nullptr);
    // The document keeps the absolute form of the path it was given.
    EXPECT_EQ(doc->GetPathName(), QFileInfo(path).absoluteFilePath());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Frame()->windowTitle(), "Kalpen");

    // The panels show what the document holds.
    CScenarioDlg& scenario = doc->m_scenarioDlg;
    EXPECT_EQ(EditText(scenario, 1000), "HANCHE");
    EXPECT_EQ(EditText(scenario, 1001), "Bassin de face");
    EXPECT_EQ(EditText(scenario, 1030), "1");
    EXPECT_EQ(EditText(scenario, 1024), "2");
    EXPECT_EQ(EditText(scenario, 1025), "mesure M1");
    EXPECT_TRUE(Checked(scenario, 1050));
    QComboBox* combo = scenario.MeasureCombo();
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), "M1");
    EXPECT_EQ(combo->itemText(1), "M2");
    // The first measure is the one shown after loading.
    EXPECT_EQ(combo->currentIndex(), 0);

    EXPECT_EQ(Entries(1), QStringList({"P1", "P2"}));
    EXPECT_EQ(Entries(2), QStringList({"AX"}));
    // The parallel "HOR" is listed under kind 5.
    EXPECT_EQ(Entries(5), QStringList({"HOR"}));
    for (int kind : {3, 4, 6, 7, 8, 9, 12, 13, 14})
        EXPECT_TRUE(Entries(kind).isEmpty()) << kind;
    // The first point is selected in the document, not highlighted in its list.
    CReferencesDlg& references = doc->m_referencesDlg;
    EXPECT_EQ(EditText(references, 1012), "P1");
    EXPECT_EQ(EditText(references, 1011), QString::fromUtf8("premier élément"));
    EXPECT_EQ(doc->GetSelKind(), 1);
    EXPECT_EQ(doc->GetSelId(), 1);
    // The document's selection is set while its list row stays unhighlighted.
    EXPECT_TRUE(references.ListOfKind(1)->selectedItems().isEmpty());

    // Choosing the second measure in the list shows it.
    combo->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it itself to act as the user.
    emit combo->activated(1);
    EXPECT_EQ(EditText(scenario, 1030), "2");
    EXPECT_EQ(EditText(scenario, 1025), "mesure M2");
    // Its description is edited in place.
    auto* text = qobject_cast<QPlainTextEdit*>(scenario.GetDlgItem(1025));
    // Moving to the end first makes "!" an append rather than an insertion at the old cursor.
    text->moveCursor(QTextCursor::End);
    text->insertPlainText("!");
    // The edit reaches the document's second measure at once, leaves the first untouched and marks
    // the document modified.
    EXPECT_EQ(doc->m_scenario.m_measures[1]->m_strText, "mesure M2!");
    EXPECT_EQ(doc->m_scenario.m_measures[0]->m_strText, "mesure M1");
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(KalpenWindowTest, StartWithAFileThatCannotBeReadGivesANewScenario)
{
    const QString path = FilePath("abime.sce");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ceci n'est pas un scenario");
    }
    // Created before Start so that the error box shown while opening the file is recorded.
    MessageRecorder messages;
    CKalpenDoc* doc = Start(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(messages.Count(), 1);
    // The message names the file in the platform's native separators.
    EXPECT_TRUE(messages.Last().contains(QDir::toNativeSeparators(path))) << messages.Last().toStdString();
    // A file that cannot be read leaves no path, the empty "Aucun" scenario and a visible window.
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_EQ(doc->m_scenario.m_strName, "Aucun");
    EXPECT_TRUE(Frame()->isVisible());
}

TEST(KalpenCommandLine, TheWholeLineIsThePathWithoutItsQuotes)
{
    // CommandLineOf joins the arguments after the program name with single blanks; the program
    // name alone gives an empty line.
    EXPECT_EQ(CKalpenApp::CommandLineOf({"kalpen", "/a/mes", "scenarios/x.sce"}), "/a/mes scenarios/x.sce");
    EXPECT_EQ(CKalpenApp::CommandLineOf({"kalpen"}), "");
    // ScenarioPathOf trims surrounding blanks and then drops one pair of enclosing quotes, so "
    // \"x.sce\" " gives "x.sce", while a lone quote has no pair and stays.
    const std::pair<const char*, const char*> cases[] = {
        {"\"/a/b c.sce\"", "/a/b c.sce"},
        {"/a/b c.sce", "/a/b c.sce"},
        {"  \"x.sce\" ", "x.sce"},
        {"\"", "\""},
        {"", ""},
    };
    for (const auto& [line, path] : cases)
        EXPECT_EQ(CKalpenApp::ScenarioPathOf(QString::fromUtf8(line)), QString::fromUtf8(path)) << line;
}

TEST_F(KalpenWindowTest, RecentFilesAreFourKeptInTheProgramsProfile)
{
    std::vector<QString> paths;
    for (int i = 0; i < 5; ++i) {
        CScenario s;
        // Absolute paths, since the recent list read back is compared with them as they are.
        paths.push_back(QFileInfo(FilePath(QStringLiteral("s%1.sce").arg(i))).absoluteFilePath());
        WriteScenario(s, paths.back());
    }
    Start(paths[0]);
    for (int i = 1; i < 5; ++i)
        ASSERT_NE(m_app->m_pDocManager->OpenDocumentFile(paths[size_t(i)]), nullptr);
    // Exiting writes the recent list to Kalpen.ini in the test's settings folder.
    m_app->ExitInstance();
    EXPECT_TRUE(QFileInfo::exists(QDir(m_settings.path()).filePath("Kalpen.ini")));

    CKalpenApp again;
    // A fresh application reads the list from the "Kalpen" profile, so only what was written to
    // the file can be found.
    again.m_recentFiles.ReadList(CProfile(QString(), QStringLiteral("Kalpen")));
    ASSERT_EQ(again.m_recentFiles.GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(again.m_recentFiles[i], paths[size_t(4 - i)]);
}

TEST_F(KalpenWindowTest, QuitAsksToSaveAModifiedScenario)
{
    CKalpenDoc* doc = Start();
    doc->SetModifiedFlag(true);
    {
        // Answers the save question with Cancel; the scope ends the answering before the second
        // exit.
        MessageRecorder messages(IDCANCEL);
        Command(ID_APP_EXIT);
        ASSERT_EQ(messages.Count(), 1);
        EXPECT_TRUE(messages.Last().startsWith("Enregistrer")) << messages.Last().toStdString();
    }
    EXPECT_TRUE(Frame()->isVisible());
    // Cancelling keeps both the window and the document.
    ASSERT_EQ(m_app->GetDocument(), doc);

    doc->SetModifiedFlag(false);
    // An unmodified document lets the exit close the window and drop the document with no message
    // box.
    Command(ID_APP_EXIT);   // no question
    EXPECT_FALSE(Frame()->isVisible());
    EXPECT_EQ(m_app->GetDocument(), nullptr);
    EXPECT_EQ(m_app->ExitInstance(), 0);
}
