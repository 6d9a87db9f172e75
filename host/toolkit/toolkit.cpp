/*
 * Runs plug-in dialogs without a screen. Toolkit::modal builds a Dialog from a resource and
 * registers it and its items under serial numbers, so that plug-in handles map back to objects. It
 * then runs the plug-in's set-up and lets a driver play the dialog, performing OK if the driver
 * leaves it open. Each Action goes through perform, which uses Dialog::resolve to turn the name a
 * person typed into an item, applies the value and notifies the plug-in. HeadlessDriver reports
 * error and about dialogs on its streams and plays scripts for the other dialogs.
 */
#include "toolkit/toolkit.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "toolkit/names.h"

namespace kelvo::toolkit {

namespace {

const std::map<std::string, ItemType>& typeNames() {
    // Built once, on first use. The keys are the SDK's type strings and the values the toolkit's
    // types.
    static const std::map<std::string, ItemType> names{
        {kKvSpinEditType, ItemType::spinEdit},
        {kKvTextStaticType, ItemType::textStatic},
        {kKvPopupListType, ItemType::popupList},
        {kKvTextCheckBoxType, ItemType::checkBox},
        {kKvTextPushButtonType, ItemType::pushButton},
        {kKvPicturePushButtonType, ItemType::picturePushButton},
        {kKvFrameType, ItemType::frame},
    };
    return names;
}

bool isValueBox(const Item& item) {
    // For rows and labels, lists count as value boxes too. ItemKind::valueBox in fitsKind covers
    // spin edits only.
    return item.type == ItemType::spinEdit || item.type == ItemType::popupList;
}

std::string trimLeadingBlanks(const std::string& text) {
    std::size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

std::string trimBlanks(std::string text) {
    text = trimLeadingBlanks(text);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Strips blanks and colons from the end together, so "Size: :" becomes "Size".
std::string trimLabel(std::string text) {
    text = trimLeadingBlanks(text);
    while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.pop_back();
    return text;
}

// from_chars must consume the whole text: "-3" parses, but "+3", " 3" and "3x" do not. On failure
// *out is left unchanged.
bool parseInt(const std::string& text, int32_t* out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return error == std::errc() && end == text.data() + text.size();
}

bool parseReal(const std::string& text, double* out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
    // from_chars accepts "inf" and "nan", and the isfinite check turns those away.
    return error == std::errc() && end == text.data() + text.size() && std::isfinite(*out);
}

// Rows: items whose vertical extents overlap (a label beside two boxes labels both).
bool sameRow(const Item& a, const Item& b) {
    // The comparison is strict, so items that only touch (one's bottom equals the other's top) are
    // on different rows. Example: tops 10 and 20 with bottoms 30 and 40 overlap, because 30 > 20.
    return std::min(a.bounds.bottom, b.bounds.bottom) > std::max(a.bounds.top, b.bounds.top);
}

}  // namespace

std::optional<ItemType> itemTypeFromName(const std::string& name) {
    auto found = typeNames().find(name);
    if (found == typeNames().end()) return std::nullopt;
    return found->second;
}

const char* itemTypeName(ItemType type) {
    // A linear search of the map's values; a type missing from the map gives "".
    for (const auto& [name, value] : typeNames())
        if (value == type) return name.c_str();
    return "";
}

Entry* Item::activeEntry() const {
    if (entries.empty()) return nullptr;
    // A selection out of range, such as -1, falls back to the first entry instead of showing none.
    if (selected < 0 || selected >= static_cast<int32_t>(entries.size())) return entries.front().get();
    return entries[static_cast<std::size_t>(selected)].get();
}

std::string Item::valueText() const {
    char buffer[64];
    switch (type) {
    case ItemType::spinEdit:
        if (isRealSpin()) {
            std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(decimals), static_cast<double>(realValue));
        } else {
            std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(intValue));
        }
        return buffer;
    case ItemType::checkBox:
        return boolValue ? "on" : "off";
    case ItemType::popupList:
        // Leading blanks of entries, as in " Reset", are not part of the value shown.
        if (const Entry* entry = activeEntry()) return trimLeadingBlanks(entry->text);
        return "";
    default:
        return "";
    }
}

Item* Dialog::item(int32_t id) const {
    for (const auto& item : items)
        if (item->id == id) return item.get();
    return nullptr;
}

std::vector<const Item*> Dialog::staticTexts() const {
    std::vector<const Item*> texts;
    for (const auto& item : items)
        if (item->type == ItemType::textStatic && !item->text.empty()) texts.push_back(item.get());
    // Sorting by top, then left, gives reading order. The stable sort keeps texts at equal
    // positions in item order.
    std::stable_sort(texts.begin(), texts.end(), [](const Item* a, const Item* b) {
        return a->bounds.top != b->bounds.top ? a->bounds.top < b->bounds.top : a->bounds.left < b->bounds.left;
    });
    return texts;
}

namespace {

bool fitsKind(const Item& item, ItemKind kind) {
    switch (kind) {
    case ItemKind::any: return true;
    // Only spin edits take --set; a list named with --set is refused here.
    case ItemKind::valueBox: return item.type == ItemType::spinEdit;
    case ItemKind::checkBox: return item.type == ItemType::checkBox;
    case ItemKind::list: return item.type == ItemType::popupList;
    }
    return false;
}

std::string kindMismatch(const Item& item, const std::string& shown) {
    // The starting value covers static texts; every other type replaces it in the switch.
    const char* what = "a static text";
    switch (item.type) {
    case ItemType::spinEdit: what = "a value box (--set)"; break;
    case ItemType::checkBox: what = "a check box (--check, --uncheck)"; break;
    case ItemType::popupList: what = "a list (--choose)"; break;
    case ItemType::pushButton: what = "a button (--click)"; break;
    case ItemType::picturePushButton: what = "a picture button (--click, --pick)"; break;
    case ItemType::frame: what = "a frame"; break;
    case ItemType::textStatic: break;
    }
    return "\"" + shown + "\" is " + what;
}

// --choose ENTRY without a list: the one list (the preset list too) that has an entry of that
// text, matched as entries match.
Item* listWithEntry(const Dialog& dialog, const std::string& entry) {
    std::vector<Item*> lists;
    std::vector<std::string> names, texts;
    for (const auto& item : dialog.items) {
        if (item->type != ItemType::popupList) continue;
        // Entries are compared with blanks at their ends removed, the same way performAction
        // compares them.
        std::vector<std::string> entries;
        for (const auto& each : item->entries) entries.push_back(trimBlanks(each->text));
        // Entries of every list are collected for the suggestion, including lists that have no
        // match.
        texts.insert(texts.end(), entries.begin(), entries.end());
        // A list counts once however many of its entries match.
        if (matchNames(entry, entries).empty()) continue;
        lists.push_back(item.get());
        names.push_back(item.get() == dialog.presetList() ? "the preset list" : dialog.nameOf(*item));
    }
    // More than one list with such an entry is refused rather than guessed.
    if (lists.size() == 1) return lists.front();
    if (lists.empty()) throw ActionError("no list has an entry \"" + entry + "\"" + didYouMean(entry, texts));
    throw ActionError("\"" + entry + "\" is an entry of several lists: " + quotedList(names) + " (--choose LIST=ENTRY)");
}

}  // namespace

Item* Dialog::resolve(const std::string& name, std::string* problem, ItemKind kind) const {
    auto fail = [&](std::string why) -> Item* {
        if (problem != nullptr) *problem = std::move(why);
        return nullptr;
    };
    int32_t id = 0;
    // A name that parses as an integer, negatives included, is always an item id, never a label. A
    // check box whose text is "5" cannot be named by its text.
    if (parseInt(name, &id)) {
        if (Item* found = item(id)) return found;
        return fail("no item with id " + name + " in the dialog");
    }

    std::string label = name;
    int ordinal = 1;
    // "Size #2" becomes the label "Size" with ordinal 2. Blanks before '#' are dropped. A '#'
    // followed by a non-number leaves the whole name as the label.
    if (auto hash = name.rfind('#'); hash != std::string::npos && parseInt(name.substr(hash + 1), &ordinal)) {
        label = name.substr(0, hash);
        while (!label.empty() && label.back() == ' ') label.pop_back();
    }
    label = trimLabel(label);
    // An ordinal of 0 or below can name nothing.
    if (label.empty() || ordinal < 1) return fail("no item \"" + name + "\" in the dialog");

    // The named things, in the order they win an exact match: check boxes and buttons carry
    // their own text; a static text names the value boxes on its page right of it on its row,
    // left to right (null when the row has fewer than `ordinal`); a list without a label is
    // named by its first entry.
    std::vector<std::string> names;
    std::vector<Item*> named;
    for (const auto& candidate : items) {
        bool labelled = candidate->type == ItemType::checkBox || candidate->type == ItemType::pushButton;
        if (!labelled || trimLabel(candidate->text).empty()) continue;
        names.push_back(trimLabel(candidate->text));
        // With an ordinal above 1, check boxes and buttons stay in the list with no target. That
        // lets a request for "OK #2" report a missing box rather than an unknown name.
        named.push_back(ordinal == 1 ? candidate.get() : nullptr);
    }
    for (const auto& text : items) {
        if (text->type != ItemType::textStatic || trimLabel(text->text).empty()) continue;
        std::vector<Item*> row = rowOf(*text);
        // A static text with no value box on its row, such as a heading, is not a name at all.
        if (row.empty()) continue;
        names.push_back(trimLabel(text->text));
        named.push_back(static_cast<std::size_t>(ordinal) <= row.size() ? row[static_cast<std::size_t>(ordinal - 1)] : nullptr);
    }
    const Item* presets = presetList();
    for (const auto& list : items) {
        // The preset list and lists that have a label are left out here, because they are named
        // through their label's row or by presetList.
        if (list->type != ItemType::popupList || list.get() == presets || list->entries.empty() || labelOf(*list)) continue;
        std::string first = trimLabel(list->entries.front()->text);
        if (first.empty()) continue;
        names.push_back(first);
        named.push_back(ordinal == 1 ? list.get() : nullptr);
    }

    // The names of the kind asked for: a name that fits an item of another kind is no match.
    std::vector<std::string> fitting;
    std::vector<Item*> fittingNamed;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Names with no target are kept whatever the kind, so a missing #n is reported against its
        // row.
        if (named[i] != nullptr && !fitsKind(*named[i], kind)) continue;
        fitting.push_back(names[i]);
        fittingNamed.push_back(named[i]);
    }
    std::vector<std::size_t> matches = matchNames(label, fitting);
    // Names and label were trimmed alike, so this is true exactly when matchNames returned its
    // exact matches.
    bool exact = !matches.empty() && fitting[matches.front()] == label;
    std::vector<std::size_t> found;
    for (std::size_t match : matches) {
        if (fittingNamed[match] == nullptr) continue;
        bool seen = false;
        // The same item reached under two names, for example a label's row and a list's first
        // entry, counts once.
        for (std::size_t earlier : found) seen = seen || fittingNamed[earlier] == fittingNamed[match];
        if (!seen) found.push_back(match);
    }
    // Typed exactly, the first wins as it always has; typed loosely, only one may match.
    if (!found.empty() && (exact || found.size() == 1)) return fittingNamed[found.front()];
    if (found.size() > 1) {
        std::vector<std::string> several;
        for (std::size_t match : found) several.push_back(fitting[match]);
        return fail("\"" + name + "\" names several items: " + quotedList(several) + " (type one exactly)");
    }
    // Every match pointed past the end of its row, or asked a check box or button for a box beyond
    // #1.
    if (!matches.empty()) return fail("row \"" + fitting[matches.front()] + "\" has no box #" + std::to_string(ordinal));
    // A name of another kind of item says what that item is, and which of the right kind is near.
    for (std::size_t other : matchNames(label, names))
        if (named[other] != nullptr)
            return fail(kindMismatch(*named[other], names[other]) + didYouMean(label, fitting));
    return fail("no item \"" + name + "\" in the dialog" + didYouMean(label, fitting));
}

std::vector<Item*> Dialog::rowOf(const Item& label) const {
    std::vector<Item*> row;
    for (const auto& candidate : items) {
        // Boxes that start left of the label's left edge are not part of its row. Lists count here
        // as well as spin edits.
        if (!isValueBox(*candidate) || candidate->bounds.left < label.bounds.left) continue;
        if (!showsWith(*candidate, label)) continue;
        if (sameRow(*candidate, label)) row.push_back(candidate.get());
    }
    // Boxes are ordered left to right, so #1 is the box nearest the label.
    std::stable_sort(row.begin(), row.end(), [](const Item* a, const Item* b) {
        return a->bounds.left != b->bounds.left ? a->bounds.left < b->bounds.left : a->bounds.top < b->bounds.top;
    });
    return row;
}

std::string Dialog::nameOf(const Item& item) const {
    if (item.type == ItemType::checkBox || item.type == ItemType::pushButton) {
        std::string text = trimLabel(item.text);
        // A name is returned only when resolve maps it back to this very item, so any name given
        // out here can be typed back. Otherwise the item's id is used.
        if (!text.empty() && resolve(text) == &item) return text;
    } else if (isValueBox(item)) {
        // An unlabelled list other than the preset list is named by its first entry, as resolve
        // names it.
        if (item.type == ItemType::popupList && labelOf(item) == nullptr && &item != presetList() && !item.entries.empty()) {
            std::string first = trimLabel(item.entries.front()->text);
            if (!first.empty() && resolve(first) == &item) return first;
        }
        if (const Item* label = labelOf(item)) {
            std::vector<Item*> row = rowOf(*label);
            auto at = std::find(row.begin(), row.end(), &item);
            std::string name = trimBlanks(label->text);
            // The first box of a row takes the bare label and later ones take their 1-based place.
            // The third box beside "Size" is "Size #3".
            if (at != row.begin()) name += " #" + std::to_string(at - row.begin() + 1);
            if (at != row.end() && resolve(name) == &item) return name;
        }
    }
    return std::to_string(item.id);
}

bool Dialog::showsWith(const Item& item, const Item& label) const {
    // Before pages are probed, or when the dialog has no page buttons, every item counts as shown
    // with every label.
    if (!pagesProbed || pageButtons.empty()) return true;
    auto itemPages = pagesOf.find(item.id), labelPages = pagesOf.find(label.id);
    // An item never seen shown on any page goes with no label.
    if (itemPages == pagesOf.end() || labelPages == pagesOf.end()) return false;
    // Every page the item shows on must also show the label. A label that appears on fewer pages
    // than the box does not name it.
    return std::includes(labelPages->second.begin(), labelPages->second.end(), itemPages->second.begin(),
                         itemPages->second.end());
}

Item* Dialog::presetList() const {
    for (const auto& candidate : items)
        if (candidate->type == ItemType::popupList && !candidate->entries.empty() &&
            candidate->entries.front()->text == " Reset")
            return candidate.get();
    return nullptr;
}

const Item* Dialog::labelOf(const Item& item) const {
    const Item* best = nullptr;
    for (const auto& text : items) {
        // Only static texts whose left edge is at or before the item's are candidates.
        if (text->type != ItemType::textStatic || text->text.empty() || text->bounds.left > item.bounds.left) continue;
        if (!sameRow(item, *text)) continue;
        if (!showsWith(item, *text)) continue;
        // The nearest text to the left wins; of texts with the same left edge, the first in item
        // order is kept.
        if (best == nullptr || text->bounds.left > best->bounds.left) best = text.get();
    }
    return best;
}

std::string Action::describe() const {
    switch (kind) {
    case Kind::setValue: return "set " + item + "=" + value;
    case Kind::check: return "check " + item;
    case Kind::uncheck: return "uncheck " + item;
    case Kind::choose: return "choose " + item + "=" + value;
    case Kind::click: return "click " + item;
    case Kind::pick: return "pick " + item;
    case Kind::ok: return "OK";
    case Kind::cancel: return "Cancel";
    }
    return "";
}

Toolkit::Toolkit() = default;
Toolkit::~Toolkit() = default;

uint64_t newHandleSerial() {
    // Starts high so that a small integer passed as a handle never names anything.
    static std::atomic<uint64_t> next{0x10000};
    // Relaxed ordering is enough, because only the uniqueness of each serial matters.
    return next.fetch_add(1, std::memory_order_relaxed);
}

// The serial is the key that item handles carry; the same serial registered again replaces the
// entry.
void Toolkit::registerItem(Item* item) { items_[item->serial] = item; }

Dialog* Toolkit::dialog(KvDialog handle) const {
    auto found = dialogs_.find(serialOfHandle(handle));
    return found != dialogs_.end() ? found->second : nullptr;
}

Item* Toolkit::item(KvItem handle) const {
    auto found = items_.find(serialOfHandle(handle));
    return found != items_.end() ? found->second : nullptr;
}

Item* Toolkit::listOwner(KvList handle) const {
    // A list handle carries its item's serial. A handle whose item is not a popup list yields
    // null.
    Item* owner = item(handleOfSerial<KvItem>(serialOfHandle(handle)));
    return owner != nullptr && owner->type == ItemType::popupList ? owner : nullptr;
}

Entry* Toolkit::entry(KvEntry handle, Item** owner) const {
    // Entries are looked up by scanning every open dialog on the stack, not through a serial map.
    if (handle == nullptr) return nullptr;
    for (const Dialog* open : stack_) {
        for (const auto& candidate : open->items) {
            for (const auto& entry : candidate->entries) {
                if (entry->handle() == handle) {
                    if (owner != nullptr) *owner = candidate.get();
                    return entry.get();
                }
            }
        }
    }
    return nullptr;
}

Item* Toolkit::createItem(Dialog& dialog, int32_t id, ItemType type, const KvIntRect& bounds) {
    // A second item with an id already present is not created. modal drops such a resource item
    // silently.
    if (dialog.item(id) != nullptr) return nullptr;
    auto item = std::make_unique<Item>();
    item->dialog = &dialog;
    item->id = id;
    item->type = type;
    item->bounds = bounds;
    Item* raw = item.get();
    dialog.items.push_back(std::move(item));
    registerItem(raw);
    return raw;
}

int32_t Toolkit::modal(const DialogResource* resource, const std::string& name, int32_t resourceId,
                       KvDialogInitProc init, void* userData) {
    if (resource == nullptr) return 0;
    // The dialog lives in this stack frame, so the pointers registered for it are valid only until
    // modal returns.
    Dialog dialog;
    dialog.name = name;
    dialog.resourceId = resourceId;
    dialog.title = resource->title;
    dialog.bounds = KvIntRect{0, 0, resource->width, resource->height};
    dialog.userData = userData;
    // Registration comes before the items are created and before set-up runs, so handles resolve
    // during the plug-in's init.
    dialogs_[dialog.serial] = &dialog;
    stack_.push_back(&dialog);
    for (const ItemResource& described : resource->items) {
        if (Item* item = createItem(dialog, described.id, described.type, described.bounds))
            item->text = described.text;
    }

    // The destructor runs on every way out: the early return after a failed set-up, and exceptions
    // from the driver or from perform. It unregisters the items and the dialog and pops the stack,
    // assuming nested dialogs close in reverse order.
    struct Close {
        Toolkit& toolkit;
        Dialog& dialog;
        ~Close() {
            for (const auto& item : dialog.items) toolkit.items_.erase(item->serial);
            toolkit.dialogs_.erase(dialog.serial);
            toolkit.stack_.pop_back();
        }
    } close{*this, dialog};

    if (init != nullptr) {
        // Starting at kResultFailure means an init that throws, and is caught by guarded, counts
        // as a failed set-up.
        KvResult result = kResultFailure;
        guarded("setting up the dialog", nullptr, [&] { result = init(dialog.handle()); });
        if (result != kResultOk) {
            if (driver_ != nullptr)
                driver_->alert("The dialog \"" + dialog.title + "\" could not open (its set-up returned " +
                               std::to_string(result) + ").");
            // Returning 0 distinguishes a dialog that never opened from one ended by item 1 or 2.
            return 0;
        }
    }
    if (driver_ != nullptr) driver_->run(*this, dialog);
    // A dialog the driver left open, or any dialog when there is no driver, ends as if OK were
    // pressed. Item 1's notifier still runs.
    if (!dialog.ended()) perform(dialog, Action::make(Action::Kind::ok, "", ""));
    return dialog.endedWith;
}

void Toolkit::defaultNotify(Item& item) {
    // Without a notifier, items 1 and 2 end the dialog with their own id. Whichever ends it first
    // decides the result.
    if ((item.id == 1 || item.id == 2) && !item.dialog->ended()) item.dialog->endedWith = item.id;
}

template <class Call>
bool Toolkit::guarded(const char* what, const Item* item, Call&& call) {
    std::string cause;
    try {
        call();
        return true;
    } catch (const std::bad_alloc&) {
        cause = "out of memory";
    } catch (const std::exception& failure) {
        cause = failure.what();
    } catch (...) {
        cause = "an unknown failure";
    }
    std::string where = item != nullptr ? " (item " + std::to_string(item->id) + ")" : "";
    if (driver_ != nullptr) driver_->alert("The plug-in failed while " + std::string(what) + where + ": " + cause);
    return false;
}

void Toolkit::notify(Item& item) {
    if (item.notifier != nullptr) {
        guarded("handling a change", &item, [&] {
            // The notifier receives the user-changed notifier string, cast to the notifier handle
            // type.
            item.notifier(item.handle(), reinterpret_cast<KvNotifier>(const_cast<char*>(kKvUserChangedNotifier)));
        });
    } else {
        defaultNotify(item);
    }
}

bool Toolkit::track(Item& item, const TrackEvent& event) {
    // An item with no tracker treats every press as a click.
    if (item.tracker == nullptr) return true;
    // event_ holds the event only while the tracker runs, and the tracker receives its address. It
    // is reset afterwards so a stale event is never seen.
    event_ = event;
    item.pressed = false;
    int32_t handled = 0;
    bool ran = guarded("tracking the mouse", &item,
                       [&] { handled = item.tracker(item.handle(), reinterpret_cast<KvTracker>(&event_)); });
    // A press counts as a click when the tracker marked the item pressed or returned 0. A tracker
    // that threw counts as no click.
    bool click = ran && (item.pressed || handled == 0);
    item.pressed = false;
    event_ = TrackEvent{};
    return click;
}

void Toolkit::probePages(Dialog& dialog) {
    if (dialog.pagesProbed) return;
    dialog.pagesProbed = true;
    std::vector<Item*> buttons;
    // Picture buttons with a notifier and no tracker are taken to be page buttons, pressed in id
    // order.
    for (const auto& item : dialog.items)
        if (item->type == ItemType::picturePushButton && item->notifier != nullptr && item->tracker == nullptr)
            buttons.push_back(item.get());
    std::sort(buttons.begin(), buttons.end(), [](const Item* a, const Item* b) { return a->id < b->id; });
    auto shownNow = [&] {
        std::set<int32_t> shown;
        for (const auto& item : dialog.items)
            if (item->visible) shown.insert(item->id);
        return shown;
    };
    // Records what shows before any page button is pressed, so the page that was open can be found
    // and restored.
    const std::set<int32_t> before = shownNow();
    Item* current = nullptr;
    for (std::size_t page = 0; page < buttons.size() && !dialog.ended(); ++page) {
        dialog.pageButtons.push_back(buttons[page]->id);
        notify(*buttons[page]);
        std::set<int32_t> shown = shownNow();
        // The page whose visible items equal the starting set is the one open at first. If several
        // match, the last one wins.
        if (shown == before) current = buttons[page];
        // Pages are numbered from 1 in id order, and every item visible after a press is recorded
        // on that page.
        for (int32_t id : shown) dialog.pagesOf[id].insert(static_cast<int>(page + 1));
    }
    // Pressing the starting page's button again restores the layout the plug-in had before
    // probing.
    if (current != nullptr && !dialog.ended()) notify(*current);
}

void Toolkit::perform(Dialog& dialog, const Action& action) {
    // acting sees each action before it runs. acted reports the outcome, false when the action
    // threw, and the exception is then rethrown unchanged.
    if (acting) acting(dialog, action);
    try {
        performAction(dialog, action);
    } catch (...) {
        if (acted) acted(false);
        throw;
    }
    if (acted) acted(true);
}

void Toolkit::performAction(Dialog& dialog, const Action& action) {
    using Kind = Action::Kind;
    if (action.kind == Kind::ok || action.kind == Kind::cancel) {
        // Confirming works even when the plug-in disabled its OK button.
        Item* button = dialog.item(action.kind == Kind::ok ? 1 : 2);
        if (button != nullptr) notify(*button);
        if (!dialog.ended()) dialog.endedWith = action.kind == Kind::ok ? 1 : 2;
        return;
    }

    int32_t id = 0;
    // Pages are probed only when a name has to be matched to the layout. An id or the preset list
    // needs no probing.
    if (!action.presetList && !parseInt(action.item, &id)) probePages(dialog);
    const ItemKind kind = action.kind == Kind::setValue                                ? ItemKind::valueBox
                          : action.kind == Kind::check || action.kind == Kind::uncheck ? ItemKind::checkBox
                          : action.kind == Kind::choose                                ? ItemKind::list
                                                                                       : ItemKind::any;
    std::string problem;
    Item* item = nullptr;
    std::string entryName = action.value;
    if (action.presetList) {
        item = dialog.presetList();
        if (item == nullptr) throw ActionError("the dialog has no preset list");
    } else if (action.kind == Kind::choose && action.item.empty()) {
        item = listWithEntry(dialog, action.value);
    } else {
        item = dialog.resolve(action.item, &problem, kind);
        if (item == nullptr) throw ActionError(problem);
    }
    // Messages use the name as typed. When a list was found by its entry alone, they use the name
    // nameOf gives it.
    const std::string shown = action.item.empty() ? dialog.nameOf(*item) : action.item;
    // resolve already filters by kind, but an id and the entry-only choose do not, so "--set 5" on
    // check box 5 is refused here.
    if (!fitsKind(*item, kind)) {
        const char* wanted = kind == ItemKind::valueBox ? "a value box" : kind == ItemKind::checkBox ? "a check box" : "a list";
        throw ActionError(kindMismatch(*item, shown) + ", not " + wanted);
    }
    // DisabledError carries the item's id so the driver can report which item refused.
    if (!item->enabled) throw DisabledError("item \"" + shown + "\" is disabled", item->id);

    switch (action.kind) {
    case Kind::setValue: {
        double value = 0;
        if (!parseReal(action.value, &value))
            throw ActionError("\"" + action.value + "\" is not a number (item \"" + action.item + "\")");
        // Integer spins compare against the truncated entry, so "3.7" stored as 3 does not count
        // as clamped.
        const double entered = item->isRealSpin() ? value : std::trunc(value);
        if (item->isRealSpin()) {
            if (item->minReal) value = std::max(value, static_cast<double>(*item->minReal));
            if (item->maxReal) value = std::min(value, static_cast<double>(*item->maxReal));
            item->realValue = static_cast<float>(value);
            // The integer mirror is clamped to the int32 range before the cast, which would
            // otherwise be undefined for huge values.
            item->intValue = static_cast<int32_t>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
        } else {
            // The value is truncated and clamped to int32 before the item's limits apply, so the
            // cast below is defined.
            value = std::clamp(std::trunc(value), -2147483648.0, 2147483647.0);
            if (item->minInt) value = std::max(value, static_cast<double>(*item->minInt));
            if (item->maxInt) value = std::min(value, static_cast<double>(*item->maxInt));
            item->intValue = static_cast<int32_t>(value);
            item->realValue = static_cast<float>(item->intValue);
        }
        // clamped is told the text as typed whenever the stored value differs from what was
        // entered.
        if (clamped && value != entered) clamped(*item, action.value);
        break;
    }
    case Kind::check:
    case Kind::uncheck:
        item->boolValue = action.kind == Kind::check;
        break;
    case Kind::choose: {
        // An index, or an entry's text (matched loosely when only one entry matches so).
        const std::string list = action.presetList ? "the preset list" : "list \"" + shown + "\"";
        const int32_t count = static_cast<int32_t>(item->entries.size());
        int32_t index = -1;
        // A value that parses as an integer is always a 0-based index. An entry whose text is "3"
        // cannot be chosen by its text.
        if (parseInt(action.value, &index)) {
            if (index < 0 || index >= count)
                throw ActionError("no entry " + action.value + " in " + list + " (entries 0 to " + std::to_string(count - 1) + ")");
        } else {
            std::vector<std::string> texts;
            for (const auto& entry : item->entries) texts.push_back(trimBlanks(entry->text));
            std::vector<std::size_t> matches = matchNames(action.value, texts);
            // Several loose matches are refused. Several exact matches pass, because the first
            // match then equals the typed text.
            if (matches.size() > 1 && texts[matches.front()] != trimBlanks(action.value)) {
                std::vector<std::string> several;
                for (std::size_t match : matches) several.push_back(texts[match]);
                throw ActionError("\"" + action.value + "\" names several entries of " + list + ": " + quotedList(several));
            }
            // Entries typed exactly: the last of equal texts wins, as it always has.
            if (matches.empty())
                throw ActionError("no entry \"" + action.value + "\" in " + list + didYouMean(action.value, texts));
            // Of exact matches of equal text, the one furthest down the list is chosen.
            index = static_cast<int32_t>(matches.back());
        }
        item->selected = index;
        break;
    }
    case Kind::click:
        // A check box is toggled before tracking, and the toggle stays even when the tracker
        // reports no click.
        if (item->type == ItemType::checkBox) item->boolValue = !item->boolValue;
        // A click on an item with a tracker reaches the tracker first, as the press it is.
        if (!track(*item, TrackEvent{action.modifiers.value_or(0), action.point})) return;
        break;
    case Kind::pick: {
        KvIntPoint point = action.point;
        // A point given in artwork coordinates is converted to view coordinates when a converter
        // is set. Otherwise the view point is used as given.
        if (action.artworkPoint && viewPointOf) point = viewPointOf(action.artworkPoint->first, action.artworkPoint->second);
        // A pick uses kModifierPick unless the action names its own modifiers.
        if (!track(*item, TrackEvent{action.modifiers.value_or(kModifierPick), point})) return;
        break;
    }
    default:
        break;
    }
    // Every action that reaches here, including set, check and choose, ends with the item's
    // notifier or the default handling.
    notify(*item);
}

void HeadlessDriver::alert(const std::string& text) {
    // Alerts go both to the error stream and to the transcript, so tests can read them either way.
    err_ << text << '\n';
    transcript_.push_back(Shown{"alert", "", {text}});
}

void HeadlessDriver::run(Toolkit& toolkit, Dialog& dialog) {
    auto textOf = [&](int32_t id) {
        const Item* item = dialog.item(id);
        return item != nullptr ? item->text : std::string();
    };
    if (dialog.resourceId == kErrorDialogId) {
        // The error dialog carries its message in item 2 and its code in item 3.
        std::string message = textOf(2), code = textOf(3);
        err_ << dialog.title << ": " << message << " (" << code << ")\n";
        transcript_.push_back(Shown{"error", dialog.title, {message, code}});
        // Error and about dialogs are confirmed at once and never use a script.
        toolkit.perform(dialog, Action::make(Action::Kind::ok, "", ""));
        return;
    }
    if (dialog.resourceId == kAboutDialogId) {
        Shown shown{"about", dialog.title, {}};
        out_ << dialog.title << '\n';
        for (const Item* line : dialog.staticTexts()) {
            out_ << line->text << '\n';
            shown.lines.push_back(line->text);
        }
        transcript_.push_back(std::move(shown));
        toolkit.perform(dialog, Action::make(Action::Kind::ok, "", ""));
        return;
    }
    transcript_.push_back(Shown{"dialog", dialog.title, {}});
    // Scripts are taken one per ordinary dialog in the order the dialogs open. Once they run out,
    // a dialog gets no actions and modal confirms it.
    if (nextScript_ < scripts_.size()) {
        const std::vector<Action>& script = scripts_[nextScript_++];
        for (std::size_t index = 0; index < script.size(); ++index) {
            // The script stops as soon as an action ends the dialog; any actions left are not
            // performed.
            if (dialog.ended()) break;
            try {
                toolkit.perform(dialog, script[index]);
            } catch (const ActionError& refused) {
                // Nothing the user asked for after this may happen: leave as Cancel does.
                failure_ = refused.what();
                // DisabledError is an ActionError, so a disabled item lands here too and records
                // its id. Any other refusal clears the id.
                const auto* disabled = dynamic_cast<const DisabledError*>(&refused);
                disabledItem_ = disabled != nullptr ? disabled->item : 0;
                // before_ keeps only the actions that succeeded before the refused one.
                before_.assign(script.begin(), script.begin() + static_cast<std::ptrdiff_t>(index));
                // The refusal is not rethrown: the dialog is cancelled and the error is kept in
                // failure_.
                toolkit.perform(dialog, Action::make(Action::Kind::cancel, "", ""));
                return;
            }
        }
    }
    // inspect sees the dialog after its script, before modal performs any fallback OK. It does not
    // run after a refusal or for error and about dialogs.
    if (inspect) inspect(dialog);
}

}  // namespace kelvo::toolkit
