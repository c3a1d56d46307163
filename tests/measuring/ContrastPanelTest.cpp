// The contrast and luminosity panel: where it stands on the main window and
// what it tells the column of side panels, the scroll rules of its two bars,
// and the picture they give from the unprocessed copy (values worked out by
// hand from the tables of brightness and contrast). Then the document window
// beside the column once a radiograph is loaded through File New.

#include "measuring/CommandIds.h"
#include "measuring/ContrastPanelDlg.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "measuring/MainFrame.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/Frame.h"
#include "tests/measuring/TestFiles.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/KalvorAppFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScrollBarParts.h"

#include <QMdiArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <optional>

namespace {

// A colour of a 24-bit picture as GetPixel gives it.
uint32_t Rgb(int r, int g, int b)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

// Three pixels whose channels land on either side of 128 and at the clamps.
const std::array<uint32_t, 3> kOriginal = {Rgb(140, 100, 200), Rgb(0, 128, 255), Rgb(30, 60, 90)};

class ContrastPanel : public testing::Test {
protected:
    void SetUp() override
    {
        m_frame.setGeometry(40, 30, 900, 700);
        m_frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
        KalvorApp().SetMainWndHook(&m_frame);
        CImage picture;
        ASSERT_TRUE(picture.Create(3, 1, 24));
        for (int x = 0; x < 3; ++x)
            picture.SetPixel(x, 0, kOriginal[size_t(x)]);
        m_doc.TakeRadiograph(std::move(picture));
        m_doc.m_onUpdateViews = [this] { ++m_nRedraws; };
        m_doc.CreateContrastPanel();
        ASSERT_TRUE(m_doc.ContrastPanel().IsWindowCreated());
    }
    void TearDown() override { KalvorApp().SetMainWndHook(nullptr); }

    CContrastPanelDlg& Panel() { return m_doc.ContrastPanel(); }
    void Scroll(int bar, int code, int pos = 0) { Panel().OnHScroll(code, pos, bar); }
    std::array<uint32_t, 3> Shown() const
    {
        return {m_doc.m_image.GetPixel(0, 0), m_doc.m_image.GetPixel(1, 0), m_doc.m_image.GetPixel(2, 0)};
    }

    QWidget m_frame;
    CKalvorDoc m_doc;
    int m_nRedraws = 0;
};

} // namespace

TEST(ContrastPanelRules, ScrollCodesMoveTheBarWithinItsRange)
{
    struct Case {
        int code, nPos, from;
        std::optional<int> to;
    };
    const Case cases[] = {
        {SB_LINELEFT, 0, 100, 99},        {SB_LINERIGHT, 0, 100, 101},
        {SB_PAGELEFT, 0, 100, 90},        {SB_PAGERIGHT, 0, 100, 110},
        {SB_THUMBPOSITION, 150, 100, 150}, {SB_LEFT, 0, 100, 0},
        {SB_RIGHT, 0, 100, 200},
        // At the ends and clamped.
        {SB_LINELEFT, 0, 0, std::nullopt}, {SB_LINERIGHT, 0, 200, std::nullopt},
        {SB_PAGERIGHT, 0, 195, 200},      {SB_PAGELEFT, 0, 4, 0},
        {SB_LEFT, 0, 0, std::nullopt},     {SB_RIGHT, 0, 200, std::nullopt},
        // Released where it stood, dragged, ended: nothing.
        {SB_THUMBPOSITION, 100, 100, std::nullopt},
        {SB_THUMBTRACK, 150, 100, std::nullopt},
        {SB_ENDSCROLL, 0, 100, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CContrastPanelDlg::ScrolledPosition(c.code, c.nPos, c.from), c.to)
            << "code " << c.code << " from " << c.from;
}

TEST_F(ContrastPanel, StandsAtTheMainWindowsBottomRightAndSetsTheColumn)
{
    QDialog* w = Panel().GetWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The template's size, in pixels, is what the column takes; the window
    // is 2 pixels larger each way, 2 pixels inside the frame's corner.
    const int width = m_doc.m_runner.PanelWidth();
    const int height = m_doc.m_runner.BottomPanelHeight();
    EXPECT_EQ(QSize(width, height), Panel().MapDialogRect(QRect(0, 0, 100, 30)).size());
    const QRect r = m_frame.frameGeometry();
    EXPECT_EQ(w->frameGeometry(), QRect(r.x() + r.width() - width - 4, r.y() + r.height() - height - 4,
                                        width + 2, height + 2));
    // Both bars from 0 to 200 at 100; contrast above, luminosity below.
    for (const CScrollBar* bar : {&Panel().m_sbContrast, &Panel().m_sbLuminosity}) {
        int low = -1, high = -1;
        bar->GetScrollRange(&low, &high);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, 200);
        EXPECT_EQ(bar->GetScrollPos(), 100);
    }
    EXPECT_LT(Panel().m_sbContrast.GetScrollBar()->y(), Panel().m_sbLuminosity.GetScrollBar()->y());
    EXPECT_EQ(Panel().m_sbContrast.GetScrollBar()->objectName(), QStringLiteral("1003"));
    // Enter does not close it.
    QTest::keyClick(w, Qt::Key_Return);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ContrastPanel, ContrastThenBrightnessFromTheUnprocessedCopy)
{
    using P = CContrastPanelDlg;
    // C to 150: contrast +50, factor 250: i -> 250 (i - 128) / 100 + 128.
    Scroll(P::IDC_CONTRAST, SB_THUMBPOSITION, 150);
    EXPECT_EQ(Panel().m_nContrast, 50);
    EXPECT_EQ(Panel().m_sbContrast.GetScrollPos(), 150);
    EXPECT_EQ(Shown(), (std::array<uint32_t, 3>{Rgb(158, 58, 255), Rgb(0, 128, 255), Rgb(0, 0, 33)}));
    EXPECT_EQ(m_nRedraws, 1);
    EXPECT_TRUE(m_doc.m_bKeepView);

    // L to 80: brightness -20, factor 80: i -> 80 i / 100, after the contrast.
    Scroll(P::IDC_LUMINOSITY, SB_THUMBPOSITION, 80);
    EXPECT_EQ(Panel().m_nLuminosity, -20);
    EXPECT_EQ(Shown(), (std::array<uint32_t, 3>{Rgb(126, 46, 204), Rgb(0, 102, 204), Rgb(0, 0, 26)}));

    // C back to 100: only the brightness is left, on the original.
    Scroll(P::IDC_CONTRAST, SB_THUMBPOSITION, 100);
    EXPECT_EQ(Panel().m_nContrast, 0);
    EXPECT_EQ(Shown(), (std::array<uint32_t, 3>{Rgb(112, 80, 160), Rgb(0, 102, 204), Rgb(24, 48, 72)}));

    // L up two pages and one line: brightness +1, factor 102.
    Scroll(P::IDC_LUMINOSITY, SB_PAGERIGHT);
    Scroll(P::IDC_LUMINOSITY, SB_PAGERIGHT);
    Scroll(P::IDC_LUMINOSITY, SB_LINERIGHT);
    EXPECT_EQ(Panel().m_nLuminosity, 1);
    EXPECT_EQ(Shown(), (std::array<uint32_t, 3>{Rgb(142, 102, 204), Rgb(0, 130, 255), Rgb(30, 61, 91)}));

    // Both at 100: the unprocessed picture itself.
    Scroll(P::IDC_LUMINOSITY, SB_LINELEFT);
    EXPECT_EQ(Shown(), kOriginal);
    EXPECT_EQ(m_nRedraws, 7);

    // Nothing changes, nothing is redrawn.
    Scroll(P::IDC_LUMINOSITY, SB_THUMBTRACK, 170);
    Scroll(P::IDC_LUMINOSITY, SB_ENDSCROLL);
    Scroll(P::IDC_CONTRAST, SB_THUMBPOSITION, 100);
    EXPECT_EQ(m_nRedraws, 7);
}

TEST_F(ContrastPanel, ANegativeStaysThroughAMoveOfTheBars)
{
    m_doc.ToggleNegative();
    Scroll(CContrastPanelDlg::IDC_LUMINOSITY, SB_LINERIGHT);
    // Brightness +1, then the negative: 255 - 102 i / 100.
    EXPECT_EQ(Shown(), (std::array<uint32_t, 3>{Rgb(113, 153, 51), Rgb(255, 125, 0), Rgb(225, 194, 164)}));
    Scroll(CContrastPanelDlg::IDC_LUMINOSITY, SB_LINELEFT);
    EXPECT_EQ(Shown(), (std::array<uint32_t, 3>{Rgb(115, 155, 55), Rgb(255, 127, 0), Rgb(225, 195, 165)}));
}

TEST_F(ContrastPanel, TheUsersClickOnABarReachesThePicture)
{
    QScrollBar* bar = Panel().m_sbContrast.GetScrollBar();
    ASSERT_NE(bar, nullptr);
    const QRect right = ScrollBarPart(bar, QStyle::SC_ScrollBarAddLine);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, right.center());
    EXPECT_EQ(bar->value(), 101);
    EXPECT_EQ(Panel().m_nContrast, 1);
    EXPECT_EQ(m_nRedraws, 1);
}

// ---- The document window beside the column ---------------------------------------

namespace {

class ContrastPanelInProgram : public kalvor::test::KalvorAppFixture<> {
protected:
    void SetUp() override
    {
        KalvorAppFixture::SetUp();
        ASSERT_TRUE(m_files.isValid());
        KalvorApp().m_makeView = [] { return new CKalvorView; };
        ASSERT_NO_FATAL_FAILURE(Start(true));
    }

    CKalvorDoc* NewDocument(const QString& image)
    {
        FileDialogAnswers files{image};
        ModalAnswers dialog140({ModalAnswers::Key(Qt::Key_Return)});
        KalvorApp().OnFileNew();
        const auto docs = KalvorApp().GetDocManager()->GetDocuments();
        return docs.size() == 1 ? static_cast<CKalvorDoc*>(docs.front()) : nullptr;
    }

    static QRect WindowOf(CView* view) { return static_cast<CMDIChildWnd*>(view->GetHost())->geometry(); }

    QTemporaryDir m_files;
};

} // namespace

TEST_F(ContrastPanelInProgram, TheDocumentWindowStandsBesideTheColumnInOneAndTwoWindows)
{
    CKalvorApp& app = KalvorApp();
    WriteScenario(m_files.filePath("s.sce"), "Hanche", false);
    kalvor::test::ChooseScenario(app, m_files.filePath("s.sce"));
    app.SetScaleSettings(stComputed, app.GetResolution(), app.GetFactor());
    WriteImage(m_files.filePath("rx.bmp"), 400, 300);
    CKalvorDoc* doc = NewDocument(m_files.filePath("rx.bmp"));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->ContrastPanel().IsWindowCreated());

    const int column = doc->m_runner.PanelWidth();
    EXPECT_EQ(column + 2, doc->ContrastPanel().GetWindow()->width());
    EXPECT_EQ(column, doc->SidePanels().m_scenarioPanel.GetWindow()->width());
    // The point panel docks on the contrast panel.
    const QRect point = doc->SidePanels().m_pointPanel.GetWindow()->frameGeometry();
    EXPECT_EQ(point.y() + point.height(), doc->ContrastPanel().GetWindow()->frameGeometry().y());

    const QSize area = Frame()->GetMDIClient()->viewport()->size();
    ASSERT_EQ(doc->GetViews().size(), 1u);
    EXPECT_EQ(WindowOf(doc->GetViews()[0]), QRect(0, 0, area.width() - column, area.height()));

    ASSERT_TRUE(Frame()->OnCommand(ID_WINDOW_NEW));
    ASSERT_EQ(doc->GetViews().size(), 2u);
    const int left = area.width() - column;
    EXPECT_EQ(WindowOf(doc->GetViews()[0]), QRect(0, 0, left / 2, area.height()));
    EXPECT_EQ(WindowOf(doc->GetViews()[1]), QRect(left / 2, 0, left - left / 2, area.height()));

    // The panel goes with its document.
    QPointer<QDialog> panel = doc->ContrastPanel().GetWindow();
    {
        MessageRecorder no(IDNO);
        app.GetDocManager()->CloseAllDocuments();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
}
