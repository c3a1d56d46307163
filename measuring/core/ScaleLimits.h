#pragma once
// What the scale settings of new measurements may hold: the scale-type
// dialog accepts these values, and a setting read back outside them takes
// its default.

#include "engine/ScaleConversion.h"

inline constexpr int kMinScaleType = stOnImage;
inline constexpr int kMaxScaleType = stPredefined;
inline constexpr int kMinScaleResolution = 50; // dots per inch
inline constexpr int kMaxScaleResolution = 1000;
inline constexpr double kMinScaleFactor = 0.01; // magnification factor
inline constexpr double kMaxScaleFactor = 100.0;
