/*
 * Turns the element children of a pattern holder into doc::PatternShape values, using the same
 * Cascade and Shapes as the drawing's art. patternContentReader returns a closure that keeps
 * references to cascade and shapes and a copy of page. On each call it computes the holder's style
 * from a default Style, then hands it to content. content walks g elements recursively, composing
 * each element's own transform onto the current matrix. It multiplies a group's opacity into the
 * shapes the group yields. Basic shapes go through Shapes::shape, and addItems then mirrors their
 * y against the page height.
 */
#include "io/svg_pattern_content.h"

#include "io/svg_css.h"

namespace kelvo::io::svg {
namespace {

// Nesting deeper than this is cut off: content returns without reading those children, so a deeply
// nested tile cannot exhaust the stack.
constexpr int kMaxDepth = 32;

// Items as the shapes made them (artwork coordinates, y up) back in content units, y down.
void addItems(std::vector<Item>& items, double pageHeight, float opacity, std::vector<doc::PatternShape>& out) {
    for (Item& item : items) {
        // Group items, as paintItem makes for a fill and stroke with different alphas, add no
        // shape of their own; their opacity is carried down into their children.
        if (item.kind == Item::group) {
            addItems(item.children, pageHeight, opacity * item.opacity, out);
            continue;
        }
        doc::PatternShape shape;
        shape.style = item.style;
        shape.opacity = opacity * item.opacity;
        // Mirrors each point, direction points included: with a pageHeight of 800, a y of 750
        // becomes 50.
        auto flip = [&](doc::Point p) { return doc::Point{p.x, pageHeight - p.y}; };
        for (const Piece& piece : item.pieces) {
            doc::PatternShape::Subpath subpath;
            subpath.closed = piece.closed;
            for (const doc::Segment& s : piece.segments) subpath.segments.push_back({flip(s.anchor), flip(s.in), flip(s.out), s.corner});
            shape.subpaths.push_back(std::move(subpath));
        }
        out.push_back(std::move(shape));
    }
}

void content(Cascade& cascade, Shapes& shapes, const LengthBasis& basis, double pageHeight, const pugi::xml_node& parent,
             const Style& parentStyle, const Transform& ctm, int depth, std::vector<doc::PatternShape>& out) {
    if (depth > kMaxDepth) return;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        std::string_view kind = localName(child);
        bool group = kind == "g";
        // Only g and the kinds Shapes::isShape accepts are read; any other element is skipped
        // along with everything inside it.
        if (!group && !Shapes::isShape(kind)) continue;
        Own own;
        Style style = cascade.computeStyle(child, parentStyle, basis, own);
        if (!own.display) continue;
        Transform transform = ctm;
        // ctm * own applies the element's transform first, then the parent's matrix.
        if (auto own_ = cascade.elementTransform(child, own, basis)) transform = ctm * *own_;
        if (group) {
            std::vector<doc::PatternShape> inner;
            content(cascade, shapes, basis, pageHeight, child, style, transform, depth + 1, inner);
            // The recursion starts the group's shapes at opacity 1, so the group's own opacity is
            // multiplied in here, after they are made.
            for (auto& shape : inner) shape.opacity *= static_cast<float>(own.opacity);
            out.insert(out.end(), std::make_move_iterator(inner.begin()), std::make_move_iterator(inner.end()));
            continue;
        }
        std::vector<Item> items;
        shapes.shape(kind, child, transform, basis, style, own, false, items);
        // Opacity starts at 1: the element's own opacity reaches the item through paintItem, and
        // an enclosing group's opacity is applied by the caller.
        addItems(items, pageHeight, 1, out);
    }
}

}  // namespace

PaintServers::ContentReader patternContentReader(Cascade& cascade, Shapes& shapes, const Page& page) {
    return [&cascade, &shapes, page](const pugi::xml_node& holder, std::vector<doc::PatternShape>& out) {
        LengthBasis basis{page.viewport, 16, page.viewport, 16};
        Own own;
        // The holder's style is computed so that its inherited properties reach the tile's
        // content; its own display and opacity, left in `own`, are not applied.
        Style style = cascade.computeStyle(holder, Style{}, basis, own);
        content(cascade, shapes, basis, page.height, holder, style, Transform{}, 0, out);
    };
}

}  // namespace kelvo::io::svg
