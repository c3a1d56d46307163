#include "measuring/view/ImageCommands.h"

#include "model/Helpers.h"
#include "platform/image/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <type_traits>
#include <utility>

// ---- The selection frame -----------------------------------------------------

bool GrowFrame(int& half)
{
    if (half >= kFrameHalfMax)
        return false;
    half += kFrameHalfStep;
    return true;
}

bool ShrinkFrame(int& half)
{
    if (half <= kFrameHalfMin)
        return false;
    half -= kFrameHalfStep;
    return true;
}

int FrameHalfInClient(int half, const CViewGeometry& view)
{
    const CRect& visible = view.m_rcVisible;
    const CRect& client = view.m_rcClient;
    double s = half;
    if (view.m_nFitMode == layoutCovers) {
        s *= view.Scale();
    } else {
        const double VW = visible.Width(), VH = visible.Height();
        const double CW = client.Width(), CH = client.Height();
        // The layouts that centre horizontally fill the window's height.
        const bool centresHorizontally =
            view.m_nFitMode == layoutFullWidth ||
            (view.m_nFitMode == layoutWhole && int64_t(visible.Width()) * client.Height() <
                                                   int64_t(client.Width()) * visible.Height());
        if (centresHorizontally)
            s = VH > 0 ? s / VH * CH : 0.0;
        else
            s = VW > 0 ? s / VW * CW : 0.0;
    }
    const double rounded = RoundNearest(s);
    // A frame larger than any window is of no use; keep the number sane.
    return int(std::clamp(rounded, 0.0, 1.0e6));
}

std::vector<CRect> FrameOutline(CPoint c, int half)
{
    if (half <= 0)
        return {CRect{c.x, c.y, c.x + 1, c.y + 1}};
    const int l = c.x - half, r = c.x + half, t = c.y - half, b = c.y + half;
    return {
        CRect{l, t, r + 1, t + 1},     // top row, corners included
        CRect{l, b, r + 1, b + 1},     // bottom row
        CRect{l, t + 1, l + 1, b},     // left column between them
        CRect{r, t + 1, r + 1, b},     // right column
    };
}

// ---- Grey-level spreading ------------------------------------------------------

namespace {

// The pixels of one stored row by value: a palette index, or 0x00BBGGRR at
// 24 bits (whose lowest byte, red, is the grey level).
template <int Bits>
uint32_t ReadPixel(const uint8_t* row, int col)
{
    if constexpr (Bits == 24) {
        const uint8_t* p = row + 3 * col;
        return uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
    } else if constexpr (Bits == 8) {
        return row[col];
    } else if constexpr (Bits == 4) {
        return uint32_t(row[col / 2] >> (col % 2 ? 0 : 4)) & 0xFu;
    } else {
        return uint32_t(row[col / 8] >> (7 - col % 8)) & 1u;
    }
}

template <int Bits>
void WritePixel(uint8_t* row, int col, uint32_t value)
{
    if constexpr (Bits == 24) {
        uint8_t* p = row + 3 * col;
        p[0] = uint8_t(value >> 16);
        p[1] = uint8_t(value >> 8);
        p[2] = uint8_t(value);
    } else if constexpr (Bits == 8) {
        row[col] = uint8_t(value);
    } else if constexpr (Bits == 4) {
        uint8_t& b = row[col / 2];
        b = col % 2 ? uint8_t((b & 0xF0) | (value & 0xF)) : uint8_t((b & 0x0F) | (value & 0xF) << 4);
    } else {
        uint8_t& b = row[col / 8];
        const uint8_t mask = uint8_t(0x80 >> (col % 8));
        b = value & 1 ? uint8_t(b | mask) : uint8_t(b & ~mask);
    }
}

// Calls f with the picture's depth as a constant.
template <class F>
void WithDepth(int bits, F&& f)
{
    switch (bits) {
    case 24: f(std::integral_constant<int, 24>{}); break;
    case 8: f(std::integral_constant<int, 8>{}); break;
    case 4: f(std::integral_constant<int, 4>{}); break;
    default: f(std::integral_constant<int, 1>{}); break;
    }
}

} // namespace

SpreadResult EqualizeSquare(CImage& work, int colourType, CPoint at, int half, int width, int height)
{
    // The square must lie inside the picture as the measurement knows it,
    // and as it stands; only then does the colour type count.
    width = std::min(width, work.GetWidth());
    height = std::min(height, work.GetHeight());
    const int left = at.x - half, right = at.x + half;
    const int top = at.y - 1 - half, bottom = at.y - 1 + half;
    if (half < 0 || left < 0 || top < 0 || right > width - 1 || bottom > height - 1)
        return SpreadResult::Outside;
    const bool indexed = colourType == CImage::ctPalette || colourType == CImage::ctGrey;
    if (!indexed && colourType != CImage::ctTrueColor)
        return SpreadResult::Unavailable;

    // Stored rows run from the bottom up.
    const int pictureHeight = work.GetHeight();
    const int bits = work.GetBitCount();
    const auto stored = [&](int row) { return pictureHeight - 1 - row; };

    // The grey level of a pixel: its palette index, or its red byte.
    std::array<bool, 256> present{};
    WithDepth(bits, [&](auto depth) {
        for (int row = top; row <= bottom; ++row) {
            const uint8_t* pixels = std::as_const(work).GetRow(stored(row)).data();
            for (int col = left; col <= right; ++col)
                present[ReadPixel<depth>(pixels, col) & 0xFFu] = true;
        }
    });
    const int distinct = int(std::count(present.begin(), present.end(), true));

    // Indexes stay inside the palette a pixel of that depth can address,
    // and inside the colour table the picture has.
    const int levels = indexed && bits > 0 && bits < 8 ? 1 << bits : 256;
    const int step = levels / std::max(distinct, 1);
    const uint32_t lastIndex = uint32_t(std::max(work.GetPaletteSize(), 1) - 1);
    std::array<uint32_t, 256> replacement{};
    int k = 0;
    for (size_t v = 0; v < present.size(); ++v) {
        if (!present[v])
            continue;
        const uint32_t grey = uint32_t(k++ * step);
        uint32_t value = indexed ? grey : grey | grey << 8 | grey << 16;
        if (bits <= 8)
            value = std::min(value, lastIndex);
        replacement[v] = value;
    }
    WithDepth(bits, [&](auto depth) {
        for (int row = top; row <= bottom; ++row) {
            uint8_t* pixels = work.GetMutableRow(stored(row)).data();
            for (int col = left; col <= right; ++col)
                WritePixel<depth>(pixels, col, replacement[ReadPixel<depth>(pixels, col) & 0xFFu]);
        }
    });
    return SpreadResult::Spread;
}

// ---- Automatic placement ---------------------------------------------------------

CPoint EdgeRayStep(int ray, int i)
{
    // Rays 0 to 7 repeat one step; 8 to 15 alternate two, the first on even
    // steps.
    static constexpr std::array<std::array<CPoint, 2>, kEdgeRays> kSteps{{
        {{{-1, 0}, {-1, 0}}},
        {{{0, -1}, {0, -1}}},
        {{{1, 0}, {1, 0}}},
        {{{0, 1}, {0, 1}}},
        {{{-1, -1}, {-1, -1}}},
        {{{1, -1}, {1, -1}}},
        {{{1, 1}, {1, 1}}},
        {{{-1, 1}, {-1, 1}}},
        {{{-1, 0}, {-1, -1}}},
        {{{0, -1}, {-1, -1}}},
        {{{0, -1}, {1, -1}}},
        {{{1, 0}, {1, -1}}},
        {{{1, 0}, {1, 1}}},
        {{{0, 1}, {1, 1}}},
        {{{0, 1}, {-1, 1}}},
        {{{-1, 0}, {-1, 1}}},
    }};
    return kSteps[size_t(ray)][size_t(i % 2)];
}

namespace {

// Farthest the search reads from its start pixel, in steps.
constexpr int kSearchReach = 12;
// Edge positions tried along each ray.
constexpr int kEdgeTrials = 10;
// Squared distance no best pixel reaches.
constexpr int kFarthest = 500;

CPoint operator+(CPoint a, CPoint b)
{
    return CPoint{a.x + b.x, a.y + b.y};
}
CPoint operator-(CPoint a, CPoint b)
{
    return CPoint{a.x - b.x, a.y - b.y};
}

} // namespace

std::optional<CPoint> FindEdgePoint(const CImage& original, CPoint at, int width, int height)
{
    // Every pixel read must lie inside the picture.
    if (at.x < kSearchReach + 1 || at.x > width - kSearchReach || at.y < kSearchReach + 1 ||
        at.y > height - kSearchReach)
        return std::nullopt;
    if (original.GetWidth() < width || original.GetHeight() < height)
        return std::nullopt;
    const int pictureHeight = original.GetHeight();
    const auto I = [&](CPoint p) { return int(original.GetPixel(p.x, pictureHeight - 1 - p.y) & 0xFFu); };

    const CPoint start{at.x - 1, at.y - 1};
    std::array<int, kEdgeRays> best{};
    std::array<CPoint, kEdgeRays> bestPixel{};
    int strongest = 0;
    for (int ray = 0; ray < kEdgeRays; ++ray) {
        std::array<CPoint, kEdgeRaySteps> P;
        for (int i = 0; i < kEdgeRaySteps; ++i)
            P[size_t(i)] = EdgeRayStep(ray, i);
        CPoint c = start;
        for (int m = 0; m < kEdgeTrials; ++m) {
            // Three pairs of pixels straddling the edge between c and the
            // next pixel of the ray.
            const CPoint ahead1 = c + P[size_t(m + 2)];
            const CPoint ahead2 = ahead1 + P[size_t(m + 3)];
            const CPoint ahead3 = ahead2 + P[size_t(m + 4)];
            const CPoint behind1 = c - P[size_t(m + 1)];
            const CPoint behind2 = behind1 - P[size_t(m)];
            const int e = std::abs(I(c) - I(ahead1)) + std::abs(I(behind1) - I(ahead2)) +
                          std::abs(I(behind2) - I(ahead3));
            if (e > best[size_t(ray)]) {
                best[size_t(ray)] = e;
                bestPixel[size_t(ray)] = c;
                strongest = std::max(strongest, e);
            }
            c = ahead1;
        }
    }

    // The strongest edge less 10 %, the 10 % truncated to a whole number.
    const int threshold = strongest - int(std::trunc(strongest / 100.0 * 10.0));
    CPoint chosen = start;
    int nearest = kFarthest;
    for (int ray = 0; ray < kEdgeRays; ++ray) {
        if (best[size_t(ray)] <= threshold)
            continue;
        const CPoint d = bestPixel[size_t(ray)] - start;
        const int squared = d.x * d.x + d.y * d.y;
        if (squared < nearest) {
            nearest = squared;
            chosen = bestPixel[size_t(ray)];
        }
    }
    return CPoint{chosen.x + 1, chosen.y + 1};
}
