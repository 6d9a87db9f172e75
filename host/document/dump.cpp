// A canonical text form of the whole document.
#include "document/document_impl.h"

#include <concepts>
#include <cstdio>

namespace kelvo::doc {

namespace {
class Writer {
public:
    std::string text;
    Writer& operator<<(const std::string& s) {
        text += s;
        return *this;
    }
    Writer& operator<<(const char* s) {
        text += s;
        return *this;
    }
    // Prints the value's exact binary form in hexadecimal with "%a", so two dumps print alike only
    // when the numbers are bit for bit equal; decimal rounding could make different values look
    // the same.
    Writer& operator<<(double v) {  // exact: hexadecimal floating point
        char buf[64];
        std::snprintf(buf, sizeof buf, "%a", v);
        text += buf;
        return *this;
    }
    // Widening a float to double is exact, so a float prints the same digits as the double of the
    // same value.
    Writer& operator<<(float v) { return *this << static_cast<double>(v); }
    Writer& operator<<(int v) { return *this << std::to_string(v); }
    Writer& operator<<(ArtId v) { return *this << std::to_string(v); }
    Writer& operator<<(bool v) { return *this << (v ? "1" : "0"); }
    Writer& operator<<(Point p) { return *this << "(" << p.x << "," << p.y << ")"; }
    Writer& operator<<(const Colour& c) {
        *this << "[" << c.kind << ":" << c.channel[0] << "," << c.channel[1] << "," << c.channel[2] << ","
              << c.channel[3] << "@" << c.reference << "]";
        return *this;
    }
    Writer& operator<<(const PathStyle& s) {
        return *this << "style " << s.fillPaint << s.strokePaint << " " << s.fill << " " << s.stroke << " w"
                     << s.strokeWidth << " eo" << s.evenOdd << " cap" << s.lineCap << " join" << s.lineJoin
                     << " miter" << s.miterLimit;
    }
    // Accepts both a plain vector and a SegmentList, so a path's segments and an envelope shape
    // print in the same form. Each segment goes in braces as anchor, in, out, then corner.
    template <class Segments>
        requires std::same_as<Segments, std::vector<Segment>> || std::same_as<Segments, SegmentList>
    Writer& operator<<(const Segments& segs) {
        for (const Segment& s : segs) *this << " {" << s.anchor << s.in << s.out << s.corner << "}";
        return *this;
    }
    Writer& operator<<(const Matrix& m) {
        return *this << "[" << m.a << "," << m.b << "," << m.c << "," << m.d << "," << m.tx << "," << m.ty << "]";
    }
};

// Writes one object and then its children, in child order, one level deeper each time. The object
// that find returns is dereferenced without a check, so id must name an object that find returns.
void dumpArt(const Document& doc, Writer& w, ArtId id, int depth) {
    const Art& a = *doc.find(id);
    // Only the object's first line is indented by depth. Its other lines always start with two
    // spaces, whatever the depth.
    w << std::string(static_cast<std::size_t>(depth) * 2, ' ') << "art " << a.id << " kind "
      << static_cast<int>(a.kind) << " parent " << a.parent << " children";
    for (ArtId c : a.children) w << " " << c;
    w << "\n  closed " << a.closed << " guide " << a.guide << " sel " << a.selected << " lock " << a.locked
      << " hide " << a.hidden << " opacity " << a.opacity << " blend " << a.blendMode << " name \"" << a.name
      << "\"\n  " << a.style << "\n  tags";
    const ArtExtras& extras = a.extras();
    for (const auto& [k, v] : extras.tags) w << " " << k << "=" << v;
    w << "\n  symbol " << extras.symbol << " placement " << extras.placement << "\n  segments" << a.segments
      << "\n  shape" << extras.envelopeShape << "\n  warp ";
    // With no warp, the line ends right after "warp ".
    if (const auto& warp = extras.warp)
        w << warp->style << " " << warp->bend << " " << warp->horizontal << " " << warp->vertical << " "
          << warp->horizontalAxis;
    w << "\n  attributes";
    for (const KeptAttribute& kept : extras.attributes) w << " " << kept.name << "=\"" << kept.value << "\"";
    w << "\n";
    // The opaque block is written only when the object has one, so objects without it take no
    // extra lines.
    if (const auto& opaque = extras.opaque)
        w << "  opaque " << opaque->element << " " << opaque->userSpace << " bounds " << opaque->hasBounds << " "
          << opaque->bounds.left << "," << opaque->bounds.top << "," << opaque->bounds.right << ","
          << opaque->bounds.bottom << " context" << opaque->context << "\n  " << opaque->markup << "\n";
    for (ArtId c : a.children) dumpArt(doc, w, c, depth + 1);
}
}  // namespace

// Writes the document-wide values first, then the swatches, graphic styles, paint servers, root
// attributes and kept markup. Each symbol follows with its definition tree at depth 1, and the
// layers come last, bottom first, at depth 0.
std::string Document::debugDump() const {
    const Impl& d = *impl_;
    Writer w;
    w << "page " << d.width << " " << d.height << " model " << d.colourModel << "\n";
    w << "current " << d.currentStyle << "\n";
    w << "counters " << d.layerCounter << " " << d.symbolCounter << "\n";
    for (const Swatch& s : d.swatches) w << "swatch \"" << s.name << "\" " << s.colour << "\n";
    for (const GraphicStyle& g : d.graphicStyles) w << "graphic \"" << g.name << "\" " << g.style << " " << g.opacity << "\n";
    for (const PaintServer& p : d.paintServers) w << "server \"" << p.id << "\" " << p.fallback << " " << p.svg << "\n";
    for (const KeptAttribute& a : d.rootAttributes) w << "root " << a.name << "=\"" << a.value << "\"\n";
    for (const KeptMarkup& k : d.keptMarkup) w << "kept \"" << k.id << "\" " << k.definition << " " << k.markup << "\n";
    for (const Symbol& s : d.symbols) {
        w << "symbol \"" << s.name << "\" " << s.definition << "\n";
        dumpArt(*this, w, s.definition, 1);
    }
    w << "current layer " << d.current << "\n";
    for (LayerId l : d.layers) dumpArt(*this, w, l, 0);
    return std::move(w.text);
}

}  // namespace kelvo::doc
