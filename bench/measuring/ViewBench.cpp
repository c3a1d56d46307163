// The image view of the measuring program on a 4096 x 4096 8-bit radiograph
// in a 1920 x 1080 window: (1) a repaint with 100 placed points and their
// constructions (lines, circles, segments, angle marks, an ellipse outline)
// at several zoom steps, against drawing the visible image region alone
// with the same source, destination and flags; (2) the resident memory of
// the program with a radiograph of 4096 x 4096 or of 10000 x 10000 (100 MP),
// in each format it may come in, open in a document and the view painted,
// above the program before it, as a multiple of the image's decoded size.

#include "Radiograph.h"
#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "platform/image/Image.h"
#include "tests/support/ProgramState.h"
#include "tests/support/RunnerProbe.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSide = 4096;
constexpr double kDecodedBytes = double(kSide) * kSide; // 8 bits a pixel
constexpr int kClientW = 1920;
constexpr int kClientH = 1080;

// Broad bands of grey levels with some grain, rows from the bottom.
void FillRadiograph(CImage& image)
{
    image.Create(kSide, kSide, 8);
    uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int body = 90 + ((x / 64 + y / 48) % 16) * 6;
            image.SetPixel(x, y, uint32_t(body + int((seed >> 24) % 9)));
        }
}

// What the runner holds after 100 points and their constructions: points
// in ten anatomical groups, segments between neighbours of a group, lines
// through points of different groups, circles of 60 to 400 image pixels
// (femoral heads), angle marks at vertices and an ellipse outline.
void FillConstructions(CScenarioRunner& runner)
{
    RunnerProbe r(runner);
    auto at = [](int i) {
        const int group = i % 10, k = i / 10;
        return CPoint{400 + (group * 977) % 3300 + (k * 61) % 300, 400 + (group * 1423) % 3300 + (k * 97) % 300};
    };
    for (int i = 1; i <= 100; ++i)
        r.m_aPointPos[i] = at(i);
    r.m_nCurPointId = 1;
    kalvor::engine::ConstructionLines& drawn = r.m_construction;
    for (int i = 0; i < 20; ++i) { // through a, towards b (never along the x axis)
        const CPoint a = at(i), b = at(i + 13);
        drawn.AddLine(a.x, a.y, b.x, b.y == a.y ? a.y + 1 : b.y);
    }
    for (int i = 0; i < 10; ++i) {
        const CPoint centre = at(i * 7);
        drawn.AddCircle(centre, CPoint{centre.x + 60 + 37 * i, centre.y + 30});
    }
    for (int i = 0; i < 40; ++i)
        drawn.AddSegment(at(i), at(i + 10));
    for (int i = 0; i < 20; ++i)
        drawn.AddAngleMark(at(i + 10), at(i), at(i + 20), CPoint{i % 2, (i / 2) % 2});
    std::vector<CPoint> outline;
    for (int k = 0; k <= 360; k += 4)
        outline.push_back(CPoint{2000 + int(300 * std::cos(k / 57.29578)), 2000 + int(200 * std::sin(k / 57.29578))});
    drawn.AddOutline(outline);
}

// One open measurement in its window, zoomed `steps` times from step 0 on
// the window's centre (negative: out).
struct OpenView {
    CKalvorDoc doc;
    std::unique_ptr<CKalvorView> view;

    explicit OpenView(int steps)
    {
        CImage picture;
        FillRadiograph(picture);
        doc.TakeRadiograph(std::move(picture));
        FillConstructions(doc.m_runner);
        view = std::make_unique<CKalvorView>();
        doc.AddView(view.get());
        view->resize(kClientW, kClientH);
        view->OnInitialUpdate();
        const QPoint centre(kClientW / 2, kClientH / 2);
        QImage target(kClientW, kClientH, QImage::Format_RGB32);
        for (int i = 0; i < std::abs(steps); ++i) {
            if (steps > 0)
                view->OnLButtonDown(false, false, centre);
            else
                view->OnRButtonDown(false, false, centre);
            Paint(target); // lays out, so the fit step follows
        }
        Paint(target);
    }
    ~OpenView() { view.reset(); }

    void Paint(QImage& target)
    {
        QPainter painter(&target);
        view->OnDraw(painter);
    }
};

const int kSteps[] = {-4, -2, 0, 3, 6};

void BM_ViewRepaint(benchmark::State& state)
{
    OpenView open(int(state.range(0)));
    QImage target(kClientW, kClientH, QImage::Format_RGB32);
    for (auto _ : state) {
        open.Paint(target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["layout"] = open.view->m_view.m_nFitMode;
    state.counters["visible_w"] = open.view->m_view.m_rcVisible.Width();
}

// The same repaint as the window system asks for it: a paint event of the
// widget, whose painter stands on the widget and draws into its backing
// image (here the target).
void BM_ViewRepaintAsWidget(benchmark::State& state)
{
    OpenView open(int(state.range(0)));
    QImage target(kClientW, kClientH, QImage::Format_RGB32);
    for (auto _ : state) {
        open.view->render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The visible region alone, through the same call the view makes.
void BM_VisibleRegionAlone(benchmark::State& state)
{
    OpenView open(int(state.range(0)));
    const CViewGeometry& g = open.view->m_view;
    const CRect& v = g.m_rcVisible;
    const QRect source(v.left, v.top, v.Width(), v.Height());
    const QRect client(0, 0, kClientW, kClientH);
    const uint32_t flags = g.m_nFitMode == layoutCovers ? 0xFF : 0x1FF;
    QImage target(kClientW, kClientH, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        open.doc.m_image.Draw(painter, client, flags, source);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void ZoomSteps(benchmark::internal::Benchmark* b)
{
    for (int s : kSteps)
        b->Arg(s);
}
BENCHMARK(BM_ViewRepaint)->Apply(ZoomSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRepaintAsWidget)->Apply(ZoomSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisibleRegionAlone)->Apply(ZoomSteps)->Unit(benchmark::kMillisecond);

// kB of one line of /proc/self/status ("VmRSS", "VmHWM").
double StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size()));
    return 0.0;
}

// The radiograph of the given side and format, opened as the program opens
// it, with the constructions of 100 points, and painted.
void BM_OpenRadiographMemory(benchmark::State& state)
{
    const int side = int(state.range(0));
    const bench::Format format = bench::Format(state.range(1));
    const std::string& file = bench::RadiographFile(side, format);
    const double decoded = bench::DecodedBytes(side);
    for (auto _ : state) {
        // The peak so far is forgotten, so that it tells this measurement.
        { std::ofstream("/proc/self/clear_refs") << "5"; }
        const double before = StatusKb("VmRSS");
        double after = 0.0, peak = 0.0;
        {
            CKalvorDoc doc;
            kalvor::test::StoredMeasurement stored;
            stored.imagePath = file;
            kalvor::test::ReadStored(doc, stored);
            if (!doc.LoadRadiograph()) {
                state.SkipWithError("cannot read the radiograph");
                break;
            }
            FillConstructions(doc.m_runner);
            CKalvorView view;
            doc.AddView(&view);
            view.resize(kClientW, kClientH);
            view.OnInitialUpdate();
            QImage window(kClientW, kClientH, QImage::Format_RGB32); // the window's backing store
            window.fill(0);
            {
                QPainter painter(&window);
                view.OnDraw(painter);
            }
            after = StatusKb("VmRSS");
            peak = StatusKb("VmHWM");
        }
        state.counters["rss_above_MB"] = (after - before) / 1024.0;
        state.counters["peak_above_MB"] = (peak - before) / 1024.0;
        state.counters["decoded_MB"] = decoded / (1024.0 * 1024.0);
        state.counters["rss_over_decoded"] = (after - before) * 1024.0 / decoded;
        state.counters["peak_over_decoded"] = (peak - before) * 1024.0 / decoded;
    }
    state.SetLabel(bench::FormatName(format));
}
void MemoryCases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"side", "format"});
    for (int side : {bench::kCommonSide, bench::kLargeSide})
        for (bench::Format f : {bench::Format::bmp, bench::Format::jpeg, bench::Format::png, bench::Format::tiffLzw})
            b->Args({side, int(f)});
}
BENCHMARK(BM_OpenRadiographMemory)->Apply(MemoryCases)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
