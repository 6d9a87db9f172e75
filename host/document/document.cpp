// The art tree: objects by id, placement, creation, disposal, moves and the plain setters.
#include "document/document_impl.h"

#include <new>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvo::doc {

void fillDefaults(std::vector<Swatch>& swatches, std::vector<GraphicStyle>& styles, const PathStyle& current);

// Rounds by a round trip through float. For example, 0.1 comes back as 0.10000000149011612, the
// nearest float widened again.
double floatPrecision(double value) { return static_cast<float>(value); }

// Finite and within float range, so the plug-ins never read an infinity.
bool finite(const Matrix& m) {
    // The matrix is refused if any of its six coefficients is a NaN or an infinity, translations
    // included.
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) &&
           std::isfinite(m.tx) && std::isfinite(m.ty);
}

// A colour passes only if its kind lies in kGray … kNone, every one of its four channels is
// finite, and, for a pattern or gradient, its reference indexes an existing paint server. With 3
// servers, references 0 … 2 pass and 3 fails. Channels outside 0 … 1 still pass: callers clamp
// them afterwards.
bool validColour(const Colour& c, std::size_t paintServers) {
    if (c.kind < kGray || c.kind > kNone) return false;
    for (float v : c.channel)
        if (!finite(v)) return false;
    if ((c.kind == kPattern || c.kind == kGradient) &&
        (c.reference < 0 || static_cast<std::size_t>(c.reference) >= paintServers))
        return false;
    return true;
}

void clampChannels(Colour& c) {
    // Each channel is limited to 0 … 1 (1.2 becomes 1, -0.5 becomes 0). Callers run validColour
    // first, so only finite channels reach this.
    for (float& v : c.channel) v = std::clamp(v, 0.0f, 1.0f);
}

Colour clampedColour(Colour c) {
    // Works on its by-value copy, so the caller's colour is left as it was.
    clampChannels(c);
    return c;
}

namespace {

bool validStyle(const PathStyle& s, std::size_t paintServers) {
    // Both colours must be valid. Width and miter limit must be finite and not negative, and cap
    // and join must lie in 0 … 2.
    return validColour(s.fill, paintServers) && validColour(s.stroke, paintServers) &&
           finite(s.strokeWidth) && s.strokeWidth >= 0 && finite(s.miterLimit) && s.miterLimit >= 0 &&
           s.lineCap >= 0 && s.lineCap <= 2 && s.lineJoin >= 0 && s.lineJoin <= 2;
}

PathStyle clampedStyle(PathStyle s) {
    // Only the colour channels are clamped; width, miter limit, caps and joins pass through as
    // validated.
    s.fill = clampedColour(s.fill);
    s.stroke = clampedColour(s.stroke);
    return s;
}

// The kinds that insideOnTop and insideOnBottom accept as a receiving parent. Envelopes, symbol
// instances and opaque objects take no children through placement.
bool isContainer(ArtKind k) { return k == ArtKind::group || k == ArtKind::compound || k == ArtKind::layer; }

}  // namespace

// ---------------------------------------------------------------- Impl helpers

const ArtExtras Art::kNoExtras;

Art* ArtPool::make() {
    // A slot from the free list is reused first, newest freed first. Only when that list is empty
    // is fresh space taken from the last slab.
    Slot* slot = free_;
    if (slot != nullptr) {
        free_ = slot->next;
    } else {
        // A new slab is added only when the last one is used up. Earlier slabs are never
        // reallocated, so every Art pointer held in `arts` stays valid while more objects are
        // made.
        if (used_ == kSlab) {
            slabs_.emplace_back(new Slot[kSlab]);
            used_ = 0;
        }
        slot = &slabs_.back()[used_++];
    }
    // The Art is constructed in place in the slot's storage; free() runs its destructor before the
    // slot is reused.
    return new (slot->bytes) Art();
}

void ArtPool::free(Art* art) {
    // The object is destroyed first; its slot's memory then serves as the free-list link, which
    // make() pops.
    art->~Art();
    Slot* slot = reinterpret_cast<Slot*>(art);
    slot->next = free_;
    free_ = slot;
}

Document::Impl::~Impl() {
    // Releases every object still allocated, including disposed subtrees the journal kept. Entries
    // already freed, and the null entry for id 0, are skipped.
    for (Art* art : arts)
        if (art != nullptr) pool.free(art);
}

Art& Document::Impl::make(ArtKind kind) {
    // On the first call, index 0 is filled with a null entry that is marked dead, so ids start at
    // 1 and arts[id] indexes directly by id.
    if (arts.empty()) {
        arts.emplace_back();  // id 0 is "none"
        live.push_back(0);
    }
    // Room first, so that a made object cannot be lost to a failing push.
    if (arts.size() == arts.capacity()) arts.reserve(2 * arts.size());
    // Both vectors are grown before the pool hands out a slot. For example, with size and capacity
    // both at 4, capacity becomes 8, so the two push_backs below cannot throw after the object
    // exists.
    if (live.size() == live.capacity()) live.reserve(2 * live.size());
    Art* art = pool.make();
    // The id is the index the pointer is about to take in `arts`, so ids rise by one per object
    // and are never reused.
    art->id = arts.size();
    art->kind = kind;
    // Every new object starts in the current style. Only objectCount grows here; segments are
    // counted by whoever fills them.
    art->style = currentStyle;
    arts.push_back(art);
    live.push_back(1);
    ++objectCount;
    return *arts.back();
}

void Document::Impl::swapSegments(Art& art, std::vector<Segment>& segments) {
    // Keeps segmentCount in step with the swap. For example, a total of 100 with 10 on this path
    // and 4 coming in gives 94.
    segmentCount = segmentCount - art.segments.size() + segments.size();
    // The caller's vector receives the previous segments, ready for a journal entry.
    std::vector<Segment> old = art.segments.toVector();
    art.segments.assign(segments);
    segments = std::move(old);
}

std::vector<Segment>& Document::Impl::editSegments(Art& art) {
    // The id is recorded only when the list is not already open, so each edited path appears once
    // in editedPaths until compactEdited runs.
    if (!art.segments.editing()) editedPaths.push_back(art.id);
    return art.segments.edit();
}

void Document::Impl::compactEdited() {
    // Ids whose objects were freed since they were opened are skipped.
    for (ArtId id : editedPaths)
        if (arts[id]) arts[id]->segments.compact();
    // Clearing the list lets the next edit of any path register again.
    editedPaths.clear();
}

void Document::Impl::countTree(ArtId id, std::size_t* objects, std::size_t* segments) const {
    // Adds to the counts the caller passes in, so the caller must zero them first. The recursion
    // is bounded by kMaxDepth.
    const Art& a = *arts[id];
    ++*objects;
    *segments += a.segments.size();
    for (ArtId child : a.children) countTree(child, objects, segments);
}

LayerId Document::Impl::layerOf(ArtId id) const {
    const Art* a = get(id);
    while (a && a->parent != 0) a = get(a->parent);
    // Only a layer root counts. The root of a symbol definition also has parent 0 but is not a
    // layer, so its content yields 0, and so does a dead id.
    return a && a->kind == ArtKind::layer ? a->id : 0;
}

bool Document::Impl::isAncestor(ArtId ancestor, ArtId id) const {
    // The walk starts at `id` itself, so an object counts as its own ancestor. This is what keeps
    // art from being placed relative to itself.
    for (const Art* a = get(id); a; a = a->parent ? get(a->parent) : nullptr)
        if (a->id == ancestor) return true;
    return false;
}

IdList& Document::Impl::siblings(ArtId parent) {
    // Parent 0 stands for the document's layer list.
    return parent == 0 ? layers : arts[parent]->children;
}

// Searching from both ends at once: art is mostly made, undone and removed near the top or the
// bottom of its list, so those stay cheap in long lists.
std::size_t indexOf(const IdList& list, ArtId id) {
    // Checks the back and then the front on each pass. Tracing [5, 7, 9] for 7: 9 fails, 5 fails,
    // then list[1] = 7 gives 1. An absent id gives the list's size.
    for (std::size_t low = 0, high = list.size(); low < high;) {
        if (list[--high] == id) return high;
        if (list[low] == id) return low;
        ++low;
    }
    return list.size();
}

std::size_t Document::Impl::indexIn(ArtId parent, ArtId id) { return indexOf(siblings(parent), id); }

std::size_t Document::Impl::detach(ArtId id) {
    // Assumes the object is listed under its parent. The index it had is returned so a journal
    // entry can put it back in the same place.
    Art& a = *arts[id];
    auto& list = siblings(a.parent);
    std::size_t index = indexIn(a.parent, id);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    a.parent = 0;
    return index;
}

void Document::Impl::attach(ArtId id, ArtId parent, std::size_t index) {
    auto& list = siblings(parent);
    // The index is clamped to the list's size, so any index past the end appends.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), id);
    arts[id]->parent = parent;
}

void Document::Impl::setLive(ArtId id, bool alive) {
    // Marks the whole subtree, so a disposed container's descendants are dead along with it.
    live[id] = alive ? 1 : 0;
    for (ArtId child : arts[id]->children) setLive(child, alive);
}

void Document::Impl::freeTree(ArtId id) {
    // An entry already freed returns at once, so freeing an id twice does nothing.
    if (!arts[id]) return;
    // Children are freed first, while this object, and with it the child list being walked, is
    // still allocated.
    for (ArtId child : arts[id]->children) freeTree(child);
    --objectCount;
    // Both counters fall by what the object held, undoing what make() and the segment setters
    // added.
    segmentCount -= arts[id]->segments.size();
    pool.free(arts[id]);
    arts[id] = nullptr;
    // The id stays dead and its entry null for good; ids are not reused.
    live[id] = 0;
}

ArtId Document::Impl::copyTree(ArtId id, ArtId parent) {
    // make() already counts the object and gives it a fresh id, which the assignment below would
    // overwrite, so the id is saved first.
    Art& copy = make(arts[id]->kind);
    ArtId copyId = copy.id;
    {
        const Art& source = *arts[id];
        // Copies everything, including segments, paint, flags and the extras, which Extras copies
        // deeply. The id, the parent and the children are then set right, and the child list is
        // rebuilt with fresh copies.
        copy = source;
        copy.id = copyId;
        copy.parent = parent;
        copy.children.clear();
        // make() counts objects only, so the copied segments are added here.
        segmentCount += copy.segments.size();
    }
    // Copy children by index: make() may grow `arts`, but Art objects themselves never move.
    const std::vector<ArtId>& children = arts[id]->children;
    for (std::size_t i = 0; i < children.size(); ++i) {
        ArtId child = copyTree(children[i], copyId);
        // `arts` is indexed again on each pass, since the recursive make() may have reallocated
        // the vector in between.
        arts[copyId]->children.push_back(child);
    }
    return copyId;
}

std::size_t Document::Impl::depth(ArtId id) const {
    // Counts ancestors: 0 for a layer, 1 for a layer's child.
    std::size_t n = 0;
    for (const Art* a = get(id); a && a->parent; a = get(a->parent)) ++n;
    return n;
}

std::size_t Document::Impl::subtreeHeight(ArtId id) const {
    // 0 for an object without children, 1 for a group of paths, and so on. Together with depth(),
    // this checks that a whole subtree fits under kMaxDepth.
    std::size_t h = 0;
    for (ArtId child : arts[id]->children) h = std::max(h, subtreeHeight(child) + 1);
    return h;
}

Status Document::Impl::resolvePlacement(Placement placement, ArtId reference, ArtKind kind, ArtId moving,
                                        std::size_t height, ArtId* outParent, std::size_t* outIndex) const {
    // The out-parameters are written only when the result is ok.
    ArtId parent = 0;
    std::size_t index = 0;
    switch (placement) {
    case Placement::aboveAll:
    case Placement::belowAll: {
        // The reference is ignored: the art goes to the top or the bottom of the current layer.
        parent = current;
        index = placement == Placement::aboveAll ? get(parent)->children.size() : 0;
        break;
    }
    case Placement::above:
    case Placement::below: {
        const Art* ref = get(reference);
        if (!ref) return Status::badHandle;
        // A layer can't be the neighbour of art, and art inside a symbol definition (layerOf 0)
        // can't be a reference.
        if (ref->kind == ArtKind::layer || layerOf(reference) == 0) return Status::badParameter;
        // `moving` is 0 for new or duplicated art. For a move, the target must not lie inside the
        // moving subtree, or the tree would become a cycle.
        if (moving && isAncestor(moving, reference)) return Status::badParameter;
        // Art inside an envelope is placed beside the envelope: an envelope holds its source only.
        ArtId anchor = reference;
        while (get(get(anchor)->parent)->kind == ArtKind::envelope) anchor = get(anchor)->parent;
        // With a reference that is an envelope's source, the anchor has climbed to that envelope,
        // so the art goes beside the envelope in the envelope's parent.
        parent = get(anchor)->parent;
        index = indexOf(get(parent)->children, anchor);
        // Above means the next index, since lists run bottom first.
        if (placement == Placement::above) ++index;
        break;
    }
    case Placement::insideOnTop:
    case Placement::insideOnBottom: {
        // With a null reference, the art goes into the current layer.
        const Art* ref = reference ? get(reference) : get(current);
        if (!ref) return Status::badHandle;
        if (!isContainer(ref->kind) || layerOf(ref->id) == 0) return Status::badParameter;
        if (moving && isAncestor(moving, ref->id)) return Status::badParameter;
        parent = ref->id;
        index = placement == Placement::insideOnTop ? ref->children.size() : 0;
        break;
    }
    default:
        return Status::badParameter;
    }
    const Art* p = get(parent);
    // These checks apply to whichever parent the cases produced.
    if (p->kind == ArtKind::envelope) return Status::badParameter;  // an envelope holds its source only
    if (p->kind == ArtKind::compound && kind != ArtKind::path) return Status::badParameter;
    const Art* layer = get(layerOf(parent));
    // Only the receiving layer's flags are checked here, not those of the groups in between.
    if (!layer || layer->locked || layer->hidden) return Status::locked;
    // For example, a parent at depth 999 takes a single path (1000) but refuses a group of paths
    // (height 1, 1001).
    if (depth(parent) + 1 + height > kMaxDepth) return Status::badParameter;
    // A move within the same list: the index counts the list without the moving object.
    if (moving && get(moving)->parent == parent) {
        // For example, with children [A, B, C] and A moving above C, the index is 3. A sits at 0,
        // below it, so the index becomes 2, and after detaching, [B, C] becomes [B, C, A].
        if (indexOf(get(parent)->children, moving) < index) --index;
    }
    *outParent = parent;
    *outIndex = index;
    return Status::ok;
}

void Document::Impl::disposeJournaled(ArtId id) {
    // Parent and index are read before detach() clears them, so the journal entry can reattach the
    // subtree where it was.
    ArtId parent = arts[id]->parent;
    std::size_t index = detach(id);
    setLive(id, false);
    // While journaling, the dead subtree stays allocated under its ids so undo can restore it.
    // Otherwise it is freed at once, with noteExistence called while it still exists.
    if (journaling()) {
        record(entry::Disposed{id, parent, index});
    } else {
        noteExistence(id);
        freeTree(id);
    }
}

// ---------------------------------------------------------------- Document

namespace {
Budget& defaultBudgetStorage() {
    // One function-local static serves every document in the process. It is built on first use.
    static Budget budget;
    return budget;
}
}  // namespace

void Document::setDefaultBudget(const Budget& budget) { defaultBudgetStorage() = budget; }
Budget Document::defaultBudget() { return defaultBudgetStorage(); }
void Document::setBudget(const Budget& budget) { impl_->budget = budget; }
const Budget& Document::budget() const { return impl_->budget; }
std::size_t Document::objectCount() const { return impl_->objectCount; }
std::size_t Document::segmentCount() const { return impl_->segmentCount; }
bool Document::budgetExceeded() const { return impl_->budgetExceeded; }

Status Document::reserve(std::size_t objects, std::size_t segments) {
    Impl& d = *impl_;
    // Each test is a subtraction, so no sum can overflow. With a budget of 4,000,000 and a count
    // of 3,999,999, asking for 2 compares 3,999,999 with 3,999,998 and fails.
    if (objects > d.budget.objects || d.objectCount > d.budget.objects - objects || segments > d.budget.segments ||
        d.segmentCount > d.budget.segments - segments) {
        // The flag is sticky; nothing in this file clears it.
        d.budgetExceeded = true;
        return Status::overBudget;
    }
    return Status::ok;
}

Document::Document() : impl_(std::make_unique<Impl>()) {
    Impl& d = *impl_;
    d.budget = defaultBudget();
    // fillDefaults takes the current style as it stands when the document is new.
    fillDefaults(d.swatches, d.graphicStyles, d.currentStyle);
    // The first layer is made directly, with no placement, budget check or journal entry.
    Art& layer = d.make(ArtKind::layer);
    layer.name = "Layer 1";
    d.layers.push_back(layer.id);
    d.current = layer.id;
    // Counting starts at 1, so the first insertLayer titles its layer "Layer 2".
    d.layerCounter = 1;
}

Document::~Document() = default;

double Document::width() const { return impl_->width; }
double Document::height() const { return impl_->height; }
int Document::colourModel() const { return impl_->colourModel; }
const Art* Document::find(ArtId id) const { return impl_->get(id); }
LayerId Document::layerOf(ArtId id) const { return impl_->layerOf(id); }
const IdList& Document::layers() const { return impl_->layers; }
LayerId Document::currentLayer() const { return impl_->current; }
const std::vector<Swatch>& Document::swatches() const { return impl_->swatches; }
const std::vector<GraphicStyle>& Document::graphicStyles() const { return impl_->graphicStyles; }
const std::vector<Symbol>& Document::symbols() const { return impl_->symbols; }
const std::vector<PaintServer>& Document::paintServers() const { return impl_->paintServers; }
const std::vector<KeptMarkup>& Document::keptMarkup() const { return impl_->keptMarkup; }
const std::vector<KeptAttribute>& Document::rootAttributes() const { return impl_->rootAttributes; }
void Document::addKeptMarkup(KeptMarkup kept) { impl_->keptMarkup.push_back(std::move(kept)); }
void Document::setRootAttributes(std::vector<KeptAttribute> attributes) { impl_->rootAttributes = std::move(attributes); }
const PathStyle& Document::currentStyle() const { return impl_->currentStyle; }

const PathStyle* Document::pathStyle(ArtId id) const {
    const Art* a = impl_->get(id);
    if (!a) return nullptr;
    if (a->kind == ArtKind::path) return &a->style;
    // Depth first, bottom child first, so the first path in stacking order wins.
    for (ArtId child : a->children)
        if (const PathStyle* s = pathStyle(child)) return s;
    return nullptr;
}

namespace {
void visitTree(const Document::Impl& d, ArtId id, const std::function<void(const Art&)>& visit) {
    // Pre-order: each container is visited before its children.
    const Art& a = *d.arts[id];
    visit(a);
    for (ArtId child : a.children) visitTree(d, child, visit);
}
}  // namespace

void Document::forEach(const std::function<void(const Art&)>& visit) const {
    // Only layers are walked, so detached symbol definitions are not visited.
    for (LayerId layer : impl_->layers) visitTree(*impl_, layer, visit);
}

Status Document::setPage(double width, double height) {
    // The size is checked before the old one is recorded, so a refused size leaves no entry.
    if (!finite(width) || !finite(height) || width <= 0 || height <= 0) return Status::badParameter;
    Impl& d = *impl_;
    d.record(entry::Page{d.width, d.height});
    d.width = width;
    d.height = height;
    return Status::ok;
}

Status Document::setColourModel(int model) {
    // The model is one of 0, 1 or 2.
    if (model < 0 || model > 2) return Status::badParameter;
    impl_->record(entry::ColourModel{impl_->colourModel});
    impl_->colourModel = model;
    return Status::ok;
}

Status Document::setSwatches(std::vector<Swatch> swatches) {
    // Swatches are validated and clamped in the local copy. The first invalid one returns before
    // anything is assigned, so the document keeps its old swatches.
    for (Swatch& s : swatches) {
        if (!validColour(s.colour, impl_->paintServers.size())) return Status::badParameter;
        s.colour = clampedColour(s.colour);
    }
    impl_->swatches = std::move(swatches);
    return Status::ok;
}

Status Document::addSwatch(Swatch swatch) {
    if (!validColour(swatch.colour, impl_->paintServers.size())) return Status::badParameter;
    swatch.colour = clampedColour(swatch.colour);
    impl_->swatches.push_back(std::move(swatch));
    return Status::ok;
}

Status Document::setCurrentStyle(const PathStyle& style) {
    if (!validStyle(style, impl_->paintServers.size())) return Status::badParameter;
    // The previous style is recorded boxed, before it is replaced.
    impl_->record(entry::CurrentStyle{std::make_unique<PathStyle>(impl_->currentStyle)});
    impl_->currentStyle = clampedStyle(style);
    // Graphic style 0 follows the current style only when it is named "Default".
    if (!impl_->graphicStyles.empty() && impl_->graphicStyles[0].name == "Default")
        impl_->graphicStyles[0].style = impl_->currentStyle;
    return Status::ok;
}

int Document::addPaintServer(PaintServer server) {
    // The fallback is a flat colour: it may not point at another paint server.
    if (server.fallback.kind == kPattern || server.fallback.kind == kGradient ||
        !validColour(server.fallback, 0))
        return -1;
    // Passing 0 servers above refuses any reference too; only the channels are clamped here.
    server.fallback = clampedColour(server.fallback);
    impl_->paintServers.push_back(std::move(server));
    // The index of the new server, for Colour::reference.
    return static_cast<int>(impl_->paintServers.size() - 1);
}

// ---------------------------------------------------------------- Structure

Status Document::newArt(ArtKind kind, Placement placement, ArtId reference, ArtId* outId) {
    // Cleared first, so any failure below leaves 0 in the out-parameter.
    if (outId) *outId = 0;
    if (kind != ArtKind::path && kind != ArtKind::group && kind != ArtKind::compound) return Status::badParameter;
    Impl& d = *impl_;
    ArtId parent;
    std::size_t index;
    if (Status s = d.resolvePlacement(placement, reference, kind, 0, 0, &parent, &index); s != Status::ok) return s;
    // Placement and budget are both checked before make(), so a refusal allocates nothing.
    if (Status s = reserve(1, 0); s != Status::ok) return s;
    ArtId id = d.make(kind).id;
    // The order matters: attach first, then record, so the journal only ever holds a Created entry
    // for art that is in the tree.
    d.attach(id, parent, index);
    d.record(entry::Created{id});
    if (outId) *outId = id;
    return Status::ok;
}

Status Document::newOpaque(std::shared_ptr<const Opaque> opaque, Placement placement, ArtId reference, ArtId* outId) {
    if (outId) *outId = 0;
    // The markup must be non-empty and the user space finite; the bounds are checked only when
    // they are present.
    if (!opaque || opaque->markup.empty() || !finite(opaque->userSpace)) return Status::badParameter;
    const Rect& b = opaque->bounds;
    if (opaque->hasBounds && !(finite(b.left) && finite(b.top) && finite(b.right) && finite(b.bottom)))
        return Status::badParameter;
    Impl& d = *impl_;
    ArtId parent;
    std::size_t index;
    if (Status s = d.resolvePlacement(placement, reference, ArtKind::opaque, 0, 0, &parent, &index); s != Status::ok) return s;
    if (Status s = reserve(1, 0); s != Status::ok) return s;
    Art& art = d.make(ArtKind::opaque);
    // The mutable extras() creates the extras block on first use.
    art.extras().opaque = std::move(opaque);
    d.attach(art.id, parent, index);
    d.record(entry::Created{art.id});
    if (outId) *outId = art.id;
    return Status::ok;
}

Status Document::dispose(ArtId id) {
    Impl& d = *impl_;
    Art* a = d.get(id);
    if (!a) return Status::badHandle;
    if (a->kind == ArtKind::layer) {
        // The last remaining layer is kept.
        if (d.layers.size() < 2) return Status::badParameter;  // a document keeps one layer
        if (d.current == id) {
            std::size_t at = d.indexIn(0, id);
            // At index 0 there is no layer below, so the layer above takes over; with two or more
            // layers, at + 1 exists.
            LayerId next = at > 0 ? d.layers[at - 1] : d.layers[at + 1];
            // The handover is recorded before disposal, so undo restores both the layer and the
            // current layer.
            d.record(entry::CurrentLayer{d.current});
            d.current = next;
        }
    } else if (d.layerOf(id) == 0) {
        return Status::badParameter;  // symbol definitions go with their symbol
    }
    d.disposeJournaled(id);
    return Status::ok;
}

Status Document::duplicate(ArtId id, Placement placement, ArtId reference, ArtId* outId) {
    if (outId) *outId = 0;
    Impl& d = *impl_;
    const Art* a = d.get(id);
    if (!a) return Status::badHandle;
    if (a->kind == ArtKind::layer) return Status::badParameter;
    ArtId parent;
    std::size_t index;
    // The subtree's height takes part in the depth check. `moving` is 0, so the copy may even be
    // placed inside the original.
    if (Status s = d.resolvePlacement(placement, reference, a->kind, 0, d.subtreeHeight(id), &parent, &index); s != Status::ok) return s;
    std::size_t objects = 0, segments = 0;
    d.countTree(id, &objects, &segments);
    // The whole subtree is counted up front, so a copy too large for the budget is refused before
    // any object is made.
    if (Status s = reserve(objects, segments); s != Status::ok) return s;
    ArtId copy = d.copyTree(id, parent);
    d.arts[copy]->parent = 0;
    d.attach(copy, parent, index);
    d.record(entry::Created{copy});
    if (outId) *outId = copy;
    return Status::ok;
}

Status Document::move(ArtId id, Placement placement, ArtId reference) {
    Impl& d = *impl_;
    const Art* a = d.get(id);
    if (!a) return Status::badHandle;
    if (a->kind == ArtKind::layer || d.layerOf(id) == 0) return Status::badParameter;
    const Art* from = d.get(d.layerOf(id));
    // The source layer must be editable too; resolvePlacement checks only the receiving layer.
    if (from->locked || from->hidden) return Status::locked;
    ArtId parent;
    std::size_t index;
    if (Status s = d.resolvePlacement(placement, reference, a->kind, id, d.subtreeHeight(id), &parent, &index); s != Status::ok) return s;
    ArtId oldParent = a->parent;
    // The old place is read before detaching, for the Moved entry that undo uses.
    std::size_t oldIndex = d.indexIn(oldParent, id);
    d.detach(id);
    d.attach(id, parent, index);
    d.record(entry::Moved{id, oldParent, oldIndex});
    return Status::ok;
}

// ---------------------------------------------------------------- Paths

Status Document::setSegments(ArtId path, std::size_t index, const std::vector<Segment>& segments) {
    Impl& d = *impl_;
    // Only paths take segments; any other kind is a bad handle.
    Art* a = d.get(path);
    if (!a || a->kind != ArtKind::path) return Status::badHandle;
    std::size_t count = a->segments.size();
    // Writes start anywhere from 0 to the current count, so they may overwrite, append, or both.
    if (index > count) return Status::badParameter;
    for (const Segment& s : segments)
        if (!finite(s)) return Status::badParameter;
    // Written so that index plus size cannot overflow.
    if (segments.size() > kMaxSegments || index > kMaxSegments - segments.size()) return Status::tooManyPoints;
    std::size_t end = index + segments.size();
    // For example, a count of 5, index 3 and 4 new segments give end 7 and 2 added.
    std::size_t added = end > count ? end - count : 0;
    if (Status s = reserve(0, added); s != Status::ok) return s;
    // Opens the path's list as a plain vector and registers it for compactEdited.
    std::vector<Segment>& held = d.editSegments(*a);
    d.note(path, kGeometry);
    if (d.journaling()) {
        // Writes wholly beyond what the previous splice of this path found need no entry: its
        // undo cuts the path back to that length anyway. Appending point by point stays cheap.
        auto* last = d.journal.empty() ? nullptr : std::get_if<entry::Spliced>(&d.journal.back());
        // Skipped when the newest entry splices the same path and this write starts at or past
        // that entry's old count.
        if (!(last && last->id == path && index >= last->oldCount)) {
            // Cost: the segments overwritten (from index up to the old end) plus the entry's fixed
            // cost. For a count of 5, index 3 and 4 new segments, that is 2 plus the cost.
            const std::size_t kept = std::min(end, count) - index + Impl::kEntryCost;
            if (!d.journalRoom(kept)) return Status::overBudget;
            std::vector<Segment> replaced(held.begin() + static_cast<std::ptrdiff_t>(index),
                                          held.begin() + static_cast<std::ptrdiff_t>(std::min(end, count)));
            d.record(entry::Spliced{path, static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(count),
                                    std::move(replaced)});
            d.journalSegments += kept;
        }
    }
    // The vector grows before copying, so the copy never writes past its end.
    if (end > count) held.resize(end);
    d.segmentCount += added;
    std::copy(segments.begin(), segments.end(), held.begin() + static_cast<std::ptrdiff_t>(index));
    return Status::ok;
}

Status Document::setAllSegments(ArtId path, const std::vector<Segment>& segments) {
    // Builds a compact list from the vector and goes through the overload below.
    return setAllSegments(path, SegmentList(segments));
}

Status Document::setAllSegments(ArtId path, SegmentList segments) {
    Impl& d = *impl_;
    Art* a = d.get(path);
    if (!a || a->kind != ArtKind::path) return Status::badHandle;
    for (const Segment& s : segments)
        if (!finite(s)) return Status::badParameter;
    if (segments.size() > kMaxSegments) return Status::tooManyPoints;
    std::size_t oldCount = a->segments.size();
    // Only growth needs budget room; a shorter path always fits.
    if (Status s = reserve(0, segments.size() > oldCount ? segments.size() - oldCount : 0); s != Status::ok) return s;
    // Counted only while a command is open, matching what the entry below keeps.
    const std::size_t kept = d.commandOpen ? oldCount + Impl::kEntryCost : 0;
    if (!d.journalRoom(kept)) return Status::overBudget;
    d.segmentCount = d.segmentCount - oldCount + segments.size();
    // After the swap, `segments` holds the old list, which goes into the journal entry.
    std::swap(a->segments, segments);
    d.note(path, kGeometry);
    // Offset 0 with the old count lets undo restore the entire old path.
    if (d.journaling()) d.record(entry::Spliced{path, 0, static_cast<std::uint32_t>(oldCount), segments.toVector()});
    d.journalSegments += kept;
    return Status::ok;
}

namespace {
Status setFlag(Document::Impl& d, ArtId id, entry::Flag flag, bool value, bool pathOnly) {
    Art* a = d.get(id);
    // pathOnly refuses every other kind as a bad handle, for the flags only paths carry.
    if (!a || (pathOnly && a->kind != ArtKind::path)) return Status::badHandle;
    bool* field = nullptr;
    switch (flag) {
    case entry::Flag::closed: field = &a->closed; break;
    case entry::Flag::guide: field = &a->guide; break;
    case entry::Flag::selected: field = &a->selected; break;
    case entry::Flag::locked: field = &a->locked; break;
    case entry::Flag::hidden: field = &a->hidden; break;
    }
    // Setting a flag to the value it already has leaves no journal entry.
    if (*field == value) return Status::ok;
    // The old value is recorded before the write.
    d.record(entry::FlagSet{id, flag, *field});
    *field = value;
    return Status::ok;
}
}  // namespace

Status Document::setClosed(ArtId path, bool closed) { return setFlag(*impl_, path, entry::Flag::closed, closed, true); }
Status Document::setGuide(ArtId path, bool guide) { return setFlag(*impl_, path, entry::Flag::guide, guide, true); }
Status Document::setSelected(ArtId art, bool selected) {
    return setFlag(*impl_, art, entry::Flag::selected, selected, false);
}
Status Document::setSelectedUnrecorded(ArtId art, bool selected) {
    Art* a = impl_->get(art);
    if (!a) return Status::badHandle;
    // The change is marked only when the flag actually flips; nothing is recorded.
    if (a->selected != selected) impl_->note(art, kSelection);
    a->selected = selected;
    return Status::ok;
}
Status Document::setLocked(ArtId art, bool locked) { return setFlag(*impl_, art, entry::Flag::locked, locked, false); }
Status Document::setHidden(ArtId art, bool hidden) { return setFlag(*impl_, art, entry::Flag::hidden, hidden, false); }

Status Document::setLayerLocked(LayerId layer, bool locked) {
    const Art* a = impl_->get(layer);
    // Only layers pass; other art goes through setLocked and setHidden.
    if (!a || a->kind != ArtKind::layer) return Status::badHandle;
    return setLocked(layer, locked);
}

Status Document::setLayerHidden(LayerId layer, bool hidden) {
    const Art* a = impl_->get(layer);
    if (!a || a->kind != ArtKind::layer) return Status::badHandle;
    return setHidden(layer, hidden);
}

// ---------------------------------------------------------------- Paint

namespace {
// Every path at or below `id`; symbol instances have none (their paint is the definition's).
void pathsBelow(const Document::Impl& d, ArtId id, std::vector<ArtId>& out) {
    // The starting object counts too when it is a path.
    const Art& a = *d.arts[id];
    if (a.kind == ArtKind::path) out.push_back(id);
    for (ArtId child : a.children) pathsBelow(d, child, out);
}
}  // namespace

Status Document::setStyle(ArtId art, const PathStyle& style) {
    Impl& d = *impl_;
    const Art* a = d.get(art);
    // Symbol instances take no style; their paint is the definition's.
    if (!a || a->kind == ArtKind::symbolInstance) return Status::badHandle;
    if (!validStyle(style, d.paintServers.size())) return Status::badParameter;
    PathStyle clamped = style;
    clampChannels(clamped.fill);
    clampChannels(clamped.stroke);
    // A path is restyled alone. Containers first collect every path below them, then restyle each
    // one.
    if (a->kind == ArtKind::path) {
        d.restyle(*d.arts[art], clamped);
        return Status::ok;
    }
    std::vector<ArtId> paths;
    pathsBelow(d, art, paths);
    for (ArtId id : paths) d.restyle(*d.arts[id], clamped);
    return Status::ok;
}

Status Document::applyGraphicStyle(ArtId art, int index) {
    Impl& d = *impl_;
    Art* a = d.get(art);
    if (!a) return Status::badHandle;
    if (index < 0 || static_cast<std::size_t>(index) >= d.graphicStyles.size()) return Status::badParameter;
    const GraphicStyle& g = d.graphicStyles[static_cast<std::size_t>(index)];
    std::vector<ArtId> paths;
    pathsBelow(d, art, paths);
    for (ArtId id : paths) {
        Art& p = *d.arts[id];
        // Each path keeps its own miter limit, caps, joins and fill rule. Only the paint flags,
        // the two colours and the stroke width come from the graphic style.
        PathStyle s = p.style;
        s.fillPaint = g.style.fillPaint;
        s.strokePaint = g.style.strokePaint;
        s.fill = g.style.fill;
        s.stroke = g.style.stroke;
        s.strokeWidth = g.style.strokeWidth;
        d.restyle(p, s);
    }
    // Opacity goes on the object itself, and only when it differs, so an unchanged value records
    // nothing.
    if (a->opacity != g.opacity) {
        d.record(entry::Opacity{art, a->opacity});
        a->opacity = g.opacity;
    }
    return Status::ok;
}

Status Document::setOpacity(ArtId art, float opacity) {
    Impl& d = *impl_;
    Art* a = d.get(art);
    if (!a) return Status::badHandle;
    // Opacity lies in 0 … 1 inclusive; NaN fails the finiteness check.
    if (!finite(opacity) || opacity < 0 || opacity > 1) return Status::badParameter;
    d.record(entry::Opacity{art, a->opacity});
    a->opacity = opacity;
    return Status::ok;
}

Status Document::setBlendMode(ArtId art, int mode) {
    Impl& d = *impl_;
    Art* a = d.get(art);
    if (!a) return Status::badHandle;
    // Modes run from 0 to 15, the range the header gives for blendMode.
    if (mode < 0 || mode > 15) return Status::badParameter;
    d.record(entry::Blend{art, a->blendMode});
    a->blendMode = static_cast<std::uint8_t>(mode);
    return Status::ok;
}

Status Document::setName(ArtId art, const std::string& name) {
    Impl& d = *impl_;
    Art* a = d.get(art);
    if (!a) return Status::badHandle;
    d.record(entry::Name{art, a->name});
    a->name = name;
    return Status::ok;
}

Status Document::setTag(ArtId art, const std::string& name, const std::optional<std::string>& value) {
    Impl& d = *impl_;
    Art* a = d.get(art);
    if (!a) return Status::badHandle;
    // Read through the const view so that an object without extras gets none created just to be
    // read.
    const auto& tags = std::as_const(*a).extras().tags;
    auto it = tags.find(name);
    std::optional<std::string> old;
    if (it != tags.end()) old = it->second;
    // A value equal to the current one, or a removal of a tag that is absent, changes nothing and
    // records nothing.
    if (old == value) return Status::ok;
    d.note(art, kOther);
    // The old value is recorded, nullopt when the tag was absent, so undo can remove the tag
    // again.
    if (d.journaling()) d.record(entry::Tag{art, std::make_unique<entry::TagChange>(entry::TagChange{name, std::move(old)})});
    if (value)
        a->extras().tags[name] = *value;
    else
        a->extras().tags.erase(name);
    return Status::ok;
}

Status Document::setAttributes(ArtId art, std::vector<KeptAttribute> attributes) {
    Impl& d = *impl_;
    Art* a = d.get(art);
    if (!a || (a->kind != ArtKind::path && a->kind != ArtKind::compound && a->kind != ArtKind::group &&
               a->kind != ArtKind::layer))
        return Status::badHandle;
    for (const KeptAttribute& kept : attributes)
        if (kept.name.empty()) return Status::badParameter;
    if (std::as_const(*a).extras().attributes == attributes) return Status::ok;
    // attributesChange works out the change bits from the old and the new lists, before the lists
    // are swapped.
    d.note(art, attributesChange(std::as_const(*a).extras().attributes, attributes));
    if (d.journaling())
        d.record(entry::Attributes{art, std::make_unique<std::vector<KeptAttribute>>(std::as_const(*a).extras().attributes)});
    a->extras().attributes = std::move(attributes);
    return Status::ok;
}

Status Document::setDash(ArtId path, const std::optional<Dash>& dash) {
    Impl& d = *impl_;
    Art* a = d.get(path);
    if (!a || a->kind != ArtKind::path) return Status::badHandle;
    if (dash) {
        double sum = 0;
        for (float length : dash->lengths) {
            if (!std::isfinite(length) || length < 0) return Status::badParameter;
            sum += length;
        }
        // An odd count, an empty list, a zero sum or a non-finite offset is refused. For example,
        // {3, 2} is accepted, while {3} and {0, 0} are not. The !(sum > 0) test also rejects a NaN
        // sum.
        if (dash->lengths.empty() || dash->lengths.size() % 2 || !(sum > 0) || !std::isfinite(dash->offset)) return Status::badParameter;
    }
    const auto& current = std::as_const(*a).extras().dash;
    // An equal dash, or no dash set while none was present, records nothing.
    if (current == dash) return Status::ok;
    d.note(path, kStyle);
    if (d.journaling()) d.record(entry::DashSet{path, std::make_unique<std::optional<Dash>>(current)});
    a->extras().dash = dash;
    return Status::ok;
}

// ---------------------------------------------------------------- Layers

Status Document::insertLayer(LayerId reference, Placement placement, LayerId* outLayer) {
    // A reference of 0 means the current layer.
    if (outLayer) *outLayer = 0;
    Impl& d = *impl_;
    LayerId ref = reference ? reference : d.current;
    const Art* r = d.get(ref);
    if (!r || r->kind != ArtKind::layer) return Status::badHandle;
    std::size_t index;
    switch (placement) {
    case Placement::aboveAll: index = d.layers.size(); break;
    case Placement::belowAll: index = 0; break;
    case Placement::above: index = d.indexIn(0, ref) + 1; break;
    case Placement::below: index = d.indexIn(0, ref); break;
    // The inside placements are refused.
    default: return Status::badParameter;  // layers hold no sublayers
    }
    if (Status s = reserve(1, 0); s != Status::ok) return s;
    Art& layer = d.make(ArtKind::layer);
    int oldCounter = d.layerCounter;
    // The counter rises for every layer made, so layers removed since still count. For example,
    // with the counter at 3, the new layer is titled "Layer 4".
    layer.name = "Layer " + std::to_string(++d.layerCounter);
    d.attach(layer.id, 0, index);
    // Two entries are recorded: the insertion, with the counter's old value, and the change of
    // current layer, so undo restores both.
    d.record(entry::LayerInserted{layer.id, oldCounter});
    d.record(entry::CurrentLayer{d.current});
    d.current = layer.id;
    if (outLayer) *outLayer = layer.id;
    return Status::ok;
}

Status Document::setCurrentLayer(LayerId layer) {
    Impl& d = *impl_;
    const Art* a = d.get(layer);
    if (!a || a->kind != ArtKind::layer) return Status::badHandle;
    // Choosing the layer that is already current records nothing.
    if (d.current == layer) return Status::ok;
    d.record(entry::CurrentLayer{d.current});
    d.current = layer;
    return Status::ok;
}

}  // namespace kelvo::doc
