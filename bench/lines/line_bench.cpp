// Ravelo through the real host: one preview run (the undo of the last preview, then the lines
// drawn again, as "Shuffle" does) at first-use settings and at a heavy setting, and the SVG
// export of the heavy result.
#include <benchmark/benchmark.h>

#include <vector>

#include "filter_bench.h"

namespace {

using namespace kelvo::bench;

// 50 blocks of 500 lines (25,000 objects), turned, scaled, swatch-filled, stroked by mode,
// with random widths and opacities.
const std::vector<Action> kHeavy = {
    set("4", "500"),  set("22", "50"),     set("10", "3"),       check("Angle 1"),         check("Opacity [R]"),
    set("11", "99"),  set("23", "2000"),   choose("62", "15"),   choose("63", "2"),        set("17", "1"),
    choose("64", "13"), set("21", "5"),    set("24", "20"),
};

void previewRuns(benchmark::State& state, const std::vector<Action>& setup) {
    FilterBench ravelo(state, "KV07_Ravelo", 5);
    std::size_t lines = 0;
    ravelo.timePreviews(setup, "Shuffle", [&] { lines = ravelo.paths(); });
    state.counters["lines"] = static_cast<double>(lines);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * lines));
}

void BM_PreviewFirstUse(benchmark::State& state) { previewRuns(state, {}); }
BENCHMARK(BM_PreviewFirstUse)->Unit(benchmark::kMicrosecond);

void BM_PreviewHeavy(benchmark::State& state) { previewRuns(state, kHeavy); }
BENCHMARK(BM_PreviewHeavy)->Unit(benchmark::kMillisecond);

void BM_ExportSvgHeavy(benchmark::State& state) {
    FilterBench ravelo(state, "KV07_Ravelo", 5);
    ravelo.use(kHeavy);
    const std::size_t bytes = ravelo.timeSvgExport();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ExportSvgHeavy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
