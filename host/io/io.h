// File input and output of documents: SVG import and export, the JSON document, PDF (our own
// writer, cairo for gradients) and PNG (solid paint outside groups drawn by our own scan
// converter, the rest by cairo; encoded by our own writer).
//
// Every function here reads the document only; none opens a command or changes it. Failures
// throw io::Error with a one-line message that names the file and, where known, the line
// ("drawing.svg:12: not well-formed XML"); std::bad_alloc passes through.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/document.h"

namespace kelvo::io {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An import that stopped because the document refused more art: its budget is spent.
class BudgetError : public Error {
public:
    using Error::Error;
};

// ---- Export

// SVG 1.1 with width and height in pt and a matching viewBox (one user unit is one point), so
// importing the result gives back the same geometry and paint. Artwork y up becomes SVG y down
// (y = page height − y). Each visible or hidden layer is a <g> layer group, bottom first;
// guides go to a non-printing "Guides" layer group on top. Four-colour and gray paint is shown
// as sRGB and kept exactly in data-kelvo-fill / data-kelvo-stroke ("cmyk(c, m, y, k)",
// "gray(g)"). Symbols are <symbol> with <use>; envelopes are written as their warped paths;
// gradients and patterns are written back in <defs> as they were imported. What the document
// kept without modeling it is written back as it was read: the root's kept attributes on the
// root, its kept children (metadata, an editor's settings) first, the kept definitions in
// <defs>, each opaque object's markup at its place (in a <g> with its transform and inherited
// presentation attributes when it needs them), and the kept attributes of paths and groups.
// A hidden object has display="none" on its element (an opaque object on the group that places
// it); import reads it back as hidden.
std::string exportSvg(const doc::Document& document);
// For a front end that points at objects: every object also carries data-kelvo-art="ID", its
// id in the document (stable for the document's life, through undo and redo; a kept markup
// object's on the group that places it), and every layer group data-kelvo-layer-id="ID"; the
// kept attributes that only note how art was made (doc::isNoteAttribute) are left out.
struct SvgOptions {
    bool artIds = false;
};
std::string exportSvg(const doc::Document& document, const SvgOptions& options);
// For a front end that patches what it shows: one object's element (with its descendants) as
// exportSvg(document, options) writes it among its siblings; "" for a dead id or a layer.
// Guide paths are written in a layer of their own at the end, so any at or below the object are
// left out, and `guidesLeftOut` (when not null) says whether there were any. The paint and
// effect attributes exportSvg gives a path (fill, stroke and their data-kelvo- colours, widths,
// caps, joins, dashes, fill rule, opacity, blending), names and values unescaped, in the order
// written; none for anything but a live path. Whether exportSvg writes a layer's group (a layer
// of guides only is not written: its guides go to the guides' layer).
std::string exportSvgElement(const doc::Document& document, doc::ArtId id, const SvgOptions& options,
                             bool* guidesLeftOut = nullptr);
std::vector<std::pair<std::string, std::string>> svgPaintAttributes(const doc::Document& document, doc::ArtId id);
// The same handed to `visit` one by one, for many paths without a list each; `index` is the
// path's place in `ids`. `fillOnly`: the attributes of the fill's colour alone (fill and
// data-kelvo-fill).
void forEachPaintAttribute(const doc::Document& document, doc::ArtId id,
                           const std::function<void(std::string_view name, std::string_view value)>& visit);
void forEachPaintAttribute(const doc::Document& document, const std::vector<doc::ArtId>& ids,
                           const std::function<void(std::size_t index, std::string_view name, std::string_view value)>& visit,
                           bool fillOnly = false);
bool svgWritesLayer(const doc::Document& document, doc::LayerId layer);
// The same text handed to `sink` in pieces of about a megabyte, in order, so that a large
// document is written out without being held whole in memory.
using Sink = std::function<void(std::string_view)>;
void exportSvg(const doc::Document& document, const Sink& sink);

// The JSON document: {"page": {"width", "height"}, "colourModel", "layers": [{"name", "art":
// [ART, …]}]}, art bottom first. ART has "type" ("path", "compound", "group", "symbol",
// "envelope", "opaque"), "id" (the art's name, "" when it has none), "opacity" and "blendMode"; paths add
// "closed", "guide", "segments" and "style"; compound paths add "style" (their children's) and
// "children"; groups "children"; a symbol instance "symbol" (the symbol's name) and "children"
// (its placed paths); an envelope "children" (its warped paths); an opaque object "element" (its
// name as written), "bounds" ([left, bottom, right, top], null without an estimate), "transform"
// (the placement since it was read: [a, b, c, d, tx, ty]) and "svg" (its markup). A colour is {"kind",
// "channels"} with as many channels as the kind uses (gray 1, three-colour 3, four-colour 4,
// none 0); gradient and pattern paint add "server" (the paint server's id). Coordinates are
// artwork coordinates as stored.
std::string exportJson(const doc::Document& document);
void exportJson(const doc::Document& document, const Sink& sink);

// PDF (one page, the page size in points) and PNG (the page at dpi / 72 pixels per point,
// transparent background, 8-bit RGBA). Both draw what the SVG shows: y flipped, paint in sRGB,
// opacity and blending modes as isolated groups, guides and hidden layers not drawn.
// Patterns are drawn with their fallback colour. The PDF keeps each colour in the device space
// of its kind (four-colour DeviceCMYK, three-colour DeviceRGB, gray DeviceGray) and writes
// straight edges as lines; a document with gradient paint is drawn through cairo instead, in RGB.
// cairo (libcairo.so.2) is opened when drawing first needs it (gradients; in PNG also the
// isolated groups of opacity and blending modes); when it cannot be, io::Error "PNG output
// needs cairo (libcairo.so.2): …" (or "PDF output of gradient paint …"). Opaque objects are
// drawn through librsvg at their place (a PDF showing one is drawn through cairo, in RGB); see
// undrawnWarning for what is not.
std::string exportPdf(const doc::Document& document);
std::string exportPng(const doc::Document& document, double dpi);

// What PDF and PNG output leave out of the document's opaque objects (text, images and other
// markup kept from a file), which librsvg draws: foreign objects, media, images and <use> of
// other files, or all of them when librsvg (librsvg-2.so.2) cannot be loaded. One line for a
// warning naming how many and of which elements ("1 kept element is not drawn: foreignObject
// (only SVG output keeps them: …)"); "" when there are none.
std::string undrawnWarning(const doc::Document& document);

// The page rendered at dpi / 72 pixels per point: premultiplied ARGB pixels (cairo's
// ARGB32, native endian), row after row, transparent background.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};
Image renderImage(const doc::Document& document, double dpi);

// A box of the plane the page lies in, drawn as renderImage draws the page: `width` × `height`
// pixels at `scale` pixels a point, whose top left corner is the point (left, top) in SVG's
// coordinates (points, y down from the page's top left corner). The box may reach past the
// page: art there is drawn too. With left × scale and top × scale whole numbers the pixels are
// those of the same box cut from the page's image at 72 × scale dpi. io::Error for an empty
// size, more than 32,767 pixels a side or 200 million in all, a scale not above 0 or above
// 2400 / 72, or a corner that is not finite or lies further than a billion pixels away.
struct Region {
    double left = 0, top = 0, scale = 1;
    long long width = 0, height = 0;
};
Image renderRegion(const doc::Document& document, const Region& region);
// The same as a PNG, encoded fast (as PNG output).
std::string exportPngRegion(const doc::Document& document, const Region& region);

// Writes `bytes` to `path` whole or not at all: a temporary file in the same folder, then a
// rename over the target. On failure the temporary is removed and an existing file at `path`
// stays as it was. Refuses (io::Error) when `path` names the same file as `inputPath` (when
// given).
void writeFileAtomically(const std::string& path, std::string_view bytes,
                         const std::string& inputPath = {});
// The same with the bytes made by `produce`, which hands them to its sink in pieces; an
// exception from `produce` leaves no file behind.
void writeFileAtomically(const std::string& path, const std::function<void(const Sink&)>& produce,
                         const std::string& inputPath = {});

// While the temporary file exists, SIGINT and SIGTERM remove it before the process ends as the
// signal says (handlers are installed on the first write, for signals not set to be ignored).

// The whole file at `path`, at most `limit` bytes. io::Error naming the file and the cause
// when it cannot be opened or read, is a folder, or holds more than `limit` bytes (a device
// that never ends, such as /dev/zero, is read only that far).
std::string readFileLimited(const std::string& path, std::size_t limit);

// Exports by the extension of `path` (.svg, .json, .pdf, .png; case-insensitive) and writes
// atomically as above; dpi applies to PNG only and must be finite, positive and at most 2400.
// An unknown extension is an io::Error.
void writeDocument(const doc::Document& document, const std::string& path, double dpi = 72,
                   const std::string& inputPath = {});

// ---- Import

inline constexpr int kMaxDepth = 256;
inline constexpr std::size_t kMaxElements = 1'000'000;

// What one import may read and hold; past any limit the import ends with an io::Error naming
// the file and, where known, the element. Elements and segments drawn through <use> count
// once for every copy. The defaults leave a 2-core machine with a few GiB plenty of room (ten
// million segments take about 300 MB while imported, a file at the size limit about twice its
// size while read); tests lower them.
struct ImportLimits {
    std::size_t maxFileBytes = std::size_t{256} << 20;  // the file, or the text given
    std::size_t maxElements = kMaxElements;             // elements walked
    std::size_t maxSegments = 10'000'000;               // path segments drawn
    int maxDepth = kMaxDepth;                           // elements nested
    // A text larger than twice this whose elements refer to none other is parsed about this
    // much at a time (the root's children, and a large layer group's), not as one tree.
    std::size_t pieceBytes = std::size_t{1} << 20;
};

// A new document from SVG text: the page from width, height and viewBox (see README.md), the
// layer groups of the file as layers (art outside them in layers of its own; "Layer 1" when
// there is none), the three-colour model, every colour three-colour except where our own
// data-kelvo-fill / data-kelvo-stroke attribute gives a four-colour or gray colour that still
// shows as the element's paint. `sourceName` names the file in messages. Unsupported features
// are skipped with one warning line per kind, appended to `warnings` when it is not null (and
// the import succeeds).
// Input that is not well-formed XML, has no <svg> root or goes past a limit throws io::Error.
std::unique_ptr<doc::Document> importSvg(std::string_view text, std::vector<std::string>* warnings,
                                         const std::string& sourceName = "input.svg",
                                         const ImportLimits& limits = {});
// The same for a file, read whole; messages about the file itself (missing, a directory, too
// large, unreadable) name the path as given, messages about its content the file's name
// without the folder. An empty path is an error.
std::unique_ptr<doc::Document> importSvgFile(const std::string& path, std::vector<std::string>* warnings,
                                             const ImportLimits& limits = {});

}  // namespace kelvo::io
