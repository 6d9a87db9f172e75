// Fill and stroke of 10,000 small filled and stroked paths (a curve and two lines each, as in
// the end-to-end drawing at 150 dpi) on a 1275 x 1650 image: our own drawing against cairo's,
// in paths per second, both flattening curves within a tenth of a pixel as the PNG export does.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <random>
#include <vector>

#include "io/raster.h"

namespace {

using namespace kelvo::io;

constexpr int kWidth = 1275, kHeight = 1650;
constexpr double kScale = 150.0 / 72;

struct Shape {
    raster::Point p[6];  // start, two control points, end of the curve, then two corners
    raster::Colour fill, stroke;
    double width;
};

std::vector<Shape> shapes() {
    std::mt19937 random(10000);
    std::uniform_real_distribution<double> x(10, 580), y(10, 760), channel(0, 1);
    const double widths[] = {0.5, 1, 1.25, 2};
    std::vector<Shape> all(10000);
    for (Shape& s : all) {
        double px = x(random), py = y(random);
        const double offsets[6][2] = {{0, 0}, {2.5, -4.25}, {8.75, -3.5}, {12.01, 1.33}, {6.1, 9.07}, {-1.9, 6.6}};
        for (int i = 0; i < 6; ++i) s.p[i] = {(px + offsets[i][0]) * kScale, (py + offsets[i][1]) * kScale};
        s.fill = {channel(random), channel(random), channel(random), 1};
        s.stroke = {channel(random), channel(random), channel(random), 1};
        s.width = widths[random() % 4] * kScale;
    }
    return all;
}

void addPath(raster::Outline& outline, const Shape& s, double tolerance) {
    outline.clear();
    outline.moveTo(s.p[0]);
    outline.curveTo(s.p[1], s.p[2], s.p[3], tolerance);
    outline.lineTo(s.p[4]);
    outline.lineTo(s.p[5]);
    outline.close();
}

void BM_Ours(benchmark::State& state) {
    auto all = shapes();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    raster::Canvas canvas{pixels.data(), kWidth, kHeight, kWidth * 4};
    raster::Rasterizer rasterizer;
    raster::Stroker stroker;
    raster::Outline path, outline;
    for (auto _ : state)
        for (const Shape& s : all) {  // as the PNG export draws: one outline for fill and stroke
            addPath(path, s, 0.1);
            rasterizer.fill(path, false, s.fill, canvas);
            raster::StrokeStyle style;
            style.width = s.width;
            outline.clear();
            stroker.stroke(path, style, outline);
            rasterizer.fill(outline, false, s.stroke, canvas);
        }
    state.SetItemsProcessed(state.iterations() * all.size());
}

void BM_Cairo(benchmark::State& state) {
    auto all = shapes();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_tolerance(cr, 0.1);  // as the PNG export's
    for (auto _ : state)
        for (const Shape& s : all) {
            cairo_move_to(cr, s.p[0].x, s.p[0].y);
            cairo_curve_to(cr, s.p[1].x, s.p[1].y, s.p[2].x, s.p[2].y, s.p[3].x, s.p[3].y);
            cairo_line_to(cr, s.p[4].x, s.p[4].y);
            cairo_line_to(cr, s.p[5].x, s.p[5].y);
            cairo_close_path(cr);
            cairo_set_source_rgb(cr, s.fill.r, s.fill.g, s.fill.b);
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, s.stroke.r, s.stroke.g, s.stroke.b);
            cairo_set_line_width(cr, s.width);
            cairo_stroke(cr);
        }
    state.SetItemsProcessed(state.iterations() * all.size());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// One stroked spiral of 150 turns 0.8 pixels apart, the pen 1 pixel wide: its outline overlaps
// itself everywhere, so every pixel it passes through is measured on sub-scanlines.
std::vector<raster::Point> spiral() {
    std::vector<raster::Point> points;
    for (int i = 0; i <= 150 * 64; ++i) {
        double angle = i * 2 * 3.14159265358979323846 / 64, radius = 4 + 0.8 * i / 64;
        points.push_back({600 + radius * std::cos(angle), 800 + radius * std::sin(angle)});
    }
    return points;
}

void BM_OursSpiral(benchmark::State& state) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kWidth) * kHeight * 4);
    raster::Canvas canvas{pixels.data(), kWidth, kHeight, kWidth * 4};
    raster::Rasterizer rasterizer;
    raster::Stroker stroker;
    raster::Outline path, outline;
    for (raster::Point p : spiral()) path.lineTo(p);
    raster::StrokeStyle style;
    for (auto _ : state) {
        outline.clear();
        stroker.stroke(path, style, outline);
        rasterizer.fill(outline, false, {0.2, 0.3, 0.4, 1}, canvas);
    }
}

void BM_CairoSpiral(benchmark::State& state) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_tolerance(cr, 0.1);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 0.2, 0.3, 0.4);
    auto points = spiral();
    for (auto _ : state) {
        for (raster::Point p : points) cairo_line_to(cr, p.x, p.y);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursSpiral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoSpiral)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
