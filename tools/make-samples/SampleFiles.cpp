#include "tools/make-samples/SampleFiles.h"

#include "editor/core/BuiltinScenarios.h"
#include "measuring/core/LayerPreparation.h"
#include "measuring/core/MeasurementNames.h"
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

// ---- The stem templates ----

// The stem of one size, in millimetres on its sheet (x right, y down).
struct StemShape {
    double hx, hy;        // centre of the head
    double nx, ny;        // the shoulder, where the neck meets the stem
    double tx, ty;        // the tip
    double dx, dy;        // the stem's axis, a unit vector
    double shoulderHalf;  // half-widths of the stem
    double tipHalf;
    double neckHalf;
    double widthMm, heightMm;
};

StemShape StemOfSize(int sizeIndex)
{
    StemShape s{};
    s.hx = 25.0;
    s.hy = 25.0;
    // The neck runs down and out at 45 degrees, the stem nearly straight
    // down, as the femur of the sample radiograph does.
    s.nx = s.hx + 48.0;
    s.ny = s.hy + 48.0;
    const double ax = 60.0, ay = 570.0, norm = Hypot(ax, ay);
    s.dx = ax / norm;
    s.dy = ay / norm;
    const double length = 130.0 + 15.0 * sizeIndex;
    s.tx = s.nx + length * s.dx;
    s.ty = s.ny + length * s.dy;
    s.shoulderHalf = 8.0 + sizeIndex;
    s.tipHalf = 3.5 + 0.5 * sizeIndex;
    s.neckHalf = 6.0;
    s.widthMm = 110.0;
    s.heightMm = std::ceil(s.ty) + 22.0;
    return s;
}

// Distance from (x, y) to the outline of one stem, in millimetres.
double StemOutlineDistance(const StemShape& s, double x, double y)
{
    // Lateral is to the right of the axis (+x), medial to the left.
    const double px = s.dy, py = -s.dx;
    const double slx = s.nx + s.shoulderHalf * px, sly = s.ny + s.shoulderHalf * py;
    const double smx = s.nx - s.shoulderHalf * px, smy = s.ny - s.shoulderHalf * py;
    const double tlx = s.tx + s.tipHalf * px, tly = s.ty + s.tipHalf * py;
    const double tmx = s.tx - s.tipHalf * px, tmy = s.ty - s.tipHalf * py;
    // The neck, from the head's rim to the shoulder, on both sides.
    const double ux = 1.0 / std::sqrt(2.0), uy = ux;
    const double qx = -uy, qy = ux;
    const double rimX = s.hx + SampleLayers::kHeadRadiusMm * ux, rimY = s.hy + SampleLayers::kHeadRadiusMm * uy;
    const double n1ax = rimX + s.neckHalf * qx, n1ay = rimY + s.neckHalf * qy;
    const double n1bx = s.nx - 6.0 * ux + s.neckHalf * qx, n1by = s.ny - 6.0 * uy + s.neckHalf * qy;
    const double n2ax = rimX - s.neckHalf * qx, n2ay = rimY - s.neckHalf * qy;
    const double n2bx = s.nx - 6.0 * ux - s.neckHalf * qx, n2by = s.ny - 6.0 * uy - s.neckHalf * qy;

    double d = std::abs(Hypot(x - s.hx, y - s.hy) - SampleLayers::kHeadRadiusMm);
    d = std::min(d, SegmentDistance(x, y, n1ax, n1ay, n1bx, n1by));
    d = std::min(d, SegmentDistance(x, y, n2ax, n2ay, n2bx, n2by));
    d = std::min(d, SegmentDistance(x, y, n1bx, n1by, smx, smy));
    d = std::min(d, SegmentDistance(x, y, n2bx, n2by, slx, sly));
    d = std::min(d, SegmentDistance(x, y, slx, sly, tlx, tly));
    d = std::min(d, SegmentDistance(x, y, smx, smy, tmx, tmy));
    d = std::min(d, SegmentDistance(x, y, tlx, tly, tmx, tmy));
    return d;
}

// Distance to a cross of arms `arm` millimetres centred on (cx, cy).
double CrossDistance(double x, double y, double cx, double cy, double arm)
{
    return std::min(SegmentDistance(x, y, cx - arm, cy, cx + arm, cy), SegmentDistance(x, y, cx, cy - arm, cx, cy + arm));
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

bool DrawSampleLayerSheet(int sizeIndex, SampleLayerSheet& sheet)
{
    using namespace SampleLayers;
    const StemShape s = StemOfSize(sizeIndex);
    const double k = kPixelsPerMm;
    const int width = int(s.widthMm * k), height = int(s.heightMm * k);
    if (!sheet.picture.Create(width, height, 8))
        return false;
    // The scale marks, 20 mm apart below the stem.
    const double e1x = 10.0, e2x = 30.0, ey = s.heightMm - 10.0;
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            const double x = (px + 0.5) / k, y = (py + 0.5) / k;
            double d = StemOutlineDistance(s, x, y);
            d = std::min(d, CrossDistance(x, y, s.hx, s.hy, 3.0));
            d = std::min(d, CrossDistance(x, y, s.tx, s.ty, 3.0));
            d = std::min(d, CrossDistance(x, y, e1x, ey, 4.0));
            d = std::min(d, CrossDistance(x, y, e2x, ey, 4.0));
            // Lines 0.6 mm wide: still a pixel wide on a radiograph of a
            // third of the sheet's resolution.
            sheet.picture.SetPixel(px, height - 1 - py, d <= 0.3 ? 255u : 0u);
        }
    }
    const auto pixel = [k](double mm) { return int(std::lround(mm * k)); };
    sheet.e1x = pixel(e1x);
    sheet.e1y = pixel(ey);
    sheet.e2x = pixel(e2x);
    sheet.e2y = pixel(ey);
    sheet.p1x = pixel(s.hx);
    sheet.p1y = pixel(s.hy);
    sheet.p2x = pixel(s.tx);
    sheet.p2y = pixel(s.ty);
    return true;
}

namespace {

// One template prepared as the program prepares it: the sheet turned black
// and white on loading, the preparation's scenario with its points placed,
// and the layer file written by the preparation's save.
bool WriteSampleLayer(const std::filesystem::path& calques, int sizeIndex, std::string& error)
{
    using namespace SampleLayers;
    SampleLayerSheet sheet;
    if (!DrawSampleLayerSheet(sizeIndex, sheet)) {
        error = "the sample layer sheet cannot be drawn";
        return false;
    }
    sheet.picture.Threshold(128);

    CLayer layer;
    layer.m_strName = kName;
    layer.m_strSize = kSizes[sizeIndex];
    layer.m_nPoints = kPoints;
    CScenario scenario;
    BuildLayerScenario(scenario, layer);
    const CPoint at[] = {{sheet.e1x, sheet.e1y}, {sheet.e2x, sheet.e2y}, {sheet.p1x, sheet.p1y}, {sheet.p2x, sheet.p2y}};
    for (size_t i = 0; i < scenario.m_points.size() && i < std::size(at); ++i) {
        scenario.m_points[i]->m_pt = at[i];
        scenario.m_points[i]->m_nState = stateDone;
    }

    // Written beside the program folder's file first, so that a file
    // already the same is left alone.
    const std::string name = LayerFileName(layer.m_strName, layer.m_strSize, layer.m_nPoints);
    const std::filesystem::path scratch = calques / (name + ".new");
    if (SaveLayer(layer, scenario, sheet.picture, scratch.string()) != LayerSaveResult::saved) {
        error = scratch.string() + ": cannot be written";
        return false;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWholeFile(scratch.string(), size_t(64) << 20);
    } catch (const std::exception& e) {
        error = scratch.string() + ": " + e.what();
        return false;
    }
    std::error_code ec;
    std::filesystem::remove(scratch, ec);
    return WriteIfChanged((calques / name).string(), bytes, error);
}

// The planning scenario: the ruler's ends, the head's centre anchoring the
// stem templates, the stem's length from the head's centre to its tip.
void BuildPlanningScenario(CScenario& scenario)
{
    using namespace SampleLayers;
    scenario.m_strName = "Planification";
    scenario.m_strText = "Hanche de face";
    const struct {
        int32_t id;
        const char* name;
        const char* text;
    } points[] = {
        {1, "R1", "Premi\xE8re extr\xE9mit\xE9 de la r\xE8gle."},
        {2, "R2", "Seconde extr\xE9mit\xE9 de la r\xE8gle (100 mm)."},
        {kAnchorId, "CENTRE TETE", "Centre de la t\xEAte f\xE9morale : Z S taille, E D T G rotation, R retourner, "
                                   "F couleur, fl\xE8" "ches d\xE9placement."},
    };
    for (const auto& p : points) {
        auto point = std::make_unique<CMyPoint>();
        point->m_nId = p.id;
        point->m_strName = p.name;
        point->m_strText = p.text;
        scenario.m_points.AddTail(std::move(point));
    }

    auto group = std::make_unique<CLayerList>();
    group->m_nId = kGroupId;
    group->m_strName = "TIGE";
    group->m_strText = "Tige f\xE9morale";
    for (const char* size : kSizes)
        group->m_files.push_back(LayerFileName(kName, size, kPoints));
    group->m_nFiles = int32_t(group->m_files.size());
    group->m_nSelected = 2;
    group->m_nAnchorId = kAnchorId;
    group->m_nPoints = kPoints;
    group->m_nColour = 3;
    scenario.m_layerLists.AddTail(std::move(group));

    auto measure = std::make_unique<CMeasure>();
    measure->m_nId = 1;
    measure->m_strName = "LONGUEUR TIGE";
    measure->m_strText = "Du centre de la t\xEAte \xE0 la pointe de la tige, en mm.";
    auto function = std::make_unique<CToken>();
    function->m_nClass = tcFunction;
    function->m_nFunction = mfDistance;
    measure->m_tokens.AddTail(std::move(function));
    for (int32_t number : {1, 2}) {
        auto token = std::make_unique<CToken>();
        token->m_nClass = tcObject;
        token->m_nKind = okLayerPoint;
        token->m_nObjectId = LayerPointId(kGroupId, number);
        measure->m_tokens.AddTail(std::move(token));
    }
    scenario.m_measures.AddTail(std::move(measure));

    scenario.m_scale.m_nDefined = 1;
    scenario.m_scale.m_nMode = smTwoPoints;
    scenario.m_scale.m_dValue = kRulerLengthMm;
    scenario.m_scale.m_nId1 = 1;
    scenario.m_scale.m_nId2 = 2;
}

} // namespace

bool WriteSampleFiles(const std::string& binDir, std::string& error)
{
    const std::filesystem::path root(binDir);
    std::error_code ec;
    for (const char* folder : {kFolderScenarios, kFolderRadios, kFolderCalques}) {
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

    for (int i = 0; i < int(std::size(SampleLayers::kSizes)); ++i)
        if (!WriteSampleLayer(root / kFolderCalques, i, error))
            return false;
    {
        CScenario scenario;
        BuildPlanningScenario(scenario);
        CArchive ar;
        scenario.Serialize(ar);
        if (!WriteIfChanged((root / kFolderScenarios / SampleLayers::kScenarioFileName).string(), ar.Buffer(), error))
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
