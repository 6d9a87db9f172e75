// Moving art by a matrix.
#include "document/document_impl.h"

#include <cmath>

namespace kelvo::doc {

namespace {
struct Change {
    ArtId id;
    ArtContent content;
};

bool mapSegments(const Matrix& m, std::vector<Segment>& segs) {
    for (Segment& s : segs) {
        s.anchor = m.apply(s.anchor);
        s.in = m.apply(s.in);
        s.out = m.apply(s.out);
        if (!finite(s)) return false;
    }
    return true;
}

// The new content of every object at or below `id`; false when a result is not finite.
bool plan(const Document::Impl& d, ArtId id, const Matrix& m, float lineScale, std::vector<Change>& out) {
    const Art& a = *d.arts[id];
    const ArtExtras& extras = a.extras();
    ArtContent c{a.kind, {}, a.closed, a.style.strokeWidth, extras.symbol, extras.placement, {}};
    bool changed = false;
    if (a.kind == ArtKind::path) {
        c.segments = a.segments.toVector();
        if (!mapSegments(m, c.segments)) return false;
        c.strokeWidth = a.style.strokeWidth * lineScale;
        if (!finite(c.strokeWidth)) return false;
        changed = true;
    } else if (a.kind == ArtKind::symbolInstance) {
        c.placement = extras.placement.then(m);
        if (!finite(c.placement)) return false;
        changed = true;
    } else if (a.kind == ArtKind::opaque) {
        // Its placement, where it is written and its bounds stay within float range.
        c.placement = extras.placement.then(m);
        const Matrix written = extras.opaque->userSpace.then(c.placement);
        for (double v : {c.placement.a, c.placement.b, c.placement.c, c.placement.d, c.placement.tx, c.placement.ty,
                         written.a, written.b, written.c, written.d, written.tx, written.ty})
            if (!finite(v)) return false;
        const Rect& r = extras.opaque->bounds;
        if (extras.opaque->hasBounds)
            for (Point corner : {Point{r.left, r.top}, Point{r.right, r.bottom}, Point{r.left, r.bottom}, Point{r.right, r.top}})
                if (!finite(c.placement.apply(corner))) return false;
        changed = true;
    } else if (a.kind == ArtKind::envelope) {
        c.envelopeShape = extras.envelopeShape;
        if (!mapSegments(m, c.envelopeShape)) return false;
        changed = true;
    }
    if (changed) {
        // Fields the transform does not touch travel unchanged through the swap.
        if (a.kind != ArtKind::path) c.segments = a.segments.toVector();
        if (a.kind != ArtKind::envelope) c.envelopeShape = extras.envelopeShape;
        out.push_back(Change{id, std::move(c)});
    }
    for (ArtId child : a.children)
        if (!plan(d, child, m, lineScale, out)) return false;
    return true;
}
}  // namespace

Status Document::transform(ArtId art, const Matrix& matrix, float lineScale) {
    Impl& d = *impl_;
    if (!d.get(art)) return Status::badHandle;
    if (!finite(matrix) || !finite(lineScale)) return Status::badParameter;
    // A width cannot be negative: a mirroring scale still scales the line by its size.
    float scale = std::fabs(lineScale);
    std::vector<Change> changes;
    if (!plan(d, art, matrix, scale, changes)) return Status::badParameter;
    // Dashes scale as the width does. A pattern that would shrink to nothing stays as it was
    // (the line is then as thin).
    std::vector<std::pair<ArtId, Dash>> dashes;
    if (scale != 1)
        for (const Change& change : changes) {
            const Art& a = *d.arts[change.id];
            if (a.kind != ArtKind::path || !a.extras().dash) continue;
            Dash dash = *a.extras().dash;
            double sum = 0;
            for (float& length : dash.lengths) sum += length *= scale;
            dash.offset *= scale;
            if (!std::isfinite(sum) || !std::isfinite(dash.offset)) return Status::badParameter;
            if (sum > 0) dashes.emplace_back(change.id, std::move(dash));
        }
    for (Change& change : changes) {
        Art& a = *d.arts[change.id];
        ArtContent& c = change.content;
        d.swapSegments(a, c.segments);
        std::swap(a.style.strokeWidth, c.strokeWidth);
        swapExtras(a, c);  // the symbol travels unchanged
        d.note(change.id, kGeometry);
        if (d.journaling()) d.record(entry::Content{change.id, std::make_unique<ArtContent>(std::move(c))});
    }
    for (auto& [id, dash] : dashes) {
        std::optional<Dash>& held = d.arts[id]->extras().dash;
        if (d.journaling()) d.record(entry::DashSet{id, std::make_unique<std::optional<Dash>>(held)});
        held = std::move(dash);
    }
    return Status::ok;
}

}  // namespace kelvo::doc
