// SVG import: the file read whole within its size limit, pugixml parses it in place, a first
// pass checks the limits and reads the style sheets, the walk resolves styles, transforms and
// references into plain items in artwork coordinates, and the items of each top-level element
// become document art as soon as they are made.
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "io/io.h"
#include "io/svg_build.h"
#include "io/svg_kept.h"
#include "io/svg_paint_servers.h"
#include "io/svg_pattern_content.h"
#include "io/svg_pieces.h"
#include "io/svg_shapes.h"
#include "io/svg_source.h"
#include "io/svg_style.h"
#include "io/svg_units.h"
#include "io/svg_walk.h"

namespace kelvo::io {

namespace {

std::string tooLarge(const std::string& name, std::size_t limit) {
    return name + ": larger than the limit of " + std::to_string(limit) + " bytes";
}

// The whole file, refused past `limit` bytes whatever it is (a device or a pipe that never
// ends included).
std::string readWhole(const std::string& path, std::size_t limit) {
    if (path.empty()) throw Error("no input file named (an empty file name)");
    int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) throw Error(path + ": cannot open the file (" + std::strerror(errno) + ")");
    struct Closer {
        int descriptor;
        ~Closer() { ::close(descriptor); }
    } closer{descriptor};
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) throw Error(path + ": cannot read the file (" + std::strerror(errno) + ")");
    if (S_ISDIR(status.st_mode)) throw Error(path + ": is a directory, not a file");
    std::size_t expected = S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) : 0;
    if (expected > limit) throw Error(tooLarge(path, limit));
    // One read for a regular file; one byte more than it said, to see it end.
    std::string text;
    text.resize(std::min(limit, expected) + 1);
    std::size_t size = 0;
    for (;;) {
        if (size == text.size()) {
            if (size > limit) throw Error(tooLarge(path, limit));
            text.resize(std::min(limit + 1, std::max<std::size_t>(size * 2, 65536)));
        }
        ssize_t got = ::read(descriptor, text.data() + size, text.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw Error(path + ": cannot read the file (" + std::strerror(errno) + ")");
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
    }
    if (size > limit) throw Error(tooLarge(path, limit));
    text.resize(size);
    return text;
}

}  // namespace

void svg::convertToUtf8(std::string& text, const std::string& sourceName) {
    if (text.rfind("<?xml", 0) != 0) return;  // a byte-order mark or none: Unicode, the parser's
    const std::size_t end = text.find("?>");
    if (end == std::string::npos) return;
    const std::size_t name = text.find("encoding", 0);
    if (name == std::string::npos || name > end) return;
    const std::size_t quote = text.find_first_of("\"'", name);
    if (quote == std::string::npos || quote > end) return;
    const std::size_t close = text.find(text[quote], quote + 1);
    if (close == std::string::npos || close > end) return;
    const std::string encoding = text.substr(quote + 1, close - quote - 1);
    std::string lower = encoding;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "utf-8" || lower == "utf8" || lower == "us-ascii" || lower == "ascii") return;
    if (lower.rfind("utf-16", 0) == 0 || lower.rfind("utf-32", 0) == 0) return;  // not in 8-bit text
    iconv_t converter = iconv_open("UTF-8", encoding.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw Error(sourceName + ": the text's encoding \"" + encoding.substr(0, 40) + "\" cannot be read");
    std::string out;
    out.reserve(text.size() * 2);
    out.append(text, 0, quote + 1);
    out += "UTF-8";
    out.append(text, close, end - close);
    char* in = text.data() + end;
    std::size_t left = text.size() - end;
    char buffer[65536];
    while (left > 0) {
        char* to = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t done = iconv(converter, &in, &left, &to, &room);
        out.append(buffer, to);
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            iconv_close(converter);
            throw Error(sourceName + ": byte " + std::to_string(text.size() - left) + " is not text in the encoding \"" +
                        encoding.substr(0, 40) + "\"");
        }
    }
    iconv_close(converter);
    text = std::move(out);
}

namespace {

// The parse of `buffer` in place; throws the parser's message at its place in the source.
// `options`: the parser's, the same for every piece of a text.
void parse(pugi::xml_document& xml, std::string& buffer, svg::Source& source, unsigned options) {
    pugi::xml_parse_result result = xml.load_buffer_inplace(buffer.data(), buffer.size(), options);
    if (!result)
        throw Error(source.where(source.inText(static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0)))) +
                    ": " + result.description());
}

pugi::xml_node rootOf(const pugi::xml_document& xml, const std::string& sourceName) {
    pugi::xml_node root = xml.document_element();
    if (!root || svg::localName(root) != "svg") throw Error(sourceName + ": not an SVG file (no <svg> root element)");
    return root;
}

// A large drawing parsed a piece at a time. Each piece is parsed from a buffer of its own: a
// copy of the root's start tag (and of a layer group's, for a piece of its children), a run of
// the children's text, and the end tags, so that every element sees the ancestors it would
// see in the whole tree. The text of a piece is given back once it is walked.
class Pieces {
public:
    Pieces(std::string_view text, svg::Source& source, const svg::ElementSpan& root, unsigned options)
        : text_(text), source_(source), root_(root), options_(options) {}
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;
    ~Pieces() { source_.beginPiece({}); }  // offsets are the text's again

    // Cuts the root's children into runs of about `size` bytes, and a large layer group's
    // children too; false when the text cannot be cut (it is then parsed whole).
    bool plan(std::size_t size) {
        if (!cut(root_.contentBegin, root_.contentEnd, kNoLayer, size)) return false;
        for (const Run& run : runs_)
            largest_ = std::max(largest_, (root_.contentBegin - root_.begin) + (run.end - run.begin) +
                                              (run.layer == kNoLayer ? 0 : layers_[run.layer].contentBegin - layers_[run.layer].begin));
        return true;
    }

    // A layer group larger than `size`, whose children come in runs of their own. A start tag
    // that is not well-formed makes none: the error is reported when its run is parsed, after
    // those of the elements before it.
    bool isLargeLayer(const svg::ElementSpan& child, std::size_t size) {
        const std::string_view name = child.name.substr(child.name.find(':') + 1);  // npos + 1: all of it
        if (child.empty || child.end - child.begin <= size || name != "g") return false;
        try {
            return svg::Walker::isLayer(open(&child, false, 0, 0).first_child());
        } catch (const Error&) {
            return false;
        }
    }

    // The root alone, for the page and the walk's context; it stays while the pieces come and go.
    pugi::xml_node root(const std::string& sourceName) {
        // With all that comes before it, so that the declaration and the document type are read
        // as in the whole text.
        rootBuffer_.assign(text_.substr(0, root_.contentBegin));
        rootBuffer_ += "</";
        rootBuffer_ += root_.name;
        rootBuffer_ += '>';
        source_.beginPiece({{0, 0}, {root_.contentBegin, root_.contentBegin}});
        parse(rootXml_, rootBuffer_, source_, options_);
        pugi::xml_node root = rootOf(rootXml_, sourceName);
        source_.index(root);
        return root;
    }

    // Every piece parsed and counted against the limits, as the whole text would be; walked
    // unless the root shows nothing (`walker` null).
    void walk(svg::Walker* walker) {
        // Room for the largest piece at once: a buffer grown piece by piece would double.
        buffer_.reserve(largest_ + 2 * kEndTags);
        for (std::size_t i = 0; i < runs_.size(); ++i) {
            const Run& run = runs_[i];
            if (walker) walker->newPiece();
            if (run.layer == kNoLayer) {
                pugi::xml_node root = open(nullptr, false, run.begin, run.end);
                source_.index(root, 1);
                if (walker)
                    for (pugi::xml_node child : root.children()) walker->rootChild(child);
            } else {
                const svg::ElementSpan& layer = layers_[run.layer];
                pugi::xml_node node = open(&layer, true, run.begin, run.end).first_child();
                const bool first = i == 0 || runs_[i - 1].layer != run.layer;
                source_.index(node.parent(), first ? 1 : 2);
                if (walker) {
                    if (first) walker->beginLayer(node);
                    for (pugi::xml_node child : node.children()) walker->layerChild(child);
                    if (i + 1 == runs_.size() || runs_[i + 1].layer != run.layer) walker->endLayer();
                }
            }
            source_.giveBack(run.begin, run.end);
        }
    }

private:
    // Runs of the elements in [from, to), the root's content or a large layer's (`layer`). The
    // runs follow one another without a gap, so that every byte of the content is parsed in
    // one piece or another, text and comments between elements included.
    bool cut(std::size_t from, std::size_t to, std::size_t layer, std::size_t size) {
        svg::Children children(text_, from, to);
        std::size_t begin = from, end = from;  // the run being gathered, up to its last element
        while (std::optional<svg::ElementSpan> child = children.next()) {
            if (layer == kNoLayer && isLargeLayer(*child, size)) {
                if (child->begin > begin) runs_.push_back({begin, child->begin, kNoLayer});
                layers_.push_back(*child);
                if (!cut(child->contentBegin, child->contentEnd, layers_.size() - 1, size)) return false;
                begin = end = child->end;
                continue;
            }
            if (end > begin && child->end - begin > size) {
                runs_.push_back({begin, end, layer});
                begin = end;
            }
            end = child->end;
        }
        // The last run reaches the end tag; a layer has one at least, if empty.
        if (to > begin || layer != kNoLayer) runs_.push_back({begin, to, layer});
        return !children.failed();
    }

    static constexpr std::size_t kNoLayer = ~std::size_t{0};
    static constexpr std::size_t kEndTags = 1024;  // room for "</name>" of the root and a layer
    struct Run {
        std::size_t begin = 0, end = 0;
        std::size_t layer = kNoLayer;  // a layer group's children: its index in layers_
    };

    // Parses the root's start tag, `layer`'s start tag when there is one, the text
    // [from, to), and the end tags (the layer's closing the text when `inLayer`, else right
    // after its start tag); returns the root.
    pugi::xml_node open(const svg::ElementSpan* layer, bool inLayer, std::size_t from, std::size_t to) {
        std::vector<std::pair<std::size_t, std::size_t>> map;
        buffer_.clear();
        std::size_t lastEnd = 0;
        auto append = [&](std::size_t begin, std::size_t end) {
            map.emplace_back(buffer_.size(), begin);
            buffer_.append(text_.substr(begin, end - begin));
            lastEnd = end;
        };
        auto close = [&](std::string_view name) {
            buffer_ += "</";
            buffer_ += name;
            buffer_ += '>';
        };
        append(root_.begin, root_.contentBegin);
        if (layer) {
            append(layer->begin, layer->contentBegin);
            if (!inLayer) close(layer->name);
        }
        if (to > from) append(from, to);
        map.emplace_back(buffer_.size(), lastEnd);  // the end tags stand where the text ends
        if (layer && inLayer) close(layer->name);
        close(root_.name);
        source_.beginPiece(std::move(map));
        xml_.reset();
        parse(xml_, buffer_, source_, options_);
        return xml_.document_element();
    }

    std::string_view text_;
    svg::Source& source_;
    svg::ElementSpan root_;
    unsigned options_;
    std::vector<svg::ElementSpan> layers_;  // large layer groups
    std::vector<Run> runs_;
    std::size_t largest_ = 0;  // the longest piece, end tags left out
    std::string buffer_, rootBuffer_;
    pugi::xml_document xml_, rootXml_;
};

// The import of text the importer owns: the parser works in it in place, and it is freed with
// the element tree when the document is built.
std::unique_ptr<doc::Document> importText(std::string text, std::vector<std::string>* warnings,
                                          const std::string& sourceName, const ImportLimits& limits) {
    if (text.size() > limits.maxFileBytes) throw Error(tooLarge(sourceName, limits.maxFileBytes));
    svg::convertToUtf8(text, sourceName);
    if (text.size() > limits.maxFileBytes) throw Error(tooLarge(sourceName, limits.maxFileBytes));
    svg::expandEntities(text, sourceName, limits.maxFileBytes);
    // Warnings reach the caller with the document only: a text read in pieces may warn of
    // elements before a later piece turns out not to be well-formed.
    std::vector<std::string> found;
    svg::Source source(text, warnings ? &found : nullptr, sourceName, limits);
    // Parsed in pieces when the text is large and its elements stand alone, and the scan finds
    // where they lie; whole otherwise.
    // Text kept as it was read (text elements, foreign content) keeps the whitespace between
    // its elements, where it shows.
    const unsigned options = pugi::parse_default | (svg::keepsWhitespace(text) ? pugi::parse_ws_pcdata : 0u);
    std::optional<Pieces> pieces;
    if (text.size() > 2 * limits.pieceBytes && svg::mayReadInPieces(text))
        if (std::optional<svg::ElementSpan> rootSpan = svg::scanRoot(text); rootSpan && !rootSpan->empty) {
            pieces.emplace(text, source, *rootSpan, options);
            if (!pieces->plan(limits.pieceBytes)) pieces.reset();
        }
    auto xml = std::make_unique<pugi::xml_document>();
    pugi::xml_node root;
    if (pieces) {
        root = pieces->root(sourceName);
    } else {
        parse(*xml, text, source, options);
        root = rootOf(*xml, sourceName);
        source.index(root);
    }

    auto document = std::make_unique<doc::Document>();
    svg::Page page = svg::pageOf(source, root, svg::kMaxCoordinate);
    svg::setUpDocument(*document, page, root, source);
    {
        svg::PaintServers paints(source, *document);
        svg::Cascade cascade(source, paints);
        svg::Shapes shapes(source, paints, page.height);
        paints.setContentReader(svg::patternContentReader(cascade, shapes, page));
        svg::Builder builder(*document, source);
        svg::Walker walker(source, cascade, shapes, page, builder);
        if (!pieces) {
            walker.walkRoot(root);
        } else if (walker.beginRoot(root)) {
            pieces->walk(&walker);
            walker.endRoot();
        } else {
            pieces->walk(nullptr);
        }
        builder.finish();
    }
    if (warnings) warnings->insert(warnings->end(), found.begin(), found.end());
    return document;
}

}  // namespace

std::unique_ptr<doc::Document> importSvg(std::string_view text, std::vector<std::string>* warnings,
                                         const std::string& sourceName, const ImportLimits& limits) {
    if (text.size() > limits.maxFileBytes) throw Error(tooLarge(sourceName, limits.maxFileBytes));
    return importText(std::string(text), warnings, sourceName, limits);
}

std::unique_ptr<doc::Document> importSvgFile(const std::string& path, std::vector<std::string>* warnings,
                                             const ImportLimits& limits) {
    std::string text = readWhole(path, limits.maxFileBytes);
    return importText(std::move(text), warnings, std::filesystem::path(path).filename().string(), limits);
}

}  // namespace kelvo::io
