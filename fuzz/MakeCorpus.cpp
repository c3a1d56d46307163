// Writes the seed corpus of every fuzz target: valid files of each kind,
// made through the classes' own writers (and the image tests' encoders),
// plus the older scenario generations and the layer forms written by hand
// in the archive encoding. Usage: fuzz_make_corpus <corpus folder>.

#include "engine/Layer.h"
#include "measuring/KalvorDoc.h"
#include "model/Scenario.h"
#include "platform/archive/Archive.h"
#include "platform/archive/SafeFile.h"
#include "platform/database/WorkbookFile.h"
#include "platform/image/Image.h"
#include "tests/platform/database/BiffRecords.h"
#include "tests/platform/image/Fixtures.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ScenarioBuilder.h"

#include <QApplication>

#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

fs::path g_root;
int g_written = 0;

// Writes one seed as root/target/name and counts it. The target's folder is created on first use,
// and a file already there is replaced. Each target is the subfolder of one fuzz target, such as
// "scenario" or "image".
void Put(const std::string& target, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(g_root / target);
    WriteFileReplacing((g_root / target / name).string(), bytes);
    ++g_written;
}

// Serializes the object into a fresh archive and returns the bytes that archive holds, so the seed
// is exactly what the class's own writer produces. T needs a Serialize(CArchive&) member.
template <class T>
Bytes Written(T& object)
{
    CArchive ar;
    object.Serialize(ar);
    return ar.Buffer();
}

using testscenario::C;
using testscenario::Fn;
using testscenario::Obj;
using testscenario::Op;
using testscenario::Paren;
using testscenario::Sep;
using testscenario::SetTokens;

// An element described after its name.
template <class T>
T* Add(CObList<T>& list, int32_t id, const std::string& name)
{
    // The description is "Description de " followed by the name, e.g. "Description de P3"; the id
    // and the name are passed through unchanged.
    return testscenario::Add(list, id, name, "Description de " + name);
}

// A scenario with one element or more of every kind, a measure of several
// tokens and a scale of two points.
void FillRich(CScenario& s, bool played)
{
    s.m_strName = "Hanche";
    s.m_strText = "Face";
    // Six points with ids 1 to 6, named P1 to P6. When played, point i is done at (10i, 7i+3), so
    // P3 sits at (30, 24). Every later element refers to these ids.
    for (int i = 1; i <= 6; ++i) {
        CMyPoint* p = Add(s.m_points, i, "P" + std::to_string(i));
        if (played) {
            p->m_nState = stateDone;
            p->m_pt = {10 * i, 7 * i + 3};
        }
    }
    // Two-point axis 1 passes through points 1 and 2; the arrow, the perpendicular, the
    // intersection and the angle measure all refer to it by id 1.
    CAxis_2* a2 = Add(s.m_axes2, 1, "AXE");
    a2->m_ref1 = {okPoint, 1};
    a2->m_ref2 = {okPoint, 2};
    CAxis_4* a4 = Add(s.m_axes4, 1, "AXE4");
    for (int i = 0; i < 4; ++i)
        a4->m_refs[size_t(i)] = {okPoint, i + 1};
    CArrow* arrow = Add(s.m_arrows, 1, "FLECHE");
    // The arrow lies on two-point axis 1 and is 12.5 long.
    arrow->m_nLineKind = okAxis2, arrow->m_nLineId = 1, arrow->m_dLength = 12.5;
    CPerpend* perp = Add(s.m_perpends, 1, "PERP");
    perp->m_point = {okPoint, 3};
    perp->m_line = {okAxis2, 1};
    CParallel* par = Add(s.m_parallels, 1, "HORIZ");
    par->m_point = {okPoint, 4};
    // Parallel through point 4 to the horizontal, which is referred to with id 0.
    par->m_line = {okHorizontal, 0};
    CMiddle* mid = Add(s.m_middles, 1, "MILIEU");
    mid->m_ref1 = {okPoint, 1};
    mid->m_ref2 = {okPoint, 5};
    CIntersec* inter = Add(s.m_intersecs, 1, "INTER");
    inter->m_ref1 = {okAxis2, 1};
    // This intersection depends on two built elements, axis 1 and perpendicular 1, rather than on
    // points.
    inter->m_ref2 = {okPerpend, 1};
    CMyCurve* circle = Add(s.m_curves, 1, "CERCLE");
    for (int i = 0; i < 3; ++i)
        circle->m_refs[size_t(i)] = {okPoint, i + 1};
    CEllipse* ellipse = Add(s.m_ellipses, 1, "ELLIPSE");
    ellipse->m_nStartId = 6;
    if (played) {
        // Ellipse vertices exist only in a played scenario: vertex i sits at (50+9i, 40+(i·i) mod
        // 7), e.g. vertex 3 at (77, 42). The fitted centre, half axes and angle are set with them.
        for (int i = 1; i <= 5; ++i) {
            CMyPoint* v = Add(ellipse->m_vertices, i, "V");
            v->m_nState = stateDone;
            v->m_pt = {50 + 9 * i, 40 + (i * i) % 7};
        }
        ellipse->m_dCx = 80.5, ellipse->m_dCy = 43.25, ellipse->m_dA = 20.0, ellipse->m_dB = 8.0;
        ellipse->m_dAngle = 0.3;
    }
    CPolygon* polygon = Add(s.m_polygons, 1, "SURF");
    polygon->m_nStartId = 5;
    // Polygon vertices i = 1 to 3 are placed at (5i, 9+i) only when played; unlike the ellipse's
    // vertices, no state is set on them.
    if (played)
        for (int i = 1; i <= 3; ++i)
            Add(polygon->m_vertices, i, "S")->m_pt = {5 * i, 9 + i};
    CLayerList* layers = Add(s.m_layerLists, 1, "TIGES");
    layers->m_files = {"Tige_12_3Pts.lay", "Tige_14_3Pts.lay"};
    // The count is kept equal to the number of names in m_files, here 2.
    layers->m_nFiles = 2;
    layers->m_nAnchorId = 1;
    layers->m_nPoints = 3;
    layers->m_dRotation = 15.0;

    CMeasure* angle = Add(s.m_measures, 1, "ANGLE");
    // The angle between axis 1 and perpendicular 1, with a separator token between the two
    // objects.
    SetTokens(*angle, {Fn(mfAngle), Obj(okAxis2, 1), Sep(), Obj(okPerpend, 1)});
    CMeasure* sum = Add(s.m_measures, 2, "SOMME");
    // The tokens are ( measure 1 + 2.5 ) followed by the cos operator. Measure 2 refers to measure
    // 1 by id, so that id must match the one given to Add above.
    SetTokens(*sum, {Paren(parenOpen), Fn(mfMeasure, 1), Op(opPlus), C(2.5), Paren(parenClose), Op(opCos)});
    if (played) {
        // The results are stored as given, not computed here: 35.62 is 33.12 plus 2.5.
        angle->m_nState = stateDone, angle->m_dValue = 33.12;
        sum->m_nState = stateDone, sum->m_dValue = 35.62;
    }
    s.m_scale.m_nId1 = 1;
    s.m_scale.m_nId2 = 2;
    // The scale between points 1 and 2 counts as defined only in a played scenario; unplayed, it
    // keeps the value 1.0.
    s.m_scale.m_nDefined = played ? 1 : 0;
    s.m_scale.m_dValue = played ? 25.4 : 1.0;
}

// A point record's fields after its tag.
void PointFields(CArchive& ar, int32_t id, const std::string& name, int32_t x, int32_t y)
{
    // Fields in order: id, an int32 of 1, name, the text "Point", then x and y.
    ar << id << int32_t(1) << name << std::string("Point") << x << y;
}

void WriteClassRecord(CArchive& ar, uint16_t schema, const std::string& name)
{
    // A new-class record: the tag 0xFFFF, the schema number, the name's length in 16 bits, then
    // the name's bytes with no terminator. Later entries can refer back to this record by its
    // index, as the hand-written layer below does.
    ar << uint16_t(0xFFFF) << schema << uint16_t(name.size());
    ar.Write(name.data(), name.size());
}

// An older generation written by hand: the tag (none for the oldest), the
// lists that generation stores, then its scale.
Bytes OlderScenario(ScenarioFormat format)
{
    // The content comes from an unplayed FillRich. Four-point axes and circles are written field
    // by field in the first schema, and so is the scale for the oldest form. Untagged writes no
    // arrows, ellipses or polygons; V40 adds arrows and ellipses; V50 also adds polygons. No form
    // writes layer lists.
    CScenario s;
    FillRich(s, false);
    CArchive ar;
    // The oldest form starts with the name itself; the tagged forms put the V40 or V50 tag text
    // before it.
    if (format == sfUntagged)
        ar << s.m_strName;
    else
        ar << std::string(format == sfV40 ? CScenario::kTagV40 : CScenario::kTagV50) << s.m_strName;
    ar << s.m_strText;
    s.m_measures.Serialize(ar);
    s.m_points.Serialize(ar);
    s.m_axes2.Serialize(ar);
    // Four-point axes and circles of the first schema: ids only.
    ar.WriteCount(1);
    WriteClassRecord(ar, 1, "CAxis_4");
    // Fields of the one axis: id 1, an int32 0, name, the text " ", then point ids 1 to 4.
    ar << int32_t(1) << int32_t(0) << std::string("AXE4") << std::string(" ");
    for (int32_t id = 1; id <= 4; ++id)
        ar << id;
    if (format != sfUntagged)
        s.m_arrows.Serialize(ar);
    s.m_perpends.Serialize(ar);
    s.m_parallels.Serialize(ar);
    s.m_middles.Serialize(ar);
    s.m_intersecs.Serialize(ar);
    ar.WriteCount(1);
    WriteClassRecord(ar, 1, "CMyCurve");
    // The circle in schema 1: id 1, a 0, name, " ", another 0, then three point ids and two more
    // zeros.
    ar << int32_t(1) << int32_t(0) << std::string("CERCLE") << std::string(" ") << int32_t(0);
    for (int32_t id = 1; id <= 3; ++id)
        ar << id;
    ar << int32_t(0) << int32_t(0);
    if (format != sfUntagged)
        s.m_ellipses.Serialize(ar);
    if (format == sfV50)
        s.m_polygons.Serialize(ar);
    if (format == sfUntagged)
        ar << int32_t(1) << 25.0 << int32_t(1) << int32_t(2);
    else
        s.m_scale.Serialize(ar);
    return ar.Buffer();
}

void Scenarios()
{
    // One empty scenario, the rich scenario unplayed and played, all three in the current form,
    // then the three older generations.
    CScenario empty;
    Put("scenario", "empty.sce", Written(empty));
    CScenario rich;
    FillRich(rich, false);
    Put("scenario", "v6_every_kind.sce", Written(rich));
    CScenario played;
    FillRich(played, true);
    Put("scenario", "v6_played.sce", Written(played));
    Put("scenario", "v5.sce", OlderScenario(sfV50));
    Put("scenario", "v4.sce", OlderScenario(sfV40));
    Put("scenario", "untagged.sce", OlderScenario(sfUntagged));
}

// A measurement as read from a file that stores those fields; its
// scenario is empty.
void FillDoc(CKalvorDoc& doc, int scaleType = stOnImage)
{
    // The stored fields are set through the test helper, as if read from a file. The scale type
    // defaults to stOnImage; the empty-scenario seed passes stPredefined.
    kalvor::test::ReadStored(doc, {.patient = "H\xE9l\xE8ne",
                                   .date = 984614400, // 2001-03-15
                                   .incidence = 1,
                                   .side = sideLeft,
                                   .imagePath = "/radios/Dupont_20010315.bmp",
                                   .scaleType = scaleType,
                                   .resolution = 150,
                                   .factor = 1.15,
                                   .imageHeight = 480,
                                   .imageWidth = 640});
}

void Measurements()
{
    {
        CKalvorDoc doc;
        FillDoc(doc);
        // The measurement holds the played scenario, so positions, values and the scale are
        // written with it.
        FillRich(doc.m_scenario, true);
        Put("measurement", "played.kvr", Written(doc));
    }
    {
        CKalvorDoc doc;
        FillDoc(doc, stPredefined);
        Put("measurement", "empty_scenario.kvr", Written(doc));
    }
    {
        // A measurement whose scenario came from an older file stays V6 once written.
        CKalvorDoc doc;
        FillDoc(doc);
        // Serialize reads from an archive built from bytes, so this loads the V40 scenario into
        // the measurement before the measurement is written again.
        CArchive old(OlderScenario(sfV40));
        doc.m_scenario.Serialize(old);
        Put("measurement", "from_v4_scenario.kvr", Written(doc));
    }
}

// The 1-bit picture layer preparation gives a template.
CImage TemplatePicture(bool transparent)
{
    CImage picture;
    // 21 by 9 pixels at 1 bit. A pixel is 1 where (3x+y) mod 5 is 0, e.g. at (0,0), (3,1) and
    // (1,2).
    picture.Create(21, 9, 1);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 21; ++x)
            picture.SetPixel(x, y, (x * 3 + y) % 5 == 0 ? 1u : 0u);
    if (transparent)
        picture.SetTransparentColor(0, true);
    return picture;
}

void FillLayer(CLayer& layer, int points)
{
    // Each point i, from 1 to the count, is done at (3i, 2i+1), e.g. point 2 at (6, 5). Each is
    // moved into the layer's list.
    layer.m_strName = "Tige";
    layer.m_strSize = "12";
    layer.m_nPoints = points;
    layer.m_dPixelsPerMm = 8.5;
    for (int i = 1; i <= points; ++i) {
        auto p = std::make_unique<CMyPoint>();
        p->m_nId = i;
        p->m_nState = stateDone;
        p->m_strName = "P" + std::to_string(i);
        p->m_strText = "Point significatif du calque.";
        p->m_pt = {3 * i, 2 * i + 1};
        layer.m_points.AddTail(std::move(p));
    }
}

void Layers()
{
    {
        CLayer layer;
        FillLayer(layer, 3);
        // Three layers: one with a transparent picture, one with an opaque picture and one whose
        // picture stays default-built.
        layer.m_picture = TemplatePicture(true);
        Put("layer", "prepared.lay", Written(layer));
    }
    {
        CLayer layer;
        FillLayer(layer, 1);
        layer.m_picture = TemplatePicture(false);
        Put("layer", "opaque_picture.lay", Written(layer));
    }
    {
        CLayer layer;
        FillLayer(layer, 2);
        Put("layer", "no_picture.lay", Written(layer));
    }
    {
        // Entries that refer again to points read before, and an unknown record.
        CArchive ar;
        // Layer header written by hand: an int32 0, name, size, a point count of 3 and 8.5 pixels
        // per millimetre, then a point list whose count follows.
        ar << int32_t(0) << std::string("Tige") << std::string("14") << int32_t(3) << 8.5;
        // Four entries: two new points and two references back to them.
        ar.WriteCount(4);
        WriteClassRecord(ar, 1, "CMyPoint"); // index 1
        PointFields(ar, 1, "P1", 4, 5);      // index 2
        // The second point names its class as 0x8001, the class record's index 1 with the top bit
        // set, so no second class record is written.
        ar << uint16_t(0x8001);
        PointFields(ar, 2, "P2", 6, 7);      // index 3
        // Plain 16-bit indexes 2 and 3 refer back to the two points already read.
        ar << uint16_t(2) << uint16_t(3);    // the two points again
        const Bytes bitmap = TemplatePicture(false).EncodeBmp();
        // If the encoded bitmap is N bytes, N-14 bytes follow the fixed fields below.
        const size_t packed = bitmap.size() - 14; // without the BMP file header
        // The packed length is written with its top bit set, followed by a run of fixed fields and
        // then the bitmap without its file header.
        ar << uint32_t(packed | 0x80000000u) << uint8_t(7) << uint16_t(2) << uint16_t(0) << uint8_t(0)
           << uint16_t(4) << uint32_t(0x80000000u) << uint8_t(1);
        ar.Write(bitmap.data() + 14, packed);
        Put("layer", "repeated_points.lay", ar.Buffer());
    }
}

void Pictures()
{
    CImage none;
    // A CImage on which Create was never called gives the empty picture block.
    Put("picture", "empty.block", Written(none));
    CImage bw = TemplatePicture(true);
    Put("picture", "bw_transparent.block", Written(bw));
    CImage opaque = TemplatePicture(false);
    Put("picture", "bw_opaque.block", Written(opaque));
    for (int bits : {4, 8, 24}) {
        CImage picture;
        // Pictures of 11 by 5 at 4, 8 and 24 bits. At 4 and 8 bits, x+y is a palette index of at
        // most 10+4 = 14, which fits the 16 entries of 4 bits. At 24 bits the value is a colour,
        // x·0x151515 + y·0x2301.
        picture.Create(11, 5, bits);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 11; ++x)
                picture.SetPixel(x, y, bits == 24 ? uint32_t(x * 0x151515 + y * 0x2301) : uint32_t(x + y));
        if (bits == 8)
            picture.SetTransparentColor(picture.GetPaletteColor(3), true);
        Put("picture", "depth" + std::to_string(bits) + ".block", Written(picture));
    }
}

void Images()
{
    using namespace fixtures;
    // Each case pairs a file name with a generator; the generators run only in the loop below, one
    // after another.
    struct Case {
        const char* name;
        std::function<Bytes()> make;
    };
    // BMP options from depth and compression, with compression 0 by default.
    auto bmp = [](int bits, int compression = 0) {
        BmpOptions o;
        o.bits = bits, o.compression = compression;
        return o;
    };
    // TIFF options from photometric, bits per sample and compression, uncompressed by default.
    auto tiff = [](int photometric, int bits, int compression = COMPRESSION_NONE) {
        TiffOptions o;
        o.photometric = photometric, o.bitsPerSample = bits, o.compression = compression;
        return o;
    };
    auto tga = [](int type, int depth) {
        TgaOptions o;
        o.type = type, o.depth = depth;
        return o;
    };
    std::vector<Case> cases = {
        {"1bit.bmp", [&] { return EncodeBmp(BlackWhitePicture(), bmp(1)); }},
        {"4bit_rle.bmp", [&] { return EncodeBmp(PalettePicture(16), bmp(4, 2)); }},
        {"8bit_rle.bmp", [&] { return EncodeBmp(PalettePicture(256), bmp(8, 1)); }},
        {"16bit.bmp", [&] { return EncodeBmp(RgbPicture(), bmp(16)); }},
        {"24bit.bmp", [&] { return EncodeBmp(RgbPicture(), bmp(24)); }},
        {"32bit_bitfields.bmp",
         [&] {
             BmpOptions o = bmp(32, 3);
             o.masks[0] = 0x0000FF, o.masks[1] = 0x00FF00, o.masks[2] = 0xFF0000;
             return EncodeBmp(RgbPicture(), o);
         }},
        {"os2_core.bmp",
         [&] {
             BmpOptions o = bmp(8);
             o.coreHeader = true;
             return EncodeBmp(PalettePicture(256), o);
         }},
        {"1bit.pcx", [&] { return EncodePcx(BlackWhitePicture(), PcxOptions{1, 1, 0, 0}); }},
        {"4planes.pcx", [&] { return EncodePcx(PalettePicture(16), PcxOptions{1, 4, 0, 0}); }},
        {"8bit_dpi.pcx", [&] { return EncodePcx(PalettePicture(256), PcxOptions{8, 1, 300, 150}); }},
        {"24bit.pcx", [&] { return EncodePcx(RgbPicture(), PcxOptions{8, 3, 0, 0}); }},
        {"mapped.tga", [&] { return EncodeTga(PalettePicture(256), tga(1, 8)); }},
        {"mapped_rle.tga", [&] { return EncodeTga(PalettePicture(256), tga(9, 8)); }},
        {"16bit.tga", [&] { return EncodeTga(RgbPicture(), tga(2, 16)); }},
        {"32bit.tga", [&] { return EncodeTga(RgbPicture(), tga(2, 32)); }},
        {"rle_24bit.tga", [&] { return EncodeTga(RgbPicture(), tga(10, 24)); }},
        {"rle_grey.tga", [&] { return EncodeTga(GreyPicture(), tga(11, 8)); }},
        {"2colours.gif", [&] { return EncodeGif(BlackWhitePicture(), GifOptions{}); }},
        {"256colours_interlaced.gif", [&] { return EncodeGif(PalettePicture(256, 13, 19), GifOptions{true}); }},
        {"grey4.png", [&] { return EncodePng(GreyPicture(16), PngOptions{PNG_COLOR_TYPE_GRAY, 4}); }},
        {"grey16.png", [&] { return EncodePng(GreyPicture(), PngOptions{PNG_COLOR_TYPE_GRAY, 16}); }},
        {"palette2.png", [&] { return EncodePng(PalettePicture(4), PngOptions{PNG_COLOR_TYPE_PALETTE, 2}); }},
        {"palette8.png", [&] { return EncodePng(PalettePicture(256), PngOptions{PNG_COLOR_TYPE_PALETTE, 8}); }},
        {"rgba.png",
         [&] {
             PngOptions o{PNG_COLOR_TYPE_RGB, 8};
             o.alpha = true;
             return EncodePng(RgbPicture(), o);
         }},
        {"interlaced_phys.png",
         [&] {
             PngOptions o{PNG_COLOR_TYPE_RGB, 8};
             o.interlaced = true, o.pelsPerMeterX = 11811, o.pelsPerMeterY = 5906;
             return EncodePng(RgbPicture(), o);
         }},
        {"grey_density.jpg", [&] { return EncodeJpeg(QuarterPicture(true), JpegOptions{true, 1, 300, 300}); }},
        {"colour_progressive.jpg",
         [&] { return EncodeJpeg(QuarterPicture(false), JpegOptions{false, 0, 1, 1, true}); }},
        {"bilevel_group4.tif", [&] { return EncodeTiff(BlackWhitePicture(), tiff(PHOTOMETRIC_MINISWHITE, 1, COMPRESSION_CCITTFAX4)); }},
        {"bilevel_packbits.tif",
         [&] { return EncodeTiff(BlackWhitePicture(), tiff(PHOTOMETRIC_MINISBLACK, 1, COMPRESSION_PACKBITS)); }},
        {"grey16.tif", [&] { return EncodeTiff(GreyPicture(), tiff(PHOTOMETRIC_MINISBLACK, 16)); }},
        {"palette8_deflate.tif",
         [&] { return EncodeTiff(PalettePicture(256), tiff(PHOTOMETRIC_PALETTE, 8, COMPRESSION_ADOBE_DEFLATE)); }},
        {"rgb_jpeg.tif", [&] { return EncodeTiff(QuarterPicture(false), tiff(PHOTOMETRIC_RGB, 8, COMPRESSION_JPEG)); }},
        {"grey_lzw_predictor.tif",
         [&] {
             TiffOptions o = tiff(PHOTOMETRIC_MINISBLACK, 8, COMPRESSION_LZW);
             o.predictor = 2, o.rowsPerStrip = 2, o.resolutionX = 300, o.resolutionY = 200;
             return EncodeTiff(GreyPicture(), o);
         }},
        {"tiled_palette.tif",
         [&] {
             TiffOptions o = tiff(PHOTOMETRIC_PALETTE, 8, COMPRESSION_PACKBITS);
             o.tiled = true;
             return EncodeTiff(PalettePicture(256, 40, 21), o);
         }},
        {"rgb_planes.tif",
         [&] {
             TiffOptions o = tiff(PHOTOMETRIC_RGB, 8);
             o.separatePlanes = true;
             return EncodeTiff(RgbPicture(), o);
         }},
    };
    // The paths of the readers for files as scanners and image programs
    // write them: grey of odd depths, Lab, premultiplied alpha, every
    // orientation, subsampled YCbCr, old-style JPEG, resolution blocks.
    auto raw = [](int photometric, int bits, int spp, std::vector<uint16_t> samples) {
        // The samples are laid out as two rows, so the width is the sample count divided by
        // samples per pixel, then by 2; e.g. 24 samples at 3 per pixel make 4 by 2.
        RawTiff t;
        t.photometric = photometric, t.bitsPerSample = bits, t.samplesPerPixel = spp;
        t.width = int(samples.size()) / spp / 2, t.height = 2;
        t.samples = std::move(samples);
        return t;
    };
    // count values rising from 0 to top as i·top/(count−1) in integer arithmetic; ramp(32, 4095)
    // gives 0, 132, 264, … 4095. count must be at least 2, since count−1 is a divisor.
    auto ramp = [](int count, int top) {
        std::vector<uint16_t> v;
        for (int i = 0; i < count; ++i)
            v.push_back(uint16_t(i * top / (count - 1)));
        return v;
    };
    cases.push_back({"grey12.tif", [&] { return EncodeRawTiff(raw(PHOTOMETRIC_MINISBLACK, 12, 1, ramp(32, 4095))); }});
    cases.push_back({"grey12_in_16_smax.tif",
                     [&] {
                         // 16-bit samples that reach only 3000, with a stated maximum sample value
                         // of 4095.
                         RawTiff t = raw(PHOTOMETRIC_MINISWHITE, 16, 1, ramp(32, 3000));
                         t.smaxSampleValue = 4095;
                         return EncodeRawTiff(t);
                     }});
    cases.push_back({"lab8.tif", [&] { return EncodeRawTiff(raw(PHOTOMETRIC_CIELAB, 8, 3, ramp(24, 255))); }});
    cases.push_back({"icclab16.tif", [&] { return EncodeRawTiff(raw(PHOTOMETRIC_ICCLAB, 16, 3, ramp(24, 65535))); }});
    cases.push_back({"rgba_premultiplied.tif",
                     [&] {
                         RawTiff t = raw(PHOTOMETRIC_RGB, 8, 4, ramp(32, 255));
                         t.extraSample = EXTRASAMPLE_ASSOCALPHA;
                         return EncodeRawTiff(t);
                     }});
    cases.push_back({"grey_orientation6_dpi.tif",
                     [&] {
                         RawTiff t = raw(PHOTOMETRIC_MINISBLACK, 8, 1, ramp(12, 255));
                         t.orientation = 6, t.resolutionX = 300, t.resolutionY = 150;
                         return EncodeRawTiff(t);
                     }});
    cases.push_back({"cmyk_orientation8.tif",
                     [&] {
                         RawTiff t = raw(PHOTOMETRIC_SEPARATED, 8, 4, ramp(24, 255));
                         t.orientation = 8;
                         return EncodeRawTiff(t);
                     }});
    cases.push_back({"bilevel_orientation2.tif",
                     [&] {
                         // Ten 1-bit samples make a picture of 5 by 2.
                         RawTiff t = raw(PHOTOMETRIC_MINISWHITE, 1, 1, {0, 1, 1, 0, 1, 0, 0, 1, 1, 1});
                         t.orientation = 2;
                         return EncodeRawTiff(t);
                     }});
    cases.push_back({"ycbcr_subsampled.tif", [&] { return EncodeYCbCrTiff(GreyPicture(256, 40, 20), 8); }});
    cases.push_back({"old_jpeg.tif", [&] { return EncodeOldJpegTiff(QuarterPicture(false)); }});
    cases.push_back({"exif_resolution.jpg",
                     [&] {
                         JpegOptions o;
                         o.exif = ExifBlock(300, 1, 150, 1, 2, true);
                         return EncodeJpeg(QuarterPicture(true), o);
                     }});
    cases.push_back({"exif_whole_number_resolution.jpg", [&] {
                         JpegOptions o;
                         o.exif = ExifWholeNumberBlock(9, 72, 72, 2, false, 9);
                         return EncodeJpeg(QuarterPicture(false), o);
                     }});
    cases.push_back({"photoshop_resolution.jpg",
                     [&] {
                         JpegOptions o;
                         o.photoshop = PhotoshopBlock(200, 100);
                         return EncodeJpeg(QuarterPicture(false), o);
                     }});
    cases.push_back({"grey16_sbit12.png", [&] { return EncodeGreyPng16(16, 2, ramp(32, 1500), 12); }});
    cases.push_back({"8bit_offset_inside_table.bmp",
                     [&] { return WithPixelOffset(EncodeBmp(PalettePicture(256), bmp(8)), 14 + 40 + 4 * 128); }});
    cases.push_back({"8bit_table_cut_short.bmp",
                     [&] { return WithColourTableCut(EncodeBmp(PalettePicture(16), bmp(8)), 16); }});

    // Every seed must load into a CImage before it is written. One that does not stops the program
    // at once with status 1, which leaves the earlier seeds on disk and skips the final count.
    for (const auto& c : cases) {
        Bytes bytes = c.make();
        CImage check;
        if (!check.LoadFromMemory(bytes)) {
            std::fprintf(stderr, "seed %s does not load\n", c.name);
            std::exit(1);
        }
        Put("image", c.name, bytes);
    }
}

// Installation scripts: the project's own, a small one of every section
// kind, one in UTF-16, and hostile paths that the queue must refuse.
void Infs()
{
    // Copies the text's characters as bytes, with no terminator.
    auto bytes = [](const std::string& text) { return Bytes(text.begin(), text.end()); };
    // The project's own script is read from the source tree, up to 1 MiB (1 << 20 bytes).
    Put("inf", "kalvor.inf", ReadWholeFile(std::string(KALVOR_SOURCE_DIR) + "/resources/setup/kalvor.inf", 1 << 20));
    // Shared by both hand-written scripts: the version, one source disk and two source files, prog
    // and data.txt.
    const std::string head = "[Version]\r\nSignature=\"$Chicago$\"\r\n"
                             "[SourceDisksNames]\r\n1=\"Disk\",,,\\disk\r\n"
                             "[SourceDisksFiles]\r\nprog=1\r\ndata.txt=1,data\r\n";
    // Covers doubled quotes inside a string, several destination sections, a main section using
    // each directive, registry and INI lines with % substitutions, a ; comment and a line
    // continued by a trailing backslash.
    Put("inf", "every_kind.inf",
        bytes(head + "[Strings]\r\nMaker=\"Brenak, \"\"Inc\"\"\"\r\n"
                     "[DestinationDirs]\r\nDefaultDestDir=65600\r\nData=65600,Mesures\\Sub\r\nMenu=65601,applications\r\n"
                     "[Main]\r\nCopyFiles=Files,Data,@prog\r\nDelFiles=Menu\r\nAddReg=Reg\r\nDelReg=Reg\r\nUpdateInis=Ini\r\n"
                     "[Files]\r\nprog\r\nkalvor,prog,,0\r\n[Data]\r\ndata.txt\r\n[Menu]\r\nprog.desktop\r\n"
                     "[Reg]\r\nHKLM,Software\\%Maker%,Path,,%65600%\\prog ; comment\r\nHKCU,Software\\K,N,0x10001,0x10\r\n"
                     "[Ini]\r\n%65601%\\applications\\prog.desktop,Desktop Entry,,\"Exec=\"\"%65600%/prog\"\" %%f\"\r\n"
                     "Long=first, \\\r\n second\r\n"));
    // Destinations that climb out with "..", a file name that climbs, another destination number,
    // a copy of one file named with @, and a delete from the climbing section.
    Put("inf", "hostile.inf",
        bytes(head + "[DestinationDirs]\r\nDefaultDestDir=65600,..\\..\\etc\r\nUp=65600\r\nOther=11\r\n"
                     "[A]\r\nCopyFiles=Up\r\n[Up]\r\n..\\passwd,prog\r\n[B]\r\nCopyFiles=Other\r\n[Other]\r\nprog\r\n"
                     "[C]\r\nCopyFiles=@prog\r\n[D]\r\nDelFiles=Up\r\n"));
    const std::u16string wide = u"[Version]\r\nSignature=\"$Windows NT$\"\r\n[Strings]\r\nName=\"Kalvor \u00e9\"\r\n";
    // UTF-16 little-endian: the byte-order mark FF FE, then each code unit low byte first, so é
    // (U+00E9) becomes E9 00.
    Bytes utf16 = {0xFF, 0xFE};
    for (char16_t c : wide) {
        utf16.push_back(uint8_t(c & 0xFF));
        utf16.push_back(uint8_t(c >> 8));
    }
    Put("inf", "utf16.inf", utf16);
}

// A text cell from UTF-8 text.
WorkbookCell Text(const char* utf8) { return WorkbookCell::Text(utf8); }

void Workbooks()
{
    using testbytes::Concat;
    using testbytes::Dword;
    using testbytes::Word;
    // Builds one sheet from its name, its rows and its column formats.
    auto sheet = [](const char* name, std::vector<std::vector<WorkbookCell>> rows, std::vector<ColumnFormat> formats) {
        WorkbookSheet s;
        s.name = name;
        s.rows = std::move(rows);
        s.columnFormats = std::move(formats);
        return s;
    };
    // A measurement table as the export writes it.
    const Workbook table{{sheet("Hanche",
                                {{Text("Nom"), Text("Date RX"), Text("Coté"), Text("Angle AB")},
                                 {Text("Dupré"), WorkbookCell::Date(36965), Text("Droit"), WorkbookCell::Number(12.35)},
                                 {Text("O'Brien"), WorkbookCell::Date(36966), Text("Gauche"), {}}},
                                {ColumnFormat::Text, ColumnFormat::Date, ColumnFormat::Text})}};
    Put("workbook", "table.xls", EncodeWorkbook(table));

    // Texts in UTF-16; three sheets, one hidden, one empty.
    Workbook sheets{{sheet("Œuvre €", {{Text("Prix €"), Text("日本語")}, {WorkbookCell::Number(-0.5)}}, {}),
                     sheet("Vide", {}, {}),
                     sheet("Trois", {{{}, {}, WorkbookCell::Date(45000)}}, {ColumnFormat::General, ColumnFormat::Text})}};
    // The second sheet, "Vide", which has no rows, is the hidden one.
    sheets.sheets[1].hidden = true;
    Put("workbook", "sheets.xls", EncodeWorkbook(sheets));

    // A string table over several records, one text carried into the next.
    Workbook strings{{sheet("Liste", {}, {})}};
    // 400 short texts and then one of 4000 characters, enough to spread the string table over
    // several records.
    for (int i = 0; i < 400; ++i)
        strings.sheets[0].rows.push_back({WorkbookCell::Text("Patient " + std::to_string(i))});
    strings.sheets[0].rows.push_back({WorkbookCell::Text(std::string(4000, 'x'))});
    Put("workbook", "strings.xls", EncodeWorkbook(strings));

    // Records of other writers: numbers in the RK form (one a date), an
    // empty formatted cell, a text in its cell record, the 1904 day count.
    const Workbook roomy{{sheet("Feuille", {{Text("a"), Text("b"), Text("c")}, {Text("d")}, {Text("e")}}, {})}};
    Put("workbook", "other_records.xls", biff::Edited(roomy, [](biff::Substreams& s) {
        // In the RK form a whole number is stored shifted left by 2 with bit 1 set, so 7 << 2 | 2
        // = 30 holds 7. The second value holds 36965 under a different format index, 16 rather
        // than 15.
        s.InsertBefore(1, 0x023E, {0x00BD, Concat({Word(1), Word(1), Word(15), Dword(7 << 2 | 2), Word(16),
                                                   Dword(uint32_t(36965) << 2 | 2), Word(2)})});
        s.InsertBefore(1, 0x023E, {0x0201, biff::Cell(2, 1, 15)});
        s.InsertBefore(1, 0x023E, {0x0204, Concat({biff::Cell(2, 2, 15), Word(2), testbytes::Byte(0), testbytes::Text("ok")})});
        // The body of substream 0's first record of this type is replaced by the 16-bit value 1;
        // this is the 1904 day count named above.
        s.First(0, 0x0022)->body = Word(1);
    }));

    // The table, saved again by LibreOffice Calc.
    Put("workbook", "resaved.xls",
        ReadWholeFile(KALVOR_FIXTURES "/workbooks/resaved-by-libreoffice.xls", size_t(1) << 20));

    // The table edited in another program: an average below the rows (a
    // formula), merged cells, a chart drawn in the sheet, a record of a
    // later version. Rows are appended below them.
    Put("workbook", "edited.xls", biff::Edited(table, [](biff::Substreams& s) {
        using testbytes::Byte;
        using testbytes::Bytes;
        s.InsertBefore(1, 0x023E, {0x0006, Concat({biff::Cell(3, 3, 15), testbytes::Double(3), Word(0), Dword(0),
                                                   Word(3), Byte(0x1E), Word(3)})});
        s.InsertBefore(1, 0x023E, {0x00E5, Concat({Word(1), Word(3), Word(3), Word(0), Word(2)})});
        s.InsertBefore(1, 0x023E, {0x0809, Concat({Word(0x0600), Word(0x0020), Bytes(12, 0)})});
        s.InsertBefore(1, 0x023E, {0x000A, {}});
        s.InsertBefore(1, 0x023E, {0x0F01, Bytes(9, 0x11)});
        // Writes 4 as a 32-bit value at byte offset 4 of the body of substream 1's first record of
        // this type.
        biff::Put32(s.First(1, 0x0200)->body, 4, 4);
    }));

    // Rows indexed as spreadsheet programs index them (INDEX and DBCELL),
    // over two blocks of rows.
    Workbook indexed = table;
    // 40 rows are added to the table's 3, 43 in all, so the rows span more than one block.
    for (int i = 0; i < 40; ++i)
        indexed.sheets[0].rows.push_back({WorkbookCell::Text("Patient " + std::to_string(i)),
                                          WorkbookCell::Date(36000 + i), Text("Droit"), WorkbookCell::Number(i)});
    // The Workbook stream is taken out of the encoded compound file, given the row-index records,
    // and wrapped into a file again; the stream is dereferenced without a check.
    Put("workbook", "row_index.xls",
        biff::FileOf(biff::WithRowIndex(*ReadCompoundStream(EncodeWorkbook(indexed), u"Workbook"))));
}

} // namespace

int main(int argc, char** argv)
{
    // Wrong usage exits with status 2, before anything is written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    // Set before QApplication is built, since Qt picks its platform plugin at construction; the
    // offscreen one needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_root = argv[1];
    try {
        // Each generator fills its own subfolders. An exception from any of them skips the rest
        // and makes the program return 1.
        Scenarios();
        Measurements();
        Layers();
        Pictures();
        Images();
        Infs();
        Workbooks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // Reports g_written, the count of files Put has written.
    std::printf("%d seed files in %s\n", g_written, g_root.string().c_str());
    return 0;
}
