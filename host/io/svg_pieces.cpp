#include "io/svg_pieces.h"

#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <string>

namespace kelvo::io::svg {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool startsAt(std::string_view text, std::size_t at, std::string_view prefix) {
    return at <= text.size() && text.substr(at, prefix.size()) == prefix;
}

// After the comment, CDATA section or processing instruction at `at`; npos when it does not
// end, or for a declaration (<!DOCTYPE ...>, whose entities could change what follows).
std::size_t skipMarkup(std::string_view text, std::size_t at) {
    auto after = [&](std::string_view close, std::size_t from) {
        const std::size_t found = text.find(close, from);
        return found == npos ? npos : found + close.size();
    };
    if (startsAt(text, at, "<!--")) return after("-->", at + 4);
    if (startsAt(text, at, "<![CDATA[")) return after("]]>", at + 9);
    if (startsAt(text, at, "<?")) return after("?>", at + 2);
    return npos;
}

// Characters that matter inside a tag.
constexpr std::array<bool, 256> kTagStops = [] {
    std::array<bool, 256> stops{};
    for (unsigned char c : {'"', '\'', '<', '>'}) stops[c] = true;
    return stops;
}();

// The first character that matters inside a tag in [from, end); `end` when there is none.
// Sixteen bytes at a time where the machine can.
const char* nextStop(const char* from, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), apostrophe = _mm_set1_epi8('\''), open = _mm_set1_epi8('<'),
                  close = _mm_set1_epi8('>');
    for (; end - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, apostrophe)),
                                           _mm_or_si128(_mm_cmpeq_epi8(bytes, open), _mm_cmpeq_epi8(bytes, close)));
        if (const int mask = _mm_movemask_epi8(stops)) return from + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    while (from < end && !kTagStops[static_cast<unsigned char>(*from)]) ++from;
    return from;
}

// The first `c` in [from, end), or null: a quoted value is short, and a call to memchr for each
// would cost more than the search.
const char* find(const char* from, const char* end, char c) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(c);
    for (; end - from >= 16; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))
            return from + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; from < end; ++from)
        if (*from == c) return from;
    return nullptr;
}

// After the '>' of the tag at `at`, quoted values skipped; npos when it does not end.
std::size_t tagEnd(std::string_view text, std::size_t at, bool* empty) {
    const char* const data = text.data();
    const char* const end = data + text.size();
    for (const char* p = data + at + 1;; ++p) {
        p = nextStop(p, end);
        if (p == end || *p == '<') return npos;  // '<' inside a tag
        if (*p == '>') {
            *empty = p[-1] == '/';
            return static_cast<std::size_t>(p + 1 - data);
        }
        p = find(p + 1, end, *p);
        if (p == nullptr) return npos;
    }
}

// The element whose start tag begins at `at`, ending by `limit`.
std::optional<ElementSpan> element(std::string_view text, std::size_t at, std::size_t limit) {
    ElementSpan span;
    span.begin = at;
    std::size_t nameEnd = at + 1;
    while (nameEnd < limit && std::strchr(" \t\r\n/>", text[nameEnd]) == nullptr) ++nameEnd;
    span.name = text.substr(at + 1, nameEnd - at - 1);
    if (span.name.empty()) return std::nullopt;
    std::size_t next = tagEnd(text, at, &span.empty);
    if (next == npos || next > limit) return std::nullopt;
    span.contentBegin = next;
    if (span.empty) {
        span.contentEnd = span.end = next;
        return span;
    }
    for (int depth = 1;;) {
        const std::size_t tag = text.find('<', next);
        if (tag == npos || tag >= limit) return std::nullopt;
        if (startsAt(text, tag, "<!") || startsAt(text, tag, "<?")) {
            next = skipMarkup(text, tag);
            if (next == npos) return std::nullopt;
            continue;
        }
        bool empty = false;
        next = tagEnd(text, tag, &empty);
        if (next == npos || next > limit) return std::nullopt;
        if (text[tag + 1] == '/') {
            if (--depth == 0) {
                // Its own end tag: the parser never sees the end tags of the elements a piece is
                // cut from, so their names are checked here.
                std::size_t nameEnd = tag + 2;
                while (nameEnd < next && std::strchr(" \t\r\n>", text[nameEnd]) == nullptr) ++nameEnd;
                if (text.substr(tag + 2, nameEnd - tag - 2) != span.name) return std::nullopt;
                span.contentEnd = tag;
                span.end = next;
                return span;
            }
        } else if (!empty) {
            ++depth;
        }
    }
}

// After the document type declaration at `at`, its quoted identifiers skipped; npos when it
// does not end, or has an internal subset (whose declarations are left to a parse of the whole).
std::size_t skipDoctype(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 9; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '>') return i + 1;
        if (c == '[' || c == '<') return npos;
        if (c == '"' || c == '\'') {
            i = text.find(c, i + 1);
            if (i == npos) return npos;
        }
    }
    return npos;
}

// Whether the XML declaration at `at`, if that is one, names an encoding other than UTF-8:
// the pieces are parsed as UTF-8, without it.
bool otherEncoding(std::string_view text, std::size_t at, std::size_t end) {
    if (!startsAt(text, at, "<?xml") || std::strchr(" \t\r\n", text[at + 5]) == nullptr) return false;
    const std::string_view declaration = text.substr(at, end - at);
    const std::size_t name = declaration.find("encoding");
    if (name == npos) return false;
    const std::size_t quote = declaration.find_first_of("\"'", name);
    if (quote == npos) return true;
    const std::size_t close = declaration.find(declaration[quote], quote + 1);
    if (close == npos) return true;
    std::string value(declaration.substr(quote + 1, close - quote - 1));
    for (char& c : value) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return value != "utf-8" && value != "utf8";
}

// From `at`, past whitespace, comments and processing instructions (and, before the root, a
// document type declaration); npos at anything it cannot step over.
std::size_t skipMisc(std::string_view text, std::size_t at, std::size_t limit, bool prolog = false) {
    while (at < limit) {
        const char c = text[at];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++at;
        } else if (prolog && startsAt(text, at, "<!DOCTYPE")) {
            at = skipDoctype(text, at);
            if (at == npos) return npos;
        } else if (startsAt(text, at, "<!") || startsAt(text, at, "<?")) {
            const std::size_t from = at;
            at = skipMarkup(text, at);
            if (at == npos || (prolog && otherEncoding(text, from, at))) return npos;
        } else {
            break;
        }
    }
    return at;
}

}  // namespace

std::optional<ElementSpan> scanRoot(std::string_view text) {
    std::size_t at = startsAt(text, 0, "\xEF\xBB\xBF") ? 3 : 0;  // a byte order mark
    at = skipMisc(text, at, text.size(), true);
    if (at == npos || at >= text.size() || text[at] != '<' || startsAt(text, at, "</")) return std::nullopt;
    std::optional<ElementSpan> root = element(text, at, text.size());
    if (!root || skipMisc(text, root->end, text.size()) != text.size()) return std::nullopt;
    return root;
}

std::optional<ElementSpan> Children::next() {
    while (!failed_) {
        const std::size_t tag = text_.find('<', at_);
        if (tag == npos || tag >= to_) return std::nullopt;
        if (startsAt(text_, tag, "<!") || startsAt(text_, tag, "<?")) {
            at_ = skipMarkup(text_, tag);
            failed_ = at_ == npos || at_ > to_;
            continue;
        }
        std::optional<ElementSpan> child;
        if (!startsAt(text_, tag, "</")) child = element(text_, tag, to_);  // not an end tag with no element
        if (!child) break;
        at_ = child->end;
        return child;
    }
    failed_ = true;
    return std::nullopt;
}

bool mayReadInPieces(std::string_view text) {
    if (std::memchr(text.data(), 0, text.size()) != nullptr) return false;
    if (text.find("href") != npos || text.find("url(") != npos) return false;
    // A style element, with or without a prefix: "style" after '<' or ':', followed by the end
    // of the name (a style attribute follows a space and is followed by '=').
    for (std::size_t at = text.find("style"); at != npos; at = text.find("style", at + 5)) {
        const char before = at > 0 ? text[at - 1] : ' ';
        const char after = at + 5 < text.size() ? text[at + 5] : '>';
        if ((before == '<' || before == ':') && std::strchr(" \t\r\n/>", after) != nullptr) return false;
    }
    return true;
}

}  // namespace kelvo::io::svg
