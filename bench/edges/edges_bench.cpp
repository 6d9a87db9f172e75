// Tessivo through the real host: one preview run (the undo of the last preview, then the
// frames drawn again) at first-use settings and at 100 frames of 600 teeth a side, and the SVG
// export of the larger drawing.
//
// A preview run is timed as the user's "Shuffle" click inside the open dialog: its notifier
// reads every item back into the record and runs the generator, which undoes the previous
// preview and draws the frames again. The dialog is cancelled once the timing is done.
#include <benchmark/benchmark.h>

#include <vector>

#include "filter_bench.h"

namespace {

using namespace kelvo::bench;

// "Number of teeth" (box 24, every side while the sides are linked) and "Number of edges" (28).
const std::vector<Action> kFirstUse = {};
const std::vector<Action> kLargest = {set("24", "600"), set("28", "100")};

void previewRun(benchmark::State& state, const std::vector<Action>& settings) {
    FilterBench tessivo(state, "KV07_Tessivo", 7);
    std::size_t segments = 0;
    tessivo.timePreviews(settings, "90", [&] { segments = tessivo.segments(); });
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["segments/s"] =
        benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PreviewFirstUse(benchmark::State& state) { previewRun(state, kFirstUse); }
BENCHMARK(BM_PreviewFirstUse)->Unit(benchmark::kMicrosecond);

void BM_PreviewHundredFramesOf600Teeth(benchmark::State& state) { previewRun(state, kLargest); }
BENCHMARK(BM_PreviewHundredFramesOf600Teeth)->Unit(benchmark::kMillisecond);

void BM_ExportSvgHundredFramesOf600Teeth(benchmark::State& state) {
    FilterBench tessivo(state, "KV07_Tessivo", 7);
    tessivo.use(kLargest);
    const std::size_t bytes = tessivo.timeSvgExport();
    state.counters["segments"] = static_cast<double>(tessivo.segments());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ExportSvgHundredFramesOf600Teeth)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
