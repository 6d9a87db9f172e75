/*
 * Keeps a uniform grid over the page that maps each direct child of a layer to the cells its
 * painted box covers, so candidates can answer an area query from a few cells. update takes each
 * batch of document changes and refreshes only the top-level objects they touch; a different
 * document is rebuilt whole, with the cell size taken from its page. insert and erase keep three
 * structures in step: entries_ holds each object's box and cell range, cells_ the ids in each
 * occupied cell, and big_ the objects spread over too many cells to list.
 */
#include "session/spatial_index.h"

#include <algorithm>
#include <cmath>

namespace kelvo::session {

using doc::Art;
using doc::ArtId;
using doc::ArtKind;
using doc::Document;
using doc::Rect;

namespace {
// An object lying in more cells than this is looked at by every query instead.
constexpr std::int64_t kMostCells = 1024;
// The cell side is the page's larger side over 128: a 612 by 792 page gives cells 792 / 128 =
// 6.1875 wide.
constexpr double kCells = 128;  // across the page's larger side

// How far paint reaches past the bounds: half the widest stroke and its miter.
double reach(const Document& document, const Art& art) {
    // A path of width 2 and miter limit 4 reaches 2 × (1 + 4) / 2 = 5. Groups take the largest
    // reach of their children; envelopes and placed symbols take the largest of the paths they
    // show.
    double most = 0;
    if (art.kind == ArtKind::path) most = art.style.strokeWidth * (1 + art.style.miterLimit) / 2;
    for (ArtId child : art.children)
        if (const Art* below = document.find(child)) most = std::max(most, reach(document, *below));
    if (art.kind == ArtKind::envelope || art.kind == ArtKind::symbolInstance)
        for (const Document::ShownPath& shown : document.shownPaths(art.id))
            most = std::max(most, static_cast<double>(shown.art->style.strokeWidth * (1 + shown.art->style.miterLimit) / 2));
    return most;
}

bool isLayer(const Document& document, ArtId id) {
    const Art* art = document.find(id);
    return art != nullptr && art->kind == ArtKind::layer;
}
}  // namespace

std::int64_t SpatialIndex::cellOf(double v) const {
    // The quotient is clamped to ±1e9 before the cast, so a huge or infinite coordinate still
    // gives a cell number the int64 holds. floor puts −0.5 in cell −1, not in cell 0.
    return static_cast<std::int64_t>(std::floor(std::clamp(v / cell_, -1e9, 1e9)));
}

void SpatialIndex::rebuild(const Document& document) {
    document_ = &document;
    cells_.clear();
    entries_.clear();
    big_.clear();
    cell_ = std::max(document.width(), document.height()) / kCells;
    // A page of zero, negative or NaN size gives a cell that is not positive or not finite; NaN
    // fails `cell_ > 0` as well. In that case cell_ falls back to 8, the member's default.
    if (!(cell_ > 0) || !std::isfinite(cell_)) cell_ = 8;
    // Only the direct children of layers are indexed; anything deeper is covered by its top-level
    // ancestor's box.
    for (ArtId layer : document.layers())
        if (const Art* art = document.find(layer))
            for (ArtId child : art->children) refresh(document, child);
}

void SpatialIndex::update(const Document& document, const Document::Changes& changes) {
    // An index of another document, or of none yet, is rebuilt whole, and `changes` is not read.
    if (document_ != &document) {
        rebuild(document);
        return;
    }
    // Only these bits can alter a painted box; a change of selection alone, for example, is
    // skipped.
    constexpr std::uint16_t kMoves = Document::kAdded | Document::kRemoved | Document::kOrder | Document::kGeometry |
                                     Document::kStyle;
    for (const auto& [id, bits] : changes.objects) {
        if (!(bits & kMoves)) continue;
        const Art* art = document.find(id);
        if (art == nullptr) {
            erase(id);
            continue;
        }
        // Layers are not indexed themselves. An added layer brings its children in; other layer
        // changes are left alone.
        if (art->kind == ArtKind::layer) {
            if (bits & Document::kAdded)
                for (ArtId child : art->children) refresh(document, child);
            continue;
        }
        if (!isLayer(document, art->parent)) erase(id);  // no longer a layer's child
        while (art != nullptr && !isLayer(document, art->parent)) art = document.find(art->parent);
        if (art != nullptr) refresh(document, art->id);
    }
}

void SpatialIndex::refresh(const Document& document, ArtId unit) {
    // Erasing first lets one call serve both an object new to the index and one already in it.
    erase(unit);
    const Art* art = document.find(unit);
    if (art == nullptr) return;
    Rect box = document.bounds(unit);
    const double grow = reach(document, *art);
    // y grows upward (top is above bottom), so growing adds `grow` to top and right and takes it
    // from left and bottom.
    box = {box.left - grow, box.top + grow, box.right + grow, box.bottom - grow};
    insert(unit, box);
}

void SpatialIndex::insert(ArtId id, const Rect& box) {
    Entry entry{box, cellOf(box.left), cellOf(box.bottom), cellOf(box.right), cellOf(box.top), false};
    // The count is taken in double so a box spanning a huge range cannot overflow. A box 40 cells
    // by 30 covers 1,200 cells, more than 1,024, so it goes to big_.
    const double count = static_cast<double>(entry.x1 - entry.x0 + 1) * static_cast<double>(entry.y1 - entry.y0 + 1);
    entry.big = !(count <= kMostCells);
    if (entry.big) {
        big_.push_back(id);
    } else {
        for (std::int64_t x = entry.x0; x <= entry.x1; ++x)
            for (std::int64_t y = entry.y0; y <= entry.y1; ++y) cells_[key(x, y)].push_back(id);
    }
    entries_[id] = entry;
}

void SpatialIndex::erase(ArtId id) {
    auto found = entries_.find(id);
    if (found == entries_.end()) return;
    const Entry& entry = found->second;
    // Moves the last id into the hole. Order within a list is not kept; candidates does not
    // promise any order.
    auto drop = [id](std::vector<ArtId>& list) {
        auto at = std::find(list.begin(), list.end(), id);
        if (at == list.end()) return;
        *at = list.back();
        list.pop_back();
    };
    if (entry.big) {
        drop(big_);
    } else {
        for (std::int64_t x = entry.x0; x <= entry.x1; ++x)
            for (std::int64_t y = entry.y0; y <= entry.y1; ++y) {
                auto cell = cells_.find(key(x, y));
                if (cell == cells_.end()) continue;
                drop(cell->second);
                // Empty cells are removed so that cells_.size() counts only the cells in use,
                // which candidates compares its area against.
                if (cell->second.empty()) cells_.erase(cell);
            }
    }
    entries_.erase(found);
}

std::vector<ArtId> SpatialIndex::candidates(const Rect& area) const {
    std::vector<ArtId> found;
    auto meets = [&](ArtId id) {
        const Rect& b = entries_.at(id).box;
        return b.left <= area.right && area.left <= b.right && b.bottom <= area.top && area.bottom <= b.top;
    };
    // The big objects are in no cell, so every query tests each of them against the area directly.
    for (ArtId id : big_)
        if (meets(id)) found.push_back(id);
    const std::int64_t x0 = cellOf(area.left), x1 = cellOf(area.right), y0 = cellOf(area.bottom), y1 = cellOf(area.top);
    const double count = static_cast<double>(x1 - x0 + 1) * static_cast<double>(y1 - y0 + 1);
    // An area spanning 100 by 100 cells while 300 cells are in use walks those 300 lists rather
    // than making 10,000 lookups.
    if (!(count <= static_cast<double>(cells_.size()))) {
        // An area larger than the cells in use: every cell in use rather than every cell.
        for (const auto& [cell, ids] : cells_)
            for (ArtId id : ids)
                if (meets(id)) found.push_back(id);
    } else {
        for (std::int64_t x = x0; x <= x1; ++x)
            for (std::int64_t y = y0; y <= y1; ++y)
                if (auto cell = cells_.find(key(x, y)); cell != cells_.end())
                    for (ArtId id : cell->second)
                        if (meets(id)) found.push_back(id);
    }
    // An object lying in several cells of the area is found once per cell; sorting and then unique
    // leave each id once.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

}  // namespace kelvo::session
