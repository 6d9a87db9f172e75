// The dialog's vocabulary for front ends and tools: the toolkit's item model as JSON, item types
// by name, page captions and ranges as people read them. The studio's page reads itemJson and
// dialogJson; `kelvo describe` prints describeText, describeEntries and describeJson.
#pragma once

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "suites/host.h"
#include "toolkit/toolkit.h"

namespace kelvo::session {

// An item type's short name for the page ("spin", "text", "popup", "check", "button",
// "picture", "frame") and its label for people ("spin edit", "static text", …).
const char* typeName(toolkit::ItemType type);
const char* typeLabel(toolkit::ItemType type);

// The page's view of an item: {id, type, bounds, text, visible, enabled, font} and, by type,
// spin {decimals, value, min?, max?, shown}, check {value}, popup {entries, selected (-1: none)},
// picture {pick: picks a point (has a tracker) or turns pages}.
nlohmann::json itemJson(const toolkit::Item& item);
// {serial, title, width, height, items}
nlohmann::json dialogJson(const toolkit::Dialog& dialog);

// A box's range as "MIN .. MAX" (with its decimals), a list's "N entries"; "" otherwise.
std::string rangeOf(const toolkit::Item& item);
// The captions of the dialog's pages: the static text nearest to each page button.
std::vector<std::string> pageCaptions(const toolkit::Dialog& dialog);
// A list entry's text without its leading blanks.
std::string entryText(const toolkit::Entry& entry);

// `kelvo describe`: the dialog as a table, every list's entries, or the items as JSON for tools.
// The dialog's pages must have been probed (Toolkit::probePages).
void describeText(const host::FilterRecord& filter, toolkit::Dialog& dialog, std::ostream& listing);
void describeEntries(toolkit::Dialog& dialog, std::ostream& listing);
void describeJson(const host::FilterRecord& filter, toolkit::Dialog& dialog, std::ostream& listing);

}  // namespace kelvo::session
