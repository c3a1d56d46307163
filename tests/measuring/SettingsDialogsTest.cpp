// The scale-type and graphics dialogs as the menus open them: what they show
// of the settings, the limits they refuse, what OK stores, what the settings
// store keeps and what the next new measurement takes.

#include "measuring/CommandIds.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/SettingsDialogs.h"
#include "platform/settings/Registry.h"
#include "tests/support/KalvorAppFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/QtPrinters.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The settings-store section under which SaveSettings writes the scale entries and from which
// StoredText reads them back by entry name.
const QString kSection = QStringLiteral("Software\\Brenak\\Kalvor\\Remnants");

template <class Control>
Control* Item(QDialog* w, int id)
{
    // Controls are looked up by object name, which is the id in decimal. A missing control is
    // reported with its id as a non-fatal failure, and null is still returned to the caller.
    auto* c = w->findChild<Control*>(QString::number(id));
    EXPECT_NE(c, nullptr) << id;
    return c;
}

// A click on the button's indicator, where a user clicks.
void ClickRadio(QDialog* w, int id)
{
    QRadioButton* b = Item<QRadioButton>(w, id);
    // The click lands 6 pixels in from the left edge at mid-height, on the round indicator rather
    // than on the label text.
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
}

// The index of the checked button among those ids, -1 when none is.
int Checked(QDialog* w, std::initializer_list<int> ids)
{
    // The result is the position in the list given, not the id. For example, {IDC_ON_IMAGE,
    // IDC_COMPUTED, IDC_PREDEFINED} gives 1 when IDC_COMPUTED is the checked button.
    int index = 0;
    for (int id : ids) {
        if (Item<QRadioButton>(w, id)->isChecked())
            return index;
        ++index;
    }
    return -1;
}

QString StoredText(const char* entry)
{
    // An absent entry reads as an empty string through value_or, so a missing value fails the
    // comparison with the expected text instead of stopping the test.
    return CRegistry::CurrentUser().GetValue(kSection, QString::fromLatin1(entry)).value_or(QString());
}

class SettingsDialogs : public kalvor::test::KalvorAppFixture<> {
protected:
    void SetUp() override
    {
        KalvorAppFixture::SetUp();
        // If the start fails fatally, SetUp stops here and the test body does not run against a
        // half-started application.
        ASSERT_NO_FATAL_FAILURE(Start(true));
    }
};

} // namespace

TEST_F(SettingsDialogs, ScaleTypeDialogStoresWhatItsLimitsAllowForTheNextMeasurement)
{
    // The fields after accepted are read only for accepted rows. Rejected rows are checked against
    // the preset values instead.
    struct Case {
        int choice;              // button clicked
        const char* resolution;  // typed
        const char* factor;
        bool accepted;
        ScaleType type;          // stored when accepted
        int dpi;
        double magnification;
        const char* factorText;  // as the settings store keeps it
    };
    // The rows probe both edges of each limit. Resolutions 50 and 1000 pass, while 49 and 1001 are
    // refused. Factors 0.01 and 100 pass, while 0, 101 and an empty field are refused. Accepted
    // factors are kept with six decimals, so 0.01 becomes "0.010000".
    const Case cases[] = {
        {CScaleTypeDlg::IDC_COMPUTED, "50", "0.01", true, stComputed, 50, 0.01, "0.010000"},
        {CScaleTypeDlg::IDC_PREDEFINED, "1000", "100", true, stPredefined, 1000, 100.0, "100.000000"},
        {CScaleTypeDlg::IDC_ON_IMAGE, "300", "1.5", true, stOnImage, 300, 1.5, "1.500000"},
        {CScaleTypeDlg::IDC_COMPUTED, "49", "1", false, stComputed, 0, 0.0, ""},
        {CScaleTypeDlg::IDC_COMPUTED, "1001", "1", false, stComputed, 0, 0.0, ""},
        {CScaleTypeDlg::IDC_COMPUTED, "300", "0", false, stComputed, 0, 0.0, ""},
        {CScaleTypeDlg::IDC_COMPUTED, "300", "101", false, stComputed, 0, 0.0, ""},
        {CScaleTypeDlg::IDC_COMPUTED, "300", "", false, stComputed, 0, 0.0, ""},
    };
    CKalvorApp& app = KalvorApp();
    for (const Case& c : cases) {
        // Every row starts from computed, 120 dpi and 1.25. This is what the dialog must show each
        // time, and what a refused row must leave in place.
        app.SetScaleSettings(stComputed, 120, 1.25);
        // -2 is a sentinel that differs from Checked's -1, so a dialog that never opened cannot
        // pass as one with no choice.
        int shownType = -2;
        QString shownDpi, shownFactor, title;
        bool stayedOpen = false;
        // Counts the message boxes raised while it lives. A refused value must raise exactly one.
        MessageRecorder messages;
        {
            // The answer runs while the dialog is modal. It records what the dialog shows before
            // touching anything, then sets the case's choice and texts and presses OK.
            ModalAnswers answers({[&](QDialog* w) {
                title = w->windowTitle();
                shownType = Checked(w, {CScaleTypeDlg::IDC_ON_IMAGE, CScaleTypeDlg::IDC_COMPUTED,
                                        CScaleTypeDlg::IDC_PREDEFINED});
                shownDpi = Item<QLineEdit>(w, CScaleTypeDlg::IDC_RESOLUTION)->text();
                shownFactor = Item<QLineEdit>(w, CScaleTypeDlg::IDC_FACTOR)->text();
                ClickRadio(w, c.choice);
                Item<QLineEdit>(w, CScaleTypeDlg::IDC_RESOLUTION)->setText(c.resolution);
                Item<QLineEdit>(w, CScaleTypeDlg::IDC_FACTOR)->setText(c.factor);
                QTest::mouseClick(Item<QPushButton>(w, IDOK), Qt::LeftButton);
                // A dialog still visible after OK has refused its input. Cancel then closes it, so
                // that OnCommand can return.
                stayedOpen = w->isVisible();
                if (stayedOpen)
                    QTest::mouseClick(Item<QPushButton>(w, IDCANCEL), Qt::LeftButton);
            }});
            ASSERT_TRUE(Frame()->OnCommand(ID_SCALE_TYPE));
            // No pending answer left proves that the command really opened the dialog and the
            // answer ran.
            EXPECT_EQ(answers.Pending(), 0u);
        }
        const std::string what = std::string(c.resolution) + " dpi, factor " + c.factor;
        EXPECT_EQ(title, QStringLiteral("Echelle  (nouvelles mesures)"));
        // 1 is IDC_COMPUTED's position in the list passed to Checked, matching the computed type
        // preset above.
        EXPECT_EQ(shownType, 1) << what;
        EXPECT_EQ(shownDpi, QStringLiteral("120")) << what;
        EXPECT_EQ(shownFactor, QStringLiteral("1.25")) << what;
        EXPECT_EQ(stayedOpen, !c.accepted) << what;
        EXPECT_EQ(messages.Count(), c.accepted ? 0 : 1) << what;
        // A refused OK followed by Cancel must leave all three settings as they were preset.
        if (!c.accepted) {
            EXPECT_EQ(app.GetScaleType(), stComputed) << what;
            EXPECT_EQ(app.GetResolution(), 120) << what;
            EXPECT_EQ(app.GetFactor(), 1.25) << what;
            continue;
        }
        EXPECT_EQ(app.GetScaleType(), c.type) << what;
        EXPECT_EQ(app.GetResolution(), c.dpi) << what;
        EXPECT_EQ(app.GetFactor(), c.magnification) << what;
        // The next measurement takes them; the settings store keeps them.
        CKalvorDoc next;
        // A new document copies the application's current scale settings, so the values accepted
        // by OK are the ones a new measurement starts with.
        next.TakeScaleSettings(app);
        EXPECT_EQ(next.GetScaleType(), c.type) << what;
        EXPECT_EQ(next.GetResolution(), c.dpi) << what;
        EXPECT_EQ(next.GetFactor(), c.magnification) << what;
        // The store keeps the type and resolution as decimal integers and the factor with six
        // decimals.
        ASSERT_TRUE(app.SaveSettings());
        EXPECT_EQ(StoredText("ScaleType"), QString::number(c.type)) << what;
        EXPECT_EQ(StoredText("Resolution"), QString::number(c.dpi)) << what;
        EXPECT_EQ(StoredText("Factor"), QString::fromLatin1(c.factorText)) << what;
    }
}

TEST_F(SettingsDialogs, ScaleTypeDialogCancelledOrLeftWithoutChoiceKeepsTheScaleType)
{
    CKalvorApp& app = KalvorApp();
    // Only the type changes here; the resolution and factor are passed back unchanged.
    app.SetScaleSettings(stPredefined, app.GetResolution(), app.GetFactor());
    {
        ModalAnswers answers({[](QDialog* w) {
            // The click on IDC_ON_IMAGE is discarded by Cancel, so the predefined type must
            // survive.
            ClickRadio(w, CScaleTypeDlg::IDC_ON_IMAGE);
            QTest::mouseClick(Item<QPushButton>(w, IDCANCEL), Qt::LeftButton);
        }});
        app.OnScaleType();
    }
    EXPECT_EQ(app.GetScaleType(), stPredefined);

    // A dialog whose group has nothing checked gives -1: not a scale type.
    CScaleTypeDlg none;
    // The dialog is never shown; its fields are set by hand to what a group with no checked button
    // leaves behind.
    none.m_nScaleType = -1;
    none.m_nResolution = 200;
    none.m_dFactor = 2.0;
    // The -1 type is not taken and the predefined type stays, while the resolution and factor are
    // still copied.
    TakeScaleTypeDlg(none, app);
    EXPECT_EQ(app.GetScaleType(), stPredefined);
    EXPECT_EQ(app.GetResolution(), 200);
    EXPECT_EQ(app.GetFactor(), 2.0);
}

TEST_F(SettingsDialogs, GraphicsDialogShowsAndStoresPenAndCrossSizes)
{
    // Each row gives the stored size, the choice indices the dialog must show, the buttons
    // clicked, and the values OK must store.
    struct Case {
        int penSize;        // stored before
        bool bigCross;
        int shownWidth;     // choice shown
        int shownCross;
        int clickWidth;     // button clicked
        int clickCross;
        int storedPen;      // after OK
        bool storedBig;
    };
    // Pen sizes map to the first group as 1 to 0 (thin), 3 to 1 (medium) and anything else to 2
    // (thick). OK writes thin as 1, medium as 3 and thick as 5. For example, the first row starts
    // at pen 1 with big crosses, shows thin and big, then clicks medium and small to store 3 and
    // false.
    const Case cases[] = {
        {1, true, 0, 1, CGraphicsPrefsDlg::IDC_MEDIUM, CGraphicsPrefsDlg::IDC_SMALL_CROSSES, 3, false},
        {3, false, 1, 0, CGraphicsPrefsDlg::IDC_THICK, CGraphicsPrefsDlg::IDC_BIG_CROSSES, 5, true},
        {5, true, 2, 1, CGraphicsPrefsDlg::IDC_THIN, CGraphicsPrefsDlg::IDC_BIG_CROSSES, 1, true},
        // Any size but 1 and 3 reads as the third choice, which writes 5.
        {2, false, 2, 0, CGraphicsPrefsDlg::IDC_THICK, CGraphicsPrefsDlg::IDC_SMALL_CROSSES, 5, false},
    };
    CKalvorApp& app = KalvorApp();
    for (const Case& c : cases) {
        app.SetGraphicsPrefs(c.penSize, c.bigCross);
        // -2 tells "never read" apart from Checked's -1, which means nothing checked.
        int width = -2, cross = -2;
        QString title;
        {
            ModalAnswers answers({[&](QDialog* w) {
                title = w->windowTitle();
                width = Checked(w, {CGraphicsPrefsDlg::IDC_THIN, CGraphicsPrefsDlg::IDC_MEDIUM,
                                    CGraphicsPrefsDlg::IDC_THICK});
                // The cross group's index is 0 for small and 1 for big, matching the bigCross flag
                // set before opening.
                cross = Checked(w, {CGraphicsPrefsDlg::IDC_SMALL_CROSSES, CGraphicsPrefsDlg::IDC_BIG_CROSSES});
                ClickRadio(w, c.clickWidth);
                ClickRadio(w, c.clickCross);
                QTest::mouseClick(Item<QPushButton>(w, IDOK), Qt::LeftButton);
            }});
            ASSERT_TRUE(Frame()->OnCommand(ID_GRAPHICS_PREFS));
            EXPECT_EQ(answers.Pending(), 0u);
        }
        EXPECT_EQ(title, QString::fromUtf8("Préférences des graphismes"));
        EXPECT_EQ(width, c.shownWidth) << c.penSize;
        EXPECT_EQ(cross, c.shownCross) << c.penSize;
        EXPECT_EQ(app.GetPenSize(), c.storedPen) << c.penSize;
        EXPECT_EQ(app.UsesBigCross(), c.storedBig) << c.penSize;
    }

    // Cancel keeps both.
    app.SetGraphicsPrefs(3, false);
    {
        ModalAnswers answers({[](QDialog* w) {
            ClickRadio(w, CGraphicsPrefsDlg::IDC_THICK);
            QTest::mouseClick(Item<QPushButton>(w, IDCANCEL), Qt::LeftButton);
        }});
        // The handler is called directly rather than through the frame's command routing.
        app.OnGraphicsPrefs();
    }
    EXPECT_EQ(app.GetPenSize(), 3);
    EXPECT_FALSE(app.UsesBigCross());
}
