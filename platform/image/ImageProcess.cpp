// Processing in place: threshold, brightness, contrast, negative, colour
// replacement and the turning of black-and-white pictures.

#include "platform/image/Image.h"

#include "platform/image/Dib.h"

#include <algorithm>
#include <array>
#include <cmath>

using kalvor::image::Dib;
using kalvor::image::Rgb;

namespace {

using Table = std::array<uint8_t, 256>;

uint8_t Clamp(int v) { return uint8_t(std::clamp(v, 0, 255)); }

// Entry i = f * i / 100, with f = n + 100 below 0 and 2n + 100 above.
Table BrightnessTable(int n)
{
    const int f = n <= 0 ? n + 100 : 2 * n + 100;
    Table t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = Clamp(f * i / 100);
    return t;
}

// Entry i = f * (i - 128) / 100 + 128, with f = n + 100 below 0 and 3n + 100 above.
Table ContrastTable(int n)
{
    const int f = n <= 0 ? n + 100 : 3 * n + 100;
    Table t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = Clamp(f * (i - 128) / 100 + 128);
    return t;
}

Table InvertTable()
{
    Table t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = uint8_t(255 - i);
    return t;
}

Rgb MapColour(const Rgb& c, const Table& t) { return {t[c.blue], t[c.green], t[c.red], c.reserved}; }

// Maps the colour table, or every colour byte of a 24-bit picture.
void MapPicture(Dib& dib, const Table& t)
{
    if (dib.Bits() <= 8) {
        for (int i = 0; i < dib.PaletteCount(); ++i)
            dib.Palette()[i] = MapColour(dib.Palette()[i], t);
        return;
    }
    const size_t bytes = dib.RowBytes();
    for (int y = 0; y < dib.Height(); ++y) {
        uint8_t* row = dib.Row(y);
        for (size_t i = 0; i < bytes; ++i)
            row[i] = t[row[i]];
    }
}

int Luminance(const Rgb& c) { return (299 * c.red + 587 * c.green + 114 * c.blue) / 1000; }

// Size of a picture turned by `radians`: its turned bounding box.
int TurnedExtent(double extent) { return std::max(1, int(std::ceil(extent - 1e-6))); }

} // namespace

bool CImage::Threshold(int level)
{
    if (!m_dib)
        return false;
    const Dib& src = *m_dib;
    std::optional<Dib> out = Dib::Create(src.Width(), src.Height(), 1, 2);
    if (!out)
        return false;
    out->Palette()[1] = {255, 255, 255, 0};
    std::array<uint8_t, 256> white{};
    for (int i = 0; i < src.PaletteCount() && src.Bits() <= 8; ++i)
        white[size_t(i)] = Luminance(src.Palette()[i]) > level;
    for (int y = 0; y < src.Height(); ++y) {
        uint8_t* row = out->Row(y);
        std::fill(row, row + out->Stride(), uint8_t(0));
        for (int x = 0; x < src.Width(); ++x) {
            const uint32_t v = src.Get(x, y);
            const bool on = src.Bits() == 24 ? Luminance(Rgb::FromColorRef(v)) > level : white[v & 0xFF] != 0;
            if (on)
                row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
    }
    out->SetPelsPerMeter(src.XPelsPerMeter(), src.YPelsPerMeter());
    m_dib = std::make_shared<Dib>(std::move(*out)); // a new picture: nothing shared to copy
    FindTransparentIndex();
    return true;
}

bool CImage::Brightness(int value)
{
    if (!m_dib)
        return false;
    if (value == 0)
        return true;
    const Table t = BrightnessTable(value);
    MapPicture(MutableDib(), t);
    if (IsTransparent())
        m_transparent = MapColour(Rgb::FromColorRef(m_transparent), t).ToColorRef() | kTransparencyOn;
    return true;
}

bool CImage::Contrast(int value)
{
    if (!m_dib)
        return false;
    if (value == 0)
        return true;
    const Table t = ContrastTable(value);
    MapPicture(MutableDib(), t);
    if (IsTransparent())
        m_transparent = MapColour(Rgb::FromColorRef(m_transparent), t).ToColorRef() | kTransparencyOn;
    return true;
}

bool CImage::Invert()
{
    if (!m_dib)
        return false;
    MapPicture(MutableDib(), InvertTable());
    return true;
}

bool CImage::ReplaceColor(uint32_t from, uint32_t to)
{
    if (!m_dib)
        return false;
    Dib& dib = MutableDib();
    const Rgb a = Rgb::FromColorRef(from), b = Rgb::FromColorRef(to);
    if (dib.Bits() <= 8) {
        for (int i = 0; i < dib.PaletteCount(); ++i)
            if (dib.Palette()[i].SameColour(a))
                dib.Palette()[i] = b;
        return true;
    }
    for (int y = 0; y < dib.Height(); ++y) {
        uint8_t* p = dib.Row(y);
        for (int x = 0; x < dib.Width(); ++x, p += 3)
            if (p[0] == a.blue && p[1] == a.green && p[2] == a.red)
                p[0] = b.blue, p[1] = b.green, p[2] = b.red;
    }
    return true;
}

bool CImage::Rotate(double radians, bool mirror)
{
    if (!m_dib || m_dib->Bits() != 1 || !std::isfinite(radians))
        return false;
    const Dib& src = *m_dib;
    const double c = std::cos(radians), s = std::sin(radians);
    const double w = src.Width(), h = src.Height();
    const int outWidth = TurnedExtent(std::abs(w * c) + std::abs(h * s));
    const int outHeight = TurnedExtent(std::abs(w * s) + std::abs(h * c));
    std::optional<Dib> out = Dib::Create(outWidth, outHeight, 1, src.PaletteCount());
    if (!out)
        return false;
    std::copy(src.Palette(), src.Palette() + src.PaletteCount(), out->Palette());
    out->SetPelsPerMeter(src.XPelsPerMeter(), src.YPelsPerMeter());
    const uint32_t background = m_transparentIndex >= 0 ? uint32_t(m_transparentIndex) : 0;
    out->Fill(background ? 0xFF : 0x00);

    // Each new pixel takes the old pixel that the turn brings onto its centre:
    // an offset (X, Y) from the new centre comes from (cX + sY, -sX + cY)
    // from the old one, before the mirror.
    for (int j = 0; j < outHeight; ++j) {
        const double Y = j + 0.5 - outHeight / 2.0;
        for (int i = 0; i < outWidth; ++i) {
            const double X = i + 0.5 - outWidth / 2.0;
            double dx = c * X + s * Y;
            const double dy = -s * X + c * Y;
            if (mirror)
                dx = -dx;
            const double sx = std::floor(w / 2 + dx), sy = std::floor(h / 2 + dy);
            if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                out->Set(i, outHeight - 1 - j, src.Get(int(sx), src.Height() - 1 - int(sy)));
        }
    }
    out->ClearPadding();
    m_dib = std::make_shared<Dib>(std::move(*out)); // a new picture: nothing shared to copy
    return true;
}
