/*
 * Builds the benchmark scenario in two halves, each with 50 points, ten constructions of every
 * kind and part of the 25 measures, with all positions scaled to the radiograph's side. Points are
 * added first, then each half's constructions, then the measures. Constructions refer to points
 * and to other constructions of the same id. Measures refer to both, and to the measure before
 * them. Ids follow one layout everywhere: points h*50+1 to h*50+50, constructions h*10+1 to
 * h*10+10, so a change to one formula must be matched in the others.
 */
#include "LargestScenario.h"

#include "tests/support/ScenarioBuilder.h"

#include <cmath>
#include <vector>

namespace bench {

namespace {

using namespace testscenario;

// Construction ids are h*10+k+1, so half 0 uses 1 to 10 and half 1 uses 11 to 20.
constexpr int kKinds = 10; // constructions of each kind in one half
constexpr int kTokens = 100;
constexpr int kMeasures = 25;

CElementRef Ref(int kind, int id)
{
    return CElementRef{kind, id};
}

// Where point `j` (0 to 49) of half `h` lies: ten clusters of four points
// (a quadrilateral of some 300 pixels, like a femoral head and its neck),
// then two groups of five on an ellipse each.
CPoint PointAt(int h, int j, int side)
{
    // Positions are written for a side of 10000 and scaled: at side 4096, cluster 1 of half 0 has
    // its centre x at int(2900 * 0.4096) = 1187.
    const double unit = side / 10000.0;
    if (j < 40) {
        const int cluster = j / 4, corner = j % 4;
        const int cx = int((1200 + (cluster % 5) * 1700 + h * 600) * unit);
        const int cy = int((1500 + (cluster / 5) * 3500 + h * 1800) * unit);
        const int dx[4] = {-150, 170, 140, -160}, dy[4] = {-140, -120, 160, 150};
        // Example at side 10000, h 0, j 5 (cluster 1, corner 1): centre (2900, 1500) plus offset
        // (170, -120), plus 1 for the cluster and 1 for the corner, gives (3071, 1381).
        return CPoint{cx + int(dx[corner] * unit) + cluster, cy + int(dy[corner] * unit) + corner};
    }
    // Points 40 to 49 lie on two ellipses with semi-axes 420 and 260 (times unit), centred at x
    // 3000 and 7000, at 0.4 radians plus k fifths of a turn.
    const int group = (j - 40) / 5, k = (j - 40) % 5;
    const double cx = (3000 + group * 4000) * unit, cy = (4200 + h * 2500) * unit;
    const double angle = 0.4 + k * 1.2566370614359172; // a fifth of a turn
    return CPoint{int(cx + 420 * unit * std::cos(angle)), int(cy + 260 * unit * std::sin(angle))};
}

// Id of point j (0 to 39: the clusters) of half h.
int Pt0(int h, int j)
{
    // j is taken modulo 40, so indices past the clusters wrap back: Pt0(1, 41) is 52, the second
    // point of half 1.
    return h * kPointsPerHalf + 1 + (j % 40);
}

void AddConstructions(CScenario& s, int h, int side)
{
    const double unit = side / 10000.0;
    for (int k = 0; k < kKinds; ++k) {
        const int id = h * kKinds + k + 1;
        auto* a2 = Add(s.m_axes2, id, "A2_" + std::to_string(id));
        a2->m_ref1 = Ref(okPoint, Pt0(h, 4 * k));
        a2->m_ref2 = Ref(okPoint, Pt0(h, 4 * k + 1));
        auto* a4 = Add(s.m_axes4, id, "A4_" + std::to_string(id));
        for (int i = 0; i < 4; ++i)
            a4->m_refs[size_t(i)] = Ref(okPoint, Pt0(h, 4 * k + i));
        auto* perp = Add(s.m_perpends, id, "PE_" + std::to_string(id));
        perp->m_point = Ref(okPoint, Pt0(h, 4 * k + 2));
        perp->m_line = Ref(okAxis2, id);
        auto* par = Add(s.m_parallels, id, "PA_" + std::to_string(id));
        par->m_point = Ref(okPoint, Pt0(h, 4 * k + 3));
        // Parallels go to a five-point ellipse for k 1 and 5, the horizontal for k 2 and 6, the
        // vertical for k 3 and 7, and the four-point axis for k 0, 4, 8 and 9. The k < 8 test
        // keeps k 9 away from the fitted ellipses.
        par->m_line = k % 4 == 1 && k < 8 ? Ref(okEllipse, id)
                      : k % 4 == 2 ? Ref(okHorizontal, 0)
                      : k % 4 == 3 ? Ref(okVertical, 0)
                                   : Ref(okAxis4, id);
        auto* mid = Add(s.m_middles, id, "MI_" + std::to_string(id));
        mid->m_ref1 = Ref(okPoint, Pt0(h, 4 * k + 1));
        // Corner 1 of cluster k is joined to corner 1 of cluster k+1; for k 9 the index 41 wraps
        // to cluster 0.
        mid->m_ref2 = Ref(okPoint, Pt0(h, 4 * k + 5));
        auto* cut = Add(s.m_intersecs, id, "IN_" + std::to_string(id));
        cut->m_ref1 = Ref(okAxis2, id);
        cut->m_ref2 = Ref(okPerpend, id);
        auto* circle = Add(s.m_curves, id, "CE_" + std::to_string(id));
        if (k % 2 == 0) {
            circle->m_nMode = cmThreePoints;
            for (int i = 0; i < 3; ++i)
                circle->m_refs[size_t(i)] = Ref(okPoint, Pt0(h, 4 * k + i));
        } else {
            circle->m_nMode = cmCentre;
            circle->m_centre = Ref(okMiddle, id);
            circle->m_refs[0] = Ref(okPoint, Pt0(h, 4 * k));
        }
        auto* arrow = Add(s.m_arrows, id, "FL_" + std::to_string(id));
        arrow->m_nLineKind = okPerpend;
        arrow->m_nLineId = id;
        arrow->m_dLength = 20.0;
        auto* ellipse = Add(s.m_ellipses, id, "EL_" + std::to_string(id));
        if (k < 8) {
            ellipse->m_nMode = emFivePoints;
            // Even k takes the half's points 41 to 45 and odd k takes 46 to 50: h 1, k 3 gives ids
            // 96 to 100.
            const int first = h * kPointsPerHalf + 41 + (k % 2) * 5;
            for (int i = 0; i < 5; ++i)
                ellipse->m_refs[size_t(i)] = Ref(okPoint, first + i);
        } else {
            // Fitted, and finished when the measurement was saved.
            ellipse->m_nMode = emFitted;
            // For k 8 and 9 the vertices, centre, axes and angle are stored directly, all marked
            // done, around corner 0 of the cluster.
            ellipse->m_nStartId = Pt0(h, 4 * k);
            const CPoint c = PointAt(h, 4 * k, side);
            for (int i = 0; i < 5; ++i) {
                auto vertex = std::make_unique<CMyPoint>();
                vertex->m_pt = CPoint{c.x + int(200 * unit * std::cos(i)), c.y + int(120 * unit * std::sin(i))};
                vertex->m_nState = stateDone;
                ellipse->m_vertices.AddTail(std::move(vertex));
            }
            ellipse->m_nState = stateDone;
            ellipse->m_dCx = c.x;
            ellipse->m_dCy = c.y;
            ellipse->m_dA = 200 * unit;
            ellipse->m_dB = 120 * unit;
            ellipse->m_dAngle = 0.3;
        }
        auto* polygon = Add(s.m_polygons, id, "PO_" + std::to_string(id));
        polygon->m_nStartId = Pt0(h, 4 * k + 3);
        const CPoint start = PointAt(h, 4 * k + 3, side);
        const int ox[4] = {90, 140, 60, -30}, oy[4] = {-20, 70, 130, 80};
        for (int i = 0; i < 4; ++i) {
            auto vertex = std::make_unique<CMyPoint>();
            vertex->m_pt = CPoint{start.x + int(ox[i] * unit), start.y + int(oy[i] * unit)};
            vertex->m_nState = stateDone;
            polygon->m_vertices.AddTail(std::move(vertex));
        }
        polygon->m_nState = stateDone;
    }
}

// One measure function with its arguments, on the constructions of index
// k of half h; `variant` chooses among the kinds.
std::vector<Tok> Chunk(int h, int k, int variant, int measureId)
{
    const int id = h * kKinds + k + 1;
    const int p = 4 * k;
    // The variant modulo 13 picks the case, so consecutive variants walk through every function
    // and construction kind, giving 1 to 4 tokens.
    switch (variant % 13) {
    case 0: return {Fn(mfDistance), Pt(Pt0(h, p)), Pt(Pt0(h, p + 2))};
    case 1: return {Fn(mfDistance), Pt(Pt0(h, p + 3)), Obj(okAxis2, id)};
    case 2: return {Fn(mfAngle), Pt(Pt0(h, p)), Pt(Pt0(h, p + 1)), Pt(Pt0(h, p + 3))};
    case 3: return {Fn(mfAngle), Obj(okAxis4, id), Obj(okPerpend, id)};
    case 4: return {Fn(mfObtuseAngle), Obj(okParallel, id), Obj(okAxis2, id)};
    case 5: return {Fn(mfRadius), Obj(okCurve, id)};
    case 6: return {Fn(mfSurface), Obj(okEllipse, id)};
    case 7: return {Fn(mfDistance), Obj(okMiddle, id), Obj(okIntersec, id)};
    case 8: return {Fn(mfDistance), Obj(okArrow, id), Pt(Pt0(h, p + 1))};
    case 9: return {Fn(mfSurface), Obj(okPolygon, id)};
    case 10: return {Fn(mfRadius), Obj(okEllipse, id)};
    case 11: return {Fn(mfSurface), Obj(okCurve, id)};
    default:
        // Another measure's value where there is one before, else the side.
        return measureId > 1 ? std::vector<Tok>{Fn(mfMeasure, measureId - 1)} : std::vector<Tok>{Fn(mfSide)};
    }
}

// A calculation of exactly 100 tokens: functions joined by operators, one
// group in parentheses, filled up with the side function.
std::vector<Tok> Calculation(int h, int measureId)
{
    std::vector<Tok> tokens;
    const std::vector<int> ops = {opPlus, opMinus, opPlus, opTimes};
    for (int i = 0;; ++i) {
        std::vector<Tok> unit;
        // The first unit has no leading operator. Later ones cycle through the list with times
        // written as plus, so only plus and minus join units.
        if (i > 0)
            unit.push_back(Op(ops[size_t(i) % ops.size()] == opTimes ? opPlus : ops[size_t(i) % ops.size()]));
        // Shifting the construction index and the variant by measureId makes each measure start at
        // a different construction and function.
        const std::vector<Tok> chunk = Chunk(h, (i + measureId) % kKinds, i + measureId, measureId);
        if (i == 4) { // ( function )
            unit.push_back(Paren(parenOpen));
            unit.insert(unit.end(), chunk.begin(), chunk.end());
            unit.push_back(Paren(parenClose));
        } else {
            unit.insert(unit.end(), chunk.begin(), chunk.end());
        }
        // A unit that would pass 97 tokens ends the loop unused, which leaves at least 3 tokens
        // for the fill.
        if (tokens.size() + unit.size() > size_t(kTokens - 3))
            break;
        tokens.insert(tokens.end(), unit.begin(), unit.end());
    }
    size_t left = kTokens - tokens.size();
    // Pairs fill only an even gap, so an odd gap first takes three tokens. With 95 tokens, 5 are
    // left; the radius brings the count to 98 and one plus-side pair ends at exactly 100.
    if (left % 2 == 1) {
        const std::vector<Tok> radius = {Op(opPlus), Fn(mfRadius), Obj(okCurve, h * kKinds + 1)};
        tokens.insert(tokens.end(), radius.begin(), radius.end());
        left -= 3;
    }
    for (; left > 0; left -= 2) {
        tokens.push_back(Op(opPlus));
        tokens.push_back(Fn(mfSide));
    }
    return tokens;
}

} // namespace

void BuildLargestScenario(CScenario& s, int side, bool placeSecondHalf)
{
    s.DeleteAll();
    s.m_strName = "GRAND";
    s.m_strText = "Banc d'essai";
    for (int h = 0; h < 2; ++h)
        for (int j = 0; j < kPointsPerHalf; ++j) {
            const int id = h * kPointsPerHalf + j + 1;
            // Ids run 1 to 100. Points of the second half stay unplaced unless placeSecondHalf is
            // set.
            AddPoint(s, id, PointAt(h, j, side), h == 0 || placeSecondHalf, "P" + std::to_string(id));
        }
    for (int h = 0; h < 2; ++h)
        AddConstructions(s, h, side);
    for (int m = 1; m <= kMeasures; ++m)
        AddMeasure(s, m, Calculation(m == 1 ? 0 : m % 2, m), "M" + std::to_string(m));
}

} // namespace bench
