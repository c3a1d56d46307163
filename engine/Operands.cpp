// The construction operands: each turns one element reference into a point
// or a construction-line number, computed from the placed points through
// every construction it depends on, recursively and without cache. They
// record what the view draws, the positions, kinds and owners of the points
// they use and, in collect mode, the points to place.

#include "engine/Operands.h"
#include "engine/ConicFit.h"

#include "engine/ScenarioRunner.h"
#include "model/Helpers.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

using namespace kalvor::engine;

// Bounds how deeply constructions may nest through their references, so that
// a construction that refers to itself through others cannot recurse without
// end. Once an operand is refused, every operand met afterwards is refused
// too, until the outermost one returns: the whole reference it belongs to is
// undefined, and a cycle that branches costs no more than one that does not.
class CScenarioRunner::DepthGuard {
public:
    explicit DepthGuard(CScenarioRunner& runner) : m_runner(runner), m_entryDepth(runner.m_nEvalDepth)
    {
        if (m_entryDepth >= CScenarioRunner::kMaxEvalDepth || m_entryDepth < 0) {
            m_runner.m_nEvalDepth = kCut;
            m_admitted = false;
        } else {
            ++m_runner.m_nEvalDepth;
        }
    }
    ~DepthGuard()
    {
        if (m_runner.m_nEvalDepth != kCut)
            m_runner.m_nEvalDepth = m_entryDepth;
        else if (m_entryDepth == 0)
            m_runner.m_nEvalDepth = 0;
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

    bool Admitted() const { return m_admitted; }

private:
    static constexpr int kCut = std::numeric_limits<int>::max();
    CScenarioRunner& m_runner;
    int m_entryDepth;
    bool m_admitted = true;
};

namespace {

// A double rounded half away from zero to a pixel coordinate; nullopt when
// it is not finite or beyond the range of a coordinate.
std::optional<int> ToPixel(double value)
{
    return RoundToPixel(RoundNearest(value));
}

// A double truncated toward zero to an int; nullopt when it is not finite or
// out of range.
std::optional<int> Truncated(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    double whole = std::trunc(value);
    if (whole < double(std::numeric_limits<int>::min()) || whole > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(whole);
}

// The point (x, y) when both fit a coordinate.
std::optional<CPoint> PointFrom(int64_t x, int64_t y)
{
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    if (x < lo || x > hi || y < lo || y > hi)
        return std::nullopt;
    return CPoint{int32_t(x), int32_t(y)};
}

} // namespace

namespace kalvor::engine {

bool IsPointLikeKind(int kind)
{
    switch (kind) {
    case okPoint:
    case okMiddle:
    case okIntersec:
    case okCurve:
    case okArrow:
    case okEllipse:
    case okPolygon:
    case okLayerPoint:
        return true;
    default:
        return false;
    }
}

bool IsLineKind(int kind)
{
    return kind == okAxis2 || kind == okAxis4 || kind == okPerpend || kind == okParallel;
}

} // namespace kalvor::engine

void CScenarioRunner::AddPointToPlace(int id)
{
    for (int i = 0; i < m_nToPlace; ++i)
        if (m_aToPlace[size_t(i)] == id)
            return;
    // A full list keeps what it holds; the id is not asked for.
    if (m_nToPlace < 0 || m_nToPlace >= kMaxToPlace)
        return;
    m_aToPlace[size_t(m_nToPlace)] = id;
    ++m_nToPlace;
}

// Resolves a point-like reference of the construction (ownerKind, ownerId)
// into pos ((0, 0): undefined). False when the reference is of a kind that
// stops the construction.
bool CScenarioRunner::ResolvePointRef(const CElementRef& ref, int ownerKind, int ownerId, CPoint& pos)
{
    pos = {};
    if (ref.m_nKind == okPoint) {
        if (!LookUpPoint(ref.m_nId) || m_pCurPoint == nullptr)
            return true; // no such point: undefined, nothing recorded
        const CMyPoint& point = *m_pCurPoint;
        if (point.m_nState == stateDone) {
            SetPointPosition(ref.m_nId, point.m_pt);
            pos = point.m_pt;
        }
        if (m_bCollect)
            AddPointToPlace(ref.m_nId);
        m_aPointKind[ref.m_nId] = ownerKind;
        m_aPointOwner[ref.m_nId] = ownerId;
        return true;
    }
    if (IsPointLikeKind(ref.m_nKind)) {
        pos = EvalPointRef(ref.m_nKind, ref.m_nId);
        return true;
    }
    return false;
}

// Records a point that starts a shape or anchors a layer group: collected,
// and owned by that shape or group.
void CScenarioRunner::RecordOwnedPoint(int pointId, int ownerKind, int ownerId)
{
    if (m_bCollect)
        AddPointToPlace(pointId);
    m_aPointKind[pointId] = ownerKind;
    m_aPointOwner[pointId] = ownerId;
}

// The line through the centre of the ellipse along one of its axes: the
// minor axis for a perpendicular, the major axis for a parallel.
int CScenarioRunner::EllipseAxisLine(int ellipseId, bool majorAxis)
{
    const CPoint centre = EvalEllipse(ellipseId);
    if (centre.IsUndefined())
        return 0;
    const CEllipse* ellipse = FindById(m_pScenario->m_ellipses, ellipseId);
    if (ellipse == nullptr)
        return 0;
    const bool aAlongMajor = !(ellipse->m_dA <= ellipse->m_dB);
    const double psi = (aAlongMajor != majorAxis) ? -ellipse->m_dAngle + kSingleHalfPi : -ellipse->m_dAngle;
    const auto dx = Truncated(std::cos(psi) * 1000.0);
    const auto dy = Truncated(std::sin(psi) * 1000.0);
    if (!dx || !dy)
        return 0;
    const auto end = PointFrom(int64_t(centre.x) + *dx, int64_t(centre.y) + *dy);
    if (!end)
        return 0;
    return m_construction.AddLine(centre.x, centre.y, end->x, end->y);
}

CPoint CScenarioRunner::EvalPointRef(int kind, int id)
{
    switch (kind) {
    case okPoint:
        return EvalPoint(id);
    case okMiddle:
        return EvalMiddle(id);
    case okIntersec:
        return EvalIntersec(id);
    case okCurve:
        return EvalCurve(id);
    case okArrow:
        return EvalArrow(id);
    case okEllipse:
        return EvalEllipse(id);
    case okPolygon:
        return EvalPolygon(id);
    case okLayerPoint:
        return EvalLayerPoint(id);
    default:
        return {};
    }
}

int CScenarioRunner::EvalLineRef(int kind, int id)
{
    switch (kind) {
    case okAxis2:
        return EvalAxis2(id);
    case okAxis4:
        return EvalAxis4(id);
    case okPerpend:
        return EvalPerpend(id);
    case okParallel:
        return EvalParallel(id);
    default:
        return 0;
    }
}

CPoint CScenarioRunner::EvalCircle(int id, CPoint& pointOnCircle)
{
    DepthGuard guard(*this);
    if (!guard.Admitted() || m_pScenario == nullptr)
        return {};
    CMyCurve* curve = FindById(m_pScenario->m_curves, id);
    if (curve == nullptr)
        return {};

    CPoint centre, p1;
    if (curve->m_nMode == cmThreePoints) {
        CPoint p2, p3;
        if (!ResolvePointRef(curve->m_refs[0], okCurve, id, p1) ||
            !ResolvePointRef(curve->m_refs[1], okCurve, id, p2) || !ResolvePointRef(curve->m_refs[2], okCurve, id, p3))
            return {};
        if (p1.IsUndefined() || p2.IsUndefined() || p3.IsUndefined())
            return {};
        centre = CircleCentre3Points(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y);
    } else if (curve->m_nMode == cmCentre) {
        if (!ResolvePointRef(curve->m_centre, okCurve, id, centre) ||
            !ResolvePointRef(curve->m_refs[0], okCurve, id, p1))
            return {};
        if (centre.IsUndefined() || p1.IsUndefined())
            return {};
    } else {
        return {};
    }
    m_construction.AddCircle(centre, p1);
    curve->m_nState = stateDone;
    pointOnCircle = p1;
    return centre;
}

CPoint CScenarioRunner::EvalPoint(int id)
{
    if (!LookUpPoint(id) || m_pCurPoint == nullptr)
        return {};
    const CMyPoint& point = *m_pCurPoint;
    CPoint pos;
    if (point.m_nState == stateDone) {
        SetPointPosition(id, point.m_pt);
        pos = point.m_pt;
    }
    if (m_bCollect)
        AddPointToPlace(id);
    return pos;
}

int CScenarioRunner::EvalAxis2(int id)
{
    DepthGuard guard(*this);
    if (!guard.Admitted() || m_pScenario == nullptr)
        return 0;
    CAxis_2* axis = FindById(m_pScenario->m_axes2, id);
    if (axis == nullptr)
        return 0;
    CPoint p1, p2;
    if (!ResolvePointRef(axis->m_ref1, okAxis2, id, p1) || !ResolvePointRef(axis->m_ref2, okAxis2, id, p2))
        return 0;
    if (p1.IsUndefined() || p2.IsUndefined())
        return 0;
    axis->m_nState = stateDone;
    return m_construction.AddLine(p1.x, p1.y, p2.x, p2.y);
}

int CScenarioRunner::EvalAxis4(int id)
{
    DepthGuard guard(*this);
    if (!guard.Admitted() || m_pScenario == nullptr)
        return 0;
    CAxis_4* axis = FindById(m_pScenario->m_axes4, id);
    if (axis == nullptr)
        return 0;
    CPoint p[4];
    for (int i = 0; i < 4; ++i)
        if (!ResolvePointRef(axis->m_refs[i], okAxis4, id, p[i]))
            return 0;
    for (const CPoint& q : p)
        if (q.IsUndefined())
            return 0;
    // Integer midpoints, truncated toward zero; the sums are taken in 64 bits.
    const int32_t m1x = int32_t((int64_t(p[0].x) + p[1].x) / 2);
    const int32_t m1y = int32_t((int64_t(p[0].y) + p[1].y) / 2);
    const int32_t m2x = int32_t((int64_t(p[2].x) + p[3].x) / 2);
    const int32_t m2y = int32_t((int64_t(p[2].y) + p[3].y) / 2);
    axis->m_nState = stateDone;
    return m_construction.AddLine(m1x, m1y, m2x, m2y);
}

int CScenarioRunner::EvalPerpend(int id)
{
    DepthGuard guard(*this);
    if (!guard.Admitted() || m_pScenario == nullptr)
        return 0;
    CPerpend* perpend = FindById(m_pScenario->m_perpends, id);
    if (perpend == nullptr)
        return 0;
    int line;
    const int lineKind = perpend->m_line.m_nKind;
    if (IsLineKind(lineKind))
        line = EvalLineRef(lineKind, perpend->m_line.m_nId);
    else if (lineKind == okEllipse)
        line = EllipseAxisLine(perpend->m_line.m_nId, false);
    else
        return 0;
    CPoint p;
    if (!ResolvePointRef(perpend->m_point, okPerpend, id, p))
        return 0;
    if (line == 0 || p.IsUndefined())
        return 0;
    perpend->m_nState = stateDone;
    return m_construction.AddPerpendicular(p.x, p.y, line);
}

int CScenarioRunner::EvalParallel(int id)
{
    DepthGuard guard(*this);
    if (!guard.Admitted() || m_pScenario == nullptr)
        return 0;
    CParallel* parallel = FindById(m_pScenario->m_parallels, id);
    if (parallel == nullptr)
        return 0;
    int line;
    const int lineKind = parallel->m_line.m_nKind;
    if (IsLineKind(lineKind))
        line = EvalLineRef(lineKind, parallel->m_line.m_nId);
    else if (lineKind == okHorizontal)
        line = m_construction.AddLine(0, 0, 50, 0);
    else if (lineKind == okVertical)
        line = m_construction.AddLine(0, 0, 0, 50);
    else if (lineKind == okEllipse)
        line = EllipseAxisLine(parallel->m_line.m_nId, true);
    else
        return 0;
    CPoint p;
    if (!ResolvePointRef(parallel->m_point, okParallel, id, p))
        return 0;
    if (line == 0 || p.IsUndefined())
        return 0;
    parallel->m_nState = stateDone;
    return m_construction.AddParallel(p.x, p.y, line);
}

CPoint CScenarioRunner::EvalMiddle(int id)
{
    DepthGuard guard(*this);
    if (!guard.Admitted() || m_pScenario == nullptr)
        return {};
    CMiddle* middle = FindById(m_pScenario->m_middles, id);
    if (middle == nullptr)
        return {};
    CPoint p1, p2;
    if (!ResolvePointRef(middle->m_ref1, okMiddle, id, p1) || !ResolvePointRef(middle->m_ref2, okMiddle, id, p2))
        return {};
    if (p1.IsUndefined() || p2.IsUndefined())
        return {};
    middle->m_nState = stateDone;
    // The halves of sums of coordinates always fit a coordinate.
    const auto x = ToPixel((double(p1.x) + double(p2.x)) / 2.0);
    const auto y = ToPixel((double(p1.y) + double(p2.y)) / 2.0);
    if (!x || !y)
        return {};
    return CPoint{*x, *y};
}

CPoint CScenarioRunner::EvalIntersec(int id)
{
    DepthGuard guard(*this);
    if (!guard.Admitted() || m_pScenario == nullptr)
        return {};
    CIntersec* intersec = FindById(m_pScenario->m_intersecs, id);
    if (intersec == nullptr)
        return {};
    if (!IsLineKind(intersec->m_ref1.m_nKind))
        return {};
    const int line1 = EvalLineRef(intersec->m_ref1.m_nKind, intersec->m_ref1.m_nId);
    if (!IsLineKind(intersec->m_ref2.m_nKind))
        return {};
    const int line2 = EvalLineRef(intersec->m_ref2.m_nKind, intersec->m_ref2.m_nId);
    if (line1 == 0 || line2 == 0)
        return {};
    intersec->m_nState = stateDone;
    return m_construction.IntersectLines(line1, line2);
}

CPoint CScenarioRunner::EvalCurve(int id)
{
    CPoint pointOnCircle;
    return EvalCircle(id, pointOnCircle);
}

CPoint CScenarioRunner::EvalArrow(int id)
{
    DepthGuard guard(*this);
    if (!guard.Admitted() || m_pScenario == nullptr)
        return {};
    CArrow* arrow = FindById(m_pScenario->m_arrows, id);
    if (arrow == nullptr || !IsLineKind(arrow->m_nLineKind))
        return {};
    const int line = EvalLineRef(arrow->m_nLineKind, arrow->m_nLineId);
    if (line == 0)
        return {};
    arrow->m_nState = stateDone;
    if (m_pDoc == nullptr)
        return {};
    return m_construction.PointAlongLine(line, m_pDoc->MmToPixels(arrow->m_dLength));
}

CPoint CScenarioRunner::EvalEllipse(int id)
{
    DepthGuard guard(*this);
    if (!guard.Admitted() || m_pScenario == nullptr)
        return {};
    CEllipse* ellipse = FindById(m_pScenario->m_ellipses, id);
    if (ellipse == nullptr)
        return {};

    if (ellipse->m_nMode == emFitted) {
        const int startId = ellipse->m_nStartId;
        if (!LookUpPoint(startId) || m_pCurPoint == nullptr)
            return {};
        if (m_pCurPoint->m_nState == stateDone)
            SetPointPosition(startId, m_pCurPoint->m_pt);
        for (const auto& vertex : ellipse->m_vertices)
            m_construction.MarkPoint(vertex->m_pt);
        CPoint result;
        if (ellipse->m_nState == stateDone) {
            // Values read from a file may be anything: an ellipse whose centre
            // is no pixel is not drawn and stays undefined.
            const auto cx = ToPixel(ellipse->m_dCx);
            const auto cy = ToPixel(ellipse->m_dCy);
            if (cx && cy) {
                m_construction.AddEllipseOutline(ellipse->m_dCx, ellipse->m_dCy, ellipse->m_dA, ellipse->m_dB,
                                                 ellipse->m_dAngle);
                result = CPoint{*cx, *cy};
            }
        }
        RecordOwnedPoint(startId, okEllipse, id);
        return result;
    }

    if (ellipse->m_nMode != emFivePoints)
        return {};
    CPoint p[5];
    for (int i = 0; i < 5; ++i)
        if (!ResolvePointRef(ellipse->m_refs[i], okEllipse, id, p[i]))
            return {};
    for (const CPoint& q : p)
        if (q.IsUndefined())
            return {};

    CHomogeneous h[5];
    for (int i = 0; i < 5; ++i)
        h[i] = {double(p[i].x), double(p[i].y), 1.0};
    CConic conic;
    bool isEllipse = kalvor::engine::ConicThrough5Points(h[0], h[1], h[2], h[3], h[4], conic) &&
                     !(conic.m_B * conic.m_B - 4.0 * conic.m_A * conic.m_C >= 0);
    // The parameters go to a scratch ellipse first, so that a conic whose
    // parameters are not finite, or whose centre is no pixel, fails like any
    // other and leaves the element as it was.
    CEllipse fitted;
    std::optional<int> cx, cy;
    if (isEllipse && kalvor::engine::EllipseParameters(conic, fitted)) {
        cx = ToPixel(fitted.m_dCx);
        cy = ToPixel(fitted.m_dCy);
    }
    if (!cx || !cy) {
        // A measurement without its radiograph tells nothing: it cannot be
        // changed.
        if (m_bWarnEllipse && m_bImageLoaded) {
            Tell(RunnerTexts::kNoEllipse);
            m_bWarnEllipse = false;
        }
        return {};
    }
    ellipse->m_nState = stateDone;
    m_bWarnEllipse = true;
    ellipse->m_dCx = fitted.m_dCx;
    ellipse->m_dCy = fitted.m_dCy;
    ellipse->m_dA = fitted.m_dA;
    ellipse->m_dB = fitted.m_dB;
    ellipse->m_dAngle = fitted.m_dAngle;
    m_construction.AddEllipseOutline(ellipse->m_dCx, ellipse->m_dCy, ellipse->m_dA, ellipse->m_dB, ellipse->m_dAngle);
    return CPoint{*cx, *cy};
}

CPoint CScenarioRunner::EvalPolygon(int id)
{
    if (m_pScenario == nullptr)
        return {};
    CPolygon* polygon = FindById(m_pScenario->m_polygons, id);
    if (polygon == nullptr)
        return {};
    const int startId = polygon->m_nStartId;
    if (!LookUpPoint(startId) || m_pCurPoint == nullptr)
        return {};
    if (m_pCurPoint->m_nState == stateDone)
        SetPointPosition(startId, m_pCurPoint->m_pt);
    const CPoint start = m_pCurPoint->m_pt;

    CPoint result;
    const size_t n = polygon->m_vertices.size();
    if (n >= 1) {
        const bool closed = polygon->m_nState == stateDone;
        int64_t sumX = start.x;
        int64_t sumY = start.y;
        // The sides from the start point through the vertices, and back to
        // the start when the polygon is closed.
        CPoint previous = start;
        for (const auto& vertex : polygon->m_vertices) {
            m_construction.AddSegment(previous, vertex->m_pt);
            previous = vertex->m_pt;
            sumX += vertex->m_pt.x;
            sumY += vertex->m_pt.y;
            if (!closed)
                m_construction.MarkPoint(vertex->m_pt);
        }
        if (closed) {
            m_construction.AddSegment(previous, start);
            // The mean of coordinates is a coordinate; 64-bit sums cannot overflow.
            const int64_t count = int64_t(n) + 1;
            result = CPoint{int32_t(sumX / count), int32_t(sumY / count)};
        }
    }
    RecordOwnedPoint(startId, okPolygon, id);
    return result;
}

CPoint CScenarioRunner::EvalLayerPoint(int layerPointId)
{
    if (m_pScenario == nullptr)
        return {};
    const int groupId = LayerGroupOf(layerPointId);
    const int number = LayerPointNumberOf(layerPointId);
    CLayerList* group = FindById(m_pScenario->m_layerLists, groupId);
    if (group == nullptr)
        return {};
    const int anchorId = group->m_nAnchorId;
    if (!LookUpPoint(anchorId) || m_pCurPoint == nullptr)
        return {};

    CPoint result;
    const CMyPoint& anchor = *m_pCurPoint;
    if (anchor.m_nState == stateDone) {
        group->m_nState = stateDone;
        SetPointPosition(anchorId, anchor.m_pt);
        if (number == 1) {
            result = anchor.m_pt;
        } else {
            const CLayer* layer = FindLayer(int64_t(groupId) * 256 + group->m_nSelected);
            if (layer == nullptr || number < 1 || number > layer->m_nPoints ||
                size_t(number) > layer->m_points.size())
                return {};
            const CPoint q1 = layer->m_points[0]->m_pt;
            const CPoint qk = layer->m_points[size_t(number) - 1]->m_pt;
            int64_t dx = int64_t(qk.x) - q1.x;
            const int64_t dy = int64_t(qk.y) - q1.y;
            if (group->m_nMirror != 0)
                dx = -dx;
            const double rho = group->m_dRotation / kDegreesPerRadian;
            const double cosRho = std::cos(rho);
            const double sinRho = std::sin(rho);
            const double u = (double(dx) * cosRho + double(dy) * sinRho) / layer->m_dPixelsPerMm;
            const double v = (double(dy) * cosRho - double(dx) * sinRho) / layer->m_dPixelsPerMm;
            if (m_pDoc != nullptr) {
                const auto ox = ToPixel(m_pDoc->MmToPixels(u));
                const auto oy = ToPixel(m_pDoc->MmToPixels(v));
                const auto placed = (ox && oy) ? PointFrom(int64_t(anchor.m_pt.x) + *ox, int64_t(anchor.m_pt.y) + *oy)
                                               : std::nullopt;
                if (placed) {
                    result = *placed;
                    m_construction.MarkPoint(result);
                }
            }
        }
    }
    RecordOwnedPoint(anchorId, okLayerPoint, groupId);
    return result;
}
