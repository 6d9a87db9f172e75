// The walk over the element tree: layers (layer groups at the top level, loose art gathered in
// layers of its own), groups, nested <svg> viewports, and <use> references expanded in place
// (of any element, a <symbol> or an <svg>, recursion refused), each element with its context:
// transform to the page, viewport and inherited style. Counts every element it visits against
// the limits; hands the items of each top-level element to the builder as soon as they are made.
#pragma once

#include <pugixml.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "io/svg_build.h"
#include "io/svg_shapes.h"
#include "io/svg_style.h"
#include "io/svg_units.h"

namespace kelvo::io::svg {

class Walker {
public:
    Walker(Source& source, Cascade& cascade, Shapes& shapes, const Page& page, Builder& builder)
        : source_(source), cascade_(cascade), shapes_(shapes), page_(page), builder_(builder) {}

    // The root's children into layers, bottom first; sets the source's root font size.
    void walkRoot(const pugi::xml_node& root);

    // The same walk a piece at a time: the root first (false when it shows nothing: never, its
    // layers are then read as hidden ones), then its
    // children as they come; the children of a large layer group between beginLayer and
    // endLayer; endRoot at the end. newPiece() before each newly parsed piece.
    bool beginRoot(const pugi::xml_node& root);
    void rootChild(const pugi::xml_node& child);
    void beginLayer(const pugi::xml_node& layer);
    void layerChild(const pugi::xml_node& child);
    void endLayer();
    void endRoot();
    void newPiece();
    static bool isLayer(const pugi::xml_node& node);

private:
    struct Context {
        Transform ctm;  // user space to page space (points, y down)
        Vec viewport;   // for percentages, in user units
        Style style;
        int depth = 0;
    };

    LengthBasis basis(const Context& context, const Style& style) const {
        return {context.viewport, style.fontSize, source_.rootViewport, source_.rootFontSize};
    }
    bool inSvgNamespace(const pugi::xml_node& node);
    void element(const pugi::xml_node& node, const Context& parent, std::vector<Item>& out);
    // The art an element makes when shown (its context's style computed, its transform not yet).
    void art(const pugi::xml_node& node, std::string_view kind, const Own& own, const Context& parent, Context& context,
             std::vector<Item>& out);
    // Whether an element that is not displayed is read as a hidden object (a path, basic shape,
    // group holding art, or <use>) rather than kept whole: not kept whole for other reasons, and
    // nothing at or below it the target of an address (href) the written file keeps.
    bool readsHidden(const pugi::xml_node& node, std::string_view kind, const Own& own);
    void children(const pugi::xml_node& node, const Context& context, std::vector<Item>& out);
    // The group a container element, a nested viewport, or a <use> of a symbol or an svg makes.
    void container(const pugi::xml_node& node, const Context& context, const Own& own, const char* id,
                   std::vector<Item>& out);
    bool viewport(const pugi::xml_node& node, const pugi::xml_node& sizeNode, Context& context, const Context& parent);
    void use(const pugi::xml_node& node, const Context& context, std::vector<Item>& out);
    void deliver(std::vector<Item>& items);  // to the builder, emptied
    // Keeping what the document does not model: a definition, and an element kept as an
    // opaque object (`walk`: walked as art for its bounds; else bounds estimated).
    struct Box {
        double x0, y0, x1, y1;  // artwork coordinates
    };
    void define(const pugi::xml_node& node);
    // `clip`: the box its bounds are cut to.
    void keep(const pugi::xml_node& node, const Context& parent, bool walk, std::vector<Item>& out,
              const Box* clip = nullptr);
    bool usesKept(const pugi::xml_node& node);  // a <use> showing something kept
    bool showsItself(const pugi::xml_node& node, const pugi::xml_node& target);
    // Whether `target` comes back in SVG output as it was read, in its own user units, so that
    // a <use> of it kept whole shows what the file showed: it or an ancestor is a definition or
    // kept whole (text, a link, a foreign element, drawn through a clipping path, mask, filter or
    // markers). Modeled art is written in the page's units instead.
    bool writtenAsRead(const pugi::xml_node& target);
    // A nested <svg>, or a <use> of an <svg> or <symbol>, whose viewport clips (overflow
    // hidden) and whose content reaches outside it: the viewport's box, for the element to be
    // kept whole (the document has no clipping). Measured by a walk that neither counts, keeps
    // nor consumes anything.
    std::optional<Box> clippingViewport(const pugi::xml_node& node, const Context& parent);
    void addBounds(const Item& item, std::optional<Box>& box);
    std::optional<Box> estimateBounds(const pugi::xml_node& node, const Context& parent);

    Source& source_;
    Cascade& cascade_;
    Shapes& shapes_;
    Page page_;
    Builder& builder_;
    std::vector<pugi::xml_node> activeUses_;
    int keeping_ = 0;  // walking an element kept whole, for its bounds only
    int measuring_ = 0;  // walking a viewport for its content's bounds, nodes left in the tree
    pugi::xml_node measured_;  // the element measured, and its viewport's box once met
    std::optional<Box> measuredClip_;
    bool rootHidden_ = false;  // the root shows nothing: every layer is hidden
    pugi::xml_node root_;
    // The elements at or above the target of an href the written file keeps, gathered when
    // first needed.
    std::unordered_set<const void*> holdingTargets_;
    bool targetsGathered_ = false;
    // The walk's place between the calls above.
    Context rootContext_, layerContext_;
    std::optional<float> rootOpacity_;
    bool looseLayer_ = false, hideLayer_ = false;
    std::vector<Item> items_;
    pugi::xml_node namespaceParent_;
    bool parentDefaultIsSvg_ = true;
};

}  // namespace kelvo::io::svg
