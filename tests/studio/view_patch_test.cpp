// The view's operations for what changed: the cheapest operation that keeps the view equal to the
// whole drawing, and the whole drawing where no operation covers the change.
#include "studio/view_patch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "io/io.h"

namespace kelvo::studio {
namespace {

using doc::ArtId;
using doc::Document;
using Json = nlohmann::json;

// A fixture holding two rectangles and a group with one rectangle inside it. The final takeChanges
// discards the setup's changes, so a patch sees only what a test does afterwards.
struct Drawing {
    Document doc;
    ArtId a = 0, b = 0, group = 0, inner = 0;
    Drawing() {
        doc.newRect(0, 0, 10, 10, false, &a);
        doc.newRect(20, 20, 40, 30, false, &b);
        doc.newArt(doc::ArtKind::group, doc::Placement::aboveAll, 0, &group);
        doc.newRect(50, 50, 60, 60, false, &inner);
        doc.move(inner, doc::Placement::insideOnTop, group);
        doc.takeChanges();
    }
    std::optional<Json> patch() {
        // The size limit is set 100000 above the estimated SVG size, so size never decides the
        // cases that use this. An empty optional means the whole drawing must be sent.
        return viewPatch(doc, doc.takeChanges(), shownLayers(doc), estimatedSvgSize(doc) + 100000);
    }
};

// The operations' kinds in order, each with its id ("p5", "r3"), and whether a place carries SVG.
std::string summary(const Json& ops) {
    std::string out;
    for (const Json& op : ops) {
        if (!out.empty()) out += ' ';
        // "a" operations carry the attribute name at [1][0] and the id at [2][0]. Every other kind
        // carries the id at [1]. A "p" operation with null at [4] is placed without SVG. A summary
        // reads like "a3:fill p7-drawn".
        const std::string kind = op[0];
        if (kind == "a") {
            out += "a" + std::to_string(op[2][0].get<ArtId>()) + ":" + op[1][0].get<std::string>();
            continue;
        }
        out += kind + std::to_string(op[1].get<ArtId>());
        if (kind == "p") out += op[4].is_null() ? "-moved" : "-drawn";
    }
    return out;
}

TEST(ViewPatch, EachChangeItsCheapestOperation) {
    struct Case {
        const char* name;
        // The change runs before the expected summary is built, so ids made by the change can
        // appear in it.
        std::function<std::string(Drawing&)> change;  // returns the summary expected
    };
    const Case cases[] = {
        {"a fill recoloured: the fill's attributes only", [](Drawing& d) {
             doc::PathStyle s = d.doc.find(d.a)->style;
             s.fill.channel = {0, 1, 1, 0};
             d.doc.setStyle(d.a, s);
             return "a" + std::to_string(d.a) + ":fill";
         }},
        {"a new rectangle: placed drawn", [](Drawing& d) {
             ArtId id = 0;
             d.doc.newRect(1, 1, 2, 2, false, &id);
             return "p" + std::to_string(id) + "-drawn";
         }},
        {"brought to front: moved, not drawn", [](Drawing& d) {
             // Bringing art to the front keeps its SVG, so only its place is sent.
             d.doc.move(d.a, doc::Placement::aboveAll, 0);
             return "p" + std::to_string(d.a) + "-moved";
         }},
        {"a group moved with a change inside: drawn anew", [](Drawing& d) {
             d.doc.move(d.group, doc::Placement::belowAll, 0);
             // The group is drawn once, with its moved child inside it, and the child gets no
             // operation of its own.
             d.doc.transform(d.inner, doc::Matrix{1, 0, 0, 1, 5, 5}, 1);
             return "p" + std::to_string(d.group) + "-drawn";
         }},
        {"inside a group recoloured: its own element's attributes", [](Drawing& d) {
             doc::PathStyle s = d.doc.find(d.inner)->style;
             s.fill.channel = {1, 0, 0, 0};
             d.doc.setStyle(d.inner, s);
             return "a" + std::to_string(d.inner) + ":fill";
         }},
        {"grouped into a new group: the old element removed, the group drawn", [](Drawing& d) {
             ArtId made = 0;
             d.doc.newArt(doc::ArtKind::group, doc::Placement::aboveAll, 0, &made);
             // Moving a into the new group removes a's old element, and the new group's drawn SVG
             // includes a.
             d.doc.move(d.a, doc::Placement::insideOnTop, made);
             return "r" + std::to_string(d.a) + " p" + std::to_string(made) + "-drawn";
         }},
        {"disposed", [](Drawing& d) {
             d.doc.dispose(d.b);
             return "r" + std::to_string(d.b);
         }},
        {"hidden: its element written anew", [](Drawing& d) {
             // Hiding rewrites the element itself ("s"), not just one attribute.
             d.doc.setHidden(d.a, true);
             return "s" + std::to_string(d.a);
         }},
        {"hidden inside a group: the group written anew", [](Drawing& d) {
             d.doc.setHidden(d.inner, true);
             // Hiding a child rewrites its group, the top-level element that holds it.
             return "s" + std::to_string(d.group);
         }},
        {"selected only: nothing", [](Drawing& d) {
             // An unrecorded selection produces an empty list of operations, not the whole
             // drawing; the loop asserts that a value is present.
             d.doc.setSelectedUnrecorded(d.a, true);
             return "";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh drawing, so no change carries over into the next case.
        Drawing d;
        const std::string expected = c.change(d);
        const std::optional<Json> ops = d.patch();
        ASSERT_TRUE(ops.has_value());
        EXPECT_EQ(summary(*ops), expected);
    }
}

// Hiding, undone: the element as the export writes it, not displayed and then displayed again.
TEST(ViewPatch, HidingAndShowingCarryTheElementsDisplay) {
    Drawing d;
    // Hiding is done as a command so that undoCommand can revert it between the two passes.
    d.doc.beginCommand();
    d.doc.setHidden(d.inner, true);
    d.doc.commitCommand("hide");
    for (bool hidden : {true, false}) {
        SCOPED_TRACE(hidden ? "hidden" : "undone");
        const std::optional<Json> ops = d.patch();
        ASSERT_TRUE(ops.has_value());
        ASSERT_EQ(summary(*ops), "s" + std::to_string(d.group));
        // On both passes, the "s" operation's SVG must equal the exported group element.
        const std::string svg = (*ops)[0][2];
        EXPECT_EQ(svg, io::exportSvgElement(d.doc, d.group, {true}));
        EXPECT_EQ(svg.find("display=\"none\"") != std::string::npos, hidden) << svg;
        // At the end of the first pass this undoes the hide, so the second pass's patch sees the
        // element shown again.
        d.doc.undoCommand();
    }
}

TEST(ViewPatch, TheWholeDrawingWhereNoOperationCovers) {
    // No operation covers these changes: a new layer, the page size, a guide, and a hidden layer.
    // Each must yield the whole drawing.
    const std::function<void(Drawing&)> changes[] = {
        [](Drawing& d) { d.doc.insertLayer(0, doc::Placement::aboveAll, nullptr); },
        [](Drawing& d) { d.doc.setPage(300, 300); },
        [](Drawing& d) { d.doc.setGuide(d.a, true); },
        [](Drawing& d) { d.doc.setLayerHidden(d.doc.currentLayer(), true); },
    };
    for (const auto& change : changes) {
        Drawing d;
        change(d);
        EXPECT_FALSE(d.patch().has_value());
    }
    // Changes larger than the drawing: whole.
    Drawing d;
    d.doc.transform(d.a, doc::Matrix{2, 0, 0, 2, 0, 0}, 1);
    // With a limit of 10, any patch for the transform exceeds it, so viewPatch returns no
    // operations.
    EXPECT_FALSE(viewPatch(d.doc, d.doc.takeChanges(), shownLayers(d.doc), 10).has_value());
}

}  // namespace
}  // namespace kelvo::studio
