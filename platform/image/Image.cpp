/*
 * CImage wraps a Dib that copies share until one of them writes. Loading detects the format, hands
 * the bytes to the matching reader and installs the result through Replace, which clears all
 * earlier state first. Every write goes through MutableDib, which first duplicates the Dib if
 * another CImage still holds it. Saving writes BMP only, putting a 14-byte file header before the
 * packed bitmap. The transparent colour is kept with an on flag and, for palette pictures, matched
 * to a palette index.
 */
#include "platform/image/Image.h"

#include "platform/archive/LittleEndian.h"
#include "platform/archive/SafeFile.h"
#include "platform/image/DecodeLimits.h"
#include "platform/image/Dib.h"
#include "platform/image/formats/Readers.h"

#include <algorithm>
#include <new>

using kalvor::image::Dib;
using kalvor::image::FileFormat;
using kalvor::image::Rgb;
namespace le = kalvor::le;

CImage::CImage() = default;
CImage::~CImage() = default;
CImage::CImage(CImage&& other) noexcept = default;
CImage& CImage::operator=(CImage&& other) noexcept = default;

// Copying shares the Dib instead of duplicating it; MutableDib separates the two on the first
// write.
CImage::CImage(const CImage& other)
    : m_dib(other.m_dib), m_transparent(other.m_transparent),
      m_transparentIndex(other.m_transparentIndex), m_format(other.m_format)
{
}

CImage& CImage::operator=(const CImage& other)
{
    if (this != &other) {
        CImage copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// ---- loading and saving ----

namespace {

std::optional<Dib> Decode(FileFormat format, kalvor::image::Bytes file)
{
    using namespace kalvor::image;
    switch (format) {
    case FileFormat::bmp:
        return ReadBmp(file);
    case FileFormat::gif:
        return ReadGif(file);
    case FileFormat::jpeg:
        return ReadJpeg(file);
    case FileFormat::png:
        return ReadPng(file);
    case FileFormat::tiff:
        return ReadTiff(file);
    case FileFormat::pcx:
        return ReadPcx(file);
    case FileFormat::tga:
        return ReadTga(file);
    // An undetected format gives nothing, so loading returns false.
    default:
        return std::nullopt;
    }
}

} // namespace

bool CImage::Load(const std::string& path)
{
    try {
        const std::vector<uint8_t> file = ReadWholeFile(path, kalvor::image::kMaxFileBytes);
        return LoadFromMemory(file);
    } catch (const std::exception&) {
        return false;
    }
}

bool CImage::LoadFromMemory(std::span<const uint8_t> file)
{
    try {
        const FileFormat format = kalvor::image::DetectFormat(file);
        std::optional<Dib> dib = Decode(format, file);
        if (!dib)
            return false;
        // The format is set after Replace, because Replace resets it through Free.
        Replace(std::move(*dib));
        m_format = int(format);
        return true;
    } catch (const std::exception&) { // memory refused for a buffer
        return false;
    }
}

std::vector<uint8_t> CImage::EncodeBmp() const
{
    std::vector<uint8_t> out;
    if (!m_dib)
        return out;
    const auto packed = m_dib->Packed();
    // Pixels start after the 14-byte file header, the 40-byte info header and the table: 1078 for
    // an 8-bit picture with 256 entries.
    const size_t offset = 14 + kalvor::image::kInfoHeaderSize + 4 * size_t(m_dib->PaletteCount());
    out.reserve(14 + packed.size());
    out.push_back('B');
    out.push_back('M');
    // The total file size, followed by the two reserved words written as zero.
    le::Append<uint32_t>(out, uint32_t(14 + packed.size()));
    le::Append<uint32_t>(out, 0);
    le::Append<uint32_t>(out, uint32_t(offset));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

bool CImage::Save(const std::string& path, int format, int /*quality*/) const
{
    // Quality is ignored, and any format other than fmtBmp is refused.
    if (!m_dib || format != fmtBmp)
        return false;
    try {
        WriteFileReplacing(path, EncodeBmp());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void CImage::Copy(const CImage& source)
{
    if (this != &source)
        *this = source;
}

bool CImage::Attach(std::span<const uint8_t> packedBitmap, int /*colorType*/)
{
    std::optional<Dib> dib = Dib::FromPacked(packedBitmap);
    if (!dib)
        return false;
    Replace(std::move(*dib));
    return true;
}

bool CImage::Create(int width, int height, int bitCount)
{
    // Palette depths get their full table and 24 bits none; Dib::Create refuses any other depth.
    std::optional<Dib> dib = Dib::Create(width, height, bitCount, bitCount <= 8 ? 1 << bitCount : 0);
    if (!dib)
        return false;
    // Fill also zeroes the padding, so no ClearPadding is needed; every pixel is index 0, black
    // once the grey ramp is set.
    dib->Fill(0);
    kalvor::image::SetGreyRamp(*dib);
    dib->SetPelsPerMeter(kalvor::image::kDefaultPelsPerMeter, kalvor::image::kDefaultPelsPerMeter);
    Replace(std::move(*dib));
    return true;
}

void CImage::Free()
{
    m_dib.reset();
    m_transparent = 0;
    // -1 means no palette entry matches the transparent colour.
    m_transparentIndex = -1;
    m_format = fmtNone;
}

void CImage::Replace(Dib&& dib)
{
    // Free comes first, so a new picture never inherits the previous transparency or format.
    Free();
    m_dib = std::make_shared<Dib>(std::move(dib)); // not const: MutableDib may write it
}

Dib& CImage::MutableDib()
{
    // When another CImage shares this Dib, it is copied so that the other copy keeps the old
    // pixels.
    if (m_dib.use_count() > 1)
        m_dib = std::make_shared<Dib>(*m_dib);
    // Every picture is made as a non-const Dib (Replace above), so writing
    // the one this picture alone holds is sound.
    return const_cast<Dib&>(*m_dib);
}

// ---- description ----

int CImage::GetWidth() const { return m_dib ? m_dib->Width() : 0; }
int CImage::GetHeight() const { return m_dib ? m_dib->Height() : 0; }
int CImage::GetBitCount() const { return m_dib ? m_dib->Bits() : 0; }
int CImage::GetXPelsPerMeter() const { return m_dib ? m_dib->XPelsPerMeter() : 0; }
int CImage::GetYPelsPerMeter() const { return m_dib ? m_dib->YPelsPerMeter() : 0; }
int CImage::GetPaletteSize() const { return m_dib ? m_dib->PaletteCount() : 0; }

int CImage::GetColorType() const
{
    if (!m_dib)
        return ctNone;
    if (m_dib->Bits() == 24)
        return ctTrueColor;
    if (m_dib->Bits() == 1)
        return ctBlackWhite;
    return m_dib->HasGreyPalette() ? ctGrey : ctPalette;
}

uint32_t CImage::GetPaletteColor(int index) const
{
    if (!m_dib || index < 0 || index >= m_dib->PaletteCount())
        return kInvalidColor;
    return m_dib->Palette()[index].ToColorRef();
}

bool CImage::SetPaletteColor(int index, uint32_t color)
{
    if (!m_dib || index < 0 || index >= m_dib->PaletteCount())
        return false;
    MutableDib().Palette()[index] = Rgb::FromColorRef(color);
    return true;
}

std::span<const uint8_t> CImage::GetPackedBitmap() const
{
    return m_dib ? m_dib->Packed() : std::span<const uint8_t>();
}

// ---- pixels ----

uint32_t CImage::GetPixel(int x, int y) const
{
    if (!m_dib || x < 0 || y < 0 || x >= m_dib->Width() || y >= m_dib->Height())
        return kInvalidColor;
    // y is passed on as a row counted from the bottom, so y=0 is the stored bottom row.
    return m_dib->Get(x, y);
}

bool CImage::SetPixel(int x, int y, uint32_t value)
{
    if (!m_dib || x < 0 || y < 0 || x >= m_dib->Width() || y >= m_dib->Height())
        return false;
    if (m_dib->Bits() <= 8)
        value = std::min<uint32_t>(value, uint32_t(std::max(m_dib->PaletteCount(), 1) - 1));
    MutableDib().Set(x, y, value & 0x00FFFFFFu);
    return true;
}

std::span<const uint8_t> CImage::GetRow(int y) const
{
    if (!m_dib || y < 0 || y >= m_dib->Height())
        return {};
    // The span covers the pixel bytes only, not the row's padding.
    return {m_dib->Row(y), m_dib->RowBytes()};
}

std::span<uint8_t> CImage::GetMutableRow(int y)
{
    if (!m_dib || y < 0 || y >= m_dib->Height())
        return {};
    // The copy is separated before the row is handed out, so writes through the span cannot reach
    // other images.
    Dib& dib = MutableDib();
    return {dib.Row(y), dib.RowBytes()};
}

// ---- transparency ----

void CImage::SetTransparentColor(uint32_t color, bool on)
{
    // The colour keeps its low 24 bits, and the on flag is stored in the same word.
    m_transparent = (color & 0x00FFFFFFu) | (on ? kTransparencyOn : 0);
    FindTransparentIndex();
}

void CImage::FindTransparentIndex()
{
    m_transparentIndex = -1;
    // Only palette pictures get an index, and the first matching entry wins.
    if (!m_dib || !IsTransparent() || m_dib->Bits() > 8)
        return;
    const Rgb wanted = Rgb::FromColorRef(m_transparent);
    for (int i = 0; i < m_dib->PaletteCount(); ++i) {
        if (m_dib->Palette()[i].SameColour(wanted)) {
            m_transparentIndex = i;
            return;
        }
    }
}
