// Building the document: the plain art items the walk produces (paths, compound paths and
// groups in artwork coordinates, with their paint), the layers they go to, and turning them into
// document art. Every status the document returns is checked: a refusal ends the import with
// an io::Error naming the file, the line of the element and the cause.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "io/svg_source.h"
#include "io/svg_units.h"

namespace kelvo::io::svg {

struct Piece {
    doc::SegmentList segments;  // compact already while the items wait to be delivered
    bool closed = false;
};

struct Item {
    enum Kind { path, compound, group, opaque } kind = path;
    std::string id;
    std::vector<Piece> pieces;
    doc::PathStyle style;
    std::optional<doc::Dash> dash;  // of every path it makes
    float opacity = 1;
    int blend = 0;
    bool guide = false;
    bool hidden = false;  // its element's own display is none
    std::vector<Item> children;
    std::ptrdiff_t offset = -1;  // of the element in the source, for messages
    std::shared_ptr<const doc::Opaque> kept;   // opaque
    std::vector<doc::KeptAttribute> attributes;  // paths, compound paths and groups
};

// A group of `children` (not empty) with its id, opacity and blending; a group of one child
// passes its opacity on to the child (unless blending is involved), and a group left without
// id, opacity, blending or kept attributes around one child is the child itself.
Item finishGroup(Item group);

// The page size and the colour model (data-kelvo-colour-model, else three-colour).
void setUpDocument(doc::Document& document, const Page& page, const pugi::xml_node& root, Source& source);

// Turns the walk's items into document art as they come, layer by layer, bottom first; the
// first layer is the document's own. The items' segments move into the document.
class Builder {
public:
    Builder(doc::Document& document, Source& source) : document_(document), source_(source) {}

    // A layer and what its art goes into: a group of `opacity` when that is below 1, itself in
    // a group of `outer` (the root's opacity) when given. The groups are made with the first art,
    // so a layer that draws nothing holds nothing. Guides mark every path of the layer.
    // `attributes`: the layer group's kept ones.
    void beginLayer(const std::string& name, bool guides, float opacity, std::optional<float> outer,
                    std::vector<doc::KeptAttribute> attributes = {});
    void add(Item& item);  // into the layer begun last
    void keep(doc::KeptMarkup kept) { document_.addKeptMarkup(std::move(kept)); }
    void keepRootAttribute(doc::KeptAttribute attribute) {
        std::vector<doc::KeptAttribute> attributes = document_.rootAttributes();
        attributes.push_back(std::move(attribute));
        document_.setRootAttributes(std::move(attributes));
    }
    void endLayer(bool hidden);
    std::size_t layerCount() const { return layers_; }
    void finish();  // the first layer is the current one

private:
    void check(doc::Status status, std::ptrdiff_t offset, const char* what);
    void art(Item& item, doc::ArtId parent);
    void path(doc::ArtId id, Piece& piece, const Item& item);
    doc::ArtId group(doc::ArtId parent, float opacity);

    doc::Document& document_;
    Source& source_;
    std::size_t layers_ = 0;
    doc::LayerId layer_ = 0, target_ = 0;  // the open layer, and where its art goes (0: not yet)
    bool guides_ = false;
    float opacity_ = 1;
    std::optional<float> outer_;
};

}  // namespace kelvo::io::svg
