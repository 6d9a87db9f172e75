// The dialog toolkit's suites: basic (strings, alerts), dialog, item, list, entry, tracker,
// notifier and icon.
#include <cmath>
#include <cstring>

#include "plugin/plugin.h"
#include "suites/host.h"
#include "suites/suites.h"

namespace kelvo::host {

namespace {

using toolkit::Item;
using toolkit::ItemType;

// Every suite function reaches the toolkit through the current host, so a host must be current
// whenever a plug-in calls into these tables.
toolkit::Toolkit& kit() { return Host::current().toolkit(); }

// Runs `body` on a live item; kResultBadHandle otherwise.
template <class F>
KvResult withItem(KvItem handle, F&& body) {
    // The lookup and `body` run inside guarded. A handle the toolkit no longer resolves returns
    // kResultBadHandle without calling `body`, and a completed `body` always reports kResultOk, so
    // setters built on this have no way to report a bad value.
    return guarded([&] {
        Item* item = kit().item(handle);
        if (item == nullptr) return kResultBadHandle;
        body(*item);
        return kResultOk;
    });
}

// Reads from a live item; `fallback` for a stale one.
template <class T, class F>
T readItem(KvItem handle, T fallback, F&& body) noexcept {
    // The function is noexcept, so an exception from the lookup or from `body` is caught here and
    // reported through passResult with a context string. The caller then gets `fallback`, exactly
    // as for a stale handle, and cannot tell the two cases apart.
    try {
        Item* item = kit().item(handle);
        return item != nullptr ? body(*item) : fallback;
    } catch (...) {
        passResult(currentExceptionResult(), "reading an item");
        return fallback;
    }
}

}  // namespace

// The first function copies string `index` of resource table `tableId` into `buffer`. The second
// shows an alert through the toolkit's driver.
const KvDialogBasicSuite kDialogBasicSuite = {
    [](KvPluginRef reference, int32_t tableId, int32_t index, char* buffer, int32_t length) {
        // Without at least one byte of room nothing can be written, not even the terminator, so
        // the call returns silently.
        if (buffer == nullptr || length <= 0) return;
        // The buffer is emptied before any lookup. An unknown plug-in, a missing string or a
        // thrown exception therefore all leave "" behind instead of stale contents.
        buffer[0] = '\0';
        try {
            Plugin* plugin = Host::current().plugin(reference);
            if (plugin == nullptr) return;
            if (const std::string* text = plugin->resources.string(tableId, index)) copyText(*text, buffer, length);
        } catch (...) {
            passResult(currentExceptionResult(), "getting a string");  // the buffer stays empty
        }
    },
    [](const char* text) {
        try {
            // With no driver the alert is simply dropped. A null text is shown as an empty alert
            // rather than rejected.
            if (toolkit::Driver* driver = kit().driver()) driver->alert(text != nullptr ? text : "");
        } catch (...) {
            passResult(currentExceptionResult(), "showing an alert");
        }
    },
};

// The first function runs a modal dialog built from the plug-in's dialog resource `resourceId`.
// The fourth parameter is ignored. An unknown plug-in or any exception gives 0.
const KvDialogSuite kDialogSuite = {
    [](KvPluginRef reference, const char* name, int32_t resourceId, int32_t, KvDialogInitProc init,
       void* userData) -> int32_t {
        try {
            Plugin* plugin = Host::current().plugin(reference);
            if (plugin == nullptr) return 0;
            return kit().modal(plugin->resources.dialog(resourceId), name != nullptr ? name : "", resourceId, init,
                               userData);
        } catch (...) {
            passResult(currentExceptionResult(), "running a modal dialog");
            return 0;
        }
    },
    [](KvDialog handle) -> void* {
        // A stale dialog handle yields null here, the same value as a live dialog whose user data
        // was never set.
        toolkit::Dialog* dialog = kit().dialog(handle);
        return dialog != nullptr ? dialog->userData : nullptr;
    },
    [](KvDialog handle, int32_t id) -> KvItem {
        toolkit::Dialog* dialog = kit().dialog(handle);
        if (dialog == nullptr) return nullptr;
        // Items are found by the id the plug-in gave them, and an unknown id yields a null handle.
        Item* item = dialog->item(id);
        return item != nullptr ? item->handle() : nullptr;
    },
    [](KvDialog handle, int32_t id, const char* type, const KvIntRect* bounds, KvItemInitProc init,
       void* userData) -> KvItem {
        try {
            toolkit::Dialog* dialog = kit().dialog(handle);
            // The type name and the dialog are resolved before anything is checked. A stale
            // dialog, an unknown type name and a missing rect therefore share the same null
            // return.
            auto kind = toolkit::itemTypeFromName(type != nullptr ? type : "");
            if (dialog == nullptr || !kind || bounds == nullptr) return nullptr;
            Item* item = kit().createItem(*dialog, id, *kind, *bounds);
            if (item == nullptr) return nullptr;
            // User data is stored before `init` runs, so the init callback can already read it
            // back through the item suite.
            item->userData = userData;
            if (init != nullptr) init(item->handle());
            return item->handle();
        } catch (...) {
            passResult(currentExceptionResult(), "creating an item or entry");
            return nullptr;
        }
    },
    [](KvDialog handle, int32_t width, int32_t height) {
        toolkit::Dialog* dialog = kit().dialog(handle);
        if (dialog == nullptr) return passResult(kResultBadHandle);
        // Width and height are measured from the dialog's current top-left corner. For example,
        // left 10 and width 200 give right 210. Zero is accepted and negative sizes are rejected.
        if (width < 0 || height < 0) return passResult(kResultBadParameter);
        dialog->bounds.right = dialog->bounds.left + width;
        dialog->bounds.bottom = dialog->bounds.top + height;
        return kResultOk;
    },
    [](KvDialog handle, KvIntRect* outBounds) {
        toolkit::Dialog* dialog = kit().dialog(handle);
        if (outBounds == nullptr) return passResult(kResultBadParameter);
        // The output is zeroed before the bad-handle result is reported, so a caller that ignores
        // the result still reads a defined empty rect.
        if (dialog == nullptr) {
            *outBounds = KvIntRect{};
            return passResult(kResultBadHandle);
        }
        *outBounds = dialog->bounds;
        return kResultOk;
    },
    [](KvDialog handle, const KvIntRect* bounds) {
        toolkit::Dialog* dialog = kit().dialog(handle);
        if (dialog == nullptr) return passResult(kResultBadHandle);
        if (bounds == nullptr) return passResult(kResultBadParameter);
        // The rect is stored as given. Unlike the size setter, nothing here checks that right lies
        // beyond left.
        dialog->bounds = *bounds;
        return kResultOk;
    },
    [](KvDialog handle, int32_t id) {
        toolkit::Dialog* dialog = kit().dialog(handle);
        if (dialog == nullptr) return passResult(kResultBadHandle);
        // Only the first end request counts. Once the dialog has ended, later ids are ignored, yet
        // the call still reports kResultOk.
        if (!dialog->ended()) dialog->endedWith = id;
        return kResultOk;
    },
};

// Setters go through withItem and report kResultBadHandle for a stale item. Getters go through
// readItem and return 0, null or an empty handle instead, so a zero read is ambiguous.
const KvItemSuite kItemSuite = {
    [](KvItem h, KvNotifyProc proc) { return withItem(h, [&](Item& item) { item.notifier = proc; }); },
    [](KvItem h, KvNotifier) { return withItem(h, [&](Item& item) { kit().defaultNotify(item); }); },
    [](KvItem h, const char*) { return withItem(h, [&](Item& item) { kit().notify(item); }); },
    [](KvItem h, KvTrackProc proc) { return withItem(h, [&](Item& item) { item.tracker = proc; }); },
    [](KvItem h, KvTracker) -> int32_t {
        // The tracker argument is ignored. A live item is marked pressed and the call reports 1; a
        // stale item reports 0 and stays unchanged.
        return readItem(h, 0, [](Item& item) {
            item.pressed = true;
            return 1;
        });
    },
    [](KvItem h) -> KvDialog { return readItem(h, KvDialog{}, [](Item& item) { return item.dialog->handle(); }); },
    [](KvItem h) -> KvList {
        // Only popup-list items expose a list. For any other type, an empty list handle comes back
        // even though the item is live.
        return readItem(h, KvList{}, [](Item& item) {
            return item.type == ItemType::popupList ? item.listHandle() : KvList{};
        });
    },
    [](KvItem h) -> int32_t { return readItem(h, 0, [](Item& item) { return item.id; }); },
    [](KvItem h, int32_t visible) { return withItem(h, [&](Item& item) { item.visible = visible != 0; }); },
    [](KvItem h) -> int32_t { return readItem(h, 0, [](Item& item) { return int32_t{item.visible}; }); },
    [](KvItem h, int32_t enabled) { return withItem(h, [&](Item& item) { item.enabled = enabled != 0; }); },
    [](KvItem h) -> int32_t { return readItem(h, 0, [](Item& item) { return int32_t{item.enabled}; }); },
    [](KvItem h, int32_t font) { return withItem(h, [&](Item& item) { item.font = font; }); },
    [](KvItem h, const char* text) { return withItem(h, [&](Item& item) { item.text = text != nullptr ? text : ""; }); },
    [](KvItem h, char* out, int32_t capacity) { return withItem(h, [&](Item& item) { copyText(item.text, out, capacity); }); },
    [](KvItem h, int32_t units) { return withItem(h, [&](Item& item) { item.units = units; }); },
    [](KvItem h, int32_t decimals) { return withItem(h, [&](Item& item) { item.decimals = std::max(0, decimals); }); },
    [](KvItem h) -> int32_t { return readItem(h, 0, [](Item& item) { return int32_t{item.boolValue}; }); },
    [](KvItem h, int32_t value) { return withItem(h, [&](Item& item) { item.boolValue = value != 0; }); },
    [](KvItem h) -> int32_t { return readItem(h, 0, [](Item& item) { return item.intValue; }); },
    [](KvItem h, int32_t value) {
        // The integer setter keeps the real value in step. For example, 7 also makes realValue
        // 7.0.
        return withItem(h, [&](Item& item) {
            item.intValue = value;
            item.realValue = static_cast<float>(value);
        });
    },
    [](KvItem h) -> float { return readItem(h, 0.0f, [](Item& item) { return item.realValue; }); },
    [](KvItem h, float value) {
        return withItem(h, [&](Item& item) {
            item.realValue = value;
            // The real setter truncates toward zero in double and clamps to the int32 range before
            // converting, which avoids an out-of-range float-to-int conversion. For example, 3.9
            // gives 3, -3.9 gives -3, 1e10 gives 2147483647, and NaN or infinity give 0.
            double whole = std::isfinite(value) ? std::trunc(static_cast<double>(value)) : 0.0;
            item.intValue = static_cast<int32_t>(std::clamp(whole, -2147483648.0, 2147483647.0));
        });
    },
    [](KvItem h, int32_t value) { return withItem(h, [&](Item& item) { item.minInt = value; }); },
    [](KvItem h, int32_t value) { return withItem(h, [&](Item& item) { item.maxInt = value; }); },
    [](KvItem h, float value) { return withItem(h, [&](Item& item) { item.minReal = value; }); },
    [](KvItem h, float value) { return withItem(h, [&](Item& item) { item.maxReal = value; }); },
    [](KvItem h) -> void* { return readItem(h, static_cast<void*>(nullptr), [](Item& item) { return item.userData; }); },
    [](KvItem h, void* data) { return withItem(h, [&](Item& item) { item.userData = data; }); },
};

const KvIconSuite kIconSuite = {
    [](KvPluginRef, int32_t, KvIcon* outIcon) {
        // The output icon is cleared first, and the call always fails with kResultBadParameter.
        if (outIcon != nullptr) *outIcon = nullptr;
        return passResult(kResultBadParameter);  // plug-ins carry no pictures; picture buttons show their captions
    },
};

const KvNotifierSuite kNotifierSuite = {
    [](KvNotifier notifier, const char* type) -> int32_t {
        // A notifier handle is read as a C string naming its type, and the comparison is an exact,
        // case-sensitive strcmp. A null notifier or null type gives 0, never a match.
        return notifier != nullptr && type != nullptr && std::strcmp(reinterpret_cast<const char*>(notifier), type) == 0;
    },
    [](KvNotifier notifier, char* outType, int32_t capacity) {
        // A null notifier is a bad handle. Otherwise the type string the handle points at is
        // copied into `outType` within `capacity`.
        if (notifier == nullptr) return passResult(kResultBadHandle);
        copyText(reinterpret_cast<const char*>(notifier), outType, capacity);
        return kResultOk;
    },
};

// Entries are owned by the item that owns the list. The functions insert an entry, fetch the entry
// at a position, fetch the active entry and count the entries.
const KvListSuite kListSuite = {
    [](KvList list, int32_t index) -> KvEntry {
        try {
            Item* owner = kit().listOwner(list);
            if (owner == nullptr) return nullptr;
            // The insert position is clamped into [0, size], so a negative index inserts at the
            // front and a large one appends. For example, with 3 entries, index 9 gives position
            // 3.
            auto position = static_cast<std::size_t>(std::clamp<int32_t>(index, 0, static_cast<int32_t>(owner->entries.size())));
            auto entry = std::make_unique<toolkit::Entry>();
            // The handle is taken before the move, because `entry` is empty afterwards. The Entry
            // object itself stays where it was allocated, so the handle stays valid after
            // insertion.
            KvEntry handle = entry->handle();
            owner->entries.insert(owner->entries.begin() + static_cast<std::ptrdiff_t>(position), std::move(entry));
            // The selection index follows its entry. Inserting at or before the selected position
            // shifts it by one; for example, selected 2 with an insert at 1 becomes 3. A selection
            // of -1 (none) stays -1.
            if (owner->selected >= static_cast<int32_t>(position)) ++owner->selected;
            return handle;
        } catch (...) {
            passResult(currentExceptionResult(), "creating an item or entry");
            return nullptr;
        }
    },
    [](KvList list, int32_t index) -> KvEntry {
        Item* owner = kit().listOwner(list);
        // Unlike insertion, an out-of-range index is not clamped here; it yields a null handle.
        if (owner == nullptr || index < 0 || index >= static_cast<int32_t>(owner->entries.size())) return nullptr;
        return owner->entries[static_cast<std::size_t>(index)]->handle();
    },
    [](KvList list) -> KvEntry {
        Item* owner = kit().listOwner(list);
        // A stale list and a list with no active entry both give a null handle.
        const toolkit::Entry* active = owner != nullptr ? owner->activeEntry() : nullptr;
        return active != nullptr ? active->handle() : nullptr;
    },
    [](KvList list) -> int32_t {
        Item* owner = kit().listOwner(list);
        return owner != nullptr ? static_cast<int32_t>(owner->entries.size()) : 0;
    },
};

namespace {
// Finds an entry's position by comparing addresses in a linear scan. An entry that does not belong
// to `owner` gives -1.
int32_t indexOf(const Item& owner, const toolkit::Entry* entry) {
    for (std::size_t i = 0; i < owner.entries.size(); ++i)
        if (owner.entries[i].get() == entry) return static_cast<int32_t>(i);
    return -1;
}
}  // namespace

const KvEntrySuite kEntrySuite = {
    [](KvEntry handle, const char* text) {
        // The entry lookup in this suite does not check which list the entry belongs to. The first
        // four functions only read or write the entry's own text and id.
        toolkit::Entry* entry = kit().entry(handle);
        if (entry == nullptr) return passResult(kResultBadHandle);
        entry->text = text != nullptr ? text : "";
        return kResultOk;
    },
    [](KvEntry handle, char* out, int32_t capacity) {
        toolkit::Entry* entry = kit().entry(handle);
        if (entry == nullptr) return passResult(kResultBadHandle);
        copyText(entry->text, out, capacity);
        return kResultOk;
    },
    [](KvEntry handle, int32_t id) {
        toolkit::Entry* entry = kit().entry(handle);
        if (entry == nullptr) return passResult(kResultBadHandle);
        entry->id = id;
        return kResultOk;
    },
    [](KvEntry handle) -> int32_t {
        toolkit::Entry* entry = kit().entry(handle);
        return entry != nullptr ? entry->id : 0;
    },
    [](KvEntry handle, int32_t selected) {
        Item* owner = nullptr;
        // This lookup also reports the owning item through `owner`. The code below relies on
        // `owner` being set whenever an entry is found.
        toolkit::Entry* entry = kit().entry(handle, &owner);
        if (entry == nullptr) return passResult(kResultBadHandle);
        int32_t index = indexOf(*owner, entry);
        // Selecting makes this entry the list's single selected index. Deselecting clears the
        // selection only if this entry held it, so deselecting some other entry leaves the current
        // selection alone.
        if (selected != 0) {
            owner->selected = index;
        } else if (owner->selected == index) {
            owner->selected = -1;
        }
        return kResultOk;
    },
    [](KvEntry handle) -> int32_t {
        Item* owner = nullptr;
        toolkit::Entry* entry = kit().entry(handle, &owner);
        // An entry counts as selected only when it is its owner's active entry. A stale handle
        // gives 0.
        return entry != nullptr && owner->activeEntry() == entry;
    },
    [](KvEntry handle) -> int32_t {
        Item* owner = nullptr;
        toolkit::Entry* entry = kit().entry(handle, &owner);
        // A stale handle gives -1, the same value indexOf uses for an entry missing from its list.
        return entry != nullptr ? indexOf(*owner, entry) : -1;
    },
};

// Both functions ignore the tracker handle and read the toolkit's current tracking event: first
// the modifier bits, then the point.
const KvTrackerSuite kTrackerSuite = {
    [](KvTracker) -> int32_t { return kit().trackEvent().modifiers; },
    [](KvTracker, KvIntPoint* outPoint) {
        if (outPoint == nullptr) return passResult(kResultBadParameter);
        *outPoint = kit().trackEvent().point;
        return kResultOk;
    },
};

}  // namespace kelvo::host
