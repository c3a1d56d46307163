#pragma once
// CImage: a radiograph or layer picture held as one packed device-independent
// bitmap of 1, 4, 8 or 24 bits per pixel (header, colour table, rows from the
// bottom up padded to 4 bytes), with its resolution in pixels per metre and
// an optional transparent colour.
//
// Pictures are loaded by content (BMP, GIF, JPEG, PNG, TIFF, PCX, TGA),
// saved as uncompressed BMP, read and written pixel by pixel, processed in
// place, serialised as the picture block of layer files, and drawn into a
// Qt painter. A failed load leaves the picture as it was.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CArchive;
class QImage;
class QPainter;
class QRect;

namespace kalvor::image {
class Dib;
}

class CImage {
public:
    // What GetColorType gives; ctFromBitmap asks Attach to take the type from the bitmap.
    enum ColorType {
        ctNone = -1,      // empty picture
        ctTrueColor = 0,  // 24 bits, pixels 0x00BBGGRR
        ctPalette = 1,    // 4 or 8 bits with a colour table
        ctBlackWhite = 2, // 1 bit
        ctGrey = 3,       // 4 or 8 bits whose colour table holds only greys
        ctFromBitmap = 6,
    };

    // Where a picture came from; fmtBmp is also what Save writes.
    enum ImageFormat { fmtBmp = 0, fmtGif = 1, fmtJpeg = 2, fmtPng = 3, fmtTiff = 4, fmtPcx = 5, fmtTga = 6, fmtNone = 9 };

    // Draw flags.
    enum : uint32_t {
        drawRealizePalette = 0x1,    // palettes are realised by Qt itself: accepted, nothing to do
        drawBackgroundPalette = 0x2, // likewise
        drawCentreHorizontally = 0x4,
        drawCentreVertically = 0x8,
        drawEnlargeWidth = 0x10,
        drawShrinkWidth = 0x20,
        drawEnlargeHeight = 0x40,
        drawShrinkHeight = 0x80,
        drawKeepProportions = 0x100,
        drawTransparent = 0x800, // leave out the transparent colour; source rows then count from the bottom
    };

    static constexpr uint32_t kTransparencyOn = 0x80000000u; // bit of the transparent colour word
    static constexpr uint32_t kInvalidColor = 0xFFFFFFFFu;   // GetPixel outside the picture

    CImage();
    ~CImage();
    CImage(const CImage& other);
    CImage& operator=(const CImage& other);
    CImage(CImage&& other) noexcept;
    CImage& operator=(CImage&& other) noexcept;

    // ---- loading and saving ----

    // Reads a picture file, whatever its name says. The resolution is the
    // file's, or 2954 pixels per metre both ways when it stores none.
    bool Load(const std::string& path);
    bool LoadFromMemory(std::span<const uint8_t> file);

    // Writes an uncompressed BMP (format fmtBmp; quality is unused) beside
    // the target, then in its place. Other formats are refused.
    bool Save(const std::string& path, int format = fmtBmp, int quality = 0) const;
    std::vector<uint8_t> EncodeBmp() const;

    // A copy of `source`, transparent colour included. The two pictures
    // share their pixels until either one changes them (copy on write), so a
    // copy kept aside costs nothing until it is needed.
    void Copy(const CImage& source);

    // Takes a packed bitmap (40-byte header, colour table, rows bottom-up) of
    // 1, 4, 8 or 24 bits, uncompressed. The colour type is read from the
    // bitmap itself, whatever the caller passes. False, and the picture
    // unchanged, when the bitmap is not of that form.
    bool Attach(std::span<const uint8_t> packedBitmap, int colorType = ctFromBitmap);

    // A blank picture: all pixels 0, black and white for 1 bit, a grey ramp
    // for 4 and 8 bits, 2954 pixels per metre.
    bool Create(int width, int height, int bitCount);
    void Free();
    bool IsEmpty() const { return !m_dib; }

    // The picture block of layer files: a size word (bit 31: tagged records
    // follow), the records (tag 0: transparent colour; tag 1: end), then the
    // packed bitmap. Reading empties the picture first and throws
    // CArchiveException for a block whose bitmap header disagrees with its
    // size, or that is cut short, except a black-and-white bitmap cut inside
    // its pixel rows with at least an eighth of them there (the rest is 0).
    void Serialize(CArchive& ar);

    // ---- description ----

    int GetWidth() const;
    int GetHeight() const;
    int GetBitCount() const;
    int GetXPelsPerMeter() const; // 0 when empty
    int GetYPelsPerMeter() const;
    int GetColorType() const;
    int GetFileFormat() const { return m_format; }
    int GetPaletteSize() const;
    uint32_t GetPaletteColor(int index) const; // 0x00BBGGRR, kInvalidColor out of range
    bool SetPaletteColor(int index, uint32_t color);
    std::span<const uint8_t> GetPackedBitmap() const;

    // ---- pixels: column x from the left, row y from the bottom ----

    // The palette index (1, 4, 8 bits) or the colour 0x00BBGGRR (24 bits).
    uint32_t GetPixel(int x, int y) const;
    // Palette indexes beyond the colour table are held at its last entry.
    bool SetPixel(int x, int y, uint32_t value);
    // The bytes of row y (from the bottom) as stored, for work on many
    // pixels at once; the writable form copies the pixels first when another
    // picture shares them. Empty outside the picture.
    std::span<const uint8_t> GetRow(int y) const;
    std::span<uint8_t> GetMutableRow(int y);

    // ---- processing; each gives false on an empty picture ----

    // Black and white, 1 bit: white where the luminance is above `level`.
    bool Threshold(int level);
    // Through the 256-entry tables of brightness and contrast (-100 .. 100;
    // 0 leaves the picture as it is), applied to the colour table or to every
    // colour byte, and to the transparent colour when it is on.
    bool Brightness(int value);
    bool Contrast(int value);
    bool Invert();
    bool ReplaceColor(uint32_t from, uint32_t to);
    // Turns a 1-bit picture by `radians` (clockwise on the screen, rows
    // running downward) about its centre into its turned bounding box,
    // mirrored left to right first when asked. The new corners take the
    // transparent index, or index 0. False for other depths.
    bool Rotate(double radians, bool mirror);

    // ---- transparency ----

    // The colour 0x00BBGGRR and whether it is left out when drawing. For
    // palette pictures the transparent entry is the first entry of that colour
    // at this call; it stays the transparent entry when colours change later.
    void SetTransparentColor(uint32_t color, bool on);
    uint32_t GetTransparentColor() const { return m_transparent; } // with kTransparencyOn when on
    bool IsTransparent() const { return (m_transparent & kTransparencyOn) != 0; }
    int GetTransparentIndex() const { return m_transparentIndex; }

    // ---- drawing ----

    // Draws `source` (picture pixels: x from the left, y from the top, or
    // from the bottom with drawTransparent and a transparent colour set) into
    // `dest` under the flag bits, nearest neighbour. Only the part of the
    // source that lands on the painter's device is converted. Parts of the
    // source outside the picture draw nothing. A null source is the whole picture.
    bool Draw(QPainter& painter, const QRect& dest, uint32_t flags, const QRect& source) const;

    // The part of the picture inside `source` (rows from the top), clipped
    // to the picture, in its own depth: indexed 8-bit or 24-bit, for drawing only.
    QImage ToQImage(const QRect& source) const;

private:
    void FindTransparentIndex();
    void Replace(kalvor::image::Dib&& dib);
    // The pixels for writing: copied first when another picture shares them.
    kalvor::image::Dib& MutableDib();

    // Shared between copies and never written through this pointer; every
    // change goes through MutableDib.
    std::shared_ptr<const kalvor::image::Dib> m_dib;
    uint32_t m_transparent = 0;
    int m_transparentIndex = -1;
    int m_format = fmtNone;
};
