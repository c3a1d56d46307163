/*
 * Tests CDialog, whose windows are built from a template in dialog units: BuildControls adds
 * controls by id, DoDataExchange pairs each with a member and its checks, and UpdateData runs that
 * exchange toward the controls or toward the members, stopping with a message at the first
 * refusal. The tests cover creation and destruction, modal and modeless ending by keys and
 * buttons, numbers written and read in the C locale, and the widening of a window whose texts
 * would not fit, shared among the windows of one stretch group.
 */
#include "platform/ui/Button.h"
#include "platform/ui/Dialog.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <clocale>

namespace {

// Control ids; kApply is also the command its button sends.
enum { kName = 10, kCount = 11, kValue = 12, kNote = 13, kApply = 14, kCheck = 15, kRadio1 = 16,
       kRadio2 = 17, kRadio3 = 18, kOther = 19, kCombo = 20, kUpper = 21 };

// A dialog with one field of each kind, its checks, and a command.
class TestDlg : public CDialog {
public:
    // Apply counts its clicks and, when asked, destroys the window from inside its own handler.
    TestDlg() : CDialog(500) { MapCommand(kApply, [this] { ++m_nApplied; if (m_bDestroyOnApply) DestroyWindow(); }); }

    QString m_strName;
    int m_nCount = 0;
    double m_dValue = 0.0;
    QString m_strNote;
    int m_nCheck = 0;
    // -1 stands for no button of the group checked.
    int m_nRadio = -1;
    int m_nOther = -1;
    int m_nCombo = -1;
    QString m_strUpper;
    CButton m_btnApply;
    int m_nApplied = 0;
    int m_nOKs = 0;
    int m_nCancels = 0;
    bool m_bDestroyOnApply = false;
    // Read in BuildControls, so it must be set before Create.
    bool m_bDefaultApply = false;
    bool m_bEndAtInit = false;

    void OnOK() override
    {
        ++m_nOKs;
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        ++m_nCancels;
        CDialog::OnCancel();
    }

    // Null when the id is not a one-line edit, as for the multi-line kNote.
    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(GetDlgItem(id)); }

protected:
    void BuildControls(QDialog*) override
    {
        m_template.cx = 160;
        AddEdit(kName, QRect(4, 4, 60, 12));
        AddEdit(kCount, QRect(4, 18, 60, 12));
        AddEdit(kValue, QRect(4, 32, 60, 12));
        // A multi-line, read-only edit, which shows as a QPlainTextEdit.
        AddEdit(kNote, QRect(70, 4, 60, 30), esMultiLine | esVScroll | esReadOnly);
        AddButton(kApply, "Appliquer", QRect(70, 36, 40, 12), m_bDefaultApply);
        AddButton(IDOK, "OK", QRect(112, 36, 40, 12));
        AddCheckBox(kCheck, "Coché", QRect(4, 46, 60, 10));
        // true starts a group: kRadio1 to kRadio3 form one, and kOther a group of its own.
        AddRadioButton(kRadio1, "Un", QRect(4, 58, 30, 10), true);
        AddRadioButton(kRadio2, "Deux", QRect(36, 58, 30, 10));
        AddRadioButton(kRadio3, "Trois", QRect(68, 58, 30, 10));
        AddRadioButton(kOther, "Autre", QRect(100, 58, 30, 10), true);
        auto* combo = AddComboBox(kCombo, QRect(4, 70, 60, 40));
        combo->addItems({"Droit", "Gauche", "Indifférent"});
        AddEdit(kUpper, QRect(70, 70, 60, 12), esUpperCase);
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        // Binds m_btnApply to the kApply control so the CButton acts on it.
        DDX_Control(pDX, kApply, m_btnApply);
        DDX_Text(pDX, kName, m_strName);
        // Each check follows its exchange and tests the member just saved, so the fields before a
        // refused one are already written.
        DDV_MaxChars(pDX, m_strName, 8);
        DDX_Text(pDX, kCount, m_nCount);
        DDV_MinMaxInt(pDX, m_nCount, 1, 20);
        DDX_Text(pDX, kValue, m_dValue);
        DDV_MinMaxDouble(pDX, m_dValue, 0.0, 1000.0);
        DDX_Text(pDX, kNote, m_strNote);
        DDX_Check(pDX, kCheck, m_nCheck);
        // Takes the group's first button, and the member holds the index of the checked one within
        // that group.
        DDX_Radio(pDX, kRadio1, m_nRadio);
        DDX_Radio(pDX, kOther, m_nOther);
        DDX_CBIndex(pDX, kCombo, m_nCombo);
        DDX_Text(pDX, kUpper, m_strUpper);
    }
    bool OnInitDialog() override
    {
        CDialog::OnInitDialog();
        // Ending during initialisation must make DoModal return without entering its loop.
        if (m_bEndAtInit)
            EndDialog(IDOK);
        return true;
    }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 5 is inside the 1 to 20 range, so saving the untouched dialog passes.
        dlg.m_nCount = 5;
        ASSERT_TRUE(dlg.Create(500, nullptr));
    }
    // Types a text in a control and saves; the messages shown meanwhile.
    QStringList SaveWith(int id, const QString& text, bool* ok = nullptr)
    {
        MessageRecorder rec;
        dlg.Edit(id)->setText(text);
        const bool saved = dlg.UpdateData(true);
        if (ok)
            *ok = saved;
        return rec.Texts();
    }
    TestDlg dlg;
};

} // namespace

TEST(DialogWithoutWindow, ExistsAndRefusesWhatNeedsTheWindow)
{
    TestDlg dlg;
    EXPECT_FALSE(dlg.IsWindowCreated());
    EXPECT_EQ(dlg.GetWindow(), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(kName), nullptr);
    EXPECT_FALSE(dlg.UpdateData(true));
    EXPECT_FALSE(dlg.DestroyWindow());
    dlg.OnOK();      // nothing to end
    dlg.OnCancel();
    // A button bound to no control still reads back the state it was given.
    dlg.m_btnApply.EnableWindow(false);
    EXPECT_FALSE(dlg.m_btnApply.IsWindowEnabled());
}

TEST_F(DialogTest, CreateShowsTheMembersAndASecondCreateIsRefused)
{
    EXPECT_TRUE(dlg.GetWindow()->isVisible());
    EXPECT_EQ(dlg.Edit(kCount)->text(), "5");
    // Zero is written as 0, with no decimal part.
    EXPECT_EQ(dlg.Edit(kValue)->text(), "0");
    // Each control can also be found by its id as its name.
    EXPECT_EQ(dlg.GetWindow()->findChild<QLineEdit*>(QString::number(kCount)), dlg.Edit(kCount));
    EXPECT_FALSE(dlg.Create(500, nullptr));
    EXPECT_EQ(dlg.m_btnApply.GetWindowText(), "Appliquer");
    // Minimum and maximum equal the size, so the window cannot be resized.
    EXPECT_EQ(dlg.GetWindow()->size(), dlg.GetWindow()->minimumSize());
    EXPECT_EQ(dlg.GetWindow()->size(), dlg.GetWindow()->maximumSize());
}

TEST_F(DialogTest, NumbersAreShownInTheCLocaleWithFifteenDigits)
{
    // Even when the C library's own locale would write a decimal comma.
    const char* previous = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    const struct {
        double value;
        const char* text;
    } cases[] = {{12.35, "12.35"}, {999999.0, "999999"}, {0.1, "0.1"}, {-0.5, "-0.5"},
                 {1e20, "1e+20"}, {1.0 / 3.0, "0.333333333333333"}, {123456789012345678.0, "1.23456789012346e+17"}};
    for (const auto& c : cases) {
        dlg.m_dValue = c.value;
        ASSERT_TRUE(dlg.UpdateData(false));
        EXPECT_EQ(dlg.Edit(kValue)->text(), c.text);
    }
    dlg.m_nCount = -42;
    dlg.UpdateData(false);
    EXPECT_EQ(dlg.Edit(kCount)->text(), "-42");
    if (previous)
        std::setlocale(LC_NUMERIC, "C");
}

TEST_F(DialogTest, NumbersTypedAreReadOrRefusedWithTheStandardMessage)
{
    const QString notANumber = "Entrez un nombre.";
    const struct {
        const char* text;
        double value;  // when accepted
        bool accepted;
    } cases[] = {
        {"12.5", 12.5, true},     {"  7.25\t", 7.25, true}, {"+3", 3.0, true},   {"1e3", 1000.0, true},
        {".5", 0.5, true},        {"", 0, false},           {"   ", 0, false},   {"abc", 0, false},
        {"1,5", 0, false},        {"12 mm", 0, false},      {"nan", 0, false},   {"inf", 0, false},
        {"1e999", 0, false},      {"0x10", 0, false},       {"1e", 0, false},    {"+-1", 0, false},
        {"-", 0, false},          {"٣", 0, false},
    };
    for (const auto& c : cases) {
        // 77 marks the member untouched, which a refused text must leave as it is.
        dlg.m_dValue = 77.0;
        bool ok = false;
        const QStringList messages = SaveWith(kValue, c.text, &ok);
        EXPECT_EQ(ok, c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_TRUE(messages.isEmpty()) << c.text;
            EXPECT_EQ(dlg.m_dValue, c.value) << c.text;
        } else {
            EXPECT_EQ(messages, QStringList{notANumber}) << c.text;
            EXPECT_EQ(dlg.m_dValue, 77.0) << c.text;
            // The refused text is selected, ready to be typed over.
            EXPECT_EQ(dlg.Edit(kValue)->selectedText(), dlg.Edit(kValue)->text()) << c.text;
        }
    }
}

TEST_F(DialogTest, IntegersTypedAreReadOrRefused)
{
    const struct {
        const char* text;
        int value;
        bool accepted;
    } cases[] = {{"12", 12, true},  {" 7 ", 7, true},  {"+8", 8, true},     {"", 0, false},
                 {"3.5", 0, false}, {"1e1", 0, false}, {"99999999999", 0, false}, {"x", 0, false}};
    for (const auto& c : cases) {
        dlg.m_nCount = 5;
        bool ok = false;
        const QStringList messages = SaveWith(kCount, c.text, &ok);
        EXPECT_EQ(ok, c.accepted) << c.text;
        // 99999999999 does not fit an int and is refused like text that is not a whole number.
        EXPECT_EQ(dlg.m_nCount, c.accepted ? c.value : 5) << c.text;
        EXPECT_EQ(messages, c.accepted ? QStringList{} : QStringList{"Entrez un entier."}) << c.text;
    }
}

TEST_F(DialogTest, RangesAndLengthsAreCheckedWhenSaving)
{
    const struct {
        int id;
        const char* text;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {kValue, "1500", "Entrez un nombre compris entre 0 et 1000."},
        {kValue, "-0.01", "Entrez un nombre compris entre 0 et 1000."},
        {kValue, "1000", nullptr},
        {kValue, "0", nullptr},
        {kCount, "0", "Entrez un entier compris entre 1 et 20."},
        {kCount, "21", "Entrez un entier compris entre 1 et 20."},
        {kCount, "20", nullptr},
    };
    for (const auto& c : cases) {
        // Both edits reset to the valid 1, so only the field under test can fail.
        dlg.Edit(kValue)->setText("1");
        dlg.Edit(kCount)->setText("1");
        bool ok = false;
        const QStringList messages = SaveWith(c.id, c.text, &ok);
        EXPECT_EQ(ok, c.message == nullptr) << c.text;
        EXPECT_EQ(messages, c.message ? QStringList{c.message} : QStringList{}) << c.text;
    }

    // A length limit is set on the edit when the members are shown, and
    // checked against text that is set past it.
    EXPECT_EQ(dlg.Edit(kName)->maxLength(), 8);
    MessageRecorder rec;
    // The limit on the edit is raised so it takes ten characters, leaving the length check in the
    // exchange to refuse them.
    dlg.m_strName = "ABCDEFGHIJ";
    dlg.Edit(kName)->setMaxLength(32767);
    dlg.Edit(kName)->setText("ABCDEFGHIJ");
    EXPECT_FALSE(dlg.UpdateData(true));
    EXPECT_EQ(rec.Texts(), QStringList{"Entrez au plus 8 caractères."});

    // A read-only edit keeps a text longer than the limit whole, and OK refuses it.
    dlg.Edit(kName)->setMaxLength(32767);
    dlg.Edit(kName)->setReadOnly(true);
    // Showing the member fills the read-only edit with its whole text, and saving refuses it.
    EXPECT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(dlg.Edit(kName)->text(), "ABCDEFGHIJ");
    EXPECT_FALSE(dlg.UpdateData(true));
}

TEST_F(DialogTest, ARefusalKeepsTheFieldsExchangedBeforeIt)
{
    MessageRecorder rec;
    dlg.Edit(kName)->setText("NOUVEAU");
    dlg.Edit(kCount)->setText("6");
    dlg.Edit(kValue)->setText("oops");
    // The exchange stops at the value field, after name and count were saved.
    EXPECT_FALSE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_strName, "NOUVEAU");
    EXPECT_EQ(dlg.m_nCount, 6);
    EXPECT_EQ(rec.Count(), 1);
}

TEST_F(DialogTest, ButtonsChecksRadiosAndListsRoundTrip)
{
    dlg.m_nCheck = 1;
    // Index 2 checks the group's third button, kRadio3.
    dlg.m_nRadio = 2;
    dlg.m_nOther = 0;
    dlg.m_nCombo = 1;
    dlg.m_strNote = "ligne 1\r\nligne 2";
    dlg.m_strUpper = "tête";
    dlg.UpdateData(false);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(dlg.GetDlgItem(kCheck))->isChecked());
    EXPECT_TRUE(qobject_cast<QRadioButton*>(dlg.GetDlgItem(kRadio3))->isChecked());
    // The second group is apart from the first.
    EXPECT_TRUE(qobject_cast<QRadioButton*>(dlg.GetDlgItem(kOther))->isChecked());
    EXPECT_EQ(qobject_cast<QComboBox*>(dlg.GetDlgItem(kCombo))->currentText(), "Gauche");
    // The member's CR LF is shown as a single line break.
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(kNote))->toPlainText(), "ligne 1\nligne 2");
    // The upper-case edit shows the text in capitals.
    EXPECT_EQ(dlg.Edit(kUpper)->text(), "TÊTE");

    QTest::mouseClick(dlg.GetDlgItem(kRadio1), Qt::LeftButton);
    dlg.m_nRadio = -1;
    // kOther is its group's only button, so saving writes 0 over the 5.
    dlg.m_nOther = 5;
    dlg.m_nCheck = 0;
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_nRadio, 0);
    EXPECT_EQ(dlg.m_nOther, 0);
    EXPECT_EQ(dlg.m_nCheck, 1);
    EXPECT_EQ(dlg.m_nCombo, 1);

    dlg.m_nRadio = -1;   // none checked
    dlg.UpdateData(false);
    // With no button of the group checked, saving gives -1.
    dlg.UpdateData(true);
    EXPECT_EQ(dlg.m_nRadio, -1);

    dlg.m_btnApply.EnableWindow(false);
    EXPECT_FALSE(dlg.GetDlgItem(kApply)->isEnabled());
}

TEST_F(DialogTest, EnterIsOKAndEscapeIsCancelWhichHidesAModelessDialog)
{
    dlg.Edit(kCount)->setText("9");
    // Return in an edit sends the default button's command, OK here, which saves and hides the
    // window.
    QTest::keyClick(dlg.Edit(kCount), Qt::Key_Return);
    EXPECT_EQ(dlg.m_nOKs, 1);
    EXPECT_EQ(dlg.m_nCount, 9);
    EXPECT_FALSE(dlg.GetWindow()->isVisible());   // the default OK ends it

    dlg.GetWindow()->show();
    QTest::keyClick(dlg.Edit(kName), Qt::Key_Escape);
    EXPECT_EQ(dlg.m_nCancels, 1);
    EXPECT_FALSE(dlg.GetWindow()->isVisible());
    // Cancel hides a modeless dialog but keeps its window.
    EXPECT_TRUE(dlg.IsWindowCreated());

    // A refused exchange keeps it open.
    dlg.GetWindow()->show();
    MessageRecorder rec;
    dlg.Edit(kValue)->setText("1500");
    // The keypad Enter counts as Return; the refused value brings one message and the window stays
    // shown.
    QTest::keyClick(dlg.Edit(kValue), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(dlg.m_nOKs, 2);
    EXPECT_EQ(rec.Count(), 1);
    EXPECT_TRUE(dlg.GetWindow()->isVisible());
}

TEST_F(DialogTest, ButtonsSendTheirCommands)
{
    QTest::mouseClick(dlg.GetDlgItem(kApply), Qt::LeftButton);
    EXPECT_EQ(dlg.m_nApplied, 1);
    QTest::mouseClick(dlg.GetDlgItem(IDOK), Qt::LeftButton);
    EXPECT_EQ(dlg.m_nOKs, 1);
    // An id with no command mapped returns false.
    EXPECT_FALSE(dlg.OnCommand(9999));
}

TEST(DialogDefaultButton, EnterSendsTheDefaultButtonsCommand)
{
    TestDlg dlg;
    // 1 keeps the count valid, since the fixture's SetUp is not used here.
    dlg.m_nCount = 1;
    dlg.m_bDefaultApply = true;
    ASSERT_TRUE(dlg.Create(500, nullptr));
    // With Apply the default button, Return sends its command instead of OK.
    QTest::keyClick(dlg.Edit(kName), Qt::Key_Return);
    EXPECT_EQ(dlg.m_nApplied, 1);
    EXPECT_EQ(dlg.m_nOKs, 0);
}

TEST(DialogDestroy, AHandlerMayDestroyItsOwnWindow)
{
    TestDlg dlg;
    ASSERT_TRUE(dlg.Create(500, nullptr));
    dlg.m_bDestroyOnApply = true;
    QPointer<QDialog> window = dlg.GetWindow();
    QTest::mouseClick(dlg.GetDlgItem(kApply), Qt::LeftButton);
    EXPECT_FALSE(dlg.IsWindowCreated());
    // Controls are no longer found once the window is destroyed.
    EXPECT_EQ(dlg.GetDlgItem(kName), nullptr);
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());
    // The window is deleted only when deferred deletions run, after the handler that destroyed it
    // has returned.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // The button is unbound from the destroyed control.
    EXPECT_FALSE(dlg.m_btnApply.IsWindowEnabled());

    // And a new window can be made afterwards.
    EXPECT_TRUE(dlg.Create(500, nullptr));
    EXPECT_TRUE(dlg.DestroyWindow());
    EXPECT_FALSE(dlg.DestroyWindow());
}

TEST(DialogDestroy, AWindowDeletedWithItsParentLeavesTheObjectSound)
{
    auto* frame = new QWidget;
    TestDlg dlg;
    ASSERT_TRUE(dlg.Create(500, frame));
    // Deleting the parent deletes the dialog's window, which the dialog object must notice.
    delete frame;
    EXPECT_FALSE(dlg.IsWindowCreated());
    EXPECT_FALSE(dlg.UpdateData(false));
    EXPECT_FALSE(dlg.DestroyWindow());
}

TEST(DialogModal, ReturnsTheButtonAndDestroysTheWindow)
{
    const struct {
        int key;
        int expected;
        int count;  // the member after the dialog
    } cases[] = {{Qt::Key_Return, IDOK, 12}, {Qt::Key_Escape, IDCANCEL, 3}};
    for (const auto& c : cases) {
        TestDlg dlg;
        dlg.m_nCount = 3;
        // A zero-delay timer runs once DoModal's loop is running.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(dlg.IsWindowCreated());
            dlg.Edit(kCount)->setText("12");
            QTest::keyClick(dlg.Edit(kCount), Qt::Key(c.key));
        });
        EXPECT_EQ(dlg.DoModal(), c.expected);
        EXPECT_EQ(dlg.m_nCount, c.count);
        EXPECT_FALSE(dlg.IsWindowCreated());
    }

    // Ended during its initialisation: no loop is entered.
    TestDlg ended;
    ended.m_nCount = 2;
    ended.m_bEndAtInit = true;
    EXPECT_EQ(ended.DoModal(), IDOK);
    EXPECT_FALSE(ended.IsWindowCreated());
}

// Every number of at most 15 significant digits comes back unchanged.
TEST(DialogNumbers, ParseAndFormatHelpersAgree)
{
    for (double v : {0.0, 1.5, -2.25, 12.35, 999999.0, 3.14159265358979, 1e-7, 1e300}) {
        double back = 0;
        ASSERT_TRUE(ParseDialogDouble(FormatDialogDouble(v), back)) << v;
        EXPECT_EQ(back, v);
    }
}

// ---- texts that do not fit

namespace {

// A label of that text in a control of that width, beside an edit.
class LabelDlg : public CDialog {
public:
    // A static of the given width and an edit that fills the rest, ending at 120 units: 4 + width
    // plus 116 - width.
    LabelDlg(QString text, int width, const char* group = nullptr)
        : CDialog(501), m_text(std::move(text)), m_width(width)
    {
        m_template.cx = 120;
        m_template.cy = 20;
        // Null for no group, so each window sizes itself alone.
        m_template.stretchGroup = group;
    }
    QLabel* Label() const { return GetWindow()->findChild<QLabel*>(); }

protected:
    void BuildControls(QDialog*) override
    {
        AddStatic(m_text, QRect(4, 6, m_width, 8));
        AddEdit(kName, QRect(4 + m_width, 4, 116 - m_width, 12));
    }

private:
    QString m_text;
    int m_width;
};

} // namespace

TEST(DialogTextFit, ATextWiderThanItsControlStretchesTheHorizontalUnitJustEnough)
{
    // The trailing space is trimmed before the text is measured.
    const QString text = "Mesure(s) définie(s) ";
    // Its width in dialog units at the window's font, as the mapping counts them.
    LabelDlg probe(text, 100);
    ASSERT_TRUE(probe.Create(501, nullptr));
    // Base units turn dialog units into pixels: x units span x * width / 4 pixels.
    const QSize units = probe.BaseUnits(probe.GetWindow()->font());
    // The text, and the unit it keeps clear on each side.
    const int clear = (CDialog::TextMarginUnits(CDialog::tmStatic) * units.width() + 2) / 4;
    const int needed = QFontMetrics(probe.Label()->font()).horizontalAdvance(text.trimmed()) + 2 * clear;
    // Rounded down, so at w = 8 and 181 pixels needed it is 90 units, which give 180 pixels, and
    // 91 gives 182, enough.
    const int exact = needed * 4 / units.width();   // the widest control it does not fit

    struct Case {
        int width;       // of the label, in dialog units
        bool stretched;
    } cases[] = {{100, false}, {exact + 1, false}, {exact - 2, true}, {exact / 2, true}};
    for (const Case& c : cases) {
        LabelDlg dlg(text, c.width);
        ASSERT_TRUE(dlg.Create(501, nullptr));
        QLabel* label = dlg.Label();
        QWidget* edit = dlg.GetDlgItem(kName);
        const int templateWidth = QRect(0, 0, 120, 20).width() * units.width() / 4;
        if (!c.stretched) {
            EXPECT_EQ(dlg.HorizontalStretch(), 1.0) << c.width;
            EXPECT_EQ(dlg.GetWindow()->width(), templateWidth) << c.width;
        } else if (dlg.HorizontalStretch() < 1.25) {
            EXPECT_GT(dlg.HorizontalStretch(), 1.0) << c.width;
            EXPECT_GE(label->contentsRect().width(), needed) << c.width;
            // Just enough: one step less would not do.
            EXPECT_LT(label->contentsRect().width() * (dlg.HorizontalStretch() - 0.01) / dlg.HorizontalStretch(),
                      needed + 1)
                << c.width;
        }
        // The layout keeps its proportions: the edit still starts where the label ends.
        EXPECT_EQ(edit->x(), label->geometry().right() + 1) << c.width;
        EXPECT_EQ(edit->geometry().right() + 1, dlg.GetWindow()->width() - dlg.MapDialogRect(QRect(0, 0, 0, 0)).x())
            << c.width;
        // Later mappings take the stretch too.
        EXPECT_EQ(dlg.MapDialogRect(QRect(4 + c.width, 4, 116 - c.width, 12)), edit->geometry()) << c.width;
    }

    // Windows of one group share the largest stretch any of them needed.
    LabelDlg wide(text, exact - 2, "test column");
    ASSERT_TRUE(wide.Create(501, nullptr));
    LabelDlg roomy(QStringLiteral("Point"), 100, "test column");
    ASSERT_TRUE(roomy.Create(501, nullptr));
    EXPECT_GT(wide.HorizontalStretch(), 1.0);
    EXPECT_EQ(roomy.HorizontalStretch(), wide.HorizontalStretch());
    EXPECT_EQ(roomy.GetWindow()->width(), wide.GetWindow()->width());
}

namespace {

// A one-line edit of that width, and a caption button, reserving room for
// the widest text the edit shows (none when empty).
class EditDlg : public CDialog {
public:
    EditDlg(QString widest, int width) : CDialog(502), m_widest(std::move(widest)), m_width(width)
    {
        m_template.cx = 100;
        m_template.cy = 20;
    }
    QLineEdit* Edit() const { return qobject_cast<QLineEdit*>(GetDlgItem(kName)); }

protected:
    void BuildControls(QDialog*) override
    {
        // A read-only number edit, shown on its own and with a reserved text.
        AddEdit(kName, QRect(4, 4, m_width, 12), esReadOnly | esNumber);
        // An empty text reserves nothing.
        if (!m_widest.isEmpty())
            ReserveEditText(kName, m_widest);
    }

private:
    QString m_widest;
    int m_width;
};

} // namespace

// An edit's text stands two units inside its frame: the window widens for
// the widest value its template reserves, and only for that.
TEST(DialogTextFit, AnEditWidensForTheWidestValueItsTemplateReserves)
{
    struct Case {
        QString widest;
        int width;        // of the edit, in dialog units
        bool stretched;
    } cases[] = {{"", 12, false}, {"9999", 20, true}, {"9999", 40, false}};
    // 20 units are too narrow for 9999 and 40 are wide enough, so only the middle case stretches.
    for (const Case& c : cases) {
        EditDlg dlg(c.widest, c.width);
        ASSERT_TRUE(dlg.Create(502, nullptr));
        EXPECT_EQ(dlg.HorizontalStretch() > 1.0, c.stretched) << c.widest.toStdString() << " " << c.width;
        if (c.widest.isEmpty())
            continue;
        QLineEdit* edit = dlg.Edit();
        const QSize units = CDialog::BaseUnits(dlg.GetWindow()->font());
        // The two units kept clear inside an edit, turned into pixels rounded to the nearest.
        const int clear = (2 * units.width() + 2) / 4;
        const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        EXPECT_LE(QFontMetrics(edit->font()).horizontalAdvance(c.widest) + 2 * clear, edit->width() - 2 * frame)
            << c.width;
    }
}

namespace {

// A closed drop-down list of that width holding those entries.
class ComboDlg : public CDialog {
public:
    ComboDlg(QStringList entries, int width) : CDialog(503), m_entries(std::move(entries)), m_width(width)
    {
        // The list, a 4-unit margin on each side, a 4-unit gap and the 30-unit button: width + 42.
        m_template.cx = width + 42;
        m_template.cy = 20;
    }
    QComboBox* Combo() const { return qobject_cast<QComboBox*>(GetDlgItem(kName)); }

protected:
    void BuildControls(QDialog*) override
    {
        AddComboBox(kName, QRect(4, 4, m_width, 12))->addItems(m_entries);
        AddButton(IDOK, QStringLiteral("OK"), QRect(4 + m_width + 4, 4, 30, 12));
    }

private:
    QStringList m_entries;
    int m_width;
};

} // namespace

// The chosen entry of a closed list shows beside its arrow: the window
// widens for the widest entry, whichever is chosen, and only as far as that.
TEST(DialogTextFit, AClosedListWidensForItsWidestEntry)
{
    const QString wide = QStringLiteral("-ANGLE   [Entre trois références de la famille des Points]");
    struct Case {
        QStringList entries;
        int width; // of the list, in dialog units
        bool stretched;
    } cases[] = {{{"+", "-"}, 60, false}, {{"+", wide, "-"}, 200, false}, {{"+", wide, "-"}, 180, true}};
    for (const Case& c : cases) {
        ComboDlg dlg(c.entries, c.width);
        ASSERT_TRUE(dlg.Create(503, nullptr));
        EXPECT_EQ(dlg.HorizontalStretch() > 1.0, c.stretched) << c.width;
        QComboBox* combo = dlg.Combo();
        QStyleOptionComboBox option;
        option.initFrom(combo);
        // The part of the closed list that shows the chosen entry, without its arrow.
        const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                                           combo);
        // Each entry must fit, not only the one shown.
        for (const QString& entry : c.entries)
            EXPECT_LE(QFontMetrics(combo->font()).horizontalAdvance(entry), field.width()) << c.width;
        // The button beside it moves along.
        EXPECT_GT(dlg.GetDlgItem(IDOK)->x(), combo->geometry().right());
    }
}
