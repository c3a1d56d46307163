#pragma once
// The resolution that scanners, digitisers and image programs write into
// the blocks they add to a JPEG file, when its JFIF header holds none: the
// EXIF block (APP1: XResolution, YResolution and ResolutionUnit of its
// first directory; the resolutions as fractions, or as whole numbers as
// some writers store them, and the unit as any whole number) and the
// Photoshop block (APP13: the resolution
// resource). Each block is outside input: every field is checked against
// the block's length, and a block that does not hold a whole, positive
// resolution gives none.

#include "platform/image/formats/Readers.h"

#include <optional>

namespace kalvor::image {

struct Resolution {
    double xPelsPerMeter = 0, yPelsPerMeter = 0;
};

// `block` is the marker's payload, from its "Exif" signature on.
std::optional<Resolution> ExifResolution(Bytes block);
// `block` is the marker's payload, from its "Photoshop 3.0" signature on.
std::optional<Resolution> PhotoshopResolution(Bytes block);

} // namespace kalvor::image
