/*
 * Moves one dialog action among three spellings through the single kActionWords table.
 * commandWords turns a toolkit action that was taken into the command-line words that replay it.
 * readAction goes the other way, from a word and its operand to an action whose item is still a
 * name. pageAction maps what the page sends. Around these are the command line's own readers and
 * quoters: numbers (readReal, numberOf), colours (readPaint), and the message and shell quoting
 * helpers.
 */
#include "session/command_words.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "session/session.h"

namespace kelvo::session {

using Kind = toolkit::Action::Kind;
using Operand = ActionWord::Operand;

namespace {

// Rows with an empty page (--preset, --tumble, --shuffle) are never sent by the page. "ok" has no
// word, so actionWordOf never returns its row and commandWords gives it no words. Two click rows
// carry a button text, which turns a click on that button into --tumble or --shuffle.
constexpr ActionWord kActionWords[] = {
    {Kind::setValue, "set", "--set", Operand::itemValue, ""},
    {Kind::check, "check", "--check", Operand::item, ""},
    {Kind::uncheck, "uncheck", "--uncheck", Operand::item, ""},
    {Kind::choose, "choose", "--choose", Operand::itemValue, ""},
    {Kind::choose, "", "--preset", Operand::entry, "", true},
    {Kind::click, "click", "--click", Operand::item, ""},
    {Kind::click, "", "--tumble", Operand::none, "Tumble"},
    {Kind::click, "", "--shuffle", Operand::none, "Shuffle"},
    {Kind::pick, "pick", "--pick", Operand::itemPoint, ""},
    {Kind::ok, "ok", "", Operand::none, ""},
    {Kind::cancel, "cancel", "--cancel", Operand::none, ""},
};

enum class Reading { number, notNumber, tooLarge };

// A real number, blanks around it allowed. One too small for a double reads as 0; one too
// large reads as ±HUGE_VAL and tooLarge.
Reading readReal(const std::string& text, double* out) {
    // Only spaces are trimmed, not tabs. An empty or all-space text is not a number.
    std::size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    if (first == std::string::npos) return Reading::notNumber;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    // std::from_chars takes no leading "+", so "+1" is not a number. It also leaves *out unchanged
    // when the value is out of range.
    auto [stop, error] = std::from_chars(begin, end, *out);
    // stop must reach end, so "1.5x", which stops at the x, is not a number even though it starts
    // with one.
    if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) return Reading::notNumber;
    if (error == std::errc::result_out_of_range) {
        *out = std::strtod(std::string(begin, end).c_str(), nullptr);  // ±HUGE_VAL or a value near 0
        // "1e-400" underflows, becomes 0 and counts as a number. "1e400" gives +HUGE_VAL and
        // counts as tooLarge.
        if (!std::isinf(*out)) *out = 0;
        return std::isinf(*out) ? Reading::tooLarge : Reading::number;
    }
    // from_chars accepts "inf" and "nan", which are rejected here.
    return std::isfinite(*out) ? Reading::number : Reading::notNumber;
}

double numberOf(const std::string& text, const std::string& what) {
    double value = 0;
    switch (readReal(text, &value)) {
    case Reading::number: return value;
    case Reading::notNumber: throw Error(what + ": " + quote(text) + " is not a number");
    case Reading::tooLarge: break;
    }
    throw Error(what + ": " + quote(text) + " is too large");
}

// A dialog value as the toolkit reads it: a number beyond the range of a double becomes the
// largest one, so that it is limited to the item's range like any other large value.
std::string dialogValue(const std::string& text) {
    double value = 0;
    // Everything except a too-large number is passed on unchanged, including text that is not a
    // number, so the dialog judges that text itself.
    if (readReal(text, &value) != Reading::tooLarge) return text;
    char buffer[32];
    // copysign keeps the sign: "-1e400" becomes the most negative double, written in shortest form
    // in well under 32 characters.
    double largest = std::copysign(std::numeric_limits<double>::max(), value);
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, largest).ptr);
}

// std::getline drops a final empty field: "1,2," gives ["1","2"], ",1" gives ["","1"] and "" gives
// none. The caller's count check catches each of these cases.
std::vector<std::string> splitNumbersIn(const std::string& body) {
    std::vector<std::string> parts;
    std::stringstream stream(body);
    std::string part;
    while (std::getline(stream, part, ',')) parts.push_back(part);
    return parts;
}

// The split is at the first separator, so the value may contain more '=' signs. An empty item
// ("=5") is rejected, but an empty value ("Amount=") is allowed.
std::pair<std::string, std::string> splitAt(const std::string& text, char separator, const std::string& option) {
    auto at = text.find(separator);
    if (at == std::string::npos || at == 0)
        throw Error(option + " needs ITEM" + separator + "VALUE, not " + quote(text));
    return {text.substr(0, at), text.substr(at + 1)};
}


// The shortest text that reads back as the same float.
std::string shortest(double value) {
    char buffer[32];
    // Rounding to float first makes 0.1 print as "0.1", not as the long form of the double,
    // because points are stored as floats.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value));
    return error == std::errc() ? std::string(buffer, end) : "0";
}

}  // namespace

// A view of the static table, valid for the whole run.
std::span<const ActionWord> actionWords() { return kActionWords; }

// Rows with an empty page are skipped, so "" never matches a row. The first matching row wins.
std::optional<Kind> pageAction(std::string_view name) {
    for (const ActionWord& row : kActionWords)
        if (!row.page.empty() && row.page == name) return row.kind;
    return std::nullopt;
}

std::vector<std::string> commandWords(const toolkit::Dialog& dialog, const toolkit::Action& action, const host::View& view) {
    const toolkit::Item* item = nullptr;
    // Fewer than ten digits keeps std::stoi from overflowing int, since 2147483647 already has
    // ten. An item named by its id is resolved, so a click on button "12" that shows "Shuffle"
    // still becomes --shuffle.
    if (!action.item.empty() && action.item.find_first_not_of("0123456789") == std::string::npos && action.item.size() < 10)
        item = dialog.item(std::stoi(action.item));
    switch (action.kind) {
    // The value goes out as it was typed, with no rounding or limiting.
    case Kind::setValue: return {"--set", action.item + "=" + action.value};
    case Kind::check: return {"--check", action.item};
    case Kind::uncheck: return {"--uncheck", action.item};
    case Kind::choose: return {"--choose", action.item + "=" + action.value};
    case Kind::click:
        // A row matches when the item name is the button text itself, or when the resolved item is
        // a push button showing that text. Any other click stays --click ITEM.
        for (const ActionWord& row : kActionWords)
            if (!row.button.empty() &&
                (action.item == row.button || (item != nullptr && item->type == toolkit::ItemType::pushButton && item->text == row.button)))
                return {std::string(row.word)};
        return {"--click", action.item};
    case Kind::pick:
        // A click on the pick button itself, without a point, is a click.
        if ((action.modifiers.value_or(kModifierPick) & kModifierPick) == 0) return {"--click", action.item};
        {
            doc::Point at = view.toArtwork(action.point);
            // For example, artwork point (10.25, 3) on item "Pick" gives "--pick" "Pick=10.25,3".
            return {"--pick", action.item + "=" + shortest(at.x) + "," + shortest(at.y)};
        }
    case Kind::ok: return {};
    case Kind::cancel: return {"--cancel"};
    }
    return {};
}

// The empty-word row for "ok" is skipped, so an empty word returns null.
const ActionWord* actionWordOf(std::string_view word) {
    for (const ActionWord& row : kActionWords)
        if (!row.word.empty() && row.word == word) return &row;
    return nullptr;
}

std::optional<toolkit::Action> readAction(std::string_view word, const std::function<std::string()>& takeValue) {
    const ActionWord* row = actionWordOf(word);
    if (row == nullptr) return std::nullopt;
    const std::string option(word);
    toolkit::Action action = toolkit::Action::make(row->kind);
    switch (row->operand) {
    // takeValue is not called here, so no operand is consumed. --tumble becomes a click on
    // "Tumble", and --cancel gets an empty item.
    case Operand::none: action.item = std::string(row->button); break;
    case Operand::item: action.item = takeValue(); break;
    case Operand::entry:
        // Only the --preset row has preset set, which marks the value as an entry of the preset
        // list instead of naming a list.
        action.value = takeValue();
        action.presetList = row->preset;
        break;
    case Operand::itemValue: {
        auto [item, value] = splitAt(takeValue(), '=', option);
        action.item = item;
        // Only setValue has an out-of-range value replaced by the largest double. For choose, the
        // text is kept exactly.
        action.value = row->kind == Kind::setValue ? dialogValue(value) : value;
        break;
    }
    case Operand::itemPoint: {
        auto [item, point] = splitAt(takeValue(), '=', option);
        // For example, "Pick=1.5,-2" gives item "Pick" and the parts "1.5" and "-2". "Pick=1" or
        // "Pick=1,2,3" fails the count check.
        auto parts = splitNumbersIn(point);
        if (parts.size() != 2) throw Error(option + " needs ITEM=X,Y, not " + quote(item + "=" + point));
        double x = numberOf(parts[0], option), y = numberOf(parts[1], option);
        // The limit is the float range because the point is stored as a float. "1e39" passes
        // numberOf but is rejected here.
        if (std::fabs(x) > std::numeric_limits<float>::max() || std::fabs(y) > std::numeric_limits<float>::max())
            throw Error(option + ": the point " + quote(point) + " is too large");
        action.item = item;
        // Both numbers are rounded to float, the same rounding that commandWords' shortest() uses,
        // so a replayed pick gives back the same text.
        action.artworkPoint = std::pair<double, double>{static_cast<float>(x), static_cast<float>(y)};
        break;
    }
    }
    return action;
}

double readNumber(const std::string& text, const std::string& what) { return numberOf(text, what); }

Paint readPaint(const std::string& text) {
    Paint paint;
    if (text == "none") {
        paint.none = true;
        return paint;
    }
    const std::string shown = "colour " + quote(text);
    // Each part must lie between 0 and limit inclusive and is divided by limit. rgb(255, 128, 0)
    // gives 1, about 0.502 and 0. Blanks around the numbers are trimmed by readReal.
    auto channels = [&](const std::string& body, std::size_t count, double limit, const std::string& what) {
        auto parts = splitNumbers(body);
        if (parts.size() != count) throw Error(shown + ": " + what + " needs " + std::to_string(count) + " numbers");
        std::vector<float> values;
        for (const auto& part : parts) {
            double value = numberOf(part, shown);
            if (value < 0 || value > limit)
                throw Error(shown + ": channels lie between 0 and " + std::to_string(static_cast<int>(limit)));
            values.push_back(static_cast<float>(value / limit));
        }
        return values;
    };
    // The body of "name(...)", or nothing when `text` has another form.
    auto call = [&](std::string_view name) -> std::optional<std::string> {
        // The name must be followed directly by "(" and the text must end in ")", so "rgb (1,2,3)"
        // does not match. The body excludes both parentheses.
        if (text.size() < name.size() + 2 || text.compare(0, name.size(), name) != 0 || text[name.size()] != '(' ||
            text.back() != ')')
            return std::nullopt;
        return text.substr(name.size() + 1, text.size() - name.size() - 2);
    };
    unsigned value = 0;
    // Exactly "#" plus six hex digits, all consumed by from_chars. "#fff" and "#12345g" fall
    // through to the error. "#ff8000" gives 1, 128/255 and 0.
    if (text.size() == 7 && text[0] == '#' &&
        std::from_chars(text.data() + 1, text.data() + 7, value, 16).ptr == text.data() + 7) {
        // The fourth component is unused for three-channel and gray colours and is set to 0.
        paint.colour = doc::Colour{doc::kThree,
                                   {((value >> 16) & 255) / 255.0f, ((value >> 8) & 255) / 255.0f, (value & 255) / 255.0f, 0}, 0};
    } else if (auto body = call("rgb")) {
        auto v = channels(*body, 3, 255, "rgb()");
        paint.colour = doc::Colour{doc::kThree, {v[0], v[1], v[2], 0}, 0};
    } else if (auto body = call("cmyk")) {
        auto v = channels(*body, 4, 1, "cmyk()");
        paint.colour = doc::Colour{doc::kFour, {v[0], v[1], v[2], v[3]}, 0};
    } else if (auto body = call("gray")) {
        auto v = channels(*body, 1, 1, "gray()");
        paint.colour = doc::Colour{doc::kGray, {v[0], 0, 0, 0}, 0};
    } else {
        throw Error(shown + " is none of #rrggbb, rgb(r, g, b), cmyk(c, m, y, k), gray(g), none");
    }
    return paint;
}

std::vector<std::string> splitNumbers(const std::string& body) { return splitNumbersIn(body); }

std::string oneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x20 up, except DEL, are kept, so the bytes of UTF-8 characters pass
        // unchanged. A carriage return becomes "\x0d".
        if (byte >= 0x20 && byte != 0x7f) {
            line += c;
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\t') {
            line += "\\t";
        } else {
            static const char kDigits[] = "0123456789abcdef";
            line += "\\x";
            // High nibble first, then low, in lower-case hex.
            line += kDigits[byte >> 4];
            line += kDigits[byte & 15];
        }
    }
    return line;
}

std::string quote(std::string_view text) {
    constexpr std::size_t kShown = 80;
    if (text.size() <= kShown) return "\"" + oneLine(text) + "\"";
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    // The byte count given is the length of the whole text, not of the part shown.
    return "\"" + oneLine(text.substr(0, cut)) + "\"... (" + std::to_string(text.size()) + " bytes)";
}

std::string shellWord(const std::string& word) {
    // An empty word is always quoted and comes out as ''.
    if (!word.empty() &&
        word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_=.,/:+#") == std::string::npos)
        return word;
    std::string text = "'";
    // Each single quote closes the quoting, adds an escaped quote, and reopens it: it's becomes
    // 'it'\''s'.
    for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

}  // namespace kelvo::session
