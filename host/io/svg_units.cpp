/*
 * Reads SVG lengths and the root's page geometry. splitUnit separates a leading number from its
 * lower-cased unit, and both length (user units, 96 per inch) and pageLength (points, 72 per inch)
 * scale that number by a per-unit factor. viewBox parses and checks the four-number viewBox, and
 * viewBoxTransform maps it onto a viewport. pageOf combines the root's width, height and viewBox
 * into a Page holding its size, its user-to-page transform and the viewport that percentages use.
 * length itself never warns; lengthAttribute, pageLength and viewBox report problems through
 * Source.
 */
#include "io/svg_units.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kelvo::io::svg {

namespace {

// The number at the start of `text` and the unit after it, lower case.
bool splitUnit(std::string_view text, double& value, std::string& unit) {
    text = trim(text);
    const char* p = text.data();
    const char* end = p + text.size();
    // parseNumber advances p past the number, and the rest of the trimmed text is the unit, so
    // "12PT" gives 12 and "pt".
    if (!parseNumber(p, end, value)) return false;
    unit = lowerCase(std::string_view(p, static_cast<std::size_t>(end - p)));
    return true;
}

// The root's width or height in points.
std::optional<double> pageLength(Source& source, const pugi::xml_node& root, const char* name) {
    pugi::xml_attribute attribute = root.attribute(name);
    if (!attribute) return std::nullopt;
    double value;
    std::string unit;
    if (!splitUnit(attribute.value(), value, unit)) {
        source.warn("page", root, std::string("cannot read ") + name + "=\"" + attribute.value() + "\"");
        return std::nullopt;
    }
    double scale;
    // Factors convert to points, with a px at 0.75 pt; "100mm" gives 100 × 72/25.4 ≈ 283.46 pt. em
    // and ex take a fixed 12 and 6 pt here. "%" gives nullopt without a warning, so pageOf falls
    // back to the other size or the viewBox.
    if (unit.empty() || unit == "px") scale = 0.75;
    else if (unit == "pt") scale = 1;
    else if (unit == "pc") scale = 12;
    else if (unit == "in") scale = 72;
    else if (unit == "cm") scale = 72 / 2.54;
    else if (unit == "mm") scale = 72 / 25.4;
    else if (unit == "em") scale = 12;
    else if (unit == "ex") scale = 6;
    else if (unit == "%") return std::nullopt;
    else {
        source.warn("unit " + unit, root, "unknown unit \"" + unit + "\" in " + name);
        return std::nullopt;
    }
    // The negated test rejects NaN as well as zero and negative lengths.
    if (!(value > 0)) {
        source.warn("page length", root,
                    std::string(name) + "=\"" + attribute.value() +
                        "\" is not a positive length; ignored (the page follows the other size and the viewBox, else 612 x 792 pt)");
        return std::nullopt;
    }
    return value * scale;
}

}  // namespace

std::optional<double> length(std::string_view text, Axis axis, const LengthBasis& basis) {
    double value;
    std::string unit;
    if (!splitUnit(text, value, unit)) return std::nullopt;
    double scale;
    // Factors convert to user units: pt is 4/3 px, and q is a quarter millimetre (≈ 0.945 px).
    // Relative units read the basis, so "50vw" with rootViewport.x 612 gives 306.
    if (unit.empty() || unit == "px") scale = 1;
    else if (unit == "pt") scale = 4.0 / 3.0;
    else if (unit == "pc") scale = 16;
    else if (unit == "in") scale = 96;
    else if (unit == "cm") scale = 96 / 2.54;
    else if (unit == "mm") scale = 96 / 25.4;
    else if (unit == "q") scale = 96 / 25.4 / 4;
    else if (unit == "em") scale = basis.fontSize;
    else if (unit == "rem") scale = basis.rootFontSize;
    else if (unit == "vw") scale = basis.rootViewport.x / 100;
    else if (unit == "vh") scale = basis.rootViewport.y / 100;
    else if (unit == "vmin") scale = std::min(basis.rootViewport.x, basis.rootViewport.y) / 100;
    else if (unit == "vmax") scale = std::max(basis.rootViewport.x, basis.rootViewport.y) / 100;
    else if (unit == "ex") scale = basis.fontSize / 2;
    else if (unit == "%") {
        const Vec& v = basis.viewport;
        // For Axis::other the reference is sqrt((w² + h²) / 2); a 300 × 400 viewport gives ≈
        // 353.55, so "10%" is ≈ 35.36.
        double reference = axis == Axis::x ? v.x : axis == Axis::y ? v.y : std::sqrt((v.x * v.x + v.y * v.y) / 2);
        scale = reference / 100;
    } else
        return std::nullopt;
    return value * scale;
}

double lengthAttribute(Source& source, const pugi::xml_node& node, const char* name, Axis axis,
                       const LengthBasis& basis, double fallback) {
    pugi::xml_attribute attribute = node.attribute(name);
    // A missing attribute gives the fallback silently; an unreadable one warns and also gives the
    // fallback.
    if (!attribute) return fallback;
    auto value = length(attribute.value(), axis, basis);
    if (!value) {
        source.warn(std::string("length ") + attribute.value(), node,
                    std::string("cannot read ") + name + "=\"" + attribute.value() + "\"; ignored");
        return fallback;
    }
    return *value;
}

std::optional<ViewBox> viewBox(Source& source, const pugi::xml_node& node) {
    pugi::xml_attribute attribute = node.attribute("viewBox");
    if (!attribute) return std::nullopt;
    std::vector<double> values;
    // Only exactly four numbers with positive width and height pass; viewBoxTransform divides by
    // both sizes.
    if (!parseNumberList(attribute.value(), values) || values.size() != 4 || !(values[2] > 0) || !(values[3] > 0)) {
        source.warn("viewBox", node, std::string("cannot use viewBox=\"") + attribute.value() + "\"; ignored");
        return std::nullopt;
    }
    return ViewBox{values[0], values[1], values[2], values[3]};
}

Transform viewBoxTransform(const ViewBox& box, std::string_view aspect, double width, double height) {
    std::string text = lowerCase(trim(aspect));
    double sx = width / box.width, sy = height / box.height;
    // A leading "defer" is dropped along with the spaces after it, and the rest is read as usual.
    if (text.rfind("defer", 0) == 0) text = std::string(trim(std::string_view(text).substr(5)));
    if (text.rfind("none", 0) == 0) return Transform::scale(sx, sy) * Transform::translate(-box.x, -box.y);
    bool slice = text.find("slice") != std::string::npos;
    // meet takes the smaller scale and slice the larger. A 100 × 50 box onto 200 × 200 gives sx 2
    // and sy 4; meet uses s = 2, and xMidYMid then sets dy = (200 − 100) / 2 = 50.
    double s = slice ? std::max(sx, sy) : std::min(sx, sy);
    double dx = 0, dy = 0;
    // An alignment such as "xminymax" is eight characters: 1–3 give the x part and 5–7 the y part,
    // and "min" keeps an offset of 0. Shorter text, such as "" or "meet", centres both axes.
    std::string align = text.substr(0, 8);
    if (align.size() == 8) {
        std::string xs = align.substr(1, 3), ys = align.substr(5, 3);
        if (xs == "mid") dx = (width - box.width * s) / 2;
        else if (xs == "max") dx = width - box.width * s;
        if (ys == "mid") dy = (height - box.height * s) / 2;
        else if (ys == "max") dy = height - box.height * s;
    } else {
        dx = (width - box.width * s) / 2;
        dy = (height - box.height * s) / 2;
    }
    return Transform::translate(dx, dy) * Transform::scale(s, s) * Transform::translate(-box.x, -box.y);
}

Page pageOf(Source& source, const pugi::xml_node& root, double maxSize) {
    auto width = pageLength(source, root, "width");
    auto height = pageLength(source, root, "height");
    auto box = viewBox(source, root);
    std::string_view aspect = root.attribute("preserveAspectRatio").value();
    Page page;
    if (box) {
        // A missing size follows from the other and the viewBox ratio: width 300 pt with viewBox 0
        // 0 100 50 gives height 150.
        if (width && !height) height = *width * box->height / box->width;
        if (height && !width) width = *height * box->width / box->height;
    }
    if (width && height) {
        page.width = *width;
        page.height = *height;
        // Without a viewBox, user units are px, so 0.75 turns them into points.
        page.transform = box ? viewBoxTransform(*box, aspect, page.width, page.height) : Transform::scale(0.75, 0.75);
    } else if (box) {
        // With only a viewBox, one user unit is one point.
        page.width = box->width;
        page.height = box->height;
        page.transform = Transform::translate(-box->x, -box->y);
    } else if (width || height) {
        // One size alone keeps the other at 612 or 792 pt.
        page.width = width.value_or(612);
        page.height = height.value_or(792);
        page.transform = Transform::scale(0.75, 0.75);
    }
    // The plug-ins read the size as float: it must stay positive and finite there.
    auto usable = [&](double size) {
        // A size that overflows float or is NaN fails isfinite after the cast.
        float stored = static_cast<float>(size);
        return std::isfinite(stored) && stored > 0 && size <= maxSize;
    };
    // Only the size is reset; the transform chosen above stays.
    if (!usable(page.width) || !usable(page.height)) {
        source.warn("page size", root, "page size out of range; using 612 x 792 pt");
        page.width = 612;
        page.height = 792;
    }
    // Without a viewBox, the page size is divided back by the transform's scale: 450 pt / 0.75
    // gives 600 user units.
    if (box) page.viewport = {box->width, box->height};
    else page.viewport = {page.width / page.transform.a, page.height / page.transform.d};
    return page;
}

}  // namespace kelvo::io::svg
