// Preparing a layer template: the scenario the preparation plays, and the
// .lay file its save writes, byte for byte, read back and overlaid by the
// runner; the refusals leave the file there as it was.

#include "measuring/core/LayerPreparation.h"

#include "engine/ScenarioRunner.h"
#include "model/Helpers.h"
#include "platform/archive/SafeFile.h"
#include "tests/support/Bytes.h"
#include "tests/support/HostedRunner.h"
#include "tests/support/ScenarioBuilder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace testbytes;
namespace fs = std::filesystem;

namespace {

// The description every P point receives. PointRecord writes it, and the scenario test expects it
// on P1..Pn.
const std::string kDescription = "Point significatif du calque.";

// A 10 x 3 black-and-white picture, rows bottom-up padded to 4 bytes.
Bytes SmallBitmap(uint32_t colour0 = 0x000000, uint32_t colour1 = 0xFFFFFF)
{
    return Concat({Dword(40),
                   Int(10),
                   Int(3),
                   Word(1),
                   Word(1),
                   Dword(0),
                   Dword(12),
                   Int(2954),
                   Int(2954),
                   Dword(2),
                   Dword(0),
                   Dword(colour0),
                   Dword(colour1),
                   {0x80, 0x40, 0, 0},
                   {0x3F, 0x00, 0, 0},
                   {0x00, 0x80, 0, 0}});
}

// Fields in file order: the id, an int 1, the name, the description and the position.
Bytes PointRecord(int32_t id, const std::string& name, int32_t x, int32_t y)
{
    return Concat({Int(id), Int(1), Str(name), Str(kDescription), Int(x), Int(y)});
}

// Tige, size 12, three points, 8.5 pixels a millimetre: the scale points
// 170 pixels apart for the 20 mm of the preparation's scale.
Bytes TigeFile(int32_t p2x = 7, int32_t p2y = 9)
{
    const Bytes bitmap = SmallBitmap();
    return Concat({{0x00, 0x00, 0x00, 0x00, 0x04, 0x54, 0x69, 0x67, 0x65, 0x02, 0x31, 0x32, 0x03, 0x00,
                    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0x40, 0x03, 0x00, 0xFF, 0xFF,
                    0x01, 0x00, 0x08, 0x00, 0x43, 0x4D, 0x79, 0x50, 0x6F, 0x69, 0x6E, 0x74},
                   PointRecord(1, "P1", 40, 50),
                   ClassTag(1),
                   PointRecord(2, "P2", p2x, p2y),
                   ClassTag(1),
                   PointRecord(3, "P3", 100, 2),
                   Dword(uint32_t(bitmap.size()) | 0x80000000u),
                   {0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01},
                   bitmap});
}

// Each test gets its own temporary folder, named after the process id and the test, so concurrent
// runs do not share files.
class LayerPreparation : public ::testing::Test {
public:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("layer_preparation_" + std::to_string(::getpid()) + "_" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_folder);
        m_path = (m_folder / "Tige_12_3Pts.lay").string();
        Reset();
    }
    void TearDown() override
    {
        // Clears the write-fault hook even when a test stopped early, so no later test inherits a
        // failing writer.
        SetWriteFaultHook(nullptr);
        fs::remove_all(m_folder);
    }

    // A preparation of Tige, size 12, three points, on the small picture,
    // with its points placed as the user places them.
    void Reset()
    {
        // Fresh objects on every call, so each case in a loop starts from an unsaved layer and a
        // fully placed scenario.
        m_layer = std::make_unique<CLayer>();
        m_scenario = std::make_unique<CScenario>();
        m_image = std::make_unique<CImage>();
        m_layer->m_strName = "Tige";
        m_layer->m_strSize = "12";
        m_layer->m_nPoints = 3;
        // Creates E1, E2 and P1..P3 at positions 0..4 of m_points, the positions Place uses below.
        BuildLayerScenario(*m_scenario, *m_layer);
        ASSERT_TRUE(m_image->Attach(SmallBitmap()));
        // E1 and E2 lie on one row, 170 pixels apart.
        Place(0, {10, 20});
        Place(1, {180, 20});
        Place(2, {40, 50});
        Place(3, {7, 9});
        Place(4, {100, 2});
    }

    // position is an index into m_points: 0 and 1 are the scale points, 2 onwards P1, P2….
    void Place(size_t position, CPoint at)
    {
        m_scenario->m_points[position]->m_pt = at;
        m_scenario->m_points[position]->m_nState = stateDone;
    }

    // No question callback is given. The byte-for-byte test saves twice to one path and the second
    // save succeeds, so an existing file is then replaced without asking.
    LayerSaveResult Save(const std::string& path) { return SaveLayer(*m_layer, *m_scenario, *m_image, path); }
    LayerSaveResult Save() { return Save(m_path); }

    Bytes Contents() const
    {
        std::ifstream in(m_path, std::ios::binary);
        // Reads the whole file. A missing file yields no bytes.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_folder;
    std::string m_path;
    std::unique_ptr<CLayer> m_layer;
    std::unique_ptr<CScenario> m_scenario;
    std::unique_ptr<CImage> m_image;
};

// The scenario, element by element: the points E1, E2, P1 .. Pn, the measure
// naming P1 .. Pn and then the constant 0, and the 20 mm two-point scale.
TEST(LayerScenario, IsBuiltAsThePreparationPlaysIt)
{
    // Both a single point and several points, so the P loop and the token count are checked at
    // more than one size.
    for (int n : {1, 3}) {
        SCOPED_TRACE(n);
        CLayer layer;
        layer.m_strName = "Cotyle";
        layer.m_strSize = "54";
        layer.m_nPoints = n;
        CScenario scenario;
        BuildLayerScenario(scenario, layer);
        EXPECT_EQ(scenario.m_strName, "Calque");
        EXPECT_EQ(scenario.m_strText, "Cotyle");

        struct Point {
            int32_t id;
            std::string name, text;
        };
        // The literals are split after "\xE9" because the following 'c' is a hex digit and would
        // otherwise join the escape.
        std::vector<Point> expected = {{1, "E1",
                                        "Premier point de l'\xE9"
                                        "chelle."},
                                       {2, "E2",
                                        "Deuxi\xE8me point de l'\xE9"
                                        "chelle."}};
        for (int i = 1; i <= n; ++i)
            expected.push_back({i + 2, "P" + std::to_string(i), kDescription});
        ASSERT_EQ(scenario.m_points.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const CMyPoint& p = *scenario.m_points[i];
            EXPECT_EQ(p.m_nId, expected[i].id);
            EXPECT_EQ(p.m_strName, expected[i].name);
            EXPECT_EQ(p.m_strText, expected[i].text);
            EXPECT_EQ(p.m_nState, stateNone);
            EXPECT_EQ(p.m_pt, CPoint{});
        }

        ASSERT_EQ(scenario.m_measures.size(), 1u);
        const CMeasure& measure = *scenario.m_measures.front();
        EXPECT_EQ(measure.m_nId, 1);
        EXPECT_EQ(measure.m_strName, "Taille 54");
        EXPECT_EQ(measure.m_strText,
                  "Pr\xE9partion d'un calque avec " + std::to_string(n) + " point(s) significatif(s)");
        // One point token per P, then the trailing constant.
        ASSERT_EQ(measure.m_tokens.size(), size_t(n) + 1);
        for (int i = 0; i < n; ++i) {
            const CToken& t = *measure.m_tokens[size_t(i)];
            EXPECT_EQ(t.m_nClass, tcObject);
            EXPECT_EQ(t.m_nKind, okPoint);
            // Ids 3.. are P1..Pn, since E1 and E2 take 1 and 2.
            EXPECT_EQ(t.m_nObjectId, i + 3);
            EXPECT_EQ(t.m_nFunction, 0);
        }
        const CToken& last = *measure.m_tokens.back();
        EXPECT_EQ(last.m_nClass, tcConstant);
        EXPECT_EQ(last.m_dConstant, 0.0);

        const CScale& scale = scenario.m_scale;
        EXPECT_EQ(scale.m_nDefined, 1);
        EXPECT_EQ(scale.m_nMode, smTwoPoints);
        EXPECT_EQ(scale.m_nId1, 1);
        EXPECT_EQ(scale.m_nId2, 2);
        EXPECT_EQ(scale.m_nId3, 0);
        EXPECT_EQ(scale.m_dValue, 20.0);
        // Nothing else.
        EXPECT_TRUE(scenario.m_axes2.empty() && scenario.m_axes4.empty() && scenario.m_arrows.empty() &&
                    scenario.m_perpends.empty() && scenario.m_parallels.empty() && scenario.m_middles.empty() &&
                    scenario.m_intersecs.empty() && scenario.m_curves.empty() && scenario.m_ellipses.empty() &&
                    scenario.m_polygons.empty() && scenario.m_layerLists.empty());
    }
}

TEST_F(LayerPreparation, WritesTheFileByteForByteAndTwiceTheSame)
{
    // A second save over the first file must give the same bytes. The save also fills the layer:
    // 8.5 pixels a millimetre and one entry per P point.
    ASSERT_EQ(Save(), LayerSaveResult::saved);
    EXPECT_EQ(Contents(), TigeFile());
    ASSERT_EQ(Save(), LayerSaveResult::saved);
    EXPECT_EQ(Contents(), TigeFile());
    EXPECT_EQ(m_layer->m_dPixelsPerMm, 8.5);
    EXPECT_EQ(m_layer->m_points.size(), 3u);
    EXPECT_EQ(m_image->GetTransparentColor(), 0x80000000u);

    // P2 moved: the next save writes its new position.
    Place(3, {8, 1});
    ASSERT_EQ(Save(), LayerSaveResult::saved);
    EXPECT_EQ(Contents(), TigeFile(8, 1));
}

// Contrast, brightness and the negative change the two colours of the
// picture; the layer keeps pure black (transparent) and pure white.
TEST_F(LayerPreparation, ThePictureIsPureBlackAndWhite)
{
    struct Case {
        const char* what;
        uint32_t colour0, colour1;
        uint32_t saved0, saved1;
    };
    // Each case gives the saved colours for one pair of grey levels. Two equal dark greys both
    // come out black.
    const Case cases[] = {
        {"contrast lowered", 0x404040, 0xC0C0C0, 0x000000, 0xFFFFFF},
        {"brightness raised", 0x909090, 0xFFFFFF, 0x000000, 0xFFFFFF},
        {"negative", 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000},
        {"both grey alike, dark", 0x505050, 0x505050, 0x000000, 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_image->Attach(SmallBitmap(c.colour0, c.colour1)));
        ASSERT_EQ(Save(), LayerSaveResult::saved);
        // A null result means the file could not be read, and the assertion ends this case.
        std::unique_ptr<CLayer> read = CLayer::ReadFromFile(m_path);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->m_picture.GetPaletteColor(0), c.saved0);
        EXPECT_EQ(read->m_picture.GetPaletteColor(1), c.saved1);
        // The transparent index follows the black entry: index 0 unless entry 0 came out white.
        EXPECT_EQ(read->m_picture.GetTransparentIndex(), c.saved0 == 0 ? 0 : 1);
    }
}

// Each refusal leaves the file that was there, the layer and the image as
// they were.
TEST_F(LayerPreparation, RefusedSavesLeaveTheOldFile)
{
    const Bytes old = {'o', 'l', 'd'};
    struct Case {
        const char* what;
        void (*spoil)(LayerPreparation&);
        LayerSaveResult result;
    };
    // Placing E2 on E1's pixel gives a zero distance, so no scale can be derived. pop_back removes
    // P3 from the scenario while the layer still asks for three points. The write-fault hook
    // rejects every write.
    const Case cases[] = {
        {"E1 not placed", [](LayerPreparation& t) { t.m_scenario->m_points[0]->m_nState = stateNone; },
         LayerSaveResult::scaleNotPlaced},
        {"E2 not placed", [](LayerPreparation& t) { t.m_scenario->m_points[1]->m_nState = stateNone; },
         LayerSaveResult::scaleNotPlaced},
        {"E1 and E2 on one pixel",
         [](LayerPreparation& t) {
             t.Place(1, {10, 20});
         },
         LayerSaveResult::scaleNotPlaced},
        {"reference length 0", [](LayerPreparation& t) { t.m_scenario->m_scale.m_dValue = 0.0; },
         LayerSaveResult::scaleNotPlaced},
        {"P1 not placed", [](LayerPreparation& t) { t.m_scenario->m_points[2]->m_nState = stateNone; },
         LayerSaveResult::pointNotPlaced},
        {"P3 not placed", [](LayerPreparation& t) { t.m_scenario->m_points[4]->m_nState = stateNone; },
         LayerSaveResult::pointNotPlaced},
        {"fewer points than the layer has", [](LayerPreparation& t) { t.m_scenario->m_points.pop_back(); },
         LayerSaveResult::pointNotPlaced},
        {"a write fault", [](LayerPreparation&) { SetWriteFaultHook([](size_t) { return false; }); },
         LayerSaveResult::createError},
        {"no picture", [](LayerPreparation& t) { t.m_image->Free(); }, LayerSaveResult::createError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores a fully placed preparation, undoing the previous case's spoiling.
        Reset();
        {
            // Written inside its own block so the stream is closed before Save opens the path.
            std::ofstream out(m_path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(old.data()), std::streamsize(old.size()));
        }
        c.spoil(*this);
        EXPECT_EQ(Save(), c.result);
        // Cleared right after the save so reading the file back, and the next case, are not
        // affected.
        SetWriteFaultHook(nullptr);
        EXPECT_EQ(Contents(), old);
        // A fresh layer's values. A refused save must leave the scale, the points and the picture
        // unset.
        EXPECT_EQ(m_layer->m_dPixelsPerMm, 0.0);
        EXPECT_TRUE(m_layer->m_points.empty());
        EXPECT_TRUE(m_layer->m_picture.IsEmpty());
        EXPECT_FALSE(m_image->IsTransparent());
        // The old file must be the only entry, so a refused save may leave no temporary file
        // behind.
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_folder))
            ++files;
        EXPECT_EQ(files, 1u) << "nothing left beside the file";
    }
}

// The question comes only when a file stands at the path and the points
// allow a save; No keeps the file and the layer. A file the user may not
// write is refused with its cause.
TEST_F(LayerPreparation, AFileThereIsReplacedOnlyWhenTheUserAgrees)
{
    const Bytes old = {'o', 'l', 'd'};
    struct Case {
        const char* what;
        bool fileThere;
        fs::perms mode;
        bool answer;
        void (*spoil)(LayerPreparation&);
        int asked;
        LayerSaveResult result;
    };
    // readOnly lacks owner_write, so replacing the file is denied to its owner.
    const fs::perms writable = fs::perms::owner_read | fs::perms::owner_write;
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read;
    const Case cases[] = {
        {"no file", false, writable, false, nullptr, 0, LayerSaveResult::saved},
        {"a file, No", true, writable, false, nullptr, 1, LayerSaveResult::notReplaced},
        {"a file, Yes", true, writable, true, nullptr, 1, LayerSaveResult::saved},
        {"a file, a point missing", true, writable, true,
         [](LayerPreparation& t) { t.m_scenario->m_points[3]->m_nState = stateNone; }, 0,
         LayerSaveResult::pointNotPlaced},
        {"a read-only file, Yes", true, readOnly, true, nullptr, 1, LayerSaveResult::createError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // Removed first so the "no file" case really finds nothing at the path.
        fs::remove(m_path);
        if (c.fileThere) {
            std::ofstream out(m_path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(old.data()), std::streamsize(old.size()));
            out.close();
            // Set after writing, since the write itself needs permission.
            fs::permissions(m_path, c.mode);
        }
        if (c.spoil)
            c.spoil(*this);
        int asked = 0;
        std::optional<CArchiveException> error;
        EXPECT_EQ(SaveLayer(
                      *m_layer, *m_scenario, *m_image, m_path,
                      [&] {
                          ++asked;
                          return c.answer;
                      },
                      &error),
                  c.result);
        // A missing point is refused before the question is asked, so that case expects 0 calls.
        EXPECT_EQ(asked, c.asked);
        const bool saved = c.result == LayerSaveResult::saved;
        EXPECT_EQ(m_layer->m_points.size(), saved ? 3u : 0u);
        if (c.fileThere) {
            // The old bytes remain exactly when nothing was saved.
            EXPECT_EQ(Contents() == old, !saved);
            // Even a replaced file keeps the mode it had.
            EXPECT_EQ(fs::status(m_path).permissions(), c.mode);
        }
        // The error is filled only for createError, and for the read-only file it reports access
        // denied.
        ASSERT_EQ(error.has_value(), c.result == LayerSaveResult::createError);
        if (error) {
            EXPECT_EQ(error->m_cause, CArchiveException::fileError);
            EXPECT_EQ(error->m_fileCause, CFileException::accessDenied);
        }
        // Gives the owner write permission back, whatever the case set, so no read-only file
        // outlives the case.
        fs::permissions(m_path, fs::perms::owner_write, fs::perm_options::add);
    }
}

TEST_F(LayerPreparation, AFileNameThatLeadsOutOfItsFolderIsRefused)
{
    // The empty name plus "/" makes the folder itself the path, ".." its parent, and "a\\b.lay"
    // holds a backslash. Each name is copied into a std::string.
    for (const std::string name : {"", "..", "a\\b.lay"})
        EXPECT_EQ(Save((m_folder / name).string() + (name.empty() ? "/" : "")), LayerSaveResult::createError) << name;
}

// The saved layer read back and laid by the runner on an anchor: its points
// land where the scale of the radiograph puts them.
TEST_F(LayerPreparation, TheSavedLayerIsReadBackAndOverlaidAtItsScale)
{
    // Saved in the program's layer folder, where the group below names the file.
    const fs::path calques = fs::path(ProgramFolder()) / kFolderCalques;
    fs::create_directories(calques);
    const std::string name = "preparation_" + std::to_string(::getpid()) + ".lay";
    ASSERT_EQ(Save((calques / name).string()), LayerSaveResult::saved);

    std::unique_ptr<CLayer> read = CLayer::ReadFromFile((calques / name).string());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_strName, "Tige");
    EXPECT_EQ(read->m_nPoints, 3);
    EXPECT_EQ(read->m_dPixelsPerMm, 8.5);
    ASSERT_EQ(read->m_points.size(), 3u);
    EXPECT_EQ(read->m_points[1]->m_pt, (CPoint{7, 9}));
    EXPECT_EQ(read->m_picture.GetTransparentColor(), 0x80000000u);

    // A radiograph of 11811 pixels a metre (11.811 a millimetre); the anchor
    // at (500, 400). P2 is (-33, -41) template pixels from P1: -3.882 and
    // -4.824 mm, -45.85 and -56.97 pixels.
    HostedRunner hosted;
    CScenario& scenario = hosted.host.m_scenario;
    // Point A (id 1) is the group's anchor, so placing A lays the layer.
    testscenario::AddPoint(scenario, 1, CPoint{}, false, "A");
    auto* group = testscenario::Add(scenario.m_layerLists, 1, "G");
    group->m_nAnchorId = 1;
    group->m_nFiles = 1;
    group->m_files = {name};
    group->m_nPoints = 3;
    auto* measure = testscenario::Add(scenario.m_measures, 1, "M");
    // The three layer-point ids differ only by the multiple of 256: 1, 2 and 3 times 256, plus 1.
    // The two distances start at the same point and end at different points.
    testscenario::SetTokens(*measure, {testscenario::Fn(mfDistance), testscenario::Obj(okLayerPoint, 257),
                                       testscenario::Obj(okLayerPoint, 2 * 256 + 1), testscenario::Op(opPlus),
                                       testscenario::Fn(mfDistance), testscenario::Obj(okLayerPoint, 257),
                                       testscenario::Obj(okLayerPoint, 3 * 256 + 1)});
    // With a predefined scale of 11811 pixels a metre, the radiograph gives 11.811 pixels a
    // millimetre.
    hosted.host.m_nScaleType = stPredefined;
    hosted.host.m_nXPelsPerMeter = 11811;
    hosted.runner.StartScenario();
    ASSERT_TRUE(hosted.runner.PlaceCurrentPoint(CPoint{500, 400}));
    const std::vector<CPoint>& marked = hosted.probe.m_construction.MarkedPoints();
    ASSERT_EQ(marked.size(), 2u);
    // 500 - 45.85 = 454.15 and 400 - 56.97 = 343.03 land on the whole pixel (454, 343).
    EXPECT_EQ(marked[0], (CPoint{454, 343}));
    // P3 is (60, -48): 7.059 and -5.647 mm, 83.37 and -66.70 pixels.
    EXPECT_EQ(marked[1], (CPoint{583, 333}));
    fs::remove(calques / name);
    std::error_code ec;
    // The error_code form ignores a failure, such as the folder still holding other files.
    fs::remove(calques, ec);
    fs::current_path(ProgramFolder());
}

} // namespace
