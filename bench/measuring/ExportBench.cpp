// Appending one measurement to a workbook of 10, 1,000 and 60,000 rows
// through the program's own export (CExportDlg::ExportMeasures): the
// connection opened, the workbook read back and checked, the row added, the
// workbook written beside itself, flushed to disk and renamed. The target:
// the cost grows linearly with the rows, and the 1,000-row append takes
// under 50 ms. Each append starts from the same workbook again (restoring
// it is not timed).

#include "measuring/ExportDlg.h"
#include "measuring/KalvorApp.h"
#include "platform/archive/SafeFile.h"
#include "platform/database/WorkbookFile.h"
#include "platform/sound/Sound.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageBox.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kMeasures = 10;

std::unique_ptr<CScenario> Scenario()
{
    auto scenario = std::make_unique<CScenario>();
    scenario->m_strName = "Hanche";
    for (int i = 1; i <= kMeasures; ++i) {
        auto measure = std::make_unique<CMeasure>();
        measure->m_nId = i;
        measure->m_strName = "Mesure " + std::to_string(i);
        measure->m_dValue = i * 3.25;
        scenario->m_measures.AddTail(std::move(measure));
    }
    return scenario;
}

// The table of the scenario with `rows` measurements below its header, as
// exports would have left it.
std::vector<uint8_t> Table(int rows)
{
    WorkbookSheet sheet;
    sheet.name = "Hanche";
    sheet.columnFormats = {ColumnFormat::Text, ColumnFormat::Date, ColumnFormat::Text};
    std::vector<WorkbookCell> header = {WorkbookCell::Text("Nom"), WorkbookCell::Text("Date RX"),
                                        WorkbookCell::Text("Coté")};
    for (int i = 1; i <= kMeasures; ++i)
        header.push_back(WorkbookCell::Text("Mesure " + std::to_string(i)));
    sheet.rows.push_back(header);
    const char* sides[] = {"Droit", "Gauche", "Aucun"};
    for (int r = 0; r < rows; ++r) {
        std::vector<WorkbookCell> row = {WorkbookCell::Text("Patient " + std::to_string(r)),
                                         WorkbookCell::Date(36000 + r % 5000), WorkbookCell::Text(sides[r % 3])};
        for (int i = 1; i <= kMeasures; ++i)
            row.push_back(WorkbookCell::Number((r * 7 + i) % 10000 / 100.0));
        sheet.rows.push_back(std::move(row));
    }
    return EncodeWorkbook(Workbook{{sheet}});
}

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_AppendOneRow(benchmark::State& state)
{
    const int rows = int(state.range(0));
    static std::map<int, std::vector<uint8_t>> tables;
    if (!tables.count(rows))
        tables[rows] = Table(rows);
    const std::vector<uint8_t>& table = tables[rows];
    const std::string path = QDir(Folder().path()).filePath("Hanche.xls").toStdString();
    CKalvorApp& app = KalvorApp();
    app.m_strWorkbookTitle = "Hanche";
    app.m_strWorkbookPath = path; // ASCII: the same bytes in code page 1252
    const auto scenario = Scenario();
    const int64_t date = static_cast<int64_t>(std::time(nullptr));
    std::string failure;
    SetMessageBoxHook([&failure](const QString& text, unsigned) {
        failure = text.toStdString();
        return IDOK;
    });
    for (auto _ : state) {
        state.PauseTiming();
        WriteFileReplacing(path, table);
        state.ResumeTiming();
        CExportDlg dlg;
        dlg.ExportMeasures(scenario.get(), "Dupont", date, 0);
    }
    SetMessageBoxHook(nullptr);
    if (!failure.empty())
        state.SkipWithError(failure.c_str());
    state.SetComplexityN(rows);
    state.counters["file_kB"] = double(table.size()) / 1024.0;
}
BENCHMARK(BM_AppendOneRow)->Arg(10)->Arg(1000)->Arg(60000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetSoundHook([](const std::string&) {}); // no sound between the appends
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
