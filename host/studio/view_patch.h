// The changes of the page's view of the document: what the document marked as changed
// (doc::Document::takeChanges) as operations on the view's SVG, so that a step costs the page
// what it changed rather than the drawing's size.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "document/document.h"

namespace kelvo::studio {

// The layers the view shows, bottom first, each with whether its group is written (a layer of
// guides alone is not: its guides are in the guides' layer).
using ShownLayers = std::vector<std::pair<doc::LayerId, bool>>;
ShownLayers shownLayers(const doc::Document& document);

// The operations that turn the view of the document before `changes` into the view after them
// (io::exportSvg with art ids), applied in this order by the page:
//   ["r", id]                       remove the element of object id, wherever it is (none: nothing)
//   ["p", id, layer, after, svg]    place the element after the element of `after` (0: first) in
//                                   the group of layer `layer`; svg: the new element, replacing
//                                   any of that id; null: the existing element moved
//   ["s", id, svg]                  replace the element of id by svg
//   ["a", [name, …], [first, count, …], [column, …]]
//                                   set these attributes of the elements of ids first … first +
//                                   count - 1 of each pair, in that order: a column per name, one
//                                   value for every id, an array of a value per id (a null value
//                                   removes the attribute), or {"width": w, "joined": text}: the
//                                   values, each w characters (ASCII), one after the other
// Places come bottom first within a layer, so every `after` is in place when it is used.
// Nothing (the view is to be drawn whole) when the changes reach what no operation covers:
// layers, the page, the colour model, symbols, guides, or `shown` no
// longer matching the layers; and when the operations would take about as much text as the
// whole document (`budget` characters of SVG).
std::optional<nlohmann::json> viewPatch(const doc::Document& document, const doc::Document::Changes& changes,
                                        const ShownLayers& shown, std::size_t budget);

// About how many characters io::exportSvg writes for the document: for the budget above.
std::size_t estimatedSvgSize(const doc::Document& document);

}  // namespace kelvo::studio
