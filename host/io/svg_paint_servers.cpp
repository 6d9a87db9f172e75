/*
 * Reads SVG paint values (none, colours, currentColor, url references with a fallback) and turns
 * referenced gradient and pattern elements into paint servers added to the document. PaintServers
 * shares servers_, a map from element id to document index, so each server is added once, with -1
 * as a marker while it is being built. Gradient, pattern and unit attributes missing on an element
 * are looked up through its href chain, at most 16 hops, where the nearest value wins. A server is
 * added from paint() only while adding_ is set, and pattern tiles are filled by the readContent_
 * callback when one is given.
 */
#include "io/svg_paint_servers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "io/paint.h"
#include "io/svg_css.h"
#include "io/svg_parse.h"
#include "io/svg_units.h"

namespace kelvo::io::svg {

namespace {

// "cmyk(c, m, y, k)" or "gray(g)" as our export writes them.
std::optional<doc::Colour> exactColour(std::string_view text) {
    text = trim(text);
    auto open = text.find('(');
    // Text must end in ')' after an opening '(': for "cmyk(0, 0.5, 1, 0)" the name is "cmyk" and
    // the list between the brackets is parsed.
    if (open == std::string_view::npos || text.back() != ')') return std::nullopt;
    std::string_view name = trim(text.substr(0, open));
    std::vector<double> values;
    if (!parseNumberList(text.substr(open + 1, text.size() - open - 2), values)) return std::nullopt;
    // Any component outside 0 … 1 rejects the whole colour.
    for (double v : values)
        if (v < 0 || v > 1) return std::nullopt;
    if (name == "cmyk" && values.size() == 4)
        return doc::Colour{doc::kFour, {static_cast<float>(values[0]), static_cast<float>(values[1]),
                                        static_cast<float>(values[2]), static_cast<float>(values[3])}, 0};
    if (name == "gray" && values.size() == 1) return doc::Colour{doc::kGray, {static_cast<float>(values[0]), 0, 0, 0}, 0};
    return std::nullopt;
}

// Whether two colours show alike once written as 8-bit sRGB (one step of rounding allowed).
bool showsAs(const Rgb& a, const Rgb& b) {
    // Compares each channel after clampByte, so values that differ by one step of rounding still
    // match.
    for (int i = 0; i < 3; ++i)
        if (std::abs(clampByte(a[i]) - clampByte(b[i])) > 1) return false;
    return true;
}

bool isGradient(std::string_view kind) { return kind == "linearGradient" || kind == "radialGradient"; }

std::optional<doc::ServerLength> serverLength(std::string_view text) {
    text = trim(text);
    // A trailing '%' is stripped and recorded, and the number stays as written: "50%" gives 50
    // with percent set.
    bool percent = !text.empty() && text.back() == '%';
    if (percent) text.remove_suffix(1);
    double value;
    if (!parseNumber(text, value) || !std::isfinite(value)) return std::nullopt;
    // Infinite or NaN values are rejected. The third field is set true, and the href walks below
    // use `given` to tell lengths already taken from a nearer element.
    return doc::ServerLength{value, percent, true};
}

doc::Matrix matrixOf(const Transform& t) { return {t.a, t.b, t.c, t.d, t.e, t.f}; }

// The stops of a gradient element: stop-color and stop-opacity from attributes or the style
// attribute, offsets limited to 0 … 1 and to no less than the offset before.
std::vector<doc::GradientStop> readStops(const pugi::xml_node& element) {
    std::vector<doc::GradientStop> stops;
    // `last` starts at 0, so a negative first offset becomes 0.
    double last = 0;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (localName(child) != "stop") continue;
        std::string colourText = child.attribute("stop-color").value();
        std::string opacityText = child.attribute("stop-opacity").value();
        if (auto style = child.attribute("style"))
            for (const auto& declaration : parseDeclarations(style.value())) {
                if (declaration.name == "stop-color") colourText = declaration.value;
                if (declaration.name == "stop-opacity") opacityText = declaration.value;
            }
        Colour colour;
        // An empty or unreadable stop-color leaves the default-constructed Colour.
        if (colourText.empty() || parseColour(colourText, colour) != ColourResult::colour) colour = {};
        double opacity = 1;
        // Percent opacities are divided by 100: "50%" gives 0.5.
        if (auto value = serverLength(opacityText)) opacity = value->percent ? value->value / 100 : value->value;
        double offset = 0;
        if (auto value = serverLength(child.attribute("offset").value())) offset = value->percent ? value->value / 100 : value->value;
        // Offsets never decrease or pass 1: 0.5, 0.3 and 1.2 become 0.5, 0.5 and 1.
        offset = std::clamp(offset, last, 1.0);
        last = offset;
        // The final opacity is stop-opacity, clamped to 0 … 1, times the colour's own alpha.
        stops.push_back({offset, {colour.rgb[0], colour.rgb[1], colour.rgb[2]}, std::clamp(opacity, 0.0, 1.0) * colour.alpha});
    }
    return stops;
}

}  // namespace

// Stores the three channels as floats, with the fourth channel and the last field zero.
doc::Colour threeColour(const Rgb& rgb) {
    return {doc::kThree, {static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]), 0}, 0};
}

std::optional<Paint> PaintServers::paint(std::string_view text) {
    text = trim(text);
    if (text == "none") return Paint{Paint::none};
    if (text.rfind("url(", 0) == 0) {
        auto close = text.find(')');
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view reference = trim(text.substr(4, close - 4));
        // One pair of surrounding quotes is removed from the reference, as in url('#g').
        if (reference.size() >= 2 && (reference.front() == '"' || reference.front() == '\''))
            reference = reference.substr(1, reference.size() - 2);
        std::string_view fallbackText = trim(text.substr(close + 1));
        // A reference is looked up only while adding_ is set; otherwise the value falls through to
        // its fallback.
        if (pugi::xml_node found = adding_ ? source_.find(reference) : pugi::xml_node()) {
            std::string_view kind = localName(found);
            Rgb firstStop;
            // A gradient counts only when it or a gradient in its href chain has a stop.
            bool usable = kind == "pattern" || (isGradient(kind) && firstStopColour(found, firstStop, 0));
            if (usable) {
                Paint result{Paint::server};
                result.reference = paintServer(found, fallbackText);
                result.serverKind = kind == "pattern" ? doc::kPattern : doc::kGradient;
                result.boundingBoxUnits = boundingBoxUnits(found);
                Colour fallback;
                if (!fallbackText.empty() && parseColour(fallbackText, fallback) == ColourResult::colour)
                    result.fallback = fallback;
                // A negative index means the document refused the server, so the fallback is
                // tried.
                if (result.reference >= 0) return result;
            }
        }
        // Without a fallback a broken reference paints nothing. Otherwise the fallback is parsed
        // by the same function, so it can be none, a colour or currentColor.
        if (fallbackText.empty()) return Paint{Paint::none};
        return paint(fallbackText);
    }
    Colour colour;
    switch (parseColour(text, colour)) {
        case ColourResult::colour: {
            Paint result{Paint::colour};
            result.rgb = colour.rgb;
            result.alpha = colour.alpha;
            return result;
        }
        case ColourResult::currentColour:
            return Paint{Paint::currentColour};
        case ColourResult::invalid:
            break;
    }
    return std::nullopt;
}

doc::Colour PaintServers::documentColour(const Paint& paint, const Rgb& currentColour, const char* exactAttribute,
                                         const pugi::xml_node& node) const {
    switch (paint.kind) {
        case Paint::none:
            return {doc::kNone, {0, 0, 0, 0}, 0};
        case Paint::server:
            return {paint.serverKind, {0, 0, 0, 0}, paint.reference};
        case Paint::currentColour:
            return threeColour(currentColour);
        case Paint::colour:
            // The exact cmyk or gray colour stored in `exactAttribute` is used only when the
            // source enables exact colours and it still shows as the parsed sRGB value; otherwise
            // the colour is stored as three channels.
            if (auto attribute = source_.exactColours() ? node.attribute(exactAttribute) : pugi::xml_attribute())
                if (auto exact = exactColour(attribute.value()); exact && showsAs(displayRgb(*exact, document_), paint.rgb))
                    return *exact;
            return threeColour(paint.rgb);
    }
    return {};
}

// The paint server for a gradient or pattern element, added once; -1 if the document refuses
// it.
int PaintServers::paintServer(const pugi::xml_node& element, std::string_view fallbackText) {
    std::string id = element.attribute("id").value();
    // A later reference to the same id returns the stored index without building it again.
    if (auto found = servers_.find(id); found != servers_.end()) return found->second;
    Rgb fallback{0, 0, 0};
    bool haveFallback = false;
    Colour parsed;
    if (!fallbackText.empty() && parseColour(fallbackText, parsed) == ColourResult::colour) {
        fallback = parsed.rgb;
        haveFallback = true;
    }
    // The -1 marker is stored before following href, so a chain that leads back to this id returns
    // -1 instead of recursing forever.
    servers_[id] = -1;  // guards against href cycles
    // A referenced gradient (href) is kept too, so that the written file still resolves.
    if (pugi::xml_node referenced = source_.find(href(element))) {
        std::string_view kind = localName(referenced);
        // The referenced server is added first, so its index comes before this one.
        if (isGradient(kind) || kind == "pattern") paintServer(referenced, {});
    }
    // Without a usable fallback colour in the paint value, the first stop's colour is used,
    // following href.
    if (!haveFallback) haveFallback = firstStopColour(element, fallback, 0);
    std::ostringstream markup;
    element.print(markup, "", pugi::format_raw);
    doc::PaintServer server{id, markup.str(), threeColour(fallback)};
    if (isGradient(localName(element))) server.gradient = gradient(element);
    else server.pattern = pattern(element);
    // The stored index replaces the -1 marker, and may itself be negative if the document refuses
    // the server.
    int index = document_.addPaintServer(std::move(server));
    servers_[id] = index;
    return index;
}

// The gradient as drawn: the element's attributes, then those of the gradients its href names
// for what it leaves out; nullopt when the element is not a gradient.
std::optional<doc::Gradient> PaintServers::gradient(pugi::xml_node element) const {
    doc::Gradient gradient;
    gradient.radial = localName(element) == "radialGradient";
    std::optional<bool> userSpace;
    std::optional<Transform> transform;
    std::optional<doc::Gradient::Spread> spread;
    bool stopsRead = false;
    doc::ServerLength* lengths[] = {&gradient.x1, &gradient.y1, &gradient.x2, &gradient.y2, &gradient.cx,
                                    &gradient.cy, &gradient.r,  &gradient.fx, &gradient.fy};
    const char* names[] = {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy"};
    // Follows href at most 16 times and stops at the first element that is not a gradient. Each
    // attribute takes its value from the nearest element that has it.
    for (int hop = 0; hop < 16 && element; ++hop, element = source_.find(href(element))) {
        std::string_view kind = localName(element);
        if (!isGradient(kind)) break;
        if (!userSpace)
            if (auto units = element.attribute("gradientUnits")) userSpace = std::string_view(units.value()) == "userSpaceOnUse";
        if (!transform)
            if (auto attribute = element.attribute("gradientTransform")) transform = parseTransform(attribute.value());
        if (!spread)
            if (auto attribute = element.attribute("spreadMethod")) {
                std::string_view method = attribute.value();
                spread = method == "reflect" ? doc::Gradient::reflect : method == "repeat" ? doc::Gradient::repeat : doc::Gradient::pad;
            }
        // Coordinates are taken only from gradients of the same kind, linear or radial, as the
        // first element.
        if ((kind == "radialGradient") == gradient.radial)
            for (int i = 0; i < 9; ++i)
                if (!lengths[i]->given)
                    if (auto value = serverLength(element.attribute(names[i]).value())) *lengths[i] = *value;
        // Stops come from the first gradient in the chain that has any.
        if (!stopsRead) {
            gradient.stops = readStops(element);
            stopsRead = !gradient.stops.empty();
        }
    }
    // Defaults apply for anything the chain left out: objectBoundingBox units, no transform, pad
    // spread.
    gradient.userSpace = userSpace.value_or(false);
    if (transform) gradient.transform = matrixOf(*transform);
    gradient.spread = spread.value_or(doc::Gradient::pad);
    return gradient;
}

// The pattern as drawn: attributes through its href chain, the tile's shapes from the first
// pattern in the chain that has children.
std::optional<doc::Pattern> PaintServers::pattern(pugi::xml_node element) const {
    doc::Pattern pattern;
    std::optional<bool> userSpace, contentBox;
    std::optional<Transform> transform;
    pugi::xml_node holder;
    doc::ServerLength* lengths[] = {&pattern.x, &pattern.y, &pattern.width, &pattern.height};
    const char* names[] = {"x", "y", "width", "height"};
    // The walk ends at the first element that is not a pattern, or after 16 hops.
    for (int hop = 0; hop < 16 && element && localName(element) == "pattern"; ++hop, element = source_.find(href(element))) {
        if (!userSpace)
            if (auto units = element.attribute("patternUnits")) userSpace = std::string_view(units.value()) == "userSpaceOnUse";
        if (!contentBox)
            if (auto units = element.attribute("patternContentUnits")) contentBox = std::string_view(units.value()) == "objectBoundingBox";
        if (!transform)
            if (auto attribute = element.attribute("patternTransform")) transform = parseTransform(attribute.value());
        for (int i = 0; i < 4; ++i)
            if (!lengths[i]->given)
                if (auto value = serverLength(element.attribute(names[i]).value())) *lengths[i] = *value;
        if (!pattern.viewBox)
            if (element.attribute("viewBox"))
                if (auto box = viewBox(source_, element)) pattern.viewBox = std::array<double, 4>{box->x, box->y, box->width, box->height};
        // Any child node marks this pattern as the one whose content becomes the tile.
        if (!holder && element.first_child()) holder = element;
    }
    pattern.userSpace = userSpace.value_or(false);
    pattern.contentBoundingBox = contentBox.value_or(false);
    if (transform) pattern.transform = matrixOf(*transform);
    // Tile shapes are read only when the readContent_ callback is set; otherwise `shapes` is left
    // as it was.
    if (holder && readContent_) readContent_(holder, pattern.shapes);
    return pattern;
}

// Whether a gradient or pattern uses the default objectBoundingBox units, looking through the
// gradients its href names.
bool PaintServers::boundingBoxUnits(pugi::xml_node element) const {
    // The attribute name is chosen from the first element's kind and then looked up along its href
    // chain.
    const char* attribute = localName(element) == "pattern" ? "patternUnits" : "gradientUnits";
    for (int hop = 0; hop < 16 && element; ++hop) {
        // The first element in the chain that has the attribute decides; without one, the default
        // objectBoundingBox units apply and the result is true.
        if (auto units = element.attribute(attribute)) return std::string_view(units.value()) != "userSpaceOnUse";
        element = source_.find(href(element));
    }
    return true;
}

// Only the first stop child is looked at, and finding one returns true even when its colour cannot
// be read.
bool PaintServers::firstStopColour(const pugi::xml_node& element, Rgb& out, int depth) const {
    if (depth > 16) return false;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (localName(child) != "stop") continue;
        std::string colourText = child.attribute("stop-color").value();
        if (auto style = child.attribute("style"))
            for (const auto& declaration : parseDeclarations(style.value()))
                if (declaration.name == "stop-color") colourText = declaration.value;
        Colour colour;
        // A missing stop-color means black, and an unreadable one gives 0, 0, 0 as well.
        if (colourText.empty()) colourText = "black";
        if (parseColour(colourText, colour) == ColourResult::colour) out = colour.rgb;
        else out = {0, 0, 0};
        return true;
    }
    // A gradient without stops takes its stops from its href target, at most 17 levels deep
    // because depth starts at 0.
    if (pugi::xml_node referenced = source_.find(href(element))) return firstStopColour(referenced, out, depth + 1);
    return false;
}

}  // namespace kelvo::io::svg
