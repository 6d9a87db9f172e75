/*
 * Turns the items the SVG walk produces into document art. setUpDocument sets the page size and
 * colour model first. A Builder then receives beginLayer, add for each item of that layer,
 * endLayer, and finally finish. Each document call goes through check, which turns any status
 * other than ok into an exception that carries the element's source position, so the import stops
 * at the first refusal. finishGroup is applied to groups before they reach add, folding away
 * groups of one child that add nothing.
 */
#include "io/svg_build.h"

#include "io/svg_kept.h"

#include <algorithm>

namespace kelvo::io::svg {

namespace {

// Every enumerator has its own message; a status value outside the enumeration falls through to
// the generic text after the switch.
const char* cause(doc::Status status) {
    switch (status) {
        case doc::Status::ok: return "no error";
        case doc::Status::badHandle: return "no such object";
        case doc::Status::badParameter: return "a value out of range";
        case doc::Status::locked: return "the layer is locked";
        case doc::Status::tooManyPoints: return "too many points in one path";
        case doc::Status::overBudget: return "the drawing needs more than its budget (--max-segments, --max-objects)";
    }
    return "refused by the document";
}

}  // namespace

// Example: a group of opacity 0.5 around one child of opacity 0.8 leaves the child at 0.4 and the
// group at 1. Blending on either side stops the fold, because the product would then blend against
// a different backdrop.
Item finishGroup(Item group) {
    // With blending the child would blend with the backdrop instead of inside the group.
    if (group.children.size() == 1 && group.blend == 0 && group.children[0].blend == 0 && group.opacity < 1) {
        group.children[0].opacity *= group.opacity;
        group.opacity = 1;
    }
    // This runs after the fold above, so a plain group whose opacity was just passed on is also
    // dropped and its child returned in its place.
    if (group.children.size() == 1 && group.id.empty() && group.opacity == 1 && group.blend == 0 && group.attributes.empty())
        return std::move(group.children[0]);
    return group;
}

void setUpDocument(doc::Document& document, const Page& page, const pugi::xml_node& root, Source& source) {
    if (document.setPage(page.width, page.height) != doc::Status::ok)
        source.fail(root, "cannot use the page size");
    // Defaults to the three-colour model 1. A missing attribute, a non-integer (as_int gives -1)
    // or a value outside 0..2 all keep it.
    int model = 1;
    if (auto attribute = root.attribute("data-kelvo-colour-model")) {
        int value = attribute.as_int(-1);
        if (value >= 0 && value <= 2) model = value;
    }
    if (document.setColourModel(model) != doc::Status::ok) source.fail(root, "cannot use the colour model");
    document.setRootAttributes(rootAttributes(root));
}

// Over budget gets its own exception type, so callers can tell a drawing that is too large from
// one the document refuses. An offset of -1 is used for layer-level failures that have no element.
void Builder::check(doc::Status status, std::ptrdiff_t offset, const char* what) {
    if (status == doc::Status::overBudget)
        throw BudgetError(source_.where(offset) + ": cannot add " + what + " to the document: " + cause(status));
    if (status != doc::Status::ok)
        throw Error(source_.where(offset) + ": cannot add " + what + " to the document: " + cause(status));
}

void Builder::beginLayer(const std::string& name, bool guides, float opacity, std::optional<float> outer,
                         std::vector<doc::KeptAttribute> attributes) {
    doc::LayerId layer = 0;
    // The first layer reuses the layer the document already has; each later one is inserted above
    // the layer opened before it, so layers stack bottom first in call order.
    if (layers_ == 0) layer = document_.layers().front();
    else check(document_.insertLayer(layer_, doc::Placement::above, &layer), -1, "a layer");
    check(document_.setName(layer, name), -1, "a layer's name");
    if (!attributes.empty()) check(document_.setAttributes(layer, std::move(attributes)), -1, "a layer's attributes");
    ++layers_;
    layer_ = layer;
    // Resetting target_ to 0 makes the next add build fresh opacity groups inside this layer
    // rather than reuse the previous layer's.
    target_ = 0;
    guides_ = guides;
    opacity_ = opacity;
    outer_ = outer;
}

doc::ArtId Builder::group(doc::ArtId parent, float opacity) {
    doc::ArtId id = 0;
    check(document_.newArt(doc::ArtKind::group, doc::Placement::insideOnTop, parent, &id), -1, "a group");
    // Opacity 1 needs no call; any other value is clamped to 0..1 before the document sees it.
    if (opacity != 1) check(document_.setOpacity(id, std::clamp(opacity, 0.0f, 1.0f)), -1, "the opacity");
    return id;
}

void Builder::add(Item& item) {
    // Groups are made on the first add only. Example: outer 0.8 and opacity 0.5 give layer >
    // group(0.8) > group(0.5) > art; with no outer and opacity 1, art goes straight into the
    // layer.
    if (target_ == 0) {
        target_ = layer_;
        if (outer_) target_ = group(target_, *outer_);
        if (opacity_ < 1) target_ = group(target_, opacity_);
    }
    art(item, target_);
}

void Builder::endLayer(bool hidden) {
    if (hidden) check(document_.setLayerHidden(layer_, true), -1, "a hidden layer");
}

void Builder::finish() {
    if (!document_.layers().empty()) check(document_.setCurrentLayer(document_.layers().front()), -1, "a layer");
}

// Recursive: group children are added inside the new group, and each compound piece becomes its
// own child path. A path item uses only its first piece, so it must have at least one. Kept
// elements, attributes and segments are moved out, so the item is spent afterwards.
void Builder::art(Item& item, doc::ArtId parent) {
    doc::ArtId id = 0;
    switch (item.kind) {
        case Item::path:
            check(document_.newArt(doc::ArtKind::path, doc::Placement::insideOnTop, parent, &id), item.offset, "a path");
            path(id, item.pieces.front(), item);
            break;
        case Item::compound:
            check(document_.newArt(doc::ArtKind::compound, doc::Placement::insideOnTop, parent, &id), item.offset,
                  "a compound path");
            for (Piece& piece : item.pieces) {
                doc::ArtId child = 0;
                check(document_.newArt(doc::ArtKind::path, doc::Placement::insideOnTop, id, &child), item.offset,
                      "a path");
                path(child, piece, item);
            }
            break;
        case Item::group:
            check(document_.newArt(doc::ArtKind::group, doc::Placement::insideOnTop, parent, &id), item.offset, "a group");
            for (Item& child : item.children) art(child, id);
            break;
        case Item::opaque:
            check(document_.newOpaque(std::move(item.kept), doc::Placement::insideOnTop, parent, &id), item.offset,
                  "a kept element");
            break;
    }
    if (!item.attributes.empty())
        check(document_.setAttributes(id, std::move(item.attributes)), item.offset, "the kept attributes");
    // Only paths and compound paths carry paint; groups and kept elements get opacity, blending,
    // visibility and name only.
    if (item.kind == Item::path || item.kind == Item::compound) check(document_.setStyle(id, item.style), item.offset, "the paint");
    if (item.opacity != 1)
        check(document_.setOpacity(id, std::clamp(item.opacity, 0.0f, 1.0f)), item.offset, "the opacity");
    if (item.blend != 0) check(document_.setBlendMode(id, item.blend), item.offset, "the blending mode");
    if (item.hidden) check(document_.setHidden(id, true), item.offset, "a hidden object");
    if (!item.id.empty()) check(document_.setName(id, item.id), item.offset, "the id");
}

void Builder::path(doc::ArtId id, Piece& piece, const Item& item) {
    // The piece's segments are moved into the document. A path is marked as a guide when either
    // the item or its whole layer is a guide.
    check(document_.setAllSegments(id, std::move(piece.segments)), item.offset, "a path's points");
    check(document_.setClosed(id, piece.closed), item.offset, "a path");
    if (item.guide || guides_) check(document_.setGuide(id, true), item.offset, "a guide");
    if (item.dash) check(document_.setDash(id, item.dash), item.offset, "a dash pattern");
}

}  // namespace kelvo::io::svg
