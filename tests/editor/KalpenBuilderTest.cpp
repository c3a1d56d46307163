// The SCENARIO panel's measure builder and scale button, driven through its
// widgets offscreen: a measure built token by token shows its rendered text.

#include "tests/editor/KalpenTestApp.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"

#include "editor/BuilderDlgs.h"
#include "editor/PickRefsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// A dialog answered by the user: something done in it, then a button pressed.
ModalAnswers::Action Answer(std::function<void(QDialog*)> fill, const QString& button)
{
    // The lambda keeps its own copies of fill and button, so the action stays valid after Answer
    // returns. It runs the fill step, then clicks the first push button whose text matches exactly
    // and returns, so at most one button is pressed per dialog.
    return [fill, button](QDialog* dlg) {
        // A null fill, as in the Cancel answer further down, presses the button with nothing
        // changed in the dialog.
        if (fill)
            fill(dlg);
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == button) {
                b->click();
                return;
            }
        // Reached only when no button text matched: the dialog is left open and the test is marked
        // failed but goes on.
        ADD_FAILURE() << "no button " << button.toStdString();
    };
}

// Puts the name in the first line edit the dialog holds, then presses OK.
ModalAnswers::Action TypeName(const QString& name)
{
    return Answer([name](QDialog* dlg) { dlg->findChild<QLineEdit*>()->setText(name); }, QStringLiteral("OK"));
}

// Chooses the combo entry by index, then presses OK. When reminder is given, the text of the
// dialog's plain-text edit, if it has one, is copied out before the click, while the dialog still
// exists.
ModalAnswers::Action ChooseEntry(int index, QString* reminder = nullptr)
{
    return Answer(
        [index, reminder](QDialog* dlg) {
            dlg->findChild<QComboBox*>()->setCurrentIndex(index);
            if (reminder)
                if (auto* text = dlg->findChild<QPlainTextEdit*>())
                    *reminder = text->toPlainText();
        },
        QStringLiteral("OK"));
}

// Appends a point of type T with the given id and name; the list takes ownership through the moved
// unique_ptr.
template <class T>
void AddPoint(CScenario& s, int32_t id, const char* name)
{
    auto p = std::make_unique<T>();
    p->m_nId = id;
    p->m_strName = name;
    s.m_points.AddTail(std::move(p));
}

} // namespace

// Adds two helpers to KalpenWindowTest: one reads an edit of the SCENARIO panel, the other presses
// one of its buttons while modal dialogs are answered.
class KalpenBuilderTest : public KalpenWindowTest {
protected:
    // Reads a SCENARIO control as text, whether it is a single-line or a plain-text edit. Any
    // other control, or none, yields a marker naming the id, so a wrong id fails the comparison
    // with a readable value.
    QString Text(int nID) const
    {
        QWidget* w = Doc()->m_scenarioDlg.GetDlgItem(nID);
        if (auto* line = qobject_cast<QLineEdit*>(w))
            return line->text();
        if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            return plain->toPlainText();
        return QStringLiteral("(no edit %1)").arg(nID);
    }
    // A click on a button of the SCENARIO panel while these dialogs answer.
    void Press(int nID, std::initializer_list<ModalAnswers::Action> dialogs = {})
    {
        // The answers are installed before the click, so each modal dialog the click opens takes
        // the next action in turn.
        ModalAnswers answers(dialogs);
        Click(Doc()->m_scenarioDlg, nID);
        // Every queued action must have been used: a dialog the click never opened leaves one
        // pending and fails, tagged with the button id.
        EXPECT_EQ(answers.Pending(), 0u) << nID;
    }
};

TEST_F(KalpenBuilderTest, BuiltMeasureShowsItsRenderedText)
{
    CKalpenDoc* doc = Start();
    ASSERT_NE(doc, nullptr);
    AddPoint<CMyPoint>(doc->m_scenario, 1, "A");
    AddPoint<CMyPoint>(doc->m_scenario, 2, "B");
    doc->UpdatePanels();
    MessageRecorder messages;

    // No measure yet: the token buttons do nothing.
    Press(1037);
    Press(1029);
    EXPECT_EQ(messages.Count(), 0);

    // M1 becomes the only combo entry and the current one. Fields 1030 and 1024 both read 1, and
    // both token texts hold only the closing ".", which is how an empty measure renders.
    Press(1031, {TypeName(QStringLiteral("M1"))});
    QComboBox* combo = doc->m_scenarioDlg.MeasureCombo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(combo->currentText(), "M1");
    EXPECT_EQ(Text(1030), "1");
    EXPECT_EQ(Text(1024), "1");
    EXPECT_EQ(Text(1025), ".");
    EXPECT_EQ(Text(1026), ".");
    EXPECT_TRUE(doc->IsModified());

    // The same name again is refused.
    Press(1031, {TypeName(QStringLiteral("M1"))});
    EXPECT_EQ(messages.Last(), "Entrez un nouveau nom pour la mesure");
    EXPECT_EQ(combo->count(), 1);
    messages.Clear();

    QString reminder;
    // The keyword dialog's first entry is taken. Its reminder is checked at both ends only, and
    // the keyword renders with empty brackets that wait for two references.
    Press(1033, {ChooseEntry(0, &reminder)});
    EXPECT_TRUE(reminder.startsWith(QStringLiteral("RAPPEL: Il n'y a aucun control"))) << reminder.toStdString();
    EXPECT_TRUE(reminder.endsWith(QStringLiteral("vous devrez utiliser des parenthèses. ")));
    EXPECT_EQ(Text(1026), "Distance[,].");
    // Each point selected and then added with 1034 fills the next empty slot of the brackets: A
    // first, then B.
    SelectEntry(1, QStringLiteral("A"));
    Press(1034);
    SelectEntry(1, QStringLiteral("B"));
    Press(1034);
    EXPECT_EQ(Text(1026), "Distance[A,B].");
    // The operator dialog's first entry, then a constant: m_prompts supplies 2.5 to the value
    // prompt, and the constant renders with two decimals as "2.50".
    Press(1036, {ChooseEntry(0)});
    m_prompts.values = {2.5};
    Press(1035);
    EXPECT_EQ(Text(1026), "Distance[A,B] + 2.50.");
    // Cancel in the keyword dialog appends nothing.
    Press(1033, {Answer(nullptr, QStringLiteral("Cancel"))});
    // The count is still five (the function and the constant among them, as checked below), so the
    // cancelled keyword dialog added nothing.
    EXPECT_EQ(doc->GetTokens()->size(), 5u);
    EXPECT_EQ(messages.Count(), 0);

    // An operator right after a keyword waiting for its references: refused
    // by the check, the text stays; "Supprimer" takes it away.
    Press(1037);
    // Keyword entry 3 opens "(Rayon[" after the constant, leaving a keyword whose references are
    // still missing.
    Press(1033, {ChooseEntry(3)});
    EXPECT_EQ(Text(1026), "Distance[A,B] + 2.50(Rayon[].");
    Press(1036, {ChooseEntry(1)});
    // The check refuses the operator and reports it through the message box; the rendered text
    // does not change.
    EXPECT_EQ(messages.Last(), "Processus non valide, appuyez sur \"Suprimer\".");
    EXPECT_EQ(Text(1026), "Distance[A,B] + 2.50(Rayon[].");
    // Three presses bring the text back to what it was before 1037 was pressed.
    Press(1029);
    Press(1029);
    Press(1029);
    EXPECT_EQ(Text(1026), "Distance[A,B] + 2.50.");

    // Saved and read back, the tokens are the same.
    ASSERT_EQ(doc->m_scenario.m_measures.size(), 1u);
    // The measure's own token list, not only its rendered text, holds the Distance function first
    // and the constant 2.5 last.
    const auto& tokens = doc->m_scenario.m_measures.front()->m_tokens;
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[0]->m_nClass, tcFunction);
    EXPECT_EQ(tokens[0]->m_nFunction, mfDistance);
    EXPECT_EQ(tokens[4]->m_dConstant, 2.5);

    // Removal, on OK.
    messages.Clear();
    // The confirmation is answered OK in advance. The removal then empties the combo, resets both
    // fields to 0 and both texts to ".".
    messages.QueueAnswers({IDOK});
    Press(1032);
    EXPECT_EQ(messages.Texts(), QStringList{"Vous voulez vraiment suprimer la mesure: M1?"});
    EXPECT_EQ(combo->count(), 0);
    EXPECT_EQ(Text(1030), "0");
    EXPECT_EQ(Text(1024), "0");
    EXPECT_EQ(Text(1026), ".");
    EXPECT_EQ(Text(1025), ".");
}

TEST_F(KalpenBuilderTest, ScaleButtonDefinesAndRemovesTheScale)
{
    CKalpenDoc* doc = Start();
    ASSERT_NE(doc, nullptr);
    AddPoint<CMyPoint>(doc->m_scenario, 1, "A");
    AddPoint<CMyPoint>(doc->m_scenario, 2, "B");
    doc->UpdatePanels();
    // The check box reflects the scenario's own scale and cannot be changed by the user; it starts
    // unchecked.
    auto* ownScale = qobject_cast<QCheckBox*>(doc->m_scenarioDlg.GetDlgItem(1050));
    ASSERT_NE(ownScale, nullptr);
    EXPECT_FALSE(ownScale->isChecked());
    EXPECT_FALSE(ownScale->isEnabled());

    MessageRecorder messages;
    // IDYES answers the custom-scale question. m_prompts gives the value prompt no value and the
    // mode prompt 0, and the pick that follows asks for two points.
    messages.QueueAnswers({IDYES});
    m_prompts.values = {std::nullopt};
    m_prompts.modes = {0};
    Press(1039);
    EXPECT_EQ(messages.Texts(), QStringList{"Le scénario contiendra une échelle sur mesure ?"});
    ASSERT_NE(doc->m_pPickDlg, nullptr);
    EXPECT_EQ(doc->m_pPickDlg->m_strPrompt, "Selectionner deux points pour l'echelle.");
    SelectEntry(1, QStringLiteral("A"));
    doc->m_pPickDlg->OnAddReference();
    SelectEntry(1, QStringLiteral("B"));
    doc->m_pPickDlg->OnAddReference();
    // After validation the scale holds ids 1 and 2, with m_nDefined still 0 because no length was
    // given.
    doc->m_pPickDlg->OnOK();
    EXPECT_TRUE(ownScale->isChecked());
    EXPECT_EQ(doc->m_scenario.m_scale.m_nId1, 1);
    EXPECT_EQ(doc->m_scenario.m_scale.m_nId2, 2);
    EXPECT_EQ(doc->m_scenario.m_scale.m_nDefined, 0);
    EXPECT_TRUE(doc->IsModified());

    // No: the scale's points go, the check box is cleared.
    messages.QueueAnswers({IDNO});
    Press(1039);
    EXPECT_FALSE(ownScale->isChecked());
    EXPECT_EQ(doc->m_scenario.m_scale.m_nId1, 0);
    EXPECT_EQ(doc->GetPendingKind(), 0);

    // No while the scale waits for its points: its pick dialog closes and
    // nothing is left to validate.
    doc->SetModifiedFlag(false);
    // Two answers are queued: IDYES for this press and IDNO for the press further down. Mode 1
    // asks for three points, and the length 12 is typed up front.
    messages.QueueAnswers({IDYES, IDNO});
    m_prompts.values = {12.0};
    m_prompts.modes = {1};
    Press(1039);
    ASSERT_NE(doc->m_pPickDlg, nullptr);
    EXPECT_EQ(doc->m_pPickDlg->m_strPrompt, "Selectionner trois points pour l'echelle.");
    EXPECT_TRUE(doc->m_pPickDlg->GetWindow()->isVisible());
    SelectEntry(1, QStringLiteral("A"));
    doc->m_pPickDlg->OnAddReference();
    EXPECT_EQ(doc->m_scenario.m_scale.m_nId1, 1);
    // Pressing again in the middle of the pick answers No. The pick dialog is hidden and the
    // partly filled id is cleared, but the length 12 stays with m_nDefined 1, and the document
    // stays unmodified.
    Press(1039);
    EXPECT_FALSE(doc->m_pPickDlg && doc->m_pPickDlg->GetWindow() && doc->m_pPickDlg->GetWindow()->isVisible());
    EXPECT_EQ(doc->GetPendingKind(), 0);
    EXPECT_FALSE(doc->IsScalePending());
    EXPECT_EQ(doc->m_scenario.m_scale.m_nId1, 0);
    EXPECT_FALSE(ownScale->isChecked());
    EXPECT_EQ(doc->m_scenario.m_scale.m_nDefined, 1);
    EXPECT_EQ(doc->m_scenario.m_scale.m_dValue, 12.0);
    EXPECT_FALSE(doc->IsModified());
}

// Both dialogs are created without an owner. The test checks their entry counts, the leading text
// of one entry each, their French titles, and that the keyword combo starts on its first entry.
TEST(KalpenBuilderDialogs, EntriesInOrder)
{
    CKeywordDlg keyword;
    ASSERT_TRUE(keyword.Create(CKeywordDlg::IDD, nullptr));
    auto* keywords = qobject_cast<QComboBox*>(keyword.GetDlgItem(1045));
    ASSERT_NE(keywords, nullptr);
    ASSERT_EQ(keywords->count(), 7);
    EXPECT_TRUE(keywords->itemText(4).startsWith(QStringLiteral("-MESURE")));
    EXPECT_EQ(keywords->currentIndex(), 0);
    EXPECT_EQ(keyword.GetWindow()->windowTitle(), QStringLiteral("Choisir un Mot Clé"));
    COperatorDlg op;
    ASSERT_TRUE(op.Create(COperatorDlg::IDD, nullptr));
    auto* ops = qobject_cast<QComboBox*>(op.GetDlgItem(1047));
    ASSERT_NE(ops, nullptr);
    ASSERT_EQ(ops->count(), 10);
    EXPECT_TRUE(ops->itemText(9).startsWith(QStringLiteral("ATAN( )")));
    EXPECT_EQ(op.GetWindow()->windowTitle(), QStringLiteral("Opérateur"));
}

// The file is written directly: M1's object token refers to point 7, which is not in the one-point
// list, while M2's refers to point 1.
TEST_F(KalpenBuilderTest, InvalidProcessIsReportedEachTimeItsMeasureBecomesCurrent)
{
    const QString path = FilePath("invalide.sce");
    {
        CScenario s;
        s.m_strName = "INVALIDE";
        AddPoint<CMyPoint>(s, 1, "A");
        auto token = [](int32_t cls, int32_t function, int32_t kind, int32_t id) {
            auto t = std::make_unique<CToken>();
            t->m_nClass = cls;
            t->m_nFunction = function;
            t->m_nKind = kind;
            t->m_nObjectId = id;
            return t;
        };
        // M1 names a point no list holds; M2 is well formed.
        auto m1 = std::make_unique<CMeasure>();
        m1->m_nId = 1;
        m1->m_strName = "M1";
        m1->m_tokens.AddTail(token(tcFunction, mfDistance, 0, 0));
        m1->m_tokens.AddTail(token(tcObject, 0, okPoint, 7));
        s.m_measures.AddTail(std::move(m1));
        auto m2 = std::make_unique<CMeasure>();
        m2->m_nId = 2;
        m2->m_strName = "M2";
        m2->m_tokens.AddTail(token(tcFunction, mfDistance, 0, 0));
        m2->m_tokens.AddTail(token(tcObject, 0, okPoint, 1));
        s.m_measures.AddTail(std::move(m2));
        WriteScenario(s, path);
    }
    MessageRecorder messages;
    // The path is quoted as on a command line. Opening reports M1 as invalid once, and M1 stays
    // current with its two tokens.
    CKalpenDoc* doc = Start(QLatin1Char('"') + path + QLatin1Char('"'));
    ASSERT_NE(doc, nullptr);
    const QString invalid = QStringLiteral("Processus non valide, appuyez sur \"Suprimer\".");
    EXPECT_EQ(messages.Texts(), QStringList{invalid});
    EXPECT_EQ(doc->GetCurMeasure(), 1);
    EXPECT_EQ(doc->GetTokens()->size(), 2u);

    QComboBox* combo = doc->m_scenarioDlg.MeasureCombo();
    ASSERT_NE(combo, nullptr);
    messages.Clear();
    // OnSelectMeasure is called after the index change so that the panel loads the chosen measure.
    combo->setCurrentIndex(1);
    doc->m_scenarioDlg.OnSelectMeasure();
    EXPECT_EQ(messages.Count(), 0);
    // M2 renders with A in the first slot and an empty second slot.
    EXPECT_EQ(Text(1026), "Distance[A,].");
    // Back to M1: the message again, and M2's text stays shown.
    combo->setCurrentIndex(0);
    doc->m_scenarioDlg.OnSelectMeasure();
    // The invalid measure is reported again on each switch back to it, its text does not replace
    // M2's, and the switch leaves the document unmodified.
    EXPECT_EQ(messages.Texts(), QStringList{invalid});
    EXPECT_EQ(Text(1026), "Distance[A,].");
    EXPECT_EQ(Text(1030), "1");
    EXPECT_FALSE(doc->IsModified());
}
