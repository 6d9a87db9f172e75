// Style and cascade: which properties an element declares (presentation attributes, then
// style sheet rules, then its style attribute, then !important rules), the inherited style
// computed from its parent's, the properties that are its own (opacity, blending, display,
// a CSS transform), and the element's transform with transform-origin.
#pragma once

#include <pugixml.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/svg_css.h"
#include "io/svg_paint_servers.h"
#include "io/svg_units.h"

namespace kelvo::io::svg {

// Inherited properties as computed for an element.
struct Style {
    Paint fill;
    Paint stroke{Paint::none};
    double fillOpacity = 1, strokeOpacity = 1, strokeWidth = 1, miterLimit = 4, fontSize = 16;
    bool evenOdd = false;
    int lineCap = 0, lineJoin = 0;
    std::vector<double> dashes;  // user units: an even count with a positive sum, or empty (solid)
    double dashOffset = 0;
    Rgb colour{0, 0, 0};
    bool visible = true;
};

// Properties that are not inherited.
struct Own {
    double opacity = 1;
    int blend = 0;
    bool display = true;
    std::optional<Transform> transform;  // from CSS, replacing the attribute
    std::string transformOrigin;
    const char* transformAttribute = nullptr;  // the transform attribute, when it has one
    // A clipping path, mask, filter or markers: the element shows what the document cannot
    // model, so the import keeps it whole.
    bool keepWhole = false;
};

class Cascade {
public:
    Cascade(Source& source, PaintServers& paints) : source_(source), paints_(paints) {}

    // The style of `node` from its parent's; `basis` is the parent's (lengths such as
    // stroke-width and font-size resolve against it). Fills `own`.
    Style computeStyle(const pugi::xml_node& node, const Style& parent, const LengthBasis& basis, Own& own);

    // The element's own transform (the CSS one, else its attribute) about its transform-origin;
    // nullopt when it has none.
    std::optional<Transform> elementTransform(const pugi::xml_node& node, const Own& own, const LengthBasis& basis);

    PaintServers& paints() { return paints_; }

private:
    Source& source_;
    PaintServers& paints_;
};

}  // namespace kelvo::io::svg
