#pragma once
// The capture of a window's picture: its client area copied from the screen
// as it is shown, turned into a packed device-independent bitmap whose depth
// follows the screen's.

#include <QImage>

#include <cstdint>
#include <optional>
#include <vector>

class QWidget;

// Colours 0x00BBGGRR of a palette.
using CLogicalPalette = std::vector<uint32_t>;

// The window's client area copied from the screen, clipped to the screen,
// in the screen's depth. Nothing without a window, for an empty area, or
// when the screen cannot be read.
std::optional<QImage> CaptureWindowClient(const QWidget* window);

// A packed bitmap (40-byte header, colour table, rows from the bottom up
// padded to 4 bytes) of `bitmap`: 1, 4 or 8 bits with 2, 16 or 256 colour
// entries for screens of at most 1, 4 or 8 bits, else 24 bits without a
// table. The colour table is `palette`, or the screen's when there is none.
// Nothing for an empty bitmap or when the memory cannot be had.
std::optional<std::vector<uint8_t>> BitmapToDib(const QImage& bitmap,
                                                const std::optional<CLogicalPalette>& palette = std::nullopt);

// The screen's palette: 2 to the power of its depth entries for screens of
// at most 8 bits (black and white, the 16 standard colours, or a colour cube
// with greys); nothing for deeper screens, which use none.
std::optional<CLogicalPalette> CreateSystemPalette();
// The palette of a screen of that depth, as above.
std::optional<CLogicalPalette> PaletteForDepth(int depth);
