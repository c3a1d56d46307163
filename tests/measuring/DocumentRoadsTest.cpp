// What the document decides on the new-measurement and open roads, and the
// texts of its information dialogs.

#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/core/DocumentTexts.h"
#include "tests/measuring/TestDates.h"
#include "tests/support/ProgramState.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <iterator>
#include <vector>

using namespace kalvor::test;

using testdates::Local;

TEST(DocumentRoads, OnImageScaleCheck)
{
    // Each case gives the scenario's first scale point id, a scale type, and whether the document
    // reports the on-image scale as missing. In these cases only stOnImage with a first id of 0
    // counts as lacking; id 3 or any other type does not.
    struct Case {
        int firstScalePoint;
        int scaleType;
        bool lacks;
    } cases[] = {
        {0, stOnImage, true},
        {0, stComputed, false},
        {0, stPredefined, false},
        {3, stOnImage, false},
        {3, stComputed, false},
    };
    for (const Case& c : cases) {
        CScenario scenario;
        // Only the first scale point id is set. The second keeps whatever CScenario starts with,
        // so the check is shown to rest on m_nId1 alone.
        scenario.m_scale.m_nId1 = c.firstScalePoint;
        EXPECT_EQ(CKalvorDoc::LacksOnImageScale(scenario, c.scaleType), c.lacks)
            << c.firstScalePoint << " " << c.scaleType;
    }
}

TEST(DocumentRoads, ScaleSettingsTakenFromTheApplication)
{
    CKalvorApp app;
    // The application's settings are set once, before the loop, so both documents read the same
    // predefined 600 and 1.5.
    app.SetScaleSettings(stPredefined, 600, 1.5);
    for (bool layerMode : {false, true}) {
        CKalvorDoc doc;
        // Default layer properties are enough to put the document in layer mode. After that,
        // TakeScaleSettings gives stOnImage in place of the application's type but still copies
        // its resolution and factor.
        if (layerMode)
            doc.AcceptLayerProperties(CKalvorDoc::LayerProperties{}, app);
        doc.TakeScaleSettings(app);
        EXPECT_EQ(doc.GetScaleType(), layerMode ? stOnImage : stPredefined) << layerMode;
        EXPECT_EQ(doc.GetResolution(), 600);
        EXPECT_EQ(doc.GetFactor(), 1.5);
    }
}

TEST(DocumentRoads, NewMeasuresDialogFields)
{
    // The current time is passed in rather than read inside ProposeNewMeasures, so a case whose
    // title yields no date can expect exactly this value.
    const int64_t now = Local(2024, 6, 1, 10);
    struct Case {
        const char* what;
        bool recover;
        std::string title; // UTF-8
        int scaleType;
        std::string patient; // code page 1252
        int64_t date;
        std::string scaleText;
    } cases[] = {
        {"last patient", false, "Martin_19991231", stOnImage, "Durand", now, "Sur mesure"},
        {"recovered name and date", true, "Martin_19991231", stComputed, "Martin", Local(1999, 12, 31),
         "Calcul\u00e9e"},
        {"recovered name, no date", true, "Martin_19991331", stPredefined, "Martin", now, "Pr\u00e9d\u00e9finie"},
        {"title too short", true, "ab", 7, "", now, " "},
        {"accented title", true, "H\u00e9l\u00e8ne_20010315", stOnImage, "H\xE9l\xE8ne", Local(2001, 3, 15),
         "Sur mesure"},
    };
    for (const Case& c : cases) {
        CKalvorApp app;
        app.m_strLastPatient = "Durand";
        app.m_nLastSide = sideLeft;
        // Whether the title is parsed for a name and date is an application setting, switched here
        // for each case.
        RecoverNames(app, c.recover);
        app.SetScaleSettings(ScaleType(c.scaleType), app.GetResolution(), app.GetFactor());
        CKalvorDoc doc;
        doc.m_scenario.m_strName = "Hanche";
        doc.m_scenario.m_strText = "Face";
        const CKalvorDoc::NewMeasuresFields f = doc.ProposeNewMeasures(app, c.title, now);
        EXPECT_EQ(f.patient, c.patient) << c.what;
        EXPECT_EQ(f.date, c.date) << c.what;
        // The side always comes from the application's last side, whatever the title holds.
        EXPECT_EQ(f.side, sideLeft) << c.what;
        EXPECT_EQ(f.incidence, 0) << c.what;
        EXPECT_EQ(f.imageTitle, c.title) << c.what;
        EXPECT_EQ(f.scenarioName, "Hanche") << c.what;
        EXPECT_EQ(f.scenarioText, "Face") << c.what;
        EXPECT_EQ(f.scaleText, c.scaleText) << c.what;
    }
}

TEST(DocumentRoads, AcceptedDialogFillsDocumentAndApplication)
{
    CKalvorApp app;
    CKalvorDoc doc;
    CKalvorDoc::NewMeasuresFields f;
    f.patient = "Martin";
    f.date = Local(1999, 12, 31);
    f.incidence = 3;
    f.side = sideRight;
    // Accepting the dialog writes into both objects. The document takes the four fields, and the
    // application records the patient and side as the last ones used, for the next proposal.
    doc.AcceptNewMeasures(f, app);
    EXPECT_EQ(doc.GetPatient(), "Martin");
    EXPECT_EQ(doc.GetDate(), Local(1999, 12, 31));
    EXPECT_EQ(doc.GetIncidence(), 3);
    EXPECT_EQ(doc.GetSide(), sideRight);
    EXPECT_EQ(app.m_strLastPatient, "Martin");
    EXPECT_EQ(app.m_nLastSide, sideRight);
}

TEST(DocumentRoads, NewDocumentNameTitleAndModifiedFlag)
{
    struct Case {
        const char* what;
        bool layerMode;
        bool scenarioLoaded;
        std::string path, title;
        bool modified;
    } cases[] = {
        {"measurement", false, true, "/prog/Mesures/Dupont_20010315_rx1_c0.kvr", "Dupont_20010315_rx1_c0", true},
        {"display only", false, false, "/prog/Mesures/Dupont_20010315_rx1_c0.kvr", " ", false},
        {"layer template", true, true, "/prog/Calques/Tige_12_3Pts.lay", "Tige_12_3Pts", true},
    };
    for (const Case& c : cases) {
        CKalvorApp app;
        CKalvorDoc doc;
        CKalvorDoc::NewMeasuresFields measures;
        measures.patient = "Dupont";
        // The hour is given but the expected names hold only the date, 20010315.
        measures.date = Local(2001, 3, 15, 9);
        measures.incidence = 1;
        measures.side = sideRight;
        doc.AcceptNewMeasures(measures, app);
        if (c.layerMode)
            doc.AcceptLayerProperties({"Tige", "12", 3}, app);
        // A document without a loaded scenario gets the title " " and stays unmodified. In layer
        // mode the name comes from the layer properties, Tige, 12 and 3 points, and the file goes
        // under Calques with .lay.
        const CKalvorDoc::NewDocumentName n = doc.NameNewDocument("/prog", c.scenarioLoaded);
        EXPECT_EQ(n.path, c.path) << c.what;
        EXPECT_EQ(n.title, c.title) << c.what;
        EXPECT_EQ(n.modified, c.modified) << c.what;
    }
}

namespace {

// A 4 x 3 picture of 8 bits saved as BMP, with its horizontal resolution
// then set in the file header.
std::string WriteSmallBmp(const QTemporaryDir& dir, int32_t xPelsPerMeter)
{
    const std::string path = dir.filePath("small.bmp").toStdString();
    CImage image;
    // EXPECT rather than ASSERT is used here, because gtest's fatal assertions only work in
    // functions returning void.
    EXPECT_TRUE(image.Create(4, 3, 8));
    EXPECT_TRUE(image.Save(path));
    std::vector<char> bytes;
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t offset = 14 + 24; // file header, then the info header up to its resolution
    EXPECT_GT(bytes.size(), offset + 4);
    // The resolution is written least significant byte first, as BMP headers store it, the same
    // way PackedBitmap packs it.
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((xPelsPerMeter >> (8 * i)) & 0xFF);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

} // namespace

TEST(DocumentRoads, ReopenedMeasurementWithItsRadiograph)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CKalvorDoc doc;
    StoredMeasurement stored;
    stored.imagePath = WriteSmallBmp(dir, 3937);
    // Loading the radiograph must override these stored dimensions with the file's 4 x 3.
    stored.imageHeight = 480; // what the file stored: replaced by the image's own size
    stored.imageWidth = 640;
    ReadStored(doc, stored);
    EXPECT_TRUE(doc.ReloadRadiographOnOpen());
    // A successful reload also marks the image as loaded for the runner and fills the unprocessed
    // copy at the same size.
    EXPECT_TRUE(doc.m_runner.IsImageLoaded());
    EXPECT_EQ(doc.GetImageWidth(), 4);
    EXPECT_EQ(doc.GetImageHeight(), 3);
    EXPECT_EQ(doc.GetOriginalImage().GetWidth(), 4);
    EXPECT_EQ(doc.GetOriginalImage().GetHeight(), 3);

    const ImageInfoFields info = ImageInfoOf(doc.GetImagePath(), doc.GetImageWidth(), doc.GetImageHeight(),
                                             doc.m_image);
    EXPECT_EQ(info.path, doc.GetImagePath());
    EXPECT_EQ(info.width, 4);
    EXPECT_EQ(info.height, 3);
    // The colour count follows the 8-bit depth the picture was created with: 2 to the 8th, 256.
    EXPECT_EQ(info.colours, 256.0);
    EXPECT_EQ(info.dotsPerInch, 100); // 3937 x 0.0254 = 99.9998
}

// The resolution the image information shows: the whole number of dots per
// inch nearest to the pixels per metre stored, which writers store rounded;
// the picture keeps its pixels per metre for the scale.
TEST(DocumentRoads, ImageInformationShowsTheNearestWholeDotsPerInch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        int32_t pelsPerMetre;
        int dotsPerInch;
    } cases[] = {
        {11811, 300},    // 299.9994
        {5906, 150},     // 150.0124
        {2835, 72},      // 72.009
        {2834, 72},      // 71.9836
        {2953, 75},      // 75.0062
        {1003, 25},      // 25.4762
        {1004, 26},      // 25.5016
        {393700, 10000}, // 9999.98
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pelsPerMetre);
        CImage image;
        ASSERT_TRUE(image.Load(WriteSmallBmp(dir, c.pelsPerMetre)));
        // This checks that the header value survives saving and loading unchanged, so any error in
        // the expected dots per inch lies in the conversion alone.
        ASSERT_EQ(image.GetXPelsPerMeter(), c.pelsPerMetre);
        // The path and size passed are arbitrary. Only the image's pixels per metre decides the
        // resolution, rounded to the nearest whole number: 1003 gives 25.4762, so 25, and 1004
        // gives 25.5016, so 26.
        EXPECT_EQ(ImageInfoOf("rx.bmp", 4, 3, image).dotsPerInch, c.dotsPerInch);
    }
}

TEST(DocumentRoads, ReopenedMeasurementWhoseRadiographIsGone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CKalvorDoc doc;
    StoredMeasurement stored;
    stored.imagePath = dir.filePath("moved.bmp").toStdString();
    stored.imageHeight = 480;
    stored.imageWidth = 640;
    ReadStored(doc, stored);
    // When the file is missing the reload fails without throwing. The runner is left without an
    // image, both pictures stay empty, and the stored 640 x 480 stays the document's size.
    EXPECT_FALSE(doc.ReloadRadiographOnOpen());
    EXPECT_FALSE(doc.m_runner.IsImageLoaded());
    EXPECT_EQ(doc.GetImageWidth(), 640);
    EXPECT_EQ(doc.GetImageHeight(), 480);
    EXPECT_TRUE(doc.m_image.IsEmpty());
    EXPECT_TRUE(doc.GetOriginalImage().IsEmpty());
}

TEST(DocumentRoads, ScaleTypeTexts)
{
    struct Case {
        int type;
        std::string text;
    } cases[] = {
        {stOnImage, "Sur mesure"}, {stComputed, "Calcul\u00e9e"}, {stPredefined, "Pr\u00e9d\u00e9finie"},
        {3, " "}, {-1, " "},
    };
    // Types 3 and -1 fall outside the known three and both give " ". The second check shows that
    // ReadStored keeps such a raw value rather than replacing it with a known type.
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleTypeText(c.type), c.text) << c.type;
        CKalvorDoc doc;
        StoredMeasurement stored;
        stored.scaleType = c.type; // a file holds any type
        ReadStored(doc, stored);
        EXPECT_EQ(ScaleTypeText(doc.GetScaleType()), c.text) << c.type;
    }
}
