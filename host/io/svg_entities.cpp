// The general entities a file declares in its document type's internal subset, expanded where
// it uses them: the XML reader keeps a reference it was not told of as text, so an element or a
// value given through one would be lost.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "io/io.h"
#include "io/svg_source.h"

namespace kelvo::io {

namespace {

constexpr std::size_t npos = std::string::npos;
constexpr int kMaxDepth = 16;  // entities within entities

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' ||
           c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

class Expander {
public:
    Expander(const std::map<std::string, std::string>& entities, std::size_t limit, const std::string& sourceName)
        : entities_(entities), limit_(limit), sourceName_(sourceName) {}

    // `text` into `out`, each reference to a declared entity replaced by its value, itself
    // expanded; comments and CDATA sections as they are (no reference is one there).
    void expand(std::string_view text, std::string& out, int depth) {
        if (depth > kMaxDepth) throw Error(sourceName_ + ": entities refer to each other more than " + std::to_string(kMaxDepth) + " deep");
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t next = text.find_first_of("&<", at);
            const std::size_t upto = next == npos ? text.size() : next;
            append(out, text.substr(at, upto - at));
            if (next == npos) return;
            at = next;
            if (text[at] == '<') {
                std::string_view close;
                if (text.substr(at, 4) == "<!--") close = "-->";
                else if (text.substr(at, 9) == "<![CDATA[") close = "]]>";
                const std::size_t end = close.empty() ? at + 1 : text.find(close, at);
                const std::size_t past = end == npos ? text.size() : end + close.size();
                append(out, text.substr(at, past - at));
                at = past;
                continue;
            }
            std::size_t name = at + 1;
            while (name < text.size() && isNameChar(text[name])) ++name;
            const auto found = name < text.size() && text[name] == ';' ? entities_.find(std::string(text.substr(at + 1, name - at - 1)))
                                                                       : entities_.end();
            if (found == entities_.end()) {  // predefined, a character, or unknown: the reader's
                append(out, "&");
                ++at;
                continue;
            }
            expand(found->second, out, depth + 1);
            at = name + 1;
        }
    }

private:
    void append(std::string& out, std::string_view piece) {
        if (out.size() + piece.size() > limit_)
            throw Error(sourceName_ + ": its entities expand past " + std::to_string(limit_ >> 20) + " MiB");
        out += piece;
    }

    const std::map<std::string, std::string>& entities_;
    std::size_t limit_;
    const std::string& sourceName_;
};

}  // namespace

void svg::expandEntities(std::string& text, const std::string& sourceName, std::size_t limit) {
    // The document type declaration comes before the root element, after the XML declaration,
    // comments and processing instructions.
    std::size_t doctype = text.find('<');
    while (doctype != npos && text.compare(doctype, 9, "<!DOCTYPE") != 0) {
        if (text.compare(doctype, 4, "<!--") == 0) doctype = text.find("-->", doctype);
        else if (text.compare(doctype, 2, "<?") == 0) doctype = text.find("?>", doctype);
        else return;  // the root element: no document type
        if (doctype != npos) doctype = text.find('<', doctype);
    }
    if (doctype == npos) return;
    // Its internal subset: from '[' (outside quotes) to the ']' that closes it.
    std::size_t open = npos;
    for (std::size_t i = doctype + 9; i < text.size() && open == npos; ++i) {
        if (text[i] == '>') return;
        if (text[i] == '"' || text[i] == '\'') {
            i = text.find(text[i], i + 1);
            if (i == npos) return;
        } else if (text[i] == '[') {
            open = i;
        }
    }
    if (open == npos) return;
    std::map<std::string, std::string> entities;
    std::size_t at = open + 1;
    while (at < text.size() && text[at] != ']') {
        if (isSpace(text[at])) {
            ++at;
        } else if (text.compare(at, 4, "<!--") == 0) {
            at = text.find("-->", at);
            if (at == npos) return;
            at += 3;
        } else if (text.compare(at, 8, "<!ENTITY") == 0 && at + 8 < text.size() && isSpace(text[at + 8])) {
            std::size_t i = at + 8;
            while (i < text.size() && isSpace(text[i])) ++i;
            const bool parameter = i < text.size() && text[i] == '%';
            const std::size_t nameStart = i;
            while (i < text.size() && isNameChar(text[i])) ++i;
            const std::string name = text.substr(nameStart, i - nameStart);
            while (i < text.size() && isSpace(text[i])) ++i;
            // An internal entity's value in quotes; an external one (SYSTEM, PUBLIC) is not read.
            std::string value;
            const bool internal = i < text.size() && (text[i] == '"' || text[i] == '\'');
            if (internal) {
                const std::size_t close = text.find(text[i], i + 1);
                if (close == npos) return;
                value = text.substr(i + 1, close - i - 1);
                i = close + 1;
            }
            const std::size_t end = text.find('>', i);
            if (end == npos) return;
            // The first declaration of a name holds; the five the reader knows stay its own.
            static const std::set<std::string> kPredefined = {"amp", "lt", "gt", "quot", "apos"};
            if (internal && !parameter && !name.empty() && !kPredefined.count(name)) entities.emplace(name, std::move(value));
            at = end + 1;
        } else {
            // Another declaration (element, attribute list, a parameter entity's use): past its '>'.
            std::size_t i = at;
            for (; i < text.size() && text[i] != '>'; ++i)
                if (text[i] == '"' || text[i] == '\'') {
                    i = text.find(text[i], i + 1);
                    if (i == npos) return;
                }
            if (i >= text.size()) return;
            at = i + 1;
        }
    }
    if (entities.empty() || at >= text.size()) return;
    const std::size_t body = text.find('>', at);
    if (body == npos) return;
    std::string out;
    out.reserve(text.size());
    out.append(text, 0, body + 1);
    Expander(entities, limit, sourceName).expand(std::string_view(text).substr(body + 1), out, 0);
    text = std::move(out);
}

}  // namespace kelvo::io
