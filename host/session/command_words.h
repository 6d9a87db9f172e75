// One table of what a person does in a dialog, in the three vocabularies that name it: the
// toolkit's action, the name the studio's page sends, and the `kelvo run` word. The command
// line's parser, the studio's Copy as command line and its Variations all go through it, so
// that an action taken in the page is the action its command line replays.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "session/session.h"
#include "suites/host.h"
#include "toolkit/toolkit.h"

namespace kelvo::session {

struct ActionWord {
    toolkit::Action::Kind kind;
    std::string_view page;  // what the page sends; "" when the page never sends it so
    std::string_view word;  // the command line's
    enum class Operand { none, item, itemValue, itemPoint, entry } operand;
    std::string_view button;  // a named button's text (--tumble clicks "Tumble"); "" otherwise
    bool preset = false;      // --preset: a choice in the preset list
};
std::span<const ActionWord> actionWords();
// The row of a command-line word ("--set"), or null.
const ActionWord* actionWordOf(std::string_view word);

// The action the page names ("set", "check", "uncheck", "choose", "click", "pick", "ok",
// "cancel"), or nothing.
std::optional<toolkit::Action::Kind> pageAction(std::string_view name);

// The words that replay `action` as it was taken in `dialog`: a pick as its artwork point
// through `view` (taken before the pick runs: the dialog may move the view), a click on a
// named button by its word (--tumble), a setValue with the value as it was typed.
std::vector<std::string> commandWords(const toolkit::Dialog& dialog, const toolkit::Action& action, const host::View& view);

// The action `word` names, its operand read by `takeValue` (which throws when there is none), or
// nothing when `word` is no action word. Throws Error with a one-line reason for a malformed
// operand. The item stays a name: the dialog resolves it when the action happens.
std::optional<toolkit::Action> readAction(std::string_view word, const std::function<std::string()>& takeValue);

// ---- Words as the command line reads and quotes them

// A real number, blanks around it allowed; throws Error "WHAT: "TEXT" is not a number" (or "is
// too large" for one beyond a double).
double readNumber(const std::string& text, const std::string& what);
// A colour as people write it: #rrggbb, rgb(r, g, b) (0 to 255), cmyk(c, m, y, k) and gray(g)
// (0 to 1), or none. Throws Error with a one-line reason.
Paint readPaint(const std::string& text);
// Numbers separated by commas, as written (not read).
std::vector<std::string> splitNumbers(const std::string& body);
// Messages stay on one line: control characters in `text` escaped (\n, \t, \xHH).
std::string oneLine(std::string_view text);
// `text` in double quotes for a message: one line, and cut after 80 bytes (the length said) so
// that a huge argument gives a short message.
std::string quote(std::string_view text);
// A word for a shell: as it is when it is plain, else in single quotes.
std::string shellWord(const std::string& word);

}  // namespace kelvo::session
