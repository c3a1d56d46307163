#include "measuring/ProgramIcon.h"

#include "platform/ui/DrawnIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

void Draw(QPainter& p)
{
    // The light box: a radiograph's dark blue-grey, lighter at its middle.
    QRadialGradient glow(QPointF(26, 30), 44);
    glow.setColorAt(0.0, QColor(66, 82, 104));
    glow.setColorAt(1.0, QColor(12, 16, 28));
    p.setPen(QPen(QColor(8, 10, 18), 1.5));
    p.setBrush(glow);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 9, 9);

    // A thigh bone: head, neck and shaft.
    QPainterPath bone;
    bone.addEllipse(QPointF(20, 17), 9, 9);
    QPainterPath shaft;
    shaft.moveTo(22, 20);
    shaft.cubicTo(33, 30, 40, 44, 41, 56);
    shaft.lineTo(50, 56);
    shaft.cubicTo(48, 42, 40, 26, 30, 16);
    shaft.closeSubpath();
    bone.addPath(shaft);
    bone.setFillRule(Qt::WindingFill);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 232, 238));
    p.drawPath(bone.simplified());

    // The measured axis and its two placed points.
    p.setPen(QPen(QColor(230, 20, 20), 3.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(18, 14), QPointF(46, 56));
    p.setPen(QPen(QColor(40, 230, 60), 3.0, Qt::SolidLine, Qt::RoundCap));
    for (const QPointF c : {QPointF(18, 14), QPointF(46, 56)}) {
        p.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
        p.drawLine(c + QPointF(-4.5, 4.5), c + QPointF(4.5, -4.5));
    }
}

} // namespace

QIcon KalvorIcon()
{
    return DrawnIcon(Draw);
}
