// The picture block of layer files, byte for byte.

#include "Fixtures.h"
#include "platform/archive/Archive.h"
#include "platform/image/Image.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Lowest byte first: Dword(0x80000010) gives 10 00 00 80.
Bytes Dword(uint32_t d) { return {uint8_t(d), uint8_t(d >> 8), uint8_t(d >> 16), uint8_t(d >> 24)}; }

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The black-and-white reference picture, read from a 1-bit BMP (BmpOptions{1} sets bits to 1). Its
// palette is black then white, so index 0 is black and index 1 is white.
CImage LayerPicture()
{
    CImage image;
    image.LoadFromMemory(EncodeBmp(BlackWhitePicture(), BmpOptions{1}));
    return image;
}

// Copies the packed bitmap into Bytes so that tests can compare it, slice it and embed it in
// hand-built blocks.
Bytes Packed(const CImage& image) { return Bytes(image.GetPackedBitmap().begin(), image.GetPackedBitmap().end()); }

// Serializes into an archive built with no bytes and returns what the archive then holds.
Bytes Stored(CImage& image)
{
    CArchive ar;
    image.Serialize(ar);
    return ar.Buffer();
}

CImage Read(const Bytes& bytes)
{
    CArchive ar(bytes);
    // Starting from a picture that is not empty shows that nothing of the old picture survives
    // into the result.
    CImage image = LayerPicture(); // reading empties it first
    image.Serialize(ar);
    // Every byte of the block must be consumed, including bytes the size word counts beyond the
    // bitmap.
    EXPECT_EQ(ar.Remaining(), 0u);
    return image;
}

TEST(PictureBlock, WithTransparencyWritesTheColourRecordAndReadsBack)
{
    CImage image = LayerPicture();
    image.SetTransparentColor(0, true);
    const Bytes packed = Packed(image);
    // The size word has its top bit set because records follow. Then comes a record of tag 00 with
    // a two-byte length of 4 and the colour 00 00 00 80, which is 0x80000000. The end tag 01
    // follows, and then the packed bitmap.
    const Bytes expected = Concat({Dword(uint32_t(packed.size()) | 0x80000000u), {0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01}, packed});
    EXPECT_EQ(Stored(image), expected);
    const CImage back = Read(expected);
    EXPECT_EQ(Packed(back), packed);
    EXPECT_EQ(back.GetTransparentColor(), 0x80000000u);
    // The stored colour is black with the top bit set, and black is entry 0 of the black/white
    // palette.
    EXPECT_EQ(back.GetTransparentIndex(), 0);
    // A picture read from a block reports no file format, although the picture it replaced came
    // from a BMP.
    EXPECT_EQ(back.GetFileFormat(), CImage::fmtNone);
}

TEST(PictureBlock, WithoutTransparencyHasNoRecords)
{
    CImage image = LayerPicture();
    // With transparency off, the colour given is not written: there are no records and the size
    // word has no top bit.
    image.SetTransparentColor(Colour(1, 2, 3), false);
    const Bytes packed = Packed(image);
    EXPECT_EQ(Stored(image), Concat({Dword(uint32_t(packed.size())), packed}));
    const CImage back = Read(Stored(image));
    EXPECT_EQ(Packed(back), packed);
    EXPECT_FALSE(back.IsTransparent());
    // A copy of the read picture stores exactly the same bytes as the original.
    CImage again(back);
    EXPECT_EQ(Stored(again), Stored(image));
}

TEST(PictureBlock, EmptyPictureIsOneZeroWord)
{
    CImage empty;
    EXPECT_EQ(Stored(empty), Dword(0));
    EXPECT_TRUE(Read(Dword(0)).IsEmpty());
}

TEST(PictureBlock, RecordsOfOtherTagsAreSkippedAndLengthOfColourIsNotUsed)
{
    const Bytes packed = Packed(LayerPicture());
    // An unknown tag 07 with 3 bytes is skipped. Tag 00 claims 9 bytes, but only the four-byte
    // colour is read before end tag 01. Read still expects the whole block consumed, so the length
    // word of the colour is not used.
    const Bytes block = Concat({Dword(uint32_t(packed.size()) | 0x80000000u),
                                {0x07, 0x03, 0x00, 0xAA, 0xBB, 0xCC},       // unknown tag, 3 bytes
                                {0x00, 0x09, 0x00}, Dword(0x80FFFFFFu),      // colour, odd length word
                                {0x01}, packed});
    const CImage back = Read(block);
    EXPECT_EQ(back.GetTransparentColor(), 0x80FFFFFFu);
    // 0x80FFFFFF is white with the top bit set, and white is entry 1 of the palette.
    EXPECT_EQ(back.GetTransparentIndex(), 1);
    EXPECT_EQ(Packed(back), packed);
}

// Four extra bytes are counted in the size word. They are consumed but do not enlarge the bitmap.
TEST(PictureBlock, BlockLongerThanItsBitmapIsAccepted)
{
    Bytes packed = Packed(LayerPicture());
    const size_t size = packed.size();
    packed.insert(packed.end(), {0, 0, 0, 0});
    const CImage back = Read(Concat({Dword(uint32_t(packed.size())), packed}));
    EXPECT_EQ(back.GetPackedBitmap().size(), size);
}

TEST(PictureBlock, DisagreeingBlocksAreRefused)
{
    const Bytes packed = Packed(LayerPicture());
    Bytes compressed = packed;
    // Offset 16 of the 40-byte bitmap info header is its compression field; 1 makes the header
    // unsupported.
    compressed[16] = 1;
    const struct {
        const char* name;
        Bytes block;
        CArchiveException::Cause cause;
    } cases[] = {
        {"header needs more than the size", Concat({Dword(uint32_t(packed.size()) - 1), Bytes(packed.begin(), packed.end() - 1)}),
         CArchiveException::sizeOverRemaining},
        {"unsupported header", Concat({Dword(uint32_t(packed.size())), compressed}), CArchiveException::sizeOverRemaining},
        {"cut inside the colour table", Concat({Dword(uint32_t(packed.size())), Bytes(packed.begin(), packed.begin() + 42)}),
         CArchiveException::sizeOverRemaining},
        {"ends inside the records", Concat({Dword(0x80000010u), {0x00, 0x04, 0x00, 0x00}}), CArchiveException::endOfFile},
        {"ends before the end tag", Concat({Dword(0x80000010u), {0x05, 0x02, 0x00, 0x01, 0x02}}), CArchiveException::endOfFile},
        {"unknown record longer than the file", Concat({Dword(0x80000010u), {0x05, 0xFF, 0xFF}}), CArchiveException::endOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive ar(c.block);
        CImage image = LayerPicture();
        try {
            image.Serialize(ar);
            ADD_FAILURE() << "accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
        // A refused block leaves the picture empty, not as it was before reading.
        EXPECT_TRUE(image.IsEmpty());
    }
}

// A black-and-white template cut short by the end of its file keeps the
// rows it has, the rest 0, when at least an eighth of its rows' bytes are
// there; with less, or a header describing more than its size word, the
// block is refused before the picture is allocated.
TEST(PictureBlock, ACutShortBitmapIsTakenWhenAnEighthOfItsRowsIsThere)
{
    // 480 x 2400 pixels of 1 bit: rows of 60 bytes, 144000 in all.
    CImage outline;
    ASSERT_TRUE(outline.Create(480, 2400, 1));
    // One set pixel per row, at a different column each time, so that every row differs from a row
    // of zeros.
    for (int y = 0; y < 2400; ++y)
        outline.SetPixel((y * 7) % 480, y, 1);
    const Bytes packed = Packed(outline);
    // The 40-byte header plus two colour entries of 4 bytes come before the rows. Each row is 480
    // / 8 = 60 bytes, and 60 x 2400 = 144000.
    const size_t rowsAt = 40 + 8, rowBytes = 144000;
    ASSERT_EQ(packed.size(), rowsAt + rowBytes);
    const Bytes word = Dword(uint32_t(packed.size()));

    const struct {
        const char* name;
        Bytes block;
        bool taken;
    } cases[] = {
        {"cut inside its last rows", Concat({word, Bytes(packed.begin(), packed.end() - 1000)}), true},
        {"an eighth of its rows there", Concat({word, Bytes(packed.begin(), packed.begin() + rowsAt + rowBytes / 8)}),
         true},
        {"a byte less than an eighth", Concat({word, Bytes(packed.begin(), packed.begin() + rowsAt + rowBytes / 8 - 1)}),
         false},
        {"only its header and colours", Concat({word, Bytes(packed.begin(), packed.begin() + rowsAt)}), false},
        {"its size word smaller than the bitmap its header describes",
         Concat({Dword(uint32_t(packed.size() - 4)), Bytes(packed.begin(), packed.end() - 1000)}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CArchive ar(c.block);
        CImage image = LayerPicture();
        if (!c.taken) {
            try {
                image.Serialize(ar);
                ADD_FAILURE() << "accepted";
            } catch (const CArchiveException& e) {
                EXPECT_EQ(e.m_cause, CArchiveException::sizeOverRemaining);
            }
            EXPECT_TRUE(image.IsEmpty());
            continue;
        }
        ASSERT_NO_THROW(image.Serialize(ar));
        // The bytes present after the size word. For the eighth case this is 48 + 18000; the
        // remaining 126000 bytes of rows must read back as zero.
        const size_t there = c.block.size() - 4;
        Bytes expected(packed.begin(), packed.begin() + std::ptrdiff_t(there));
        expected.resize(packed.size(), 0);
        EXPECT_EQ(Packed(image), expected);
    }
}

} // namespace
