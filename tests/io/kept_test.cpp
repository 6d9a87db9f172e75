// What the document does not model comes back from import and export as it was read: text,
// images, filters, masks, clipping paths, markers, foreign elements, an editor's settings and
// the root's attributes, compared node by node; kept objects move, copy, go and come back
// with the document's commands; PDF and PNG name what they leave out.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/io.h"
#include "io/svg_source.h"

namespace kelvo::io {
namespace {

namespace fs = std::filesystem;

// Parses with whitespace-only text kept (parse_ws_pcdata), so the spaces between text runs count
// in comparisons. A failed parse is reported with its description and the text, and the test goes
// on with whatever document pugixml returns.
pugi::xml_document parsed(const std::string& text, unsigned options = pugi::parse_default | pugi::parse_ws_pcdata) {
    pugi::xml_document xml;
    const pugi::xml_parse_result result = xml.load_string(text.c_str(), options);
    EXPECT_TRUE(result) << result.description() << "\n" << text;
    return xml;
}

// Namespace declarations are not attributes: a kept element may carry one its ancestors made.
pugi::xml_attribute nextAttribute(pugi::xml_attribute attribute) {
    while (attribute && std::string_view(attribute.name()).starts_with("xmlns")) attribute = attribute.next_attribute();
    // Skips every attribute named "xmlns" or "xmlns:…" and returns the first other one, or a null
    // attribute at the end of the list.
    return attribute;
}

// The first difference between two element trees (name, attributes in order, children with
// their text), "" when there is none.
std::string difference(const pugi::xml_node& a, const pugi::xml_node& b, const std::string& where = "") {
    // The path grows one element name per level, such as "/text/tspan", so a message says where in
    // the tree the trees part.
    const std::string here = where + "/" + a.name();
    if (a.type() != b.type()) return here + ": node types differ";
    if (std::string(a.name()) != b.name()) return here + ": named " + b.name();
    // Only text and CDATA nodes carry a value; for elements both sides are "", so this compares
    // the text of runs, whitespace included.
    if (std::string(a.value()) != b.value()) return here + ": text \"" + a.value() + "\" became \"" + b.value() + "\"";
    // Attributes are paired in order, so the same attributes in another order count as a
    // difference.
    pugi::xml_attribute x = nextAttribute(a.first_attribute()), y = nextAttribute(b.first_attribute());
    for (; x && y; x = nextAttribute(x.next_attribute()), y = nextAttribute(y.next_attribute()))
        if (std::string(x.name()) != y.name() || std::string(x.value()) != y.value())
            return here + ": attribute " + x.name() + "=\"" + x.value() + "\" became " + y.name() + "=\"" + y.value() + "\"";
    // When one list runs out first, the first leftover attribute names which side lost or gained
    // it.
    if (x || y) return here + ": attribute " + (x ? x.name() : y.name()) + (x ? " lost" : " added");
    // Children are paired by position and compared depth first; the first mismatch found anywhere
    // below is returned as is.
    pugi::xml_node i = a.first_child(), j = b.first_child();
    for (; i && j; i = i.next_sibling(), j = j.next_sibling())
        if (std::string found = difference(i, j, here); !found.empty()) return found;
    // Leftover children after the shorter list ends mean a child was lost or added.
    if (i || j) return here + ": child " + (i ? i.name() : j.name()) + (i ? " lost" : " added");
    return "";
}

// Returns the first element in document order whose id matches, or a null node when none does.
pugi::xml_node byId(const pugi::xml_document& xml, const std::string& id) {
    return xml.find_node([&](const pugi::xml_node& node) { return id == node.attribute("id").value(); });
}

// Imports under the name "kept.svg" and exports the result at once; warnings are gathered only
// when a vector is given.
std::string roundTrip(const std::string& text, std::vector<std::string>* warnings = nullptr) {
    return exportSvg(*importSvg(text, warnings, "kept.svg"));
}

// A 200 × 100 px page over a 400 × 200 viewBox, so one user unit is half a pixel; each case
// appends its body and "</svg>".
const std::string kRoot =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "width=\"200\" height=\"100\" viewBox=\"0 0 400 200\">";

TEST(KeptMarkup, EveryKindComesBackNodeByNodeAndNothingIsWarnedOfAsSkipped) {
    const struct {
        const char* what;
        std::string body;
        // Each id is looked up in the input and in the output and compared node by node.
        std::vector<std::string> ids;  // elements compared node by node
    } cases[] = {
        {"text with runs, the whitespace between them and a text path",
         "<defs><path id=\"curve\" d=\"M10 80Q95 10 180 80\"/></defs>"
         "<g font-family=\"Serif\" fill=\"navy\"><text id=\"t\" x=\"10\" y=\"40\" font-size=\"20\">Big "
         "<tspan id=\"s\" font-weight=\"bold\" dy=\"3\">sale</tspan> <tspan>today &amp; &lt;now&gt;</tspan></text>"
         "<text id=\"tp\"><textPath xlink:href=\"#curve\">along the curve</textPath></text></g>",
         {"t", "tp", "curve"}},
        {"an image, embedded and linked",
         "<image id=\"i1\" x=\"5\" y=\"6\" width=\"40\" height=\"30\" preserveAspectRatio=\"none\" "
         "xlink:href=\"data:image/png;base64,iVBORw0KGgo=\"/><image id=\"i2\" href=\"photo.jpg\" width=\"10\" height=\"10\"/>",
         {"i1", "i2"}},
        {"a filter, a mask and a clipping path used by shapes and a group",
         "<defs><filter id=\"blur\"><feGaussianBlur stdDeviation=\"3\"/><feOffset dx=\"2\"/></filter>"
         "<mask id=\"fade\"><rect width=\"100\" height=\"100\" fill=\"white\" opacity=\"0.5\"/></mask>"
         "<clipPath id=\"round\" clipPathUnits=\"userSpaceOnUse\"><circle cx=\"50\" cy=\"50\" r=\"40\"/></clipPath></defs>"
         "<rect id=\"blurred\" x=\"10\" y=\"10\" width=\"50\" height=\"20\" filter=\"url(#blur)\"/>"
         "<g id=\"masked\" mask=\"url(#fade)\" transform=\"translate(5 5)\"><circle r=\"9\"/><path d=\"M0 0L9 9\"/></g>"
         "<path id=\"clipped\" d=\"M0 0H100V100Z\" style=\"clip-path:url(#round)\"/>",
         {"blur", "fade", "round", "blurred", "masked", "clipped"}},
        {"markers on a path, and a marker defined in the flow",
         "<marker id=\"arrow\" markerWidth=\"6\" markerHeight=\"6\" refX=\"3\" refY=\"3\" orient=\"auto\">"
         "<path d=\"M0 0L6 3L0 6Z\"/></marker>"
         "<path id=\"line\" d=\"M10 10L90 90\" stroke=\"black\" marker-end=\"url(#arrow)\"/>",
         {"arrow", "line"}},
        {"foreign elements, a foreign object and an element we do not know",
         "<g xmlns:x=\"urn:example\"><x:note id=\"n\" x:level=\"2\">kept <x:b>as is</x:b></x:note>"
         "<foreignObject id=\"fo\" x=\"1\" y=\"2\" width=\"80\" height=\"20\"><div xmlns=\"http://www.w3.org/1999/xhtml\">"
         "Hello <b>world</b></div></foreignObject><switch id=\"sw\"><rect width=\"5\" height=\"5\"/></switch>"
         "<futureShape id=\"fs\" size=\"3\"/></g>",
         {"n", "fo", "sw", "fs"}},
        {"a hidden path a text follows, a title and a <use> of kept text",
         "<path id=\"gone\" d=\"M0 20H90\" display=\"none\"/><text id=\"along\"><textPath xlink:href=\"#gone\">on a "
         "hidden path</textPath></text><g id=\"titled\"><title id=\"tt\">A caption</title>"
         "<rect width=\"3\" height=\"3\"/></g><text id=\"src\" x=\"1\" y=\"9\">copied</text><use id=\"u\" xlink:href=\"#src\" y=\"20\"/>",
         {"gone", "along", "tt", "src", "u"}},
    };
    // Each case is wrapped in kRoot, round-tripped, and then checked three ways: no "skipped"
    // warning, each listed element unchanged, and the output stable.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string original = kRoot + c.body + "</svg>";
        std::vector<std::string> warnings;
        const std::string once = roundTrip(original, &warnings);
        // Other warnings are allowed; only one mentioning "skipped" fails the case.
        for (const std::string& warning : warnings) EXPECT_EQ(warning.find("skipped"), std::string::npos) << warning;
        const pugi::xml_document before = parsed(original), after = parsed(once);
        for (const std::string& id : c.ids) {
            const pugi::xml_node kept = byId(after, id);
            // An ASSERT here ends the whole test, so the cases after a lost element are not run.
            ASSERT_TRUE(kept) << id << " is lost:\n" << once;
            // An empty string from difference means the kept element came back identical,
            // attributes in order and text included.
            EXPECT_EQ(difference(byId(before, id), kept), "") << once;
        }
        // Read again, the file comes back the same, byte for byte.
        EXPECT_EQ(roundTrip(once), once);
    }
}

// Imported text is kept as an opaque item in the stacking order, and on export it is wrapped so
// the group's style and transform still reach it.
TEST(KeptMarkup, KeptTextSitsInItsPlaceWithWhatItInheritedAndItsTransform) {
    const std::string original = kRoot +
                                 "<rect id=\"below\" width=\"10\" height=\"10\"/>"
                                 "<g transform=\"translate(100 50)\" style=\"font-size:12px;fill:red\" opacity=\"0.5\" id=\"g\">"
                                 "<text id=\"t\" x=\"4\" y=\"8\">Hi</text><rect id=\"beside\" width=\"1\" height=\"1\"/></g>"
                                 "<rect id=\"above\" width=\"10\" height=\"10\"/></svg>";
    auto document = importSvg(original, nullptr);
    // Stacking order: below, the group (text, then its sibling), above.
    std::vector<std::pair<std::string, doc::ArtKind>> order;
    // forEach visits art in stacking order; layers are left out so only the drawn items and the
    // group are listed.
    document->forEach([&](const doc::Art& art) {
        if (art.kind != doc::ArtKind::layer) order.emplace_back(art.name, art.kind);
    });
    const std::vector<std::pair<std::string, doc::ArtKind>> expected = {
        {"below", doc::ArtKind::path}, {"g", doc::ArtKind::group}, {"t", doc::ArtKind::opaque},
        {"beside", doc::ArtKind::path}, {"above", doc::ArtKind::path}};
    // The text is the only item of kind opaque: the rects become paths, and the group stays a
    // group that holds the text and its sibling.
    EXPECT_EQ(order, expected);

    const pugi::xml_document after = parsed(exportSvg(*document));
    // The exported text sits inside a wrapper <g> that carries what it inherited and the transform
    // to points.
    const pugi::xml_node wrapper = byId(after, "t").parent();
    EXPECT_STREQ(wrapper.name(), "g");
    // Page: 200 × 100 px = 150 × 75 pt for the 400 × 200 viewBox: 0.375 pt a unit.
    EXPECT_STREQ(wrapper.attribute("transform").value(), "matrix(0.375 0 0 0.375 37.5 18.75)");
    // The group's style properties reach the wrapper as presentation attributes: fill here,
    // font-size on the next line.
    EXPECT_STREQ(wrapper.attribute("fill").value(), "red");
    EXPECT_STREQ(wrapper.attribute("font-size").value(), "12px");
    // Opacity stays on the exported group, the wrapper's parent, and is not copied onto the
    // wrapper, so it is not applied twice.
    EXPECT_STREQ(wrapper.parent().attribute("id").value(), "g");
    EXPECT_STREQ(wrapper.parent().attribute("opacity").value(), "0.5");
}

// The bounds of a kept element in artwork coordinates, through the document.
doc::Rect boundsOf(const doc::Document& document, const std::string& name) {
    // Stays default-constructed when no art has the name; when several share it, the last one
    // visited wins.
    doc::Rect found;
    document.forEach([&](const doc::Art& art) {
        if (art.name == name) found = document.bounds(art.id);
    });
    return found;
}

// Returns 0 when no art has the name, which the metadata check relies on; when several share it,
// the last wins.
doc::ArtId idOf(const doc::Document& document, const std::string& name) {
    doc::ArtId id = 0;
    document.forEach([&](const doc::Art& art) {
        if (art.name == name) id = art.id;
    });
    return id;
}

// Bounds are estimated without drawing: an image from its box, text from its font size and
// character count, a kept shape from its own geometry.
TEST(KeptMarkup, BoundsAreEstimatedForImagesTextAndKeptShapes) {
    // One user unit a point, on a 100 pt high page: artwork y = 100 − y.
    const std::string original =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200pt\" height=\"100pt\" viewBox=\"0 0 200 100\">"
        "<defs><clipPath id=\"c\"><rect width=\"5\" height=\"5\"/></clipPath></defs>"
        "<image id=\"img\" x=\"10\" y=\"20\" width=\"30\" height=\"40\" href=\"a.png\"/>"
        "<text id=\"txt\" x=\"50\" y=\"50\" font-size=\"10\">abcd</text>"
        "<g transform=\"translate(100 0)\"><rect id=\"clip\" x=\"1\" y=\"2\" width=\"3\" height=\"4\" clip-path=\"url(#c)\"/></g>"
        "<metadata id=\"meta\"><title>no place</title></metadata></svg>";
    auto document = importSvg(original, nullptr);
    // x runs from 10 to 40; y from 20 to 60 becomes 100 − 20 = 80 at the top and 100 − 60 = 40 at
    // the bottom.
    EXPECT_EQ(boundsOf(*document, "img"), (doc::Rect{10, 80, 40, 40}));
    // Four characters of 0.6 em, from one em above the baseline to a quarter below it.
    EXPECT_EQ(boundsOf(*document, "txt"), (doc::Rect{50, 60, 74, 47.5}));
    // The rect's own box moved by translate(100 0): x from 101 to 104, y from 100 − 2 = 98 to 100
    // − 6 = 94.
    EXPECT_EQ(boundsOf(*document, "clip"), (doc::Rect{101, 98, 104, 94}));
    // An id of 0 means forEach never visited an art named "meta".
    EXPECT_EQ(idOf(*document, "meta"), 0u) << "metadata stays with the document, not in a layer";
}

TEST(KeptMarkup, KeptObjectsMoveCopyAndGoWithTheDocumentsCommands) {
    const std::string original =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200pt\" height=\"100pt\" viewBox=\"0 0 200 100\">"
        "<image id=\"img\" x=\"10\" y=\"20\" width=\"30\" height=\"40\" href=\"a.png\"/></svg>";
    auto document = importSvg(original, nullptr);
    const doc::ArtId image = idOf(*document, "img");
    // The export before any edit, kept so undoing every command can be checked against it byte for
    // byte.
    const std::string before = exportSvg(*document);

    // Edits between beginCommand and commitCommand form one undoable command, so the move and the
    // copy are undone together.
    document->beginCommand();
    ASSERT_EQ(document->transform(image, doc::Matrix{2, 0, 0, 2, 5, 7}, 2), doc::Status::ok);
    doc::ArtId copy = 0;
    // The copy is placed above the image, and its id comes back through the last argument.
    ASSERT_EQ(document->duplicate(image, doc::Placement::above, image, &copy), doc::Status::ok);
    document->commitCommand("move and copy");
    // Artwork bounds {10, 80, 40, 40} under x' = 2x + 5, y' = 2y + 7 become {25, 167, 85, 87}:
    // 2·10 + 5, 2·80 + 7, 2·40 + 5, 2·40 + 7.
    EXPECT_EQ(document->bounds(image), (doc::Rect{25, 167, 85, 87}));
    EXPECT_EQ(document->bounds(copy), document->bounds(image));
    const pugi::xml_document moved = parsed(exportSvg(*document));
    // Artwork x' = 2x + 5, y' = 2y + 7 is, on the page (y down, 100 pt high), x' = 2x + 5,
    // y' = 2y − 107.
    // The copy takes a fresh id: no two elements share one.
    const auto images = moved.select_nodes("//image");
    ASSERT_EQ(images.size(), 2u);
    // Neither image element is rewritten; each gets a wrapper <g> that carries the page transform.
    // Page y is 100 − artwork y, so y' = 100 − (2(100 − y) + 7) = 2y − 107.
    for (const auto& found : images)
        EXPECT_STREQ(found.node().parent().attribute("transform").value(), "matrix(2 0 0 2 5 -107)");
    // The first image is the original element, unchanged.
    EXPECT_EQ(difference(byId(parsed(original), "img"), images[0].node()), "");
    // For the copy the first difference is its id, renamed with a "-copy2" suffix.
    EXPECT_EQ(difference(byId(parsed(original), "img"), images[1].node()), "/image: attribute id=\"img\" became id=\"img-copy2\"");

    document->beginCommand();
    ASSERT_EQ(document->dispose(copy), doc::Status::ok);
    document->commitCommand("delete");
    EXPECT_EQ(parsed(exportSvg(*document)).select_nodes("//image").size(), 1u);
    // The first undo brings the deleted copy back; the second undoes the move and the copy.
    ASSERT_TRUE(document->undoCommand());
    ASSERT_TRUE(document->undoCommand());
    EXPECT_EQ(exportSvg(*document), before);
    // Redo reapplies the move-and-copy command, so the image has its moved bounds again.
    ASSERT_TRUE(document->redoCommand());
    EXPECT_EQ(document->bounds(image), (doc::Rect{25, 167, 85, 87}));
}

// A copy renames every id inside it with one suffix, and references within the copy are pointed at
// the renamed targets.
TEST(KeptMarkup, ACopyTakesFreshIdsAndTheReferencesInsideItFollow) {
    // A clipping nested viewport is kept whole, its gradient inside it.
    auto document = importSvg(kRoot + "<svg id=\"badge\" width=\"50\" height=\"50\" viewBox=\"0 0 10 10\"><defs>"
                                      "<linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/></linearGradient></defs>"
                                      "<circle id=\"dot\" cx=\"5\" cy=\"5\" r=\"8\" fill=\"url(#g)\"/></svg></svg>",
                              nullptr);
    const doc::ArtId badge = idOf(*document, "badge");
    // The nested svg, whose circle of radius 8 reaches past its 10 × 10 viewBox, is kept as one
    // opaque item.
    ASSERT_EQ(document->find(badge)->kind, doc::ArtKind::opaque);
    document->beginCommand();
    doc::ArtId copy = 0;
    ASSERT_EQ(document->duplicate(badge, doc::Placement::above, badge, &copy), doc::Status::ok);
    // The second copy overwrites copy; the two copies take the suffixes "-copy2" and "-copy3" in
    // turn.
    ASSERT_EQ(document->duplicate(badge, doc::Placement::above, badge, &copy), doc::Status::ok);
    document->commitCommand("copy twice");
    const pugi::xml_document written = parsed(exportSvg(*document));
    std::multiset<std::string> ids;
    // A multiset, so any id written twice would show up as a duplicate.
    for (const auto& found : written.select_nodes("//*[@id]")) ids.insert(found.node().attribute("id").value());
    EXPECT_EQ(ids, (std::multiset<std::string>{"badge", "g", "dot", "badge-copy2", "g-copy2", "dot-copy2", "badge-copy3", "g-copy3",
                                                "dot-copy3"}));
    EXPECT_STREQ(byId(written, "dot").attribute("fill").value(), "url(#g)");
    // Each copy's circle points at its own copy of the gradient, never at the original's.
    EXPECT_STREQ(byId(written, "dot-copy2").attribute("fill").value(), "url(#g-copy2)");
    EXPECT_STREQ(byId(written, "dot-copy3").attribute("fill").value(), "url(#g-copy3)");
}

// A <use> of a modeled group is replaced by an expanded copy, and the elements in that copy carry
// no ids.
TEST(KeptMarkup, AUseOfDrawnArtIsExpandedAndItsCopiesRepeatNoId) {
    // The group is modeled (its geometry rewritten in points), so a <use> kept whole would show
    // it scaled twice: the copy is made here, its text kept as a copy.
    const pugi::xml_document written = parsed(roundTrip(kRoot + "<g id=\"grp\"><rect id=\"r\" width=\"40\" height=\"40\"/>"
                                                                "<text id=\"t\" y=\"90\">Hi</text></g><use xlink:href=\"#grp\" x=\"100\"/></svg>"));
    // No <use> remains in the output.
    EXPECT_EQ(written.select_nodes("//use").size(), 0u);
    // The original text and the text in the expanded copy.
    EXPECT_EQ(written.select_nodes("//text").size(), 2u);
    // Each original id is written exactly once, so the expanded copy repeats none of them.
    for (const char* id : {"grp", "r", "t"})
        EXPECT_EQ(written.select_nodes(("//*[@id='" + std::string(id) + "']").c_str()).size(), 1u) << id;
}

// An <a> comes back with its href and target exactly as read.
TEST(KeptMarkup, ALinkIsKeptWithItsAddress) {
    const std::string original = kRoot + "<a id=\"home\" href=\"https://example.org/\" target=\"_blank\">"
                                          "<rect width=\"10\" height=\"10\"/></a></svg>";
    const pugi::xml_document written = parsed(roundTrip(original));
    EXPECT_EQ(difference(byId(parsed(original), "home"), byId(written, "home")), "");
}

// Written the way Inkscape saves a drawing: its namespaces, document settings, RDF metadata,
// layers with labels and a transform, ids and labels on everything.
const char* const kInkscapeFile = R"svg(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<svg
   width="210mm"
   height="297mm"
   viewBox="0 0 210 297"
   version="1.1"
   id="svg8"
   inkscape:version="1.2.2 (b0a8486541, 2022-12-01)"
   sodipodi:docname="poster.svg"
   xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
   xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
   xmlns="http://www.w3.org/2000/svg"
   xmlns:svg="http://www.w3.org/2000/svg"
   xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"
   xmlns:cc="http://creativecommons.org/ns#"
   xmlns:dc="http://purl.org/dc/elements/1.1/">
  <sodipodi:namedview
     id="namedview7"
     pagecolor="#ffffff"
     bordercolor="#666666"
     inkscape:pageshadow="2"
     inkscape:zoom="0.7"
     inkscape:cx="400"
     inkscape:cy="560"
     inkscape:document-units="mm"
     inkscape:current-layer="layer1" />
  <defs
     id="defs2">
    <linearGradient
       inkscape:collect="always"
       id="linearGradient1">
      <stop style="stop-color:#ff0000;stop-opacity:1" offset="0" id="stop1" />
      <stop style="stop-color:#0000ff;stop-opacity:1" offset="1" id="stop2" />
    </linearGradient>
  </defs>
  <metadata
     id="metadata5">
    <rdf:RDF>
      <cc:Work
         rdf:about="">
        <dc:format>image/svg+xml</dc:format>
        <dc:type
           rdf:resource="http://purl.org/dc/dcmitype/StillImage" />
        <dc:title>Poster</dc:title>
      </cc:Work>
    </rdf:RDF>
  </metadata>
  <g
     inkscape:label="Background"
     inkscape:groupmode="layer"
     id="layer1"
     transform="translate(0,-10)">
    <rect
       style="fill:#ffcc00;stroke:none;stroke-width:0.26"
       id="rect10"
       width="180"
       height="120"
       x="15"
       y="30"
       inkscape:label="Panel" />
  </g>
  <g
     inkscape:groupmode="layer"
     id="layer2"
     inkscape:label="Words">
    <text
       xml:space="preserve"
       style="font-size:10.5833px;line-height:1.25;font-family:sans-serif;stroke-width:0.264583"
       x="20"
       y="60"
       id="text12"
       inkscape:label="Headline"><tspan
         sodipodi:role="line"
         id="tspan10"
         x="20"
         y="60"
         style="stroke-width:0.264583">Summer  Fair</tspan></text>
    <path
       style="fill:url(#linearGradient1);stroke:#000000;stroke-width:0.5"
       d="m 20,200 h 100 v 30 h -100 z"
       id="path14"
       sodipodi:nodetypes="ccccc"
       inkscape:label="Banner" />
  </g>
</svg>
)svg";

TEST(KeptMarkup, AnInkscapeFileKeepsItsSettingsMetadataLayersAndLabels) {
    std::vector<std::string> warnings;
    const std::string once = roundTrip(kInkscapeFile, &warnings);
    // gtest evaluates the streamed message only when the check fails, so front() is never called
    // on an empty vector.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    const pugi::xml_document before = parsed(kInkscapeFile), after = parsed(once);
    // The editor's named view, the RDF metadata, a gradient and the text are each compared node by
    // node.
    for (const char* id : {"namedview7", "metadata5", "linearGradient1", "text12"}) {
        ASSERT_TRUE(byId(after, id)) << id << " is lost:\n" << once;
        EXPECT_EQ(difference(byId(before, id), byId(after, id)), "");
    }
    const pugi::xml_node root = after.document_element();
    // The root keeps its own id, the editor's attributes and its namespace declarations, each with
    // its value.
    for (const char* attribute : {"id", "inkscape:version", "sodipodi:docname", "xmlns:sodipodi", "xmlns:rdf", "xmlns:cc",
                                  "xmlns:dc", "xmlns:svg"})
        EXPECT_STREQ(root.attribute(attribute).value(), before.document_element().attribute(attribute).value()) << attribute;
    std::vector<std::string> layers;
    // Layers come back as top-level <g> elements in their original order, with their labels.
    for (const pugi::xml_node& layer : root.children("g")) layers.push_back(layer.attribute("inkscape:label").value());
    EXPECT_EQ(layers, (std::vector<std::string>{"Background", "Words"}));
    EXPECT_STREQ(byId(after, "layer1").attribute("inkscape:label").value(), "Background");
    EXPECT_STREQ(byId(after, "layer2").attribute("inkscape:label").value(), "Words");
    EXPECT_STREQ(byId(after, "rect10").attribute("inkscape:label").value(), "Panel");
    EXPECT_STREQ(byId(after, "path14").attribute("inkscape:label").value(), "Banner");
    // The path is modeled and its points are rewritten, so the editor's node-type hints for it are
    // dropped.
    EXPECT_FALSE(byId(after, "path14").attribute("sodipodi:nodetypes")) << "it describes points we rewrite";
    // Read a second time, the output comes back byte for byte.
    EXPECT_EQ(roundTrip(once), once);
}

// undrawnWarning counts only what PDF and PNG leave out. Here that is the image: the two texts,
// the title and the rect are not counted.
TEST(KeptMarkup, PdfAndPngNameWhatTheyLeaveOutInOneLine) {
    auto document = importSvg(kRoot + "<text>a</text><text>b</text><image width=\"1\" height=\"1\" href=\"a.png\"/>"
                                      "<g><title>a caption draws nothing</title></g><rect width=\"1\" height=\"1\"/></svg>",
                              nullptr);
    EXPECT_EQ(undrawnWarning(*document), "1 kept element is not drawn: image (only SVG output keeps them: foreign objects "
                                         "and media, images and <use> of other files)");
    // With nothing left undrawn the warning is empty, not a line saying "0".
    EXPECT_EQ(undrawnWarning(*importSvg(kRoot + "<rect width=\"1\" height=\"1\"/></svg>", nullptr)), "");
    // PDF export still succeeds and writes output when an element is not drawn.
    EXPECT_FALSE(exportPdf(*document).empty());
}

// The namespace of an element's name, as its declarations in scope give it.
std::string namespaceOf(const pugi::xml_node& node) {
    // A prefix such as "x" in "x:note" is looked up as "xmlns:x"; an unprefixed name is looked up
    // as "xmlns".
    const std::string name = node.name();
    const auto colon = name.find(':');
    const std::string declaration = colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
    // The search climbs element ancestors only, and the nearest declaration wins, so "x:note"
    // under a <g xmlns:x="urn:example"> gives "urn:example".
    for (pugi::xml_node at = node; at && at.type() == pugi::node_element; at = at.parent())
        if (pugi::xml_attribute found = at.attribute(declaration.c_str())) return found.value();
    // With no declaration in scope, an unprefixed or "svg:"-prefixed name counts as SVG, and any
    // other prefix gives "".
    return colon == std::string::npos || name.starts_with("svg:") ? "http://www.w3.org/2000/svg" : "";
}

// An element and its content, namespace declarations left out.
void canonical(const pugi::xml_node& node, std::string& out) {
    // Text and CDATA add their text unescaped, so "&lt;" in markup and "<" in a CDATA section read
    // the same.
    if (node.type() != pugi::node_element) {
        out += node.value();
        return;
    }
    out += '<';
    out += node.name();
    // Namespace declarations are skipped, so an element reads the same whether it declares a
    // prefix itself or inherits it.
    for (pugi::xml_attribute attribute = nextAttribute(node.first_attribute()); attribute;
         attribute = nextAttribute(attribute.next_attribute()))
        out += std::string(" ") + attribute.name() + "=\"" + attribute.value() + '"';
    out += '>';
    for (pugi::xml_node child : node.children()) canonical(child, out);
    // End tags carry no name, since each start tag already gives it.
    out += "</>";
}

std::string canonical(const pugi::xml_node& node) {
    std::string out;
    canonical(node, out);
    return out;
}

// Every element of the suite that the document does not model (and every element drawn
// through a clipping path, mask, filter or markers, or a viewport or link not displayed) is in
// the round trip's output, as it was.
TEST(KeptMarkup, TheSvgSuiteRoundTripKeepsEveryElement) {
    // Local names of SVG elements the document models; every other element must come back
    // verbatim.
    static const std::set<std::string> kModeled = {"svg", "g", "a", "use", "defs", "path", "rect", "circle",
                                                   "ellipse", "line", "polyline", "polygon"};
    auto modeled = [](const pugi::xml_node& node) {
        const std::string name = node.name();
        // When there is no colon, find gives npos and npos + 1 wraps to 0, so the whole name is
        // looked up. Only SVG-namespace names count, so "x:path" or a <path> under another default
        // namespace is treated as kept.
        return namespaceOf(node) == "http://www.w3.org/2000/svg" && kModeled.count(name.substr(name.find(':') + 1));
    };
    int files = 0, checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(KELVO_SVG_SUITE)) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The file is read as raw bytes, so the import sees whatever encoding it declares.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string once;
        try {
            once = roundTrip(text);
        } catch (const Error&) {
            // Files that throw Error are skipped and not counted in files.
            continue;  // a document we cannot read at all
        }
        ++files;
        // The source is converted the way the import reads it before being parsed, so a file in
        // another encoding can be compared as text with the UTF-8 output.
        svg::convertToUtf8(text, entry.path().string());  // as the import reads it: compared as text
        pugi::xml_document before, after;
        // Both sides parse with pugixml's default options, so whitespace-only text is dropped from
        // both before comparing.
        if (!before.load_string(text.c_str()) || !after.load_string(once.c_str())) {
            ADD_FAILURE() << entry.path() << ": the output does not parse";
            continue;
        }
        std::multiset<std::string> written;
        // Output elements are gathered by canonical form, so a kept element is found wherever it
        // was written.
        for (const auto& node : after.select_nodes("//*")) written.insert(canonical(node.node()));
        for (const auto& found : before.select_nodes("//*")) {
            const pugi::xml_node node = found.node();
            // The root is skipped; its attributes are not required to match.
            if (node == before.document_element()) continue;
            // A modeled element is still required verbatim when it has a clip-path, mask, filter
            // or marker attribute, or when it is an svg or a with display="none". Only attributes
            // are checked here, not style properties.
            const bool keptWhole = node.attribute("clip-path") || node.attribute("mask") || node.attribute("filter") ||
                                   node.attribute("marker-start") || node.attribute("marker-mid") ||
                                   node.attribute("marker-end") ||
                                   (std::string_view(node.attribute("display").value()) == "none" &&
                                    (std::string_view(node.name()) == "svg" || std::string_view(node.name()) == "a"));
            if (modeled(node) && !keptWhole) continue;
            // Inside a kept element it comes with it: a kept element is compared once, whole.
            bool inside = false;
            // Ancestors are checked up to, but not including, the root. Under any unmodeled
            // ancestor the element is skipped, because that ancestor's canonical form already
            // holds it.
            for (pugi::xml_node up = node.parent(); up != before.document_element() && !inside; up = up.parent())
                inside = !modeled(up);
            if (inside) continue;
            ++checked;
            EXPECT_TRUE(written.count(canonical(node))) << entry.path() << ": lost " << canonical(node) << "\nin\n" << once;
        }
    }
    // The test fails unless more than 400 files were read and more than 300 elements checked, so a
    // suite that yields few files cannot pass.
    EXPECT_GT(files, 400);
    EXPECT_GT(checked, 300);
}

}  // namespace
}  // namespace kelvo::io
