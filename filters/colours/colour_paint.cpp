// The fill and stroke modes, colour options, channel limits and the range test.
#include "colour_paint.h"

#include <cstdint>

#include "colour_numbers.h"

namespace {

// The components a rule works on: the kind's channels and their factors. Empty for the kinds
// the rules leave alone.
struct Components {
    // Points into the colour's own channel array, so every rule writes the style in place; f
    // points at the matching factors, the gray factor alone for a gray colour.
    float* x = nullptr;
    const float* f = nullptr;
    int count = 0;
    int32_t kind = kColourNone;
};

// Kinds other than gray, four-colour and three-colour give count 0, which applyChannelMode takes
// as "leave alone" before any draw is taken.
Components componentsOf(KvColour& colour, const ColourFactors& factors) {
    switch (colour.kind) {
    case kColourGray: return {colour.channel, &factors.gray, 1, kColourGray};
    case kColourFour: return {colour.channel, factors.four, 4, kColourFour};
    case kColourThree: return {colour.channel, factors.three, 3, kColourThree};
    default: return {};
    }
}

// Used where no factors are involved: the options and the clamp.
int componentCount(const KvColour& colour) {
    switch (colour.kind) {
    case kColourGray: return 1;
    case kColourFour: return 4;
    case kColourThree: return 3;
    default: return 0;
    }
}

float sumOf(const Components& c) {
    float sum = 0.0f;
    for (int i = 0; i < c.count; ++i) sum += c.x[i];
    return sum;
}

// x = x + r·f for the first `count` components, one draw each.
void addRandomShare(const Components& c, int count, ColourRandomDraw draw) {
    // Each component gets its own draw; with x 0.2, f 0.5 and a draw of 0.4 the component becomes
    // 0.4.
    for (int i = 0; i < count; ++i) c.x[i] = c.x[i] + draw() * c.f[i];
}

// Modes 4 and 5 on three-colour and gray, and mode 4 on four-colour: a random share of the
// mean added to every component; gray grows by a random share of itself.
void addRandomAverage(const Components& c, ColourRandomDraw draw) {
    // With x 0.4 and a draw of 0.5, gray becomes 0.6.
    if (c.kind == kColourGray) {
        c.x[0] = (draw() + 1.0f) * c.x[0];
        return;
    }
    // The mean is taken before any component changes, so all get the same d: for 0.2, 0.4 and 0.6
    // with a draw of 0.5, d is 0.2 and they become 0.4, 0.6 and 0.8.
    const float d = draw() * sumOf(c) / static_cast<float>(c.count);
    for (int i = 0; i < c.count; ++i) c.x[i] = c.x[i] + d;
}

// Modes 11 and 12: random components. Three-colour levels are 2.55 r, which the clamp then
// limits to 1; mode 12 keeps four-colour black.
void randomComponents(const Components& c, bool keepBlack, ColourRandomDraw draw) {
    if (c.kind == kColourThree) {
        // The factors are ignored here; a draw of 0.5 gives 1.275, which clampColours brings to 1.
        for (int i = 0; i < 3; ++i) c.x[i] = 2.55f * draw();
        return;
    }
    // With keepBlack only the first three four-colour components are drawn, so black (index 3) is
    // untouched; a gray colour draws its one component.
    const int count = (c.kind == kColourFour && keepBlack) ? 3 : c.count;
    for (int i = 0; i < count; ++i) c.x[i] = draw();
}

// Fill mode `mode` (0 to 12) on one colour; `strokeTwin` marks the stroke mode, which differs
// in mode 5's black.
void applyChannelMode(KvColour& colour, int32_t mode, const ColourFactors& factors, bool strokeTwin,
                      ColourRandomDraw draw) {
    const Components c = componentsOf(colour, factors);
    if (c.count == 0) return;
    const bool four = c.kind == kColourFour;
    switch (mode) {
    case 0: addRandomShare(c, c.count, draw); break;
    case 1:
        for (int i = 0; i < c.count; ++i) c.x[i] = draw() * c.f[i];
        break;
    case 2:
        if (!four) {
            addRandomShare(c, c.count, draw);
            break;
        }
        addRandomShare(c, 3, draw);
        // Black is set to its factor alone: channel 4 at 50 gives black 0.5 on the first object.
        c.x[3] = c.f[3];
        break;
    case 3:
        if (!four) {
            addRandomShare(c, c.count, draw);
            break;
        }
        addRandomShare(c, 3, draw);
        c.x[3] = draw() * c.f[3];
        break;
    case 4: addRandomAverage(c, draw); break;
    case 5: {
        if (!four) {
            addRandomAverage(c, draw);
            break;
        }
        // The sum covers all four components, black included, but d is added to the first three
        // only.
        const float d = draw() * sumOf(c) / 4.0f;
        for (int i = 0; i < 3; ++i) c.x[i] = c.x[i] + d;
        // The stroke takes one draw for black and the fill two, so the fill mode uses one more
        // draw from the sequence.
        if (strokeTwin) {
            c.x[3] = draw() * c.f[3];
        } else {
            const float r = draw();
            const float rPrime = draw();
            c.x[3] = r * rPrime * c.f[3];
        }
        break;
    }
    case 6: {
        const float r = draw();  // one draw for the whole colour
        for (int i = 0; i < c.count; ++i) c.x[i] = c.x[i] + r * c.f[i];
        break;
    }
    case 7:
        // With x 0.5, f 0.2 and a draw of 0.5, the component becomes 0.55.
        for (int i = 0; i < c.count; ++i) c.x[i] = (draw() * c.f[i] + 1.0f) * c.x[i];
        break;
    case 8:
        for (int i = 0; i < c.count; ++i) c.x[i] = draw() * c.x[i] * c.f[i];
        break;
    case 9:
        for (int i = 0; i < c.count; ++i) c.x[i] = c.x[i] * c.f[i];
        break;
    case 10:
        for (int i = 0; i < c.count; ++i) c.x[i] = c.x[i] + c.f[i];
        break;
    case 11: randomComponents(c, false, draw); break;
    case 12: randomComponents(c, true, draw); break;
    default: break;
    }
}

// The swatch modes: the colour and its paint flag are replaced together, or not at all.
void applySwatch(KvColour& colour, int32_t& paint, int32_t swatchCount, ColourRandomDraw draw,
                 SwatchColourLookup lookup) {
    // The draw is taken even when no swatch is found, so later draws stay in the same order.
    const int32_t position = swatchPositionOf(draw(), swatchCount);
    KvColour found{};
    if (lookup == nullptr || !lookup(position, &found)) return;
    colour = found;
    paint = 1;
}

// Compared with the mode after the stroke offset is removed, so it matches the fill and the stroke
// swatch mode.
constexpr int32_t kSwatchMode = 13;

void negate(KvColour& colour) {
    const int count = componentCount(colour);
    for (int i = 0; i < count; ++i) colour.channel[i] = 1.0f - colour.channel[i];
}

void average(KvColour& colour) {
    // Gray and every other kind are skipped, so count is at least 3 and the division is never by
    // zero.
    if (colour.kind != kColourFour && colour.kind != kColourThree) return;
    const int count = componentCount(colour);
    float sum = 0.0f;
    for (int i = 0; i < count; ++i) sum += colour.channel[i];
    const float mean = sum / static_cast<float>(count);
    for (int i = 0; i < count; ++i) colour.channel[i] = mean;
}

void clampColour(KvColour& colour) {
    const int count = componentCount(colour);
    for (int i = 0; i < count; ++i) colour.channel[i] = clampUnit(colour.channel[i]);
}

}  // namespace

ColourFactors colourFactorsOf(const ColourParams& record) {
    ColourFactors factors{};
    // Gray takes its factor from channel 4. Channel 1 at 51 gives a four-colour factor of 0.51 and
    // a three-colour one of 0.2.
    factors.gray = record.channel[3] / 100.0f;
    for (int i = 0; i < 4; ++i) factors.four[i] = record.channel[i] / 100.0f;
    for (int i = 0; i < 3; ++i) factors.three[i] = record.channel[i] / 255.0f;
    return factors;
}

ColourFactors scaleFactors(const ColourFactors& factors, float multiplier) {
    // The product is formed in double and only then limited, so a large factor times a large
    // multiplier saturates instead of overflowing a float.
    auto scaled = [&](float factor) { return saturateFactor(static_cast<double>(factor) * multiplier); };
    ColourFactors out{};
    out.gray = scaled(factors.gray);
    for (int i = 0; i < 4; ++i) out.four[i] = scaled(factors.four[i]);
    for (int i = 0; i < 3; ++i) out.three[i] = scaled(factors.three[i]);
    return out;
}

bool passesRangeTest(const KvColour& fill, float low, float high) {
    float value = 0.0f;
    // Three-colour levels are measured against 255, the others against 100: a three-colour mean of
    // 0.5 with low 100 and high 200 lies within 0.39 to 0.78 and passes.
    float scale = 100.0f;
    switch (fill.kind) {
    case kColourGray: value = fill.channel[0]; break;
    case kColourFour:
        value = (fill.channel[0] + fill.channel[1] + fill.channel[2] + fill.channel[3]) / 4.0f;
        break;
    case kColourThree:
        value = (fill.channel[0] + fill.channel[1] + fill.channel[2]) / 3.0f;
        scale = 255.0f;
        break;
    default: return true;
    }
    return value >= low / scale && value <= high / scale;  // false for a NaN bound
}

int32_t graphicStyleIndexOf(float draw, int32_t styleCount) {
    // For 5 styles a draw of 0.1 gives 0, raised to 1, and 0.99 gives 4; index 0 is never
    // returned, and with one style the raised 1 is out of range, giving -1.
    int32_t index = truncToInt(draw * static_cast<float>(styleCount));
    if (index == 0 && styleCount > 0) index = 1;
    return index >= 0 && index < styleCount ? index : -1;
}

int32_t blendingModeOf(float draw) {
    // A draw of 0.85 gives 17, above 15, so it becomes 0.
    const int32_t mode = truncToInt(20.0f * draw);
    return mode > 15 ? 0 : mode;
}

void applyColourMode(KvPathStyle& style, int32_t mode, const ColourFactors& factors, int32_t swatchCount,
                     ColourRandomDraw draw, SwatchColourLookup lookup) {
    if (mode < 0 || mode >= kColourModeCount) return;
    const bool stroke = mode >= kFirstStrokeMode;
    // A stroke mode is renumbered to its fill twin, so one set of rules serves both.
    const int32_t fillMode = stroke ? mode - kFirstStrokeMode : mode;
    KvColour& colour = stroke ? style.stroke : style.fill;
    if (fillMode == kSwatchMode) {
        applySwatch(colour, stroke ? style.strokePaint : style.fillPaint, swatchCount, draw, lookup);
    } else {
        applyChannelMode(colour, fillMode, factors, stroke, draw);
    }
}

// In recolourObject this runs after the mode and before clampColours, so a negated or averaged
// value is still limited to 0 to 1.
void applyColourOption(KvPathStyle& style, int32_t option) {
    switch (option) {
    case kColourOptionNegativeFill: negate(style.fill); break;
    case kColourOptionNegativeStroke: negate(style.stroke); break;
    case kColourOptionAverageFill: average(style.fill); break;
    case kColourOptionAverageStroke: average(style.stroke); break;
    default: break;
    }
}

void clampColours(KvPathStyle& style) {
    clampColour(style.stroke);
    clampColour(style.fill);
}
