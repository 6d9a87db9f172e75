// Lengths and units: a length with its unit in user units, the page size in points, the
// viewBox and its mapping onto a viewport (preserveAspectRatio), and the page of the root
// element.
#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string_view>

#include "io/svg_parse.h"
#include "io/svg_source.h"

namespace kelvo::io::svg {

// Which viewport dimension a percentage refers to (other: the normalised diagonal).
enum class Axis { x, y, other };

// What relative units are relative to.
struct LengthBasis {
    Vec viewport;               // %, in user units
    double fontSize = 16;       // em, ex
    Vec rootViewport{612, 792}; // vw, vh, vmin, vmax
    double rootFontSize = 16;   // rem
};

// A length in user units (px); nullopt when it cannot be read or the unit is unknown.
std::optional<double> length(std::string_view text, Axis axis, const LengthBasis& basis);

// The attribute `name` of `node` as a length; `fallback` when it is missing, and with a warning
// when it cannot be read.
double lengthAttribute(Source& source, const pugi::xml_node& node, const char* name, Axis axis,
                       const LengthBasis& basis, double fallback);

struct ViewBox {
    double x = 0, y = 0, width = 0, height = 0;
};

// The node's viewBox; nullopt (with a warning when it is there but unusable) otherwise.
std::optional<ViewBox> viewBox(Source& source, const pugi::xml_node& node);

// Maps `box` onto a width × height viewport as `aspect` (preserveAspectRatio) says.
Transform viewBoxTransform(const ViewBox& box, std::string_view aspect, double width, double height);

// The page of the root element: its size in points, user space to page space (points, y down),
// and the viewport that percentages of top-level elements refer to.
struct Page {
    double width = 612, height = 792;
    Transform transform;
    Vec viewport{612, 792};
};
// A size the document cannot take, or beyond `maxSize`, gives 612 × 792 with a warning.
Page pageOf(Source& source, const pugi::xml_node& root, double maxSize);

}  // namespace kelvo::io::svg
