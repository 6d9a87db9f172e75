// Building the document: the plain art items the walk produces (paths, compound paths and
// groups in artwork coordinates, with their paint), the layers they go to, and turning them into
// document art. Every status the document returns is checked: a refusal ends the import with
// an io::Error naming the file, the line of the element and the cause.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "document/document.h"
#include "io/svg_source.h"
#include "io/svg_units.h"

namespace kelvo::io::svg {

struct Piece {
    std::vector<doc::Segment> segments;
    bool closed = false;
};

struct Item {
    enum Kind { path, compound, group } kind = path;
    std::string id;
    std::vector<Piece> pieces;
    doc::PathStyle style;
    float opacity = 1;
    int blend = 0;
    bool guide = false;
    std::vector<Item> children;
    std::ptrdiff_t offset = -1;  // of the element in the source, for messages
};

struct LayerBucket {
    std::string name;
    bool hidden = false;
    bool guides = false;
    std::vector<Item> items;
};

// A group of `children` (not empty) with its id, opacity and blending; a group of one child
// passes its opacity on to the child (unless blending is involved), and a group left without
// id, opacity or blending around one child is the child itself.
Item finishGroup(Item group);

// Puts `items` into one group of `opacity` (a layer's or the root's opacity); nothing when
// there are no items.
void wrapInGroup(std::vector<Item>& items, float opacity);

// The page size and the colour model (data-kelvo-colour-model, else three-colour).
void setUpDocument(doc::Document& document, const Page& page, const pugi::xml_node& root, Source& source);

// The layers bottom first, each with its art; the first layer is the document's own. The
// items' segments move into the document.
void buildDocument(doc::Document& document, std::vector<LayerBucket> buckets, Source& source);

}  // namespace kelvo::io::svg
