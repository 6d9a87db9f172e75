// The JSON document, written by hand into one string (handed on in pieces when a sink takes
// them): numbers as their shortest text.
#include <string>
#include <string_view>

#include "io/io.h"
#include "io/paint.h"

namespace kelvo::io {
namespace {

using doc::Art;
using doc::ArtKind;

// Writes a document as JSON by walking its layers and their children recursively and appending
// everything to out_. With a sink, out_ is handed to the sink and cleared after a child once it
// has grown past kPiece, so the sink receives consecutive pieces whose concatenation is the
// document.
class JsonWriter {
public:
    // The document is held by reference and must outlive the writer. A null sink makes write()
    // return the whole text instead.
    JsonWriter(const doc::Document& document, const Sink* sink) : document_(document), sink_(sink) {}

    std::string write() {
        // With a sink, out_ only needs room for one piece plus the overshoot of the child that
        // crosses kPiece. Without one, the size is estimated from the segment count: 1000 segments
        // reserve 1024 + 110000 = 111024 bytes.
        if (sink_) {
            out_.reserve(kPiece + kPiece / 8);
        } else {
            std::size_t segments = 0;
            document_.forEach([&](const Art& art) { segments += art.segments.size(); });
            out_.reserve(1024 + segments * 110);
        }
        out_ += "{\"page\":{\"width\":";
        appendCoordinate(out_, document_.width());
        out_ += ",\"height\":";
        appendCoordinate(out_, document_.height());
        out_ += "},\"colourModel\":";
        appendInteger(out_, document_.colourModel());
        out_ += ",\"layers\":[";
        bool first = true;
        // A layer id that find() does not resolve is skipped. The first flag keeps commas only
        // between written layers.
        for (doc::LayerId layerId : document_.layers()) {
            const Art* layer = document_.find(layerId);
            if (!layer) continue;
            if (!first) out_ += ',';
            first = false;
            out_ += "{\"name\":";
            appendJsonString(out_, layer->name);
            out_ += ",\"art\":";
            children(*layer);
            out_ += '}';
        }
        out_ += "]}\n";
        // The tail after the last flush goes to the sink here, so in sink mode out_ is empty and
        // write() returns an empty string.
        if (sink_) {
            (*sink_)(out_);
            out_.clear();
        }
        return std::move(out_);
    }

private:
    // Writes "[x,y]" straight into a raw buffer without a bound; the caller must leave room for
    // two coordinate texts plus three characters.
    static char* pair(char* to, doc::Point p) {
        *to++ = '[';
        to = writeCoordinate(to, p.x);
        *to++ = ',';
        to = writeCoordinate(to, p.y);
        *to++ = ']';
        return to;
    }

    static char* text(char* to, std::string_view text) {
        for (char c : text) *to++ = c;
        return to;
    }

    void colour(const doc::Colour& colour) {
        out_ += "{\"kind\":";
        appendInteger(out_, colour.kind);
        out_ += ",\"channels\":[";
        // Only gray, three-channel and four-channel colours carry channels (1, 3 or 4); any other
        // kind writes an empty array.
        int count = colour.kind == doc::kGray ? 1 : colour.kind == doc::kThree ? 3 : colour.kind == doc::kFour ? 4 : 0;
        for (int i = 0; i < count; ++i) {
            if (i) out_ += ',';
            appendNumber(out_, colour.channel[i]);
        }
        out_ += ']';
        // A reference outside the paint-server list writes an empty string rather than failing.
        if (colour.kind == doc::kPattern || colour.kind == doc::kGradient) {
            const auto& servers = document_.paintServers();
            out_ += ",\"server\":";
            appendJsonString(out_, colour.reference >= 0 && static_cast<std::size_t>(colour.reference) < servers.size()
                                       ? std::string_view(servers[colour.reference].id)
                                       : std::string_view());
        }
        out_ += '}';
    }

    void style(const doc::PathStyle& style, const std::optional<doc::Dash>& dash) {
        out_ += ",\"style\":{\"fillPaint\":";
        out_ += style.fillPaint ? "true" : "false";
        out_ += ",\"strokePaint\":";
        out_ += style.strokePaint ? "true" : "false";
        out_ += ",\"fill\":";
        colour(style.fill);
        out_ += ",\"stroke\":";
        colour(style.stroke);
        out_ += ",\"strokeWidth\":";
        appendNumber(out_, style.strokeWidth);
        // Without a dash, both "dashes" and "dashOffset" are left out of the style object.
        if (dash) {
            out_ += ",\"dashes\":[";
            for (std::size_t i = 0; i < dash->lengths.size(); ++i) {
                if (i) out_ += ',';
                appendNumber(out_, dash->lengths[i]);
            }
            out_ += "],\"dashOffset\":";
            appendNumber(out_, dash->offset);
        }
        out_ += '}';
    }

    // Each segment is written into a small buffer and appended at once.
    // (The document's compact list, or the vector of a shown path.)
    template <class Segments>
    void segments(const Segments& segments) {
        out_ += ",\"segments\":[";
        bool first = true;
        for (const doc::Segment& s : segments) {
            // Each segment holds three points, so six coordinate texts. The fixed text adds at
            // most 49 characters (",{\"anchor\":", three brackets and commas, the "in" and "out"
            // keys and ",\"corner\":false}"), which fits in the 64 spare.
            char buffer[6 * kMaxNumberText + 64];
            char* end = text(buffer, first ? "{\"anchor\":" : ",{\"anchor\":");
            first = false;
            end = pair(end, s.anchor);
            end = text(end, ",\"in\":");
            end = pair(end, s.in);
            end = text(end, ",\"out\":");
            end = pair(end, s.out);
            end = text(end, s.corner ? ",\"corner\":true}" : ",\"corner\":false}");
            // One append per segment instead of a dozen small ones.
            out_.append(buffer, end);
        }
        out_ += ']';
    }

    // Shared by ordinary paths and shown paths, so the name, closed flag and segments come from
    // the caller while style and blending come from art. The key order is id, closed, guide,
    // segments, style, opacity, blendMode.
    template <class Segments>
    void path(const Art& art, const Segments& segmentList, bool closed) {
        out_ += "{\"type\":\"path\",\"id\":";
        appendJsonString(out_, art.name);
        out_ += ",\"closed\":";
        out_ += closed ? "true" : "false";
        out_ += ",\"guide\":";
        out_ += art.guide ? "true" : "false";
        segments(segmentList);
        style(art.style, art.extras().dash);
        blend(art);
        out_ += '}';
    }

    void blend(const Art& art) {
        out_ += ",\"opacity\":";
        appendNumber(out_, art.opacity);
        out_ += ",\"blendMode\":";
        appendInteger(out_, art.blendMode);
    }

    // The paths come from document_.shownPaths for this art's id, each with its own art, segment
    // vector and closed flag, and are written as plain path objects.
    void shownChildren(const Art& art) {
        out_ += ",\"children\":[";
        bool first = true;
        for (const auto& shown : document_.shownPaths(art.id)) {
            if (!first) out_ += ',';
            first = false;
            path(*shown.art, shown.segments, shown.closed);
        }
        out_ += ']';
    }

    void art(const Art& art) {
        switch (art.kind) {
            case ArtKind::path:
                path(art, art.segments, art.closed);
                return;
            case ArtKind::compound: {
                out_ += "{\"type\":\"compound\",\"id\":";
                appendJsonString(out_, art.name);
                // A compound takes the style and dash of its first child when that child resolves.
                // With no children, or an unresolved first child, it falls back to its own style
                // with no dash.
                const Art* first = art.children.empty() ? nullptr : document_.find(art.children.front());
                style(first ? first->style : art.style, first ? first->extras().dash : std::nullopt);
                blend(art);
                out_ += ",\"children\":";
                children(art);
                out_ += '}';
                return;
            }
            case ArtKind::group:
            // Layers nested below the top level are written as groups; the top-level ones are
            // written by write() instead.
            case ArtKind::layer:
                out_ += "{\"type\":\"group\",\"id\":";
                appendJsonString(out_, art.name);
                blend(art);
                out_ += ",\"children\":";
                children(art);
                out_ += '}';
                return;
            case ArtKind::symbolInstance: {
                const auto& symbols = document_.symbols();
                out_ += "{\"type\":\"symbol\",\"id\":";
                appendJsonString(out_, art.name);
                out_ += ",\"symbol\":";
                // A symbol index outside the document's symbol list writes an empty symbol name.
                const int symbol = art.extras().symbol;
                appendJsonString(out_, symbol >= 0 && static_cast<std::size_t>(symbol) < symbols.size()
                                           ? std::string_view(symbols[symbol].name)
                                           : std::string_view());
                blend(art);
                shownChildren(art);
                out_ += '}';
                return;
            }
            case ArtKind::opaque: {
                const doc::Opaque& kept = *art.extras().opaque;
                out_ += "{\"type\":\"opaque\",\"id\":";
                appendJsonString(out_, art.name);
                out_ += ",\"element\":";
                appendJsonString(out_, kept.element);
                blend(art);
                out_ += ",\"bounds\":";
                // Bounds are written in the order left, bottom, right, top, taken from
                // document_.bounds rather than stored with the object; without hasBounds the key
                // is null.
                if (kept.hasBounds) {
                    const doc::Rect r = document_.bounds(art.id);
                    out_ += '[';
                    appendCoordinate(out_, r.left);
                    out_ += ',';
                    appendCoordinate(out_, r.bottom);
                    out_ += ',';
                    appendCoordinate(out_, r.right);
                    out_ += ',';
                    appendCoordinate(out_, r.top);
                    out_ += ']';
                } else {
                    out_ += "null";
                }
                out_ += ",\"transform\":[";
                const doc::Matrix& m = art.extras().placement;
                // The placement matrix goes out in the order a, b, c, d, tx, ty, each through the
                // same coordinate formatting as the page size.
                const double values[6] = {m.a, m.b, m.c, m.d, m.tx, m.ty};
                for (int i = 0; i < 6; ++i) {
                    if (i) out_ += ',';
                    appendCoordinate(out_, values[i]);
                }
                out_ += "],\"svg\":";
                appendJsonString(out_, kept.markup);
                out_ += '}';
                return;
            }
            case ArtKind::envelope:
                out_ += "{\"type\":\"envelope\",\"id\":";
                appendJsonString(out_, art.name);
                blend(art);
                shownChildren(art);
                out_ += '}';
                return;
        }
    }

    void children(const Art& parent) {
        out_ += '[';
        bool first = true;
        for (doc::ArtId childId : parent.children) {
            const Art* child = document_.find(childId);
            if (!child) continue;
            if (!first) out_ += ',';
            first = false;
            art(*child);
            // Flushing only between children means a single large child is flushed whole, so a
            // piece can exceed kPiece. A child that is itself a container may already have flushed
            // inside its own children() call.
            if (sink_ && out_.size() >= kPiece) {
                (*sink_)(out_);
                out_.clear();
            }
        }
        out_ += ']';
    }

    // 1 << 20 = 1048576 bytes per piece before a flush.
    static constexpr std::size_t kPiece = std::size_t{1} << 20;
    const doc::Document& document_;
    const Sink* sink_;
    std::string out_;
};

}  // namespace

// The whole document in one string, with its size reserved up front from the segment count.
std::string exportJson(const doc::Document& document) {
    return JsonWriter(document, nullptr).write();
}

// The returned string is empty in sink mode, so it is discarded; all the text reaches the caller
// through the sink.
void exportJson(const doc::Document& document, const Sink& sink) {
    JsonWriter(document, &sink).write();
}

}  // namespace kelvo::io
