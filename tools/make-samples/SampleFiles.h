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

// The layer group of the samples: femoral stem templates of three sizes,
// prepared as a user would (outline picture thresholded, scale and
// significant points placed, saved by the program's layer preparation) from
// outline sheets drawn at kPixelsPerMm, with scale marks 20 mm apart. P1 is
// the centre of the stem's head, P2 the tip of the stem.
namespace SampleLayers {
inline constexpr const char* kName = "Tige";
inline constexpr const char* kSizes[] = {"10", "12", "14"};
inline constexpr int kPoints = 2;
inline constexpr int kPixelsPerMm = 6;
inline constexpr double kHeadRadiusMm = 20.0;
// The sample scenario that plans them on the sample radiograph: the ruler's
// ends as its scale (100 mm), the centre of the femoral head as the group's
// anchor, and the stem's length as its measure.
inline constexpr const char* kScenarioFileName = "Planification.sce";
inline constexpr int kGroupId = 1;
inline constexpr int kAnchorId = 3;
inline constexpr int kHeadCentreX = 430, kHeadCentreY = 460; // in the sample radiograph
} // namespace SampleLayers

// The outline sheet of the stem of size index `sizeIndex` (0, 1, 2), as a
// scanner gives it (8-bit grey, white lines on black), and where its scale
// marks and significant points lie in it (x right, y down from the top).
struct SampleLayerSheet {
    CImage picture;
    int e1x = 0, e1y = 0, e2x = 0, e2y = 0;
    int p1x = 0, p1y = 0, p2x = 0, p2y = 0;
};
bool DrawSampleLayerSheet(int sizeIndex, SampleLayerSheet& sheet);

// Draws the radiograph into `image`. False when the picture cannot be created.
bool DrawSampleRadiograph(CImage& image);

// Writes every sample file under the program folder `binDir`, making the
// two folders when needed. A file whose content is already the same is left
// alone. False, with `error` set, when a file cannot be written; the file
// that was there before is then left as it was.
bool WriteSampleFiles(const std::string& binDir, std::string& error);
