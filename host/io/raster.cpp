#include "io/raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace kelvo::io::raster {
namespace {

constexpr double kPi = 3.14159265358979323846;

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(double k, Point a) { return {k * a.x, k * a.y}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
Point normal(Point d) { return {-d.y, d.x}; }

// The first of `directions` that is not zero, or zero.
Point firstDirection(std::initializer_list<Point> directions) {
    for (Point d : directions)
        if (d.x != 0 || d.y != 0) return d;
    return {};
}

// Points closer than this (in pixels) are one point to the stroker: a segment this short has no
// direction worth following.
constexpr double kSamePoint = 1.0 / 512;

// One stroke's drawing, in a Stroker's buffers.
class Pen {
public:
    Pen(const StrokeStyle& style, Outline& out, Stroker::Buffers& buffers)
        : style_(style), out_(out), h_(style.width / 2), points_(buffers.points), directions_(buffers.directions), contour_(buffers.contour),
          reverse_(buffers.reverse), vertices_(buffers.vertices), lengths_(buffers.lengths) {
        double tolerance = std::max(style.tolerance, 1e-3);
        arcStep_ = tolerance >= h_ ? kPi / 2 : std::max(2 * std::acos(1 - tolerance / h_), kPi / 512);
        flat_ = std::cos(arcStep_);
    }

    void subpath(const Point* points, const Outline::Vertex* vertices, std::uint32_t begin, std::uint32_t end, bool closed) {
        if (end - begin < 1) return;
        points_.clear(), vertices_.clear();
        for (std::uint32_t i = begin; i < end; ++i) {
            Point p = points[i];
            Outline::Vertex vertex = vertices ? vertices[i] : Outline::Vertex{};
            if (!points_.empty()) {
                Point step = p - points_.back();
                if (dot(step, step) < kSamePoint * kSamePoint) {  // one point: arriving as the first, leaving as the second
                    vertices_.back().corner = vertices_.back().corner || vertex.corner;
                    if (vertex.out.x != 0 || vertex.out.y != 0) vertices_.back().out = vertex.out;
                    continue;
                }
            }
            points_.push_back(p);
            vertices_.push_back(vertex);
        }
        if (closed && points_.size() > 1) {
            Point step = points_.front() - points_.back();
            if (dot(step, step) < kSamePoint * kSamePoint) {
                Outline::Vertex last = vertices_.back();
                points_.pop_back(), vertices_.pop_back();
                vertices_.front().corner = vertices_.front().corner || last.corner;
                if (last.in.x != 0 || last.in.y != 0) vertices_.front().in = last.in;
            }
        }
        if (points_.size() == 1) {
            if (end - begin > 1 || closed) dotAt(points_.front());
            return;
        }
        // There and back: the joins at both ends turn right round, as the caps of an open line.
        cap_ = style_.cap;
        if (closed && points_.size() == 2) closed = false, cap_ = style_.join == Join::round ? Cap::round : Cap::butt;
        std::size_t n = points_.size(), segments = closed ? n : n - 1;
        directions_.resize(segments);
        lengths_.resize(segments);
        for (std::size_t i = 0; i < segments; ++i) {
            Point step = points_[(i + 1) % n] - points_[i];
            lengths_[i] = std::sqrt(dot(step, step));
            directions_[i] = (1 / lengths_[i]) * step;
        }
        if (closed) {
            side(1, true, contour_);
            emit(contour_, false);
            side(-1, true, contour_);
            emit(contour_, true);
        } else {
            side(1, false, contour_);
            cap(contour_, points_.back(), arriving(n - 1, directions_.back()));
            side(-1, false, reverse_);
            contour_.insert(contour_.end(), reverse_.rbegin(), reverse_.rend());
            cap(contour_, points_.front(), -1 * leaving(0, directions_.front()));
            emit(contour_, false);
        }
    }

private:
    void emit(const std::vector<Point>& contour, bool reversed) {
        if (contour.empty()) return;
        if (reversed) {
            out_.moveTo(contour.back());
            for (std::size_t i = contour.size() - 1; i-- > 0;) out_.lineTo(contour[i]);
        } else {
            out_.moveTo(contour.front());
            for (std::size_t i = 1; i < contour.size(); ++i) out_.lineTo(contour[i]);
        }
        out_.close();
    }

    // Points of the arc of radius h around `centre` from the direction `from` turning by
    // `sweep` radians, the two ends left out. The points lie a little outside the arc, where
    // each chord's sector keeps the arc's area.
    void arc(std::vector<Point>& to, Point centre, Point from, double sweep) {
        double count = std::ceil(std::abs(sweep) / arcStep_);
        int steps = count < 1024 ? static_cast<int>(count) : 1024;
        double step = std::abs(sweep) / steps;
        double radius = step > 1e-6 ? h_ * std::sqrt(step / std::sin(step)) : h_;
        for (int k = 1; k < steps; ++k) {
            double angle = sweep * k / steps, c = std::cos(angle), s = std::sin(angle);
            to.push_back(centre + radius * Point{from.x * c - from.y * s, from.x * s + from.y * c});
        }
    }

    // The end cap at `p`, the stroke arriving in direction `d`: from the left edge to the right.
    void cap(std::vector<Point>& to, Point p, Point d) {
        Point n = normal(d);
        if (cap_ == Cap::square) {
            to.push_back(p + h_ * (n + d));
            to.push_back(p + h_ * (d - n));
        } else if (cap_ == Cap::round) {
            arc(to, p, n, -kPi);
        }
    }

    void dotAt(Point p) {
        if (style_.cap == Cap::butt) return;
        contour_.clear();
        if (style_.cap == Cap::square) {
            contour_ = {{p.x - h_, p.y - h_}, {p.x + h_, p.y - h_}, {p.x + h_, p.y + h_}, {p.x - h_, p.y + h_}};
        } else {
            contour_.push_back(p + h_ * Point{1, 0});
            arc(contour_, p, {1, 0}, 2 * kPi);
        }
        emit(contour_, false);
    }

    // The direction in which the stroke arrives at and leaves point i, whose edge has direction
    // `edge`: at the end of a curve the curve's own, as long as the edge that stands for it
    // roughly agrees (control points next to their anchor can turn the curve's end anywhere).
    Point arriving(std::size_t i, Point edge) const { return bend(vertices_[i].in, edge); }
    Point leaving(std::size_t i, Point edge) const { return bend(vertices_[i].out, edge); }
    static Point bend(Point tangent, Point edge) {
        double length = std::sqrt(dot(tangent, tangent));
        if (!(length > 0)) return edge;
        Point unit = (1 / length) * tangent;
        return dot(unit, edge) >= 0.9 ? unit : edge;
    }

    // One edge of the stroke, `sign` 1 on the left of the path's direction and -1 on its right,
    // with the joins between segments (and at the start too when closed).
    void side(double sign, bool closed, std::vector<Point>& to) {
        to.clear();
        std::size_t segments = directions_.size();
        for (std::size_t i = 0; i < segments; ++i) {
            Point p = points_[i], d = directions_[i];
            if (i > 0 || closed) {
                std::size_t previous = i > 0 ? i - 1 : segments - 1;
                join(to, sign, p, arriving(i, directions_[previous]), leaving(i, d), lengths_[previous], lengths_[i], vertices_[i].corner);
            } else {
                to.push_back(p + sign * h_ * normal(leaving(i, d)));
            }
            if (i + 1 == segments && !closed) to.push_back(points_[i + 1] + sign * h_ * normal(arriving(i + 1, d)));
        }
    }

    // The stroke's edge on side `sign` around point `p` where direction `in` turns to `out`,
    // ending at the start of the next segment's edge.
    void join(std::vector<Point>& to, double sign, Point p, Point in, Point out, double inLength, double outLength, bool corner) {
        Point nIn = normal(in), nOut = normal(out);
        Point from = p + sign * h_ * nIn, next = p + sign * h_ * nOut;
        double turn = cross(in, out), along = dot(in, out);
        if (std::abs(turn) < 1e-9 && along > 0) {  // straight on
            to.push_back(next);
            return;
        }
        bool outer = sign * turn < 0 || (turn == 0 && sign > 0);
        if (!outer) {
            // The inner edges meet where they cross, when that is within both segments;
            // otherwise they go round the point itself, overlapping.
            double reach = h_ * std::abs(turn) / (1 + along);
            if (along > -0.999 && reach <= inLength / 2 && reach <= outLength / 2) {
                to.push_back(p + (sign * h_ / (1 + along)) * (nIn + nOut));
            } else {
                to.push_back(from);
                to.push_back(p);
                to.push_back(next);
            }
            return;
        }
        to.push_back(from);
        Join kind = corner ? style_.join : Join::round;
        if (kind == Join::miter && 2 <= style_.miterLimit * style_.miterLimit * (1 + along))
            to.push_back(p + (sign * h_ / (1 + along)) * (nIn + nOut));
        else if (kind == Join::round && along < flat_)  // else the arc is within tolerance of its chord
            arc(to, p, sign * nIn, turn == 0 ? -kPi : std::atan2(turn, along));
        to.push_back(next);
    }

    const StrokeStyle& style_;
    Outline& out_;
    double h_, arcStep_, flat_;
    Cap cap_ = Cap::butt;
    std::vector<Point>&points_, &directions_, &contour_, &reverse_;
    std::vector<Outline::Vertex>& vertices_;
    std::vector<double>& lengths_;
};

// Pixel arithmetic on premultiplied 8-bit channels, two at a time: x * a / 255, rounded.
std::uint32_t multiply(std::uint32_t x, std::uint32_t a) {
    std::uint32_t low = (x & 0xff00ffu) * a + 0x800080u;
    low = ((low + ((low >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
    std::uint32_t high = ((x >> 8) & 0xff00ffu) * a + 0x800080u;
    high = (high + ((high >> 8) & 0xff00ffu)) & 0xff00ff00u;
    return high | low;
}

}  // namespace

void Outline::moveTo(Point p) {
    auto at = static_cast<std::uint32_t>(points_.size());
    subpaths_.push_back({at, at + 1, false});
    points_.push_back(p);
    if (!vertices_.empty()) vertices_.push_back({});
}

void Outline::lineTo(Point p) {
    if (subpaths_.empty()) return moveTo(p);
    if (subpaths_.back().closed) moveTo(points_[subpaths_.back().begin]);
    points_.push_back(p);
    if (!vertices_.empty()) vertices_.push_back({});
    subpaths_.back().end = static_cast<std::uint32_t>(points_.size());
}

void Outline::curveTo(Point c1, Point c2, Point p, double tolerance) {
    if (subpaths_.empty()) moveTo(c1);
    if (subpaths_.back().closed) moveTo(points_[subpaths_.back().begin]);
    Point p0 = points_.back();
    vertices_.resize(points_.size());  // every point's from here on
    vertices_.back().out = firstDirection({c1 - p0, c2 - p0, p - p0});
    // Lines through n equal steps of t stay within s = 3/4 · d / n² of a cubic whose control
    // polygon bends by at most d, on its inner side, cutting off about 2/3 · s of each chord's
    // length. The inner points then move outwards by an eighth of their second difference (the
    // sagitta of the chords beside them) times 2/3 · n / (n - 1), so that the chords cross the
    // curve and give back what they cut off, the anchors staying where they are: the lines keep
    // within `tolerance` of the curve, and a curved fill keeps its area.
    Point b1 = p0 - 2 * c1 + c2, b2 = c1 - 2 * c2 + p;
    double bend = std::sqrt(std::max(dot(b1, b1), dot(b2, b2)));
    double count = std::ceil(std::sqrt(0.75 * bend / std::max(tolerance, 1e-3)));
    int steps = count >= 1 ? static_cast<int>(std::min(count, 1000.0)) : 1;
    if (steps == 2) steps = 3;
    auto first = static_cast<std::ptrdiff_t>(points_.size());
    for (int i = 1; i < steps; ++i) {
        double t = static_cast<double>(i) / steps, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        points_.push_back({a * p0.x + b * c1.x + c * c2.x + d * p.x, a * p0.y + b * c1.y + c * c2.y + d * p.y});
        vertices_.push_back({{}, {}, false});
    }
    Point before = p0;
    double shift = steps > 1 ? steps / (12.0 * (steps - 1)) : 0;
    for (std::ptrdiff_t i = first; i < static_cast<std::ptrdiff_t>(points_.size()); ++i) {
        Point on = points_[i], after = i + 1 < static_cast<std::ptrdiff_t>(points_.size()) ? points_[i + 1] : p;
        points_[i] = on - shift * (before - 2 * on + after);
        before = on;
    }
    points_.push_back(p);
    vertices_.push_back({firstDirection({p - c2, p - c1, p - p0}), {}, true});
    subpaths_.back().end = static_cast<std::uint32_t>(points_.size());
}

void Outline::close() {
    if (!subpaths_.empty()) subpaths_.back().closed = true;
}

void Outline::add(Point p, const Vertex& vertex, bool start) {
    auto at = static_cast<std::uint32_t>(points_.size());
    if (start || subpaths_.empty()) subpaths_.push_back({at, at, false});
    vertices_.resize(points_.size());  // every point's from here on
    points_.push_back(p);
    vertices_.push_back(vertex);
    subpaths_.back().end = at + 1;
}

void dashOutline(const Outline& path, const std::vector<double>& dashes, double offset, Outline& out) {
    double period = 0, length = 0;
    for (double dash : dashes) period += dash;
    const auto& points = path.points();
    auto vertices = [&path](std::uint32_t i) { return path.vertices().empty() ? Outline::Vertex{} : path.vertices()[i]; };
    for (const auto& subpath : path.subpaths()) {
        for (std::uint32_t i = subpath.begin; i + 1 < subpath.end; ++i) length += std::hypot(points[i + 1].x - points[i].x, points[i + 1].y - points[i].y);
        if (subpath.closed && subpath.end > subpath.begin)
            length += std::hypot(points[subpath.begin].x - points[subpath.end - 1].x, points[subpath.begin].y - points[subpath.end - 1].y);
    }
    if (dashes.size() < 2 || dashes.size() % 2 || !(period > 0) || !std::isfinite(length) ||
        length / period * static_cast<double>(dashes.size()) > kMaxDashes) {
        for (const auto& subpath : path.subpaths()) {
            for (std::uint32_t i = subpath.begin; i < subpath.end; ++i) out.add(points[i], vertices(i), i == subpath.begin);
            if (subpath.closed) out.close();
        }
        return;
    }
    double start = std::fmod(offset, period);
    if (start < 0) start += period;
    std::size_t firstDash = 0;
    while (start > dashes[firstDash] || (start == dashes[firstDash] && start > 0))
        start -= dashes[firstDash], firstDash = (firstDash + 1) % dashes.size();
    const Outline::Vertex cut{};  // a dash's end inside an edge: the edge's direction serves
    for (const auto& subpath : path.subpaths()) {
        if (subpath.end <= subpath.begin) continue;
        std::size_t dash = firstDash;
        double left = dashes[dash] - start;  // of the current dash or gap
        bool on = dash % 2 == 0;
        auto firstPoint = static_cast<std::uint32_t>(out.points().size());
        std::size_t firstSubpath = out.subpaths().size();
        bool openedAtStart = on;
        if (on) out.add(points[subpath.begin], vertices(subpath.begin), true);
        std::uint32_t count = subpath.end - subpath.begin + (subpath.closed ? 1 : 0);
        for (std::uint32_t k = 1; k < count; ++k) {
            std::uint32_t from = subpath.begin + k - 1, to = k < subpath.end - subpath.begin ? subpath.begin + k : subpath.begin;
            Point a = points[from], b = points[to];
            double edge = std::hypot(b.x - a.x, b.y - a.y), done = 0;
            if (!(edge > 0)) continue;
            while (edge - done > left) {
                done += left;
                Point p = a + (done / edge) * (b - a);
                out.add(p, cut, !on);
                on = !on;
                dash = (dash + 1) % dashes.size();
                left = dashes[dash];
            }
            left -= edge - done;
            if (on) out.add(b, vertices(to), false);
        }
        // A closed subpath on at both ends: its last dash goes on into its first.
        if (subpath.closed && on && openedAtStart) {
            if (out.subpaths().size() == firstSubpath + 1) {
                out.close();  // never off: the subpath whole
                continue;
            }
            std::uint32_t firstEnd = out.subpaths()[firstSubpath].end;
            std::vector<Point> head(out.points().begin() + firstPoint + 1, out.points().begin() + firstEnd);
            std::vector<Outline::Vertex> headVertices(out.vertices().begin() + firstPoint + 1, out.vertices().begin() + firstEnd);
            for (std::size_t i = 0; i < head.size(); ++i) out.add(head[i], headVertices[i], false);
            out.emptySubpath(firstSubpath);  // its points now end the last
        }
    }
}

void Stroker::stroke(const Outline& path, const StrokeStyle& style, Outline& out) {
    if (!(style.width > 0)) return;
    Pen pen(style, out, buffers_);
    for (const auto& subpath : path.subpaths())
        pen.subpath(path.points().data(), path.vertices().empty() ? nullptr : path.vertices().data(), subpath.begin, subpath.end, subpath.closed);
}

void strokeOutline(const Outline& path, const StrokeStyle& style, Outline& out) { Stroker().stroke(path, style, out); }

namespace {

constexpr std::uint16_t kSpanMask = 127, kDown = 1 << 14, kUp = 1 << 15;

// A piece of outline inside one pixel (see Rasterizer::pieces_): from `lo` to `hi` across it
// (0 to 1), going down or up (none for a level edge).
// (The factors a little off 127 keep the rounding outwards whatever the products' own.)
inline std::uint16_t piece(double lo, double hi, std::uint16_t direction) {
    int from = lo > 0 ? static_cast<int>(lo * 126.99) : 0, to = hi < 1 ? static_cast<int>(hi * 127.01) + 1 : kSpanMask;
    return static_cast<std::uint16_t>(from | std::min<int>(to, kSpanMask) << 7 | direction);
}
constexpr std::uint16_t kAcross = kSpanMask << 7;  // a piece from side to side

inline std::uint16_t merged(std::uint16_t a, std::uint16_t b) {
    int lo = std::min(a & kSpanMask, b & kSpanMask), hi = std::max(a >> 7 & kSpanMask, b >> 7 & kSpanMask);
    return static_cast<std::uint16_t>(lo | hi << 7 | ((a | b) & (kDown | kUp)));
}

// Whether `count` points, closed, go once round a convex shape: every turn the same way and
// none straight back, the edges going down and up once each (more would turn round more
// than once). Steps of no length are passed by. 1 if it turns left (clockwise on the page,
// y being down), -1 if right, 0 if not convex.
int convex(const Point* points, std::uint32_t count) {
    // Going in from the last step that has a length, and the last that goes up or down.
    Point last{};
    double vertical = 0;
    for (std::uint32_t i = count; i-- > 0;) {
        Point step = points[(i + 1) % count] - points[i];
        if ((last.x == 0 && last.y == 0)) last = step;
        if (vertical == 0) vertical = step.y;
        if ((last.x != 0 || last.y != 0) && vertical != 0) break;
    }
    if (vertical == 0) return 0;
    bool left = false, right = false;
    int changes = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        Point step = points[(i + 1) % count] - points[i];
        if (step.x == 0 && step.y == 0) continue;
        double turn = cross(last, step);
        if (turn > 0) left = true;
        else if (turn < 0) right = true;
        else if (dot(last, step) <= 0) return 0;
        if (step.y != 0) {
            if ((step.y > 0) != (vertical > 0)) ++changes;
            vertical = step.y;
        }
        last = step;
    }
    if ((left && right) || changes > 2) return 0;
    return left ? 1 : -1;
}

// Whether `count` points (taken about a middle, as vectors from it) go round the middle once,
// closed, every edge turning about it the way `turn` says: such a polygon cannot cross itself.
// Steps of no length are passed by; an edge in line with the middle fails.
bool roundOnce(const Point* points, std::uint32_t count, int turn) {
    int revolutions = 0;
    Point a = points[count - 1];
    for (std::uint32_t i = 0; i < count; ++i) {
        Point b = points[i];
        if (b.x == a.x && b.y == a.y) continue;
        if (!(turn * cross(a, b) > 0)) return false;
        // Once round: through the direction of +x once (y from below 0 to 0 or above, or back).
        if (turn > 0 ? a.y < 0 && b.y >= 0 : a.y >= 0 && b.y < 0) ++revolutions;
        a = b;
    }
    return revolutions == 1;
}

// Whether the polygon `inner` lies inside or on `outer`, both going once round the middle
// (as vectors from it), `outer` the way `turn` says and `inner` the other way. Between two
// rays from the middle each holds one straight piece, so it is enough that on every ray
// through a corner of either, the inner's edge is no farther out than the outer's: the inner
// corners are held against the outer edges and the outer corners against the inner edges,
// walking round both together.
bool nested(const Point* inner, std::uint32_t innerCount, const Point* outer, std::uint32_t outerCount, int turn) {
    // The inner corners taken backwards go round the way the outer ones do.
    auto in = [&](std::uint32_t j) { return inner[j < innerCount ? innerCount - 1 - j : innerCount - 1]; };
    auto after = [&](std::uint32_t k) { return k + 1 < outerCount ? k + 1 : 0; };
    // The outer edge a, b whose angle holds the first inner corner's (from a's, up to b's).
    Point v = in(0);
    std::uint32_t k = 0;
    while (!(turn * cross(outer[k], v) >= 0 && turn * cross(v, outer[after(k)]) > 0))
        if (++k == outerCount) return false;
    Point a = outer[k], b = outer[after(k)];
    std::uint32_t passed = 0;  // outer corners, once round
    for (std::uint32_t j = 1; j <= innerCount; ++j) {
        if (turn * cross(b - a, v - a) < 0) return false;  // v outside the outer edge
        Point next = in(j);
        // The outer corners up to the next inner corner's angle lie on the inner edge v, next.
        while (passed < outerCount && turn * cross(b, next) >= 0 && turn * cross(v, b) > 0) {
            if (turn * cross(next - v, b - v) > 0) return false;
            k = after(k), a = b, b = outer[after(k)], ++passed;
        }
        v = next;
    }
    return true;
}

}  // namespace

namespace {

// Whether the one or two rings, going round the inner one's middle, prove the winding once
// (see windsOnce): the one convex or star-shaped ring, or two nested ones going opposite ways.
bool roundTheMiddle(const Point* points, const Outline::Subpath* const* rings, int count, std::vector<Point>& around) {
    // The inner one: the narrower.
    auto span = [&](const Outline::Subpath& ring) {
        double x0 = INFINITY, x1 = -INFINITY;
        for (std::uint32_t i = ring.begin; i < ring.end; ++i) x0 = std::min(x0, points[i].x), x1 = std::max(x1, points[i].x);
        return x1 - x0;
    };
    const Outline::Subpath& inner = count == 1 || span(*rings[0]) < span(*rings[1]) ? *rings[0] : *rings[1];
    const Outline::Subpath& outer = &inner == rings[0] ? *rings[count - 1] : *rings[0];
    std::uint32_t innerCount = inner.end - inner.begin, outerCount = outer.end - outer.begin;
    if (innerCount < 3 || outerCount < 3) return false;
    Point middle{};
    for (std::uint32_t i = inner.begin; i < inner.end; ++i) middle = middle + points[i];
    middle = (1.0 / innerCount) * middle;
    around.clear();
    for (std::uint32_t i = inner.begin; i < inner.end; ++i) around.push_back(points[i] - middle);
    if (count == 2)
        for (std::uint32_t i = outer.begin; i < outer.end; ++i) around.push_back(points[i] - middle);
    const Point* in = around.data();
    const Point* out = in + innerCount;
    // The way the inner one turns: that of its first edge not in line with the middle.
    double first = 0;
    for (std::uint32_t i = 0; i < innerCount && first == 0; ++i) first = cross(in[i == 0 ? innerCount - 1 : i - 1], in[i]);
    int turn = first > 0 ? 1 : -1;
    if (!roundOnce(in, innerCount, turn)) return false;
    if (count == 1) return true;
    return roundOnce(out, outerCount, -turn) && nested(in, innerCount, out, outerCount, -turn);
}

// Outlines of up to this many edges are looked at pair by pair.
constexpr std::size_t kFewEdges = 64;

// Whether no two edges of the one or two rings meet (but neighbours at their corner), every pair
// looked at: each ring is then simple, winding once round what it holds, and of two rings one
// lies inside the other or apart from it. The winding then takes two neighbouring values only
// when two rings nested go round opposite ways, or two apart the same way.
bool untangled(const Point* points, const Outline::Subpath* const* rings, int count) {
    struct Edge {
        Point a, b;
        double x0, x1, y0, y1;
    };
    Edge edges[kFewEdges];
    std::size_t ends[2] = {};
    double areas[2] = {};
    std::size_t n = 0;
    for (int r = 0; r < count; ++r) {
        const Outline::Subpath& ring = *rings[r];
        Point a = points[ring.end - 1];
        for (std::uint32_t i = ring.begin; i < ring.end; ++i) {
            Point b = points[i];
            if (b.x == a.x && b.y == a.y) continue;
            if (n == kFewEdges) return false;
            edges[n++] = {a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
            areas[r] += cross(a, b);
            a = b;
        }
        ends[r] = n;
        if (n - (r ? ends[0] : 0) < 3) return false;
    }
    auto side = [](const Edge& e, Point p) { return cross(e.b - e.a, p - e.a); };
    for (std::size_t i = 0; i < n; ++i) {
        const Edge& e = edges[i];
        std::size_t first = i < ends[0] ? 0 : ends[0], last = i < ends[0] ? ends[0] - 1 : ends[1] - 1;
        for (std::size_t j = i + 1; j < n; ++j) {
            if (j == i + 1 && j <= last) continue;             // the next edge, from e's end
            if (i == first && j == last) continue;             // the ring's last edge, to e's start
            const Edge& f = edges[j];
            if (e.x0 > f.x1 || f.x0 > e.x1 || e.y0 > f.y1 || f.y0 > e.y1) continue;
            // They meet (touching counts), or the sums are not numbers: not proven.
            if (!(side(e, f.a) * side(e, f.b) > 0) && !(side(f, e.a) * side(f, e.b) > 0)) return false;
        }
    }
    if (count == 1) return true;
    if (!(areas[0] != 0 && areas[1] != 0)) return false;
    // A corner of one inside the other (through how many edges a ray to the right passes).
    auto inside = [&](Point p, std::size_t from, std::size_t to) {
        bool in = false;
        for (std::size_t k = from; k < to; ++k) {
            const Edge& e = edges[k];
            if ((e.a.y > p.y) != (e.b.y > p.y) && p.x < e.a.x + (p.y - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y)) in = !in;
        }
        return in;
    };
    bool nestedRings = inside(edges[ends[0]].a, 0, ends[0]) || inside(edges[0].a, ends[0], n);
    return nestedRings == ((areas[0] > 0) != (areas[1] > 0));
}

}  // namespace

bool windsOnce(const Outline& outline, std::vector<Point>& around) {
    const Outline::Subpath* rings[2] = {};
    int count = 0;
    std::size_t points = 0;
    for (const auto& subpath : outline.subpaths())
        if (subpath.end - subpath.begin >= 2) {
            if (count == 2) return false;
            rings[count++] = &subpath;
            points += subpath.end - subpath.begin;
        }
    if (count == 0) return false;
    const Point* at = outline.points().data();
    if (count == 1 && convex(at + rings[0]->begin, rings[0]->end - rings[0]->begin) != 0) return true;
    return roundTheMiddle(at, rings, count, around) || (points <= kFewEdges && untangled(at, rings, count));
}

inline void Rasterizer::visit(int cell, std::uint16_t piece) {
    ++visitCalls_;
    std::uint8_t& count = visits_[cell];
    if (count == 255) return;
    if (++count == 1) {
        pieces_[cell] = piece;
    } else if (count == 2) {
        pieces_[cell] = (pieces_[cell] & 0xffff) | static_cast<std::uint32_t>(piece) << 16;
        ++mixed_, ++rowMixed_[cell / pitch_];
    }
}

// The piece that came into `cell` last goes on there.
inline void Rasterizer::extend(int cell, std::uint16_t piece) {
    std::uint8_t count = visits_[cell];
    std::uint32_t& pieces = pieces_[cell];
    if (count == 1) pieces = merged(static_cast<std::uint16_t>(pieces), piece);
    else if (count == 2) pieces = (pieces & 0xffff) | static_cast<std::uint32_t>(merged(static_cast<std::uint16_t>(pieces >> 16), piece)) << 16;
}

// Whether a pixel the outline passed through twice needs the sub-scanlines. Two pieces that
// each go one way only (down or up) and lie apart across the pixel (the one wholly left of the
// other) cannot cross in it: they cut it into three parts, left, middle and right. Every
// horizontal line through the left piece leaves it, for the last time, into the middle, and
// every one through the right piece meets it first from the middle, so the winding steps by
// the left piece's direction into the middle and by the right one's out of it. Going opposite
// ways, the winding inside the pixel takes two neighbouring values only, and the summed area
// is exact for either rule.
bool Rasterizer::measuredApart(int cell) const {
    if (visits_[cell] != 2) return true;
    std::uint32_t pieces = pieces_[cell];
    unsigned a = pieces & 0xffff, b = pieces >> 16;
    unsigned wayA = a & (kDown | kUp), wayB = b & (kDown | kUp);
    if (wayA == 0 || wayB == 0 || (wayA ^ wayB) != (kDown | kUp)) return true;
    return !((a >> 7 & kSpanMask) < (b & kSpanMask) || (b >> 7 & kSpanMask) < (a & kSpanMask));
}

// Each edge adds, to every cell it crosses, the signed area between it and the cell's right
// side (the winding it brings, weighted by how much of the cell it covers), and to the cell
// after, the rest of its height: summed along a row from the left, the cells give each pixel's
// covered winding. That sum is the pixel's coverage as long as the winding inside the pixel
// takes two neighbouring values only, which holds where one piece of outline passes through
// it; the cells count the pieces (`visits_`), an edge going on from the cell where the one
// before it ended being the same piece.
template <bool kTrack>
void Rasterizer::addLine(double x0, double y0, double x1, double y1) {
    if (y0 == y1) {
        if constexpr (!kTrack) return;
        // No area, but the winding differs above and below it: the cells it passes through
        // are visited.
        if (y0 < 0 || y0 >= height_) {
            lastCell_ = -1, broken_ = true;
            return;
        }
        int base = static_cast<int>(y0) * pitch_, right = width_;
        auto cellOf = [&](double x) { return std::min(static_cast<int>(x), std::max(0, right - 1)); };
        int from = cellOf(x0), to = cellOf(x1), skip = lastCell_;
        double lo = std::clamp(std::min(x0, x1), 0.0, static_cast<double>(right)), hi = std::clamp(std::max(x0, x1), 0.0, static_cast<double>(right));
        for (int i = std::min(from, to); i <= std::max(from, to); ++i) {
            std::uint16_t level = piece(lo - i, hi - i, 0);
            if (base + i != skip) visit(base + i, level);
            else extend(base + i, level);
        }
        if (firstStart_ == kUnset) firstStart_ = broken_ ? -1 : base + from, firstPiece_ = broken_ ? 0 : visits_[base + from] - 1;
        lastCell_ = base + to;
        return;
    }
    float direction = 1;
    if (y0 > y1) std::swap(x0, x1), std::swap(y0, y1), direction = -1;
    if (y1 <= 0 || y0 >= height_) {
        lastCell_ = -1, broken_ = true;
        return;
    }
    double slope = (x1 - x0) / (y1 - y0);
    double x = x0;
    if (y0 < 0) x -= y0 * slope, y0 = 0;
    double bottom = std::min(y1, static_cast<double>(height_)), right = width_;
    int skip = lastCell_, top = -1, end = -1;
    for (int y = static_cast<int>(y0), last = static_cast<int>(std::ceil(bottom)); y < last; ++y) {
        double dy = std::min(y + 1.0, bottom) - std::max(static_cast<double>(y), y0);
        double xNext = x + slope * dy;
        float d = static_cast<float>(dy) * direction;
        double xa = std::clamp(std::min(x, xNext), 0.0, right), xb = std::clamp(std::max(x, xNext), 0.0, right);
        float* row = cells_.data() + static_cast<std::size_t>(y) * pitch_;
        // Both within the box, so not negative: truncation is the floor.
        int ia = static_cast<int>(xa), ib = static_cast<int>(xb);
        ib += ib < xb;
        double xaFloor = ia, xbCeil = ib;
        int through = std::max(ia, ib - 1);  // the cells the edge passes through: ia … through
        if (ib <= ia + 1) {
            // Within one cell: the area right of the edge's middle.
            float middle = static_cast<float>(0.5 * (xa + xb) - xaFloor);
            row[ia] += d - d * middle;
            row[ia + 1] += d * middle;
            ib = ia + 1;
        } else {
            float inverse = static_cast<float>(1 / (xb - xa));
            float fa = static_cast<float>(xa - xaFloor), fb = static_cast<float>(xb - xbCeil + 1);
            float first = 0.5f * inverse * (1 - fa) * (1 - fa), final = 0.5f * inverse * fb * fb;
            row[ia] += d * first;
            if (ib == ia + 2) {
                row[ia + 1] += d * (1 - first - final);
            } else {
                float second = inverse * (1.5f - fa);
                row[ia + 1] += d * (second - first);
                for (int i = ia + 2; i < ib - 1; ++i) row[i] += d * inverse;
                float before = second + static_cast<float>(ib - ia - 3) * inverse;
                row[ib - 1] += d * (1 - before - final);
            }
            row[ib] += d * final;
        }
        rowMin_[y] = std::min(rowMin_[y], ia);
        rowMax_[y] = std::max(rowMax_[y], ib);
        if constexpr (!kTrack) {
            x = xNext;
            continue;
        }
        int base = y * pitch_;
        std::uint16_t way = direction > 0 ? kDown : kUp;
        if (through == ia) {
            std::uint16_t part = piece(xa - xaFloor, xb - xaFloor, way);
            if (base + ia != skip) visit(base + ia, part);
            else extend(base + ia, part);
        } else {
            std::uint16_t part = piece(xa - xaFloor, 1, way);
            if (base + ia != skip) visit(base + ia, part);
            else extend(base + ia, part);
            for (int i = base + ia + 1; i < base + through; ++i) visit(i, kAcross | way);
            part = piece(0, xb - through, way);
            if (base + through != skip) visit(base + through, part);
            else extend(base + through, part);
        }
        if (top < 0) top = base + (x <= xNext ? ia : through);
        end = base + (xNext >= x ? through : ia);
        x = xNext;
    }
    if constexpr (!kTrack) return;
    int start = direction > 0 ? top : end;
    if (firstStart_ == kUnset) firstStart_ = broken_ ? -1 : start, firstPiece_ = broken_ || start < 0 ? 0 : visits_[start] - 1;
    lastCell_ = direction > 0 ? end : top;
}

// Left of the box an edge is kept as a vertical one on its left side (it still covers the
// row to its right); right of it, on its right side.
template <bool kTrack>
void Rasterizer::addClippedLine(double x0, double y0, double x1, double y1) {
    double right = width_;
    for (double bound : {0.0, right})
        if ((x0 < bound) != (x1 < bound) && x0 != bound && x1 != bound) {
            double y = y0 + (bound - x0) * (y1 - y0) / (x1 - x0);
            addClippedLine<kTrack>(x0, y0, bound, y);
            addClippedLine<kTrack>(bound, y, x1, y1);
            return;
        }
    addLine<kTrack>(std::clamp(x0, 0.0, right), y0, std::clamp(x1, 0.0, right), y1);
}

// The pixels the outline passed through more than once, measured on kSubRows sub-scanlines
// each: on a sub-scanline the winding is exact from one crossing of the outline to the next,
// and the rule gives each stretch's coverage exactly.
void Rasterizer::measureMixedCells(const Outline& outline, bool evenOdd) {
    constexpr int kSubRows = 16;
    // Pixels that need no measuring count as visited once.
    int firstRow = height_, lastRow = -1;
    for (int y = 0; y < height_; ++y) {
        if (rowMixed_[y] == 0) continue;
        std::size_t base = static_cast<std::size_t>(y) * pitch_;
        std::uint8_t* counts = visits_.data() + base;
        for (int x = rowMin_[y], end = std::min(rowMax_[y], width_ - 1); x <= end; ++x)
            if (counts[x] == 2 && !measuredApart(static_cast<int>(base) + x)) counts[x] = 1, --rowMixed_[y];
        if (rowMixed_[y] > 0) firstRow = std::min(firstRow, y), lastRow = y;
    }
    if (lastRow < 0) return;
    const auto& points = outline.points();
    edges_.clear();
    for (const auto& subpath : outline.subpaths()) {
        if (subpath.end - subpath.begin < 2) continue;
        Point previous = points[subpath.end - 1];
        for (std::uint32_t i = subpath.begin; i < subpath.end; ++i) {
            Edge edge{previous.x - left_, previous.y - top_, points[i].x - left_, points[i].y - top_, 0, 1, 0};
            previous = points[i];
            if (edge.y0 == edge.y1) continue;
            if (edge.y0 > edge.y1) std::swap(edge.x0, edge.x1), std::swap(edge.y0, edge.y1), edge.direction = -1;
            if (edge.y1 <= firstRow || edge.y0 >= lastRow + 1) continue;
            edge.slope = (edge.x1 - edge.x0) / (edge.y1 - edge.y0);
            edges_.push_back(edge);
        }
    }
    std::sort(edges_.begin(), edges_.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    active_.clear();
    std::size_t next = 0;
    std::vector<int>& cellsOfRow = mixedCells_;
    for (int y = firstRow; y <= lastRow; ++y) {
        if (rowMixed_[y] == 0) continue;
        active_.erase(std::remove_if(active_.begin(), active_.end(), [&](const Edge& e) { return e.y1 <= y; }), active_.end());
        std::size_t fresh = active_.size();  // the edges new to the row from here on
        for (; next < edges_.size() && edges_[next].y0 < y + 1; ++next)
            if (edges_[next].y1 > y) active_.push_back(edges_[next]);
        cellsOfRow.clear();
        const std::uint8_t* counts = visits_.data() + static_cast<std::size_t>(y) * pitch_;
        for (int x = rowMin_[y], end = std::min(rowMax_[y], width_ - 1); x <= end; ++x)
            if (counts[x] >= 2) cellsOfRow.push_back(x);
        float* coverage = coverage_.data() + static_cast<std::size_t>(y) * pitch_;
        for (int x : cellsOfRow) coverage[x] = 0;
        for (int s = 0; s < kSubRows; ++s) {
            double ys = y + (s + 0.5) / kSubRows;
            // The active edges put in order across, where their lines meet the sub-scanline: as
            // they were on the one before, but where two cross; the edges new to the row are
            // put in order apart and merged in.
            for (Edge& e : active_) e.across = e.x0 + (ys - e.y0) * e.slope;
            auto byAcross = [](const Edge& a, const Edge& b) { return a.across < b.across; };
            std::size_t kept = s == 0 ? fresh : active_.size();
            for (std::size_t i = 1; i < kept; ++i)
                if (active_[i].across < active_[i - 1].across) {
                    Edge moving = active_[i];
                    std::size_t j = i;
                    for (; j > 0 && moving.across < active_[j - 1].across; --j) active_[j] = active_[j - 1];
                    active_[j] = moving;
                }
            if (kept < active_.size()) {
                std::sort(active_.begin() + kept, active_.end(), byAcross);
                std::inplace_merge(active_.begin(), active_.begin() + kept, active_.end(), byAcross);
            }
            crossings_.clear();
            for (const Edge& e : active_)
                if (e.y0 <= ys && ys < e.y1) crossings_.push_back({std::clamp(e.across, 0.0, static_cast<double>(width_)), e.direction});
            auto inside = [evenOdd](int winding) { return evenOdd ? (winding & 1) != 0 : winding != 0; };
            std::size_t k = 0;
            int winding = 0;
            for (int x : cellsOfRow) {
                while (k < crossings_.size() && crossings_[k].first < x) winding += crossings_[k++].second;
                double at = x, covered = 0;
                for (; k < crossings_.size() && crossings_[k].first < x + 1; ++k) {
                    if (inside(winding)) covered += crossings_[k].first - at;
                    at = crossings_[k].first;
                    winding += crossings_[k].second;
                }
                if (inside(winding)) covered += x + 1 - at;
                coverage[x] += static_cast<float>(covered / kSubRows);
            }
        }
    }
}

void Rasterizer::fill(const Outline& outline, bool evenOdd, const Colour& colour, const Canvas& canvas) {
    const auto& points = outline.points();
    if (points.empty() || !(colour.a > 0)) return;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY, sum = 0;
    for (const Point& p : points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        sum += p.x + p.y;
    }
    if (!std::isfinite(sum)) return;  // a point at infinity or not a number: no picture to make
    if (!(x0 < canvas.width && y0 < canvas.height && x1 > 0 && y1 > 0)) return;
    left_ = static_cast<int>(std::max(0.0, std::floor(x0)));
    top_ = static_cast<int>(std::max(0.0, std::floor(y0)));
    width_ = static_cast<int>(std::min<double>(canvas.width, std::ceil(x1))) - left_;
    height_ = static_cast<int>(std::min<double>(canvas.height, std::ceil(y1))) - top_;
    if (width_ <= 0 || height_ <= 0) return;
    pitch_ = width_ + 2;
    std::size_t size = static_cast<std::size_t>(pitch_) * height_;
    // The sweep leaves every cell and count at zero.
    if (cells_.size() < size) cells_.resize(size);
    rowMin_.assign(height_, INT_MAX);
    rowMax_.assign(height_, -1);
    mixed_ = 0;
    bool track = !windsOnce(outline, around_);
    if (track) {
        if (visits_.size() < size) visits_.resize(size);
        if (piecesSize_ < size) pieces_.reset(new std::uint32_t[size]), piecesSize_ = size;
        rowMixed_.assign(height_, 0);
    }

    for (const auto& subpath : outline.subpaths()) {
        if (subpath.end - subpath.begin < 2) continue;
        if (!track) {
            Point previous = points[subpath.end - 1];
            for (std::uint32_t i = subpath.begin; i < subpath.end; ++i) {
                addClippedLine<false>(previous.x - left_, previous.y - top_, points[i].x - left_, points[i].y - top_);
                previous = points[i];
            }
            continue;
        }
        lastCell_ = -1, firstStart_ = kUnset, broken_ = false, visitCalls_ = 0;
        Point previous = points[subpath.end - 1], direction = previous - points[subpath.end - 2];
        for (std::uint32_t i = subpath.begin; i < subpath.end; ++i) {
            // Where the outline turns back on itself, it can cross itself inside the pixel:
            // the edge after the turn comes into it anew.
            Point step = points[i] - previous;
            if (dot(step, direction) < 0) lastCell_ = -1;
            if (step.x != 0 || step.y != 0) direction = step;
            addClippedLine<true>(previous.x - left_, previous.y - top_, points[i].x - left_, points[i].y - top_);
            previous = points[i];
        }
        // The last piece, ending where the first began, is the first one going on.
        // Its part there is the first's, when the pixel holds no other (else the pixel keeps
        // its count).
        if (lastCell_ >= 0 && lastCell_ == firstStart_ && visitCalls_ > 1) {
            std::uint8_t& count = visits_[lastCell_];
            if (count == 2 && firstPiece_ == 0) {
                std::uint32_t& pieces = pieces_[lastCell_];
                pieces = merged(static_cast<std::uint16_t>(pieces), static_cast<std::uint16_t>(pieces >> 16));
                count = 1, --mixed_, --rowMixed_[lastCell_ / pitch_];
            }
        }
    }
    if (mixed_ > 0) {
        if (coverage_.size() < size) coverage_.resize(size);
        measureMixedCells(outline, evenOdd);
    }

    auto channel = [](double value) { return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255)); };
    double alpha = std::clamp(colour.a, 0.0, 1.0);
    std::uint32_t source = channel(alpha) << 24 | channel(colour.r * alpha) << 16 | channel(colour.g * alpha) << 8 | channel(colour.b * alpha);
    bool opaque = source >> 24 == 255;
    for (int y = 0; y < height_; ++y) {
        if (rowMax_[y] < 0) continue;
        std::size_t base = static_cast<std::size_t>(y) * pitch_;
        float* row = cells_.data() + base;
        std::uint8_t* counts = track ? visits_.data() + base : nullptr;
        const float* measured = mixed_ > 0 && rowMixed_[y] > 0 ? coverage_.data() + base : nullptr;
        auto* pixels = reinterpret_cast<std::uint32_t*>(canvas.data + static_cast<std::size_t>(top_ + y) * canvas.stride) + left_;
        int end = std::min(rowMax_[y], width_ - 1);
        auto composite = [&](int x, std::uint32_t mask) {
            if (mask == 0) return;
            if (mask == 255 && opaque) {
                pixels[x] = source;
            } else {
                std::uint32_t painted = mask == 255 ? source : multiply(source, mask);
                pixels[x] = painted + multiply(pixels[x], 255 - (painted >> 24));
            }
        };
        auto maskOf = [evenOdd](float winding) {
            float cover = std::abs(winding);
            if (evenOdd) {
                cover -= 2 * std::floor(cover * 0.5f);
                cover = cover > 1 ? 2 - cover : cover;
            }
            return static_cast<std::uint32_t>(std::min(cover, 1.0f) * 255 + 0.5f);
        };
        float winding = 0;
        if (measured) {
            for (int x = rowMin_[y]; x <= end; ++x) {
                winding += row[x];
                row[x] = 0;
                composite(x, counts[x] >= 2 ? static_cast<std::uint32_t>(std::min(measured[x], 1.0f) * 255 + 0.5f) : maskOf(winding));
            }
        } else {
            for (int x = rowMin_[y]; x <= end;) {
                winding += row[x];
                row[x] = 0;
                std::uint32_t mask = maskOf(winding);
                composite(x++, mask);
                if (mask != 0 && !(mask == 255 && opaque)) continue;
                // Cells no edge touched keep the winding: a run of them outside the shape is
                // passed by, inside it painted at once. Four at a time while all are zero.
                int run = x;
                for (std::uint64_t pair[2]; run + 4 <= end + 1; run += 4) {
                    std::memcpy(pair, row + run, sizeof pair);
                    if (pair[0] | pair[1]) break;
                }
                while (run <= end && row[run] == 0) ++run;
                if (mask != 0) std::fill(pixels + x, pixels + run, source);
                x = run;
            }
        }
        for (int x = end + 1; x <= rowMax_[y]; ++x) row[x] = 0;
        if (counts) std::fill(counts + rowMin_[y], counts + rowMax_[y] + 1, 0);
    }
}

}  // namespace kelvo::io::raster
