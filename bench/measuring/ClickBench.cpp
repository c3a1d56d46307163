// The latency a user feels on every point: from the click that places it
// (Shift + left button, through the view's own mouse handling) to the
// measure's new value in its panel and the view painted again with the new
// constructions. The 100 MP radiograph (10000 x 10000, 8-bit grey) is open
// under the largest scenario (100 points, 25 measures of 100 tokens using
// every measure function and construction kind) in a 1920 x 1080 window,
// at the zoom where the whole image fits and at the deepest zoom.
//
// Each iteration is one click and one repaint, timed on its own; the
// counters give the median, the 99th percentile and the slowest, and the
// two parts: value_ms (the click handled, the measure recomputed and its
// value in the panel) and paint_ms (the repaint). The measure clicked
// uses the first 50 points only; the "others" argument places the other
// 50 as well, which must cost nothing more.

#include "LargestScenario.h"
#include "Radiograph.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "tests/support/MessageRecorder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClientW = 1920;
constexpr int kClientH = 1080;

// The radiograph, loaded once for every case.
const CImage& Radiograph(int side)
{
    static int loadedSide = 0;
    static CImage image;
    if (loadedSide != side) {
        image.Free();
        if (!image.Load(bench::RadiographFile(side, bench::Format::tiffLzw)))
            throw std::runtime_error("cannot load the radiograph");
        loadedSide = side;
    }
    return image;
}

struct OpenMeasurement {
    CKalvorDoc doc;
    std::unique_ptr<CKalvorView> view;
    QImage window{kClientW, kClientH, QImage::Format_RGB32}; // the window's backing image

    OpenMeasurement(int side, bool deepest, bool othersPlaced)
    {
        doc.TakeRadiograph(Radiograph(side));
        bench::BuildLargestScenario(doc.m_scenario, side, othersPlaced);
        doc.m_runner.StartScenario();
        view = std::make_unique<CKalvorView>();
        doc.AddView(view.get());
        view->resize(kClientW, kClientH);
        view->OnInitialUpdate();
        Paint();
        // Zoomed out until the whole image fits, then for the deepest zoom
        // in on the current point, one step and one paint at a time.
        for (int i = 0; i < 40 && view->m_view.m_dFitStep < view->m_view.m_dZoomStep; ++i) {
            view->OnRButtonDown(false, false, QPoint(kClientW / 2, kClientH / 2));
            Paint();
        }
        for (int i = 0; deepest && i < 40 && view->m_view.m_dZoomStep < kLargestZoomStep; ++i) {
            CPoint at = doc.m_runner.CurrentPoint()->m_pt;
            if (!view->m_view.ImageToClient(at))
                at = CPoint{kClientW / 2, kClientH / 2};
            view->OnLButtonDown(false, false, QPoint(at.x, at.y));
            Paint();
        }
    }
    ~OpenMeasurement() { view.reset(); }

    void Paint() { view->render(&window, QPoint(), QRegion(), QWidget::RenderFlags()); }

    void ShiftClick(QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::ShiftModifier);
        QApplication::sendEvent(view.get(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::ShiftModifier);
        QApplication::sendEvent(view.get(), &release);
    }
};

double Percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const size_t at = std::min(samples.size() - 1, size_t(p * double(samples.size() - 1) + 0.5));
    return samples[at];
}

void BM_ClickToValueAndRepaint(benchmark::State& state)
{
    const int side = int(state.range(0));
    const bool deepest = state.range(1) != 0;
    const bool othersPlaced = state.range(2) != 0;
    MessageRecorder messages;
    OpenMeasurement open(side, deepest, othersPlaced);
    const CMeasure* measure = open.doc.m_runner.CurrentMeasure();
    if (!measure || !open.doc.m_runner.CurrentPoint() || measure->m_tokens.size() != 100) {
        state.SkipWithError("the largest scenario did not start");
        return;
    }
    // Two places a few millimetres apart, about the window's centre.
    const QPoint places[2] = {QPoint(kClientW / 2 - 37, kClientH / 2 - 23), QPoint(kClientW / 2 + 41, kClientH / 2 + 29)};
    std::vector<double> totals, values, paints;
    totals.reserve(size_t(state.max_iterations));
    int n = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        open.ShiftClick(places[n++ % 2]);
        benchmark::DoNotOptimize(open.doc.m_runner.MeasurePanel().m_dResult);
        const Clock::time_point valued = Clock::now();
        open.Paint();
        benchmark::DoNotOptimize(open.window.constBits());
        const Clock::time_point painted = Clock::now();
        const double total = std::chrono::duration<double>(painted - start).count();
        state.SetIterationTime(total);
        totals.push_back(total * 1e3);
        values.push_back(std::chrono::duration<double, std::milli>(valued - start).count());
        paints.push_back(std::chrono::duration<double, std::milli>(painted - valued).count());
    }
    if (measure->m_nState != stateDone || open.doc.m_runner.MeasurePanel().m_dResult != measure->m_dValue)
        state.SkipWithError("the measure has no value after the clicks");
    if (messages.Count() > 0)
        state.SkipWithError(messages.Last().toStdString().c_str());
    state.counters["p50_ms"] = Percentile(totals, 0.5);
    state.counters["p99_ms"] = Percentile(totals, 0.99);
    state.counters["max_ms"] = Percentile(totals, 1.0);
    state.counters["value_p50_ms"] = Percentile(values, 0.5);
    state.counters["paint_p50_ms"] = Percentile(paints, 0.5);
    state.counters["zoom_step"] = open.view->m_view.m_dZoomStep;
    state.SetLabel(std::string(deepest ? "deepest" : "fit") + (othersPlaced ? ", all placed" : ", others unplaced"));
}

void Cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"side", "deepest", "others"});
    for (int deepest : {0, 1})
        for (int others : {0, 1})
            b->Args({bench::kLargeSide, deepest, others});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
}
BENCHMARK(BM_ClickToValueAndRepaint)->Apply(Cases);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The side panels stand on the main window, as in the program.
    QMainWindow frame;
    frame.resize(kClientW + 300, kClientH + 100);
    KalvorApp().SetMainWndHook(&frame);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    KalvorApp().SetMainWndHook(nullptr);
    return 0;
}
