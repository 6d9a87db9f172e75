// Loose matching and suggestions for names people type.
#include <gtest/gtest.h>

#include "toolkit/names.h"

namespace kelvo::toolkit {
namespace {

// The table fixes what looseName keeps: case is lowered, runs of blanks collapse, a trailing colon
// and a final bracketed mark go, and leading zeros of a number drop ("05" becomes "5", "001"
// becomes "1") while the zero in "x0" stays; a text that is only a mark is kept whole.
TEST(Names, LooseFormsDropCaseBlanksColonsAndMarks) {
    struct Case {
        const char* text;
        const char* loose;
    } cases[] = {
        {"Teeth height(p)", "teeth height"},
        {"  Line  scale (%):", "line scale"},
        {"Swatch [R]", "swatch"},
        {"Shadow direction (R)", "shadow direction"},
        {"Delete definition path [after OK]", "delete definition path"},
        {"Separate spiral arms (set to no fill before use)", "separate spiral arms"},
        {"(none)", "(none)"},  // nothing but a mark: kept whole
        {"Fill + Random", "fill + random"},
        {" Preset 05", "preset 5"},
        {"Interpolation 001 x0", "interpolation 1 x0"},
    };
    for (const Case& c : cases) EXPECT_EQ(looseName(c.text), c.loose) << c.text;
}

// An exact match wins alone; otherwise every name with the same loose form is returned in list
// order, so "GAP" finds both 2 and 3, while "gap" finds only " gap ", meaning case stops an exact
// match but outer blanks do not.
TEST(Names, ExactMatchesWinOverLooseOnes) {
    std::vector<std::string> names{"Sketch shift (p)", "Sketch shift (R)", "Gap", " gap "};
    EXPECT_EQ(matchNames("Sketch shift (R)", names), (std::vector<std::size_t>{1}));
    EXPECT_EQ(matchNames("sketch  SHIFT", names), (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(matchNames("gap", names), (std::vector<std::size_t>{3}));
    EXPECT_EQ(matchNames("GAP", names), (std::vector<std::size_t>{2, 3}));
    EXPECT_TRUE(matchNames("Nothing", names).empty());
}

// nearestName gives "" when no name is close enough, an empty wanted text included; small
// misspellings and a shortened form of a longer name still count as near.
TEST(Names, SuggestsTheNearestOnlyWhenNear) {
    std::vector<std::string> names{"Teeth height(p)", "Teeth gap(p)", "Inceasing line weight - (Separate)", "Tessivo"};
    struct Case {
        const char* wanted;
        const char* nearest;
    } cases[] = {
        {"Teeth hieght", "Teeth height(p)"},
        {"teeth gapp", "Teeth gap(p)"},
        {"Increasing line weight", "Inceasing line weight - (Separate)"},
        {"tesivo", "Tessivo"},
        {"Zoom", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(nearestName(c.wanted, names), c.nearest) << c.wanted;
    // didYouMean wraps the nearest name in a ready-made clause, and quotedList trims each item and
    // joins the last with "and".
    EXPECT_EQ(didYouMean("tesivo", names), "; did you mean \"Tessivo\"?");
    EXPECT_EQ(quotedList({"a", " b", "c"}), "\"a\", \"b\" and \"c\"");
}

}  // namespace
}  // namespace kelvo::toolkit
