/*
 * Turns SVG attribute text into values: single numbers and number lists, path data, transform
 * lists and colours. Every number goes through parseNumber, which tries a fast exact reader for
 * short decimals and falls back to std::from_chars for the rest; on failure either one leaves the
 * read pointer where it was. Path data drives a PathBuilder that stores each subpath as anchors
 * with incoming and outgoing handles, so lines, quadratics and arcs all end up as cubic segments.
 * Colours report through ColourResult whether the text was a colour, currentColor or unreadable.
 */
#include "io/svg_parse.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace kelvo::io::svg {
namespace {

bool isSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f'; }

void skipSpaces(const char*& p, const char* end) {
    while (p < end && isSpace(*p)) ++p;
}

// Signs and a leading dot count, so ".5" and "-1" both start a number; the path parser uses this
// to tell an implicit repeat of the last command from a new command letter.
bool startsNumber(char ch) { return (ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+'; }

// Arc flags are single characters and may run into the next number ("a10 10 0 1150 50").
bool parseFlag(const char*& p, const char* end, bool& out) {
    skipSeparators(p, end);
    // Only the very next character is taken, so "1150" gives flags 1 and 1 and leaves "50" for the
    // point's x.
    if (p >= end || (*p != '0' && *p != '1')) return false;
    out = *p == '1';
    ++p;
    return true;
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The common number: at most 19 significant digits whose value is below 2^53, scaled by at most
// 10^±22. Both factors are exact doubles, so one multiplication or division rounds correctly,
// as std::from_chars does. False (nothing read) for any other number; `p` at an optional '-'.
bool parseShortNumber(const char*& p, const char* end, double& out) {
    // Work on a copy so that `p` moves only when a number is accepted.
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (negative) ++q;
    // Leading zeros do not count as digits.
    const char* first = q;
    while (q < end && *q == '0') ++q;
    // Digits accumulate here; any digits past a chunk of eight are taken by the byte loop below.
    std::uint64_t mantissa = 0;
    auto readDigits = [&] {
        // Up to eight digits at once where eight bytes are there to load: a run's length varies
        // from number to number, so a loop's end would mispredict about once a run.
        if (end - q >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, q, 8);
            if constexpr (std::endian::native == std::endian::little) {
                const std::uint64_t values = chunk - 0x3030303030303030;  // a digit's value in its byte
                // High bit of each byte that is no digit: below '0' borrows, above '9' carries.
                const std::uint64_t other = (values | (chunk + 0x4646464646464646)) & 0x8080808080808080;
                // The lowest set marker bit belongs to the first byte that is no digit, so its bit
                // index divided by eight is how many digits lead the chunk.
                const int run = other != 0 ? std::countr_zero(other) / 8 : 8;
                if (run > 0) {
                    // The run moved up to the top bytes, zeros in front, then summed in pairs, fours, eights.
                    std::uint64_t v = values << (8 * (8 - run));
                    // For "123" the run is 3: after the shift, the pair step and the two masked
                    // multiplications leave 123 in the low 32 bits, and the bytes past the run
                    // have been shifted out.
                    v = v * 10 + (v >> 8);
                    v = (((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32))) +
                         (((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32)))) >> 32;
                    mantissa = mantissa * kWholePowersOfTen[static_cast<std::size_t>(run)] + (v & 0xFFFFFFFF);
                    q += run;
                }
                // A short run means a non-digit ended the number inside this chunk; a full run of
                // eight may go on, so the byte loop reads further.
                if (run < 8) return;
            }
        }
        for (; q < end; ++q) {
            // Unsigned wrap makes bytes below '0' large, so one comparison rejects both sides.
            const unsigned digit = static_cast<unsigned char>(*q) - unsigned{'0'};
            if (digit > 9) break;
            mantissa = mantissa * 10 + digit;
        }
    };
    const char* digits = q;
    readDigits();
    // Leading zeros were skipped before `digits`, so "007" counts one significant digit.
    int count = static_cast<int>(q - digits), exponent = 0;
    // Zeros alone still make a number: for "0", q passed the zero, so `any` is true though `count`
    // stays 0.
    bool any = q > first;
    if (q < end && *q == '.') {
        const char* fraction = ++q;
        // With only zeros before the point, zeros after it only move the exponent: "0.00123" skips
        // "00", reads mantissa 123 with count 3, and sets the exponent to -5, giving 123 / 10^5.
        if (mantissa == 0)
            while (q < end && *q == '0') ++q;
        const char* significant = q;
        readDigits();
        count += static_cast<int>(q - significant);
        exponent = -static_cast<int>(q - fraction);
        any = any || q > fraction;
    }
    // A lone "-" or "." reads nothing; more than 19 significant digits might not fit the 64-bit
    // mantissa, so such numbers go to the slow path.
    if (!any || count > 19) return false;
    // An 'e' with no digits after it is left unread, so "2e" reads 2 and stops at the 'e'.
    if (q < end && (*q == 'e' || *q == 'E')) {
        const char* r = q + 1;
        const bool negativeExponent = r < end && *r == '-';
        if (r < end && (*r == '-' || *r == '+')) ++r;
        if (r < end && isDigit(*r)) {
            int value = 0;
            // Digits past the cap are consumed but ignored, keeping the int from overflowing; such
            // exponents fail the ±22 check anyway.
            for (; r < end && isDigit(*r); ++r)
                if (value < 100000) value = value * 10 + (*r - '0');
            // Fraction digits already made the exponent negative, so "1.5e3" ends with mantissa 15
            // and exponent 2, giving 1500.
            exponent += negativeExponent ? -value : value;
            q = r;
        }
    }
    // Outside these bounds a factor may be inexact, so the number is refused and parseNumber turns
    // to std::from_chars.
    if (mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
    double value = static_cast<double>(mantissa);
    value = exponent < 0 ? value / kPowersOfTen[-exponent] : value * kPowersOfTen[exponent];
    out = negative ? -value : value;
    p = q;
    return true;
}

}  // namespace

// Only the ASCII whitespace that isSpace accepts is removed.
std::string_view trim(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Only ASCII letters change; other bytes, UTF-8 included, are copied as they are.
std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

// At most one comma is taken, so in "1,,2" the second comma is left for the next number read to
// refuse.
void skipSeparators(const char*& p, const char* end) {
    skipSpaces(p, end);
    if (p < end && *p == ',') {
        ++p;
        skipSpaces(p, end);
    }
}

bool parseNumber(const char*& p, const char* end, double& out) {
    const char* start = p;
    // std::from_chars does not accept a leading '+', so it is stepped over by hand here.
    if (start < end && *start == '+') ++start;
    const char* digits = start < end && *start == '-' ? start + 1 : start;
    // Nothing is read when no digit or point follows the sign, so letters such as path commands
    // stay for the caller.
    if (digits >= end || !((*digits >= '0' && *digits <= '9') || *digits == '.')) return false;
    double value = 0;
    if (parseShortNumber(start, end, value)) {
        // kMaxNumber bounds every value, whichever reader produced it.
        if (std::abs(value) > kMaxNumber) return false;
        p = start;
        out = value;
        return true;
    }
    // Numbers the short reader refused are read here by std::from_chars in its general format.
    auto result = std::from_chars(start, end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is refused below.
        const char* q = digits;
        while (q < end && ((*q >= '0' && *q <= '9') || *q == '.')) ++q;
        // The mantissa is skipped to find the exponent's sign: a negative exponent means the value
        // was too small, as in "1e-400", and it reads as 0, while "1e400" is refused.
        if (q < end && (*q == 'e' || *q == 'E') && q + 1 < end && q[1] == '-') {
            p = result.ptr;
            out = 0;
            return true;
        }
        return false;
    }
    // Any other error, or a value past kMaxNumber, reads as nothing and leaves `p` unchanged.
    if (result.ec != std::errc() || !std::isfinite(value) || std::abs(value) > kMaxNumber) return false;
    p = result.ptr;
    out = value;
    return true;
}

// The whole trimmed text must be one number: "12px" fails because "px" is left over.
bool parseNumber(std::string_view text, double& out) {
    text = trim(text);
    const char* p = text.data();
    const char* end = p + text.size();
    return parseNumber(p, end, out) && p == end;
}

// Values are appended to `out`; on failure those read before the bad one stay in it. Empty or
// blank text succeeds with nothing added.
bool parseNumberList(std::string_view text, std::vector<double>& out) {
    const char* p = text.data();
    const char* end = p + text.size();
    skipSpaces(p, end);
    while (p < end) {
        double value;
        if (!parseNumber(p, end, value)) return false;
        out.push_back(value);
        skipSeparators(p, end);
    }
    return true;
}

// ---- Path geometry

void PathBuilder::moveTo(Vec p) {
    // Subpaths past used_ are left over from earlier use; reusing one keeps the capacity of its
    // segment vector.
    if (used_ < subpaths_.size()) {
        Subpath& subpath = subpaths_[used_];
        subpath.segments.clear();
        // A segment is an anchor with its incoming and outgoing handles; a point reached by a line
        // has both handles on the anchor.
        subpath.segments.push_back({p, p, p});
        subpath.closed = false;
    } else {
        subpaths_.push_back({{Segment{p, p, p}}, false});
    }
    ++used_;
    // Both the current point and the subpath start move here; close() returns to start_.
    current_ = start_ = p;
}

void PathBuilder::ensureStarted() {
    // Drawing after a close, or with no moveTo yet, opens a new subpath at the current point,
    // which after close() is the closed subpath's start.
    if (used_ == 0 || last().closed) moveTo(current_);
}

void PathBuilder::lineTo(Vec p) {
    ensureStarted();
    last().segments.push_back({p, p, p});
    current_ = p;
}

void PathBuilder::cubicTo(Vec c1, Vec c2, Vec p) {
    ensureStarted();
    auto& segments = last().segments;
    // The first control is the previous anchor's outgoing handle, the second the new anchor's
    // incoming handle.
    segments.back().out = c1;
    segments.push_back({p, c2, p});
    current_ = p;
}

void PathBuilder::quadTo(Vec c, Vec p) {
    // Each cubic handle lies two thirds of the way from an end toward the quadratic control: for
    // p0 (0,0), c (3,3) and p (6,0) the handles are (2,2) and (4,2).
    Vec p0 = current_;
    cubicTo({p0.x + 2.0 / 3.0 * (c.x - p0.x), p0.y + 2.0 / 3.0 * (c.y - p0.y)},
            {p.x + 2.0 / 3.0 * (c.x - p.x), p.y + 2.0 / 3.0 * (c.y - p.y)}, p);
}

void PathBuilder::arcTo(double rx, double ry, double rotation, bool largeArc, bool sweep, Vec p1) {
    Vec p0 = current_;
    // A zero-length arc draws nothing, and a zero radius makes it a straight line, as SVG arcs are
    // defined.
    if (p0 == p1) return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    if (rx == 0 || ry == 0) {
        lineTo(p1);
        return;
    }
    double phi = rotation * std::numbers::pi / 180.0;
    double cs = std::cos(phi), sn = std::sin(phi);
    // Endpoint-to-centre conversion: the half chord is rotated into the ellipse's own axes, giving
    // (x1p, y1p).
    double dx2 = (p0.x - p1.x) / 2, dy2 = (p0.y - p1.y) / 2;
    double x1p = cs * dx2 + sn * dy2, y1p = -sn * dx2 + cs * dy2;
    double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
    // Radii too small to span the two points are scaled up evenly until the ellipse just reaches
    // them; lambda is then 1 and the centre falls on the chord's middle.
    if (lambda > 1) {
        double s = std::sqrt(lambda);
        rx *= s;
        ry *= s;
    }
    double numerator = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
    double denominator = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
    // Rounding can leave the numerator slightly negative after the scale-up; it is held at 0
    // rather than taking a square root of a negative.
    double coefficient = numerator > 0 && denominator > 0 ? std::sqrt(numerator / denominator) : 0;
    // Of the two possible centres, the flags pick one; equal flags take the negative root.
    if (largeArc == sweep) coefficient = -coefficient;
    double cxp = coefficient * rx * y1p / ry, cyp = -coefficient * ry * x1p / rx;
    double cx = cs * cxp - sn * cyp + (p0.x + p1.x) / 2, cy = sn * cxp + cs * cyp + (p0.y + p1.y) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) { return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy); };
    double theta1 = angle(1, 0, (x1p - cxp) / rx, (y1p - cyp) / ry);
    double delta = angle((x1p - cxp) / rx, (y1p - cyp) / ry, (-x1p - cxp) / rx, (-y1p - cyp) / ry);
    // delta is forced to turn the way sweep asks by adding or removing a full turn, so the arc may
    // go the long way round.
    if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
    else if (sweep && delta < 0) delta += 2 * std::numbers::pi;
    // Pieces of at most a quarter turn keep each cubic close to the ellipse; the 1e-9 keeps a
    // sweep that is a whole number of quarter turns up to rounding, such as a semicircle, at two
    // pieces rather than three.
    int count = std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
    double step = delta / count;
    // Handle length for a unit-circle piece of angle `step`: a quarter-turn piece gets about
    // 0.5523.
    double t = 4.0 / 3.0 * std::tan(step / 4);
    auto at = [&](double u, double v) { return Vec{cx + rx * cs * u - ry * sn * v, cy + rx * sn * u + ry * cs * v}; };
    for (int i = 0; i < count; ++i) {
        double a1 = theta1 + i * step, a2 = a1 + step;
        double c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
        // The last piece ends on the given point itself, so rounding in cos and sin cannot leave a
        // gap before the next command.
        Vec end = i + 1 == count ? p1 : at(c2, s2);
        cubicTo(at(c1 - t * s1, s1 + t * c1), at(c2 + t * s2, s2 - t * c2), end);
    }
}

void PathBuilder::close() {
    // Closing twice, or before any move, does nothing.
    if (used_ == 0 || last().closed) return;
    auto& subpath = last();
    subpath.closed = true;
    auto& segments = subpath.segments;
    if (segments.size() > 1) {
        Vec first = segments.front().anchor, last = segments.back().anchor;
        // The tolerance grows with the coordinates: near x = 5000 anchors within 5e-6 count as one
        // point.
        double tolerance = 1e-9 * std::max({1.0, std::abs(first.x), std::abs(first.y)});
        if (std::abs(first.x - last.x) <= tolerance && std::abs(first.y - last.y) <= tolerance) {
            // The last anchor duplicates the first, so it is dropped and its incoming handle moves
            // to the first anchor, keeping the closing curve's shape without a zero-length
            // segment.
            segments.front().in = segments.back().in;
            segments.pop_back();
        }
    }
    // The next drawing starts from the closed subpath's start point.
    current_ = start_;
}

bool parsePathData(std::string_view data, PathBuilder& builder) {
    const char* p = data.data();
    const char* end = p + data.size();
    char command = 0;
    char previous = 0;
    // Used only when `previous` says the last command was of the matching kind; otherwise the
    // reflected control is the current point.
    Vec lastControl;  // second control point of the last C/S, or control of the last Q/T
    bool started = false;
    auto number = [&](double& out) {
        skipSeparators(p, end);
        return parseNumber(p, end, out);
    };
    auto pair = [&](Vec& out, bool relative) {
        if (!number(out.x) || !number(out.y)) return false;
        if (relative) {
            out.x += builder.current().x;
            out.y += builder.current().y;
        }
        return true;
    };
    skipSpaces(p, end);
    while (true) {
        // Commands and numbers may be parted by spaces or one comma; reaching the end after any
        // complete command is success.
        skipSeparators(p, end);
        if (p >= end) return true;
        // A letter sets the command; a number instead repeats the last command with fresh
        // arguments, M and m repeating as L and l.
        if (!startsNumber(*p)) {
            command = *p++;
        } else if (command == 0 || command == 'z' || command == 'Z') {
            return false;  // numbers without a command
        } else if (command == 'M') {
            command = 'L';  // further pairs after a moveto are linetos
        } else if (command == 'm') {
            command = 'l';
        }
        bool relative = command >= 'a' && command <= 'z';
        char upper = relative ? static_cast<char>(command - 'a' + 'A') : command;
        // Path data must begin with a moveto; anything else fails at once.
        if (!started && upper != 'M') return false;
        // Taken before the command runs, this is the point H, V, S and T build from.
        Vec current = builder.current();
        switch (upper) {
            case 'M': {
                Vec target;
                // A first "m" is read as absolute because there is no earlier point to be relative
                // to.
                if (!pair(target, relative && started)) return false;
                builder.moveTo(target);
                started = true;
                break;
            }
            case 'L': {
                Vec target;
                if (!pair(target, relative)) return false;
                builder.lineTo(target);
                break;
            }
            case 'H': {
                double x;
                if (!number(x)) return false;
                builder.lineTo({relative ? current.x + x : x, current.y});
                break;
            }
            case 'V': {
                double y;
                if (!number(y)) return false;
                builder.lineTo({current.x, relative ? current.y + y : y});
                break;
            }
            case 'C': {
                Vec c1, c2, target;
                if (!pair(c1, relative) || !pair(c2, relative) || !pair(target, relative)) return false;
                builder.cubicTo(c1, c2, target);
                lastControl = c2;
                break;
            }
            case 'S': {
                Vec c2, target;
                if (!pair(c2, relative) || !pair(target, relative)) return false;
                // The previous second control is reflected across the current point: after "C 0 0
                // 10 0 10 10", an S gets first control (10,20).
                Vec c1 = previous == 'C' || previous == 'S'
                             ? Vec{2 * current.x - lastControl.x, 2 * current.y - lastControl.y}
                             : current;
                builder.cubicTo(c1, c2, target);
                lastControl = c2;
                break;
            }
            case 'Q': {
                Vec c, target;
                if (!pair(c, relative) || !pair(target, relative)) return false;
                builder.quadTo(c, target);
                lastControl = c;
                break;
            }
            case 'T': {
                Vec target;
                if (!pair(target, relative)) return false;
                // The same reflection for quadratics; a T after a T reflects the control it
                // derived, so chains of T keep bending.
                Vec c = previous == 'Q' || previous == 'T'
                            ? Vec{2 * current.x - lastControl.x, 2 * current.y - lastControl.y}
                            : current;
                builder.quadTo(c, target);
                lastControl = c;
                break;
            }
            case 'A': {
                double rx, ry, rotation;
                bool largeArc, sweep;
                Vec target;
                // Any missing or unreadable argument fails the whole path.
                if (!number(rx) || !number(ry) || !number(rotation) || !parseFlag(p, end, largeArc) ||
                    !parseFlag(p, end, sweep) || !pair(target, relative))
                    return false;
                builder.arcTo(rx, ry, rotation, largeArc, sweep, target);
                break;
            }
            case 'Z':
                builder.close();
                break;
            default:
                // An unknown letter fails the parse; whatever was built before stays in the
                // builder.
                return false;
        }
        // The upper-case command is kept so that S and T reflect after both absolute and relative
        // curves.
        previous = upper;
    }
}

// ---- Transforms

std::optional<Transform> parseTransform(std::string_view text) {
    // Functions may be parted by spaces or one comma; each name is letters only and must be
    // followed by '('.
    const char* p = text.data();
    const char* end = p + text.size();
    Transform result;
    skipSpaces(p, end);
    while (p < end) {
        const char* nameStart = p;
        while (p < end && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))) ++p;
        std::string_view name(nameStart, static_cast<std::size_t>(p - nameStart));
        skipSpaces(p, end);
        if (p >= end || *p != '(') return std::nullopt;
        ++p;
        // At most six arguments are read; a seventh fails the whole list.
        double values[6];
        int count = 0;
        skipSpaces(p, end);
        while (p < end && *p != ')') {
            if (count == 6 || !parseNumber(p, end, values[count])) return std::nullopt;
            ++count;
            skipSeparators(p, end);
        }
        if (p >= end) return std::nullopt;
        ++p;
        Transform t;
        constexpr double kDegree = std::numbers::pi / 180.0;
        // Each name accepts only its listed argument counts, so "translate()" or "scale(1,2,3)"
        // fails.
        if (name == "matrix" && count == 6) {
            t = {values[0], values[1], values[2], values[3], values[4], values[5]};
        } else if (name == "translate" && (count == 1 || count == 2)) {
            t = Transform::translate(values[0], count == 2 ? values[1] : 0);
        } else if (name == "scale" && (count == 1 || count == 2)) {
            // With one argument both axes scale alike.
            t = Transform::scale(values[0], count == 2 ? values[1] : values[0]);
        } else if (name == "rotate" && (count == 1 || count == 3)) {
            double a = values[0] * kDegree;
            Transform r{std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0};
            // With a centre given, the rotation is wrapped in translations to and back from that
            // centre.
            t = count == 3 ? Transform::translate(values[1], values[2]) * r * Transform::translate(-values[1], -values[2]) : r;
        } else if (name == "skewX" && count == 1) {
            t = {1, 0, std::tan(values[0] * kDegree), 1, 0, 0};
        } else if (name == "skewY" && count == 1) {
            t = {1, std::tan(values[0] * kDegree), 0, 1, 0, 0};
        } else {
            return std::nullopt;
        }
        // Functions are multiplied on the right in the order written.
        result = result * t;
        skipSeparators(p, end);
    }
    // A result with any entry non-finite or above kMaxNumber fails the whole transform.
    for (double v : {result.a, result.b, result.c, result.d, result.e, result.f})
        if (!std::isfinite(v) || std::abs(v) > kMaxNumber) return std::nullopt;
    return result;
}

// ---- Colours

namespace {

// By table: the digits of a colour are as random as colours are, and branches on them mispredict.
int hexDigit(char ch) {
    // Built once at compile time: hex digits map to 0 to 15 and every other byte to -1.
    static constexpr auto kValues = [] {
        std::array<std::int8_t, 256> values{};
        for (int i = 0; i < 256; ++i) {
            values[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(
                i >= '0' && i <= '9' ? i - '0' : i >= 'a' && i <= 'f' ? i - 'a' + 10 : i >= 'A' && i <= 'F' ? i - 'A' + 10 : -1);
        }
        return values;
    }();
    return kValues[static_cast<unsigned char>(ch)];
}

// The arguments of a functional notation: numbers with optional '%', separated by commas or
// spaces (and an optional '/' before the alpha).
bool functionArguments(std::string_view inner, std::vector<std::pair<double, bool>>& out) {
    // Separators are optional and a number followed by '%' is marked as a percentage, so "1 2 3",
    // "1,2,3" and "1 2 3 / 50%" all read.
    const char* p = inner.data();
    const char* end = p + inner.size();
    skipSpaces(p, end);
    while (p < end) {
        double value;
        if (!parseNumber(p, end, value)) return false;
        bool percent = p < end && *p == '%';
        if (percent) ++p;
        out.emplace_back(value, percent);
        skipSpaces(p, end);
        // Only one comma or slash is taken between arguments; a second one fails at the next
        // number read.
        if (p < end && (*p == ',' || *p == '/')) ++p;
        skipSpaces(p, end);
    }
    return true;
}

double clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

double alphaOf(const std::pair<double, bool>& argument) {
    // Percentages are divided by 100; either way alpha is held to 0 to 1, so 150% gives 1.
    return clamp01(argument.second ? argument.first / 100.0 : argument.first);
}

Rgb hslToRgb(double hue, double saturation, double lightness) {
    // Hue wraps into 0 to 360 before it becomes a fraction of a turn: -120 becomes 240.
    hue = std::fmod(hue, 360.0);
    if (hue < 0) hue += 360;
    hue /= 360;
    saturation = clamp01(saturation);
    lightness = clamp01(lightness);
    // hsl(120, 100%, 50%) traced: hue 1/3, q 1 and p 0; red reads the channel at 2/3 and gets p =
    // 0, green at 1/3 gets q = 1, blue at 0 gets 0, giving pure green.
    double q = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    double p = 2 * lightness - q;
    auto channel = [&](double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    return {channel(hue + 1.0 / 3), channel(hue), channel(hue - 1.0 / 3)};
}

}  // namespace

namespace {
// byte / 255.0, divided once for all bytes.
double byteFraction(int byte) {
    // Built on first use and kept; the byte must lie in 0 to 255, which two hex digits always
    // give.
    static const auto kFractions = [] {
        std::array<double, 256> fractions{};
        for (int i = 0; i < 256; ++i) fractions[static_cast<std::size_t>(i)] = i / 255.0;
        return fractions;
    }();
    return kFractions[static_cast<std::size_t>(byte)];
}
}  // namespace

ColourResult parseColour(std::string_view text, Colour& out) {
    text = trim(text);
    // An icc-color() suffix after a colour is cut off and the colour before it used; text that is
    // only an icc-color() is left whole and fails below.
    if (text.size() > 10)  // room for a colour and "icc-color("
        if (auto icc = text.find("icc-color("); icc != std::string_view::npos && icc > 0) text = trim(text.substr(0, icc));
    if (text.empty()) return ColourResult::invalid;
    if (text[0] == '#') {
        std::string_view hex = text.substr(1);
        int digits[8];
        // Digits are checked only up to eight; longer text fails on its length below.
        for (std::size_t i = 0; i < hex.size() && i < 8; ++i)
            if ((digits[i] = hexDigit(hex[i])) < 0) return ColourResult::invalid;
        if (hex.size() == 3 || hex.size() == 4) {
            // Short hex widens each digit by 17: "#f80" gives 255/255, 136/255 and 0.
            out.rgb = {digits[0] * 17 / 255.0, digits[1] * 17 / 255.0, digits[2] * 17 / 255.0};
            out.alpha = hex.size() == 4 ? digits[3] * 17 / 255.0 : 1;
            return ColourResult::colour;
        }
        if (hex.size() == 6 || hex.size() == 8) {
            out.rgb = {byteFraction(digits[0] * 16 + digits[1]), byteFraction(digits[2] * 16 + digits[3]),
                       byteFraction(digits[4] * 16 + digits[5])};
            out.alpha = hex.size() == 8 ? byteFraction(digits[6] * 16 + digits[7]) : 1;
            return ColourResult::colour;
        }
        return ColourResult::invalid;
    }
    // Keywords and function names compare without case.
    std::string lower = lowerCase(text);
    if (lower == "currentcolor") return ColourResult::currentColour;
    if (lower == "transparent") {
        out = {{0, 0, 0}, 0};
        return ColourResult::colour;
    }
    auto open = lower.find('(');
    if (open != std::string::npos && lower.back() == ')') {
        std::string_view name = trim(std::string_view(lower).substr(0, open));
        std::vector<std::pair<double, bool>> arguments;
        // The argument text lies between the first '(' and the final ')'; every function needs
        // three or four arguments.
        if (!functionArguments(std::string_view(lower).substr(open + 1, lower.size() - open - 2), arguments) ||
            (arguments.size() != 3 && arguments.size() != 4))
            return ColourResult::invalid;
        if (name == "rgb" || name == "rgba") {
            // Numbers and percentages do not mix.
            if (arguments[0].second != arguments[1].second || arguments[1].second != arguments[2].second)
                return ColourResult::invalid;
            // Numbers are out of 255 and percentages out of 100, each clamped to 0 to 1: rgb(300,
            // 0, 0) gives full red.
            for (int i = 0; i < 3; ++i)
                out.rgb[i] = clamp01(arguments[i].second ? arguments[i].first / 100.0 : arguments[i].first / 255.0);
        } else if (name == "hsl" || name == "hsla") {
            // Saturation and lightness are divided by 100 whether or not they carry '%'.
            out.rgb = hslToRgb(arguments[0].first, arguments[1].first / 100.0, arguments[2].first / 100.0);
        } else {
            return ColourResult::invalid;
        }
        // rgba and hsla accept three arguments and rgb and hsl four; a missing alpha is 1.
        out.alpha = arguments.size() == 4 ? alphaOf(arguments[3]) : 1;
        return ColourResult::colour;
    }
    Rgb rgb;
    // Named colours are tried last, after hex, keywords and functions.
    if (namedColour(lower, rgb)) {
        out = {rgb, 1};
        return ColourResult::colour;
    }
    return ColourResult::invalid;
}

}  // namespace kelvo::io::svg
