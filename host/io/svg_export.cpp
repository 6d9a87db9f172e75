// SVG export: one pass over the art tree appending to one string, handed on in pieces when a
// sink takes them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "io/io.h"
#include "io/kept_drawing.h"
#include "io/paint.h"
#include "io/svg_kept.h"

namespace kelvo::io {
namespace {

using doc::Art;
using doc::ArtKind;
using doc::Segment;

// Indexed by the style's lineCap and lineJoin. Index 0 is SVG's own default, so styleAttributes
// writes only indices 1 and 2.
constexpr const char* kLineCaps[] = {"butt", "round", "square"};
constexpr const char* kLineJoins[] = {"miter", "round", "bevel"};

// An edge is straight when the start's out-handle and the end's in-handle both sit on their
// anchors. edge then writes L, otherwise C.
bool straight(const Segment& from, const Segment& to) {
    return from.out == from.anchor && to.in == to.anchor;
}

// All output is appended to out_. write, element, paintAttributes and writeKept each fill it and
// either move it out or hand it back as a view. guides_ and opaquesWritten_ keep growing across
// calls on the same writer.
class SvgWriter {
public:
    SvgWriter(const doc::Document& document, const Sink* sink, SvgOptions options = {})
        : document_(document), height_(document.height()), sink_(sink), options_(options) {}

    std::string write() {
        // With a sink, out_ is flushed whenever it reaches kPiece, so about one piece plus an
        // eighth of headroom is enough. Without one, the whole document is estimated up front.
        out_.reserve(sink_ ? kPiece + kPiece / 8 : estimateSize());
        writeRoot();
        // Kept markup that is not a definition goes straight after the root tag, ahead of the
        // definitions and every layer.
        for (const doc::KeptMarkup& kept : document_.keptMarkup())
            if (!kept.definition) {
                out_ += kept.markup;
                out_ += '\n';
            }
        writeDefs();
        // A layer made only of guides is not written; its guides are collected instead. writeArt
        // also sends guide paths from other layers to guides_. All of them end up in one hidden
        // Guides layer after the last layer.
        for (doc::LayerId layerId : document_.layers()) {
            const Art* layer = document_.find(layerId);
            if (layer && !onlyGuides(*layer)) writeLayer(*layer);
            else if (layer) collectGuides(*layer);
        }
        if (!guides_.empty()) {
            out_ += "<g inkscape:groupmode=\"layer\" inkscape:label=\"Guides\" data-kelvo-layer=\"Guides\""
                    " data-kelvo-guides=\"true\" display=\"none\">\n";
            for (const Art* guide : guides_) writePath(*guide, "");
            out_ += "</g>\n";
        }
        out_ += "</svg>\n";
        // With a sink, the remainder is handed on and out_ is cleared, so the string returned is
        // empty.
        if (sink_) {
            (*sink_)(out_);
            out_.clear();
        }
        return std::move(out_);
    }

    // One object's element as write() puts it among its siblings. Guides are written in a
    // layer of their own, so a guide at or below the object is left out and reported.
    std::string element(const Art& art, bool* guidesLeftOut) {
        writeArt(art);
        // guides_ is filled only by writeArt meeting a guide path, so a non-empty list means at
        // least one guide at or below the object was skipped.
        if (guidesLeftOut) *guidesLeftOut = !guides_.empty();
        return std::move(out_);
    }

    // The paint and effect attributes write() gives a path, in the order written.
    // The text of the path's paint and effect attributes (its fill's alone: `fillOnly`), valid
    // until the next call.
    std::string_view paintAttributes(const Art& art, bool fillOnly = false) {
        // out_ is cleared first, so the view returned holds only this path's attributes.
        out_.clear();
        if (fillOnly) {
            fillAttributes(art.style);
            return out_;
        }
        styleAttributes(art.style, art.extras().dash);
        effectAttributes(art);
        return out_;
    }

    bool writesLayer(const Art& layer) const { return !onlyGuides(layer); }

    // The drawing of kept elements (see keptDrawingSvg).
    std::string writeKept() {
        // definitions_ is filled after writeDefs has run; only opaque objects are written, each in
        // drawn mode.
        writeRoot();
        writeDefs();
        for (const doc::KeptMarkup& kept : document_.keptMarkup())
            if (kept.definition && !kept.id.empty()) definitions_.emplace(kept.id, &kept.markup);
        document_.forEach([&](const Art& art) {
            if (art.kind == ArtKind::opaque) writeOpaque(art, true);
        });
        out_ += "</svg>\n";
        return std::move(out_);
    }

private:
    void writeRoot() {
        out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
                " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" version=\"1.1\" width=\"";
        appendCoordinate(out_, document_.width());
        out_ += "pt\" height=\"";
        appendCoordinate(out_, height_);
        out_ += "pt\" viewBox=\"0 0 ";
        appendCoordinate(out_, document_.width());
        out_ += ' ';
        appendCoordinate(out_, height_);
        out_ += "\" data-kelvo-colour-model=\"";
        appendInteger(out_, document_.colourModel());
        out_ += '"';
        writeAttributes(document_.rootAttributes());
        out_ += ">\n";
    }

    std::size_t estimateSize() const {
        std::size_t segments = 0, objects = 0;
        document_.forEach([&](const Art& art) {
            segments += art.segments.size();
            ++objects;
        });
        // Example: 100 segments in 10 objects reserve 1024 + 6400 + 1920 = 9344 bytes.
        return 1024 + segments * 64 + objects * 192;
    }

    char* point(char* to, doc::Point p) const {
        to = writeCoordinate(to, p.x);
        *to++ = ' ';
        // The y coordinate is written flipped against the page height, as the viewBox uses.
        return writeFlipped(to, height_, p.y);
    }

    // Each edge is written into a small buffer and appended at once.
    // (The document's compact list, or the vector of a shown path.)
    template <class Segments>
    void pathData(const Segments& segments, bool closed) {
        auto it = segments.begin();
        const auto stop = segments.end();
        if (it == stop) return;
        const Segment first = *it;
        // Eight numbers' worth of space: the widest edge, a C with three points, needs six
        // numbers, their separators and the command letter.
        char buffer[8 * kMaxNumberText];
        char* end = buffer;
        *end++ = 'M';
        end = point(end, first.anchor);
        out_.append(buffer, end);
        Segment previous = first;
        for (++it; it != stop; ++it) {
            const Segment next = *it;
            edge(previous, next);
            previous = next;
        }
        // When the closing edge is straight, Z alone draws it. Otherwise the curve back to the
        // first anchor is written out before the Z.
        if (closed) {
            if (!straight(previous, first)) edge(previous, first);
            out_ += 'Z';
        }
    }

    void edge(const Segment& from, const Segment& to) {
        char buffer[8 * kMaxNumberText];
        char* end = buffer;
        if (straight(from, to)) {
            *end++ = 'L';
            end = point(end, to.anchor);
        } else {
            *end++ = 'C';
            end = point(end, from.out);
            *end++ = ' ';
            end = point(end, to.in);
            *end++ = ' ';
            end = point(end, to.anchor);
        }
        out_.append(buffer, end);
    }

    void colourAttributes(const char* name, const doc::Colour& colour) {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        // A pattern or gradient whose reference is in range is written as url(#id) followed by the
        // hex colour as its fallback. A reference out of range leaves only the hex colour.
        if (colour.kind == doc::kPattern || colour.kind == doc::kGradient) {
            const auto& servers = document_.paintServers();
            if (colour.reference >= 0 && static_cast<std::size_t>(colour.reference) < servers.size()) {
                out_ += "url(#";
                appendXmlEscaped(out_, servers[colour.reference].id);
                out_ += ") ";
            }
        }
        Rgb rgb = displayRgb(colour, document_);
        static constexpr char kHex[] = "0123456789abcdef";
        // Eight bytes: '#', six hex digits and the closing quote. Example: bytes 255, 128, 0 give
        // #ff8000".
        char hex[8] = {'#'};
        for (int i = 0; i < 3; ++i) {
            int byte = clampByte(rgb[i]);
            hex[1 + 2 * i] = kHex[byte >> 4];
            hex[2 + 2 * i] = kHex[byte & 15];
        }
        hex[7] = '"';
        out_.append(hex, sizeof hex);
        // Four-colour and gray values also keep their channels in a data-kelvo-fill or
        // data-kelvo-stroke attribute beside the RGB approximation, e.g.
        // data-kelvo-fill="gray(0.5)".
        if (colour.kind == doc::kFour || colour.kind == doc::kGray) {
            out_ += " data-kelvo-";
            out_ += name;
            out_ += colour.kind == doc::kFour ? "=\"cmyk(" : "=\"gray(";
            int count = colour.kind == doc::kFour ? 4 : 1;
            for (int i = 0; i < count; ++i) {
                if (i) out_ += ", ";
                appendNumber(out_, colour.channel[i]);
            }
            out_ += ")\"";
        }
    }

    void fillAttributes(const doc::PathStyle& style) {
        // Fill is none when fill paint is off or the colour kind is none; either way no colour is
        // written.
        if (style.fillPaint && style.fill.kind != doc::kNone) colourAttributes("fill", style.fill);
        else out_ += " fill=\"none\"";
    }

    void styleAttributes(const doc::PathStyle& style, const std::optional<doc::Dash>& dash) {
        fillAttributes(style);
        if (style.evenOdd) out_ += " fill-rule=\"evenodd\"";
        if (!style.strokePaint || style.stroke.kind == doc::kNone) {
            // Kept for when the stroke is turned on again.
            if (style.strokeWidth != 1) {
                out_ += " stroke-width=\"";
                appendNumber(out_, style.strokeWidth);
                out_ += '"';
            }
            return;
        }
        colourAttributes("stroke", style.stroke);
        out_ += " stroke-width=\"";
        appendNumber(out_, style.strokeWidth);
        out_ += '"';
        // Values outside 1..2 write nothing, so anything unexpected falls back to SVG's butt cap;
        // the join below works the same way with miter.
        if (style.lineCap > 0 && style.lineCap < 3) {
            out_ += " stroke-linecap=\"";
            out_ += kLineCaps[style.lineCap];
            out_ += '"';
        }
        if (style.lineJoin > 0 && style.lineJoin < 3) {
            out_ += " stroke-linejoin=\"";
            out_ += kLineJoins[style.lineJoin];
            out_ += '"';
        }
        // 4 is SVG's default miter limit, so it is left out.
        if (style.miterLimit != 4) {
            out_ += " stroke-miterlimit=\"";
            appendNumber(out_, style.miterLimit);
            out_ += '"';
        }
        if (dash) {
            out_ += " stroke-dasharray=\"";
            for (std::size_t i = 0; i < dash->lengths.size(); ++i) {
                if (i) out_ += ' ';
                appendNumber(out_, dash->lengths[i]);
            }
            out_ += '"';
            if (dash->offset != 0) {
                out_ += " stroke-dashoffset=\"";
                appendNumber(out_, dash->offset);
                out_ += '"';
            }
        }
    }

    void commonAttributes(const Art& art) {
        // data-kelvo-art is written only when the options ask for art ids; the name becomes the
        // SVG id, then opacity and blending follow.
        if (options_.artIds) {
            out_ += " data-kelvo-art=\"";
            appendInteger(out_, static_cast<long long>(art.id));
            out_ += '"';
        }
        if (!art.name.empty()) {
            out_ += " id=\"";
            appendXmlEscaped(out_, art.name);
            out_ += '"';
        }
        effectAttributes(art);
    }

    // Opacity and blending.
    void effectAttributes(const Art& art) {
        if (art.opacity != 1) {
            out_ += " opacity=\"";
            appendNumber(out_, art.opacity);
            out_ += '"';
        }
        // Modes 1..15 are named; 0 (normal) and any value out of range write nothing.
        if (art.blendMode > 0 && art.blendMode < 16) {
            out_ += " style=\"mix-blend-mode:";
            out_ += blendModeName(art.blendMode);
            out_ += '"';
        }
    }

    void writeAttributes(const std::vector<doc::KeptAttribute>& attributes) {
        for (const doc::KeptAttribute& attribute : attributes) {
            out_ += ' ';
            out_ += attribute.name;
            out_ += "=\"";
            appendXmlEscaped(out_, attribute.value);
            out_ += '"';
        }
    }

    // Attribute order is common, kept, extra, path data, paint, then the guide mark;
    // paintAttributes and forEachPaintAttribute rely on the paint part being the same code. After
    // each path, out_ is flushed to the sink once it reaches kPiece.
    void writePath(const Art& art, const char* extra) {
        out_ += "<path";
        commonAttributes(art);
        writeAttributes(art.extras().attributes);
        out_ += extra;
        out_ += " d=\"";
        pathData(art.segments, art.closed);
        out_ += '"';
        styleAttributes(art.style, art.extras().dash);
        if (art.guide) out_ += " data-kelvo-guide=\"true\"";
        out_ += "/>\n";
        if (sink_ && out_.size() >= kPiece) {
            (*sink_)(out_);
            out_.clear();
        }
    }

    // A path shown on behalf of another object (envelope, symbol without a definition).
    void writeShownPath(const doc::Document::ShownPath& shown) {
        out_ += "<path d=\"";
        pathData(shown.segments, shown.closed);
        out_ += '"';
        styleAttributes(shown.art->style, shown.art->extras().dash);
        out_ += "/>\n";
    }

    void writeArt(const Art& art) {
        switch (art.kind) {
            case ArtKind::path:
                // A guide is deferred to the Guides layer instead of being written where it
                // stands.
                if (art.guide) guides_.push_back(&art);
                else writePath(art, "");
                return;
            case ArtKind::compound: {
                // Paint comes from the first child that has segments, and a compound with no such
                // child writes nothing. All children's subpaths go into one d attribute, so any
                // child's paint other than the first's is not written.
                const Art* first = nullptr;
                for (doc::ArtId childId : art.children)
                    if (const Art* child = document_.find(childId); child && !child->segments.empty()) {
                        first = child;
                        break;
                    }
                if (!first) return;
                out_ += "<path";
                commonAttributes(art);
                writeAttributes(art.extras().attributes);
                out_ += " d=\"";
                for (doc::ArtId childId : art.children)
                    if (const Art* child = document_.find(childId)) pathData(child->segments, child->closed);
                out_ += '"';
                styleAttributes(first->style, first->extras().dash);
                out_ += "/>\n";
                return;
            }
            case ArtKind::group:
            case ArtKind::layer:
                out_ += "<g";
                commonAttributes(art);
                writeAttributes(art.extras().attributes);
                out_ += ">\n";
                writeChildren(art);
                out_ += "</g>\n";
                return;
            case ArtKind::symbolInstance:
                writeInstance(art);
                return;
            case ArtKind::opaque:
                writeOpaque(art);
                return;
            case ArtKind::envelope:
                out_ += "<g";
                commonAttributes(art);
                out_ += " data-kelvo-envelope=\"true\">\n";
                // An envelope is written as the paths it shows, in a group that marks it, rather
                // than as its own children.
                for (const auto& shown : document_.shownPaths(art.id)) writeShownPath(shown);
                out_ += "</g>\n";
                return;
        }
    }

    void writeChildren(const Art& art) {
        for (doc::ArtId childId : art.children)
            if (const Art* child = document_.find(childId)) writeArt(*child);
    }

    // The element as it was read, in a group that places it (its user space as read, the
    // transforms since, the page flip) and gives it what it inherited there; without a group
    // when it needs none. `drawn`: for keptDrawingSvg, always in a group with the id that names
    // the object there, without its opacity and blending (the renderer applies them).
    void writeOpaque(const Art& art, bool drawn = false) {
        const doc::Opaque& kept = *art.extras().opaque;
        // Composed as the element's user space as read, then the placement since, then the flip y
        // -> height - y into page space.
        const doc::Matrix m = kept.userSpace.then(art.extras().placement).then(doc::Matrix{1, 0, 0, -1, 0, height_});
        // Near-identity counts as identity: 1e-12 on the linear part and 1e-9 on the translation,
        // so rounding leftovers write no transform.
        const bool moved = !(std::fabs(m.a - 1) < 1e-12 && std::fabs(m.b) < 1e-12 && std::fabs(m.c) < 1e-12 &&
                             std::fabs(m.d - 1) < 1e-12 && std::fabs(m.tx) < 1e-9 && std::fabs(m.ty) < 1e-9);
        // With art ids the group is always there, to carry the object's id.
        const bool wrapped = drawn || options_.artIds || moved || art.opacity != 1 || art.blendMode != 0 ||
                             !kept.context.empty();
        if (wrapped) {
            out_ += "<g";
            if (options_.artIds) {
                out_ += " data-kelvo-art=\"";
                appendInteger(out_, static_cast<long long>(art.id));
                out_ += '"';
            }
            if (drawn) {
                out_ += " id=\"";
                out_ += keptDrawingId(art.id);
                out_ += '"';
            }
            if (moved) {
                out_ += " transform=\"matrix(";
                const double values[6] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
                for (int i = 0; i < 6; ++i) {
                    if (i) out_ += ' ';
                    appendCoordinate(out_, values[i]);
                }
                out_ += ")\"";
            }
            if (!drawn) effectAttributes(art);
            out_ += kept.context;
            out_ += '>';
        }
        // Copies of an object share its kept element: the first written keeps its ids.
        const int copy = ++opaquesWritten_[&kept];
        // A viewport replacement is tried only in drawn mode; an empty result falls back to the
        // markup.
        const std::string viewport = drawn ? svg::useAsViewport(kept.markup, definitions_) : std::string();
        if (!viewport.empty()) out_ += viewport;
        else if (copy == 1) out_ += kept.markup;
        else out_ += svg::copyMarkup(kept.markup, copy);
        if (wrapped) out_ += "</g>";
        out_ += '\n';
        if (sink_ && out_.size() >= kPiece) {
            (*sink_)(out_);
            out_.clear();
        }
    }

    void writeInstance(const Art& art) {
        const auto& symbols = document_.symbols();
        const int symbol = art.extras().symbol;
        bool defined = symbol >= 0 && static_cast<std::size_t>(symbol) < symbols.size() &&
                       document_.find(symbols[symbol].definition) != nullptr;
        // A symbol index out of range or a definition that no longer exists falls back to the
        // paths shown for the instance, in a plain group.
        if (!defined) {
            out_ += "<g";
            commonAttributes(art);
            out_ += ">\n";
            for (const auto& shown : document_.shownPaths(art.id)) writeShownPath(shown);
            out_ += "</g>\n";
            return;
        }
        // The definition is written in page space (y down); conjugating the artwork placement
        // with the flip y -> H - y gives the placement in page space.
        const doc::Matrix& p = art.extras().placement;
        double h = height_;
        out_ += "<use";
        commonAttributes(art);
        out_ += " xlink:href=\"#kelvo-symbol-";
        appendInteger(out_, symbol);
        out_ += "\" transform=\"matrix(";
        // Derived as F·P·F with F(x, y) = (x, H - y): x' = a x - c y + c H + tx, y' = -b x + d y +
        // H - d H - ty. Example: H = 100, P a translation by (10, 20) gives matrix(1 0 0 1 10
        // -20); moving up 20 in the artwork is moving up 20 on the page.
        const double values[6] = {p.a, -p.b, -p.c, p.d, p.c * h + p.tx, h - p.d * h - p.ty};
        for (int i = 0; i < 6; ++i) {
            if (i) out_ += ' ';
            // Values pass through float for appendNumber, so they keep only float precision.
            appendNumber(out_, static_cast<float>(values[i]));
        }
        out_ += ")\"/>\n";
    }

    void writeDefs() {
        const auto& servers = document_.paintServers();
        const auto& symbols = document_.symbols();
        bool anySymbol = false;
        for (const auto& symbol : symbols) anySymbol |= document_.find(symbol.definition) != nullptr;
        // A gradient or pattern kept among the definitions is written there, once.
        std::set<std::string_view> defined;
        for (const doc::KeptMarkup& kept : document_.keptMarkup())
            if (kept.definition && !kept.id.empty()) defined.insert(kept.id);
        const bool anyKept = std::any_of(document_.keptMarkup().begin(), document_.keptMarkup().end(),
                                         [](const doc::KeptMarkup& kept) { return kept.definition; });
        // No defs element at all when there are no paint servers, no symbol with a live definition
        // and no kept definition.
        if (servers.empty() && !anySymbol && !anyKept) return;
        out_ += "<defs>\n";
        for (const auto& server : servers) {
            if (defined.count(server.id)) continue;
            out_ += server.svg;
            out_ += '\n';
        }
        for (const doc::KeptMarkup& kept : document_.keptMarkup())
            if (kept.definition) {
                out_ += kept.markup;
                out_ += '\n';
            }
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            const Art* definition = document_.find(symbols[i].definition);
            if (!definition) continue;
            // The id uses the symbol's index, the same one writeInstance puts in xlink:href, so
            // indices and references match.
            out_ += "<symbol id=\"kelvo-symbol-";
            appendInteger(out_, static_cast<long long>(i));
            out_ += "\" data-kelvo-symbol=\"";
            appendXmlEscaped(out_, symbols[i].name);
            out_ += "\" overflow=\"visible\">\n";
            // Written through writeArt, so guide paths inside a definition also go to the Guides
            // layer.
            writeArt(*definition);
            out_ += "</symbol>\n";
        }
        out_ += "</defs>\n";
    }

    // An empty layer counts as not only guides, so it is still written as an empty layer group.
    // Children that cannot be found are ignored, so a layer whose children are all missing counts
    // as only guides.
    bool onlyGuides(const Art& layer) const {
        if (layer.children.empty()) return false;
        for (doc::ArtId childId : layer.children) {
            const Art* child = document_.find(childId);
            if (child && !(child->kind == ArtKind::path && child->guide)) return false;
        }
        return true;
    }

    void collectGuides(const Art& layer) {
        for (doc::ArtId childId : layer.children)
            if (const Art* child = document_.find(childId)) guides_.push_back(child);
    }

    // The name goes into both inkscape:label and data-kelvo-layer. Only visibility and opacity are
    // written as layer effects; the layer's blend mode and name as an id are not.
    void writeLayer(const Art& layer) {
        out_ += "<g inkscape:groupmode=\"layer\" inkscape:label=\"";
        appendXmlEscaped(out_, layer.name);
        out_ += "\" data-kelvo-layer=\"";
        appendXmlEscaped(out_, layer.name);
        out_ += '"';
        if (options_.artIds) {
            out_ += " data-kelvo-layer-id=\"";
            appendInteger(out_, static_cast<long long>(layer.id));
            out_ += '"';
        }
        writeAttributes(layer.extras().attributes);
        if (layer.hidden) out_ += " display=\"none\"";
        if (layer.opacity != 1) {
            out_ += " opacity=\"";
            appendNumber(out_, layer.opacity);
            out_ += '"';
        }
        out_ += ">\n";
        writeChildren(layer);
        out_ += "</g>\n";
    }

    // Sinks receive the text in pieces of about 1 MiB.
    static constexpr std::size_t kPiece = std::size_t{1} << 20;
    const doc::Document& document_;
    double height_;
    const Sink* sink_;
    SvgOptions options_;
    std::string out_;
    std::vector<const Art*> guides_;
    // Keyed by the address of the shared Opaque, so every object that points to the same one
    // counts toward one total.
    std::map<const doc::Opaque*, int> opaquesWritten_;
    std::map<std::string, const std::string*> definitions_;  // kept definitions by id, for keptDrawingSvg
};

}  // namespace

std::string exportSvg(const doc::Document& document) {
    return SvgWriter(document, nullptr).write();
}

std::string exportSvg(const doc::Document& document, const SvgOptions& options) {
    return SvgWriter(document, nullptr, options).write();
}

// All text goes to the sink; the string write returns is empty and is dropped.
void exportSvg(const doc::Document& document, const Sink& sink) {
    SvgWriter(document, &sink).write();
}

std::string exportSvgElement(const doc::Document& document, doc::ArtId id, const SvgOptions& options,
                             bool* guidesLeftOut) {
    if (guidesLeftOut) *guidesLeftOut = false;
    const Art* art = document.find(id);
    // Missing ids and layers give an empty string, and guidesLeftOut stays false.
    if (!art || art->kind == ArtKind::layer) return {};
    return SvgWriter(document, nullptr, options).element(*art, guidesLeftOut);
}

namespace {
// Only the five predefined entities are replaced; any other & is copied as it is. Example:
// "a&amp;b" gives "a&b".
std::string unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&')
            for (const auto& [entity, character] : kEntities)
                if (text.substr(i, entity.size()) == entity) {
                    out += character;
                    i += entity.size();
                    replaced = true;
                    break;
                }
        if (!replaced) out += text[i++];
    }
    return out;
}
}  // namespace

void forEachPaintAttribute(const doc::Document& document, const std::vector<doc::ArtId>& ids,
                           const std::function<void(std::size_t index, std::string_view name, std::string_view value)>& visit,
                           bool fillOnly) {
    SvgWriter writer(document, nullptr);
    for (std::size_t index = 0; index < ids.size(); ++index) {
        const Art* art = document.find(ids[index]);
        // Ids that are missing or not paths are skipped, but index still counts their positions,
        // so visit's index matches ids.
        if (!art || art->kind != ArtKind::path) continue;
        // Read back from the writer's own text: one code decides what a path's attributes are.
        const std::string_view text = writer.paintAttributes(*art, fillOnly);
        // Splits the writer's text into name="value" pairs: a name starts at the first non-space
        // and ends at =", and a value ends at the next quote. The blend mode arrives as name style
        // with value mix-blend-mode:....
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t equals = text.find("=\"", at);
            if (equals == std::string::npos) break;
            const std::size_t end = text.find('"', equals + 2);
            if (end == std::string::npos) break;
            const std::size_t start = text.find_first_not_of(' ', at);
            const std::string_view name = text.substr(start, equals - start), value = text.substr(equals + 2, end - equals - 2);
            // Only values that hold an entity are copied and unescaped; the rest are passed as
            // views into the writer's text.
            if (value.find('&') == std::string_view::npos) visit(index, name, value);
            else visit(index, name, unescaped(value));
            at = end + 1;
        }
    }
}

void forEachPaintAttribute(const doc::Document& document, doc::ArtId id,
                           const std::function<void(std::string_view name, std::string_view value)>& visit) {
    forEachPaintAttribute(document, std::vector<doc::ArtId>{id},
                          [&](std::size_t, std::string_view name, std::string_view value) { visit(name, value); });
}

std::vector<std::pair<std::string, std::string>> svgPaintAttributes(const doc::Document& document, doc::ArtId id) {
    std::vector<std::pair<std::string, std::string>> attributes;
    forEachPaintAttribute(document, id, [&](std::string_view name, std::string_view value) {
        attributes.emplace_back(std::string(name), std::string(value));
    });
    return attributes;
}

bool svgWritesLayer(const doc::Document& document, doc::LayerId layer) {
    const Art* art = document.find(layer);
    // True only for an existing layer that write would emit: one that is not made only of guides.
    return art && art->kind == ArtKind::layer && SvgWriter(document, nullptr).writesLayer(*art);
}

// The same id writeOpaque gives a kept element in drawn mode, so a renderer can find an object's
// drawing by its art id.
std::string keptDrawingId(doc::ArtId art) { return "kelvo-kept-" + std::to_string(art); }

namespace {
// The text with every byte that does not belong to a well-formed UTF-8 sequence replaced by
// U+FFFD: kept markup holds what the file held, and librsvg's XML reader refuses malformed UTF-8.
std::string wellFormedUtf8(std::string text) {
    auto sequence = [&](std::size_t at) -> std::size_t {  // its length, 0 when malformed
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        const unsigned char lead = byte(at);
        // Example: C3 A9 is a two-byte sequence. A lone continuation byte, or a lead byte C0, C1
        // or F5 and above, gives 0; so does a sequence cut short by the end of the text.
        if (lead < 0x80) return 1;
        std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
        if (length == 0 || at + length > text.size()) return 0;
        for (std::size_t i = 1; i < length; ++i)
            if ((byte(at + i) & 0xC0) != 0x80) return 0;
        const unsigned char second = byte(at + 1);
        if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
            (lead == 0xF4 && second > 0x8F))
            return 0;  // overlong, a surrogate, or past U+10FFFF
        return length;
    };
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t length = sequence(at);
        if (length) {
            at += length;
        } else {
            // U+FFFD takes three bytes in place of one, so the text grows by two and scanning
            // resumes past the replacement.
            text.replace(at, 1, "\xEF\xBF\xBD");
            at += 3;
        }
    }
    return text;
}

// At most 10 octaves of turbulence: each adds half the one before, so past 10 what shows does
// not change, while the time does, without bound (librsvg computes every octave asked for).
std::string boundedOctaves(std::string text) {
    constexpr std::string_view kName = "numOctaves=\"";
    // Only the double-quoted form is matched. A value replaced is one that parses whole as a
    // number above 10, e.g. "12" or "10.5" becomes "10"; values such as "12px" or "abc" stay as
    // written.
    for (std::size_t at = text.find(kName); at != std::string::npos; at = text.find(kName, at + 1)) {
        const std::size_t from = at + kName.size(), end = text.find('"', from);
        if (end == std::string::npos) break;
        const std::string_view value = std::string_view(text).substr(from, end - from);
        double octaves = 0;
        auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), octaves);
        if (error == std::errc() && stop == value.data() + value.size() && octaves > 10) text.replace(from, end - from, "10");
    }
    return text;
}
}  // namespace

std::string keptDrawingSvg(const doc::Document& document) {
    // Octaves are bounded first, then the UTF-8 is cleaned over the final text.
    return wellFormedUtf8(boundedOctaves(SvgWriter(document, nullptr).writeKept()));
}

}  // namespace kelvo::io
