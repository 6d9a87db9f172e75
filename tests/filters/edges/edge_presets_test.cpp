// First-use values, " Reset" and the presets.
#include <gtest/gtest.h>

#include "edge_params.h"
#include "record_words.h"

namespace {

// The view centre every call below receives; Reset's start and both interpolation centres are
// derived from it, as the Reset test's expected values show.
constexpr KvRealPoint kViewCentre{306.0f, 396.0f};

// The expected untouched fields are exactly finalRun and dialogBounds, so any other field the
// defaults fail to write makes the comparison differ.
TEST(EdgeDefaults, WriteEveryFieldButFinalRunAndDialogBounds) {
    EXPECT_EQ(fieldsLeftAlone<EdgeFrameParams>([](EdgeFrameParams& p) { SetEdgeDefaults(p, kViewCentre); }),
              joinedWords({EDGE_WORDS(finalRun), EDGE_WORDS(dialogBounds)}));
}

TEST(EdgeDefaults, DifferFromResetInSketchShiftAndDialogState) {
    EdgeFrameParams record = recordFilledWith<EdgeFrameParams>(0x11);
    SetEdgeDefaults(record, kViewCentre);
    EXPECT_EQ(record.sketchShift, 5.0f);
    EXPECT_EQ(record.viewZoom, 100.0f);
    EXPECT_EQ(record.page, 1);
    EXPECT_EQ(record.presetIndex, 0);
    EXPECT_EQ(record.dialogBoundsSaved, 0);
    EXPECT_EQ(record.teethBase[3], 0.0f);

    // Reset puts sketchShift back to 0, while first use left it at 5, which is one of the two ways
    // the first-use values and Reset differ.
    ApplyEdgePreset(record, 0, kViewCentre);
    EXPECT_EQ(record.sketchShift, 0.0f);
}

TEST(EdgePresets, ResetKeepsZoomPageFinalRunAndDialogPosition) {
    EXPECT_EQ(fieldsLeftAlone<EdgeFrameParams>([](EdgeFrameParams& p) { ApplyEdgePreset(p, 7, kViewCentre); }),
              joinedWords({EDGE_WORDS(viewZoom), EDGE_WORDS(page), EDGE_WORDS(finalRun), EDGE_WORDS(dialogBounds),
                      EDGE_WORDS(dialogBoundsSaved)}));
}

TEST(EdgePresets, ResetPlacesStartAndCentresAtTheView) {
    EdgeFrameParams record = recordFilledWith<EdgeFrameParams>(0x11);
    record.preview = 0;
    ApplyEdgePreset(record, 0, kViewCentre);
    EXPECT_EQ(record.preview, 1);
    // 106 is the view centre's x less 200 (306 − 200), while y stays at the centre's 396; both
    // interpolation centres get the same point.
    EXPECT_EQ(record.startX, 106.0f);
    EXPECT_EQ(record.startY, 396.0f);
    EXPECT_EQ(record.interp1CentreX, 106.0f);
    EXPECT_EQ(record.interp1CentreY, 396.0f);
    EXPECT_EQ(record.interp2CentreX, 106.0f);
    EXPECT_EQ(record.interp2CentreY, 396.0f);
    EXPECT_EQ(record.linkSides, 1);
    EXPECT_EQ(record.closedPath, 1);
    EXPECT_EQ(record.sketchRandomShift, 1);
    EXPECT_EQ(record.sketchRandomWeight, 1);
    EXPECT_EQ(record.previewDrawn, 0);
}

}  // namespace
