#pragma once
// Stateless distances and angles on image points, shared by the engine, layer
// preparation and the image view.

#include "model/Element.h"

#include <optional>

// Degrees per radian of the measure functions, the layers' rotation and the
// view: 57.29578 held in single precision and used as a double (not 180 / pi).
inline constexpr double kDegreesPerRadian = 57.295780181884766;
// Degrees per radian of the calculation's trigonometric operators: the
// decimal 57.29578 itself, a different double from the one above.
inline constexpr double kTrigDegreesPerRadian = 57.29578;
// Pi and pi / 2 held in single precision and used as doubles.
inline constexpr double kSinglePi = 3.1415927410125732;
inline constexpr double kSingleHalfPi = 1.5707963705062866;

// A position in image pixels held in doubles: the foot of a perpendicular.
struct CRealPoint {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const CRealPoint&, const CRealPoint&) = default;
};

// Distance in pixels between two integer points.
double PointDistance(int x1, int y1, int x2, int y2);
// Distance between an integer point and a real point.
double MixedPointDistance(int x1, int y1, double x2, double y2);
// Distance between two real points.
double RealPointDistance(double x1, double y1, double x2, double y2);
// The signed angle at the vertex V from A to B, in radians within [-pi, pi];
// 0 when A or B is the vertex.
double VertexAngle(int vx, int vy, int ax, int ay, int bx, int by);

// Rounds a double to a whole pixel, halves away from zero. A value that is
// not finite or does not fit an int gives nullopt.
std::optional<int> RoundToPixel(double value);
