/*
 * Implements the Source that every import stage shares. The line starts noted at construction turn
 * byte offsets into "name:line" for warnings and errors, and a piece map translates offsets when a
 * text is parsed in pieces. index makes the first pass: it holds the element and depth limits,
 * reads style sheets and notes whether any element can refer to another. That flag decides whether
 * consumed may detach finished elements and give their text's pages back. find builds the id table
 * lazily from the root that index stored, and the count methods hold the limits again while
 * references are expanded.
 */
#include "io/svg_source.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kelvo::io::svg {

Source::Source(std::string_view text, std::vector<std::string>* warnings, std::string name, const ImportLimits& limits)
    : name_(std::move(name)), limits_(limits), warnings_(warnings), text_(text) {
    const char* start = text.data();
    const char* end = start + text.size();
    // Each newline pushes the offset just past it, so "a\nb" gives lineStarts_ {0, 2}.
    for (const char* p = start; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p))));)
        lineStarts_.push_back(static_cast<std::size_t>(++p - start));
}

std::string Source::where(std::size_t offset) {
    auto line = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) - lineStarts_.begin();
    return name_ + ":" + std::to_string(line);
}

std::string Source::where(const pugi::xml_node& node) { return where(offsetOf(node)); }

std::ptrdiff_t Source::offsetOf(const pugi::xml_node& node) const {
    const std::ptrdiff_t offset = node.offset_debug();
    return offset < 0 ? -1 : static_cast<std::ptrdiff_t>(inText(static_cast<std::size_t>(offset)));
}

std::size_t Source::inText(std::size_t bufferOffset) const {
    if (pieceMap_.empty()) return bufferOffset;
    // Finds the last part beginning at or before the offset. With map {(0,100),(50,400)}, buffer
    // offset 60 lands in the second part and gives 400 + 10 = 410; an offset before the first part
    // takes that part's text start.
    auto part = std::upper_bound(pieceMap_.begin(), pieceMap_.end(), bufferOffset,
                                 [](std::size_t offset, const auto& entry) { return offset < entry.first; });
    if (part == pieceMap_.begin()) return pieceMap_.front().second;
    --part;
    return part->second + (bufferOffset - part->first);
}

void Source::warn(const std::string& kind, const pugi::xml_node& node, const std::string& message) {
    // The kind is recorded even when there is no warnings list, so each kind is reported at its
    // first place only.
    if (!warnedKinds_.insert(kind).second || !warnings_) return;
    warnings_->push_back(where(node) + ": " + message);
}

void Source::fail(const pugi::xml_node& node, const std::string& message) { throw Error(where(node) + ": " + message); }

void Source::index(const pugi::xml_node& root, int wrappers) {
    if (wrappers == 0) root_ = root;
    std::vector<std::pair<pugi::xml_node, int>> stack{{root, 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        // Copies of ancestors' start tags are only descended through: they are not counted,
        // checked or scanned for attributes.
        if (depth < wrappers) {  // seen in an earlier piece
            for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
                if (child.type() == pugi::node_element) stack.emplace_back(child, depth + 1);
            continue;
        }
        // indexed_ keeps counting across pieces, so the element limit holds for the whole text,
        // not for each piece.
        if (++indexed_ > limits_.maxElements) fail(node, "more than " + std::to_string(limits_.maxElements) + " elements");
        if (depth > limits_.maxDepth)
            fail(node, "elements nested deeper than " + std::to_string(limits_.maxDepth) + " levels");
        if (localName(node) == "style") {
            readStyleSheet(node);
            // A style sheet's selectors may match any element, so its presence alone stops
            // consumed from detaching elements.
            refersBack_ = true;
        }
        for (pugi::xml_attribute attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute()) {
            std::string_view name = attribute.name();
            if (depth > 0 && name.starts_with("xmlns")) namespacesBelowRoot_ = true;
            else if (name == "data-kelvo-fill" || name == "data-kelvo-stroke") exactColours_ = true;
            // What the walk resolves by reference: <use> and gradient links (href, xlink:href), and
            // paint servers in fill and stroke, whether as attributes or in a style attribute.
            if (name == "href" || name == "xlink:href" ||
                ((name == "fill" || name == "stroke" || name == "style") &&
                 std::string_view(attribute.value()).find("url(") != std::string_view::npos))
                refersBack_ = true;
        }
        // Children pushed in reverse so that they come out in document order.
        std::size_t mark = stack.size();
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element) stack.emplace_back(child, depth + 1);
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(mark), stack.end());
    }
}

pugi::xml_node Source::consumed(pugi::xml_node node, pugi::xml_node next) {
    // Elements stay in the tree while anything may look back at them, and while pieces are parsed,
    // whose text giveBack frees a piece at a time.
    if (refersBack_ || !pieceMap_.empty()) return next;
    // A node's text runs from its start ('<' just before an element's name, the first character
    // of a text) to the next sibling's; the last child's ends at its parent's end tag, not known
    // here. The parser works in place, so names and texts point into the text.
    const auto base = reinterpret_cast<std::uintptr_t>(text_.data());
    auto start = [&](const pugi::xml_node& at) -> std::size_t {
        const bool element = at.type() == pugi::node_element;
        const auto where = reinterpret_cast<std::uintptr_t>(element ? at.name() : at.value());
        // A pointer outside the text, or at its very first byte, gives 0, which is taken as an
        // unknown start.
        if (where <= base || where - base >= text_.size()) return 0;
        return where - base - (element ? 1 : 0);
    };
    std::size_t from = start(node), to = next ? start(next) : 0;
    node.parent().remove_child(node);
    // Without a next sibling the end is unknown (to is 0): the node is removed but its text is not
    // queued.
    if (from == 0 || to <= from) return next;
    // A node that does not begin where the pending range ends starts a new range, and a contiguous
    // one extends it. A node from 1000 to 1500 followed by one from 1500 to 2000 leaves released_
    // 1000 and pending_ 1000.
    if (from != released_ + pending_) released_ = from, pending_ = 0;
    pending_ = to - released_;
    // Given back a megabyte at a time.
    if (pending_ >= std::size_t{1} << 20) {
        giveBack(released_, released_ + pending_);
        released_ += pending_;
        pending_ = 0;
    }
    return next;
}

void Source::giveBack(std::size_t from, std::size_t to) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    auto begin = reinterpret_cast<std::uintptr_t>(text_.data() + from);
    auto end = reinterpret_cast<std::uintptr_t>(text_.data() + to);
    // Begin rounds up and end rounds down to page boundaries, so only whole pages are dropped:
    // with 4096-byte pages, addresses 5000 to 13000 give back the one page from 8192 to 12288.
    begin = (begin + page - 1) / page * page;
    end = end / page * page;
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

void Source::readStyleSheet(const pugi::xml_node& node) {
    std::string type = lowerCase(trim(node.attribute("type").value()));
    // A style element with no type, or text/css in any case with blanks around it, is read; any
    // other type is skipped.
    if (!type.empty() && type != "text/css") return;
    std::string css;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) css += child.value();
    std::vector<std::string> problems;
    styleSheet_.add(css, problems);
    // Each problem's text is its own warning kind, so distinct problems are each reported once.
    for (const auto& problem : problems) warn(problem, node, problem + "; not applied to the art (the sheet is kept as written)");
}

pugi::xml_node Source::find(std::string_view reference) {
    if (reference.empty() || reference.front() != '#') return {};
    if (!indexedIds_) {
        // Most files refer to nothing: the ids are gathered at the first reference only, the
        // first element of an id winning.
        indexedIds_ = true;
        // A pre-order walk over elements without recursion. After an element's children, it climbs
        // to the nearest ancestor that has a further element sibling, and it stops at the root.
        // emplace keeps the first node for a repeated id.
        for (pugi::xml_node node = root_; node;) {
            if (const char* id = node.attribute("id").value(); *id) ids_.emplace(id, node);
            pugi::xml_node next = node.first_child();
            while (next && next.type() != pugi::node_element) next = next.next_sibling();
            while (!next && node && node != root_) {
                for (next = node.next_sibling(); next && next.type() != pugi::node_element; next = next.next_sibling()) {
                }
                if (!next) node = node.parent();
            }
            node = next;
        }
    }
    auto found = ids_.find(reference.substr(1));
    return found == ids_.end() ? pugi::xml_node() : found->second;
}

void Source::countElement(const pugi::xml_node& node, int depth) {
    if (++elements_ > limits_.maxElements)
        fail(node, "more than " + std::to_string(limits_.maxElements) + " elements (with references expanded)");
    if (depth >= limits_.maxDepth)
        fail(node, "elements nested deeper than " + std::to_string(limits_.maxDepth) + " levels (with references expanded)");
}

void Source::countSegments(const pugi::xml_node& node, std::size_t segments) {
    segments_ += segments;
    if (segments_ > limits_.maxSegments)
        fail(node, "more than " + std::to_string(limits_.maxSegments) + " path segments (with references expanded)");
}

std::string_view href(const pugi::xml_node& node) {
    // xlink:href wins whenever it is present, even with an empty value.
    pugi::xml_attribute xlink = node.attribute("xlink:href");
    return xlink ? xlink.value() : node.attribute("href").value();
}

}  // namespace kelvo::io::svg
