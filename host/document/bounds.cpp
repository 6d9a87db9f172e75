// Matrices and the tight bounds of cubic outlines.
#include "document/document_impl.h"

#include <algorithm>
#include <cmath>

namespace kelvo::doc {

Point Matrix::apply(Point p) const {
    // x' = a·x + c·y + tx and y' = b·x + d·y + ty, with each coordinate passed through
    // floatPrecision.
    return Point{floatPrecision(a * p.x + c * p.y + tx), floatPrecision(b * p.x + d * p.y + ty)};
}

Matrix Matrix::then(const Matrix& n) const {
    // The result applies this matrix first and n after it, so result.apply(p) matches
    // n.apply(apply(p)) up to rounding: the x' term a·x + c·y + tx, fed into n, gives the a and c
    // written here.
    return Matrix{n.a * a + n.c * b, n.b * a + n.d * b,       n.a * c + n.c * d,
                  n.b * c + n.d * d, n.a * tx + n.c * ty + n.tx, n.b * tx + n.d * ty + n.ty};
}

void Box::add(Point p) {
    // The first point makes a zero-size rect at that point; after that the rect only grows, with
    // bottom as the lower y and top as the higher.
    if (empty) {
        rect = Rect{p.x, p.y, p.x, p.y};
        empty = false;
        return;
    }
    rect.left = std::min(rect.left, p.x);
    rect.right = std::max(rect.right, p.x);
    rect.bottom = std::min(rect.bottom, p.y);
    rect.top = std::max(rect.top, p.y);
}

void Box::add(const Box& other) {
    if (other.empty) return;
    // Two opposite corners are enough, since add only takes minimums and maximums.
    add(Point{other.rect.left, other.rect.bottom});
    add(Point{other.rect.right, other.rect.top});
}

namespace {
// The extremes of one coordinate of a cubic: the roots of its derivative inside (0, 1).
int extremes(double p0, double p1, double p2, double p3, double out[2]) {
    // B'(t)/3 = a t² + b t + c
    double a = -p0 + 3 * p1 - 3 * p2 + p3;
    double b = 2 * (p0 - 2 * p1 + p2);
    double c = p1 - p0;
    int n = 0;
    auto keep = [&](double t) {
        if (t > 0 && t < 1) out[n++] = t;
    };
    // Near-zero is judged relative to the largest coefficient, so the test does not depend on the
    // drawing's scale.
    double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
    if (scale == 0) return 0;
    // With the square term negligible, the derivative is linear, b·t + c. For 0,1,1,0, a is 0, b
    // is -2 and c is 1, giving t = 0.5, where the curve reaches 0.75.
    if (std::fabs(a) <= 1e-12 * scale) {
        if (b != 0) keep(-c / b);
        return n;
    }
    double disc = b * b - 4 * a * c;
    // No real roots means the coordinate never turns, so its extremes are the end points the
    // caller already has.
    if (disc < 0) return 0;
    double root = std::sqrt(disc);
    // The numerically stable pair of roots.
    double q = -0.5 * (b + std::copysign(root, b));
    keep(q / a);
    // q is 0 only when b and the discriminant are both 0; the second root is then skipped, not
    // divided by zero.
    if (q != 0) keep(c / q);
    return n;
}

double cubic(double p0, double p1, double p2, double p3, double t) {
    double u = 1 - t;
    // The cubic Bézier in Bernstein form, at parameter t.
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

void addCurve(Box& box, Point p0, Point p1, Point p2, Point p3) {
    // Only the end point p3 is added: p0 is taken to be in the box already, which boundsOf ensures
    // by adding every anchor first.
    box.add(p3);
    double ts[2];
    for (int axis = 0; axis < 2; ++axis) {
        auto co = [axis](Point p) { return static_cast<double>(axis == 0 ? p.x : p.y); };
        // The curve lies in the hull of its points: with both control points between the end
        // points on this axis, the end points are its extremes.
        const double low = std::min(co(p0), co(p3)), high = std::max(co(p0), co(p3));
        if (co(p1) >= low && co(p1) <= high && co(p2) >= low && co(p2) <= high) continue;
        // The roots come from one axis, but each is added as the curve's full point at that t, so
        // the point's other coordinate also lies on the curve.
        int n = extremes(co(p0), co(p1), co(p2), co(p3), ts);
        for (int i = 0; i < n; ++i) {
            double t = ts[i];
            box.add(Point{cubic(p0.x, p1.x, p2.x, p3.x, t), cubic(p0.y, p1.y, p2.y, p3.y, t)});
        }
    }
}
}  // namespace

namespace {
template <class Segments>
Box boundsOf(const Segments& segments, bool closed) {
    Box box;
    auto it = segments.begin();
    const auto stop = segments.end();
    if (it == stop) return box;
    const Segment first = *it;
    // The anchors lie on the outline, and a curve lies in the hull of its points: only a curve
    // with a direction point outside the anchors' box can reach past it.
    Rect& r = box.rect;
    r = Rect{first.anchor.x, first.anchor.y, first.anchor.x, first.anchor.y};
    box.empty = false;
    for (const Segment& s : segments) {
        r.left = std::min(r.left, s.anchor.x);
        r.right = std::max(r.right, s.anchor.x);
        r.bottom = std::min(r.bottom, s.anchor.y);
        r.top = std::max(r.top, s.anchor.y);
    }
    // A copy: box.rect keeps growing as curves are added, while the test for direction points must
    // use the anchors' box alone.
    const Rect anchors = r;
    auto outside = [&anchors](Point p) {
        return p.x < anchors.left || p.x > anchors.right || p.y < anchors.bottom || p.y > anchors.top;
    };
    auto curve = [&](const Segment& from, const Segment& to) {
        if (outside(from.out) || outside(to.in)) addCurve(box, from.anchor, from.out, to.in, to.anchor);
    };
    Segment previous = first;
    for (++it; it != stop; ++it) {
        const Segment s = *it;
        curve(previous, s);
        previous = s;
    }
    // A closed outline also gets the segment from the last anchor back to the first.
    if (closed) curve(previous, first);
    return box;
}
}  // namespace

Box curveBounds(const std::vector<Segment>& segments, bool closed) { return boundsOf(segments, closed); }
Box curveBounds(const SegmentList& segments, bool closed) { return boundsOf(segments, closed); }

namespace {
Box artBounds(const Document& doc, const Art& a) {
    Box box;
    switch (a.kind) {
    case ArtKind::path: return curveBounds(a.segments, a.closed);
    case ArtKind::envelope:
    case ArtKind::symbolInstance:
        // These kinds are measured by the paths doc.shownPaths gives for them, not by any
        // children.
        for (const auto& shown : doc.shownPaths(a.id)) box.add(curveBounds(shown.segments, shown.closed));
        return box;
    case ArtKind::opaque: {
        const Opaque& opaque = *a.extras().opaque;
        // An opaque item without bounds adds nothing.
        if (!opaque.hasBounds) return box;
        const Rect& r = opaque.bounds;
        const Matrix& m = a.extras().placement;
        // All four corners are transformed, so a rotated placement yields the axis-aligned box
        // around the turned rectangle.
        for (Point corner : {Point{r.left, r.top}, Point{r.right, r.top}, Point{r.right, r.bottom}, Point{r.left, r.bottom}})
            box.add(m.apply(corner));
        return box;
    }
    default:
        // Every other kind is the union of its children, measured recursively.
        for (ArtId child : a.children) box.add(artBounds(doc, *doc.find(child)));
        return box;
    }
}
}  // namespace

Rect Document::bounds(ArtId id) const {
    const Art* a = impl_->get(id);
    if (!a) return Rect{};
    Box box = artBounds(*this, *a);
    // An unknown id and art with nothing to measure both give Rect{}.
    return box.empty ? Rect{} : box.rect;
}

}  // namespace kelvo::doc

