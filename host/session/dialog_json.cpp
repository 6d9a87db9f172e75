/*
 * Describes a toolkit dialog in two ways: as JSON for the page (dialogJson built from itemJson),
 * and as the describe listing in text or JSON (describeText, describeEntries, describeJson). One
 * table gives each item type both its page name and its label for people. The listings order items
 * by id through itemsById. They take page membership from the dialog's pageButtons and pagesOf,
 * and each page's caption is the static text nearest its button. Item state (spin values and
 * bounds, check state, list entries and the chosen one) is read the same way in itemJson and
 * describeJson, but each uses different keys.
 */
#include "session/dialog_json.h"

#include <algorithm>
#include <iomanip>
#include <set>
#include <sstream>

namespace kelvo::session {

using Json = nlohmann::json;
using toolkit::Dialog;
using toolkit::Item;
using toolkit::ItemType;

namespace {

struct TypeNames {
    ItemType type;
    const char* name;   // the page's
    const char* label;  // people's
};
// A type missing from this table gets "" from both typeName and typeLabel.
constexpr TypeNames kTypeNames[] = {
    {ItemType::spinEdit, "spin", "spin edit"},         {ItemType::textStatic, "text", "static text"},
    {ItemType::popupList, "popup", "popup list"},      {ItemType::checkBox, "check", "check box"},
    {ItemType::pushButton, "button", "button"},        {ItemType::picturePushButton, "picture", "picture button"},
    {ItemType::frame, "frame", "frame"},
};

const TypeNames* namesOf(ItemType type) {
    for (const TypeNames& names : kTypeNames)
        if (names.type == type) return &names;
    return nullptr;
}

// What the describe listing calls an item: the name actions take (a box's row label, with "#2"
// and on for the row's later boxes, that is its column), or the text it shows.
std::string shownName(const toolkit::Dialog& dialog, const toolkit::Item& item) {
    // Static text, picture buttons and frames are listed by the text they show.
    if (item.type == ItemType::textStatic || item.type == ItemType::picturePushButton || item.type == ItemType::frame)
        return item.text;
    std::string name = dialog.nameOf(item);
    // When nameOf gives back only the id, there is no better name. Spins and popups then show
    // nothing, because their text is their value, and other items show their text. A button with
    // id 5, text "Reset" and name "5" is listed as "Reset".
    return name == std::to_string(item.id) ? (item.type == ItemType::spinEdit || item.type == ItemType::popupList ? "" : item.text)
                                           : name;
}

// The dialog's own item order is not changed; only this copy of pointers is sorted. std::sort is
// not stable, so items with equal ids come out in unspecified order.
std::vector<const toolkit::Item*> itemsById(const toolkit::Dialog& dialog) {
    std::vector<const toolkit::Item*> items;
    for (const auto& item : dialog.items) items.push_back(item.get());
    std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->id < b->id; });
    return items;
}

}  // namespace

const char* typeName(ItemType type) {
    const TypeNames* names = namesOf(type);
    return names != nullptr ? names->name : "";
}

const char* typeLabel(ItemType type) {
    const TypeNames* names = namesOf(type);
    return names != nullptr ? names->label : "";
}

Json itemJson(const Item& item) {
    Json json = {{"id", item.id},
                 {"type", typeName(item.type)},
                 {"bounds", {item.bounds.left, item.bounds.top, item.bounds.right, item.bounds.bottom}},
                 {"text", item.text},
                 {"visible", item.visible},
                 {"enabled", item.enabled},
                 {"font", item.font}};
    switch (item.type) {
    case ItemType::spinEdit:
        json["decimals"] = item.decimals;
        // A real spin reports its real value and bounds, any other spin its integer ones. A bound
        // is written only when it is set.
        if (item.isRealSpin()) {
            json["value"] = item.realValue;
            if (item.minReal) json["min"] = *item.minReal;
            if (item.maxReal) json["max"] = *item.maxReal;
        } else {
            json["value"] = item.intValue;
            if (item.minInt) json["min"] = *item.minInt;
            if (item.maxInt) json["max"] = *item.maxInt;
        }
        // "shown" is the value as the item formats it, next to the raw number.
        json["shown"] = item.valueText();
        break;
    case ItemType::checkBox: json["value"] = item.boolValue; break;
    case ItemType::popupList: {
        Json entries = Json::array();
        for (const auto& entry : item.entries) entries.push_back(entry->text);
        json["entries"] = std::move(entries);
        const toolkit::Entry* active = item.activeEntry();
        // The chosen entry is found by address. -1 means no entry is active.
        int32_t selected = -1;
        for (std::size_t i = 0; i < item.entries.size(); ++i)
            if (item.entries[i].get() == active) selected = static_cast<int32_t>(i);
        json["selected"] = selected;
        break;
    }
    case ItemType::picturePushButton:
        // A button with a tracker picks a point in the document; one with only a notifier turns
        // the dialog's pages.
        json["pick"] = item.tracker != nullptr;
        break;
    default: break;
    }
    return json;
}

Json dialogJson(const Dialog& dialog) {
    Json items = Json::array();
    for (const auto& item : dialog.items) items.push_back(itemJson(*item));
    // The serial is sent as text. Width and height come from the bounds, so bounds 10..370 give a
    // width of 360.
    return {{"serial", std::to_string(dialog.serial)},
            {"title", dialog.title},
            {"width", dialog.bounds.right - dialog.bounds.left},
            {"height", dialog.bounds.bottom - dialog.bounds.top},
            {"items", std::move(items)}};
}


std::string rangeOf(const toolkit::Item& item) {
    std::ostringstream text;
    if (item.type == toolkit::ItemType::spinEdit) {
        // A real spin needs both bounds. With decimals 1, bounds 0 and 100 print as "0.0 ..
        // 100.0". A spin missing a bound gets an empty range, and types other than spin and popup
        // always do.
        if (item.isRealSpin() && item.minReal && item.maxReal) {
            text << std::fixed << std::setprecision(item.decimals) << *item.minReal << " .. " << *item.maxReal;
        } else if (item.minInt && item.maxInt) {
            text << *item.minInt << " .. " << *item.maxInt;
        }
    } else if (item.type == toolkit::ItemType::popupList) {
        text << item.entries.size() << " entries";
    }
    return text.str();
}

// The captions of the dialog's pages: the static text nearest to each page button.
std::vector<std::string> pageCaptions(const toolkit::Dialog& dialog) {
    std::vector<std::string> captions;
    for (int32_t id : dialog.pageButtons) {
        const toolkit::Item* button = dialog.item(id);
        const toolkit::Item* caption = nullptr;
        long bestDistance = 0;
        for (const auto& text : dialog.items) {
            if (text->type != toolkit::ItemType::textStatic || text->text.empty()) continue;
            // Halving the difference of the edge sums gives the offset between the two centres.
            // Text at 0..100 against a button at 40..60 gives dx 0. Integer division rounds toward
            // zero.
            long dx = (text->bounds.left + text->bounds.right - button->bounds.left - button->bounds.right) / 2;
            long dy = (text->bounds.top + text->bounds.bottom - button->bounds.top - button->bounds.bottom) / 2;
            long distance = dx * dx + dy * dy;
            // The comparison is strict, so the first static text at the least squared distance
            // wins a tie. Static texts with no text are never chosen.
            if (caption == nullptr || distance < bestDistance) caption = text.get(), bestDistance = distance;
        }
        // A page with no static text in the dialog gets an empty caption, so there is always one
        // caption for each page button.
        captions.push_back(caption != nullptr ? caption->text : "");
    }
    return captions;
}



std::string entryText(const toolkit::Entry& entry) {
    // Only leading spaces are removed, and an entry made only of spaces gives "".
    std::size_t start = entry.text.find_first_not_of(' ');
    return start == std::string::npos ? "" : entry.text.substr(start);
}

void describeText(const host::FilterRecord& filter, toolkit::Dialog& dialog, std::ostream& listing) {
    std::vector<std::string> captions = pageCaptions(dialog);
    std::size_t pageCount = dialog.pageButtons.size();
    listing << filter.name << ": " << dialog.title << " (" << dialog.bounds.right - dialog.bounds.left << " x "
            << dialog.bounds.bottom - dialog.bounds.top << ")\n";
    for (std::size_t page = 0; page < captions.size(); ++page)
        listing << "page " << page + 1 << ": " << captions[page] << '\n';
    listing << "NAME: what --set, --check, --uncheck and --click take (or the ID); \"#2\", \"#3\", \"#4\" name the\n"
               "later boxes of a row, left to right: its columns\n";
    listing << '\n' << std::left << std::setw(5) << "ID" << std::setw(16) << "TYPE" << std::setw(6) << "PAGE"
            << std::setw(36) << "NAME" << std::setw(24) << "RANGE" << "VALUE\n";
    for (const toolkit::Item* item : itemsById(dialog)) {
        const std::set<int>& pages = dialog.pagesOf[item->id];
        // An item on no page shows "-", and one on every page shows "all". Otherwise the first
        // number in its set is shown, so pages {2, 3} of 3 show "2".
        std::string page = pages.empty() ? "-" : pages.size() == pageCount ? "all" : std::to_string(*pages.begin());
        // A dialog without page buttons has one page, so every item shows "1" there.
        if (pageCount == 0) page = "1";
        // std::setw pads but never cuts, so a name longer than 36 characters pushes the following
        // columns right.
        listing << std::setw(5) << item->id << std::setw(16) << typeLabel(item->type) << std::setw(6) << page
                << std::setw(36) << shownName(dialog, *item) << std::setw(24) << rangeOf(*item) << item->valueText()
                << (item->enabled ? "" : " (disabled)") << '\n';
    }
}

// Every list with its entries and their indexes (what --choose LIST=INDEX takes); "*" marks
// the chosen one.
void describeEntries(toolkit::Dialog& dialog, std::ostream& listing) {
    // When presetList is null, no list is marked with --preset.
    const toolkit::Item* presets = dialog.presetList();
    for (const toolkit::Item* item : itemsById(dialog)) {
        if (item->type != toolkit::ItemType::popupList) continue;
        listing << "list " << item->id << (item == presets ? " (--preset)" : "") << ": " << item->entries.size()
                << " entries" << (item->enabled ? "" : " (disabled)") << '\n';
        const toolkit::Entry* chosen = item->activeEntry();
        for (std::size_t index = 0; index < item->entries.size(); ++index) {
            const toolkit::Entry& entry = *item->entries[index];
            // The index is right-aligned in three characters, and left alignment is restored for
            // later output.
            listing << (&entry == chosen ? "  * " : "    ") << std::right << std::setw(3) << index << std::left << "  "
                    << entryText(entry) << '\n';
        }
    }
}

void describeJson(const host::FilterRecord& filter, toolkit::Dialog& dialog, std::ostream& listing) {
    using Ordered = nlohmann::ordered_json;
    using toolkit::ItemType;
    // ordered_json keeps the keys in the order they are inserted, so the output reads filter,
    // title, size, pages, items.
    Ordered root{{"filter", filter.name},
              {"title", dialog.title},
              {"size", {dialog.bounds.right - dialog.bounds.left, dialog.bounds.bottom - dialog.bounds.top}},
              {"pages", pageCaptions(dialog)},
              {"items", Ordered::array()}};
    const std::size_t pageCount = dialog.pageButtons.size();
    for (const toolkit::Item* item : itemsById(dialog)) {
        Ordered shown{{"id", item->id}, {"type", typeLabel(item->type)}};
        const std::set<int>& pages = dialog.pagesOf[item->id];
        // Without page buttons, or on every page, the item gets "all". Otherwise it gets the whole
        // set as an ascending array, where the text listing shows only the first page.
        if (pageCount == 0 || pages.size() == pageCount) shown["pages"] = "all";
        else shown["pages"] = pages;
        shown["name"] = dialog.nameOf(*item);  // what the actions take: a text, a label with its column, or the id
        if (item->type == ItemType::spinEdit || item->type == ItemType::popupList) {
            // Spins and popups show their value as text, so they report the text of their label
            // item instead, or "" when they have none.
            const toolkit::Item* label = dialog.labelOf(*item);
            shown["label"] = label != nullptr ? label->text : "";
        } else {
            shown["text"] = item->text;
        }
        shown["enabled"] = item->enabled;
        shown["visible"] = item->visible;
        switch (item->type) {
        case ItemType::spinEdit:
            if (item->isRealSpin()) {
                shown["value"] = item->realValue;
                if (item->minReal) shown["min"] = *item->minReal;
                if (item->maxReal) shown["max"] = *item->maxReal;
            } else {
                shown["value"] = item->intValue;
                if (item->minInt) shown["min"] = *item->minInt;
                if (item->maxInt) shown["max"] = *item->maxInt;
            }
            shown["shown"] = item->valueText();
            break;
        case ItemType::checkBox: shown["value"] = item->boolValue; break;
        case ItemType::popupList: {
            const toolkit::Entry* chosen = item->activeEntry();
            Ordered entries = Ordered::array();
            for (std::size_t index = 0; index < item->entries.size(); ++index) {
                entries.push_back(entryText(*item->entries[index]));
                // "value" is written only when an entry is active, so a list with no chosen entry
                // has no "value" key.
                if (item->entries[index].get() == chosen) shown["value"] = index;
            }
            shown["presets"] = item == dialog.presetList();
            shown["entries"] = entries;
            break;
        }
        default: break;
        }
        root["items"].push_back(shown);
    }
    // The JSON is indented one space per level.
    listing << root.dump(1) << '\n';
}

}  // namespace kelvo::session
