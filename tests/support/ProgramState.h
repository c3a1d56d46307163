#pragma once
// Tests: the application's settings and a measurement's fields reached the
// way the program reaches them: through the settings commands, the scale
// settings a new measurement takes, and a measurement file read in.

#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "platform/archive/Archive.h"
#include "tests/support/FileDialogAnswers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kalvor::test {

// Paramètres > Scénario answered with `path`, or cancelled (nullopt, which
// leaves no scenario). The command makes "Scenarios" current; the folder
// current before is put back. The dialog takes only a file that exists, and
// the program reads it only at a new measurement: a path with no file
// stands for a scenario gone since it was chosen, so an empty file stands
// there while the dialog takes it (its folder must exist).
inline void ChooseScenario(CKalvorApp& app, const std::optional<QString>& path)
{
    const QString folder = QDir::currentPath();
    const bool gone = path && !QFileInfo::exists(*path);
    if (gone) {
        QFile file(*path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path->toStdString();
    }
    {
        FileDialogAnswers answer({path});
        app.OnScenario();
    }
    if (gone)
        QFile::remove(*path);
    QDir::setCurrent(folder);
}

// Blind measurements and the recovery of names from file names set through
// their toggling commands.
inline void ShowResults(CKalvorApp& app, bool shown)
{
    if (app.ShowsResults() != shown)
        app.OnBlindMeasures();
}
inline void RecoverNames(CKalvorApp& app, bool on)
{
    if (app.RecoversName() != on)
        app.OnRecoverName();
}

// The scale settings as a new measurement takes them from the application's
// ("Sur mesure" in a layer preparation).
inline void UseScale(CKalvorDoc& doc, ScaleType type, int resolution, double factor)
{
    CKalvorApp settings;
    settings.SetScaleSettings(type, resolution, factor);
    doc.TakeScaleSettings(settings);
}

// The fields a measurement file stores before its scenario; the defaults
// are a new document's, but for the date.
struct StoredMeasurement {
    std::string patient; // code page 1252
    int64_t date = 0;    // 32-bit in the file
    int incidence = 0;
    int side = sideAny;
    std::string imagePath; // code page 1252
    int scaleType = stComputed;
    int resolution = 100;
    double factor = 1.0;
    int imageHeight = 0;
    int imageWidth = 0;
};

// The measurement file of those fields and an empty scenario.
inline std::vector<uint8_t> MeasurementFileOf(const StoredMeasurement& f)
{
    CArchive ar;
    ar << f.patient << int32_t(f.date) << int32_t(f.incidence) << int32_t(f.side) << f.imagePath << int32_t(f.scaleType)
       << int32_t(f.resolution) << f.factor << int32_t(f.imageHeight) << int32_t(f.imageWidth);
    CScenario empty;
    empty.Serialize(ar);
    return ar.Buffer();
}

// `doc` as opening that file leaves it: those fields, an empty scenario.
inline void ReadStored(CKalvorDoc& doc, const StoredMeasurement& fields)
{
    CArchive ar(MeasurementFileOf(fields));
    doc.Serialize(ar);
}

} // namespace kalvor::test
