// Filter registration and the parameter/dialog protocol shared by every filter.
#include <cstring>
#include <vector>

#include "plugin.h"

namespace {
constexpr int32_t kMenuStrings = 16000;
constexpr int32_t kMainDialog = 16100;
constexpr int32_t kTitleLength = 65;
}  // namespace

// Registers at most one filter from the menu strings: index 1 is the category and index 2 the
// title. An empty category registers none and leaves filterCount 0.
KvResult RegisterFilter(KvMessage* message) {
    intptr_t count = 0;
    // Only the first category/title pair is ever registered.
    for (int32_t index = 1; index < 2; index += 2) {
        // These buffers are one byte longer than the length passed to the host and are
        // zero-filled, so their last byte stays a terminator.
        char category[kTitleLength + 1] = {};
        char title[kTitleLength + 1] = {};
        sDialogBasic->getIndexString(message->plugin, kMenuStrings, index, category, kTitleLength);
        if (category[0] == '\0') break;
        sDialogBasic->getIndexString(message->plugin, kMenuStrings, index + 1, title, kTitleLength);
        KvFilterTitle pair{ToLengthPrefixed(category), ToLengthPrefixed(title)};
        KV_PROPAGATE(sFilter->addFilter(message->plugin, kPluginDefinition.filterName, &pair, 0,
                                        &gGlobals->filterHandle));
        KvMenuItemHandle item = nullptr;
        KV_PROPAGATE(sFilter->getFilterMenuItem(gGlobals->filterHandle, &item));
        const MenuRule& rule = kPluginDefinition.menuRule;
        KV_PROPAGATE(sMenu->setAutomaticUpdate(item, rule.enable, rule.needsArt, rule.forbidsArt, rule.needsSelected,
                                               rule.forbidsSelected, rule.needsConditions, rule.forbidsConditions));
        ++count;
    }
    gGlobals->filterCount = count;
    return kResultOk;
}

// Gives the dialog the record as its user data and creates the record on first use. On any ending
// but OK, it tries to restore the record the dialog started from.
KvResult EditParametersCommon(KvFilterMessage* message, int32_t recordSize, void (*setDefaults)(void* record),
                              KvDialogInitProc dialogInit, int32_t* (*previewDrawnOf)(void* record),
                              void (*onCancel)()) {
    if (message->parameters == nullptr) {
        KV_PROPAGATE(sMemory->newHandle(recordSize, &message->parameters));
        if (message->parameters == nullptr || *message->parameters == nullptr) return kResultNoMemory;
        // The record is zeroed first, so every field that setDefaults does not write starts at 0.
        std::memset(*message->parameters, 0, static_cast<std::size_t>(recordSize));
        setDefaults(*message->parameters);
    }
    void* record = *message->parameters;
    // A byte copy is taken before the dialog opens, because its notifiers edit the record in
    // place.
    const std::vector<unsigned char> snapshot(static_cast<unsigned char*>(record),
                                              static_cast<unsigned char*>(record) + recordSize);

    int32_t item = sDialog->modal(message->d.plugin, kPluginDefinition.filterName, kMainDialog, 0, dialogInit, record);
    // Item 1 is OK: the record keeps the dialog's edits.
    if (item == 1) return kResultOk;

    KvResult undone = sUndo->undoChanges();
    // The record is put back only when the document's preview changes were undone, so the settings
    // and the artwork stay matched.
    if (undone == kResultOk) std::memcpy(record, snapshot.data(), snapshot.size());
    // Even when the undo failed, no preview may be taken for a result by a later Go.
    *previewDrawnOf(record) = 0;
    if (onCancel != nullptr) onCancel();
    // A failed undo is reported as itself rather than as a cancel.
    return undone != kResultOk ? undone : kResultCancelled;
}
