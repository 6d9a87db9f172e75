// The undo journal and the history of commands: each change keeps what its inverse needs;
// undo replays them newest first, redo replays the inverted entries oldest first.
#include "document/document_impl.h"

#include <algorithm>
#include <new>

namespace kelvo::doc {

namespace {
// Gathers the lambdas given to std::visit into one overload set. The deduction guide below lets
// Visitor{...} be written without template arguments.
template <class... F>
struct Visitor : F... {
    using F::operator()...;
};
template <class... F>
Visitor(F...) -> Visitor<F...>;

// A Content revert calls swapSegments first and then this, so every part of ArtContent is
// exchanged. Running it twice restores the object.
void swapContent(Art& a, ArtContent& c) {
    std::swap(a.kind, c.kind);  // segments: swapSegments, which keeps the count
    std::swap(a.closed, c.closed);
    std::swap(a.style.strokeWidth, c.strokeWidth);
    swapExtras(a, c);
}
}  // namespace

// Applies the inverse of the entry and leaves the entry holding the change's other side. noteEntry
// runs last, so the change marks reflect the state after the revert.
void Document::Impl::revert(JournalEntry& e, bool keepInverse) {
    std::visit(Visitor{
                   [&](entry::Created& c) {
                       // When the entry is about to be discarded, the created subtree is freed at
                       // once rather than kept unlinked. The entry stays Created, so the discard
                       // that follows frees nothing twice.
                       if (!keepInverse) {
                           detach(c.id);
                           freeTree(c.id);
                           return;
                       }
                       // Parent and index are read before unlinking. The Disposed entry made below
                       // keeps them, so a second revert reattaches the subtree exactly where it
                       // was.
                       ArtId parent = arts[c.id]->parent;
                       std::size_t index = detach(c.id);
                       setLive(c.id, false);
                       e = entry::Disposed{c.id, parent, index};
                   },
                   [&](entry::Disposed& c) {
                       attach(c.id, c.parent, c.index);
                       setLive(c.id, true);
                       e = entry::Created{c.id};
                   },
                   [&](entry::Moved& c) {
                       // Exchanges the current place with the stored one. An object now at parent
                       // 5, index 2, with an entry holding 7 and 0, moves to 7 at 0, and the entry
                       // then holds 5 and 2.
                       ArtId parent = arts[c.id]->parent;
                       std::size_t index = detach(c.id);
                       attach(c.id, c.parent, c.index);
                       c.parent = parent;
                       c.index = index;
                   },
                   [&](entry::Spliced& c) {
                       Art& path = *arts[c.id];
                       // segmentCount includes this path's segments, so the subtraction cannot go
                       // below zero. For example, a path of 10 segments going back to 6 lowers the
                       // count by 4.
                       segmentCount = segmentCount - path.segments.size() + c.oldCount;
                       // Index 0 with oldCount replaced segments means the entry holds the entire
                       // old path.
                       if (c.index == 0 && c.replaced.size() == c.oldCount) {
                           // The whole path was replaced (setAllSegments): swapped back whole,
                           // and the list stays compact.
                           std::vector<Segment> current = keepInverse ? path.segments.toVector() : std::vector<Segment>{};
                           path.segments.assign(c.replaced);
                           c.oldCount = static_cast<std::uint32_t>(current.size());
                           c.replaced = std::move(current);
                           return;
                       }
                       // A partial rewrite needs the path as an editable vector. compactEdited
                       // packs it again when the command is committed or a step is moved.
                       std::vector<Segment>& segs = editSegments(path);
                       if (!keepInverse) {
                           // With no inverse wanted, the path is simply cut or grown to the old
                           // length and the old range written back.
                           segs.resize(c.oldCount);
                           std::copy(c.replaced.begin(), c.replaced.end(),
                                     segs.begin() + static_cast<std::ptrdiff_t>(c.index));
                           return;
                       }
                       // What the other side needs: the rewritten range, and the tail when the
                       // path is the longer one now (then both ranges are taken as one).
                       std::size_t count = segs.size();
                       // Example: the path now has 8 segments, and the entry holds index 3,
                       // oldCount 5 and 2 replaced segments. The path is longer, so segments 3 to
                       // 7 are kept, the path is cut to 5, and 3 and 4 are rewritten. The entry
                       // becomes index 3, oldCount 8, with 5 segments, and reverting it again
                       // restores all 8.
                       std::size_t index = std::min<std::size_t>(c.index, count);
                       std::size_t end = count > c.oldCount ? count : std::min(c.index + c.replaced.size(), count);
                       std::vector<Segment> current(segs.begin() + static_cast<std::ptrdiff_t>(index),
                                                    segs.begin() + static_cast<std::ptrdiff_t>(end));
                       segs.resize(c.oldCount);
                       std::copy(c.replaced.begin(), c.replaced.end(),
                                 segs.begin() + static_cast<std::ptrdiff_t>(c.index));
                       c.index = static_cast<std::uint32_t>(index);
                       c.oldCount = static_cast<std::uint32_t>(count);
                       c.replaced = std::move(current);
                   },
                   [&](entry::Content& c) {
                       // Segments go through swapSegments so segmentCount stays right. The other
                       // content parts follow.
                       swapSegments(*arts[c.id], c.content->segments);
                       swapContent(*arts[c.id], *c.content);
                   },
                   [&](entry::FlagSet& c) {
                       Art& a = *arts[c.id];
                       bool* field = nullptr;
                       // Each Flag value selects its field, so the pointer is always set before
                       // the swap.
                       switch (c.flag) {
                       case entry::Flag::closed: field = &a.closed; break;
                       case entry::Flag::guide: field = &a.guide; break;
                       case entry::Flag::selected: field = &a.selected; break;
                       case entry::Flag::locked: field = &a.locked; break;
                       case entry::Flag::hidden: field = &a.hidden; break;
                       }
                       std::swap(*field, c.old);
                   },
                   [&](entry::PaintColour& c) {
                       PathStyle& s = arts[c.id]->style;
                       // The conditional yields an lvalue, either fill or stroke, so the swap
                       // writes straight into the style.
                       std::swap(c.paint == entry::Paint::fill ? s.fill : s.stroke, c.old);
                   },
                   [&](entry::StyleRest& c) { c.swapWith(arts[c.id]->style); },
                   [&](entry::Opacity& c) { std::swap(arts[c.id]->opacity, c.old); },
                   [&](entry::Blend& c) { std::swap(arts[c.id]->blendMode, c.old); },
                   [&](entry::Name& c) { std::swap(arts[c.id]->name, c.old); },
                   [&](entry::Tag& c) {
                       // A tag that was absent is held as an empty optional. The revert removes
                       // the current value, if any, and puts back the old one only when there was
                       // one. The entry then holds what was removed.
                       auto& tags = arts[c.id]->extras().tags;
                       entry::TagChange& t = *c.change;
                       std::optional<std::string> current;
                       if (auto it = tags.find(t.name); it != tags.end()) {
                           current = std::move(it->second);
                           tags.erase(it);
                       }
                       if (t.old) tags[t.name] = std::move(*t.old);
                       t.old = std::move(current);
                   },
                   [&](entry::WarpSet& c) { std::swap(arts[c.id]->extras().warp, c.old); },
                   [&](entry::Attributes& c) { std::swap(arts[c.id]->extras().attributes, *c.old); },
                   [&](entry::DashSet& c) { std::swap(arts[c.id]->extras().dash, *c.old); },
                   [&](entry::LayerInserted& c) {
                       // A layer toggles between linked into the layer list (parent 0) and
                       // unlinked with its index kept. The layer counter is swapped too, so the
                       // numbering goes back with the layer.
                       if (c.removed) {
                           attach(c.id, 0, c.index);
                           setLive(c.id, true);
                       } else {
                           c.index = detach(c.id);
                           setLive(c.id, false);
                       }
                       c.removed = !c.removed;
                       std::swap(layerCounter, c.oldCounter);
                   },
                   [&](entry::CurrentLayer& c) { std::swap(current, c.old); },
                   [&](entry::SymbolAdded& c) {
                       // Only the last symbol is taken off or put back. Because a step's entries
                       // are reverted in reverse order, symbols added later are already gone when
                       // this one's turn comes.
                       if (c.removed) {
                           setLive(c.removed->definition, true);
                           symbols.push_back(std::move(*c.removed));
                           c.removed.reset();
                       } else {
                           c.removed = std::make_unique<Symbol>(std::move(symbols.back()));
                           symbols.pop_back();
                           setLive(c.removed->definition, false);
                       }
                       std::swap(symbolCounter, c.oldCounter);
                   },
                   [&](entry::Page& c) {
                       std::swap(width, c.width);
                       std::swap(height, c.height);
                   },
                   [&](entry::ColourModel& c) { std::swap(colourModel, c.old); },
                   [&](entry::CurrentStyle& c) {
                       // When the first graphic style is named "Default", it is kept equal to the
                       // current style after each revert.
                       std::swap(currentStyle, *c.old);
                       if (!graphicStyles.empty() && graphicStyles[0].name == "Default")
                           graphicStyles[0].style = currentStyle;
                   },
               },
               e);
    noteEntry(e);
}

// Compares the fill, the stroke and the rest of the style separately, and records an entry only
// for the parts that differ.
void Document::Impl::restyle(Art& path, const PathStyle& style) {
    PathStyle& s = path.style;
    entry::StyleRest rest = entry::StyleRest::of(path.id, style);
    const bool fill = s.fill != style.fill, stroke = s.stroke != style.stroke, others = !rest.sameAs(s);
    // Everything journaled before anything changes: a failure to record leaves the path as it was
    // (an entry recorded for a part left unchanged reverts to the same value).
    if (fill) record(entry::PaintColour{path.id, s.fill, entry::Paint::fill});
    if (stroke) record(entry::PaintColour{path.id, s.stroke, entry::Paint::stroke});
    if (others) record(entry::StyleRest::of(path.id, s));
    if (fill) s.fill = style.fill;
    if (stroke) s.stroke = style.stroke;
    // The swap puts the new values into the path. rest then holds the old ones and is dropped.
    if (others) rest.swapWith(s);
}

// Only a Disposed entry, a LayerInserted holding a removed layer and a SymbolAdded holding a
// removed symbol keep an unlinked subtree. Every other entry's data goes with the entry itself.
void Document::Impl::discard(JournalEntry& e) {
    // Objects the entry keeps unlinked can no longer come back: release them.
    if (auto* d = std::get_if<entry::Disposed>(&e)) freeTree(d->id);
    if (auto* l = std::get_if<entry::LayerInserted>(&e); l && l->removed) freeTree(l->id);
    if (auto* s = std::get_if<entry::SymbolAdded>(&e); s && s->removed) freeTree(s->removed->definition);
}

void Document::Impl::discard(Journal& entries) {
    entries.forEach([this](JournalEntry& e) { discard(e); });
    entries.clear();
}

// Frees what every undo and redo step keeps and resets the byte count. The journal of an open
// command is not touched.
void Document::Impl::forgetHistory() {
    for (HistoryStep& step : undoSteps) discard(step.entries);
    for (HistoryStep& step : redoSteps) discard(step.entries);
    undoSteps.clear();
    redoSteps.clear();
    historyBytes = 0;
}

// Estimates: the entry itself, what it holds on the heap, and the objects only it keeps
// (an unlinked subtree). Strings and maps count their characters plus a fixed overhead.
std::size_t Document::Impl::treeBytes(ArtId id) const {
    // An empty slot counts as 0. Children are counted recursively, so a subtree that only the
    // entry keeps counts every one of its descendants.
    const Art* a = arts[id];
    if (!a) return 0;
    std::size_t bytes = sizeof(Art) + a->name.capacity() + a->children.capacity() * sizeof(ArtId) +
                        a->segments.heapBytes() +
                        a->extras().envelopeShape.capacity() * sizeof(Segment);
    if (a->hasExtras()) bytes += sizeof(ArtExtras);
    for (const auto& [name, value] : a->extras().tags) bytes += 64 + name.capacity() + value.capacity();
    for (const KeptAttribute& kept : a->extras().attributes) bytes += 64 + kept.name.capacity() + kept.value.capacity();
    if (const auto& opaque = a->extras().opaque) bytes += sizeof(Opaque) + opaque->markup.capacity() + opaque->context.capacity();
    for (ArtId child : a->children) bytes += treeBytes(child);
    return bytes;
}

std::size_t Document::Impl::entryBytes(const JournalEntry& e) const {
    // Kinds not listed add only the entry's own size. A Created entry adds nothing, because its
    // object still lives in the document.
    std::size_t bytes = sizeof(JournalEntry);
    std::visit(Visitor{
                   [&](const entry::Disposed& c) { bytes += treeBytes(c.id); },
                   [&](const entry::Spliced& c) { bytes += c.replaced.capacity() * sizeof(Segment); },
                   [&](const entry::Content& c) {
                       bytes += sizeof(ArtContent) +
                                (c.content->segments.capacity() + c.content->envelopeShape.capacity()) * sizeof(Segment);
                   },
                   [&](const entry::Name& c) { bytes += c.old.capacity(); },
                   [&](const entry::Tag& c) {
                       bytes += sizeof(entry::TagChange) + c.change->name.capacity() +
                                (c.change->old ? c.change->old->capacity() : 0);
                   },
                   [&](const entry::Attributes& c) {
                       for (const KeptAttribute& kept : *c.old) bytes += 64 + kept.name.capacity() + kept.value.capacity();
                   },
                   [&](const entry::LayerInserted& c) {
                       if (c.removed) bytes += treeBytes(c.id);
                   },
                   [&](const entry::SymbolAdded& c) {
                       if (c.removed) bytes += sizeof(Symbol) + c.removed->name.capacity() + treeBytes(c.removed->definition);
                   },
                   [&](const entry::CurrentStyle&) { bytes += sizeof(PathStyle); },
                   [](const auto&) {},
               },
               e);
    return bytes;
}

namespace {
std::size_t stepBytes(const Document::Impl& d, const HistoryStep& step) {
    std::size_t bytes = sizeof(HistoryStep) + step.name.capacity();
    step.entries.forEach([&](const JournalEntry& e) { bytes += d.entryBytes(e); });
    return bytes;
}

// Reverts a step's entries (newest first for undo, oldest first for redo) and re-estimates it.
void revertStep(Document::Impl& d, HistoryStep& step, bool newestFirst) {
    // Reverting with keepInverse true lets the step be replayed the other way. The step is then
    // estimated again, because reverting changes what it holds: undoing the creation of a group
    // turns the Created into a Disposed that keeps the whole group.
    auto revert = [&d](JournalEntry& e) { d.revert(e, true); };
    if (newestFirst) step.entries.forEachNewestFirst(revert);
    else step.entries.forEach(revert);
    // Subtracting the old estimate and adding the new one keeps historyBytes equal to the sum over
    // all steps.
    d.historyBytes -= step.bytes;
    step.bytes = stepBytes(d, step);
    d.historyBytes += step.bytes;
}

void keepWithinBudget(Document::Impl& d) {
    // The oldest undo steps, at the front, go first. Each discard frees the subtrees that step
    // kept.
    while (d.historyBytes > d.historyBudget && !d.undoSteps.empty()) {
        d.historyBytes -= d.undoSteps.front().bytes;
        d.discard(d.undoSteps.front().entries);
        d.undoSteps.pop_front();
    }
    // Steps to redo go only once no step to undo is left; the last to be redone first.
    while (d.historyBytes > d.historyBudget && !d.redoSteps.empty()) {
        d.historyBytes -= d.redoSteps.front().bytes;
        d.discard(d.redoSteps.front().entries);
        d.redoSteps.pop_front();
    }
}

// Undo (from the steps to undo, newest first) or redo (from the steps to redo, oldest first).
template <class From, class To>
bool moveStep(Document::Impl& d, From& from, To& to, bool newestFirst) {
    // Refused while a command is open or when there is nothing to move. The step to move is always
    // at the back of from.
    if (d.commandOpen || from.empty()) return false;
    revertStep(d, from.back(), newestFirst);
    to.push_back(std::move(from.back()));
    from.pop_back();
    // The moved step may have grown, so the budget is checked again. Once no undo step is left,
    // this can drop the step just moved.
    keepWithinBudget(d);
    return true;
}

// The static empty string lets a reference be returned when the list is empty.
const std::string& nameOf(const auto& steps) {
    static const std::string none;
    return steps.empty() ? none : steps.back().name;
}
}  // namespace

// Only opens the command. Changes made from now on are journaled instead of clearing the history.
void Document::beginCommand() { impl_->commandOpen = true; }

// Ending a command cannot fail (it runs where a command's scope ends): what needs memory only
// to save memory or to keep history gives way when there is none.
void Document::commitCommand(std::string name) {
    Impl& d = *impl_;
    d.commandOpen = false;
    d.undoFloor = 0;
    try {
        // Runs before the empty check, so paths opened by editSegments are packed even when
        // nothing was journaled.
        d.compactEdited();
    } catch (const std::bad_alloc&) {
        // Paths left open are as valid as compact ones; the next command's end tries again.
    }
    d.journalSegments = 0;  // the journal becomes a step of the history, under its own budget
    if (d.journal.empty()) return;  // nothing changed: no step, and what can be redone stays
    // A new step makes every step that could be redone unreachable, so they are dropped and their
    // bytes subtracted.
    for (HistoryStep& step : d.redoSteps) {
        d.historyBytes -= step.bytes;
        d.discard(step.entries);
    }
    d.redoSteps.clear();
    HistoryStep step{std::move(name), std::move(d.journal), 0};
    // The moved-from journal is cleared so that it holds no entries.
    d.journal.clear();
    step.bytes = stepBytes(d, step);
    try {
        d.undoSteps.push_back(std::move(step));  // unchanged when it throws
    } catch (const std::bad_alloc&) {
        // The step cannot be kept, and the steps before it could no longer be replayed.
        d.discard(step.entries);
        d.forgetHistory();
        return;
    }
    d.historyBytes += d.undoSteps.back().bytes;
    keepWithinBudget(d);
}

bool Document::commandOpen() const { return impl_->commandOpen; }

std::size_t Document::journalSize() const { return impl_->journal.size(); }

// With the floor reset to 0, undo reverts every entry of the open command.
void Document::undoAll() {
    impl_->undoFloor = 0;
    undo();
}

// The entries recorded so far become the floor, so a later undo() reverts only what comes after
// them. Outside a command this does nothing.
void Document::keepInCommand() {
    if (impl_->commandOpen) impl_->undoFloor = impl_->journal.size();
}

void Document::undo() {
    Impl& d = *impl_;
    while (d.journal.size() > d.undoFloor) {
        // The revert comes before the discard. A Disposed entry becomes Created once its object is
        // revived, so the discard does not free it, while a Created entry reverted without its
        // inverse has already been freed.
        d.revert(d.journal.back(), false);
        d.discard(d.journal.back());
        d.journal.pop_back();
    }
    // The journal's segment count starts over from 0, whether or not entries below the floor
    // remain.
    d.journalSegments = 0;
}

bool Document::undoCommand() {
    const bool moved = moveStep(*impl_, impl_->undoSteps, impl_->redoSteps, true);
    // Reverting Spliced entries may open paths through editSegments, so they are packed again
    // whether or not a step was moved.
    impl_->compactEdited();
    return moved;
}
bool Document::redoCommand() {
    const bool moved = moveStep(*impl_, impl_->redoSteps, impl_->undoSteps, false);
    impl_->compactEdited();
    return moved;
}

// Both report false while a command is open, just as moveStep refuses.
bool Document::canUndo() const { return !impl_->commandOpen && !impl_->undoSteps.empty(); }
bool Document::canRedo() const { return !impl_->commandOpen && !impl_->redoSteps.empty(); }

const std::string& Document::undoName() const { return nameOf(impl_->undoSteps); }
const std::string& Document::redoName() const { return nameOf(impl_->redoSteps); }

std::size_t Document::undoCount() const { return impl_->undoSteps.size(); }
std::size_t Document::redoCount() const { return impl_->redoSteps.size(); }
std::size_t Document::historyBytes() const { return impl_->historyBytes; }

// Lowering the budget drops steps at once, oldest undo steps first.
void Document::setHistoryBudget(std::size_t bytes) {
    impl_->historyBudget = bytes;
    keepWithinBudget(*impl_);
}

}  // namespace kelvo::doc
