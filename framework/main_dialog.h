// The skeleton every filter's main dialog shares. A filter describes its dialog in one class
// (its tables stay in its own file) and the framework supplies the rest: init, the value, page,
// preset and Tumble notifiers, the pick buttons' tracker, and the OK/Cancel/Shuffle/Tumble and
// page buttons.
//
// The class D a filter supplies opens with MAIN_DIALOG_FUNCTIONS(Record), which declares the
// functions the filter defines in its dialog file:
//   createItems(dialog, record)     every item, in the filter's order
//   fillLists(dialog, record)       the popup lists' entries, preset list included
//   readItems(dialog, record)       every setting item into the record
//   updateEnabling(dialog, record)  the enable rules
//   showSettings(dialog, record)    every setting into its item (not the preset list or zoom box)
//   showPage(dialog, page)          places the items of `page`
//   pick(dialog, record, button, view, point)  the value a pick button sets from the mouse
// and then defines, in the class:
//   static constexpr MainDialogLayout kLayout;  size, preset list and pages
//   static KvResult generate(Record&);          the generator
//   static void applyPreset(Record&, int32_t index);
//   static void tumble(Record&);
// A class that derives from MainDialogDefaults may leave out what that defines.
#pragma once

#include <array>
#include <cstddef>

#include "dialog_table.h"

#define MAIN_DIALOG_FUNCTIONS(RecordType)                                                            \
    using Record = RecordType;                                                                       \
    static void createItems(KvDialog dialog, Record& record);                                        \
    static void fillLists(KvDialog dialog, Record& record);                                          \
    static void readItems(KvDialog dialog, Record& record);                                          \
    static void updateEnabling(KvDialog dialog, const Record& record);                               \
    static void showSettings(KvDialog dialog, Record& record);                                       \
    static void showPage(KvDialog dialog, int page);                                                 \
    static void pick(KvDialog dialog, Record& record, int32_t button, KvViewHandle view, KvRealPoint point)

// The fixed facts of a main dialog.
struct MainDialogLayout {
    int32_t width, height;
    int32_t presetItem;  // the id of the list whose entries are presets
    DialogPages pages;   // page buttons, captions and preview items
};

struct MainDialogDefaults {
    // Work between building the items and the first preview: none.
    static void beforeFirstPreview() {}
};

namespace main_dialog_detail {

template <class D>
void readAndEnable(KvDialog dialog, typename D::Record& record) {
    D::readItems(dialog, record);
    D::updateEnabling(dialog, record);
}

// After a preset or Tumble wrote the record: every setting shows it, then the page is
// refreshed (which previews).
template <class D>
void showRecord(KvDialog dialog, typename D::Record& record) {
    D::showSettings(dialog, record);
    refreshPage(dialog, D::kLayout.pages, record.page);
}

}  // namespace main_dialog_detail

// The notifier of every setting, and of "Shuffle": the items into the record, the enable rules,
// then the preview drawn again.
template <class D>
void OnValueChanged(KvItem item, KvNotifier notifier) {
    notifyValueChanged<typename D::Record>(item, notifier, main_dialog_detail::readAndEnable<D>, D::generate);
}

template <class D>
void OnPageButton(KvItem item, KvNotifier) {
    choosePage<typename D::Record>(item, D::kLayout.pages, D::showPage);
}

// The preset list: the chosen entry's preset written into the record and shown.
template <class D>
void OnPreset(KvItem item, KvNotifier notifier) {
    using Record = typename D::Record;
    rewriteRecord<Record>(
        item, notifier,
        [](KvDialog dialog, Record& record) {
            D::applyPreset(record, readListEntry(dialog, D::kLayout.presetItem, record.presetIndex));
        },
        main_dialog_detail::showRecord<D>);
}

template <class D>
void OnTumble(KvItem item, KvNotifier notifier) {
    using Record = typename D::Record;
    rewriteRecord<Record>(item, notifier, [](KvDialog, Record& record) { D::tumble(record); },
                          main_dialog_detail::showRecord<D>);
}

template <class D>
int32_t TrackPickButton(KvItem item, KvTracker tracker) {
    return trackPickButton<typename D::Record>(item, tracker, D::kLayout.pages, D::pick);
}

// OK, Cancel, "Shuffle" and "Tumble", one under another in the column at `left`.
template <class D>
constexpr std::array<Button, 4> commandButtons(int32_t left, int32_t shuffleId, int32_t tumbleId) {
    return {{
        {1, kKvTextPushButtonType, {left, 10, left + 80, 30}, "OK", kAllPages, OnDialogOK<typename D::Record>,
         nullptr},
        {2, kKvTextPushButtonType, {left, 40, left + 80, 60}, "Cancel", kAllPages, nullptr, nullptr},
        {shuffleId, kKvTextPushButtonType, {left, 70, left + 80, 90}, "Shuffle", kAllPages, OnValueChanged<D>,
         nullptr},
        {tumbleId, kKvTextPushButtonType, {left, 100, left + 80, 120}, "Tumble", kAllPages, OnTumble<D>, nullptr},
    }};
}

// The `count` page buttons in a row along the top, 70 apart.
template <class D, std::size_t count>
constexpr std::array<Button, count> pageButtons() {
    std::array<Button, count> buttons{};
    for (std::size_t k = 0; k < count; ++k) {
        const int32_t left = 10 + 70 * static_cast<int32_t>(k);
        buttons[k] = {D::kLayout.pages.firstButton + static_cast<int32_t>(k), kKvPicturePushButtonType,
                      {left, 5, left + 50, 35}, nullptr, kAllPages, OnPageButton<D>, nullptr};
    }
    return buttons;
}

// A pick button (a picture button the mouse sets a value with) on `page`.
template <class D>
constexpr Button pickButton(int32_t id, KvIntRect bounds, int page) {
    return {id, kKvPicturePushButtonType, bounds, nullptr, page, nullptr, TrackPickButton<D>};
}

// The main dialog's init procedure: the dialog where the last OK left it, its items and lists,
// OK shown disabled (it still confirms), then the page kept in the record, which draws the
// first preview. kResultBadParameter without a record.
template <class D>
KvResult InitMainDialog(KvDialog dialog) {
    typename D::Record* record = beginDialog<typename D::Record>(dialog, D::kLayout.width, D::kLayout.height);
    if (record == nullptr) return kResultBadParameter;
    D::createItems(dialog, *record);
    D::fillLists(dialog, *record);
    sItem->enable(itemOf(dialog, 1), 0);
    D::beforeFirstPreview();
    refreshPage(dialog, D::kLayout.pages, record->page);
    return kResultOk;
}
