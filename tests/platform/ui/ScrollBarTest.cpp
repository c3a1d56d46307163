// The dialog's scroll bar: every action of the user reaches the dialog as
// the scroll code and position the system's bars send, and the thumb stays
// where it was unless the dialog moves it.

#include "platform/ui/Dialog.h"
#include "platform/ui/ScrollBar.h"
#include "tests/support/ScrollBarParts.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int kBar = 30;

class BarDlg : public CDialog {
public:
    BarDlg() : CDialog(501)
    {
        m_template.cx = 120;
        m_template.cy = 20;
    }

    CScrollBar m_bar;
    std::vector<std::pair<int, int>> m_codes;   // (code, position) as received
    std::function<void(int, int)> m_react;      // what the handler does then

    // Every code is recorded before m_react runs, so m_codes holds the call even when the reaction
    // moves the bar.
    void OnHScroll(int nSBCode, int nPos, int nIDScrollBar) override
    {
        EXPECT_EQ(nIDScrollBar, kBar);
        m_codes.emplace_back(nSBCode, nPos);
        if (m_react)
            m_react(nSBCode, nPos);
    }

protected:
    void BuildControls(QDialog*) override { AddScrollBar(kBar, QRect(4, 4, 112, 10)); }
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, kBar, m_bar); }
    // The range and position are set after CDialog::OnInitDialog returns, on the bar bound to
    // kBar; every test starts with the thumb at 100, the middle of 0 to 200.
    bool OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_bar.SetScrollRange(0, 200);
        m_bar.SetScrollPos(100);
        return true;
    }
};

QRect Part(QScrollBar* bar, QStyle::SubControl part)
{
    return ScrollBarPart(bar, part);
}

class ScrollBarControl : public testing::Test {
public:
    // The dialog must be shown and exposed before any test clicks or types, or the events would
    // not reach a laid-out bar.
    void SetUp() override
    {
        ASSERT_TRUE(m_dlg.Create(501, nullptr));
        m_w = qobject_cast<QScrollBar*>(m_dlg.GetDlgItem(kBar));
        ASSERT_NE(m_w, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.GetWindow()));
    }
    void TearDown() override { m_dlg.DestroyWindow(); }

    // Clicks the centre of the part's rectangle as the bar's style places it, so the test does not
    // depend on the style's sizes.
    void Click(QStyle::SubControl part)
    {
        QTest::mouseClick(m_w, Qt::LeftButton, Qt::NoModifier, Part(m_w, part).center());
    }

    BarDlg m_dlg;
    QScrollBar* m_w = nullptr;
};

using Codes = std::vector<std::pair<int, int>>;

} // namespace

// The mouse actions end with SB_ENDSCROLL and Home and End do not; each code carries 100 because
// the handler moves nothing.
TEST_F(ScrollBarControl, EachActionSendsItsCodeAndLeavesTheThumbAlone)
{
    struct Case {
        const char* what;
        std::function<void(ScrollBarControl&)> act;
        Codes expected;
    };
    const Case cases[] = {
        {"left arrow", [](ScrollBarControl& t) { t.Click(QStyle::SC_ScrollBarSubLine); },
         {{SB_LINELEFT, 100}, {SB_ENDSCROLL, 100}}},
        {"right arrow", [](ScrollBarControl& t) { t.Click(QStyle::SC_ScrollBarAddLine); },
         {{SB_LINERIGHT, 100}, {SB_ENDSCROLL, 100}}},
        {"trough on the left", [](ScrollBarControl& t) { t.Click(QStyle::SC_ScrollBarSubPage); },
         {{SB_PAGELEFT, 100}, {SB_ENDSCROLL, 100}}},
        {"trough on the right", [](ScrollBarControl& t) { t.Click(QStyle::SC_ScrollBarAddPage); },
         {{SB_PAGERIGHT, 100}, {SB_ENDSCROLL, 100}}},
        {"Home", [](ScrollBarControl& t) { QTest::keyClick(t.m_w, Qt::Key_Home); }, {{SB_LEFT, 100}}},
        {"End", [](ScrollBarControl& t) { QTest::keyClick(t.m_w, Qt::Key_End); }, {{SB_RIGHT, 100}}},
    };
    for (const Case& c : cases) {
        // The records are cleared between cases, but the position is not reset, since no case
        // moves it from 100.
        m_dlg.m_codes.clear();
        c.act(*this);
        EXPECT_EQ(m_dlg.m_codes, c.expected) << c.what;
        EXPECT_EQ(m_dlg.m_bar.GetScrollPos(), 100) << c.what;
        EXPECT_EQ(m_w->sliderPosition(), 100) << c.what;
    }
}

TEST_F(ScrollBarControl, TheThumbIsTrackedThenReleasedWhereItWasLetGo)
{
    const QRect thumb = Part(m_w, QStyle::SC_ScrollBarSlider);
    const QRect groove = Part(m_w, QStyle::SC_ScrollBarGroove);
    const QPoint from = thumb.center();
    // Three quarters along the groove of a 0 to 200 bar lands well past the middle, which is why
    // the drag must give more than 120.
    const QPoint to(groove.left() + groove.width() * 3 / 4, from.y());
    QTest::mousePress(m_w, Qt::LeftButton, Qt::NoModifier, from);
    // The move is sent with the left button among its held buttons, so the bar takes it as a drag
    // of the pressed thumb.
    QMouseEvent move(QEvent::MouseMove, to, m_w->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_w, &move);
    const int dragged = m_w->sliderPosition();
    EXPECT_GT(dragged, 120);
    QTest::mouseRelease(m_w, Qt::LeftButton, Qt::NoModifier, to);

    ASSERT_EQ(m_dlg.m_codes.size(), 3u);
    EXPECT_EQ(m_dlg.m_codes[0], std::make_pair(int(SB_THUMBTRACK), dragged));
    EXPECT_EQ(m_dlg.m_codes[1], std::make_pair(int(SB_THUMBPOSITION), dragged));
    // SB_ENDSCROLL reports the bar's kept position, 100, not the one dragged to.
    EXPECT_EQ(m_dlg.m_codes[2], std::make_pair(int(SB_ENDSCROLL), 100));
    // Nobody took the position: the thumb went back.
    EXPECT_EQ(m_dlg.m_bar.GetScrollPos(), 100);
    EXPECT_EQ(m_w->sliderPosition(), 100);
}

TEST_F(ScrollBarControl, TheBarMovesWhenTheHandlerSetsItsPosition)
{
    // On SB_LINERIGHT, SetScrollPos returns the old position, 100, and leaves 101. On SB_RIGHT,
    // 500 is asked for and the range caps it at 200.
    m_dlg.m_react = [this](int code, int) {
        if (code == SB_LINERIGHT) {
            EXPECT_EQ(m_dlg.m_bar.SetScrollPos(m_dlg.m_bar.GetScrollPos() + 1), 100);
        }
        if (code == SB_RIGHT)
            m_dlg.m_bar.SetScrollPos(500);   // kept within the range
    };
    Click(QStyle::SC_ScrollBarAddLine);
    EXPECT_EQ(m_dlg.m_bar.GetScrollPos(), 101);
    EXPECT_EQ(m_w->sliderPosition(), 101);
    QTest::keyClick(m_w, Qt::Key_End);
    EXPECT_EQ(m_dlg.m_bar.GetScrollPos(), 200);
    int low = -1, high = -1;
    m_dlg.m_bar.GetScrollRange(&low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 200);
}

// A bar bound to no control ignores its setters and reads 0 for its position.
TEST(ScrollBarUnbound, DoesNothingAndReadsZero)
{
    CScrollBar bar;
    bar.SetScrollRange(0, 10);
    EXPECT_EQ(bar.SetScrollPos(5), 0);
    EXPECT_EQ(bar.GetScrollPos(), 0);
}
