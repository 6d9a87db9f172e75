// The vector document: an art tree of layers, groups, paths, compound paths, symbol instances,
// envelopes and opaque objects, with paint, swatches, graphic styles, symbols and an undo journal.
//
// Coordinates are artwork points, x to the right, y upward. Every change made through the
// mutating members below is journaled with its inverse while a command is open (beginCommand);
// undo() reverts, newest first, everything journaled since the command began or since the last
// undo, restoring objects under their old ids. A committed command that changed anything is
// kept as one step of the history, for undoCommand() and redoCommand() (see "Commands and
// undo"). Reads never change the document.
//
// Failures are reported by the Status return value; a failed call changes nothing. The members
// never throw except std::bad_alloc.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::doc {

using ArtId = std::uint64_t;  // 0 is "none"; ids are never reused within a document
using LayerId = ArtId;        // a layer is the id of its layer group

enum class Status {
    ok,
    badHandle,     // no live object with that id, or the wrong kind of object
    badParameter,  // out of range, non-finite, null
    locked,        // the target layer is locked or hidden
    tooManyPoints, // a path would hold more than kMaxSegments
    overBudget     // the document would hold more objects or segments than its budget allows
};

// The most a document may hold, so that a drawing too large for the machine is refused while it
// is being made instead of exhausting memory. Objects count every allocated object (layers,
// and disposed objects the undo journal keeps); segments count the segments those objects'
// paths hold. The defaults fit easily in a few gigabytes, exported text included.
struct Budget {
    std::size_t segments = 20'000'000;
    std::size_t objects = 4'000'000;
};

inline constexpr std::size_t kMaxSegments = 32767;
// The most ancestors an object may have (a layer's children have one): placing art deeper is
// refused with badParameter, so walking the tree never exhausts the stack.
inline constexpr std::size_t kMaxDepth = 1000;
// The memory the history of commands may keep (undo and redo together), unless set.
inline constexpr std::size_t kDefaultHistoryBudget = std::size_t{256} << 20;

// Numeric values match the plug-in interface (art_suite.h, path_style_suite.h, blend_suite.h).
enum class ArtKind : std::uint8_t {
    group = 1,
    path = 2,
    compound = 3,       // children are paths only
    opaque = 5,         // markup of a file kept as it was read, not modeled (see Opaque)
    envelope = 8,       // children[0] is the source object; exported as the warped geometry
    symbolInstance = 11,
    layer = 12
};

// Where new, duplicated or moved art goes. aboveAll / belowAll: top / bottom of the current layer
// (the reference is ignored). above / below: directly above / below the reference, in its
// parent. insideOnTop / insideOnBottom: last / first child of the reference container (group,
// compound path or layer; a null reference means the current layer). A compound path takes
// paths only, an envelope takes nothing. Status::locked when the receiving layer is locked or
// hidden; badParameter when the reference is a layer (above/below), lies in a symbol definition,
// or is the moving object or inside it.
enum class Placement : int { above = 1, below = 2, insideOnTop = 3, insideOnBottom = 4, aboveAll = 5, belowAll = 6 };

enum ColourKind : int { kGray = 0, kFour = 1, kPattern = 2, kGradient = 3, kSpot = 4, kThree = 5, kNone = 6 };

// Coordinates are kept in double so that numbers read from a file are written back as they were
// read; the plug-in interface converts to and from float at its boundary.
struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// `value` rounded to float precision, for results the host computes as the plug-ins would.
// Out of line on purpose: GCC 12 at -O2 vectorizes an inline pair of double -> float -> double
// conversions and drops the rounding.
double floatPrecision(double value);

struct Rect {  // top >= bottom
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Rect&) const = default;
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Point apply(Point p) const;
    Matrix then(const Matrix& next) const;  // this first, then next
    bool operator==(const Matrix&) const = default;
};

struct Segment {
    Point anchor, in, out;  // in: direction point arriving, out: leaving
    bool corner = false;
    bool operator==(const Segment&) const = default;
};

// The segments of a path. At rest they are kept compactly: a direction point that lies on its
// anchor, as both do on every straight edge, is not stored, so a path of straight edges costs two
// numbers a point. A change of single segments opens the list for editing (a plain vector, as
// quick to change point by point as any); compact() closes it again. Segments are read by value.
class SegmentList {
public:
    class const_iterator {
    public:
        using value_type = Segment;
        using reference = Segment;
        using pointer = void;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::input_iterator_tag;
        Segment operator*() const {
            if (values_ == nullptr) return *static_cast<const Segment*>(position_);
            const std::uint8_t flag = *static_cast<const std::uint8_t*>(position_);
            const double* v = values_;
            Segment s;
            s.anchor = {v[0], v[1]};
            v += 2;
            if (flag & kIn) {
                s.in = {v[0], v[1]};
                v += 2;
            } else {
                s.in = s.anchor;
            }
            s.out = flag & kOut ? Point{v[0], v[1]} : s.anchor;
            s.corner = (flag & kCorner) != 0;
            return s;
        }
        const_iterator& operator++() {
            if (values_ == nullptr) {
                position_ = static_cast<const Segment*>(position_) + 1;
            } else {
                const auto* flag = static_cast<const std::uint8_t*>(position_);
                values_ += stride(*flag);
                position_ = flag + 1;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const const_iterator& other) const { return position_ == other.position_; }

    private:
        friend class SegmentList;
        // Editing: position_ walks the vector's segments. Compact: position_ walks the flags
        // and values_ the stored numbers.
        const void* position_ = nullptr;
        const double* values_ = nullptr;
    };

    // A segment's flag in the compact form: which direction points are stored, and the corner.
    static constexpr std::uint8_t kIn = 1, kOut = 2, kCorner = 4;
    // The numbers a segment of that flag stores.
    static constexpr std::size_t stride(std::uint8_t flag) { return 2 + 2 * ((flag & kIn) + ((flag & kOut) >> 1)); }

    SegmentList() = default;
    explicit SegmentList(const std::vector<Segment>& segments) { assign(segments); }
    SegmentList(const SegmentList& other);
    SegmentList(SegmentList&& other) noexcept : held_(other.held_) { other.held_ = 0; }
    SegmentList& operator=(const SegmentList& other);
    SegmentList& operator=(SegmentList&& other) noexcept;
    ~SegmentList() { release(); }

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    const_iterator begin() const;
    const_iterator end() const;
    Segment operator[](std::size_t index) const;  // index < size(); a few steps at most
    Segment at(std::size_t index) const;          // std::out_of_range past the end
    Segment front() const { return (*this)[0]; }
    Segment back() const { return (*this)[size() - 1]; }
    std::vector<Segment> toVector() const;

    void assign(const std::vector<Segment>& segments);  // compact
    void clear() { release(); }
    // The segments as a vector to change in place, until compact().
    std::vector<Segment>& edit();
    bool editing() const { return (held_ & kEditing) != 0; }
    void compact();
    std::size_t heapBytes() const;  // what the list allocated, about

    friend bool operator==(const SegmentList& a, const SegmentList& b);
    friend bool operator==(const SegmentList& a, const std::vector<Segment>& b);

private:
    static constexpr std::uintptr_t kEditing = 1;  // held_ points to a std::vector<Segment>
    void release();
    // 0, a compact block (see segment_list.cpp), or a vector's address | kEditing.
    std::uintptr_t held_ = 0;
};

struct Colour {
    int kind = kFour;
    std::array<float, 4> channel{};  // 0 to 1; unused channels 0
    int reference = 0;               // paint server index for kPattern / kGradient
    bool operator==(const Colour&) const = default;
};

struct PathStyle {  // (the flags last: no padding between the fields)
    Colour fill{kFour, {0, 0, 0, 0}, 0};
    Colour stroke{kFour, {0, 0, 0, 1}, 0};
    float strokeWidth = 1;
    float miterLimit = 4;
    int lineCap = 0, lineJoin = 0;
    bool fillPaint = true, strokePaint = true;
    bool evenOdd = false;
    bool operator==(const PathStyle&) const = default;
};

struct Warp {
    int style = 1;  // 1 ... 15
    float bend = 0, horizontal = 0, vertical = 0;
    bool horizontalAxis = true;
    bool operator==(const Warp&) const = default;
};

// A list of object ids in one pointer: the children of every object that has none (every path
// of a drawing) cost nothing more. Used as a std::vector<ArtId> is.
class IdList {
public:
    using value_type = ArtId;
    using iterator = ArtId*;
    using const_iterator = const ArtId*;

    IdList() = default;
    IdList(std::initializer_list<ArtId> ids);
    IdList(const IdList& other);
    IdList(IdList&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    IdList& operator=(const IdList& other);
    IdList& operator=(IdList&& other) noexcept;
    ~IdList();
    operator std::vector<ArtId>() const { return {begin(), end()}; }

    std::size_t size() const { return block_ ? block_->size : 0; }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return block_ ? block_->capacity : 0; }
    ArtId* data() { return block_ ? block_->ids : nullptr; }
    const ArtId* data() const { return block_ ? block_->ids : nullptr; }
    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator<const_iterator>(end()); }
    std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator<const_iterator>(begin()); }
    ArtId& operator[](std::size_t index) { return block_->ids[index]; }
    ArtId operator[](std::size_t index) const { return block_->ids[index]; }
    ArtId front() const { return block_->ids[0]; }
    ArtId back() const { return block_->ids[block_->size - 1]; }

    void push_back(ArtId id) { insert(end(), id); }
    iterator insert(const_iterator at, ArtId id);
    iterator erase(const_iterator at);
    void clear();
    void reserve(std::size_t count);
    bool operator==(const IdList& other) const;
    friend bool operator==(const IdList& list, const std::vector<ArtId>& ids) {
        return std::vector<ArtId>(list) == ids;
    }

private:
    struct Block {
        std::uint32_t size, capacity;
        ArtId ids[1];  // capacity of them
    };
    Block* block_ = nullptr;
};

// An element of a file that the document does not model (text, an image, a foreign element, a
// shape drawn through a clipping path, mask, filter or markers, …), kept as it was read so that
// it is written back as it came. Shared by an object's copies and never changed: a transform of
// the object changes its placement (ArtExtras::placement) instead.
struct Opaque {
    // The element and its content as written, with the namespace declarations it needs.
    std::string markup;
    // The element's name as written ("text", "image", "svg:foreignObject"), for messages.
    std::string element;
    // The inherited presentation attributes its ancestors gave it, as attribute text
    // (` font-size="12" fill="red"`), for the group it is written in.
    std::string context;
    // Its user space onto artwork coordinates (points, y up), where it was read.
    Matrix userSpace;
    // Its bounds in artwork coordinates where it was read, when they could be estimated:
    // images, foreign objects, video and canvas by x, y, width and height; text by a rough
    // box (the font size high, 0.6 of it wide per character, from each x and y given); a kept
    // shape or group by its outline's points; other elements have none (an empty box).
    Rect bounds;
    bool hasBounds = false;
};

// An attribute of a file's element that the document keeps on the object made of it without
// using it (an editor's label, data-…), written back on export.
struct KeptAttribute {
    std::string name, value;
    bool operator==(const KeptAttribute&) const = default;
};
// Kept attributes that note how art was made (data-kelvo-recipe…, data-kelvo-input): files keep
// them, nothing draws them. A change of these alone is marked kNotes, not kOther.
bool isNoteAttribute(std::string_view name);

// What only some objects have, kept apart so that the many paths of a drawing stay small.
// A stroke's dashes: lengths in points, on and off in turn (an even count, none negative, a
// positive sum), begun `offset` points into the pattern at the start of every subpath.
struct Dash {
    std::vector<float> lengths;
    float offset = 0;
    bool operator==(const Dash&) const = default;
};

struct ArtExtras {
    std::map<std::string, std::string> tags;
    // Paths: the stroke's dashes (the path style the plug-ins see has none: it never changes them).
    std::optional<Dash> dash;
    // Symbol instances: the symbol's index and the placement of its definition. Opaque
    // objects: the transform applied since the element was read (artwork coordinates).
    int symbol = -1;
    Matrix placement;
    std::shared_ptr<const Opaque> opaque;
    std::vector<KeptAttribute> attributes;
    // Envelopes: the shape the source is mapped onto (a closed path) and an optional warp.
    std::vector<Segment> envelopeShape;
    std::optional<Warp> warp;
};

// A drawing holds many: the fields are ordered so that none pads another.
struct Art {
    ArtId id = 0;
    ArtId parent = 0;               // 0 only for layer groups
    IdList children;                // stacking order, bottom first
    // Paths.
    SegmentList segments;
    std::string name;               // layer title, or an imported id
    // Paint: paths hold their own; a compound path's style is the style of its children.
    PathStyle style;
    float opacity = 1;
    ArtKind kind = ArtKind::path;
    std::uint8_t blendMode = 0;     // 0 ... 15
    bool closed = false, guide = false;  // paths
    bool selected = false, locked = false, hidden = false;

    // Tags, symbol and placement, envelope shape and warp: the defaults for an object that has
    // none of them. The changing form makes them on first use.
    const ArtExtras& extras() const { return extras_.held ? *extras_.held : kNoExtras; }
    ArtExtras& extras() {
        if (!extras_.held) extras_.held = std::make_unique<ArtExtras>();
        return *extras_.held;
    }
    bool hasExtras() const { return extras_.held != nullptr; }

private:
    // Copied with the object.
    struct Extras {
        std::unique_ptr<ArtExtras> held;
        Extras() = default;
        Extras(const Extras& other) : held(other.held ? std::make_unique<ArtExtras>(*other.held) : nullptr) {}
        Extras& operator=(const Extras& other) {
            held = other.held ? std::make_unique<ArtExtras>(*other.held) : nullptr;
            return *this;
        }
        Extras(Extras&&) noexcept = default;
        Extras& operator=(Extras&&) noexcept = default;
    };
    static const ArtExtras kNoExtras;
    Extras extras_;
};

struct Swatch {
    std::string name;
    Colour colour;
};

struct GraphicStyle {
    std::string name;
    PathStyle style;
    float opacity = 1;
};

struct Symbol {
    std::string name;
    ArtId definition = 0;  // a detached art subtree, not in any layer
};

// A coordinate of a gradient or pattern: a number, or a percentage of its reference (the
// bounding box, or the page in user space); `given` false where the markup left it out.
struct ServerLength {
    double value = 0;
    bool percent = false, given = false;
};

struct GradientStop {
    double offset = 0;  // 0 to 1, never below the stop before
    std::array<double, 3> rgb{};  // sRGB 0 to 1
    double alpha = 1;
};

// A linear or radial gradient as it is drawn, its href chain resolved. Coordinates are in the
// units of the bounding box of what it paints, or in user space (the page, y down).
struct Gradient {
    bool radial = false, userSpace = false;
    Matrix transform;  // gradient space to user space
    enum Spread { pad, reflect, repeat } spread = pad;
    ServerLength x1, y1, x2, y2, cx, cy, r, fx, fy;
    std::vector<GradientStop> stops;
};

// One painted shape of a pattern's tile, in its content units (y down); solid paint only.
struct PatternShape {
    struct Subpath {
        std::vector<Segment> segments;
        bool closed = false;
    };
    std::vector<Subpath> subpaths;
    PathStyle style;
    float opacity = 1;
};

// A pattern as it is drawn: its tile (in the bounding box's units or user space), the tile's
// transform and view box, and the shapes of one tile.
struct Pattern {
    bool userSpace = false;           // patternUnits
    bool contentBoundingBox = false;  // patternContentUnits
    ServerLength x, y, width, height;
    Matrix transform;
    std::optional<std::array<double, 4>> viewBox;  // x, y, width, height
    std::vector<PatternShape> shapes;
};

// Gradients and patterns read from SVG, kept as they came and written back unchanged, and read
// once into what renderers draw.
struct PaintServer {
    std::string id;
    std::string svg;  // the element's markup
    Colour fallback;  // a flat colour close to it, for renderers that cannot draw it
    std::optional<Gradient> gradient{};  // one of these when the server could be read
    std::optional<Pattern> pattern{};
};

// Markup of a file that belongs to the whole document rather than to one object, kept as it
// came and written back unchanged: definitions (what a <defs> holds, and gradients, clipping
// paths, masks, filters, markers, symbols and style sheets wherever they stood) and the root's
// other children that draw nothing (metadata, title, an editor's settings).
struct KeptMarkup {
    std::string id;       // the element's id, "" when it has none
    std::string markup;   // with the namespace declarations it needs
    bool definition = true;  // written in <defs>; else as a child of the root
};

class Document {
public:
    // The default document: 612 × 792 page, four-colour model, one layer "Layer 1", the
    // default swatches and graphic styles.
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // ---- Reading
    double width() const;
    double height() const;
    int colourModel() const;  // 0 gray, 1 three-colour, 2 four-colour
    // Null unless the object is live: in a layer, or inside a symbol's definition (which
    // forEach does not visit; symbols() names the definitions' roots).
    const Art* find(ArtId id) const;
    // The layer holding the object (a layer is its own); 0 for symbol definitions and dead ids.
    LayerId layerOf(ArtId id) const;
    const IdList& layers() const;  // bottom first
    LayerId currentLayer() const;
    // Tight bounds of the curves, without stroke width; (0,0,0,0) for empty art and dead ids.
    // Containers: the union of their non-empty children; envelopes and symbol instances: what
    // they show; opaque objects: their estimated bounds under their placement (the box of its
    // corners), empty when there is no estimate.
    Rect bounds(ArtId id) const;
    const std::vector<Swatch>& swatches() const;
    const std::vector<GraphicStyle>& graphicStyles() const;
    const std::vector<Symbol>& symbols() const;
    const std::vector<PaintServer>& paintServers() const;
    const std::vector<KeptMarkup>& keptMarkup() const;
    // The root element's attributes the document does not use (namespace declarations, an
    // editor's settings), in the order read.
    const std::vector<KeptAttribute>& rootAttributes() const;
    const PathStyle& currentStyle() const;
    // The paint an object shows: a path's own, else the first path below it (a compound path's
    // first child, an envelope's source, a group's first path); null when there is none.
    const PathStyle* pathStyle(ArtId id) const;
    // Every live object in stacking order (bottom first, a container before its children).
    void forEach(const std::function<void(const Art&)>& visit) const;
    // The geometry an object shows: paths and compound paths as they are; envelopes warped;
    // symbol instances placed. Each entry is one path with the paint it shows. Hidden objects
    // show nothing; guides are included (art->guide says so). An envelope maps its source from
    // the source's bounds box: by its warp when it has one (onto the warped box), else onto its
    // shape: an oval (four curved segments with anchors on the middles of its box's sides) as
    // the box onto the ellipse, any other four-segment shape as a Coons patch whose sides are
    // its segments (a rectangle: bilinear between its corners), other shapes onto their box.
    // Each cubic of the source is cut in four before mapping.
    struct ShownPath {
        const Art* art;  // the path whose paint and flags apply
        std::vector<Segment> segments;
        bool closed;
    };
    // `ownFlagAside`: what the object shows once shown, its own hidden flag left aside (for a
    // writer that marks it hidden itself).
    std::vector<ShownPath> shownPaths(ArtId id, bool ownFlagAside = false) const;

    // ---- Setting up (for import and the command line)
    // badParameter (and nothing changed) for a non-finite or non-positive size, a model
    // outside 0 ... 2, a non-finite channel or an unknown colour kind. Finite channels outside
    // 0 ... 1 are limited to that range, here and in setStyle. Page, colour model and current
    // style are journaled like the changes below; swatches and paint servers are not (undo
    // leaves them, and nothing refers to a swatch).
    Status setPage(double width, double height);
    Status setColourModel(int model);
    Status setSwatches(std::vector<Swatch> swatches);
    Status addSwatch(Swatch swatch);
    // Also the paint of graphic style 0, "Default".
    Status setCurrentStyle(const PathStyle& style);
    int addPaintServer(PaintServer server);  // its index, for Colour::reference; -1 if refused
    // Not journaled, like paint servers: undo leaves them.
    void addKeptMarkup(KeptMarkup kept);
    void setRootAttributes(std::vector<KeptAttribute> attributes);

    // ---- Budget
    // A new document takes the default budget; set it before making or importing documents.
    static void setDefaultBudget(const Budget& budget);
    static Budget defaultBudget();
    void setBudget(const Budget& budget);  // applies to what is made from now on
    const Budget& budget() const;
    std::size_t objectCount() const;
    std::size_t segmentCount() const;
    // ok when `objects` more objects holding `segments` more segments fit in the budget, else
    // overBudget. Every change that adds objects or segments checks this first and fails
    // without changing anything.
    Status reserve(std::size_t objects, std::size_t segments);
    // Whether some change was refused with overBudget.
    bool budgetExceeded() const;

    // ---- Commands and undo
    // Inside a command, undo() reverts what was journaled since the command began or since the
    // last undo() (a preview undone and redrawn many times); it cannot be redone. Outside a
    // command, journaled history works in whole commands: commitCommand() keeps the command's
    // journal, when it changed anything, as the newest step; undoCommand() reverts the newest
    // step and redoCommand() re-applies the step undone last, both restoring objects under the
    // same ids, in the same order, with the same paint, flags, layers and symbols. Committing a
    // step clears what could be redone; a command that changed nothing leaves the history as it
    // is. undoCommand() and redoCommand() do nothing and return false while a command is open.
    // A change made outside a command cannot be undone and forgets the whole history (it could
    // no longer be replayed over the changed document).
    //
    // Cost: undoing or redoing a step takes time proportional to its changes (an unlinked
    // subtree counts its objects), never to the document. Memory: the history keeps at most
    // historyBudget bytes (kDefaultHistoryBudget unless set; 0 keeps no history), estimated per
    // entry as its own size, the segments, strings and tags it holds, and every object of a
    // subtree only it keeps (disposed art, undone creations). Beyond the budget the oldest steps
    // are dropped first, then, with no step left to undo, the steps to redo last; a single step
    // larger than the budget is not kept.
    void beginCommand();  // opens a command; a command already open stays open
    // Ends the command; `name` is the step's, for a UI. Never throws (it ends commands in
    // destructors): out of memory, edited paths stay open and a step that cannot be kept
    // forgets the history.
    void commitCommand(std::string name = {});
    bool commandOpen() const;
    void undo();  // inside a command, see above; nothing when nothing changed
    // What the open command journaled so far stays when undo() is called inside it later (an
    // edit's own changes below the previews that follow); undoAll() reverts it too.
    void keepInCommand();
    void undoAll();
    std::size_t journalSize() const;  // entries of the open command since its last undo()
    bool undoCommand();  // true when a step was undone
    bool redoCommand();  // true when a step was redone
    bool canUndo() const;
    bool canRedo() const;
    const std::string& undoName() const;  // the step undoCommand() would revert; "" for none
    const std::string& redoName() const;  // valid until the history next changes
    std::size_t undoCount() const;
    std::size_t redoCount() const;
    std::size_t historyBytes() const;  // the estimate the budget is checked against
    void setHistoryBudget(std::size_t bytes);  // drops steps at once if the history is larger

    // ---- What changed, for a front end that redraws only that
    // Every change, journaled or not, and every undo(), undoCommand() and redoCommand() marks
    // what it touched, until takeChanges() hands the marks over and clears them. Marking costs a
    // few operations per change; takeChanges() costs as much as the marks it returns, never the
    // document. A subtree created, removed or moved is marked at its root only.
    enum ArtChange : std::uint16_t {
        kAdded = 1,       // made, or brought back by an undo or redo
        kRemoved = 2,     // disposed, or taken away by an undo or redo (both may be set: find() tells)
        kGeometry = 4,    // segments, closed, transform, warp, symbol conversion (stroke width too)
        kFill = 8,        // the fill colour of a path
        kStroke = 16,     // the stroke colour of a path
        kStyle = 32,      // the rest of a path's paint: flags, width, caps, joins, miter, fill rule, dash
        kEffect = 64,     // opacity or blending mode
        kOrder = 128,     // moved: another parent or another place among its siblings
        kFlags = 256,     // guide, locked or hidden (hidden sets kOther too: the SVG writes it)
        kSelection = 512, // selected or not (setSelected and setSelectedUnrecorded)
        kOther = 1024,    // name, tags, kept attributes, or hidden
        kNotes = 2048     // kept attributes, only notes among them (see isNoteAttribute)
    };
    struct Changes {
        // Each object touched, once, in the order first touched, with its ArtChange bits. Layers
        // are objects too (and set `layers`).
        std::vector<std::pair<ArtId, std::uint16_t>> objects;
        bool layers = false;        // a layer made, removed, moved or changed, or the current layer
        bool page = false;          // the page size
        bool colourModel = false;
        bool symbols = false;       // a symbol defined or taken back
        bool currentStyle = false;
        bool guides = false;        // a guide path was among what was touched (in a subtree too)
        bool empty() const {
            return objects.empty() && !layers && !page && !colourModel && !symbols && !currentStyle && !guides;
        }
    };
    Changes takeChanges();
    bool hasChanges() const;  // whether takeChanges() would return anything

    // ---- Changes (journaled while a command is open)
    // Ids are checked first (badHandle: dead, never made, or the wrong kind), then numbers
    // (badParameter: non-finite coordinates, widths, channels, matrices, opacity, or out of
    // range). Out-parameters are 0 (or -1 for symbols) on failure.
    //
    // newArt: kinds path, group and compound only; a new path is empty, open, in the current
    // style. newOpaque: an opaque object (markup not empty, user space and bounds finite) with
    // an identity placement. dispose: any object in a layer, or a layer while another one
    // remains (a current layer hands over to the layer below it, else above). duplicate: a deep
    // copy with new ids (an opaque object's copy shares its Opaque). setStyle: every path at or
    // below the object (symbol instances: badHandle). applyGraphicStyle: paint flags, colours and
    // width on every path below, opacity on the object itself. transform: widths scale by
    // |lineScale|; symbol instances change placement, envelopes their shape and their source,
    // opaque objects their placement (kept within float range, bounds included). setAttributes:
    // the kept attributes of a path, compound path, group or layer (names not empty).
    // insertLayer: above, below, aboveAll, belowAll relative to the reference layer; its title
    // is "Layer N" with N counting every layer made. newSymbolFromArt: not for layers, opaque
    // objects or the paths of a compound path; the instance loses its children and geometry
    // (kept for undo). makeEnvelope: the source (not an opaque object) takes its place; the
    // shape must be a path with segments outside the source. setWarp: style 1 ... 15, bend and
    // distortions in -1 ... 1.
    Status newArt(ArtKind kind, Placement placement, ArtId reference, ArtId* outId);
    Status newOpaque(std::shared_ptr<const Opaque> opaque, Placement placement, ArtId reference, ArtId* outId);
    Status dispose(ArtId id);
    Status duplicate(ArtId id, Placement placement, ArtId reference, ArtId* outId);
    Status move(ArtId id, Placement placement, ArtId reference);
    Status setSegments(ArtId path, std::size_t index, const std::vector<Segment>& segments);  // index <= count
    Status setAllSegments(ArtId path, const std::vector<Segment>& segments);
    Status setAllSegments(ArtId path, SegmentList segments);  // taken as it is
    Status setClosed(ArtId path, bool closed);
    Status setGuide(ArtId path, bool guide);
    Status setStyle(ArtId art, const PathStyle& style);  // compound: every child
    Status setOpacity(ArtId art, float opacity);
    Status setBlendMode(ArtId art, int mode);
    Status setSelected(ArtId art, bool selected);
    // The user's pointing, outside the history: no step, and the history is kept (an undo
    // later may set the flag back as its step recorded it). For front ends; never journaled.
    Status setSelectedUnrecorded(ArtId art, bool selected);
    Status setName(ArtId art, const std::string& name);
    Status setTag(ArtId art, const std::string& name, const std::optional<std::string>& value);
    Status setAttributes(ArtId art, std::vector<KeptAttribute> attributes);
    // A path's dashes, or none: a solid stroke. badParameter for lengths that are not a dash
    // pattern (see Dash) or a non-finite offset; badHandle for anything but a path.
    Status setDash(ArtId path, const std::optional<Dash>& dash);
    Status transform(ArtId art, const Matrix& matrix, float lineScale);
    Status applyGraphicStyle(ArtId art, int index);
    Status insertLayer(LayerId reference, Placement placement, LayerId* outLayer);  // becomes current
    Status setCurrentLayer(LayerId layer);
    Status newRect(float x0, float y0, float x1, float y1, bool reversed, ArtId* outId);
    Status newOval(float x0, float y0, float x1, float y1, bool reversed, ArtId* outId);
    Status newSymbolFromArt(ArtId art, int* outSymbol);  // the art becomes an instance
    Status makeEnvelope(ArtId source, ArtId shape, ArtId* outEnvelope);  // shape is consumed
    Status setWarp(ArtId envelope, const Warp& warp);
    Status setLayerLocked(LayerId layer, bool locked);
    Status setLayerHidden(LayerId layer, bool hidden);
    Status setLocked(ArtId art, bool locked);  // any object, layers included
    Status setHidden(ArtId art, bool hidden);

    // Every piece of document content in a canonical text form (ids, tree, paint, layers,
    // symbols, swatches, styles); equal dumps mean equal documents. For tests and debugging.
    std::string debugDump() const;

    struct Impl;  // defined and used inside host/document only

private:
    std::unique_ptr<Impl> impl_;
};

// Path style interpolation: t = 1 gives first, 0 second; channels and width linear when the
// colour kinds match, else the nearer style's colour; flags from the nearer style.
PathStyle interpolate(const PathStyle& first, const PathStyle& second, float t);

// The warp of style 1 ... 15 applied to a point of the unit square (0 ... 1 on both axes):
// 1 arc, 2 lower arc, 3 upper arc, 4 arch, 5 bulge, 6 lower shell, 7 upper shell, 8 flag,
// 9 wave, 10 fish, 11 rise, 12 fisheye, 13 inflate, 14 squeeze, 15 twist. Bend 0 with no
// distortion is the identity; horizontalAxis false bends along y instead. The distortions taper
// the result like a perspective. Values are limited to -1 ... 1; results stay finite.
Point warpUnitPoint(const Warp& warp, Point p);

}  // namespace kelvo::doc
