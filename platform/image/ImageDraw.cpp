// Drawing into a Qt painter. The flags place the source rectangle in the
// destination; then, for every device pixel that the placed rectangle
// covers, the nearest source pixel is looked up directly in the bitmap, so a
// paint costs in proportion to the pixels drawn, never to the picture. The
// block so made is handed to Qt at one device pixel per block pixel.

#include "platform/image/Image.h"

#include "platform/image/Dib.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

using kalvor::image::Dib;

namespace {

// Where the source lands: the top-left corner and the size, in device units.
struct Placement {
    double x = 0, y = 0, width = 0, height = 0;
};

Placement Place(const QRect& dest, int sourceWidth, int sourceHeight, uint32_t flags)
{
    double w = sourceWidth, h = sourceHeight;
    const double dw = dest.width(), dh = dest.height();
    if ((w < dw && (flags & CImage::drawEnlargeWidth)) || (w > dw && (flags & CImage::drawShrinkWidth)))
        w = dw;
    if ((h < dh && (flags & CImage::drawEnlargeHeight)) || (h > dh && (flags & CImage::drawShrinkHeight)))
        h = dh;
    if (flags & CImage::drawKeepProportions) {
        const double f = std::min(w / sourceWidth, h / sourceHeight);
        w = sourceWidth * f;
        h = sourceHeight * f;
    }
    Placement p;
    p.x = dest.x() + ((flags & CImage::drawCentreHorizontally) ? (dw - w) / 2 : 0);
    p.y = dest.y() + ((flags & CImage::drawCentreVertically) ? (dh - h) / 2 : 0);
    p.width = w;
    p.height = h;
    return p;
}

// The device pixels a paint may touch, in the painter's coordinates.
QRect PaintableArea(const QPainter& painter, const QRect& dest)
{
    QRect area = dest;
    if (const QPaintDevice* device = painter.device()) {
        bool invertible = false;
        const QTransform toLogical = painter.transform().inverted(&invertible);
        if (invertible)
            area &= toLogical.mapRect(QRect(0, 0, device->width(), device->height()));
    }
    if (painter.hasClipping())
        area &= painter.clipBoundingRect().toAlignedRect();
    return area;
}

// For each device pixel from `first` on, the picture pixel that lands on its
// centre, or -1 where none does.
std::vector<int> SampleMap(int first, int count, double origin, double scale, int sourceStart, int sourceLength,
                           int pictureLength)
{
    std::vector<int> map(size_t(count), -1);
    for (int i = 0; i < count; ++i) {
        const double u = (first + i + 0.5 - origin) / scale;
        if (u < 0 || u >= sourceLength)
            continue;
        const int s = sourceStart + int(std::floor(u));
        if (s >= 0 && s < pictureLength)
            map[size_t(i)] = s;
    }
    return map;
}

// The colours of the colour table, with the transparent entry clear.
std::array<QRgb, 256> ColourTable(const Dib& dib, int transparentIndex)
{
    std::array<QRgb, 256> lut;
    lut.fill(qRgb(0, 0, 0));
    for (int i = 0; i < dib.PaletteCount() && i < 256; ++i) {
        const auto& c = dib.Palette()[i];
        lut[size_t(i)] = qRgb(c.red, c.green, c.blue);
    }
    if (transparentIndex >= 0 && transparentIndex < 256)
        lut[size_t(transparentIndex)] = 0;
    return lut;
}

void RenderRow(const Dib& dib, const uint8_t* src, const std::vector<int>& columns, const std::array<QRgb, 256>& lut,
               int64_t transparentColour, QRgb* out)
{
    const size_t n = columns.size();
    switch (dib.Bits()) {
    case 8:
        for (size_t i = 0; i < n; ++i)
            if (columns[i] >= 0)
                out[i] = lut[src[columns[i]]];
        break;
    case 4:
        for (size_t i = 0; i < n; ++i)
            if (const int x = columns[i]; x >= 0)
                out[i] = lut[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
        break;
    case 1:
        for (size_t i = 0; i < n; ++i)
            if (const int x = columns[i]; x >= 0)
                out[i] = lut[(src[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    default:
        for (size_t i = 0; i < n; ++i) {
            if (columns[i] < 0)
                continue;
            const uint8_t* p = src + 3 * size_t(columns[i]);
            const int64_t colour = int64_t(p[2]) | int64_t(p[1]) << 8 | int64_t(p[0]) << 16;
            out[i] = colour == transparentColour ? 0 : qRgb(p[2], p[1], p[0]);
        }
        break;
    }
}

bool AllCovered(const std::vector<int>& map)
{
    return std::all_of(map.begin(), map.end(), [](int v) { return v >= 0; });
}

bool Contiguous(const std::vector<int>& map)
{
    for (size_t i = 1; i < map.size(); ++i)
        if (map[i] != map[0] + int(i))
            return false;
    return true;
}

// A block that every source pixel covers keeps the picture's own form
// (indexed 8-bit, or blue-green-red), so Qt converts it to the device as it
// would any picture of that form; at zoom 1 its rows are plain copies.
QImage NativeBlock(const Dib& dib, QSize size, const std::vector<int>& columns, const std::vector<int>& rows,
                   const std::array<QRgb, 256>& lut)
{
    const bool trueColour = dib.Bits() == 24;
    QImage block(size, trueColour ? QImage::Format_BGR888 : QImage::Format_Indexed8);
    if (block.isNull())
        return block;
    if (!trueColour)
        block.setColorTable(QList<QRgb>(lut.begin(), lut.end()));
    const bool straight = Contiguous(columns) && (dib.Bits() == 8 || trueColour);
    const size_t pixelBytes = trueColour ? 3 : 1;
    for (int j = 0; j < size.height(); ++j) {
        const uint8_t* src = dib.RowFromTop(rows[size_t(j)]);
        uchar* out = block.scanLine(j);
        if (straight) {
            std::memcpy(out, src + size_t(columns[0]) * pixelBytes, columns.size() * pixelBytes);
            continue;
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            const int x = columns[i];
            switch (dib.Bits()) {
            case 1:
                out[i] = (src[x >> 3] >> (7 - (x & 7))) & 1;
                break;
            case 4:
                out[i] = (src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F;
                break;
            case 8:
                out[i] = src[x];
                break;
            default:
                std::memcpy(out + 3 * i, src + 3 * size_t(x), 3);
                break;
            }
        }
    }
    return block;
}

QImage PremultipliedBlock(const Dib& dib, QSize size, const std::vector<int>& columns, const std::vector<int>& rows,
                          const std::array<QRgb, 256>& lut, int64_t transparentColour)
{
    QImage block(size, QImage::Format_ARGB32_Premultiplied);
    if (block.isNull())
        return block;
    block.fill(Qt::transparent);
    for (int j = 0; j < size.height(); ++j) {
        if (rows[size_t(j)] < 0)
            continue;
        const uint8_t* src = dib.RowFromTop(rows[size_t(j)]);
        RenderRow(dib, src, columns, lut, transparentColour, reinterpret_cast<QRgb*>(block.scanLine(j)));
    }
    return block;
}

} // namespace

bool CImage::Draw(QPainter& painter, const QRect& dest, uint32_t flags, const QRect& source) const
{
    if (!m_dib || dest.width() <= 0 || dest.height() <= 0)
        return false;
    const Dib& dib = *m_dib;
    QRect src = source.isNull() ? QRect(0, 0, dib.Width(), dib.Height()) : source;
    if (src.width() <= 0 || src.height() <= 0)
        return false;
    const bool transparent = (flags & drawTransparent) && IsTransparent();
    if (transparent) // the source's rows count from the bottom edge
        src.moveTop(dib.Height() - src.y() - src.height());

    const Placement p = Place(dest, src.width(), src.height(), flags);
    const QRect placed(QPoint(int(std::floor(p.x)), int(std::floor(p.y))),
                       QPoint(int(std::ceil(p.x + p.width)) - 1, int(std::ceil(p.y + p.height)) - 1));
    const QRect area = placed & PaintableArea(painter, dest);
    if (area.isEmpty())
        return true;

    const std::vector<int> columns = SampleMap(area.x(), area.width(), p.x, p.width / src.width(), src.x(), src.width(), dib.Width());
    const std::vector<int> rows = SampleMap(area.y(), area.height(), p.y, p.height / src.height(), src.y(), src.height(), dib.Height());
    const auto lut = ColourTable(dib, transparent ? m_transparentIndex : -1);
    const bool covered = AllCovered(columns) && AllCovered(rows);
    const QImage block = covered && !(transparent && dib.Bits() == 24)
                             ? NativeBlock(dib, area.size(), columns, rows, lut)
                             : PremultipliedBlock(dib, area.size(), columns, rows, lut,
                                                  transparent && dib.Bits() == 24 ? int64_t(m_transparent & 0x00FFFFFFu) : -1);
    if (block.isNull())
        return false;
    painter.drawImage(area.topLeft(), block);
    return true;
}

QImage CImage::ToQImage(const QRect& source) const
{
    if (!m_dib)
        return {};
    const Dib& dib = *m_dib;
    const QRect area = (source.isNull() ? QRect(0, 0, dib.Width(), dib.Height()) : source) &
                       QRect(0, 0, dib.Width(), dib.Height());
    if (area.isEmpty())
        return {};
    const bool trueColour = dib.Bits() == 24;
    QImage image(area.size(), trueColour ? QImage::Format_BGR888 : QImage::Format_Indexed8);
    if (image.isNull())
        return {};
    if (!trueColour) {
        QList<QRgb> table(256, qRgb(0, 0, 0));
        for (int i = 0; i < dib.PaletteCount(); ++i)
            table[i] = qRgb(dib.Palette()[i].red, dib.Palette()[i].green, dib.Palette()[i].blue);
        image.setColorTable(table);
    }
    for (int j = 0; j < area.height(); ++j) {
        const uint8_t* src = dib.RowFromTop(area.y() + j);
        uchar* out = image.scanLine(j);
        if (dib.Bits() == 24)
            std::memcpy(out, src + 3 * size_t(area.x()), 3 * size_t(area.width()));
        else if (dib.Bits() == 8)
            std::memcpy(out, src + area.x(), size_t(area.width()));
        else
            for (int i = 0; i < area.width(); ++i)
                out[i] = uchar(dib.Get(area.x() + i, dib.Height() - 1 - (area.y() + j)));
    }
    return image;
}
