// Lengths between pixels and millimetres under the three scale types, and
// under both modes of a reference placed on the image. Expected values come
// from the formulas applied by hand or with a short script, in the order the
// conversion evaluates them.

#include "engine/ScaleConversion.h"
#include "tests/support/HostedRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Fixture on a hosted runner. Its default scale is two points 500 pixels apart standing for 50 mm,
// at 300 dpi with factor 1.25, and each test changes only what it checks.
class ConversionTest : public ::testing::Test, protected HostedRunner {
protected:
    // Ids of the scale's points. The third sits at (0, 0), and only CircleScale moves it.
    static constexpr int kId1 = 11, kId2 = 12, kId3 = 13;

    ConversionTest()
    {
        // Gives the probe the host's scenario, the same one whose points and scale the tests
        // change.
        probe.m_pScenario = &scenario;
        host.m_nResolution = 300;
        host.m_dFactor = 1.25;
        host.m_nXPelsPerMeter = 2954; // an image stored without resolution
        SetPoint(kId1, 100, 100);
        SetPoint(kId2, 600, 100);
        SetPoint(kId3, 0, 0);
        scenario.m_scale.m_nId1 = kId1;
        scenario.m_scale.m_nId2 = kId2;
        scenario.m_scale.m_nId3 = kId3;
        scenario.m_scale.m_nMode = smTwoPoints;
        scenario.m_scale.m_dValue = 50.0;
    }

    // Moves the point with this id if the scenario holds one, else appends a new point in state 1,
    // so calling it twice for an id never duplicates the point.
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

    // Bound to the host's scenario. The base class is built before this member, so the reference
    // is valid in the constructor body.
    CScenario& scenario = host.m_scenario;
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
    // Typed: mm = pixels / dpi x 25.4 x 1.015 / factor, so 100 pixels at 100 dpi give 25.781 mm,
    // factor 2 halves that, and 25.781 mm at factor 2 give back 200 pixels. Stored: mm = pixels /
    // pixels per metre x 1000 / factor, e.g. 100 / 3937 x 1000 / 1.5 = 16.9334. The trailing
    // digits are the exact double results, since EXPECT_EQ compares exactly.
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
        // Every field is set on each pass, so one case's settings never carry into the next.
        host.m_nScaleType = ScaleType(c.scaleType);
        host.m_nResolution = c.resolution;
        host.m_dFactor = c.factor;
        host.m_nXPelsPerMeter = c.xPelsPerMeter;
        EXPECT_EQ(host.PixelsToMm(c.pixels), c.mm) << c.what;
        EXPECT_EQ(host.MmToPixels(c.mmForPixels), c.pixelsOf) << c.what;
    }
}

TEST_F(ConversionTest, StoredResolutionOfAnEmptyImageGivesInfinity)
{
    host.m_nScaleType = stPredefined;
    host.m_nXPelsPerMeter = 0;
    // With no stored resolution the pixel length is divided by zero: 100 pixels give infinity, 0
    // pixels give 0/0 = NaN, and the way back multiplies by zero.
    EXPECT_EQ(host.PixelsToMm(100.0), kInf);
    EXPECT_TRUE(std::isnan(host.PixelsToMm(0.0)));
    EXPECT_EQ(host.MmToPixels(10.0), 0.0);
}

TEST_F(ConversionTest, TwoScalePointsIgnoreResolutionAndFactor)
{
    host.m_nScaleType = stOnImage;
    // Factor and dpi change together, 0.01 even making dpi 1, yet the two-point result must stay
    // 10 mm.
    for (double factor : {1.0, 2.0, 0.01}) {
        host.m_dFactor = factor;
        host.m_nResolution = int(factor * 100);
        // 500 pixels for 50 mm.
        EXPECT_EQ(host.PixelsToMm(100.0), 10.0) << factor;
        EXPECT_EQ(host.MmToPixels(10.0), 100.0) << factor;
    }
    // Points (100, 100) and (400, 500): 500 pixels apart again.
    SetPoint(kId2, 400, 500);
    // The printed 3.6999999999999997 rather than 3.7 is the rounding of the conversion's own order
    // of operations on 37 pixels, 500 pixels and 50 mm.
    EXPECT_EQ(host.PixelsToMm(37.0), 3.6999999999999997);
    EXPECT_EQ(host.MmToPixels(3.7), 37.0);
}

TEST_F(ConversionTest, MovingAScalePointChangesLaterConversions)
{
    host.m_nScaleType = stOnImage;
    EXPECT_EQ(host.PixelsToMm(100.0), 10.0);
    // The points are read at each conversion, so the new distance applies at once: 50 mm over 250
    // pixels is 0.2 mm a pixel.
    SetPoint(kId2, 350, 100); // 250 pixels for 50 mm
    EXPECT_EQ(host.PixelsToMm(100.0), 20.0);
    EXPECT_EQ(host.MmToPixels(20.0), 100.0);
}

TEST_F(ConversionTest, CoincidentScalePointsGiveInfinityOrNaN)
{
    host.m_nScaleType = stOnImage;
    SetPoint(kId2, 100, 100);
    // Zero distance between the scale points: 100 pixels give infinity, 0 pixels give NaN, and
    // millimetres give 0 pixels.
    EXPECT_EQ(host.PixelsToMm(100.0), kInf);
    EXPECT_TRUE(std::isnan(host.PixelsToMm(0.0)));
    EXPECT_EQ(host.MmToPixels(10.0), 0.0);
}

TEST_F(ConversionTest, ThreeScalePointsMeasureADiameter)
{
    host.m_nScaleType = stOnImage;
    // In circle mode the scale value is the diameter, 200 pixels for 20 mm, so 100 pixels are 10
    // mm.
    CircleScale(20.0); // the first point is 100 pixels from the centre
    EXPECT_EQ(host.PixelsToMm(100.0), 10.0);
    EXPECT_EQ(host.MmToPixels(10.0), 100.0);
    EXPECT_EQ(host.MmToPixels(20.0), 200.0);
}

TEST_F(ConversionTest, ThreeScalePointsAddTheCentreLinesWhenTheyAreShown)
{
    host.m_nScaleType = stOnImage;
    CircleScale(20.0);

    // With centre lines hidden the conversions leave the construction table empty.
    probe.m_bHideCentreLines = true;
    host.PixelsToMm(1.0);
    host.MmToPixels(1.0);
    EXPECT_TRUE(probe.m_construction.Lines().empty());

    probe.m_bHideCentreLines = false;
    host.PixelsToMm(1.0);
    // The table is not cleared between conversions. Each one adds its four lines of two entries,
    // so the second brings it to 16.
    EXPECT_EQ(probe.m_construction.Lines().size(), 8u); // two chords and their bisectors
    host.MmToPixels(1.0);
    EXPECT_EQ(probe.m_construction.Lines().size(), 16u);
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
        host.m_nScaleType = ScaleType(s.scaleType);
        if (s.mode == smCircle)
            CircleScale(23.5);
        // A fraction and a negative length are included. The tolerance is 1e-14 of the input, so
        // the way back must undo the way there to within rounding.
        for (double pixels : {1.0, 100.0, 12345.678, -40.0}) {
            const double back = host.MmToPixels(host.PixelsToMm(pixels));
            EXPECT_NEAR(back, pixels, std::fabs(pixels) * 1e-14) << s.what << " " << pixels;
        }
    }
}

} // namespace
