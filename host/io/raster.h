// Drawing of plain paths into premultiplied 32-bit pixels without cairo: outlines of straight
// edges, the outline of a stroke, and a scan converter with exact-area antialiasing (exact for
// any winding: a pixel that two pieces of outline pass through is measured on sub-scanlines).
// Independent of the document and of cairo; render.cpp draws solid paint with it.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kelvo::io::raster {

struct Point {
    double x = 0, y = 0;
};

// Subpaths of points joined by straight edges, in pixels (y down). A fill closes every subpath;
// a stroke closes only those marked closed.
class Outline {
public:
    struct Subpath {
        std::uint32_t begin, end;  // into points()
        bool closed;
    };
    // How a stroke meets a point: at the ends of a curve, the curve's own direction arriving
    // and leaving (zero where the edge's serves); `corner` is false at the inner points of a
    // flattened curve, where a stroke always joins round (the curve has no corner there).
    struct Vertex {
        Point in, out;
        bool corner = true;
    };

    void clear() { points_.clear(), vertices_.clear(), subpaths_.clear(); }
    // After close(), lineTo and curveTo begin a new subpath at the closed one's first point.
    void moveTo(Point p);
    void lineTo(Point p);
    // A cubic from the current point, drawn as lines within `tolerance` pixels of the curve.
    // The lines straddle the curve (their inner points lie a little outside it), so that a
    // curved fill loses no area to its chords.
    void curveTo(Point c1, Point c2, Point p, double tolerance);
    void close();
    // A point with how a stroke meets it: the start of a new open subpath, or the next point.
    void add(Point p, const Vertex& vertex, bool start);
    // Leaves subpath `index` without points (fills and strokes pass it by).
    void emptySubpath(std::size_t index) { subpaths_[index].end = subpaths_[index].begin; }

    const std::vector<Point>& points() const { return points_; }
    // One per point, or none while every point's is the default (straight edges only).
    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<Subpath>& subpaths() const { return subpaths_; }

private:
    std::vector<Point> points_;
    std::vector<Vertex> vertices_;
    std::vector<Subpath> subpaths_;
};

enum class Cap { butt, round, square };
enum class Join { miter, round, bevel };

struct StrokeStyle {
    double width = 1;  // in pixels
    Cap cap = Cap::butt;
    Join join = Join::miter;
    double miterLimit = 4;  // at least 1
    double tolerance = 0.1;  // pixels, for round joins and caps
};

// Appends to `out` the outline of the stroke of `path`, to be filled with the non-zero rule.
// A subpath of one point draws nothing; a subpath of zero length (a closed point, or points all
// in one place) draws a dot with round and square caps, the square's sides along the axes.
void strokeOutline(const Outline& path, const StrokeStyle& style, Outline& out);

// Strokes as strokeOutline does, keeping its buffers from one path to the next: reuse one for
// many paths.
class Stroker {
public:
    void stroke(const Outline& path, const StrokeStyle& style, Outline& out);

    struct Buffers {
        std::vector<Point> points, directions, contour, reverse;
        std::vector<Outline::Vertex> vertices;
        std::vector<double> lengths;
    };

private:
    Buffers buffers_;
};

// Appends to `out` the dashes of `path` as open subpaths (a closed subpath's last dash joined to
// its first when the pattern is on at the start): lengths in `dashes`, on and off in turn, the
// pattern begun `offset` into it at the start of every subpath. `dashes` holds an even count of
// lengths, none negative, with a positive sum. A pattern that would cut the path into more than
// kMaxDashes pieces leaves it whole: a line so finely dashed shows as a line.
inline constexpr double kMaxDashes = 1 << 20;
void dashOutline(const Outline& path, const std::vector<double>& dashes, double offset, Outline& out);

// Whether the winding of the outline, filled, takes two neighbouring values only (0 outside, the
// same ±1 inside), so that a pixel's summed area is its coverage: true for one subpath that is
// convex or goes once round the middle of its points, and for two that go round the inner
// one's middle opposite ways, the one inside the other, as the stroke of a closed convex shape
// does (0 inside the inner edge, ±1 between the edges). False may also mean not proven. In time
// linear in the points; `around` is room for them.
bool windsOnce(const Outline& outline, std::vector<Point>& around);

// Pixels of a cairo ARGB32 image: premultiplied, native-endian 32-bit words, rows `stride`
// bytes apart.
struct Canvas {
    std::uint8_t* data = nullptr;
    int width = 0, height = 0, stride = 0;
};

// sRGB 0 to 1 and alpha 0 to 1, not premultiplied.
struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

// Fills outlines onto a canvas with a solid colour, composited over what is there. Keeps its
// buffers from one fill to the next: reuse one for many paths.
class Rasterizer {
public:
    void fill(const Outline& outline, bool evenOdd, const Colour& colour, const Canvas& canvas);

private:
    struct Edge {
        double x0, y0, x1, y1;  // y0 < y1, in the box's pixels
        double slope;           // dx / dy
        int direction;
        double across;          // x where the line meets the sub-scanline being measured
    };

    // kTrack: whether the pieces of outline passing through each pixel are counted.
    template <bool kTrack>
    void addLine(double x0, double y0, double x1, double y1);
    template <bool kTrack>
    void addClippedLine(double x0, double y0, double x1, double y1);
    void visit(int cell, std::uint16_t piece);
    void extend(int cell, std::uint16_t piece);
    bool measuredApart(int cell) const;
    void measureMixedCells(const Outline& outline, bool evenOdd);

    std::vector<float> cells_;  // per pixel of the box: signed area, swept along each row
    // Per pixel of the box: how many times the outline came into it (up to 255). Where it came
    // more than once, pieces of the outline may overlap or cross inside the pixel, and the
    // summed area cannot tell the winding rule's answer: such pixels are measured apart.
    std::vector<std::uint8_t> visits_;
    std::vector<int> rowMin_, rowMax_;  // the cells each row touched
    std::vector<int> rowMixed_;  // per row, its pixels visited more than once
    // Per pixel of the box: where the first two pieces of outline ran inside it, each in 16
    // bits: the least and the greatest x across the pixel in 127ths (rounded outwards), and
    // whether it went down (bit 14) or up (bit 15). Written on a pixel's first and second
    // visit, so never cleared; left uninitialised, so that only the pixels the outline passes
    // through take memory.
    std::unique_ptr<std::uint32_t[]> pieces_;
    std::size_t piecesSize_ = 0;
    int mixed_ = 0;
    // While a subpath is added: the cell where its last edge ended (-1: it left the box above
    // or below), the cell where its first piece began, and whether it had left the box before.
    static constexpr int kUnset = -2;
    int lastCell_ = -1, firstStart_ = kUnset, firstPiece_ = 0, visitCalls_ = 0;
    bool broken_ = false;
    std::vector<int> mixedCells_;
    std::vector<Edge> edges_, active_;
    std::vector<std::pair<double, int>> crossings_;
    std::vector<float> coverage_;  // per pixel of the box, for those measured apart
    std::vector<Point> around_;  // the outline's points about its middle, while it is looked at
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0, pitch_ = 0;
};

}  // namespace kelvo::io::raster
