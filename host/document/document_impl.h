// Internal state of Document, shared by the files of host/document. Not for other modules.
#pragma once

#include "document/document.h"

#include <cmath>
#include <deque>
#include <utility>
#include <limits>
#include <type_traits>
#include <variant>

namespace kelvo::doc {

// The parts of an object that geometry changes (transform, symbol conversion) replace as a whole.
struct ArtContent {
    ArtKind kind = ArtKind::path;
    std::vector<Segment> segments;
    bool closed = false;
    float strokeWidth = 1;
    int symbol = -1;
    Matrix placement;
    std::vector<Segment> envelopeShape;
};

// Swaps symbol, placement and envelope shape between an object and a content; an object that
// has none of them and a content of the defaults leave the object without extras.
inline void swapExtras(Art& a, ArtContent& c) {
    if (!a.hasExtras() && c.symbol == -1 && c.placement == Matrix{} && c.envelopeShape.empty()) return;
    ArtExtras& extras = a.extras();
    std::swap(extras.symbol, c.symbol);
    std::swap(extras.placement, c.placement);
    std::swap(extras.envelopeShape, c.envelopeShape);
}

// One journaled change and what its undo needs. Reverting an entry (Impl::revert) also turns
// it into its own inverse, so the same entry reverted again re-applies the change: undo
// reverts a step's entries newest first, redo reverts them again oldest first. `old` fields
// hold the value the other side of the change had.
// kNotes when `before` and `after` differ only in note attributes (isNoteAttribute), else kOther.
std::uint16_t attributesChange(const std::vector<KeptAttribute>& before, const std::vector<KeptAttribute>& after);

namespace entry {
struct Created { ArtId id; };                                    // revert: unlink, keep; becomes Disposed
struct Disposed { ArtId id; ArtId parent; std::size_t index; };  // revert: revive, reinsert; becomes Created
struct Moved { ArtId id; ArtId parent; std::size_t index; };
// Reverting cuts or grows the path to oldCount and writes `replaced` at index; every other
// segment that differs lies at or beyond the shorter of the two lengths. (A path holds at most
// kMaxSegments, so 32 bits hold index and count.)
struct Spliced { ArtId id; std::uint32_t index, oldCount; std::vector<Segment> replaced; };
struct Content { ArtId id; std::unique_ptr<ArtContent> content; };
enum class Flag { closed, guide, selected, locked, hidden };
struct FlagSet { ArtId id; Flag flag; bool old; };
// A path's style in parts, each journaled only when it changed: the fill or the stroke colour,
// and the rest (paint flags, width, miter limit, cap, join, even-odd) together.
enum class Paint : std::uint8_t { fill, stroke };
struct PaintColour { ArtId id; Colour old; Paint paint; };
struct StyleRest {
    ArtId id;
    float strokeWidth, miterLimit;
    int lineCap, lineJoin;
    bool fillPaint, strokePaint, evenOdd;
    static StyleRest of(ArtId id, const PathStyle& s) {
        return {id, s.strokeWidth, s.miterLimit, s.lineCap, s.lineJoin, s.fillPaint, s.strokePaint, s.evenOdd};
    }
    bool sameAs(const PathStyle& s) const {
        return strokeWidth == s.strokeWidth && miterLimit == s.miterLimit && lineCap == s.lineCap &&
               lineJoin == s.lineJoin && fillPaint == s.fillPaint && strokePaint == s.strokePaint && evenOdd == s.evenOdd;
    }
    void swapWith(PathStyle& s) {
        std::swap(strokeWidth, s.strokeWidth);
        std::swap(miterLimit, s.miterLimit);
        std::swap(lineCap, s.lineCap);
        std::swap(lineJoin, s.lineJoin);
        std::swap(fillPaint, s.fillPaint);
        std::swap(strokePaint, s.strokePaint);
        std::swap(evenOdd, s.evenOdd);
    }
};
struct Opacity { ArtId id; float old; };
struct Blend { ArtId id; std::uint8_t old; };
struct Name { ArtId id; std::string old; };
struct TagChange { std::string name; std::optional<std::string> old; };
struct Tag { ArtId id; std::unique_ptr<TagChange> change; };  // rare: its strings kept apart
struct WarpSet { ArtId id; std::optional<Warp> old; };
struct Attributes { ArtId id; std::unique_ptr<std::vector<KeptAttribute>> old; };
struct DashSet { ArtId id; std::unique_ptr<std::optional<Dash>> old; };  // rare: kept apart
// `removed`: the layer is unlinked (kept for redo), it went from `index` of the layers.
struct LayerInserted { LayerId id; int oldCounter; std::size_t index = 0; bool removed = false; };
struct CurrentLayer { LayerId old; };
// `removed`: the symbol taken off the end of the list (its definition kept for redo).
struct SymbolAdded { int oldCounter; std::unique_ptr<Symbol> removed = nullptr; };
struct Page { double width, height; };
struct ColourModel { int old; };
struct CurrentStyle { std::unique_ptr<PathStyle> old; };
}  // namespace entry

using JournalEntry = std::variant<entry::Created, entry::Disposed, entry::Moved, entry::Spliced,
                                  entry::Content, entry::FlagSet, entry::PaintColour, entry::StyleRest,
                                  entry::Opacity, entry::Blend, entry::Name, entry::Tag, entry::WarpSet, entry::Attributes, entry::DashSet,
                                  entry::LayerInserted, entry::CurrentLayer, entry::SymbolAdded,
                                  entry::Page, entry::ColourModel, entry::CurrentStyle>;
// A command changing every object of a large drawing keeps an entry or two per object: no
// alternative above 40 bytes, so that the variant stays at 48.
static_assert(sizeof(JournalEntry) <= 48);

// The entries of a command, oldest first, in blocks: the last block grows as a vector does up
// to kBlock entries, then the next begins. A command changing every object of a large drawing
// so never holds a block and its copy twice its size at once, as one vector would while it
// grows; a small command keeps a small block.
class Journal {
public:
    bool empty() const { return blocks_.empty(); }
    std::size_t size() const { return blocks_.empty() ? 0 : (blocks_.size() - 1) * kBlock + blocks_.back().size(); }
    // An entry made in place from one of the entry:: kinds.
    template <class Entry>
    void push_back(Entry&& entry) {
        if (blocks_.empty() || blocks_.back().size() == kBlock) [[unlikely]] {
            // Made whole before it joins: out of memory leaves no empty block behind.
            std::vector<JournalEntry> block;
            if (!blocks_.empty()) block.reserve(kBlock);
            block.emplace_back(std::forward<Entry>(entry));
            blocks_.push_back(std::move(block));
            return;
        }
        blocks_.back().emplace_back(std::forward<Entry>(entry));
    }
    JournalEntry& back() { return blocks_.back().back(); }
    void pop_back() {
        blocks_.back().pop_back();
        if (blocks_.back().empty()) blocks_.pop_back();
    }
    void clear() { blocks_.clear(); }
    template <class Visit>
    void forEach(Visit visit) {
        for (auto& block : blocks_)
            for (JournalEntry& entry : block) visit(entry);
    }
    template <class Visit>
    void forEach(Visit visit) const {
        for (const auto& block : blocks_)
            for (const JournalEntry& entry : block) visit(entry);
    }
    template <class Visit>
    void forEachNewestFirst(Visit visit) {
        for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block)
            for (auto entry = block->rbegin(); entry != block->rend(); ++entry) visit(*entry);
    }

private:
    static constexpr std::size_t kBlock = 4096;
    std::vector<std::vector<JournalEntry>> blocks_;  // none empty; all but the last full
};

// A committed command: its journal, kept for undo and redo.
struct HistoryStep {
    std::string name;
    Journal entries;
    std::size_t bytes = 0;  // estimate, see entryBytes
};

// Objects made in slabs, the room of a freed one reused: no allocation, and no allocator's
// header, for each of the many objects of a large drawing.
class ArtPool {
public:
    ArtPool() = default;
    ArtPool(const ArtPool&) = delete;
    ArtPool& operator=(const ArtPool&) = delete;
    Art* make();            // a default object
    void free(Art* art);    // destroys it
    std::size_t slabs() const { return slabs_.size(); }

private:
    static constexpr std::size_t kSlab = 256;
    union Slot {
        Slot* next;
        alignas(Art) unsigned char bytes[sizeof(Art)];
    };
    std::vector<std::unique_ptr<Slot[]>> slabs_;
    Slot* free_ = nullptr;
    std::size_t used_ = kSlab;  // slots of the last slab handed out
};

struct Document::Impl {
    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl();
    double width = 612, height = 792;
    int colourModel = 2;
    // Objects by id. A slot is null for ids never made and for freed objects; `live` marks the
    // objects find() returns. Disposed objects stay allocated while a journal entry or a history
    // step may revive them.
    ArtPool pool;  // (before arts: its objects are freed first)
    std::vector<Art*> arts;
    std::vector<std::uint8_t> live;
    IdList layers;  // bottom first
    LayerId current = 0;
    int layerCounter = 0, symbolCounter = 0;
    std::vector<Swatch> swatches;
    std::vector<GraphicStyle> graphicStyles;
    std::vector<Symbol> symbols;
    std::vector<PaintServer> paintServers;
    std::vector<KeptMarkup> keptMarkup;
    std::vector<KeptAttribute> rootAttributes;
    PathStyle currentStyle;
    bool commandOpen = false;
    std::size_t undoFloor = 0;  // journal entries of the open command that undo() keeps
    Journal journal;
    std::deque<HistoryStep> undoSteps;     // oldest first
    std::deque<HistoryStep> redoSteps;     // the next to redo last
    std::size_t historyBytes = 0, historyBudget = kDefaultHistoryBudget;
    Budget budget;
    std::size_t objectCount = 0, segmentCount = 0;  // allocated objects, their segments
    // What the open command's journal keeps of rewritten paths, in segments; an entry costs
    // about as much memory as kEntryCost segments more. It may hold as much as the segment
    // budget again (and at least kJournalFloor, so a small budget still leaves room to work):
    // a filter rewriting its paths point by point cannot outgrow memory through its journal.
    static constexpr std::size_t kEntryCost = 2, kJournalFloor = 4096;
    std::size_t journalSegments = 0;
    // Room in the journal for `kept` more; false (and the budget noted as exceeded) when none.
    bool journalRoom(std::size_t kept) {
        const std::size_t room = std::max(budget.segments, kJournalFloor);
        if (kept <= room && journalSegments <= room - kept) return true;
        budgetExceeded = true;
        return false;
    }
    bool budgetExceeded = false;

    Art* get(ArtId id) {
        return id < arts.size() && live[id] ? arts[id] : nullptr;
    }
    const Art* get(ArtId id) const {
        return id < arts.size() && live[id] ? arts[id] : nullptr;
    }
    // Called by a change about to be made. Outside a command the change cannot be undone, and
    // the history, which could no longer be replayed over it, is forgotten.
    bool journaling() {
        if (!commandOpen && !(undoSteps.empty() && redoSteps.empty())) forgetHistory();
        return commandOpen;
    }
    template <class Entry>
    void record(Entry&& e) {
        note(e);
        if (journaling()) journal.push_back(std::forward<Entry>(e));
    }
    // The marks of takeChanges(): bits per object id (grown as ids are made), the ids marked in
    // the order first marked, and the document's own.
    std::vector<std::uint16_t> changeBits;
    Changes changes;
    void note(ArtId id, std::uint16_t bits);
    void noteExistence(ArtId id);  // added or removed, as the object now is
    void noteSubtree(ArtId id, std::uint16_t bits);  // bits on the root; `guides` when one lies below
    void noteEntry(const JournalEntry& e) {
        std::visit([this](const auto& change) { note(change); }, e);
    }
    // What an entry's change, or its revert, touches.
    template <class Entry>
    void note(const Entry& e) {
        using E = std::decay_t<Entry>;
        if constexpr (std::is_same_v<E, entry::Created> || std::is_same_v<E, entry::Disposed>) {
            noteExistence(e.id);
        } else if constexpr (std::is_same_v<E, entry::Moved>) {
            noteSubtree(e.id, Document::kOrder);
        } else if constexpr (std::is_same_v<E, entry::Spliced> || std::is_same_v<E, entry::Content> ||
                             std::is_same_v<E, entry::WarpSet>) {
            note(e.id, Document::kGeometry);
        } else if constexpr (std::is_same_v<E, entry::FlagSet>) {
            switch (e.flag) {
            case entry::Flag::closed: note(e.id, Document::kGeometry); break;
            case entry::Flag::selected: note(e.id, Document::kSelection); break;
            // Written as the element's display: its attributes change too.
            case entry::Flag::hidden: note(e.id, Document::kFlags | Document::kOther); break;
            case entry::Flag::guide: changes.guides = true; [[fallthrough]];
            default: note(e.id, Document::kFlags);
            }
        } else if constexpr (std::is_same_v<E, entry::PaintColour>) {
            note(e.id, e.paint == entry::Paint::fill ? Document::kFill : Document::kStroke);
        } else if constexpr (std::is_same_v<E, entry::StyleRest> || std::is_same_v<E, entry::DashSet>) {
            note(e.id, Document::kStyle);
        } else if constexpr (std::is_same_v<E, entry::Opacity> || std::is_same_v<E, entry::Blend>) {
            note(e.id, Document::kEffect);
        } else if constexpr (std::is_same_v<E, entry::Attributes>) {
            // Recorded before the change (setAttributes marks it), reverted after: then the
            // entry holds the other side.
            const std::vector<KeptAttribute>& now = arts[e.id]->extras().attributes;
            if (now != *e.old) note(e.id, attributesChange(now, *e.old));
        } else if constexpr (std::is_same_v<E, entry::Name> || std::is_same_v<E, entry::Tag>) {
            note(e.id, Document::kOther);
        } else if constexpr (std::is_same_v<E, entry::LayerInserted>) {
            noteExistence(e.id);
        } else if constexpr (std::is_same_v<E, entry::CurrentLayer>) {
            changes.layers = true;
        } else if constexpr (std::is_same_v<E, entry::SymbolAdded>) {
            changes.symbols = true;
        } else if constexpr (std::is_same_v<E, entry::Page>) {
            changes.page = true;
        } else if constexpr (std::is_same_v<E, entry::ColourModel>) {
            changes.colourModel = true;
        } else if constexpr (std::is_same_v<E, entry::CurrentStyle>) {
            changes.currentStyle = true;
        }
    }
    // Gives a path `style`, journaling only the parts that change.
    void restyle(Art& path, const PathStyle& style);

    Art& make(ArtKind kind);  // a live, unattached object with a new id
    // Replaces a path's segments, keeping segmentCount; `segments` receives the old ones.
    void swapSegments(Art& art, std::vector<Segment>& segments);
    // A path's segments opened for editing in place; they are compacted again when the command
    // is committed or a step undone or redone (compactEdited).
    std::vector<Segment>& editSegments(Art& art);
    void compactEdited();
    std::vector<ArtId> editedPaths;  // opened by editSegments since the last compactEdited
    // Objects and segments of a subtree, for the budget check before copying it.
    void countTree(ArtId id, std::size_t* objects, std::size_t* segments) const;
    // The layer an object lies in, 0 for objects of symbol definitions.
    LayerId layerOf(ArtId id) const;
    bool isAncestor(ArtId ancestor, ArtId id) const;  // ancestor == id counts
    // Children list of a parent (layers list for parent 0).
    IdList& siblings(ArtId parent);
    std::size_t indexIn(ArtId parent, ArtId id);
    std::size_t detach(ArtId id);                        // from its parent, no journal; its index there
    void attach(ArtId id, ArtId parent, std::size_t index);  // no journal
    void setLive(ArtId id, bool alive);                  // the whole subtree
    void freeTree(ArtId id);                             // releases the subtree's storage
    ArtId copyTree(ArtId id, ArtId parent);              // new ids, unattached root
    // Where `placement` relative to `reference` puts a new object of `kind`: parent and index.
    // `height` is the depth of the subtree being placed below its root (0 for new art).
    Status resolvePlacement(Placement placement, ArtId reference, ArtKind kind, ArtId moving, std::size_t height,
                            ArtId* outParent, std::size_t* outIndex) const;
    std::size_t depth(ArtId id) const;   // the number of ancestors
    std::size_t subtreeHeight(ArtId id) const;  // the longest way down to a descendant
    Status place(ArtId id, Placement placement, ArtId reference);  // attach a new object, journaled
    void disposeJournaled(ArtId id);
    // keepInverse false: the entry is about to be discarded (undo inside a command), so what
    // only a redo would need is neither kept nor copied.
    void revert(JournalEntry& e, bool keepInverse);
    void discard(JournalEntry& e);                      // frees what only it kept
    void discard(Journal& entries);  // and clears them
    void forgetHistory();
    std::size_t entryBytes(const JournalEntry& e) const;
    std::size_t treeBytes(ArtId id) const;
};

// Geometry helpers (bounds.cpp, warp.cpp).
struct Box {
    Rect rect;
    bool empty = true;
    void add(Point p);
    void add(const Box& other);
};
Box curveBounds(const std::vector<Segment>& segments, bool closed);
Box curveBounds(const SegmentList& segments, bool closed);
// Each cubic split in `pieces` parts, the result as segments of the same outline.
std::vector<Segment> subdivide(const std::vector<Segment>& segments, bool closed, int pieces);
// The envelope's map from the source's bounds box onto the shape or warp.
class EnvelopeMap {
public:
    EnvelopeMap(const Art& envelope, const Rect& box);
    Point apply(Point p) const;

private:
    enum class Mode { box, coons, disc } mode_ = Mode::box;
    Rect box_, target_;
    std::optional<Warp> warp_;
    std::array<std::array<Point, 4>, 4> sides_{};  // top, right, bottom, left as cubics
    std::array<Point, 4> corners_{};               // (0,0), (1,0), (0,1), (1,1)
};

std::size_t indexOf(const IdList& list, ArtId id);  // list.size() when absent
// Finite and within float range: what the plug-in interface can carry.
// (A NaN or an infinity fails the comparison.)
inline bool finite(double v) { return std::fabs(v) <= std::numeric_limits<float>::max(); }
inline bool finite(float v) { return std::isfinite(v); }  // a finite float is within its own range
inline bool finite(Point p) { return finite(p.x) && finite(p.y); }
inline bool finite(const Segment& s) { return finite(s.anchor) && finite(s.in) && finite(s.out); }
bool finite(const Matrix& m);
bool validColour(const Colour& c, std::size_t paintServers);
Colour clampedColour(Colour c);
void clampChannels(Colour& c);  // each channel into 0 ... 1

}  // namespace kelvo::doc
