/*
 * Provides the program's single application object and stores its settings in the user profile
 * section, where they survive between runs. LoadSettings reads the recent-file list first, then
 * each value, checking it against the range its dialog accepts and falling back to the
 * constructor's default. Text values are kept in the profile as text and held in memory as code
 * page 1252 bytes. SaveSettings writes the same entries back. The setters change the values that
 * one dialog edits together, and TakeNewLayerRequest consumes a one-shot flag.
 */
#include "measuring/KalvorApp.h"

#include "measuring/core/ScaleLimits.h"
#include "platform/settings/Profile.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/DocManager.h"

#include <optional>

CKalvorApp::CKalvorApp() = default;
CKalvorApp::~CKalvorApp() = default;

CKalvorApp& KalvorApp()
{
    // A function-local static is built on the first call, so every caller shares one object
    // whatever the order of start-up code.
    static CKalvorApp theApp;
    return theApp;
}

namespace {

// The constructor's values, which every missing or unusable setting takes.
constexpr int kDefaultScaleType = 1;
constexpr int kDefaultResolution = 100;
constexpr double kDefaultFactor = 1.0;
constexpr const char* kDefaultPath = "Aucun";
constexpr int kDefaultPenSize = 1;
constexpr bool kDefaultBigCross = true;

CProfile SettingsProfile()
{
    return CProfile(QString::fromLatin1(CKalvorApp::kCompanyKey),
                    QString::fromLatin1(CKalvorApp::kApplicationKey));
}

QString Section()
{
    return QString::fromLatin1(CKalvorApp::kSettingsSection);
}

int ReadInt(const CProfile& profile, const char* entry, int minValue, int maxValue, int defaultValue)
{
    const int value = profile.GetProfileInt(Section(), QString::fromLatin1(entry), defaultValue);
    // A stored value outside [minValue, maxValue] is replaced by defaultValue, not clamped to the
    // nearer bound.
    return value >= minValue && value <= maxValue ? value : defaultValue;
}

// A path or a title, kept in the profile as text. Text that code page 1252
// cannot hold, or an empty one, is not something the program wrote.
std::string ReadText(const CProfile& profile, const char* entry, const char* defaultValue)
{
    const QString text = profile.GetProfileString(Section(), QString::fromLatin1(entry));
    if (text.isEmpty())
        return defaultValue;
    // ToCp1252 gives nothing when the text holds a character code page 1252 lacks, and the default
    // is then used.
    std::optional<std::string> bytes = ToCp1252(text);
    return bytes ? std::move(*bytes) : std::string(defaultValue);
}

bool WriteText(CProfile& profile, const char* entry, const std::string& bytes)
{
    return profile.WriteProfileString(Section(), QString::fromLatin1(entry), FromCp1252(bytes));
}

} // namespace

bool CKalvorApp::LoadSettings()
{
    const CProfile profile = SettingsProfile();
    m_recentFiles.ReadList(profile);

    // The cast only happens after the range check, so the enum never holds a value outside
    // kMinScaleType..kMaxScaleType.
    m_nScaleType = ScaleType(ReadInt(profile, "ScaleType", kMinScaleType, kMaxScaleType, kDefaultScaleType));
    m_nResolution = ReadInt(profile, "Resolution", kMinScaleResolution, kMaxScaleResolution, kDefaultResolution);

    const QString factorText = profile.GetProfileString(Section(), QStringLiteral("Factor"));
    // Only an empty entry marks a first start. A non-empty but unparsable or out-of-range factor
    // keeps 1.0 without counting as a first start.
    m_bFirstStart = factorText.isEmpty();
    m_dFactor = kDefaultFactor;
    if (!m_bFirstStart) {
        const std::optional<double> factor = ParseProfileDouble(factorText);
        if (factor && *factor >= kMinScaleFactor && *factor <= kMaxScaleFactor)
            m_dFactor = *factor;
    }

    m_strScenarioPath = ReadText(profile, "SCEpath", kDefaultPath);
    m_strScenarioTitle = ReadText(profile, "SCEtitle", kDefaultPath);
    m_strLastImagePath = ReadText(profile, "LastRXpath", kDefaultPath);

    const int penSize = profile.GetProfileInt(Section(), QStringLiteral("PenSize"), kDefaultPenSize);
    // Only the three pen sizes the graphics dialog offers are kept; a stored 2, for example,
    // becomes 1.
    m_nPenSize = penSize == 1 || penSize == 3 || penSize == 5 ? penSize : kDefaultPenSize;
    // Any non-zero stored number reads as true.
    m_bBigCross = profile.GetProfileInt(Section(), QStringLiteral("BigCross"), kDefaultBigCross ? 1 : 0) != 0;
    return m_bFirstStart;
}

bool CKalvorApp::SaveSettings()
{
    CProfile profile = SettingsProfile();
    const QString section = Section();
    // Every value is attempted even when an earlier one failed.
    bool ok = profile.WriteProfileInt(section, QStringLiteral("ScaleType"), m_nScaleType);
    ok &= profile.WriteProfileInt(section, QStringLiteral("Resolution"), m_nResolution);
    ok &= profile.WriteProfileString(section, QStringLiteral("Factor"), FormatProfileDouble(m_dFactor));
    ok &= WriteText(profile, "SCEpath", m_strScenarioPath);
    ok &= WriteText(profile, "SCEtitle", m_strScenarioTitle);
    ok &= WriteText(profile, "LastRXpath", m_strLastImagePath);
    ok &= profile.WriteProfileInt(section, QStringLiteral("PenSize"), m_nPenSize);
    ok &= profile.WriteProfileInt(section, QStringLiteral("BigCross"), m_bBigCross ? 1 : 0);
    ok &= m_recentFiles.WriteList(profile);
    return ok;
}

void CKalvorApp::SetScaleSettings(ScaleType scaleType, int resolution, double factor)
{
    m_nScaleType = scaleType;
    m_nResolution = resolution;
    m_dFactor = factor;
}

void CKalvorApp::SetGraphicsPrefs(int penSize, bool bigCross)
{
    m_nPenSize = penSize;
    m_bBigCross = bigCross;
}

bool CKalvorApp::TakeNewLayerRequest()
{
    const bool requested = m_bNewLayer;
    // Clearing the flag lets only one new document take the request; a second call returns false
    // until OnNewLayer asks again.
    m_bNewLayer = false;
    return requested;
}
