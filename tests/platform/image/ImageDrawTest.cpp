// Drawing into a Qt painter: placement flags, source rectangles,
// transparency, and every depth, checked at the centres of the blocks that
// each picture pixel becomes.

#include "Fixtures.h"
#include "platform/image/Image.h"
#include "platform/image/PoolWork.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>

using namespace fixtures;

namespace {

constexpr QRgb kBackground = 0xFF102030;

QRgb Rgb(uint32_t c) { return qRgb(Red(c), Green(c), Blue(c)); }

CImage Loaded(const Bytes& file)
{
    CImage image;
    EXPECT_TRUE(image.LoadFromMemory(file));
    return image;
}

QImage Canvas(int w, int h)
{
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(kBackground);
    return canvas;
}

QImage Drawn(const CImage& image, QSize size, QRect dest, uint32_t flags, QRect source = QRect())
{
    QImage canvas = Canvas(size.width(), size.height());
    QPainter painter(&canvas);
    EXPECT_TRUE(image.Draw(painter, dest, flags, source));
    painter.end();
    return canvas;
}

// The reference colour of picture pixel (x, y from the top).
QRgb Expected(const Picture& p, int x, int y) { return Rgb(p.ColourAt(x, y)); }

struct DepthCase {
    const char* name;
    Picture picture;
    Bytes file;
};

TEST(Draw, FitsEveryDepthIntoTheWindowBlockByBlock)
{
    const DepthCase cases[] = {
        {"1 bit", BlackWhitePicture(4, 4), EncodeBmp(BlackWhitePicture(4, 4), BmpOptions{1})},
        {"4 bits", PalettePicture(16, 4, 4), EncodeBmp(PalettePicture(16, 4, 4), BmpOptions{4})},
        {"8 bits", PalettePicture(256, 4, 4), EncodeBmp(PalettePicture(256, 4, 4), BmpOptions{8})},
        {"24 bits", RgbPicture(4, 4), EncodeBmp(RgbPicture(4, 4), BmpOptions{24})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = Drawn(Loaded(c.file), {40, 40}, QRect(0, 0, 40, 40), 0x1FF);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(out.pixel(10 * x + 5, 10 * y + 5), Expected(c.picture, x, y)) << x << "," << y;
    }
}

// Every device pixel at zoom 1, on a view large enough to be made in bands;
// the source starts inside the picture, at an odd column for the packed depths.
TEST(Draw, ZoomOneCopiesEveryPixelOfTheView)
{
    constexpr int kW = 700, kH = 460;
    const QRect source(31, 17, 620, 440);
    const QPoint at(5, 3);
    const DepthCase cases[] = {
        {"1 bit", BlackWhitePicture(kW, kH), EncodeBmp(BlackWhitePicture(kW, kH), BmpOptions{1})},
        {"4 bits", PalettePicture(16, kW, kH), EncodeBmp(PalettePicture(16, kW, kH), BmpOptions{4})},
        {"8 bits", PalettePicture(256, kW, kH), EncodeBmp(PalettePicture(256, kW, kH), BmpOptions{8})},
        {"24 bits", RgbPicture(kW, kH), EncodeBmp(RgbPicture(kW, kH), BmpOptions{24})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = Drawn(Loaded(c.file), {640, 450}, QRect(at, source.size()), 0, source);
        int wrong = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QPoint s = QPoint(x, y) - at + source.topLeft();
                const QRgb want = source.contains(s) ? Expected(c.picture, s.x(), s.y()) : kBackground;
                if (out.pixel(x, y) != want && ++wrong <= 3)
                    ADD_FAILURE() << "device " << x << "," << y;
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Draw, ZoomOneLeavesOutTheTransparentEntryAndWhatLiesOutsideThePicture)
{
    constexpr int kW = 600, kH = 480;
    const Picture p = PalettePicture(256, kW, kH);
    CImage image = Loaded(EncodeBmp(p, BmpOptions{8}));
    constexpr int kClear = 5;
    image.SetTransparentColor(p.palette[kClear], true);

    // The whole picture with its transparent entry left out.
    const QImage clear = Drawn(image, {kW, kH}, QRect(0, 0, kW, kH), CImage::drawTransparent);
    // Without the flag the same entry is drawn; the source runs past the right
    // and bottom edges, which draw nothing.
    const QImage past = Drawn(image, {kW, kH}, QRect(0, 0, kW, kH), 0, QRect(100, 80, kW, kH));
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const QRgb wantClear = p.IndexAt(x, y) == kClear ? kBackground : Expected(p, x, y);
            const bool inside = x + 100 < kW && y + 80 < kH;
            const QRgb wantPast = inside ? Expected(p, x + 100, y + 80) : kBackground;
            if ((clear.pixel(x, y) != wantClear || past.pixel(x, y) != wantPast) && ++wrong <= 3)
                ADD_FAILURE() << "device " << x << "," << y;
        }
    EXPECT_EQ(wrong, 0);
}

// A paint made on one of the pool's own threads does its work there and draws the same.
TEST(Draw, FromAPoolThread)
{
    constexpr int kW = 640, kH = 480;
    const Picture p = PalettePicture(256, kW, kH);
    const CImage image = Loaded(EncodeBmp(p, BmpOptions{8}));
    QImage out = Canvas(kW, kH);
    bool drawn = false, done = false;
    std::mutex mutex;
    std::condition_variable finished;
    ASSERT_TRUE(StartOnPool(*QThreadPool::globalInstance(), [&] {
        {
            QPainter painter(&out);
            drawn = image.Draw(painter, QRect(0, 0, kW, kH), 0, QRect());
        }
        const std::lock_guard lock(mutex);
        done = true;
        finished.notify_one();
    }, false));
    {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return done; });
    }
    ASSERT_TRUE(drawn);
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (out.pixel(x, y) != Expected(p, x, y) && ++wrong <= 3)
                ADD_FAILURE() << "device " << x << "," << y;
    EXPECT_EQ(wrong, 0);
}

TEST(Draw, PlacementFlags)
{
    const Picture p = RgbPicture(4, 2);
    const CImage image = Loaded(EncodeBmp(p, BmpOptions{24}));
    struct Case {
        const char* name;
        uint32_t flags;
        QRect placed; // where the picture must land in a 40 x 40 window
    } cases[] = {
        {"fit, proportions, centred", 0x1FF, QRect(0, 10, 40, 20)},
        {"fit, proportions, not centred", 0x1F3, QRect(0, 0, 40, 20)},
        {"fit without proportions", 0x0FF, QRect(0, 0, 40, 40)},
        {"no enlarging", 0x1AD, QRect(18, 19, 4, 2)},
        {"enlarge the width only", 0x11D, QRect(18, 19, 4, 2)}, // proportions hold it back
        {"enlarge the width, free proportions", 0x01D, QRect(0, 19, 40, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = Drawn(image, {40, 40}, QRect(0, 0, 40, 40), c.flags);
        const double bw = c.placed.width() / 4.0, bh = c.placed.height() / 2.0;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(out.pixel(c.placed.x() + int(bw * (x + 0.5)), c.placed.y() + int(bh * (y + 0.5))), Expected(p, x, y));
        for (QPoint outside : {c.placed.topLeft() - QPoint(1, 1), c.placed.bottomRight() + QPoint(1, 1)})
            if (QRect(0, 0, 40, 40).contains(outside)) {
                EXPECT_EQ(out.pixel(outside), kBackground);
            }
    }
}

TEST(Draw, SourceRectangleAndTheOutsideOfThePicture)
{
    const Picture p = RgbPicture(4, 4);
    const CImage image = Loaded(EncodeBmp(p, BmpOptions{24}));
    const QImage inner = Drawn(image, {20, 20}, QRect(0, 0, 20, 20), 0x1FF, QRect(1, 1, 2, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(inner.pixel(10 * x + 5, 10 * y + 5), Expected(p, x + 1, y + 1));

    // Half of this source lies left of and above the picture: that half draws nothing.
    const QImage outside = Drawn(image, {40, 40}, QRect(0, 0, 40, 40), 0x1FF, QRect(-2, -2, 4, 4));
    EXPECT_EQ(outside.pixel(5, 5), kBackground);
    EXPECT_EQ(outside.pixel(25, 5), kBackground);
    EXPECT_EQ(outside.pixel(25, 25), Expected(p, 0, 0));
    EXPECT_EQ(outside.pixel(35, 35), Expected(p, 1, 1));
}

TEST(Draw, TransparencyLeavesOutItsEntryAndCountsSourceRowsFromTheBottom)
{
    // A layer picture: white outline on black, black transparent, white recoloured.
    CImage layer;
    layer.Create(2, 4, 1);
    layer.SetPixel(0, 0, 1); // bottom row, left
    layer.SetPixel(1, 3, 1); // top row, right
    layer.SetTransparentColor(0, true);
    layer.ReplaceColor(Colour(255, 255, 255), Colour(0, 0, 0)); // drawn black: still shows

    // Source rows 0..1 from the bottom are the picture's two lowest rows.
    const QImage bottom = Drawn(layer, {20, 20}, QRect(0, 0, 20, 20), 0x9FD, QRect(0, 0, 2, 2));
    EXPECT_EQ(bottom.pixel(5, 15), qRgb(0, 0, 0)); // the outline pixel
    EXPECT_EQ(bottom.pixel(15, 15), kBackground);  // transparent
    EXPECT_EQ(bottom.pixel(15, 5), kBackground);

    const QImage top = Drawn(layer, {20, 20}, QRect(0, 0, 20, 20), 0x9FD, QRect(0, 2, 2, 2));
    EXPECT_EQ(top.pixel(15, 5), qRgb(0, 0, 0));
    EXPECT_EQ(top.pixel(5, 15), kBackground);

    // Without the flag the same rectangle counts from the top and nothing is left out.
    const QImage plain = Drawn(layer, {20, 20}, QRect(0, 0, 20, 20), 0x1FD, QRect(0, 0, 2, 2));
    EXPECT_EQ(plain.pixel(15, 5), qRgb(0, 0, 0));
    EXPECT_EQ(plain.pixel(5, 5), qRgb(0, 0, 0)); // index 0 is black too, and opaque here
}

TEST(Draw, TransparentColourOfTrueColourPictures)
{
    const Picture p = RgbPicture(2, 1);
    CImage image = Loaded(EncodeBmp(p, BmpOptions{24}));
    image.SetTransparentColor(p.RgbAt(1, 0), true);
    const QImage out = Drawn(image, {20, 10}, QRect(0, 0, 20, 10), 0x9FD);
    EXPECT_EQ(out.pixel(5, 5), Expected(p, 0, 0));
    EXPECT_EQ(out.pixel(15, 5), kBackground);
}

TEST(Draw, StaysInsideTheDestinationAndTheClip)
{
    const CImage image = Loaded(EncodeBmp(RgbPicture(8, 8), BmpOptions{24}));
    QImage canvas = Canvas(30, 30);
    QPainter painter(&canvas);
    painter.setClipRect(QRect(0, 0, 15, 30));
    EXPECT_TRUE(image.Draw(painter, QRect(5, 5, 20, 20), 0x1FF, QRect()));
    painter.end();
    EXPECT_EQ(canvas.pixel(2, 10), kBackground);  // left of the destination
    EXPECT_NE(canvas.pixel(10, 10), kBackground); // drawn
    EXPECT_EQ(canvas.pixel(20, 10), kBackground); // clipped away
}

TEST(Draw, NothingToDraw)
{
    CImage empty;
    QImage canvas = Canvas(4, 4);
    QPainter painter(&canvas);
    EXPECT_FALSE(empty.Draw(painter, QRect(0, 0, 4, 4), 0x1FF, QRect()));
    const CImage image = Loaded(EncodeBmp(RgbPicture(2, 2), BmpOptions{24}));
    EXPECT_FALSE(image.Draw(painter, QRect(0, 0, 0, 4), 0x1FF, QRect()));
    EXPECT_FALSE(image.Draw(painter, QRect(0, 0, 4, 4), 0x1FF, QRect(0, 0, 0, 2)));
}

TEST(ToQImage, ConvertsOnlyTheRegionInItsOwnDepth)
{
    const Picture p = PalettePicture(16, 9, 5);
    const QImage part = Loaded(EncodeBmp(p, BmpOptions{4})).ToQImage(QRect(2, 1, 5, 3));
    ASSERT_EQ(part.size(), QSize(5, 3));
    EXPECT_EQ(part.format(), QImage::Format_Indexed8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(part.pixel(x, y), Expected(p, x + 2, y + 1));
    const Picture rgb = RgbPicture(9, 5);
    const QImage clipped = Loaded(EncodeBmp(rgb, BmpOptions{24})).ToQImage(QRect(7, 3, 10, 10));
    ASSERT_EQ(clipped.size(), QSize(2, 2));
    EXPECT_EQ(clipped.pixel(1, 1), Expected(rgb, 8, 4));
}

} // namespace
