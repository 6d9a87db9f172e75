// A plain click on a pick button (no pick bit) reaches the button's tracker: every value stays as
// it was and the preview is drawn again.
#include <map>

#include "filter_host_fixture.h"

namespace kelvo::testing {
namespace {

struct PickCase {
    const char* plugin;
    const char* button;
    std::vector<Action> before;  // what makes the button usable
};

struct AnyRecord {};

class PickClickTest : public FilterHostTest<AnyRecord>, public ::testing::WithParamInterface<PickCase> {
public:
    PickClickTest() : FilterHostTest<AnyRecord>(GetParam().plugin, 1) {}

    // Works the dialog with `script`, then cancels; the item values as the user saw them last,
    // and how many redraws the dialog asked for.
    std::pair<std::map<int32_t, std::string>, int> work(std::vector<Action> script) {
        std::map<int32_t, std::string> values;
        driver.inspect = [&](toolkit::Dialog& dialog) {
            for (const auto& item : dialog.items) values[item->id] = item->valueText() + (item->enabled ? "" : " off");
        };
        script.push_back(cancel());
        const int before = host.redrawCount();
        EXPECT_EQ(dialog(std::move(script)), kResultCancelled);
        return {values, host.redrawCount() - before};
    }
};

TEST_P(PickClickTest, RedrawsWithoutChangingAValue) {
    std::vector<Action> clicked = GetParam().before;
    clicked.push_back(click(GetParam().button));
    auto [valuesBefore, redrawsBefore] = work(GetParam().before);
    auto [valuesAfter, redrawsAfter] = work(clicked);
    EXPECT_EQ(valuesAfter, valuesBefore);
    EXPECT_GT(redrawsAfter, redrawsBefore) << "the click redraws the preview";
}

INSTANTIATE_TEST_SUITE_P(EveryFilter, PickClickTest,
                         ::testing::Values(PickCase{"KV07_Tessivo", "150", {}}, PickCase{"KV07_Ravelo", "140", {}},
                                           PickCase{"KV07_Quadrel", "100", {}},
                                           PickCase{"KV07_Volutia", "150", {choose("76", "1")}},
                                           PickCase{"KV07_Chromble", "90", {}}),
                         [](const auto& info) { return std::string(info.param.plugin).substr(5); });

}  // namespace
}  // namespace kelvo::testing
