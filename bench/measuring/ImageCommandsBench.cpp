// The picture commands of a key press on a 4096 x 4096 radiograph: the
// automatic placement of a point (Space) and the grey-level spreading of the
// largest selection frame, 401 x 401 pixels (X). Target: each well under
// 2 ms, one frame's budget.
//
// The spreading is timed on a working picture of its own, as after the
// first change; the first spreading after the working picture was copied
// from the unprocessed one also pays for the copy of the whole picture,
// timed separately.

#include "measuring/view/ImageCommands.h"
#include "platform/image/Image.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int kSide = 4096;

// Grey noise with a vertical edge through the middle.
CImage Radiograph(int bits)
{
    CImage image;
    image.Create(kSide, kSide, bits);
    uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const uint32_t grey = (x < kSide / 2 + 5 ? 40u : 180u) + (seed >> 28);
            image.SetPixel(x, y, bits == 24 ? grey | grey << 8 | grey << 16 : grey);
        }
    }
    return image;
}

void BM_AutoPlace(benchmark::State& state)
{
    const CImage original = Radiograph(int(state.range(0)));
    const CPoint at{kSide / 2, kSide / 2};
    for (auto _ : state)
        benchmark::DoNotOptimize(FindEdgePoint(original, at, kSide, kSide));
}
BENCHMARK(BM_AutoPlace)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_SpreadLargestFrame(benchmark::State& state)
{
    const int bits = int(state.range(0));
    CImage work = Radiograph(bits);
    const int type = work.GetColorType();
    for (auto _ : state)
        benchmark::DoNotOptimize(EqualizeSquare(work, type, CPoint{kSide / 2, kSide / 2}, kFrameHalfMax, kSide, kSide));
}
BENCHMARK(BM_SpreadLargestFrame)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_SpreadFirstAfterCopy(benchmark::State& state)
{
    const int bits = int(state.range(0));
    const CImage original = Radiograph(bits);
    const int type = original.GetColorType();
    CImage work;
    for (auto _ : state) {
        state.PauseTiming();
        work.Copy(original); // shares the pixels until the first change
        state.ResumeTiming();
        benchmark::DoNotOptimize(EqualizeSquare(work, type, CPoint{kSide / 2, kSide / 2}, kFrameHalfMax, kSide, kSide));
    }
}
BENCHMARK(BM_SpreadFirstAfterCopy)->Arg(8)->Arg(24)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
