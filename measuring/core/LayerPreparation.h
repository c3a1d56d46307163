#pragma once
// Preparing a layer template from a picture: the scenario the preparation
// plays (two scale points, then the template's significant points), and the
// .lay file written from the points placed on the picture. Plain rules,
// without windows: the document asks and tells, the sample files use them
// as they stand.

#include "engine/Layer.h"
#include "model/Scenario.h"
#include "platform/archive/Archive.h"
#include "platform/image/Image.h"

#include <functional>
#include <optional>
#include <string>

// The reference length the scale points of a preparation start with, in
// millimetres.
inline constexpr double kLayerScaleMm = 20.0;

// Fills the (empty) scenario from the layer's name, nominal size and number
// of points n: the points E1, E2 (ids 1 and 2) and P1 .. Pn (ids 3 .. n + 2),
// a two-point scale on E1 and E2 of 20 mm, and one measure "Taille " + size
// whose calculation names P1 .. Pn and ends with the constant 0, so that
// playing it only asks for the points.
void BuildLayerScenario(CScenario& scenario, const CLayer& layer);

enum class LayerSaveResult {
    saved,
    scaleNotPlaced, // E1 or E2 not placed, or on the same pixel
    pointNotPlaced, // a significant point not placed
    notReplaced,    // a file is at the path and the user keeps it
    createError,    // the file cannot be written; the one there is kept
};

// Asked, once the points are known to be placed, when a file already stands
// at the layer's path: true replaces it, false keeps it and writes nothing.
using LayerReplaceQuestion = std::function<bool()>;

// What a save of the preparation does once it is known to be one: checks
// that E1, E2 and P1 .. Pn are placed, then gives the layer its scale (the
// distance E1-E2 in pixels over the scale's reference length) and copies of
// P1 .. Pn numbered 1 .. n, makes black the transparent colour of the
// working image, keeps a black-and-white copy of it as the layer's picture,
// and writes the layer to `path` (UTF-8) beside the old file, then in its
// place. A refusal leaves the layer, the image and the file as they were.
// Without `mayReplace` a file at the path is replaced unasked. When the
// writing itself fails, `writeError` (if given) receives why.
LayerSaveResult SaveLayer(CLayer& layer, const CScenario& scenario, CImage& workingImage, const std::string& path,
                          const LayerReplaceQuestion& mayReplace = {},
                          std::optional<CArchiveException>* writeError = nullptr);

// The layer's picture made of the working image: 1 bit per pixel with a
// colour table of pure black and pure white (contrast or brightness leave
// greys in it, which would lose the transparent black and the recolouring
// of white when drawn), black transparent.
CImage LayerPictureOf(const CImage& workingImage);
