// Quadrel's preview (undo of the last preview, then a new grid) at first-use settings and at a
// heavy setting, and the SVG export of the heavy grid. The previews run inside the real modal
// dialog: the benchmark loop is the user pressing "Shuffle".
#include <benchmark/benchmark.h>

#include <vector>

#include "filter_bench.h"

namespace {

using namespace kelvo::bench;

// Quadrel started, with the rectangle whose bounds the grid fills selected.
struct Quadrel : FilterBench {
    explicit Quadrel(benchmark::State& state) : FilterBench(state, "KV07_Quadrel", 1) {
        kelvo::doc::ArtId definition = 0;
        document().newRect(50, 100, 550, 700, false, &definition);
        document().setSelected(definition, true);
    }
};

// 200 ovals each way, with alternate thickness, shift jitter, skew, curve and random paint.
const std::vector<Action> kHeavySettings = {
    choose("39", "2"), set("4", "200"),  set("6", "1.5"),  set("9", "3"),     check("53"),       check("55"),
    set("10", "110"),  set("21", "2"),   choose("35", "11"), choose("36", "8"), choose("37", "13"), set("19", "5"),
};

void previews(benchmark::State& state, const std::vector<Action>& settings) {
    Quadrel quadrel(state);
    std::size_t elements = 0;
    quadrel.timePreviews(settings, "70", [&] { elements = quadrel.paths(); });
    state.counters["paths"] = static_cast<double>(elements);
}

void BM_PreviewFirstUse(benchmark::State& state) { previews(state, {}); }
void BM_PreviewHeavy(benchmark::State& state) { previews(state, kHeavySettings); }

void BM_ExportSvgHeavy(benchmark::State& state) {
    Quadrel quadrel(state);
    quadrel.use(kHeavySettings);
    state.counters["bytes"] = static_cast<double>(quadrel.timeSvgExport());
}

BENCHMARK(BM_PreviewFirstUse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewHeavy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSvgHeavy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
