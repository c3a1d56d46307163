// Lengths between image pixels and millimetres, under the measurement's
// scale type: a reference length placed on the image, a typed resolution
// with its fixed correction, or the resolution stored in the image. The
// settings and the scale points are read again at every call.
//
// No divisor is tested: the dialogs and the scale phase keep them from 0,
// and one that still gets here gives an infinity or NaN to the caller.

#include "engine/ScaleConversion.h"

#include "engine/ScenarioRunner.h"

#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kComputedCorrection = 1.015;
constexpr double kMmPerMetre = 1000.0;

struct ReferenceLength {
    double pixels;  // the reference measured on the image
    double divisor; // 1 for two points; 2 for a diameter through the circle's centre
};

// The reference of the "Sur mesure" scale: the distance between the two
// scale points, or twice the distance from the first to the whole-pixel
// centre of the circle through all three.
ReferenceLength MeasureReference(const CScale& scale, CScenarioRunner& runner)
{
    const CPoint a = runner.GetPointPosition(scale.m_nId1);
    CPoint b;
    double divisor;
    if (scale.m_nMode == smCircle) {
        const CPoint p2 = runner.GetPointPosition(scale.m_nId2);
        const CPoint p3 = runner.GetPointPosition(scale.m_nId3);
        b = runner.CircleCentre3Points(a.x, a.y, p2.x, p2.y, p3.x, p3.y);
        divisor = 2.0;
    } else {
        b = runner.GetPointPosition(scale.m_nId2);
        divisor = 1.0;
    }
    const double dx = double(a.x) - double(b.x);
    const double dy = double(a.y) - double(b.y);
    return {std::sqrt(dx * dx + dy * dy), divisor};
}

} // namespace

namespace kalvor::engine {

double PixelsToMm(double pixels, const CScaleSettings& settings, CScenarioRunner& runner)
{
    switch (settings.scaleType) {
    case stOnImage: {
        const ReferenceLength d = MeasureReference(settings.scale, runner);
        return pixels / d.pixels * settings.scale.m_dValue / d.divisor;
    }
    case stPredefined:
        return pixels / double(settings.xPelsPerMeter) * kMmPerMetre / settings.factor;
    default: // "Calculée", and any unknown type
        return pixels / double(settings.resolution) * kMmPerInch / settings.factor * kComputedCorrection;
    }
}

double MmToPixels(double millimetres, const CScaleSettings& settings, CScenarioRunner& runner)
{
    switch (settings.scaleType) {
    case stOnImage: {
        const ReferenceLength d = MeasureReference(settings.scale, runner);
        return d.pixels * millimetres / settings.scale.m_dValue * d.divisor;
    }
    case stPredefined:
        return double(settings.xPelsPerMeter) * millimetres / kMmPerMetre * settings.factor;
    default:
        return double(settings.resolution) * millimetres / kMmPerInch * settings.factor / kComputedCorrection;
    }
}

} // namespace kalvor::engine
