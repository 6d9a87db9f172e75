// Chromble's main dialog: items, pages, presets, Tumble, preview and the pick buttons.
//
// The dialog keeps no state of its own. Every item shows one field of the record (the
// dialog's user data); every change reads all items back into the record and, with "Preview"
// on, recolours the selection again through the engine.
#include "colour_dialog.h"

#include "colour_generator.h"
#include "colour_params.h"
#include "main_dialog.h"

namespace {

enum : int32_t {
    kItemPreview = 3,
    kItemZoom = 12,
    kItemPresets = 40,
    kItemModes = 41,
    kFirstPageButton = 80,   // 80 to 82 choose pages 1 to 3
    kFirstPageCaption = 83,  // 83 to 85 name them
};

// Each page's first value item: a change to it redraws the preview.
constexpr int32_t kPagePreviewItems[] = {4, 8, 21};

// What the framework's dialog skeleton needs of Chromble's dialog; defined below the tables.
struct ColourDialog : MainDialogDefaults {
    MAIN_DIALOG_FUNCTIONS(ColourParams);
    static constexpr MainDialogLayout kLayout = {400, 205, kItemPresets,
                                                 {kFirstPageButton, kFirstPageCaption, kPagePreviewItems}};
    static KvResult generate(Record& record) { return RecolourArt(record); }
    static void applyPreset(Record& record, int32_t index) { ApplyColourPreset(record, index); }
    static void tumble(Record& record) { TumbleColourParams(record, drawRandom); }
    // The selection is gathered before the first preview draws; a failure leaves no list, and
    // the first preview gathers again.
    static void beforeFirstPreview() { GatherSelectedArt(); }
};

// ---- Layout: pages 1 and 2 have four rows of a label, a value box and a pick button.

constexpr KvIntRect box(int32_t top) { return {180, top, 240, top + 20}; }
constexpr KvIntRect rowLabel(int32_t top) { return {10, top, 148, top + 20}; }
constexpr KvIntRect check(int32_t top) { return {10, top, 250, top + 14}; }
constexpr KvIntRect kPickBounds[] = {{250, 60, 270, 80}, {250, 82, 270, 102}, {250, 104, 270, 126},
                                     {250, 128, 270, 148}};

// In the order the value notifier reads them.
const SpinBox<ColourParams> kRealBoxes[] = {
    {4, box(60), -200, 200, 1, RECORD_FIELD(channel[0])},
    {9, box(82), -200, 200, 2, RECORD_FIELD(pathFactor)},
    {5, box(82), -200, 200, 1, RECORD_FIELD(channel[1])},
    {6, box(104), -200, 200, 1, RECORD_FIELD(channel[2])},
    {7, box(126), -200, 200, 1, RECORD_FIELD(channel[3])},
    {8, box(60), 0, 100, 2, RECORD_FIELD(interpolate)},
    {10, box(104), 0, 255, 2, RECORD_FIELD(rangeLow)},
    {11, box(126), 0, 255, 2, RECORD_FIELD(rangeHigh)},
};

// The zoom box is not a setting of the recolouring: it has its own notifier and no preview.
const SpinBox<ColourParams> kZoomBox = {kItemZoom, {320, 180, 380, 200}, 1, 500, kAllPages, RECORD_FIELD(viewZoom)};

const CheckBox<ColourParams> kCheckBoxes[] = {
    {kItemPreview, {300, 130, 380, 144}, "Preview", kAllPages, RECORD_FIELD(preview)},
    {21, check(60), "Opacity [R]", 3, RECORD_FIELD(randomOpacity)},
    {22, check(77), "Blend [R]", 3, RECORD_FIELD(randomBlend)},
    {23, check(94), "Style [R]", 3, RECORD_FIELD(randomStyle)},
    {24, check(128), "Symbolize", 3, RECORD_FIELD(symbolize)},
    {25, check(111), "Width [R]", 3, RECORD_FIELD(randomWidth)},
    {26, check(145), "Apply [R]", 3, RECORD_FIELD(randomApply)},
};

const Label kLabels[] = {
    {70, rowLabel(60), "Fill/stroke channel 1", 1},
    {71, rowLabel(82), "Fill/stroke channel 2", 1},
    {72, rowLabel(104), "Fill/stroke channel 3", 1},
    {73, rowLabel(126), "Fill/stroke channel 4", 1},
    {74, rowLabel(60), "Interpolate", 2},
    {75, rowLabel(82), "Path factor", 2},
    {76, {10, 114, 148, 134}, "Range", 2},  // beside both range boxes
    // Captions under the page buttons; the current page's is emphasised.
    {83, {17, 40, 79, 55}, "Colors", kAllPages},
    {84, {80, 40, 149, 55}, "Variance", kAllPages},
    {85, {150, 40, 220, 55}, "Settings", kAllPages},
};

const char* const kPresetEntries[kColourPresetCount] = {
    " Reset", " Preset 1", " Preset 2", " Preset 3", " Preset 4", " Preset 5", " Preset 6", " Preset 7",
};
const char* const kModeEntries[kColourModeCount] = {
    " Fill + Random",
    " Fill Random < ",
    " Fill + Random (use current dialog settings black CMYK)",
    " Fill + Random (Black random)",
    " Fill + Random Average",
    " Fill + Random Average (K Random CMYK)",
    " Fill Random Average",
    " Fill + Percentage Randomized",
    " Fill Percentage Randomized",
    " Fill Percentage",
    " Fill Add To",
    " Fill Randomized",
    " Fill Randomized (use current dialog settings black CMYK)",
    " Fill Random Swatches",
    " Stroke + Random",
    " Stroke Random < ",
    " Stroke + Random (use current dialog settings black CMYK)",
    " Stroke + Random (Black random)",
    " Stroke + Random Average",
    " Stroke + Random Average (K Random CMYK)",
    " Stroke Random Average",
    " Stroke + Percentage Randomized",
    " Stroke Percentage Randomized",
    " Stroke Percentage",
    " Stroke Add To",
    " Stroke Randomized",
    " Stroke Randomized (use current dialog settings black CMYK)",
    " Stroke Random Swatches",
};
const char* const kOptionEntries[kColourOptionCount] = {
    " Color options", " Negative fill", " Negative stroke", " Average fill", " Average stroke",
};

// The preset list applies presets; it is not read back with the other lists.
const PopupList<ColourParams> kPresetList = {kItemPresets, {300, 150, 380, 170}, kAllPages, kPresetEntries,
                                             kColourPresetCount, RECORD_FIELD(presetIndex)};

// Filled in this order after the preset list, and read in this order.
const PopupList<ColourParams> kValueLists[] = {
    {kItemModes, {10, 150, 200, 170}, 1, kModeEntries, kColourModeCount, RECORD_FIELD(colourMode)},
    {42, {10, 150, 200, 170}, 2, kOptionEntries, kColourOptionCount, RECORD_FIELD(colourOption)},
};

constexpr auto kCommandButtons = commandButtons<ColourDialog>(300, 60, 61);
constexpr auto kPageButtons = pageButtons<ColourDialog, 3>();

// Pick buttons: channels 1 to 4 on page 1; interpolate, path factor and range on page 2.
constexpr Button kPickButtons[] = {
    pickButton<ColourDialog>(90, kPickBounds[0], 1), pickButton<ColourDialog>(91, kPickBounds[1], 1),
    pickButton<ColourDialog>(92, kPickBounds[2], 1), pickButton<ColourDialog>(93, kPickBounds[3], 1),
    pickButton<ColourDialog>(94, kPickBounds[0], 2), pickButton<ColourDialog>(95, kPickBounds[1], 2),
    pickButton<ColourDialog>(96, kPickBounds[2], 2), pickButton<ColourDialog>(97, kPickBounds[3], 2),
};

// ---- Record and items.

// Every item stays enabled.
void ColourDialog::updateEnabling(KvDialog, const ColourParams&) {}

// Every setting item into the record; the dialog's place is kept before and after.
void ColourDialog::readItems(KvDialog dialog, ColourParams& record) {
    saveDialogBounds(dialog, record);
    readTables(dialog, record, kValueLists, kCheckBoxes, kRealBoxes);
    saveDialogBounds(dialog, record);
}

void ColourDialog::showSettings(KvDialog dialog, ColourParams& record) {
    showTables(dialog, record, kValueLists, kCheckBoxes, kRealBoxes);
}

void ColourDialog::showPage(KvDialog dialog, int page) {
    placeTables(dialog, page, kRealBoxes, kCheckBoxes, kLabels, kValueLists, kPickButtons);
}

// Sets one value from the mouse's horizontal position. The engine copes with any value.
void ColourDialog::pick(KvDialog dialog, ColourParams& record, int32_t button, KvViewHandle, KvRealPoint point) {
    const float x = point.x;
    switch (button) {
    case 90:
    case 91:
    case 92:
    case 93: setBoxValue(dialog, 4 + (button - 90), record.channel[button - 90], x / 2.0f); break;
    case 94: setBoxValue(dialog, 8, record.interpolate, x / 4.0f); break;
    case 95: setBoxValue(dialog, 9, record.pathFactor, x / 2.0f - 100.0f); break;
    case 96: setBoxValue(dialog, 10, record.rangeLow, x / 4.0f); break;
    case 97: setBoxValue(dialog, 11, record.rangeHigh, x / 4.0f); break;
    default: break;
    }
}

// ---- Building the dialog.

void ColourDialog::createItems(KvDialog dialog, ColourParams& record) {
    createRows(dialog, kCommandButtons);
    createRows(dialog, kPageButtons);
    createRows(dialog, kPickButtons);
    createRows(dialog, kRealBoxes, OnValueChanged<ColourDialog>, &record);
    createRow(dialog, kZoomBox, OnViewZoom<ColourParams>, &record);
    createRows(dialog, kCheckBoxes, OnValueChanged<ColourDialog>, &record);
    createRows(dialog, kLabels);
    createRow(dialog, kPresetList, OnPreset<ColourDialog>);
    createRows(dialog, kValueLists, OnValueChanged<ColourDialog>);
    sItem->show(itemOf(dialog, kItemModes), 0);  // the first refresh shows it with page 1
}

void ColourDialog::fillLists(KvDialog dialog, ColourParams& record) {
    fillList(dialog, kPresetList, record);
    ::fillLists(dialog, kValueLists, record);
}

}  // namespace

KvResult InitColourDialog(KvDialog dialog) { return InitMainDialog<ColourDialog>(dialog);
}
