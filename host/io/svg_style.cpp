/*
 * Turns an element's declarations into its computed style. declare collects each property's raw
 * text in cascade order, each later source overwriting the view an earlier one left. computeStyle
 * starts from the parent's Style and parses each declared value, keeping the parent's value
 * whenever one is absent, "inherit" or unreadable. It also fills the non-inherited Own, including
 * the keepWhole flag. elementTransform then combines Own's transform and transform-origin into one
 * matrix, and property names are found through a table built at compile time that groups them by
 * first letter.
 */
#include "io/svg_style.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "io/paint.h"

namespace kelvo::io::svg {

namespace {

enum Property {
    pFill, pStroke, pStrokeWidth, pFillOpacity, pStrokeOpacity, pOpacity, pFillRule, pLineCap,
    pLineJoin, pMiterLimit, pColour, pDisplay, pVisibility, pMixBlendMode, pFontSize, pTransform,
    pTransformOrigin, pClipPath, pMask, pFilter, pMarkerStart, pMarkerMid, pMarkerEnd, pMarker,
    pDashArray, pDashOffset, pPaintOrder, kPropertyCount
};

constexpr std::array<std::string_view, kPropertyCount> kPropertyNames = {
    "fill", "stroke", "stroke-width", "fill-opacity", "stroke-opacity", "opacity", "fill-rule",
    "stroke-linecap", "stroke-linejoin", "stroke-miterlimit", "color", "display", "visibility",
    "mix-blend-mode", "font-size", "transform", "transform-origin", "clip-path", "mask", "filter",
    "marker-start", "marker-mid", "marker-end", "marker", "stroke-dasharray", "stroke-dashoffset", "paint-order"};

// The properties by the first letter of their name, for a short search.
constexpr auto kByFirstLetter = [] {
    // Each row has eight slots, with -1 marking a free one; the row for 's' is filled exactly by
    // its eight stroke properties, stored in enum order.
    std::array<std::array<signed char, 8>, 26> table{};
    for (auto& letter : table) letter.fill(-1);
    for (int i = 0; i < kPropertyCount; ++i) {
        auto& letter = table[static_cast<std::size_t>(kPropertyNames[i][0] - 'a')];
        std::size_t free = 0;
        while (letter[free] >= 0) ++free;
        letter[free] = static_cast<signed char>(i);
    }
    return table;
}();

// stroke-dasharray: lengths separated by commas or blanks, an odd count repeated once; none,
// a negative or unreadable length, or a sum of zero give a solid stroke (an empty list).
std::vector<double> dashArray(std::string_view text, const LengthBasis& basis) {
    std::vector<double> dashes;
    text = trim(text);
    if (text == "none") return dashes;
    double sum = 0;
    while (!text.empty()) {
        // An item ends at a comma or blank, and after it blanks and at most one comma are skipped,
        // so "5, 3 2" and "5 ,3,2" both read as 5, 3 and 2.
        std::size_t end = text.find_first_of(", \t\r\n");
        std::string_view item = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : trim(text.substr(end + 1));
        if (!text.empty() && text.front() == ',') text = trim(text.substr(1));
        auto value = length(item, Axis::other, basis);
        if (!value || *value < 0) return {};
        dashes.push_back(*value);
        sum += *value;
    }
    // A sum of zero, as in "0 0", or one that is not finite gives a solid stroke.
    if (!(sum > 0) || !std::isfinite(sum)) return {};
    // An odd list is repeated to make it even: 5, 3, 2 becomes 5, 3, 2, 5, 3, 2.
    if (dashes.size() % 2) dashes.insert(dashes.end(), dashes.begin(), dashes.end());
    return dashes;
}

int propertyIndex(std::string_view name) {
    // Names are matched case-sensitively; one not starting with a lowercase letter has no
    // property.
    if (name.empty() || name[0] < 'a' || name[0] > 'z') return -1;
    for (signed char i : kByFirstLetter[static_cast<std::size_t>(name[0] - 'a')]) {
        if (i < 0) break;
        if (kPropertyNames[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

// The properties an attribute may set: all but mix-blend-mode and the shorthand marker, and
// transform, which the attribute of that name sets separately.
bool presentationAttribute(int property) {
    return property >= 0 && property != pMixBlendMode && property != pMarker && property != pTransform;
}

// The declared value of every property, in cascade order.
struct Declared {
    // An empty view means not declared; each view points into the element's attributes, the style
    // sheet's declarations or owned.
    std::array<std::string_view, kPropertyCount> values{};
    std::vector<Declaration> owned;  // style attribute declarations the views point into
    const char* transformAttribute = nullptr;
};

void declare(const StyleSheet& styleSheet, const pugi::xml_node& node, Declared& declared) {
    pugi::xml_attribute style;
    for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        std::string_view name = attribute.name();
        int property = propertyIndex(name);
        if (presentationAttribute(property)) declared.values[property] = attribute.value();
        else if (property == pTransform) declared.transformAttribute = attribute.value();
        else if (name == "style") style = attribute;
    }
    std::vector<const Declaration*> important;
    // Important declarations are set aside and applied after the style attribute, so they beat it;
    // ordinary sheet declarations apply in the order matching returns them, later ones
    // overwriting.
    if (!styleSheet.empty())
        for (const Declaration* declaration : styleSheet.matching(node)) {
            if (declaration->important) important.push_back(declaration);
            else if (int property = propertyIndex(declaration->name); property >= 0)
                declared.values[property] = declaration->value;
        }
    if (style) {
        // owned keeps the parsed declarations alive for as long as declared.values points into
        // them.
        declared.owned = parseDeclarations(style.value());
        for (const auto& declaration : declared.owned)
            if (int property = propertyIndex(declaration.name); property >= 0) declared.values[property] = declaration.value;
    }
    for (const Declaration* declaration : important)
        if (int property = propertyIndex(declaration->name); property >= 0) declared.values[property] = declaration->value;
}

std::optional<double> opacityValue(std::string_view text) {
    text = trim(text);
    // A trailing percent sign scales by a hundredth, so "50%" reads as 0.5, and any result is
    // clamped to 0 to 1, so "150%" gives 1.
    bool percent = !text.empty() && text.back() == '%';
    if (percent) text.remove_suffix(1);
    double value;
    if (!parseNumber(text, value)) return std::nullopt;
    if (percent) value /= 100;
    return std::clamp(value, 0.0, 1.0);
}

}  // namespace

Style Cascade::computeStyle(const pugi::xml_node& node, const Style& parent, const LengthBasis& basis, Own& own) {
    Declared declared;
    declare(source_.styleSheet(), node, declared);
    Style style = parent;
    const auto& v = declared.values;
    // An absent or "inherit" value leaves the parent's value, already copied into style.
    auto set = [&](int property) { return !v[property].empty() && trim(v[property]) != "inherit"; };
    if (set(pColour)) {
        Colour colour;
        if (parseColour(v[pColour], colour) == ColourResult::colour) style.colour = colour.rgb;
    }
    if (set(pFontSize)) {
        // A relative font size resolves against the parent's: its size stands in for both viewport
        // sides and for em here, and only a positive result is taken.
        LengthBasis fontBasis = basis;
        fontBasis.viewport = {parent.fontSize, parent.fontSize};
        fontBasis.fontSize = parent.fontSize;
        if (auto size = length(v[pFontSize], Axis::x, fontBasis); size && *size > 0) style.fontSize = *size;
    }
    // An unreadable paint keeps the parent's, and its warning kind carries the value, so each
    // distinct unreadable paint is reported once. context-fill and context-stroke are not resolved
    // but mark the element to be kept whole.
    auto readPaint = [&](int property, Paint& target) {
        if (!set(property)) return;
        if (auto value = paints_.paint(v[property])) target = *value;
        else if (const std::string_view name = trim(v[property]); name == "context-fill" || name == "context-stroke")
            own.keepWhole = true;  // the paint of what uses it: the element is kept, drawn as it came
        else
            source_.warn("paint " + std::string(v[property]), node,
                         "cannot read " + std::string(kPropertyNames[property]) + " \"" + std::string(v[property]) +
                             "\"; ignored");
    };
    readPaint(pFill, style.fill);
    readPaint(pStroke, style.stroke);
    if (set(pFillOpacity))
        if (auto value = opacityValue(v[pFillOpacity])) style.fillOpacity = *value;
    if (set(pStrokeOpacity))
        if (auto value = opacityValue(v[pStrokeOpacity])) style.strokeOpacity = *value;
    // Font size is computed first so that em in stroke-width and in dash lengths and offset use
    // the element's own size; a negative width keeps the parent's.
    if (set(pStrokeWidth)) {
        LengthBasis widthBasis = basis;
        widthBasis.fontSize = style.fontSize;
        if (auto value = length(v[pStrokeWidth], Axis::other, widthBasis); value && *value >= 0) style.strokeWidth = *value;
    }
    if (set(pDashArray) || set(pDashOffset)) {
        LengthBasis dashBasis = basis;
        dashBasis.fontSize = style.fontSize;
        if (set(pDashArray)) style.dashes = dashArray(v[pDashArray], dashBasis);
        if (set(pDashOffset))
            if (auto value = length(v[pDashOffset], Axis::other, dashBasis)) style.dashOffset = *value;
    }
    if (set(pMiterLimit)) {
        double value;
        if (parseNumber(v[pMiterLimit], value) && value >= 1) style.miterLimit = value;
    }
    if (set(pFillRule)) {
        std::string_view rule = trim(v[pFillRule]);
        if (rule == "evenodd") style.evenOdd = true;
        else if (rule == "nonzero") style.evenOdd = false;
    }
    if (set(pLineCap)) {
        std::string_view cap = trim(v[pLineCap]);
        // Caps are stored as 0 butt, 1 round, 2 square; an unknown keyword keeps the parent's.
        if (cap == "butt") style.lineCap = 0;
        else if (cap == "round") style.lineCap = 1;
        else if (cap == "square") style.lineCap = 2;
    }
    if (set(pLineJoin)) {
        std::string_view join = trim(v[pLineJoin]);
        // miter-clip and arcs are taken as a plain miter join (0).
        if (join == "miter" || join == "miter-clip" || join == "arcs") style.lineJoin = 0;
        else if (join == "round") style.lineJoin = 1;
        else if (join == "bevel") style.lineJoin = 2;
    }
    if (set(pVisibility)) {
        std::string_view visibility = trim(v[pVisibility]);
        if (visibility == "visible") style.visible = true;
        else if (visibility == "hidden" || visibility == "collapse") style.visible = false;
    }
    // Opacity goes to Own, not Style, since it is not inherited.
    if (set(pOpacity))
        if (auto value = opacityValue(v[pOpacity])) own.opacity = *value;
    // mix-blend-mode comes only from a sheet or style attribute, as presentationAttribute excludes
    // it. An unknown mode is warned once per value and leaves own.blend as it was.
    if (set(pMixBlendMode)) {
        int mode = blendModeFromName(lowerCase(trim(v[pMixBlendMode])));
        if (mode >= 0) own.blend = mode;
        else
            source_.warn("blend " + std::string(v[pMixBlendMode]), node,
                         "mix-blend-mode \"" + std::string(v[pMixBlendMode]) + "\" is not supported; normal used");
    }
    // display is set every time, not only when declared: only "none" hides, and an absent or
    // "inherit" value gives true.
    own.display = trim(v[pDisplay]) != "none";
    // A CSS transform comes only from a sheet or style attribute, as the attribute is kept apart
    // in transformAttribute; an unreadable CSS value is ignored without a warning.
    if (set(pTransform))
        if (auto transform = parseTransform(v[pTransform])) own.transform = *transform;
    own.transformOrigin = v[pTransformOrigin];
    own.transformAttribute = declared.transformAttribute;
    // keepWhole stays true once set, so context paint or any of these properties other than "none"
    // keeps the element whole. A paint-order such as "stroke" does the same, while "normal" or one
    // starting with fill does not.
    for (int property : {pClipPath, pMask, pFilter, pMarkerStart, pMarkerMid, pMarkerEnd, pMarker})
        own.keepWhole = own.keepWhole || (set(property) && trim(v[property]) != "none");
    // The document draws a path's fill below its stroke: another order is kept, drawn as it came.
    if (set(pPaintOrder) && trim(v[pPaintOrder]) != "normal" && trim(v[pPaintOrder]).rfind("fill", 0) != 0)
        own.keepWhole = true;
    return style;
}

std::optional<Transform> Cascade::elementTransform(const pugi::xml_node& node, const Own& own, const LengthBasis& basis) {
    std::optional<Transform> transform = own.transform;
    // An unreadable attribute is warned once and becomes the identity, which no transform-origin
    // can change.
    if (!transform && own.transformAttribute) {
        transform = parseTransform(own.transformAttribute);
        if (!transform) {
            source_.warn("transform", node, std::string("cannot read transform=\"") + own.transformAttribute + "\"; ignored");
            transform = Transform{};
        }
    }
    if (!transform) return std::nullopt;
    std::string_view origin = trim(own.transformOrigin);
    if (origin.empty()) return transform;
    // transform-origin: one or two keywords or lengths.
    const Vec& viewport = basis.viewport;
    Vec at{0, 0};
    std::vector<std::string_view> words;
    std::size_t i = 0;
    // Words are split at spaces and commas; only the first two are read.
    while (i < origin.size()) {
        while (i < origin.size() && (origin[i] == ' ' || origin[i] == ',')) ++i;
        std::size_t j = i;
        while (j < origin.size() && origin[j] != ' ' && origin[j] != ',') ++j;
        if (j > i) words.push_back(origin.substr(i, j - i));
        i = j;
    }
    bool haveX = false, haveY = false;
    for (std::size_t w = 0; w < words.size() && w < 2; ++w) {
        std::string_view word = words[w];
        if (word == "left") at.x = 0, haveX = true;
        else if (word == "right") at.x = viewport.x, haveX = true;
        else if (word == "top") at.y = 0, haveY = true;
        else if (word == "bottom") at.y = viewport.y, haveY = true;
        else if (word == "center") {
            // A lone center takes the middle of the viewport both ways; otherwise center fills x
            // if it is still open, else y, so "left center" gives x 0 and y the middle.
            if (w == 0 && words.size() == 1) at = {viewport.x / 2, viewport.y / 2}, haveX = haveY = true;
            else if (!haveX) at.x = viewport.x / 2, haveX = true;
            else at.y = viewport.y / 2, haveY = true;
        } else {
            // A length goes to x while x is unset and to y after, so "top 10" and "10 top" both
            // put 10 on x. An unreadable length drops the origin entirely, returning the transform
            // unmoved.
            bool asX = !haveX;
            auto value = length(word, asX ? Axis::x : Axis::y, basis);
            if (!value) return transform;
            if (asX) at.x = *value, haveX = true;
            else at.y = *value, haveY = true;
        }
    }
    // A single word puts the other axis in the middle of the viewport: with viewport 100 by 50,
    // "left" gives (0, 25) and "20" gives (20, 25).
    if (words.size() == 1 && haveX && !haveY) at.y = viewport.y / 2;
    if (words.size() == 1 && haveY && !haveX) at.x = viewport.x / 2;
    // Moving the origin to zero, applying the transform and moving back makes it act about that
    // point.
    return Transform::translate(at.x, at.y) * *transform * Transform::translate(-at.x, -at.y);
}

}  // namespace kelvo::io::svg
