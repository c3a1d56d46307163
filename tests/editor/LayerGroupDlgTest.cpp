// The layer-group dialog: the .lay files it lists, a group composed, the
// numbers it refuses, a group edited through the program's prompts, and an
// edit made while another group waits for its anchor point.

#include "tests/editor/KalpenTestApp.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"

#include "editor/LayerGroupDlg.h"
#include "engine/Layer.h"
#include "model/Helpers.h"
#include "model/LayerList.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Collects the item texts in row order; a null list gives an empty list, so checks on a
// GroupWindow that is not Complete still compare cleanly.
QStringList Texts(const QListWidget* list)
{
    QStringList texts;
    if (list)
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
    return texts;
}

// Requires exactly one exact match, so a listing with duplicate or missing names fails here; on
// failure the assertion returns from this helper only, before the item is made current.
void SelectText(QListWidget* list, const QString& text)
{
    ASSERT_NE(list, nullptr);
    const auto items = list->findItems(text, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    list->setCurrentItem(items.front());
}

// The controls of a layer-group dialog reached from its window alone (a
// modal one, as the program opens it): the lists and edits in the order the
// template lays them out, the buttons by their texts.
struct GroupWindow {
    // Only direct children are searched, and fields are set only when exactly two lists and three
    // edits are found; otherwise they stay null and Complete() reports false, while the window
    // pointer is kept in both cases.
    explicit GroupWindow(QDialog* w)
    {
        const auto lists = w->findChildren<QListWidget*>(QString(), Qt::FindDirectChildrenOnly);
        const auto edits = w->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        if (lists.size() == 2 && edits.size() == 3) {
            available = lists[0];
            included = lists[1];
            name = edits[0];
            points = edits[1];
            colour = edits[2];
        }
        window = w;
    }
    // Every caller asserts this before touching a control, because a dialog laid out differently
    // leaves the controls null.
    bool Complete() const { return available && included && name && points && colour; }
    // Matches the button text exactly, padding spaces included, and clicks the first match; a
    // missing button adds a non-fatal failure, so the test goes on to its checks.
    void Click(const char* text) const
    {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == QString::fromUtf8(text)) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << text;
    }
    // When SelectText fails, its assertion ends only SelectText, and the add button is still
    // clicked with whatever was selected before.
    void Add(const QString& file) const
    {
        SelectText(available, file);
        Click("Ajouter       >");
    }

    QDialog* window = nullptr;
    QListWidget* available = nullptr;
    QListWidget* included = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* points = nullptr;
    QLineEdit* colour = nullptr;
};

// Layer files of this process in the "Calques" folder beside the program.
// Test programs run side by side and share that folder: every name carries
// this process's id, a listing is read for those names only, and the
// folder, which another program may remove once it is empty, is made again
// before each file.
class CalquesFolder {
public:
    // Files are written under ProgramFolder()/kFolderCalques, not under the current directory.
    CalquesFolder() : m_folder(fs::path(ProgramFolder()) / kFolderCalques) {}
    ~CalquesFolder()
    {
        // Errors are collected in ec and ignored, so a file already gone or a folder that still
        // has entries does not stop the cleanup.
        std::error_code ec;
        fs::current_path(ProgramFolder(), ec);
        // Entries are removed newest first, in the reverse of the order in m_made.
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            fs::remove(*it, ec);
        fs::remove(m_folder, ec);   // only when no other program's files are left in it
    }

    // The process id keeps parallel runs apart: with pid 4321 the prefix is "lg_4321_", and
    // N("notes.txt") gives "lg_4321_notes.txt".
    static QString Prefix() { return QStringLiteral("lg_%1_").arg(::getpid()); }
    static QString N(const char* name) { return Prefix() + QString::fromUtf8(name); }

    // A layer file as layer preparation writes it, with `points` significant points.
    void Layer(const QString& file, int points)
    {
        // Point i is named "P" followed by i and sits at (10*i, 20*i), so with 3 points the last
        // is "P3" at (30, 60).
        CLayer layer;
        layer.m_strName = "Tige";
        layer.m_strSize = "12";
        layer.m_nPoints = points;
        layer.m_dPixelsPerMm = 8.5;
        for (int i = 1; i <= points; ++i) {
            auto p = std::make_unique<CMyPoint>();
            p->m_nId = i;
            p->m_nState = 1;
            p->m_strName = "P" + std::to_string(i);
            p->m_pt = CPoint{10 * i, 20 * i};
            layer.m_points.AddTail(std::move(p));
        }
        const fs::path path = m_folder / file.toStdString();
        // Each attempt makes the folder again before writing, in case another program removed it
        // in between; after 10 failed writes the file is not recorded and a non-fatal failure is
        // added.
        for (int attempt = 0; attempt < 10; ++attempt) {
            std::error_code ec;
            fs::create_directory(m_folder, ec);
            if (layer.WriteToFile(path.string())) {
                m_made.push_back(path);
                return;
            }
        }
        ADD_FAILURE() << "cannot write " << path;
    }
    // Loops until the directory exists or 10 attempts pass; the path is recorded either way, and
    // removing it later ignores any error.
    void Folder(const QString& name)
    {
        const fs::path path = m_folder / name.toStdString();
        std::error_code ec;
        for (int attempt = 0; attempt < 10 && !fs::is_directory(path); ++attempt) {
            fs::create_directory(m_folder, ec);
            fs::create_directory(path, ec);
        }
        m_made.push_back(path);
    }
    void Text(const QString& name)
    {
        const fs::path path = m_folder / name.toStdString();
        for (int attempt = 0; attempt < 10; ++attempt) {
            std::error_code ec;
            fs::create_directory(m_folder, ec);
            // The temporary stream's operator<< returns the stream, which tests false when the
            // file could not be opened or written.
            if (std::ofstream(path) << "not a layer") {
                m_made.push_back(path);
                return;
            }
        }
        ADD_FAILURE() << "cannot write " << path;
    }

    // This process's entries of a list.
    static QStringList Mine(const QListWidget* list) { return Texts(list).filter(QRegularExpression("^" + Prefix())); }

private:
    fs::path m_folder;
    // Paths in the order they were made; the destructor walks it backwards.
    std::vector<fs::path> m_made;
};

// The folder of a new group: three layers, a text file and a folder named
// like a layer.
void FillCalques(CalquesFolder& calques)
{
    // The names are created out of sorted order, so the dialog's own sorting is what puts 12
    // before 14 before 16 in the listing.
    calques.Layer(CalquesFolder::N("Tige_14_3Pts.lay"), 3);
    calques.Layer(CalquesFolder::N("Tige_12_3Pts.lay"), 3);
    calques.Layer(CalquesFolder::N("Tige_16_6Pts.lay"), 6);
    // The text file and the folder with a .lay name are there to check that the dialog leaves them
    // out.
    calques.Text(CalquesFolder::N("notes.txt"));
    calques.Folder(CalquesFolder::N("folder.lay"));
}

// Built once at namespace scope from the same process id, so these equal the names FillCalques
// writes.
const QString kT12 = CalquesFolder::N("Tige_12_3Pts.lay");
const QString kT14 = CalquesFolder::N("Tige_14_3Pts.lay");
const QString kT16 = CalquesFolder::N("Tige_16_6Pts.lay");

} // namespace

TEST(LayerGroupListing, OnlyPlainLayerFilesThatAGroupCanName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // encodeName turns the Qt path into the local 8-bit bytes that std::filesystem expects.
    const fs::path root = QFile::encodeName(dir.path()).toStdString();
    // The names are raw byte strings; the POSIX filesystem accepts any byte except '/' and NUL, so
    // names with a backslash, a colon or invalid UTF-8 can all exist on disk.
    for (const char* name : {"b.lay", "B2.lay", "A.lay", "c.LAY", "a.lay", "\xC3\xA9t\xC3\xA9.lay", "notes.txt",
                             "x.lay.bak", "y.layx", "lay", ".hidden.lay", "back\\slash.lay", "co:lon.lay",
                             "\xE6\x97\xA5\xE6\x9C\xAC.lay", // not in code page 1252
                             "\xFF\xFE.lay"})                // not UTF-8
        std::ofstream(root / name) << "x";
    fs::create_directory(root / "dir.lay");
    // One link points to a regular .lay file and is expected in the listing; the dangling one
    // below is not.
    fs::create_symlink(root / "b.lay", root / "link.lay");
    fs::create_symlink(root / "gone.lay", root / "dead.lay");

    const fs::path before = fs::current_path();
    // ListLayerFiles reads the current directory, so it is switched for the call and restored
    // before the check.
    fs::current_path(root);
    const QStringList listed = ListLayerFiles();
    fs::current_path(before);
    // Letters compare without case (b.lay before B2.lay, c.LAY kept with its upper-case
    // extension), A.lay comes before a.lay, and the accented name is last; every name rejected
    // above is absent.
    EXPECT_EQ(listed, (QStringList{"A.lay", "a.lay", "b.lay", "B2.lay", "c.LAY", "link.lay",
                                   QString::fromUtf8("\xC3\xA9t\xC3\xA9.lay")}));
}

class LayerGroupDialog : public ::testing::Test {
protected:
    // Every test starts with the three layers, the text file and the folder; m_calques removes
    // them when the fixture is destroyed.
    void SetUp() override { FillCalques(m_calques); }
    // The dialog opened on the group as the program opens it, without the
    // modal loop.
    void Open(CLayerGroupDlg& dlg, CLayerList& group, bool bEditing)
    {
        dlg.m_pGroup = &group;
        dlg.m_strGroupName = QString::fromStdString(group.m_strName);
        dlg.m_bEditing = bEditing;
        // A new group always starts at 1 point, while an edit shows the group's own count, as the
        // first test checks with 9 stored.
        dlg.m_nPointsPerLayer = bEditing ? group.m_nPoints : 1;
        // Create builds the window without running a modal loop, so each test drives the controls
        // directly.
        ASSERT_TRUE(dlg.Create(CLayerGroupDlg::IDD, nullptr));
    }
    // qobject_cast gives null when the control is not a QLineEdit.
    static QLineEdit* Edit(CLayerGroupDlg& dlg, int id) { return qobject_cast<QLineEdit*>(dlg.GetDlgItem(id)); }

    CalquesFolder m_calques;
};

TEST_F(LayerGroupDialog, ANewGroupTakesTheFilesInTheOrderShownWithItsPointsAndColour)
{
    CLayerList group;
    group.m_strName = "TIGE";
    group.m_nPoints = 9;   // a new group shows 1 whatever it holds
    CLayerGroupDlg dlg;
    Open(dlg, group, false);
    GroupWindow w(dlg.GetWindow());
    ASSERT_TRUE(w.Complete());
    EXPECT_EQ(dlg.GetWindow()->windowTitle(), "Composition de Calques");
    EXPECT_EQ(w.name->text(), "TIGE");
    EXPECT_TRUE(w.name->isReadOnly());
    EXPECT_EQ(w.points->text(), "1");
    EXPECT_EQ(w.colour->text(), "1");
    EXPECT_EQ(Texts(w.included), QStringList());
    // Sorted, without the text file and the folder.
    EXPECT_EQ(CalquesFolder::Mine(w.available), (QStringList{kT12, kT14, kT16}));

    // The button texts carry padding spaces, and Click matches them exactly.
    w.Click("Ajouter       >");   // nothing selected: nothing added
    EXPECT_EQ(Texts(w.included), QStringList());
    w.Add(kT14);
    w.Add(kT14);                  // never twice
    w.Add(kT12);
    EXPECT_EQ(Texts(w.included), (QStringList{kT14, kT12}));
    // Adding copies a name; the available list keeps every file.
    EXPECT_EQ(CalquesFolder::Mine(w.available), (QStringList{kT12, kT14, kT16}));
    w.points->setText("4");
    w.colour->setText("3");
    // Counts the message boxes shown while it exists, so a refused value would show up as a
    // nonzero count.
    MessageRecorder messages;
    w.Click("Valider");
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_FALSE(dlg.GetWindow()->isVisible());
    EXPECT_EQ(group.m_nFiles, 2);
    // The files are stored in the order of the included list, not in the sorted order of the
    // listing.
    EXPECT_EQ(group.m_files, (std::vector<std::string>{kT14.toStdString(), kT12.toStdString()}));
    EXPECT_EQ(group.m_nPoints, 4);
    EXPECT_EQ(group.m_nColour, 3);
    EXPECT_EQ(group.m_strName, "TIGE");
}

TEST_F(LayerGroupDialog, FilesMoveRemoveAndStaySelectedWithinTheList)
{
    CLayerList group;
    CLayerGroupDlg dlg;
    Open(dlg, group, false);
    GroupWindow w(dlg.GetWindow());
    ASSERT_TRUE(w.Complete());
    for (const QString& f : {kT12, kT14, kT16})
        w.Add(f);

    // Steps run in sequence on the same list, each starting from the order the previous one left;
    // starting from [12, 14, 16], "Plus grand" on row 0 gives [14, 12, 16] with the moved file
    // still selected at row 1.
    struct Step {
        const char* button;
        int selected;          // row selected before the click, -1 none
        QStringList after;
        // A negative value skips the selection checks: -1 where nothing was selected, -2 where the
        // remaining selection is not specified.
        int selectedAfter;
    } steps[] = {
        {"Plus petit    ^", 0, {kT12, kT14, kT16}, 0},   // the first cannot go up
        {"Plus grand  v", 2, {kT12, kT14, kT16}, 2},     // the last cannot go down
        {"Plus grand  v", 0, {kT14, kT12, kT16}, 1},
        {"Plus grand  v", 1, {kT14, kT16, kT12}, 2},
        {"Plus petit    ^", 1, {kT16, kT14, kT12}, 0},
        {"Plus petit    ^", -1, {kT16, kT14, kT12}, -1}, // nothing selected
        {"Supprimer   <", -1, {kT16, kT14, kT12}, -1},
        {"Supprimer   <", 1, {kT16, kT12}, -2},          // -2: any
    };
    for (const Step& s : steps) {
        // With a negative row the Clear flag leaves nothing current or selected; otherwise exactly
        // the chosen row is current and selected.
        w.included->clearSelection();
        w.included->setCurrentRow(s.selected, s.selected < 0 ? QItemSelectionModel::Clear
                                                              : QItemSelectionModel::ClearAndSelect);
        w.Click(s.button);
        EXPECT_EQ(Texts(w.included), s.after) << s.button << " " << s.selected;
        if (s.selectedAfter >= 0) {
            EXPECT_EQ(w.included->currentRow(), s.selectedAfter) << s.button << " " << s.selected;
            // Safe to dereference, since the row check just above expects a current row that is
            // not negative.
            EXPECT_TRUE(w.included->currentItem()->isSelected()) << s.button << " " << s.selected;
        }
    }
    // Removing a file from the group does not touch the available list, which never lost it.
    EXPECT_EQ(CalquesFolder::Mine(w.available), (QStringList{kT12, kT14, kT16}));
    w.Click("Valider");
    // After all the steps the group holds kT16 then kT12, the order the list was left in.
    EXPECT_EQ(group.m_files, (std::vector<std::string>{kT16.toStdString(), kT12.toStdString()}));
    EXPECT_EQ(group.m_nFiles, 2);
}

TEST_F(LayerGroupDialog, PointsAndColourOutOfRangeOrNotANumberKeepItOpen)
{
    struct Case {
        const char* points;
        const char* colour;
        // For a refused case the expected message text; both bounds and text that is not a number
        // are tried for points and for colour.
        const char* message;   // nullptr: accepted
    } cases[] = {
        {"0", "1", "Entrez un entier compris entre 1 et 20."},
        {"21", "1", "Entrez un entier compris entre 1 et 20."},
        {"abc", "1", "Entrez un entier."},
        {"", "1", "Entrez un entier."},
        {"5", "0", "Entrez un entier compris entre 1 et 5."},
        {"5", "6", "Entrez un entier compris entre 1 et 5."},
        {"5", "x", "Entrez un entier."},
        {"20", "5", nullptr},
        {"1", "1", nullptr},
    };
    for (const Case& c : cases) {
        // A new group and dialog for each case, so a refused case cannot leave anything behind for
        // the next one.
        CLayerList group;
        CLayerGroupDlg dlg;
        Open(dlg, group, false);
        GroupWindow w(dlg.GetWindow());
        ASSERT_TRUE(w.Complete());
        // One file is included in every case, so only the points or colour can cause a refusal.
        w.Add(kT12);
        w.points->setText(c.points);
        w.colour->setText(c.colour);
        MessageRecorder messages;
        w.Click("Valider");
        if (c.message) {
            EXPECT_EQ(messages.Last(), QString::fromUtf8(c.message)) << c.points << " " << c.colour;
            EXPECT_TRUE(dlg.GetWindow()->isVisible()) << c.points << " " << c.colour;
            EXPECT_EQ(w.points->text(), c.points);     // the user's values stay
            EXPECT_EQ(w.colour->text(), c.colour);
            // A refused Valider writes nothing into the group.
            EXPECT_TRUE(group.m_files.empty());
        } else {
            EXPECT_EQ(messages.Count(), 0) << c.points << " " << c.colour;
            EXPECT_FALSE(dlg.GetWindow()->isVisible());
            // std::stoi is only reached for accepted cases, whose texts are all numbers.
            EXPECT_EQ(group.m_nPoints, std::stoi(c.points));
            EXPECT_EQ(group.m_nColour, std::stoi(c.colour));
        }
    }
}

// The program's prompts open the dialog modally on the group; an edit shows
// the group's files, points and colour and never lowers its points.
TEST_F(LayerGroupDialog, AnEditShowsTheGroupAndNeverLowersItsPoints)
{
    struct Case {
        const char* points;
        const char* button;
        bool confirmed;
        // Points asked lower than the group's 6 leave 6; higher ones are taken; Annuler keeps 6.
        int32_t pointsAfter;
    } cases[] = {
        {"3", "Valider", true, 6},
        {"8", "Valider", true, 8},
        {"8", "Annuler", false, 6},
    };
    for (const Case& c : cases) {
        CLayerList group;
        group.m_strName = "TIGE";
        group.m_files = {kT16.toStdString(), kT12.toStdString()};
        group.m_nFiles = 2;
        group.m_nPoints = 6;
        group.m_nColour = 2;
        QStringList shown;
        QString shownPoints, shownColour, shownName;
        // Each action answers one modal dialog opened while `answers` lives; an assertion inside
        // the lambda ends only that lambda.
        ModalAnswers answers({[&](QDialog* d) {
            GroupWindow w(d);
            ASSERT_TRUE(w.Complete());
            shown = Texts(w.included);
            shownPoints = w.points->text();
            shownColour = w.colour->text();
            shownName = w.name->text();
            w.Add(kT14);
            w.points->setText(c.points);
            w.colour->setText("4");
            w.Click(c.button);
        }});
        CWidgetPrompts prompts;
        EXPECT_EQ(prompts.ComposeLayerGroup(group, true), c.confirmed) << c.points << c.button;
        // Zero pending answers shows that the modal dialog really opened once and was answered.
        EXPECT_EQ(answers.Pending(), 0u);
        EXPECT_EQ(shown, (QStringList{kT16, kT12}));
        EXPECT_EQ(shownPoints, "6");
        EXPECT_EQ(shownColour, "2");
        EXPECT_EQ(shownName, "TIGE");
        EXPECT_EQ(group.m_nPoints, c.pointsAfter) << c.points << c.button;
        // The added kT14 makes three files even in the Annuler case.
        EXPECT_EQ(group.m_files.size(), 3u);   // written whatever the button; the callers decide
    }
}

// The whole program: a group anchored on A, a second group waiting for its
// anchor point while the first is edited; neither takes the other's place.
class LayerGroupEditing : public KalpenWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture's SetUp runs first, then this process's layer files are written.
        KalpenWindowTest::SetUp();
        FillCalques(m_calques);
    }
    QLineEdit* NameEdit() { return qobject_cast<QLineEdit*>(Doc()->m_referencesDlg.GetDlgItem(1012)); }
    QPlainTextEdit* TextEdit() { return qobject_cast<QPlainTextEdit*>(Doc()->m_referencesDlg.GetDlgItem(1011)); }
    void Type(const QString& name, const QString& text)
    {
        NameEdit()->clear();
        TypeInto(NameEdit(), name);
        TextEdit()->clear();
        TypeInto(TextEdit(), text);
    }
    // "Ajouter" of the layer groups, the dialog answered by `compose`.
    void AddGroup(const QString& name, const ModalAnswers::Action& compose)
    {
        Type(name, QStringLiteral("."));
        ModalAnswers answers({compose});
        Click(Doc()->m_referencesDlg, 1031);
        EXPECT_EQ(answers.Pending(), 0u);
    }
    void PickAnchor(const QString& point)
    {
        CKalpenDoc* doc = Doc();
        // Requires the pick dialog to exist and to have a window, i.e. an element must be waiting
        // for a point.
        ASSERT_TRUE(doc->m_pPickDlg && doc->m_pPickDlg->IsWindowCreated());
        SelectEntry(1, point);
        Click(*doc->m_pPickDlg, 1044);
        Click(*doc->m_pPickDlg, IDOK);
    }
    static ModalAnswers::Action Compose(QStringList files, QString points, QString colour, const char* button)
    {
        // Captures by copy because the action runs after Compose has returned and its parameters
        // are gone.
        return [=](QDialog* d) {
            GroupWindow w(d);
            ASSERT_TRUE(w.Complete());
            for (const QString& f : files)
                w.Add(f);
            w.points->setText(points);
            w.colour->setText(colour);
            w.Click(button);
        };
    }

    CalquesFolder m_calques;
};

TEST_F(LayerGroupEditing, AGroupWithoutFileOrCancelledIsNeverPending)
{
    CKalpenDoc* doc = Start();
    for (const char* button : {"Valider", "Annuler"}) {
        // An empty file list is tried with both buttons; neither leaves a group waiting or shows
        // the pick dialog.
        AddGroup(QStringLiteral("G"), Compose({}, "2", "2", button));
        EXPECT_EQ(doc->GetPendingKind(), 0) << button;
        EXPECT_FALSE(doc->Pending<CLayerList>()) << button;
        EXPECT_FALSE(doc->m_pPickDlg && doc->m_pPickDlg->GetWindow() && doc->m_pPickDlg->GetWindow()->isVisible());
    }
    // A group with a file but cancelled is not added to the scenario either.
    AddGroup(QStringLiteral("G"), Compose({kT12}, "2", "2", "Annuler"));
    EXPECT_EQ(doc->GetPendingKind(), 0);
    EXPECT_TRUE(doc->m_scenario.m_layerLists.empty());
}

TEST_F(LayerGroupEditing, EditingAGroupWhileAnotherIsPendingKeepsBoth)
{
    CKalpenDoc* doc = Start();
    // Points A and B are added first, so the groups have anchor points to pick.
    for (const char* p : {"A", "B"}) {
        Type(QString::fromUtf8(p), QStringLiteral("."));
        Click(doc->m_referencesDlg, 1020);
    }
    AddGroup(QStringLiteral("G"), Compose({kT14, kT12}, "3", "4", "Valider"));
    // 14 is the kind checked in this test while a group waits for its anchor point.
    ASSERT_EQ(doc->GetPendingKind(), 14);
    PickAnchor(QStringLiteral("A"));
    ASSERT_EQ(doc->m_scenario.m_layerLists.size(), 1u);
    CLayerList& g = *doc->m_scenario.m_layerLists[0];
    // These fields are set directly so the checks below can show that an edit keeps them.
    g.m_nSelected = 2;   // as layer planning leaves a group
    g.m_dRotation = 15.0;
    g.m_nMirror = 1;

    AddGroup(QStringLiteral("H"), Compose({kT16}, "6", "2", "Valider"));
    ASSERT_EQ(doc->GetPendingKind(), 14);
    // The pointer is kept to prove that the later edits leave the same pending object in place.
    const CLayerList* pending = doc->Pending<CLayerList>();
    ASSERT_NE(pending, nullptr);

    struct Case {
        const char* text;
        ModalAnswers::Action edit;
        std::vector<QString> files;
        int32_t points, colour;
    } cases[] = {
        // Another order and file, fewer points asked: the points stay.
        {"un", [](QDialog* d) {
             GroupWindow w(d);
             ASSERT_TRUE(w.Complete());
             EXPECT_EQ(Texts(w.included), (QStringList{kT14, kT12}));
             EXPECT_EQ(w.points->text(), "3");
             EXPECT_EQ(w.colour->text(), "4");
             w.Add(kT16);
             SelectText(w.included, kT12);
             w.Click("Plus petit    ^");
             w.points->setText("2");
             w.colour->setText("5");
             w.Click("Valider");
         },
         {kT12, kT14, kT16}, 3, 5},
        // Every file removed, then "Valider": unchanged.
        {"deux", [](QDialog* d) {
             GroupWindow w(d);
             ASSERT_TRUE(w.Complete());
             while (w.included->count() > 0) {
                 w.included->setCurrentRow(0);
                 w.Click("Supprimer   <");
             }
             w.points->setText("9");
             w.colour->setText("1");
             w.Click("Valider");
         },
         {kT12, kT14, kT16}, 3, 5},
        // Changes, then "Annuler": unchanged.
        {"trois", [](QDialog* d) {
             GroupWindow w(d);
             ASSERT_TRUE(w.Complete());
             w.included->setCurrentRow(0);
             w.Click("Supprimer   <");
             w.points->setText("9");
             w.colour->setText("1");
             w.Click("Annuler");
         },
         {kT12, kT14, kT16}, 3, 5},
    };
    for (const Case& c : cases) {
        // Each case selects G in list 14 and types its own text before clicking 1030, so m_strText
        // takes the case's text even when the dialog changes nothing else.
        SelectEntry(14, QStringLiteral("G"));
        TextEdit()->clear();
        TypeInto(TextEdit(), QString::fromUtf8(c.text));
        {
            ModalAnswers answers({c.edit});
            Click(doc->m_referencesDlg, 1030);
            EXPECT_EQ(answers.Pending(), 0u) << c.text;
        }
        std::vector<std::string> files;
        for (const QString& f : c.files)
            files.push_back(f.toStdString());
        EXPECT_EQ(g.m_files, files) << c.text;
        EXPECT_EQ(g.m_nFiles, static_cast<int32_t>(files.size())) << c.text;
        EXPECT_EQ(g.m_nPoints, c.points) << c.text;
        EXPECT_EQ(g.m_nColour, c.colour) << c.text;
        EXPECT_EQ(g.m_strText, c.text);
        EXPECT_EQ(g.m_strName, "G");
        // The id and the anchor id stay those G got when A was picked.
        EXPECT_EQ(g.m_nId, 1);
        EXPECT_EQ(g.m_nAnchorId, 1);
        EXPECT_EQ(g.m_nSelected, 2);
        EXPECT_EQ(g.m_dRotation, 15.0);
        EXPECT_EQ(g.m_nMirror, 1);
        EXPECT_TRUE(doc->IsModified());
        // The group waiting for its anchor is the same, as it was.
        EXPECT_EQ(doc->GetPendingKind(), 14) << c.text;
        ASSERT_EQ(doc->Pending<CLayerList>(), pending) << c.text;
        EXPECT_EQ(pending->m_files, (std::vector<std::string>{kT16.toStdString()}));
        EXPECT_EQ(pending->m_nPoints, 6);
        EXPECT_EQ(pending->m_nColour, 2);
        EXPECT_EQ(pending->m_strName, "H");
    }

    // Picking B ends the wait: H is appended after G with id 2 and anchor 2, and G keeps its three
    // files.
    PickAnchor(QStringLiteral("B"));
    EXPECT_EQ(doc->GetPendingKind(), 0);
    ASSERT_EQ(doc->m_scenario.m_layerLists.size(), 2u);
    const CLayerList& h = *doc->m_scenario.m_layerLists[1];
    EXPECT_EQ(h.m_strName, "H");
    EXPECT_EQ(h.m_nId, 2);
    EXPECT_EQ(h.m_nAnchorId, 2);
    EXPECT_EQ(h.m_files, (std::vector<std::string>{kT16.toStdString()}));
    EXPECT_EQ(h.m_nFiles, 1);
    EXPECT_EQ(h.m_nPoints, 6);
    EXPECT_EQ(h.m_nColour, 2);
    EXPECT_EQ(doc->m_scenario.m_layerLists[0]->m_files.size(), 3u);
    // List 14 shows both groups in the order they were added.
    EXPECT_EQ(Entries(14), (QStringList{"G", "H"}));
}
