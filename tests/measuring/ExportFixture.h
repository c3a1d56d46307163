#pragma once
// Tests of the export: the application's current workbook and scenario
// settings set for each test and put back after it, a scenario file of its
// own, workbooks in the program folder's "Database" under names of this
// test process, and the sounds recorded.

#include "measuring/KalvorApp.h"
#include "model/Helpers.h"
#include "model/Scenario.h"
#include "platform/archive/Archive.h"
#include "platform/archive/SafeFile.h"
#include "platform/database/Database.h"
#include "platform/text/Cp1252.h"
#include "tests/support/ProgramState.h"
#include "tests/support/SoundRecorder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace exporttest {

namespace fs = std::filesystem;

inline std::string Cp(const char* utf8)
{
    return Cp1252FromUtf8(utf8).value();
}

// A scenario with measures of those names (UTF-8) and values.
inline std::unique_ptr<CScenario> MakeScenario(const char* name, std::vector<std::pair<const char*, double>> measures)
{
    auto scenario = std::make_unique<CScenario>();
    scenario->m_strName = Cp(name);
    int id = 1;
    for (const auto& [measureName, value] : measures) {
        auto measure = std::make_unique<CMeasure>();
        measure->m_nId = id++;
        measure->m_strName = Cp(measureName);
        measure->m_dValue = value;
        scenario->m_measures.AddTail(std::move(measure));
    }
    return scenario;
}

class ExportFixture : public ::testing::Test {
public:
    // Writes the scenario in a file named after it and chooses that file in
    // the settings as the user does, so that its title is the scenario's
    // name; `fileTitle` names the file of a scenario whose name no file can
    // have.
    void UseScenario(CScenario& scenario, const char* fileTitle = nullptr)
    {
        const QString title = fileTitle ? QString::fromUtf8(fileTitle) : FromCp1252(scenario.m_strName);
        const QString path = QDir(m_dir.path()).filePath(title + ".sce");
        CArchive ar;
        scenario.Serialize(ar);
        WriteFileReplacing(path.toStdString(), ar.Buffer());
        kalvor::test::ChooseScenario(KalvorApp(), path);
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CKalvorApp& app = KalvorApp();
        m_saved = {app.m_strWorkbookPath, app.m_strWorkbookTitle, app.GetScenarioPath()};
        m_previousFolder = QDir::currentPath();
        fs::create_directories(WorkingFolderPath(kFolderDatabase));
        app.m_strWorkbookPath = app.m_strWorkbookTitle = "Aucun";
        UseScenario(*MakeScenario("Hanche", {{"Angle AB", 0.0}, {"Indice", 0.0}}));
    }
    void TearDown() override
    {
        CKalvorApp& app = KalvorApp();
        app.m_strWorkbookPath = m_saved[0];
        app.m_strWorkbookTitle = m_saved[1];
        kalvor::test::ChooseScenario(app, m_saved[2] == "Aucun" ? std::nullopt
                                                                : std::optional<QString>(FromCp1252(m_saved[2])));
        SetInstalledDriversHook(std::nullopt);
        SetConnectionRefusedHook(false);
        SetWriteFaultHook(nullptr);
        for (const std::string& name : m_workbooks) {
            fs::remove(DatabasePath(name));
            fs::remove(fs::path(WorkingFolderPath(kFolderDatabase)) / (".~lock." + name + ".xls#"));
        }
        QDir::setCurrent(m_previousFolder);
    }

    // A workbook title of this process (removed after the test).
    std::string WorkbookName(const std::string& stem)
    {
        const std::string name = stem + std::to_string(::getpid() % 100000);
        m_workbooks.push_back(name);
        return name;
    }
    static std::string DatabasePath(const std::string& title)
    {
        return WorkingFolderPath(kFolderDatabase) + "/" + title + ".xls";
    }

    QTemporaryDir m_dir;
    SoundRecorder m_sounds;

private:
    std::vector<std::string> m_saved;
    std::vector<std::string> m_workbooks;
    QString m_previousFolder;
};

} // namespace exporttest
