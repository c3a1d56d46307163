#pragma once
// The largest scenario the editor lets one build, on a square radiograph:
// 100 points, 20 constructions of every kind (two-point and four-point
// axes, perpendiculars, parallels (to axes and to the image's horizontal
// and vertical), middles, intersections, circles, arrows, five-point and
// fitted ellipses, closed polygons) and 25 measures of 100 tokens each,
// which use every measure function and every construction kind.
//
// The scenario is made of two halves: points 1 to 50 with the
// constructions of ids 1 to 10, and points 51 to 100 with those of ids 11
// to 20. Measure 1 uses the first half only, so the second half's points
// are points that measure does not use.

#include "model/Scenario.h"

namespace bench {

constexpr int kPointsPerHalf = 50;

// Fills `scenario` (emptied first) for a radiograph of `side` pixels. The
// first half's points are placed; the second half's when `placeSecondHalf`.
void BuildLargestScenario(CScenario& scenario, int side, bool placeSecondHalf);

} // namespace bench
