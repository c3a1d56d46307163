// Drawing into a Qt painter. The flags place the source rectangle in the
// destination; then, for every device pixel that the placed rectangle
// covers, the nearest source pixel is looked up directly in the bitmap, so a
// paint costs in proportion to the pixels drawn, never to the picture. The
// block so made is handed to Qt at one device pixel per block pixel.

#include "platform/image/Image.h"

#include "platform/image/Dib.h"
#include "platform/image/PoolWork.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <condition_variable>
#include <functional>
#include <mutex>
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

// The first column of `columns` when they run on one by one from it, else -1.
int RunStart(const std::vector<int>& columns)
{
    if (columns.empty() || columns[0] < 0)
        return -1;
    for (size_t i = 1; i < columns.size(); ++i)
        if (columns[i] != columns[0] + int(i))
            return -1;
    return columns[0];
}

// One device row: the colour of the picture pixel each column samples. Columns
// that sample nothing are left as they are.
void RenderRow(int bits, const uint8_t* src, const std::vector<int>& columns, int run, const std::array<QRgb, 256>& lut,
               int64_t transparentColour, QRgb* out)
{
    const size_t n = columns.size();
    switch (bits) {
    case 8:
        if (run >= 0) { // zoom 1 along the row: one table look-up per pixel
            const uint8_t* p = src + run;
            size_t i = 0;
            for (; i + 4 <= n; i += 4) {
                out[i] = lut[p[i]];
                out[i + 1] = lut[p[i + 1]];
                out[i + 2] = lut[p[i + 2]];
                out[i + 3] = lut[p[i + 3]];
            }
            for (; i < n; ++i)
                out[i] = lut[p[i]];
            break;
        }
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
        if (run >= 0 && transparentColour < 0) {
            const uint8_t* p = src + 3 * size_t(run);
            for (size_t i = 0; i < n; ++i, p += 3)
                out[i] = qRgb(p[2], p[1], p[0]);
            break;
        }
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

// Runs `work` over the rows [0, rowCount) in bands, spread over Qt's global
// thread pool when the block is large, as Qt does for its own conversions;
// this thread takes the first band. Small blocks, and calls from a pool
// thread (which could wait on a pool it is part of), stay on this thread.
void ForBands(int rowCount, size_t rowPixels, const std::function<void(int, int)>& work)
{
    constexpr size_t kPixelsPerBand = size_t(1) << 17;
    QThreadPool* pool = QThreadPool::globalInstance();
    int bands = int(std::min<size_t>(size_t(rowCount), size_t(rowCount) * rowPixels / kPixelsPerBand));
    if (pool)
        bands = std::min(bands, std::max(1, pool->maxThreadCount()));
    if (!pool || bands <= 1 || pool->contains(QThread::currentThread())) {
        work(0, rowCount);
        return;
    }
    std::mutex mutex;
    std::condition_variable allDone;
    int pending = bands - 1;
    const auto bandStart = [&](int band) { return int(int64_t(rowCount) * band / bands); };
    for (int band = 1; band < bands; ++band)
        StartOnPool(*pool, [&, band] {
            work(bandStart(band), bandStart(band + 1));
            const std::lock_guard lock(mutex);
            if (--pending == 0)
                allDone.notify_one();
        }, false);
    work(0, bandStart(1));
    std::unique_lock lock(mutex);
    allDone.wait(lock, [&] { return pending == 0; });
}

// The block is made straight in the form Qt draws fastest: 32-bit RGB when
// every pixel of it is opaque, so that drawing it is a plain copy into the
// usual window formats, else premultiplied ARGB with the uncovered and
// transparent pixels clear. Qt would convert any other form to one of these
// two on every paint anyway.
QImage Block(const Dib& dib, QSize size, const std::vector<int>& columns, const std::vector<int>& rows,
             const std::array<QRgb, 256>& lut, int64_t transparentColour)
{
    const bool opaque = transparentColour < 0 && AllCovered(columns) && AllCovered(rows) &&
                        (dib.Bits() == 24 || std::all_of(lut.begin(), lut.end(), [](QRgb c) { return qAlpha(c) == 255; }));
    QImage block(size, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    if (block.isNull())
        return block;
    if (!opaque)
        block.fill(Qt::transparent);
    const int run = RunStart(columns);
    const int bits = dib.Bits();
    uchar* const pixels = block.bits(); // taken once: the bands must not detach the block
    const size_t bytesPerLine = size_t(block.bytesPerLine());
    ForBands(size.height(), size_t(size.width()), [&](int first, int last) {
        for (int j = first; j < last; ++j) {
            if (rows[size_t(j)] < 0)
                continue;
            RenderRow(bits, dib.RowFromTop(rows[size_t(j)]), columns, run, lut, transparentColour,
                      reinterpret_cast<QRgb*>(pixels + bytesPerLine * size_t(j)));
        }
    });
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
    const QImage block = Block(dib, area.size(), columns, rows, lut,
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
