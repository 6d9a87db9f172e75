// What enables a disabled item: found the way a user would, by trying the check boxes and list
// entries near it on a fresh opening of the dialog.
#pragma once

#include <string>
#include <vector>

#include "session/session.h"
#include "toolkit/toolkit.h"

namespace kelvo::cli {

// The action, in the command line's words (`--uncheck "Link edges"`), that enables the item
// `itemId` of the filter's dialog after the actions `before`: one check box turned or one list
// entry chosen, those sharing a page with the item (or shown on every page) first. Each try
// opens the dialog anew through `driver`, replays `before` and the try, and cancels, so the
// document and the filter's settings stay as they were. "" when no single action enables it.
std::string enablingAction(session::Session& session, toolkit::HeadlessDriver& driver, host::FilterRecord& filter,
                           const std::vector<toolkit::Action>& before, int32_t itemId);

}  // namespace kelvo::cli
