#pragma once
// Lengths between image pixels and millimetres under a measurement's scale
// settings: a reference length placed on the image, a typed resolution with
// its fixed correction, or the resolution stored in the image. The document
// owns the settings and forwards its PixelsToMm and MmToPixels here, giving
// the settings as they stand at each call.

class CScale;
class CScenarioRunner;

// How a measurement's lengths are scaled.
enum ScaleType : int {
    stOnImage = 0,    // "Sur mesure": a reference length placed on the image
    stComputed = 1,   // "Calculée": a resolution in dots per inch, corrected by 1.015
    stPredefined = 2, // "Prédéfinie": the resolution stored in the image
};

// The settings one conversion reads, as they stand at the call.
struct CScaleSettings {
    ScaleType scaleType; // any value outside the three converts as "Calculée"
    int resolution;      // dots per inch, "Calculée"
    double factor;       // magnification factor, "Calculée" and "Prédéfinie"
    int xPelsPerMeter;   // horizontal resolution of the working image, "Prédéfinie"
    const CScale& scale; // the scenario's reference length and its points, "Sur mesure"
};

namespace kalvor::engine {

// The points of a "Sur mesure" scale are read from the runner at every call;
// a three-point scale adds its centre construction to the runner's lines, as
// any circle centre does. No divisor is tested: one that is 0 gives an
// infinity or NaN to the caller.
double PixelsToMm(double pixels, const CScaleSettings& settings, CScenarioRunner& runner);
double MmToPixels(double millimetres, const CScaleSettings& settings, CScenarioRunner& runner);

} // namespace kalvor::engine
