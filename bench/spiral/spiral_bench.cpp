// Volutia's preview as the user meets it: one run of "Shuffle" inside the open dialog (undo of
// the previous preview, then the spiral drawn again), through the real loader and host; and
// the SVG export of the spiral it leaves.
//
// Settings: 0 the first-use spiral (one path of 40 points); 1 a heavy one: 100 separate arms of
// 20 points with star points, randomized steps, a random pivot, random colour, weight and
// opacity (about 4,000 segments and 100 styled paths per run).
#include <benchmark/benchmark.h>

#include <vector>

#include "filter_bench.h"

namespace {

using namespace kelvo::bench;

std::vector<Action> settings(int which) {
    if (which == 0) return {};
    return {
        choose("76", "1"),  set("4", "20"),     set("6", "100"),   set("17", "30"),  set("18", "150"),
        choose("78", "2"),  set("8", "20"),     set("19", "15"),   choose("81", "5"), choose("79", "8"),
        set("33", "5"),     choose("80", "7"),  set("37", "2"),    check("140"),
    };
}

void BM_PreviewRun(benchmark::State& state) {
    FilterBench volutia(state, "KV07_Volutia", 11);
    std::size_t segments = 0;
    volutia.timePreviews(settings(static_cast<int>(state.range(0))), "60", [&] { segments = volutia.segments(); });
    state.counters["segments"] = static_cast<double>(segments);
}
BENCHMARK(BM_PreviewRun)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The export of the spiral the dialog's preview leaves, timed while the dialog is open.
void BM_ExportSvg(benchmark::State& state) {
    FilterBench volutia(state, "KV07_Volutia", 11);
    std::size_t bytes = 0;
    volutia.inDialog(settings(static_cast<int>(state.range(0))), [&](kelvo::toolkit::Toolkit& kit,
                                                                     kelvo::toolkit::Dialog& dialog) {
        bytes = volutia.timeSvgExport();
        kit.perform(dialog, cancel());
    });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ExportSvg)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
