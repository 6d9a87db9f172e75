#include "cli/options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "io/io.h"
#include "toolkit/names.h"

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

// The colour names of CSS, as 0xRRGGBB.
const std::vector<std::pair<std::string_view, unsigned>>& cssColours() {
    static const std::vector<std::pair<std::string_view, unsigned>> colours{
    {"aliceblue", 0xf0f8ff}, {"antiquewhite", 0xfaebd7}, {"aqua", 0x00ffff}, {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff}, {"beige", 0xf5f5dc}, {"bisque", 0xffe4c4}, {"black", 0x000000},
    {"blanchedalmond", 0xffebcd}, {"blue", 0x0000ff}, {"blueviolet", 0x8a2be2}, {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887}, {"cadetblue", 0x5f9ea0}, {"chartreuse", 0x7fff00}, {"chocolate", 0xd2691e},
    {"coral", 0xff7f50}, {"cornflowerblue", 0x6495ed}, {"cornsilk", 0xfff8dc}, {"crimson", 0xdc143c},
    {"cyan", 0x00ffff}, {"darkblue", 0x00008b}, {"darkcyan", 0x008b8b}, {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9}, {"darkgreen", 0x006400}, {"darkgrey", 0xa9a9a9}, {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b}, {"darkolivegreen", 0x556b2f}, {"darkorange", 0xff8c00}, {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000}, {"darksalmon", 0xe9967a}, {"darkseagreen", 0x8fbc8f}, {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f}, {"darkslategrey", 0x2f4f4f}, {"darkturquoise", 0x00ced1}, {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493}, {"deepskyblue", 0x00bfff}, {"dimgray", 0x696969}, {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff}, {"firebrick", 0xb22222}, {"floralwhite", 0xfffaf0}, {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff}, {"gainsboro", 0xdcdcdc}, {"ghostwhite", 0xf8f8ff}, {"gold", 0xffd700},
    {"goldenrod", 0xdaa520}, {"gray", 0x808080}, {"green", 0x008000}, {"greenyellow", 0xadff2f}, {"grey", 0x808080},
    {"honeydew", 0xf0fff0}, {"hotpink", 0xff69b4}, {"indianred", 0xcd5c5c}, {"indigo", 0x4b0082},
    {"ivory", 0xfffff0}, {"khaki", 0xf0e68c}, {"lavender", 0xe6e6fa}, {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00}, {"lemonchiffon", 0xfffacd}, {"lightblue", 0xadd8e6}, {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff}, {"lightgoldenrodyellow", 0xfafad2}, {"lightgray", 0xd3d3d3}, {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3}, {"lightpink", 0xffb6c1}, {"lightsalmon", 0xffa07a}, {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa}, {"lightslategray", 0x778899}, {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de}, {"lightyellow", 0xffffe0}, {"lime", 0x00ff00}, {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6}, {"magenta", 0xff00ff}, {"maroon", 0x800000}, {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd}, {"mediumorchid", 0xba55d3}, {"mediumpurple", 0x9370db}, {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee}, {"mediumspringgreen", 0x00fa9a}, {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585}, {"midnightblue", 0x191970}, {"mintcream", 0xf5fffa}, {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5}, {"navajowhite", 0xffdead}, {"navy", 0x000080}, {"oldlace", 0xfdf5e6},
    {"olive", 0x808000}, {"olivedrab", 0x6b8e23}, {"orange", 0xffa500}, {"orangered", 0xff4500},
    {"orchid", 0xda70d6}, {"palegoldenrod", 0xeee8aa}, {"palegreen", 0x98fb98}, {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093}, {"papayawhip", 0xffefd5}, {"peachpuff", 0xffdab9}, {"peru", 0xcd853f},
    {"pink", 0xffc0cb}, {"plum", 0xdda0dd}, {"powderblue", 0xb0e0e6}, {"purple", 0x800080},
    {"rebeccapurple", 0x663399}, {"red", 0xff0000}, {"rosybrown", 0xbc8f8f}, {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513}, {"salmon", 0xfa8072}, {"sandybrown", 0xf4a460}, {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee}, {"sienna", 0xa0522d}, {"silver", 0xc0c0c0}, {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd}, {"slategray", 0x708090}, {"slategrey", 0x708090}, {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f}, {"steelblue", 0x4682b4}, {"tan", 0xd2b48c}, {"teal", 0x008080}, {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347}, {"turquoise", 0x40e0d0}, {"violet", 0xee82ee}, {"wheat", 0xf5deb3}, {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5}, {"yellow", 0xffff00}, {"yellowgreen", 0x9acd32}
    };
    return colours;
}

// A CSS colour name in any case, or nothing.
std::optional<unsigned> cssColour(const std::string& text) {
    std::string lower;
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [name, value] : cssColours())
        if (name == lower) return value;
    return std::nullopt;
}

std::vector<std::string> cssColourNames() {
    std::vector<std::string> names;
    for (const auto& entry : cssColours()) names.emplace_back(entry.first);
    return names;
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
    } else if (auto named = cssColour(text)) {
        paint.colour = fromRgb(*named);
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
        std::string near = toolkit::didYouMean(text, cssColourNames());
        throw UsageError(shown + " is none of a CSS colour name, #rgb, #rrggbb, rgb(r, g, b), cmyk(c, m, y, k), gray(g), none" +
                         near);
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
