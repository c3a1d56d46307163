#include "editor/ProgramIcon.h"

#include "platform/ui/DrawnIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void Draw(QPainter& p)
{
    // The sheet, on the editor's dark hatch.
    p.setPen(QPen(QColor(30, 30, 30), 1.5));
    p.setBrush(QColor(70, 70, 70));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 9, 9);
    p.setPen(QPen(QColor(40, 40, 40), 1.2));
    p.setBrush(QColor(250, 248, 236));
    p.drawRect(QRectF(10, 7, 38, 50));

    // A construction: two points, the axis through them and an angle.
    const QPointF a(17, 44), b(40, 18), s(17, 18);
    p.setPen(QPen(QColor(20, 60, 200), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(a, b);
    p.drawLine(a, s);
    p.setPen(QPen(QColor(220, 30, 30), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(a.x() - 11, a.y() - 11, 22, 22), 50 * 16, 40 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 20, 20));
    for (const QPointF c : {a, b, s})
        p.drawEllipse(c, 2.6, 2.6);

    // The pen, across the sheet's corner.
    QPainterPath pen;
    pen.moveTo(34, 58);
    pen.lineTo(37, 50);
    pen.lineTo(58, 29);
    pen.lineTo(63, 34);
    pen.lineTo(42, 55);
    pen.closeSubpath();
    p.setPen(QPen(QColor(20, 20, 20), 1.2));
    p.setBrush(QColor(240, 176, 30));
    p.drawPath(pen);
    p.setBrush(QColor(30, 30, 30));
    QPainterPath tip;
    tip.moveTo(34, 58);
    tip.lineTo(37, 50);
    tip.lineTo(42, 55);
    tip.closeSubpath();
    p.drawPath(tip);
}

} // namespace

QIcon KalpenIcon()
{
    return DrawnIcon(Draw);
}
