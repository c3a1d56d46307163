#pragma once
// Layer planning: which template of a group is shown, how far it is turned,
// whether it is mirrored, its colour, and the step by which the arrows move
// the group's anchor point. Plain rules on numbers; the runner applies them
// to the current group and the view calls the runner.
//
// Values read from a measurement file may lie outside their ranges (a file
// number above the group's count, a colour above 5, a turn beyond half a
// revolution, even a value that is not a number); each step brings them back.

#include "model/Element.h"

#include <cstdint>

inline constexpr double kLayerFineTurn = 0.5;  // degrees
inline constexpr double kLayerFastTurn = 10.0; // degrees
inline constexpr double kLayerMoveMm = 0.5;
inline constexpr int kLayerColourCount = 5;

// The next file shown (after the last, the first) and the one before (before
// the first, the last); `files` must be at least 1.
int32_t NextLayerFile(int32_t selected, int32_t files);
int32_t PreviousLayerFile(int32_t selected, int32_t files);
// The turn after adding `step` degrees: from -180 inclusive to 180 exclusive
// after an increase, from -180 exclusive to 180 inclusive after a decrease.
double TurnedLayer(double rotation, double step);
// 0 becomes 1, anything else 0.
int32_t ToggledMirror(int32_t mirror);
// The next of the five colours; after the fifth (or out of range) the first.
int32_t NextLayerColour(int32_t colour);
// The move of one arrow key in whole image pixels: the pixels of half a
// millimetre truncated toward zero; 0 when the conversion gives no number.
int32_t LayerMoveStep(double pixelsForHalfMm);

// The part of the image a window shows: left and top edges inside, right and
// bottom edges outside.
struct CVisiblePart {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    bool Contains(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
};
