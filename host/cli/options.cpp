/*
 * Turns the arguments of one `run` or `describe` step into RunOptions, checking each value as it
 * is read and throwing UsageError with a one-line reason. Words that session::actionWordOf knows
 * are read by session::readAction and kept in the order given as DialogActions; the other options
 * fill RunOptions fields, and most of them replace an earlier value when given again. Errors from
 * session's number, paint and action readers are rethrown as UsageError, so a caller catches one
 * type. readPalette turns a GIMP palette file into swatches, and checkPlacement rejects placement
 * options of a whole run that contradict one another.
 */
#include "cli/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "io/io.h"
#include "session/command_words.h"

namespace kelvo::cli {

namespace {

// Session's number errors become UsageError with the same message, so option parsing throws one
// type.
double number(const std::string& text, const std::string& what) {
    try {
        return session::readNumber(text, what);
    } catch (const session::Error& bad) {
        throw UsageError(bad.what());
    }
}

using session::splitNumbers;

// A word that begins as a number does ("36", "-3", ".5"): a margin, not the next argument.
bool looksNumeric(const std::string& word) {
    // A sign is skipped only when something follows it: "-3" checks '3', "-" alone checks '-' and
    // fails, and "--center" checks its second '-' and fails, so an option after --fit-page is
    // never taken as its margin.
    std::size_t at = word.size() > 1 && (word[0] == '-' || word[0] == '+') ? 1 : 0;
    // One leading dot is skipped, so ".5" and "-.5" reach their digit, while "." alone runs out of
    // characters and fails.
    if (at < word.size() && word[at] == '.') ++at;
    // The cast keeps std::isdigit defined for bytes above 127.
    return at < word.size() && std::isdigit(static_cast<unsigned char>(word[at]));
}

}  // namespace

Paint parsePaint(const std::string& text) {
    try {
        return session::readPaint(text);
    } catch (const session::Error& bad) {
        throw UsageError(bad.what());
    }
}

std::vector<doc::Swatch> readPalette(const std::string& path) {
    std::string text;
    try {
        // The whole file is read at once, refused beyond kMaxPaletteBytes; an io error's message
        // is reduced to one line.
        text = io::readFileLimited(path, kMaxPaletteBytes);
    } catch (const io::Error& error) {
        throw UsageError(oneLine(error.what()));
    }
    std::vector<doc::Swatch> swatches;
    std::size_t lineNumber = 0;
    // Lines split on '\n'. "a\nb" gives "a" and then "b", with the last end clamped to size. "a\n"
    // gives only "a", because start then equals the size and the loop stops.
    for (std::size_t start = 0; start < text.size();) {
        // find returns npos when no newline is left, and std::min clamps it to the text's end.
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Numbers count from 1, and each message names the file and line, as in "pal.gpl:3".
        std::string where = oneLine(path) + ":" + std::to_string(++lineNumber);
        // The length is checked before a trailing '\r' is removed, so the CR counts toward
        // kMaxPaletteLine.
        if (line.size() > kMaxPaletteLine)
            throw UsageError(where + ": line longer than " + std::to_string(kMaxPaletteLine) + " bytes");
        // CRLF files: the '\r' is dropped before the header test and the number reading.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNumber == 1) {
            if (line.rfind("GIMP Palette", 0) != 0)
                throw UsageError(where + ": not a GIMP palette (it must begin with \"GIMP Palette\")");
            continue;
        }
        std::istringstream fields(line);
        std::string first;
        // Blank lines, '#' comments and the Name: and Columns: header lines are skipped; first is
        // not empty once >> succeeds, so first[0] is safe.
        if (!(fields >> first) || first[0] == '#' || first.rfind("Name:", 0) == 0 || first.rfind("Columns:", 0) == 0)
            continue;
        int r = 0, g = 0, b = 0;
        // A second stream rereads the line from its start, because first has already consumed the
        // leading word.
        std::istringstream numbers(line);
        // Each of the three levels must lie in 0 to 255; a missing or non-numeric level fails the
        // stream and throws the same message.
        if (!(numbers >> r >> g >> b) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
            throw UsageError(where + ": expected three levels 0 to 255 and a name");
        std::string name;
        // The rest of the line is the name, with leading blanks and tabs removed.
        std::getline(numbers, name);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(name.begin());
        // An unnamed colour is named by its 1-based place among the swatches kept so far ("Swatch
        // 3"), and each level is scaled to 0..1: 255 gives 1.0 and 51 gives 0.2.
        swatches.push_back(doc::Swatch{name.empty() ? "Swatch " + std::to_string(swatches.size() + 1) : name,
                                       doc::Colour{doc::kThree, {r / 255.0f, g / 255.0f, b / 255.0f, 0}, 0}});
    }
    // lineNumber stays 0 only for a file with no bytes; any byte yields at least one line, and
    // that line meets the header test.
    if (lineNumber == 0) throw UsageError(oneLine(path) + ": empty, not a GIMP palette");
    return swatches;
}

void checkPlacement(const RunOptions& options) {
    // Each test throws on the first conflict it finds.
    if (options.fitPage && options.fitArt)
        throw UsageError("--fit-page fits the page to the art and --fit-art the art to the page: use one of them");
    if (options.fitPage && options.page)
        throw UsageError("--fit-page makes the page the art's bounds, so the --page given would be lost; "
                         "--fit-art fits the art into that page");
}

RunOptions parseRunOptions(const std::vector<std::string>& arguments, bool describe) {
    RunOptions options;
    using Kind = toolkit::Action::Kind;
    // Arguments are read left to right, and the value-reading lambdas below move i past any word
    // they consume.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        std::string value;
        bool inlineValue = false;
        // Only long options split at '=': "--dpi=300" gives "--dpi" with "300", while a short
        // option such as -o always takes the next word.
        if (argument.rfind("--", 0) == 0) {
            if (auto equals = argument.find('='); equals != std::string::npos) {
                value = argument.substr(equals + 1);
                argument = argument.substr(0, equals);
                inlineValue = true;
            }
        }
        // An inline value wins even when empty ("--select="). Otherwise the next word is taken
        // whatever it looks like, so "-o -" takes "-".
        auto takeValue = [&]() {
            if (inlineValue) return value;
            if (i + 1 >= arguments.size()) throw UsageError(argument + " needs a value");
            return arguments[++i];
        };
        auto fileName = [&]() {
            std::string name = takeValue();
            if (name.empty()) throw UsageError(argument + ": an empty file name");
            return name;
        };
        // from_chars into an unsigned type accepts neither '-' nor '+', and trailing text ("12k"),
        // overflow and 0 are all refused, so only 1 and up pass.
        auto count = [&]() {
            std::string text = takeValue();
            std::size_t n = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
            if (text.empty() || error != std::errc() || end != text.data() + text.size() || n == 0)
                throw UsageError(argument + ": " + quote(text) + " is not a whole number from 1");
            return n;
        };
        // Flags refuse "=value", as in "--quiet=1".
        auto flag = [&]() {
            if (inlineValue) throw UsageError(argument + " takes no value");
        };

        // A word that is not an option, and "-" alone, is the filter name; a second such word is
        // an error.
        if (argument.empty() || argument[0] != '-' || argument == "-") {
            if (!options.name.empty()) throw UsageError("unexpected argument " + quote(argument));
            options.name = argument;
            continue;
        }
        // These three flags exist only for describe; in run they fall through to "unknown option".
        if (describe && (argument == "--presets" || argument == "--entries" || argument == "--json")) {
            flag();
            (argument == "--presets" ? options.presets : argument == "--entries" ? options.entries : options.json) = true;
            continue;
        }
        // Output and placement options get a pointed message in describe instead of "unknown
        // option".
        if (describe && (argument == "-o" || argument == "--output" || argument == "--fit-page" || argument == "--fit-art" ||
                         argument == "--center"))
            throw UsageError(argument + " is for run; describe prints the dialog");

        // Action words are checked before every named option below, so a word session knows as an
        // action is never read as one of them.
        if (const session::ActionWord* row = session::actionWordOf(argument)) {
            // An action without an operand refuses "=value"; otherwise readAction pulls its
            // operand through takeValue, from "=" or from the next word.
            if (row->operand == session::ActionWord::Operand::none) flag();
            std::optional<toolkit::Action> read;
            try {
                read = session::readAction(argument, takeValue);
            } catch (const session::Error& bad) {
                throw UsageError(bad.what());
            }
            // A cancel is not stored as an action: it only sets options.cancel.
            if (read->kind == Kind::cancel) {
                options.cancel = true;
                continue;
            }
            // The pick point and the preset mark move out of the action into the DialogAction, and
            // are cleared on the action, so the stored action carries neither.
            std::optional<doc::Point> pickAt;
            if (read->artworkPoint) pickAt = doc::Point{read->artworkPoint->first, read->artworkPoint->second};
            const bool preset = read->presetList;
            read->presetList = false;
            read->artworkPoint.reset();
            options.actions.push_back({std::move(*read), preset, pickAt});
        } else if (argument == "--in") {
            // An empty name is refused here, and for --swatches and --recipe.
            options.input = fileName();
        } else if (argument == "-o" || argument == "--output") {
            options.output = takeValue();
        } else if (argument == "--select") {
            options.select = takeValue();
        } else if (argument == "--seed") {
            // Any 64-bit value passes, 0 included; signs, trailing text and overflow are refused.
            std::string text = takeValue();
            uint64_t seed = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
            if (text.empty() || error != std::errc() || end != text.data() + text.size())
                throw UsageError("--seed: " + quote(text) + " is not a whole number");
            options.seed = seed;
        } else if (!describe && argument == "--reseed") {
            std::string text = takeValue();
            uint64_t seed = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
            if (text.empty() || error != std::errc() || end != text.data() + text.size())
                throw UsageError("--reseed: " + quote(text) + " is not a whole number");
            options.reseed = seed;
        } else if (argument == "--fill") {
            options.fill = parsePaint(takeValue());
        } else if (argument == "--stroke") {
            options.stroke = parsePaint(takeValue());
        } else if (argument == "--stroke-width") {
            double width = number(takeValue(), "--stroke-width");
            if (width < 0 || width > 10000) throw UsageError("--stroke-width lies between 0 and 10000");
            options.strokeWidth = static_cast<float>(width);
        } else if (argument == "--colour-model") {
            std::string model = takeValue();
            // The model becomes a small index: gray 0, rgb 1, cmyk 2.
            if (model == "gray") options.colourModel = 0;
            else if (model == "rgb") options.colourModel = 1;
            else if (model == "cmyk") options.colourModel = 2;
            else throw UsageError("--colour-model is gray, rgb or cmyk, not " + quote(model));
        } else if (argument == "--swatches") {
            options.swatches = fileName();
        } else if (argument == "--dpi") {
            options.dpi = number(takeValue(), "--dpi");
            // RunOptions leaves dpi at 72 when --dpi is not given.
            if (options.dpi < 1 || options.dpi > 2400) throw UsageError("--dpi lies between 1 and 2400");
        } else if (argument == "--max-segments") {
            options.budget.segments = count();
        } else if (argument == "--max-objects") {
            options.budget.objects = count();
        } else if (argument == "--page") {
            std::string size = takeValue();
            try {
                // parsePageSize throws std::invalid_argument, which becomes a UsageError with the
                // same message.
                options.page = session::parsePageSize(size);
            } catch (const std::invalid_argument& bad) {
                throw UsageError(bad.what());
            }
        } else if (argument == "--fit-page" || argument == "--fit-art") {
            // The margin: "=36", or the next word when it is a number ("--fit-page 36").
            double margin = 18;
            // "--fit-art=36" uses 36, "--fit-art 36" takes 36 from the next word, and "--fit-art
            // --center" keeps the margin of 18 and leaves --center to be read next.
            if (inlineValue) margin = number(value, argument);
            else if (i + 1 < arguments.size() && looksNumeric(arguments[i + 1])) margin = number(arguments[++i], argument);
            // The margin is in points, from 0 to 10000, and is stored as a float in fitPage or
            // fitArt, whichever was given.
            if (margin < 0 || margin > 10000) throw UsageError(argument + ": the margin lies between 0 and 10000 points");
            (argument == "--fit-page" ? options.fitPage : options.fitArt) = static_cast<float>(margin);
        } else if (argument == "--center" || argument == "--centre") {
            // Both spellings set the same flag.
            flag();
            options.center = true;
        } else if (argument == "--settings") {
            options.settings = takeValue();
            // An empty name is refused; "last" is one value the message offers.
            if (options.settings.empty()) throw UsageError("--settings needs a name (kelvo settings list), or last");
        } else if (argument == "--record") {
            options.record = takeValue();
        } else if (!describe && (argument == "--edit" || argument == "--from")) {
            std::string id = takeValue();
            // The id is only checked for being present; the two words fill separate fields, and
            // their conflict is checked after the loop.
            if (id.empty()) throw UsageError(argument + " needs a recipe's id (kelvo recipe FILE.svg lists them)");
            (argument == "--edit" ? options.edit : options.from) = id;
        } else if (!describe && argument == "--recipe") {
            options.recipe = fileName();
        } else if (!describe && argument == "--replace-edited") {
            flag();
            options.replaceEdited = true;
        } else if (argument == "--view") {
            std::string text = takeValue();
            auto parts = splitNumbers(text);
            // "--view 2,100,-50" splits into three numbers: zoom 2 with the centre at (100, -50).
            if (parts.size() != 3) throw UsageError("--view needs ZOOM,X,Y, not " + quote(text));
            double zoom = number(parts[0], "--view"), x = number(parts[1], "--view"), y = number(parts[2], "--view");
            // Written as a negated range so that a NaN zoom also fails.
            if (!(zoom >= 1.0 / 32 && zoom <= 64)) throw UsageError("--view: the zoom lies between 1/32 and 64");
            if (std::fabs(x) > 1e6 || std::fabs(y) > 1e6) throw UsageError("--view: the centre lies within a million points");
            options.view = session::Setup::View{static_cast<float>(zoom), doc::Point{x, y}};
        } else if (argument == "--quiet" || argument == "-q") {
            flag();
            options.quiet = true;
        } else {
            // Anything else beginning with '-' is unknown.
            throw UsageError("unknown option " + argument + " (kelvo --help)");
        }
    }
    // Each recipe source that was given counts as 1, so recipes is the number of sources given.
    const int recipes = !options.edit.empty() + !options.from.empty() + !options.recipe.empty();
    if (recipes > 1) throw UsageError("--edit, --from and --recipe each start from a recipe: give one of them");
    // A recipe excludes --settings and --record, since it brings its own record.
    if (recipes == 1 && (!options.settings.empty() || !options.record.empty()))
        throw UsageError("a recipe brings its own record: --settings and --record go without --edit, --from and --recipe");
    // The filter name may be left out only when a recipe supplies it.
    if (options.name.empty() && recipes == 0)
        throw UsageError(std::string(describe ? "describe" : "run") + " needs a filter name");
    return options;
}

}  // namespace kelvo::cli
