// The measure functions of a calculation: each reads its own argument tokens,
// evaluates them through the construction operands, records what is drawn
// and, when every argument is defined, stores its value for the arithmetic.
// They return false only when their tokens are malformed.

#include "engine/Operands.h"
#include "engine/PolygonArea.h"
#include "engine/ScenarioRunner.h"
#include "model/Helpers.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

using namespace kalvor::engine;

namespace {

// Moves p by (dx, dy) in 64 bits and gives nullopt when either result leaves the 32-bit coordinate
// range, so MeasureAngle can give up instead of wrapping. For example, x = 2147483600 with dx =
// 100 gives 2147483700, which is above hi.
std::optional<CPoint> Offset(const CPoint& p, int64_t dx, int64_t dy)
{
    const int64_t x = int64_t(p.x) + dx;
    const int64_t y = int64_t(p.y) + dy;
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    if (x < lo || x > hi || y < lo || y > hi)
        return std::nullopt;
    return CPoint{int32_t(x), int32_t(y)};
}

// The flags for an angle mark: x is 1 for a positive angle and 0 for zero or a negative one, and y
// is the caller's betweenLines (0 over three points, 1 between two lines).
CPoint AngleFlags(double angle, int betweenLines)
{
    return CPoint{angle > 0 ? 1 : 0, betweenLines};
}

} // namespace

// Takes the next token as an argument: false when the list has ended or the
// token is not an object reference.
bool CScenarioRunner::ReadArgument()
{
    // The position advances even when the token is null, so a null token is consumed and the
    // argument is refused.
    if (m_pTokenList == nullptr || m_posToken >= m_pTokenList->size())
        return false;
    // m_pToken keeps the token just read; callers then take its kind and object id from it.
    m_pToken = (*m_pTokenList)[m_posToken++].get();
    return m_pToken != nullptr && m_pToken->m_nClass == tcObject;
}

// Reads a point-like argument and evaluates it; false when malformed.
bool CScenarioRunner::ReadPoint(CPoint& point)
{
    if (!ReadArgument() || !IsPointLikeKind(m_pToken->m_nKind))
        return false;
    // The point may still be undefined. ReadPoint only reports whether the token is well formed,
    // and callers test IsUndefined themselves.
    point = EvalPointRef(m_pToken->m_nKind, m_pToken->m_nObjectId);
    return true;
}

// Reads a line argument and evaluates it; false when malformed.
bool CScenarioRunner::ReadLine(int& line)
{
    if (!ReadArgument() || !IsLineKind(m_pToken->m_nKind))
        return false;
    line = EvalLineRef(m_pToken->m_nKind, m_pToken->m_nObjectId);
    return true;
}

// The radius in millimetres of a circle argument, when the circle is defined.
std::optional<double> CScenarioRunner::CircleRadiusMm(int id)
{
    CPoint onCircle;
    // EvalCircle also fills onCircle with a point the circle passes through. The radius is the
    // pixel distance from the centre to that point, converted under the document's scale.
    const CPoint centre = EvalCircle(id, onCircle);
    if (centre.IsUndefined())
        return std::nullopt;
    return m_pDoc->PixelsToMm(PointDistance(centre.x, centre.y, onCircle.x, onCircle.y));
}

// An ellipse argument, evaluated; null when it is not defined.
const CEllipse* CScenarioRunner::DefinedEllipse(int id)
{
    // Evaluating first draws the ellipse and, for a five-point ellipse, rewrites its stored
    // parameters; the scenario's element is read only after that.
    const CPoint centre = EvalEllipse(id);
    if (centre.IsUndefined() || m_pScenario == nullptr)
        return nullptr;
    return FindById(m_pScenario->m_ellipses, id);
}

bool CScenarioRunner::MeasureDistance()
{
    CPoint p;
    // The first argument must be point-like. The second may be a point or a line, and each case is
    // handled below.
    if (!ReadPoint(p) || !ReadArgument())
        return false;
    const int kind = m_pToken->m_nKind;
    const int id = m_pToken->m_nObjectId;
    if (IsPointLikeKind(kind)) {
        const CPoint q = EvalPointRef(kind, id);
        // An undefined operand is no error: nothing is stored, and true tells the caller the
        // tokens were well formed.
        if (p.IsUndefined() || q.IsUndefined())
            return true;
        m_construction.AddSegment(p, q);
        return m_calculation.StoreResult(m_pDoc->PixelsToMm(PointDistance(p.x, p.y, q.x, q.y)));
    }
    if (IsLineKind(kind)) {
        const int line = EvalLineRef(kind, id);
        if (line == 0 || p.IsUndefined())
            return true;
        // Against a line, the distance runs from p to its perpendicular foot, which is a real
        // point.
        const CRealPoint foot = m_construction.PerpendicularFoot(p.x, p.y, line);
        // The segment ends at the foot rounded to a pixel; a foot that is no
        // pixel is not drawn, and the value still uses the exact foot.
        const auto fx = RoundToPixel(RoundNearest(foot.x));
        const auto fy = RoundToPixel(RoundNearest(foot.y));
        if (fx && fy) {
            m_construction.AddSegment(p, CPoint{*fx, *fy});
        }
        return m_calculation.StoreResult(m_pDoc->PixelsToMm(MixedPointDistance(p.x, p.y, foot.x, foot.y)));
    }
    // A second argument that is neither a point nor a line makes the tokens malformed.
    return false;
}

bool CScenarioRunner::MeasureAngle(bool acute)
{
    if (!ReadArgument())
        return false;
    const int firstKind = m_pToken->m_nKind;
    const int firstId = m_pToken->m_nObjectId;

    if (IsPointLikeKind(firstKind)) {
        const CPoint v = EvalPointRef(firstKind, firstId);
        CPoint a, b;
        // Both remaining points are read before any undefined test, so the token position always
        // moves past all three arguments.
        if (!ReadPoint(a) || !ReadPoint(b))
            return false;
        // Each arm is drawn once its two ends are defined, so the arm to a still appears when b is
        // undefined.
        if (!v.IsUndefined() && !a.IsUndefined()) {
            m_construction.AddSegment(v, a);
        }
        if (v.IsUndefined() || b.IsUndefined())
            return true;
        m_construction.AddSegment(v, b);
        if (a.IsUndefined())
            return true;
        // Over three points the acute and obtuse forms give the same signed angle.
        const double angle = VertexAngle(v.x, v.y, a.x, a.y, b.x, b.y) * kDegreesPerRadian;
        m_construction.AddAngleMark(v, a, b, AngleFlags(angle, 0));
        return m_calculation.StoreResult(angle);
    }

    if (!IsLineKind(firstKind))
        return false;
    const int i = EvalLineRef(firstKind, firstId);
    int j = 0;
    if (!ReadLine(j))
        return false;
    if (i == 0 || j == 0)
        return true;
    const CPoint crossing = m_construction.IntersectLines(i, j);
    // An undefined crossing is taken as parallel lines, and 0 is stored as their angle.
    if (crossing.IsUndefined())
        return m_calculation.StoreResult(0.0); // parallel lines
    const auto d1 = m_construction.LineDirection(i);
    const auto d2 = m_construction.LineDirection(j);
    if (!d1 || !d2)
        return true;
    // Each line's direction vector is added to the crossing to get a point on it. b's opposite
    // point is used to measure the other angle between the same two lines.
    const auto a = Offset(crossing, d1->x, d1->y);
    const auto b = Offset(crossing, d2->x, d2->y);
    const auto bOpposite = Offset(crossing, -int64_t(d2->x), -int64_t(d2->y));
    if (!a || !b || !bOpposite)
        return true;
    const double alpha1 = VertexAngle(crossing.x, crossing.y, a->x, a->y, b->x, b->y) * kDegreesPerRadian;
    const double alpha2 =
        VertexAngle(crossing.x, crossing.y, a->x, a->y, bOpposite->x, bOpposite->y) * kDegreesPerRadian;
    // If, say, |alpha1| is 30 and |alpha2| is 150, the acute form keeps alpha1 and the obtuse form
    // takes alpha2. On a tie, alpha1 is kept.
    const bool takeSecond = acute ? std::fabs(alpha2) < std::fabs(alpha1) : std::fabs(alpha2) > std::fabs(alpha1);
    const double angle = takeSecond ? alpha2 : alpha1;
    m_construction.AddAngleMark(crossing, *a, takeSecond ? *bOpposite : *b, AngleFlags(angle, 1));
    // The mark keeps the signed angle through AngleFlags, while the stored value is its magnitude.
    return m_calculation.StoreResult(std::fabs(angle));
}

bool CScenarioRunner::MeasureRadius()
{
    if (!ReadArgument())
        return false;
    const int id = m_pToken->m_nObjectId;
    switch (m_pToken->m_nKind) {
    case okCurve: {
        const std::optional<double> r = CircleRadiusMm(id);
        // An undefined circle stores nothing, but its tokens were still well formed.
        return r ? m_calculation.StoreResult(*r) : true;
    }
    case okEllipse: {
        const CEllipse* ellipse = DefinedEllipse(id);
        if (ellipse == nullptr)
            return true;
        // The larger semi-axis, rounded to whole pixels first.
        const double larger = ellipse->m_dA <= ellipse->m_dB ? ellipse->m_dB : ellipse->m_dA;
        return m_calculation.StoreResult(m_pDoc->PixelsToMm(RoundNearest(larger)));
    }
    default:
        return false;
    }
}

// No token is read here. The caller has already made m_pToken the reference to an earlier measure.
bool CScenarioRunner::MeasureReference()
{
    if (m_pToken == nullptr || m_pScenario == nullptr)
        return false;
    const CMeasure* measure = FindById(m_pScenario->m_measures, m_pToken->m_nObjectId);
    if (measure == nullptr)
        return false;
    // A measure that is not yet done leaves the result unstored, without error.
    if (measure->m_nState != stateDone)
        return true;
    return m_calculation.StoreResult(measure->m_dValue);
}

bool CScenarioRunner::MeasureSurface()
{
    if (!ReadArgument())
        return false;
    const int id = m_pToken->m_nObjectId;
    switch (m_pToken->m_nKind) {
    case okCurve: {
        const std::optional<double> r = CircleRadiusMm(id);
        // The area is pi r squared in square millimetres; a 10 mm radius gives about 314.16.
        return r ? m_calculation.StoreResult(*r * *r * kSinglePi) : true;
    }
    case okEllipse: {
        const CEllipse* ellipse = DefinedEllipse(id);
        if (ellipse == nullptr)
            return true;
        // Both semi-axes are converted to millimetres before they are multiplied by pi.
        const double b = m_pDoc->PixelsToMm(ellipse->m_dB);
        const double a = m_pDoc->PixelsToMm(ellipse->m_dA);
        return m_calculation.StoreResult(b * a * kSinglePi);
    }
    case okPolygon: {
        // An open polygon evaluates to an undefined centre, so only closed polygons have an area
        // stored.
        const CPoint centre = EvalPolygon(id);
        const CPolygon* polygon = m_pScenario ? FindById(m_pScenario->m_polygons, id) : nullptr;
        if (centre.IsUndefined() || polygon == nullptr)
            return true;
        return m_calculation.StoreResult(PolygonArea(*polygon));
    }
    default:
        return false;
    }
}

bool CScenarioRunner::MeasureSide()
{
    // -1 is stored for a left radiograph. +1 is stored for any other side, and also when there is
    // no document.
    return m_calculation.StoreResult(m_pDoc != nullptr && m_pDoc->GetSide() == sideLeft ? -1.0 : 1.0);
}

double CScenarioRunner::PolygonArea(const CPolygon& polygon)
{
    // LookUpPoint sets m_pCurPoint to the start point, which heads the vertex list.
    if (!LookUpPoint(polygon.m_nStartId) || m_pCurPoint == nullptr)
        return 0.0;
    std::vector<CPoint> vertices;
    vertices.reserve(polygon.m_vertices.size() + 1);
    vertices.push_back(m_pCurPoint->m_pt);
    for (const auto& vertex : polygon.m_vertices)
        vertices.push_back(vertex->m_pt);
    const std::optional<int64_t> count = CountPolygonPixels(vertices);
    // When no count is given, the area is 0, and MeasureSurface still stores it.
    if (!count)
        return 0.0;
    // The pixel count is scaled as a length through its square root, then squared. For example,
    // 400 pixels give a side of 20 pixels; at 0.5 mm per pixel that is 10 mm, so the area is 100
    // square millimetres.
    const double side = m_pDoc->PixelsToMm(std::sqrt(double(*count)));
    return side * side;
}
