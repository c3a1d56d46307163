// Load and save of the largest scenario the editor allows (100 points, 20
// elements of every other reference kind, 100 measures of 100 tokens), and of
// scenarios 10 and 100 times larger built the same way. The time per byte
// must stay flat as the file grows.

#include "model/Scenario.h"

#include <benchmark/benchmark.h>

namespace {

// Appends `count` elements with ids 1 to `count`, each with a name and text built from its id. A
// count of 0 leaves the list unchanged.
template <class T>
void AddElements(CObList<T>& list, int count)
{
    for (int i = 1; i <= count; ++i) {
        auto element = std::make_unique<T>();
        element->m_nId = i;
        element->m_strName = "REF" + std::to_string(i);
        element->m_strText = "Element de reference numero " + std::to_string(i);
        list.AddTail(std::move(element));
    }
}

// Factor 1 gives 100 points, 20 of each other kind and 100 measures. Factor 10 gives 1000 points,
// 200 of each other kind and 1000 measures, still of 100 tokens each.
void BuildScenario(CScenario& scenario, int factor)
{
    AddElements(scenario.m_points, 100 * factor);
    AddElements(scenario.m_axes2, 20 * factor);
    AddElements(scenario.m_axes4, 20 * factor);
    AddElements(scenario.m_arrows, 20 * factor);
    AddElements(scenario.m_perpends, 20 * factor);
    AddElements(scenario.m_parallels, 20 * factor);
    AddElements(scenario.m_middles, 20 * factor);
    AddElements(scenario.m_intersecs, 20 * factor);
    AddElements(scenario.m_curves, 20 * factor);
    AddElements(scenario.m_ellipses, 20 * factor);
    AddElements(scenario.m_polygons, 20 * factor);
    AddElements(scenario.m_layerLists, 20 * factor);
    for (auto& group : scenario.m_layerLists) {
        // Every layer list gets the same three file names, with its count kept equal to them.
        group->m_files = {"tige_12_3Pts.lay", "tige_14_3Pts.lay", "tige_16_3Pts.lay"};
        group->m_nFiles = 3;
    }
    AddElements(scenario.m_measures, 100 * factor);
    for (auto& measure : scenario.m_measures) {
        for (int t = 0; t < 100; ++t) {
            auto token = std::make_unique<CToken>();
            // Token classes cycle through 1 to 6, and object ids run 0 to 99 within each measure.
            token->m_nClass = 1 + t % 6;
            token->m_nObjectId = t;
            measure->m_tokens.AddTail(std::move(token));
        }
    }
}

// Saves once, outside any timed loop, so the load benchmark times only the reading.
std::vector<uint8_t> Saved(int factor)
{
    CScenario scenario;
    BuildScenario(scenario, factor);
    CArchive ar;
    scenario.Serialize(ar);
    return ar.Buffer();
}

void BM_SaveScenario(benchmark::State& state)
{
    CScenario scenario;
    BuildScenario(scenario, static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state) {
        // A fresh archive on each pass keeps the buffer at one file's size instead of letting it
        // grow across iterations.
        CArchive ar;
        scenario.Serialize(ar);
        bytes = ar.Buffer().size();
        benchmark::DoNotOptimize(ar.Buffer().data());
    }
    // Bytes per second come from the size of one saved file. Equal rates for factors 1, 10 and 100
    // mean the time per byte stays flat.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

void BM_LoadScenario(benchmark::State& state)
{
    std::vector<uint8_t> bytes = Saved(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CArchive ar{std::span<const uint8_t>(bytes)};
        // A new scenario on each pass, so every load starts from an empty one.
        CScenario scenario;
        scenario.Serialize(ar);
        benchmark::DoNotOptimize(scenario.m_measures.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}

} // namespace

BENCHMARK(BM_SaveScenario)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadScenario)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
