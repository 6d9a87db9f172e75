// Ravelo's main dialog: items, pages, presets, Tumble, preview and the pick buttons.
//
// The dialog keeps no state of its own. Every item shows one field of the record (the
// dialog's user data); every change reads all items back into the record and, with "Preview"
// on, redraws the preview through the generator.
#include "line_dialog.h"

#include <cstddef>
#include <span>

#include "line_generator.h"
#include "line_numbers.h"
#include "line_params.h"
#include "main_dialog.h"

namespace {

// Items the code names outside their own table rows. All other items appear only as numbers in the
// tables below.
enum : int32_t {
    kItemPreview = 3,
    kItemLineCount = 4,
    kItemGap = 5,
    kItemThickness = 6,
    kItemLineLength = 7,
    kItemStartX = 8,
    kItemAngle = 10,
    kItemZoom = 29,
    kItemRandomOpacity = 40,
    kItemShape = 60,
    kItemDirection = 61,
    kItemFillMode = 62,
    kItemStrokeMode = 63,
    kItemWidthMode = 64,
    kItemPresets = 65,
    kFirstPageButton = 120,   // 120 to 124 choose pages 1 to 5
    kFirstPageCaption = 125,  // 125 to 129 name them
};

// A value item of each page: a change to it redraws the preview. Page 3's is the start box of
// page 2: any value item previews the same.
constexpr int32_t kPagePreviewItems[] = {kItemLineCount, kItemLineLength, kItemStartX, kItemFillMode,
                                         kItemRandomOpacity};

// What the framework's dialog skeleton needs of Ravelo's dialog; defined below the tables.
struct LineDialog : MainDialogDefaults {
    // Declares the LineDialog hooks defined further down for a LineParams record.
    MAIN_DIALOG_FUNCTIONS(LineParams);
    // The layout names the preset list, the first page button, the first page caption and the
    // per-page preview items by id.
    static constexpr MainDialogLayout kLayout = {500, 205, kItemPresets,
                                                 {kFirstPageButton, kFirstPageCaption, kPagePreviewItems}};
    // generate draws the lines for the current record; applyPreset and tumble only rewrite the
    // record.
    static KvResult generate(Record& record) { return DrawLines(record); }
    static void applyPreset(Record& record, int32_t index) { ApplyLinePreset(record, index); }
    static void tumble(Record& record) { TumbleLineParams(record, drawRandom); }
};

// ---- Layout. Value boxes sit in a column at 180 with their labels to the left.

constexpr KvIntRect box(int32_t left, int32_t top, int32_t width = 60) { return {left, top, left + width, top + 20}; }
// Label rows end at 178, just left of the value column at 180. Check boxes stand in two columns,
// at 10 and 162.
constexpr KvIntRect rowLabel(int32_t top) { return {10, top, 178, top + 20}; }
constexpr KvIntRect checkLeft(int32_t top) { return {10, top, 160, top + 14}; }
constexpr KvIntRect checkRight(int32_t top) { return {162, top, 319, top + 14}; }
// Pick buttons sit at 250, right of a 60-wide box at 180 that ends at 240.
constexpr KvIntRect pickBounds(int32_t top) { return {250, top, 270, top + 20}; }

// Each row gives item, bounds, lowest and highest value, page, then record field. Rows on
// different pages share bounds: page 2's angle and page 3's max length both sit at 82.
const SpinBox<LineParams> kRealBoxes[] = {
    {kItemGap, box(180, 132), -500, 1000, 1, RECORD_FIELD(gap)},
    {kItemThickness, box(180, 154), 0, 1000, 1, RECORD_FIELD(thickness)},
    {kItemLineLength, box(180, 60), 0, 5000, 2, RECORD_FIELD(lineLength)},
    {kItemAngle, box(180, 82), -180, 180, 2, RECORD_FIELD(angle)},
    {11, box(180, 104), 1, 1000, 2, RECORD_FIELD(scaleX)},
    {12, box(250, 104), 1, 1000, 2, RECORD_FIELD(scaleY)},
    {kItemStartX, box(180, 126), -5000, 5000, 2, RECORD_FIELD(startX)},
    {9, box(250, 126), -5000, 5000, 2, RECORD_FIELD(startY)},
    {23, box(180, 82), -100000, 100000, 3, RECORD_FIELD(maxLength)},
    {25, box(180, 104), -1000, 1000, 3, RECORD_FIELD(lengthFactor)},
    {26, box(180, 126), -1000, 1000, 3, RECORD_FIELD(thicknessFactor)},
    {27, box(180, 148), -1000, 1000, 3, RECORD_FIELD(gapFactor)},
    {28, box(180, 170), -1000, 1000, 3, RECORD_FIELD(angleFactor)},
    {13, box(10, 83), -400, 400, 4, RECORD_FIELD(fillChannel[0])},
    {14, box(80, 83), -400, 400, 4, RECORD_FIELD(fillChannel[1])},
    {15, box(150, 83), -400, 400, 4, RECORD_FIELD(fillChannel[2])},
    {16, box(220, 83, 70), -400, 400, 4, RECORD_FIELD(fillChannel[3])},
    {17, box(10, 129), -400, 400, 4, RECORD_FIELD(strokeChannel[0])},
    {18, box(80, 129), -400, 400, 4, RECORD_FIELD(strokeChannel[1])},
    {19, box(150, 129), -400, 400, 4, RECORD_FIELD(strokeChannel[2])},
    {20, box(220, 129, 70), -400, 400, 4, RECORD_FIELD(strokeChannel[3])},
    {21, box(220, 152, 70), -1000, 1000, 4, RECORD_FIELD(widthValue)},
    {24, box(220, 175, 70), 0, 100, 4, RECORD_FIELD(styleInterpolate)},
};

// The zoom box is not a setting of the lines: it has its own notifier and no preview.
const SpinBox<LineParams> kZoomBox = {kItemZoom, box(420, 180), 1, 500, kAllPages, RECORD_FIELD(viewZoom)};

// Integer rows leave the real-field slot null and name the integer field after it. Lines range
// from 2 to 500, repeat blocks from 1 to 50.
const SpinBox<LineParams> kIntBoxes[] = {
    {kItemLineCount, box(180, 110), 2, 500, 1, nullptr, RECORD_FIELD(lineCount)},
    {22, box(180, 60), 1, 50, 3, nullptr, RECORD_FIELD(repeatBlocks)},
};

// Page 5 holds the random and angle check boxes; Preview shows on every page.
const CheckBox<LineParams> kCheckBoxes[] = {
    {kItemPreview, {400, 130, 480, 144}, "Preview", kAllPages, RECORD_FIELD(preview)},
    {kItemRandomOpacity, checkLeft(60), "Opacity [R]", 5, RECORD_FIELD(randomOpacity)},
    {41, checkLeft(77), "Gap [R]", 5, RECORD_FIELD(randomGap)},
    {42, checkLeft(94), "Thickness [R]", 5, RECORD_FIELD(randomThickness)},
    {43, checkLeft(111), "Angle [R]", 5, RECORD_FIELD(randomAngle)},
    {44, checkLeft(128), "Repeat length [R]", 5, RECORD_FIELD(randomRepeatLength)},
    {45, checkLeft(145), "Length [R]", 5, RECORD_FIELD(randomLength)},
    {46, checkLeft(162), "Rotate/start", 5, RECORD_FIELD(rotateBlocks)},
    {47, checkLeft(179), "Alternate angle", 5, RECORD_FIELD(alternateAngle)},
    {48, checkRight(60), "Angle 1", 5, RECORD_FIELD(accumulateLineAngle)},
    {49, checkRight(77), "Angle 2", 5, RECORD_FIELD(accumulateBlockAngle)},
};

// Each label shares its box's top. Captions 125 to 129 follow kFirstPageCaption, one per page
// button.
const Label kLabels[] = {
    {100, rowLabel(110), "Number of lines", 1},
    {101, rowLabel(132), "Gap between lines (p)", 1},
    {102, rowLabel(154), "Line thickness (p)", 1},
    {103, rowLabel(60), "Line length (p)", 2},
    {104, rowLabel(82), "Line angle (o)", 2},
    {105, rowLabel(104), "Line scale (%)", 2},
    {106, rowLabel(126), "Line start (p)", 2},
    {107, rowLabel(60), "Repeat blocks", 3},
    {108, rowLabel(82), "Max length (p)", 3},
    {110, rowLabel(104), "Length factor (%)", 3},
    {111, rowLabel(126), "Thickness factor (%)", 3},
    {112, rowLabel(148), "Gap factor (%)", 3},
    {113, rowLabel(170), "Angle factor (%)", 3},
    {109, {10, 175, 218, 195}, "Style interpolate (%)", 4},
    // Captions under the page buttons; the current page's is emphasised.
    {125, {20, 40, 79, 55}, "Line", kAllPages},
    {126, {90, 40, 149, 55}, "Size", kAllPages},
    {127, {150, 40, 219, 55}, "Repeats", kAllPages},
    {128, {230, 40, 289, 55}, "Fill", kAllPages},
    {129, {290, 40, 360, 55}, "Settings", kAllPages},
};

// An entry's position is the value its list keeps in the record, so index 0 is Reset.
const char* const kPresetEntries[kLinePresetCount] = {
    " Reset",
    " 40 lines",
    " Random swatches",
    " Narrow gap",
    " Thicker lines",
    " Thinner lines",
    " Increasing with (line) (requires line stroke to be set)",
    " Smaller lines",
    " Squares",
    " Target fill to current dialog settings (requires fill to be set)",
    " Random opacity",
    " Random opacity/overlap",
    " Random opacity/overlap Swatches",
    " Scaled",
    " Increasing height",
    " Guidelines up",
    " Guidelines across",
    " Shutters",
    " Patches",
    " Swatch patches",
    " Swatch patches random angle",
    " Swatch patches 45 degrees",
    " Smaller swatches randomized",
    " Angle jitter",
    " Textured line",
    " Swatches patch length random",
    " Swatches zig",
    " Random gaps",
    " Patched gaps",
    " Swatch patches shrinking",
    " Zigzag",
    " Zigzag shrink",
    " Sticks",
    " Angled sticks",
    " Turning",
    " Crunch",
    " Target turning",
};
const char* const kShapeEntries[kLineShapeCount] = {
    " Lines options : Rectangular", " Thin line ", " Box guide", " Line guide", " Oval",
};
const char* const kDirectionEntries[kLineDirectionCount] = {" Lines upwards", " Lines across"};
// The fill list has entries beyond 14 (swatch modes and run-through) that the stroke and width
// lists do not.
const char* const kFillModeEntries[kLineFillModeCount] = {
    " Fill - Ignore",
    " Fill - Add",
    " Fill - Accumulate",
    " Fill - Pulsed",
    " Fill - Rapid pulse",
    " Fill - Swap",
    " Set black channel to dialog setting",
    " Fill - Add randomized",
    " Fill - Accumulate randomized",
    " Fill - Add Randomized (use current black dialog setting)",
    " Fill - Accumulate randomized(Use dialog setting Black)",
    " Randomized",
    " Randomized using dialog settings as limits",
    " Target fill color to dialog settings",
    " Target fill color to dialog settings (approx)",
    " Randomized based on swatches palette",
    " Randomized swatches varied by repeats",
    " Randomized swatches varied by lines",
    " Randomized swatches varied by lines / alternate",
    " Run through",
};
const char* const kStrokeModeEntries[kLineStrokeModeCount] = {
    " Stroke - Ignore",
    " Stroke - Add",
    " Stroke - Accumulate",
    " Stroke - Pulsed",
    " Stroke - Rapid pulse",
    " Stroke - Swap",
    " Set black to dialog setting",
    " Stroke - Add randomized",
    " Stroke - Accumulate randomized",
    " Stroke - Add randomized (Use current black dialog setting)",
    " Stroke - Accumulate randomized(Use dialog setting Black)",
    " Randomized",
    " Randomized using dialog settings as limits",
    " Target stroke color to dialog settings",
    " Target stroke color to dialog settings (approx)",
};
const char* const kWidthModeEntries[kLineWidthModeCount] = {
    " Width - Ignore",
    " Width - Add",
    " Width - Accumulate",
    " Width - Pulsed",
    " Width - Rapid pulse",
    " Width - Swap",
    " Width - Add randomized",
    " Width - Accumulate randomized",
    " Width <= 10pts randomized",
    " Width <= dialog settings randomized",
    " Target width to dialog settings",
    " Target width to dialog settings (approx)",
    " Multiplied",
    " Width jitter",
    " Width accumulated jitter",
};

// The preset list applies presets; it is not read back with the other lists.
const PopupList<LineParams> kPresetList = {kItemPresets, {400, 150, 480, 170}, kAllPages, kPresetEntries,
                                           kLinePresetCount, RECORD_FIELD(presetIndex)};

// The lists that show settings, created and read in this order: shape and direction on page 1,
// then the mode lists of page 4.
const PopupList<LineParams> kValueLists[] = {
    {kItemShape, {10, 82, 200, 102}, 1, kShapeEntries, kLineShapeCount, RECORD_FIELD(shape)},
    {kItemDirection, {10, 60, 200, 80}, 1, kDirectionEntries, kLineDirectionCount, RECORD_FIELD(direction)},
    {kItemFillMode, {10, 60, 210, 80}, 4, kFillModeEntries, kLineFillModeCount, RECORD_FIELD(fillMode)},
    {kItemStrokeMode, {10, 106, 210, 126}, 4, kStrokeModeEntries, kLineStrokeModeCount, RECORD_FIELD(strokeMode)},
    {kItemWidthMode, {10, 152, 210, 172}, 4, kWidthModeEntries, kLineWidthModeCount, RECORD_FIELD(widthMode)},
};
// The first two rows of kValueLists are page 1's lists and the rest are page 4's; this count must
// match that order.
constexpr std::size_t kPageOneListCount = 2;

constexpr auto kCommandButtons = commandButtons<LineDialog>(400, 30, 31);
// Five page buttons, choosing pages 1 to 5.
constexpr auto kPageButtons = pageButtons<LineDialog, 5>();

// Pick buttons: line count, gap, thickness; line length, angle.
constexpr Button kPickButtons[] = {
    pickButton<LineDialog>(140, pickBounds(110), 1), pickButton<LineDialog>(141, pickBounds(132), 1),
    pickButton<LineDialog>(142, pickBounds(154), 1), pickButton<LineDialog>(143, pickBounds(60), 2),
    pickButton<LineDialog>(144, pickBounds(82), 2),
};

// ---- Enable rules: the values under a mode list count only when a mode is chosen.

constexpr int32_t kFillValueItems[] = {13, 14, 15, 16};
// Items 17 to 20 are the stroke channel boxes; 21 is the width value box.
constexpr int32_t kStrokeValueItems[] = {17, 18, 19, 20};
constexpr int32_t kWidthValueItems[] = {21};

// ---- Record and items.

void LineDialog::updateEnabling(KvDialog dialog, const LineParams& record) {
    // Each group of value boxes is enabled only while its mode list is off entry 0, "Ignore".
    enableItems(dialog, kStrokeValueItems, record.strokeMode != 0);
    enableItems(dialog, kFillValueItems, record.fillMode != 0);
    enableItems(dialog, kWidthValueItems, record.widthMode != 0);
}

void LineDialog::readItems(KvDialog dialog, LineParams& record) {
    // Reads every value table back into the record in one pass. The preset list and the zoom box
    // are not among them.
    readTables(dialog, record, kIntBoxes, kRealBoxes, kCheckBoxes, kValueLists);
}

void LineDialog::showSettings(KvDialog dialog, LineParams& record) {
    showTables(dialog, record, kValueLists, kCheckBoxes, kRealBoxes, kIntBoxes);
}

void LineDialog::showPage(KvDialog dialog, int page) {
    // Places the per-page tables for `page`. The command buttons, page buttons, zoom box and
    // preset list are not passed here.
    placeTables(dialog, page, kRealBoxes, kIntBoxes, kCheckBoxes, kLabels, kValueLists, kPickButtons);
}

// Sets one value from the mouse's position. The generator copes with any value.
void LineDialog::pick(KvDialog dialog, LineParams& record, int32_t button, KvViewHandle view, KvRealPoint point) {
    constexpr float kSixth = 0.16666667f;
    // The direction list is read first, so the pick follows the direction shown in the dialog even
    // if it has not yet been read back into the record.
    record.direction = readListEntry(dialog, kItemDirection, record.direction);
    const bool upwards = record.direction == kLinesUpwards;
    // For a point at 250, the line count becomes trunc(250) / 10 = 25, the gap 250 / 4 - 100 =
    // -37.5, and the thickness 250 × 1/6 ≈ 41.67.
    const float a = upwards ? point.y : point.x;  // the position along the stacking direction
    switch (button) {
    case 140: setBoxValue(dialog, kItemLineCount, record.lineCount, truncToInt(a) / 10); break;
    case 141: setBoxValue(dialog, kItemGap, record.gap, a / 4.0f - 100.0f); break;
    case 142: setBoxValue(dialog, kItemThickness, record.thickness, a * kSixth); break;
    // Length takes the coordinate across the stacking direction.
    case 143: setBoxValue(dialog, kItemLineLength, record.lineLength, upwards ? point.x : point.y); break;
    case 144: {
        KvRealPoint centre{};
        // If the view centre cannot be had, the angle box keeps its value.
        if (sView->getViewCenter(view, &centre) != kResultOk) break;
        // The angle of the mouse point about the view centre, converted from radians to degrees.
        setBoxValue(dialog, kItemAngle, record.angle, sMath->radiansToDegrees(sMath->pointAngle(&point, &centre)));
        break;
    }
    default: break;
    }
}

// ---- Building the dialog.

void LineDialog::createItems(KvDialog dialog, LineParams& record) {
    // Value boxes and check boxes share OnValueChanged with the record. The zoom box has its own
    // notifier, and the preset list goes through OnPreset.
    createRows(dialog, kIntBoxes, OnValueChanged<LineDialog>, &record);
    createRows(dialog, kRealBoxes, OnValueChanged<LineDialog>, &record);
    createRow(dialog, kZoomBox, OnViewZoom<LineParams>, &record);
    createRows(dialog, kLabels);
    createRows(dialog, kCheckBoxes, OnValueChanged<LineDialog>, &record);
    createRow(dialog, kPresetList, OnPreset<LineDialog>);
    createRows(dialog, kValueLists, OnValueChanged<LineDialog>);
    createRows(dialog, kCommandButtons);
    createRows(dialog, kPageButtons);
    createRows(dialog, kPickButtons);
}

// Page 1's lists, the preset list, then page 4's.
void LineDialog::fillLists(KvDialog dialog, LineParams& record) {
    // Splits the value lists around the preset list, so the fill order is page 1's lists, the
    // presets, then page 4's lists.
    const std::span<const PopupList<LineParams>> lists(kValueLists);
    ::fillLists(dialog, lists.first(kPageOneListCount), record);
    fillList(dialog, kPresetList, record);
    ::fillLists(dialog, lists.subspan(kPageOneListCount), record);
}

}  // namespace

// The framework skeleton builds and runs the dialog through LineDialog's hooks.
KvResult InitLinesDialog(KvDialog dialog) { return InitMainDialog<LineDialog>(dialog);
}
