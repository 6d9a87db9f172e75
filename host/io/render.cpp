// PNG through cairo, and PDF through cairo where our own PDF writer cannot draw the paint,
// drawing what the SVG export shows. cairo is reached through cairo_library.h, loaded on first use.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <vector>
#include <optional>

#include "io/cairo_library.h"
#include "io/io.h"
#include "io/kept_drawing.h"
#include "io/paint.h"
#include "io/pdf_writer.h"
#include "io/png_encode.h"
#include "io/raster.h"
#include "io/rsvg_library.h"

namespace kelvo::io {
namespace {

using doc::Art;
using doc::ArtKind;

constexpr cairo_operator_t kOperators[16] = {
    CAIRO_OPERATOR_OVER,        CAIRO_OPERATOR_MULTIPLY,   CAIRO_OPERATOR_SCREEN,     CAIRO_OPERATOR_OVERLAY,
    CAIRO_OPERATOR_SOFT_LIGHT,  CAIRO_OPERATOR_HARD_LIGHT, CAIRO_OPERATOR_COLOR_DODGE, CAIRO_OPERATOR_COLOR_BURN,
    CAIRO_OPERATOR_DARKEN,      CAIRO_OPERATOR_LIGHTEN,    CAIRO_OPERATOR_DIFFERENCE, CAIRO_OPERATOR_EXCLUSION,
    CAIRO_OPERATOR_HSL_HUE,     CAIRO_OPERATOR_HSL_SATURATION, CAIRO_OPERATOR_HSL_COLOR, CAIRO_OPERATOR_HSL_LUMINOSITY};

constexpr cairo_line_cap_t kCaps[3] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
constexpr cairo_line_join_t kJoins[3] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL};

// Owners of cairo's objects, each freed through the table it was made with.
template <typename Object, auto Cairo::*destroy>
struct Destroy {
    const Cairo* cairo;
    void operator()(Object* object) const { (cairo->*destroy)(object); }
};
using Surface = std::unique_ptr<cairo_surface_t, Destroy<cairo_surface_t, &Cairo::surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Destroy<cairo_t, &Cairo::destroy>>;
using Pattern = std::unique_ptr<cairo_pattern_t, Destroy<cairo_pattern_t, &Cairo::pattern_destroy>>;

// A box in pixels of the image, y down.
struct PixelBox {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;

    void add(double x, double y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    void add(const PixelBox& other) {
        x0 = std::min(x0, other.x0), y0 = std::min(y0, other.y0), x1 = std::max(x1, other.x1), y1 = std::max(y1, other.y1);
    }
    bool meets(const PixelBox& other) const { return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1; }
};

// Walks a path's outline: `start` at the first anchor, `edge` from each segment to the next,
// and on a closed path the closing edge, unless it is straight (closing draws that line), then
// `close`. Takes the document's compact list and the vector of a shown path alike.
template <class Segments, class Start, class Edge, class Close>
void walkOutline(const Segments& segments, bool closed, Start start, Edge edge, Close close) {
    auto it = segments.begin();
    const auto stop = segments.end();
    if (it == stop) return;
    const doc::Segment first = *it;
    start(first.anchor);
    doc::Segment previous = first;
    for (++it; it != stop; ++it) {
        const doc::Segment next = *it;
        edge(previous, next);
        previous = next;
    }
    if (closed) {
        if (!(previous.out == previous.anchor && first.in == first.anchor)) edge(previous, first);
        close();
    }
}

void check(const Cairo& cairo, cairo_status_t status, const char* what) {
    if (status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
    if (status != CAIRO_STATUS_SUCCESS)
        throw Error(std::string(what) + ": " + cairo.status_to_string(status));
}

constexpr std::string_view kPngOutput = "PNG output";

bool keptDrawable(const doc::Opaque& kept);

class Renderer {
public:
    // `scale`: pixels of the image to a point, when rendering pixels.
    // `cairo`: the functions, or null to load them when first needed.
    Renderer(const Cairo* cairo, const doc::Document& document, double scale = 1)
        : cairo_(cairo), document_(document), height_(document.height()), scale_(scale) {}

    // Draws the page in points with y down into `cairo` (its matrix maps that to its surface).
    void drawPage(cairo_t* cairo) {
        cr_ = cairo;
        drawLayers();
    }

    // The image's height in pixels, when drawing it in bands (a kept element crossing bands is
    // drawn whole once).
    void setImageHeight(int rows) { imageHeight_ = rows; }
    // Where the image's top left corner lies in pixels of the whole plane at this scale (the
    // page's top left corner is 0, 0): an image of a region of it.
    void setOrigin(double x, double y) { originX_ = x, originY_ = y; }

    // Draws rows top … top + canvas.height of the image into `canvas`, which holds them:
    // solid paint outside groups straight into its pixels, the rest through a cairo context
    // over them, made (and cairo loaded) only when some art needs it. Art wholly outside the
    // rows is skipped, and a group's surface covers only its art.
    void drawBand(const raster::Canvas& canvas, int top) {
        canvas_ = canvas;
        visible_ = PixelBox{originX_, originY_ + top, originX_ + canvas.width, originY_ + top + canvas.height};
        drawLayers();
        if (!cr_) return;
        if (ownDrawn_) cairo_->surface_mark_dirty(band_.get());
        check(*cairo_, cairo_->status(cr_), "drawing failed");
        context_.reset();
        cr_ = nullptr;
        cairo_->surface_flush(band_.get());
        band_.reset();
    }

private:
    void drawLayers() {
        ownDrawn_ = cairoDrawn_ = false;
        settings_ = {};
        for (doc::LayerId layerId : document_.layers()) {
            const Art* layer = document_.find(layerId);
            if (layer && !layer->hidden) draw(*layer);
        }
    }

    // The band's cairo context, made when art first needs cairo: until then, and in bands
    // where none does, cairo is neither loaded nor given the pixels.
    void needCairo() {
        if (cr_) return;
        if (!cairo_) cairo_ = &loadCairo(kPngOutput);
        band_ = Surface(cairo_->image_surface_create_for_data(canvas_.data, CAIRO_FORMAT_ARGB32, canvas_.width, canvas_.height,
                                                              canvas_.stride),
                        {cairo_});
        check(*cairo_, cairo_->surface_status(band_.get()), "cannot create the image");
        context_ = Context(cairo_->create(band_.get()), {cairo_});
        check(*cairo_, cairo_->status(context_.get()), "cannot draw the image");
        cr_ = context_.get();
        cairo_->translate(cr_, -visible_->x0, -visible_->y0);
        cairo_->scale(cr_, scale_, scale_);
    }

    static bool needsGroup(const Art& art) { return art.opacity < 1 || art.blendMode != 0; }

    // Opacity below 1 or a blending mode other than normal: the object is drawn into an
    // isolated group and composited with that mode and alpha. In pixels the group is clipped to
    // the whole pixels of `box` (what the art can touch): cairo makes and composites a group as
    // large as the clip, which would otherwise be the whole image.
    bool beginGroup(const Art& art, const PixelBox& box) {
        if (!needsGroup(art)) return false;
        needCairo();
        saved_.push_back(settings_);
        if (visible_) {
            cairo_->save(cr_);
            cairo_matrix_t matrix;
            cairo_->get_matrix(cr_, &matrix);
            cairo_->identity_matrix(cr_);
            // In the band's own pixels, so that the clip keeps to whole pixels of it.
            const PixelBox& band = *visible_;
            double x0 = std::floor(std::max(box.x0, band.x0) - band.x0), y0 = std::floor(std::max(box.y0, band.y0) - band.y0);
            double x1 = std::ceil(std::min(box.x1, band.x1) - band.x0), y1 = std::ceil(std::min(box.y1, band.y1) - band.y0);
            cairo_->rectangle(cr_, x0, y0, x1 - x0, y1 - y0);
            cairo_->clip(cr_);
            cairo_->set_matrix(cr_, &matrix);
        }
        cairo_->push_group(cr_);
        return true;
    }

    void endGroup(const Art& art) {
        cairo_->pop_group_to_source(cr_);
        toCairo();
        cairo_->set_operator(cr_, art.blendMode > 0 && art.blendMode < 16 ? kOperators[art.blendMode] : CAIRO_OPERATOR_OVER);
        cairo_->paint_with_alpha(cr_, std::clamp(static_cast<double>(art.opacity), 0.0, 1.0));
        settings_ = saved_.back();  // popping restores what the push saved
        saved_.pop_back();
        if (visible_) {
            cairo_->restore(cr_);  // the clip, and the source and operator from before the group
        } else {
            settings_.solid = false;
            cairo_->set_operator(cr_, CAIRO_OPERATOR_OVER);
        }
    }

    // Whether art that can touch only `box` is skipped: nothing of it would show.
    bool culled(const PixelBox& box) const { return visible_ && !box.meets(*visible_); }

    // What drawing the paths with `style` can touch, added to `box`: the control points (a
    // curve keeps within them) widened by the stroke's reach (a miter reaches up to the miter
    // limit in half widths, a square cap √2 half widths) and a pixel of antialiasing.
    template <class Segments>
    void addToBox(PixelBox& box, const Segments& segments, const doc::PathStyle& style) const {
        if (segments.empty()) return;
        PixelBox points;
        for (const doc::Segment& segment : segments)
            for (const doc::Point& point : {segment.anchor, segment.in, segment.out}) points.add(point.x, point.y);
        double reach = 1 / scale_;
        if (style.strokePaint && style.stroke.kind != doc::kNone && style.strokeWidth > 0)
            reach += style.strokeWidth / 2.0 * std::max(static_cast<double>(std::max(1.0f, style.miterLimit)), std::sqrt(2.0));
        box.add((points.x0 - reach) * scale_, (height_ - points.y1 - reach) * scale_);
        box.add((points.x1 + reach) * scale_, (height_ - points.y0 + reach) * scale_);
    }

    // What drawing `art` can touch; only asked for while culling.
    PixelBox boxOf(const Art& art) {
        PixelBox box;
        if (art.opacity <= 0 || art.hidden || art.guide) return box;
        switch (art.kind) {
            case ArtKind::path:
                addToBox(box, art.segments, art.style);
                break;
            case ArtKind::compound: {
                const Art* first = nullptr;
                for (doc::ArtId childId : art.children)
                    if (const Art* child = document_.find(childId); child && !child->guide) {
                        if (!first) first = child;
                        addToBox(box, child->segments, first->style);
                    }
                break;
            }
            case ArtKind::group:
            case ArtKind::layer:
                for (doc::ArtId childId : art.children)
                    if (const Art* child = document_.find(childId)) box.add(boxOf(*child));
                break;
            case ArtKind::symbolInstance:
            case ArtKind::envelope:
                for (const auto& shown : document_.shownPaths(art.id))
                    if (!shown.art->guide) addToBox(box, shown.segments, shown.art->style);
                break;
            case ArtKind::opaque:
                box = keptInk(art);
                break;
        }
        return box;
    }

    // Straight edges as lines: cairo strokes and fills them far faster than flat curves.
    template <class Segments>
    void addPath(const Segments& segments, bool closed) {
        needCairo();
        auto y = [this](double v) { return height_ - v; };
        walkOutline(
            segments, closed, [&](const doc::Point& p) { cairo_->move_to(cr_, p.x, y(p.y)); },
            [&](const doc::Segment& from, const doc::Segment& to) {
                if (from.out == from.anchor && to.in == to.anchor) cairo_->line_to(cr_, to.anchor.x, y(to.anchor.y));
                else cairo_->curve_to(cr_, from.out.x, y(from.out.y), to.in.x, y(to.in.y), to.anchor.x, y(to.anchor.y));
            },
            [&] { cairo_->close_path(cr_); });
    }

    // False when the paint shows nothing: a gradient without stops, a gradient or pattern in the
    // units of an empty bounding box, a pattern's empty tile. Servers that could not be read
    // show their fallback colour.
    bool setColour(const doc::Colour& colour) {
        if (const doc::PaintServer* server = drawnServer(colour))
            return server->gradient ? setGradient(*server->gradient) : setPattern(*server->pattern);
        Rgb rgb = displayRgb(colour, document_);
        if (!(settings_.solid && rgb == settings_.source)) {
            cairo_->set_source_rgb(cr_, rgb[0], rgb[1], rgb[2]);
            settings_.source = rgb;
            settings_.solid = true;
        }
        return true;
    }

    // The gradient or pattern `colour` names, when it was read at import.
    const doc::PaintServer* drawnServer(const doc::Colour& colour) const {
        if (colour.kind != doc::kGradient && colour.kind != doc::kPattern) return nullptr;
        const auto& servers = document_.paintServers();
        if (colour.reference < 0 || static_cast<std::size_t>(colour.reference) >= servers.size()) return nullptr;
        const doc::PaintServer& server = servers[colour.reference];
        bool drawn = colour.kind == doc::kGradient ? server.gradient.has_value() : server.pattern.has_value();
        return drawn ? &server : nullptr;
    }

    // A server length: a number, a fraction of the box in its units, or a percentage of
    // `reference` (user space) or of the box (1).
    static double resolve(const doc::ServerLength& length, double fallback, double reference, bool userSpace) {
        if (!length.given) return fallback;
        return length.percent ? length.value / 100 * (userSpace ? reference : 1) : length.value;
    }

    void setMatrix(cairo_pattern_t* pattern, const doc::Matrix& toPage) {
        cairo_matrix_t matrix;
        cairo_->matrix_init(&matrix, toPage.a, toPage.b, toPage.c, toPage.d, toPage.tx, toPage.ty);
        if (cairo_->matrix_invert(&matrix) != CAIRO_STATUS_SUCCESS) throw std::invalid_argument("singular");
        cairo_->pattern_set_matrix(pattern, &matrix);
    }

    bool setGradient(const doc::Gradient& gradient) {
        if (gradient.stops.empty()) return false;
        if (gradient.stops.size() == 1) {
            const auto& stop = gradient.stops.front();
            cairo_->set_source_rgba(cr_, stop.rgb[0], stop.rgb[1], stop.rgb[2], stop.alpha);
            settings_.solid = false;
            return true;
        }
        bool userSpace = gradient.userSpace;
        double x0, y0, x1, y1;
        cairo_->path_extents(cr_, &x0, &y0, &x1, &y1);
        if (!userSpace && (x1 - x0 <= 0 || y1 - y0 <= 0)) return false;
        double w = document_.width(), h = height_, diagonal = std::sqrt((w * w + h * h) / 2);
        auto length = [&](const doc::ServerLength& value, double fallback, double reference) {
            return resolve(value, fallback, reference, userSpace);
        };
        Pattern pattern(nullptr, {cairo_});
        if (gradient.radial) {
            double cx = length(gradient.cx, userSpace ? w / 2 : 0.5, w), cy = length(gradient.cy, userSpace ? h / 2 : 0.5, h);
            double r = length(gradient.r, userSpace ? diagonal / 2 : 0.5, diagonal);
            if (!(r > 0)) return false;
            double fx = length(gradient.fx, cx, w), fy = length(gradient.fy, cy, h);
            pattern.reset(cairo_->pattern_create_radial(fx, fy, 0, cx, cy, r));
        } else {
            pattern.reset(cairo_->pattern_create_linear(length(gradient.x1, 0, w), length(gradient.y1, 0, h),
                                                      length(gradient.x2, userSpace ? w : 1, w), length(gradient.y2, 0, h)));
        }
        for (const auto& stop : gradient.stops)
            cairo_->pattern_add_color_stop_rgba(pattern.get(), stop.offset, stop.rgb[0], stop.rgb[1], stop.rgb[2], stop.alpha);
        constexpr cairo_extend_t kExtends[3] = {CAIRO_EXTEND_PAD, CAIRO_EXTEND_REFLECT, CAIRO_EXTEND_REPEAT};
        cairo_->pattern_set_extend(pattern.get(), kExtends[gradient.spread]);
        // Gradient space to page space: the gradient's own transform, then the bounding box
        // (unless in user space).
        doc::Matrix toPage = gradient.transform;
        if (!userSpace) toPage = toPage.then(doc::Matrix{x1 - x0, 0, 0, y1 - y0, x0, y0});
        try {
            setMatrix(pattern.get(), toPage);
        } catch (const std::invalid_argument&) {
            return false;
        }
        cairo_->set_source(cr_, pattern.get());
        settings_.solid = false;
        return true;
    }

    // A pattern: one tile drawn into a recording surface (vector, so that it stays sharp at
    // any resolution and in PDF), repeated from the tile's origin through the pattern's transform.
    bool setPattern(const doc::Pattern& tile) {
        double x0, y0, x1, y1;
        cairo_->path_extents(cr_, &x0, &y0, &x1, &y1);
        double bw = x1 - x0, bh = y1 - y0;
        if (!tile.userSpace && (bw <= 0 || bh <= 0)) return false;
        double w = document_.width(), h = height_;
        auto place = [&](const doc::ServerLength& value, double origin, double size, double reference) {
            double v = resolve(value, 0, reference, tile.userSpace);
            return tile.userSpace ? v : origin + v * size;
        };
        auto extent = [&](const doc::ServerLength& value, double size, double reference) {
            double v = resolve(value, 0, reference, tile.userSpace);
            return tile.userSpace ? v : v * size;
        };
        double tx = place(tile.x, x0, bw, w), ty = place(tile.y, y0, bh, h);
        double tw = extent(tile.width, bw, w), th = extent(tile.height, bh, h);
        if (!(tw > 0 && th > 0) || !std::isfinite(tw * th)) return false;
        // Content units to the tile's own space, whose origin is the tile's corner.
        doc::Matrix content;
        if (tile.viewBox) {
            const auto& box = *tile.viewBox;
            if (!(box[2] > 0 && box[3] > 0)) return false;
            double scale = std::min(tw / box[2], th / box[3]);  // xMidYMid meet
            content = {scale, 0, 0, scale, (tw - box[2] * scale) / 2 - box[0] * scale, (th - box[3] * scale) / 2 - box[1] * scale};
        } else {
            if (tile.contentBoundingBox) content = {bw, 0, 0, bh, x0, y0};
            content = content.then(doc::Matrix{1, 0, 0, 1, -tx, -ty});
        }
        cairo_rectangle_t extents{0, 0, tw, th};
        Surface surface(cairo_->recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents), {cairo_});
        check(*cairo_, cairo_->surface_status(surface.get()), "cannot draw a pattern");
        {
            Context cr(cairo_->create(surface.get()), {cairo_});
            cairo_matrix_t matrix;
            cairo_->matrix_init(&matrix, content.a, content.b, content.c, content.d, content.tx, content.ty);
            cairo_->set_matrix(cr.get(), &matrix);
            for (const auto& shape : tile.shapes) drawTileShape(cr.get(), shape);
            check(*cairo_, cairo_->status(cr.get()), "cannot draw a pattern");
        }
        Pattern pattern(cairo_->pattern_create_for_surface(surface.get()), {cairo_});
        cairo_->pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
        try {
            setMatrix(pattern.get(), doc::Matrix{1, 0, 0, 1, tx, ty}.then(tile.transform));
        } catch (const std::invalid_argument&) {
            return false;
        }
        cairo_->set_source(cr_, pattern.get());
        settings_.solid = false;
        return true;
    }

    // A shape of a pattern's tile, with solid paint (a server inside a tile shows its fallback).
    void drawTileShape(cairo_t* cr, const doc::PatternShape& shape) {
        for (const auto& subpath : shape.subpaths)
            walkOutline(
                subpath.segments, subpath.closed, [&](const doc::Point& p) { cairo_->move_to(cr, p.x, p.y); },
                [&](const doc::Segment& from, const doc::Segment& to) {
                    cairo_->curve_to(cr, from.out.x, from.out.y, to.in.x, to.in.y, to.anchor.x, to.anchor.y);
                },
                [&] { cairo_->close_path(cr); });
        const auto& style = shape.style;
        double alpha = std::clamp(static_cast<double>(shape.opacity), 0.0, 1.0);
        auto source = [&](const doc::Colour& colour) {
            Rgb rgb = displayRgb(colour, document_);
            cairo_->set_source_rgba(cr, rgb[0], rgb[1], rgb[2], alpha);
        };
        if (style.fillPaint && style.fill.kind != doc::kNone) {
            source(style.fill);
            cairo_->set_fill_rule(cr, style.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_->fill_preserve(cr);
        }
        if (style.strokePaint && style.stroke.kind != doc::kNone && style.strokeWidth > 0) {
            source(style.stroke);
            cairo_->set_line_width(cr, style.strokeWidth);
            cairo_->set_line_cap(cr, kCaps[std::clamp(style.lineCap, 0, 2)]);
            cairo_->set_line_join(cr, kJoins[std::clamp(style.lineJoin, 0, 2)]);
            cairo_->set_miter_limit(cr, std::max(1.0f, style.miterLimit));
            cairo_->stroke_preserve(cr);
        }
        cairo_->new_path(cr);
    }

    // Curves are drawn as lines at most this far (in pixels, or points for PDF) from the true
    // curve: cairo's default, for fills and strokes alike (our own lines straddle the curve, so
    // a curved fill keeps its area).
    static constexpr double kTolerance = 0.1;

    void setTolerance(double tolerance) {
        if (settings_.tolerance != tolerance) cairo_->set_tolerance(cr_, settings_.tolerance = tolerance);
    }

    void paint(const doc::PathStyle& style, const std::optional<doc::Dash>& dash) {
        bool fill = style.fillPaint && style.fill.kind != doc::kNone;
        bool stroke = style.strokePaint && style.stroke.kind != doc::kNone && style.strokeWidth > 0;
        needCairo();
        // Settings are made only when they change; the last paint consumes the path.
        if (fill && setColour(style.fill)) {
            setTolerance(kTolerance);
            if (settings_.evenOdd != style.evenOdd) {
                cairo_->set_fill_rule(cr_, style.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
                settings_.evenOdd = style.evenOdd;
            }
            toCairo();
            if (stroke) cairo_->fill_preserve(cr_);
            else cairo_->fill(cr_);
        }
        if (stroke && setColour(style.stroke)) {
            setTolerance(kTolerance);
            Settings& now = settings_;
            if (now.width != style.strokeWidth) cairo_->set_line_width(cr_, now.width = style.strokeWidth);
            int cap = std::clamp(style.lineCap, 0, 2), join = std::clamp(style.lineJoin, 0, 2);
            if (now.cap != cap) cairo_->set_line_cap(cr_, kCaps[now.cap = cap]);
            if (now.join != join) cairo_->set_line_join(cr_, kJoins[now.join = join]);
            float miter = std::max(1.0f, style.miterLimit);
            if (now.miter != miter) cairo_->set_miter_limit(cr_, now.miter = miter);
            if (dash || now.dashed) {
                std::vector<double> lengths;
                if (dash) lengths.assign(dash->lengths.begin(), dash->lengths.end());
                cairo_->set_dash(cr_, lengths.data(), static_cast<int>(lengths.size()), dash ? dash->offset : 0);
                now.dashed = dash.has_value();
            }
            toCairo();
            cairo_->stroke(cr_);
        }
        cairo_->new_path(cr_);
    }

    // Our own drawing and cairo's take turns on the band's pixels: each sees what the other drew.
    void toCairo() {
        if (ownDrawn_) cairo_->surface_mark_dirty(band_.get()), ownDrawn_ = false;
        cairoDrawn_ = true;
    }

    void toOwn() {
        if (cairoDrawn_) cairo_->surface_flush(band_.get()), cairoDrawn_ = false;
        ownDrawn_ = true;
    }

    bool solid(const doc::Colour& colour) const { return drawnServer(colour) == nullptr; }

    // The paths' outline in the band's pixels, curves within `tolerance`.
    template <class Segments>
    void addOutline(raster::Outline& outline, const Segments& segments, bool closed, double tolerance) const {
        const double left = visible_->x0, top = visible_->y0;
        auto at = [&](const doc::Point& p) { return raster::Point{p.x * scale_ - left, (height_ - p.y) * scale_ - top}; };
        walkOutline(
            segments, closed, [&](const doc::Point& p) { outline.moveTo(at(p)); },
            [&](const doc::Segment& from, const doc::Segment& to) {
                if (from.out == from.anchor && to.in == to.anchor) outline.lineTo(at(to.anchor));
                else outline.curveTo(at(from.out), at(to.in), at(to.anchor), tolerance);
            },
            [&] { outline.close(); });
    }

    // Solid fill and stroke of `art`'s paths with `style`, outside any group, drawn into the
    // band by our own rasterizer: the same picture as cairo's up to antialiasing, in a fraction
    // of its time. The object's opacity becomes the colour's alpha, which is the same only
    // when a single paint shows (a stroke over its fill would show the fill through it).
    // False when cairo must draw it.
    template <typename EachPath>
    bool drawOwn(const Art& art, const doc::PathStyle& style, const std::optional<doc::Dash>& dash, EachPath eachPath) {
        if (!canvas_.data || !saved_.empty() || art.blendMode != 0) return false;
        bool fill = style.fillPaint && style.fill.kind != doc::kNone;
        bool stroke = style.strokePaint && style.stroke.kind != doc::kNone && style.strokeWidth > 0;
        if ((fill && !solid(style.fill)) || (stroke && !solid(style.stroke)) || (fill && stroke && art.opacity < 1)) return false;
        toOwn();
        double alpha = std::clamp(static_cast<double>(art.opacity), 0.0, 1.0);
        auto colour = [&](const doc::Colour& paint) {
            Rgb rgb = displayRgb(paint, document_);
            return raster::Colour{rgb[0], rgb[1], rgb[2], alpha};
        };
        if (fill) {
            path_.clear();
            eachPath([&](const auto& segments, bool closed) { addOutline(path_, segments, closed, kTolerance); });
            rasterizer_.fill(path_, style.evenOdd, colour(style.fill), canvas_);
        }
        if (stroke) {
            if (!fill) {  // else the fill's outline serves
                path_.clear();
                eachPath([&](const auto& segments, bool closed) { addOutline(path_, segments, closed, kTolerance); });
            }
            raster::StrokeStyle pen;
            pen.width = style.strokeWidth * scale_;
            pen.cap = static_cast<raster::Cap>(std::clamp(style.lineCap, 0, 2));
            pen.join = static_cast<raster::Join>(std::clamp(style.lineJoin, 0, 2));
            pen.miterLimit = std::max(1.0f, style.miterLimit);
            pen.tolerance = kTolerance;
            outline_.clear();
            if (dash) {
                dashes_.assign(dash->lengths.begin(), dash->lengths.end());
                for (double& length : dashes_) length *= scale_;
                dashed_.clear();
                raster::dashOutline(path_, dashes_, dash->offset * scale_, dashed_);
                stroker_.stroke(dashed_, pen, outline_);
            } else {
                stroker_.stroke(path_, pen, outline_);
            }
            rasterizer_.fill(outline_, false, colour(style.stroke), canvas_);
        }
        return true;
    }

    void drawShown(const Art& art) {
        auto paths = document_.shownPaths(art.id);
        PixelBox box;
        if (visible_) {
            for (const auto& shown : paths)
                if (!shown.art->guide) addToBox(box, shown.segments, shown.art->style);
            if (culled(box)) return;
        }
        bool grouped = beginGroup(art, box);
        for (const auto& shown : paths) {
            if (shown.art->guide) continue;
            addPath(shown.segments, shown.closed);
            paint(shown.art->style, shown.art->extras().dash);
        }
        if (grouped) endGroup(art);
    }

    void draw(const Art& art) {
        if (art.opacity <= 0 || art.hidden) return;
        switch (art.kind) {
            case ArtKind::path: {
                if (art.guide) return;
                PixelBox box;
                if (visible_) {
                    addToBox(box, art.segments, art.style);
                    if (culled(box)) return;
                }
                if (drawOwn(art, art.style, art.extras().dash, [&](auto add) { add(art.segments, art.closed); })) return;
                bool grouped = beginGroup(art, box);
                addPath(art.segments, art.closed);
                paint(art.style, art.extras().dash);
                if (grouped) endGroup(art);
                return;
            }
            case ArtKind::compound: {
                const Art* first = nullptr;
                for (doc::ArtId childId : art.children) {
                    const Art* child = document_.find(childId);
                    if (!child || child->guide) continue;
                    if (!first) first = child;
                }
                if (!first) return;
                PixelBox box;
                if (visible_ && culled(box = boxOf(art))) return;
                auto eachChild = [&](auto add) {
                    for (doc::ArtId childId : art.children)
                        if (const Art* child = document_.find(childId); child && !child->guide) add(child->segments, child->closed);
                };
                if (drawOwn(art, first->style, first->extras().dash, eachChild)) return;
                bool grouped = beginGroup(art, box);
                eachChild([&](const auto& segments, bool closed) { addPath(segments, closed); });
                paint(first->style, first->extras().dash);
                if (grouped) endGroup(art);
                return;
            }
            case ArtKind::group:
            case ArtKind::layer: {
                // Children are culled one by one; the box is needed only to bound a group.
                PixelBox box;
                if (visible_ && needsGroup(art) && culled(box = boxOf(art))) return;
                bool grouped = beginGroup(art, box);
                for (doc::ArtId childId : art.children)
                    if (const Art* child = document_.find(childId)) draw(*child);
                if (grouped) endGroup(art);
                return;
            }
            case ArtKind::symbolInstance:
            case ArtKind::envelope:
                drawShown(art);
                return;
            case ArtKind::opaque:
                drawKept(art);
                return;
        }
    }

    // ---- Kept elements: librsvg draws each from the document keptDrawingSvg makes, read once
    // when the first is drawn, in its place in the stacking order; its opacity and blending
    // mode are composited here like a path's. Without librsvg they are not drawn (undrawnWarning
    // says so).

    struct HandleUnref {
        const Rsvg* rsvg;
        void operator()(RsvgHandle* handle) const { rsvg->object_unref(handle); }
    };

    [[noreturn]] void keptFailure(GError* error) {
        std::string message = error && error->message ? error->message : "unknown error";
        if (error) rsvg_->error_free(error);
        std::replace(message.begin(), message.end(), '\n', ' ');
        throw Error("cannot draw the kept elements: " + message);
    }

    RsvgHandle* keptHandle() {
        if (keptRead_) return kept_.get();
        keptRead_ = true;
        rsvg_ = loadRsvg();
        if (!rsvg_) return nullptr;
        const std::string svg = keptDrawingSvg(document_);
        // The markup passed our own import's limits already; librsvg's would refuse a large
        // embedded image.
        kept_ = std::unique_ptr<RsvgHandle, HandleUnref>(rsvg_->new_with_flags(RSVG_HANDLE_FLAG_UNLIMITED), {rsvg_});
        if (!kept_) throw std::bad_alloc();
        GInputStream* stream = rsvg_->memory_stream(svg.data(), static_cast<gssize>(svg.size()), nullptr);
        GError* error = nullptr;
        const bool read = rsvg_->read_stream_sync(kept_.get(), stream, nullptr, &error);
        rsvg_->object_unref(stream);
        if (!read) keptFailure(error);
        rsvg_->set_dpi(kept_.get(), 96);  // CSS's: 1pt is 4/3 user units, as in a browser
        return kept_.get();
    }

    RsvgRectangle pageViewport() const { return {0, 0, document_.width(), height_}; }

    // What the kept element can touch in pixels of the image: librsvg's measure of its ink and
    // of its logical box and our own bounds, with a margin (librsvg measures images short, and
    // we text); the whole plane when a filter is involved (librsvg measures a filter's region
    // short) or nothing is known. Asked of librsvg once. Only asked for while culling.
    PixelBox keptInk(const Art& art) {
        auto found = inks_.find(art.id);
        if (found != inks_.end()) return found->second;
        PixelBox box;
        RsvgHandle* handle = keptHandle();
        if (handle && art.extras().opaque->markup.find("filter") == std::string::npos) {
            const std::string id = "#" + keptDrawingId(art.id);
            const RsvgRectangle viewport = pageViewport();
            RsvgRectangle ink{}, logical{};
            GError* error = nullptr;
            if (!rsvg_->geometry_for_layer(handle, id.c_str(), &viewport, &ink, &logical, &error)) keptFailure(error);
            for (const RsvgRectangle& r : {ink, logical})
                if (r.width > 0 && r.height > 0) {
                    box.add(r.x * scale_ - 1, r.y * scale_ - 1);
                    box.add((r.x + r.width) * scale_ + 1, (r.y + r.height) * scale_ + 1);
                }
            if (art.extras().opaque->hasBounds) {
                const doc::Rect bounds = document_.bounds(art.id);
                box.add(bounds.left * scale_ - 1, (height_ - bounds.top) * scale_ - 1);
                box.add(bounds.right * scale_ + 1, (height_ - bounds.bottom) * scale_ + 1);
            }
        }
        if (box.x0 <= box.x1) {
            // Neither measure is exact (librsvg's of images and text, ours of text): a margin of
            // a quarter of the box costs a few bands more at most.
            const double margin = std::max(box.x1 - box.x0, box.y1 - box.y0) / 4;
            box = PixelBox{box.x0 - margin, box.y0 - margin, box.x1 + margin, box.y1 + margin};
        } else {
            box = PixelBox{-INFINITY, -INFINITY, INFINITY, INFINITY};
        }
        inks_.emplace(art.id, box);
        return box;
    }

    void drawKept(const Art& art) {
        // Foreign objects, media and other files' images are not handed to librsvg at all (it
        // reads no file without a base address anyway); undrawnWarning names them.
        if (art.hidden || !keptDrawable(*art.extras().opaque)) return;
        RsvgHandle* handle = keptHandle();
        if (!handle) return;
        PixelBox box;
        if (visible_ && culled(box = keptInk(art))) return;
        needCairo();
        bool grouped = beginGroup(art, box);
        toCairo();
        if (cairo_surface_t* whole = visible_ ? keptPixels(art, box) : nullptr) {
            // Its pixels, drawn once for every band they cross.
            cairo_->save(cr_);
            cairo_->identity_matrix(cr_);
            const KeptPixels& pixels = keptPixels_.at(art.id);
            cairo_->set_source_surface(cr_, whole, pixels.x - visible_->x0, pixels.y - visible_->y0);
            cairo_->paint_with_alpha(cr_, 1);
            cairo_->restore(cr_);
            if (pixels.y + pixels.height <= visible_->y1) {  // its last band
                keptPixelCount_ -= pixels.count;
                keptPixels_.erase(art.id);
            }
        } else {
            cairo_->save(cr_);
            renderKept(handle, art, cr_);
            cairo_->restore(cr_);
        }
        if (grouped) endGroup(art);
    }

    void renderKept(RsvgHandle* handle, const Art& art, cairo_t* cr) {
        const std::string id = "#" + keptDrawingId(art.id);
        const RsvgRectangle viewport = pageViewport();
        GError* error = nullptr;
        if (!rsvg_->render_layer(handle, cr, id.c_str(), &viewport, &error)) keptFailure(error);
    }

    // A kept element that reaches past the band is drawn once, whole, into pixels of its own
    // (within the image) and composited into each band it crosses: drawn into every band, a
    // filter (a blur, turbulence) would be computed again for each. The pixels are kept until
    // its last band, at most as many at a time as the image has; past that (and for what fits
    // in the band) it is drawn into the band directly. Null then.
    cairo_surface_t* keptPixels(const Art& art, const PixelBox& box) {
        if (auto found = keptPixels_.find(art.id); found != keptPixels_.end()) return found->second.surface.get();
        // Whole pixels of the image, in the plane's pixels.
        const double x0 = originX_ + std::max(0.0, std::floor(box.x0 - originX_));
        const double y0 = originY_ + std::max(0.0, std::floor(box.y0 - originY_));
        const double x1 = originX_ + std::min(static_cast<double>(canvas_.width), std::ceil(box.x1 - originX_));
        const double y1 = originY_ + std::min(static_cast<double>(imageHeight_), std::ceil(box.y1 - originY_));
        if (!(x1 > x0 && y1 > y0) || (y0 >= visible_->y0 && y1 <= visible_->y1)) return nullptr;
        const double pixels = (x1 - x0) * (y1 - y0);
        if (keptPixelCount_ + pixels > static_cast<double>(canvas_.width) * imageHeight_) return nullptr;
        KeptPixels kept{Surface(cairo_->image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::lround(x1 - x0)),
                                                             static_cast<int>(std::lround(y1 - y0))),
                                {cairo_}),
                        x0, y0, y1 - y0, pixels};
        check(*cairo_, cairo_->surface_status(kept.surface.get()), "cannot draw a kept element");
        {
            Context cr(cairo_->create(kept.surface.get()), {cairo_});
            cairo_->translate(cr.get(), -x0, -y0);
            cairo_->scale(cr.get(), scale_, scale_);
            renderKept(kept_.get(), art, cr.get());
            check(*cairo_, cairo_->status(cr.get()), "cannot draw a kept element");
        }
        cairo_->surface_flush(kept.surface.get());
        keptPixelCount_ += pixels;
        return keptPixels_.emplace(art.id, std::move(kept)).first->second.surface.get();
    }

    const Cairo* cairo_;
    const doc::Document& document_;
    double height_;
    double scale_;
    cairo_t* cr_ = nullptr;
    std::optional<PixelBox> visible_;  // the band's pixels in the plane's, when drawing pixels
    double originX_ = 0, originY_ = 0;
    // What cairo is set to (its defaults at first).
    struct Settings {
        Rgb source{};
        bool solid = false, evenOdd = false;
        float width = 2, miter = 10;
        double tolerance = kTolerance;
        int cap = 0, join = 0;
        bool dashed = false;
    } settings_;
    std::vector<Settings> saved_;
    // The band's pixels, cairo's surface and context over them once made, and whether the
    // pixels changed since the other drew.
    raster::Canvas canvas_;
    Surface band_{nullptr, {nullptr}};
    Context context_{nullptr, {nullptr}};
    bool ownDrawn_ = false, cairoDrawn_ = false;
    raster::Rasterizer rasterizer_;
    raster::Stroker stroker_;
    raster::Outline path_, outline_, dashed_;
    std::vector<double> dashes_;
    // Kept elements: librsvg, their document once read, and their ink in pixels by object.
    const Rsvg* rsvg_ = nullptr;
    std::unique_ptr<RsvgHandle, HandleUnref> kept_{nullptr, {nullptr}};
    bool keptRead_ = false;
    std::map<doc::ArtId, PixelBox> inks_;
    struct KeptPixels {
        Surface surface;
        double x, y, height;  // where it lies in the plane's pixels
        double count;
    };
    std::map<doc::ArtId, KeptPixels> keptPixels_;
    double keptPixelCount_ = 0;
    int imageHeight_ = 0;
};

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    try {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
    } catch (const std::bad_alloc&) {
        return CAIRO_STATUS_NO_MEMORY;
    }
}

// The page's pixels: premultiplied ARGB32 in native-endian words (cairo's layout), rows
// `width` words apart, zero (transparent) where nothing was drawn.
struct Pixels {
    std::unique_ptr<std::uint32_t, decltype(&std::free)> data{nullptr, &std::free};
    int width = 0, height = 0;
};

// `width` × `height` pixels of the plane at `scale` pixels a point, from the pixel (x, y) of
// the plane on (the page's top left corner is 0, 0).
Pixels renderPixels(const doc::Document& document, double scale, double x, double y, long long width, long long height) {
    if (width > 32767 || height > 32767 || width * height > 200'000'000LL)
        throw Error("image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is too large");
    Pixels image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    // calloc: the pages of rows nothing is drawn on are never touched.
    image.data.reset(static_cast<std::uint32_t*>(std::calloc(static_cast<std::size_t>(width * height), sizeof(std::uint32_t))));
    if (!image.data) throw std::bad_alloc();
    // Drawn in bands of rows: a band of about a megabyte stays in the cache while all the paths
    // that cross it are drawn.
    Renderer renderer(nullptr, document, scale);
    renderer.setImageHeight(image.height);
    renderer.setOrigin(x, y);
    int stride = image.width * 4;
    int bandRows = std::max(16, (1 << 20) / stride);
    for (int top = 0; top < image.height; top += bandRows) {
        int rows = std::min(bandRows, image.height - top);
        auto* band = reinterpret_cast<std::uint8_t*>(image.data.get() + static_cast<std::size_t>(top) * image.width);
        renderer.drawBand(raster::Canvas{band, image.width, rows, stride}, top);
    }
    return image;
}

Pixels renderPixels(const doc::Document& document, double dpi) {
    if (!std::isfinite(dpi) || dpi <= 0 || dpi > 2400) throw Error("resolution must be between 0 and 2400 dpi");
    double scale = dpi / 72.0;
    auto pixels = [&](double points) {
        double size = points * scale;
        double rounded = std::round(size);
        return static_cast<long long>(std::abs(size - rounded) < 1e-6 ? rounded : std::ceil(size));
    };
    return renderPixels(document, scale, 0, 0, std::max(1LL, pixels(document.width())), std::max(1LL, pixels(document.height())));
}

Pixels renderPixels(const doc::Document& document, const Region& region) {
    if (region.width < 1 || region.height < 1)
        throw Error("a region of " + std::to_string(region.width) + " x " + std::to_string(region.height) + " pixels is empty");
    if (!std::isfinite(region.scale) || region.scale <= 0 || region.scale > 2400 / 72.0)
        throw Error("the scale must be above 0 and at most 2400 / 72 pixels a point");
    // Far past any page (a page is at most a few thousand points), where doubles lose the pixel.
    constexpr double kFar = 1e9;
    const double x = region.left * region.scale, y = region.top * region.scale;
    if (!std::isfinite(region.left) || !std::isfinite(region.top) || std::abs(x) > kFar || std::abs(y) > kFar)
        throw Error("the region's corner lies too far from the page");
    return renderPixels(document, region.scale, x, y, region.width, region.height);
}

// Whether librsvg draws a kept element: not foreign objects or media, nor images or <use> of
// other files (the drawing is handed over without a folder to find them in).
bool keptDrawable(const doc::Opaque& kept) {
    const std::string_view element = kept.element;
    const std::string_view local = element.substr(element.find(':') + 1);
    static const std::set<std::string_view> kUndrawn = {"foreignObject", "video", "audio", "iframe", "canvas"};
    if (kUndrawn.count(local)) return false;
    if (local != "image" && local != "use") return true;
    // The href of the start tag (as our import writes it back: quoted with ", '>' escaped).
    const std::string_view markup = std::string_view(kept.markup).substr(0, kept.markup.find('>'));
    for (std::size_t at = markup.find("href=\""); at != std::string_view::npos; at = markup.find("href=\"", at + 1)) {
        const char before = at ? markup[at - 1] : ' ';
        if (before != ' ' && before != ':') continue;
        const std::string_view value = markup.substr(at + 6);
        return value.starts_with("data:") || value.starts_with("#");
    }
    return true;
}

// Each shown opaque object that draws something anywhere (not hidden, in a shown layer; not
// title, desc, metadata or script), in stacking order.
template <typename Visit>
void forEachShownKept(const doc::Document& document, Visit visit) {
    static const std::set<std::string_view> kDescribing = {"title", "desc", "metadata", "script"};
    std::function<void(const Art&)> walk = [&](const Art& art) {
        if (art.hidden) return;
        if (art.kind == ArtKind::opaque) {
            const std::string& element = art.extras().opaque->element;
            if (!kDescribing.count(std::string_view(element).substr(element.find(':') + 1))) visit(*art.extras().opaque);
        }
        for (doc::ArtId child : art.children)
            if (const Art* found = document.find(child)) walk(*found);
    };
    for (doc::LayerId layer : document.layers())
        if (const Art* found = document.find(layer)) walk(*found);
}

Image imageOf(const Pixels& pixels) {
    Image image;
    image.width = pixels.width;
    image.height = pixels.height;
    image.pixels.assign(pixels.data.get(), pixels.data.get() + static_cast<std::size_t>(pixels.width) * pixels.height);
    return image;
}

std::string pngOf(const Pixels& pixels) {
    return encodePng(reinterpret_cast<const std::uint8_t*>(pixels.data.get()), pixels.width, pixels.height, pixels.width * 4);
}

}  // namespace

Image renderImage(const doc::Document& document, double dpi) { return imageOf(renderPixels(document, dpi)); }
std::string exportPng(const doc::Document& document, double dpi) { return pngOf(renderPixels(document, dpi)); }
Image renderRegion(const doc::Document& document, const Region& region) { return imageOf(renderPixels(document, region)); }
std::string exportPngRegion(const doc::Document& document, const Region& region) { return pngOf(renderPixels(document, region)); }

bool drawsKeptElements(const doc::Document& document) {
    bool kept = false;
    forEachShownKept(document, [&](const doc::Opaque& opaque) { kept = kept || keptDrawable(opaque); });
    return kept && loadRsvg() != nullptr;
}

std::string exportPdf(const doc::Document& document) {
    if (pdfWriterCanDraw(document)) return writePdf(document);
    const Cairo& cairo = loadCairo(drawsKeptElements(document) ? "PDF output of kept elements" : "PDF output of gradient paint");
    std::string bytes;
    {
        Surface surface(cairo.pdf_surface_create_for_stream(appendToString, &bytes, document.width(), document.height()), {&cairo});
        check(cairo, cairo.surface_status(surface.get()), "cannot create the PDF");
        Context cr(cairo.create(surface.get()), {&cairo});
        Renderer(&cairo, document).drawPage(cr.get());
        check(cairo, cairo.status(cr.get()), "drawing failed");
        cairo.show_page(cr.get());
        cr.reset();
        cairo.surface_finish(surface.get());
        check(cairo, cairo.surface_status(surface.get()), "cannot write the PDF");
    }
    return bytes;
}

std::string undrawnWarning(const doc::Document& document) {
    std::vector<const doc::Opaque*> shown;
    forEachShownKept(document, [&](const doc::Opaque& opaque) { shown.push_back(&opaque); });
    if (shown.empty()) return {};
    std::string cause;
    const bool drawing = loadRsvg(&cause) != nullptr;
    std::vector<std::pair<std::string, std::size_t>> names;  // in the order first met
    std::size_t count = 0;
    for (const doc::Opaque* opaque : shown) {
        if (drawing && keptDrawable(*opaque)) continue;
        ++count;
        auto found = std::find_if(names.begin(), names.end(), [&](const auto& entry) { return entry.first == opaque->element; });
        if (found == names.end()) names.emplace_back(opaque->element, 1);
        else ++found->second;
    }
    if (count == 0) return {};
    std::string text = std::to_string(count) + (count == 1 ? " kept element is" : " kept elements are") + " not drawn: ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) text += ", ";
        text += names[i].first;
        if (names[i].second > 1) text += " (" + std::to_string(names[i].second) + ")";
    }
    if (!drawing) return text + " (" + cause + " cannot be loaded; only SVG output keeps them)";
    return text + " (only SVG output keeps them: foreign objects and media, images and <use> of other files)";
}

}  // namespace kelvo::io
