// GIF files through giflib: the first frame only, decoded line by line (not
// slurped, so later frames cost nothing), laid on the logical screen filled
// with the background colour. The depth follows the colour table: 2 colours
// give 1 bit, up to 16 give 4 bits, more give 8. Transparency is dropped.
// giflib reports errors through return codes and prints nothing.

#include "platform/image/DecodeLimits.h"
#include "platform/image/formats/Readers.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>

namespace kalvor::image {

namespace {

// One 12-bit code stands for at most 4096 pixels.
constexpr int64_t kMaxPixelsPerFileByte = 4096;

struct Source {
    Bytes file;
    size_t position = 0;
};

int OnRead(GifFileType* gif, GifByteType* out, int length)
{
    auto* source = static_cast<Source*>(gif->UserData);
    const size_t n = std::min(size_t(std::max(length, 0)), source->file.size() - source->position);
    std::memcpy(out, source->file.data() + source->position, n);
    source->position += n;
    return int(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// Moves past extensions to the first image descriptor.
bool FindFirstImage(GifFileType* gif)
{
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif, &record) == GIF_ERROR)
            return false;
        if (record == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) == GIF_OK;
        if (record == TERMINATE_RECORD_TYPE)
            return false;
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
                return false;
            while (block != nullptr)
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                    return false;
        }
    }
}

// The byte that repeats one palette index across a row of the given depth.
uint8_t FillByte(uint8_t index, int bits)
{
    if (bits == 1)
        return index ? 0xFF : 0x00;
    if (bits == 4)
        return uint8_t(index << 4 | index);
    return index;
}

int DepthFor(int colours) { return colours <= 2 ? 1 : colours <= 16 ? 4 : 8; }

// Rows of the frame in the order the file stores them.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> order;
    order.reserve(size_t(height));
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
        return order;
    }
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < height; y += step[pass])
            order.push_back(y);
    return order;
}

std::optional<Dib> DecodeFrame(GifFileType* gif, size_t fileSize)
{
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || map->ColorCount <= 0 || frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
        return std::nullopt;
    const int64_t width = std::max<int64_t>(gif->SWidth, int64_t(frame.Left) + frame.Width);
    const int64_t height = std::max<int64_t>(gif->SHeight, int64_t(frame.Top) + frame.Height);
    if (!SizeAcceptable(width, height) || int64_t(frame.Width) * frame.Height > int64_t(fileSize) * kMaxPixelsPerFileByte)
        return std::nullopt;
    const int colours = std::min(map->ColorCount, 256);
    auto dib = Dib::Create(int(width), int(height), DepthFor(colours), 1 << DepthFor(colours));
    if (!dib)
        return std::nullopt;
    for (int i = 0; i < colours; ++i)
        dib->Palette()[i] = {map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red, 0};

    const uint8_t background = uint8_t(gif->SBackGroundColor < colours ? gif->SBackGroundColor : 0);
    dib->Fill(FillByte(background, dib->Bits()));

    std::vector<GifPixelType> line(size_t(frame.Width));
    for (int y : RowOrder(frame.Height, frame.Interlace)) {
        if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR)
            return std::nullopt;
        const int row = dib->Height() - 1 - (frame.Top + y);
        for (int x = 0; x < frame.Width; ++x)
            dib->Set(frame.Left + x, row, std::min<uint32_t>(line[size_t(x)], uint32_t(colours - 1)));
    }
    return dib;
}

} // namespace

std::optional<Dib> ReadGif(Bytes file)
{
    Source source{file, 0};
    int error = 0;
    GifHandle gif(DGifOpen(&source, OnRead, &error));
    if (!gif || !FindFirstImage(gif.get()))
        return std::nullopt;
    auto dib = DecodeFrame(gif.get(), file.size());
    if (dib) {
        dib->SetPelsPerMeter(kDefaultPelsPerMeter, kDefaultPelsPerMeter);
        dib->ClearPadding();
    }
    return dib;
}

} // namespace kalvor::image
