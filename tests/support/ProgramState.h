#pragma once
// Tests: the application's settings reached the way the program reaches
// them, through its settings commands.

#include "measuring/KalvorApp.h"
#include "tests/support/FileDialogAnswers.h"

#include <QDir>
#include <QString>

#include <optional>

namespace kalvor::test {

// Paramètres > Scénario answered with `path`, or cancelled (nullopt, which
// leaves no scenario). The command makes "Scenarios" current; the folder
// current before is put back.
inline void ChooseScenario(CKalvorApp& app, const std::optional<QString>& path)
{
    const QString folder = QDir::currentPath();
    {
        FileDialogAnswers answer({path});
        app.OnScenario();
    }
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

} // namespace kalvor::test
