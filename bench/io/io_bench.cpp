// Throughput of SVG and JSON export (a 1,000,000-segment document) and of SVG import (files of
// 1,000, 50,000 and 200,000 paths, from memory and from a file), in bytes of SVG or JSON per
// second; PNG and PDF of a drawing with 0, 100 and 1,000 kept text elements among 1,000 paths,
// and PNG of a page-sized filter.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "document/document.h"
#include "io/io.h"

namespace {

using namespace kelvo;

// 1000 closed paths of 1000 smooth segments with fractional coordinates, alternating paint.
std::unique_ptr<doc::Document> millionSegments() {
    auto document = std::make_unique<doc::Document>();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(0, 612);
    for (int p = 0; p < 1000; ++p) {
        doc::ArtId id = 0;
        document->newArt(doc::ArtKind::path, doc::Placement::insideOnTop, 0, &id);
        std::vector<doc::Segment> segments(1000);
        for (auto& s : segments) {
            s.anchor = {coordinate(random), coordinate(random)};
            s.in = {s.anchor.x - 3.25f, s.anchor.y + 1.5f};
            s.out = {s.anchor.x + 3.25f, s.anchor.y - 1.5f};
        }
        document->setAllSegments(id, std::move(segments));
        document->setClosed(id, true);
        doc::PathStyle style;
        if (p % 2) style.fill = {doc::kThree, {0.2f, 0.4f, 0.6f, 0}, 0};
        document->setStyle(id, style);
    }
    return document;
}

void BM_ExportSvg(benchmark::State& state) {
    auto document = millionSegments();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string svg = io::exportSvg(*document);
        bytes += svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ExportSvg)->Unit(benchmark::kMillisecond);

void BM_ExportJson(benchmark::State& state) {
    auto document = millionSegments();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string json = io::exportJson(*document);
        bytes += json.size();
        benchmark::DoNotOptimize(json.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ExportJson)->Unit(benchmark::kMillisecond);

// `count` paths of a few curves each, with colours, ids and a group every 100 paths: the kind
// of file vector editors write (about 180 bytes a path).
std::string manyPaths(int count) {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"612pt\" height=\"792pt\" viewBox=\"0 0 612 792\">\n";
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(0, 600);
    char buffer[256];
    for (int p = 0; p < count; ++p) {
        if (p % 100 == 0) svg += p ? "</g>\n<g>\n" : "<g>\n";
        std::snprintf(buffer, sizeof buffer, "<path id=\"p%d\" fill=\"#%06x\" stroke=\"#000000\" stroke-width=\"0.5\" d=\"M%.2f %.2f", p,
                      static_cast<unsigned>(random() & 0xFFFFFF), coordinate(random), coordinate(random));
        svg += buffer;
        for (int c = 0; c < 4; ++c) {
            std::snprintf(buffer, sizeof buffer, "C%.2f %.2f %.2f %.2f %.2f %.2f", coordinate(random), coordinate(random),
                          coordinate(random), coordinate(random), coordinate(random), coordinate(random));
            svg += buffer;
        }
        svg += "Z\"/>\n";
    }
    return svg + "</g>\n</svg>\n";
}

void BM_ImportSvg(benchmark::State& state) {
    std::string svg = manyPaths(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto document = io::importSvg(svg, nullptr);
        benchmark::DoNotOptimize(document.get());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(svg.size() * state.iterations()));
}
BENCHMARK(BM_ImportSvg)->Arg(1000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

// The same through the file reader, as `kelvo run --in` reads.
void BM_ImportSvgFile(benchmark::State& state) {
    std::string svg = manyPaths(static_cast<int>(state.range(0)));
    std::filesystem::path path = std::filesystem::temp_directory_path() / "kelvo_import_bench.svg";
    std::ofstream(path, std::ios::binary) << svg;
    for (auto _ : state) {
        auto document = io::importSvgFile(path.string(), nullptr);
        benchmark::DoNotOptimize(document.get());
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(svg.size() * state.iterations()));
}
BENCHMARK(BM_ImportSvgFile)->Arg(1000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

// 1,000 paths with `texts` text elements among them, on a Letter page.
std::string poster(int texts) {
    std::string svg = manyPaths(1000);
    svg.resize(svg.size() - std::string("</g>\n</svg>\n").size());
    svg += "</g>\n";
    std::mt19937 random(5);
    std::uniform_real_distribution<double> coordinate(0, 580);
    char buffer[256];
    for (int t = 0; t < texts; ++t) {
        std::snprintf(buffer, sizeof buffer, "<text x=\"%.1f\" y=\"%.1f\" font-size=\"14\" fill=\"#%06x\">Kept text %d</text>\n",
                      coordinate(random), coordinate(random) + 20, static_cast<unsigned>(random() & 0xFFFFFF), t);
        svg += buffer;
    }
    return svg + "</svg>\n";
}

// Kept elements are drawn through librsvg into every band of rows their ink reaches.
void BM_ExportPngWithKeptText(benchmark::State& state) {
    auto document = io::importSvg(poster(static_cast<int>(state.range(0))), nullptr);
    for (auto _ : state) {
        std::string png = io::exportPng(*document, 150);
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(BM_ExportPngWithKeptText)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// With kept elements the PDF is drawn through cairo rather than by our own writer.
void BM_ExportPdfWithKeptText(benchmark::State& state) {
    auto document = io::importSvg(poster(static_cast<int>(state.range(0))), nullptr);
    for (auto _ : state) {
        std::string pdf = io::exportPdf(*document);
        benchmark::DoNotOptimize(pdf.data());
    }
}
BENCHMARK(BM_ExportPdfWithKeptText)->Arg(0)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// A filter of turbulence (asking for 100 octaves) over a Letter page at 150 dpi, in many
// bands of rows: drawn once and composited into each band, its octaves capped at 10.
void BM_ExportPngWithKeptFilter(benchmark::State& state) {
    auto document = io::importSvg(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"612pt\" height=\"792pt\" viewBox=\"0 0 612 792\">"
        "<filter id=\"f\" x=\"0\" y=\"0\" width=\"612\" height=\"792\" filterUnits=\"userSpaceOnUse\">"
        "<feTurbulence baseFrequency=\"0.05\" numOctaves=\"100\"/></filter>"
        "<rect width=\"612\" height=\"792\" filter=\"url(#f)\"/></svg>",
        nullptr);
    for (auto _ : state) {
        std::string png = io::exportPng(*document, 150);
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(BM_ExportPngWithKeptFilter)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
