// The pixel count of a polygon measure: a 40-vertex star filling a
// 4000 x 4000 bounding box, counted row by row from the edge crossings and,
// in the same run, by testing every pixel against every edge. The row count
// must be at least 100 times faster.

#include "engine/PolygonArea.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Vertices at every 9 degrees around (2000, 2000), alternately 2000 and 1200
// pixels from it: the outer ones at 0, 90, 180 and 270 degrees span the box
// from 0 to 4000 both ways.
std::vector<CPoint> Star()
{
    std::vector<CPoint> vertices;
    for (int k = 0; k < 40; ++k) {
        const double angle = k * 9.0 * 3.141592653589793 / 180.0;
        const double radius = k % 2 == 0 ? 2000.0 : 1200.0;
        vertices.push_back(CPoint{int32_t(std::lround(2000.0 + radius * std::cos(angle))),
                                  int32_t(std::lround(2000.0 + radius * std::sin(angle)))});
    }
    return vertices;
}

void BM_RowByRowCount(benchmark::State& state)
{
    const std::vector<CPoint> star = Star();
    int64_t count = 0;
    for (auto _ : state) {
        count = *kalvor::engine::CountPolygonPixels(star);
        benchmark::DoNotOptimize(count);
    }
    state.counters["pixels"] = double(count);
}
BENCHMARK(BM_RowByRowCount)->Unit(benchmark::kMillisecond);

void BM_PixelByPixelCount(benchmark::State& state)
{
    const std::vector<CPoint> star = Star();
    int64_t count = 0;
    for (auto _ : state) {
        count = *kalvor::engine::CountPolygonPixelsByTest(star);
        benchmark::DoNotOptimize(count);
    }
    state.counters["pixels"] = double(count);
    if (count != *kalvor::engine::CountPolygonPixels(star))
        state.SkipWithError("the two counts differ");
}
BENCHMARK(BM_PixelByPixelCount)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
