// Volutia's main dialog: items, pages, presets, Tumble, preview and the pick buttons.
//
// The dialog keeps no state of its own. Every item shows one field of the record (the
// dialog's user data); every change reads all items back into the record and, with "Preview"
// on, redraws the preview through the generator.
#include "spiral_dialog.h"

#include <cstddef>
#include <span>

#include "main_dialog.h"
#include "spiral_generator.h"
#include "spiral_numbers.h"
#include "spiral_params.h"

namespace {

// Item ids the layout and tables below share; the page buttons and captions are two runs of five
// ids, matched to pages 1 to 5 in order.
enum : int32_t {
    kItemPresets = 77,
    kFirstPageButton = 120,   // 120 to 124 choose pages 1 to 5
    kFirstPageCaption = 125,  // 125 to 129 name them
};

// Each page's first value item: a change to it redraws the preview.
constexpr int32_t kPagePreviewItems[] = {4, 13, 17, 79, 140};

// What the framework's dialog skeleton needs of Volutia's dialog; defined below the tables.
struct SpiralDialog : MainDialogDefaults {
    MAIN_DIALOG_FUNCTIONS(SpiralParams);
    // The layout hands the skeleton the preset list's id, the first page-button and caption ids
    // and the five per-page preview items; the two leading numbers pass through as they stand.
    static constexpr MainDialogLayout kLayout = {470, 220, kItemPresets,
                                                 {kFirstPageButton, kFirstPageCaption, kPagePreviewItems}};
    // Generating runs BuildSpirals on the record, which walks the spiral into the document, and
    // returns its result unchanged.
    static KvResult generate(Record& record) { return BuildSpirals(record); }
    // The preset list's index and the centre of document view 0 go to ApplySpiralPreset, which
    // writes the Reset values first and then the preset's changes.
    static void applyPreset(Record& record, int32_t index) { ApplySpiralPreset(record, index, viewCentre()); }
    // Tumble draws from the host's random service, so each press gives new values; preview, arm
    // mode, page, start point and the other fields TumbleSpiralParams leaves alone keep what they
    // hold.
    static void tumble(Record& record) { TumbleSpiralParams(record, drawRandom); }
};

// A 20-point square at x 250 to 270, level with a row: pickBounds(105) gives {250, 105, 270, 125},
// beside the points-per-arm box at {180, 105, 240, 125}.
constexpr KvIntRect pickBounds(int32_t top) { return {250, top, 270, top + 20}; }

// An entry's index is the preset number kept in presetIndex and passed to ApplySpiralPreset; entry
// 0 applies Reset alone.
const char* const kPresetEntries[kSpiralPresetCount] = {
    " Reset",
    " Pentagon-spiral",
    " Many spiral arms",
    " Decaying spiral arms",
    " Small hex spiral",
    " Rapidly out of control ",
    " Spiral star 1 ",
    " Hollow ",
    " Spiral star 2 ",
    " Shift to right ",
    " Shift to left ",
    " Zoom shift to left ",
    " Shift to bottom ",
    " Shift to top ",
    " Shift diagonally ",
    " Separate spiral arms (set to no fill before use)",
    " Inceasing line weight - (Separate)",
    " Inceasing reversed - (Separate)",
    " Inceasing drifting points - (Separate)",
    " Randomized line weight arms  - (Separate)",
    " Randomized palette/line weight arms  - (Separate)",
    " Narrow band",
    " Narrow octspiral",
    " Narrow octstar spiral ",
    " Narrow 2/3 oct star spiral (separate)",
};
// Index 0 is kArmsContiguous and index 1 is kArmsSeparate, the value kept in armMode.
const char* const kArmModeEntries[kSpiralArmModeCount] = {
    " Contigious spiral arms",
    " Separate spiral arms [access stroke / weight / apply]",
};
// The index, 0 to 4, is kept in spiralType.
const char* const kSpiralTypeEntries[kSpiralTypeCount] = {
    " Spirals Type", " Spiral - Reversed", " Spiral - Randomized", " Spiral - Drifting", " Spiral - DriftWood",
};
// The index, 0 to 6, is kept in gapMode.
const char* const kGapModeEntries[kSpiralGapModeCount] = {
    " Gap - As setting",         " Gap - Alternate",           " Gap - Accumulate",    " Gap - Center shift (x)",
    " Gap - Center shift (y)",   " Gap - Center shift (x+y)",  " Gap - Alternate arm",
};
// The index, 0 to 5, is kept in pivotMode.
const char* const kPivotEntries[kSpiralPivotModeCount] = {
    " Interpolation 001", " Interpolation 002", " Interpolation 003",
    " Interpolation 004", " Interpolation 005", " Interpolation 006",
};
// Entries follow the colour mode numbers the arm painter switches on: index 0 leaves the stroke
// alone and index 15 takes a swatch colour.
const char* const kStrokeColourEntries[kSpiralStrokeColourModeCount] = {
    " Stroke Color - Ignore settings",
    " Add",
    " Accumulate",
    " Pulsed",
    " Rapid pulse",
    " Swap",
    " Set black to dialog setting",
    " Add Randomized",
    " Accumulate randomized",
    " Add Randomized (Use current Black dialog setting)",
    " Accumulate randomized(Use dialog setting Black)",
    " Randomized",
    " Randomized using dialog settings as limits",
    " Target stroke color to dialog settings",
    " Target stroke color to dialog settings (approx)",
    " Randomized based on swatches palette",
};
// Entries follow the weight mode numbers the arm painter switches on: for example, index 12
// multiplies the stroke width by the weight step.
const char* const kLineWeightEntries[kSpiralLineWeightModeCount] = {
    " Line Weight - Ignore settings",
    " Add",
    " Accumulate",
    " Pulsed",
    " Rapid pulse",
    " Swap",
    " Add randomized",
    " Accumulate randomized",
    "  <= 10pts randomized",
    "  <= dialog settings randomized",
    " Target line weight to dialog settings",
    " Target line weight to dialog settings 9approx)",
    " Multiplied",
    " Line Weight Either Way",
    " Line Weight Either Way (accumulate)",
};

// The items are created table by table in the order of the tables below; the zoom box follows
// the first page's first five boxes.
const SpinBox<SpiralParams> kSpinBoxes[] = {
    {4, {180, 105, 240, 125}, 3, 20, 1, nullptr, RECORD_FIELD(pointsPerArm)},
    {6, {180, 127, 240, 147}, 2, 100, 1, nullptr, RECORD_FIELD(spiralCount)},
    {8, {180, 149, 240, 169}, -100, 100, 1, RECORD_FIELD(armDecay)},
    {9, {180, 196, 240, 216}, 1, 100, 1, RECORD_FIELD(gap)},
    {10, {280, 196, 340, 216}, -10, 100, 1, RECORD_FIELD(gapValue)},
    {13, {180, 60, 240, 80}, -5000, 5000, 2, RECORD_FIELD(startX)},
    {14, {180, 82, 240, 102}, -5000, 5000, 2, RECORD_FIELD(startY)},
    {15, {180, 104, 240, 124}, 0, 100, 2, nullptr, RECORD_FIELD(skipCount)},
    {16, {180, 126, 240, 146}, 1, 100, 2, nullptr, RECORD_FIELD(createCount)},
    {12, {180, 148, 240, 168}, 1, 1000, 2, RECORD_FIELD(initialGap)},
    {19, {180, 170, 240, 190}, -1000, 1000, 2, RECORD_FIELD(interpAmount)},
    {17, {180, 60, 240, 80}, 0, 500, 3, RECORD_FIELD(starGap)},
    {18, {180, 82, 240, 102}, -7000, 7000, 3, RECORD_FIELD(starAngle)},
    {33, {10, 83, 70, 103}, -400, 400, 4, RECORD_FIELD(strokeColour[0])},
    {34, {80, 83, 140, 103}, -400, 400, 4, RECORD_FIELD(strokeColour[1])},
    {35, {150, 83, 210, 103}, -400, 400, 4, RECORD_FIELD(strokeColour[2])},
    {36, {220, 83, 290, 103}, -400, 400, 4, RECORD_FIELD(strokeColour[3])},
    {37, {10, 129, 70, 149}, -1000, 1000, 4, RECORD_FIELD(lineWeight)},
};
// This splits kSpinBoxes after ids 4, 6, 8, 9 and 10, so the zoom box is created between id 10 and
// id 13; reordering that table moves the split.
constexpr std::size_t kBoxesBeforeZoom = 5;

// The zoom box is not a setting of the spiral: it has its own notifier and no preview.
const SpinBox<SpiralParams> kZoomBox = {38, {400, 195, 460, 215}, 1, 500, kAllPages, RECORD_FIELD(viewZoom)};

// The last field is the page a label belongs to; each label sits to the left of the spin box on
// its row.
const Label kLabels[] = {
    {101, {10, 105, 178, 125}, "Number of points / arm", 1},
    {102, {10, 127, 178, 147}, "Number of spirals", 1},
    {100, {10, 149, 178, 169}, "Spiral arm decay (%)", 1},
    {103, {10, 196, 178, 216}, "Gap (p)", 1},
    {105, {10, 60, 178, 80}, "H. Start (p)", 2},
    {106, {10, 82, 178, 102}, "V. Start (p)", 2},
    {107, {10, 104, 178, 124}, "Skip spiral arm", 2},
    {108, {10, 126, 178, 146}, "Create spiral arm", 2},
    {104, {10, 148, 178, 168}, "Initial gap from start (p)", 2},
    {109, {10, 60, 178, 80}, "Star gap distance (p)", 3},
    {110, {10, 82, 178, 102}, "Star angle", 3},
};

// The preset list applies presets; it is not read back with the settings.
const PopupList<SpiralParams> kPresetList = {kItemPresets, {380, 150, 460, 170}, kAllPages, kPresetEntries,
                                             kSpiralPresetCount, RECORD_FIELD(presetIndex)};

// Within a page, each list's bounds share a row with that page's spin boxes; list 79 is also page
// 4's preview item.
const PopupList<SpiralParams> kValueLists[] = {
    {76, {10, 60, 200, 80}, 1, kArmModeEntries, kSpiralArmModeCount, RECORD_FIELD(armMode)},
    {78, {10, 82, 200, 102}, 1, kSpiralTypeEntries, kSpiralTypeCount, RECORD_FIELD(spiralType)},
    {75, {10, 173, 200, 193}, 1, kGapModeEntries, kSpiralGapModeCount, RECORD_FIELD(gapMode)},
    {81, {10, 170, 170, 190}, 2, kPivotEntries, kSpiralPivotModeCount, RECORD_FIELD(pivotMode)},
    {79, {10, 60, 200, 80}, 4, kStrokeColourEntries, kSpiralStrokeColourModeCount, RECORD_FIELD(strokeColourMode)},
    {80, {10, 106, 200, 126}, 4, kLineWeightEntries, kSpiralLineWeightModeCount, RECORD_FIELD(lineWeightMode)},
};

// The setting lists get their entries in this order, after the preset list.
constexpr int32_t kFillOrder[] = {75, 76, 78, 79, 80, 81};

// "Preview" shows on every page; "Opacity [R]" is page 5's only value item and its preview item.
const CheckBox<SpiralParams> kCheckBoxes[] = {
    {3, {380, 130, 460, 144}, "Preview", kAllPages, RECORD_FIELD(preview)},
    {140, {10, 60, 200, 74}, "Opacity [R]", 5, RECORD_FIELD(randomOpacity)},
};

constexpr auto kCommandButtons = commandButtons<SpiralDialog>(380, 60, 61);
// Five page buttons, matching the five captions and the five entries of kPagePreviewItems.
constexpr auto kPageButtons = pageButtons<SpiralDialog, 5>();

// Captions under the page buttons; the current page's is emphasised.
const Label kCaptions[] = {
    {125, {17, 40, 79, 55}, "Spiral", kAllPages},
    {126, {90, 40, 149, 55}, "Apply", kAllPages},
    {127, {160, 40, 219, 55}, "Star", kAllPages},
    {128, {220, 40, 289, 55}, "Stroke", kAllPages},
    {129, {290, 40, 360, 55}, "Settings", kAllPages},
};

// Pick buttons: points per arm, spirals, arm decay, gap; initial gap; star gap; interpolation.
constexpr Button kPickButtons[] = {
    pickButton<SpiralDialog>(150, pickBounds(105), 1), pickButton<SpiralDialog>(151, pickBounds(127), 1),
    pickButton<SpiralDialog>(152, pickBounds(149), 1), pickButton<SpiralDialog>(153, pickBounds(196), 1),
    pickButton<SpiralDialog>(154, pickBounds(148), 2), pickButton<SpiralDialog>(155, pickBounds(60), 3),
    pickButton<SpiralDialog>(156, pickBounds(170), 2),
};

// ---- Enable rules.

constexpr int32_t kPivotItems[] = {81};
constexpr int32_t kColourValueItems[] = {33, 34, 35, 36};
// Skip and create counts, both paint lists and "Opacity [R]" act only on separate arms.
constexpr int32_t kSeparateArmItems[] = {15, 16, 80, 79, 140};
constexpr int32_t kStarAngleItems[] = {18};
constexpr int32_t kLineWeightItems[] = {37};

// Each group is enabled only while the value that drives it is non-zero, and is re-evaluated from
// the record rather than from the items.
void SpiralDialog::updateEnabling(KvDialog dialog, const SpiralParams& record) {
    // With no interpolation amount, the pivot has nothing to act on.
    enableItems(dialog, kPivotItems, record.interpAmount != 0.0f);
    // Mode 0 ignores the colour settings, so the four colour boxes are greyed.
    enableItems(dialog, kColourValueItems, record.strokeColourMode != 0);
    // Non-zero means kArmsSeparate, the only arm mode the items in kSeparateArmItems apply to.
    enableItems(dialog, kSeparateArmItems, record.armMode != 0);
    // A star gap of 0 draws no star points, so the star angle has no effect.
    enableItems(dialog, kStarAngleItems, record.starGap != 0.0f);
    enableItems(dialog, kLineWeightItems, record.lineWeightMode != 0);
}

// ---- Record and items. The zoom box and the preset list are not settings.

void SpiralDialog::readItems(KvDialog dialog, SpiralParams& record) {
    // Only the three value tables are read back, so viewZoom and presetIndex change only through
    // their own notifiers.
    readTables(dialog, record, kSpinBoxes, kValueLists, kCheckBoxes);
}

void SpiralDialog::showSettings(KvDialog dialog, SpiralParams& record) {
    // The same three tables as readItems, so a shown value and a read value always come from the
    // same item.
    showTables(dialog, record, kSpinBoxes, kValueLists, kCheckBoxes);
}

void SpiralDialog::showPage(KvDialog dialog, int page) {
    // Labels and pick buttons are placed with the value items, so each appears only on its own
    // page.
    placeTables(dialog, page, kSpinBoxes, kLabels, kValueLists, kCheckBoxes, kPickButtons);
}

// Sets one value from the mouse's horizontal position. The generator copes with any value.
void SpiralDialog::pick(KvDialog dialog, SpiralParams& record, int32_t button, KvViewHandle, KvRealPoint point) {
    // Only the horizontal position of the click is used; each case maps it linearly onto one field
    // and its box.
    const float h = point.x;
    switch (button) {
    // h = 250 gives 10 points per arm; a negative h can give a count below the box's minimum of 3.
    case 150: setBoxValue(dialog, 4, record.pointsPerArm, truncToInt(h * 0.04f)); break;
    // h = 300 gives 1 + 30 = 31 spirals; the saturated add keeps a huge h from wrapping past the
    // int32 range.
    case 151: setBoxValue(dialog, 6, record.spiralCount, addSaturated(1, truncToInt(h * 0.1f))); break;
    // h = 0 gives -100 and h = 400 gives 100, the box's full range.
    case 152: setBoxValue(dialog, 8, record.armDecay, -100.0f + h * 0.5f); break;
    // h = 90 gives a gap of 10 points; h = 0 gives the box's minimum of 1.
    case 153: setBoxValue(dialog, 9, record.gap, 1.0f + h * 0.1f); break;
    case 154: setBoxValue(dialog, 12, record.initialGap, 1.0f + h * 0.1f); break;
    case 155: setBoxValue(dialog, 17, record.starGap, h * 0.1f); break;
    // The same mapping as arm decay: h = 0 gives -100 and h = 400 gives 100.
    case 156: setBoxValue(dialog, 19, record.interpAmount, -100.0f + h * 0.5f); break;
    // Other button ids leave the record and the items untouched.
    default: break;
    }
}

// ---- Building the dialog.

void SpiralDialog::createItems(KvDialog dialog, SpiralParams& record) {
    // A span lets the spin-box table be split around the zoom box without copying it.
    const std::span<const SpinBox<SpiralParams>> boxes(kSpinBoxes);
    createRows(dialog, boxes.first(kBoxesBeforeZoom), OnValueChanged<SpiralDialog>, &record);
    // The zoom box gets its own notifier, so a zoom change does not redraw the preview.
    createRow(dialog, kZoomBox, OnViewZoom<SpiralParams>, &record);
    createRows(dialog, boxes.subspan(kBoxesBeforeZoom), OnValueChanged<SpiralDialog>, &record);
    createRows(dialog, kLabels);
    // The preset list is created after the labels and before the value lists.
    createRow(dialog, kPresetList, OnPreset<SpiralDialog>);
    createRows(dialog, kValueLists, OnValueChanged<SpiralDialog>);
    createRows(dialog, kCheckBoxes, OnValueChanged<SpiralDialog>, &record);
    // The command, page and pick buttons, like the labels and captions, are created without a
    // record pointer.
    createRows(dialog, kCommandButtons);
    createRows(dialog, kPageButtons);
    createRows(dialog, kCaptions);
    createRows(dialog, kPickButtons);
}

// The preset list is filled first, then the value lists in kFillOrder's sequence, each matched by
// id; a list whose id is not in kFillOrder gets no entries.
void SpiralDialog::fillLists(KvDialog dialog, SpiralParams& record) {
    fillList(dialog, kPresetList, record);
    for (int32_t id : kFillOrder) {
        for (const PopupList<SpiralParams>& list : kValueLists) {
            if (list.id == id) fillList(dialog, list, record);
        }
    }
}

}  // namespace

// The dialog's entry point: the shared skeleton does the work, calling back into SpiralDialog's
// hooks.
KvResult InitSpiralDialog(KvDialog dialog) { return InitMainDialog<SpiralDialog>(dialog);
}
