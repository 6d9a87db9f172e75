/*
 * Carries out the editing commands on a doc::Document: hit testing, selection by click, marquee or
 * all, drawing shapes, transforming, arranging, aligning, restyling and a clipboard. Hit tests
 * flatten each shown path into a polyline, then test the distance to the stroke and the winding of
 * the fill. When no group is entered and a SpatialIndex of the same document is given, only the
 * objects it lists near the point are tested; otherwise every reachable object is. Commands that
 * edit art make their changes inside one asStep, and check turns a failed document call into an
 * Error; click and marquee selection change the selection unrecorded. SelectionSummary caches the
 * selected objects, their bounds and their common style, and drops each cache when follow sees a
 * change that could alter it.
 */
#include "session/workspace.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace kelvo::session {

using doc::Art;
using doc::ArtId;
using doc::ArtKind;
using doc::Document;
using doc::Matrix;
using doc::Point;
using doc::Rect;

namespace {

// Every status but ok throws, with `what` leading the message. overBudget and tooManyPoints share
// one message; any other failure gets the general one.
void check(doc::Status status, const char* what) {
    switch (status) {
    case doc::Status::ok: return;
    case doc::Status::locked: throw Error(std::string(what) + ": the layer is locked or hidden.");
    case doc::Status::overBudget:
    case doc::Status::tooManyPoints: throw Error(std::string(what) + ": the drawing is past its budget.");
    default: throw Error(std::string(what) + " cannot be done here.");
    }
}

bool isContainer(const Art& art) { return art.kind == ArtKind::group || art.kind == ArtKind::layer; }

// The objects a click can reach, topmost first: the children of `context`, or of every layer
// that is neither hidden nor locked.
std::vector<const Art*> reachable(const Document& document, ArtId context) {
    std::vector<const Art*> found;
    auto take = [&](const Art& container) {
        for (auto child = container.children.rbegin(); child != container.children.rend(); ++child)
            if (const Art* object = document.find(*child); object != nullptr && !object->hidden) found.push_back(object);
    };
    if (const Art* entered = context != 0 ? document.find(context) : nullptr; entered != nullptr && isContainer(*entered)) {
        take(*entered);
        return found;
    }
    const auto& layers = document.layers();
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        const Art* art = document.find(*layer);
        if (art != nullptr && !art->hidden && !art->locked) take(*art);
    }
    return found;
}

// Through an index: the reachable objects of the layers whose area may meet `area`, in no order.
std::vector<const Art*> nearby(const Document& document, const SpatialIndex& index, const Rect& area) {
    // The index may list ids that are stale or no longer a layer's child, so each candidate is
    // checked again: it must exist and be visible, and its parent must be a layer that is neither
    // hidden nor locked.
    std::vector<const Art*> found;
    for (ArtId id : index.candidates(area)) {
        const Art* object = document.find(id);
        if (object == nullptr || object->hidden) continue;
        const Art* layer = document.find(object->parent);
        if (layer == nullptr || layer->kind != ArtKind::layer || layer->hidden || layer->locked) continue;
        found.push_back(object);
    }
    return found;
}

// Scans inward from both ends at once, so an id near the top or the bottom is found in a few
// steps. With 5 ids and the wanted one at index 3, the first pass checks 4 and 0, and the second
// finds 3. An id that is absent gives list.size().
std::size_t positionIn(const doc::IdList& list, ArtId id) {
    for (std::size_t low = 0, high = list.size(); low < high;) {
        if (list[--high] == id) return high;
        if (list[low] == id) return low;
        ++low;
    }
    return list.size();
}

// Layer children in stacking order, topmost first: each looked up while few, else one walk.
void topmostFirst(const Document& document, std::vector<ArtId>& ids) {
    // The key (layer index, child index) counts from the bottom, so a descending sort puts the
    // topmost first. Up to 32 ids, each is located by positionIn; past 32, one walk over every
    // layer's children is cheaper. The first branch needs each id's object and parent to exist.
    std::map<ArtId, std::pair<std::size_t, std::size_t>> order;  // id -> (layer, place), from the bottom
    const auto& layers = document.layers();
    if (ids.size() <= 32) {
        for (ArtId id : ids) {
            const Art* object = document.find(id);
            const Art* layer = document.find(object->parent);
            order[id] = {positionIn(layers, layer->id), positionIn(layer->children, id)};
        }
    } else {
        std::map<ArtId, bool> wanted;
        for (ArtId id : ids) wanted[id] = true;
        for (std::size_t l = 0; l < layers.size(); ++l)
            if (const Art* layer = document.find(layers[l]))
                for (std::size_t i = 0; i < layer->children.size(); ++i)
                    if (wanted.count(layer->children[i])) order[layer->children[i]] = {l, i};
    }
    std::sort(ids.begin(), ids.end(), [&](ArtId a, ArtId b) { return order[a] > order[b]; });
}

// ---- Geometry of what is painted

using Polyline = std::vector<Point>;

// These are the cubic Bernstein weights, and they always sum to 1. At t = 0.5 they are 1/8, 3/8,
// 3/8 and 1/8.
Point cubicAt(Point p0, Point p1, Point p2, Point p3, double t) {
    double u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

Polyline flatten(const std::vector<doc::Segment>& segments, bool closed) {
    Polyline points;
    if (segments.empty()) return points;
    points.push_back(segments[0].anchor);
    // An open path of n anchors has n − 1 spans; a closed one has n, the last wrapping back to
    // segment 0.
    const std::size_t count = closed ? segments.size() : segments.size() - 1;
    for (std::size_t i = 0; i < count; ++i) {
        const doc::Segment& from = segments[i];
        const doc::Segment& to = segments[(i + 1) % segments.size()];
        // A span whose handles both sit on their anchors is straight, so it adds only its end
        // anchor. A curved span adds 24 sampled points, the start already being in the list.
        if (from.out == from.anchor && to.in == to.anchor) {
            points.push_back(to.anchor);
            continue;
        }
        constexpr int kSteps = 24;
        for (int k = 1; k <= kSteps; ++k) points.push_back(cubicAt(from.anchor, from.out, to.in, to.anchor, double(k) / kSteps));
    }
    // A closed polyline ends where it starts, which winding and near rely on. A closed square of 4
    // corners gives 5 points.
    if (closed && !(points.back() == points.front())) points.push_back(points.front());
    return points;
}

// The winding number of the closed polyline around `at`.
int winding(const Polyline& line, Point at) {
    // `side` is the cross product and is positive when `at` lies left of a→b. An edge crossing
    // `at`'s height upward with `at` on its left adds one; one crossing downward with `at` on its
    // right takes one away.
    int turns = 0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        Point a = line[i], b = line[i + 1];
        double side = (b.x - a.x) * (at.y - a.y) - (at.x - a.x) * (b.y - a.y);
        // The half-open test (a.y <= at.y < b.y) counts a vertex lying exactly at `at`'s height on
        // only one of its two edges.
        if (a.y <= at.y) {
            if (b.y > at.y && side > 0) ++turns;
        } else if (b.y <= at.y && side < 0) {
            --turns;
        }
    }
    return turns;
}

double distanceToSegment(Point at, Point a, Point b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double length = dx * dx + dy * dy;
    // t is the projection of `at` onto the line, clamped to the segment. For a = (0,0), b = (10,0)
    // and at = (15,3), t = 1.5 is clamped to 1, giving hypot(5, 3) ≈ 5.83. A zero-length segment
    // measures from a.
    double t = length > 0 ? std::clamp(((at.x - a.x) * dx + (at.y - a.y) * dy) / length, 0.0, 1.0) : 0;
    return std::hypot(at.x - (a.x + t * dx), at.y - (a.y + t * dy));
}

bool near(const Polyline& line, Point at, double reach) {
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        if (distanceToSegment(at, line[i], line[i + 1]) <= reach) return true;
    // A polyline of a single point is a hit within `reach` of that point.
    return line.size() == 1 && std::hypot(at.x - line[0].x, at.y - line[0].y) <= reach;
}

// The box is y-up (bottom below top); the margin widens it on all four sides.
bool within(const Rect& box, Point at, double margin) {
    return at.x >= box.left - margin && at.x <= box.right + margin && at.y >= box.bottom - margin && at.y <= box.top + margin;
}

bool painted(const Document& document, const Art& object, Point at, double tolerance) {
    if (object.kind == ArtKind::path) {
        const doc::PathStyle& style = object.style;
        // A path without stroke paint is hit only within `tolerance` of its edge or inside its
        // fill.
        double reach = (style.strokePaint ? style.strokeWidth / 2 : 0) + tolerance;
        // A quick rejection: the bounds grown by the reach plus the widest a miter can stick out.
        if (!within(document.bounds(object.id), at, reach + style.strokeWidth * style.miterLimit / 2)) return false;
    }
    const std::vector<Document::ShownPath> shown = document.shownPaths(object.id);
    // An object that shows no paths is hit anywhere in its bounds widened by `tolerance`.
    if (shown.empty()) return within(document.bounds(object.id), at, tolerance);
    // The fill of a compound path is one area, its paths' windings summed.
    std::map<ArtId, int> turns;
    std::map<ArtId, const Art*> units;
    for (const Document::ShownPath& path : shown) {
        // Guides are never hit.
        if (path.art->guide) continue;
        const doc::PathStyle& style = path.art->style;
        Polyline line = flatten(path.segments, path.closed);
        // A stroke hit ends the test at once; the fill is tested only when no stroke is near.
        if (style.strokePaint && near(line, at, style.strokeWidth / 2 + tolerance)) return true;
        // A fill needs at least 3 points to enclose any area.
        if (!style.fillPaint || line.size() < 3) continue;
        if (!path.closed) line.push_back(line.front());  // an open path fills as if closed
        const Art* parent = document.find(path.art->parent);
        // Paths of a compound share one winding total. With an outer and an inner square drawn the
        // same way round, a point in the hole has a total of 2: filled under nonzero, empty under
        // even-odd.
        ArtId unit = parent != nullptr && parent->kind == ArtKind::compound ? parent->id : path.art->id;
        turns[unit] += winding(line, at);
        units[unit] = path.art;
    }
    // The rule comes from the last path recorded for the unit in `units`.
    for (const auto& [unit, total] : turns)
        if (units[unit]->style.evenOdd ? (total % 2 != 0) : total != 0) return true;
    return false;
}

// Selects an object with everything in it. Inside a step the change is journaled (`recorded`), so
// that undo gives back the selection the step changed; a click's selection is not.
void selectTree(Document& document, ArtId id, bool selected, bool recorded = false) {
    // Click selection is unrecorded so that it stays out of undo; a step passes `recorded` so its
    // selection change is journaled.
    recorded ? document.setSelected(id, selected) : document.setSelectedUnrecorded(id, selected);
    // The children are copied first, so the loop does not walk the art's own list while
    // setSelected changes the document.
    if (const Art* art = document.find(id))
        for (ArtId child : std::vector<ArtId>(art->children.begin(), art->children.end()))
            selectTree(document, child, selected, recorded);
}

void clearSelection(Document& document, bool recorded) {
    // The ids are gathered first and cleared afterwards, so the document is not changed during
    // forEach.
    std::vector<ArtId> selected;
    document.forEach([&](const Art& art) {
        if (art.selected) selected.push_back(art.id);
    });
    for (ArtId id : selected) recorded ? document.setSelected(id, false) : document.setSelectedUnrecorded(id, false);
}

bool meets(const Rect& a, const Rect& b) {
    // The intervals are closed, so boxes that only touch at an edge meet.
    return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

Rect unite(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right), std::min(a.bottom, b.bottom)};
}

std::vector<ArtId> requireSelection(const Document& document) {
    // Each command that needs a selection starts here and throws before any step is opened when
    // nothing is selected.
    std::vector<ArtId> ids = selectedObjects(document);
    if (ids.empty()) throw Error("Select something first.");
    return ids;
}

Matrix translation(double dx, double dy) { return Matrix{1, 0, 0, 1, dx, dy}; }

void moveObject(Document& document, ArtId id, double dx, double dy) {
    // A zero offset makes no transform call. A line scale of 1 leaves stroke widths as they are.
    if (dx == 0 && dy == 0) return;
    check(document.transform(id, translation(dx, dy), 1), "Moving");
}

void pathsBelow(const Document& document, ArtId id, std::vector<ArtId>& out) {
    // Depth-first through groups, compounds and layers only. Other kinds are neither listed nor
    // descended into, so a placed symbol or an envelope adds no paths.
    const Art* art = document.find(id);
    if (art == nullptr) return;
    if (art->kind == ArtKind::path) out.push_back(id);
    if (art->kind == ArtKind::group || art->kind == ArtKind::compound || art->kind == ArtKind::layer)
        for (ArtId child : art->children) pathsBelow(document, child, out);
}


}  // namespace

// ---- Selection

std::vector<ArtId> hitsAt(const Document& document, Point at, double tolerance, ArtId context, const SpatialIndex* index) {
    // With no entered group and an index of this very document, only the objects near a square of
    // side 2 × tolerance around `at` are tested. The index gives them in no order, so they are
    // sorted topmost first after the test.
    std::vector<ArtId> hits;
    if (context == 0 && index != nullptr && index->indexes(document)) {
        const Rect area{at.x - tolerance, at.y + tolerance, at.x + tolerance, at.y - tolerance};
        for (const Art* object : nearby(document, *index, area))
            if (painted(document, *object, at, tolerance)) hits.push_back(object->id);
        topmostFirst(document, hits);
        return hits;
    }
    // reachable already gives objects topmost first, so these hits need no sort.
    for (const Art* object : reachable(document, context))
        if (painted(document, *object, at, tolerance)) hits.push_back(object->id);
    return hits;
}

ArtId selectAt(Document& document, Point at, double tolerance, const PointSelection& how, ArtId* context,
               const SpatialIndex* index) {
    // `context` is read and written: it says which group is entered, and the click may leave that
    // group or enter another.
    std::vector<ArtId> hits = hitsAt(document, at, tolerance, *context, index);
    if (hits.empty() && *context != 0) {  // a click outside the entered group leaves it
        *context = 0;
        hits = hitsAt(document, at, tolerance, 0, index);
    }
    // Entering needs a hit inside the topmost group at this point; when none of its children is
    // hit, the group itself stays the target. The inner test passes no index because the context
    // is no longer 0.
    if (how.enter && !hits.empty()) {
        const Art* hit = document.find(hits.front());
        if (hit != nullptr && hit->kind == ArtKind::group) {
            std::vector<ArtId> inside = hitsAt(document, at, tolerance, hit->id);
            if (!inside.empty()) {
                *context = hit->id;
                hits = std::move(inside);
            }
        }
    }
    ArtId target = hits.empty() ? 0 : hits.front();
    // Cycles down through the stack under the point. With hits [A, B, C], B selected gives C, and
    // C selected wraps around to A. Without a selected hit the topmost one stays.
    if (how.below && hits.size() > 1) {
        for (std::size_t i = 0; i < hits.size(); ++i) {
            const Art* hit = document.find(hits[i]);
            if (hit != nullptr && hit->selected) {
                target = hits[(i + 1) % hits.size()];
                break;
            }
        }
    }
    // Without `add`, a click on empty space still clears the selection and returns 0.
    if (!how.add) selectNone(document);
    if (target != 0) {
        const Art* art = document.find(target);
        // With `add`, the click toggles its target: a selected target is deselected together with
        // its contents.
        selectTree(document, target, !(how.add && art->selected));
    }
    return target;
}

void selectInRect(Document& document, const Rect& area, bool add, ArtId context, const SpatialIndex* index) {
    if (!add) selectNone(document);
    // The test is between bounding boxes, not painted geometry, and a box that only touches the
    // marquee counts.
    const std::vector<const Art*> objects = context == 0 && index != nullptr && index->indexes(document)
                                                ? nearby(document, *index, area)
                                                : reachable(document, context);
    for (const Art* object : objects)
        if (meets(document.bounds(object->id), area)) selectTree(document, object->id, true);
}

void selectAll(Document& document, ArtId context) {
    selectNone(document);
    // Selects every reachable object with its contents, within the entered group when there is
    // one.
    for (const Art* object : reachable(document, context)) selectTree(document, object->id, true);
}

// This is unrecorded; steps that change the selection use clearSelection with `recorded` set
// instead.
void selectNone(Document& document) { clearSelection(document, false); }

std::vector<ArtId> selectedObjects(const Document& document) {
    // Returns the topmost selected objects. An object whose parent is a selected group or compound
    // is covered by that parent and left out. Layers are never returned, even when selected. The
    // ids come in forEach order.
    std::vector<ArtId> ids;
    document.forEach([&](const Art& art) {
        if (!art.selected || art.kind == ArtKind::layer) return;
        const Art* parent = document.find(art.parent);
        if (parent != nullptr && parent->selected && parent->kind != ArtKind::layer) return;
        ids.push_back(art.id);
    });
    return ids;
}

std::optional<Rect> selectionBounds(const Document& document) { return selectionBounds(document, selectedObjects(document)); }

std::optional<Rect> selectionBounds(const Document& document, const std::vector<ArtId>& selected) {
    // Nothing for an empty list; otherwise the union of every object's bounds.
    std::optional<Rect> all;
    for (ArtId id : selected) {
        Rect box = document.bounds(id);
        all = all ? unite(*all, box) : box;
    }
    return all;
}

SelectionStyle selectionStyle(const Document& document) { return selectionStyle(document, selectedObjects(document)); }

SelectionStyle selectionStyle(const Document& document, const std::vector<ArtId>& objects) {
    SelectionStyle common;
    bool first = true;
    // The first value fills a field; a later value that differs empties it, and an empty field
    // stays empty. Paths of stroke width 1 and 2 leave strokeWidth unset, which says "mixed".
    auto merge = [&](auto& field, auto value) {
        if (first) field = value;
        else if (field && !(*field == value)) field.reset();
    };
    // Paint that is off becomes Paint{none}, so two unpainted fills agree whatever colours they
    // hold.
    auto paintOf = [](bool on, const doc::Colour& colour) { return on ? Paint{false, colour} : Paint{true, {}}; };
    std::vector<ArtId> paths;
    for (ArtId id : objects) {
        paths.clear();
        pathsBelow(document, id, paths);
        for (ArtId path : paths) {
            const doc::PathStyle* style = document.pathStyle(path);
            if (style == nullptr) continue;
            merge(common.fill, paintOf(style->fillPaint, style->fill));
            merge(common.stroke, paintOf(style->strokePaint, style->stroke));
            merge(common.strokeWidth, style->strokeWidth);
            first = false;
        }
    }
    // Opacity is merged separately, over the selected objects themselves rather than their paths.
    // `first` starts over so an empty path list cannot spoil it.
    first = true;
    for (ArtId id : objects) {
        merge(common.opacity, document.find(id)->opacity);
        first = false;
    }
    return common;
}

void SelectionSummary::follow(const Document::Changes& changes) {
    // The bits of every changed object are merged; which object changed does not matter.
    std::uint16_t bits = 0;
    for (const auto& change : changes.objects) bits |= change.second;
    // Anything that can change which objects are selected, or their nesting, drops the list of
    // selected objects.
    if (changes.layers || bits & (Document::kAdded | Document::kRemoved | Document::kOrder | Document::kFlags | Document::kSelection))
        haveSelected_ = false;
    // Bounds are dropped with the list, and also on geometry, style or symbol changes, since a
    // placed symbol's shown paths follow its symbol.
    if (!haveSelected_ || changes.symbols || bits & (Document::kGeometry | Document::kStyle)) haveBounds_ = false;
    if (!haveSelected_ || changes.colourModel || bits & (Document::kFill | Document::kStroke | Document::kStyle | Document::kEffect))
        haveStyle_ = false;
}

const std::vector<ArtId>& SelectionSummary::selected(const Document& document) {
    // Asked about another document, the summary recomputes everything, bounds and style included.
    if (!haveSelected_ || of_ != &document) {
        of_ = &document;
        selected_ = selectedObjects(document);
        haveSelected_ = true;
        haveBounds_ = haveStyle_ = false;
    }
    return selected_;
}

const std::optional<Rect>& SelectionSummary::bounds(const Document& document) {
    const std::vector<ArtId>& ids = selected(document);
    if (!haveBounds_) bounds_ = selectionBounds(document, ids);
    haveBounds_ = true;
    return bounds_;
}

const SelectionStyle& SelectionSummary::style(const Document& document) {
    const std::vector<ArtId>& ids = selected(document);
    if (!haveStyle_) style_ = selectionStyle(document, ids);
    haveStyle_ = true;
    return style_;
}

// ---- Drawing

namespace {

doc::Segment corner(Point at) { return doc::Segment{at, at, at, true}; }

// A star has twice as many vertices, and every odd one lies at half the radius. Angles start at
// the top (π/2) and decrease, which is clockwise with y up: a 5-point star has 10 vertices 36°
// apart.
std::vector<doc::Segment> regular(Point centre, double radius, int points, bool star) {
    std::vector<doc::Segment> segments;
    const int count = star ? points * 2 : points;
    for (int k = 0; k < count; ++k) {
        double angle = std::numbers::pi / 2 - 2 * std::numbers::pi * k / count;  // clockwise from the top
        double r = star && (k % 2 == 1) ? radius / 2 : radius;
        segments.push_back(corner({centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)}));
    }
    return segments;
}

}  // namespace

ArtId draw(Document& document, const DrawRequest& request) {
    // Works on the drag vector (dx, dy) from the press point, so a drag in any direction is
    // handled the same way.
    Point from = request.from, to = request.to;
    double dx = to.x - from.x, dy = to.y - from.y;
    if (!std::isfinite(dx) || !std::isfinite(dy)) throw Error("The drag is not a finite size.");
    // Any shape other than a line takes a square box, keeping the drag's direction: a drag of (30,
    // −10) becomes (30, −30).
    if (request.constrain && request.shape != Shape::line) {
        double side = std::max(std::abs(dx), std::abs(dy));
        dx = std::copysign(side, dx), dy = std::copysign(side, dy);
    }
    // A line snaps to the nearest 45°, keeping its length: a drag at 50° becomes one at 45°.
    if (request.constrain && request.shape == Shape::line) {
        double length = std::hypot(dx, dy);
        double angle = std::round(std::atan2(dy, dx) / (std::numbers::pi / 4)) * (std::numbers::pi / 4);
        dx = length * std::cos(angle), dy = length * std::sin(angle);
        // cos and sin of multiples of 90° leave residues such as 6e-17; zeroing them keeps a
        // snapped line exactly horizontal or vertical.
        if (std::abs(dx) < 1e-9 * length) dx = 0;
        if (std::abs(dy) < 1e-9 * length) dy = 0;
    }
    // Any shape needs a nonzero drag. A rectangle or an ellipse also needs both sides nonzero,
    // while a line or a polygon may lie along one axis.
    if (std::hypot(dx, dy) == 0 || ((request.shape == Shape::rectangle || request.shape == Shape::ellipse) && (dx == 0 || dy == 0)))
        throw Error("Drag to draw a shape.");
    ArtId made = 0;
    asStep(document, "Draw", [&] {
        // From the centre, the box runs from the press point minus the drag to the press point
        // plus the drag, twice the drag across.
        double x0 = request.fromCentre ? from.x - dx : from.x, y0 = request.fromCentre ? from.y - dy : from.y;
        double x1 = from.x + dx, y1 = from.y + dy;
        switch (request.shape) {
        case Shape::rectangle:
            check(document.newRect(float(x0), float(y0), float(x1), float(y1), false, &made), "Drawing");
            break;
        case Shape::ellipse:
            check(document.newOval(float(x0), float(y0), float(x1), float(y1), false, &made), "Drawing");
            break;
        case Shape::polygon:
        case Shape::star:
        case Shape::line: {
            std::vector<doc::Segment> segments;
            if (request.shape == Shape::line) {
                segments = {corner(from), corner({from.x + dx, from.y + dy})};
            } else {
                // Polygons and stars always centre on the press point with the drag's length as
                // radius, whatever fromCentre says. Without a count, a star has 5 points and a
                // polygon 6.
                int sides = request.sides != 0 ? request.sides : request.shape == Shape::star ? 5 : 6;
                if (sides < 3 || sides > 100) throw Error("A polygon or a star has 3 to 100 points.");
                segments = regular(from, std::hypot(dx, dy), sides, request.shape == Shape::star);
            }
            check(document.newArt(ArtKind::path, doc::Placement::aboveAll, 0, &made), "Drawing");
            check(document.setAllSegments(made, segments), "Drawing");
            check(document.setClosed(made, request.shape != Shape::line), "Drawing");
            break;
        }
        }
        // The new art alone ends selected, and the change is recorded, so undo of this step
        // restores the earlier selection.
        clearSelection(document, true);
        document.setSelected(made, true);
    });
    return made;
}

// ---- Transforming and arranging

Matrix scaling(double sx, double sy, Point origin) {
    // The translation keeps `origin` fixed: sx × ox + (ox − sx × ox) = ox.
    return Matrix{sx, 0, 0, sy, origin.x - sx * origin.x, origin.y - sy * origin.y};
}

Matrix rotation(double degrees, Point origin) {
    // cos of 90° in double is about 6e-17 rather than 0, so for multiples of 90° both values are
    // rounded to −1, 0 or 1. The translation keeps `origin` fixed, as in scaling.
    double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    // Exact quarter turns, so that a square turned by 90° keeps whole coordinates.
    if (std::fmod(degrees, 90) == 0) c = std::round(c), s = std::round(s);
    return Matrix{c, s, -s, c, origin.x - c * origin.x + s * origin.y, origin.y - s * origin.x - c * origin.y};
}

void transformSelection(Document& document, const Matrix& matrix, const std::string& name) {
    // The matrix is checked before the selection, so a bad matrix is reported even when nothing is
    // selected.
    for (double value : {matrix.a, matrix.b, matrix.c, matrix.d, matrix.tx, matrix.ty})
        if (!std::isfinite(value)) throw Error("The transformation is not finite.");
    // A zero determinant would collapse the art onto a line or a point.
    if (matrix.a * matrix.d - matrix.b * matrix.c == 0) throw Error("The transformation would flatten the selection.");
    const std::vector<ArtId> ids = requireSelection(document);
    // Stroke widths scale by the square root of the area factor: scaling 2 × 2 (determinant 4)
    // doubles them, and so does 4 × 1. The absolute value lets mirrored transforms scale them too.
    const float lineScale = static_cast<float>(std::sqrt(std::abs(matrix.a * matrix.d - matrix.b * matrix.c)));
    asStep(document, name, [&] {
        for (ArtId id : ids) check(document.transform(id, matrix, lineScale), name.c_str());
    });
}

void deleteSelection(Document& document) {
    // All selected objects go in one step, so one undo brings them all back.
    const std::vector<ArtId> ids = requireSelection(document);
    asStep(document, "Delete", [&] {
        for (ArtId id : ids) check(document.dispose(id), "Deleting");
    });
}

void duplicateSelection(Document& document, Point offset) {
    const std::vector<ArtId> ids = requireSelection(document);
    asStep(document, "Duplicate", [&] {
        std::vector<ArtId> copies;
        for (ArtId id : ids) {
            ArtId copy = 0;
            // Each copy goes directly above its original and is moved by `offset`; the selection
            // then moves to the copies, recorded.
            check(document.duplicate(id, doc::Placement::above, id, &copy), "Duplicating");
            moveObject(document, copy, offset.x, offset.y);
            copies.push_back(copy);
        }
        clearSelection(document, true);
        for (ArtId copy : copies) selectTree(document, copy, true, true);
    });
}

void groupSelection(Document& document) {
    const std::vector<ArtId> ids = requireSelection(document);
    asStep(document, "Group", [&] {
        ArtId group = 0;
        // The group is placed above the last id in the list, and each object is moved to the top
        // inside it in list order, so the last one ends topmost.
        check(document.newArt(ArtKind::group, doc::Placement::above, ids.back(), &group), "Grouping");
        for (ArtId id : ids) check(document.move(id, doc::Placement::insideOnTop, group), "Grouping");
        selectTree(document, group, true, true);
    });
}

void ungroupSelection(Document& document) {
    const std::vector<ArtId> ids = requireSelection(document);
    std::vector<ArtId> groups;
    // Only groups among the selection are ungrouped; any other selected objects are left as they
    // are.
    for (ArtId id : ids)
        if (document.find(id)->kind == ArtKind::group) groups.push_back(id);
    if (groups.empty()) throw Error("Select a group to ungroup.");
    asStep(document, "Ungroup", [&] {
        for (ArtId group : groups) {
            const Art* art = document.find(group);
            // The children are copied out first because each move takes one out of the group's
            // list. Once they are out, the empty group is disposed.
            std::vector<ArtId> children(art->children.begin(), art->children.end());
            for (ArtId child : children) check(document.move(child, doc::Placement::below, group), "Ungrouping");
            check(document.dispose(group), "Ungrouping");
        }
    });
}

void arrangeSelection(Document& document, Order order) {
    std::vector<ArtId> ids = requireSelection(document);
    // Moving up goes topmost first and moving down bottom first, so that neighbours in the
    // selection keep their order.
    if (order == Order::forward || order == Order::back) std::reverse(ids.begin(), ids.end());
    // kNames is indexed by the Order value, so its entries must line up with Order's values in
    // this order.
    static const char* const kNames[] = {"Bring forward", "Send backward", "Bring to front", "Send to back"};
    asStep(document, kNames[static_cast<int>(order)], [&] {
        for (ArtId id : ids) {
            const Art* art = document.find(id);
            const Art* parent = document.find(art->parent);
            const auto& siblings = parent->children;
            std::size_t index = static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), id) - siblings.begin());
            switch (order) {
            case Order::forward:
                // An object steps over its neighbour only when that neighbour is unselected, so a
                // run of selected siblings moves as a block without any passing another.
                if (index + 1 < siblings.size() && !document.find(siblings[index + 1])->selected)
                    check(document.move(id, doc::Placement::above, siblings[index + 1]), "Arranging");
                break;
            case Order::backward:
                if (index > 0 && !document.find(siblings[index - 1])->selected)
                    check(document.move(id, doc::Placement::below, siblings[index - 1]), "Arranging");
                break;
            // To front and to back stay within the object's own parent; art never leaves its layer
            // or group here.
            case Order::front: check(document.move(id, doc::Placement::insideOnTop, parent->id), "Arranging"); break;
            case Order::back: check(document.move(id, doc::Placement::insideOnBottom, parent->id), "Arranging"); break;
            }
        }
    });
}

void alignSelection(Document& document, Edge edge, bool toPage) {
    const std::vector<ArtId> ids = requireSelection(document);
    // The selection's bounds are taken once, before any object moves. The page rectangle runs from
    // (0, 0) to (width, height), with top at height.
    const Rect target = toPage ? Rect{0, document.height(), document.width(), 0} : *selectionBounds(document);
    asStep(document, "Align", [&] {
        for (ArtId id : ids) {
            // Each object moves by its own box, so aligning left puts every left edge at the
            // target's left edge.
            Rect box = document.bounds(id);
            double dx = 0, dy = 0;
            switch (edge) {
            case Edge::left: dx = target.left - box.left; break;
            case Edge::centre: dx = (target.left + target.right) / 2 - (box.left + box.right) / 2; break;
            case Edge::right: dx = target.right - box.right; break;
            case Edge::top: dy = target.top - box.top; break;
            case Edge::middle: dy = (target.top + target.bottom) / 2 - (box.top + box.bottom) / 2; break;
            case Edge::bottom: dy = target.bottom - box.bottom; break;
            }
            moveObject(document, id, dx, dy);
        }
    });
}

void centreSelectionOnPage(Document& document) {
    const std::vector<ArtId> ids = requireSelection(document);
    const Rect box = *selectionBounds(document);
    // One offset moves every object, so their layout is kept. On a 612 by 792 page, a selection
    // centred on (100, 100) moves by (206, 296).
    const double dx = document.width() / 2 - (box.left + box.right) / 2, dy = document.height() / 2 - (box.top + box.bottom) / 2;
    asStep(document, "Centre on page", [&] {
        for (ArtId id : ids) moveObject(document, id, dx, dy);
    });
}

void fitSelectionToPage(Document& document, double margin) {
    // Checked first, so an empty selection is reported before its bounds are read.
    requireSelection(document);
    if (!std::isfinite(margin) || margin < 0) throw Error("A margin is a positive number of points.");
    const Rect box = *selectionBounds(document);
    // The margin must leave room on both sides of the page's smaller dimension: a 612-wide page
    // allows margins below 306.
    const double room = std::min(document.width(), document.height()) / 2;
    if (margin >= room) throw Error("The margin leaves no room on the page.");
    const double width = box.right - box.left, height = box.top - box.bottom;
    // Uses the tighter axis. A 100 by 50 selection on a 612 by 792 page with a margin of 36 gives
    // min(540 / 100, 720 / 50) = min(5.4, 14.4) = 5.4. A flat axis gives infinity, which the other
    // axis replaces.
    const double scale = std::min(width > 0 ? (document.width() - 2 * margin) / width : INFINITY,
                                  height > 0 ? (document.height() - 2 * margin) / height : INFINITY);
    // Infinite only when both sides are 0, a single point.
    if (!std::isfinite(scale)) throw Error("The selection has no size to fit.");
    const Point centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    // Scales about the selection's centre, then moves that centre to the page's centre.
    // transformSelection runs its own step and scales strokes by the same 5.4.
    Matrix fit = scaling(scale, scale, centre).then(translation(document.width() / 2 - centre.x, document.height() / 2 - centre.y));
    transformSelection(document, fit, "Fit to page");
}

// ---- Style

void restyleSelection(Document& document, const StyleChange& change) {
    // Unlike the other commands this does not require a selection; with nothing selected the step
    // makes no changes.
    const std::vector<ArtId> ids = selectedObjects(document);
    // New colours are converted to the document's colour model before they are set.
    const int model = document.colourModel();
    asStep(document, "Style", [&] {
        for (ArtId id : ids) {
            std::vector<ArtId> paths;
            pathsBelow(document, id, paths);
            for (ArtId path : paths) {
                const doc::PathStyle* current = document.pathStyle(path);
                if (current == nullptr) continue;
                doc::PathStyle style = *current;
                if (change.fill) {
                    style.fillPaint = !change.fill->none;
                    if (!change.fill->none) style.fill = inColourModel(change.fill->colour, model);
                }
                if (change.stroke) {
                    style.strokePaint = !change.stroke->none;
                    if (!change.stroke->none) style.stroke = inColourModel(change.stroke->colour, model);
                }
                if (change.strokeWidth) style.strokeWidth = *change.strokeWidth;
                // setStyle is called only for a style that actually changed, so paths already
                // matching the change are left untouched.
                if (!(style == *current)) check(document.setStyle(path, style), "Restyling");
            }
            // Opacity goes on the selected objects themselves, not on their paths.
            if (change.opacity) check(document.setOpacity(id, *change.opacity), "Restyling");
        }
    });
}

doc::Colour inColourModel(const doc::Colour& colour, int model) {
    // Only three-channel colours are converted; every other kind is returned as it is.
    if (colour.kind != doc::kThree) return colour;
    const auto& c = colour.channel;
    if (model == 0) {
        // Model 0 gives kGray with its channel set to 1 minus the weighted lightness: white (1, 1,
        // 1) becomes 0 and black becomes 1.
        float light = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
        return doc::Colour{doc::kGray, {1 - light, 0, 0, 0}, 0};
    }
    if (model == 2) {
        float k = 1 - std::max({c[0], c[1], c[2]});
        // Black (k = 1) is handled on its own, since (1 − c − k) / (1 − k) would divide by zero.
        if (k >= 1) return doc::Colour{doc::kFour, {0, 0, 0, 1}, 0};
        // Each channel is taken against what black leaves: (1, 0.5, 0) has k = 0 and gives (0,
        // 0.5, 1, 0).
        return doc::Colour{doc::kFour, {(1 - c[0] - k) / (1 - k), (1 - c[1] - k) / (1 - k), (1 - c[2] - k) / (1 - k), k}, 0};
    }
    // Any other model keeps the three-channel colour.
    return colour;
}

std::optional<StyleChange> styleAt(const Document& document, Point at, double tolerance) {
    // Only the topmost hit counts, found among the visible layers with no group entered and no
    // index.
    std::vector<ArtId> hits = hitsAt(document, at, tolerance);
    if (hits.empty()) return std::nullopt;
    std::vector<ArtId> paths;
    pathsBelow(document, hits.front(), paths);
    StyleChange taken;
    // Opacity is always taken; an object without paths gives opacity alone.
    taken.opacity = document.find(hits.front())->opacity;
    if (paths.empty()) return taken;
    // Paint and stroke width come from the first path pathsBelow finds, which is the object itself
    // when it is a path.
    const doc::PathStyle& style = *document.pathStyle(paths.front());
    taken.fill = style.fillPaint ? Paint{false, style.fill} : Paint{true, {}};
    taken.stroke = style.strokePaint ? Paint{false, style.stroke} : Paint{true, {}};
    taken.strokeWidth = style.strokeWidth;
    return taken;
}

// ---- Clipboard

namespace {

void copyInto(const Art& art, Document& to, ArtId made) {
    // Geometry, guide flag and style belong to paths only; name, tags, attributes, opacity and
    // blend mode are copied for every kind.
    if (art.kind == ArtKind::path) {
        check(to.setAllSegments(made, art.segments.toVector()), "Copying");
        check(to.setClosed(made, art.closed), "Copying");
        check(to.setGuide(made, art.guide), "Copying");
        check(to.setStyle(made, art.style), "Copying");
    }
    if (!art.name.empty()) to.setName(made, art.name);
    for (const auto& [tag, value] : art.extras().tags) to.setTag(made, tag, value);
    if (!art.extras().attributes.empty()) check(to.setAttributes(made, art.extras().attributes), "Copying");
    check(to.setOpacity(made, art.opacity), "Copying");
    check(to.setBlendMode(made, art.blendMode), "Copying");
}

}  // namespace

// Copies one object and everything in it into another document, or into the same one, at the given
// place; the new id is returned.
ArtId copyArt(const Document& from, ArtId id, Document& to, doc::Placement placement, ArtId reference) {
    const Art* art = from.find(id);
    if (art == nullptr) throw Error("Nothing to copy.");
    ArtId made = 0;
    switch (art->kind) {
    case ArtKind::path:
        check(to.newArt(ArtKind::path, placement, reference, &made), "Copying");
        copyInto(*art, to, made);
        return made;
    case ArtKind::group:
    case ArtKind::compound:
        check(to.newArt(art->kind, placement, reference, &made), "Copying");
        // Each child is put on top inside the new container in the original's order, so the
        // stacking inside is kept.
        for (ArtId child : art->children) copyArt(from, child, to, doc::Placement::insideOnTop, made);
        copyInto(*art, to, made);
        return made;
    case ArtKind::opaque:
        // Kept markup travels as it is, where it was placed.
        check(to.newOpaque(art->extras().opaque, placement, reference, &made), "Copying");
        // The opaque object gets its placement as a transform, with line scale 1.
        check(to.transform(made, art->extras().placement, 1), "Copying");
        copyInto(*art, to, made);
        return made;
    default: {
        // Placed symbols and envelopes travel as the paths they show.
        check(to.newArt(ArtKind::group, placement, reference, &made), "Copying");
        // Each shown path becomes a plain path carrying its own style.
        for (const Document::ShownPath& shown : from.shownPaths(id)) {
            ArtId path = 0;
            check(to.newArt(ArtKind::path, doc::Placement::insideOnTop, made, &path), "Copying");
            check(to.setAllSegments(path, shown.segments), "Copying");
            check(to.setClosed(path, shown.closed), "Copying");
            check(to.setStyle(path, shown.art->style), "Copying");
        }
        copyInto(*art, to, made);
        return made;
    }
    }
}

Clipboard::Clipboard() = default;
Clipboard::~Clipboard() = default;

void Clipboard::copy(const Document& document) {
    const std::vector<ArtId> ids = requireSelection(document);
    // The copies live in a private document. Setting its history budget to 0 gives it no undo to
    // keep.
    auto held = std::make_unique<Document>();
    held->setHistoryBudget(0);
    for (ArtId id : ids) copyArt(document, id, *held, doc::Placement::aboveAll, 0);
    // held_ is replaced only after every object is copied, so a copy that throws leaves the
    // clipboard as it was.
    held_ = std::move(held);
    count_ = ids.size();
}

void Clipboard::paste(Document& document, Point offset) {
    // Checked before any step is opened, so an empty clipboard changes nothing.
    if (!held_ || count_ == 0) throw Error("Nothing has been copied.");
    // The copied objects are the children of the held document's current layer.
    const Art* layer = held_->find(held_->currentLayer());
    std::vector<ArtId> objects(layer->children.begin(), layer->children.end());
    // A paste leaves held_ unchanged, so it can be repeated. Each pasted object goes above all,
    // moved by `offset`, and the pasted objects alone end selected, recorded in the step.
    asStep(document, "Paste", [&] {
        clearSelection(document, true);
        for (ArtId id : objects) {
            ArtId copy = copyArt(*held_, id, document, doc::Placement::aboveAll, 0);
            moveObject(document, copy, offset.x, offset.y);
            selectTree(document, copy, true, true);
        }
    });
}

// The number of objects the last copy took, whatever has been pasted since.
std::size_t Clipboard::size() const { return count_; }

}  // namespace kelvo::session
