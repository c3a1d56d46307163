/*
 * Sets up and finishes the preparation of a layer template. BuildLayerScenario lays out the
 * scenario's points by position: E1 at 0, E2 at 1, and Pi at i + 1. SaveLayer reads the points
 * back at those positions, checks that each is placed, and derives pixels per millimetre from E1
 * and E2. It then writes a separate CLayer holding renumbered copies of the points and the
 * two-colour picture from LayerPictureOf. The caller's layer and working image change only after
 * that file has been written.
 */
#include "measuring/core/LayerPreparation.h"

#include "engine/Geometry.h"

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

int Luminance(uint32_t colour)
{
    // Colours are 0x00BBGGRR, with red in the low byte. Each weight is per thousand, so pure white
    // gives 255 and pure black gives 0.
    const int r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    return (r * 299 + g * 587 + b * 114) / 1000;
}

// The scenario's point list takes ownership of the point; the pointer returned is the one held in
// that list.
CMyPoint* AddPoint(CScenario& scenario, int32_t id, const std::string& name, const char* text)
{
    auto point = std::make_unique<CMyPoint>();
    point->m_nId = id;
    point->m_strName = name;
    point->m_strText = text;
    return scenario.m_points.AddTail(std::move(point));
}

// A position past the end gives null, which Placed treats as not placed. A scenario shorter than
// the layer expects therefore reports a missing point rather than being read past its end.
const CMyPoint* PointAt(const CScenario& scenario, size_t position)
{
    return position < scenario.m_points.size() ? scenario.m_points[position].get() : nullptr;
}

bool Placed(const CMyPoint* point)
{
    return point != nullptr && point->m_nState == stateDone;
}

// Only '/' is taken as a folder separator.
std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

void BuildLayerScenario(CScenario& scenario, const CLayer& layer)
{
    const int n = layer.m_nPoints;
    scenario.m_strName = "Calque";
    scenario.m_strText = layer.m_strName;

    // Texts in code page 1252, as the scenario stores them.
    AddPoint(scenario, 1, "E1",
             "Premier point de l'\xE9"
             "chelle.");
    AddPoint(scenario, 2, "E2",
             "Deuxi\xE8me point de l'\xE9"
             "chelle.");
    // Pi gets id i + 2: with n = 3, P1, P2 and P3 get ids 3, 4 and 5.
    for (int i = 1; i <= n; ++i)
        AddPoint(scenario, i + 2, "P" + std::to_string(i), "Point significatif du calque.");

    auto measure = std::make_unique<CMeasure>();
    measure->m_nId = 1;
    measure->m_strName = "Taille " + layer.m_strSize;
    measure->m_strText = "Pr\xE9partion d'un calque avec " + std::to_string(n) + " point(s) significatif(s)";
    for (int i = 1; i <= n; ++i) {
        auto token = std::make_unique<CToken>();
        token->m_nClass = tcObject;
        token->m_nKind = okPoint;
        // This object id matches the id given to Pi above.
        token->m_nObjectId = i + 2;
        measure->m_tokens.AddTail(std::move(token));
    }
    auto constant = std::make_unique<CToken>();
    constant->m_nClass = tcConstant;
    constant->m_dConstant = 0.0;
    measure->m_tokens.AddTail(std::move(constant));
    scenario.m_measures.AddTail(std::move(measure));

    // SaveLayer divides by m_dValue as it stands at save time, so a reference length changed
    // during the preparation changes the saved scale.
    scenario.m_scale.m_nDefined = 1;
    scenario.m_scale.m_nMode = smTwoPoints;
    scenario.m_scale.m_nId1 = 1;
    scenario.m_scale.m_nId2 = 2;
    scenario.m_scale.m_dValue = kLayerScaleMm;
}

CImage LayerPictureOf(const CImage& workingImage)
{
    CImage picture;
    picture.Copy(workingImage);
    // A 1-bit picture is kept as it is; any other is thresholded at 128, which leaves two palette
    // entries.
    if (picture.GetBitCount() != 1)
        picture.Threshold(128);
    // The darker entry is black, the lighter white, whatever contrast,
    // brightness or the negative made of them; two equal entries go by the
    // threshold's rule.
    const uint32_t c0 = picture.GetPaletteColor(0), c1 = picture.GetPaletteColor(1);
    // If either palette entry cannot be read, the palette stays as the threshold left it.
    if (c0 != CImage::kInvalidColor && c1 != CImage::kInvalidColor) {
        const int l0 = Luminance(c0), l1 = Luminance(c1);
        bool white0 = l0 > l1, white1 = l1 > l0;
        // With equal luminance, 200 for both makes both entries white, and 100 for both makes both
        // black.
        if (l0 == l1)
            white0 = white1 = l0 > 128;
        picture.SetPaletteColor(0, white0 ? kWhite : kBlack);
        picture.SetPaletteColor(1, white1 ? kWhite : kBlack);
    }
    picture.SetTransparentColor(kBlack, true);
    return picture;
}

LayerSaveResult SaveLayer(CLayer& layer, const CScenario& scenario, CImage& workingImage, const std::string& path,
                          const LayerReplaceQuestion& mayReplace, std::optional<CArchiveException>* writeError)
{
    // Positions 0 and 1 hold E1 and E2, as BuildLayerScenario put them.
    const CMyPoint* e1 = PointAt(scenario, 0);
    const CMyPoint* e2 = PointAt(scenario, 1);
    if (!Placed(e1) || !Placed(e2))
        return LayerSaveResult::scaleNotPlaced;
    const int n = layer.m_nPoints;
    for (int i = 1; i <= n; ++i)
        if (!Placed(PointAt(scenario, size_t(i) + 1)))
            return LayerSaveResult::pointNotPlaced;
    // Scale points on one pixel (or a reference length of 0) give no scale:
    // a layer with it would be drawn at an infinite size.
    const double pixelsPerMm = PointDistance(e1->m_pt.x, e1->m_pt.y, e2->m_pt.x, e2->m_pt.y) /
                               scenario.m_scale.m_dValue;
    // E1 at (0,0) and E2 at (30,40) with 20 mm give 50 / 20 = 2.5. A reference of 0 gives an
    // infinity or NaN, and a zero distance gives 0; both are refused.
    if (!std::isfinite(pixelsPerMm) || pixelsPerMm <= 0.0)
        return LayerSaveResult::scaleNotPlaced;
    // A file name IsPlainLayerFileName rejects, or an image without pixels, writes nothing and is
    // reported as createError.
    if (!IsPlainLayerFileName(FileNameOf(path)) || workingImage.IsEmpty())
        return LayerSaveResult::createError;
    // A template already there may be one the user keeps.
    std::error_code ec;
    // The question is asked only when a callback is given and a regular file is already there. An
    // error while checking counts as no file.
    if (mayReplace && std::filesystem::is_regular_file(path, ec) && !mayReplace())
        return LayerSaveResult::notReplaced;

    // The layer is built apart from `layer`, so a refusal or a failed write leaves the caller's
    // layer untouched.
    CLayer saved;
    saved.m_nKey = layer.m_nKey;
    saved.m_strName = layer.m_strName;
    saved.m_strSize = layer.m_strSize;
    saved.m_nPoints = n;
    saved.m_dPixelsPerMm = pixelsPerMm;
    for (int i = 1; i <= n; ++i) {
        auto copy = std::make_unique<CMyPoint>();
        copy->CopyFrom(*PointAt(scenario, size_t(i) + 1));
        // The points are renumbered from 1: P1, which had id 3, is saved with id 1.
        copy->m_nId = i;
        saved.m_points.AddTail(std::move(copy));
    }
    saved.m_picture = LayerPictureOf(workingImage);
    try {
        saved.SaveToFile(path);
    } catch (const CArchiveException& e) {
        if (writeError)
            writeError->emplace(e);
        return LayerSaveResult::createError;
    }

    // This runs only after a successful write. Points and picture are moved out of `saved`, which
    // is not used again.
    workingImage.SetTransparentColor(kBlack, true);
    layer.m_dPixelsPerMm = saved.m_dPixelsPerMm;
    layer.m_points = std::move(saved.m_points);
    layer.m_picture = std::move(saved.m_picture);
    return LayerSaveResult::saved;
}
