#pragma once
// The sample files a new program folder starts with: the editor's five
// built-in scenarios as .sce files in "Scenarios", and a synthetic
// radiograph in "Radios" on which a measurement can start at once.

#include "platform/image/Image.h"

#include <string>

// The radiograph: 8-bit grey, kSamplePelsPerMetre both ways, a hip with its
// cup and femur, a calibration ball of kBallDiameterMm and a ruler of
// kRulerLengthMm graduated every 10 mm.
namespace SampleRadiograph {
inline constexpr const char* kFileName = "Exemple.bmp";
inline constexpr int kWidth = 1000;
inline constexpr int kHeight = 1200;
inline constexpr int kPelsPerMetre = 2954;
inline constexpr double kBallDiameterMm = 25.0;
inline constexpr int kBallCentreX = 850, kBallCentreY = 200; // from the top left
inline constexpr double kRulerLengthMm = 100.0;
inline constexpr int kRulerLeft = 80, kRulerTop = 1100, kRulerBottom = 1120;
inline constexpr int kObjectGrey = 250; // the ball and the ruler
} // namespace SampleRadiograph

// Draws the radiograph into `image`. False when the picture cannot be created.
bool DrawSampleRadiograph(CImage& image);

// Writes every sample file under the program folder `binDir`, making the
// two folders when needed. A file whose content is already the same is left
// alone. False, with `error` set, when a file cannot be written; the file
// that was there before is then left as it was.
bool WriteSampleFiles(const std::string& binDir, std::string& error);
