// The page of a new drawing, by name or size; fitting the page to the art, and the art to the page.
#pragma once

#include <stdexcept>
#include <string>

#include "document/document.h"

namespace kelvo::session {

struct PageSize {
    float width = 612, height = 792;  // points
};

// A page size as people write it: a name (Letter, Legal, Tabloid, A3, A4, A5; any case, with
// "landscape" after it to turn it), a square's side ("600", "20cm"), or W×H / WxH with a unit
// after either number or the pair (pt, px = 0.75 pt, in, mm, cm; none: points). Throws
// std::invalid_argument with a one-line reason.
PageSize parsePageSize(const std::string& text);

// Sets the page to the bounds of the art, widened by half the widest stroke and by `margin`
// points on every side, and moves the art with it so that the page's lower left stays the
// origin. A drawing with no art keeps its page. Outside any command: nothing is journaled.
// Each returns the matrix it moved the art by (and its line scale), for the recipes (recipe.h).
struct Placed {
    doc::Matrix matrix;
    double lineScale = 1;
};
Placed fitPageToArt(doc::Document& document, float margin);

// Scales the art of the visible layers, strokes included, by one factor so that it fills the page
// less `margin` points on every side, and centres it there. A drawing with no art stays as it is.
// Throws std::invalid_argument when the margin leaves no room. Outside any command: nothing is
// journaled.
Placed fitArtToPage(doc::Document& document, float margin);

// Moves the art of the visible layers so that the centre of its bounds is the page's centre.
Placed centerArtOnPage(doc::Document& document);

}  // namespace kelvo::session
