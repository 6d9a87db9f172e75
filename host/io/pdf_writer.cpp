/*
 * Writes a one-page PDF straight from the document, drawing the visible layers into the page's
 * content stream, which is deflated into the output while it grows. The transparency-group forms,
 * catalog, page tree, page, resources, cross-reference table and trailer follow it. Output feeds
 * the sink a megabyte at a time and keeps each byte offset for the cross-reference table. Stream
 * pairs a content stream with the graphics state its operators have already set, so unchanged
 * settings are not written again. Because drawing is what collects the graphics state dictionaries
 * and group streams, the resources object can only be written once the content is done.
 */
#include "io/pdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "io/io.h"
#include "io/kept_drawing.h"
#include "io/paint.h"

namespace kelvo::io {
namespace {

using doc::Art;
using doc::ArtKind;
using doc::Segment;

// Indexed by the art's blending mode; withOpacity keeps that mode within 0 to 15, so resources can
// index this table directly.
constexpr const char* kBlendNames[16] = {"Normal",     "Multiply",   "Screen",     "Overlay",   "SoftLight", "HardLight",
                                         "ColorDodge", "ColorBurn",  "Darken",     "Lighten",   "Difference", "Exclusion",
                                         "Hue",        "Saturation", "Color",      "Luminosity"};

// PDF numbers have no exponent: the shortest fixed text of the float; tiny values are 0.
void appendPdfNumber(std::string& out, double value) {
    // Narrowing to float first makes the text that of the float the document keeps. The negated
    // test also sends NaN to "0", and so 5e-7 is written as "0".
    float v = static_cast<float>(value);
    if (!(std::fabs(v) >= 1e-6f)) {
        out += '0';
        return;
    }
    // Outside this range the shortest text may use an exponent, which PDF does not read, so fixed
    // notation is asked for instead: 1e7 becomes "10000000".
    if (std::fabs(v) >= 1e-3f && std::fabs(v) < 1e5f) {
        appendNumber(out, v);  // in fixed notation in this range
        return;
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    out.append(buffer, result.ptr);
}

// Both handles lying on their anchors means the edge between the two segments is a straight line,
// written with a single "l".
bool straight(const Segment& from, const Segment& to) { return from.out == from.anchor && to.in == to.anchor; }

// These two tests decide the painting operator and whether opacity can go straight into the
// graphics state; a stroke also needs a positive width.
bool fills(const doc::PathStyle& style) { return style.fillPaint && style.fill.kind != doc::kNone; }
bool strokes(const doc::PathStyle& style) {
    return style.strokePaint && style.stroke.kind != doc::kNone && style.strokeWidth > 0;
}

// How much text is gathered before it is compressed or handed to the sink.
constexpr std::size_t kPiece = std::size_t{1} << 20;

// The file as it is written: text appended here goes to the sink a piece at a time, and the
// offset of what is appended next is known for the cross-reference table.
class Output {
public:
    // The sink is held by reference and must outlive the Output.
    explicit Output(const Sink& sink) : sink_(sink) {}
    // Frees zlib's state when a stream was begun but never ended, for instance when drawing
    // throws.
    ~Output() {
        if (zlib_) deflateEnd(&*zlib_);
    }
    std::string& text() { return buffer_; }
    // The bytes already handed to the sink plus those still buffered: the position in the file of
    // the next byte appended.
    std::size_t offset() const { return written_ + buffer_.size(); }
    void flush() {
        if (buffer_.empty()) return;
        sink_(buffer_);
        written_ += buffer_.size();
        buffer_.clear();
    }

    // A compressed stream, its data given piece by piece; end() returns its compressed length.
    void begin() {
        zlib_.emplace();
        int status = deflateInit(&*zlib_, Z_BEST_SPEED);
        if (status != Z_OK) {
            zlib_.reset();
            // A memory failure is reported as std::bad_alloc; any other failure is reported as an
            // Error.
            if (status == Z_MEM_ERROR) throw std::bad_alloc();
            throw Error("cannot compress the PDF content");
        }
        // Recorded so that end() returns only the compressed bytes, which become the stream's
        // /Length.
        streamStart_ = offset();
    }
    void add(std::string_view data) { deflateInto(data, Z_NO_FLUSH); }
    std::size_t end() {
        deflateInto({}, Z_FINISH);
        deflateEnd(&*zlib_);
        zlib_.reset();
        return offset() - streamStart_;
    }

private:
    // Compresses straight into buffer_ in 64 KiB steps, trimming the unused room after each
    // deflate call and flushing to the sink once a piece has gathered.
    void deflateInto(std::string_view data, int mode) {
        z_stream& z = *zlib_;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = static_cast<uInt>(data.size());  // pieces of a few megabytes at most
        constexpr std::size_t kRoom = 1 << 16;
        for (;;) {
            const std::size_t used = buffer_.size();
            buffer_.resize(used + kRoom);
            z.next_out = reinterpret_cast<Bytef*>(buffer_.data() + used);
            z.avail_out = static_cast<uInt>(kRoom);
            int status = deflate(&z, mode);
            buffer_.resize(used + kRoom - z.avail_out);
            if (status == Z_STREAM_ERROR) throw Error("cannot compress the PDF content");
            if (buffer_.size() >= kPiece) flush();
            // Without flushing, deflate leaving output room means it has taken all the input. A
            // finish is only complete at Z_STREAM_END.
            if (mode == Z_FINISH ? status == Z_STREAM_END : z.avail_out != 0) return;
        }
    }

    const Sink& sink_;
    std::string buffer_;
    std::size_t written_ = 0, streamStart_ = 0;
    std::optional<z_stream> zlib_;
};

// One content stream and the graphics state its operators have set so far, so that a colour or
// line setting is written only when it changes. The page's stream is compressed into the file
// as it grows; a transparency group's is kept whole until the page is done.
struct Stream {
    std::string text;
    // Starts as PDF's initial graphics state (width 1, miter limit 10, butt cap, miter join, solid
    // line); the colours count as unset until a colour operator is written.
    struct State {
        doc::Colour fill, stroke;
        bool fillSet = false, strokeSet = false;
        float width = 1, miter = 10;
        int cap = 0, join = 0;
        doc::Dash dash;  // no lengths: solid
    } state;
    // Null for a transparency group, so spill leaves a group's text whole.
    Output* output = nullptr;
    // Called after each painted path, so the page stream reaches zlib in pieces of about kPiece.
    void spill() {
        if (output && text.size() >= kPiece) {
            output->add(text);
            text.clear();
        }
    }
};

class PdfWriter {
public:
    explicit PdfWriter(const doc::Document& document) : document_(document) {}

    // Objects: 1 catalog, 2 page tree, 3 page, 4 resources, 5 page content, 6 its length, 7 …
    // the transparency groups. The content comes first, written as it is drawn; what refers to
    // what it turned out to need follows it.
    void write(const Sink& sink) {
        Output out(sink);
        // Objects 0 to 6 always exist; begin grows the table for the groups numbered 7 and up.
        std::vector<std::size_t> offsets(7);
        // Records the object's offset before its header is written, as the cross-reference table
        // needs.
        auto begin = [&](std::size_t number) {
            if (offsets.size() <= number) offsets.resize(number + 1);
            offsets[number] = out.offset();
            appendInteger(out.text(), static_cast<long long>(number));
            out.text() += " 0 obj\n";
        };
        // The second line is a comment of bytes above 127, marking the file as binary for PDF
        // readers.
        out.text() += "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        // The content goes first and refers to its length as object 6, since that length is only
        // known once compression ends.
        begin(5);
        out.text() += "<< /Filter /FlateDecode /Length 6 0 R >>\nstream\n";
        out.begin();
        Stream page;
        page.output = &out;
        for (doc::LayerId layerId : document_.layers()) {
            const Art* layer = document_.find(layerId);
            if (layer && !layer->hidden) draw(*layer, page);
        }
        out.add(page.text);
        // Assigning a fresh string releases the page text's memory, not just its contents.
        page.text = std::string();
        const std::size_t length = out.end();
        out.text() += "\nendstream\nendobj\n";
        begin(6);
        appendInteger(out.text(), static_cast<long long>(length));
        out.text() += "\nendobj\n";

        std::string box = "[0 0 ";
        appendPdfNumber(box, document_.width());
        box += ' ';
        appendPdfNumber(box, document_.height());
        box += ']';
        // Each form gathered while drawing becomes object 7 + i. It is deflated whole and then
        // freed before the next one.
        for (std::size_t i = 0; i < forms_.size(); ++i) {
            begin(7 + i);
            out.text() += "<< /Type /XObject /Subtype /Form /BBox " + box +
                          " /Resources 4 0 R /Group << /Type /Group /S /Transparency /I true >> /Filter /FlateDecode /Length ";
            std::string packed = deflated(forms_[i]);
            forms_[i] = std::string();
            appendInteger(out.text(), static_cast<long long>(packed.size()));
            out.text() += " >>\nstream\n";
            out.text() += packed;
            out.text() += "\nendstream\nendobj\n";
            if (out.text().size() >= kPiece) out.flush();
        }
        begin(1);
        out.text() += "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
        begin(2);
        out.text() += "<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n";
        begin(3);
        out.text() += "<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Resources 4 0 R /Contents 5 0 R";
        // Blending as the PNG does, in RGB.
        if (!states_.empty()) out.text() += " /Group << /Type /Group /S /Transparency /CS /DeviceRGB >>";
        out.text() += " >>\nendobj\n";
        begin(4);
        resources(out.text());

        const std::size_t xref = out.offset();
        std::string& text = out.text();
        // Object 0 heads the free list; every entry is a 10-digit offset padded with zeros
        // followed by " 00000 n \n", 20 bytes in all.
        text += "xref\n0 ";
        appendInteger(text, static_cast<long long>(offsets.size()));
        text += "\n0000000000 65535 f \n";
        for (std::size_t number = 1; number < offsets.size(); ++number) {
            char entry[32];
            auto result = std::to_chars(entry, entry + sizeof entry, offsets[number]);
            text.append(10 - static_cast<std::size_t>(result.ptr - entry), '0');
            text.append(entry, result.ptr);
            text += " 00000 n \n";
        }
        text += "trailer\n<< /Size ";
        appendInteger(text, static_cast<long long>(offsets.size()));
        text += " /Root 1 0 R >>\nstartxref\n";
        appendInteger(text, static_cast<long long>(xref));
        text += "\n%%EOF\n";
        out.flush();
    }

private:
    // Art with no opacity, and hidden art, add nothing, and neither do their children.
    void draw(const Art& art, Stream& s) {
        if (art.opacity <= 0 || art.hidden) return;
        switch (art.kind) {
            case ArtKind::path:
                if (art.guide || art.segments.empty()) return;
                // A lone fill or a lone stroke can take opacity from the graphics state. A path
                // that both fills and strokes goes into a group, or the fill would show through
                // the stroke.
                withOpacity(art, s, !(fills(art.style) && strokes(art.style)), [&](Stream& t) {
                    setPaint(t, art.style, art.extras().dash);
                    path(t, art.segments, art.closed);
                    paint(t, art.style);
                });
                s.spill();
                return;
            // A compound path is painted in the style of its first non-guide child. All children's
            // subpaths go into one path object, so the fill rule applies across them. It is
            // skipped when no child has segments.
            case ArtKind::compound: {
                const Art* first = nullptr;
                bool any = false;
                for (doc::ArtId childId : art.children) {
                    const Art* child = document_.find(childId);
                    if (!child || child->guide) continue;
                    if (!first) first = child;
                    any |= !child->segments.empty();
                }
                if (!first || !any) return;
                withOpacity(art, s, !(fills(first->style) && strokes(first->style)), [&](Stream& t) {
                    setPaint(t, first->style, first->extras().dash);
                    for (doc::ArtId childId : art.children)
                        if (const Art* child = document_.find(childId); child && !child->guide)
                            path(t, child->segments, child->closed);
                    paint(t, first->style);
                });
                s.spill();
                return;
            }
            // Children are many paints, so any opacity or mode always goes through a group. Each
            // child path spills its own stream.
            case ArtKind::group:
            case ArtKind::layer:
                withOpacity(art, s, false, [&](Stream& t) {
                    for (doc::ArtId childId : art.children)
                        if (const Art* child = document_.find(childId)) draw(*child, t);
                });
                return;
            case ArtKind::symbolInstance:
            case ArtKind::envelope:
                withOpacity(art, s, false, [&](Stream& t) {
                    // The paths an instance or envelope shows, each painted in the style of the
                    // art it comes from.
                    for (const auto& shown : document_.shownPaths(art.id)) {
                        if (shown.art->guide || shown.segments.empty()) continue;
                        setPaint(t, shown.art->style, shown.art->extras().dash);
                        path(t, shown.segments, shown.closed);
                        paint(t, shown.art->style);
                    }
                });
                return;
            case ArtKind::opaque:  // drawn through cairo (pdfWriterCanDraw), else named by undrawnWarning
                return;
        }
    }

    // Opacity below 1 or a blending mode: a single paint takes them straight from the graphics
    // state; anything more is drawn into an isolated transparency group, composited as a whole.
    template <class Body>
    void withOpacity(const Art& art, Stream& s, bool singlePaint, Body body) {
        // A mode outside 1 to 15 is treated as normal.
        int mode = art.blendMode > 0 && art.blendMode < 16 ? art.blendMode : 0;
        float alpha = std::clamp(art.opacity, 0.0f, 1.0f);
        if (alpha >= 1 && mode == 0) {
            body(s);
            return;
        }
        int state = graphicsState(alpha, mode);
        // The q…Q pair scopes the opacity and mode set by /G<n> to this art alone.
        s.text += "q /G";
        appendInteger(s.text, state);
        s.text += " gs\n";
        if (singlePaint) {
            // Q undoes every colour and line setting made inside, so the tracked state must return
            // to what holds after Q.
            Stream::State saved = s.state;
            body(s);
            s.state = saved;
        } else {
            Stream group;
            group.state = s.state;  // a group starts in the graphics state in force where it is drawn
            body(group);
            // The form is named /X<index> here and written later as object 7 + index. Nested
            // groups finish, and so are pushed, before the group holding them.
            std::size_t index = forms_.size();
            forms_.push_back(std::move(group.text));
            s.text += "/X";
            appendInteger(s.text, static_cast<long long>(index));
            s.text += " Do\n";
        }
        s.text += "Q\n";
    }

    int graphicsState(float alpha, int mode) {
        // Each distinct (alpha, mode) pair gets the next index. For example, (0.5, normal) gives
        // 0, (1, multiply) gives 1, and (0.5, normal) again gives 0.
        auto [it, added] = states_.try_emplace({alpha, mode}, static_cast<int>(states_.size()));
        return it->second;
    }

    void point(std::string& out, doc::Point p) {
        appendPdfNumber(out, p.x);
        out += ' ';
        appendPdfNumber(out, p.y);
        out += ' ';
    }

    // A curve runs through the first segment's out handle and the second's in handle to the
    // second's anchor.
    void edge(std::string& out, const Segment& from, const Segment& to) {
        if (straight(from, to)) {
            point(out, to.anchor);
            out += "l\n";
            return;
        }
        point(out, from.out);
        point(out, to.in);
        point(out, to.anchor);
        out += "c\n";
    }

    template <class Segments>  // the document's compact list, or the vector of a shown path
    void path(Stream& s, const Segments& segments, bool closed) {
        auto it = segments.begin();
        const auto stop = segments.end();
        if (it == stop) return;
        const Segment first = *it;
        point(s.text, first.anchor);
        s.text += "m\n";
        Segment previous = first;
        for (++it; it != stop; ++it) {
            const Segment next = *it;
            edge(s.text, previous, next);
            previous = next;
        }
        // "h" itself draws the straight closing line, so an explicit edge is only needed when the
        // closing edge is curved.
        if (closed) {
            if (!straight(previous, first)) edge(s.text, previous, first);
            s.text += "h\n";
        }
    }

    void colour(std::string& out, const doc::Colour& colour, bool stroke) {
        const auto& c = colour.channel;
        switch (colour.kind) {
            case doc::kFour:
                for (int i = 0; i < 4; ++i) {
                    appendPdfNumber(out, c[i]);
                    out += ' ';
                }
                out += stroke ? "K\n" : "k\n";
                return;
            case doc::kGray:
                // Written as 1 − channel, the same value displayRgb shows for gray.
                appendPdfNumber(out, 1.0f - c[0]);
                out += stroke ? " G\n" : " g\n";
                return;
            default: {
                // Three-colour and any other kind go through displayRgb's sRGB, clamped to the 0
                // to 1 range that PDF's operands take.
                Rgb rgb = displayRgb(colour, document_);
                for (double channel : rgb) {
                    appendPdfNumber(out, std::clamp(channel, 0.0, 1.0));
                    out += ' ';
                }
                out += stroke ? "RG\n" : "rg\n";
            }
        }
    }

    // Colours and line settings go before the path: a path object takes no other operators.
    void setPaint(Stream& s, const doc::PathStyle& style, const std::optional<doc::Dash>& dash) {
        bool fill = fills(style), stroke = strokes(style);
        auto& st = s.state;
        if (fill && !(st.fillSet && st.fill == style.fill)) {
            colour(s.text, style.fill, false);
            st.fill = style.fill;
            st.fillSet = true;
        }
        if (stroke) {
            if (!(st.strokeSet && st.stroke == style.stroke)) {
                colour(s.text, style.stroke, true);
                st.stroke = style.stroke;
                st.strokeSet = true;
            }
            if (st.width != style.strokeWidth) {
                appendPdfNumber(s.text, style.strokeWidth);
                s.text += " w\n";
                st.width = style.strokeWidth;
            }
            // PDF defines only caps and joins 0 to 2. The miter limit is kept at 1 or more.
            int cap = std::clamp(style.lineCap, 0, 2), join = std::clamp(style.lineJoin, 0, 2);
            if (st.cap != cap) {
                appendInteger(s.text, cap);
                s.text += " J\n";
                st.cap = cap;
            }
            if (st.join != join) {
                appendInteger(s.text, join);
                s.text += " j\n";
                st.join = join;
            }
            float miter = std::max(1.0f, style.miterLimit);
            if (st.miter != miter) {
                appendPdfNumber(s.text, miter);
                s.text += " M\n";
                st.miter = miter;
            }
            // A dash with no lengths is written as "[] 0 d", the solid line.
            static const doc::Dash kSolid;
            const doc::Dash& wanted = dash ? *dash : kSolid;
            if (!(st.dash == wanted)) {
                s.text += '[';
                for (std::size_t i = 0; i < wanted.lengths.size(); ++i) {
                    if (i) s.text += ' ';
                    appendPdfNumber(s.text, wanted.lengths[i]);
                }
                s.text += "] ";
                appendPdfNumber(s.text, wanted.offset);
                s.text += " d\n";
                st.dash = wanted;
            }
        }
    }

    void paint(Stream& s, const doc::PathStyle& style) {
        bool fill = fills(style), stroke = strokes(style);
        if (fill && stroke) s.text += style.evenOdd ? "B*\n" : "B\n";
        else if (fill) s.text += style.evenOdd ? "f*\n" : "f\n";
        else if (stroke) s.text += "S\n";
        else s.text += "n\n";
    }

    // Group streams are compressed in one call. compressBound gives the most room compress2 can
    // need, and the string is then trimmed to the real size.
    static std::string deflated(const std::string& text) {
        uLongf size = compressBound(static_cast<uLong>(text.size()));
        std::string out(size, '\0');
        int status = compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                               static_cast<uLong>(text.size()), Z_BEST_SPEED);
        if (status == Z_MEM_ERROR) throw std::bad_alloc();
        if (status != Z_OK) throw Error("cannot compress the PDF content");
        out.resize(size);
        return out;
    }

    void resources(std::string& out) {
        out += "<< /ExtGState <<";
        std::vector<std::pair<float, int>> byIndex(states_.size());
        // states_ is ordered by key, so this rearranges the entries by index to match the /G<n>
        // names used in the content.
        for (const auto& [key, index] : states_) byIndex[static_cast<std::size_t>(index)] = key;
        for (std::size_t i = 0; i < byIndex.size(); ++i) {
            out += " /G";
            appendInteger(out, static_cast<long long>(i));
            out += " << /Type /ExtGState /CA ";
            appendPdfNumber(out, byIndex[i].first);
            out += " /ca ";
            appendPdfNumber(out, byIndex[i].first);
            out += " /BM /";
            out += kBlendNames[byIndex[i].second];
            out += " >>";
        }
        out += " >> /XObject <<";
        // Each /X<i> names object 7 + i, the numbering write gives the forms.
        for (std::size_t i = 0; i < forms_.size(); ++i) {
            out += " /X";
            appendInteger(out, static_cast<long long>(i));
            out += ' ';
            appendInteger(out, static_cast<long long>(7 + i));
            out += " 0 R";
        }
        out += " >> >>\nendobj\n";
    }

    const doc::Document& document_;
    std::map<std::pair<float, int>, int> states_;
    std::vector<std::string> forms_;
};

}  // namespace

bool pdfWriterCanDraw(const doc::Document& document) {
    // Gradients and patterns are drawn through cairo.
    auto server = [](const doc::PathStyle& style) {
        auto serves = [](const doc::Colour& colour) { return colour.kind == doc::kGradient || colour.kind == doc::kPattern; };
        return (fills(style) && serves(style.fill)) || (strokes(style) && serves(style.stroke));
    };
    bool served = false;
    document.forEach([&](const Art& art) {
        if (art.kind == ArtKind::path) served |= server(art.style);
    });
    for (const auto& symbol : document.symbols())
        for (const auto& shown : document.shownPaths(symbol.definition)) served |= server(shown.art->style);
    return !served && !drawsKeptElements(document);
}

void writePdf(const doc::Document& document, const Sink& sink) { PdfWriter(document).write(sink); }

// Gathers the sink's pieces into one string.
std::string writePdf(const doc::Document& document) {
    std::string bytes;
    writePdf(document, [&](std::string_view piece) { bytes += piece; });
    return bytes;
}

}  // namespace kelvo::io
