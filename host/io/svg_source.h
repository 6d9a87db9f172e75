// The SVG text being imported, as every stage of the import sees it: its name for messages,
// the limits it must stay within, the elements by id and the style sheets (gathered by one
// first pass over the tree), and the counters that hold the limits while references are
// expanded. Warnings (once per kind of problem) and errors (io::Error, one line naming the
// file and the line) are made here only.
#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/io.h"
#include "io/svg_css.h"
#include "io/svg_parse.h"

namespace kelvo::io::svg {

// A text whose XML declaration names an encoding other than UTF-8, converted to UTF-8 with its
// declaration saying so: the parser converts only Unicode encodings by itself, and the SVG we
// write is UTF-8, so bytes of another encoding kept as read would come out as a different text.
// Throws Error, naming the file, for an encoding this machine cannot convert or bytes that are
// not in it.
void convertToUtf8(std::string& text, const std::string& sourceName);

// The general entities the document type's internal subset declares (<!ENTITY name "value">),
// expanded where the text after it refers to them (&name;), entities within entities too, as an
// XML processor does: the reader would keep such a reference as text. External entities are not
// read. Throws Error, naming the file, when they nest more than 16 deep or the text would grow
// past `limit` bytes.
void expandEntities(std::string& text, const std::string& sourceName, std::size_t limit);

class Source {
public:
    // Notes where the lines of `text` start, so that messages need no text afterwards (the
    // parser may overwrite it, and parts of it may be given back while the walk goes on).
    // `text` is the buffer the element tree is parsed in, owned by the importer.
    Source(std::string_view text, std::vector<std::string>* warnings, std::string name, const ImportLimits& limits);

    const std::string& name() const { return name_; }
    const ImportLimits& limits() const { return limits_; }

    // "name:line" of a byte offset or an element ("name" when the element has no offset).
    std::string where(std::size_t offset);
    std::string where(const pugi::xml_node& node);
    std::string where(std::ptrdiff_t offset) {
        return offset < 0 ? name_ : where(static_cast<std::size_t>(offset));
    }
    // One warning per kind of problem, at its first place.
    void warn(const std::string& kind, const pugi::xml_node& node, const std::string& message);
    [[noreturn]] void fail(const pugi::xml_node& node, const std::string& message);

    // The first pass: style sheets (ids are gathered at the first reference); fails past the
    // element or depth limit. A text parsed in pieces is indexed piece by piece, each piece's
    // copies of its ancestors' start tags (the first `wrappers` levels) not counted again.
    void index(const pugi::xml_node& root, int wrappers = 0);
    // What the first pass saw, so that the walk need not look for what no element has: an
    // element below the root declaring a namespace, a data-kelvo-fill or data-kelvo-stroke.
    bool namespacesBelowRoot() const { return namespacesBelowRoot_; }
    bool exactColours() const { return exactColours_; }

    // Called by the walk when it is done with `node`, whose next sibling is `next`: when no
    // element can look back at another (the file has no references and no style sheets), the
    // node leaves the element tree and the text it was parsed from goes back to the system, so
    // that the document grows into memory the source gave up. Returns `next`.
    pugi::xml_node consumed(pugi::xml_node node, pugi::xml_node next);

    // A text parsed in pieces: each piece is a buffer of its own, parts of which stand for
    // parts of the text. `map` pairs where each part begins in the buffer with where it
    // begins in the text, in order, so that messages name the right line. While pieces are
    // parsed, the walk removes nothing (a piece's tree goes as a whole) and the text is given
    // back a piece at a time, by giveBack.
    void beginPiece(std::vector<std::pair<std::size_t, std::size_t>> map) { pieceMap_ = std::move(map); }
    std::size_t inText(std::size_t bufferOffset) const;
    std::ptrdiff_t offsetOf(const pugi::xml_node& node) const;  // in the text; -1 when unknown
    void giveBack(std::size_t from, std::size_t to);  // the whole pages of the text within

    // The element an "#id" reference names, or a null node.
    pugi::xml_node find(std::string_view reference);
    const StyleSheet& styleSheet() const { return styleSheet_; }

    // The walk counts every element and path segment it draws, copies by <use> included, and
    // fails at the element that goes past a limit.
    void countElement(const pugi::xml_node& node, int depth);
    void countSegments(const pugi::xml_node& node, std::size_t segments);
    // The counts so far, and putting them back after a walk that is not to count (one that
    // only measures what an element draws).
    struct Counts {
        std::size_t elements, segments;
    };
    Counts counts() const { return {elements_, segments_}; }
    void setCounts(Counts counts) { elements_ = counts.elements, segments_ = counts.segments; }

    // Constant for the whole import: the root viewport (vw, vh, …) and font size (rem).
    Vec rootViewport{612, 792};
    double rootFontSize = 16;

private:
    void readStyleSheet(const pugi::xml_node& node);

    std::string name_;
    ImportLimits limits_;
    std::vector<std::string>* warnings_;
    std::vector<std::size_t> lineStarts_{0};
    std::set<std::string> warnedKinds_;
    // Keys point into the XML tree, which outlives the import.
    std::unordered_map<std::string_view, pugi::xml_node> ids_;
    bool indexedIds_ = false;
    pugi::xml_node root_;
    StyleSheet styleSheet_;
    std::size_t elements_ = 0, segments_ = 0;
    bool namespacesBelowRoot_ = false, exactColours_ = false;
    // Whether an element may refer to another (href, url(), a style sheet's selectors), and
    // the text [released_, pending_) not yet given back.
    bool refersBack_ = false;
    std::string_view text_;
    std::size_t released_ = 0, pending_ = 0;
    std::vector<std::pair<std::size_t, std::size_t>> pieceMap_;
    std::size_t indexed_ = 0;  // elements the first pass has seen
};

// The (xlink:)href of an element, as written.
std::string_view href(const pugi::xml_node& node);

}  // namespace kelvo::io::svg
