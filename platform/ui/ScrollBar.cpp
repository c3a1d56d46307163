/*
 * Gives dialog scroll bars the system's behaviour: the widget reports each user action to its
 * owner as a scroll code through m_notify, and its value changes only when the owner calls
 * SetScrollPos. Qt slider actions map to line, page and end codes with the current value, a drag
 * reports SB_THUMBTRACK, the release SB_THUMBPOSITION, and a left-button release SB_ENDSCROLL.
 * CScrollBar reaches the widget through a pointer that DDX_Control sets.
 */
#include "platform/ui/ScrollBar.h"

#include "platform/ui/Dialog.h"

#include <QMouseEvent>

CScrollBarWidget::CScrollBarWidget(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent)
{
    // The value changes only when the owner sets it; a drag moves the thumb
    // alone.
    setTracking(false);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // -1 marks actions with no scroll code; the thumb is still put back, but nothing is
        // reported.
        int code = -1;
        switch (action) {
        case SliderSingleStepSub:
            code = SB_LINELEFT;
            break;
        case SliderSingleStepAdd:
            code = SB_LINERIGHT;
            break;
        case SliderPageStepSub:
            code = SB_PAGELEFT;
            break;
        case SliderPageStepAdd:
            code = SB_PAGERIGHT;
            break;
        case SliderToMinimum:
            code = SB_LEFT;
            break;
        case SliderToMaximum:
            code = SB_RIGHT;
            break;
        default:
            break; // a wheel turn or a move: not a scroll of this control
        }
        // Qt has already moved the thumb for the action: back it goes.
        setSliderPosition(value());
        if (code >= 0)
            Notify(code, value());
    });
    connect(this, &QAbstractSlider::sliderMoved, this, [this](int position) { Notify(SB_THUMBTRACK, position); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] {
        // Read before the thumb is put back, so the code carries where the user let go.
        const int released = sliderPosition();
        setSliderPosition(value());
        Notify(SB_THUMBPOSITION, released);
    });
}

void CScrollBarWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QScrollBar::mouseReleaseEvent(event);
    // After the base handler, so SB_ENDSCROLL follows the codes that the release itself reports.
    if (event->button() == Qt::LeftButton)
        Notify(SB_ENDSCROLL, value());
}

void CScrollBarWidget::Notify(int nSBCode, int nPos)
{
    if (m_notify)
        m_notify(nSBCode, nPos);
}

void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos)
{
    if (m_pBar)
        m_pBar->setRange(nMinPos, nMaxPos);
}

void CScrollBar::GetScrollRange(int* lpMinPos, int* lpMaxPos) const
{
    if (lpMinPos)
        *lpMinPos = m_pBar ? m_pBar->minimum() : 0;
    if (lpMaxPos)
        *lpMaxPos = m_pBar ? m_pBar->maximum() : 0;
}

int CScrollBar::SetScrollPos(int nPos)
{
    if (!m_pBar)
        return 0;
    const int before = m_pBar->value();
    // Qt keeps the value within the range: with 0..10, SetScrollPos(15) sets 10.
    m_pBar->setValue(nPos);
    return before;
}

int CScrollBar::GetScrollPos() const
{
    return m_pBar ? m_pBar->value() : 0;
}

void DDX_Control(CDataExchange* pDX, int nIDC, CScrollBar& control)
{
    // A control that is not a QScrollBar leaves the member unbound.
    control.m_pBar = qobject_cast<QScrollBar*>(pDX->PrepareCtrl(nIDC));
}
