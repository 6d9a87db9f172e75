/*
 * Decides which imported SVG elements and attributes are kept as raw markup rather than modeled,
 * and builds the strings for them. Element markup is printed by pugixml into a string, with the
 * namespace declarations of ancestors below the root spliced into the opening tag, and with ids
 * removed for copies under a use. Other routines collect inherited presentation properties from
 * ancestors, filter attributes of modeled elements and of the root, give ids in duplicated markup
 * a "-copyN" suffix with their internal references, and rewrite a use of a symbol or svg as a
 * nested viewport. Subtree walks all go through nextInTree, so none of them recurse.
 */
#include "io/svg_kept.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "io/paint.h"
#include "io/svg_css.h"
#include "io/svg_parse.h"

namespace kelvo::io::svg {

namespace {

// Inherited properties (SVG 1.1 and the CSS text properties browsers apply to SVG text).
const std::set<std::string_view>& inheritedProperties() {
    static const std::set<std::string_view> kInherited = {
        "clip-rule", "color", "color-interpolation", "color-interpolation-filters", "color-rendering", "cursor",
        "direction", "dominant-baseline", "fill", "fill-opacity", "fill-rule", "font", "font-family",
        "font-feature-settings", "font-kerning", "font-size", "font-size-adjust", "font-stretch", "font-style",
        "font-variant", "font-weight", "glyph-orientation-horizontal", "glyph-orientation-vertical",
        "image-rendering", "kerning", "letter-spacing", "line-height", "marker", "marker-end", "marker-mid",
        "marker-start", "paint-order", "pointer-events", "shape-rendering", "stroke", "stroke-dasharray",
        "stroke-dashoffset", "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "stroke-opacity",
        "stroke-width", "text-anchor", "text-rendering", "text-transform", "visibility", "white-space",
        "word-spacing", "writing-mode"};
    return kInherited;
}

// The text before the first colon, or empty when there is none: "xlink:href" gives "xlink", "fill"
// gives "".
std::string_view prefixOf(std::string_view name) {
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

// Collects pugixml's print output in one string, so that callers can splice text into the printed
// markup before returning it.
class StringWriter : public pugi::xml_writer {
public:
    std::string text;
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// The prefixes the subtree's names use, and the prefixes it declares itself.
void prefixesOf(const pugi::xml_node& node, std::set<std::string>& used, std::set<std::string>& declared,
                bool& declaresDefault) {
    // Walks the whole subtree, `node` included. Only an xmlns on `node` itself counts as a default
    // declaration, since one deeper down covers just part of the subtree.
    for (pugi::xml_node at = node; at; at = nextInTree(at, node)) {
        if (at.type() != pugi::node_element) continue;
        if (std::string_view prefix = prefixOf(at.name()); !prefix.empty()) used.emplace(prefix);
        for (pugi::xml_attribute attribute : at.attributes()) {
            std::string_view name = attribute.name();
            // Six is the length of "xmlns:", so "xmlns:inkscape" records "inkscape" as declared.
            if (name.starts_with("xmlns:")) declared.emplace(name.substr(6));
            else if (name == "xmlns") declaresDefault |= at == node;
            else if (std::string_view prefix = prefixOf(name); !prefix.empty() && prefix != "xml") used.emplace(prefix);
        }
    }
}

}  // namespace

// Steps depth first without recursion: first into the first child, else to the next sibling of the
// nearest node at or above `at` that has one, stopping at `top`. With top A holding B (with child
// C) and D: A, B, C, D, then null, because climbing from D reaches A.
pugi::xml_node nextInTree(pugi::xml_node at, const pugi::xml_node& top, bool descend) {
    if (descend)
        if (pugi::xml_node child = at.first_child()) return child;
    while (at && at != top && !at.next_sibling()) at = at.parent();
    if (!at || at == top) return {};
    return at.next_sibling();
}

bool isDefinition(std::string_view kind) {
    static const std::set<std::string_view> kDefinitions = {
        "linearGradient", "radialGradient", "pattern", "clipPath", "mask", "marker", "filter", "symbol",
        "font", "font-face", "color-profile", "cursor", "style", "solidcolor", "solidColor", "hatch",
        "meshgradient", "meshGradient"};
    return kDefinitions.count(kind) != 0;
}

bool describesDocument(std::string_view kind) {
    static const std::set<std::string_view> kDescribing = {
        "title", "desc", "metadata", "script", "view", "animate", "animateColor", "animateMotion",
        "animateTransform", "set", "namedview"};
    return kDescribing.count(kind) != 0;
}

std::string keptMarkup(const pugi::xml_node& node, bool copy) {
    std::set<std::string> used, declared;
    bool declaresDefault = false;
    prefixesOf(node, used, declared, declaresDefault);
    // Declarations made between the element and the root, the nearest winning.
    std::string declarations;
    // A prefixed element is not in the default namespace, so no inherited default declaration is
    // added for it.
    const bool prefixed = !prefixOf(node.name()).empty();
    bool defaultDone = declaresDefault || prefixed;
    // The condition stops before the root element, whose parent is the document node rather than
    // an element, because the root's declarations are kept with the document. Nearer ancestors
    // come first, and `declared` and `defaultDone` make the nearest declaration win.
    for (pugi::xml_node at = node.parent(); at && at.parent() && at.parent().type() == pugi::node_element;
         at = at.parent()) {
        for (pugi::xml_attribute attribute : at.attributes()) {
            std::string_view name = attribute.name();
            std::string prefix;
            if (name.starts_with("xmlns:")) {
                prefix = std::string(name.substr(6));
                // A prefix is copied only if the subtree uses it and nothing nearer or inside the
                // subtree declares it already.
                if (!used.count(prefix) || declared.count(prefix)) continue;
                declared.insert(prefix);
            } else if (name == "xmlns" && !defaultDone) {
                defaultDone = true;
            } else {
                continue;
            }
            declarations += ' ';
            declarations += name;
            declarations += "=\"";
            appendXmlEscaped(declarations, attribute.value());
            declarations += '"';
        }
    }
    StringWriter writer;
    if (copy) {
        pugi::xml_document scratch;
        pugi::xml_node duplicate = scratch.append_copy(node);
        // Strips the id of every element in the copy, not just the top one, so no id of the
        // original appears twice.
        for (pugi::xml_node at = duplicate; at; at = nextInTree(at, duplicate)) at.remove_attribute("id");
        duplicate.print(writer, "", pugi::format_raw);
    } else {
        node.print(writer, "", pugi::format_raw);
    }
    // The opening tag starts with '<' and the name, so the declarations go right after them: for
    // "<g ..." the offset is 1 + 1 = 2.
    if (!declarations.empty()) writer.text.insert(1 + std::strlen(node.name()), declarations);
    return std::move(writer.text);
}

// Looks at every element ancestor up to and including the root. Within one ancestor, a style
// attribute's value replaces a plain attribute's whatever their order. Across ancestors,
// `found.emplace` keeps the first, and so the nearest, value.
std::string inheritedContext(const pugi::xml_node& node) {
    std::map<std::string, std::string> found;  // the nearest declaration of each property
    for (pugi::xml_node at = node.parent(); at && at.type() == pugi::node_element; at = at.parent()) {
        std::map<std::string, std::string> here;
        for (pugi::xml_attribute attribute : at.attributes()) {
            std::string_view name = attribute.name();
            if (name == "style") {
                for (const Declaration& declaration : parseDeclarations(attribute.value()))
                    if (inheritedProperties().count(declaration.name)) here[declaration.name] = declaration.value;
            } else if (inheritedProperties().count(name) && !here.count(std::string(name))) {
                // If the style attribute came earlier, `here` already holds its value and this
                // attribute is skipped. If it comes later, `here[...]` in the style branch
                // overwrites this one.
                here.emplace(name, attribute.value());  // a style attribute wins over it
            }
        }
        for (auto& [name, value] : here) found.emplace(name, std::move(value));
    }
    std::string text;
    for (const auto& [name, value] : found) {
        // A nearer "inherit" is left out of the text, but it still holds the slot in `found`, so
        // no farther ancestor's value is written for that property either. Output is in
        // property-name order because `found` is a std::map.
        if (trim(value) == "inherit") continue;
        text += ' ';
        text += name;
        text += "=\"";
        appendXmlEscaped(text, value);
        text += '"';
    }
    return text;
}

std::vector<doc::KeptAttribute> keptAttributes(const pugi::xml_node& node) {
    std::vector<doc::KeptAttribute> kept;
    for (pugi::xml_attribute attribute : node.attributes()) {
        std::string_view name = attribute.name();
        // Switching on the first letter rejects most attributes with a single comparison. An empty
        // name maps to 0 and is dropped by the default case.
        switch (name.empty() ? 0 : name[0]) {
            case 'a': if (!name.starts_with("aria-")) continue; break;
            case 'd':
                // Our own data attributes are read where they are written, except the recipes' marks.
                if (!name.starts_with("data-") ||
                    (name.starts_with("data-kelvo-") && !doc::isNoteAttribute(name)))
                    continue;
                break;
            case 'i': if (name != "inkscape:label" && name != "inkscape:highlight-color") continue; break;
            case 'l': if (name != "lang") continue; break;
            case 'r': if (name != "role") continue; break;
            case 'x': if (name != "xml:lang") continue; break;
            default: continue;
        }
        kept.push_back({std::string(name), attribute.value()});
    }
    return kept;
}

std::vector<doc::KeptAttribute> rootAttributes(const pugi::xml_node& root) {
    // What our export writes itself.
    static const std::set<std::string_view> kOwn = {"xmlns", "xmlns:xlink", "xmlns:inkscape", "version", "width",
                                                     "height", "viewBox", "data-kelvo-colour-model"};
    std::vector<doc::KeptAttribute> kept;
    for (pugi::xml_attribute attribute : root.attributes()) {
        std::string_view name = attribute.name();
        // Besides the names in kOwn, only the id and prefixed names are kept, such as
        // xmlns:sodipodi, xml:lang or editor attributes like inkscape:version.
        if (kOwn.count(name) || (name != "id" && prefixOf(name).empty())) continue;
        kept.push_back({std::string(name), attribute.value()});
    }
    return kept;
}

std::string copyMarkup(const std::string& markup, int copy) {
    // Without the text "id=" there is nothing to rename, so the markup comes back unparsed.
    if (markup.find("id=") == std::string::npos) return markup;
    pugi::xml_document scratch;
    // parse_ws_pcdata keeps whitespace-only text, so text content prints as it came. Markup that
    // fails to parse is returned unchanged.
    if (!scratch.load_buffer(markup.data(), markup.size(), pugi::parse_default | pugi::parse_ws_pcdata)) return markup;
    const std::string suffix = "-copy" + std::to_string(copy);
    std::map<std::string, std::string> renamed;
    const pugi::xml_node top = scratch.first_child();
    // First pass: each non-empty id gets the suffix, and the map remembers old to new, so for copy
    // 2 "a" becomes "a-copy2".
    for (pugi::xml_node at = top; at; at = nextInTree(at, top))
        if (pugi::xml_attribute id = at.attribute("id"); id && *id.value()) {
            std::string fresh = id.value() + suffix;
            renamed.emplace(id.value(), fresh);
            id.set_value(fresh.c_str());
        }
    // Second pass: only references to ids renamed in this markup change; a reference to anything
    // outside it stays as it is.
    if (renamed.empty()) return markup;
    for (pugi::xml_node at = top; at; at = nextInTree(at, top))
        for (pugi::xml_attribute attribute : at.attributes()) {
            std::string value = attribute.value();
            bool changed = false;
            const std::string_view name = attribute.name();
            if ((name == "href" || name.ends_with(":href")) && value.starts_with("#")) {
                if (auto found = renamed.find(value.substr(1)); found != renamed.end()) value = "#" + found->second, changed = true;
            }
            // Example: in "url(#a) x", from is 0 and end is 6, so the target is "a", and replacing
            // the six characters before ')' gives "url(#a-copy2) x". The search resumes at from +
            // 1, so several url() references in one value are each handled.
            for (std::size_t from = value.find("url(#"); from != std::string::npos; from = value.find("url(#", from + 1)) {
                const std::size_t end = value.find(')', from);
                if (end == std::string::npos) break;
                std::string target(trim(std::string_view(value).substr(from + 5, end - from - 5)));
                if (auto found = renamed.find(target); found != renamed.end()) {
                    value.replace(from, end - from, "url(#" + found->second);
                    changed = true;
                }
            }
            if (changed) attribute.set_value(value.c_str());
        }
    StringWriter writer;
    top.print(writer, "", pugi::format_raw);
    return std::move(writer.text);
}

std::string useAsViewport(const std::string& markup, const std::map<std::string, const std::string*>& definitions) {
    // A quick text check before parsing: the markup must start with "<use" or hold a prefixed
    // ":use".
    if (!markup.starts_with("<use") && markup.find(":use") == std::string::npos) return {};
    pugi::xml_document use;
    if (!use.load_buffer(markup.data(), markup.size(), pugi::parse_default | pugi::parse_ws_pcdata)) return {};
    const pugi::xml_node node = use.first_child();
    // localName is applied, so a prefixed use element passes as well.
    if (localName(node) != "use") return {};
    pugi::xml_attribute reference = node.attribute("xlink:href");
    if (!reference) reference = node.attribute("href");
    const std::string_view target = trim(reference.value());
    if (!target.starts_with("#")) return {};
    const auto found = definitions.find(std::string(target.substr(1)));
    if (found == definitions.end()) return {};
    // Only a target whose own markup parses and whose top element is a symbol or svg is rewritten;
    // every other case gives "".
    pugi::xml_document defined;
    if (!defined.load_buffer(found->second->data(), found->second->size(), pugi::parse_default | pugi::parse_ws_pcdata))
        return {};
    const pugi::xml_node source = defined.first_child();
    const std::string_view kind = localName(source);
    if (kind != "symbol" && kind != "svg") return {};

    pugi::xml_document built;
    // The outer group keeps the use's remaining attributes, such as transform, style and
    // presentation properties; geometry and the reference are handled below.
    pugi::xml_node outer = built.append_child("g");
    for (pugi::xml_attribute attribute : node.attributes()) {
        const std::string_view name = attribute.name();
        if (name == "x" || name == "y" || name == "width" || name == "height" || name == "id" || name == "href" ||
            name.ends_with(":href"))
            continue;
        outer.append_attribute(attribute.name()) = attribute.value();
    }
    pugi::xml_node placed = outer.append_child("g");
    const std::string x = node.attribute("x").value(), y = node.attribute("y").value();
    // Missing x or y become 0: x="5" with no y gives translate(5 0).
    placed.append_attribute("transform") = ("translate(" + (x.empty() ? "0" : x) + " " + (y.empty() ? "0" : y) + ")").c_str();
    pugi::xml_node viewport = placed.append_child("svg");
    for (pugi::xml_attribute attribute : source.attributes()) {
        const std::string_view name = attribute.name();
        // A symbol's own x and y are dropped. The target's width and height give way when the use
        // sets them, and the use's values are appended after this loop.
        if (name == "id" || (kind == "symbol" && (name == "x" || name == "y"))) continue;
        if ((name == "width" || name == "height") && node.attribute(attribute.name())) continue;
        viewport.append_attribute(attribute.name()) = attribute.value();
    }
    for (const char* size : {"width", "height"})
        if (pugi::xml_attribute given = node.attribute(size)) viewport.append_attribute(size) = given.value();
    for (pugi::xml_node child : source.children()) viewport.append_copy(child);
    StringWriter writer;
    outer.print(writer, "", pugi::format_raw);
    return std::move(writer.text);
}

bool keepsWhitespace(std::string_view text) {
    // The 'x' of "text" and "xml:space" and the 'j' of "foreignObject", letters most drawings
    // hold few of, found by memchr: a search for each whole word would cost a few percent of
    // the import.
    const char* const data = text.data();
    const char* const end = data + text.size();
    // Whether `expected` stands `back` characters before `at`.
    auto word = [&](const char* at, std::size_t back, std::string_view expected) {
        // The first test makes sure `back` characters lie before `at`, and the second that the
        // whole word fits before the end of the text, so the compared view never reads outside the
        // text.
        return static_cast<std::size_t>(at - data) >= back && static_cast<std::size_t>(end - at) + back >= expected.size() &&
               std::string_view(at - back, expected.size()) == expected;
    };
    // 'x' is the third letter of "text" (two back) and the first of "xml:space". The 'j' below is
    // the tenth letter of "foreignObject", nine back.
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, 'x', static_cast<std::size_t>(end - p)))); ++p)
        if (word(p, 2, "text") || word(p, 0, "xml:space")) return true;
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, 'j', static_cast<std::size_t>(end - p)))); ++p)
        if (word(p, 9, "foreignObject")) return true;
    return false;
}

}  // namespace kelvo::io::svg
