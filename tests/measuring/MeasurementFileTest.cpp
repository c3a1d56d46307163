// The .kvr file: written byte for byte, read back field by field, and every
// damaged file refused with its cause, the document left as it was.

#include "measuring/KalvorDoc.h"
#include "measuring/core/DocumentTexts.h"
#include "platform/archive/Archive.h"
#include "platform/archive/SafeFile.h"
#include "tests/support/Bytes.h"
#include "tests/support/ProgramState.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <limits>

using namespace testbytes;
using namespace kalvor::test;

namespace {

constexpr int32_t kDate = 984614400; // 2001-03-15 00:00:00 UTC

// A measurement of one point and one measure: the fields as a file gives
// them, then the scenario made element by element.
void FillSmall(CKalvorDoc& doc)
{
    // The header fields come in through ReadStored as a read would set them; side and scale type
    // must write as the Int(0) that Head gives, or the byte comparison in WritesEveryFieldInOrder
    // fails.
    ReadStored(doc, {.patient = "H\xE9l\xE8ne",
                     .date = kDate,
                     .incidence = 1,
                     .side = sideRight,
                     .imagePath = "/radios/Dupont_20010315.bmp",
                     .scaleType = stOnImage,
                     .resolution = 150,
                     .factor = 1.25,
                     .imageHeight = 480,
                     .imageWidth = 640});
    // SmallFile carries "## V6.0 ##" while this field holds an older tag, so
    // WritesEveryFieldInOrder passes only if the writer emits its own tag and ignores this field.
    doc.m_scenario.m_strTag = "## V5.0 ##"; // a scenario is always written in the newest form
    doc.m_scenario.m_strName = "Petit";
    // Its id, state, name and value are the Int(1), Int(2), Str("ANGLE") and Double(12.5) of
    // ScenarioWithPoints.
    auto measure = std::make_unique<CMeasure>();
    measure->m_nId = 1;
    measure->m_nState = 2;
    measure->m_strName = "ANGLE";
    measure->m_dValue = 12.5;
    doc.m_scenario.m_measures.AddTail(std::move(measure));
    // Point 7 at 30,40 is the one record of kPoints; the scale below names it as both of its ends.
    auto point = std::make_unique<CMyPoint>();
    point->m_nId = 7;
    point->m_nState = 1;
    point->m_strName = "P1";
    point->m_pt = {30, 40};
    doc.m_scenario.m_points.AddTail(std::move(point));
    // These match the Int(1), Double(20.0), Int(7), Int(7) near the end of the scenario's bytes;
    // the two Int(0)s there come from scale fields left unset here.
    doc.m_scenario.m_scale.m_nDefined = 1;
    doc.m_scenario.m_scale.m_dValue = 20.0;
    doc.m_scenario.m_scale.m_nId1 = 7;
    doc.m_scenario.m_scale.m_nId2 = 7;
}

// n empty lists, each written as a two-byte zero count, so EmptyLists(11) gives 22 zero bytes.
Bytes EmptyLists(int n) { return Bytes(size_t(2 * n), 0); }

// The fields before the scenario, each given on its own so that a case can
// change one.
struct Head {
    // The defaults mirror FillSmall field by field; changing one without the other breaks both the
    // write test and the read test.
    Bytes patient = Str("H\xE9l\xE8ne");
    Bytes date = Int(kDate);
    Bytes incidence = Int(1);
    Bytes side = Int(0);
    Bytes imagePath = Str("/radios/Dupont_20010315.bmp");
    Bytes scaleType = Int(0);
    Bytes resolution = Int(150);
    Bytes factor = Double(1.25);
    Bytes height = Int(480);
    Bytes width = Int(640);
    // The concatenation order is the file's field order, so a case that edits one member changes
    // only that field's bytes.
    Bytes Encode() const
    {
        return Concat({patient, date, incidence, side, imagePath, scaleType, resolution, factor, height, width});
    }
};

// The point list is passed in so that damage cases can swap just that list, while the tag, the
// name, the one measure, the eleven empty lists and the scale stay as in the small file.
Bytes ScenarioWithPoints(const Bytes& points)
{
    return Concat({
        Str("## V6.0 ##"), Str("Petit"), Str(" "),
        Word(1), NewClass(1, "CMeasure"), Int(1), Int(2), Str("ANGLE"), Str(" "), Word(0), Int(0), Double(12.5),
        points,
        EmptyLists(11),
        Int(1), Int(0), Double(20.0), Int(7), Int(7), Int(0),
    });
}

// Count 1, the class introduced by name, then id 7, state 1, name, text and the 30,40 position.
const Bytes kPoints = Concat({Word(1), NewClass(1, "CMyPoint"), Int(7), Int(1), Str("P1"), Str(" "), Int(30), Int(40)});

// The reference that written files are compared against, and the file that every truncation and
// byte change starts from.
Bytes SmallFile() { return Concat({Head().Encode(), ScenarioWithPoints(kPoints)}); }

// A document that holds something else than the small file, to see that a
// failed read changes nothing.
void FillSentinel(CKalvorDoc& doc)
{
    // Every header field and the scenario name differ from the small file, so a failed read that
    // wrote any of them shows up in ExpectSentinel.
    ReadStored(doc, {.patient = "Sentinel",
                     .date = 12345,
                     .incidence = 5,
                     .side = sideAny,
                     .imagePath = "sentinel.png",
                     .scaleType = stPredefined,
                     .resolution = 300,
                     .factor = 2.0,
                     .imageHeight = 11,
                     .imageWidth = 22});
    doc.m_scenario.m_strName = "SentinelScenario";
}

// The lists must stay empty too, which catches a read that appended points or measures before
// failing.
void ExpectSentinel(const CKalvorDoc& doc)
{
    EXPECT_EQ(doc.GetPatient(), "Sentinel");
    EXPECT_EQ(doc.GetDate(), 12345);
    EXPECT_EQ(doc.GetIncidence(), 5);
    EXPECT_EQ(doc.GetSide(), sideAny);
    EXPECT_EQ(doc.GetImagePath(), "sentinel.png");
    EXPECT_EQ(doc.GetScaleType(), stPredefined);
    EXPECT_EQ(doc.GetResolution(), 300);
    EXPECT_EQ(doc.GetFactor(), 2.0);
    EXPECT_EQ(doc.GetImageHeight(), 11);
    EXPECT_EQ(doc.GetImageWidth(), 22);
    EXPECT_EQ(doc.m_scenario.m_strName, "SentinelScenario");
    EXPECT_TRUE(doc.m_scenario.m_points.empty());
    EXPECT_TRUE(doc.m_scenario.m_measures.empty());
}

void ExpectSmall(const CKalvorDoc& doc)
{
    EXPECT_EQ(doc.GetPatient(), "H\xE9l\xE8ne");
    EXPECT_EQ(doc.GetDate(), kDate);
    EXPECT_EQ(doc.GetIncidence(), 1);
    EXPECT_EQ(doc.GetSide(), sideRight);
    EXPECT_EQ(doc.GetImagePath(), "/radios/Dupont_20010315.bmp");
    EXPECT_EQ(doc.GetScaleType(), stOnImage);
    EXPECT_EQ(doc.GetResolution(), 150);
    EXPECT_EQ(doc.GetFactor(), 1.25);
    EXPECT_EQ(doc.GetImageHeight(), 480);
    EXPECT_EQ(doc.GetImageWidth(), 640);
    const CScenario& s = doc.m_scenario;
    EXPECT_EQ(s.m_strTag, "## V6.0 ##");
    EXPECT_EQ(s.m_strName, "Petit");
    // ASSERT rather than EXPECT: the function returns before indexing [0] of a list of the wrong
    // size.
    ASSERT_EQ(s.m_measures.size(), 1u);
    EXPECT_EQ(s.m_measures[0]->m_strName, "ANGLE");
    EXPECT_EQ(s.m_measures[0]->m_nState, 2);
    EXPECT_EQ(s.m_measures[0]->m_dValue, 12.5);
    ASSERT_EQ(s.m_points.size(), 1u);
    EXPECT_EQ(s.m_points[0]->m_nId, 7);
    EXPECT_EQ(s.m_points[0]->m_pt, (CPoint{30, 40}));
    EXPECT_EQ(s.m_scale.m_nDefined, 1);
    EXPECT_EQ(s.m_scale.m_dValue, 20.0);
    EXPECT_EQ(s.m_scale.m_nId1, 7);
}

// The cause of a failed read of `bytes`, or nullopt when it succeeds.
std::optional<CArchiveException::Cause> ReadFailure(const Bytes& bytes, CKalvorDoc& doc)
{
    // Built on bytes, the archive reads; built by default, as in WritesEveryFieldInOrder, it
    // stores, so the same Serialize call serves both directions.
    CArchive ar(bytes);
    try {
        doc.Serialize(ar);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return std::nullopt;
}

Bytes ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A path that cannot be opened gives an empty result rather than an error, since the stream's
    // buffer yields end of input at once.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

TEST(MeasurementFile, WritesEveryFieldInOrder)
{
    CKalvorDoc doc;
    FillSmall(doc);
    CArchive ar;
    doc.Serialize(ar);
    // The comparison is byte for byte, so any reordered, missing or extra field fails here.
    EXPECT_EQ(ar.Buffer(), SmallFile());
}

TEST(MeasurementFile, ReadsEveryFieldBack)
{
    CKalvorDoc doc;
    FillSentinel(doc);
    // Starting from the sentinel rather than an empty document checks that reading replaces every
    // header field instead of keeping old values.
    CArchive ar(SmallFile());
    doc.Serialize(ar);
    // A reader that stopped before the last fields would fail here even where ExpectSmall does not
    // check them.
    EXPECT_EQ(ar.Remaining(), 0u);
    ExpectSmall(doc);
}

TEST(MeasurementFile, RoundTripThroughAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("Dupont_20010315_rx1_c0.kvr").toStdString();
    CKalvorDoc written;
    FillSmall(written);
    written.WriteMeasurementFile(path);
    // The file on disk must hold exactly the bytes that Serialize stores.
    EXPECT_EQ(ReadFileBytes(path), SmallFile());

    CKalvorDoc read;
    read.ReadMeasurementFile(path);
    ExpectSmall(read);
}

TEST(MeasurementFile, EveryTruncationFailsAndChangesNothing)
{
    const Bytes whole = SmallFile();
    // Every proper prefix, from the empty file to all but the last byte, must be refused.
    for (size_t length = 0; length < whole.size(); ++length) {
        CKalvorDoc doc;
        FillSentinel(doc);
        const auto cause = ReadFailure(Bytes(whole.begin(), whole.begin() + length), doc);
        ASSERT_TRUE(cause.has_value()) << "cut at " << length;
        // Either cause is accepted, depending on whether the cut falls inside a fixed-size field
        // or leaves a length or count that outruns the bytes left.
        EXPECT_TRUE(*cause == CArchiveException::endOfFile || *cause == CArchiveException::sizeOverRemaining)
            << "cut at " << length << " of " << whole.size() << ": " << CArchiveException::CauseText(*cause);
        // Each failed read must leave the document untouched, so the reader may change it only
        // once the whole file has been taken.
        ExpectSentinel(doc);
    }
}

TEST(MeasurementFile, DamagedFieldsFailWithTheirCause)
{
    using C = CArchiveException;
    const Bytes scenario = ScenarioWithPoints(kPoints);
    // withHead changes one header field through the given lambda and keeps the scenario intact;
    // withPoints keeps the header and swaps only the point list.
    auto withHead = [&](auto change) {
        Head head;
        change(head);
        return Concat({head.Encode(), scenario});
    };
    auto withPoints = [](const Bytes& points) { return Concat({Head().Encode(), ScenarioWithPoints(points)}); };
    // Each case damages one spot: a one-byte length of 250, and a 0xFF, 0xFFFF lead to a four-byte
    // length of 0x7FFFFFFF, both longer than the rest of the file; a NaN or infinite factor; a
    // negative height or width; a point count of 60000 with nothing after the class; a class name
    // the reader does not know; ClassTag(1) followed by a measure's fields; a zero tag where a
    // point record belongs.
    struct Case {
        const char* what;
        Bytes bytes;
        C::Cause cause;
    } cases[] = {
        {"patient longer than the file", withHead([](Head& h) { h.patient = Concat({Byte(250), Text("ab")}); }),
         C::sizeOverRemaining},
        {"patient of a 32-bit length over the file",
         withHead([](Head& h) { h.patient = Concat({Byte(0xFF), Word(0xFFFF), Dword(0x7FFFFFFF)}); }),
         C::sizeOverRemaining},
        {"factor not a number",
         withHead([](Head& h) { h.factor = Double(std::numeric_limits<double>::quiet_NaN()); }), C::badValue},
        {"infinite factor", withHead([](Head& h) { h.factor = Double(std::numeric_limits<double>::infinity()); }),
         C::badValue},
        {"negative height", withHead([](Head& h) { h.height = Int(-1); }), C::badValue},
        {"negative width", withHead([](Head& h) { h.width = Int(-640); }), C::badValue},
        {"point count over the file", withPoints(Concat({Word(60000), NewClass(1, "CMyPoint")})),
         C::sizeOverRemaining},
        {"unknown class among the points",
         withPoints(Concat({Word(1), NewClass(1, "CWindow"), Int(7), Int(1), Str("P1"), Str(" "), Int(0), Int(0)})),
         C::badClass},
        {"a measure among the points",
         withPoints(Concat({Word(1), ClassTag(1), Int(1), Int(2), Str("M"), Str(" "), Word(0), Int(0), Double(0)})),
         C::wrongClass},
        {"null point record", withPoints(Concat({Word(1), Word(0)})), C::nullObject},
    };
    // A fresh sentinel document for each case, so a case that wrongly changed one cannot hide
    // behind the next.
    for (const Case& c : cases) {
        CKalvorDoc doc;
        FillSentinel(doc);
        const auto cause = ReadFailure(c.bytes, doc);
        ASSERT_TRUE(cause.has_value()) << c.what;
        EXPECT_EQ(*cause, c.cause) << c.what << ": " << CArchiveException::CauseText(*cause);
        ExpectSentinel(doc);
    }
}

TEST(MeasurementFile, EveryChangedByteIsReadWholeOrRefusedWhole)
{
    // Each byte of the small file set to each of a few values: the read
    // either takes a whole file or fails with a cause and changes nothing.
    const Bytes whole = SmallFile();
    for (size_t at = 0; at < whole.size(); ++at) {
        // The values cover zero, one, both sides of the sign bit and the all-ones byte.
        for (uint8_t value : {uint8_t(0x00), uint8_t(0x01), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF)}) {
            Bytes changed = whole;
            changed[at] = value;
            CKalvorDoc doc;
            FillSentinel(doc);
            if (ReadFailure(changed, doc).has_value()) {
                ExpectSentinel(doc);
                // HasFailure stays true once set, so FAIL stops the test at the first failing
                // position and names it, instead of repeating sentinel failures for every later
                // byte.
                if (::testing::Test::HasFailure())
                    FAIL() << "byte " << at << " set to " << int(value);
            } else {
                // A read that succeeds may take the changed value; it only has to have replaced
                // the sentinel's patient.
                EXPECT_NE(doc.GetPatient(), "Sentinel") << "byte " << at << " set to " << int(value);
            }
        }
    }
}

TEST(MeasurementFile, EdgeValuesThatAreRead)
{
    struct Case {
        const char* what;
        Head head;
        int64_t date;
    };
    Head before1970;
    // -86400 is one day of seconds below zero, so the field has to be read as a signed value.
    before1970.date = Int(-86400);
    Head lastSecond;
    // The largest value the four-byte field holds.
    lastSecond.date = Int(std::numeric_limits<int32_t>::max());
    for (const Case& c : {Case{"a day before 1970", before1970, -86400},
                          Case{"the last 32-bit second", lastSecond, std::numeric_limits<int32_t>::max()}}) {
        CKalvorDoc doc;
        CArchive ar(Concat({c.head.Encode(), ScenarioWithPoints(kPoints)}));
        doc.Serialize(ar);
        EXPECT_EQ(doc.GetDate(), c.date) << c.what;
    }
}

// Values that no list of the dialogs offers are no damage: the file opens,
// keeps them, writes them back as read, and shows and converts them as the
// unknown values they are.
TEST(MeasurementFile, ValuesOutsideTheDialogsListsAreKept)
{
    struct Case {
        const char* what;
        int32_t incidence, side, scaleType;
    } cases[] = {
        {"incidence 6", 6, 0, 0},  {"incidence -1", -1, 0, 0},       {"side 3", 1, 3, 0},
        {"side -1", 1, -1, 0},     {"scale type 3", 1, 0, 3},        {"scale type -7", 1, 0, -7},
        {"all three", 99, 42, 1000},
    };
    for (const Case& c : cases) {
        Head head;
        head.incidence = Int(c.incidence);
        head.side = Int(c.side);
        head.scaleType = Int(c.scaleType);
        const Bytes file = Concat({head.Encode(), ScenarioWithPoints(kPoints)});
        CKalvorDoc doc;
        CArchive in(file);
        ASSERT_NO_THROW(doc.Serialize(in)) << c.what;
        EXPECT_EQ(doc.GetIncidence(), c.incidence) << c.what;
        EXPECT_EQ(doc.GetSide(), c.side) << c.what;
        EXPECT_EQ(doc.GetScaleType(), c.scaleType) << c.what;

        CArchive out;
        doc.Serialize(out);
        EXPECT_EQ(out.Buffer(), file) << c.what;

        // Only scale types below stOnImage or above stPredefined reach this branch; among the
        // cases, 3, -7 and 1000.
        if (c.scaleType > stPredefined || c.scaleType < stOnImage) {
            EXPECT_EQ(ScaleTypeText(doc.GetScaleType()), " ") << c.what;
            // "Calculée": 150 dots per inch, factor 1.25, the 1.015 correction.
            EXPECT_DOUBLE_EQ(doc.PixelsToMm(150.0), 25.4 / 1.25 * 1.015) << c.what;
            // 150 pixels at 150 dots per inch are 25.4 mm; divided by the factor 1.25 that gives
            // 20.32, times 1.015 gives 20.6248, and MmToPixels must map it back to 150.
            EXPECT_DOUBLE_EQ(doc.MmToPixels(25.4 / 1.25 * 1.015), 150.0) << c.what;
        }
    }
}

TEST(MeasurementFile, FailedReadsOfFilesNameTheirCause)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string cut = dir.filePath("cut.kvr").toStdString();
    const Bytes whole = SmallFile();
    // The patient takes 7 bytes (length byte and six characters), the date 4 and the incidence 4,
    // which makes 15, so 17 keeps two of the side's four bytes and the read runs out inside a
    // fixed-size field.
    WriteFileBytes(cut, Bytes(whole.begin(), whole.begin() + 17)); // inside the side field
    struct Case {
        std::string path;
        CArchiveException::Cause cause;
    } cases[] = {
        {dir.filePath("missing.kvr").toStdString(), CArchiveException::fileError},
        {dir.path().toStdString(), CArchiveException::fileError}, // a folder
        {cut, CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        CKalvorDoc doc;
        FillSentinel(doc);
        try {
            doc.ReadMeasurementFile(c.path);
            // Reached only when nothing was thrown; ADD_FAILURE lets the sentinel check below
            // still run.
            ADD_FAILURE() << c.path << " was read";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << c.path << ": " << e.what();
        }
        ExpectSentinel(doc);
    }
}

TEST(MeasurementFile, FailedSavesKeepThePreviousFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("m.kvr").toStdString();
    const Bytes previous = Text("previous content");

    // A date the 32-bit field cannot hold, and a write that fails half way.
    WriteFileBytes(path, previous);
    {
        CKalvorDoc doc;
        FillSmall(doc);
        // The date picker of the new-measurement dialog goes past 2038.
        CKalvorApp app;
        CKalvorDoc::NewMeasuresFields late;
        // One past the largest int32_t, computed in int64_t so that the addition cannot overflow.
        late.date = int64_t(std::numeric_limits<int32_t>::max()) + 1;
        // The document now holds a date that the four-byte field cannot carry.
        doc.AcceptNewMeasures(late, app);
        try {
            doc.WriteMeasurementFile(path);
            ADD_FAILURE() << "a date past 2038 was written";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badValue);
        }
        // The refusal must leave the earlier file's bytes as they were.
        EXPECT_EQ(ReadFileBytes(path), previous);
    }
    {
        CKalvorDoc doc;
        FillSmall(doc);
        // The hook refuses every write, so the save fails before any new byte takes the old file's
        // place.
        SetWriteFaultHook([](size_t) { return false; });
        EXPECT_THROW(doc.WriteMeasurementFile(path), CArchiveException);
        // The hook is shared state that later tests would inherit; EXPECT_THROW does not return
        // early, so this reset always runs.
        SetWriteFaultHook(nullptr);
        EXPECT_EQ(ReadFileBytes(path), previous);
    }
}
