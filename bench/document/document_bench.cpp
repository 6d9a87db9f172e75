// Document engine throughput: building large documents inside a command and undoing them.
#include "document/document.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace kelvo::doc {
namespace {

// 10,000 paths of 100 segments, each segment appended by its own call, inside a command.
void BM_BuildMillionSegments(benchmark::State& state) {
    const int paths = 10000, perPath = 100;
    for (auto _ : state) {
        auto doc = std::make_unique<Document>();
        doc->beginCommand();
        std::vector<Segment> one(1);
        for (int p = 0; p < paths; ++p) {
            ArtId id = 0;
            doc->newArt(ArtKind::path, Placement::aboveAll, 0, &id);
            for (int i = 0; i < perPath; ++i) {
                one[0].anchor = Point{static_cast<float>(i), static_cast<float>(p)};
                doc->setSegments(id, static_cast<std::size_t>(i), one);
            }
        }
        benchmark::DoNotOptimize(doc->journalSize());
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.counters["segments/s"] =
        benchmark::Counter(static_cast<double>(paths) * perPath * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildMillionSegments)->Unit(benchmark::kMillisecond);

void addFourSegmentPaths(Document& doc, int count) {
    std::vector<Segment> segs(4);
    for (int i = 0; i < count; ++i) {
        ArtId id = 0;
        doc.newArt(ArtKind::path, Placement::aboveAll, 0, &id);
        doc.setAllSegments(id, segs);
    }
}

// Undo of a preview that created 100,000 objects.
void BM_UndoHundredThousandObjects(benchmark::State& state) {
    const int objects = 100000;
    for (auto _ : state) {
        state.PauseTiming();
        Document doc;
        doc.beginCommand();
        addFourSegmentPaths(doc, objects);
        state.ResumeTiming();
        doc.undo();
        benchmark::DoNotOptimize(doc.journalSize());
    }
    state.counters["objects/s"] =
        benchmark::Counter(static_cast<double>(objects) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UndoHundredThousandObjects)->Unit(benchmark::kMillisecond);

// Disposing N objects of one layer in stacking order, bottom first, inside a command.
void BM_DisposeInStackingOrder(benchmark::State& state) {
    const auto objects = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Document doc;
        std::vector<ArtId> ids;
        for (int i = 0; i < objects; ++i) {
            ArtId id = 0;
            doc.newArt(ArtKind::path, Placement::aboveAll, 0, &id);
            ids.push_back(id);
        }
        doc.beginCommand();
        state.ResumeTiming();
        for (ArtId id : ids) doc.dispose(id);
        state.PauseTiming();
        doc.undo();
        state.ResumeTiming();
    }
    state.SetComplexityN(objects);
}
BENCHMARK(BM_DisposeInStackingOrder)->Arg(5000)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// Undo and redo of a committed command that created 100,000 four-segment paths; the counter
// shows the history's memory estimate while the step is undone (it keeps the objects).
void BM_UndoRedoCommandOfHundredThousandObjects(benchmark::State& state) {
    const int objects = 100000;
    Document doc;
    doc.beginCommand();
    addFourSegmentPaths(doc, objects);
    doc.commitCommand();
    std::size_t undoneBytes = 0;
    for (auto _ : state) {
        doc.undoCommand();
        undoneBytes = doc.historyBytes();
        doc.redoCommand();
    }
    state.counters["objects/s"] =
        benchmark::Counter(2.0 * objects * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["undone MiB"] = static_cast<double>(undoneBytes) / (1 << 20);
}
BENCHMARK(BM_UndoRedoCommandOfHundredThousandObjects)->Unit(benchmark::kMillisecond);

// A new fill colour for each of 100,000 paths inside a command (a filter recolouring every
// selected path), and the undo of it; the counter shows the history's estimate of the same
// recolour committed as a step.
struct Recolour {
    static constexpr int kPaths = 100000;
    Document doc;
    std::vector<ArtId> ids;
    Recolour() {
        addFourSegmentPaths(doc, kPaths);
        doc.forEach([&](const Art& a) {
            if (a.kind == ArtKind::path) ids.push_back(a.id);
        });
    }
    void run() {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            PathStyle style = doc.find(ids[i])->style;
            style.fill.channel[0] = static_cast<float>(i % 100) / 100;
            style.fill.channel[1] = 0.5f;
            doc.setStyle(ids[i], style);
        }
    }
    double stepMiB() {
        doc.beginCommand();
        run();
        doc.commitCommand();
        const double bytes = static_cast<double>(doc.historyBytes());
        doc.undoCommand();
        return bytes / (1 << 20);
    }
};

void BM_RecolourHundredThousandPaths(benchmark::State& state) {
    Recolour r;
    state.counters["step MiB"] = r.stepMiB();
    r.doc.beginCommand();
    for (auto _ : state) {
        r.run();
        state.PauseTiming();
        r.doc.undo();
        state.ResumeTiming();
    }
    state.counters["paths/s"] = benchmark::Counter(static_cast<double>(Recolour::kPaths) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RecolourHundredThousandPaths)->Unit(benchmark::kMillisecond);

void BM_UndoRecolourOfHundredThousandPaths(benchmark::State& state) {
    Recolour r;
    r.doc.beginCommand();
    for (auto _ : state) {
        state.PauseTiming();
        r.run();
        state.ResumeTiming();
        r.doc.undo();
    }
    state.counters["paths/s"] = benchmark::Counter(static_cast<double>(Recolour::kPaths) * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UndoRecolourOfHundredThousandPaths)->Unit(benchmark::kMillisecond);

// A small command (one new rectangle, one opacity) undone and redone in documents of N
// objects: the time follows the change, not the document.
void BM_UndoRedoSmallCommand(benchmark::State& state) {
    const auto objects = static_cast<int>(state.range(0));
    Document doc;
    for (int i = 0; i < objects; ++i) doc.newRect(0, 0, 1, 1, false, nullptr);
    ArtId rect = 0;
    doc.beginCommand();
    doc.newRect(0, 0, 2, 2, false, &rect);
    doc.setOpacity(doc.layers().front(), 0.5f);
    doc.commitCommand();
    for (auto _ : state) {
        doc.undoCommand();
        doc.redoCommand();
    }
    state.SetComplexityN(objects);
}
BENCHMARK(BM_UndoRedoSmallCommand)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace
}  // namespace kelvo::doc

BENCHMARK_MAIN();
