// The measuring program's saved settings: what survives from one run to the
// next, in a store made for each test.

#include "measuring/KalvorApp.h"
#include "platform/settings/Registry.h"
#include "platform/text/Cp1252.h"
#include "tests/support/QtPrinters.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <locale>
#include <string>

namespace {

// Every one of the eight saved values and the first-start factor lives under this one key; Store
// and Stored read and write only here, so an entry under any other key is never read back as a
// setting.
const QString kSectionKey = QStringLiteral("Software\\Brenak\\Kalvor\\Remnants");
// The recent files are kept apart from the values, under entries File1, File2 and so on, with
// File1 the newest.
const QString kRecentKey = QStringLiteral("Software\\Brenak\\Kalvor\\Recent File List");

// Before any test, so that nothing here ever reaches the real settings.
struct Redirect {
    // Lives until the program exits, so the folder the variable names exists from static
    // initialization to the end.
    QTemporaryDir dir;
    // Runs at static initialization, before main and any SetUp, so a store reached outside a
    // fixture still lands in a temporary folder.
    Redirect() { qputenv("KALVOR_SETTINGS_DIR", dir.path().toLocal8Bit()); }
};
const Redirect g_redirect;

// Each test gets its own empty folder as the store; the variable is pointed at it for the test and
// set back after.
class AppSettings : public testing::Test {
protected:
    void SetUp() override
    {
        // Without a folder the store would have nowhere to go, so the test stops here.
        ASSERT_TRUE(m_dir.isValid());
        // Kept so TearDown can put back the folder of g_redirect; m_dir is removed when the
        // fixture is destroyed, after TearDown.
        m_previous = qgetenv("KALVOR_SETTINGS_DIR");
        // From here CRegistry::CurrentUser() keeps its file in this folder, as the profile test
        // checks with FileName().
        qputenv("KALVOR_SETTINGS_DIR", m_dir.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("KALVOR_SETTINGS_DIR", m_previous); }

    // Tests empty this folder between cases by deleting it, or put a plain file in it.
    QString Folder() const { return m_dir.path(); }

    // Stores one value of "Remnants" as a hand-edited store would hold it.
    static void Store(const char* entry, const QString& text)
    {
        // An ASSERT in a helper returns only from the helper; the calling test goes on with the
        // values that follow.
        ASSERT_TRUE(CRegistry::CurrentUser().SetValue(kSectionKey, QString::fromLatin1(entry), text));
    }
    static std::optional<QString> Stored(const char* entry)
    {
        // The raw text as stored, with no parsing; an entry not there gives no value.
        return CRegistry::CurrentUser().GetValue(kSectionKey, QString::fromLatin1(entry));
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// The eight saved values, to compare two application objects.
struct Saved {
    // Kept on load only as 0, 1 or 2; any other text loads as 1.
    int scaleType;
    // Kept on load from 50 to 1000 inclusive; anything else loads as 100.
    int resolution;
    // Kept on load from 0.01 to 100; written as text with six decimals.
    double factor;
    // Bytes in code page 1252, compared byte for byte with the program's std::string.
    std::string scenarioPath;
    std::string scenarioTitle;
    std::string lastImagePath;
    // Only 1, 3 and 5 are kept on load; 0, 2, 4, 6 and text load as 1.
    int penSize;
    // A stored "0" loads false; every other text the cases try loads true.
    bool bigCross;
};

// The saved values given to `app` the ways the program gives them: the
// scenario's path and title as a start reads them, from a store of their
// own (no file name gives a title of any bytes), the others as their
// dialogs and the new-measurement road set them. The store of the test is
// left as it was.
void SetSaved(CKalvorApp& app, const Saved& s)
{
    // The test's store folder, put back after so SaveSettings writes where the test reads.
    const QByteArray previous = qgetenv("KALVOR_SETTINGS_DIR");
    {
        // Deleted when the block ends, after LoadSettings has read the path and title from it, so
        // those two entries never appear in the test's store.
        QTemporaryDir scenarioStore;
        ASSERT_TRUE(scenarioStore.isValid());
        qputenv("KALVOR_SETTINGS_DIR", scenarioStore.path().toLocal8Bit());
        CRegistry store = CRegistry::CurrentUser();
        // The store holds text, so the bytes go in as their code page 1252 characters;
        // LoadSettings turns them back into the same bytes.
        ASSERT_TRUE(store.SetValue(kSectionKey, QStringLiteral("SCEpath"), FromCp1252(s.scenarioPath)));
        ASSERT_TRUE(store.SetValue(kSectionKey, QStringLiteral("SCEtitle"), FromCp1252(s.scenarioTitle)));
        // This store holds no factor, so the load is a first start and sets the defaults; the
        // setters below then replace them.
        app.LoadSettings();
    }
    qputenv("KALVOR_SETTINGS_DIR", previous);
    // Stops SetSaved when a byte was lost on the way through the store, so no wrong value gets
    // saved afterwards.
    ASSERT_EQ(app.GetScenarioPath(), s.scenarioPath);
    ASSERT_EQ(app.GetScenarioTitle(), s.scenarioTitle);
    app.SetScaleSettings(ScaleType(s.scaleType), s.resolution, s.factor);
    app.m_strLastImagePath = s.lastImagePath;
    app.SetGraphicsPrefs(s.penSize, s.bigCross);
}

void ExpectSaved(const CKalvorApp& app, const Saved& e)
{
    EXPECT_EQ(app.GetScaleType(), e.scaleType);
    EXPECT_EQ(app.GetResolution(), e.resolution);
    // An exact compare works because each factor in the cases has at most six decimals, so its
    // six-decimal text reads back to the same double.
    EXPECT_EQ(app.GetFactor(), e.factor);
    EXPECT_EQ(app.GetScenarioPath(), e.scenarioPath);
    EXPECT_EQ(app.GetScenarioTitle(), e.scenarioTitle);
    EXPECT_EQ(app.m_strLastImagePath, e.lastImagePath);
    EXPECT_EQ(app.GetPenSize(), e.penSize);
    EXPECT_EQ(app.UsesBigCross(), e.bigCross);
}

// The values of a program that has never saved anything.
const Saved kDefaults{1, 100, 1.0, "Aucun", "Aucun", "Aucun", 1, true};

// Every byte a code page 1252 string can hold, but the end of a C string.
std::string AllBytes()
{
    std::string s;
    // Starts at 1 because a zero byte would end the string as a C string; that gives 255 bytes, 1
    // to 255.
    for (int b = 1; b < 256; ++b)
        s += char(b);
    return s;
}

} // namespace

TEST_F(AppSettings, SavedValuesComeBackExactly)
{
    const struct {
        const char* name;
        Saved saved;
    } cases[] = {
        {"the defaults", kDefaults},
        {"lowest limits", {0, 50, 0.01, "/m/Scenarios/a.sce", "a", "/m/Radios/r.bmp", 1, false}},
        {"highest limits", {2, 1000, 100.0, "/m/b.sce", "b", "/m/r.png", 5, true}},
        {"accented names in code page 1252",
         {1, 300, 2.5, "/m/Sc\xE9narios/Genou \x80 gauche.sce", "Genou \x80 gauche",
          "/m/Radios/\xC9paule \xFF\x9F.jpg", 3, false}},
        {"characters the store itself uses",
         {1, 72, 1.75, "C:\\Kalvor\\Scenarios\\x=y;z#w.sce", " [Remnants] \"q\" ", "a/b\\c%d,e", 3, true}},
        {"bytes the code page leaves undefined", {2, 96, 0.5, "\x81\x8D\x8F\x90\x9D", "\x81", "\x9D", 5, false}},
        {"every byte", {0, 600, 12.125, AllBytes(), AllBytes(), AllBytes(), 1, true}},
    };
    // Each case is saved by one application object and read by a fresh one, so nothing but the
    // store carries values across.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CKalvorApp writer;
        SetSaved(writer, c.saved);
        EXPECT_TRUE(writer.SaveSettings());

        CKalvorApp reader;
        // The store now holds a factor, so the load is not a first start; LoadSettings gives true
        // only for a first start.
        EXPECT_FALSE(reader.LoadSettings());
        EXPECT_FALSE(reader.IsFirstStart());
        ExpectSaved(reader, c.saved);
    }
}

TEST_F(AppSettings, OnlyTheSavedValuesSurviveARun)
{
    CKalvorApp writer;
    writer.m_strWorkbookPath = "/m/Database/w.xls";
    writer.m_strWorkbookTitle = "w";
    writer.m_strLastPatient = "Martin";
    writer.m_nLastSide = 0;
    writer.m_dLastScaleValue = 25.0;
    writer.m_strLastLayerName = "Tige";
    writer.m_strLastLayerSize = "12";
    writer.m_nLastLayerPoints = 3;
    // These two toggles change what the program shows, and the ASSERTs check that they did;
    // neither is saved, so the reader starts with results shown and no name recovery.
    writer.OnBlindMeasures();
    writer.OnRecoverName();
    ASSERT_FALSE(writer.ShowsResults());
    ASSERT_TRUE(writer.RecoversName());
    ASSERT_TRUE(writer.SaveSettings());

    CKalvorApp reader;
    // The return value does not matter here; only the members are checked against the values a new
    // object starts with.
    reader.LoadSettings();
    EXPECT_EQ(reader.m_strWorkbookPath, "Aucun");
    EXPECT_EQ(reader.m_strWorkbookTitle, "Aucun");
    EXPECT_EQ(reader.m_strLastPatient, "Personne");
    EXPECT_EQ(reader.m_nLastSide, 2);
    EXPECT_EQ(reader.m_dLastScaleValue, 0.0);
    EXPECT_EQ(reader.m_strLastLayerName, "Aucun");
    EXPECT_EQ(reader.m_strLastLayerSize, "1");
    EXPECT_EQ(reader.m_nLastLayerPoints, 1);
    EXPECT_TRUE(reader.ShowsResults());
    EXPECT_FALSE(reader.RecoversName());
    EXPECT_FALSE(reader.IsNewLayerPending());
}

TEST_F(AppSettings, ValuesAreStoredAsTextInTheCurrentUsersProfile)
{
    CKalvorApp app;
    SetSaved(app, {2, 300, 1.25, "/m/Sc\xE9narios/Genou \x80.sce", "Genou \x80", "/m/\xC9paule.png", 5, false});
    ASSERT_TRUE(app.SaveSettings());

    // The store file lies inside the test's folder, so the redirect holds.
    EXPECT_TRUE(CRegistry::CurrentUser().FileName().startsWith(Folder() + u'/'));
    EXPECT_TRUE(QFile::exists(CRegistry::CurrentUser().FileName()));

    // The factor has six decimals and BigCross is stored as "0"; the code page 1252 bytes given to
    // SetSaved come back as the characters the UTF-8 literals spell.
    const struct {
        const char* entry;
        QString text;
    } cases[] = {
        {"ScaleType", QStringLiteral("2")},
        {"Resolution", QStringLiteral("300")},
        {"Factor", QStringLiteral("1.250000")},
        {"SCEpath", QString::fromUtf8("/m/Scénarios/Genou €.sce")},
        {"SCEtitle", QString::fromUtf8("Genou €")},
        {"LastRXpath", QString::fromUtf8("/m/Épaule.png")},
        {"PenSize", QStringLiteral("5")},
        {"BigCross", QStringLiteral("0")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Comparing optionals makes a missing entry fail as well as a wrong text.
        EXPECT_EQ(Stored(c.entry), std::optional<QString>(c.text));
    }
}

TEST_F(AppSettings, AMissingOrEmptyFactorIsAFirstStart)
{
    const struct {
        const char* name;
        std::function<void()> prepare;
        bool firstStart;
    } cases[] = {
        {"no store at all", [] {}, true},
        {"other values but no factor",
         [] {
             Store("ScaleType", QStringLiteral("1"));
             Store("SCEpath", QStringLiteral("/m/a.sce"));
         },
         true},
        {"an empty factor", [] { Store("Factor", QString()); }, true},
        {"a factor in another section",
         [] {
             // The same entry under another program's key is not read, so this store still counts
             // as a first start.
             ASSERT_TRUE(CRegistry::CurrentUser().SetValue(QStringLiteral("Software\\Brenak\\Kalpen\\Remnants"),
                                                           QStringLiteral("Factor"), QStringLiteral("2.000000")));
         },
         true},
        {"a saved factor", [] { Store("Factor", QStringLiteral("1.000000")); }, false},
        // Written by hand or damaged, but the program ran before.
        {"an unreadable factor", [] { Store("Factor", QStringLiteral("abc")); }, false},
        {"a blank factor", [] { Store("Factor", QStringLiteral("  ")); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the folder itself leaves the "no store at all" case with no store file; Store
        // makes one again when it writes.
        ASSERT_TRUE(QDir(Folder()).removeRecursively());
        c.prepare();
        CKalvorApp app;
        // stComputed and 7.0 differ from the loaded values, so the checks below show that the load
        // replaced them.
        app.SetScaleSettings(stComputed, 100, 7.0); // a first start sets the factor, whatever it held
        EXPECT_EQ(app.LoadSettings(), c.firstStart);
        EXPECT_EQ(app.IsFirstStart(), c.firstStart);
        // The factor is 1.0 in every case: the default on a first start, the saved "1.000000", or
        // the fallback for text that does not read as a number in range.
        EXPECT_EQ(app.GetFactor(), 1.0);
        EXPECT_EQ(app.GetScaleType(), 1);
    }
}

TEST_F(AppSettings, AFirstStartGivesTheDefaultsAndSavingEndsIt)
{
    CKalvorApp first;
    EXPECT_TRUE(first.LoadSettings());
    ExpectSaved(first, kDefaults);
    // A first start has no recent files.
    EXPECT_EQ(first.m_recentFiles.GetCount(), 0);
    // Saving writes a factor, which is what makes the next load not a first start.
    ASSERT_TRUE(first.SaveSettings());

    CKalvorApp second;
    EXPECT_FALSE(second.LoadSettings());
    EXPECT_FALSE(second.IsFirstStart());
    ExpectSaved(second, kDefaults);
}

TEST_F(AppSettings, ValuesOutsideTheirDialogsRangesTakeTheDefaults)
{
    // A valid store with no default in it; each case spoils or changes one value.
    const Saved base{2, 300, 2.5, "/m/a.sce", "a", "/m/r.png", 3, false};
    using Change = std::function<void(Saved&)>;
    // The value each field takes when its stored text is refused.
    const Change scaleTypeDefault = [](Saved& s) { s.scaleType = 1; };
    const Change resolutionDefault = [](Saved& s) { s.resolution = 100; };
    const Change factorDefault = [](Saved& s) { s.factor = 1.0; };
    const Change penSizeDefault = [](Saved& s) { s.penSize = 1; };
    const struct {
        const char* entry;
        QString text;
        Change expected;
    } cases[] = {
        {"ScaleType", "-1", scaleTypeDefault},
        {"ScaleType", "3", scaleTypeDefault},
        {"ScaleType", "1.5", scaleTypeDefault},
        {"ScaleType", "deux", scaleTypeDefault},
        {"ScaleType", "99999999999", scaleTypeDefault},
        {"ScaleType", "", scaleTypeDefault},
        {"ScaleType", "0", [](Saved& s) { s.scaleType = 0; }},
        {"ScaleType", " 1 ", [](Saved& s) { s.scaleType = 1; }},
        {"Resolution", "49", resolutionDefault},
        {"Resolution", "1001", resolutionDefault},
        {"Resolution", "0", resolutionDefault},
        {"Resolution", "-300", resolutionDefault},
        {"Resolution", "0x64", resolutionDefault},
        {"Resolution", "50", [](Saved& s) { s.resolution = 50; }},
        {"Resolution", "1000", [](Saved& s) { s.resolution = 1000; }},
        {"Factor", "0.009999", factorDefault},
        {"Factor", "100.000001", factorDefault},
        {"Factor", "0", factorDefault},
        {"Factor", "0.000000", factorDefault},
        {"Factor", "-2.5", factorDefault},
        {"Factor", "nan", factorDefault},
        {"Factor", "inf", factorDefault},
        {"Factor", "1e400", factorDefault},
        {"Factor", "2,5", factorDefault},
        {"Factor", "2.5x", factorDefault},
        {"Factor", "0.010000", [](Saved& s) { s.factor = 0.01; }},
        {"Factor", "100", [](Saved& s) { s.factor = 100.0; }},
        {"Factor", " 1.75 ", [](Saved& s) { s.factor = 1.75; }},
        {"PenSize", "0", penSizeDefault},
        {"PenSize", "2", penSizeDefault},
        {"PenSize", "4", penSizeDefault},
        {"PenSize", "6", penSizeDefault},
        {"PenSize", "-3", penSizeDefault},
        {"PenSize", "fin", penSizeDefault},
        {"PenSize", "5", [](Saved& s) { s.penSize = 5; }},
        {"PenSize", "1", [](Saved& s) { s.penSize = 1; }},
        {"BigCross", "2", [](Saved& s) { s.bigCross = true; }},
        {"BigCross", "-1", [](Saved& s) { s.bigCross = true; }},
        {"BigCross", "1", [](Saved& s) { s.bigCross = true; }},
        {"BigCross", "oui", [](Saved& s) { s.bigCross = true; }},
        {"BigCross", "0", [](Saved& s) { s.bigCross = false; }},
        {"SCEpath", "", [](Saved& s) { s.scenarioPath = "Aucun"; }},
        {"SCEpath", QString::fromUtf8("/m/膝.sce"), [](Saved& s) { s.scenarioPath = "Aucun"; }},
        {"SCEtitle", QString::fromUtf8("\U0001F9B4"), [](Saved& s) { s.scenarioTitle = "Aucun"; }},
        {"LastRXpath", "", [](Saved& s) { s.lastImagePath = "Aucun"; }},
        {"LastRXpath", QString::fromUtf8("/m/Œil.png"), [](Saved& s) { s.lastImagePath = "/m/\x8Cil.png"; }},
    };
    // Each case saves the full base store, then overwrites one entry with hand-written text, so
    // only that value can differ from base.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " = \"" + c.text.toStdString() + "\"");
        CKalvorApp writer;
        SetSaved(writer, base);
        ASSERT_TRUE(writer.SaveSettings());
        Store(c.entry, c.text);

        CKalvorApp reader;
        // No case stores an empty factor, so no load is a first start, even when the factor text
        // is refused. For example, "49" and "1001" lie just outside 50 to 1000 and load as 100,
        // while "50" and "1000" are kept.
        EXPECT_FALSE(reader.LoadSettings());
        Saved expected = base;
        // A character the code page has comes back as its byte (LastRXpath); one it lacks makes
        // SCEpath or SCEtitle load as "Aucun".
        c.expected(expected);
        ExpectSaved(reader, expected);
    }
}

TEST_F(AppSettings, ADamagedStoreReadsAsAFirstStart)
{
    CKalvorApp writer;
    SetSaved(writer, {2, 300, 2.5, "/m/a.sce", "a", "/m/r.png", 3, false});
    ASSERT_TRUE(writer.SaveSettings());
    QFile file(CRegistry::CurrentUser().FileName());
    // Truncate removes every saved value, so only the bytes written next remain.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The length is given because the literal holds a zero byte, where a constructor taking only
    // the pointer would stop.
    file.write(QByteArray("\xFF\xFE\x00garbage[[[\n=\n", 15));
    file.close();

    CKalvorApp reader;
    // A store that cannot be parsed reads as a first start, and all eight values take their
    // defaults.
    EXPECT_TRUE(reader.LoadSettings());
    ExpectSaved(reader, kDefaults);
    // The next exit writes a usable store again.
    SetSaved(reader, {0, 72, 3.0, "/m/b.sce", "b", "/m/s.png", 5, true});
    // Saving writes over the damaged file, so the next load finds the factor 3.0.
    EXPECT_TRUE(reader.SaveSettings());
    CKalvorApp again;
    EXPECT_FALSE(again.LoadSettings());
    EXPECT_EQ(again.GetFactor(), 3.0);
    EXPECT_EQ(again.GetScenarioPath(), "/m/b.sce");
}

TEST_F(AppSettings, AStoreThatCannotBeWrittenIsReportedToTheCaller)
{
    // The settings folder is a plain file: nothing can be stored under it.
    const QString blocker = Folder() + QStringLiteral("/blocker");
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // No folder can be made under a plain file, so every write to the store fails.
    qputenv("KALVOR_SETTINGS_DIR", blocker.toLocal8Bit());
    CKalvorApp app;
    // A recent file gives the save more than the eight values to write.
    app.m_recentFiles.Add(QStringLiteral("/m/Mesures/a.kvr"));
    EXPECT_FALSE(app.SaveSettings());
    CKalvorApp reader;
    // Nothing was written, so a new object sees a first start with the defaults.
    EXPECT_TRUE(reader.LoadSettings());
    ExpectSaved(reader, kDefaults);
}

namespace {

// Gives the program a locale whose decimal separator is a comma, in the C
// library when one is installed, in the C++ library and in Qt always.
class CommaLocale {
public:
    // The three locales in use are kept first, so the destructor can put each back.
    CommaLocale()
        : m_cLocale(std::setlocale(LC_ALL, nullptr)), m_cppLocale(std::locale()), m_qtLocale(QLocale())
    {
        // The first name the C library accepts wins; if none is installed, the C locale stays as
        // it was, while the C++ and Qt locales below still switch.
        for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "fr_FR", "French_France.1252", "de_DE.UTF-8"}) {
            if (std::setlocale(LC_ALL, name))
                break;
        }
        // The classic locale with only its number punctuation replaced; a facet made with new and
        // a reference count of zero is deleted by the locale that holds it.
        std::locale::global(std::locale(std::locale::classic(), new Comma));
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, m_cLocale.c_str());
        std::locale::global(m_cppLocale);
        QLocale::setDefault(m_qtLocale);
    }
    // A copy would run a second destructor and restore the same locales twice.
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

private:
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // A copy of the name, because the string setlocale returns may be overwritten by its next
    // call.
    std::string m_cLocale;
    std::locale m_cppLocale;
    QLocale m_qtLocale;
};

} // namespace

TEST_F(AppSettings, TheFactorIsWrittenAndReadWithAPointUnderACommaLocale)
{
    const struct {
        double factor;
        const char* text;
    } cases[] = {
        {1.0, "1.000000"},       {2.5, "2.500000"},   {0.01, "0.010000"},
        {100.0, "100.000000"},   {1.75, "1.750000"},  {12.3456789, "12.345679"},
        {0.0123456, "0.012346"}, {99.9999999, "100.000000"},
    };
    // Lives for the whole loop; its destructor restores the locales even when an ASSERT ends the
    // test early.
    CommaLocale french;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CKalvorApp writer;
        // Only the factor changes; the other two values stay as the new object holds them.
        writer.SetScaleSettings(writer.GetScaleType(), writer.GetResolution(), c.factor);
        ASSERT_TRUE(writer.SaveSettings());
        // The text is rounded to six decimals with a point: 12.3456789 gives "12.345679",
        // 99.9999999 gives "100.000000".
        EXPECT_EQ(Stored("Factor"), std::optional<QString>(QString::fromLatin1(c.text)));

        CKalvorApp reader;
        EXPECT_FALSE(reader.LoadSettings());
        // The value read is the one written to six decimals.
        EXPECT_EQ(reader.GetFactor(), QLocale::c().toDouble(QString::fromLatin1(c.text)));
    }
}

TEST_F(AppSettings, TheRecentFilesOfTenTravelWithTheSettings)
{
    const auto path = [](int n) { return QStringLiteral("/m/Mesures/m%1.kvr").arg(n); };
    const struct {
        const char* name;
        int added;  // m1 .. m<added>, in that order
        int kept;   // the most recent ones, newest first
    } cases[] = {
        {"none", 0, 0},
        {"three", 3, 3},
        {"ten", 10, 10},
        {"twelve, the two oldest fall off", 12, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no store, so the list saved by the case before cannot leak into
        // it.
        ASSERT_TRUE(QDir(Folder()).removeRecursively());
        CKalvorApp writer;
        // The list can hold ten files whatever number is in it.
        EXPECT_EQ(writer.m_recentFiles.GetSize(), 10);
        for (int n = 1; n <= c.added; ++n)
            writer.m_recentFiles.Add(path(n));
        ASSERT_TRUE(writer.SaveSettings());

        CKalvorApp reader;
        reader.LoadSettings();
        QStringList expected;
        // Newest first: with twelve added, n runs from 12 down to 3, giving m12 to m3, and m1 and
        // m2 are gone.
        for (int n = c.added; n > c.added - c.kept; --n)
            expected << path(n);
        EXPECT_EQ(reader.m_recentFiles.Files(), expected);
        if (c.kept > 0) {
            // File1 holds the newest file, the last one added.
            EXPECT_EQ(CRegistry::CurrentUser().GetValue(kRecentKey, QStringLiteral("File1")),
                      std::optional<QString>(path(c.added)));
        }
    }
}

TEST_F(AppSettings, AShorterRecentListReplacesALongerOne)
{
    CKalvorApp first;
    // Added from a to d, so the list holds d, c, b, a with d first.
    for (const char* p : {"/m/a.kvr", "/m/b.kvr", "/m/c.kvr", "/m/d.kvr"})
        first.m_recentFiles.Add(QString::fromLatin1(p));
    ASSERT_TRUE(first.SaveSettings());

    CKalvorApp second;
    second.LoadSettings();
    // Each Remove(0) takes the newest: d, then c, leaving b and a.
    second.m_recentFiles.Remove(0);
    second.m_recentFiles.Remove(0);
    ASSERT_TRUE(second.SaveSettings());

    CKalvorApp third;
    third.LoadSettings();
    EXPECT_EQ(third.m_recentFiles.Files(), QStringList({QStringLiteral("/m/b.kvr"), QStringLiteral("/m/a.kvr")}));
    // Saving the shorter list leaves no File3 entry, so the c saved there before does not come
    // back.
    EXPECT_EQ(CRegistry::CurrentUser().GetValue(kRecentKey, QStringLiteral("File3")), std::nullopt);
}
