#include "io/paint.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace kelvo::io {
namespace {

constexpr const char* kBlendNames[16] = {
    "normal",     "multiply",   "screen",  "overlay",    "soft-light", "hard-light",
    "color-dodge", "color-burn", "darken",  "lighten",    "difference", "exclusion",
    "hue",        "saturation", "color",   "luminosity"};

struct NamedColour {
    std::string_view name;
    std::uint32_t rgb;
};

// Sorted by name for binary search.
constexpr NamedColour kNamedColours[] = {
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"black", 0x000000},
    {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xadff2f},
    {"grey", 0x808080},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},
    {"olive", 0x808000},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"purple", 0x800080},
    {"rebeccapurple", 0x663399},
    {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"teal", 0x008080},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
};

Rgb fromHex(std::uint32_t rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// The gap to the next double above |value| (finite values only).
double unitInLastPlace(double value) {
    value = std::fabs(value);
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(value) + 1) - value;
}

int significantDigits(const char* begin, const char* end) {
    int count = 0;
    bool leading = true;
    for (const char* p = begin; p < end && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9') continue;
        if (*p == '0' && leading) continue;
        leading = false;
        ++count;
    }
    return count;
}

// A decimal units · 10^-decimals, units without trailing zeros unless decimals is 0.
struct Decimal {
    std::uint64_t units;
    int decimals;
};

Decimal stripZeros(std::uint64_t units, int decimals) {
    while (decimals >= 8 && units % 100000000 == 0) {
        units /= 100000000;
        decimals -= 8;
    }
    if (decimals >= 4 && units % 10000 == 0) {
        units /= 10000;
        decimals -= 4;
    }
    if (decimals >= 2 && units % 100 == 0) {
        units /= 100;
        decimals -= 2;
    }
    if (decimals >= 1 && units % 10 == 0) {
        units /= 10;
        decimals -= 1;
    }
    return {units, decimals};
}

// The binary exponent e of a positive normal x: 2^e <= x < 2^(e+1).
int binaryExponent(double x) { return static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FF) - 1023; }

// The decimals d of the finest grid 10^-d that still exceeds `width` (> 0): the largest d with
// width · 10^d < 1; -1 when not even whole numbers do, -2 past the table.
int gridDecimals(double width) {
    int d = std::max(0, static_cast<int>(-(binaryExponent(width) + 1) * 0.30102999566398120) - 1);
    if (d > 22) return -2;
    if (width * kPowersOfTen[d] >= 1) return d == 0 ? -1 : -2;
    while (d < 22 && width * kPowersOfTen[d + 1] < 1) ++d;
    return d;
}

// The exponent of the leading digit of a in [1e-3, 1e8), or kUnsure when a lies so near a power
// of ten that std::log10 may round across it.
constexpr int kUnsure = 100;
int leadingExponent(double a) {
    // 10^-3 ... 10^8, each with a margin of a few units in the last place on both sides.
    static constexpr double kPowers[] = {1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    constexpr double kMargin = 4e-15;
    int i = std::clamp(static_cast<int>(binaryExponent(a) * 0.30102999566398120) + 3, 0, 10);
    while (i > 0 && a < kPowers[i]) --i;
    while (i < 10 && a >= kPowers[i + 1]) ++i;
    if (a < kPowers[i] * (1 + kMargin) || a > kPowers[i + 1] * (1 - kMargin)) return kUnsure;
    return i - 3;
}

int digitCount(std::uint64_t units) {
    // log10 from the binary length (1233 / 4096 ≈ log10 2), then one comparison to correct it.
    const int guess = ((64 - std::countl_zero(units | 1)) * 1233) >> 12;
    return guess + (units >= kWholePowersOfTen[static_cast<std::size_t>(guess)] ? 1 : 0);
}

char* writeDecimal(char* to, bool negative, Decimal decimal) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    if (negative) *to++ = '-';
    // Straight into place, right to left: the decimals (with their leading zeros), the point,
    // the whole part (at least "0"). Its length is known first.
    std::uint64_t units = decimal.units;
    const int decimals = decimal.decimals;
    const int whole = std::max(digitCount(units) - decimals, 1);
    char* const end = to + whole + (decimals > 0 ? decimals + 1 : 0);
    char* p = end;
    auto pair = [&] {
        p -= 2;
        std::memcpy(p, kPairs + 2 * (units % 100), 2);
        units /= 100;
    };
    int left = decimals;
    for (; left >= 2; left -= 2) pair();
    if (left == 1) {
        *--p = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    if (decimals > 0) *--p = '.';
    while (units >= 100) pair();
    if (units >= 10) pair();
    else *--p = static_cast<char>('0' + units);
    return end;
}

// `value` stands for a decimal at most `tolerance` away from it: the shortest text that reads
// back as `value` when that has at most 8 significant digits, else `value` rounded to the
// multiple of 10^k with 10^k > 2·tolerance (which gives back any decimal that is such a multiple
// and lies within the tolerance), in the notation std::to_chars would choose.
char* writeWithin(char* to, double value, double tolerance) {
    const double magnitude = std::fabs(value);
    // Most coordinates read from a file have a few decimals: the multiple of 10^-4 nearest
    // `value`, when it lies within half the tolerance, is the decimal the search below finds,
    // once its trailing zeros are gone. (Whole numbers go the long way, for their notation.)
    if (magnitude > tolerance && magnitude >= 1e-3 && magnitude < 1e7) {
        const double scaled = magnitude * 1e4;
        const auto units = static_cast<std::uint64_t>(scaled + 0.5);
        if (std::fabs(scaled - static_cast<double>(units)) <= 0.5 * tolerance * 1e4 && units % 10000 != 0)
            return writeDecimal(to, value < 0, stripZeros(units, 4));
    }
    if (magnitude > tolerance && magnitude >= 1e-3 && magnitude < 1e8) {
        // The common case without a digit search: both rules give the same decimal here. Rounded
        // to the grid, `value` is the shortest text itself whenever that has at most 8 digits
        // (which all have a place in a grid that holds 8 digits or more).
        const int decimals = gridDecimals(2 * tolerance);
        const int leading = leadingExponent(magnitude);
        const int digits = leading + decimals + 1;
        if (decimals >= 0 && leading != kUnsure && digits >= 8 && digits <= 15) {
            // Most numbers have few decimals: a multiple of 10^-d within half the tolerance is
            // the nearest multiple of the grid, so it is the answer; the smallest d gives it
            // without trailing zeros. (Whole numbers go the long way, for their notation.)
            for (int d = 1; d <= std::min(decimals, 4); ++d) {
                const double scaled = magnitude * kPowersOfTen[d];
                const auto units = static_cast<std::uint64_t>(scaled + 0.5);
                if (std::fabs(scaled - static_cast<double>(units)) <= 0.5 * tolerance * kPowersOfTen[d]) {
                    if (units % 10 != 0) return writeDecimal(to, value < 0, {units, d});
                    break;
                }
            }
            // Below 10^15, so adding a half is exact and truncating rounds to nearest.
            const double scaled = magnitude * kPowersOfTen[decimals];
            const auto units = static_cast<std::uint64_t>(scaled + 0.5);
            // Away from a half, so that the rounding of `scaled` cannot decide the last digit.
            if (std::fabs(std::fabs(scaled - static_cast<double>(units)) - 0.5) > 1e-3) {
                const Decimal decimal = stripZeros(units, decimals);
                // std::to_chars writes a whole number with trailing zeros in the exponent
                // notation when that is shorter (fractions in this range never are).
                bool exponentShorter = false;
                if (decimal.decimals == 0 && static_cast<double>(decimal.units) == magnitude) {
                    const int length = digitCount(decimal.units);
                    const int mantissaDigits = digitCount(stripZeros(decimal.units, length - 1).units);
                    exponentShorter = length > mantissaDigits + (mantissaDigits > 1 ? 1 : 0) + 4;
                }
                if (!exponentShorter) return writeDecimal(to, value < 0, decimal);
            }
        }
    }
    char* end = std::to_chars(to, to + kMaxNumberText, value).ptr;
    // A number read from a file has few digits; a long text is a rounding error showing.
    if (significantDigits(to, end) > 8) {
        if (magnitude <= tolerance) {
            *to = '0';
            return to + 1;
        }
        int k = static_cast<int>(std::floor(std::log10(2 * tolerance))) + 1;
        int leading = static_cast<int>(std::floor(std::log10(magnitude)));
        int digits = leading - k + 1;
        if (digits > 0 && digits < 16)
            end = std::to_chars(to, to + kMaxNumberText, value, std::chars_format::general, digits).ptr;
    }
    if (end - to == 2 && to[0] == '-' && to[1] == '0') {
        *to = '0';
        return to + 1;
    }
    return end;
}

// The shortest text that reads back as the float `value`; short decimals without the general
// digit search.
char* writeFloat(char* to, float value) {
    if (value == 0) value = 0;  // no "-0"
    const double magnitude = std::fabs(static_cast<double>(value));
    // Fixed notation is the shorter one here; the decimal of d <= 3 decimals is near no point
    // halfway between two floats, so going through double reads it as directly to float would.
    if (magnitude >= 1e-3 && magnitude < 1e5) {
        // A decimal reads back as this float only within half a unit in the last place of it
        // (and most floats the plug-ins make have none with few decimals there).
        const float next = std::bit_cast<float>(std::bit_cast<std::uint32_t>(static_cast<float>(magnitude)) + 1);
        const double reach = 0.5 * (static_cast<double>(next) - magnitude);
        // With none among the thousandths, there is none with fewer decimals either.
        const double thousandths = magnitude * 1000;
        if (std::fabs(thousandths - static_cast<double>(static_cast<std::uint64_t>(thousandths + 0.5))) > reach * 1000)
            return std::to_chars(to, to + kMaxNumberText, value).ptr;
        for (int d = 0; d <= 3; ++d) {
            const double scaled = magnitude * kPowersOfTen[d];  // exact: 24 bits times at most 10 bits
            auto units = static_cast<std::uint64_t>(scaled + 0.5);
            if (std::fabs(scaled - static_cast<double>(units)) > reach * kPowersOfTen[d]) continue;
            if (static_cast<double>(units) - scaled == 0.5 && units % 2 != 0) --units;  // a tie: the even one
            if (static_cast<float>(static_cast<double>(units) / kPowersOfTen[d]) == static_cast<float>(magnitude))
                return writeDecimal(to, value < 0, {units, d});
        }
    }
    return std::to_chars(to, to + kMaxNumberText, value).ptr;
}

bool exactFloat(double value) { return static_cast<double>(static_cast<float>(value)) == value; }

}  // namespace

char* writeCoordinate(char* to, double value) {
    if (exactFloat(value)) return writeFloat(to, static_cast<float>(value));
    return writeWithin(to, value, 4 * unitInLastPlace(value));
}

char* writeFlipped(char* to, double pageHeight, double y) {
    double flipped = pageHeight - y;
    if (exactFloat(y)) return writeFloat(to, static_cast<float>(flipped));
    return writeWithin(to, flipped, 2 * unitInLastPlace(y) + 4 * unitInLastPlace(flipped));
}

void appendNumber(std::string& out, float value) {
    char buffer[kMaxNumberText];
    out.append(buffer, writeFloat(buffer, value));
}

void appendCoordinate(std::string& out, double value) {
    char buffer[kMaxNumberText];
    out.append(buffer, writeCoordinate(buffer, value));
}

void appendFlipped(std::string& out, double pageHeight, double y) {
    char buffer[kMaxNumberText];
    out.append(buffer, writeFlipped(buffer, pageHeight, y));
}

Rgb displayRgb(const doc::Colour& colour, const doc::Document& document) {
    const auto& c = colour.channel;
    switch (colour.kind) {
        case doc::kThree:
            return {c[0], c[1], c[2]};
        case doc::kFour:
            return {(1.0 - c[0]) * (1.0 - c[3]), (1.0 - c[1]) * (1.0 - c[3]),
                    (1.0 - c[2]) * (1.0 - c[3])};
        case doc::kGray:
            return {1.0 - c[0], 1.0 - c[0], 1.0 - c[0]};
        case doc::kPattern:
        case doc::kGradient: {
            const auto& servers = document.paintServers();
            if (colour.reference >= 0 && static_cast<std::size_t>(colour.reference) < servers.size() &&
                servers[colour.reference].fallback.kind != doc::kPattern &&
                servers[colour.reference].fallback.kind != doc::kGradient)
                return displayRgb(servers[colour.reference].fallback, document);
            return {0, 0, 0};
        }
        default:
            return {0, 0, 0};
    }
}

const char* blendModeName(int mode) {
    return mode >= 0 && mode < 16 ? kBlendNames[mode] : nullptr;
}

int blendModeFromName(std::string_view name) {
    for (int i = 0; i < 16; ++i)
        if (name == kBlendNames[i]) return i;
    return -1;
}

bool namedColour(std::string_view name, Rgb& out) {
    auto it = std::lower_bound(std::begin(kNamedColours), std::end(kNamedColours), name,
                               [](const NamedColour& entry, std::string_view key) { return entry.name < key; });
    if (it == std::end(kNamedColours) || it->name != name) return false;
    out = fromHex(it->rgb);
    return true;
}

void appendXmlEscaped(std::string& out, std::string_view text) {
    for (char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += ch;
        }
    }
}

void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char ch : text) {
        auto byte = static_cast<unsigned char>(ch);
        switch (ch) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

}  // namespace kelvo::io
