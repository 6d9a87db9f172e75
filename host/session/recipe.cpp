/*
 * Records what a command did to a drawing as a recipe kept on the art it made, and puts that
 * command's inputs back. A CommandSnapshot taken before the command holds an own-content hash of
 * each object, the selected inputs with the indexes of their selected objects, and exact copies of
 * them; finish compares the drawing with it to tell which inputs were consumed, changed or kept
 * and which art is new or changed, and writes copies of the consumed and changed inputs as tokens.
 * storeRecipe marks that art and the surviving inputs with the recipe's id and stores
 * Recipe::text; readRecipe and Recipe::parse read it back, and restoreInputs rebuilds the inputs
 * and removes the art.
 */
#include "session/recipe.h"

#include <algorithm>
#include <charconv>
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
    // Starts at the 64-bit FNV offset basis; each byte is xored in and then multiplied by the FNV
    // prime, so byte order matters.
    uint64_t value = 14695981039346656037ull;
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
    }
    // Hashes a value's bytes as stored, so values that compare equal with different bits, such as
    // 0.0 and -0.0, hash apart.
    template <class T>
    void add(const T& plain) {
        add(&plain, sizeof plain);
    }
    // Picked over the template for a std::string, so its characters are hashed rather than the
    // string object. The length goes first, so "ab" then "c" differs from "a" then "bc".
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
        // Attributes that doc::isNoteAttribute accepts are skipped, so writing or removing them,
        // as unmark does, leaves the hash unchanged.
        for (const doc::KeptAttribute& attribute : extras.attributes)
            if (!doc::isNoteAttribute(attribute.name)) {
                hash.add(attribute.name);
                hash.add(attribute.value);
            }
    }
    return hash.value;
}

// The object and everything below it, in document order.
void subtree(const Document& document, ArtId id, std::vector<ArtId>& out) {
    // Pre-order, each object before its children; an id that is not found adds nothing, its
    // subtree included.
    const Art* art = document.find(id);
    if (art == nullptr) return;
    out.push_back(id);
    for (ArtId child : art->children) subtree(document, child, out);
}

// Each object's hash is followed by its child count, so the same contents in another shape differ:
// A holding B and C counts 2, 0, 0, while A holding B holding C counts 1, 1, 0.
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

// Splits on whitespace; an empty or blank list gives no words.
std::vector<std::string> words(const std::string& list) {
    std::vector<std::string> out;
    std::istringstream stream(list);
    for (std::string word; stream >> word;) out.push_back(word);
    return out;
}

// The first attribute with exactly that name, or null when the object has no extras or no such
// attribute.
const std::string* attributeOf(const Art& art, const std::string& name) {
    if (!art.hasExtras()) return nullptr;
    for (const doc::KeptAttribute& attribute : art.extras().attributes)
        if (attribute.name == name) return &attribute.value;
    return nullptr;
}

// Whole-word match, so id "r1" is not found in "r10 r12".
bool marked(const Art& art, const char* attribute, const std::string& id) {
    const std::string* list = attributeOf(art, attribute);
    if (list == nullptr) return false;
    const std::vector<std::string> ids = words(*list);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Any status but ok becomes an Error ending in `what`, such as "the recipe cannot be used".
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
    // A missing or unmarkable target is passed over without an error.
    if (art == nullptr || !markable(*art)) return;
    // The attributes are copied, edited and written back whole through setAttributes.
    std::vector<doc::KeptAttribute> attributes = art->extras().attributes;
    auto it = std::find_if(attributes.begin(), attributes.end(), [&](const doc::KeptAttribute& a) { return a.name == name; });
    if (it == attributes.end()) {
        attributes.push_back({name, value});
    } else if (replace) {
        it->value = value;
    } else {
        std::vector<std::string> ids = words(it->value);
        // An id already in the list leaves it as it is and writes nothing: "r1 r2" plus "r2"
        // stays, plus "r3" becomes "r1 r2 r3".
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
        // Objects with no attributes are passed over without a call to setAttributes.
        if (!art->hasExtras() || art->extras().attributes.empty()) continue;
        std::vector<doc::KeptAttribute> attributes = art->extras().attributes;
        std::erase_if(attributes, [](const doc::KeptAttribute& a) {
            return doc::isNoteAttribute(a.name);
        });
        document.setAttributes(one, std::move(attributes));
    }
}


// ---- Copies of inputs, exact to the bit (an SVG copy would round coordinates)

// The copies are text of their own, written and read without a JSON tree (a recolouring of
// 50,000 paths keeps 50,000 copies): blank-separated tokens, numbers in their shortest exact
// form, texts in hexadecimal ("-" for none). An object: kind closed guide hidden locked opacity
// blend name, its attributes and tags (count, then name value pairs), its dash ("-" or count,
// lengths, offset), its style (fill and stroke: kind, four channels, reference; width, miter
// limit, cap, join, fill on, stroke on, even-odd), its segments (count, then anchor, in, out,
// corner) and its children (count, then each).

class CopyWriter {
public:
    // Appends each token followed by one blank to the caller's string, which must outlive the
    // writer.
    explicit CopyWriter(std::string& out) : out_(out) {}
    template <class T>
    void number(T value) {
        char buffer[40];
        // std::to_chars without a format writes the shortest text that reads back to the same
        // value.
        auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, error == std::errc() ? end : buffer);
        out_ += ' ';
    }
    void text(const std::string& value) {
        // An empty text cannot be a token, so it is written as "-", which hexadecimal text never
        // is.
        out_ += value.empty() ? std::string("-") : toHex(value);
        out_ += ' ';
    }
    void colour(const doc::Colour& colour) {
        number(colour.kind);
        for (float channel : colour.channel) number(channel);
        number(colour.reference);
    }
    // Writes the fields in exactly the order CopyReader::art reads them, so a change must be made
    // in both. Children follow recursively after the segments, so the text is pre-order.
    void art(const Document& document, ArtId id) {
        const Art& art = *document.find(id);
        number(static_cast<int>(art.kind));
        for (bool flag : {art.closed, art.guide, art.hidden, art.locked}) number(flag ? 1 : 0);
        number(art.opacity);
        number(static_cast<int>(art.blendMode));
        text(art.name);
        const doc::ArtExtras& extras = art.extras();
        number(extras.attributes.size());
        for (const doc::KeptAttribute& attribute : extras.attributes) text(attribute.name), text(attribute.value);
        number(extras.tags.size());
        for (const auto& [tag, value] : extras.tags) text(tag), text(value);
        if (!extras.dash) {
            out_ += "- ";
        } else {
            number(extras.dash->lengths.size());
            for (float length : extras.dash->lengths) number(length);
            number(extras.dash->offset);
        }
        const doc::PathStyle& style = art.style;
        colour(style.fill), colour(style.stroke);
        number(style.strokeWidth), number(style.miterLimit), number(style.lineCap), number(style.lineJoin);
        for (bool flag : {style.fillPaint, style.strokePaint, style.evenOdd}) number(flag ? 1 : 0);
        number(art.segments.size());
        for (const doc::Segment& segment : art.segments) {
            number(segment.anchor.x), number(segment.anchor.y);
            for (const doc::Point& point : {segment.in, segment.out}) {
                if (point == segment.anchor) out_ += "= ";  // a direction point on its anchor
                else number(point.x), number(point.y);
            }
            number(segment.corner ? 1 : 0);
        }
        number(art.children.size());
        for (ArtId child : art.children) this->art(document, child);
    }

private:
    std::string& out_;
};

class CopyReader {
public:
    // `where` names the source in every error; the text is viewed, not copied, so it must outlive
    // the reader.
    CopyReader(std::string_view text, std::string where) : text_(text), where_(std::move(where)) {}
    // Skips blanks and reports whether the text is used up.
    bool done() {
        while (at_ < text_.size() && text_[at_] == ' ') ++at_;
        return at_ >= text_.size();
    }
    template <class T>
    T number() {
        // The whole token must be a number of type T: "1.5" read as an int stops at the point and
        // fails.
        std::string_view token = next();
        T value{};
        auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        if (error != std::errc() || end != token.data() + token.size()) fail();
        return value;
    }
    std::string text() {
        std::string_view token = next();
        // "-" stands for an empty text, as CopyWriter writes it.
        if (token == "-") return {};
        std::optional<std::string> value = fromHex(std::string(token));
        if (!value) fail();
        return *value;
    }
    doc::Colour colour() {
        doc::Colour colour;
        colour.kind = number<int>();
        for (float& channel : colour.channel) channel = number<float>();
        colour.reference = number<int>();
        return colour;
    }
    // The next object, made in `document` at `placement` beside `reference`.
    ArtId art(Document& document, doc::Placement placement, ArtId reference) {
        // Only the kinds copyable accepts are rebuilt; any other number fails.
        const auto kind = static_cast<ArtKind>(number<int>());
        if (kind != ArtKind::path && kind != ArtKind::compound && kind != ArtKind::group) fail();
        bool flags[4];
        for (bool& flag : flags) flag = number<int>() != 0;
        const float opacity = number<float>();
        const int blend = number<int>();
        const std::string name = text();
        std::vector<doc::KeptAttribute> attributes(count());
        for (doc::KeptAttribute& attribute : attributes) attribute.name = text(), attribute.value = text();
        std::vector<std::pair<std::string, std::string>> tags(count());
        for (auto& [tag, value] : tags) tag = text(), value = text();
        std::optional<doc::Dash> dash;
        // "-" means no dash; otherwise a count, the lengths and an offset follow.
        if (peek() == "-") {
            next();
        } else {
            dash.emplace();
            dash->lengths.resize(count());
            for (float& length : dash->lengths) length = number<float>();
            dash->offset = number<float>();
        }
        doc::PathStyle style;
        style.fill = colour(), style.stroke = colour();
        style.strokeWidth = number<float>(), style.miterLimit = number<float>();
        style.lineCap = number<int>(), style.lineJoin = number<int>();
        style.fillPaint = number<int>() != 0, style.strokePaint = number<int>() != 0, style.evenOdd = number<int>() != 0;
        std::vector<doc::Segment> segments(count());
        for (doc::Segment& segment : segments) {
            segment.anchor.x = number<double>(), segment.anchor.y = number<double>();
            for (doc::Point* point : {&segment.in, &segment.out}) {
                // "=" puts the direction point on its anchor, as the writer abbreviates it.
                if (peek() == "=") {
                    next();
                    *point = segment.anchor;
                } else {
                    point->x = number<double>(), point->y = number<double>();
                }
            }
            segment.corner = number<int>() != 0;
        }
        // The object is made before its children are read, because each child that follows in the
        // text is made inside it on top; its own fields are set only after they are all in.
        ArtId made = 0;
        check(document.newArt(kind, placement, reference, &made), "used");
        const std::size_t children = count();
        for (std::size_t i = 0; i < children; ++i) art(document, doc::Placement::insideOnTop, made);
        // Segments, closed, guide, style and dash are set on paths only.
        if (kind == ArtKind::path) {
            check(document.setAllSegments(made, segments), "used");
            check(document.setClosed(made, flags[0]), "used");
            check(document.setGuide(made, flags[1]), "used");
            check(document.setStyle(made, style), "used");
            if (dash) check(document.setDash(made, dash), "used");
        }
        if (!name.empty()) check(document.setName(made, name), "used");
        for (const auto& [tag, value] : tags) check(document.setTag(made, tag, value), "used");
        if (!attributes.empty()) check(document.setAttributes(made, std::move(attributes)), "used");
        check(document.setOpacity(made, opacity), "used");
        check(document.setBlendMode(made, blend), "used");
        if (flags[2]) check(document.setHidden(made, true), "used");
        if (flags[3]) check(document.setLocked(made, true), "used");
        return made;
    }

    // A count larger than the whole text's length is refused before any vector is sized, since
    // each counted item takes at least one character, so a damaged count cannot ask for a vast
    // allocation.
    std::size_t count() {
        const auto n = number<std::size_t>();
        if (n > text_.size()) fail();  // more than the text could hold
        return n;
    }
private:
    std::string_view peek() {
        const std::size_t saved = at_;
        std::string_view token = next();
        at_ = saved;
        return token;
    }
    std::string_view next() {
        if (done()) fail();
        // A token runs to the next blank or the end of the text; done() has already skipped the
        // blanks before it.
        const std::size_t end = std::min(text_.find(' ', at_), text_.size());
        std::string_view token = text_.substr(at_, end - at_);
        at_ = end;
        return token;
    }
    [[noreturn]] void fail() { throw Error(where_ + ": its copy of the inputs cannot be read"); }
    std::string_view text_;
    std::size_t at_ = 0;
    std::string where_;
};

// Paths, compound paths and groups; anything else (kept markup, symbols, envelopes) cannot be
// copied exactly: false.
bool copyable(const Document& document, ArtId id) {
    const Art* art = document.find(id);
    if (art == nullptr || (art->kind != ArtKind::path && art->kind != ArtKind::compound && art->kind != ArtKind::group)) return false;
    for (ArtId child : art->children)
        if (!copyable(document, child)) return false;
    return true;
}

}  // namespace

// ---- The recipe's text

std::string Recipe::text() const {
    // The inputs as tokens too (a recolouring has thousands): id, flags (1 consumed, 2 changed,
    // 4 marked), the count of its selected objects and their indexes.
    std::string inputsText;
    CopyWriter inputWriter(inputsText);
    for (const Input& input : inputs) {
        inputWriter.text(input.id);
        // Example: a consumed, marked input with selected indexes 0 and 2 is written as its hex
        // id, 5, 2, 0 and 2.
        inputWriter.number((input.consumed ? 1 : 0) | (input.changed ? 2 : 0) | (input.marked ? 4 : 0));
        inputWriter.number(input.selected.size());
        for (int index : input.selected) inputWriter.number(index);
    }
    Json json = {{"format", kFormat},
                 {"version", kVersion},
                 {"id", id},
                 {"filter", filter},
                 {"opened", opened ? Json(toHex(*opened)) : Json(nullptr)},
                 {"confirmed", toHex(confirmed)},
                 {"seed", seed},
                 {"view", {{"zoom", zoom}, {"center", {center.x, center.y}}}},
                 {"actions", actions},
                 {"inputs", std::move(inputsText)},
                 {"art", art}};
    // "placed" is written only when the art has been moved or its strokes scaled.
    if (!(placed == doc::Matrix{}) || placedLineScale != 1)
        json["placed"] = {placed.a, placed.b, placed.c, placed.d, placed.tx, placed.ty, placedLineScale};
    // The copies (plain tokens, nothing to escape) are written beside the tree, not through it.
    Hash hash;
    // The check covers the tree's dump without "check" and "copies", then the copies;
    // nlohmann::json keeps object keys sorted, so parse can dump the tree it reads and get the
    // same text.
    hash.add(json.dump());
    hash.add(copies);
    json["check"] = hash.hex();
    std::string text = json.dump();
    // Takes off the closing brace so that "copies" can be appended as the last member and the
    // object closed again.
    text.pop_back();
    text += ",\"copies\":\"";
    text += copies;
    text += "\"}";
    return text;
}

Recipe Recipe::parse(const std::string& text, const std::string& where) {
    // Parsed without exceptions: malformed text comes back discarded and is refused as not a
    // recipe.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object() || json.value("format", "") != kFormat)
        throw Error(where + ": not a recipe of kelvo");
    // A newer version is refused; the same or an older one is read.
    if (!json["version"].is_number_integer() || json["version"].get<int64_t>() > kVersion)
        throw Error(where + ": a recipe of a newer kelvo (version " + json["version"].dump() + "; this one reads " +
                    std::to_string(kVersion) + ")");
    // "check" and "copies" are removed before hashing, which gives back the tree Recipe::text
    // hashed.
    const std::string given = json.value("check", "");
    json.erase("check");
    const std::string copies = json.value("copies", "");
    json.erase("copies");
    Hash hash;
    hash.add(json.dump());
    hash.add(copies);
    if (given != hash.hex()) throw Error(where + ": the recipe was changed by hand (its check does not match); it is not used");
    // A missing field, a wrong type or undecodable hex raises a std::exception (from json.at, get
    // or optional::value), and each is reported as an incomplete recipe.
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
        const std::string inputsText = json.at("inputs").get<std::string>();
        CopyReader inputs(inputsText, where);
        // Inputs are read until the text is used up, in the layout Recipe::text writes.
        while (!inputs.done()) {
            Recipe::Input input;
            input.id = inputs.text();
            const int flags = inputs.number<int>();
            input.consumed = (flags & 1) != 0, input.changed = (flags & 2) != 0, input.marked = (flags & 4) != 0;
            input.selected.resize(inputs.count());
            for (int& index : input.selected) index = inputs.number<int>();
            recipe.inputs.push_back(std::move(input));
        }
        recipe.copies = copies;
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
    // Every attribute named with the prefix and something after it gives one id, in the order
    // forEach visits; ids are not made unique.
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
        // Keeps the first text found; later objects cannot replace it.
        if (text == nullptr) text = attributeOf(art, name);
    });
    if (text == nullptr) {
        // The message lists the ids the drawing does hold, or says it holds none.
        std::vector<std::string> known = recipeIds(document);
        std::string list;
        for (const std::string& one : known) list += (list.empty() ? "" : ", ") + one;
        throw Error("no recipe " + quote(id) + " in the drawing" + (list.empty() ? " (it holds none)" : " (it holds " + list + ")"));
    }
    Recipe recipe = Recipe::parse(*text, "recipe " + id);
    // The check cannot see an attribute renamed by hand, so the id inside the text must match the
    // one it was found under.
    if (recipe.id != id) throw Error("recipe " + id + ": the recipe was changed by hand (it names itself " + quote(recipe.id) + ")");
    return recipe;
}

namespace {

// Once an object is found, any object reached later whose parent is in `inside` joins it and is
// skipped, so marked objects inside a found one are not returned again; layers never are.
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
    // Walks from the object up through its parents, stopping at a layer or a missing parent; the
    // first ancestor carrying art marks with a stored text decides.
    for (const Art* art = document.find(id); art != nullptr && art->kind != ArtKind::layer; art = document.find(art->parent)) {
        const std::string* list = attributeOf(*art, kRecipeArtAttribute);
        if (list == nullptr) continue;
        std::vector<std::string> ids = words(*list);
        // The newest recipe that still has its text.
        const std::vector<std::string> stored = recipeIds(document);
        // mark appends ids, so reading from the end takes the newest; an ancestor whose ids all
        // lack text leaves the search to its parent.
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
            if (std::find(stored.begin(), stored.end(), *it) != stored.end()) return *it;
    }
    return std::nullopt;
}

// An id counts as used when it is in either mark list or names a stored text; the first free "r"
// plus a number from 1 is returned: with r1 and r3 used, r2.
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
    // Each piece of up to 2000 objects is copied into a fresh empty document with its recipe marks
    // stripped, exported as SVG and hashed, so the count and contents decide the result but the
    // marks do not; ids no longer in the document are skipped.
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
    // One (id, own hash) pair per non-layer object, sorted by id so that finish can search it.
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
        // Pre-order indexes, within the input's subtree, of the objects selected now, for selectIn
        // to select again.
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (document.find(ids[i])->selected) selected.push_back(static_cast<int>(i));
        selected_.push_back(std::move(selected));
        // Each copy goes to the copies document's current layer, where finish reads the i-th child
        // as input i's copy.
        copyArt(document, input, *copies_, doc::Placement::aboveAll, 0);
        hashes_.emplace_back(0, subtreeHash(document, input));  // kept apart: id 0 sorts first
    }
    // Ordering by id alone moves the zero-id subtree hashes to the front, and being stable keeps
    // them in input order, so hashes_[i] holds input i's hash. Example: inputs 7 and 3 give (0,
    // h7), (0, h3), then the object pairs.
    std::stable_sort(hashes_.begin(), hashes_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void CommandSnapshot::finish(const Document& document, Recipe& recipe, std::vector<ArtId>* art, std::vector<ArtId>* inputs) const {
    // Ids 0 first: the inputs' subtree hashes, in input order.
    const std::size_t inputCount = inputs_.size();
    // Searches only past the input entries, giving an object's own hash before the command, or
    // none for an object that is new.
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
        // An input's id is the name its copy carries.
        entry.id = copies_->find(copies_->find(copies_->currentLayer())->children[i])->name;
        entry.selected = selected_[i];
        // Consumed when it is gone, changed when its subtree hash differs, marked when gone or
        // markable; only live inputs are returned through `inputs`.
        entry.consumed = live == nullptr;
        entry.changed = live != nullptr && subtreeHash(document, input) != hashes_[i].second;
        entry.marked = live == nullptr || markable(*live);
        if (live != nullptr) {
            inputs->push_back(input);
            std::vector<ArtId> ids;
            subtree(document, input, ids);
            withinInputs.insert(ids.begin(), ids.end());
        }
        // Only consumed and changed inputs keep a copy.
        keepCopy.push_back(entry.consumed || entry.changed);
        recipe.inputs.push_back(std::move(entry));
    }
    // The copies of the consumed and changed inputs.
    const Art* layer = copies_->find(copies_->currentLayer());
    recipe.copies.clear();
    CopyWriter writer(recipe.copies);
    for (std::size_t i = 0; i < inputCount; ++i) {
        if (!keepCopy[i]) continue;
        // Other kinds cannot be written as tokens, so the whole recording fails.
        if (!copyable(*copies_, layer->children[i])) throw Error("an input it changed is not a path or group, and cannot be kept");
        writer.art(*copies_, layer->children[i]);
    }

    std::unordered_map<ArtId, std::size_t> inputIndex;
    for (std::size_t i = 0; i < inputCount; ++i) inputIndex.emplace(inputs_[i], i);
    std::unordered_set<ArtId> chosen;
    art->clear();
    // Picks the art the command made or changed: objects under a chosen one are skipped, an input
    // is taken only when changed, anything inside an input is left to it, and any other object is
    // taken when it is new or its own hash differs. Example: a command that adds path 42 and
    // touches nothing else gives {42}.
    document.forEach([&](const Art& object) {
        if (object.kind == ArtKind::layer || chosen.count(object.parent)) {
            if (chosen.count(object.parent)) chosen.insert(object.id);
            return;
        }
        bool take = false;
        if (auto input = inputIndex.find(object.id); input != inputIndex.end()) {
            take = recipe.inputs[input->second].changed;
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
    // Nothing is stored when the command left no art.
    if (art.empty()) return;
    for (ArtId id : art) mark(document, id, kRecipeArtAttribute, recipe.id, false);
    for (ArtId id : inputs) mark(document, id, kRecipeInputAttribute, recipe.id, false);
    // The text goes on the first markable object of the art and replaces any earlier text of that
    // id; when none is markable the marks stay without a text, and recipeAt passes them over.
    auto head = std::find_if(art.begin(), art.end(), [&](ArtId id) { return markable(*document.find(id)); });
    if (head != art.end()) mark(document, *head, kRecipeTextPrefix + recipe.id, recipe.text(), true);
}

namespace {

// Selects objects by their pre-order index in the subtree; indexes out of range are passed over.
void selectIn(Document& document, ArtId top, const std::vector<int>& selected) {
    std::vector<ArtId> ids;
    subtree(document, top, ids);
    for (int index : selected)
        if (index >= 0 && static_cast<std::size_t>(index) < ids.size()) check(document.setSelected(ids[static_cast<std::size_t>(index)], true), "used");
}

}  // namespace

void restoreInputs(Document& document, const Recipe& recipe, bool replaceArt) {
    // With replaceArt the recipe's art and its marked inputs are found and replaced; without it
    // the copies are added beside whatever is there.
    const std::vector<ArtId> art = replaceArt ? recipeArt(document, recipe.id) : std::vector<ArtId>{};
    // The inputs the recipe left: by their marks in its own drawing, else (and for kept markup,
    // which carries no marks) by their ids.
    std::vector<ArtId> live;
    const std::vector<ArtId> markedInputs = replaceArt ? recipeInputs(document, recipe.id) : std::vector<ArtId>{};
    std::size_t nextMarked = 0;
    for (const Recipe::Input& input : recipe.inputs) {
        if (input.consumed) continue;
        // Marked inputs are matched in the order recipeInputs returns them; running out stops the
        // matching, and the count test below refuses it.
        if (replaceArt && input.marked) {
            if (nextMarked >= markedInputs.size()) break;
            live.push_back(markedInputs[nextMarked++]);
            continue;
        }
        if (input.changed) continue;  // from its copy
        ArtId found = 0;
        // Other inputs are found as the first non-layer object named with their id; an input with
        // no id, or one not found, throws.
        if (!input.id.empty())
            document.forEach([&](const Art& object) {
                if (found == 0 && object.kind != ArtKind::layer && object.name == input.id) found = object.id;
            });
        if (found == 0)
            throw Error("recipe " + recipe.id + ": its input " + (input.id.empty() ? std::string("without an id") : quote(input.id)) +
                        " is not in the drawing");
        live.push_back(found);
    }
    // The marked objects and the surviving marked inputs must agree in number both ways before
    // anything is changed.
    if (nextMarked != markedInputs.size() ||
        (replaceArt && static_cast<std::size_t>(std::count_if(recipe.inputs.begin(), recipe.inputs.end(), [](const Recipe::Input& i) {
             return !i.consumed && i.marked;
         })) != markedInputs.size()))
        throw Error("recipe " + recipe.id + ": its inputs were removed or added by hand");
    // The copies are read in order as they are needed; a count that does not agree is refused
    // before anything is put back.
    CopyReader reader(recipe.copies, "recipe " + recipe.id);
    const auto needed = std::count_if(recipe.inputs.begin(), recipe.inputs.end(), [](const Recipe::Input& i) { return i.consumed || i.changed; });
    if ((needed == 0) != reader.done()) throw Error("recipe " + recipe.id + ": its copy of the inputs is incomplete");
    // The index is ignored: the reader takes copies in sequence, the input order CopyWriter wrote
    // them in.
    auto restore = [&](std::size_t, doc::Placement placement, ArtId reference) { return reader.art(document, placement, reference); };

    // Clears every selection so that only the restored inputs end up selected.
    document.forEach([&](const Art& object) {
        if (object.selected && object.kind != ArtKind::layer) document.setSelected(object.id, false);
    });
    const ArtId anchor = art.empty() ? 0 : art.front();
    // The current layer becomes that of the recipe's first art object; consumed inputs go just
    // below that object.
    if (anchor != 0) check(document.setCurrentLayer(document.layerOf(anchor)), "used");
    std::vector<ArtId> restored, replaced;
    std::size_t liveIndex = 0, copyIndex = 0;
    // Builds one restored object per input: consumed ones from copies below the art, changed ones
    // from copies below their live version when replacing or above all otherwise, and kept ones as
    // they are.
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
    // Replaced live inputs, then the recipe's art, are disposed only after every copy is in; art
    // already gone is passed over.
    for (ArtId id : replaced) check(document.dispose(id), "used");
    for (ArtId id : art)
        if (document.find(id) != nullptr) check(document.dispose(id), "used");
    // restored[i] belongs to recipe.inputs[i], so each input gets back the selection recorded for
    // it.
    for (std::size_t i = 0; i < restored.size(); ++i) selectIn(document, restored[i], recipe.inputs[i].selected);
}

}  // namespace kelvo::session
