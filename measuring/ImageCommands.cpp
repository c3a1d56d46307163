#include "measuring/ImageCommands.h"

#include "model/Helpers.h"
#include "platform/image/Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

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
    const int pictureHeight = work.GetHeight();

    // The grey level of a pixel: its palette index, or its red byte.
    const auto level = [&](int col, int row) {
        return int(work.GetPixel(col, pictureHeight - 1 - row) & 0xFFu);
    };
    std::array<bool, 256> present{};
    for (int col = left; col <= right; ++col)
        for (int row = top; row <= bottom; ++row)
            present[size_t(level(col, row))] = true;
    const int distinct = int(std::count(present.begin(), present.end(), true));

    // Indexes stay inside the palette a pixel of that depth can address.
    const int bits = work.GetBitCount();
    const int levels = indexed && bits > 0 && bits < 8 ? 1 << bits : 256;
    const int step = levels / std::max(distinct, 1);
    std::array<uint32_t, 256> replacement{};
    int k = 0;
    for (size_t v = 0; v < present.size(); ++v) {
        if (!present[v])
            continue;
        const uint32_t grey = uint32_t(k++ * step);
        replacement[v] = indexed ? grey : grey | grey << 8 | grey << 16;
    }
    for (int col = left; col <= right; ++col)
        for (int row = top; row <= bottom; ++row)
            work.SetPixel(col, pictureHeight - 1 - row, replacement[size_t(level(col, row))]);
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
