#include "session/recipe.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "io/io.h"
#include "session/session.h"
#include "session/command_words.h"
#include "session/settings.h"
#include "session/workspace.h"

namespace kelvo::session {

using doc::Art;
using doc::ArtId;
using doc::ArtKind;
using doc::Document;
using Json = nlohmann::json;

namespace {

constexpr const char* kFormat = "kelvo-recipe";

// FNV-1a, 64 bits: a check against changes by hand, not against forgery.
struct Hash {
    uint64_t value = 14695981039346656037ull;
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const T& plain) {
        add(&plain, sizeof plain);
    }
    void add(const std::string& text) {
        add(text.size());
        add(text.data(), text.size());
    }
    std::string hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
        return text;
    }
};

// The object's own content (not its children, its selection or its recipe marks).
uint64_t ownHash(const Art& art) {
    Hash hash;
    hash.add(static_cast<int>(art.kind));
    hash.add(art.closed), hash.add(art.guide), hash.add(art.hidden), hash.add(art.locked);
    hash.add(art.opacity), hash.add(art.blendMode);
    const doc::PathStyle& style = art.style;
    for (const doc::Colour* colour : {&style.fill, &style.stroke}) {
        hash.add(colour->kind);
        hash.add(colour->channel);
        hash.add(colour->reference);
    }
    hash.add(style.strokeWidth), hash.add(style.miterLimit), hash.add(style.lineCap), hash.add(style.lineJoin);
    hash.add(style.fillPaint), hash.add(style.strokePaint), hash.add(style.evenOdd);
    hash.add(art.name);
    for (const doc::Segment& segment : art.segments) {
        hash.add(segment.anchor), hash.add(segment.in), hash.add(segment.out), hash.add(segment.corner);
    }
    if (art.hasExtras()) {
        const doc::ArtExtras& extras = art.extras();
        if (extras.dash) {
            for (float length : extras.dash->lengths) hash.add(length);
            hash.add(extras.dash->offset);
        }
        hash.add(extras.placement);
        hash.add(extras.opaque.get());
        for (const doc::KeptAttribute& attribute : extras.attributes)
            if (!attribute.name.starts_with(kRecipeArtAttribute) && attribute.name != kRecipeInputAttribute) {
                hash.add(attribute.name);
                hash.add(attribute.value);
            }
    }
    return hash.value;
}

// The object and everything below it, in document order.
void subtree(const Document& document, ArtId id, std::vector<ArtId>& out) {
    const Art* art = document.find(id);
    if (art == nullptr) return;
    out.push_back(id);
    for (ArtId child : art->children) subtree(document, child, out);
}

uint64_t subtreeHash(const Document& document, ArtId id) {
    std::vector<ArtId> ids;
    subtree(document, id, ids);
    Hash hash;
    for (ArtId one : ids) {
        const Art* art = document.find(one);
        hash.add(ownHash(*art));
        hash.add(art->children.size());
    }
    return hash.value;
}

std::vector<std::string> words(const std::string& list) {
    std::vector<std::string> out;
    std::istringstream stream(list);
    for (std::string word; stream >> word;) out.push_back(word);
    return out;
}

const std::string* attributeOf(const Art& art, const std::string& name) {
    if (!art.hasExtras()) return nullptr;
    for (const doc::KeptAttribute& attribute : art.extras().attributes)
        if (attribute.name == name) return &attribute.value;
    return nullptr;
}

bool marked(const Art& art, const char* attribute, const std::string& id) {
    const std::string* list = attributeOf(art, attribute);
    if (list == nullptr) return false;
    const std::vector<std::string> ids = words(*list);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void check(doc::Status status, const char* what) {
    if (status != doc::Status::ok) throw Error(std::string("the recipe cannot be ") + what);
}

// Only these carry attributes of their own.
bool markable(const Art& art) {
    return art.kind == ArtKind::path || art.kind == ArtKind::compound || art.kind == ArtKind::group;
}

// Adds `id` to the blank-separated list in the attribute (or sets the attribute to `value`
// when `replace`).
void mark(Document& document, ArtId target, const std::string& name, const std::string& value, bool replace) {
    const Art* art = document.find(target);
    if (art == nullptr || !markable(*art)) return;
    std::vector<doc::KeptAttribute> attributes = art->extras().attributes;
    auto it = std::find_if(attributes.begin(), attributes.end(), [&](const doc::KeptAttribute& a) { return a.name == name; });
    if (it == attributes.end()) {
        attributes.push_back({name, value});
    } else if (replace) {
        it->value = value;
    } else {
        std::vector<std::string> ids = words(it->value);
        if (std::find(ids.begin(), ids.end(), value) != ids.end()) return;
        it->value += " " + value;
    }
    check(document.setAttributes(target, std::move(attributes)), "stored");
}

// A document of the page and colour model of `like`, holding nothing, keeping no history.
std::unique_ptr<Document> emptyLike(const Document& like) {
    auto copy = std::make_unique<Document>();
    copy->setHistoryBudget(0);
    copy->setPage(like.width(), like.height());
    copy->setColourModel(like.colourModel());
    return copy;
}

// The recipe marks left out of a copy.
void unmark(Document& document, ArtId id) {
    std::vector<ArtId> ids;
    subtree(document, id, ids);
    for (ArtId one : ids) {
        const Art* art = document.find(one);
        if (!art->hasExtras() || art->extras().attributes.empty()) continue;
        std::vector<doc::KeptAttribute> attributes = art->extras().attributes;
        std::erase_if(attributes, [](const doc::KeptAttribute& a) {
            return a.name.starts_with(kRecipeArtAttribute) || a.name == kRecipeInputAttribute;
        });
        document.setAttributes(one, std::move(attributes));
    }
}


// ---- Copies of inputs, exact to the bit (an SVG copy would round coordinates)

Json colourJson(const doc::Colour& colour) {
    return {colour.kind, colour.channel[0], colour.channel[1], colour.channel[2], colour.channel[3], colour.reference};
}

doc::Colour colourOf(const Json& json) {
    doc::Colour colour;
    colour.kind = json.at(0).get<int>();
    for (std::size_t i = 0; i < 4; ++i) colour.channel[i] = json.at(i + 1).get<float>();
    colour.reference = json.at(5).get<int>();
    return colour;
}

// Paths, compound paths and groups; anything else (kept markup, symbols, envelopes) cannot be
// copied exactly: false.
bool copyable(const Document& document, ArtId id) {
    const Art* art = document.find(id);
    if (art == nullptr || (art->kind != ArtKind::path && art->kind != ArtKind::compound && art->kind != ArtKind::group)) return false;
    for (ArtId child : art->children)
        if (!copyable(document, child)) return false;
    return true;
}

Json artJson(const Document& document, ArtId id) {
    const Art& art = *document.find(id);
    Json segments = Json::array();
    for (const doc::Segment& s : art.segments)
        segments.push_back({s.anchor.x, s.anchor.y, s.in.x, s.in.y, s.out.x, s.out.y, s.corner});
    const doc::PathStyle& style = art.style;
    Json json = {{"kind", static_cast<int>(art.kind)},
                 {"name", art.name},
                 {"closed", art.closed},
                 {"guide", art.guide},
                 {"hidden", art.hidden},
                 {"locked", art.locked},
                 {"opacity", art.opacity},
                 {"blend", art.blendMode},
                 {"segments", std::move(segments)},
                 {"style",
                  {colourJson(style.fill), colourJson(style.stroke), style.strokeWidth, style.miterLimit, style.lineCap,
                   style.lineJoin, style.fillPaint, style.strokePaint, style.evenOdd}}};
    if (art.hasExtras()) {
        const doc::ArtExtras& extras = art.extras();
        if (extras.dash) json["dash"] = {{"lengths", extras.dash->lengths}, {"offset", extras.dash->offset}};
        if (!extras.tags.empty()) json["tags"] = extras.tags;
        Json attributes = Json::array();
        for (const doc::KeptAttribute& attribute : extras.attributes) attributes.push_back({attribute.name, attribute.value});
        if (!attributes.empty()) json["attributes"] = std::move(attributes);
    }
    Json children = Json::array();
    for (ArtId child : art.children) children.push_back(artJson(document, child));
    if (!children.empty()) json["children"] = std::move(children);
    return json;
}

ArtId artFromJson(Document& document, const Json& json, doc::Placement placement, ArtId reference) {
    const auto kind = static_cast<ArtKind>(json.at("kind").get<int>());
    if (kind != ArtKind::path && kind != ArtKind::compound && kind != ArtKind::group) throw Error("an input of an unknown kind");
    ArtId made = 0;
    check(document.newArt(kind, placement, reference, &made), "used");
    if (json.contains("children"))
        for (const Json& child : json["children"]) artFromJson(document, child, doc::Placement::insideOnTop, made);
    if (kind == ArtKind::path) {
        std::vector<doc::Segment> segments;
        for (const Json& s : json.at("segments"))
            segments.push_back({{s.at(0).get<double>(), s.at(1).get<double>()},
                                {s.at(2).get<double>(), s.at(3).get<double>()},
                                {s.at(4).get<double>(), s.at(5).get<double>()},
                                s.at(6).get<bool>()});
        check(document.setAllSegments(made, segments), "used");
        check(document.setClosed(made, json.at("closed").get<bool>()), "used");
        check(document.setGuide(made, json.at("guide").get<bool>()), "used");
        const Json& s = json.at("style");
        doc::PathStyle style;
        style.fill = colourOf(s.at(0));
        style.stroke = colourOf(s.at(1));
        style.strokeWidth = s.at(2).get<float>();
        style.miterLimit = s.at(3).get<float>();
        style.lineCap = s.at(4).get<int>();
        style.lineJoin = s.at(5).get<int>();
        style.fillPaint = s.at(6).get<bool>();
        style.strokePaint = s.at(7).get<bool>();
        style.evenOdd = s.at(8).get<bool>();
        check(document.setStyle(made, style), "used");
        if (json.contains("dash"))
            check(document.setDash(made, doc::Dash{json["dash"].at("lengths").get<std::vector<float>>(), json["dash"].at("offset").get<float>()}),
                  "used");
    }
    if (!json.at("name").get<std::string>().empty()) check(document.setName(made, json["name"].get<std::string>()), "used");
    if (json.contains("tags"))
        for (const auto& [tag, value] : json["tags"].items()) check(document.setTag(made, tag, value.get<std::string>()), "used");
    if (json.contains("attributes")) {
        std::vector<doc::KeptAttribute> attributes;
        for (const Json& attribute : json["attributes"]) attributes.push_back({attribute.at(0).get<std::string>(), attribute.at(1).get<std::string>()});
        check(document.setAttributes(made, std::move(attributes)), "used");
    }
    check(document.setOpacity(made, json.at("opacity").get<float>()), "used");
    check(document.setBlendMode(made, json.at("blend").get<int>()), "used");
    if (json.at("hidden").get<bool>()) check(document.setHidden(made, true), "used");
    if (json.at("locked").get<bool>()) check(document.setLocked(made, true), "used");
    return made;
}

}  // namespace

// ---- The recipe's text

std::string Recipe::text() const {
    Json inputsJson = Json::array();
    for (const Input& input : inputs)
        inputsJson.push_back({{"id", input.id},
                              {"selected", input.selected},
                              {"consumed", input.consumed},
                              {"changed", input.changed},
                              {"marked", input.marked}});
    Json json = {{"format", kFormat},
                 {"version", kVersion},
                 {"id", id},
                 {"filter", filter},
                 {"opened", opened ? Json(toHex(*opened)) : Json(nullptr)},
                 {"confirmed", toHex(confirmed)},
                 {"seed", seed},
                 {"view", {{"zoom", zoom}, {"center", {center.x, center.y}}}},
                 {"actions", actions},
                 {"inputs", std::move(inputsJson)},
                 {"copies", copies},
                 {"art", art}};
    if (!(placed == doc::Matrix{}) || placedLineScale != 1)
        json["placed"] = {placed.a, placed.b, placed.c, placed.d, placed.tx, placed.ty, placedLineScale};
    Hash hash;
    hash.add(json.dump());
    json["check"] = hash.hex();
    return json.dump();
}

Recipe Recipe::parse(const std::string& text, const std::string& where) {
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object() || json.value("format", "") != kFormat)
        throw Error(where + ": not a recipe of kelvo");
    if (!json["version"].is_number_integer() || json["version"].get<int64_t>() > kVersion)
        throw Error(where + ": a recipe of a newer kelvo (version " + json["version"].dump() + "; this one reads " +
                    std::to_string(kVersion) + ")");
    const std::string given = json.value("check", "");
    json.erase("check");
    Hash hash;
    hash.add(json.dump());
    if (given != hash.hex()) throw Error(where + ": the recipe was changed by hand (its check does not match); it is not used");
    try {
        Recipe recipe;
        recipe.id = json.at("id").get<std::string>();
        recipe.filter = json.at("filter").get<std::string>();
        if (!json.at("opened").is_null()) recipe.opened = fromHex(json.at("opened").get<std::string>()).value();
        recipe.confirmed = fromHex(json.at("confirmed").get<std::string>()).value();
        recipe.seed = json.at("seed").get<uint64_t>();
        recipe.zoom = json.at("view").at("zoom").get<float>();
        recipe.center = doc::Point{json.at("view").at("center").at(0).get<double>(), json.at("view").at("center").at(1).get<double>()};
        recipe.actions = json.at("actions").get<std::vector<std::string>>();
        for (const Json& input : json.at("inputs"))
            recipe.inputs.push_back({input.at("id").get<std::string>(), input.at("selected").get<std::vector<int>>(),
                                     input.at("consumed").get<bool>(), input.at("changed").get<bool>(), input.at("marked").get<bool>()});
        recipe.copies = json.at("copies");
        if (!recipe.copies.is_array()) throw Error("");
        recipe.art = json.at("art").get<std::string>();
        if (json.contains("placed")) {
            const Json& m = json["placed"];
            recipe.placed = doc::Matrix{m.at(0).get<double>(), m.at(1).get<double>(), m.at(2).get<double>(),
                                        m.at(3).get<double>(), m.at(4).get<double>(), m.at(5).get<double>()};
            recipe.placedLineScale = m.at(6).get<double>();
        }
        return recipe;
    } catch (const std::exception&) {
        throw Error(where + ": an incomplete recipe");
    }
}

// ---- Recipes in a drawing

std::vector<std::string> recipeIds(const Document& document) {
    std::vector<std::string> ids;
    const std::string prefix = kRecipeTextPrefix;
    document.forEach([&](const Art& art) {
        if (!art.hasExtras()) return;
        for (const doc::KeptAttribute& attribute : art.extras().attributes)
            if (attribute.name.starts_with(prefix) && attribute.name.size() > prefix.size())
                ids.push_back(attribute.name.substr(prefix.size()));
    });
    return ids;
}

Recipe readRecipe(const Document& document, const std::string& id) {
    const std::string name = kRecipeTextPrefix + id;
    const std::string* text = nullptr;
    document.forEach([&](const Art& art) {
        if (text == nullptr) text = attributeOf(art, name);
    });
    if (text == nullptr) {
        std::vector<std::string> known = recipeIds(document);
        std::string list;
        for (const std::string& one : known) list += (list.empty() ? "" : ", ") + one;
        throw Error("no recipe " + quote(id) + " in the drawing" + (list.empty() ? " (it holds none)" : " (it holds " + list + ")"));
    }
    Recipe recipe = Recipe::parse(*text, "recipe " + id);
    if (recipe.id != id) throw Error("recipe " + id + ": the recipe was changed by hand (it names itself " + quote(recipe.id) + ")");
    return recipe;
}

namespace {

std::vector<ArtId> markedObjects(const Document& document, const char* attribute, const std::string& id) {
    std::vector<ArtId> found;
    std::unordered_set<ArtId> inside;
    document.forEach([&](const Art& art) {
        if (inside.count(art.parent)) {
            inside.insert(art.id);
            return;
        }
        if (art.kind != ArtKind::layer && marked(art, attribute, id)) {
            found.push_back(art.id);
            inside.insert(art.id);
        }
    });
    return found;
}

}  // namespace

std::vector<ArtId> recipeArt(const Document& document, const std::string& id) {
    return markedObjects(document, kRecipeArtAttribute, id);
}

std::vector<ArtId> recipeInputs(const Document& document, const std::string& id) {
    return markedObjects(document, kRecipeInputAttribute, id);
}

std::optional<std::string> recipeAt(const Document& document, ArtId id) {
    for (const Art* art = document.find(id); art != nullptr && art->kind != ArtKind::layer; art = document.find(art->parent)) {
        const std::string* list = attributeOf(*art, kRecipeArtAttribute);
        if (list == nullptr) continue;
        std::vector<std::string> ids = words(*list);
        // The newest recipe that still has its text.
        const std::vector<std::string> stored = recipeIds(document);
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
            if (std::find(stored.begin(), stored.end(), *it) != stored.end()) return *it;
    }
    return std::nullopt;
}

std::string newRecipeId(const Document& document) {
    std::unordered_set<std::string> used;
    document.forEach([&](const Art& art) {
        for (const char* name : {kRecipeArtAttribute, kRecipeInputAttribute})
            if (const std::string* list = attributeOf(art, name))
                for (std::string& one : words(*list)) used.insert(std::move(one));
    });
    for (const std::string& one : recipeIds(document)) used.insert(one);
    for (int n = 1;; ++n)
        if (!used.count("r" + std::to_string(n))) return "r" + std::to_string(n);
}

std::string artFingerprint(const Document& document, const std::vector<ArtId>& art) {
    // Copied and written a piece at a time, so that a large result is never held twice.
    constexpr std::size_t kPiece = 2000;
    Hash hash;
    hash.add(art.size());
    for (std::size_t start = 0; start < art.size(); start += kPiece) {
        std::unique_ptr<Document> copy = emptyLike(document);
        for (std::size_t i = start; i < std::min(art.size(), start + kPiece); ++i)
            if (document.find(art[i]) != nullptr) unmark(*copy, copyArt(document, art[i], *copy, doc::Placement::aboveAll, 0));
        hash.add(io::exportSvg(*copy));
    }
    return hash.hex();
}

// ---- Recording

CommandSnapshot::CommandSnapshot(const Document& document) {
    document.forEach([&](const Art& art) {
        if (art.kind != ArtKind::layer) hashes_.emplace_back(art.id, ownHash(art));
    });
    std::sort(hashes_.begin(), hashes_.end());
    inputs_ = selectedObjects(document);
    copies_ = emptyLike(document);
    for (ArtId input : inputs_) {
        std::vector<ArtId> ids;
        subtree(document, input, ids);
        std::vector<int> selected;
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (document.find(ids[i])->selected) selected.push_back(static_cast<int>(i));
        selected_.push_back(std::move(selected));
        copyArt(document, input, *copies_, doc::Placement::aboveAll, 0);
        hashes_.emplace_back(0, subtreeHash(document, input));  // kept apart: id 0 sorts first
    }
    std::stable_sort(hashes_.begin(), hashes_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void CommandSnapshot::finish(const Document& document, Recipe& recipe, std::vector<ArtId>* art, std::vector<ArtId>* inputs) const {
    // Ids 0 first: the inputs' subtree hashes, in input order.
    const std::size_t inputCount = inputs_.size();
    auto before = [&](ArtId id) -> std::optional<uint64_t> {
        auto it = std::lower_bound(hashes_.begin() + static_cast<std::ptrdiff_t>(inputCount), hashes_.end(), id,
                                   [](const auto& entry, ArtId key) { return entry.first < key; });
        if (it == hashes_.end() || it->first != id) return std::nullopt;
        return it->second;
    };
    std::unordered_set<ArtId> withinInputs;
    recipe.inputs.clear();
    inputs->clear();
    std::vector<bool> keepCopy;
    for (std::size_t i = 0; i < inputCount; ++i) {
        const ArtId input = inputs_[i];
        const Art* live = document.find(input);
        Recipe::Input entry;
        entry.id = copies_->find(copies_->find(copies_->currentLayer())->children[i])->name;
        entry.selected = selected_[i];
        entry.consumed = live == nullptr;
        entry.changed = live != nullptr && subtreeHash(document, input) != hashes_[i].second;
        entry.marked = live == nullptr || markable(*live);
        if (live != nullptr) {
            inputs->push_back(input);
            std::vector<ArtId> ids;
            subtree(document, input, ids);
            withinInputs.insert(ids.begin(), ids.end());
        }
        keepCopy.push_back(entry.consumed || entry.changed);
        recipe.inputs.push_back(std::move(entry));
    }
    // The copies of the consumed and changed inputs.
    const Art* layer = copies_->find(copies_->currentLayer());
    recipe.copies = Json::array();
    for (std::size_t i = 0; i < inputCount; ++i) {
        if (!keepCopy[i]) continue;
        if (!copyable(*copies_, layer->children[i])) throw Error("an input it changed is not a path or group, and cannot be kept");
        recipe.copies.push_back(artJson(*copies_, layer->children[i]));
    }

    std::unordered_set<ArtId> chosen;
    art->clear();
    document.forEach([&](const Art& object) {
        if (object.kind == ArtKind::layer || chosen.count(object.parent)) {
            if (chosen.count(object.parent)) chosen.insert(object.id);
            return;
        }
        bool take = false;
        if (std::find(inputs_.begin(), inputs_.end(), object.id) != inputs_.end()) {
            const std::size_t i = static_cast<std::size_t>(std::find(inputs_.begin(), inputs_.end(), object.id) - inputs_.begin());
            take = recipe.inputs[i].changed;
        } else if (!withinInputs.count(object.id)) {
            std::optional<uint64_t> old = before(object.id);
            take = !old || *old != ownHash(object);
        }
        if (take) {
            chosen.insert(object.id);
            art->push_back(object.id);
        }
    });
}

void storeRecipe(Document& document, const Recipe& recipe, const std::vector<ArtId>& art, const std::vector<ArtId>& inputs) {
    if (art.empty()) return;
    for (ArtId id : art) mark(document, id, kRecipeArtAttribute, recipe.id, false);
    for (ArtId id : inputs) mark(document, id, kRecipeInputAttribute, recipe.id, false);
    auto head = std::find_if(art.begin(), art.end(), [&](ArtId id) { return markable(*document.find(id)); });
    if (head != art.end()) mark(document, *head, kRecipeTextPrefix + recipe.id, recipe.text(), true);
}

namespace {

void selectIn(Document& document, ArtId top, const std::vector<int>& selected) {
    std::vector<ArtId> ids;
    subtree(document, top, ids);
    for (int index : selected)
        if (index >= 0 && static_cast<std::size_t>(index) < ids.size()) check(document.setSelected(ids[static_cast<std::size_t>(index)], true), "used");
}

}  // namespace

void restoreInputs(Document& document, const Recipe& recipe, bool replaceArt) {
    const std::vector<ArtId> art = replaceArt ? recipeArt(document, recipe.id) : std::vector<ArtId>{};
    // The inputs the recipe left: by their marks in its own drawing, else (and for kept markup,
    // which carries no marks) by their ids.
    std::vector<ArtId> live;
    const std::vector<ArtId> markedInputs = replaceArt ? recipeInputs(document, recipe.id) : std::vector<ArtId>{};
    std::size_t nextMarked = 0;
    for (const Recipe::Input& input : recipe.inputs) {
        if (input.consumed) continue;
        if (replaceArt && input.marked) {
            if (nextMarked >= markedInputs.size()) break;
            live.push_back(markedInputs[nextMarked++]);
            continue;
        }
        if (input.changed) continue;  // from its copy
        ArtId found = 0;
        if (!input.id.empty())
            document.forEach([&](const Art& object) {
                if (found == 0 && object.kind != ArtKind::layer && object.name == input.id) found = object.id;
            });
        if (found == 0)
            throw Error("recipe " + recipe.id + ": its input " + (input.id.empty() ? std::string("without an id") : quote(input.id)) +
                        " is not in the drawing");
        live.push_back(found);
    }
    if (nextMarked != markedInputs.size() ||
        (replaceArt && static_cast<std::size_t>(std::count_if(recipe.inputs.begin(), recipe.inputs.end(), [](const Recipe::Input& i) {
             return !i.consumed && i.marked;
         })) != markedInputs.size()))
        throw Error("recipe " + recipe.id + ": its inputs were removed or added by hand");
    const auto needed = std::count_if(recipe.inputs.begin(), recipe.inputs.end(), [](const Recipe::Input& i) { return i.consumed || i.changed; });
    if (static_cast<std::size_t>(needed) != recipe.copies.size()) throw Error("recipe " + recipe.id + ": its copy of the inputs is incomplete");
    auto restore = [&](std::size_t index, doc::Placement placement, ArtId reference) {
        try {
            return artFromJson(document, recipe.copies.at(index), placement, reference);
        } catch (const nlohmann::json::exception&) {
            throw Error("recipe " + recipe.id + ": its copy of the inputs cannot be read");
        }
    };

    document.forEach([&](const Art& object) {
        if (object.selected && object.kind != ArtKind::layer) document.setSelected(object.id, false);
    });
    const ArtId anchor = art.empty() ? 0 : art.front();
    if (anchor != 0) check(document.setCurrentLayer(document.layerOf(anchor)), "used");
    std::vector<ArtId> restored, replaced;
    std::size_t liveIndex = 0, copyIndex = 0;
    for (const Recipe::Input& input : recipe.inputs) {
        if (input.consumed) {
            restored.push_back(restore(copyIndex++, anchor != 0 ? doc::Placement::below : doc::Placement::aboveAll, anchor));
        } else if (input.changed && replaceArt) {
            const ArtId was = live[liveIndex++];
            restored.push_back(restore(copyIndex++, doc::Placement::below, was));
            replaced.push_back(was);
        } else if (input.changed) {
            restored.push_back(restore(copyIndex++, doc::Placement::aboveAll, 0));
        } else {
            restored.push_back(live[liveIndex++]);
        }
    }
    // Copies of inputs that were moved with the art since.
    if (!(recipe.placed == doc::Matrix{}) || recipe.placedLineScale != 1)
        for (std::size_t i = 0; i < recipe.inputs.size(); ++i)
            if (recipe.inputs[i].consumed || recipe.inputs[i].changed)
                check(document.transform(restored[i], recipe.placed, static_cast<float>(recipe.placedLineScale)), "placed");
    for (ArtId id : replaced) check(document.dispose(id), "used");
    for (ArtId id : art)
        if (document.find(id) != nullptr) check(document.dispose(id), "used");
    for (std::size_t i = 0; i < restored.size(); ++i) selectIn(document, restored[i], recipe.inputs[i].selected);
}

}  // namespace kelvo::session
