// Where the elements of an SVG text lie, found by a quick scan without parsing, so that a large
// drawing can be parsed a piece at a time: the root's start tag and its children, and for a
// child that is a large group, its children in turn. The scan checks only what it needs to
// find where an element ends (tags, quoted values, comments, CDATA, processing instructions);
// the parser checks the rest, piece by piece. It gives up on what it does not expect — a
// document type declaration, a tag that never ends, an element after the root — and the text
// is then parsed whole.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kelvo::io::svg {

struct ElementSpan {
    std::size_t begin = 0;       // its '<'
    std::size_t contentBegin = 0;  // after its start tag
    std::size_t contentEnd = 0;    // its end tag's '<' (contentBegin for an empty-element tag)
    std::size_t end = 0;           // after its end tag
    std::string_view name;         // as written, prefix included
    bool empty = false;            // written <name .../>
};

// The root element; nullopt when anything but whitespace, comments and processing
// instructions lies around it.
std::optional<ElementSpan> scanRoot(std::string_view text);
// The elements directly inside [from, to), one at a time, in order (text, comments and
// processing instructions between them left out).
class Children {
public:
    Children(std::string_view text, std::size_t from, std::size_t to) : text_(text), at_(from), to_(to) {}
    // The next element; nullopt at the end, or where the text cannot be cut (then failed()).
    std::optional<ElementSpan> next();
    bool failed() const { return failed_; }

private:
    std::string_view text_;
    std::size_t at_, to_;
    bool failed_ = false;
};

// Whether the text may be read in pieces: no element of it may refer to another (an href, a
// url(), a style sheet), and it holds no null byte (where the parser stops). A quick test on
// the text that errs on the side of no.
bool mayReadInPieces(std::string_view text);

}  // namespace kelvo::io::svg
