#include "studio/view_patch.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "io/io.h"

namespace kelvo::studio {

using doc::ArtId;
using doc::ArtKind;
using doc::Document;
using Json = nlohmann::json;

ShownLayers shownLayers(const Document& document) {
    ShownLayers layers;
    for (doc::LayerId id : document.layers()) layers.emplace_back(id, io::svgWritesLayer(document, id));
    return layers;
}

std::size_t estimatedSvgSize(const Document& document) {
    return 1024 + document.segmentCount() * 24 + document.objectCount() * 160;
}

namespace {

constexpr std::uint16_t kPlaced = Document::kAdded | Document::kRemoved | Document::kOrder;
constexpr std::uint16_t kPaint = Document::kFill | Document::kStroke | Document::kStyle | Document::kEffect;
constexpr std::uint16_t kContent = Document::kGeometry | Document::kOther;

// The attributes each kind of paint change rewrites; the rest of a path's element stays.
const std::vector<std::string>& attributesOf(std::uint16_t bits) {
    static const std::vector<std::string> fill = {"fill", "data-kelvo-fill"};
    static const std::vector<std::string> stroke = {"stroke",          "data-kelvo-stroke", "stroke-width",
                                                    "stroke-linecap",  "stroke-linejoin",   "stroke-miterlimit",
                                                    "stroke-dasharray", "stroke-dashoffset"};
    static const std::vector<std::string> effect = {"opacity", "style"};
    static const std::vector<std::string> all = [] {
        std::vector<std::string> names = fill;
        names.push_back("fill-rule");
        names.insert(names.end(), stroke.begin(), stroke.end());
        names.insert(names.end(), effect.begin(), effect.end());
        return names;
    }();
    static const std::vector<std::string> fillAndStroke = [] {
        std::vector<std::string> names = fill;
        names.insert(names.end(), stroke.begin(), stroke.end());
        return names;
    }();
    static const std::vector<std::string> none;
    const bool f = bits & Document::kFill, s = bits & Document::kStroke, e = bits & Document::kEffect;
    if (bits & Document::kStyle || (e && (f || s))) return all;
    if (f && s) return fillAndStroke;
    if (f) return fill;
    if (s) return stroke;
    if (e) return effect;
    return none;
}

class PatchBuilder {
public:
    PatchBuilder(const Document& document, std::size_t budget) : document_(document), budget_(budget) {}

    // False when the changes need the whole view.
    bool add(ArtId id, std::uint16_t bits) {
        if (!(bits & (kPlaced | kContent | kPaint))) return true;  // selected, locked, hidden: not drawn
        const doc::Art* art = document_.find(id);
        if (!art) {
            remove(id);
            return true;
        }
        if (art->kind == ArtKind::layer || document_.layerOf(id) == 0) return false;
        const doc::Art* unit = art;
        bool plainPath = art->kind == ArtKind::path;  // its own element, reached by its id
        while (document_.find(unit->parent)->kind != ArtKind::layer) {
            unit = document_.find(unit->parent);
            if (unit->kind != ArtKind::group) plainPath = false;
        }
        if (unit->kind == ArtKind::path && unit->guide) return false;
        if (unit != art) {
            // Its old element may lie elsewhere (grouped, say): gone before the unit is drawn anew.
            if (bits & kPlaced) remove(id);
            if (bits & (kPlaced | kContent) || (bits & kPaint && !plainPath)) replace(unit->id);
            else if (bits & kPaint) paint(id, bits);
            return true;
        }
        if (bits & kPlaced) place(unit->id, (bits & ~Document::kOrder & (kPlaced | kContent | kPaint)) != 0);
        else if (bits & kContent || (bits & kPaint && !plainPath)) replace(unit->id);
        else if (bits & kPaint) paint(id, bits);
        return true;
    }

    std::optional<Json> finish() {
        Json ops = Json::array();
        for (ArtId id : removed_) ops.push_back({"r", id});
        // A unit that moves and changed inside is placed drawn anew.
        for (ArtId id : replaced_)
            if (placedIds_.count(id)) placed_[document_.layerOf(id)][id] = true;
        for (auto& [layer, units] : placed_)
            if (!placeInOrder(layer, units, ops)) return std::nullopt;
        for (ArtId id : replaced_) {
            if (placedIds_.count(id)) continue;
            std::string svg = element(id);
            if (failed_) return std::nullopt;
            ops.push_back({"s", id, std::move(svg)});
        }
        paintOps(ops);
        if (failed_ || size_ > budget_) return std::nullopt;
        return ops;
    }

private:
    void remove(ArtId id) {
        removed_.push_back(id);
        size_ += 16;
    }
    void replace(ArtId id) { replaced_.insert(id); }
    void place(ArtId id, bool drawn) {
        const ArtId layer = document_.layerOf(id);
        auto& units = placed_[layer];
        auto [it, inserted] = units.emplace(id, drawn);
        if (!inserted) it->second = it->second || drawn;
        placedIds_.insert(id);
    }
    void paint(ArtId id, std::uint16_t bits) { painted_.emplace_back(id, bits); }
    // The attribute changes, grouped by the attributes they set: ["a", [name, …], runs,
    // [column, …]] (see view_patch.h). A recolour sets a few values per path and leaves the rest
    // alike: those go once, not once a path; values of one length (colours) go as one text.
    void paintOps(Json& ops) {
        struct Group {
            std::vector<ArtId> ids;
            std::vector<std::vector<std::optional<std::string>>> columns;
        };
        // In id order: runs of neighbouring ids then go as one pair (the order of attribute
        // changes to different elements does not matter).
        if (!std::is_sorted(painted_.begin(), painted_.end()))
            std::sort(painted_.begin(), painted_.end());
        std::map<const std::vector<std::string>*, Group> groups;
        for (const auto& [id, bits] : painted_) {
            if (covered(id)) continue;
            Group& group = groups[&attributesOf(bits)];
            group.ids.push_back(id);
        }
        for (auto& [names, group] : groups) {
            group.columns.assign(names->size(), std::vector<std::optional<std::string>>(group.ids.size()));
            io::forEachPaintAttribute(
                document_, group.ids,
                [&](std::size_t index, std::string_view name, std::string_view value) {
                    for (std::size_t i = 0; i < names->size(); ++i)
                        if ((*names)[i] == name) group.columns[i][index] = std::string(value);
                },
                names == &attributesOf(Document::kFill));
        }
        for (auto& [names, group] : groups) {
            Json columns = Json::array();
            for (auto& column : group.columns) columns.push_back(columnJson(column));
            ops.push_back({"a", *names, runsOf(group.ids), std::move(columns)});
        }
    }
    // Ids as [first, count, first, count, …]: one pair for each run of consecutive ids.
    Json runsOf(const std::vector<ArtId>& ids) {
        Json runs = Json::array();
        for (std::size_t i = 0; i < ids.size();) {
            std::size_t end = i + 1;
            while (end < ids.size() && ids[end] == ids[end - 1] + 1) ++end;
            runs.push_back(ids[i]);
            runs.push_back(end - i);
            size_ += 16;
            i = end;
        }
        return runs;
    }
    // One value for every id (a string, or null: removed), the values joined when all are texts
    // of one length ({"width", "joined"}), else an array of a value per id.
    Json columnJson(std::vector<std::optional<std::string>>& column) {
        auto value = [&](std::optional<std::string>& v) -> Json {
            size_ += v ? v->size() + 4 : 5;
            return v ? Json(std::move(*v)) : Json(nullptr);
        };
        const auto& first = column.front();
        if (std::all_of(column.begin(), column.end(), [&](const auto& v) { return v == first; })) return value(column.front());
        // ASCII only: the page counts characters, not bytes.
        const bool sameWidth = first && !first->empty() && std::all_of(column.begin(), column.end(), [&](const auto& v) {
            return v && v->size() == first->size() &&
                   std::all_of(v->begin(), v->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        });
        if (sameWidth) {
            std::string joined;
            joined.reserve(column.size() * first->size());
            for (const auto& v : column) joined += *v;
            size_ += joined.size() + 16;
            return {{"width", first->size()}, {"joined", std::move(joined)}};
        }
        Json values = Json::array();
        values.get_ref<Json::array_t&>().reserve(column.size());
        for (auto& v : column) values.push_back(value(v));
        return values;
    }
    // Within an object drawn anew with its unit.
    bool covered(ArtId id) const {
        for (const doc::Art* a = document_.find(id); a && a->kind != ArtKind::layer; a = document_.find(a->parent))
            if (replaced_.count(a->id) || placedDrawn(a->id)) return true;
        return false;
    }
    bool placedDrawn(ArtId id) const {
        if (!placedIds_.count(id)) return false;
        const auto& units = placed_.at(document_.layerOf(id));
        return units.at(id);
    }
    std::string element(ArtId id) {
        bool guides = false;
        std::string svg = io::exportSvgElement(document_, id, io::SvgOptions{.artIds = true}, &guides);
        if (guides || svg.empty()) failed_ = true;
        size_ += svg.size() + 24;
        if (size_ > budget_) failed_ = true;
        return svg;
    }
    // The element of the sibling a unit follows in its layer: the nearest below that the layer's
    // group holds (guides are elsewhere); 0 for none.
    bool after(const doc::IdList& children, std::size_t index, ArtId* outAfter) const {
        while (index-- > 0) {
            const doc::Art* below = document_.find(children[index]);
            if (below->kind == ArtKind::path && below->guide) continue;
            *outAfter = below->id;
            return true;
        }
        *outAfter = 0;
        return true;
    }
    bool placeInOrder(ArtId layer, const std::map<ArtId, bool>& units, Json& ops) {
        const doc::IdList& children = document_.find(layer)->children;
        std::vector<std::size_t> indices;
        if (units.size() <= 16) {
            for (const auto& unit : units) indices.push_back(indexIn(children, unit.first));
            std::sort(indices.begin(), indices.end());
        } else {
            for (std::size_t i = 0; i < children.size(); ++i)
                if (units.count(children[i])) indices.push_back(i);
        }
        for (std::size_t index : indices) {
            const ArtId id = children[index];
            ArtId below = 0;
            if (!after(children, index, &below)) return false;
            if (units.at(id)) {
                std::string svg = element(id);
                if (failed_) return false;
                ops.push_back({"p", id, layer, below, std::move(svg)});
            } else {
                ops.push_back({"p", id, layer, below, nullptr});
                size_ += 48;
            }
        }
        return true;
    }
    static std::size_t indexIn(const doc::IdList& list, ArtId id) {
        // From both ends: art is mostly made, undone and moved near the top or the bottom.
        for (std::size_t low = 0, high = list.size(); low < high;) {
            if (list[--high] == id) return high;
            if (list[low] == id) return low;
            ++low;
        }
        return list.size();
    }

    const Document& document_;
    std::size_t budget_, size_ = 0;
    bool failed_ = false;
    std::vector<ArtId> removed_;
    std::map<ArtId, std::map<ArtId, bool>> placed_;  // layer -> unit -> drawn anew
    std::set<ArtId> placedIds_, replaced_;
    std::vector<std::pair<ArtId, std::uint16_t>> painted_;
};

}  // namespace

std::optional<Json> viewPatch(const Document& document, const Document::Changes& changes, const ShownLayers& shown,
                              std::size_t budget) {
    if (changes.layers || changes.page || changes.colourModel || changes.symbols || changes.guides) return std::nullopt;
    PatchBuilder builder(document, budget);
    bool structural = false;
    for (const auto& [id, bits] : changes.objects) {
        structural |= (bits & kPlaced) != 0;
        if (!builder.add(id, bits)) return std::nullopt;
    }
    if (structural && shownLayers(document) != shown) return std::nullopt;
    return builder.finish();
}

}  // namespace kelvo::studio
