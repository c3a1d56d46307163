// Opening a measurement up to its first painted view in a 1920 x 1080
// window, against loading its radiograph alone, for an 8-bit grey
// radiograph of 4096 x 4096 and of 10000 x 10000 (100 MP) in JPEG, PNG, LZW
// TIFF and BMP, with an empty scenario and with the largest one (whose
// side panels then open). The opening is the document's own road for a
// .kvr file: the file read, the wait message, the radiograph loaded and
// copied, the runner started, then the view's first update and first paint.
//
// BM_OpenBreakdown takes the same road step by step, through the same
// calls, and gives what each step costs on average (counters in ms):
// document (the document and its view made, the .kvr read), wait (the wait message put up and taken down),
// image (the radiograph loaded), runner (the runner started: panels and the
// first measure), layout (the view's first update) and paint (the first
// paint). Its own time is their sum.

#include "LargestScenario.h"
#include "Radiograph.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "measuring/core/DocumentTexts.h"
#include "measuring/panels/WaitDlg.h"
#include "platform/image/Image.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ProgramState.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

using bench::Format;
using Clock = std::chrono::steady_clock;

constexpr int kClientW = 1920;
constexpr int kClientH = 1080;

// The measurement file of one radiograph, written once.
const QString& MeasurementFile(int side, Format format, bool largest)
{
    static QTemporaryDir dir;
    static std::map<std::tuple<int, int, bool>, QString> files;
    const auto key = std::make_tuple(side, int(format), largest);
    if (const auto it = files.find(key); it != files.end())
        return it->second;
    CKalvorDoc doc;
    kalvor::test::StoredMeasurement stored;
    stored.patient = "Bench";
    stored.imagePath = bench::RadiographFile(side, format); // ASCII: the same bytes in code page 1252
    stored.imageHeight = side;
    stored.imageWidth = side;
    kalvor::test::ReadStored(doc, stored);
    if (largest)
        bench::BuildLargestScenario(doc.m_scenario, side, true);
    const QString path = QDir(dir.path()).filePath(QString("mesure-%1-%2-%3.kvr").arg(side).arg(int(format)).arg(largest));
    doc.WriteMeasurementFile(path.toStdString());
    return files[key] = path;
}

int Side(const benchmark::State& state) { return int(state.range(0)); }
Format FormatOf(const benchmark::State& state) { return Format(state.range(1)); }
bool Largest(const benchmark::State& state) { return state.range(2) != 0; }

void Label(benchmark::State& state)
{
    state.SetLabel(std::string(bench::FormatName(FormatOf(state))) + (Largest(state) ? " largest" : " empty"));
}

void BM_LoadRadiographAlone(benchmark::State& state)
{
    const std::string& path = bench::RadiographFile(Side(state), FormatOf(state));
    for (auto _ : state) {
        CImage image;
        if (!image.Load(path))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.GetWidth());
    }
    state.SetLabel(bench::FormatName(FormatOf(state)));
}

void BM_OpenToFirstPaint(benchmark::State& state)
{
    const QString& path = MeasurementFile(Side(state), FormatOf(state), Largest(state));
    QImage target(kClientW, kClientH, QImage::Format_RGB32);
    MessageRecorder messages;
    for (auto _ : state) {
        auto doc = std::make_unique<CKalvorDoc>();
        auto view = std::make_unique<CKalvorView>();
        doc->AddView(view.get());
        view->resize(kClientW, kClientH);
        if (!doc->OnOpenDocument(path) || !doc->m_runner.IsImageLoaded())
            state.SkipWithError("open failed");
        view->OnInitialUpdate();
        {
            QPainter painter(&target);
            view->OnDraw(painter);
        }
        benchmark::DoNotOptimize(target.constBits());
        state.PauseTiming(); // taking the document down is not opening it
        view.reset();
        doc.reset();
        state.ResumeTiming();
    }
    if (messages.Count() > 0)
        state.SkipWithError(messages.Last().toStdString().c_str());
    Label(state);
}

// The steps of the open road, timed one by one.
void BM_OpenBreakdown(benchmark::State& state)
{
    const QString& path = MeasurementFile(Side(state), FormatOf(state), Largest(state));
    QImage target(kClientW, kClientH, QImage::Format_RGB32);
    MessageRecorder messages;
    enum Step { document, wait, image, runner, layout, paint, steps };
    double total[steps] = {};
    for (auto _ : state) {
        Clock::time_point t = Clock::now();
        auto doc = std::make_unique<CKalvorDoc>();
        auto view = std::make_unique<CKalvorView>();
        doc->AddView(view.get());
        view->resize(kClientW, kClientH);
        const auto lap = [&](Step step) {
            const Clock::time_point now = Clock::now();
            total[step] += std::chrono::duration<double, std::milli>(now - t).count();
            t = now;
        };
        doc->ReadMeasurementFile(path.toStdString());
        doc->SetModifiedFlag(false);
        lap(document);
        bool loaded = false;
        {
            CWaitMessage message(QString::fromUtf8(kMsgLoadingImage), KalvorApp().GetMainWnd());
            lap(wait);
            loaded = doc->ReloadRadiographOnOpen();
            lap(image);
        }
        lap(wait);
        if (!loaded)
            state.SkipWithError("open failed");
        doc->m_runner.StartScenario();
        lap(runner);
        view->OnInitialUpdate();
        lap(layout);
        {
            QPainter painter(&target);
            view->OnDraw(painter);
        }
        benchmark::DoNotOptimize(target.constBits());
        lap(paint);
        state.PauseTiming();
        view.reset();
        doc.reset();
        state.ResumeTiming();
    }
    const char* names[steps] = {"document_ms", "wait_ms", "image_ms", "runner_ms", "layout_ms", "paint_ms"};
    for (int step = 0; step < steps; ++step)
        state.counters[names[step]] = total[step] / double(state.iterations());
    if (messages.Count() > 0)
        state.SkipWithError(messages.Last().toStdString().c_str());
    Label(state);
}

// side, format, largest scenario
void Cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"side", "format", "largest"});
    for (int side : {bench::kCommonSide, bench::kLargeSide})
        for (Format f : {Format::jpeg, Format::png, Format::tiffLzw, Format::bmp})
            for (int largest : {0, 1})
                b->Args({side, int(f), largest});
    b->Unit(benchmark::kMillisecond);
}

void Loads(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"side", "format"});
    for (int side : {bench::kCommonSide, bench::kLargeSide})
        for (Format f : {Format::jpeg, Format::png, Format::tiffLzw, Format::bmp})
            b->Args({side, int(f)});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_LoadRadiographAlone)->Apply(Loads);
BENCHMARK(BM_OpenToFirstPaint)->Apply(Cases);
BENCHMARK(BM_OpenBreakdown)->Apply(Cases);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The panels and the wait message stand on the main window, as in the program.
    QMainWindow frame;
    frame.resize(kClientW + 300, kClientH + 100);
    KalvorApp().SetMainWndHook(&frame);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    KalvorApp().SetMainWndHook(nullptr);
    return 0;
}
