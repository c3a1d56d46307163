#pragma once
// A scroll-bar control of a dialog, as the system's scroll bars behave: the
// user's actions (an arrow, the trough, the thumb dragged and released, the
// ends reached from the keyboard) are reported to the dialog as scroll codes
// with a position, and the bar itself moves only when its owner sets the
// position. A member bound by DDX_Control reaches it by its id; unbound,
// every operation does nothing and reads give 0.

#include <QPointer>
#include <QScrollBar>

#include <functional>

class CDataExchange;

// The scroll codes, as the dialog's OnHScroll and OnVScroll receive them.
enum ScrollCode : int {
    SB_LINELEFT = 0,
    SB_LINEUP = 0,
    SB_LINERIGHT = 1,
    SB_LINEDOWN = 1,
    SB_PAGELEFT = 2,
    SB_PAGEUP = 2,
    SB_PAGERIGHT = 3,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4, // the thumb released; the position is where it was let go
    SB_THUMBTRACK = 5,    // the thumb being dragged; the position is where it is now
    SB_LEFT = 6,
    SB_TOP = 6,
    SB_RIGHT = 7,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,     // the mouse button released after any of the above
};

// The widget of the control. Qt's own slider would move at once: this one
// puts its thumb back and reports the code instead.
class CScrollBarWidget : public QScrollBar {
public:
    CScrollBarWidget(Qt::Orientation orientation, QWidget* parent);

    // Called with the code and the position for every action of the user.
    std::function<void(int nSBCode, int nPos)> m_notify;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Notify(int nSBCode, int nPos);
};

class CScrollBar {
public:
    void SetScrollRange(int nMinPos, int nMaxPos);
    void GetScrollRange(int* lpMinPos, int* lpMaxPos) const;
    // Moves the thumb (kept within the range); the position it had before.
    int SetScrollPos(int nPos);
    int GetScrollPos() const;
    QScrollBar* GetScrollBar() const { return m_pBar; }

private:
    friend void DDX_Control(CDataExchange* pDX, int nIDC, CScrollBar& control);
    QPointer<QScrollBar> m_pBar;
};

// Binds the member to the dialog's scroll bar with that id.
void DDX_Control(CDataExchange* pDX, int nIDC, CScrollBar& control);
