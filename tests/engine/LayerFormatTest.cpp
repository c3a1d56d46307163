// The .lay file: the layer's fields, its points as object records, and the
// picture block. Expected bytes are written out by hand, field by field.

#include "engine/Layer.h"

#include "platform/archive/SafeFile.h"
#include "tests/support/Bytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

using namespace testbytes;

namespace {

// The description every point record carries. AddPoint and PointFields use the same text, so
// written and expected bytes agree.
const std::string kDescription = "Point significatif du calque.";

// A point record's fields: id, state, name, description, x, y.
Bytes PointFields(int32_t id, const std::string& name, int32_t x, int32_t y)
{
    // Int(1) is the state, the same one AddPoint sets.
    return Concat({Int(id), Int(1), Str(name), Str(kDescription), Int(x), Int(y)});
}

// A 10 x 3 picture of 1 bit per pixel, black and white, rows bottom-up,
// each padded to 4 bytes. Set pixels (x from the left, y from the bottom):
// (0, 0), (9, 0), (2..7, 1), (8, 2).
Bytes SmallBitmap()
{
    // The damage cases patch these fields: byte 0 is the header size 40, byte 4 the width, byte 14
    // the bits per pixel, byte 16 the compression and byte 32 the colour count. Two colours and
    // three 4-byte rows follow, 12 bytes of rows.
    return Concat({Dword(40), Int(10), Int(3), Word(1), Word(1), Dword(0), Dword(12), Int(2954), Int(2954),
                   Dword(2), Dword(0),
                   Dword(0x00000000), Dword(0x00FFFFFF),
                   {0x80, 0x40, 0, 0}, {0x3F, 0x00, 0, 0}, {0x00, 0x80, 0, 0}});
}

// The fixed fields of the layer Tige, size 12, 3 points, 8.5 pixels per mm.
Bytes TigeFields(int32_t key = 0)
{
    // Key, name, size text, point count and pixels per mm, in file order.
    return Concat({Int(key), Str("Tige"), Str("12"), Int(3), Double(8.5)});
}

Bytes TigePoints()
{
    // A count of 3. The first point brings a new-class record, and the other two refer back to
    // that class with ClassTag(1).
    return Concat({Word(3), NewClass(1, "CMyPoint"), PointFields(1, "P1", 40, 50), ClassTag(1),
                   PointFields(2, "P2", 7, 9), ClassTag(1), PointFields(3, "P3", 100, 2)});
}

// The picture block of layer preparation: size word with bit 31, the
// transparent black record, the end record, the bitmap.
Bytes TransparentBlock(const Bytes& bitmap)
{
    // The size word counts only the bitmap; bit 31 says records come first. Those records are tag
    // 0, length 4 and the colour, then end tag 1, laid out as in the variant cases below.
    return Concat({Dword(uint32_t(bitmap.size()) | 0x80000000u), {0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01},
                   bitmap});
}

// The small bitmap said to be of 8 bits per pixel: its colour table and
// rows are then far shorter than the header describes.
Bytes Patched8Bit(Bytes bitmap)
{
    // Byte 14 is the bit count and byte 32 the colour count. At 8 bits, a 10-pixel row needs 12
    // bytes and three rows need 36, while only 12 follow.
    bitmap[14] = 8;
    bitmap[32] = 2;
    return bitmap;
}

// The whole file as layer preparation writes Tige with transparency on.
Bytes TigeFile() { return Concat({TigeFields(), TigePoints(), TransparentBlock(SmallBitmap())}); }

void AddPoint(CLayer& layer, int32_t id, const std::string& name, int32_t x, int32_t y)
{
    auto point = std::make_unique<CMyPoint>();
    point->m_nId = id;
    point->m_nState = 1;
    point->m_strName = name;
    point->m_strText = kDescription;
    point->m_pt = {x, y};
    layer.m_points.AddTail(std::move(point));
}

// The layer that layer preparation would write for Tige.
void MakeTige(CLayer& layer, bool transparent = true)
{
    layer.m_strName = "Tige";
    layer.m_strSize = "12";
    layer.m_nPoints = 3;
    layer.m_dPixelsPerMm = 8.5;
    AddPoint(layer, 1, "P1", 40, 50);
    AddPoint(layer, 2, "P2", 7, 9);
    AddPoint(layer, 3, "P3", 100, 2);
    Bytes bitmap = SmallBitmap();
    // The picture is built from the same bytes SmallBitmap gives, so written files end with them.
    ASSERT_TRUE(layer.m_picture.Attach(bitmap));
    if (transparent)
        layer.m_picture.SetTransparentColor(0, true);
}

Bytes Write(CLayer& layer)
{
    // A default-built archive collects what Serialize writes; one built from bytes is read from.
    CArchive ar;
    layer.Serialize(ar);
    return ar.Buffer();
}

// Reads a whole layer; the cause of the failure, or nullopt when it was read.
std::optional<CArchiveException::Cause> ReadFailure(const Bytes& bytes)
{
    // Any other exception passes through and fails the test.
    CArchive ar(bytes);
    CLayer layer;
    try {
        layer.Serialize(ar);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return std::nullopt;
}

struct PointValues {
    int32_t id, state;
    std::string name, text;
    int32_t x, y;
    friend bool operator==(const PointValues&, const PointValues&) = default;
};

std::vector<PointValues> Points(const CLayer& layer)
{
    std::vector<PointValues> values;
    for (const auto& p : layer.m_points)
        values.push_back({p->m_nId, p->m_nState, p->m_strName, p->m_strText, p->m_pt.x, p->m_pt.y});
    return values;
}

// The values MakeTige sets and TigePoints encodes.
const std::vector<PointValues> kTigePoints = {
    {1, 1, "P1", kDescription, 40, 50}, {2, 1, "P2", kDescription, 7, 9}, {3, 1, "P3", kDescription, 100, 2}};

} // namespace

TEST(LayerFile, ANewLayerHasTheDefaults)
{
    CLayer layer;
    EXPECT_EQ(layer.m_nKey, 0);
    // Name and size "Default", one point, zero pixels per mm and no picture: the defaults the
    // empty-picture test writes.
    EXPECT_EQ(layer.m_strName, "Default");
    EXPECT_EQ(layer.m_strSize, "Default");
    EXPECT_EQ(layer.m_nPoints, 1);
    EXPECT_EQ(layer.m_dPixelsPerMm, 0.0);
    EXPECT_TRUE(layer.m_points.empty());
    EXPECT_TRUE(layer.m_picture.IsEmpty());
}

TEST(LayerFile, BeginsWithTheFieldsAndTheFirstPointsClassRecord)
{
    CLayer layer;
    MakeTige(layer);
    // These 40 bytes cover the fixed fields, the point count and the first point's class record;
    // later points are checked by the whole-file test.
    const Bytes expected = {0x00, 0x00, 0x00, 0x00, 0x04, 0x54, 0x69, 0x67, 0x65, 0x02, 0x31, 0x32, 0x03, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0x40, 0x03, 0x00, 0xFF, 0xFF,
                            0x01, 0x00, 0x08, 0x00, 0x43, 0x4D, 0x79, 0x50, 0x6F, 0x69, 0x6E, 0x74};
    Bytes written = Write(layer);
    ASSERT_GE(written.size(), expected.size());
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 40), expected);
}

// The whole file: later points tagged 0x8001, then the picture block with
// the transparent-colour record and the bitmap right after the end tag.
TEST(LayerFile, IsWrittenByteForByte)
{
    struct Case {
        const char* what;
        bool transparent;
        Bytes expected;
    };
    const Case cases[] = {
        {"transparency on", true, TigeFile()},
        {"transparency off: no records, bit 31 clear", false,
         Concat({TigeFields(), TigePoints(), Dword(uint32_t(SmallBitmap().size())), SmallBitmap()})},
    };
    for (const auto& c : cases) {
        CLayer layer;
        MakeTige(layer, c.transparent);
        EXPECT_EQ(Write(layer), c.expected) << c.what;
    }
}

TEST(LayerFile, AnEmptyPictureIsTheSizeWordZero)
{
    CLayer layer;
    AddPoint(layer, 1, "P1", 3, 4);
    // Size word 0 ends the file with no picture block.
    Bytes expected = Concat({Int(0), Str("Default"), Str("Default"), Int(1), Double(0.0), Word(1),
                             NewClass(1, "CMyPoint"), PointFields(1, "P1", 3, 4), Dword(0)});
    EXPECT_EQ(Write(layer), expected);
}

TEST(LayerFile, ReadsBackWhatLayerPreparationWrites)
{
    CLayer written;
    MakeTige(written);
    written.m_nKey = 77;
    Bytes bytes = Write(written);

    CLayer read;
    // The stale point must be dropped on reading, not kept before the file's points.
    AddPoint(read, 9, "OLD", 1, 1); // a layer read again holds the file's points only
    CArchive ar(bytes);
    read.Serialize(ar);
    // Remaining 0 means every written byte was consumed, records and bitmap included.
    EXPECT_EQ(ar.Remaining(), 0u);
    EXPECT_EQ(read.m_nKey, 77);
    EXPECT_EQ(read.m_strName, "Tige");
    EXPECT_EQ(read.m_strSize, "12");
    EXPECT_EQ(read.m_nPoints, 3);
    EXPECT_EQ(read.m_dPixelsPerMm, 8.5);
    EXPECT_EQ(Points(read), kTigePoints);

    const CImage& picture = read.m_picture;
    EXPECT_EQ(picture.GetWidth(), 10);
    EXPECT_EQ(picture.GetHeight(), 3);
    EXPECT_EQ(picture.GetBitCount(), 1);
    // Index 0 set transparent on writing reads back as the colour record's value 0x80000000.
    EXPECT_EQ(picture.GetTransparentColor(), 0x80000000u);
    EXPECT_EQ(picture.GetFileFormat(), CImage::fmtNone);
    // The bitmap is kept packed as read, byte for byte.
    Bytes packed(picture.GetPackedBitmap().begin(), picture.GetPackedBitmap().end());
    EXPECT_EQ(packed, SmallBitmap());
    struct Pixel {
        int x, y;
        uint32_t value;
    };
    // y counts from the bottom row, as in SmallBitmap's description, and a set bit reads as 1.
    const Pixel pixels[] = {{0, 0, 1}, {1, 0, 0}, {9, 0, 1}, {1, 1, 0}, {2, 1, 1}, {7, 1, 1},
                            {8, 1, 0}, {8, 2, 1}, {9, 2, 0}, {0, 2, 0}};
    for (const auto& p : pixels)
        EXPECT_EQ(picture.GetPixel(p.x, p.y), p.value) << p.x << ", " << p.y;
}

// Variants of the picture block that are read, and what the picture becomes.
TEST(LayerFile, PictureBlockVariantsAreRead)
{
    const Bytes bitmap = SmallBitmap();
    const uint32_t s = uint32_t(bitmap.size());
    struct Case {
        const char* what;
        Bytes block;
        bool empty;
        uint32_t transparent;
    };
    // Records are a tag byte, a length word and data; tag 1 ends them without a length. A colour
    // record reads 4 bytes whatever its length word says, and other tags are skipped by their
    // length. Where the size word exceeds what remains, the bitmap is read from the rest of the
    // file. A longer block's extra bytes are consumed.
    const Case cases[] = {
        {"size word 0: no picture, end of the file", Dword(0), true, 0},
        {"no records", Concat({Dword(s), bitmap}), false, 0},
        {"records without colour", Concat({Dword(s | 0x80000000u), Byte(1), bitmap}), false, 0},
        {"unknown tag skipped by its length",
         Concat({Dword(s | 0x80000000u), Byte(7), Word(3), {0xAA, 0xBB, 0xCC}, Byte(0), Word(4),
                 Dword(0x80000000u), Byte(1), bitmap}),
         false, 0x80000000u},
        {"unknown tag of length 0", Concat({Dword(s | 0x80000000u), Byte(2), Word(0), Byte(1), bitmap}), false, 0},
        {"colour record's length word not used",
         Concat({Dword(s | 0x80000000u), Byte(0), Word(9), Dword(0x800000FFu), Byte(1), bitmap}), false,
         0x800000FFu},
        {"the last colour record counts",
         Concat({Dword(s | 0x80000000u), Byte(0), Word(4), Dword(0x80000000u), Byte(0), Word(4),
                 Dword(0x00FFFFFFu), Byte(1), bitmap}),
         false, 0x00FFFFFFu},
        {"block a few bytes longer than its bitmap", Concat({Dword(s + 3), bitmap, {1, 2, 3}}), false, 0},
        // The end of the file comes first: the bitmap is all there.
        {"size word larger than what remains", Concat({Dword(s + 1), bitmap}), false, 0},
        {"size word larger than the file could be", Concat({Dword(0x7FFFFFFF), bitmap}), false, 0},
    };
    for (const auto& c : cases) {
        Bytes bytes = Concat({TigeFields(), TigePoints(), c.block});
        CArchive ar(bytes);
        CLayer layer;
        try {
            layer.Serialize(ar);
        } catch (const CArchiveException& e) {
            // An exception records the failure and moves on, so one bad variant does not hide the
            // others.
            ADD_FAILURE() << c.what << ": " << e.what();
            continue;
        }
        EXPECT_EQ(ar.Remaining(), 0u) << c.what;
        EXPECT_EQ(layer.m_picture.IsEmpty(), c.empty) << c.what;
        EXPECT_EQ(layer.m_picture.GetTransparentColor(), c.transparent) << c.what;
        if (!c.empty) {
            EXPECT_EQ(layer.m_picture.GetWidth(), 10) << c.what;
            // Pixel (9, 0) is set in the bottom row, so a bitmap read from the wrong offset shows
            // here.
            EXPECT_EQ(layer.m_picture.GetPixel(9, 0), 1u) << c.what;
        }
    }
}

// A writer that stored the last entries as references to points written
// before them: each such entry becomes the layer's own copy of that point.
TEST(LayerFile, PointEntriesThatReferToEarlierPointsBecomeCopies)
{
    // Indexes: 1 the class record, 2 to 4 the points P1 to P3.
    Bytes bytes = Concat({TigeFields(), Word(5), NewClass(1, "CMyPoint"), PointFields(1, "P1", 40, 50), ClassTag(1),
                          PointFields(2, "P2", 7, 9), ClassTag(1), PointFields(3, "P3", 100, 2), Word(2), Word(3),
                          TransparentBlock(SmallBitmap())});
    // The count of 5 takes the three records, then Word(2) and Word(3), which refer to P1 and P2
    // by the indexes above.
    CArchive ar(bytes);
    CLayer layer;
    layer.Serialize(ar);
    EXPECT_EQ(ar.Remaining(), 0u);
    std::vector<PointValues> expected = kTigePoints;
    expected.push_back(kTigePoints[0]);
    expected.push_back(kTigePoints[1]);
    EXPECT_EQ(Points(layer), expected);
    // Distinct pointers: each reference gives a new point, so changing one copy cannot change the
    // other.
    EXPECT_NE(layer.m_points[3].get(), layer.m_points[0].get());
    EXPECT_NE(layer.m_points[4].get(), layer.m_points[1].get());
    EXPECT_EQ(layer.m_picture.GetWidth(), 10);
}

// Every damaged file is refused with an exception, never read as a layer.
TEST(LayerFile, DamagedFilesAreRefused)
{
    using C = CArchiveException;
    const Bytes bitmap = SmallBitmap();
    const uint32_t s = uint32_t(bitmap.size());
    const Bytes fields = TigeFields();
    const Bytes points = TigePoints();
    Bytes badHeaderSize = bitmap;
    badHeaderSize[0] = 12;
    Bytes badDepth = bitmap;
    badDepth[14] = 3;
    Bytes compressed = bitmap;
    // Byte 16 is the compression field, set to 1.
    compressed[16] = 1;
    Bytes wide = bitmap;
    wide[4] = 0x40; // 64 pixels wide: rows of 8 bytes, more than the block holds
    Bytes zeroWidth = bitmap;
    // A zero width is refused even though no row bytes would then be needed.
    zeroWidth[4] = 0;
    Bytes hugeSize = bitmap;
    // Width 0x7FFFFFFF, the largest int, whose rows no block could hold.
    hugeSize[4] = 0xFF;
    hugeSize[5] = 0xFF;
    hugeSize[6] = 0xFF;
    hugeSize[7] = 0x7F;
    Bytes manyColours = bitmap;
    manyColours[32] = 3;

    struct Case {
        const char* what;
        Bytes bytes;
        C::Cause cause;
    };
    // Bitmap defects and any count or length past the bytes left give sizeOverRemaining; files
    // ending inside the records give endOfFile. Enough bytes follow the 1001 points for their
    // entries, so the count itself is refused. A known class that is not a point gives wrongClass
    // and an unknown one badClass. NewClass's first argument is the schema, and 2 gives badSchema.
    const Case cases[] = {
        {"point count beyond what remains", Concat({fields, Word(0xFFFF), Dword(0x7FFFFFFF), Dword(0)}),
         C::sizeOverRemaining},
        {"point count larger than the records",
         Concat({fields, Word(4), NewClass(1, "CMyPoint"), PointFields(1, "P1", 40, 50), ClassTag(1),
                 PointFields(2, "P2", 7, 9), ClassTag(1), PointFields(3, "P3", 100, 2), Dword(s), bitmap}),
         C::badIndex},
        {"no point", Concat({fields, Word(0), Dword(0)}), C::badValue},
        {"far more points than a layer has", Concat({fields, Word(1001), Bytes(2002 + 4, 0)}), C::badValue},
        {"name length beyond what remains", Concat({Int(0), Byte(0xFF), Word(0xFFFF), Dword(0x7FFFFFF0), Str("Tige")}),
         C::sizeOverRemaining},
        {"size length beyond what remains", Concat({Int(0), Str("Tige"), Byte(200), Text("12")}),
         C::sizeOverRemaining},
        {"point of an unknown class", Concat({fields, Word(1), NewClass(1, "CPin"), PointFields(1, "P1", 1, 1)}),
         C::badClass},
        {"point record of another class", Concat({fields, Word(1), NewClass(1, "CLayerList"), Bytes(64, 0)}),
         C::wrongClass},
        {"point record with a schema not read",
         Concat({fields, Word(1), NewClass(2, "CMyPoint"), PointFields(1, "P1", 1, 1)}), C::badSchema},
        {"entry referring to the class record",
         Concat({fields, Word(2), NewClass(1, "CMyPoint"), PointFields(1, "P1", 1, 1), Word(1), Dword(0)}),
         C::badIndex},
        {"null entry", Concat({fields, Word(2), NewClass(1, "CMyPoint"), PointFields(1, "P1", 1, 1), Word(0),
                               Dword(0)}),
         C::nullObject},
        {"bitmap header size not 40", Concat({fields, points, Dword(s), badHeaderSize}), C::sizeOverRemaining},
        {"bitmap of 3 bits per pixel", Concat({fields, points, Dword(s), badDepth}), C::sizeOverRemaining},
        {"compressed bitmap", Concat({fields, points, Dword(s), compressed}), C::sizeOverRemaining},
        {"bitmap wider than its block", Concat({fields, points, Dword(s), wide}), C::sizeOverRemaining},
        {"bitmap of width 0", Concat({fields, points, Dword(s), zeroWidth}), C::sizeOverRemaining},
        {"bitmap of absurd width", Concat({fields, points, Dword(s), hugeSize}), C::sizeOverRemaining},
        {"more colours than 1 bit holds", Concat({fields, points, Dword(s), manyColours}), C::sizeOverRemaining},
        {"block shorter than a bitmap header", Concat({fields, points, Dword(20), Bytes(bitmap.begin(),
                                                                                        bitmap.begin() + 20)}),
         C::sizeOverRemaining},
        {"cut short before the colour table ends", Concat({fields, points, Dword(s), Bytes(bitmap.begin(),
                                                                                            bitmap.begin() + 44)}),
         C::sizeOverRemaining},
        {"cut short bitmap of 8 bits", Concat({fields, points, Dword(s), Patched8Bit(bitmap)}), C::sizeOverRemaining},
        {"file ends inside a record", Concat({fields, points, Dword(s | 0x80000000u), Byte(0), Word(4), Word(0)}),
         C::endOfFile},
        {"file ends before the end tag",
         Concat({fields, points, Dword(s | 0x80000000u), Byte(0), Word(4), Dword(0x80000000u)}), C::endOfFile},
        {"unknown record longer than what remains",
         Concat({fields, points, Dword(s | 0x80000000u), Byte(5), Word(0xFFFF), Bytes(8, 0)}), C::endOfFile},
        {"records without their bitmap", Concat({fields, points, Dword(s | 0x80000000u), Byte(1)}),
         C::sizeOverRemaining},
    };
    for (const auto& c : cases) {
        auto cause = ReadFailure(c.bytes);
        // nullopt would mean the file was accepted, which every case here must fail to be.
        ASSERT_TRUE(cause.has_value()) << c.what << ": the file was read";
        EXPECT_EQ(*cause, c.cause) << c.what;
    }
}

// A file cut short before an eighth of its bitmap's pixel rows is refused;
// one cut after them keeps the rows it has, the rest of the picture 0 (a
// template missing its top rows is still a template).
TEST(LayerFile, ACutInsideTheRowsKeepsWhatIsThere)
{
    const Bytes whole = TigeFile();
    const Bytes bitmap = SmallBitmap();
    const size_t bitmapStart = whole.size() - bitmap.size();
    const size_t rowsStart = bitmapStart + 40 + 8; // the header, two colours
    const size_t enough = rowsStart + 2;           // an eighth of the 12 bytes of rows, rounded up
    ASSERT_FALSE(ReadFailure(whole).has_value());
    // Every cut length from 0 to one byte short of the whole file is tried: below the threshold
    // the read must throw, and from it on it must succeed.
    for (size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " bytes");
        const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(length));
        if (length < enough) {
            EXPECT_TRUE(ReadFailure(cut).has_value());
            continue;
        }
        CArchive ar(cut);
        CLayer layer;
        ASSERT_NO_THROW(layer.Serialize(ar));
        // The bytes present are kept and the missing ones become 0, so the packed bitmap keeps its
        // full size.
        Bytes expected(bitmap.begin(), bitmap.begin() + std::ptrdiff_t(length - bitmapStart));
        expected.resize(bitmap.size(), 0);
        const auto packed = layer.m_picture.GetPackedBitmap();
        EXPECT_EQ(Bytes(packed.begin(), packed.end()), expected);
        // The records come before the bitmap, so every accepted cut still holds them.
        EXPECT_EQ(layer.m_picture.GetTransparentColor(), 0x80000000u);
        EXPECT_EQ(Points(layer), kTigePoints);
    }
}

// Entries referring to earlier points may not multiply their text without bound.
TEST(LayerFile, RepeatedEntriesCannotMultiplyALongName)
{
    const std::string longName(200000, 'N');
    // The name uses the long-length form also used in the name-length damage case.
    Bytes name = Concat({Byte(0xFF), Word(0xFFFF), Dword(uint32_t(longName.size())), Text(longName)});
    Bytes entries;
    // Ten Word(2) entries each refer to the one point record. Read as copies, they would hold the
    // 200000-character name ten times over, and the reader must refuse that with badValue.
    for (int i = 0; i < 10; ++i)
        entries = Concat({entries, Word(2)});
    // Count 11: the point record and its ten references.
    Bytes bytes = Concat({TigeFields(), Word(11), NewClass(1, "CMyPoint"), Int(1), Int(1), name, Str(""), Int(1),
                          Int(1), entries, Dword(0)});
    auto cause = ReadFailure(bytes);
    ASSERT_TRUE(cause.has_value());
    EXPECT_EQ(*cause, CArchiveException::badValue);
}

class LayerFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name joins the random seed and the test's name, so different tests and seeds
        // use different folders; TearDown removes the folder with its files.
        m_folder = std::filesystem::temp_directory_path() /
                   ("layer_tests_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    static Bytes Contents(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    static void Put(const std::filesystem::path& path, const Bytes& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::filesystem::path m_folder;
};

TEST_F(LayerFileOnDisk, WritesAndReadsTheFile)
{
    const auto path = m_folder / "Tige_12_3Pts.lay";
    // A file already at the path holds other bytes, and WriteToFile must replace them whole.
    Put(path, Bytes{1, 2, 3}); // replaced without a question
    CLayer layer;
    MakeTige(layer);
    ASSERT_TRUE(layer.WriteToFile(path.string()));
    EXPECT_EQ(Contents(path), TigeFile());

    // ReadFromFile's result tests false on failure and is dereferenced on success.
    auto read = CLayer::ReadFromFile(path.string());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_strName, "Tige");
    EXPECT_EQ(Points(*read), kTigePoints);
    EXPECT_EQ(read->m_picture.GetTransparentColor(), 0x80000000u);
}

TEST_F(LayerFileOnDisk, FailuresGiveNoLayerAndKeepTheOldFile)
{
    CLayer layer;
    MakeTige(layer);
    // A path through a folder that is not there, and a path that is a folder, both make
    // WriteToFile return false.
    EXPECT_FALSE(layer.WriteToFile((m_folder / "missing" / "x.lay").string()));
    EXPECT_FALSE(layer.WriteToFile(m_folder.string())); // a folder stands there

    const auto kept = m_folder / "kept.lay";
    Put(kept, Bytes{9, 9});
    // The hook is called with the count of bytes written; returning true below 16 makes this write
    // fail early. The old file must keep its two bytes, and the hook is reset at once so later
    // writes run normally.
    SetWriteFaultHook([](size_t written) { return written < 16; });
    EXPECT_FALSE(layer.WriteToFile(kept.string()));
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(Contents(kept), (Bytes{9, 9}));

    EXPECT_FALSE(CLayer::ReadFromFile((m_folder / "absent.lay").string()));
    // The kept file's two bytes are too short for a layer, so reading it fails as an absent file
    // and a folder do.
    EXPECT_FALSE(CLayer::ReadFromFile(kept.string()));
    EXPECT_FALSE(CLayer::ReadFromFile(m_folder.string()));
}

TEST(LayerFileNames, OnlyPlainFileNamesAreAccepted)
{
    struct Case {
        std::string name;
        bool accepted;
    };
    // Names with double dots inside, a space or a non-ASCII byte are accepted. Empty, "." and
    // "..", the names with a slash or backslash, a drive prefix and an embedded NUL are refused.
    // The last name is built with its length, 13, so the NUL and ".txt" stay in the string.
    const Case cases[] = {
        {"Tige_12_3Pts.lay", true},
        {"Tig\xE9 12.lay", true},
        {"..lay", true},
        {"a..b.lay", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../Tige.lay", false},
        {"..\\Tige.lay", false},
        {"sub/Tige.lay", false},
        {"sub\\Tige.lay", false},
        {"/etc/passwd", false},
        {"\\\\server\\share\\Tige.lay", false},
        {"C:Tige.lay", false},
        {"C:\\Calques\\Tige.lay", false},
        {std::string("Tige.lay\0.txt", 13), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPlainLayerFileName(c.name), c.accepted) << c.name;
}
