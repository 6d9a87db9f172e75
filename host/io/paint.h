// Helpers shared by the readers and writers: display colours, blending mode names, numbers.
#pragma once

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/document.h"

namespace kelvo::io {

using Rgb = std::array<double, 3>;  // sRGB, 0 to 1

// The sRGB a colour is shown with: three-colour as it is, four-colour r = (1 − c)(1 − k) …,
// gray 1 − g; gradients and patterns their paint server's fallback; none black.
Rgb displayRgb(const doc::Colour& colour, const doc::Document& document);

// The CSS name of blending mode 0 … 15 ("normal", "multiply", …), or null out of range.
const char* blendModeName(int mode);
// The mode of a CSS mix-blend-mode keyword (lower case), or -1.
int blendModeFromName(std::string_view name);

// A CSS colour keyword (lower case, without "transparent" and "currentcolor").
bool namedColour(std::string_view name, Rgb& out);

// Powers of ten that are exact doubles: a short decimal is read or written with one
// multiplication or division by one of them, correctly rounded.
inline constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// The same as whole numbers, as far as 64 bits hold them.
inline constexpr auto kWholePowersOfTen = [] {
    std::array<std::uint64_t, 20> powers{};
    std::uint64_t power = 1;
    for (auto& entry : powers) entry = power, power *= 10;
    return powers;
}();

// Appends the shortest text that reads back as the same float ("-0" written as "0").
void appendNumber(std::string& out, float value);

// Appends a coordinate as the document keeps it. A value that is exactly a float (what the
// plug-ins and the host's float arithmetic make) is written as the shortest text of that float,
// as before; any other value (a number read from a file) as the shortest text of the double, so
// it comes back as it was read. Where that text is long because the value carries a rounding
// error of a few units in the last place (a conversion, a page flip), the value is rounded to the
// shortest decimal within that error instead of writing the error out.
void appendCoordinate(std::string& out, double value);
// The same text written at `to`, which has room for kMaxNumberText characters; returns its end.
char* writeCoordinate(char* to, double value);
inline constexpr int kMaxNumberText = 32;
// The same for a y flipped into page space: pageHeight − y. The flip of the import and the one
// here each add a rounding error of the size of y; both are allowed for, so a page y read from a
// file is written back as it was read.
void appendFlipped(std::string& out, double pageHeight, double y);
char* writeFlipped(char* to, double pageHeight, double y);

inline void appendInteger(std::string& out, long long value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Appends text with &, <, >, " and ' escaped for XML attributes and text.
void appendXmlEscaped(std::string& out, std::string_view text);
// Appends a JSON string literal, quotes included.
void appendJsonString(std::string& out, std::string_view text);

inline int clampByte(double value) {
    if (!(value > 0)) return 0;
    if (value >= 1) return 255;
    return static_cast<int>(value * 255 + 0.5);  // rounds half up, as std::lround does here
}

}  // namespace kelvo::io
