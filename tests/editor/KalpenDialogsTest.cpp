// The value dialog's exchange, the view's background and where the panels stand.

#include "tests/editor/KalpenTestApp.h"
#include "tests/support/MessageRecorder.h"

#include "editor/KalpenView.h"
#include "editor/ValueDlg.h"

#include <QImage>
#include <QPainter>
#include <QLineEdit>
#include <QSet>

// Each case uses a fresh dialog preset to 7, types the text and presses OK. It then checks either
// the accepted value with the dialog hidden, or the "Entrez un nombre." message with the dialog
// still shown.
TEST(KalpenValueDialog, TakesOnlyAFiniteNumber)
{
    struct Case {
        const char* text;
        bool accepted;
        double value;
    };
    // Refused: empty or blank text, letters, a comma as decimal separator, an exponent out of
    // double's range, and the words inf and nan. Surrounding spaces around a number are accepted.
    const Case cases[] = {
        {"2.5", true, 2.5},   {"-3", true, -3.0}, {" 1e3 ", true, 1000.0}, {"", false, 0.0},
        {"  ", false, 0.0},
        {"abc", false, 0.0},  {"2,5", false, 0.0}, {"1e999", false, 0.0},  {"inf", false, 0.0},
        {"nan", false, 0.0},
    };
    for (const Case& c : cases) {
        CValueDlg dlg;
        dlg.m_strPrompt = QStringLiteral("Longueur ?");
        dlg.m_dValue = 7.0;
        ASSERT_TRUE(dlg.Create(CValueDlg::IDD, nullptr));
        auto* prompt = qobject_cast<QLineEdit*>(dlg.GetDlgItem(1049));
        auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(1046));
        ASSERT_TRUE(prompt && edit);
        EXPECT_EQ(prompt->text(), "Longueur ?");
        EXPECT_TRUE(prompt->isReadOnly());
        // The preset 7.0 is shown without decimals.
        EXPECT_EQ(edit->text(), "7");
        edit->setText(QString::fromUtf8(c.text));
        MessageRecorder messages;
        dlg.OnOK();
        if (c.accepted) {
            EXPECT_EQ(messages.Count(), 0) << c.text;
            EXPECT_EQ(dlg.m_dValue, c.value) << c.text;
            EXPECT_FALSE(dlg.GetWindow()->isVisible()) << c.text;
        } else {
            EXPECT_EQ(messages.Last(), "Entrez un nombre.") << c.text;
            EXPECT_TRUE(dlg.GetWindow()->isVisible()) << c.text;
        }
    }
}

// Paints the view into a 40 by 40 image and expects only black and one grey, with at least one
// all-grey row and one all-grey column. It then checks where the two panels stand.
TEST_F(KalpenWindowTest, ViewIsCrossHatchedAndPanelsStandAtItsTopLeft)
{
    CKalpenDoc* doc = Start();
    auto* view = dynamic_cast<CKalpenView*>(Frame()->GetActiveView());
    ASSERT_NE(view, nullptr);
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        view->OnDraw(painter);
    }
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) & 0xFFFFFF);
    EXPECT_EQ(colours, (QSet<QRgb>{0x000000, 0x464646}));
    // Lines both ways: a whole row and a whole column of grey.
    auto greyRow = [&](int y) {
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0x464646)
                return false;
        return true;
    };
    auto greyColumn = [&](int x) {
        for (int y = 0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0x464646)
                return false;
        return true;
    };
    bool row = false, column = false;
    for (int i = 0; i < 40; ++i) {
        row |= greyRow(i);
        column |= greyColumn(i);
    }
    EXPECT_TRUE(row && column);

    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    const QRect scenario = doc->m_scenarioDlg.GetWindow()->frameGeometry();
    const QRect references = doc->m_referencesDlg.GetWindow()->frameGeometry();
    // The SCENARIO frame sits one pixel up and left of the view's origin, and REFERENCES starts at
    // its right edge on the same top.
    EXPECT_EQ(scenario.topLeft(), origin - QPoint(1, 1));
    EXPECT_EQ(references.topLeft(), QPoint(scenario.right(), scenario.top()));
    // The document keeps the SCENARIO frame height; the pick dialog is placed by that height.
    EXPECT_EQ(doc->m_nScenarioDlgHeight, scenario.height());
    EXPECT_EQ(doc->m_scenarioDlg.GetWindow()->windowTitle(), "SCENARIO");
    EXPECT_EQ(doc->m_referencesDlg.GetWindow()->windowTitle(), QString::fromUtf8("REFERENCES du Scénario"));
    EXPECT_FALSE(doc->m_referencesDlg.GetWindow()->windowFlags() & Qt::WindowCloseButtonHint);

    // Enter and Escape leave the panels where they are.
    doc->m_referencesDlg.OnCommand(IDOK);
    doc->m_referencesDlg.OnCommand(IDCANCEL);
    doc->m_scenarioDlg.OnCommand(IDCANCEL);
    EXPECT_TRUE(doc->m_referencesDlg.GetWindow()->isVisible());
    EXPECT_TRUE(doc->m_scenarioDlg.GetWindow()->isVisible());
}
