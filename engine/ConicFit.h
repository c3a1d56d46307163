#pragma once
// Conics through image points, as functions of the points: exactly through
// five (Pascal's theorem), or by algebraic least squares through any number
// (the right singular vector of the smallest singular value); the ellipse
// fitted to clicked points; and the centre, semi-axes and angle of the
// ellipse a conic describes. Each leaves its result untouched when it fails.

#include "engine/Conic.h"
#include "model/Element.h"
#include "model/Ellipse.h"

#include <span>

namespace kalvor::engine {

// The conic through five points, its first non-zero coefficient of A to E
// made 1; false when there is none (or a coefficient is not finite).
bool ConicThrough5Points(const CHomogeneous& p1, const CHomogeneous& p2, const CHomogeneous& p3, const CHomogeneous& p4,
                         const CHomogeneous& p5, CConic& conic);
// The least-squares conic through the n points at `points`.
bool FitConicLeastSquares(const CPoint* points, int n, CConic& conic);
// The ellipse through the points (the start point first, then the vertices
// in the order they were clicked): exactly through five, by least squares
// through more; false for a conic that is no ellipse.
bool FitEllipse(std::span<const CPoint> points, CEllipse& ellipse);
// The centre, semi-axes and angle of a conic, stored in the ellipse; false
// (the ellipse untouched) when they do not come out as finite numbers.
bool EllipseParameters(const CConic& conic, CEllipse& ellipse);

} // namespace kalvor::engine
