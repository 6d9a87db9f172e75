#include "io/svg_paint_servers.h"

#include <cstdlib>
#include <sstream>
#include <vector>

#include "io/paint.h"
#include "io/svg_css.h"

namespace kelvo::io::svg {

namespace {

// "cmyk(c, m, y, k)" or "gray(g)" as our export writes them.
std::optional<doc::Colour> exactColour(std::string_view text) {
    text = trim(text);
    auto open = text.find('(');
    if (open == std::string_view::npos || text.back() != ')') return std::nullopt;
    std::string_view name = trim(text.substr(0, open));
    std::vector<double> values;
    if (!parseNumberList(text.substr(open + 1, text.size() - open - 2), values)) return std::nullopt;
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
    for (int i = 0; i < 3; ++i)
        if (std::abs(clampByte(a[i]) - clampByte(b[i])) > 1) return false;
    return true;
}

bool isGradient(std::string_view kind) { return kind == "linearGradient" || kind == "radialGradient"; }

}  // namespace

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
        if (reference.size() >= 2 && (reference.front() == '"' || reference.front() == '\''))
            reference = reference.substr(1, reference.size() - 2);
        std::string_view fallbackText = trim(text.substr(close + 1));
        if (pugi::xml_node found = adding_ ? source_.find(reference) : pugi::xml_node()) {
            std::string_view kind = localName(found);
            Rgb firstStop;
            bool usable = kind == "pattern" || (isGradient(kind) && firstStopColour(found, firstStop, 0));
            if (usable) {
                Paint result{Paint::server};
                result.reference = paintServer(found, fallbackText);
                result.serverKind = kind == "pattern" ? doc::kPattern : doc::kGradient;
                result.boundingBoxUnits = boundingBoxUnits(found);
                Colour fallback;
                if (!fallbackText.empty() && parseColour(fallbackText, fallback) == ColourResult::colour)
                    result.fallback = fallback;
                if (result.reference >= 0) return result;
            }
        }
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
    if (auto found = servers_.find(id); found != servers_.end()) return found->second;
    Rgb fallback{0, 0, 0};
    bool haveFallback = false;
    Colour parsed;
    if (!fallbackText.empty() && parseColour(fallbackText, parsed) == ColourResult::colour) {
        fallback = parsed.rgb;
        haveFallback = true;
    }
    servers_[id] = -1;  // guards against href cycles
    // A referenced gradient (href) is kept too, so that the written file still resolves.
    if (pugi::xml_node referenced = source_.find(href(element))) {
        std::string_view kind = localName(referenced);
        if (isGradient(kind) || kind == "pattern") paintServer(referenced, {});
    }
    if (!haveFallback) haveFallback = firstStopColour(element, fallback, 0);
    std::ostringstream markup;
    element.print(markup, "", pugi::format_raw);
    int index = document_.addPaintServer({id, markup.str(), threeColour(fallback)});
    servers_[id] = index;
    return index;
}

// Whether a gradient or pattern uses the default objectBoundingBox units, looking through the
// gradients its href names.
bool PaintServers::boundingBoxUnits(pugi::xml_node element) const {
    const char* attribute = localName(element) == "pattern" ? "patternUnits" : "gradientUnits";
    for (int hop = 0; hop < 16 && element; ++hop) {
        if (auto units = element.attribute(attribute)) return std::string_view(units.value()) != "userSpaceOnUse";
        element = source_.find(href(element));
    }
    return true;
}

bool PaintServers::firstStopColour(const pugi::xml_node& element, Rgb& out, int depth) const {
    if (depth > 16) return false;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (localName(child) != "stop") continue;
        std::string colourText = child.attribute("stop-color").value();
        if (auto style = child.attribute("style"))
            for (const auto& declaration : parseDeclarations(style.value()))
                if (declaration.name == "stop-color") colourText = declaration.value;
        Colour colour;
        if (colourText.empty()) colourText = "black";
        if (parseColour(colourText, colour) == ColourResult::colour) out = colour.rgb;
        else out = {0, 0, 0};
        return true;
    }
    if (pugi::xml_node referenced = source_.find(href(element))) return firstStopColour(referenced, out, depth + 1);
    return false;
}

}  // namespace kelvo::io::svg
