// Shapes: the outline of each basic shape (rect with its corner radii, circle, ellipse, line,
// polyline, polygon) and of path data, in user units; its conversion to artwork coordinates
// (y up, corners detected, out-of-range coordinates refused); and the item it becomes with its
// paint, split into a fill and a stroke object when their alphas differ.
#pragma once

#include <pugixml.hpp>

#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/svg_build.h"
#include "io/svg_paint_servers.h"
#include "io/svg_style.h"

namespace kelvo::io::svg {

// Beyond this (points) a shape is skipped: a document there is unusable anyway.
inline constexpr double kMaxCoordinate = 1e7;

class Shapes {
public:
    Shapes(Source& source, const PaintServers& paints, double pageHeight)
        : source_(source), paints_(paints), pageHeight_(pageHeight) {}

    // Appends the item that the shape element `node` of `kind` draws (nothing when it draws
    // nothing). `copy`: the element is drawn through a <use>, so its path data is kept for the
    // next copy instead of being parsed again.
    void shape(std::string_view kind, const pugi::xml_node& node, const Transform& ctm, const LengthBasis& basis,
               const Style& style, const Own& own, bool copy, std::vector<Item>& out);

    static bool isShape(std::string_view kind);

private:
    const std::vector<Subpath>* outline(std::string_view kind, const pugi::xml_node& node, const LengthBasis& basis,
                                        bool copy);
    bool toPieces(const std::vector<Subpath>& subpaths, const Transform& ctm, std::vector<Piece>& out,
                  const pugi::xml_node& node);
    void paintItem(const pugi::xml_node& node, const Style& style, const Own& own, std::vector<Piece> pieces,
                   double lineScale, std::vector<Item>& out);

    Source& source_;
    const PaintServers& paints_;
    double pageHeight_;
    PathBuilder builder_;
    std::vector<doc::Segment> converted_;  // a subpath in page coordinates, before it is compacted
    std::unordered_map<const void*, std::vector<Subpath>> parsedPaths_;  // by element, for copies
};

}  // namespace kelvo::io::svg
