// Where the objects of the layers lie: a grid over their painted area, so that a click or a
// marquee looks at the few objects near it rather than walking every object of the drawing.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "document/document.h"

namespace kelvo::session {

class SpatialIndex {
public:
    // Brings the index up to `document`, given what changed since the last update (as
    // Document::takeChanges hands it over; every change must pass through here once). A document
    // the index does not hold yet is indexed whole. Costs what changed, or the drawing once.
    void update(const doc::Document& document, const doc::Document::Changes& changes);
    // Whether the index is of `document` (else the callers walk the document).
    bool indexes(const doc::Document& document) const { return document_ == &document; }
    // The children of the layers (live or not: callers check) whose area, with their widest
    // stroke and miter, may meet `area`; each once, in no order.
    std::vector<doc::ArtId> candidates(const doc::Rect& area) const;

private:
    struct Entry {
        doc::Rect box;
        std::int64_t x0, y0, x1, y1;  // the cells it lies in
        bool big;                     // in too many cells: kept in big_ instead
    };
    void rebuild(const doc::Document& document);
    void refresh(const doc::Document& document, doc::ArtId unit);
    void insert(doc::ArtId id, const doc::Rect& box);
    void erase(doc::ArtId id);
    std::int64_t cellOf(double v) const;
    static std::uint64_t key(std::int64_t x, std::int64_t y) {
        return (static_cast<std::uint64_t>(x) << 32) ^ static_cast<std::uint32_t>(y);
    }

    const doc::Document* document_ = nullptr;
    double cell_ = 8;
    std::unordered_map<std::uint64_t, std::vector<doc::ArtId>> cells_;
    std::unordered_map<doc::ArtId, Entry> entries_;
    std::vector<doc::ArtId> big_;
};

}  // namespace kelvo::session
