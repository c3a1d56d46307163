/*
 * PlanPaint turns one repaint request into a plan. It keeps or recomputes the view's layout, then
 * derives the window area the image covers from the stored margin. It splits the hatched margins
 * between this thread and another and cuts the window into row bands when one image block would
 * pass the band size. The helpers treat rectangles as half-open, with right and bottom outside.
 */
#include "measuring/view/PaintPlan.h"

#include <algorithm>

namespace {

// Zero or negative width or height counts as empty, which is what makes right and bottom
// exclusive.
bool IsEmpty(const CRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// The common part of two rectangles; (0, 0, 0, 0) when they do not meet.
CRect Intersect(const CRect& a, const CRect& b)
{
    const CRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
    return IsEmpty(r) ? CRect{} : r;
}

CRect Inflate(const CRect& r, int by)
{
    return CRect{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// `area` less `hole`, as up to four rectangles: above, below, left, right.
void AppendDifference(const CRect& area, const CRect& hole, std::vector<CRect>& out)
{
    const CRect common = Intersect(area, hole);
    if (IsEmpty(common)) {
        out.push_back(area);
        return;
    }
    // Above and below span the area's full width, while left and right cover only the hole's rows,
    // so the pieces never overlap. For example, area (0,0,10,10) less hole (3,3,6,6) gives
    // (0,0,10,3), (0,6,10,10), (0,3,3,6) and (6,3,10,6).
    const CRect pieces[] = {
        {area.left, area.top, area.right, common.top},
        {area.left, common.bottom, area.right, area.bottom},
        {area.left, common.top, common.left, common.bottom},
        {common.right, common.top, area.right, common.bottom},
    };
    for (const CRect& piece : pieces)
        if (!IsEmpty(piece))
            out.push_back(piece);
}

// The window less its margins, and a pixel of rounding each side.
CRect ImageArea(const CViewGeometry& view, const CRect& client)
{
    CRect area = client;
    // A zero margin makes the inset −1 and grows the area by a pixel, which the final intersection
    // with the window takes back.
    const int32_t in = view.m_nMargin - 1;
    const int layout = view.m_nFitMode;
    if (layout == layoutFullWidth || (layout == layoutWhole && view.m_nMarginAxis == marginsLeftRight)) {
        area.left += in;
        area.right -= in;
    } else if (layout == layoutFullHeight || (layout == layoutWhole && view.m_nMarginAxis == marginsTopBottom)) {
        area.top += in;
        area.bottom -= in;
    }
    return Intersect(area, client);
}

} // namespace

CPaintPlan PlanPaint(CViewGeometry& view, const CPaintRequest& request)
{
    CPaintPlan plan;
    const CRect client{0, 0, request.client.Width(), request.client.Height()};
    // The stored layout is reused only when asked for, when one exists and when the window size is
    // unchanged. Otherwise PrepareForDrawing decides, and it may keep the layout itself.
    if (request.keepView && view.m_nFitMode != layoutNone && view.m_rcClient == client)
        plan.layout = view.m_nFitMode;
    else
        plan.layout = view.PrepareForDrawing(client, request.imageWidth, request.imageHeight);
    if (plan.layout == layoutNone)
        return plan;
    const CRect& window = view.m_rcClient;
    plan.imageArea = ImageArea(view, window);

    if (plan.layout != layoutCovers || !request.imageLoaded) {
        // Without hatching aside, every margin piece goes to hatchFirst.
        const bool aside = request.writesStraight && request.imageLoaded && !IsEmpty(plan.imageArea);
        const CRect nearImage = Inflate(plan.imageArea, 3);
        for (const CRect& margin : view.HatchedAreas(request.imageLoaded)) {
            const CRect area = Intersect(Inflate(margin, 1), window);
            if (IsEmpty(area))
                continue;
            if (!aside) {
                plan.hatchFirst.push_back(area);
                continue;
            }
            // The part within 3 pixels of the image goes first, and AppendDifference keeps the
            // aside pieces clear of the image area and its fringe.
            if (const CRect first = Intersect(area, nearImage); !IsEmpty(first))
                plan.hatchFirst.push_back(first);
            AppendDifference(area, nearImage, plan.hatchAside);
        }
    }

    // The bands count the pixels the image covers.
    const int64_t rowBytes = 4 * int64_t(std::max(plan.imageArea.Width(), 1));
    // A 1920x1080 area needs 8,294,400 bytes, under 9 MiB, so it is one block. A 2560x1440 area
    // needs 14,745,600, giving bands of max(64, 9437184 / 10240) = 921 rows: 0..921 and 921..1440.
    if (rowBytes * plan.imageArea.Height() > kImageBandBytes) {
        const int32_t rows = int32_t(std::max<int64_t>(kImageBandRowsAtLeast, kImageBandBytes / rowBytes));
        for (int32_t top = window.top; top < window.bottom; top += rows)
            plan.imageBands.push_back(CRect{window.left, top, window.right, std::min(top + rows, window.bottom)});
    }
    return plan;
}
