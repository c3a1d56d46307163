// Opening a measurement on a 4096 x 4096 8-bit radiograph up to its first
// painted view in a 1920 x 1080 window, against loading the radiograph
// alone. The opening is the document's own road for a .kvr file: the file
// read, the wait message, the radiograph loaded and copied, the runner
// started, then the view's first update and first paint.

#include "measuring/KalvorApp.h"
#include "measuring/KalvorDoc.h"
#include "measuring/KalvorView.h"
#include "platform/image/Image.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

constexpr int kSide = 4096;
constexpr int kClientW = 1920;
constexpr int kClientH = 1080;

struct Files {
    QTemporaryDir dir;
    std::string radiograph;
    QString measurement;

    Files()
    {
        radiograph = QDir(dir.path()).filePath("radiographie.bmp").toStdString();
        measurement = QDir(dir.path()).filePath("mesure.kvr");
        CImage image;
        image.Create(kSide, kSide, 8);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                image.SetPixel(x, y, uint32_t(60 + ((x / 64 + y / 48) % 16) * 9));
        if (!image.Save(radiograph))
            throw std::runtime_error("cannot write the radiograph");
        CKalvorDoc doc;
        doc.m_strPatient = "Bench";
        doc.m_strImagePath = radiograph; // ASCII: the same bytes in code page 1252
        doc.m_nImageWidth = kSide;
        doc.m_nImageHeight = kSide;
        doc.WriteMeasurementFile(measurement.toStdString());
    }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

void BM_LoadRadiographAlone(benchmark::State& state)
{
    const std::string& path = TheFiles().radiograph;
    for (auto _ : state) {
        CImage image;
        if (!image.Load(path))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.GetWidth());
    }
}
BENCHMARK(BM_LoadRadiographAlone)->Unit(benchmark::kMillisecond);

void BM_OpenToFirstPaint(benchmark::State& state)
{
    const QString& path = TheFiles().measurement;
    QImage target(kClientW, kClientH, QImage::Format_RGB32);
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
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The panels and the wait message stand on the main window, as in the program.
    QMainWindow frame;
    frame.resize(kClientW + 300, kClientH + 100);
    KalvorApp().m_pMainWnd = &frame;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    KalvorApp().m_pMainWnd = nullptr;
    return 0;
}
