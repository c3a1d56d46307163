/*
 * Draws the programs' icons with QPainter onto a transparent image of any size. Every coordinate,
 * radius and pen width is a fraction of the side s, so the same picture comes out at 16 pixels or
 * at 256. DrawAppIcon chooses the drawing helpers for each icon, and the installer's icon paints
 * the arrow over the radiograph. AppWindowIcon turns those images into one QIcon with several
 * sizes, and SetupIconPixmap turns one into a single pixmap.
 */
#include "resources/desktop/Icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Draws the dark film card first, then the bone, then the measurement, so each layer covers the
// one before it.
void Radiograph(QPainter& p, double s)
{
    p.setPen(Qt::NoPen);
    QLinearGradient film(0, 0, 0, s);
    film.setColorAt(0, QColor(18, 32, 52));
    film.setColorAt(1, QColor(6, 12, 22));
    p.setBrush(film);
    p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.14, s * 0.14);

    // A femur: its head, neck and shaft in the grey of bone on film.
    QPainterPath bone;
    bone.addEllipse(QPointF(s * 0.36, s * 0.30), s * 0.15, s * 0.15);
    QPainterPath shaft;
    shaft.moveTo(s * 0.40, s * 0.36);
    shaft.lineTo(s * 0.54, s * 0.46);
    shaft.lineTo(s * 0.64, s * 0.90);
    shaft.lineTo(s * 0.48, s * 0.90);
    shaft.lineTo(s * 0.40, s * 0.52);
    shaft.lineTo(s * 0.30, s * 0.40);
    shaft.closeSubpath();
    // Merging the head circle and the shaft into one outline lets it be filled once with no pen,
    // so no seam shows where they overlap.
    bone = bone.united(shaft);
    p.setBrush(QColor(214, 222, 230));
    p.drawPath(bone);

    // The measurement: a line between two placed points.
    QPen measure(QColor(255, 196, 0), s * 0.045, Qt::SolidLine, Qt::RoundCap);
    p.setPen(measure);
    // Point a is the centre of the head, so the measurement starts in the middle of the bone's
    // head.
    const QPointF a(s * 0.36, s * 0.30), b(s * 0.80, s * 0.70);
    p.drawLine(a, b);
    // Each end gets an X whose arms reach c along both axes. At size 48, c is 2.88 px, so a cross
    // is about 5.8 px wide.
    const double c = s * 0.06;
    for (const QPointF& pt : {a, b}) {
        p.drawLine(pt + QPointF(-c, -c), pt + QPointF(c, c));
        p.drawLine(pt + QPointF(-c, c), pt + QPointF(c, -c));
    }
}

void Editor(QPainter& p, double s)
{
    p.setPen(QPen(QColor(120, 130, 150), s * 0.02));
    p.setBrush(QColor(246, 244, 236));
    p.drawRoundedRect(QRectF(s * 0.06, s * 0.04, s * 0.84, s * 0.92), s * 0.08, s * 0.08);

    // Reference points joined by constructions.
    const QPointF pts[] = {{s * 0.22, s * 0.26}, {s * 0.62, s * 0.20}, {s * 0.30, s * 0.70}, {s * 0.66, s * 0.58}};
    p.setPen(QPen(QColor(40, 90, 200), s * 0.03));
    p.drawLine(pts[0], pts[3]);
    p.drawLine(pts[1], pts[2]);
    p.setPen(QPen(QColor(200, 40, 40), s * 0.03, Qt::DashLine));
    p.drawEllipse(QPointF(s * 0.44, s * 0.42), s * 0.12, s * 0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 40, 120));
    // The dots are drawn after the lines and the circle so they sit on top of them.
    for (const QPointF& pt : pts)
        p.drawEllipse(pt, s * 0.045, s * 0.045);

    // The pen.
    p.save();
    p.translate(s * 0.78, s * 0.80);
    p.rotate(-45);
    p.setBrush(QColor(250, 190, 40));
    p.drawRect(QRectF(-s * 0.05, -s * 0.40, s * 0.10, s * 0.34));
    QPainterPath tip;
    tip.moveTo(-s * 0.05, -s * 0.06);
    tip.lineTo(s * 0.05, -s * 0.06);
    tip.lineTo(0, s * 0.06);
    tip.closeSubpath();
    p.setBrush(QColor(60, 60, 60));
    p.drawPath(tip);
    p.restore();
}

// The arrow's stem spans 0.66s to 0.84s and its head spans 0.54s to 0.96s, pointing down to
// (0.75s, 0.92s). For the Setup icon it is painted after the radiograph so it lies over the film.
void Arrow(QPainter& p, double s)
{
    QPainterPath arrow;
    arrow.moveTo(s * 0.66, s * 0.40);
    arrow.lineTo(s * 0.84, s * 0.40);
    arrow.lineTo(s * 0.84, s * 0.64);
    arrow.lineTo(s * 0.96, s * 0.64);
    arrow.lineTo(s * 0.75, s * 0.92);
    arrow.lineTo(s * 0.54, s * 0.64);
    arrow.lineTo(s * 0.66, s * 0.64);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(20, 70, 20), s * 0.02));
    p.setBrush(QColor(60, 180, 70));
    p.drawPath(arrow);
}

} // namespace

QImage DrawAppIcon(CAppIcon icon, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds no defined pixels, so it is cleared first. The corners outside the
    // rounded card then stay see-through.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    switch (icon) {
    case CAppIcon::Kalvor:
        Radiograph(p, s);
        break;
    case CAppIcon::Kalpen:
        Editor(p, s);
        break;
    case CAppIcon::Setup:
        Radiograph(p, s);
        Arrow(p, s);
        break;
    }
    // Painting is finished before the image is handed back.
    p.end();
    return image;
}

QIcon AppWindowIcon(CAppIcon icon)
{
    QIcon drawn;
    // One pixmap is added for each size in kWindowIconSizes, so the toolkit can pick the closest
    // one for a title bar or a task bar.
    for (int size : kWindowIconSizes)
        drawn.addPixmap(QPixmap::fromImage(DrawAppIcon(icon, size)));
    return drawn;
}

QPixmap SetupIconPixmap(int size)
{
    return QPixmap::fromImage(DrawAppIcon(CAppIcon::Setup, size));
}
