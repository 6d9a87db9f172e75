#include "io/svg_walk.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "io/svg_kept.h"

namespace kelvo::io::svg {

namespace {

// The namespace the nearest declaration of `attribute` (xmlns or xmlns:prefix) from `node` up
// gives; empty when none does.
std::string_view declaredNamespace(pugi::xml_node node, const char* attribute) {
    for (pugi::xml_node at = node; at && at.type() == pugi::node_element; at = at.parent())
        if (pugi::xml_attribute declaration = at.attribute(attribute)) return declaration.value();
    return {};
}

constexpr std::string_view kSvgNamespace = "http://www.w3.org/2000/svg";

bool isLayerGroup(const pugi::xml_node& node) {
    return localName(node) == "g" && std::string_view(node.attribute("inkscape:groupmode").value()) == "layer";
}

}  // namespace

// Whether the element's prefix (or the default namespace) names SVG; without a declaration,
// unprefixed and "svg:" elements count as SVG. The default namespace of the last parent is
// kept, since siblings share it.
bool Walker::inSvgNamespace(const pugi::xml_node& node) {
    std::string_view name = node.name();
    auto colon = name.find(':');
    if (colon != std::string_view::npos) {
        std::string_view space = declaredNamespace(node, ("xmlns:" + std::string(name.substr(0, colon))).c_str());
        return space.data() == nullptr ? name.substr(0, colon) == "svg" : space == kSvgNamespace;
    }
    if (source_.namespacesBelowRoot() || node.parent().type() == pugi::node_document)
        if (pugi::xml_attribute declaration = node.attribute("xmlns")) return declaration.value() == kSvgNamespace;
    if (pugi::xml_node parent = node.parent(); parent != namespaceParent_) {
        namespaceParent_ = parent;
        std::string_view space = declaredNamespace(parent, "xmlns");
        parentDefaultIsSvg_ = space.data() == nullptr || space == kSvgNamespace;
    }
    return parentDefaultIsSvg_;
}

void Walker::element(const pugi::xml_node& node, const Context& parent, std::vector<Item>& out) {
    if (node.type() != pugi::node_element) return;
    source_.countElement(node, parent.depth);
    if (!inSvgNamespace(node)) {  // another vocabulary
        keep(node, parent, false, out);
        return;
    }
    std::string_view kind = localName(node);
    bool isContainer = kind == "g" || kind == "a" || kind == "svg" || kind == "use";
    if (!isContainer && !Shapes::isShape(kind)) {
        if (kind == "defs") {
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
                if (child.type() == pugi::node_element) define(child);
        } else if (isDefinition(kind)) {
            define(node);
        } else {
            keep(node, parent, false, out);  // text, images, foreign objects, metadata, …
        }
        return;
    }
    Own own;
    Context context = parent;
    context.depth = parent.depth + 1;
    context.style = cascade_.computeStyle(node, parent.style, basis(parent, parent.style), own);
    // What shows a clipping path, mask, filter or markers, what is not displayed, and links
    // (which the document does not model: a group would lose the address) are kept whole
    // (walked again inside keep() for its bounds only). Art of the drawing that is not
    // displayed is read as a hidden object instead where it can be (see readsHidden).
    const bool hidden = !own.display && keeping_ == 0 && readsHidden(node, kind, own);
    if (keeping_ == 0 && (own.keepWhole || (!own.display && !hidden) || kind == "a" || (kind == "use" && usesKept(node)))) {
        keep(node, parent, own.display, out);
        return;
    }
    if (own.display) {
        art(node, kind, own, parent, context, out);
    } else if (hidden) {
        const std::size_t before = out.size();
        art(node, kind, own, parent, context, out);
        if (out.size() > before) out.back().hidden = true;
        else if (kind != "g") keep(node, parent, false, out);  // draws nothing even when shown: kept as it came
    }
}

bool Walker::readsHidden(const pugi::xml_node& node, std::string_view kind, const Own& own) {
    if (own.keepWhole) return false;
    if (kind == "g") {
        // A group of definitions alone would leave nothing to be hidden: kept whole.
        bool holdsArt = false;
        for (pugi::xml_node child = node.first_child(); child && !holdsArt; child = child.next_sibling())
            holdsArt = child.type() == pugi::node_element && localName(child) != "defs" && !isDefinition(localName(child));
        if (!holdsArt) return false;
    } else if (kind != "use" && !Shapes::isShape(kind)) {
        return false;  // a nested <svg>, a link
    }
    // A copy drawn by a <use> (which shows nothing of it) is a hidden copy, as a shown one is a
    // copy; it has no id for anything to refer to.
    if (!activeUses_.empty()) return true;
    // What the written file still refers to by address (a text path, a <use> kept whole or among
    // definitions) must come back as read, in its own user units; modeled art is written in the
    // page's. A <use> drawn as art and a link keep no such reference.
    if (!targetsGathered_) {
        // Each such target and its ancestors, marked once: linear in the file.
        targetsGathered_ = true;
        for (pugi::xml_node at = root_; at; at = nextInTree(at, root_)) {
            if (at.type() != pugi::node_element) continue;
            std::string_view reference = trim(href(at));
            if (reference.size() < 2 || reference.front() != '#') continue;
            std::string_view referring = localName(at);
            if (referring == "a" || (referring == "use" && !writtenAsRead(at))) continue;
            for (pugi::xml_node up = source_.find(reference); up && holdingTargets_.insert(up.internal_object()).second;
                 up = up.parent()) {
            }
        }
    }
    return !holdingTargets_.count(node.internal_object());
}

void Walker::art(const pugi::xml_node& node, std::string_view kind, const Own& own, const Context& parent,
                 Context& context, std::vector<Item>& out) {
    if (keeping_ == 0 && (kind == "svg" || kind == "use"))
        if (std::optional<Box> clip = clippingViewport(node, parent)) {
            keep(node, parent, true, out, &*clip);
            return;
        }

    LengthBasis lengths = basis(parent, context.style);
    Transform local;
    if (kind == "use") {
        double x = lengthAttribute(source_, node, "x", Axis::x, lengths, 0);
        double y = lengthAttribute(source_, node, "y", Axis::y, lengths, 0);
        if (auto transform = cascade_.elementTransform(node, own, lengths)) local = *transform;
        local = local * Transform::translate(x, y);
    } else if (auto transform = cascade_.elementTransform(node, own, lengths)) {
        local = *transform;
    }
    context.ctm = parent.ctm * local;
    if (context.ctm.determinant() == 0) return;

    if (Shapes::isShape(kind)) {
        const std::size_t before = out.size();
        shapes_.shape(kind, node, context.ctm, basis(context, context.style), context.style, own, !activeUses_.empty(), out);
        if (out.size() > before && !activeUses_.empty()) out.back().id.clear();  // a copy does not repeat the id
        if (out.size() > before && keeping_ == 0)
            if (std::vector<doc::KeptAttribute> attributes = keptAttributes(node); !attributes.empty()) out.back().attributes = std::move(attributes);
        return;
    }
    if (kind == "svg" && !viewport(node, node, context, parent)) return;
    if (kind == "use") {
        std::vector<Item> drawn;
        use(node, context, drawn);
        if (drawn.empty()) return;
        Item group;
        group.kind = Item::group;
        group.id = node.attribute("id").value();
        group.opacity = static_cast<float>(own.opacity);
        group.blend = own.blend;
        group.offset = source_.offsetOf(node);
        group.children = std::move(drawn);
        out.push_back(finishGroup(std::move(group)));
        return;
    }
    container(node, context, own, activeUses_.empty() ? node.attribute("id").value() : "", out);
}

void Walker::define(const pugi::xml_node& node) {
    // Inside an element kept whole, its markup holds the definition already.
    if (keeping_ > 0 || !activeUses_.empty()) return;
    builder_.keep({node.attribute("id").value(), keptMarkup(node), true});
}

bool Walker::writtenAsRead(const pugi::xml_node& target) {
    static const char* const kKeeping[] = {"clip-path", "mask", "filter", "marker", "marker-start", "marker-mid", "marker-end"};
    for (pugi::xml_node at = target; at && at.parent() && at.parent().type() == pugi::node_element; at = at.parent()) {
        std::string_view kind = localName(at);
        if (!inSvgNamespace(at) || kind == "defs" || kind == "a" || isDefinition(kind)) return true;
        if (!(kind == "g" || kind == "svg" || kind == "use" || Shapes::isShape(kind))) return true;  // text, images, …
        auto keeps = [](std::string_view value) { return !value.empty() && value != "none"; };
        for (const char* property : kKeeping)
            if (keeps(trim(at.attribute(property).value()))) return true;
        if (at.attribute("style"))
            for (const Declaration& declaration : parseDeclarations(at.attribute("style").value()))
                for (const char* property : kKeeping)
                    if (declaration.name == property && keeps(trim(declaration.value))) return true;
    }
    return false;
}

bool Walker::usesKept(const pugi::xml_node& node) {
    std::string_view reference = trim(href(node));
    if (!reference.empty() && reference.front() != '#') return true;  // another file's: kept as written
    pugi::xml_node target = source_.find(reference);
    if (target && showsItself(node, target)) return true;  // an error that draws nothing: kept as written
    // A target drawn as modeled art is written in other units: the <use> is expanded, and what
    // inside it is kept is kept as copies.
    if (!target || !writtenAsRead(target)) return false;
    // What a <use> shows of its target: the target and everything inside it but definitions.
    bool descend = true;
    for (pugi::xml_node at = target; at; at = nextInTree(at, target, descend)) {
        descend = true;
        if (at.type() != pugi::node_element) continue;
        std::string_view kind = localName(at);
        if (!inSvgNamespace(at)) return true;
        const bool modeled = kind == "g" || kind == "svg" || kind == "use" || kind == "symbol" ||
                             Shapes::isShape(kind);
        if (kind == "defs" || (at != target && isDefinition(kind))) descend = false;
        else if (!modeled) return true;
    }
    return false;
}

// Whether a <use> would show itself: its target, or what the <use> elements inside its target
// show in turn, is the <use> or contains it.
bool Walker::showsItself(const pugi::xml_node& node, const pugi::xml_node& target) {
    std::vector<pugi::xml_node> shown{target}, seen;
    while (!shown.empty()) {
        const pugi::xml_node next = shown.back();
        shown.pop_back();
        if (std::find(seen.begin(), seen.end(), next) != seen.end()) continue;
        seen.push_back(next);
        for (pugi::xml_node up = node; up; up = up.parent())
            if (up == next) return true;
        for (pugi::xml_node at = next; at; at = nextInTree(at, next))
            if (at.type() == pugi::node_element && localName(at) == "use")
                if (pugi::xml_node used = source_.find(trim(href(at)))) shown.push_back(used);
    }
    return false;
}

void Walker::keep(const pugi::xml_node& node, const Context& parent, bool walk, std::vector<Item>& out, const Box* clip) {
    auto kept = std::make_shared<doc::Opaque>();
    kept->element = node.name();
    // Its user space onto artwork coordinates: the parent's onto the page, then y flipped.
    const Transform& m = parent.ctm;
    kept->userSpace = {m.a, -m.b, m.c, -m.d, m.e, page_.height - m.f};
    for (double v : {m.a, m.b, m.c, m.d, m.e, page_.height - m.f})
        if (!std::isfinite(v)) {
            source_.warn("kept transform", node, "an element under transforms out of range cannot be kept; skipped");
            return;
        }
    if (keeping_ == 0) {  // before the walk below, which may take the children out of the tree
        kept->markup = keptMarkup(node, !activeUses_.empty());
        kept->context = inheritedContext(node);
    }
    std::optional<Box> box;
    if (walk) {
        // The art it would make, for its bounds; the paint servers it refers to stay in its markup.
        ++keeping_;
        cascade_.paints().setAdding(false);
        std::vector<Item> drawn;
        element(node, parent, drawn);
        if (--keeping_ == 0) cascade_.paints().setAdding(true);
        for (const Item& item : drawn) addBounds(item, box);
    } else {
        box = estimateBounds(node, parent);
    }
    if (box && clip) {
        box->x0 = std::max(box->x0, clip->x0), box->y0 = std::max(box->y0, clip->y0);
        box->x1 = std::min(box->x1, clip->x1), box->y1 = std::min(box->y1, clip->y1);
        if (box->x0 > box->x1 || box->y0 > box->y1) box.reset();
    }
    if (box) {
        kept->bounds = {box->x0, box->y1, box->x1, box->y0};
        kept->hasBounds = std::isfinite(box->x0) && std::isfinite(box->x1) && std::isfinite(box->y0) &&
                          std::isfinite(box->y1) && std::fabs(box->x0) <= kMaxCoordinate &&
                          std::fabs(box->x1) <= kMaxCoordinate && std::fabs(box->y0) <= kMaxCoordinate &&
                          std::fabs(box->y1) <= kMaxCoordinate;
        if (!kept->hasBounds) kept->bounds = {};
    }
    Item item;
    item.kind = Item::opaque;
    if (activeUses_.empty()) item.id = node.attribute("id").value();
    item.offset = source_.offsetOf(node);
    item.kept = std::move(kept);
    out.push_back(std::move(item));
}

namespace {
// Whether a viewport element clips what it shows: overflow (its style attribute, else its
// attribute) other than visible or auto; an <svg>'s and a <symbol>'s default is hidden.
bool clipsOverflow(const pugi::xml_node& node) {
    std::string overflow = node.attribute("overflow").value();
    for (const Declaration& declaration : parseDeclarations(node.attribute("style").value()))
        if (declaration.name == "overflow") overflow = declaration.value;
    const std::string_view value = trim(overflow);
    return value != "visible" && value != "auto";
}

// What the items paint, strokes included (a join or cap reaching √2 half widths out).
void paintedBox(const Item& item, double& x0, double& y0, double& x1, double& y1) {
    double reach = 0;
    if (item.style.strokePaint && item.style.stroke.kind != doc::kNone) reach = item.style.strokeWidth * std::sqrt(0.5);
    for (const Piece& piece : item.pieces)
        for (const doc::Segment& segment : piece.segments)
            for (const doc::Point& p : {segment.anchor, segment.in, segment.out}) {
                x0 = std::min(x0, p.x - reach), x1 = std::max(x1, p.x + reach);
                y0 = std::min(y0, p.y - reach), y1 = std::max(y1, p.y + reach);
            }
    if (item.kept && item.kept->hasBounds) {
        x0 = std::min(x0, item.kept->bounds.left), x1 = std::max(x1, item.kept->bounds.right);
        y0 = std::min(y0, item.kept->bounds.bottom), y1 = std::max(y1, item.kept->bounds.top);
    }
    for (const Item& child : item.children) paintedBox(child, x0, y0, x1, y1);
}
}  // namespace

std::optional<Walker::Box> Walker::clippingViewport(const pugi::xml_node& node, const Context& parent) {
    if (localName(node) == "use") {
        std::string_view reference = trim(href(node));
        if (reference.empty() || reference.front() != '#') return std::nullopt;
        pugi::xml_node target = source_.find(reference);
        if (!target || (localName(target) != "svg" && localName(target) != "symbol") || !clipsOverflow(target))
            return std::nullopt;
        if (!writtenAsRead(target)) {
            source_.warn("viewport clipping", node, "a <use> of a nested viewport that is drawn itself is drawn unclipped");
            return std::nullopt;
        }
    } else if (!clipsOverflow(node)) {
        return std::nullopt;
    }
    const Source::Counts counts = source_.counts();
    const pugi::xml_node outer = measured_;
    const std::optional<Box> outerClip = measuredClip_;
    measured_ = node;
    measuredClip_.reset();
    ++keeping_, ++measuring_;
    cascade_.paints().setAdding(false);
    std::vector<Item> drawn;
    element(node, parent, drawn);
    --measuring_;
    if (--keeping_ == 0) cascade_.paints().setAdding(true);
    source_.setCounts(counts);
    const std::optional<Box> clip = measuredClip_;
    measured_ = outer, measuredClip_ = outerClip;
    Box box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const Item& item : drawn) paintedBox(item, box.x0, box.y0, box.x1, box.y1);
    // Content inside the viewport (to rounding) shows the same clipped or not.
    constexpr double kSlack = 1e-6;
    if (!clip || !(box.x0 <= box.x1) ||
        (box.x0 >= clip->x0 - kSlack && box.x1 <= clip->x1 + kSlack && box.y0 >= clip->y0 - kSlack && box.y1 <= clip->y1 + kSlack))
        return std::nullopt;
    return clip;
}

void Walker::addBounds(const Item& item, std::optional<Box>& box) {
    auto add = [&](double x, double y) {
        if (!box) box = Box{x, y, x, y};
        box->x0 = std::min(box->x0, x), box->x1 = std::max(box->x1, x);
        box->y0 = std::min(box->y0, y), box->y1 = std::max(box->y1, y);
    };
    for (const Piece& piece : item.pieces)
        for (const doc::Segment& segment : piece.segments)
            for (const doc::Point& p : {segment.anchor, segment.in, segment.out}) add(p.x, p.y);
    if (item.kept && item.kept->hasBounds) {
        add(item.kept->bounds.left, item.kept->bounds.bottom);
        add(item.kept->bounds.right, item.kept->bounds.top);
    }
    for (const Item& child : item.children) addBounds(child, box);
}

// Rough bounds in artwork coordinates: a box given by x, y, width and height (images, foreign
// objects, video, canvas), or for text a box per run of characters at each position given.
std::optional<Walker::Box> Walker::estimateBounds(const pugi::xml_node& node, const Context& parent) {
    std::string_view kind = localName(node);
    std::optional<Box> box;
    auto add = [&](double x, double y) {
        const Vec page = parent.ctm.apply({x, y});
        const double ax = page.x, ay = page_.height - page.y;
        if (!box) box = Box{ax, ay, ax, ay};
        box->x0 = std::min(box->x0, ax), box->x1 = std::max(box->x1, ax);
        box->y0 = std::min(box->y0, ay), box->y1 = std::max(box->y1, ay);
    };
    const LengthBasis lengths = basis(parent, parent.style);
    auto number = [&](const pugi::xml_node& at, const char* name, Axis axis, double fallback) {
        // The first of a list of positions.
        std::string_view text = trim(at.attribute(name).value());
        text = text.substr(0, text.find_first_of(" ,\t\r\n"));
        if (text.empty()) return fallback;
        auto value = length(text, axis, lengths);
        return value && std::isfinite(*value) ? *value : fallback;
    };
    if (kind == "image" || kind == "foreignObject" || kind == "video" || kind == "canvas" || kind == "iframe") {
        const double x = number(node, "x", Axis::x, 0), y = number(node, "y", Axis::y, 0);
        const double width = number(node, "width", Axis::x, 0), height = number(node, "height", Axis::y, 0);
        if (width > 0 && height > 0) {
            add(x, y);
            add(x + width, y);
            add(x, y + height);
            add(x + width, y + height);
        }
        return box;
    }
    if (kind != "text") return box;
    Own own;
    const double size = cascade_.computeStyle(node, parent.style, lengths, own).fontSize;
    std::string_view anchor = trim(node.attribute("text-anchor").value());
    double x = 0, y = 0;
    // Each element's own characters from the position it gives (or where the text went on).
    for (pugi::xml_node at = node; at; at = nextInTree(at, node)) {
        if (at.type() == pugi::node_element) {
            x = number(at, "x", Axis::x, x);
            y = number(at, "y", Axis::y, y);
        } else if (at.type() == pugi::node_pcdata || at.type() == pugi::node_cdata) {
            std::size_t characters = 0;
            for (const char* c = at.value(); *c; ++c) characters += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
            const double width = 0.6 * size * static_cast<double>(characters);
            const double left = anchor == "middle" ? x - width / 2 : anchor == "end" ? x - width : x;
            add(left, y - size);
            add(left + width, y + 0.25 * size);
            x = left + width;
        }
    }
    return box;
}

void Walker::container(const pugi::xml_node& node, const Context& context, const Own& own, const char* id,
                       std::vector<Item>& out) {
    Item group;
    group.kind = Item::group;
    group.id = id;
    group.opacity = static_cast<float>(own.opacity);
    group.blend = own.blend;
    group.offset = source_.offsetOf(node);
    children(node, context, group.children);
    if (!group.children.empty()) out.push_back(finishGroup(std::move(group)));
}

namespace {
// The room `out` may need for the children of `node` (most elements make one item), taken at
// once: a long list grown by doubling would hold two copies while it moves.
void reserveFor(const pugi::xml_node& node, std::vector<Item>& out) {
    std::size_t count = 0;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        count += child.type() == pugi::node_element;
    if (count > 1) out.reserve(out.size() + count);
}
}  // namespace

void Walker::children(const pugi::xml_node& node, const Context& context, std::vector<Item>& out) {
    reserveFor(node, out);
    for (pugi::xml_node child = node.first_child(), next; child; child = next) {
        next = child.next_sibling();
        element(child, context, out);
        if (activeUses_.empty() && measuring_ == 0) source_.consumed(child, next);  // a <use> target may be drawn again
    }
}

// A nested <svg> (or a <symbol> or <svg> drawn by <use>): its viewport and viewBox mapping;
// false when its size leaves nothing to draw. `sizeNode` gives width and height (the <use>
// when it sets them).
bool Walker::viewport(const pugi::xml_node& node, const pugi::xml_node& sizeNode, Context& context, const Context& parent) {
    LengthBasis lengths = basis(parent, context.style);
    bool svg = localName(node) == "svg";
    double x = svg ? lengthAttribute(source_, node, "x", Axis::x, lengths, 0) : 0;
    double y = svg ? lengthAttribute(source_, node, "y", Axis::y, lengths, 0) : 0;
    auto size = [&](const char* name, Axis axis) {
        const pugi::xml_node& from = sizeNode.attribute(name) ? sizeNode : node;
        return lengthAttribute(source_, from, name, axis, lengths, axis == Axis::x ? parent.viewport.x : parent.viewport.y);
    };
    double width = size("width", Axis::x), height = size("height", Axis::y);
    if (!(width > 0) || !(height > 0)) return false;
    if (measured_ && (node == measured_ || sizeNode == measured_) && !measuredClip_) {
        // The viewport's box in artwork coordinates (its corners' box).
        Box clip{INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (const Vec& corner : {Vec{x, y}, Vec{x + width, y}, Vec{x, y + height}, Vec{x + width, y + height}}) {
            const Vec page = context.ctm.apply(corner);
            const double ax = page.x, ay = page_.height - page.y;
            clip.x0 = std::min(clip.x0, ax), clip.x1 = std::max(clip.x1, ax);
            clip.y0 = std::min(clip.y0, ay), clip.y1 = std::max(clip.y1, ay);
        }
        measuredClip_ = clip;
    }
    context.ctm = context.ctm * Transform::translate(x, y);
    if (auto box = viewBox(source_, node)) {
        context.ctm = context.ctm * viewBoxTransform(*box, node.attribute("preserveAspectRatio").value(), width, height);
        context.viewport = {box->width, box->height};
    } else {
        context.viewport = {width, height};
    }
    return true;
}

void Walker::use(const pugi::xml_node& node, const Context& context, std::vector<Item>& out) {
    std::string_view reference = trim(href(node));
    if (reference.empty() || reference.front() != '#') {
        if (!reference.empty())
            source_.warn("external use", node, "references to other files are not followed; <use> kept as written");
        return;
    }
    pugi::xml_node target = source_.find(reference);
    if (!target) {
        source_.warn("missing use", node, "<use> of a missing element \"" + std::string(reference) + "\"; skipped");
        return;
    }
    // A reference to itself or to an element that contains it would never end.
    bool recursive = std::find(activeUses_.begin(), activeUses_.end(), target) != activeUses_.end();
    for (pugi::xml_node ancestor = node; ancestor && !recursive; ancestor = ancestor.parent()) recursive = ancestor == target;
    if (recursive) {
        // Inside a kept element (a <use> showing itself is one) it is the kept element's to show.
        if (keeping_ == 0) source_.warn("recursive use", node, "recursive <use>; skipped");
        return;
    }
    activeUses_.push_back(target);
    std::string_view targetKind = localName(target);
    if (targetKind == "symbol" || targetKind == "svg") {
        // A new viewport, sized by the <use> when it sets a size. A symbol's own transform
        // attribute is not applied (it has none in SVG 1.1), and its group takes no id.
        Own own;
        Context inner = context;
        inner.depth = context.depth + 1;
        inner.style = cascade_.computeStyle(target, context.style, basis(context, context.style), own);
        if (own.display && viewport(target, node, inner, context))
            container(target, inner, own, "", out);  // a copy: without the id
    } else {
        element(target, context, out);
    }
    activeUses_.pop_back();
}

void Walker::deliver(std::vector<Item>& items) {
    for (Item& item : items) builder_.add(item);
    items.clear();
}

void Walker::beginLayer(const pugi::xml_node& node) {
    if (looseLayer_) builder_.endLayer(rootHidden_);
    looseLayer_ = false;
    std::string name;
    for (const char* attribute : {"inkscape:label", "data-kelvo-layer", "id"})
        if (name.empty()) name = node.attribute(attribute).value();
    if (name.empty()) name = "Layer " + std::to_string(builder_.layerCount() + 1);
    const bool guides = std::string_view(node.attribute("data-kelvo-guides").value()) == "true";
    Own own;
    layerContext_ = rootContext_;
    layerContext_.depth = 1;
    layerContext_.style = cascade_.computeStyle(node, rootContext_.style, basis(rootContext_, rootContext_.style), own);
    if (auto transform = cascade_.elementTransform(node, own, basis(rootContext_, layerContext_.style)))
        layerContext_.ctm = layerContext_.ctm * *transform;
    if (own.keepWhole)
        source_.warn("layer effect", node,
                     "a clipping path, mask, filter or markers on a layer is not kept; its art is drawn without it");
    // Its id and what an editor keeps on it; its label is its name.
    std::vector<doc::KeptAttribute> attributes;
    if (const char* id = node.attribute("id").value(); *id) attributes.push_back({"id", id});
    for (doc::KeptAttribute& kept : keptAttributes(node))
        if (kept.name != "inkscape:label") attributes.push_back(std::move(kept));
    builder_.beginLayer(name, guides, own.opacity < 1 ? static_cast<float>(own.opacity) : 1.0f, rootOpacity_,
                        std::move(attributes));
    hideLayer_ = !own.display && !guides;
}

void Walker::layerChild(const pugi::xml_node& child) {
    element(child, layerContext_, items_);
    deliver(items_);
}

void Walker::endLayer() { builder_.endLayer(hideLayer_ || rootHidden_); }

bool Walker::beginRoot(const pugi::xml_node& root) {
    root_ = root;
    Context& context = rootContext_;
    context.ctm = page_.transform;
    context.viewport = page_.viewport;
    source_.rootViewport = page_.viewport;
    Own own;
    context.style = cascade_.computeStyle(root, Style{}, basis(context, Style{}), own);
    source_.rootFontSize = context.style.fontSize;
    if (own.keepWhole)
        source_.warn("root effect", root,
                     "a clipping path, mask, filter or markers on the root element is not kept; the drawing is drawn without it");
    if (!own.display) {
        // Nothing shows: its layers are read as hidden ones, under a root that still shows nothing.
        rootHidden_ = true;
        builder_.keepRootAttribute({"display", "none"});
        return true;
    }
    // Opacity on the root applies to the whole drawing, layer by layer.
    if (own.opacity < 1 || own.blend != 0) rootOpacity_ = static_cast<float>(own.opacity);
    return true;
}

// Art outside layer groups goes to a layer of its own, one for each run of it between layer
// groups; a run that draws nothing (definitions, metadata) makes no layer.
void Walker::rootChild(const pugi::xml_node& child) {
    if (child.type() != pugi::node_element) return;
    if (isLayerGroup(child)) {
        beginLayer(child);
        for (pugi::xml_node grandchild = child.first_child(), next; grandchild; grandchild = next) {
            next = grandchild.next_sibling();
            layerChild(grandchild);
            source_.consumed(grandchild, next);
        }
        endLayer();
        return;
    }
    // What describes the document (metadata, an editor's settings) stays with the root.
    if (!inSvgNamespace(child) || describesDocument(localName(child))) {
        source_.countElement(child, rootContext_.depth);
        builder_.keep({child.attribute("id").value(), keptMarkup(child), false});
        return;
    }
    element(child, rootContext_, items_);
    if (items_.empty()) return;
    if (!looseLayer_)
        builder_.beginLayer("Layer " + std::to_string(builder_.layerCount() + 1), false, 1, rootOpacity_);
    looseLayer_ = true;
    deliver(items_);
}

void Walker::endRoot() {
    if (looseLayer_) builder_.endLayer(rootHidden_);
    looseLayer_ = false;
}

void Walker::walkRoot(const pugi::xml_node& root) {
    if (!beginRoot(root)) return;
    for (pugi::xml_node child = root.first_child(), next; child; child = source_.consumed(child, next)) {
        next = child.next_sibling();
        rootChild(child);
    }
    endRoot();
}

bool Walker::isLayer(const pugi::xml_node& node) { return isLayerGroup(node); }

void Walker::newPiece() { namespaceParent_ = pugi::xml_node(); }

}  // namespace kelvo::io::svg
