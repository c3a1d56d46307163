// The picture commands in the image view, as a user gives them: the
// selection frame read back from the screen over black and over white, the
// spreading under the cursor, the automatic placement of the current point
// and of a vertex, closing a polygon and a fitted ellipse with C, the
// negative of a layer template, the window capture written as a BMP, and
// the commands in both windows of a document.

#include "measuring/CommandIds.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorMenus.h"
#include "measuring/KalvorView.h"
#include "measuring/MainFrame.h"
#include "measuring/WindowCapture.h"
#include "measuring/view/ImageCommands.h"
#include "model/Helpers.h"
#include "model/Token.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "tests/support/FileDialogAnswers.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ProgramState.h"
#include "tests/support/RunnerProbe.h"
#include "tests/support/ScenarioBuilder.h"
#include "tests/support/SoundRecorder.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <utility>

using namespace kalvor::test;

namespace {

using namespace testscenario;

constexpr QRgb kFrameXor = 0x0064C864; // (100, 200, 100)

void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A picture whose pixel in column `col`, row `row` from the top is
// value(col, row): 0x00BBGGRR at 24 bits, an index at 8 or 1.
void MakePicture(CImage& image, int w, int h, int bits, const std::function<uint32_t(int, int)>& value)
{
    ASSERT_TRUE(image.Create(w, h, bits));
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            image.SetPixel(col, h - 1 - row, value(col, row));
}

uint32_t At(const CImage& image, int col, int row)
{
    return image.GetPixel(col, image.GetHeight() - 1 - row);
}

std::set<std::pair<int, int>> OutlinePixels(QPoint centre, int half)
{
    std::set<std::pair<int, int>> pixels;
    for (const CRect& r : FrameOutline(CPoint{centre.x(), centre.y()}, half))
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                pixels.insert({x, y});
    return pixels;
}

class ImageCommandView : public ::testing::Test {
protected:
    ImageCommandView()
    {
        KalvorApp().SetMainWndHook(&panels);
        KalvorApp().SetGraphicsPrefs(1, true);
        ShowResults(KalvorApp(), true);
        UseScale(doc, stComputed, 100, 1.0);
        doc.m_scenario.m_strName = "Essai";
    }
    ~ImageCommandView() override
    {
        view.reset();
        RunnerProbe(doc.m_runner).DestroyPanels();
        FlushDeletes();
        KalvorApp().SetMainWndHook(nullptr);
        ShowResults(KalvorApp(), true);
    }

    // The picture as the measurement's, working and unprocessed.
    void UsePicture(int w, int h, int bits, const std::function<uint32_t(int, int)>& value)
    {
        CImage picture;
        MakePicture(picture, w, h, bits, value);
        doc.TakeRadiograph(std::move(picture));
    }

    // A view of cw x ch on the screen, painted.
    void Show(int cw, int ch)
    {
        view = std::make_unique<CKalvorView>();
        doc.AddView(view.get());
        view->resize(cw, ch);
        view->OnInitialUpdate();
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->repaint();
    }

    // What the screen shows of the view.
    QImage Screen() const
    {
        return view->screen()->grabWindow(view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The mouse moved over the view to a client point.
    void MoveTo(QPoint client)
    {
        QCursor::setPos(view->mapToGlobal(client));
        QCoreApplication::processEvents();
        view->OnMouseMove(client); // as the move reaches the view
    }

    bool Command(int id) { return view->OnCmdMsg(id, nullptr); }

    CPoint ToClient(CPoint image) const
    {
        EXPECT_TRUE(view->m_view.ImageToClient(image));
        return image;
    }

    void ShiftClickImage(CPoint image)
    {
        const CPoint client = ToClient(image);
        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ShiftModifier, QPoint(client.x, client.y));
    }

    void NextPoint() { QTest::mouseClick(view.get(), Qt::RightButton, Qt::ShiftModifier, QPoint(5, 5)); }

    QWidget panels;
    MessageRecorder messages;
    SoundRecorder sounds;
    CKalvorDoc doc;
    std::unique_ptr<CKalvorView> view;
};

// Every pixel of `after` is that of `before`, except the frame's outline,
// which is before XOR (100, 200, 100).
void ExpectFrame(const QImage& before, const QImage& after, const std::set<std::pair<int, int>>& outline,
                 const char* what)
{
    ASSERT_EQ(before.size(), after.size()) << what;
    int wrong = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const QRgb was = before.pixel(x, y) & 0xFFFFFF;
            const QRgb expected = outline.count({x, y}) ? was ^ kFrameXor : was;
            if ((after.pixel(x, y) & 0xFFFFFF) != expected && wrong++ < 5)
                ADD_FAILURE() << what << ": pixel " << x << "," << y << " is " << std::hex
                              << (after.pixel(x, y) & 0xFFFFFF) << " not " << expected << std::dec;
        }
    }
    EXPECT_EQ(wrong, 0) << what;
}

} // namespace

// ---- The selection frame -----------------------------------------------------------

TEST_F(ImageCommandView, FrameIsDrawnByExclusiveOrAndFollowsTheMouse)
{
    // Black on the left half, white on the right; one client pixel per image
    // pixel.
    UsePicture(400, 300, 24, [](int col, int) { return col < 200 ? 0u : 0x00FFFFFFu; });
    ASSERT_NO_FATAL_FAILURE(Show(400, 300));
    ASSERT_EQ(view->m_view.m_nFitMode, layoutCovers);
    const QImage plain = Screen();

    const QPoint overBlack(100, 150);
    MoveTo(overBlack);
    ASSERT_TRUE(Command(ID_SELECTION_FRAME));
    EXPECT_TRUE(view->m_bFrameShown);
    EXPECT_EQ(view->m_nFrameHalfClient, 20);
    QImage shown = Screen();
    ExpectFrame(plain, shown, OutlinePixels(overBlack, 20), "at the cursor over black");
    EXPECT_EQ(shown.pixel(80, 150) & 0xFFFFFF, qRgb(100, 200, 100) & 0xFFFFFF);

    // The mouse moves over white: the old square goes, the new one is drawn.
    const QPoint overWhite(300, 140);
    MoveTo(overWhite);
    shown = Screen();
    ExpectFrame(plain, shown, OutlinePixels(overWhite, 20), "moved over white");
    EXPECT_EQ(shown.pixel(320, 140) & 0xFFFFFF, qRgb(155, 55, 155) & 0xFFFFFF);

    // A grows it at the cursor, Q shrinks it back.
    ASSERT_TRUE(Command(ID_FRAME_LARGER));
    EXPECT_EQ(view->m_nFrameHalf, 30);
    ExpectFrame(plain, Screen(), OutlinePixels(overWhite, 30), "larger");
    ASSERT_TRUE(Command(ID_FRAME_SMALLER));
    EXPECT_EQ(view->m_nFrameHalf, 20);
    ExpectFrame(plain, Screen(), OutlinePixels(overWhite, 20), "smaller again");

    // A repaint of part of the window keeps the frame whole, whether the
    // part crosses the frame or lies beside it; the frame still moves clean.
    view->repaint(QRect(290, 100, 40, 10));
    view->repaint(QRect(0, 0, 30, 30));
    EXPECT_FALSE(view->m_bNoFrameDrawn);
    ExpectFrame(plain, Screen(), OutlinePixels(overWhite, 20), "part of the window repainted");
    MoveTo(overWhite + QPoint(5, 5));
    ExpectFrame(plain, Screen(), OutlinePixels(overWhite + QPoint(5, 5), 20), "moved after a partial repaint");
    MoveTo(overWhite);

    // A repaint wipes the frame and knows it: the next move draws one frame,
    // it does not erase a frame that is no longer there.
    view->repaint();
    EXPECT_TRUE(view->m_bNoFrameDrawn);
    ExpectFrame(plain, Screen(), {}, "after a repaint");
    MoveTo(overBlack);
    ExpectFrame(plain, Screen(), OutlinePixels(overBlack, 20), "drawn again after the repaint");

    // W again erases it; the mouse then draws nothing, and A and Q do nothing.
    ASSERT_TRUE(Command(ID_SELECTION_FRAME));
    EXPECT_FALSE(view->m_bFrameShown);
    ExpectFrame(plain, Screen(), {}, "frame off");
    MoveTo(overWhite);
    Command(ID_FRAME_LARGER);
    Command(ID_FRAME_SMALLER);
    EXPECT_EQ(view->m_nFrameHalf, 20);
    ExpectFrame(plain, Screen(), {}, "frame off, mouse moved");
}

TEST_F(ImageCommandView, FrameSizeFollowsTheZoom)
{
    UsePicture(400, 300, 24, [](int, int) { return 0u; });
    ASSERT_NO_FATAL_FAILURE(Show(400, 300));
    view->OnLButtonDown(false, false, QPoint(200, 150)); // one step in: x 1.5
    view->repaint();
    MoveTo(QPoint(200, 150));
    Command(ID_SELECTION_FRAME);
    EXPECT_EQ(view->m_nFrameHalfClient, 30);
    for (int i = 0; i < 20; ++i)
        Command(ID_FRAME_LARGER);
    EXPECT_EQ(view->m_nFrameHalf, 200);
    EXPECT_EQ(view->m_nFrameHalfClient, 300);
}

// ---- Grey-level spreading --------------------------------------------------------

TEST_F(ImageCommandView, SpreadingUnderTheCursorChangesOnlyTheWorkingPicture)
{
    const auto value = [](int col, int row) { return uint32_t((col + row) % 2 ? 10 : 20); };
    UsePicture(200, 150, 8, value);
    ASSERT_NO_FATAL_FAILURE(Show(200, 150));
    doc.SetModifiedFlag(false);
    int redraws = 0;
    doc.m_onUpdateViews = [&] { ++redraws; };

    // Without the frame nothing happens.
    MoveTo(QPoint(100, 75));
    Command(ID_PROCESS);
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(At(doc.m_image, 100, 74), At(doc.GetOriginalImage(), 100, 74));

    Command(ID_SELECTION_FRAME);
    CPoint under{100, 75};
    ASSERT_TRUE(view->m_view.ClientToImage(under));
    ASSERT_TRUE(Command(ID_PROCESS));
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(messages.Count(), 0);
    // 10 and 20 become 0 and 128 inside the square, nowhere else.
    for (int row = under.y - 1 - 20; row <= under.y - 1 + 20; ++row)
        for (int col = under.x - 20; col <= under.x + 20; ++col)
            ASSERT_EQ(At(doc.m_image, col, row), value(col, row) == 10 ? 0u : 128u) << col << "," << row;
    EXPECT_EQ(At(doc.m_image, under.x - 21, under.y - 1), value(under.x - 21, under.y - 1));
    EXPECT_EQ(At(doc.m_image, under.x, under.y + 20), value(under.x, under.y + 20));
    EXPECT_EQ(At(doc.GetOriginalImage(), under.x, under.y - 1), value(under.x, under.y - 1));
}

TEST_F(ImageCommandView, SpreadingABlackAndWhitePictureIsRefused)
{
    UsePicture(200, 150, 1, [](int col, int) { return uint32_t(col % 2); });
    ASSERT_NO_FATAL_FAILURE(Show(200, 150));
    MoveTo(QPoint(100, 75));
    Command(ID_SELECTION_FRAME);
    Command(ID_PROCESS);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last(), QStringLiteral("Traitement non disponible"));
    for (int col = 0; col < 200; ++col)
        ASSERT_EQ(At(doc.m_image, col, 74), uint32_t(col % 2));
    // With the cursor outside the window, nothing at all.
    MoveTo(QPoint(500, 75));
    Command(ID_PROCESS);
    EXPECT_EQ(messages.Count(), 1);
}

// ---- Automatic placement -----------------------------------------------------------

namespace {

// Two points and their distance.
void DistanceScenario(CScenario& scenario)
{
    AddPoint(scenario, 1, {0, 0}, false, "A");
    AddPoint(scenario, 2, {0, 0}, false, "B");
    CMeasure* measure = Add(scenario.m_measures, 1, "AB");
    SetTokens(*measure, {Fn(mfDistance), Pt(1), Pt(2)});
}

// A polygon started on point 1, and its area.
void PolygonScenario(CScenario& scenario)
{
    AddPoint(scenario, 1, {0, 0}, false, "S");
    CPolygon* polygon = Add(scenario.m_polygons, 1, "POLY");
    polygon->m_nStartId = 1;
    CMeasure* measure = Add(scenario.m_measures, 1, "AIRE");
    SetTokens(*measure, {Fn(mfSurface), Obj(okPolygon, 1)});
}

// A fitted ellipse started on point 1, and its radius.
void EllipseScenario(CScenario& scenario)
{
    AddPoint(scenario, 1, {0, 0}, false, "E");
    CEllipse* ellipse = Add(scenario.m_ellipses, 1, "ELL");
    ellipse->m_nMode = emFitted;
    ellipse->m_nStartId = 1;
    CMeasure* measure = Add(scenario.m_measures, 1, "RAYON");
    SetTokens(*measure, {Fn(mfRadius), Obj(okEllipse, 1)});
}

// An edge between columns 102 and 103 of a 200 x 150 picture.
uint32_t EdgeAt103(int col, int)
{
    return col >= 103 ? 200u : 20u;
}

} // namespace

TEST_F(ImageCommandView, SpaceMovesTheCurrentPointOntoTheEdge)
{
    UsePicture(200, 150, 8, EdgeAt103);
    DistanceScenario(doc.m_scenario);
    doc.m_runner.StartScenario();
    ASSERT_NO_FATAL_FAILURE(Show(200, 150));
    ShiftClickImage({100, 60});
    const CMyPoint* a = doc.m_runner.CurrentPoint();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->m_pt, (CPoint{100, 60}));
    // What was done to the working picture does not count: the edge is
    // read from the unprocessed one.
    MakePicture(doc.m_image, 200, 150, 8, [](int, int) { return 20u; });
    doc.SetModifiedFlag(false);

    ASSERT_TRUE(Command(ID_AUTO_PLACE));
    EXPECT_EQ(a->m_pt, (CPoint{103, 60}));
    EXPECT_EQ(doc.m_runner.PointPanel().m_nX, 103);
    EXPECT_EQ(doc.m_runner.PointPanel().m_nY, 60);
    EXPECT_TRUE(doc.IsModified());
    // Space again leaves it there.
    Command(ID_AUTO_PLACE);
    EXPECT_EQ(a->m_pt, (CPoint{103, 60}));

    // With B placed too the distance is measured from where A went.
    NextPoint();
    ShiftClickImage({103, 100});
    EXPECT_EQ(doc.m_runner.CurrentMeasure()->m_nState, stateDone);
    EXPECT_NEAR(doc.m_runner.CurrentMeasure()->m_dValue, 40.0 / 100 * 25.4 * 1.015, 0.006);

    // A scenario named "Default" takes no automatic placement, and neither
    // does a point in the margin of the search.
    const CMyPoint* b = doc.m_runner.CurrentPoint();
    ShiftClickImage({100, 100});
    doc.m_scenario.m_strName = "Default";
    Command(ID_AUTO_PLACE);
    EXPECT_EQ(b->m_pt, (CPoint{100, 100}));
    doc.m_scenario.m_strName = "Essai";
    ShiftClickImage({190, 100});
    Command(ID_AUTO_PLACE);
    EXPECT_EQ(b->m_pt, (CPoint{190, 100}));
}

TEST_F(ImageCommandView, SpaceDuringShapeEntryMovesTheVertex)
{
    UsePicture(200, 150, 8, EdgeAt103);
    PolygonScenario(doc.m_scenario);
    doc.m_runner.StartScenario();
    ASSERT_NO_FATAL_FAILURE(Show(200, 150));
    ShiftClickImage({60, 60});
    const CMyPoint* start = doc.m_runner.CurrentPoint();
    NextPoint(); // a vertex is started, not clicked yet: Space has nothing to move
    ASSERT_TRUE(doc.m_runner.IsVertexStarted());
    Command(ID_AUTO_PLACE);
    EXPECT_EQ(start->m_pt, (CPoint{60, 60}));
    ShiftClickImage({100, 40});
    ASSERT_NE(doc.m_runner.CurrentVertex(), nullptr);
    Command(ID_AUTO_PLACE);
    EXPECT_EQ(doc.m_runner.CurrentVertex()->m_pt, (CPoint{103, 40}));
    EXPECT_EQ(start->m_pt, (CPoint{60, 60}));
}

// ---- Closing shapes ----------------------------------------------------------------

TEST_F(ImageCommandView, CClosesAPolygonAndGivesItsArea)
{
    UsePicture(300, 200, 8, [](int, int) { return 50u; });
    PolygonScenario(doc.m_scenario);
    doc.m_runner.StartScenario();
    ASSERT_NO_FATAL_FAILURE(Show(300, 200));
    const CMeasure* area = doc.m_runner.CurrentMeasure();

    // C before any vertex: nothing.
    Command(ID_CLOSE_SHAPE);
    EXPECT_EQ(messages.Count(), 0);

    ShiftClickImage({50, 50});
    NextPoint();
    ShiftClickImage({150, 50});
    // Too few points: the message, and the entry goes on.
    ASSERT_TRUE(Command(ID_CLOSE_SHAPE));
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last(), QString::fromUtf8("Il faut au moins 3 points pour définir un polygone."));
    EXPECT_TRUE(doc.m_runner.IsVertexStarted());
    EXPECT_NE(area->m_nState, stateDone);

    NextPoint();
    ShiftClickImage({150, 150});
    NextPoint();
    ShiftClickImage({50, 150});
    NextPoint(); // an unclicked last vertex is dropped on closing
    doc.SetModifiedFlag(false);
    Command(ID_CLOSE_SHAPE);
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_FALSE(doc.m_runner.IsVertexStarted());
    EXPECT_EQ(area->m_nState, stateDone);
    EXPECT_TRUE(doc.IsModified());
    // About 100 x 100 pixels of 0.2578 mm.
    const double mmPerPixel = 25.4 / 100 * 1.015;
    EXPECT_NEAR(area->m_dValue, 100.0 * 100.0 * mmPerPixel * mmPerPixel, 0.03 * 100.0 * 100.0 * mmPerPixel * mmPerPixel);
    EXPECT_EQ(doc.m_runner.MeasurePanel().m_dResult, area->m_dValue);
}

TEST_F(ImageCommandView, CFitsTheEllipseAndGivesItsRadius)
{
    UsePicture(300, 200, 8, [](int, int) { return 50u; });
    EllipseScenario(doc.m_scenario);
    doc.m_runner.StartScenario();
    ASSERT_NO_FATAL_FAILURE(Show(300, 200));
    const CMeasure* radius = doc.m_runner.CurrentMeasure();
    // Five points on the circle of radius 40 around (150, 100).
    ShiftClickImage({190, 100});
    for (CPoint p : {CPoint{150, 140}, CPoint{110, 100}, CPoint{150, 60}}) {
        NextPoint();
        ShiftClickImage(p);
    }
    Command(ID_CLOSE_SHAPE);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Last(), QString::fromUtf8("Il faut au moins 5 points pour définir une ellipse."));
    NextPoint();
    ShiftClickImage({178, 128});
    Command(ID_CLOSE_SHAPE);
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_FALSE(doc.m_runner.IsVertexStarted());
    EXPECT_EQ(radius->m_nState, stateDone);
    EXPECT_NEAR(radius->m_dValue, 40.0 / 100 * 25.4 * 1.015, 0.27); // within a pixel
}

// ---- Negative ----------------------------------------------------------------------

TEST_F(ImageCommandView, NInvertsOnlyALayerTemplatesPicture)
{
    UsePicture(100, 80, 8, [](int col, int) { return uint32_t(col); });
    ASSERT_NO_FATAL_FAILURE(Show(100, 80));
    int redraws = 0;
    doc.m_onUpdateViews = [&] { ++redraws; };
    ASSERT_TRUE(Command(ID_NEGATIVE));
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(At(doc.m_image, 10, 5), 10u);

    CKalvorApp settings;
    doc.AcceptLayerProperties(CKalvorDoc::LayerProperties{}, settings); // dialog 182 accepted
    Command(ID_NEGATIVE);
    EXPECT_EQ(redraws, 1);
    // The grey ramp's colours are inverted, the indexes stay.
    EXPECT_EQ(doc.m_image.GetPaletteColor(10), doc.GetOriginalImage().GetPaletteColor(255 - 10));
    EXPECT_EQ(doc.GetOriginalImage().GetPaletteColor(10), 0x000A0A0Au);
}

// ---- Window capture -----------------------------------------------------------------

TEST(CaptureBitmap, PackedBitmapsOfEachDepth)
{
    QImage colours(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            colours.setPixel(x, y, qRgb(x * 50, y * 100, 7));
    const std::optional<std::vector<uint8_t>> dib = BitmapToDib(colours);
    ASSERT_TRUE(dib);
    // 5 pixels of 3 bytes padded to 16 bytes a row, no colour table.
    ASSERT_EQ(dib->size(), size_t(40 + 16 * 3));
    CImage image;
    ASSERT_TRUE(image.Attach(*dib));
    EXPECT_EQ(image.GetBitCount(), 24);
    EXPECT_EQ(At(image, 4, 0), 200u | 0u << 8 | 7u << 16);
    EXPECT_EQ(At(image, 1, 2), 50u | 200u << 8 | 7u << 16);

    // A palette screen's bitmap: the colour table and indexes of its depth.
    QImage indexed(9, 2, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    indexed.fill(0);
    indexed.setPixel(8, 0, 1);
    const std::optional<std::vector<uint8_t>> mono = BitmapToDib(indexed.convertToFormat(QImage::Format_Mono),
                                                                 PaletteForDepth(1));
    ASSERT_TRUE(mono);
    ASSERT_EQ(mono->size(), size_t(40 + 8 + 4 * 2));
    ASSERT_TRUE(image.Attach(*mono));
    EXPECT_EQ(image.GetBitCount(), 1);
    EXPECT_EQ(At(image, 8, 0), 1u);
    EXPECT_EQ(At(image, 7, 0), 0u);
    EXPECT_EQ(At(image, 8, 1), 0u);

    const std::optional<std::vector<uint8_t>> eight = BitmapToDib(indexed, PaletteForDepth(8));
    ASSERT_TRUE(eight);
    ASSERT_TRUE(image.Attach(*eight));
    EXPECT_EQ(image.GetBitCount(), 8);
    EXPECT_EQ(image.GetPaletteColor(int(At(image, 8, 0))), 0x00FFFFFFu);
    EXPECT_EQ(image.GetPaletteColor(int(At(image, 0, 0))), 0u);

    EXPECT_FALSE(BitmapToDib(QImage()));
    EXPECT_FALSE(CaptureWindowClient(nullptr));
    EXPECT_EQ(PaletteForDepth(4)->size(), size_t(16));
    EXPECT_EQ(PaletteForDepth(8)->size(), size_t(256));
    EXPECT_FALSE(PaletteForDepth(24));
}

TEST_F(ImageCommandView, F4WritesTheWindowAsABmp)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    UsePicture(200, 150, 24, [](int col, int row) { return uint32_t(col) | uint32_t(row) << 8 | 7u << 16; });
    DistanceScenario(doc.m_scenario);
    doc.m_runner.StartScenario();
    ASSERT_NO_FATAL_FAILURE(Show(160, 120));
    const QImage shown = Screen();

    const QString path = folder.filePath(QStringLiteral("vue"));
    {
        FileDialogAnswers answers({path});
        ASSERT_TRUE(Command(ID_CAPTURE_WINDOW));
        ASSERT_EQ(answers.Requests().size(), size_t(1));
        const FileDialogRequest& asked = answers.Requests().front();
        EXPECT_FALSE(asked.open);
        EXPECT_EQ(asked.title, QString::fromUtf8("Enregistrement de la capture de fenêtre :"));
        ASSERT_EQ(asked.filters.size(), size_t(1));
        EXPECT_EQ(asked.filters[0].name, QStringLiteral("Images (BMP)"));
        EXPECT_EQ(asked.filters[0].patterns, QStringList{QStringLiteral("*.bmp")});
        EXPECT_EQ(asked.defaultExt, QStringLiteral("bmp"));
        EXPECT_EQ(asked.proposedName, QStringLiteral("AB 0.00 "));
        EXPECT_TRUE(asked.flags & OFN_OVERWRITEPROMPT);
        EXPECT_TRUE(asked.flags & OFN_HIDEREADONLY);
        EXPECT_EQ(QDir(asked.initialFolder), QDir(QString::fromStdString(WorkingFolderPath(""))));
    }
    EXPECT_EQ(messages.Count(), 0);
    CImage written;
    ASSERT_TRUE(written.Load((path + QStringLiteral(".bmp")).toStdString()));
    ASSERT_EQ(written.GetWidth(), 160);
    ASSERT_EQ(written.GetHeight(), 120);
    EXPECT_EQ(written.GetBitCount(), 24);
    for (QPoint p : {QPoint(0, 0), QPoint(80, 60), QPoint(159, 119)}) {
        const QRgb screen = shown.pixel(p);
        EXPECT_EQ(At(written, p.x(), p.y()), uint32_t(qRed(screen)) | uint32_t(qGreen(screen)) << 8 |
                                                 uint32_t(qBlue(screen)) << 16)
            << p.x() << "," << p.y();
    }

    // The proposed name accepted as it stands: its value's decimals and final
    // blank are no extension, so ".bmp" follows and the BMP filter lists it.
    const FileDialogHook previous = CurrentFileDialogHook();
    SetFileDialogHook([&](const FileDialogRequest& req) { return std::optional(folder.filePath(req.proposedName)); });
    Command(ID_CAPTURE_WINDOW);
    SetFileDialogHook(previous);
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.bmp")}, QDir::Files),
              (QStringList{QStringLiteral("AB 0.00 .bmp"), QStringLiteral("vue.bmp")}));

    // Blind measurements: the name alone. Cancel writes nothing.
    ShowResults(KalvorApp(), false);
    {
        FileDialogAnswers answers({std::nullopt});
        Command(ID_CAPTURE_WINDOW);
        ASSERT_EQ(answers.Requests().size(), size_t(1));
        EXPECT_EQ(answers.Requests().front().proposedName, QStringLiteral("AB"));
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);

    // A file that cannot be written is reported.
    {
        FileDialogAnswers answers({folder.filePath(QStringLiteral("absent/vue.bmp"))});
        Command(ID_CAPTURE_WINDOW);
    }
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.Last().startsWith(QString::fromUtf8("La capture de fenêtre n'a pas pu être enregistrée")));
}

// ---- Both windows of a document --------------------------------------------------------

namespace {

class MeasurementDoc : public CKalvorDoc {
public:
    bool OnNewDocument() override
    {
        CImage picture;
        MakePicture(picture, 300, 200, 8, [](int col, int) { return uint32_t(col % 200); });
        TakeRadiograph(std::move(picture));
        m_scenario.m_strName = "Essai";
        PolygonScenario(m_scenario);
        m_runner.StartScenario();
        return true;
    }
    bool SaveModified() override { return true; }
};

class ImageCommandWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto t = std::make_unique<CMultiDocTemplate>(
            "\nMesures\nMesures\nFichier Mesures (*.kvr)\n.kvr\nKalvor.Document\nKalvor Mesures",
            [] { return new MeasurementDoc; }, [] { return new CKalvorView; });
        t->m_menu = KalvorMenu129();
        m_mgr.AddDocTemplate(std::move(t));
        m_frame = new CMainFrame;
        ASSERT_TRUE(m_frame->LoadFrame());
        m_frame->resize(1000, 700);
        m_frame->SetDocManager(&m_mgr);
        m_mgr.SetMainFrame(m_frame);
        KalvorApp().SetMainWndHook(m_frame);
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));
    }
    void TearDown() override
    {
        m_mgr.CloseAllDocuments();
        KalvorApp().SetMainWndHook(nullptr);
        delete m_frame;
        FlushDeletes();
    }

    MessageRecorder messages;
    SoundRecorder sounds;
    CDocManager m_mgr;
    CMainFrame* m_frame = nullptr;
};

} // namespace

TEST_F(ImageCommandWindows, CommandsWorkInEitherWindowWithTheirOwnFrame)
{
    CDocument* doc = m_mgr.OnFileNew();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(m_frame->OnCommand(ID_WINDOW_NEW));
    ASSERT_EQ(doc->GetViews().size(), size_t(2));
    auto* first = static_cast<CKalvorView*>(doc->GetViews()[0]);
    auto* second = static_cast<CKalvorView*>(doc->GetViews()[1]);

    for (CKalvorView* view : {first, second}) {
        m_frame->GetMDIClient()->setActiveSubWindow(static_cast<CMDIChildWnd*>(view->GetHost()));
        ASSERT_EQ(m_frame->GetActiveView(), view);
        for (int id : {ID_SELECTION_FRAME, ID_FRAME_LARGER, ID_FRAME_SMALLER, ID_PROCESS, ID_AUTO_PLACE,
                       ID_CLOSE_SHAPE, ID_NEGATIVE, ID_CAPTURE_WINDOW}) {
            CCmdUI ui;
            EXPECT_TRUE(m_frame->UpdateCommand(id, ui)) << id;
            EXPECT_TRUE(ui.m_bEnabled) << id;
        }
    }

    // W in the second window: its frame only, and the check mark.
    QCursor::setPos(second->mapToGlobal(QPoint(50, 50)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_frame->OnCommand(ID_SELECTION_FRAME));
    EXPECT_TRUE(second->m_bFrameShown);
    EXPECT_FALSE(first->m_bFrameShown);
    EXPECT_TRUE(m_frame->IsMenuItemChecked(ID_SELECTION_FRAME));
    EXPECT_TRUE(m_frame->OnCommand(ID_FRAME_LARGER));
    EXPECT_EQ(second->m_nFrameHalf, 30);
    EXPECT_EQ(first->m_nFrameHalf, 20);

    // C in the first window closes the polygon entered there.
    m_frame->GetMDIClient()->setActiveSubWindow(static_cast<CMDIChildWnd*>(first->GetHost()));
    auto* measurement = static_cast<CKalvorDoc*>(doc);
    first->repaint();
    for (CPoint p : {CPoint{40, 40}, CPoint{120, 40}, CPoint{120, 120}}) {
        if (!(p == CPoint{40, 40}))
            first->OnRButtonDown(true, false, QPoint(5, 5));
        CPoint client = p;
        ASSERT_TRUE(first->m_view.ImageToClient(client));
        first->OnLButtonDown(true, false, QPoint(client.x, client.y));
    }
    EXPECT_TRUE(measurement->m_runner.IsVertexStarted());
    EXPECT_TRUE(m_frame->OnCommand(ID_CLOSE_SHAPE));
    EXPECT_FALSE(measurement->m_runner.IsVertexStarted());
    EXPECT_EQ(measurement->m_runner.CurrentMeasure()->m_nState, stateDone);

    // W in the first window, then off again: the check mark follows.
    m_frame->OnCommand(ID_SELECTION_FRAME);
    EXPECT_TRUE(first->m_bFrameShown);
    m_frame->OnCommand(ID_SELECTION_FRAME);
    EXPECT_FALSE(first->m_bFrameShown);
    EXPECT_FALSE(m_frame->IsMenuItemChecked(ID_SELECTION_FRAME));
    EXPECT_TRUE(second->m_bFrameShown);
}
