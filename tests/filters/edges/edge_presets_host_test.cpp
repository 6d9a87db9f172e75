// What each preset draws: the entry chosen in the real dialog, OK, Go, and the frames read back
// from the document. The drawings are compared with Reset's, drawn first in the same host.
#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "edge_host_fixture.h"

namespace kelvo::testing {
namespace {

// The art one use of the filter added.
struct Drawn {
    std::vector<const doc::Art*> frames;  // paths, in the order made
    std::size_t envelopes = 0;
    std::size_t anchors = 0;
    float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
    float bottom = std::numeric_limits<float>::max(), top = std::numeric_limits<float>::lowest();
    std::string shape;  // every anchor, in order: equal shapes draw the same frames

    float width() const { return right - left; }
    float height() const { return top - bottom; }
};

class EdgePresetsHostTest : public EdgeHostTest {
protected:
    // Uses the filter with `script` and returns what it added to the document.
    Drawn draw(std::vector<Action> script) {
        std::set<const doc::Art*> before;
        host.document().forEach([&](const doc::Art& art) { before.insert(&art); });
        EXPECT_EQ(use(std::move(script)), kResultOk);
        Drawn drawn;
        std::ostringstream shape;
        host.document().forEach([&](const doc::Art& art) {
            if (before.count(&art) != 0) return;
            if (art.kind == doc::ArtKind::envelope) ++drawn.envelopes;
            if (art.kind != doc::ArtKind::path) return;
            drawn.frames.push_back(&art);
            for (const doc::Segment& s : art.segments) {
                ++drawn.anchors;
                drawn.left = std::min(drawn.left, static_cast<float>(s.anchor.x));
                drawn.right = std::max(drawn.right, static_cast<float>(s.anchor.x));
                drawn.bottom = std::min(drawn.bottom, static_cast<float>(s.anchor.y));
                drawn.top = std::max(drawn.top, static_cast<float>(s.anchor.y));
                shape << s.anchor.x << ',' << s.anchor.y << ' ';
            }
            shape << '|';
        });
        drawn.shape = shape.str();
        return drawn;
    }
};

TEST_F(EdgePresetsHostTest, EachPresetDrawsWhatItsEntrySays) {
    const Drawn reset = draw({preset(" Reset")});
    ASSERT_EQ(reset.frames.size(), 1u);
    ASSERT_EQ(reset.anchors, 40u) << "five teeth a side, a base and a tip each";
    const std::map<int, Drawn> drawn = [&] {
        std::map<int, Drawn> all;
        for (int index = 1; index <= 20; ++index) all[index] = draw({preset(index)});
        return all;
    }();

    struct Case {
        int index;
        const char* what;
        std::function<bool(const Drawn&)> holds;
    };
    const Case cases[] = {
        {2, "side 1's teeth twice as high: the frame reaches 100 further up",
         [&](const Drawn& d) { return d.anchors == 40 && d.top == reset.top + 100; }},
        {3, "skip 1, create 1 changes the teeth", [&](const Drawn& d) { return d.shape != reset.shape; }},
        {4, "skip 1, create 2 changes them otherwise", [&](const Drawn& d) { return d.shape != drawn.at(3).shape; }},
        {5, "skip 4, create 2", [&](const Drawn& d) { return d.shape != drawn.at(4).shape; }},
        {6, "the top apply pattern changes which teeth skip 4, create 2 leaves",
         [&](const Drawn& d) { return d.shape != drawn.at(5).shape; }},
        {7, "a gap of 4 makes a smaller frame", [&](const Drawn& d) { return d.width() < reset.width(); }},
        {8, "slanted teeth on preset 7's frame", [&](const Drawn& d) { return d.shape != drawn.at(7).shape; }},
        {9, "ten teeth on side 1, taken by every linked side", [&](const Drawn& d) { return d.anchors == 80; }},
        {10, "the frame is filled from a swatch",
         [&](const Drawn& d) {
             const doc::Colour fill = d.frames.at(0)->style.fill;
             const auto& swatches = host.document().swatches();
             return d.frames.at(0)->style.fillPaint &&
                    std::any_of(swatches.begin() + 2, swatches.end(), [&](const auto& s) { return s.colour == fill; });
         }},
        {11, "a random structure of skip 3, create 3", [&](const Drawn& d) { return d.shape != reset.shape; }},
        {12, "anchors pushed out from the centre",
         [&](const Drawn& d) {
             return d.anchors == 40 && d.left <= reset.left && d.right >= reset.right && d.shape != reset.shape;
         }},
        {13, "the frame goes into an envelope", [&](const Drawn& d) { return d.envelopes == 1; }},
        {14, "ten random teeth a side", [&](const Drawn& d) { return d.anchors <= 80 && d.shape != reset.shape; }},
        {15, "a base of 30 under side 1's teeth", [&](const Drawn& d) { return d.shape != reset.shape; }},
        {16, "high teeth on a random frame", [&](const Drawn& d) { return d.shape != drawn.at(2).shape; }},
        {17, "slanted teeth", [&](const Drawn& d) { return d.anchors == 40 && d.shape != reset.shape; }},
        {18, "ten slanted frames", [&](const Drawn& d) { return d.frames.size() == 10; }},
        {19, "ten slanted random frames", [&](const Drawn& d) { return d.frames.size() == 10; }},
        {20, "ten frames of random opacity",
         [&](const Drawn& d) {
             return d.frames.size() == 10 &&
                    std::all_of(d.frames.begin(), d.frames.end(), [](const doc::Art* f) { return f->opacity < 1; });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + ": " + c.what);
        EXPECT_TRUE(c.holds(drawn.at(c.index)));
    }
    // No two entries draw the same outlines, except preset 1, whose change is in a linked column
    // (below), and 10 and 13, which paint or envelope Reset's frame (checked above).
    const auto ownOutline = [](int index) { return index != 10 && index != 13; };
    for (int a = 2; a <= 20; ++a) {
        if (!ownOutline(a)) continue;
        EXPECT_NE(drawn.at(a).shape, reset.shape) << a;
        for (int b = a + 1; b <= 20; ++b) {
            if (ownOutline(b)) {
                EXPECT_NE(drawn.at(a).shape, drawn.at(b).shape) << a << " and " << b;
            }
        }
    }
}

// Preset 1 changes side 2 only: with the sides linked it draws as Reset; once the user unlinks
// them, side 2's teeth reach 200 to the right.
TEST_F(EdgePresetsHostTest, PresetOneChangesSideTwoOnceTheSidesAreUnlinked) {
    const Drawn reset = draw({preset(" Reset"), uncheck("Link edges")});
    EXPECT_EQ(draw({preset(" Preset 01")}).shape, draw({preset(" Reset")}).shape);
    const Drawn unlinked = draw({preset(" Preset 01"), uncheck("Link edges")});
    EXPECT_EQ(unlinked.right, reset.right + 100);
    EXPECT_EQ(unlinked.anchors, reset.anchors);
}

// Nothing a preset writes outlives the next Reset: Reset after any preset draws Reset's frame.
TEST_F(EdgePresetsHostTest, ResetAfterAnyPresetDrawsResetsFrameAgain) {
    const Drawn reset = draw({preset(" Reset")});
    for (int index : {9, 17, 20}) {
        SCOPED_TRACE(index);
        draw({preset(index)});
        EXPECT_EQ(draw({preset(" Reset")}).shape, reset.shape);
        EXPECT_EQ(record().presetIndex, 0);
    }
}

}  // namespace
}  // namespace kelvo::testing
