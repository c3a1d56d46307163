// The editor's document through its panels: references typed, added, picked,
// committed and removed as the user does it; the scenario saved and read
// back by the measuring program's reader; New and Open with an element
// pending, and an open that fails.

#include "tests/editor/KalpenTestApp.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScenarioBuilder.h"

#include "platform/text/Cp1252.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

QLineEdit* NameEdit(CKalpenDoc* doc) { return qobject_cast<QLineEdit*>(doc->m_referencesDlg.GetDlgItem(1012)); }
QPlainTextEdit* TextEdit(CKalpenDoc* doc)
{
    return qobject_cast<QPlainTextEdit*>(doc->m_referencesDlg.GetDlgItem(1011));
}

} // namespace

class KalpenDocumentTest : public KalpenWindowTest {
protected:
    // The user types a name and a description in the REFERENCES panel.
    void Type(const QString& name, const QString& text = QStringLiteral("."))
    {
        CKalpenDoc* doc = Doc();
        NameEdit(doc)->clear();
        TypeInto(NameEdit(doc), name);
        TextEdit(doc)->clear();
        TypeInto(TextEdit(doc), text);
    }
    void AddPoint(const QString& name, const QString& text = QStringLiteral("."))
    {
        Type(name, text);
        Click(Doc()->m_referencesDlg, 1020);
    }
    // Picks the entries in turn in the pick dialog, then "Valider".
    void Pick(std::initializer_list<std::pair<int, QString>> picks)
    {
        CKalpenDoc* doc = Doc();
        ASSERT_TRUE(doc->m_pPickDlg && doc->m_pPickDlg->IsWindowCreated());
        for (const auto& [kind, name] : picks) {
            SelectEntry(kind, name);
            Click(*doc->m_pPickDlg, 1044);
        }
        Click(*doc->m_pPickDlg, IDOK);
    }
};

TEST_F(KalpenDocumentTest, NamesAreNormalisedAsTypedAndRefusedBeyondCodePage1252)
{
    CKalpenDoc* doc = Start();
    struct Case {
        const char* typed;      // UTF-8
        const char* name;       // cp1252 bytes kept
        const char* shown;      // what the edit holds afterwards
    };
    const Case cases[] = {
        {"  ab c  ", "AB C", "  ab c  "},
        {"\xC3\xa9t\xC3\xa9", "\xC9T\xC9", "\xC3\xa9t\xC3\xa9"},        // été: capitals within the code page
        {"x\xE2\x82\xAC", "X\x80", "x\xE2\x82\xAC"},                    // the euro sign is in it
        {"a\xC4\x89", "A", "a"},                                         // ĉ is not: refused as typed
    };
    for (const Case& c : cases) {
        NameEdit(doc)->clear();
        TypeInto(NameEdit(doc), QString::fromUtf8(c.typed));
        EXPECT_EQ(doc->GetRefName(), c.name) << c.typed;
        EXPECT_EQ(NameEdit(doc)->text(), QString::fromUtf8(c.shown)) << c.typed;
    }
    // The name edit takes 16 characters at most, the description 160.
    NameEdit(doc)->clear();
    TypeInto(NameEdit(doc), QString(20, QLatin1Char('n')));
    EXPECT_EQ(doc->GetRefName(), std::string(16, 'N'));
    TextEdit(doc)->clear();
    TypeInto(TextEdit(doc), QString(170, QLatin1Char('d')));
    EXPECT_EQ(TextEdit(doc)->toPlainText().size(), 160);
    EXPECT_EQ(doc->GetRefText(), std::string(160, 'd'));
    // A longer description that a file brought does not stop the name.
    testscenario::Add(doc->m_scenario.m_points, 1, "LONG", std::string(200, 'L'));
    doc->SelectFromList(okPoint, "LONG");
    ASSERT_EQ(doc->GetRefText(), std::string(200, 'L'));
    doc->m_referencesDlg.ShowValues();
    NameEdit(doc)->clear();
    TypeInto(NameEdit(doc), "nom");
    EXPECT_EQ(doc->GetRefName(), "NOM");
    EXPECT_EQ(NameEdit(doc)->text(), "nom");
    // Lines of a description are stored as the system's, CR LF.
    TextEdit(doc)->clear();
    TypeInto(TextEdit(doc), "a");
    QTest::keyClick(TextEdit(doc), Qt::Key_Return);
    TypeInto(TextEdit(doc), "b");
    EXPECT_EQ(doc->GetRefText(), "a\r\nb");
}

TEST_F(KalpenDocumentTest, BuiltScenarioIsSavedAndReadBackByTheMeasuringReader)
{
    CKalpenDoc* doc = Start();
    AddPoint("  a  ", QString::fromUtf8("hanche é"));
    AddPoint("b");
    AddPoint("c");
    EXPECT_EQ(Entries(1), QStringList({"A", "B", "C"}));
    EXPECT_TRUE(doc->IsModified());

    // An axis: its pick dialog stands under the SCENARIO panel.
    Type("ax", "axe");
    Click(doc->m_referencesDlg, 1013);
    ASSERT_TRUE(doc->m_pPickDlg && doc->m_pPickDlg->GetWindow()->isVisible());
    const QPoint viewOrigin = Frame()->centralWidget()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(doc->m_pPickDlg->GetWindow()->pos(), viewOrigin + QPoint(0, doc->m_nScenarioDlgHeight));
    EXPECT_GT(doc->m_nScenarioDlgHeight, 0);
    Pick({{1, "A"}, {1, "B"}});
    EXPECT_FALSE(doc->m_pPickDlg->GetWindow() && doc->m_pPickDlg->GetWindow()->isVisible());
    EXPECT_EQ(Entries(2), QStringList({"AX"}));

    // A circle by its centre and one point (the mode dialog's second answer).
    m_prompts.modes = {1};
    Type("cercle");
    Click(doc->m_referencesDlg, 1017);
    Pick({{1, "C"}, {1, "A"}});
    // An arrow on the axis, 12.5 mm long, and a vertical through B.
    m_prompts.values = {12.5};
    Type("fl");
    Click(doc->m_referencesDlg, 1025);
    Pick({{2, "AX"}});
    Type("vert");
    Click(doc->m_referencesDlg, 1027);
    Pick({{1, "B"}});
    EXPECT_EQ(Entries(8), QStringList({"CERCLE"}));
    EXPECT_EQ(Entries(9), QStringList({"FL"}));
    EXPECT_EQ(Entries(5), QStringList({"VERT"}));
    EXPECT_TRUE(m_prompts.values.empty() && m_prompts.modes.empty());

    // Saved: the first save asks for the file, starting from the document's title.
    const QString path = FilePath("construit.sce");
    {
        FileDialogAnswers answers({path});
        Command(ID_FILE_SAVE);
        ASSERT_EQ(answers.Requests().size(), 1u);
        EXPECT_FALSE(answers.Requests()[0].open);
    }
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), QFileInfo(path).absoluteFilePath());

    // The measuring program's reader: CScenario on the bare file.
    CScenario read;
    CArchive ar = CArchive::FromFile(QFile::encodeName(path).toStdString());
    read.Serialize(ar);
    EXPECT_EQ(read.m_strName, "Aucun");
    ASSERT_EQ(read.m_points.size(), 3u);
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.m_points[i]->m_nId, i + 1);
        EXPECT_EQ(read.m_points[i]->m_strName, names[i]);
        EXPECT_EQ(read.m_points[i]->m_nState, 0);
    }
    EXPECT_EQ(read.m_points[0]->m_strText, "hanche \xE9");
    ASSERT_EQ(read.m_axes2.size(), 1u);
    EXPECT_EQ(read.m_axes2[0]->m_strText, "axe");
    EXPECT_EQ(read.m_axes2[0]->m_ref1, (CElementRef{1, 1}));
    EXPECT_EQ(read.m_axes2[0]->m_ref2, (CElementRef{1, 2}));
    ASSERT_EQ(read.m_curves.size(), 1u);
    EXPECT_EQ(read.m_curves[0]->m_nMode, 1);
    EXPECT_EQ(read.m_curves[0]->m_centre, (CElementRef{1, 3}));
    EXPECT_EQ(read.m_curves[0]->m_refs[0], (CElementRef{1, 1}));
    ASSERT_EQ(read.m_arrows.size(), 1u);
    EXPECT_EQ(read.m_arrows[0]->m_dLength, 12.5);
    EXPECT_EQ(read.m_arrows[0]->m_nLineKind, 2);
    EXPECT_EQ(read.m_arrows[0]->m_nLineId, 1);
    ASSERT_EQ(read.m_parallels.size(), 1u);
    EXPECT_EQ(read.m_parallels[0]->m_point, (CElementRef{1, 2}));
    EXPECT_EQ(read.m_parallels[0]->m_line, (CElementRef{11, 0}));
    // Nothing else in the file: the same bytes as the document's scenario.
    EXPECT_EQ(Bytes(read), Bytes(doc->m_scenario));

    // A new document, then the file opened again through File > Ouvrir.
    Command(ID_FILE_NEW);
    EXPECT_TRUE(Entries(1).isEmpty());
    {
        FileDialogAnswers answers({path});
        Command(ID_FILE_OPEN);
    }
    EXPECT_EQ(Entries(1), QStringList({"A", "B", "C"}));
    EXPECT_EQ(Entries(2), QStringList({"AX"}));
    EXPECT_EQ(Entries(8), QStringList({"CERCLE"}));
    EXPECT_EQ(Entries(9), QStringList({"FL"}));
    EXPECT_EQ(Entries(5), QStringList({"VERT"}));
    EXPECT_EQ(Bytes(read), Bytes(doc->m_scenario));
    EXPECT_EQ(m_app->m_recentFiles[0], QFileInfo(path).absoluteFilePath());
}

TEST_F(KalpenDocumentTest, RemovalAsksAndRefusesAReferenceInUse)
{
    CKalpenDoc* doc = Start();
    AddPoint("a");
    AddPoint("b");
    AddPoint("c");
    Type("ax");
    Click(doc->m_referencesDlg, 1013);
    Pick({{1, "A"}, {1, "B"}});

    MessageRecorder messages(IDOK);
    SelectEntry(1, "A");
    Click(doc->m_referencesDlg, 1021);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last(), QString::fromUtf8("Suppression impossible: référence utilisée par une autre."));
    EXPECT_EQ(Entries(1), QStringList({"A", "B", "C"}));

    messages.Clear();
    SelectEntry(1, "C");
    Click(doc->m_referencesDlg, 1021);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last(), QString::fromUtf8("Voulez-vous vraiment suprimer la référence: C?"));
    EXPECT_EQ(Entries(1), QStringList({"A", "B"}));
    // The first point is selected afterwards and shown; no entry stays
    // highlighted for another one.
    EXPECT_EQ(NameEdit(doc)->text(), "A");
    EXPECT_TRUE(doc->m_referencesDlg.ListOfKind(1)->selectedItems().isEmpty());

    // Cancel keeps it.
    messages.Clear();
    messages.SetAnswer(IDCANCEL);
    SelectEntry(2, "AX");
    Click(doc->m_referencesDlg, 1021);
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_EQ(Entries(2), QStringList({"AX"}));
}

TEST_F(KalpenDocumentTest, NewAndOpenAbandonWhatIsPending)
{
    const QString path = FilePath("deux.sce");
    {
        CScenario s;
        for (int i = 1; i <= 2; ++i) {
            auto p = std::make_unique<CMyPoint>();
            p->m_nId = i;
            p->m_strName = i == 1 ? "U" : "V";
            s.m_points.AddTail(std::move(p));
        }
        WriteScenario(s, path);
    }
    CKalpenDoc* doc = Start(path);
    // An axis pending, one reference picked.
    Type("ax");
    Click(doc->m_referencesDlg, 1013);
    SelectEntry(1, "U");
    Click(*doc->m_pPickDlg, 1044);
    ASSERT_EQ(doc->GetPendingKind(), 2);

    Command(ID_FILE_NEW);   // not modified: no question
    EXPECT_EQ(doc->GetPendingKind(), 0);
    EXPECT_EQ(doc->Pending<CAxis_2>(), nullptr);
    EXPECT_FALSE(doc->m_pPickDlg->GetWindow() && doc->m_pPickDlg->GetWindow()->isVisible());
    EXPECT_TRUE(Entries(1).isEmpty());
    EXPECT_EQ(doc->m_scenario.m_strName, "Aucun");

    // Likewise an open.
    AddPoint("p");
    AddPoint("q");
    Type("ax");
    Click(doc->m_referencesDlg, 1013);
    ASSERT_EQ(doc->GetPendingKind(), 2);
    {
        MessageRecorder messages(IDNO);   // the new points are not kept
        FileDialogAnswers answers({path});
        Command(ID_FILE_OPEN);
        EXPECT_EQ(messages.Count(), 1);
    }
    EXPECT_EQ(doc->GetPendingKind(), 0);
    EXPECT_EQ(Entries(1), QStringList({"U", "V"}));
    // And adding works again.
    Type("ax");
    Click(doc->m_referencesDlg, 1013);
    Pick({{1, "U"}, {1, "V"}});
    EXPECT_EQ(Entries(2), QStringList({"AX"}));
}

TEST_F(KalpenDocumentTest, AFailedOpenLeavesAFreshDocumentBoundToNoFile)
{
    const QString good = FilePath("bon.sce");
    {
        CScenario s;
        auto p = std::make_unique<CMyPoint>();
        p->m_nId = 1;
        p->m_strName = "P";
        s.m_points.AddTail(std::move(p));
        WriteScenario(s, good);
    }
    // A scenario cut short: the reader refuses it whole.
    const QString bad = FilePath("coupe.sce");
    {
        QFile in(good);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        QFile out(bad);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.left(bytes.size() - 6));
    }
    CKalpenDoc* doc = Start(good);
    ASSERT_EQ(Entries(1), QStringList({"P"}));
    SelectEntry(1, "P");
    {
        MessageRecorder messages;
        FileDialogAnswers answers({bad});
        Command(ID_FILE_OPEN);
        EXPECT_EQ(messages.Count(), 1);
    }
    EXPECT_TRUE(doc->GetPathName().isEmpty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->m_scenario.m_points.empty());
    EXPECT_EQ(doc->SelectedElement(okPoint), nullptr);
    EXPECT_EQ(doc->GetSelKind(), 0);
    EXPECT_TRUE(Entries(1).isEmpty());
    EXPECT_EQ(NameEdit(doc)->text(), " ");

    // A save now asks for a name; cancelled, the good file is untouched.
    const QByteArray before = [&] {
        QFile f(good);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    AddPoint("z");
    {
        FileDialogAnswers answers({std::nullopt});
        Command(ID_FILE_SAVE);
        EXPECT_EQ(answers.Requests().size(), 1u);
    }
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(KalpenDocumentTest, TheLastListSelectedIsTheOneDescribed)
{
    CKalpenDoc* doc = Start();
    AddPoint("a");
    AddPoint("b");
    m_prompts.modes = {0};
    Type("cercle");
    Click(doc->m_referencesDlg, 1017);
    SelectEntry(1, "A");
    Click(*doc->m_pPickDlg, 1044);
    SelectEntry(1, "B");
    Click(*doc->m_pPickDlg, 1044);
    AddPoint("c");
    SelectEntry(1, "C");
    Click(*doc->m_pPickDlg, 1044);
    Click(*doc->m_pPickDlg, IDOK);
    ASSERT_EQ(Entries(8), QStringList({"CERCLE"}));
    Type("hor");
    Click(doc->m_referencesDlg, 1026);
    // C is still highlighted from the circle's pick: choosing it again is no
    // change of the list's selection, so nothing is selected to pick.
    SelectEntry(1, "C");
    Click(*doc->m_pPickDlg, 1044);
    EXPECT_EQ(doc->GetPickSlots().m_nNextSlot, 1);
    Pick({{1, "B"}});
    ASSERT_EQ(Entries(5), QStringList({"HOR"}));

    // A horizontal is selected in the parallels' list and described there.
    SelectEntry(5, "HOR");
    EXPECT_EQ(doc->GetSelKind(), 5);
    EXPECT_EQ(NameEdit(doc)->text(), "HOR");
    TextEdit(doc)->clear();
    TypeInto(TextEdit(doc), "ligne");
    Click(doc->m_referencesDlg, 1030);
    EXPECT_EQ(doc->m_scenario.m_parallels[0]->m_strText, "ligne");

    // The circle, then a point: the point's description changes.
    SelectEntry(8, "CERCLE");
    SelectEntry(1, "A");
    TextEdit(doc)->clear();
    TypeInto(TextEdit(doc), "bord");
    Click(doc->m_referencesDlg, 1030);
    EXPECT_EQ(doc->m_scenario.m_points[0]->m_strText, "bord");
    EXPECT_EQ(doc->m_scenario.m_curves[0]->m_strText, ".");
}

TEST_F(KalpenDocumentTest, PickDialogCommitsOnlyWhenCompleteAndCancelGivesTheFieldsBack)
{
    CKalpenDoc* doc = Start();
    AddPoint("a");
    AddPoint("b");
    Type("ax", "axe");
    Click(doc->m_referencesDlg, 1013);
    CPickRefsDlg& pick = *doc->m_pPickDlg;
    auto slot = [&](int nID) { return qobject_cast<QLineEdit*>(pick.GetDlgItem(nID))->text(); };
    EXPECT_EQ(slot(1043), QString::fromUtf8("Sélectionnez deux éléments de la \"famille\" des points"));

    // Enter is "Ajouter".
    SelectEntry(1, "A");
    QTest::keyClick(pick.GetWindow(), Qt::Key_Return);
    EXPECT_EQ(slot(1039), "A");
    EXPECT_EQ(slot(1040), "");
    Click(pick, IDOK);
    EXPECT_TRUE(pick.GetWindow()->isVisible());
    EXPECT_EQ(doc->GetPendingKind(), 2);

    // Escape is "Annuler": the name and description come back to the panel.
    NameEdit(doc)->clear();
    QTest::keyClick(pick.GetWindow(), Qt::Key_Escape);
    EXPECT_FALSE(pick.GetWindow()->isVisible());
    EXPECT_EQ(doc->GetPendingKind(), 0);
    EXPECT_TRUE(Entries(2).isEmpty());
    EXPECT_EQ(NameEdit(doc)->text(), "AX");
    EXPECT_EQ(TextEdit(doc)->toPlainText(), "axe");
    // Adding works again, with a new pick dialog.
    Click(doc->m_referencesDlg, 1013);
    ASSERT_NE(doc->m_pPickDlg.get(), nullptr);
    EXPECT_TRUE(doc->m_pPickDlg->GetWindow()->isVisible());
    EXPECT_EQ(doc->GetPendingKind(), 2);
}

// A click on the entry that is highlighted selects its reference again, as
// every click in a list does: after "Annuler" of a pick, the point still
// highlighted can be removed without choosing another one first.
TEST_F(KalpenDocumentTest, AClickOnTheHighlightedEntrySelectsItAgain)
{
    CKalpenDoc* doc = Start();
    AddPoint("a");
    AddPoint("b");
    QListWidget* points = doc->m_referencesDlg.ListOfKind(1);
    ASSERT_NE(points, nullptr);
    auto clickOn = [&](const QString& text) {
        const auto items = points->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty());
        QTest::mouseClick(points->viewport(), Qt::LeftButton, Qt::NoModifier,
                          points->visualItemRect(items.front()).center());
    };
    clickOn("A");
    ASSERT_EQ(doc->GetSelKind(), 1);
    ASSERT_EQ(doc->GetSelName(), "A");

    Type("m", ".");
    Click(doc->m_referencesDlg, 1013); // "Ajouter" of an axis through two points
    ASSERT_NE(doc->m_pPickDlg.get(), nullptr);
    QTest::keyClick(doc->m_pPickDlg->GetWindow(), Qt::Key_Escape);
    ASSERT_EQ(doc->GetPendingKind(), 0);
    ASSERT_TRUE(points->currentItem() && points->currentItem()->text() == "A");

    clickOn("A");
    EXPECT_EQ(doc->GetSelKind(), 1);
    EXPECT_EQ(doc->GetSelName(), "A");
    EXPECT_EQ(NameEdit(doc)->text(), "A");
}

TEST_F(KalpenDocumentTest, ScenarioFieldsAreStoredAsTyped)
{
    CKalpenDoc* doc = Start();
    auto* name = qobject_cast<QLineEdit*>(doc->m_scenarioDlg.GetDlgItem(1000));
    auto* rx = qobject_cast<QLineEdit*>(doc->m_scenarioDlg.GetDlgItem(1001));
    auto* text = qobject_cast<QPlainTextEdit*>(doc->m_scenarioDlg.GetDlgItem(1025));
    ASSERT_TRUE(name && rx && text);

    name->clear();
    TypeInto(name, QString::fromUtf8("Genou é"));
    EXPECT_EQ(doc->m_scenario.m_strName, "Genou \xE9");
    EXPECT_EQ(doc->GetTitle(), QString::fromUtf8("Genou é"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Frame()->windowTitle(), "Kalpen");
    // A character outside code page 1252 is refused as it is typed.
    TypeInto(name, QString::fromUtf8("ĉ"));
    EXPECT_EQ(name->text(), QString::fromUtf8("Genou é"));
    EXPECT_EQ(doc->m_scenario.m_strName, "Genou \xE9");
    // The name takes 18 characters, the radiograph type 20.
    name->clear();
    TypeInto(name, QString(25, QLatin1Char('n')));
    EXPECT_EQ(doc->m_scenario.m_strName, std::string(18, 'n'));
    rx->clear();
    TypeInto(rx, QString(25, QLatin1Char('r')));
    EXPECT_EQ(doc->m_scenario.m_strText, std::string(20, 'r'));

    // Without a current measure its description is not kept anywhere.
    TypeInto(text, "x");
    EXPECT_TRUE(doc->m_scenario.m_measures.empty());
    EXPECT_EQ(doc->GetCurMeasure(), 0);

    // The first save proposes the scenario's name.
    name->clear();
    TypeInto(name, "Genou");
    FileDialogAnswers answers({std::nullopt});
    Command(ID_FILE_SAVE);
    ASSERT_EQ(answers.Requests().size(), 1u);
    EXPECT_EQ(answers.Requests()[0].proposedName, "Genou.sce");
}
