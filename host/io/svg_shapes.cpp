/*
 * Turns SVG basic shapes and path elements into Items for the document. outline builds one
 * element's geometry in user units with the shared PathBuilder, or in a per-node cache for path
 * elements when `copy` is set. toPieces maps that geometry through the CTM into page coordinates,
 * with y flipped against pageHeight_. paintItem turns the computed Style into a PathStyle, scaling
 * line widths and dashes by the transform. shape runs these in order, and where a bounding-box
 * paint server meets a degenerate box it swaps in the server's fallback. The pointer outline
 * returns into builder_ holds only until the next outline call, so it must be used first.
 */
#include "io/svg_shapes.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <tuple>

namespace kelvo::io::svg {

namespace {

// The usual cubic Bézier factor for a quarter ellipse: with a radius of 10, the direction points
// lie about 5.52 from the anchor.
constexpr double kKappa = 0.5522847498307936;

// A smooth point has direction points on opposite sides, in line to within 1e-3 (the sine of
// the angle between them).
bool corner(const doc::Segment& s) {
    double ix = s.in.x - s.anchor.x, iy = s.in.y - s.anchor.y;
    double ox = s.out.x - s.anchor.x, oy = s.out.y - s.anchor.y;
    double inSquared = ix * ix + iy * iy, outSquared = ox * ox + oy * oy;
    // A direction point lying on its anchor counts as missing, which makes the point a corner.
    if (inSquared == 0 || outSquared == 0) return true;
    double dot = ix * ox + iy * oy;
    // Written negated so that a NaN also gives a corner; a non-negative dot means both direction
    // points lie on the same side or at a right angle. Example: in (-1,0), out (2,0.001) gives dot
    // -2 and cross -0.001, and |cross| 0.001 <= 1e-3·√4 ≈ 0.002, so the point is smooth.
    if (!(dot < 0)) return true;
    double cross = ix * oy - iy * ox;
    return !(std::abs(cross) <= 1e-3 * std::sqrt(inSquared * outSquared));
}

// Direction points count toward the box. With no points at all, left stays at +infinity, so the
// box is empty.
bool emptyBox(const std::vector<Piece>& pieces) {
    double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
    for (const auto& piece : pieces)
        for (const auto& s : piece.segments)
            for (doc::Point p : {s.anchor, s.in, s.out}) {
                left = std::min(left, double(p.x));
                right = std::max(right, double(p.x));
                bottom = std::min(bottom, double(p.y));
                top = std::max(top, double(p.y));
            }
    return !(right > left) || !(top > bottom);
}

// rx and ry of a rect or ellipse: a missing or negative one takes the other's value.
std::pair<double, double> radii(const pugi::xml_node& node, const LengthBasis& basis) {
    std::optional<double> rx, ry;
    if (auto attribute = node.attribute("rx")) rx = length(attribute.value(), Axis::x, basis);
    if (auto attribute = node.attribute("ry")) ry = length(attribute.value(), Axis::y, basis);
    if (rx && *rx < 0) rx.reset();
    if (ry && *ry < 0) ry.reset();
    // Example: rx="5" with no ry gives (5,5); rx="-2" with ry="3" gives (3,3); with neither, the
    // result is (0,0).
    if (!rx) rx = ry;
    if (!ry) ry = rx;
    return {rx.value_or(0), ry.value_or(0)};
}

}  // namespace

bool Shapes::isShape(std::string_view kind) {
    return kind == "path" || kind == "rect" || kind == "circle" || kind == "ellipse" || kind == "line" ||
           kind == "polyline" || kind == "polygon";
}

const std::vector<Subpath>* Shapes::outline(std::string_view kind, const pugi::xml_node& node, const LengthBasis& basis,
                                            bool copy) {
    auto len = [&](const char* name, Axis axis) { return lengthAttribute(source_, node, name, axis, basis, 0); };
    // The reset keeps builder_'s storage, so any pointer returned by an earlier call now sees this
    // element's outline.
    builder_.reset();
    PathBuilder& builder = builder_;
    if (kind == "path") {
        // With `copy`, the result lives in parsedPaths_ keyed by the node, so the pointer outlives
        // later calls; a second call for the same node returns the cached result without parsing
        // or warning again.
        if (copy)
            if (auto found = parsedPaths_.find(node.internal_object()); found != parsedPaths_.end()) return &found->second;
        if (!parsePathData(node.attribute("d").value(), builder))
            source_.warn("path data", node, "path data with an error; drawn up to it");
        if (copy) return &(parsedPaths_[node.internal_object()] = std::move(builder.subpaths()));
        return &builder.subpaths();
    }
    if (kind == "rect") {
        double x = len("x", Axis::x), y = len("y", Axis::y);
        double width = len("width", Axis::x), height = len("height", Axis::y);
        // Negated tests, so a zero, negative or NaN width or height draws nothing.
        if (!(width > 0) || !(height > 0)) return nullptr;
        auto [rx, ry] = radii(node, basis);
        // Radii are clamped to half the side: a 10×4 rect with rx="3" gets rx 3 and ry 3, then ry
        // min(3, 2) = 2.
        rx = std::min(rx, width / 2);
        ry = std::min(ry, height / 2);
        // If either radius is zero, the shape is a plain rectangle, starting top-left and running
        // clockwise in y-down units.
        if (rx <= 0 || ry <= 0) {
            builder.moveTo({x, y});
            builder.lineTo({x + width, y});
            builder.lineTo({x + width, y + height});
            builder.lineTo({x, y + height});
            builder.close();
            return &builder.subpaths();
        }
        // Four straight sides joined by quarter-ellipse cubics, ending on the start point so that
        // close merges the last anchor into the first.
        double kx = kKappa * rx, ky = kKappa * ry;
        double right = x + width, bottom = y + height;
        builder.moveTo({x + rx, y});
        builder.lineTo({right - rx, y});
        builder.cubicTo({right - rx + kx, y}, {right, y + ry - ky}, {right, y + ry});
        builder.lineTo({right, bottom - ry});
        builder.cubicTo({right, bottom - ry + ky}, {right - rx + kx, bottom}, {right - rx, bottom});
        builder.lineTo({x + rx, bottom});
        builder.cubicTo({x + rx - kx, bottom}, {x, bottom - ry + ky}, {x, bottom - ry});
        builder.lineTo({x, y + ry});
        builder.cubicTo({x, y + ry - ky}, {x + rx - kx, y}, {x + rx, y});
        builder.close();
        return &builder.subpaths();
    }
    if (kind == "circle" || kind == "ellipse") {
        double cx = len("cx", Axis::x), cy = len("cy", Axis::y);
        double rx, ry;
        if (kind == "circle") rx = ry = len("r", Axis::other);
        else std::tie(rx, ry) = radii(node, basis);
        // Also catches NaN and a zero radius: such a circle or ellipse yields no outline.
        if (!(rx > 0) || !(ry > 0)) return nullptr;
        // Top, right, bottom, left, as the host's own ovals.
        double kx = kKappa * rx, ky = kKappa * ry;
        builder.moveTo({cx, cy - ry});
        builder.cubicTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
        builder.cubicTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
        builder.cubicTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
        builder.cubicTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
        builder.close();
        return &builder.subpaths();
    }
    if (kind == "line") {
        builder.moveTo({len("x1", Axis::x), len("y1", Axis::y)});
        builder.lineTo({len("x2", Axis::x), len("y2", Axis::y)});
        return &builder.subpaths();
    }
    // polyline, polygon: pairs up to the first error; an odd last number is dropped.
    std::vector<double> values;
    std::string_view points = node.attribute("points").value();
    const char* p = points.data();
    const char* end = p + points.size();
    skipSeparators(p, end);
    double value;
    // Reading stops at the first text that is not a number. Anything left after that point raises
    // the warning, but the pairs read so far are still drawn.
    while (p < end && parseNumber(p, end, value)) {
        values.push_back(value);
        skipSeparators(p, end);
    }
    if (p < end) source_.warn("points", node, "points with an error; drawn up to it");
    // Fewer than two full points means there is nothing to draw.
    if (values.size() < 4) return nullptr;
    builder.moveTo({values[0], values[1]});
    // i + 1 < size drops an odd last number: "0,0 10,0 5" gives moveTo(0,0), lineTo(10,0), and the
    // 5 is ignored.
    for (std::size_t i = 2; i + 1 < values.size(); i += 2) builder.lineTo({values[i], values[i + 1]});
    if (kind == "polygon") builder.close();
    return &builder.subpaths();
}

bool Shapes::toPieces(const std::vector<Subpath>& subpaths, const Transform& ctm, std::vector<Piece>& out,
                      const pugi::xml_node& node) {
    // A subpath with fewer than two anchors is skipped. The exception is a closed single anchor
    // with a direction point off it, which is a curve that loops back to itself.
    for (const auto& subpath : subpaths) {
        const auto& segments = subpath.segments;
        if (segments.size() < 2 && !(subpath.closed && segments.size() == 1 &&
                                     (!(segments[0].in == segments[0].anchor) || !(segments[0].out == segments[0].anchor))))
            continue;
        // Only this subpath is dropped; the element's other subpaths are still converted.
        if (segments.size() > doc::kMaxSegments) {
            source_.warn("too many points", node,
                         "a path with more than " + std::to_string(doc::kMaxSegments) + " points; skipped");
            continue;
        }
        Piece piece;
        piece.closed = subpath.closed;
        // converted_ is a buffer kept between calls, so it is sized once per subpath and then
        // handed to piece.segments.
        converted_.resize(segments.size());
        auto convert = [&](Vec v, doc::Point& target) {
            Vec p = ctm.apply(v);
            // y is flipped to up: with pageHeight_ 800, a user y of 100 becomes 700. The negated
            // test also rejects NaN and infinities.
            double x = p.x, y = pageHeight_ - p.y;
            if (!(std::abs(x) <= kMaxCoordinate) || !(std::abs(y) <= kMaxCoordinate)) return false;
            target = {x, y};
            return true;
        };
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const Segment& segment = segments[i];
            doc::Segment& s = converted_[i];
            if (!convert(segment.anchor, s.anchor) || !convert(segment.in, s.in) || !convert(segment.out, s.out)) {
                source_.warn("coordinates", node, "coordinates out of range; shape skipped");
                // A single point out of range rejects the whole element: shape drops the pieces
                // already gathered.
                return false;
            }
            // The corner flag is judged on the transformed points, so a non-uniform scale can turn
            // a smooth point into a corner.
            s.corner = corner(s);
        }
        piece.segments.assign(converted_);
        out.push_back(std::move(piece));
    }
    return true;
}

void Shapes::shape(std::string_view kind, const pugi::xml_node& node, const Transform& ctm, const LengthBasis& basis,
                   const Style& style, const Own& own, bool copy, std::vector<Item>& out) {
    const std::vector<Subpath>* subpaths = outline(kind, node, basis, copy);
    // The outline is built, and may warn, even when the element is invisible; only its counting
    // and painting are skipped.
    if (!subpaths || !style.visible) return;
    std::size_t segments = 0;
    for (const auto& subpath : *subpaths) segments += subpath.segments.size();
    source_.countSegments(node, segments);
    std::vector<Piece> pieces;
    // Nothing is emitted when every subpath was skipped or any coordinate was out of range.
    if (!toPieces(*subpaths, ctm, pieces, node) || pieces.empty()) return;

    // A gradient or pattern laid out on an empty bounding box (a straight horizontal or
    // vertical line) cannot be drawn: its fallback colour applies, or nothing.
    Style painted = style;
    // Example: a horizontal line stroked with a gradient in bounding-box units has a zero-height
    // box, so it takes the fallback colour, or paints nothing if there is no fallback.
    for (Paint* paint : {&painted.fill, &painted.stroke}) {
        if (paint->kind != Paint::server || !paint->boundingBoxUnits || !emptyBox(pieces)) continue;
        if (paint->fallback) {
            paint->kind = Paint::colour;
            paint->rgb = paint->fallback->rgb;
            paint->alpha = paint->fallback->alpha;
        } else {
            paint->kind = Paint::none;
        }
    }
    // Line widths scale by the square root of the determinant: scale(2,3) gives 6, so a width of 1
    // becomes about 2.45.
    paintItem(node, painted, own, std::move(pieces), std::sqrt(std::abs(ctm.determinant())), out);
}

void Shapes::paintItem(const pugi::xml_node& node, const Style& style, const Own& own, std::vector<Piece> pieces,
                       double lineScale, std::vector<Item>& out) {
    doc::PathStyle paintStyle;
    // A colour's own alpha joins the opacity only for solid colours; paint servers count as 1.
    double fillAlpha = style.fillOpacity * (style.fill.kind == Paint::colour ? style.fill.alpha : 1);
    double strokeAlpha = style.strokeOpacity * (style.stroke.kind == Paint::colour ? style.stroke.alpha : 1);
    // A side counts as painted only when its alpha is above zero; a stroke also needs a positive
    // width.
    paintStyle.fillPaint = style.fill.kind != Paint::none && fillAlpha > 0;
    paintStyle.strokePaint = style.stroke.kind != Paint::none && strokeAlpha > 0 && style.strokeWidth > 0;
    // An unpainted side is passed to documentColour as none, whatever its paint was.
    paintStyle.fill = paints_.documentColour(paintStyle.fillPaint ? style.fill : Paint{Paint::none}, style.colour,
                                             "data-kelvo-fill", node);
    paintStyle.stroke = paints_.documentColour(paintStyle.strokePaint ? style.stroke : Paint{Paint::none}, style.colour,
                                               "data-kelvo-stroke", node);
    paintStyle.strokeWidth = static_cast<float>(std::min(style.strokeWidth * lineScale, kMaxCoordinate));
    paintStyle.evenOdd = style.evenOdd;
    paintStyle.lineCap = style.lineCap;
    paintStyle.lineJoin = style.lineJoin;
    paintStyle.miterLimit = static_cast<float>(std::min(style.miterLimit, 1e6));

    Item item;
    item.kind = pieces.size() > 1 ? Item::compound : Item::path;
    item.id = node.attribute("id").value();
    item.pieces = std::move(pieces);
    item.style = paintStyle;
    // Dashes apply only to a painted stroke and are scaled like the width: {2,3} with a lineScale
    // of 2 gives {4,6}. An all-zero pattern leaves the stroke solid.
    if (paintStyle.strokePaint && !style.dashes.empty()) {
        doc::Dash dash;
        double sum = 0;
        for (double length : style.dashes) {
            dash.lengths.push_back(static_cast<float>(std::min(length * lineScale, kMaxCoordinate)));
            sum += dash.lengths.back();
        }
        dash.offset = static_cast<float>(std::clamp(style.dashOffset * lineScale, -kMaxCoordinate, kMaxCoordinate));
        if (sum > 0) item.dash = std::move(dash);
    }
    item.blend = own.blend;
    item.offset = source_.offsetOf(node);
    // One item is enough when only one side is painted or both alphas match. Its opacity is the
    // element's times that alpha, e.g. 0.5 × 0.8 = 0.4; with neither side painted the alpha is 1.
    if (!(paintStyle.fillPaint && paintStyle.strokePaint && fillAlpha != strokeAlpha)) {
        double alpha = paintStyle.fillPaint ? fillAlpha : paintStyle.strokePaint ? strokeAlpha : 1;
        item.opacity = static_cast<float>(own.opacity * alpha);
        out.push_back(std::move(item));
        return;
    }
    // Fill and stroke with different alphas: one object cannot show both, so the fill and the
    // stroke become two objects in a group that keeps the element's id, opacity and blending.
    Item group;
    group.kind = Item::group;
    group.id = std::move(item.id);
    group.opacity = static_cast<float>(own.opacity);
    group.blend = item.blend;
    group.offset = item.offset;
    // The id and blending are cleared on the children so that the group alone carries them and
    // they are not applied twice.
    item.id.clear();
    item.blend = 0;
    // The stroke copy is taken after the id and blend are cleared, but before the fill item drops
    // its stroke.
    Item strokeItem = item;
    item.style.strokePaint = false;
    item.style.stroke = {doc::kNone, {0, 0, 0, 0}, 0};
    item.dash.reset();
    item.opacity = static_cast<float>(fillAlpha);
    strokeItem.style.fillPaint = false;
    strokeItem.style.fill = {doc::kNone, {0, 0, 0, 0}, 0};
    strokeItem.opacity = static_cast<float>(strokeAlpha);
    group.children.push_back(std::move(item));
    group.children.push_back(std::move(strokeItem));
    out.push_back(std::move(group));
}

}  // namespace kelvo::io::svg
