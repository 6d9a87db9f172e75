// The suites over the document: art, path, path style, blend, transform, tag, layer, shapes,
// envelope, graphic styles, symbols, swatches, matching art, document, view and undo.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "suites/host.h"
#include "suites/suites.h"

namespace kelvo::host {

namespace {

using doc::ArtId;
using doc::ArtKind;

// These helpers all go through the current host. Art handles and document art ids convert only
// through Host::artId and Host::artHandle, never by a direct cast.
doc::Document& document() { return Host::current().document(); }
ArtId idOf(KvArtHandle handle) { return Host::artId(handle); }
KvArtHandle handleOf(ArtId id) { return Host::artHandle(id); }

bool finite(float value) { return std::isfinite(value); }

// Index handles (swatches, graphic styles, symbols) are positions + 1.
template <class Handle>
Handle indexHandle(std::size_t index) {
    // Handles are the position plus one, so index 0 never becomes a null handle. For example,
    // swatch 0 gets handle 1 and swatch 2 gets handle 3.
    return reinterpret_cast<Handle>(static_cast<uintptr_t>(index + 1));
}
template <class Handle>
bool indexOf(Handle handle, std::size_t count, std::size_t* out) {
    // This reverses indexHandle. Null handles and values above `count` are rejected. For example,
    // with count 3, handle 3 gives index 2 and handle 4 is refused. A handle becomes invalid as
    // soon as the list shrinks below it.
    auto value = reinterpret_cast<uintptr_t>(handle);
    if (value == 0 || value > count) return false;
    *out = value - 1;
    return true;
}

// A null handle is never looked up. Art that the document no longer finds also gives null.
const doc::Art* liveArt(KvArtHandle handle) { return handle != nullptr ? document().find(idOf(handle)) : nullptr; }

doc::Colour fromKv(const KvColour& colour) {
    // The colour kind, the four channels and the reference are copied field by field. Nothing is
    // checked here; validColour does the checking.
    return doc::Colour{colour.kind, {colour.channel[0], colour.channel[1], colour.channel[2], colour.channel[3]},
                       colour.reference};
}

KvColour toKv(const doc::Colour& colour) {
    return KvColour{colour.kind, {colour.channel[0], colour.channel[1], colour.channel[2], colour.channel[3]},
                    colour.reference};
}

doc::PathStyle fromKv(const KvPathStyle& style) {
    // The plug-in's integer flags become booleans, so any nonzero value means true.
    doc::PathStyle out;
    out.fillPaint = style.fillPaint != 0;
    out.strokePaint = style.strokePaint != 0;
    out.fill = fromKv(style.fill);
    out.stroke = fromKv(style.stroke);
    out.strokeWidth = style.strokeWidth;
    out.evenOdd = style.evenOdd != 0;
    out.lineCap = style.lineCap;
    out.lineJoin = style.lineJoin;
    out.miterLimit = style.miterLimit;
    return out;
}

KvPathStyle toKv(const doc::PathStyle& style) {
    return KvPathStyle{style.fillPaint, style.strokePaint, toKv(style.fill), toKv(style.stroke), style.strokeWidth,
                       style.evenOdd,   style.lineCap,     style.lineJoin,   style.miterLimit};
}

bool validColour(const KvColour& colour) {
    // The kind must lie between kGray and kNone inclusive. All four channels must be finite
    // whatever the kind is.
    if (colour.kind < doc::kGray || colour.kind > doc::kNone) return false;
    return std::all_of(std::begin(colour.channel), std::end(colour.channel), [](float c) { return std::isfinite(c); });
}

bool validStyle(const KvPathStyle& style) {
    // Stroke width must be finite and non-negative, while the miter limit is only required to be
    // finite.
    return validColour(style.fill) && validColour(style.stroke) && finite(style.strokeWidth) &&
           style.strokeWidth >= 0 && finite(style.miterLimit);
}

doc::Segment fromKv(const KvPathSegment& s) {
    // A nonzero corner flag becomes true. The float coordinates widen to the document's doubles
    // exactly.
    return doc::Segment{{s.anchor.x, s.anchor.y}, {s.in.x, s.in.y}, {s.out.x, s.out.y}, s.corner != 0};
}

// The document keeps coordinates in double, the plug-ins see them as float.
KvRealPoint toKv(doc::Point p) { return KvRealPoint{static_cast<float>(p.x), static_cast<float>(p.y)}; }

KvPathSegment toKv(const doc::Segment& s) {
    // Each point narrows through the float overload of toKv above, so precision is lost on the way
    // out.
    return KvPathSegment{toKv(s.anchor), toKv(s.in), toKv(s.out), s.corner};
}

KvRealRect toKv(const doc::Rect& r) {
    // Each edge narrows from double to float separately.
    return KvRealRect{static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                      static_cast<float>(r.bottom)};
}

// A segment written over a stored one keeps each stored coordinate the plug-in wrote back as it
// read it, so what a filter did not change stays exactly as it was read.
doc::Segment keptFrom(const KvPathSegment& written, const doc::Segment& stored) {
    // Suppose a stored 0.1 is read out as the nearest float. If the plug-in writes that same float
    // back, float(old) matches and the exact double 0.1 is kept. Any different value is stored as
    // written, widened to double.
    auto kept = [](float value, double old) { return static_cast<float>(old) == value ? old : static_cast<double>(value); };
    auto point = [&](const KvRealPoint& p, doc::Point old) { return doc::Point{kept(p.x, old.x), kept(p.y, old.y)}; };
    return doc::Segment{point(written.anchor, stored.anchor), point(written.in, stored.in), point(written.out, stored.out),
                        written.corner != 0};
}

doc::Placement placementOf(int32_t code, bool* ok) {
    *ok = code >= 1 && code <= 6;
    return static_cast<doc::Placement>(*ok ? code : 5);
}

// Out-parameters are cleared before the work, so a failure leaves them null or zero.
template <class T>
bool clear(T* out) {
    // A null out-parameter makes the whole call fail with kResultBadParameter before any work is
    // done.
    if (out == nullptr) return false;
    *out = T{};
    return true;
}

// The handle of entry `index` of a list of `count` (graphic styles, symbols, swatches).
template <class Handle>
KvResult nthOf(int32_t index, std::size_t count, Handle* out) {
    // The output is cleared before the index check, so a rejected index leaves null.
    return guarded([&] {
        if (!clear(out)) return kResultBadParameter;
        if (index < 0 || static_cast<std::size_t>(index) >= count) return kResultBadParameter;
        *out = indexHandle<Handle>(static_cast<std::size_t>(index));
        return kResultOk;
    });
}

// The name of the entry a handle names in `list`.
template <class Handle, class List>
KvResult nameOf(Handle handle, const List& list, char* outName, int32_t capacity) {
    return guarded([&] {
        // The name is emptied before the handle check, so a bad handle leaves "" in the buffer.
        if (outName != nullptr && capacity > 0) outName[0] = '\0';
        std::size_t index = 0;
        if (!indexOf(handle, list.size(), &index)) return kResultBadHandle;
        copyText(list[index].name, outName, capacity);
        return kResultOk;
    });
}

const doc::Art* pathArt(KvArtHandle handle) {
    // Only art of kind path qualifies. Groups, compounds and layers give null here, just like
    // stale handles.
    const doc::Art* art = liveArt(handle);
    return art != nullptr && art->kind == ArtKind::path ? art : nullptr;
}

// Reads a value of an object `find` accepts into an out-parameter: kResultBadParameter without
// one, kResultBadHandle when the object is not there (the output then holds its zero value).
template <class T, class Read>
KvResult readArt(KvArtHandle handle, T* out, const doc::Art* (*find)(KvArtHandle), Read read) {
    // `find` decides which kinds of art are accepted. The value `read` produces is converted to T
    // with static_cast; for example, a segment count above 32767 wraps in an int16_t output.
    return guarded([&] {
        if (!clear(out)) return kResultBadParameter;
        const doc::Art* art = find(handle);
        if (art == nullptr) return kResultBadHandle;
        *out = static_cast<T>(read(*art));
        return kResultOk;
    });
}

}  // namespace

// ---------------------------------------------------------------------------------------- art

const KvArtSuite kArtSuite = {
    .newArt = [](int32_t kind, int32_t placement, KvArtHandle reference, KvArtHandle* outArt) {
        return guarded([&] {
            // The output is cleared first, so every later failure leaves a null handle.
            if (!clear(outArt)) return kResultBadParameter;
            bool ok = false;
            doc::Placement where = placementOf(placement, &ok);
            // Only path, group and compound-path kinds can be created here, and the placement code
            // must be 1 through 6.
            if (!ok || (kind != kArtKindPath && kind != kArtKindGroup && kind != kArtKindCompoundPath))
                return kResultBadParameter;
            ArtId id = 0;
            // The document's status is mapped to a result. `outArt` receives a handle only past
            // this step.
            KV_PROPAGATE(toResult(document().newArt(static_cast<ArtKind>(kind), where, idOf(reference), &id)));
            *outArt = handleOf(id);
            return kResultOk;
        });
    },
    .disposeArt = [](KvArtHandle art) { return guarded([&] { return toResult(document().dispose(idOf(art))); }); },
    .duplicateArt = [](KvArtHandle art, int32_t placement, KvArtHandle reference, KvArtHandle* outCopy) {
        return guarded([&] {
            if (!clear(outCopy)) return kResultBadParameter;
            bool ok = false;
            doc::Placement where = placementOf(placement, &ok);
            if (!ok) return kResultBadParameter;
            ArtId id = 0;
            // The copy is placed relative to `reference` by the same placement codes newArt
            // accepts.
            KV_PROPAGATE(toResult(document().duplicate(idOf(art), where, idOf(reference), &id)));
            *outCopy = handleOf(id);
            return kResultOk;
        });
    },
    .getArtKind = [](KvArtHandle art, int16_t* outKind) {
        return readArt(art, outKind, liveArt, [](const doc::Art& found) { return static_cast<int16_t>(found.kind); });
    },
    .getArtFirstChild = [](KvArtHandle art, KvArtHandle* outChild) {
        return guarded([&] {
            if (!clear(outChild)) return kResultBadParameter;
            const doc::Art* found = liveArt(art);
            if (found == nullptr) return kResultBadHandle;
            // The end of the children vector is the top of the stack, so the first child is
            // children.back(). A leaf gives a null child with kResultOk.
            if (!found->children.empty()) *outChild = handleOf(found->children.back());
            return kResultOk;
        });
    },
    // Siblings run from the top of the stack down, the way a container lists its children.
    .getArtNextSibling = [](KvArtHandle art, KvArtHandle* outSibling) {
        return guarded([&] {
            if (!clear(outSibling)) return kResultBadParameter;
            const doc::Art* found = liveArt(art);
            if (found == nullptr) return kResultBadHandle;
            // Art without a parent the document can find has no siblings. This case reports
            // success with a null sibling.
            const doc::Art* parent = document().find(found->parent);
            if (parent == nullptr) return kResultOk;
            auto at = std::find(parent->children.begin(), parent->children.end(), found->id);
            // Moving down the stack means stepping toward the front of the vector. For example,
            // with children [A, B, C], C's next sibling is B and A has none.
            if (at != parent->children.begin() && at != parent->children.end()) *outSibling = handleOf(*(at - 1));
            return kResultOk;
        });
    },
    .getArtPriorSibling = [](KvArtHandle art, KvArtHandle* outSibling) {
        return guarded([&] {
            if (!clear(outSibling)) return kResultBadParameter;
            const doc::Art* found = liveArt(art);
            if (found == nullptr) return kResultBadHandle;
            const doc::Art* parent = document().find(found->parent);
            if (parent == nullptr) return kResultOk;
            auto at = std::find(parent->children.begin(), parent->children.end(), found->id);
            // The prior sibling is the next element in the vector. For example, with [A, B, C],
            // A's prior sibling is B and C has none.
            if (at != parent->children.end() && at + 1 != parent->children.end()) *outSibling = handleOf(*(at + 1));
            return kResultOk;
        });
    },
    .getArtParent = [](KvArtHandle art, KvArtHandle* outParent) {
        // The stored parent id is turned into a handle as it is.
        return readArt(art, outParent, liveArt, [](const doc::Art& found) { return handleOf(found.parent); });
    },
    .getArtBounds = [](KvArtHandle art, KvRealRect* outBounds) {
        return guarded([&] {
            if (!clear(outBounds)) return kResultBadParameter;
            if (liveArt(art) == nullptr) return kResultBadHandle;
            // The liveness check runs first. Bounds come from the document by id and are narrowed
            // to float afterwards.
            doc::Rect r = document().bounds(idOf(art));
            *outBounds = toKv(r);
            return kResultOk;
        });
    },
    .getArtAttributes = [](KvArtHandle art, int32_t mask, int32_t* outValue) {
        return guarded([&] {
            if (!clear(outValue)) return kResultBadParameter;
            const doc::Art* found = liveArt(art);
            if (found == nullptr) return kResultBadHandle;
            // All three flags are built, then masked so only the requested attributes come back.
            // For example, selected and hidden art with mask locked|hidden gives just hidden.
            int32_t bits = (found->selected ? kArtAttrSelected : 0) | (found->locked ? kArtAttrLocked : 0) |
                           (found->hidden ? kArtAttrHidden : 0);
            *outValue = bits & mask;
            return kResultOk;
        });
    },
    .setArtAttributes = [](KvArtHandle art, int32_t mask, int32_t value) {
        return guarded([&] {
            if (liveArt(art) == nullptr) return kResultBadHandle;
            // Any mask bit outside the three known attributes rejects the call before anything
            // changes.
            if ((mask & ~(kArtAttrSelected | kArtAttrLocked | kArtAttrHidden)) != 0) return kResultBadParameter;
            // The attributes are applied one at a time in the order selected, locked, hidden. Each
            // uses its own bit of `value`, and bits outside `mask` are ignored.
            ArtId id = idOf(art);
            if (mask & kArtAttrSelected) KV_PROPAGATE(toResult(document().setSelected(id, (value & kArtAttrSelected) != 0)));
            if (mask & kArtAttrLocked) KV_PROPAGATE(toResult(document().setLocked(id, (value & kArtAttrLocked) != 0)));
            if (mask & kArtAttrHidden) KV_PROPAGATE(toResult(document().setHidden(id, (value & kArtAttrHidden) != 0)));
            return kResultOk;
        });
    },
};

// --------------------------------------------------------------------------------------- path

const KvPathSuite kPathSuite = {
    .getPathSegmentCount = [](KvArtHandle path, int16_t* outCount) {
        // The segment count is narrowed to int16_t by readArt's static_cast.
        return readArt(path, outCount, pathArt, [](const doc::Art& art) { return static_cast<int16_t>(art.segments.size()); });
    },
    .getPathSegments = [](KvArtHandle path, int16_t index, int16_t count, KvPathSegment* out) {
        return guarded([&] {
            const doc::Art* art = pathArt(path);
            if (art == nullptr) return kResultBadHandle;
            // The range check adds in size_t, so index plus count cannot overflow int16_t. For
            // example, with 5 segments, index 3 and count 2 pass while count 3 fails. Count 0 at
            // index 5 passes and copies nothing.
            if (out == nullptr || index < 0 || count < 0 ||
                static_cast<std::size_t>(index) + static_cast<std::size_t>(count) > art->segments.size())
                return kResultBadParameter;
            for (int16_t i = 0; i < count; ++i) out[i] = toKv(art->segments[static_cast<std::size_t>(index + i)]);
            return kResultOk;
        });
    },
    .setPathSegments = [](KvArtHandle path, int16_t index, int16_t count, const KvPathSegment* segments) {
        return guarded([&] {
            const doc::Art* art = pathArt(path);
            if (art == nullptr) return kResultBadHandle;
            if (segments == nullptr || index < 0 || count < 0) return kResultBadParameter;
            std::vector<doc::Segment> converted;
            converted.reserve(static_cast<std::size_t>(count));
            for (int16_t i = 0; i < count; ++i) {
                std::size_t at = static_cast<std::size_t>(index) + static_cast<std::size_t>(i);
                // Positions that overlap stored segments go through keptFrom, keeping untouched
                // doubles exact. Positions past the end are converted fresh. For example, on 4
                // segments, index 3 count 3 keeps one and adds two. The document decides whether
                // growing the path is allowed.
                converted.push_back(at < art->segments.size() ? keptFrom(segments[i], art->segments[at]) : fromKv(segments[i]));
            }
            return toResult(document().setSegments(idOf(path), static_cast<std::size_t>(index), converted));
        });
    },
    .getPathClosed = [](KvArtHandle path, int32_t* outClosed) {
        return readArt(path, outClosed, pathArt, [](const doc::Art& art) { return art.closed; });
    },
    .setPathClosed = [](KvArtHandle path, int32_t closed) {
        // Unlike the getters, no pathArt check happens here. The document alone judges the handle
        // and the art's kind.
        return guarded([&] { return toResult(document().setClosed(idOf(path), closed != 0)); });
    },
    .getPathGuide = [](KvArtHandle path, int32_t* outGuide) {
        return readArt(path, outGuide, pathArt, [](const doc::Art& art) { return art.guide; });
    },
    .setPathGuide = [](KvArtHandle path, int32_t guide) {
        // As with setPathClosed, checking the handle and kind is left to the document.
        return guarded([&] { return toResult(document().setGuide(idOf(path), guide != 0)); });
    },
};

// --------------------------------------------------------------------------------- path style

namespace {
// Paths and compound paths carry a path style (a compound path's is its children's).
const doc::Art* styledArt(KvArtHandle handle) {
    const doc::Art* art = liveArt(handle);
    // Paths and compound paths are accepted. Groups, layers and stale handles give null.
    return art != nullptr && (art->kind == ArtKind::path || art->kind == ArtKind::compound) ? art : nullptr;
}
}  // namespace

const KvPathStyleSuite kPathStyleSuite = {
    .getPathStyle = [](KvArtHandle art, KvPathStyle* outStyle) {
        return guarded([&] {
            if (!clear(outStyle)) return kResultBadParameter;
            if (styledArt(art) == nullptr) return kResultBadHandle;
            // The document supplies the style to report. For a compound path this is the style its
            // children carry, and no style at all is reported as a bad handle.
            const doc::PathStyle* shown = document().pathStyle(idOf(art));
            if (shown == nullptr) return kResultBadHandle;
            *outStyle = toKv(*shown);
            return kResultOk;
        });
    },
    .setPathStyle = [](KvArtHandle art, const KvPathStyle* style) {
        return guarded([&] {
            if (styledArt(art) == nullptr) return kResultBadHandle;
            if (style == nullptr) return kResultBadParameter;
            // The values are not checked with validStyle here. Checking is left to setStyle in the
            // document.
            return toResult(document().setStyle(idOf(art), fromKv(*style)));  // which checks the values
        });
    },
    .interpolatePathStyle = [](const KvPathStyle* first, const KvPathStyle* second, KvPathStyle* outStyle, float t) {
        return guarded([&] {
            // `t` only has to be finite. Values outside 0 to 1 are passed to the interpolation
            // unchanged.
            if (first == nullptr || second == nullptr || outStyle == nullptr || !finite(t)) return kResultBadParameter;
            *outStyle = toKv(doc::interpolate(fromKv(*first), fromKv(*second), t));
            return kResultOk;
        });
    },
    .getCurrentPathStyle = [](KvPathStyle* outStyle) {
        return guarded([&] {
            if (!clear(outStyle)) return kResultBadParameter;
            *outStyle = toKv(document().currentStyle());
            return kResultOk;
        });
    },
    .setCurrentPathStyle = [](const KvPathStyle* style) {
        return guarded([&] {
            // Unlike setPathStyle, the current style is checked here with validStyle before the
            // document sees it.
            if (style == nullptr || !validStyle(*style)) return kResultBadParameter;
            return toResult(document().setCurrentStyle(fromKv(*style)));
        });
    },
};

// ------------------------------------------------------------------------------ blend and tag

const KvBlendSuite kBlendSuite = {
    .getOpacity = [](KvArtHandle art, float* outOpacity) {
        // Opacity is read for any live art, not only paths.
        return readArt(art, outOpacity, liveArt, [](const doc::Art& found) { return found.opacity; });
    },
    .setOpacity = [](KvArtHandle art, float opacity) {
        return guarded([&] {
            if (liveArt(art) == nullptr) return kResultBadHandle;
            // Opacity must be finite and within 0 to 1 inclusive. For example, 1.0 passes and 1.01
            // fails.
            if (!finite(opacity) || opacity < 0 || opacity > 1) return kResultBadParameter;
            return toResult(document().setOpacity(idOf(art), opacity));
        });
    },
    .getBlendingMode = [](KvArtHandle art, int32_t* outMode) {
        return readArt(art, outMode, liveArt, [](const doc::Art& found) { return found.blendMode; });
    },
    .setBlendingMode = [](KvArtHandle art, int32_t mode) {
        return guarded([&] {
            if (liveArt(art) == nullptr) return kResultBadHandle;
            // Blend modes are limited to 0 through 15 inclusive, and out-of-range modes are
            // refused before the document is called.
            if (mode < 0 || mode > 15) return kResultBadParameter;
            return toResult(document().setBlendMode(idOf(art), mode));
        });
    },
};

const KvTagSuite kTagSuite = {
    .setTag = [](KvArtHandle art, const char* name, const char* value) {
        return guarded([&] {
            if (liveArt(art) == nullptr) return kResultBadHandle;
            if (name == nullptr) return kResultBadParameter;
            std::optional<std::string> text;
            // A null value becomes an empty optional, which setTag receives as distinct from an
            // empty string.
            if (value != nullptr) text = value;
            return toResult(document().setTag(idOf(art), name, text));
        });
    },
    .getTag = [](KvArtHandle art, const char* name, char* outValue, int32_t capacity) {
        return guarded([&] {
            // The output is emptied first, so any failure below leaves "" in it.
            if (outValue != nullptr && capacity > 0) outValue[0] = '\0';
            const doc::Art* found = liveArt(art);
            if (found == nullptr) return kResultBadHandle;
            const auto& tags = found->extras().tags;
            // A null name is treated as a missing tag and reported as kResultBadParameter, not as
            // a bad handle.
            auto tag = name != nullptr ? tags.find(name) : tags.end();
            if (tag == tags.end()) return kResultBadParameter;
            copyText(tag->second, outValue, capacity);
            return kResultOk;
        });
    },
};

const KvTransformSuite kTransformSuite = {
    .transformArt = [](KvArtHandle art, const KvRealMatrix* m, float lineScale, int32_t) {
        return guarded([&] {
            if (liveArt(art) == nullptr) return kResultBadHandle;
            // The fourth argument is ignored. Only the matrix pointer and the finiteness of
            // lineScale are checked here.
            if (m == nullptr || !finite(lineScale)) return kResultBadParameter;
            // The six matrix fields are copied in the order a, b, c, d, tx, ty.
            doc::Matrix matrix{m->a, m->b, m->c, m->d, m->tx, m->ty};
            return toResult(document().transform(idOf(art), matrix, lineScale));
        });
    },
};

// ------------------------------------------------------------------------------------- layers

namespace {
const doc::Art* liveLayer(KvLayerHandle handle) {
    // A layer handle is the layer's art id cast to a pointer. Only art of kind layer is accepted
    // through it.
    const doc::Art* art = handle != nullptr ? document().find(reinterpret_cast<uintptr_t>(handle)) : nullptr;
    return art != nullptr && art->kind == ArtKind::layer ? art : nullptr;
}
KvLayerHandle layerHandle(doc::LayerId id) { return reinterpret_cast<KvLayerHandle>(static_cast<uintptr_t>(id)); }
}  // namespace

const KvLayerSuite kLayerSuite = {
    .insertLayer = [](KvLayerHandle reference, int32_t placement, KvLayerHandle* outLayer) {
        return guarded([&] {
            if (!clear(outLayer)) return kResultBadParameter;
            bool ok = false;
            doc::Placement where = placementOf(placement, &ok);
            if (!ok) return kResultBadParameter;
            // A null reference means the current layer. A non-null reference is checked against
            // liveLayer on the next line, before insertLayer runs.
            doc::LayerId base = reference == nullptr ? document().currentLayer() : reinterpret_cast<uintptr_t>(reference);
            if (reference != nullptr && liveLayer(reference) == nullptr) return kResultBadHandle;
            doc::LayerId id = 0;
            KV_PROPAGATE(toResult(document().insertLayer(base, where, &id)));
            *outLayer = layerHandle(id);
            return kResultOk;
        });
    },
    .countLayers = [](int32_t* outCount) {
        return guarded([&] {
            if (!clear(outCount)) return kResultBadParameter;
            *outCount = static_cast<int32_t>(document().layers().size());
            return kResultOk;
        });
    },
    .getNthLayer = [](int32_t index, KvLayerHandle* outLayer) {
        return guarded([&] {
            if (!clear(outLayer)) return kResultBadParameter;
            const auto& layers = document().layers();
            if (index < 0 || static_cast<std::size_t>(index) >= layers.size()) return kResultBadParameter;
            *outLayer = layerHandle(layers[layers.size() - 1 - static_cast<std::size_t>(index)]);
            return kResultOk;
        });
    },
    .getCurrentLayer = [](KvLayerHandle* outLayer) {
        return guarded([&] {
            if (!clear(outLayer)) return kResultBadParameter;
            *outLayer = layerHandle(document().currentLayer());
            return kResultOk;
        });
    },
    .setCurrentLayer = [](KvLayerHandle layer) {
        return guarded([&] {
            if (liveLayer(layer) == nullptr) return kResultBadHandle;
            // Only live layers reach the document, and the handle's integer value is passed as the
            // layer id.
            return toResult(document().setCurrentLayer(reinterpret_cast<uintptr_t>(layer)));
        });
    },
    .getLayerTitle = [](KvLayerHandle layer, char* outTitle, int32_t capacity) {
        return guarded([&] {
            if (outTitle != nullptr && capacity > 0) outTitle[0] = '\0';
            const doc::Art* found = liveLayer(layer);
            if (found == nullptr) return kResultBadHandle;
            copyText(found->name, outTitle, capacity);
            return kResultOk;
        });
    },
    .setLayerTitle = [](KvLayerHandle layer, const char* title) {
        return guarded([&] {
            if (liveLayer(layer) == nullptr) return kResultBadHandle;
            if (title == nullptr) return kResultBadParameter;
            // Layer titles are stored as the layer art's name. A null title is refused rather than
            // treated as empty.
            return toResult(document().setName(reinterpret_cast<uintptr_t>(layer), title));
        });
    },
    .getLayerGroup = [](KvLayerHandle layer, KvArtHandle* outGroup) {
        return guarded([&] {
            if (!clear(outGroup)) return kResultBadParameter;
            if (liveLayer(layer) == nullptr) return kResultBadHandle;
            *outGroup = handleOf(reinterpret_cast<uintptr_t>(layer));
            return kResultOk;
        });
    },
};

// ------------------------------------------------------------------------------------- shapes

namespace {
KvResult makeShape(bool oval, float x0, float y0, float x1, float y1, int32_t reversed, KvArtHandle* outArt) {
    if (!clear(outArt)) return kResultBadParameter;
    // All four corners must be finite. This also catches centred shapes whose half-size overflows
    // to infinity.
    if (!finite(x0) || !finite(y0) || !finite(x1) || !finite(y1)) return kResultBadParameter;
    ArtId id = 0;
    // The same corner arguments feed either the oval or the rectangle builder, and `reversed` is
    // passed on as a boolean.
    doc::Status status = oval ? document().newOval(x0, y0, x1, y1, reversed != 0, &id)
                              : document().newRect(x0, y0, x1, y1, reversed != 0, &id);
    KV_PROPAGATE(toResult(status));
    *outArt = handleOf(id);
    return kResultOk;
}
}  // namespace

const KvShapeSuite kShapeSuite = {
    .newRect = [](float top, float left, float bottom, float right, int32_t reversed, KvArtHandle* outArt) {
        // The (top, left, bottom, right) arguments are reordered into x0 = left, y0 = bottom, x1 =
        // right, y1 = top.
        return guarded([&] { return makeShape(false, left, bottom, right, top, reversed, outArt); });
    },
    .newOval = [](float top, float left, float bottom, float right, int32_t reversed, KvArtHandle* outArt) {
        return guarded([&] { return makeShape(true, left, bottom, right, top, reversed, outArt); });
    },
    .newCenteredRect = [](float cx, float cy, float width, float height, int32_t reversed, KvArtHandle* outArt) {
        return guarded([&] {
            // The corners are computed from the centre and half-size. For example, cx 5 and width
            // 10 give x0 0 and x1 10. A negative width swaps the corners, and the document decides
            // what that means.
            return makeShape(false, cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2, reversed, outArt);
        });
    },
    .newCenteredOval = [](float cx, float cy, float width, float height, int32_t reversed, KvArtHandle* outArt) {
        return guarded([&] {
            return makeShape(true, cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2, reversed, outArt);
        });
    },
};

const KvEnvelopeSuite kEnvelopeSuite = {
    .makeEnvelope = [](const KvArtHandle* arts, int32_t count, KvArtHandle shape, const KvEnvelopeOptions*, KvArtHandle* outEnvelope) {
        return guarded([&] {
            if (!clear(outEnvelope)) return kResultBadParameter;
            // Exactly one art is accepted, and the options argument is ignored.
            if (arts == nullptr || count != 1) return kResultBadParameter;
            ArtId id = 0;
            KV_PROPAGATE(toResult(document().makeEnvelope(idOf(arts[0]), idOf(shape), &id)));
            *outEnvelope = handleOf(id);
            return kResultOk;
        });
    },
    .setEnvelopeWarp = [](KvArtHandle envelope, int32_t style, float bend, float horizontal, float vertical, int32_t horizontalAxis) {
        return guarded([&] {
            // Warp styles 1 through 15 are accepted. The finite amounts are then clamped into -1
            // to 1; for example, bend 1.5 becomes 1 and -3 becomes -1.
            if (style < 1 || style > 15 || !finite(bend) || !finite(horizontal) || !finite(vertical))
                return kResultBadParameter;
            doc::Warp warp{style, std::clamp(bend, -1.0f, 1.0f), std::clamp(horizontal, -1.0f, 1.0f),
                           std::clamp(vertical, -1.0f, 1.0f), horizontalAxis != 0};
            return toResult(document().setWarp(idOf(envelope), warp));
        });
    },
};

// ------------------------------------------------------------ graphic styles, symbols, swatches

const KvArtStyleSuite kArtStyleSuite = {
    .countArtStyles = [](int32_t* outCount) {
        return guarded([&] {
            if (!clear(outCount)) return kResultBadParameter;
            *outCount = static_cast<int32_t>(document().graphicStyles().size());
            return kResultOk;
        });
    },
    .getNthArtStyle = [](int32_t index, KvArtStyleHandle* outStyle) { return nthOf(index, document().graphicStyles().size(), outStyle); },
    .getArtStyleName = [](KvArtStyleHandle style, char* outName, int32_t capacity) {
        return nameOf(style, document().graphicStyles(), outName, capacity);
    },
    .applyArtStyle = [](KvArtHandle art, KvArtStyleHandle style) {
        return guarded([&] {
            std::size_t index = 0;
            // The style handle is decoded to its index, and the art handle is left to the
            // document.
            if (!indexOf(style, document().graphicStyles().size(), &index)) return kResultBadHandle;
            return toResult(document().applyGraphicStyle(idOf(art), static_cast<int>(index)));
        });
    },
};

const KvSymbolSuite kSymbolSuite = {
    .newSymbolFromArt = [](KvSymbolHandle* outSymbol, KvArtHandle art, int32_t) {
        return guarded([&] {
            if (!clear(outSymbol)) return kResultBadParameter;
            int symbol = -1;
            KV_PROPAGATE(toResult(document().newSymbolFromArt(idOf(art), &symbol)));
            *outSymbol = indexHandle<KvSymbolHandle>(static_cast<std::size_t>(symbol));
            return kResultOk;
        });
    },
    .countSymbols = [](int32_t* outCount) {
        return guarded([&] {
            if (!clear(outCount)) return kResultBadParameter;
            *outCount = static_cast<int32_t>(document().symbols().size());
            return kResultOk;
        });
    },
    .getNthSymbol = [](int32_t index, KvSymbolHandle* outSymbol) { return nthOf(index, document().symbols().size(), outSymbol); },
    .getSymbolName = [](KvSymbolHandle symbol, char* outName, int32_t capacity) {
        return nameOf(symbol, document().symbols(), outName, capacity);
    },
};

const KvSwatchSuite kSwatchSuite = {
    .countSwatches = [](KvSwatchList list) -> int32_t {
        try {
            // Only the document's own list, named by a null handle, is supported. Any other list
            // gives -1, as does an exception.
            return list == nullptr ? static_cast<int32_t>(document().swatches().size()) : -1;
        } catch (...) {
            passResult(currentExceptionResult(), "counting swatches");
            return -1;
        }
    },
    .getSwatchAt = [](KvSwatchList list, int32_t position, KvSwatchHandle* outSwatch) {
        return guarded([&] {
            if (!clear(outSwatch)) return kResultBadParameter;
            // A non-null list is refused before the position is looked at.
            if (list != nullptr) return kResultBadHandle;
            return nthOf(position, document().swatches().size(), outSwatch);
        });
    },
    .getSwatchColour = [](KvSwatchHandle swatch, KvColour* outColour) {
        return guarded([&] {
            if (!clear(outColour)) return kResultBadParameter;
            std::size_t index = 0;
            if (!indexOf(swatch, document().swatches().size(), &index)) return kResultBadHandle;
            *outColour = toKv(document().swatches()[index].colour);
            return kResultOk;
        });
    },
    .getSwatchName = [](KvSwatchHandle swatch, char* outName, int32_t capacity) {
        return nameOf(swatch, document().swatches(), outName, capacity);
    },
};

// ------------------------------------------------------------------------------ matching art

const KvMatchingSuite kMatchingSuite = {
    .getMatchingArt = [](const KvMatchingSpec* specs, int32_t specCount, KvArtHandle*** outMatches, int32_t* outCount) {
        return guarded([&] {
            // Both outputs are cleared first, so every failure, and a search with no matches,
            // leaves a null array and a zero count.
            if (!clear(outMatches) || !clear(outCount)) return kResultBadParameter;
            if (specs == nullptr || specCount < 0) return kResultBadParameter;
            doc::Document& doc = document();
            std::vector<KvArtHandle> found;
            // Children of a selected container count as selected.
            auto selectedHere = [&](const doc::Art& art) {
                // The walk climbs through parents until it reaches a layer or loses the parent
                // chain. A selected group therefore selects its contents, but a layer's own flag
                // never counts.
                for (const doc::Art* at = &art; at != nullptr && at->kind != ArtKind::layer; at = doc.find(at->parent))
                    if (at->selected) return true;
                return false;
            };
            doc.forEach([&](const doc::Art& art) {
                // Layers themselves are never matched, whatever the specs ask for.
                if (art.kind == ArtKind::layer) return;
                int32_t bits = (selectedHere(art) ? kArtAttrSelected : 0) | (art.locked ? kArtAttrLocked : 0) |
                               (art.hidden ? kArtAttrHidden : 0);
                for (int32_t i = 0; i < specCount; ++i) {
                    // A spec matches when the art's kind is equal to the spec's kind and the
                    // masked bits are equal to the masked value. For example, mask 0 matches every
                    // art of that kind. Art that matches several specs is added only once.
                    if (specs[i].kind == static_cast<int16_t>(art.kind) && (bits & specs[i].mask) == (specs[i].value & specs[i].mask)) {
                        found.push_back(handleOf(art.id));
                        break;
                    }
                }
            });
            // No matches returns success without allocating any memory.
            if (found.empty()) return kResultOk;
            // The matches are copied into a host memory handle. The caller receives that handle
            // cast to a handle-of-handles, so dereferencing it once gives the array.
            KvMemHandle handle = Host::current().newHandle(static_cast<int32_t>(found.size() * sizeof(KvArtHandle)));
            std::memcpy(*handle, found.data(), found.size() * sizeof(KvArtHandle));
            *outMatches = reinterpret_cast<KvArtHandle**>(handle);
            *outCount = static_cast<int32_t>(found.size());
            return kResultOk;
        });
    },
};

// ------------------------------------------------------------------- document, view and undo

const KvDocumentSuite kDocumentSuite = {
    .getDocumentSize = [](KvRealPoint* outSize) {
        return guarded([&] {
            if (!clear(outSize)) return kResultBadParameter;
            *outSize = toKv(doc::Point{document().width(), document().height()});
            return kResultOk;
        });
    },
    .redrawDocument = []() {
        return guarded([&] {
            // A redraw is only noted with the host; the call itself always reports success.
            Host::current().noteRedraw();
            return kResultOk;
        });
    },
    .getDocumentColourModel = [](int16_t* outModel) {
        return guarded([&] {
            if (!clear(outModel)) return kResultBadParameter;
            *outModel = static_cast<int16_t>(document().colourModel());
            return kResultOk;
        });
    },
};

namespace {
// Only one view exists, and it is named by the fixed handle value 1. Any other handle resolves to
// null.
const KvViewHandle kViewZero = reinterpret_cast<KvViewHandle>(uintptr_t{1});
View* viewOf(KvViewHandle handle) { return handle == kViewZero ? &Host::current().view() : nullptr; }
}  // namespace

const KvViewSuite kViewSuite = {
    .getNthView = [](int32_t index, KvViewHandle* outView) {
        return guarded([&] {
            if (!clear(outView)) return kResultBadParameter;
            // Only index 0 names a view.
            if (index != 0) return kResultBadParameter;
            *outView = kViewZero;
            return kResultOk;
        });
    },
    .getViewCenter = [](KvViewHandle handle, KvRealPoint* outCenter) {
        return guarded([&] {
            if (!clear(outCenter)) return kResultBadParameter;
            View* view = viewOf(handle);
            if (view == nullptr) return kResultBadHandle;
            *outCenter = toKv(view->center);
            return kResultOk;
        });
    },
    .setViewCenter = [](KvViewHandle handle, const KvRealPoint* center) {
        return guarded([&] {
            View* view = viewOf(handle);
            if (view == nullptr) return kResultBadHandle;
            // The centre must be finite. The float coordinates widen to double when stored.
            if (center == nullptr || !finite(center->x) || !finite(center->y)) return kResultBadParameter;
            view->center = doc::Point{center->x, center->y};
            return kResultOk;
        });
    },
    .getViewBounds = [](KvViewHandle handle, KvRealRect* outBounds) {
        return guarded([&] {
            if (!clear(outBounds)) return kResultBadParameter;
            View* view = viewOf(handle);
            if (view == nullptr) return kResultBadHandle;
            // The view computes its bounds, which are then narrowed to float.
            doc::Rect r = view->bounds();
            *outBounds = toKv(r);
            return kResultOk;
        });
    },
    .getViewZoom = [](KvViewHandle handle, float* outZoom) {
        return guarded([&] {
            if (!clear(outZoom)) return kResultBadParameter;
            View* view = viewOf(handle);
            if (view == nullptr) return kResultBadHandle;
            *outZoom = view->zoom;
            return kResultOk;
        });
    },
    .setViewZoom = [](KvViewHandle handle, float zoom) {
        return guarded([&] {
            View* view = viewOf(handle);
            if (view == nullptr) return kResultBadHandle;
            if (!finite(zoom)) return kResultBadParameter;
            // The zoom is clamped into 0.01 to 64. For example, 100 becomes 64 and 0 becomes 0.01.
            view->zoom = std::clamp(zoom, 0.01f, 64.0f);
            return kResultOk;
        });
    },
    .viewPointToArtworkPoint = [](KvViewHandle handle, const KvIntPoint* in, KvRealPoint* out) {
        return guarded([&] {
            if (!clear(out)) return kResultBadParameter;
            View* view = viewOf(handle);
            if (view == nullptr) return kResultBadHandle;
            // The output is cleared first, so a missing input point still leaves a zero point.
            if (in == nullptr) return kResultBadParameter;
            doc::Point p = view->toArtwork(*in);
            *out = toKv(p);
            return kResultOk;
        });
    },
    .artworkPointToViewPoint = [](KvViewHandle handle, const KvRealPoint* in, KvIntPoint* out) {
        return guarded([&] {
            if (!clear(out)) return kResultBadParameter;
            View* view = viewOf(handle);
            if (view == nullptr) return kResultBadHandle;
            // The point must be finite. The view converts it to a pixel position.
            if (in == nullptr || !finite(in->x) || !finite(in->y)) return kResultBadParameter;
            *out = view->toPixel(doc::Point{in->x, in->y});
            return kResultOk;
        });
    },
};

const KvUndoSuite kUndoSuite = {
    .undoChanges = []() {
        return guarded([&] {
            // The document's undo runs unconditionally, and the call always reports success unless
            // an exception escapes into guarded.
            document().undo();
            return kResultOk;
        });
    },
};

}  // namespace kelvo::host
