// The studio's workspace commands: the page's requests read into the session's workspace
// commands (session/workspace.h), answered with the state.
#include <cmath>

#include "studio/studio.h"

namespace kelvo::studio {

namespace {

// A finite number, or nothing.
std::optional<double> numberOf(const Json& value) {
    // Anything but a JSON number (a string, a boolean, null or a missing value) yields nothing,
    // and so do NaN and the infinities; each caller throws its own message.
    if (!value.is_number()) return std::nullopt;
    double number = value.get<double>();
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

// Reads a two-element array into a point. Failures throw session::Error naming `what`, which
// workspaceStep turns into a refusal. A coordinate beyond 1e7 either way is refused, so [2e7, 0]
// fails while [1e7, 0] passes.
doc::Point pointOf(const Json& value, const char* what) {
    if (!value.is_array() || value.size() != 2) throw session::Error(std::string(what) + " is a point [x, y].");
    auto x = numberOf(value[0]), y = numberOf(value[1]);
    if (!x || !y) throw session::Error(std::string(what) + " is a point [x, y] of finite numbers.");
    if (std::abs(*x) > 1e7 || std::abs(*y) > 1e7) throw session::Error(std::string(what) + " lies too far off the page.");
    return {*x, *y};
}

// A missing flag reads as false. A present value that is not a boolean, such as 1 or "true", is
// refused rather than coerced.
bool flag(const Json& request, const char* name) {
    const Json& value = request.value(name, Json(false));
    if (!value.is_boolean()) throw session::Error(std::string(name) + " is true or false.");
    return value.get<bool>();
}

// Maps a string field through `choices`. A missing, non-string or unknown value throws with the
// accepted words in the map's key order, so align's "to" answers "to is one of page, selection."
template <class T>
T choice(const Json& request, const char* name, const std::map<std::string, T>& choices) {
    const Json& value = request.value(name, Json());
    if (value.is_string())
        if (auto found = choices.find(value.get<std::string>()); found != choices.end()) return found->second;
    std::string known;
    for (const auto& [word, ignored] : choices) known += (known.empty() ? "" : ", ") + word;
    throw session::Error(std::string(name) + " is one of " + known + ".");
}

}  // namespace

// Every workspace command runs through here. A session::Error thrown inside the change becomes a
// refusal and skips changed(), byHand_ and state(). An open dialog refuses before the document is
// touched. Note that copy, which leaves the document alone, still marks it changed and by hand.
Json Studio::workspaceStep(const std::function<void(doc::Document&)>& change) {
    if (!open_.empty()) return refused("Close the open dialog first.");
    try {
        change(session_.document());
    } catch (const session::Error& refusal) {
        return refused(refusal.what());
    }
    changed();
    byHand_ = true;
    return state();
}

Json Studio::draw(const Json& request) {
    // Each field is read and validated before session::draw, so a bad request throws before
    // anything is drawn. context_ is reset only after the draw succeeded.
    return workspaceStep([&](doc::Document& document) {
        session::DrawRequest draw;
        draw.shape = choice<session::Shape>(request, "shape",
                                            {{"rect", session::Shape::rectangle},
                                             {"ellipse", session::Shape::ellipse},
                                             {"polygon", session::Shape::polygon},
                                             {"star", session::Shape::star},
                                             {"line", session::Shape::line}});
        draw.from = pointOf(request.value("from", Json()), "from");
        draw.to = pointOf(request.value("to", Json()), "to");
        // sides is optional; without it, draw.sides keeps DrawRequest's own value. It must be a
        // JSON integer from 3 to 100 inclusive, so 5.0 or 2 is refused.
        if (request.contains("sides")) {
            const Json& sides = request["sides"];
            if (!sides.is_number_integer() || sides.get<int64_t>() < 3 || sides.get<int64_t>() > 100)
                throw session::Error("sides is a whole number from 3 to 100.");
            draw.sides = static_cast<int>(sides.get<int64_t>());
        }
        // The request's "centre" key sets fromCentre; like "constrain", it reads false when
        // missing.
        draw.constrain = flag(request, "constrain");
        draw.fromCentre = flag(request, "centre");
        session::draw(document, draw);
        context_ = 0;
    });
}

Json Studio::transform(const Json& request) {
    // Only the first key present, checked in the order move, scale, rotate, matrix, is used. A
    // request holding both "rotate" and "move" only moves. Each builds a matrix applied to the
    // selection under its own step name.
    return workspaceStep([&](doc::Document& document) {
        if (request.contains("move")) {
            doc::Point by = pointOf(request["move"], "move");
            // A move is the pure translation {1, 0, 0, 1, dx, dy}: [10, -5] shifts by 10 in x and
            // -5 in y.
            session::transformSelection(document, doc::Matrix{1, 0, 0, 1, by.x, by.y}, "Move");
        } else if (request.contains("scale")) {
            doc::Point factors = pointOf(request["scale"], "scale");
            // Scale factors are held to 1e4 in magnitude, tighter than pointOf's 1e7. Zero and
            // negative factors pass. The origin is required: a missing one is null, not an array,
            // and is refused.
            if (std::abs(factors.x) > 1e4 || std::abs(factors.y) > 1e4) throw session::Error("scale is at most 10000 times.");
            session::transformSelection(document, session::scaling(factors.x, factors.y, pointOf(request.value("origin", Json()), "origin")),
                                        "Scale");
        } else if (request.contains("rotate")) {
            // Any finite angle is accepted; as for scale, the origin must be given.
            auto degrees = numberOf(request["rotate"]);
            if (!degrees) throw session::Error("rotate is an angle in degrees.");
            session::transformSelection(document, session::rotation(*degrees, pointOf(request.value("origin", Json()), "origin")),
                                        "Rotate");
        } else if (request.contains("matrix")) {
            const Json& m = request["matrix"];
            std::array<double, 6> v{};
            // The six values need only be finite, with no range limit. v starts zeroed, but every
            // slot is either filled or the loop throws.
            if (!m.is_array() || m.size() != 6) throw session::Error("matrix is [a, b, c, d, tx, ty].");
            for (std::size_t i = 0; i < 6; ++i) {
                auto number = numberOf(m[i]);
                if (!number) throw session::Error("matrix is [a, b, c, d, tx, ty] of finite numbers.");
                v[i] = *number;
            }
            session::transformSelection(document, doc::Matrix{v[0], v[1], v[2], v[3], v[4], v[5]}, "Transform");
        } else {
            throw session::Error("A transformation is move, scale, rotate or matrix.");
        }
    });
}

Json Studio::edit(const Json& request) {
    // duplicate and paste shift by kOffset, while paste-in-place uses no offset.
    enum class Op { del, duplicate, copy, cut, paste, pasteInPlace, group, ungroup, forward, backward, front, back };
    constexpr doc::Point kOffset{10, -10};  // right and down
    return workspaceStep([&](doc::Document& document) {
        switch (choice<Op>(request, "op",
                           {{"delete", Op::del}, {"duplicate", Op::duplicate}, {"copy", Op::copy}, {"cut", Op::cut},
                            {"paste", Op::paste}, {"paste-in-place", Op::pasteInPlace}, {"group", Op::group},
                            {"ungroup", Op::ungroup}, {"forward", Op::forward}, {"backward", Op::backward},
                            {"front", Op::front}, {"back", Op::back}})) {
        case Op::del: session::deleteSelection(document); break;
        case Op::duplicate: session::duplicateSelection(document, kOffset); break;
        case Op::copy: clipboard_.copy(document); break;
        case Op::cut:
            // The copy comes before the delete, so the clipboard takes the document as it was
            // before removal.
            clipboard_.copy(document);
            session::deleteSelection(document);
            break;
        case Op::paste: clipboard_.paste(document, kOffset); break;
        case Op::pasteInPlace: clipboard_.paste(document, {0, 0}); break;
        case Op::group: session::groupSelection(document); break;
        case Op::ungroup: session::ungroupSelection(document); break;
        case Op::forward: session::arrangeSelection(document, session::Order::forward); break;
        case Op::backward: session::arrangeSelection(document, session::Order::backward); break;
        case Op::front: session::arrangeSelection(document, session::Order::front); break;
        case Op::back: session::arrangeSelection(document, session::Order::back); break;
        }
    });
}

Json Studio::align(const Json& request) {
    return workspaceStep([&](doc::Document& document) {
        // Both edge and target are required. "to" has no default, so a missing one is refused.
        session::Edge edge = choice<session::Edge>(request, "edge",
                                                   {{"left", session::Edge::left},
                                                    {"centre", session::Edge::centre},
                                                    {"right", session::Edge::right},
                                                    {"top", session::Edge::top},
                                                    {"middle", session::Edge::middle},
                                                    {"bottom", session::Edge::bottom}});
        bool toPage = choice<bool>(request, "to", {{"selection", false}, {"page", true}});
        session::alignSelection(document, edge, toPage);
    });
}

Json Studio::place(const Json& request) {
    return workspaceStep([&](doc::Document& document) {
        // The op maps centre-on-page to true. That branch returns before margin is read, so margin
        // is validated only for fit-to-page.
        if (choice<bool>(request, "op", {{"centre-on-page", true}, {"fit-to-page", false}})) {
            session::centreSelectionOnPage(document);
            return;
        }
        // The margin defaults to 18 when absent and is accepted from 0 to 10000 inclusive: -1 is
        // refused, 10000 passes.
        auto margin = numberOf(request.value("margin", Json(18)));
        if (!margin || *margin < 0 || *margin > 10000) throw session::Error("A margin lies between 0 and 10000 points.");
        session::fitSelectionToPage(document, *margin);
    });
}

Json Studio::eyedropper(const Json& request) {
    return workspaceStep([&](doc::Document& document) {
        doc::Point at = pointOf(request.value("point", Json()), "point");
        // A tolerance that is not a finite number quietly becomes 0 rather than being refused. A
        // finite one is clamped to [0, 1000], so 2500 gives 1000 and -3 gives 0.
        auto tolerance = numberOf(request.value("tolerance", Json(0)));
        auto taken = session::styleAt(document, at, tolerance ? std::clamp(*tolerance, 0.0, 1000.0) : 0);
        if (!taken) throw session::Error("Nothing is painted there.");
        doc::PathStyle style = document.currentStyle();
        // A sampled "none" turns painting off but keeps the current colour; only a painted sample
        // replaces the colour. The comma operator puts both assignments under one if.
        if (taken->fill) style.fillPaint = !taken->fill->none, style.fill = taken->fill->none ? style.fill : taken->fill->colour;
        if (taken->stroke)
            style.strokePaint = !taken->stroke->none, style.stroke = taken->stroke->none ? style.stroke : taken->stroke->colour;
        // The stroke width changes only when the sample carries one.
        if (taken->strokeWidth) style.strokeWidth = *taken->strokeWidth;
        // Setting the current style and restyling the selection run together inside one
        // session::asStep named "Style".
        session::asStep(document, "Style", [&] {
            document.setCurrentStyle(style);
            session::restyleSelection(document, *taken);
        });
    });
}

}  // namespace kelvo::studio
