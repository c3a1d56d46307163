#include "tools/make-samples/SampleFiles.h"

#include "editor/core/BuiltinScenarios.h"
#include "model/Helpers.h"
#include "platform/archive/Archive.h"
#include "platform/archive/SafeFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

using namespace SampleRadiograph;

double Hypot(double x, double y)
{
    return std::sqrt(x * x + y * y);
}

// Distance from (x, y) to the segment (ax, ay)-(bx, by).
double SegmentDistance(double x, double y, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return Hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// A bone's grey across its width: bright cortex at the rim, darker marrow.
int BoneGrey(double distance, double halfWidth)
{
    return distance > halfWidth - 12.0 ? 205 : 160;
}

// The grey of one pixel, x to the right and y downwards from the top left.
int Grey(int px, int py)
{
    const double x = px + 0.5, y = py + 0.5;
    const double pixelsPerMm = kPelsPerMetre / 1000.0;

    // The calibration ball and the ruler lie over everything.
    if (Hypot(x - kBallCentreX, y - kBallCentreY) <= kBallDiameterMm * pixelsPerMm / 2.0)
        return kObjectGrey;
    const double rulerRight = kRulerLeft + kRulerLengthMm * pixelsPerMm;
    if (x >= kRulerLeft && x <= rulerRight) {
        if (y >= kRulerTop && y < kRulerBottom)
            return kObjectGrey;
        // Ticks every 10 mm above the bar, longer every 50 mm.
        const double mm = (x - kRulerLeft) / pixelsPerMm;
        const double nearest = std::round(mm / 10.0) * 10.0;
        const double tick = std::fmod(nearest, 50.0) == 0.0 ? 25.0 : 14.0;
        if (std::abs(mm - nearest) * pixelsPerMm < 1.5 && y >= kRulerTop - tick && y < kRulerTop)
            return kObjectGrey;
    }

    // The hip: the cup's metal shell over the femoral head, the neck, the
    // greater trochanter and the shaft, in soft tissue.
    const double headX = 430, headY = 460;
    const double r = Hypot(x - headX, y - headY);
    // The shell covers the head from above; it opens down and to the right,
    // 40 degrees from the horizontal.
    const double side = (x - headX) * std::sin(0.7) - (y - headY) * std::cos(0.7);
    if (r >= 66 && r <= 80 && side >= 0)
        return 235;
    if (r <= 62)
        return 190;
    const double neck = SegmentDistance(x, y, headX, headY, 580, 610);
    if (neck <= 38)
        return BoneGrey(neck, 38);
    if (Hypot(x - 640, y - 585) <= 52)
        return 175;
    const double shaft = SegmentDistance(x, y, 580, 610, 640, 1180);
    if (shaft <= 55)
        return BoneGrey(shaft, 55);
    // The ilium above the cup.
    if (Hypot((x - 400) / 330.0, (y - 250) / 190.0) <= 1.0)
        return 135;
    if (Hypot((x - 520) / 430.0, (y - 660) / 580.0) <= 1.0)
        return 70;
    return 25;
}

bool WriteIfChanged(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    try {
        if (std::filesystem::exists(path) && ReadWholeFile(path, bytes.size() + 1) == bytes)
            return true;
    } catch (const std::exception&) {
        // Unreadable or larger: written afresh below.
    }
    try {
        WriteFileReplacing(path, bytes);
    } catch (const std::exception& e) {
        error = path + ": " + e.what();
        return false;
    }
    return true;
}

} // namespace

bool DrawSampleRadiograph(CImage& image)
{
    if (!image.Create(kWidth, kHeight, 8))
        return false;
    // A fixed film grain, the same at every build.
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int((seed >> 24) % 9) - 4;
            const int grey = std::clamp(Grey(x, y) + grain, 0, 255);
            // Rows are numbered from the bottom.
            image.SetPixel(x, kHeight - 1 - y, uint32_t(grey));
        }
    }
    return true;
}

bool WriteSampleFiles(const std::string& binDir, std::string& error)
{
    const std::filesystem::path root(binDir);
    std::error_code ec;
    for (const char* folder : {kFolderScenarios, kFolderRadios}) {
        std::filesystem::create_directories(root / folder, ec);
        if (ec) {
            error = (root / folder).string() + ": " + ec.message();
            return false;
        }
    }

    for (const CBuiltinScenario& builtin : BuiltinScenarios()) {
        CScenario scenario;
        builtin.build(scenario);
        CArchive ar;
        scenario.Serialize(ar);
        const std::string path = (root / kFolderScenarios / (std::string(builtin.name) + ".sce")).string();
        if (!WriteIfChanged(path, ar.Buffer(), error))
            return false;
    }

    CImage image;
    if (!DrawSampleRadiograph(image)) {
        error = "the sample radiograph cannot be drawn";
        return false;
    }
    const std::string path = (root / kFolderRadios / kFileName).string();
    std::vector<uint8_t> bmp = image.EncodeBmp();
    try {
        if (std::filesystem::exists(path) && ReadWholeFile(path, bmp.size() + 1) == bmp)
            return true;
    } catch (const std::exception&) {
    }
    if (!image.Save(path)) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}
