#include "cli/options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "io/io.h"
#include "io/paint.h"

namespace kelvo::cli {

namespace {

enum class Reading { number, notNumber, tooLarge };

// A real number, blanks around it allowed. One too small for a double reads as 0; one too
// large reads as ±HUGE_VAL and tooLarge.
Reading readReal(const std::string& text, double* out) {
    std::size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    if (first == std::string::npos) return Reading::notNumber;
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    auto [stop, error] = std::from_chars(begin, end, *out);
    if (stop != end || (error != std::errc() && error != std::errc::result_out_of_range)) return Reading::notNumber;
    if (error == std::errc::result_out_of_range) {
        *out = std::strtod(std::string(begin, end).c_str(), nullptr);  // ±HUGE_VAL or a value near 0
        if (!std::isinf(*out)) *out = 0;
        return std::isinf(*out) ? Reading::tooLarge : Reading::number;
    }
    return std::isfinite(*out) ? Reading::number : Reading::notNumber;
}

double number(const std::string& text, const std::string& what) {
    double value = 0;
    switch (readReal(text, &value)) {
    case Reading::number: return value;
    case Reading::notNumber: throw UsageError(what + ": " + quote(text) + " is not a number");
    case Reading::tooLarge: break;
    }
    throw UsageError(what + ": " + quote(text) + " is too large");
}

// A dialog value as the toolkit reads it: a number beyond the range of a double becomes the
// largest one, so that it is limited to the item's range like any other large value.
std::string dialogValue(const std::string& text) {
    double value = 0;
    if (readReal(text, &value) != Reading::tooLarge) return text;
    char buffer[32];
    double largest = std::copysign(std::numeric_limits<double>::max(), value);
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, largest).ptr);
}

std::string lowered(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> splitNumbers(const std::string& body) {
    std::vector<std::string> parts;
    std::stringstream stream(body);
    std::string part;
    while (std::getline(stream, part, ',')) parts.push_back(part);
    return parts;
}

std::pair<std::string, std::string> splitAt(const std::string& text, char separator, const std::string& option) {
    auto at = text.find(separator);
    if (at == std::string::npos || at == 0)
        throw UsageError(option + " needs ITEM" + separator + "VALUE, not " + quote(text));
    return {text.substr(0, at), text.substr(at + 1)};
}

toolkit::Action action(toolkit::Action::Kind kind, std::string item, std::string value = "") {
    return toolkit::Action::make(kind, std::move(item), std::move(value));
}

}  // namespace

std::string oneLine(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            line += c;
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\t') {
            line += "\\t";
        } else {
            static const char kDigits[] = "0123456789abcdef";
            line += "\\x";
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
    return "\"" + oneLine(text.substr(0, cut)) + "\"... (" + std::to_string(text.size()) + " bytes)";
}

Paint parsePaint(const std::string& text) {
    Paint paint;
    if (text == "none") {
        paint.none = true;
        return paint;
    }
    const std::string shown = "colour " + quote(text);
    auto channels = [&](const std::string& body, std::size_t count, double limit, const std::string& what) {
        auto parts = splitNumbers(body);
        if (parts.size() != count) throw UsageError(shown + ": " + what + " needs " + std::to_string(count) + " numbers");
        std::vector<float> values;
        for (const auto& part : parts) {
            double value = number(part, shown);
            if (value < 0 || value > limit)
                throw UsageError(shown + ": channels lie between 0 and " + std::to_string(static_cast<int>(limit)));
            values.push_back(static_cast<float>(value / limit));
        }
        return values;
    };
    // The body of "name(...)", or nothing when `text` has another form.
    auto call = [&](std::string_view name) -> std::optional<std::string> {
        if (text.size() < name.size() + 2 || text.compare(0, name.size(), name) != 0 || text[name.size()] != '(' ||
            text.back() != ')')
            return std::nullopt;
        return text.substr(name.size() + 1, text.size() - name.size() - 2);
    };
    auto fromRgb = [](unsigned value) {
        return doc::Colour{doc::kThree,
                           {((value >> 16) & 255) / 255.0f, ((value >> 8) & 255) / 255.0f, (value & 255) / 255.0f, 0}, 0};
    };
    unsigned value = 0;
    const bool hex = (text.size() == 7 || text.size() == 4) && text[0] == '#' &&
                     std::from_chars(text.data() + 1, text.data() + text.size(), value, 16).ptr == text.data() + text.size();
    if (hex && text.size() == 7) {
        paint.colour = fromRgb(value);
    } else if (hex) {
        // #rgb: each digit twice, as CSS reads it.
        unsigned r = (value >> 8) & 15, g = (value >> 4) & 15, b = value & 15;
        paint.colour = fromRgb((r * 17) << 16 | (g * 17) << 8 | b * 17);
    } else if (io::Rgb rgb; io::namedColour(lowered(text), rgb)) {
        paint.colour = doc::Colour{doc::kThree, {static_cast<float>(rgb[0]), static_cast<float>(rgb[1]), static_cast<float>(rgb[2]), 0}, 0};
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
        throw UsageError(shown + " is none of a CSS colour name, #rgb, #rrggbb, rgb(r, g, b), cmyk(c, m, y, k), gray(g), none");
    }
    return paint;
}

std::vector<doc::Swatch> readPalette(const std::string& path) {
    std::string text;
    try {
        text = io::readFileLimited(path, kMaxPaletteBytes);
    } catch (const io::Error& error) {
        throw UsageError(oneLine(error.what()));
    }
    std::vector<doc::Swatch> swatches;
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line = text.substr(start, end - start);
        start = end + 1;
        std::string where = oneLine(path) + ":" + std::to_string(++lineNumber);
        if (line.size() > kMaxPaletteLine)
            throw UsageError(where + ": line longer than " + std::to_string(kMaxPaletteLine) + " bytes");
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNumber == 1) {
            if (line.rfind("GIMP Palette", 0) != 0)
                throw UsageError(where + ": not a GIMP palette (it must begin with \"GIMP Palette\")");
            continue;
        }
        std::istringstream fields(line);
        std::string first;
        if (!(fields >> first) || first[0] == '#' || first.rfind("Name:", 0) == 0 || first.rfind("Columns:", 0) == 0)
            continue;
        int r = 0, g = 0, b = 0;
        std::istringstream numbers(line);
        if (!(numbers >> r >> g >> b) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
            throw UsageError(where + ": expected three levels 0 to 255 and a name");
        std::string name;
        std::getline(numbers, name);
        while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(name.begin());
        swatches.push_back(doc::Swatch{name.empty() ? "Swatch " + std::to_string(swatches.size() + 1) : name,
                                       doc::Colour{doc::kThree, {r / 255.0f, g / 255.0f, b / 255.0f, 0}, 0}});
    }
    if (lineNumber == 0) throw UsageError(oneLine(path) + ": empty, not a GIMP palette");
    return swatches;
}

void checkPlacement(const RunOptions& options) {
    if (options.fitPage && options.fitArt)
        throw UsageError("--fit-page fits the page to the art and --fit-art the art to the page: use one of them");
    if (options.fitPage && options.page)
        throw UsageError("--fit-page makes the page the art's bounds, so the --page given would be lost; "
                         "--fit-art fits the art into that page");
}

RunOptions parseRunOptions(const std::vector<std::string>& arguments, bool describe) {
    RunOptions options;
    using Kind = toolkit::Action::Kind;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        std::string value;
        bool inlineValue = false;
        if (argument.rfind("--", 0) == 0) {
            if (auto equals = argument.find('='); equals != std::string::npos) {
                value = argument.substr(equals + 1);
                argument = argument.substr(0, equals);
                inlineValue = true;
            }
        }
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
        auto count = [&]() {
            std::string text = takeValue();
            std::size_t n = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
            if (text.empty() || error != std::errc() || end != text.data() + text.size() || n == 0)
                throw UsageError(argument + ": " + quote(text) + " is not a whole number from 1");
            return n;
        };
        auto flag = [&]() {
            if (inlineValue) throw UsageError(argument + " takes no value");
        };

        if (argument.empty() || argument[0] != '-' || argument == "-") {
            if (!options.name.empty()) throw UsageError("unexpected argument " + quote(argument));
            options.name = argument;
            continue;
        }
        if (describe && (argument == "--presets" || argument == "--entries" || argument == "--json")) {
            flag();
            (argument == "--presets" ? options.presets : argument == "--entries" ? options.entries : options.json) = true;
            continue;
        }
        if (describe && (argument == "-o" || argument == "--output" || argument == "--fit-page" || argument == "--fit-art" ||
                         argument == "--center"))
            throw UsageError(argument + " is for run; describe prints the dialog");

        if (argument == "--set") {
            auto [item, v] = splitAt(takeValue(), '=', "--set");
            options.actions.push_back({action(Kind::setValue, item, dialogValue(v)), false, {}});
        } else if (argument == "--check" || argument == "--uncheck") {
            options.actions.push_back({action(argument == "--check" ? Kind::check : Kind::uncheck, takeValue()), false, {}});
        } else if (argument == "--choose") {
            // LIST=ENTRY, or ENTRY alone: the one list that has it.
            std::string text = takeValue();
            if (text.find('=') == std::string::npos) {
                if (text.empty()) throw UsageError("--choose needs LIST=ENTRY or an entry");
                options.actions.push_back({action(Kind::choose, "", text), false, {}});
            } else {
                auto [item, v] = splitAt(text, '=', "--choose");
                options.actions.push_back({action(Kind::choose, item, v), false, {}});
            }
        } else if (argument == "--preset") {
            options.actions.push_back({action(Kind::choose, "", takeValue()), true, {}});
        } else if (argument == "--click") {
            options.actions.push_back({action(Kind::click, takeValue()), false, {}});
        } else if (argument == "--tumble" || argument == "--shuffle") {
            flag();
            options.actions.push_back({action(Kind::click, argument == "--tumble" ? "Tumble" : "Shuffle"), false, {}});
        } else if (argument == "--pick") {
            auto [item, point] = splitAt(takeValue(), '=', "--pick");
            auto parts = splitNumbers(point);
            if (parts.size() != 2) throw UsageError("--pick needs ITEM=X,Y, not " + quote(item + "=" + point));
            double x = number(parts[0], "--pick"), y = number(parts[1], "--pick");
            if (std::fabs(x) > std::numeric_limits<float>::max() || std::fabs(y) > std::numeric_limits<float>::max())
                throw UsageError("--pick: the point " + quote(point) + " is too large");
            doc::Point at{static_cast<float>(x), static_cast<float>(y)};
            options.actions.push_back({action(Kind::pick, item), false, at});
        } else if (argument == "--in") {
            options.input = fileName();
        } else if (argument == "-o" || argument == "--output") {
            options.output = takeValue();
        } else if (argument == "--select") {
            options.select = takeValue();
        } else if (argument == "--seed") {
            std::string text = takeValue();
            uint64_t seed = 0;
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
            if (text.empty() || error != std::errc() || end != text.data() + text.size())
                throw UsageError("--seed: " + quote(text) + " is not a whole number");
            options.seed = seed;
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
            if (model == "gray") options.colourModel = 0;
            else if (model == "rgb") options.colourModel = 1;
            else if (model == "cmyk") options.colourModel = 2;
            else throw UsageError("--colour-model is gray, rgb or cmyk, not " + quote(model));
        } else if (argument == "--swatches") {
            options.swatches = fileName();
        } else if (argument == "--dpi") {
            options.dpi = number(takeValue(), "--dpi");
            if (options.dpi < 1 || options.dpi > 2400) throw UsageError("--dpi lies between 1 and 2400");
        } else if (argument == "--max-segments") {
            options.budget.segments = count();
        } else if (argument == "--max-objects") {
            options.budget.objects = count();
        } else if (argument == "--cancel") {
            flag();
            options.cancel = true;
        } else if (argument == "--page") {
            std::string size = takeValue();
            try {
                options.page = session::parsePageSize(size);
            } catch (const std::invalid_argument& bad) {
                throw UsageError(bad.what());
            }
        } else if (argument == "--fit-page" || argument == "--fit-art") {
            // The margin: "=36", or a number in the next word ("--fit-page 36"); a word that is no
            // number is the next argument.
            double margin = 18;
            if (inlineValue) {
                margin = number(value, argument);
            } else if (i + 1 < arguments.size() && readReal(arguments[i + 1], &margin) != Reading::notNumber) {
                margin = number(arguments[++i], argument);
            }
            if (margin < 0 || margin > 10000) throw UsageError(argument + ": the margin lies between 0 and 10000 points");
            (argument == "--fit-page" ? options.fitPage : options.fitArt) = static_cast<float>(margin);
        } else if (argument == "--center" || argument == "--centre") {
            flag();
            options.center = true;
        } else if (argument == "--quiet" || argument == "-q") {
            flag();
            options.quiet = true;
        } else {
            throw UsageError("unknown option " + argument + " (kelvo --help)");
        }
    }
    if (options.name.empty()) throw UsageError(std::string(describe ? "describe" : "run") + " needs a filter name");
    return options;
}

}  // namespace kelvo::cli
