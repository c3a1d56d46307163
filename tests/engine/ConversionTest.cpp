// Lengths between pixels and millimetres under the three scale types, and
// under both modes of a reference placed on the image. Expected values come
// from the formulas applied by hand or with a short script, in the order the
// conversion evaluates them.

#include "engine/ScenarioRunner.h"
#include "measuring/KalvorDoc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// A 1 x 1 picture of 24 bits whose header stores that horizontal resolution.
std::vector<uint8_t> PackedBitmap(int32_t xPelsPerMeter)
{
    std::vector<uint8_t> bytes(40 + 4, 0);
    auto put32 = [&bytes](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    put32(0, 40); // header size
    put32(4, 1);  // width
    put32(8, 1);  // height
    bytes[12] = 1;  // planes
    bytes[14] = 24; // bits per pixel
    put32(20, 4);   // image size: one row padded to 4 bytes
    put32(24, uint32_t(xPelsPerMeter));
    put32(28, uint32_t(xPelsPerMeter));
    return bytes;
}

class ConversionTest : public ::testing::Test {
protected:
    static constexpr int kId1 = 11, kId2 = 12, kId3 = 13;

    ConversionTest()
    {
        runner.m_pScenario = &scenario;
        doc.m_nResolution = 300;
        doc.m_dFactor = 1.25;
        EXPECT_TRUE(doc.m_image.Create(4, 4, 8)); // 2954 pixels per metre
        SetPoint(kId1, 100, 100);
        SetPoint(kId2, 600, 100);
        SetPoint(kId3, 0, 0);
        scenario.m_scale.m_nId1 = kId1;
        scenario.m_scale.m_nId2 = kId2;
        scenario.m_scale.m_nId3 = kId3;
        scenario.m_scale.m_nMode = smTwoPoints;
        scenario.m_scale.m_dValue = 50.0;
    }

    void SetPoint(int id, int x, int y)
    {
        for (auto& point : scenario.m_points)
            if (point->m_nId == id) {
                point->m_pt = CPoint{x, y};
                return;
            }
        auto point = std::make_unique<CMyPoint>();
        point->m_nId = id;
        point->m_nState = 1;
        point->m_pt = CPoint{x, y};
        scenario.m_points.AddTail(std::move(point));
    }

    // Three points on the circle of centre (200, 200) and radius 100.
    void CircleScale(double diameter)
    {
        scenario.m_scale.m_nMode = smCircle;
        scenario.m_scale.m_dValue = diameter;
        SetPoint(kId1, 300, 200);
        SetPoint(kId2, 200, 300);
        SetPoint(kId3, 100, 200);
    }

    CKalvorDoc doc;
    CScenarioRunner& runner = doc.m_runner;
    CScenario& scenario = doc.m_scenario;
};

struct ResolutionCase {
    const char* what;
    int scaleType;
    int resolution; // dots per inch
    int xPelsPerMeter;
    double factor;
    double pixels, mm;            // converted one way
    double mmForPixels, pixelsOf; // and the other
};

TEST_F(ConversionTest, ResolutionTypes)
{
    const ResolutionCase cases[] = {
        {"typed 100 dpi", stComputed, 100, 2954, 1.0, 100.0, 25.780999999999995, 25.781, 100.00000000000001},
        {"typed, factor 2 halves", stComputed, 100, 2954, 2.0, 100.0, 12.890499999999998, 25.781, 200.00000000000003},
        {"typed 300 dpi", stComputed, 300, 2954, 1.25, 512.0, 35.199658666666664, 40.0, 581.8238237461698},
        {"unknown type 3 as typed", 3, 100, 2954, 1.0, 100.0, 25.780999999999995, 25.781, 100.00000000000001},
        {"unknown type -1 as typed", -1, 100, 2954, 2.0, 100.0, 12.890499999999998, 25.781, 200.00000000000003},
        // Without the 1.015 correction.
        {"stored 2954 ppm", stPredefined, 100, 2954, 1.0, 100.0, 33.852403520649965, 33.8524, 99.99998960000002},
        {"stored 3937 ppm", stPredefined, 100, 3937, 1.5, 100.0, 16.93336720006773, 10.0, 59.05499999999999},
    };
    for (const ResolutionCase& c : cases) {
        doc.m_nScaleType = c.scaleType;
        doc.m_nResolution = c.resolution;
        doc.m_dFactor = c.factor;
        ASSERT_TRUE(doc.m_image.Attach(PackedBitmap(c.xPelsPerMeter))) << c.what;
        ASSERT_EQ(doc.m_image.GetXPelsPerMeter(), c.xPelsPerMeter) << c.what;
        EXPECT_EQ(doc.PixelsToMm(c.pixels), c.mm) << c.what;
        EXPECT_EQ(doc.MmToPixels(c.mmForPixels), c.pixelsOf) << c.what;
    }
}

TEST_F(ConversionTest, StoredResolutionOfAnEmptyImageGivesInfinity)
{
    doc.m_nScaleType = stPredefined;
    doc.m_image.Free();
    ASSERT_EQ(doc.m_image.GetXPelsPerMeter(), 0);
    EXPECT_EQ(doc.PixelsToMm(100.0), kInf);
    EXPECT_TRUE(std::isnan(doc.PixelsToMm(0.0)));
    EXPECT_EQ(doc.MmToPixels(10.0), 0.0);
}

TEST_F(ConversionTest, TwoScalePointsIgnoreResolutionAndFactor)
{
    doc.m_nScaleType = stOnImage;
    for (double factor : {1.0, 2.0, 0.01}) {
        doc.m_dFactor = factor;
        doc.m_nResolution = int(factor * 100);
        // 500 pixels for 50 mm.
        EXPECT_EQ(doc.PixelsToMm(100.0), 10.0) << factor;
        EXPECT_EQ(doc.MmToPixels(10.0), 100.0) << factor;
    }
    // Points (100, 100) and (400, 500): 500 pixels apart again.
    SetPoint(kId2, 400, 500);
    EXPECT_EQ(doc.PixelsToMm(37.0), 3.6999999999999997);
    EXPECT_EQ(doc.MmToPixels(3.7), 37.0);
}

TEST_F(ConversionTest, MovingAScalePointChangesLaterConversions)
{
    doc.m_nScaleType = stOnImage;
    EXPECT_EQ(doc.PixelsToMm(100.0), 10.0);
    SetPoint(kId2, 350, 100); // 250 pixels for 50 mm
    EXPECT_EQ(doc.PixelsToMm(100.0), 20.0);
    EXPECT_EQ(doc.MmToPixels(20.0), 100.0);
}

TEST_F(ConversionTest, CoincidentScalePointsGiveInfinityOrNaN)
{
    doc.m_nScaleType = stOnImage;
    SetPoint(kId2, 100, 100);
    EXPECT_EQ(doc.PixelsToMm(100.0), kInf);
    EXPECT_TRUE(std::isnan(doc.PixelsToMm(0.0)));
    EXPECT_EQ(doc.MmToPixels(10.0), 0.0);
}

TEST_F(ConversionTest, ThreeScalePointsMeasureADiameter)
{
    doc.m_nScaleType = stOnImage;
    CircleScale(20.0); // the first point is 100 pixels from the centre
    EXPECT_EQ(doc.PixelsToMm(100.0), 10.0);
    EXPECT_EQ(doc.MmToPixels(10.0), 100.0);
    EXPECT_EQ(doc.MmToPixels(20.0), 200.0);
}

TEST_F(ConversionTest, ThreeScalePointsAddTheCentreLinesWhenTheyAreShown)
{
    doc.m_nScaleType = stOnImage;
    CircleScale(20.0);

    runner.m_bHideCentreLines = true;
    doc.PixelsToMm(1.0);
    doc.MmToPixels(1.0);
    EXPECT_TRUE(runner.m_aLines.empty());

    runner.m_bHideCentreLines = false;
    doc.PixelsToMm(1.0);
    EXPECT_EQ(runner.m_aLines.size(), 8u); // two chords and their bisectors
    doc.MmToPixels(1.0);
    EXPECT_EQ(runner.m_aLines.size(), 16u);
}

TEST_F(ConversionTest, MillimetresBackToPixelsUnderEveryTypeAndMode)
{
    struct Setting {
        const char* what;
        int scaleType;
        int mode;
    };
    const Setting settings[] = {
        {"typed", stComputed, smTwoPoints},
        {"stored", stPredefined, smTwoPoints},
        {"two scale points", stOnImage, smTwoPoints},
        {"three scale points", stOnImage, smCircle},
        {"unknown type", 7, smTwoPoints},
    };
    for (const Setting& s : settings) {
        doc.m_nScaleType = s.scaleType;
        if (s.mode == smCircle)
            CircleScale(23.5);
        for (double pixels : {1.0, 100.0, 12345.678, -40.0}) {
            const double back = doc.MmToPixels(doc.PixelsToMm(pixels));
            EXPECT_NEAR(back, pixels, std::fabs(pixels) * 1e-14) << s.what << " " << pixels;
        }
    }
}

} // namespace
