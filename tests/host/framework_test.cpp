// Counted strings and numeric helpers of the framework, which every plug-in carries.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "filter_numbers.h"
#include "plugin.h"

namespace {

TEST(LengthPrefixed, ConvertsInPlaceUpTo255Characters) {
    for (std::size_t length : {0u, 1u, 254u, 255u}) {
        std::string text(length, 'k');
        std::vector<char> buffer(text.begin(), text.end());
        buffer.resize(258, '\0');
        unsigned char* counted = ToLengthPrefixed(buffer.data());
        ASSERT_NE(counted, nullptr) << length;
        EXPECT_EQ(counted[0], length);
        EXPECT_EQ(std::string(FromLengthPrefixed(counted)), text) << length;
    }
}

TEST(LengthPrefixed, Refuses256CharactersAndLeavesTheText) {
    std::string text(256, 'k');
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(258, '\0');
    EXPECT_EQ(ToLengthPrefixed(buffer.data()), nullptr);
    EXPECT_EQ(std::string(buffer.data()), text);
}

TEST(FilterNumbers, TruncToIntCutsTowardZeroAndSaturates) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int32_t expected;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {std::nan(""), 0},
        {kInf, INT32_MAX},
        {-kInf, INT32_MIN},
        {2147483520.0f, 2147483520},  // the largest float below 2^31 is itself
        {2147483648.0f, INT32_MAX},
        {-2147483648.0f, INT32_MIN},
        {-3.0e9, INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(truncToInt(c.value), c.expected) << c.value;
}

TEST(FilterNumbers, SwatchPositionsSkipNoneAndRegistrationAndNeverOverflow) {
    EXPECT_EQ(swatchPositionOf(0.0f, 16), 2);
    EXPECT_EQ(swatchPositionOf(0.5f, 16), 9);
    EXPECT_EQ(swatchPositionOf(0.99999994f, 16), 16) << "one past the end: the host refuses it";
    EXPECT_EQ(swatchPositionOf(0.5f, 0), 2);
    // The product rounds to the float 2147483520; one more is still a position, not an overflow.
    EXPECT_EQ(swatchPositionOf(0.99999994f, INT32_MAX), 2147483521);
}

// Draws come from a script, so their order shows.
float gScripted[2];
int gNext = 0;
float scriptedDraw() { return gScripted[gNext++]; }

TEST(FilterNumbers, SpreadTakesTheAddedDrawFirst) {
    gScripted[0] = 0.25f;
    gScripted[1] = 0.5f;
    gNext = 0;
    EXPECT_EQ(drawSpread(scriptedDraw, 40.0f, 10.0f), 40.0f * 0.25f - 10.0f * 0.5f);
    gNext = 0;
    EXPECT_TRUE(drawAbove(scriptedDraw, 20.0f));   // 25 > 20
    EXPECT_FALSE(drawAbove(scriptedDraw, 50.0f));  // 50 is not above 50
}

}  // namespace
