#include "engine/LayerPlanning.h"

#include <cmath>

int32_t NextLayerFile(int32_t selected, int32_t files)
{
    if (selected < 1 || selected >= files)
        return 1;
    return selected + 1;
}

int32_t PreviousLayerFile(int32_t selected, int32_t files)
{
    if (selected <= 1 || selected > files)
        return files;
    return selected - 1;
}

double TurnedLayer(double rotation, double step)
{
    if (!std::isfinite(rotation))
        rotation = 0.0;
    double r = rotation + step;
    if (step >= 0.0) {
        // One step from inside the range wraps once, as 179.5 + 0.5 gives
        // -180; a value from far outside is reduced the same way.
        if (r >= 180.0 || r < -180.0)
            r -= 360.0 * std::floor((r + 180.0) / 360.0);
        if (r >= 180.0)
            r -= 360.0;
    } else {
        if (r <= -180.0 || r > 180.0)
            r -= 360.0 * std::ceil((r - 180.0) / 360.0);
        if (r <= -180.0)
            r += 360.0;
    }
    // Rounding on a value far out of range can leave it just outside.
    return r >= -180.0 && r <= 180.0 ? r : 0.0;
}

int32_t ToggledMirror(int32_t mirror)
{
    return mirror == 0 ? 1 : 0;
}

int32_t NextLayerColour(int32_t colour)
{
    if (colour < 1 || colour >= kLayerColourCount)
        return 1;
    return colour + 1;
}

int32_t LayerMoveStep(double pixelsForHalfMm)
{
    // A step larger than any image moves every point out of it: the move is
    // then undone, as any move out of the visible part.
    constexpr double kLargest = 1 << 24;
    if (!std::isfinite(pixelsForHalfMm))
        return 0;
    if (pixelsForHalfMm > kLargest)
        return int32_t(kLargest);
    if (pixelsForHalfMm < -kLargest)
        return -int32_t(kLargest);
    return int32_t(std::trunc(pixelsForHalfMm));
}
