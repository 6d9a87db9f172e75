/*
 * Reads a page size as people write it into points, and fits the page and the art of the visible
 * layers to each other. parsePageSize drops case and blanks, takes off a trailing orientation,
 * then reads a named size or one or two numbers with units, checks both sides and turns the page
 * if asked. Each fitting function measures the art through artExtent, moves every top object by
 * one matrix through transformAll, and returns that matrix with its line scale.
 */
#include "session/page.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <regex>

namespace kelvo::session {

namespace {

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// No unit means points; an unknown one throws, quoting the whole text. Example: "mm" is 72/25.4,
// so 210mm is about 595.3 points.
double pointsPer(const std::string& unit, const std::string& text) {
    static const std::map<std::string, double> units{
        {"", 1}, {"pt", 1}, {"px", 0.75}, {"in", 72}, {"mm", 72 / 25.4}, {"cm", 720 / 25.4}};
    auto found = units.find(unit);
    if (found == units.end())
        throw std::invalid_argument("page \"" + text + "\": unknown unit \"" + unit + "\" (pt, px, in, mm or cm)");
    return found->second;
}

}  // namespace

PageSize parsePageSize(const std::string& text) {
    static const std::map<std::string, PageSize> named{
        {"letter", {612, 792}}, {"legal", {612, 1008}}, {"tabloid", {792, 1224}},
        {"a3", {841.89f, 1190.55f}}, {"a4", {595.28f, 841.89f}}, {"a5", {419.53f, 595.28f}}};
    std::string wanted = lowered(text);
    wanted.erase(std::remove(wanted.begin(), wanted.end(), ' '), wanted.end());
    // "A4 landscape": a named or given size turned so that its longer side lies across.
    std::optional<bool> landscape;
    for (const std::string turn : {"landscape", "portrait"}) {
        // Something must come before the suffix, so a bare "landscape" stays and later fails as an
        // unknown size.
        if (wanted.size() > turn.size() && wanted.ends_with(turn)) {
            landscape = turn == "landscape";
            wanted.erase(wanted.size() - turn.size());
        }
    }
    PageSize size;
    if (auto found = named.find(wanted); found != named.end()) {
        size = found->second;
    } else {
        // W×H (the multiplication sign is two bytes in UTF-8) or a square's side.
        std::string plain = std::regex_replace(wanted, std::regex("\xC3\x97"), "x");
        std::smatch match;
        const std::string number = "([0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)([a-z]*)";
        if (std::regex_match(plain, match, std::regex(number + "x" + number))) {
            std::string firstUnit = match[2].str(), secondUnit = match[4].str();
            // A unit after only the second number serves both: "8.5x11in" gives 612 by 792. A unit
            // after only the first leaves the second in points.
            if (firstUnit.empty()) firstUnit = secondUnit;
            size.width = static_cast<float>(std::stod(match[1].str()) * pointsPer(firstUnit, text));
            size.height = static_cast<float>(std::stod(match[3].str()) * pointsPer(secondUnit, text));
        } else if (std::regex_match(plain, match, std::regex(number))) {
            size.width = size.height = static_cast<float>(std::stod(match[1].str()) * pointsPer(match[2].str(), text));
        } else {
            throw std::invalid_argument("page \"" + text +
                                        "\" is none of Letter, Legal, Tabloid, A3, A4, A5, a side (600, 20cm) or "
                                        "W×H with a unit (210x297mm, 8.5x11in)");
        }
    }
    // Written as a negation so that a NaN is refused too; a side of 0 fails here.
    if (!(size.width >= 1 && size.height >= 1 && size.width <= 200000 && size.height <= 200000))
        throw std::invalid_argument("page \"" + text + "\": each side lies between 1 and 200000 points");
    // Swaps only when the sides disagree with the asked turn: A4 landscape goes from 595.28 by
    // 841.89 to 841.89 by 595.28.
    if (landscape && *landscape != (size.width > size.height)) std::swap(size.width, size.height);
    return size;
}

namespace {

// The art of the visible layers: their top objects, the bounds of their curves and half the
// widest stroke in the drawing. False when there is no art with bounds.
struct ArtExtent {
    std::vector<doc::ArtId> tops;
    doc::Rect box;
    float halfStroke = 0;
};

// The widest stroke comes from every stroked path forEach visits. Every child of a visible layer
// joins tops, so it moves with the rest, but only non-empty bounds widen the box, and the first of
// them seeds it.
bool artExtent(const doc::Document& document, ArtExtent* extent) {
    bool any = false;
    document.forEach([&](const doc::Art& art) {
        if (art.kind == doc::ArtKind::path && art.style.strokePaint)
            extent->halfStroke = std::max(extent->halfStroke, art.style.strokeWidth / 2);
    });
    for (doc::ArtId layer : document.layers()) {
        const doc::Art* holder = document.find(layer);
        if (holder == nullptr || holder->hidden) continue;
        for (doc::ArtId child : holder->children) {
            doc::Rect r = document.bounds(child);
            extent->tops.push_back(child);
            if (r == doc::Rect{}) continue;
            doc::Rect& box = extent->box;
            if (!any) box = r;
            box.left = std::min(box.left, r.left), box.right = std::max(box.right, r.right);
            box.bottom = std::min(box.bottom, r.bottom), box.top = std::max(box.top, r.top);
            any = true;
        }
    }
    return any;
}

void transformAll(doc::Document& document, const ArtExtent& extent, const doc::Matrix& matrix, double lineScale) {
    for (doc::ArtId id : extent.tops) document.transform(id, matrix, lineScale);
}

}  // namespace

// Example: a box from 100 to 300 across and 50 to 150 up, half a stroke of 2 and a margin of 10
// give a pad of 12, a shift of -88 and -38 and a page of 224 by 124.
Placed fitPageToArt(doc::Document& document, float margin) {
    ArtExtent extent;
    if (!artExtent(document, &extent)) return {};
    const doc::Rect& box = extent.box;
    const float pad = extent.halfStroke + margin;
    doc::Matrix shift;
    shift.tx = pad - box.left;
    shift.ty = pad - box.bottom;
    transformAll(document, extent, shift, 1);
    document.setPage(box.right - box.left + 2 * pad, box.top - box.bottom + 2 * pad);
    return {shift, 1};
}

Placed fitArtToPage(doc::Document& document, float margin) {
    ArtExtent extent;
    if (!artExtent(document, &extent)) return {};
    const double room = std::min(document.width(), document.height()) - 2.0 * margin;
    if (!(room > 0))
        throw std::invalid_argument("--fit-art: a margin of " + std::to_string(static_cast<int>(margin)) +
                                    " points leaves no room on the page");
    // The strokes scale with the art, so they count in the size that is fitted.
    const doc::Rect& box = extent.box;
    const double width = box.right - box.left + 2.0 * extent.halfStroke;
    const double height = box.top - box.bottom + 2.0 * extent.halfStroke;
    // The smaller ratio of room to size wins; the 1e-6 floor keeps a zero side from dividing by
    // zero. Example: a 612 by 792 page, a margin of 36 and art 100 by 50 give min(5.4, 14.4) =
    // 5.4.
    double scale = std::min((document.width() - 2.0 * margin) / std::max(width, 1e-6),
                            (document.height() - 2.0 * margin) / std::max(height, 1e-6));
    // A shape without width or height (a line) fits by its other side.
    if (width < 1e-6) scale = (document.height() - 2.0 * margin) / height;
    if (height < 1e-6) scale = (document.width() - 2.0 * margin) / width;
    doc::Matrix fit;
    fit.a = fit.d = scale;
    // Centres the scaled box: in that example, with art from 0 to 100 by 0 to 50, tx = 306 - 5.4 *
    // 50 = 36 and ty = 396 - 5.4 * 25 = 261.
    fit.tx = document.width() / 2 - scale * (box.left + box.right) / 2;
    fit.ty = document.height() / 2 - scale * (box.bottom + box.top) / 2;
    // The scale doubles as the line scale, since the stroke allowance in width and height assumes
    // strokes grow with the art.
    transformAll(document, extent, fit, scale);
    return {fit, scale};
}

Placed centerArtOnPage(doc::Document& document) {
    ArtExtent extent;
    if (!artExtent(document, &extent)) return {};
    const doc::Rect& box = extent.box;
    doc::Matrix shift;
    // Half a stroke widens the box evenly and so leaves its centre alone. A 612 by 792 page and
    // art from 0 to 100 by 0 to 50 shift by 256 and 371.
    shift.tx = document.width() / 2 - (box.left + box.right) / 2;
    shift.ty = document.height() / 2 - (box.bottom + box.top) / 2;
    transformAll(document, extent, shift, 1);
    return {shift, 1};
}

}  // namespace kelvo::session
