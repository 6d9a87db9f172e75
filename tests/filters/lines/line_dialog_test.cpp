// The dialog through the real host: presets, Tumble, enable rules, pages, the preview protocol,
// the pick buttons and the zoom box.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "line_host_fixture.h"

namespace kelvo::testing {
namespace {

// Copies the record with the fields a run or an OK changes on its own set aside.
LineParams settingsOf(const LineParams& record) {
    // Zeroing finalRun, previewDrawn, dialogBoundsSaved and dialogBounds lets two records compare
    // equal when they differ only by a run, a drawn preview or a saved dialog position. Every
    // other field still counts.
    LineParams settings = record;
    settings.finalRun = settings.previewDrawn = settings.dialogBoundsSaved = 0;
    settings.dialogBounds = {};
    return settings;
}

bool sameSettings(const LineParams& a, const LineParams& b) {
    const LineParams x = settingsOf(a), y = settingsOf(b);
    // The comparison is byte by byte over the whole record, so every field counts, arrays such as
    // fillChannel included, and a single differing value fails it.
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// The common base of the patch entries below. Each of those calls it first and then assigns single
// fields, so a later assignment such as lineLength = 50 or gap = 10 overrides the base.
void patchSet(LineParams& p) {
    p.repeatBlocks = 10;
    p.lineCount = 60;
    p.gap = 20;
    p.thickness = 60;
    p.maxLength = 400;
    p.randomGap = p.randomThickness = 1;
    p.fillMode = 15;
}

// Each preset's changes to the first-use settings.
const std::function<void(LineParams&)> kPresetChanges[kLinePresetCount] = {
    [](LineParams&) {},
    [](LineParams& p) { p.lineCount = 40; },
    [](LineParams& p) { p.fillMode = 15; },
    [](LineParams& p) { p.gap = 6; },
    [](LineParams& p) { p.thickness = 15; },
    [](LineParams& p) { p.scaleX = 90; },
    [](LineParams& p) { p.widthValue = 10; },
    [](LineParams& p) { p.lineLength = 100; },
    [](LineParams& p) { p.lineLength = 15, p.thickness = 15, p.gap = 5, p.lineCount = 40; },
    [](LineParams& p) { p.fillMode = 13; },
    [](LineParams& p) { p.randomOpacity = 1; },
    [](LineParams& p) { p.randomOpacity = 1, p.thickness = 25; },
    [](LineParams& p) { p.fillMode = 15, p.randomOpacity = 1, p.thickness = 25; },
    [](LineParams& p) { p.scaleX = 90, p.scaleY = 90; },
    [](LineParams& p) { p.direction = 1, p.scaleY = 102; },
    [](LineParams& p) { p.shape = 3; },
    [](LineParams& p) { p.direction = 1, p.shape = 3; },
    [](LineParams& p) { p.scaleY = 105; },
    [](LineParams& p) {
        // This entry writes the patch fields by hand instead of calling patchSet. It differs from
        // that base in gap 50, repeatBlocks 3 and fillMode 11.
        p.lineCount = 60, p.gap = 50, p.repeatBlocks = 3, p.thickness = 60, p.maxLength = 400;
        p.randomGap = p.randomThickness = 1, p.fillMode = 11;
    },
    [](LineParams& p) { patchSet(p), p.lineLength = 50; },
    [](LineParams& p) { patchSet(p), p.lineLength = 50, p.gap = 10, p.angle = 360, p.randomAngle = 1; },
    [](LineParams& p) { patchSet(p), p.lineLength = 50, p.gap = 10, p.angle = 45; },
    [](LineParams& p) { patchSet(p), p.lineLength = 50, p.gap = 12, p.thickness = 30, p.angle = 360, p.randomAngle = 1; },
    [](LineParams& p) { p.angle = 10, p.randomAngle = 1, p.lineCount = 40; },
    [](LineParams& p) {
        // The only entry that changes fillChannel; its third channel is negative.
        patchSet(p), p.lineLength = 250, p.angle = 10, p.randomAngle = p.randomOpacity = p.randomRepeatLength = 1;
        p.fillChannel[0] = 123, p.fillChannel[1] = 12, p.fillChannel[2] = -123;
    },
    [](LineParams& p) { patchSet(p), p.lineLength = 250, p.randomRepeatLength = 1; },
    [](LineParams& p) { patchSet(p), p.lineLength = 250, p.randomRepeatLength = 1, p.angle = 20; },
    [](LineParams& p) { patchSet(p), p.lineLength = 50, p.randomLength = 1; },
    [](LineParams& p) { patchSet(p), p.gap = 50, p.repeatBlocks = 9, p.randomLength = 1; },
    [](LineParams& p) { patchSet(p), p.lineLength = 50, p.lengthFactor = 80; },
    [](LineParams& p) { p.angle = 10, p.alternateAngle = 1, p.repeatBlocks = 20, p.lineLength = 100; },
    [](LineParams& p) { p.angle = 10, p.alternateAngle = 1, p.repeatBlocks = 20, p.lineLength = 100, p.lengthFactor = 80; },
    [](LineParams& p) { p.repeatBlocks = 10, p.lineLength = 100; },
    [](LineParams& p) { p.repeatBlocks = 10, p.lineLength = 100, p.angle = 33; },
    [](LineParams& p) { p.repeatBlocks = 10, p.lineLength = 100, p.angle = 3, p.accumulateLineAngle = 1; },
    [](LineParams& p) { p.repeatBlocks = 10, p.lineLength = 100, p.angle = 3, p.accumulateBlockAngle = 1; },
    [](LineParams& p) {
        // The last entry is the only one that sets thicknessFactor and angleFactor, and it turns
        // on both accumulate flags together.
        p.repeatBlocks = 11, p.lineLength = 25, p.angle = 2, p.thicknessFactor = 94, p.lengthFactor = 116;
        p.angleFactor = 41, p.fillMode = 13, p.accumulateLineAngle = p.accumulateBlockAngle = 1;
    },
};

TEST_F(LineHostTest, EveryPresetWritesItsSettingsTurnsPreviewOnAndDrawsThem) {
    // One run with Preview unchecked stores the first-use settings. firstUse then gets preview = 1
    // because choosing any preset is expected to switch the preview back on.
    ASSERT_EQ(use({uncheck("Preview")}), kResultOk);
    LineParams firstUse = record();
    firstUse.preview = 1;
    for (int32_t index = 0; index < kLinePresetCount; ++index) {
        SCOPED_TRACE(index);
        // Removing the previous entry's lines makes paths().size() count only what this entry's
        // preview draws.
        for (const doc::Art* line : paths()) host.document().dispose(line->id);
        // Preview off before the preset: choosing it switches the preview on and draws.
        ASSERT_EQ(dialog({uncheck("Preview"), choose("65", std::to_string(index))}), kResultOk);
        // Expected record: first-use values, then this entry's changes from the table, then its
        // own index; all of them must match outside the fields settingsOf ignores.
        LineParams expected = firstUse;
        kPresetChanges[index](expected);
        expected.presetIndex = index;
        EXPECT_TRUE(sameSettings(record(), expected));
        EXPECT_EQ(record().previewDrawn, 1);
        const std::size_t drawn = paths().size();
        EXPECT_GT(drawn, 0u);
        // Because previewDrawn is 1 after the OK, the Go must neither add lines nor remove the
        // preview.
        ASSERT_EQ(loader.go(filter()), kResultOk);
        EXPECT_EQ(paths().size(), drawn);  // the Go keeps the preview
    }
}

TEST_F(LineHostTest, ResetKeepsZoomPageAndDialogPosition) {
    // Zoom 250, a click on 123, item 4 at 7 and Preview off, then OK, so the record holds a saved
    // dialog position. Reset must then leave that position, the page and the zoom untouched.
    ASSERT_EQ(use({set("29", 250), click("123"), set("4", 7), uncheck("Preview")}), kResultOk);
    const KvIntRect saved = record().dialogBounds;
    ASSERT_EQ(record().dialogBoundsSaved, 1);
    // Reset still rewrites the ordinary settings: lineCount returns from 7 to 20 and preview comes
    // back on.
    ASSERT_EQ(use({preset("Reset")}), kResultOk);
    EXPECT_EQ(record().viewZoom, 250.0f);
    EXPECT_EQ(record().page, 4);
    EXPECT_EQ(record().dialogBoundsSaved, 1);
    EXPECT_EQ(std::memcmp(&record().dialogBounds, &saved, sizeof saved), 0);
    EXPECT_EQ(record().lineCount, 20);
    EXPECT_EQ(record().preview, 1);
}

TEST_F(LineHostTest, TumbleKeepsCheckBoxesShapeDirectionStartAndMaxLength) {
    // Each field Tumble must keep is first moved off its first-use value, so finding the same
    // value afterwards shows it was kept, not just set to its default.
    ASSERT_EQ(use({check("Angle 1"), check("Gap [R]"), uncheck("Preview"), choose("60", "Oval"),
                   choose("61", "Lines across"), set("8", 30), set("9", 40), set("23", 777)}),
              kResultOk);
    const LineParams before = record();
    ASSERT_EQ(dialog({click("Tumble")}), kResultOk);
    const LineParams& after = record();
    // Relies on the eleven check boxes being the first eleven four-byte fields of LineParams.
    EXPECT_EQ(std::memcmp(&after, &before, 11 * 4), 0);  // the eleven check boxes
    EXPECT_EQ(after.shape, kLineShapeOval);
    EXPECT_EQ(after.direction, kLinesAcross);
    EXPECT_EQ(after.startX, 30.0f);
    EXPECT_EQ(after.startY, 40.0f);
    EXPECT_EQ(after.maxLength, 777.0f);
    // Some other setting must differ, or Tumble changed nothing.
    EXPECT_FALSE(sameSettings(after, before));
}

TEST_F(LineHostTest, ChoosingAModeEnablesTheValuesUnderItsList) {
    struct Case {
        const char* list;
        const char* entry;
        std::vector<int32_t> enabled;  // of the boxes 13 to 21
    };
    // Each run starts from Reset, so only the chosen entry decides which of boxes 13 to 21 are
    // enabled; entry 0 on list 62 leaves all of them disabled.
    const Case cases[] = {
        {"62", "3", {13, 14, 15, 16}},
        {"63", "13", {17, 18, 19, 20}},
        {"64", "1", {21}},
        {"62", "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + "=" + c.entry);
        // Declared anew for each case so ids collected for one case cannot carry into the next.
        // The loop visits ids in rising order, matching the order each case lists them in.
        std::vector<int32_t> shown;
        driver.inspect = [&](toolkit::Dialog& d) {
            for (int32_t id = 13; id <= 21; ++id) {
                if (d.item(id)->enabled) shown.push_back(id);
            }
        };
        ASSERT_EQ(dialog({preset("Reset"), choose(c.list, c.entry)}), kResultOk);
        EXPECT_EQ(shown, c.enabled);
    }
}

TEST_F(LineHostTest, ThePageAndPositionOfTheLastOKComeBack) {
    // A click on 123, then OK, stores page 4. The bounds are then written into the record by hand
    // to stand for a position a previous OK saved.
    ASSERT_EQ(use({click("123")}), kResultOk);
    EXPECT_EQ(record().page, 4);
    record().dialogBounds = {40, 50, 540, 255};

    std::vector<int32_t> visible;
    KvIntRect bounds{};
    int32_t captionFont = -1;
    driver.inspect = [&](toolkit::Dialog& d) {
        // Only 62 of these five items is expected to be visible when the dialog reopens on page 4.
        for (int32_t id : {4, 7, 22, 62, 40}) {
            if (d.item(id)->visible) visible.push_back(id);
        }
        bounds = d.bounds;
        captionFont = d.item(128)->font;
    };
    ASSERT_EQ(use({}), kResultOk);
    EXPECT_EQ(visible, std::vector<int32_t>{62});
    EXPECT_EQ(captionFont, kFontCaption);
    // The stored rectangle (40, 50, 540, 255) must come back at left 40 and top 50, with width 540
    // − 40 = 500 and height 255 − 50 = 205.
    EXPECT_EQ(bounds.left, 40);
    EXPECT_EQ(bounds.top, 50);
    EXPECT_EQ(bounds.right - bounds.left, 500);
    EXPECT_EQ(bounds.bottom - bounds.top, 205);

    // A cancelled dialog keeps nothing, not even the page it showed.
    ASSERT_EQ(dialog({click("124"), cancel()}), kResultCancelled);
    // The click on 124 during the cancelled dialog is not stored: the page is still the 4 of the
    // last OK.
    EXPECT_EQ(record().page, 4);
}

TEST_F(LineHostTest, CancelAfterPreviewsLeavesDocumentAndRecordAsBefore) {
    ASSERT_EQ(use({set("4", 5)}), kResultOk);
    // Document dump and record bytes are taken after one OK. The cancelled dialog below previews,
    // shuffles, applies a preset, tumbles, zooms and changes page, and all of it must leave both
    // exactly as they were.
    const std::string document = host.document().debugDump();
    const std::vector<unsigned char> bytes = recordBytes();
    ASSERT_EQ(dialog({set("4", 30), click("Shuffle"), preset("Patches"), click("Tumble"), set("29", 300),
                      click("122"), cancel()}),
              kResultCancelled);
    EXPECT_EQ(host.document().debugDump(), document);
    EXPECT_EQ(recordBytes(), bytes);
    // The cancel also clears the preview flag, so a later Go does not take a preview that no
    // longer exists as its result.
    EXPECT_EQ(record().previewDrawn, 0);
}

TEST_F(LineHostTest, GoAfterOKDrawsOnlyWhenNoPreviewIsShown) {
    // Preview on: the preview is the result.
    ASSERT_EQ(dialog({set("4", 10)}), kResultOk);
    const std::string previewed = host.document().debugDump();
    ASSERT_EQ(loader.go(filter()), kResultOk);
    EXPECT_EQ(host.document().debugDump(), previewed);
    // 10 lines, all from the preview, none added by the Go.
    EXPECT_EQ(paths().size(), 10u);

    // Preview switched off: the stale preview of 10 lines goes, the Go draws 7 once.
    for (const doc::Art* line : paths()) host.document().dispose(line->id);
    ASSERT_EQ(dialog({uncheck("Preview"), set("4", 7)}), kResultOk);
    // These 10 lines were drawn by the preview when the dialog opened with Preview still on.
    // Unchecking it leaves them in the document.
    EXPECT_EQ(paths().size(), 10u);
    ASSERT_EQ(loader.go(filter()), kResultOk);
    // The Go replaces the 10 stale lines with 7 rather than adding 7 to make 17.
    EXPECT_EQ(paths().size(), 7u);
}

TEST_F(LineHostTest, AFailedPreviewIsDrawnAgainAndReportedByTheGo) {
    // A locked current layer makes the dialog's preview fail, so previewDrawn stays 0 and the Go
    // draws again, reports kResultLayerLocked and adds nothing.
    ASSERT_EQ(host.document().setLayerLocked(host.document().currentLayer(), true), doc::Status::ok);
    ASSERT_EQ(dialog({}), kResultOk);
    EXPECT_EQ(record().previewDrawn, 0);
    EXPECT_EQ(loader.go(filter()), kResultLayerLocked);
    EXPECT_TRUE(paths().empty());
}

TEST_F(LineHostTest, PickButtonsSetTheirValueFromThePointAndRedraw) {
    struct Case {
        const char* button;
        const char* direction;
        double x, y;
        std::function<double(const LineParams&)> field;
        double expected;
    };
    // Each case resets first, so the pick alone sets the field. Rows with "Lines across" swap the
    // point's x and y and expect the same count and length; a count pick at y −55 gives a negative
    // count.
    const Case cases[] = {
        {"140", "Lines upwards", 0, 255, [](const LineParams& p) { return p.lineCount; }, 25},
        {"140", "Lines across", 255, 0, [](const LineParams& p) { return p.lineCount; }, 25},
        {"140", "Lines upwards", 0, -55, [](const LineParams& p) { return p.lineCount; }, -5},
        {"141", "Lines upwards", 0, 600, [](const LineParams& p) { return p.gap; }, 50},
        {"141", "Lines across", 200, 600, [](const LineParams& p) { return p.gap; }, -50},
        {"142", "Lines upwards", 0, 300, [](const LineParams& p) { return p.thickness; }, 50},
        {"143", "Lines upwards", 321, 10, [](const LineParams& p) { return p.lineLength; }, 321},
        {"143", "Lines across", 10, 321, [](const LineParams& p) { return p.lineLength; }, 321},
        // The angle from the point to the view's centre (306, 396).
        {"144", "Lines upwards", 206, 396, [](const LineParams& p) { return p.angle; }, 0},
        {"144", "Lines upwards", 306, 296, [](const LineParams& p) { return p.angle; }, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        ASSERT_EQ(use({preset("Reset"), choose("61", c.direction), pick(c.button, c.x, c.y)}), kResultOk);
        EXPECT_NEAR(c.field(record()), c.expected, 1e-4);
        // Only the count button's cases check the drawing: a positive count draws that many lines
        // (25), a negative one draws none.
        if (std::string(c.button) == "140") {
            EXPECT_EQ(paths().size(), c.expected > 0 ? 25u : 0u);
        }
        // Clearing after each case keeps the next case's line count independent of this one.
        for (const doc::Art* line : paths()) host.document().dispose(line->id);
    }
}

TEST_F(LineHostTest, APickWithoutTheModifierChangesNothingButRedraws) {
    ASSERT_EQ(use({}), kResultOk);
    int redraws = -1;
    LineParams during{};
    // Called inside the open dialog, so the redraw count and record are taken right at the click,
    // before the OK can write anything. The tracker must redraw exactly once and change no
    // setting.
    driver.inspect = [&](toolkit::Dialog& d) {
        const int before = host.redrawCount();
        toolkit::Item* button = d.item(140);
        button->tracker(button->handle(), nullptr);  // no event: no modifier bits
        redraws = host.redrawCount() - before;
        during = record();
    };
    const LineParams before = record();
    ASSERT_EQ(dialog({}), kResultOk);
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(sameSettings(during, before));
}

TEST_F(LineHostTest, TheZoomBoxZoomsTheViewWithoutAPreview) {
    ASSERT_EQ(use({}), kResultOk);
    int redraws = -1;
    // Sampled while the dialog is open, after its opening redraws, so the two runs can be
    // compared.
    driver.inspect = [&](toolkit::Dialog&) { redraws = host.redrawCount(); };
    ASSERT_EQ(dialog({}), kResultOk);
    const int afterOpening = redraws;
    ASSERT_EQ(dialog({set("29", 250)}), kResultOk);
    EXPECT_EQ(redraws, afterOpening + 1);  // the opening preview only
    // The box holds a percentage: 250 sets the host view's zoom to 2.5, and the record keeps 250.
    EXPECT_FLOAT_EQ(host.view().zoom, 2.5f);
    EXPECT_EQ(record().viewZoom, 250.0f);
}

}  // namespace
}  // namespace kelvo::testing
