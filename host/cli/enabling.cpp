/*
 * Finds, by trial, one user action that enables a disabled dialog item. enablingAction opens the
 * filter's dialog once through the headless driver to probe its pages and gather candidates from
 * candidatesFor, which uses sharesPage to put items on the target's page first. It then reopens
 * the dialog once per candidate, replays `before` plus that one action, and reads whether the
 * target is enabled. For each opening, driver.inspect is set only while getParameters runs, and
 * the dialog is cancelled if the look left it open.
 */
#include "cli/enabling.h"

#include <algorithm>
#include <functional>

namespace kelvo::cli {

namespace {

using toolkit::Action;
using toolkit::Dialog;
using toolkit::Item;
using toolkit::ItemType;

// Pairs the action to replay with the words reported to the user when that action turns out to
// enable the target.
struct Candidate {
    Action action;
    std::string words;  // as the command line writes it
};

// Strips spaces only, not tabs; an all-space entry gives "" because find_first_not_of returns
// npos. Example: "  Soft " gives "Soft".
std::string trimmedEntry(const std::string& text) {
    std::size_t start = text.find_first_not_of(' '), end = text.find_last_not_of(' ');
    return start == std::string::npos ? "" : text.substr(start, end - start + 1);
}

// True for an item on a page of the target's (or on every page); the other items are tried after.
bool sharesPage(const Dialog& dialog, const Item& item, const Item& target) {
    // When the dialog has no page buttons, or the target has no recorded pages, every item counts
    // as sharing its page, so the order stays the dialog's own.
    auto itemPages = dialog.pagesOf.find(item.id), targetPages = dialog.pagesOf.find(target.id);
    if (dialog.pageButtons.empty() || targetPages == dialog.pagesOf.end() || targetPages->second.empty()) return true;
    if (itemPages == dialog.pagesOf.end()) return false;
    // An item listed on as many pages as there are page buttons is treated as shown on every page.
    if (itemPages->second.size() == dialog.pageButtons.size()) return true;  // the common column
    return std::any_of(itemPages->second.begin(), itemPages->second.end(),
                       [&](int page) { return targetPages->second.count(page) != 0; });
}

// The check boxes to turn and list entries to choose: those on the target's page first.
std::vector<Candidate> candidatesFor(Dialog& dialog, const Item& target) {
    // Two passes over dialog.items keep the dialog's order within each group: page-sharing items
    // first, then the rest.
    std::vector<const Item*> order;
    for (const auto& item : dialog.items)
        if (sharesPage(dialog, *item, target)) order.push_back(item.get());
    for (const auto& item : dialog.items)
        if (!sharesPage(dialog, *item, target)) order.push_back(item.get());
    std::vector<Candidate> candidates;
    const Item* presets = dialog.presetList();
    for (const Item* item : order) {
        // The target itself, the preset list and disabled items are never proposed.
        if (item == &target || item == presets || !item->enabled) continue;
        const std::string name = dialog.nameOf(*item);
        if (item->type == ItemType::checkBox) {
            // The proposal is the opposite of the box's present state: a ticked box yields
            // --uncheck.
            bool on = !item->boolValue;
            candidates.push_back({Action::make(on ? Action::Kind::check : Action::Kind::uncheck, std::to_string(item->id)),
                                  std::string(on ? "--check" : "--uncheck") + " \"" + name + "\""});
        } else if (item->type == ItemType::popupList) {
            for (std::size_t index = 0; index < item->entries.size(); ++index) {
                // The entry already selected changes nothing, so it is skipped: a list of three
                // entries with entry 1 selected yields tries for 0 and 2.
                if (static_cast<int32_t>(index) == item->selected) continue;
                candidates.push_back({Action::make(Action::Kind::choose, std::to_string(item->id), std::to_string(index)),
                                      "--choose \"" + name + "=" + trimmedEntry(item->entries[index]->text) + "\""});
            }
        }
    }
    return candidates;
}

}  // namespace

std::string enablingAction(session::Session& session, toolkit::HeadlessDriver& driver, host::FilterRecord& filter,
                           const std::vector<Action>& before, int32_t itemId) {
    toolkit::Toolkit& toolkit = session.host().toolkit();
    auto cancel = Action::make(Action::Kind::cancel);
    // Opens the dialog, replays `script` and hands the dialog to `look` (not when the script was
    // refused), then cancels.
    auto open = [&](std::vector<Action> script, const std::function<void(Dialog&)>& look) {
        driver.addScript(std::move(script));
        // The hook runs only during the getParameters call below and captures `look` and locals by
        // reference.
        driver.inspect = [&](Dialog& dialog) {
            look(dialog);
            // Cancelling keeps the filter's settings and the document as they were before the try.
            if (!dialog.ended()) toolkit.perform(dialog, cancel);
        };
        session.loader().getParameters(filter);
        // Cleared so that later openings through the same driver do not call a hook whose captures
        // no longer exist.
        driver.inspect = nullptr;
    };

    std::vector<Candidate> candidates;
    open(before, [&](Dialog& dialog) {
        // Pages are probed before candidatesFor, which reads the dialog's pagesOf and pageButtons.
        toolkit.probePages(dialog);
        // When the dialog has no item `itemId`, candidates stays empty and the call returns "".
        if (const Item* target = dialog.item(itemId)) candidates = candidatesFor(dialog, *target);
    });
    for (const Candidate& candidate : candidates) {
        // Each try starts again from `before`, so exactly one extra action is tested and earlier
        // tries never accumulate.
        std::vector<Action> script = before;
        script.push_back(candidate.action);
        bool enables = false;
        open(script, [&](Dialog& dialog) {
            const Item* target = dialog.item(itemId);
            enables = target != nullptr && target->enabled;
        });
        // The first candidate that enables the target wins, so the order from candidatesFor
        // decides which words are reported.
        if (enables) return candidate.words;
    }
    return "";
}

}  // namespace kelvo::cli
