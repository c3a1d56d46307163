// The image view as a widget: what it paints over a small synthetic
// radiograph (crosses, segments, the current point, the hatched margins, the
// image itself at the scales of the mappings), what the mouse does, that the
// view never moves by itself, and the second window.

#include "measuring/CommandIds.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "measuring/MainFrame.h"
#include "model/Token.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/DocTemplate.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ProgramState.h"
#include "tests/support/RunnerProbe.h"
#include "tests/support/SoundRecorder.h"

#include <QCoreApplication>
#include <QImage>
#include <QMdiArea>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>

using namespace kalvor::test;

namespace {

constexpr QRgb kCurrent = qRgb(0, 255, 0);
constexpr QRgb kOther = qRgb(0, 200, 255);
constexpr QRgb kSegment = qRgb(255, 0, 0);
constexpr QRgb kHatch = qRgb(70, 70, 70);
constexpr QRgb kBlack = qRgb(0, 0, 0);
// Every image pixel has this blue, which no drawing colour has.
constexpr int kImageBlue = 7;

void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A 24-bit picture whose pixel in column i, row j (from the top) is
// (i, j, kImageBlue), so a painted pixel tells which image pixel it shows.
void MakeCodedImage(CImage& image, int w, int h)
{
    ASSERT_TRUE(image.Create(w, h, 24));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            image.SetPixel(i, h - 1 - j, uint32_t(i) | uint32_t(j) << 8 | uint32_t(kImageBlue) << 16);
}

bool IsImagePixel(QRgb c)
{
    return qBlue(c) == kImageBlue;
}

// A measurement of a coded radiograph under a scenario of two points and
// one distance between them, played without a scale phase.
void SetUpMeasurement(CKalvorDoc& doc, int w, int h)
{
    CImage picture;
    MakeCodedImage(picture, w, h);
    doc.TakeRadiograph(std::move(picture));
    UseScale(doc, stComputed, 100, 1.0);
    for (int id : {1, 2}) {
        auto point = std::make_unique<CMyPoint>();
        point->m_nId = id;
        point->m_strName = id == 1 ? "A" : "B";
        doc.m_scenario.m_points.AddTail(std::move(point));
    }
    auto measure = std::make_unique<CMeasure>();
    measure->m_nId = 1;
    measure->m_strName = "AB";
    auto function = std::make_unique<CToken>();
    function->m_nClass = tcFunction;
    function->m_nFunction = mfDistance;
    measure->m_tokens.AddTail(std::move(function));
    for (int id : {1, 2}) {
        auto object = std::make_unique<CToken>();
        object->m_nClass = tcObject;
        object->m_nKind = okPoint;
        object->m_nObjectId = id;
        measure->m_tokens.AddTail(std::move(object));
    }
    doc.m_scenario.m_measures.AddTail(std::move(measure));
}

class ViewTest : public ::testing::Test {
protected:
    ViewTest()
    {
        KalvorApp().SetMainWndHook(&panels);
        KalvorApp().SetGraphicsPrefs(1, true);
        ShowResults(KalvorApp(), true);
    }
    ~ViewTest() override
    {
        view.reset();
        RunnerProbe(doc.m_runner).DestroyPanels();
        FlushDeletes();
        KalvorApp().SetMainWndHook(nullptr);
        KalvorApp().SetGraphicsPrefs(1, true);
    }

    // A view of `cw` x `ch` on a coded image of `w` x `h`, first update done.
    void Open(int w, int h, int cw, int ch)
    {
        CImage picture;
        MakeCodedImage(picture, w, h);
        doc.TakeRadiograph(std::move(picture));
        Attach(cw, ch);
    }

    void Attach(int cw, int ch)
    {
        view = std::make_unique<CKalvorView>();
        doc.AddView(view.get());
        view->resize(cw, ch);
        view->OnInitialUpdate();
    }

    // The view painted, as a repaint does.
    QImage Render()
    {
        QImage image(view->size(), QImage::Format_RGB32);
        image.fill(qRgb(1, 2, 3));
        view->render(&image);
        return image;
    }

    CPoint ToClient(CPoint image) const
    {
        EXPECT_TRUE(view->m_view.ImageToClient(image));
        return image;
    }

    // Zooms in on the window's centre through the mouse.
    void ZoomTo(int steps)
    {
        for (int i = 0; i < steps; ++i)
            view->OnLButtonDown(false, false, QPoint(view->width() / 2, view->height() / 2));
    }

    QWidget panels; // the main window the side panels sit on
    MessageRecorder messages;
    SoundRecorder sounds;
    CKalvorDoc doc;
    std::unique_ptr<CKalvorView> view;
};

// Pixels of a one-pixel line from `from` to `to`, its end left out: the
// lines of the crosses run at 45 degrees.
std::set<std::pair<int, int>> DiagonalPixels(CPoint from, CPoint to)
{
    std::set<std::pair<int, int>> pixels;
    const int n = std::abs(to.x - from.x);
    const int sx = to.x > from.x ? 1 : -1, sy = to.y > from.y ? 1 : -1;
    for (int k = 0; k < n; ++k)
        pixels.insert({from.x + k * sx, from.y + k * sy});
    return pixels;
}

std::set<std::pair<int, int>> PixelsOf(const QImage& image, QRgb colour)
{
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                pixels.insert({x, y});
    return pixels;
}

} // namespace

// ---- Drawing ------------------------------------------------------------------

TEST_F(ViewTest, OnePixelCrossesAreTheirTwoDiagonals)
{
    for (bool big : {true, false}) {
        SCOPED_TRACE(big ? "big" : "small");
        KalvorApp().SetGraphicsPrefs(1, big);
        Open(120, 90, 120, 90); // step 0: one window pixel per image pixel
        RunnerProbe(doc.m_runner).m_nCurPointId = 1;
        RunnerProbe(doc.m_runner).m_aPointPos = {{1, CPoint{40, 30}}};
        const QImage image = Render();
        const CPoint c = ToClient(CPoint{40, 30});
        ASSERT_EQ(c, (CPoint{39, 29}));
        // Half-size 5 or 3; the rising diagonal starts one row up with a
        // one-pixel pen, so that both diagonals cover as many pixels.
        const int s = big ? 5 : 3;
        std::set<std::pair<int, int>> expected = DiagonalPixels({c.x - s, c.y - s}, {c.x + s, c.y + s});
        const auto rising = DiagonalPixels({c.x - s, c.y + s - 1}, {c.x + s, c.y - s - 1});
        expected.insert(rising.begin(), rising.end());
        EXPECT_EQ(PixelsOf(image, kCurrent), expected);
        EXPECT_EQ(view->m_nPenWidth, 1);
        EXPECT_EQ(view->m_bBigCrosses, big);
    }
}

TEST_F(ViewTest, ThreePixelCrossesAreSymmetricAboutTheirCentre)
{
    for (bool big : {true, false}) {
        SCOPED_TRACE(big ? "big" : "small");
        KalvorApp().SetGraphicsPrefs(3, big);
        Open(120, 90, 120, 90);
        RunnerProbe(doc.m_runner).m_nCurPointId = 1;
        RunnerProbe(doc.m_runner).m_aPointPos = {{1, CPoint{40, 30}}};
        const auto green = PixelsOf(Render(), kCurrent);
        EXPECT_EQ(view->m_nPenWidth, 3);
        const CPoint c = ToClient(CPoint{40, 30});
        const int s = big ? 5 : 3;
        ASSERT_FALSE(green.empty());
        for (const auto& [x, y] : green) {
            // Mirrored left to right, the cross is itself.
            EXPECT_TRUE(green.count({2 * c.x - x, y})) << x << "," << y;
            // Near its diagonals and within the pen's reach of its ends.
            EXPECT_LE(std::abs(std::abs(x - c.x) - std::abs(y - c.y)), 3) << x << "," << y;
            EXPECT_LE(std::abs(x - c.x), s + 2) << x;
            EXPECT_LE(std::abs(y - c.y), s + 2) << y;
        }
        // Three pixels wide: the centre's neighbours across a diagonal.
        for (const auto& p : {std::pair{c.x, c.y}, std::pair{c.x + 1, c.y}, std::pair{c.x - 1, c.y},
                              std::pair{c.x + s - 1, c.y + s - 1}, std::pair{c.x - s + 1, c.y - s + 1}})
            EXPECT_TRUE(green.count(p)) << p.first << "," << p.second;
        // The middle of each arm's side stays clear.
        EXPECT_FALSE(green.count({c.x + s, c.y}));
        EXPECT_FALSE(green.count({c.x, c.y - s}));
    }
}

TEST_F(ViewTest, CurrentPointGreenOthersBlueSegmentsRed)
{
    Open(120, 90, 120, 90);
    RunnerProbe r(doc.m_runner);
    r.m_nCurPointId = 2;
    r.m_aPointPos = {{1, CPoint{20, 20}}, {2, CPoint{80, 60}}, {3, CPoint{0, 5}}};
    // Drawn from its second end to its first, the first end's pixel left out.
    r.m_construction.AddSegment(CPoint{30, 80}, CPoint{70, 80});
    const QImage image = Render();
    const CPoint p1 = ToClient({20, 20}), p2 = ToClient({80, 60}), p3 = ToClient({0, 5});
    EXPECT_EQ(image.pixel(p2.x, p2.y), kCurrent);
    EXPECT_EQ(image.pixel(p1.x, p1.y), kOther);
    // Only (0, 0) counts as no point.
    EXPECT_EQ(image.pixel(p3.x + 2, p3.y + 2), kOther);

    const CPoint a = ToClient({30, 80}), b = ToClient({70, 80});
    for (int x = a.x + 1; x <= b.x; ++x)
        EXPECT_EQ(image.pixel(x, a.y), kSegment) << x;
    EXPECT_TRUE(IsImagePixel(image.pixel(a.x, a.y)));
    EXPECT_TRUE(IsImagePixel(image.pixel(b.x + 1, a.y)));
    EXPECT_TRUE(IsImagePixel(image.pixel(50, a.y - 2)));
}

TEST_F(ViewTest, MarginsAreHatchedAndTheWholeWindowWithoutImage)
{
    const struct {
        int w, h, cw, ch;
        int layout;
        QRect imageArea; // where the image is drawn
    } cases[] = {
        {50, 100, 200, 100, layoutFullWidth, QRect(75, 0, 50, 100)},
        {100, 40, 100, 120, layoutFullHeight, QRect(0, 40, 100, 40)},
        {40, 30, 200, 100, layoutWhole, QRect(33, 0, 134, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        doc.m_runner.SetImageLoaded(true);
        Open(c.w, c.h, c.cw, c.ch);
        const QImage image = Render();
        ASSERT_EQ(view->m_view.m_nFitMode, c.layout);
        int hatch = 0, black = 0;
        for (int y = 0; y < c.ch; ++y) {
            for (int x = 0; x < c.cw; ++x) {
                const QRgb px = image.pixel(x, y);
                if (c.imageArea.adjusted(1, 1, -1, -1).contains(x, y)) {
                    ASSERT_TRUE(IsImagePixel(px)) << x << "," << y;
                } else if (!c.imageArea.adjusted(-1, -1, 1, 1).contains(x, y)) {
                    ASSERT_TRUE(px == kHatch || px == kBlack) << x << "," << y;
                    (px == kHatch ? hatch : black)++;
                }
            }
        }
        EXPECT_GT(hatch, 0);
        EXPECT_GT(black, hatch);

        // A measurement whose radiograph is missing: all hatched.
        doc.m_runner.SetImageLoaded(false);
        doc.m_image.Free();
        const auto all = Render();
        for (int y = 0; y < c.ch; ++y)
            for (int x = 0; x < c.cw; ++x)
                ASSERT_TRUE(all.pixel(x, y) == kHatch || all.pixel(x, y) == kBlack) << x << "," << y;
    }
}

// Circles run through the pixels at their radius from the centre, closed;
// angle arcs keep to the sector counter-clockwise from their first ray to
// their second, on the circle of half the shorter arm.
TEST_F(ViewTest, CirclesAndAngleArcsLieOnTheirRadiusAndTurnCounterClockwise)
{
    constexpr QRgb kCircle = qRgb(200, 0, 200), kArc = qRgb(255, 0, 255);
    for (int pen : {1, 3}) {
        for (bool f1 : {true, false}) {
            SCOPED_TRACE(testing::Message() << "pen " << pen << (f1 ? " from the first ray" : " from the second"));
            KalvorApp().SetGraphicsPrefs(pen, true);
            Open(120, 90, 120, 90); // step 0: one window pixel per image pixel
            RunnerProbe r(doc.m_runner);
            // A circle of radius 20; an angle at (40, 50) between a ray to the
            // right (arm 30) and one upwards (arm 34): arc radius 15.
            r.m_construction.Clear();
            r.m_construction.AddCircle(CPoint{85, 40}, CPoint{97, 56});
            r.m_construction.AddAngleMark(CPoint{40, 50}, CPoint{70, 50}, CPoint{40, 16}, CPoint{f1 ? 1 : 0, 0});
            const QImage image = Render();
            const int half = pen / 2;

            const CPoint c = ToClient({85, 40});
            const auto circle = PixelsOf(image, kCircle);
            ASSERT_GT(circle.size(), size_t(100));
            for (const auto& [x, y] : circle) {
                EXPECT_NEAR(std::hypot(x - c.x, y - c.y), 20.0, 0.5 + half) << x << "," << y;
                int touching = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        touching += (dx || dy) && circle.count({x + dx, y + dy});
                EXPECT_GE(touching, 2) << x << "," << y;
            }

            const CPoint v = ToClient({40, 50});
            const auto arc = PixelsOf(image, kArc);
            ASSERT_GT(arc.size(), size_t(10));
            bool upperRight = false, lowerLeft = false;
            for (const auto& [x, y] : arc) {
                EXPECT_NEAR(std::hypot(x - v.x, y - v.y), 15.0, 0.5 + half) << x << "," << y;
                // Right to up counter-clockwise is the upper right quarter;
                // up to right, the other three.
                const bool inQuarter = x >= v.x && y <= v.y;
                const bool strictlyInQuarter = x > v.x + half && y < v.y - half;
                if (f1)
                    EXPECT_TRUE(inQuarter) << x << "," << y;
                else
                    EXPECT_FALSE(strictlyInQuarter) << x << "," << y;
                upperRight = upperRight || strictlyInQuarter;
                lowerLeft = lowerLeft || (x < v.x && y > v.y);
            }
            EXPECT_EQ(upperRight, f1);
            EXPECT_EQ(lowerLeft, !f1);
        }
    }
}

// Painting straight into an image (the repaint's fast road), through the
// widget, and with the pixels handed to Qt (a clipped painter) give the same
// pixels: margins, image and every kind of shape, a cross on the image's edge
// reaching into the margin. The large window's image is drawn on several
// threads while its margins are hatched on another.
TEST_F(ViewTest, PaintingIntoAnImageMatchesTheWindow)
{
    const struct {
        int w, h, cw, ch;
    } windows[] = {{60, 40, 200, 100}, {600, 400, 1000, 500}}; // the whole image, margins left and right
    for (const auto& size : windows) {
        for (int pen : {1, 3}) {
            SCOPED_TRACE(testing::Message() << size.cw << " pen " << pen);
            KalvorApp().SetGraphicsPrefs(pen, true);
            doc.m_runner.SetImageLoaded(true);
            Open(size.w, size.h, size.cw, size.ch);
            ASSERT_EQ((Render(), view->m_view.m_nFitMode), layoutWhole);
            RunnerProbe r(doc.m_runner);
            r.m_nCurPointId = 2;
            r.m_aPointPos = {{1, CPoint{10, 10}}, {2, CPoint{50, 30}}, {3, CPoint{0, 20}}};
            kalvor::engine::ConstructionLines& drawn = r.m_construction;
            drawn.Clear();
            drawn.AddLine(30, 20, 27, 21); // direction (-3, 1)
            drawn.AddLine(5, 5, 5, 9);     // direction (0, 4)
            drawn.AddCircle(CPoint{30, 20}, CPoint{30, 35});
            drawn.AddSegment(CPoint{55, 5}, CPoint{5, 35});
            drawn.AddSegment(CPoint{20, 38}, CPoint{22, 2});
            drawn.AddAngleMark(CPoint{30, 20}, CPoint{50, 30}, CPoint{10, 10}, CPoint{1, 0});
            drawn.AddAngleMark(CPoint{30, 20}, CPoint{10, 30}, CPoint{55, 20}, CPoint{0, 1});
            drawn.MarkPoint(CPoint{40, 15});
            const CPoint outline[] = {{15, 25}, {25, 30}, {20, 35}};
            drawn.AddOutline(outline);

            const QImage window = Render();
            QImage direct(view->size(), QImage::Format_RGB32);
            direct.fill(qRgb(1, 2, 3));
            {
                QPainter painter(&direct);
                view->OnDraw(painter);
            }
            // A clip on the painter takes the other road: pixels handed to Qt.
            QImage gathered(view->size(), QImage::Format_RGB32);
            gathered.fill(qRgb(1, 2, 3));
            {
                QPainter painter(&gathered);
                painter.setClipRect(view->rect());
                view->OnDraw(painter);
            }
            ASSERT_EQ(direct.size(), window.size());
            int differing = 0, differingGathered = 0;
            for (int y = 0; y < direct.height(); ++y)
                for (int x = 0; x < direct.width(); ++x) {
                    differing += direct.pixel(x, y) != window.pixel(x, y);
                    differingGathered += direct.pixel(x, y) != gathered.pixel(x, y);
                }
            EXPECT_EQ(differing, 0);
            EXPECT_EQ(differingGathered, 0);
            EXPECT_FALSE(PixelsOf(direct, kHatch).empty());
            EXPECT_FALSE(PixelsOf(direct, qRgb(255, 0, 255)).empty());
            // The cross on the image's left edge reaches well into the margin.
            const auto crosses = PixelsOf(direct, kOther);
            EXPECT_TRUE(std::any_of(crosses.begin(), crosses.end(), [&](const std::pair<int, int>& p) {
                return p.first < view->m_view.m_nMargin - 4;
            }));
        }
    }
}

// Where a mark is drawn and where the image shows under it follow the same
// scales: the first window column showing image column u is where the
// mapping puts u, plus the half pixel (likewise rows), in every layout.
TEST_F(ViewTest, ImageAndMarksShareTheMappingsScales)
{
    const struct {
        int w, h, cw, ch, steps;
        int layout;
    } cases[] = {
        {200, 150, 160, 120, 0, layoutCovers},
        {200, 150, 160, 120, 2, layoutCovers},
        {100, 100, 300, 200, 5, layoutCovers}, // 40 x 26 visible: two different scales
        {50, 100, 200, 100, 0, layoutFullWidth},
        {60, 40, 200, 100, 0, layoutWhole},
        {60, 40, 200, 100, 1, layoutWhole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.cw << "x" << c.ch << " step "
                                        << c.steps);
        Open(c.w, c.h, c.cw, c.ch);
        ZoomTo(c.steps);
        const QImage image = Render();
        const CViewGeometry& g = view->m_view;
        ASSERT_EQ(g.m_nFitMode, c.layout);
        const CRect& v = g.m_rcVisible;
        const int o = g.m_nHalfPixel;
        const int midY = ToClient({v.left, (v.top + v.bottom) / 2}).y + o + 1;
        const int midX = ToClient({(v.left + v.right) / 2, v.top}).x + o + 1;
        for (int u = v.left; u < v.right; ++u) {
            int first = -1;
            for (int x = 0; x < image.width() && first < 0; ++x)
                if (IsImagePixel(image.pixel(x, midY)) && qRed(image.pixel(x, midY)) == u)
                    first = x;
            ASSERT_GE(first, 0) << "column " << u;
            EXPECT_NEAR(first, ToClient({u, v.top}).x + o, 1) << "column " << u;
        }
        for (int t = v.top; t < v.bottom; ++t) {
            int first = -1;
            for (int y = 0; y < image.height() && first < 0; ++y)
                if (IsImagePixel(image.pixel(midX, y)) && qGreen(image.pixel(midX, y)) == t)
                    first = y;
            ASSERT_GE(first, 0) << "row " << t;
            EXPECT_NEAR(first, ToClient({v.left, t}).y + o, 1) << "row " << t;
        }

        // A point is drawn on the pixel the mapping gives.
        RunnerProbe(doc.m_runner).m_nCurPointId = 1;
        const CPoint p{(v.left * 2 + v.right) / 3, (v.top + v.bottom * 2) / 3};
        RunnerProbe(doc.m_runner).m_aPointPos = {{1, p}};
        const QImage marked = Render();
        const CPoint at = ToClient(p);
        EXPECT_EQ(marked.pixel(at.x, at.y), kCurrent);
        EXPECT_EQ(marked.pixel(at.x - 5, at.y - 5), kCurrent);
        EXPECT_EQ(marked.pixel(at.x + 4, at.y + 4), kCurrent);
        EXPECT_TRUE(IsImagePixel(marked.pixel(at.x + 5, at.y + 5)));
        RunnerProbe(doc.m_runner).m_aPointPos.clear();
    }
}

// A layer group's picture: white turned into the group's colour, black
// left out, its first point laid on the anchor point as drawn.
TEST_F(ViewTest, LayersAreDrawnOnTheirAnchorInTheirColour)
{
    Open(120, 90, 120, 90);
    RunnerProbe r(doc.m_runner);
    r.m_pScenario = &doc.m_scenario;
    auto anchor = std::make_unique<CMyPoint>();
    anchor->m_nId = 5;
    anchor->m_pt = CPoint{60, 45};
    anchor->m_nState = 1;
    doc.m_scenario.m_points.AddTail(std::move(anchor));

    // A 21 x 21 picture, black but for a 5 x 5 white block two pixels right
    // of and below its first point (10, 10), rows from the top.
    auto layer = std::make_unique<CLayer>();
    layer->m_nKey = 1 * 256 + 1;
    ASSERT_TRUE(layer->m_picture.Create(21, 21, 1));
    for (int y = 12; y <= 16; ++y)
        for (int x = 12; x <= 16; ++x)
            layer->m_picture.SetPixel(x, 20 - y, 1);
    layer->m_picture.SetTransparentColor(0x000000, true);
    layer->m_dPixelsPerMm = doc.MmToPixels(1.0); // as fine as the radiograph
    auto first = std::make_unique<CMyPoint>();
    first->m_pt = CPoint{10, 10};
    layer->m_points.AddTail(std::move(first));
    const CLayer* loaded = r.m_layers.AddTail(std::move(layer));
    ASSERT_EQ(loaded->m_picture.GetPaletteColor(1), 0x00FFFFFFu);

    auto group = std::make_unique<CLayerList>();
    group->m_nId = 1;
    group->m_nState = 1;
    group->m_nSelected = 1;
    group->m_nColour = 3; // yellow
    group->m_nAnchorId = 5;
    CLayerList* g = doc.m_scenario.m_layerLists.AddTail(std::move(group));

    const QRgb yellow = qRgb(255, 255, 0);
    const QImage image = Render();
    const CPoint a = ToClient({60, 45});
    std::set<std::pair<int, int>> block;
    for (int y = a.y + 2; y <= a.y + 6; ++y)
        for (int x = a.x + 2; x <= a.x + 6; ++x)
            block.insert({x, y});
    EXPECT_EQ(PixelsOf(image, yellow), block);
    EXPECT_TRUE(IsImagePixel(image.pixel(a.x, a.y)));
    // The loaded picture itself keeps its colours.
    EXPECT_EQ(loaded->m_picture.GetPaletteColor(1), 0x00FFFFFFu);

    // Not drawn: in the scale phase, for a file that did not load, for a
    // group that is off, or with its anchor out of sight.
    r.m_bScalePhase = true;
    EXPECT_TRUE(PixelsOf(Render(), yellow).empty());
    r.m_bScalePhase = false;
    g->m_nSelected = 2;
    EXPECT_TRUE(PixelsOf(Render(), yellow).empty());
    g->m_nSelected = 1;
    g->m_nState = 0;
    EXPECT_TRUE(PixelsOf(Render(), yellow).empty());
    g->m_nState = 1;
    EXPECT_EQ(PixelsOf(Render(), yellow), block);
    view->OnLButtonDown(false, false, QPoint(5, 5));
    view->OnLButtonDown(false, false, QPoint(5, 5));
    EXPECT_TRUE(PixelsOf(Render(), yellow).empty());
    ASSERT_LT(view->m_view.m_rcVisible.right, 60);
}

TEST_F(ViewTest, NothingIsDrawnWithoutArea)
{
    Attach(100, 80); // no radiograph, no size
    const QImage image = Render();
    EXPECT_EQ(view->m_view.m_nFitMode, layoutNone);
    EXPECT_EQ(PixelsOf(image, qRgb(1, 2, 3)).size(), size_t(100 * 80));
}

// ---- The view stands still ----------------------------------------------------

TEST_F(ViewTest, RepaintsAndPlacedPointsDoNotMoveTheView)
{
    SetUpMeasurement(doc, 200, 150);
    doc.m_runner.StartScenario();
    ASSERT_EQ(doc.m_runner.MeasureCount(), 1);
    Attach(160, 120);
    view->OnLButtonDown(false, false, QPoint(30, 100));
    view->OnLButtonDown(false, false, QPoint(120, 20));
    Render();
    const CRect visible = view->m_view.m_rcVisible;
    for (int i = 0; i < 20; ++i)
        Render();
    EXPECT_EQ(view->m_view.m_rcVisible, visible);
    view->OnLButtonDown(true, false, QPoint(70, 50));
    EXPECT_TRUE(doc.m_bKeepView);
    Render();
    EXPECT_FALSE(doc.m_bKeepView);
    EXPECT_EQ(view->m_view.m_rcVisible, visible);
}

// ---- Mouse -----------------------------------------------------------------------

TEST_F(ViewTest, ShiftClickPlacesTheCurrentPointWhereTheMappingSays)
{
    SetUpMeasurement(doc, 200, 150);
    doc.m_runner.StartScenario();
    Attach(160, 120);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    for (int steps : {0, 2}) {
        SCOPED_TRACE(steps);
        ZoomTo(steps);
        Render();
        RunnerProbe r(doc.m_runner);
        ASSERT_NE(r.m_pCurPoint, nullptr);
        CMyPoint* placed = r.m_pCurPoint;
        const QPoint click(57, 43);
        CPoint expected{click.x(), click.y()};
        ASSERT_TRUE(view->m_view.ClientToImage(expected));
        doc.SetModifiedFlag(false);

        QTest::mouseClick(view.get(), Qt::LeftButton, Qt::ShiftModifier, click);
        EXPECT_EQ(placed->m_pt, expected);
        EXPECT_EQ(placed->m_nState, 1);
        EXPECT_EQ(r.m_pointPanel.m_nX, expected.x);
        EXPECT_EQ(r.m_pointPanel.m_nY, expected.y);
        EXPECT_TRUE(doc.IsModified());

        // Drawn where it was clicked, within the rounding of one image pixel.
        const QImage image = Render();
        const CPoint at = ToClient(expected);
        EXPECT_TRUE(image.pixel(at.x, at.y) == kCurrent || image.pixel(at.x, at.y) == kOther)
            << at.x << "," << at.y << " " << std::hex << image.pixel(at.x, at.y) << std::dec << " points "
            << RunnerProbe(doc.m_runner).m_aPointPos.size() << " cur " << RunnerProbe(doc.m_runner).m_nCurPointId;
        const double half = std::max(1.0, std::ceil(view->m_view.Scale() / 2));
        EXPECT_LE(std::abs(at.x - click.x()), half);
        EXPECT_LE(std::abs(at.y - click.y()), half);
        doc.m_runner.StepPoint(true);
    }
}

TEST_F(ViewTest, AClickInAMarginPlacesNothing)
{
    SetUpMeasurement(doc, 50, 100);
    doc.m_runner.StartScenario();
    Attach(200, 100);
    Render();
    ASSERT_EQ(view->m_view.m_nFitMode, layoutFullWidth);
    CMyPoint* current = RunnerProbe(doc.m_runner).m_pCurPoint;
    ASSERT_NE(current, nullptr);
    view->OnLButtonDown(true, false, QPoint(10, 50));
    view->OnLButtonDown(true, true, QPoint(190, 50));
    EXPECT_EQ(current->m_nState, 0);
    EXPECT_EQ(current->m_pt, (CPoint{0, 0}));
    EXPECT_FALSE(doc.IsModified());
    // Inside the image it is placed, Ctrl or not.
    view->OnLButtonDown(true, true, QPoint(100, 50));
    EXPECT_EQ(current->m_nState, 1);
}

TEST_F(ViewTest, ZoomStopsAtStepEightAndWhereTheImageFits)
{
    Open(200, 150, 160, 120);
    ZoomTo(8);
    EXPECT_EQ(view->m_view.m_dZoomStep, 8.0);
    ZoomTo(1);
    EXPECT_EQ(view->m_view.m_dZoomStep, 8.0);
    Render();
    EXPECT_EQ(view->m_view.m_nFitMode, layoutCovers);

    // Out, repainting at each step, until the whole image fits: at step -1
    // (133 x 100 in 160 x 120).
    for (int i = 0; i < 12; ++i) {
        view->OnRButtonDown(false, false, QPoint(80, 60));
        Render();
    }
    EXPECT_EQ(view->m_view.m_dZoomStep, -1.0);
    EXPECT_EQ(view->m_view.m_dFitStep, -1.0);
    EXPECT_EQ(view->m_view.m_nFitMode, layoutWhole);
    // Once a resize leaves the image too large for the window at that step,
    // one more step out is allowed.
    view->resize(120, 90);
    Render();
    EXPECT_EQ(view->m_view.m_nFitMode, layoutCovers);
    view->OnRButtonDown(false, false, QPoint(80, 60));
    EXPECT_EQ(view->m_view.m_dZoomStep, -2.0);
}

TEST_F(ViewTest, RightButtonStepsWithModifiersOnly)
{
    SetUpMeasurement(doc, 200, 150);
    auto second = std::make_unique<CMeasure>();
    second->m_nId = 2;
    doc.m_scenario.m_measures.AddTail(std::move(second));
    doc.m_runner.StartScenario();
    Attach(160, 120);
    Render();
    ASSERT_EQ(RunnerProbe(doc.m_runner).m_nCurPointId, 1);
    // Shift: the next point of the measure; no zoom.
    view->OnRButtonDown(true, false, QPoint(10, 10));
    EXPECT_EQ(RunnerProbe(doc.m_runner).m_nCurPointId, 2);
    EXPECT_EQ(doc.m_runner.CurrentMeasureNumber(), 1);
    EXPECT_EQ(view->m_view.m_dZoomStep, 0.0);
    // Ctrl, with Shift or not: the next measure.
    view->OnRButtonDown(true, true, QPoint(10, 10));
    EXPECT_EQ(doc.m_runner.CurrentMeasureNumber(), 2);
    view->OnRButtonDown(false, true, QPoint(10, 10));
    EXPECT_EQ(doc.m_runner.CurrentMeasureNumber(), 1);
    EXPECT_EQ(view->m_view.m_dZoomStep, 0.0);
}

TEST_F(ViewTest, WithoutMeasuresOnlyTheZoomWorks)
{
    Open(200, 150, 160, 120);
    ASSERT_EQ(doc.m_runner.MeasureCount(), 0);
    view->OnLButtonDown(true, false, QPoint(50, 50));
    view->OnRButtonDown(true, false, QPoint(50, 50));
    view->OnRButtonDown(false, true, QPoint(50, 50));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view->m_view.m_dZoomStep, 0.0);
    view->OnLButtonDown(false, false, QPoint(50, 50));
    EXPECT_EQ(view->m_view.m_dZoomStep, 1.0);
    // Without its radiograph, a left click does nothing; a right one zooms out.
    doc.m_runner.SetImageLoaded(false);
    view->OnLButtonDown(false, false, QPoint(50, 50));
    EXPECT_EQ(view->m_view.m_dZoomStep, 1.0);
    view->OnRButtonDown(false, false, QPoint(50, 50));
    EXPECT_EQ(view->m_view.m_dZoomStep, 0.0);
}

// ---- Windows -----------------------------------------------------------------------

namespace {

// A measurement made without its dialogs.
class PreparedDoc : public CKalvorDoc {
public:
    bool OnNewDocument() override
    {
        SetUpMeasurement(*this, 200, 150);
        m_runner.SetPanelColumn(200, m_runner.BottomPanelHeight());
        return true;
    }
    bool SaveModified() override { return true; }
};

class ViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto t = std::make_unique<CMultiDocTemplate>(
            "\nMesures\nMesures\nFichier Mesures (*.kvr)\n.kvr\nKalvor.Document\nKalvor Mesures",
            [] { return new PreparedDoc; }, [] { return new CKalvorView; });
        m_tmpl = static_cast<CMultiDocTemplate*>(m_mgr.AddDocTemplate(std::move(t)));
        m_frame = new CMainFrame;
        m_frame->resize(1000, 700);
        m_frame->SetDocManager(&m_mgr);
        m_mgr.SetMainFrame(m_frame);
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame));
    }
    void TearDown() override
    {
        m_mgr.CloseAllDocuments();
        delete m_frame;
        FlushDeletes();
    }

    QRect Geometry(CView* view) const
    {
        return static_cast<CMDIChildWnd*>(view->GetHost())->geometry();
    }

    MessageRecorder messages;
    CDocManager m_mgr;
    CMultiDocTemplate* m_tmpl = nullptr;
    CMainFrame* m_frame = nullptr;
};

} // namespace

TEST_F(ViewWindowTest, TwoWindowsSideBySideAtMostAndTheSlotFreedOnClose)
{
    CDocument* doc = m_mgr.OnFileNew();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetViews().size(), size_t(1));
    CView* first = doc->GetViews()[0];
    const QSize area = m_frame->GetMDIClient()->viewport()->size();
    const int left = area.width() - 200;
    EXPECT_EQ(Geometry(first), QRect(0, 0, left, area.height()));
    auto* child = static_cast<CMDIChildWnd*>(first->GetHost());
    EXPECT_FALSE(child->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    CCmdUI ui;
    EXPECT_TRUE(m_frame->UpdateCommand(ID_WINDOW_NEW, ui));
    EXPECT_TRUE(ui.m_bEnabled);

    EXPECT_TRUE(m_frame->OnCommand(ID_WINDOW_NEW));
    ASSERT_EQ(doc->GetViews().size(), size_t(2));
    CView* second = doc->GetViews()[1];
    EXPECT_TRUE(m_frame->m_bSecondWindow);
    EXPECT_EQ(Geometry(first), QRect(0, 0, left / 2, area.height()));
    EXPECT_EQ(Geometry(second), QRect(left / 2, 0, left - left / 2, area.height()));

    // A third is refused, from either window.
    m_frame->OnCommand(ID_WINDOW_NEW);
    static_cast<CKalvorView*>(first)->OnWindowNew();
    EXPECT_EQ(doc->GetViews().size(), size_t(2));

    // Closing the second frees the slot.
    EXPECT_TRUE(static_cast<CMDIChildWnd*>(second->GetHost())->close());
    FlushDeletes();
    EXPECT_EQ(doc->GetViews().size(), size_t(1));
    EXPECT_FALSE(m_frame->m_bSecondWindow);
    static_cast<CKalvorView*>(first)->OnWindowNew();
    EXPECT_EQ(doc->GetViews().size(), size_t(2));
}
