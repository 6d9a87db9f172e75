// Tessivo's dialog through the real host: presets, Tumble, enabling, pages, pick buttons, and
// the preview/OK/Cancel/Go protocol seen from the document and the record.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "edge_host_fixture.h"
#include "io/io.h"
#include "record_words.h"

namespace kelvo::testing {
namespace {

// Each name is chosen by its text, and its position in this array is the index passed to
// ApplyEdgePreset, so the order must stay as it is: position 0 is " Reset", followed by presets 01
// to 20.
const char* const kPresetNames[kEdgePresetCount] = {
    " Reset",     " Preset 01", " Preset 02", " Preset 03", " Preset 04", " Preset 05", " Preset 06",
    " Preset 07", " Preset 08", " Preset 09", " Preset 10", " Preset 11", " Preset 12", " Preset 13",
    " Preset 14", " Preset 15", " Preset 16", " Preset 17", " Preset 18", " Preset 19", " Preset 20",
};

// Every entry writes Reset and its changes into the record, switches Preview on and shows
// every value in its item: the record the dialog reads back is the preset, word for word.
TEST_F(EdgeHostTest, EveryPresetTurnsPreviewOnAndShowsItsValues) {
    // This first use moves many fields away from their first-use values. A preset that skipped
    // writing Reset before its own changes would then leave one of them behind and show up as a
    // differing word.
    ASSERT_EQ(use({set("Sketch repeats", 4), check("Drop shadow"), uncheck("Link edges"), set("Teeth gap(p)#2", 33),
                   choose("103", " Slant 8"), set("Interpolate2", 12)}),
              kResultOk);
    // The protocol writes these words itself (final run, preview drawn, the dialog bounds and
    // whether they were saved), so they differ between the expected and the actual record for
    // reasons other than the preset and are left out of the comparison.
    const std::vector<std::size_t> protocolWords = joinedWords(
        {EDGE_WORDS(finalRun), EDGE_WORDS(previewDrawn), EDGE_WORDS(dialogBounds), EDGE_WORDS(dialogBoundsSaved)});
    for (int32_t index = 0; index < kEdgePresetCount; ++index) {
        SCOPED_TRACE(kPresetNames[index]);
        // The expected record starts from the current one, so fields a preset leaves alone match
        // by construction.
        EdgeFrameParams expected = record();
        ApplyEdgePreset(expected, index, KvRealPoint{306, 396});
        bool previewShown = false;
        // Item 3's boolean is taken as the Preview box the dialog shows, so the check covers the
        // item and not only the record.
        driver.inspect = [&](toolkit::Dialog& d) { previewShown = d.item(3)->boolValue; };
        // Preview is switched off first, so only the preset can switch it back on. A preset that
        // left Preview untouched would fail here.
        ASSERT_EQ(dialog({uncheck("Preview"), preset(kPresetNames[index])}), kResultOk);
        EXPECT_TRUE(previewShown);
        EXPECT_EQ(record().preview, 1);
        EXPECT_EQ(record().previewDrawn, 1) << "the preset was drawn";
        // outside removes the protocol words from the differing positions. An empty result means
        // every other word equals the expected preset.
        EXPECT_EQ(outside(differingWords(expected, record()), protocolWords), std::vector<std::size_t>{});
        // Go ends each run, so the next preset opens a fresh dialog with the record this run left
        // behind.
        ASSERT_EQ(loader.go(filter()), kResultOk);
    }
}

TEST_F(EdgeHostTest, ReopensOnThePageAndAtThePositionOfTheLastOk) {
    // The record stores the chosen page as 4, and OK marks the bounds as saved.
    ASSERT_EQ(use({click("133")}), kResultOk);  // the "Apply" page
    EXPECT_EQ(record().page, 4);
    EXPECT_EQ(record().dialogBoundsSaved, 1);
    // The bounds written straight into the record must be where the next opening places the
    // dialog.
    record().dialogBounds = KvIntRect{40, 50, 640, 270};  // as if the user had moved it before OK

    KvIntRect opened{};
    std::map<int32_t, bool> visible;
    int32_t captionFont = -1;
    driver.inspect = [&](toolkit::Dialog& d) {
        opened = d.bounds;
        // Only the items named here are sampled. On page 4 just item 20 is expected to be visible.
        for (int32_t id : {4, 20, 24, 60}) visible[id] = d.item(id)->visible;
        // A font of 5 on item 139 marks the current page's caption.
        captionFont = d.item(139)->font;
    };
    ASSERT_EQ(use({}), kResultOk);
    EXPECT_TRUE(opened == (KvIntRect{40, 50, 640, 270}));
    EXPECT_EQ(visible, (std::map<int32_t, bool>{{4, false}, {20, true}, {24, false}, {60, false}}));
    EXPECT_EQ(captionFont, 5) << "the page's caption is emphasised";
    EXPECT_TRUE(record().dialogBounds == (KvIntRect{40, 50, 640, 270}));
}

TEST_F(EdgeHostTest, ResetLeavesZoomPageAndPositionAlone) {
    // This use sets zoom 150, page 6 (button 135) and a teeth height of 60, so Reset has something
    // to change and something it must keep.
    ASSERT_EQ(use({set("37", 150), click("135"), set("Teeth height(p)", 60)}), kResultOk);
    record().dialogBounds = KvIntRect{40, 50, 640, 270};
    ASSERT_EQ(use({preset(" Reset")}), kResultOk);
    EXPECT_FLOAT_EQ(record().teethHeight[0], 100.0f) << "Reset did apply";
    EXPECT_FLOAT_EQ(record().viewZoom, 150.0f);
    // The record keeps the zoom as a percentage, while the host view holds it as a factor: 150
    // becomes 1.5.
    EXPECT_FLOAT_EQ(host.view().zoom, 1.5f);
    EXPECT_EQ(record().page, 6);
    EXPECT_TRUE(record().dialogBounds == (KvIntRect{40, 50, 640, 270}));
    EXPECT_EQ(record().dialogBoundsSaved, 1);
}

TEST_F(EdgeHostTest, TumbleLeavesItsUntouchedFieldsAlone) {
    // Fields outside Tumble's set are moved off their defaults first. If Tumble overwrote any of
    // them, that field would appear among the changed words.
    ASSERT_EQ(use({choose("102", " Base-Top"), set("Start point(p)", 50), set("Start point(p)#2", 60),
                   check("Start [R]"), check("Fill [R]"), check("Opacity [R]"), check("Swatch [R]"),
                   uncheck("Link edges"), uncheck("Closed path"), check("Add base to height"), check("Teeth [R]"),
                   check("Drop shadow"), check("Half fill shadow"), check("Shadow direction (R)"),
                   set("Sketch repeats", 2), set("Sketch weight (/10p)", 15), choose("104", " Random reduced"),
                   uncheck("Sketch shift (R)"), set("37", 120), click("134")}),
              kResultOk);
    const EdgeFrameParams before = record();
    ASSERT_EQ(use({click("Tumble")}), kResultOk);

    // These are the words Tumble may change. finalRun and previewDrawn are included because the
    // use that runs Tumble also runs the protocol.
    const std::vector<std::size_t> tumbled = joinedWords({
        EDGE_WORDS(teethHeight), EDGE_WORDS(teethGap), EDGE_WORDS(teethSlant), EDGE_WORDS(teethBase),
        EDGE_WORDS(teethCount), EDGE_WORDS(skipCount), EDGE_WORDS(createCount), EDGE_WORDS(frameCount),
        EDGE_WORDS(randomWarp), EDGE_WORDS(slantOption), EDGE_WORDS(centreAnchor), EDGE_WORDS(centreDirection),
        EDGE_WORDS(interp1AnchorPct), EDGE_WORDS(interp1HandlePct), EDGE_WORDS(interp1CentreX),
        EDGE_WORDS(interp1CentreY), EDGE_WORDS(interp2AnchorPct), EDGE_WORDS(interp2HandlePct),
        EDGE_WORDS(interp2CentreX), EDGE_WORDS(interp2CentreY), EDGE_WORDS(finalRun), EDGE_WORDS(previewDrawn),
    });
    const std::vector<std::size_t> changed = differingWords(before, record());
    EXPECT_EQ(outside(changed, tumbled), std::vector<std::size_t>{});
    // Without this check, a Tumble that did nothing would still pass the subset test above.
    EXPECT_NE(record().teethHeight[0], before.teethHeight[0]) << "Tumble did run";
}

// ---- Enabling: what the user can change. An action on a disabled item is refused, so each
// group of settings takes the user's values only while the setting it depends on allows it.

// Whether the dialog takes every action of `script` (then OK); the record is put back after.
bool takes(EdgeHostTest& test, std::vector<Action> script) {
    // The record is put back after every probe, so each script starts from the same record no
    // matter what an earlier probe wrote.
    const EdgeFrameParams saved = test.record();
    const KvResult result = test.dialog(std::move(script));
    test.record() = saved;
    // A refused action ends the dialog as cancelled, so anything other than OK counts as refused.
    return result == kResultOk;
}

// Sets columns 2 to 4 of all five teeth rows, fifteen actions in all. With edges linked these
// columns are disabled.
std::vector<Action> sideTwoToFour() {
    std::vector<Action> actions;
    for (const char* row : {"Teeth height(p)", "Teeth gap(p)", "Teeth slant(p)", "Teeth base(p)", "Number of teeth"}) {
        for (const char* column : {"#2", "#3", "#4"}) actions.push_back(set(std::string(row) + column, 12));
    }
    return actions;
}
// The centre fields of each interpolation, enabled only while that interpolation has a nonzero
// amount.
const std::vector<Action> kInterp1Centre = {set("Interpolate1#3", 10), set("Interpolate1#4", 10)};
const std::vector<Action> kInterp2Centre = {set("Interpolate2#3", 10), set("Interpolate2#4", 10)};
// The shadow options, enabled only while Drop shadow is checked.
const std::vector<Action> kShadowOptions = {check("Shadow direction (R)"), check("Shadow opacity (R)"),
                                            check("Half fill shadow"), check("Shadow scaling (R)")};
// The sketch options, enabled only while Sketch repeats is above 0.
const std::vector<Action> kSketchOptions = {set("Sketch weight (/10p)", 10), set("Sketch shift (p)", 3),
                                            choose("104", " Reduced"), uncheck("Sketch shift (R)"),
                                            uncheck("Sketch weight (R)")};

TEST_F(EdgeHostTest, SettingsTakeTheUsersValuesOnlyWhileWhatTheyDependOnAllowsIt) {
    ASSERT_EQ(dialog({}), kResultOk);  // the record exists from here on
    struct Case {
        const char* name;
        std::vector<Action> first;
        std::vector<std::vector<Action>> taken, refused;
    };
    // Each case's "first" script enables some settings. Every action in "taken" must then be
    // accepted, and every action in "refused" must still be blocked. The cases that go back to 0
    // check that setting an amount to 0 disables its group again.
    const Case cases[] = {
        {"first use", {}, {}, {sideTwoToFour(), kInterp1Centre, kInterp2Centre, kShadowOptions, kSketchOptions}},
        {"link off", {uncheck("Link edges")}, {sideTwoToFour()}, {kInterp1Centre}},
        {"Interpolate1 anchor amount", {set("Interpolate1", 25)}, {kInterp1Centre}, {kInterp2Centre}},
        {"Interpolate1 back to 0", {set("Interpolate1", 25), set("Interpolate1", 0)}, {}, {kInterp1Centre}},
        {"Interpolate2 direction amount", {set("Interpolate2#2", -40)}, {kInterp2Centre}, {kInterp1Centre}},
        {"drop shadow", {check("Drop shadow")}, {kShadowOptions}, {kSketchOptions}},
        {"sketch repeats", {set("Sketch repeats", 1)}, {kSketchOptions}, {kShadowOptions}},
        {"sketch repeats back to 0", {set("Sketch repeats", 1), set("Sketch repeats", 0)}, {}, {kSketchOptions}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& group : c.taken) {
            for (const Action& action : group) {
                // Each action is tried alone after "first", so a refusal is traced to that one
                // action and not to one earlier in its group.
                std::vector<Action> script = c.first;
                script.push_back(action);
                EXPECT_TRUE(takes(*this, script)) << action.describe();
            }
        }
        for (const auto& group : c.refused) {
            for (const Action& action : group) {
                std::vector<Action> script = c.first;
                script.push_back(action);
                EXPECT_FALSE(takes(*this, script)) << action.describe();
            }
        }
    }
}

TEST_F(EdgeHostTest, ActionsOnDisabledItemsAreRefusedAndChangeNothing) {
    ASSERT_EQ(use({}), kResultOk);
    const std::string document = host.document().debugDump();
    // A raw byte snapshot, so any change a refused script made to any field of the record would
    // show.
    const std::vector<unsigned char> bytes = recordBytes();
    // The last script sets an enabled field, hits a disabled one and then sets the enabled field
    // again. The teeth gap written before the refusal must not stay in the document or the record
    // either.
    const std::vector<Action> refused[] = {
        {set("Teeth height(p)#2", 50)},
        {set("27", 9)},
        {check("Shadow opacity (R)")},
        {set("Interpolate1#3", 10)},
        {choose("104", " Reduced")},
        {set("Teeth gap(p)", 20), check("Half fill shadow"), set("Teeth gap(p)", 30)},
    };
    for (const auto& script : refused) {
        SCOPED_TRACE(script.back().describe());
        EXPECT_EQ(dialog(script), kResultCancelled);
        // The driver's failure text must name the disabled item as the cause, which tells a
        // refusal apart from any other cancel.
        EXPECT_NE(driver.failure().find("disabled"), std::string::npos) << driver.failure();
        EXPECT_EQ(host.document().debugDump(), document);
        EXPECT_EQ(recordBytes(), bytes);
    }
}

// ---- The preview, OK, Cancel and Go.

TEST_F(EdgeHostTest, CancelAfterSeveralPreviewsLeavesDocumentAndRecordAsBefore) {
    // The setup moves off the default page with button 132, so the byte comparison below also
    // covers the page.
    ASSERT_EQ(use({set("Teeth height(p)", 80), click("132")}), kResultOk);
    const std::string dump = host.document().debugDump();
    const std::string json = io::exportJson(host.document());
    const std::size_t layers = host.document().layers().size();
    const std::vector<unsigned char> bytes = recordBytes();

    // Every step here that draws or changes the record is undone by the final cancel: previews, a
    // new layer, a preset, Tumble, Shuffle, a page change and a zoom change.
    EXPECT_EQ(dialog({set("Teeth height(p)", 50), check("Create on new layer"), set("Number of edges", 4),
                      check("Drop shadow"), set("Sketch repeats", 3), preset(" Preset 19"), click("Tumble"),
                      check("Warp [R]"), click("Shuffle"), click("134"), set("37", 250), cancel()}),
              kResultCancelled);
    EXPECT_EQ(host.document().layers().size(), layers) << "the layers the previews made are gone";
    EXPECT_EQ(host.document().debugDump(), dump);
    EXPECT_EQ(io::exportJson(host.document()), json);
    EXPECT_EQ(recordBytes(), bytes) << "byte for byte, page and zoom included";
    EXPECT_EQ(record().previewDrawn, 0);
    // A transcript that ends in the dialog entry, with nothing after it, means the cancel was not
    // reported as an error.
    EXPECT_TRUE(driver.transcript().size() == 2 && driver.transcript().back().kind == "dialog")
        << "a cancel shows no error";
}

TEST_F(EdgeHostTest, OkWithPreviewOnKeepsThePreviewAndGoDrawsNothingMore) {
    // Two edits give two previews. Only one path may remain.
    ASSERT_EQ(dialog({set("Teeth height(p)", 50), set("Teeth height(p)", 70)}), kResultOk);
    ASSERT_EQ(paths().size(), 1u) << "each preview replaces the last";
    EXPECT_GE(host.redrawCount(), 3) << "every preview asks for a redraw";
    const std::string dump = host.document().debugDump();
    const int redraws = host.redrawCount();
    // With a kept preview, Go changes neither the document nor the redraw count. It only clears
    // previewDrawn and sets finalRun.
    EXPECT_EQ(loader.go(filter()), kResultOk);
    EXPECT_EQ(host.document().debugDump(), dump);
    EXPECT_EQ(host.redrawCount(), redraws);
    EXPECT_EQ(record().previewDrawn, 0);
    EXPECT_EQ(record().finalRun, 1);
}

TEST_F(EdgeHostTest, OkWithPreviewOffDrawsOnceOnGo) {
    ASSERT_EQ(dialog({uncheck("Preview"), set("Teeth height(p)", 50)}), kResultOk);
    EXPECT_EQ(record().previewDrawn, 0);
    ASSERT_EQ(paths().size(), 1u) << "switching the preview off leaves the last preview";
    // The preview left over from opening the dialog still has the first-use height of 100. Go must
    // replace it with the height of 50.
    EXPECT_FLOAT_EQ(lastAnchors()[1].y, kStartY + 100);
    const int redraws = host.redrawCount();
    EXPECT_EQ(loader.go(filter()), kResultOk);
    // The final run adds no redraw of its own.
    EXPECT_EQ(host.redrawCount(), redraws) << "a final run leaves redrawing to the host";
    ASSERT_EQ(paths().size(), 1u) << "Go takes the stale preview away and draws once";
    EXPECT_FLOAT_EQ(lastAnchors()[1].y, kStartY + 50);
}

TEST_F(EdgeHostTest, AFailedPreviewIsNotKeptAndGoReportsTheFailure) {
    // Locking the current layer makes every draw fail, during the previews and on Go alike.
    ASSERT_EQ(host.document().setLayerLocked(host.document().currentLayer(), true), doc::Status::ok);
    ASSERT_EQ(dialog({set("Teeth height(p)", 50)}), kResultOk);
    EXPECT_EQ(record().previewDrawn, 0);
    EXPECT_EQ(err.str(), "") << "preview failures are not shown";
    EXPECT_EQ(loader.go(filter()), kResultLayerLocked);
    // The failure reaches the error stream only on Go, with its code in parentheses.
    EXPECT_NE(err.str().find("(SEGM)"), std::string::npos) << err.str();

    ASSERT_EQ(host.document().setLayerLocked(host.document().currentLayer(), false), doc::Status::ok);
    // Go is run again on the same record once the layer is unlocked, and the draw that failed
    // before now succeeds.
    EXPECT_EQ(loader.go(filter()), kResultOk) << "the repeated filter draws once the layer is free";
    EXPECT_EQ(paths().size(), 1u);
}

// ---- Pick buttons: the mouse's artwork x sets one value and its box.

TEST_F(EdgeHostTest, PickButtonsWriteTheirFieldFromTheMouseX) {
    struct Case {
        const char* button;
        double x;
        int32_t box;
        double expected;
        // Reads the record field the button writes, widened to double so real and integer fields
        // compare the same way.
        double (*field)(const EdgeFrameParams&);
    };
    // The pairs fix a ratio for each button: 150 gives x/2, 151 and 153 give x/6, 152 gives x/15,
    // 154 gives x/10, and 155 and 156 give x/20. Integer fields truncate toward zero, so 257
    // becomes 25, -25 becomes -2 and -45 becomes -2.
    const Case cases[] = {
        {"150", 300, 4, 150, [](const EdgeFrameParams& p) -> double { return p.teethHeight[0]; }},
        {"151", 300, 8, 50, [](const EdgeFrameParams& p) -> double { return p.teethGap[0]; }},
        {"151", -60, 8, -10, [](const EdgeFrameParams& p) -> double { return p.teethGap[0]; }},
        {"152", 300, 12, 20, [](const EdgeFrameParams& p) -> double { return p.teethSlant[0]; }},
        {"153", -60, 16, -10, [](const EdgeFrameParams& p) -> double { return p.teethBase[0]; }},
        {"154", 257, 24, 25, [](const EdgeFrameParams& p) -> double { return p.teethCount[0]; }},
        {"154", -25, 24, -2, [](const EdgeFrameParams& p) -> double { return p.teethCount[0]; }},
        {"155", 99, 20, 4, [](const EdgeFrameParams& p) -> double { return p.skipCount; }},
        {"155", -45, 20, -2, [](const EdgeFrameParams& p) -> double { return p.skipCount; }},
        {"156", 250, 21, 12, [](const EdgeFrameParams& p) -> double { return p.createCount; }},
        {"156", -45, 21, -2, [](const EdgeFrameParams& p) -> double { return p.createCount; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("button ") + c.button + " at x " + std::to_string(c.x));
        double shown = 0;
        driver.inspect = [&](toolkit::Dialog& d) {
            const toolkit::Item& box = *d.item(c.box);
            // Reads whichever value the box's spin type holds.
            shown = box.isRealSpin() ? box.realValue : box.intValue;
        };
        ASSERT_EQ(dialog({preset(" Reset"), pick(c.button, c.x)}), kResultOk);
        EXPECT_NEAR(c.field(record()), c.expected, 1e-4) << "kept as written, even outside the box's range";
        EXPECT_NEAR(shown, c.expected, 1e-4);
        EXPECT_EQ(record().previewDrawn, 1) << "the picked value was drawn";
        ASSERT_EQ(loader.go(filter()), kResultOk);
    }
}

}  // namespace
}  // namespace kelvo::testing
