// The host's suites called as a plug-in calls them: handle checks, refusal of non-finite
// numbers, out-parameters on failure, the view's mapping, swatches, matching art and undo.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "suites/host.h"

namespace kelvo::host {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

template <class Suite>
const Suite* acquire(Host& host, const char* name, int32_t version) {
    const void* suite = nullptr;
    EXPECT_EQ(host.acquire(name, version, &suite), kResultOk) << name;
    return static_cast<const Suite*>(suite);
}

class SuitesTest : public ::testing::Test {
protected:
    Host host;
    // Members are initialised in declaration order, so host exists before these acquisitions use
    // it.
    const KvArtSuite* art = acquire<KvArtSuite>(host, kKvArtSuite, kKvArtSuiteVersion);
    const KvPathSuite* path = acquire<KvPathSuite>(host, kKvPathSuite, kKvPathSuiteVersion);
    const KvPathStyleSuite* style = acquire<KvPathStyleSuite>(host, kKvPathStyleSuite, kKvPathStyleSuiteVersion);
    const KvBlendSuite* blend = acquire<KvBlendSuite>(host, kKvBlendSuite, kKvBlendSuiteVersion);
    const KvTransformSuite* transform = acquire<KvTransformSuite>(host, kKvTransformSuite, kKvTransformSuiteVersion);
    const KvShapeSuite* shape = acquire<KvShapeSuite>(host, kKvShapeSuite, kKvShapeSuiteVersion);
    const KvViewSuite* view = acquire<KvViewSuite>(host, kKvViewSuite, kKvViewSuiteVersion);
    const KvSwatchSuite* swatch = acquire<KvSwatchSuite>(host, kKvSwatchSuite, kKvSwatchSuiteVersion);
    const KvUndoSuite* undo = acquire<KvUndoSuite>(host, kKvUndoSuite, kKvUndoSuiteVersion);
    const KvMathSuite* math = acquire<KvMathSuite>(host, kKvMathSuite, kKvMathSuiteVersion);
    const KvUserSuite* user = acquire<KvUserSuite>(host, kKvUserSuite, kKvUserSuiteVersion);
    const KvMatchingSuite* matching = acquire<KvMatchingSuite>(host, kKvMatchingSuite, kKvMatchingSuiteVersion);
    const KvMemorySuite* memory = acquire<KvMemorySuite>(host, kKvMemorySuite, kKvMemorySuiteVersion);

    // Adds a path on top and writes each point as a segment whose anchor, in and out are all that
    // point. Each segment is written at the next index, so the segment count equals the number of
    // points.
    KvArtHandle newPath(std::initializer_list<KvRealPoint> points) {
        KvArtHandle made = nullptr;
        EXPECT_EQ(art->newArt(kArtKindPath, kPlaceAboveAll, nullptr, &made), kResultOk);
        int16_t index = 0;
        for (KvRealPoint point : points) {
            KvPathSegment segment{point, point, point, 0};
            EXPECT_EQ(path->setPathSegments(made, index++, 1, &segment), kResultOk);
        }
        return made;
    }
};

TEST_F(SuitesTest, OnlyPublishedNamesAndVersionsAreAcquired) {
    // The pointer starts non-null so that the later null shows the failed call wrote it.
    const void* suite = reinterpret_cast<const void*>(1);
    // A known name with an unpublished version is refused.
    EXPECT_EQ(host.acquire("AI Art Suite", 8, &suite), kResultSuiteMissing);
    EXPECT_EQ(suite, nullptr) << "a failed acquisition writes null";
    EXPECT_EQ(host.acquire("AI Nothing Suite", 1, &suite), kResultSuiteMissing);
    // Releasing a suite that was never acquired fails with kResultNotAcquired.
    EXPECT_EQ(host.release("AI Path Suite", 3), kResultNotAcquired);
    EXPECT_EQ(host.release("ADM List Suite", 1), kResultNotAcquired);
}

TEST_F(SuitesTest, StaleForeignAndNullHandlesAreRefusedAndOutputsCleared) {
    KvArtHandle disposed = newPath({{0, 0}, {10, 10}});
    ASSERT_EQ(art->disposeArt(disposed), kResultOk);
    // Three kinds of bad handle: a disposed one, an arbitrary address and null. Each call must
    // refuse it and reset its outputs: count goes from 7 to 0, bounds.left from 1 to 0, copy from
    // 5 to null.
    for (KvArtHandle bad : {disposed, reinterpret_cast<KvArtHandle>(uintptr_t{0xdeadbeef}), KvArtHandle{}}) {
        int16_t count = 7;
        EXPECT_EQ(path->getPathSegmentCount(bad, &count), kResultBadHandle);
        EXPECT_EQ(count, 0);
        KvRealRect bounds{1, 1, 1, 1};
        EXPECT_EQ(art->getArtBounds(bad, &bounds), kResultBadHandle);
        EXPECT_EQ(bounds.left, 0);
        KvArtHandle copy = reinterpret_cast<KvArtHandle>(uintptr_t{5});
        EXPECT_EQ(art->duplicateArt(bad, kPlaceAboveAll, nullptr, &copy), kResultBadHandle);
        EXPECT_EQ(copy, nullptr);
        KvPathStyle paint{};
        EXPECT_EQ(style->getPathStyle(bad, &paint), kResultBadHandle);
        EXPECT_EQ(blend->setOpacity(bad, 0.5f), kResultBadHandle);
        EXPECT_EQ(art->disposeArt(bad), kResultBadHandle);
        KvPathSegment segment{};
        EXPECT_EQ(path->setPathSegments(bad, 0, 1, &segment), kResultBadHandle);
    }
}

TEST_F(SuitesTest, AnArtHandleFromAnEarlierDocumentNamesNothing) {
    KvArtHandle kept = newPath({{0, 0}, {10, 10}});
    // Replacing the document leaves handles from the old one refused.
    host.setDocument(std::make_unique<doc::Document>());
    // The new path reuses the old path's id, so the refusal of kept below shows that a handle
    // holds more than the id.
    KvArtHandle fresh = newPath({{0, 0}, {10, 10}});  // the same id in the new document
    ASSERT_NE(fresh, nullptr);
    int16_t count = 7;
    EXPECT_EQ(path->getPathSegmentCount(kept, &count), kResultBadHandle);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(path->getPathSegmentCount(fresh, &count), kResultOk);
    EXPECT_EQ(count, 2);
}

// The document keeps coordinates finer than a float: a segment a plug-in reads and writes back
// keeps the stored values it did not change, and takes the floats it did.
TEST_F(SuitesTest, SegmentsWrittenBackKeepWhatThePlugInDidNotChange) {
    KvArtHandle made = newPath({{0, 0}, {10, 10}});
    doc::ArtId id = Host::artId(made);
    // Neither 87.01 nor 704.99 is exactly representable as a float.
    const doc::Point exact{87.01, 704.99};  // neither is a float
    ASSERT_EQ(host.document().setAllSegments(id, {{exact, exact, exact, true}, {exact, exact, exact, true}}),
              doc::Status::ok);
    KvPathSegment read[2];
    ASSERT_EQ(path->getPathSegments(made, 0, 2, read), kResultOk);
    // The plug-in reads float-rounded values.
    EXPECT_EQ(read[0].anchor.x, 87.01f);
    read[1].out.y += 1;  // the plug-in moves one direction point
    // Unchanged values keep their exact doubles. Only the out point's y, which the plug-in
    // changed, takes the float: (double)(704.99f + 1).
    ASSERT_EQ(path->setPathSegments(made, 0, 2, read), kResultOk);
    const auto& segments = host.document().find(id)->segments;
    EXPECT_EQ(segments[0].anchor, exact);
    EXPECT_EQ(segments[1].in, exact);
    EXPECT_EQ(segments[1].out.x, exact.x);
    EXPECT_EQ(segments[1].out.y, static_cast<double>(704.99f + 1));
}

TEST_F(SuitesTest, NonFiniteNumbersAreRefusedAndChangeNothing) {
    KvArtHandle made = newPath({{0, 0}, {10, 10}});
    KvPathSegment bad{{kNaN, 0}, {0, 0}, {0, 0}, 0};
    // A NaN anchor at index 1 and an infinite direction point at index 2 are both refused, so the
    // count stays at 2.
    EXPECT_EQ(path->setPathSegments(made, 1, 1, &bad), kResultBadParameter);
    bad = KvPathSegment{{0, 0}, {kInf, 0}, {0, 0}, 0};
    EXPECT_EQ(path->setPathSegments(made, 2, 1, &bad), kResultBadParameter);
    int16_t count = 0;
    path->getPathSegmentCount(made, &count);
    EXPECT_EQ(count, 2);

    KvPathStyle paint{};
    ASSERT_EQ(style->getPathStyle(made, &paint), kResultOk);
    KvPathStyle broken = paint;
    broken.strokeWidth = kNaN;
    EXPECT_EQ(style->setPathStyle(made, &broken), kResultBadParameter);
    broken = paint;
    broken.fill.channel[2] = kInf;
    EXPECT_EQ(style->setPathStyle(made, &broken), kResultBadParameter);

    EXPECT_EQ(blend->setOpacity(made, kNaN), kResultBadParameter);
    // Opacity is refused outside its range, as well as when it is non-finite.
    EXPECT_EQ(blend->setOpacity(made, 1.5f), kResultBadParameter);
    KvRealMatrix matrix{1, 0, 0, kInf, 0, 0};
    EXPECT_EQ(transform->transformArt(made, &matrix, 1, kTransformObjects), kResultBadParameter);
    KvArtHandle rect = nullptr;
    EXPECT_EQ(shape->newRect(kNaN, 0, 10, 10, 0, &rect), kResultBadParameter);
    // A refused newRect leaves its output null.
    EXPECT_EQ(rect, nullptr);

    KvRealRect bounds{};
    // After every refusal above, the bounds are still 0 to 10 and the opacity still 1.
    ASSERT_EQ(art->getArtBounds(made, &bounds), kResultOk);
    EXPECT_EQ(bounds.right, 10);
    EXPECT_EQ(bounds.top, 10);
    float opacity = 0;
    blend->getOpacity(made, &opacity);
    EXPECT_EQ(opacity, 1);
}

TEST_F(SuitesTest, ViewMapsPixelsAndArtworkBothWays) {
    KvViewHandle zero = nullptr;
    ASSERT_EQ(view->getNthView(0, &zero), kResultOk);
    KvRealPoint topLeft{};
    KvIntPoint origin{0, 0};
    ASSERT_EQ(view->viewPointToArtworkPoint(zero, &origin, &topLeft), kResultOk);
    // At zoom 1, pixel (0,0) maps to artwork (-194, 796).
    EXPECT_EQ(topLeft.x, -194);
    EXPECT_EQ(topLeft.y, 796);
    for (float zoom : {0.25f, 1.0f, 2.0f, 5.0f}) {
        ASSERT_EQ(view->setViewZoom(zero, zoom), kResultOk);
        // Every pixel, including ones off the view such as (-20, 37), must map to artwork and back
        // to the same pixel at each zoom.
        for (KvIntPoint pixel : {KvIntPoint{0, 0}, KvIntPoint{500, 400}, KvIntPoint{999, 799}, KvIntPoint{-20, 37}}) {
            KvRealPoint point{};
            KvIntPoint back{};
            ASSERT_EQ(view->viewPointToArtworkPoint(zero, &pixel, &point), kResultOk);
            ASSERT_EQ(view->artworkPointToViewPoint(zero, &point, &back), kResultOk);
            EXPECT_EQ(back.x, pixel.x) << zoom;
            EXPECT_EQ(back.y, pixel.y) << zoom;
        }
        KvRealPoint centre{};
        KvIntPoint middle{500, 400};
        view->viewPointToArtworkPoint(zero, &middle, &centre);
        // Pixel (500,400) keeps the same artwork point at every zoom, so zooming happens about it.
        // At zoom 1: x = -194 + 500 = 306 and y = 796 - 400 = 396. Artwork y grows upward while
        // pixel y grows downward.
        EXPECT_FLOAT_EQ(centre.x, 306);
        EXPECT_FLOAT_EQ(centre.y, 396);
    }
    KvViewHandle other = nullptr;
    // Only view 0 exists.
    EXPECT_EQ(view->getNthView(1, &other), kResultBadParameter);

    // Points beyond what a pixel holds end at the edge of its range instead of wrapping round.
    ASSERT_EQ(view->setViewZoom(zero, 1), kResultOk);
    // Out-of-range results clamp to the int32 limits. The y axis is flipped, so a very negative
    // artwork y gives INT32_MAX. The coordinate left at 0 maps as in the origin case: x 0 gives
    // pixel 194 and y 0 gives pixel 796.
    const std::pair<KvRealPoint, KvIntPoint> far[] = {
        {{3e9f, 0}, {INT32_MAX, 796}},
        {{-3e9f, 0}, {INT32_MIN, 796}},
        {{0, -1e30f}, {194, INT32_MAX}},
        {{0, 3e38f}, {194, INT32_MIN}},
    };
    for (auto [point, pixel] : far) {
        KvIntPoint got{};
        ASSERT_EQ(view->artworkPointToViewPoint(zero, &point, &got), kResultOk);
        EXPECT_EQ(got.x, pixel.x) << point.x << ", " << point.y;
        EXPECT_EQ(got.y, pixel.y) << point.x << ", " << point.y;
    }

    // An opened document gets a fresh view on its own page's centre.
    auto opened = std::make_unique<doc::Document>();
    opened->setPage(200, 100);
    // A newly set document resets the view to its page centre, (100, 50) for a 200×100 page, at
    // zoom 1.
    host.setDocument(std::move(opened));
    KvRealPoint centre{};
    float zoom = 0;
    ASSERT_EQ(view->getViewCenter(zero, &centre), kResultOk);
    view->getViewZoom(zero, &zoom);
    EXPECT_EQ(centre.x, 100);
    EXPECT_EQ(centre.y, 50);
    EXPECT_EQ(zoom, 1);
    EXPECT_EQ(view->setViewZoom(zero, kNaN), kResultBadParameter);
}

TEST_F(SuitesTest, SwatchPositionsCountFromZero) {
    ASSERT_EQ(swatch->countSwatches(nullptr), 16);
    struct Case {
        int32_t position;
        KvResult result;
        KvColour colour;
    };
    // Positions count from 0, so 15 is the last of 16 swatches. Both 16 and -1 are refused and
    // leave the output null.
    const Case cases[] = {
        {1, kResultOk, {kColourFour, {1, 1, 1, 1}, 0}},
        {3, kResultOk, {kColourFour, {0, 0, 0, 1}, 0}},
        {15, kResultOk, {kColourFour, {0, 0, 0, 0.25f}, 0}},
        {16, kResultBadParameter, {}},
        {-1, kResultBadParameter, {}},
    };
    for (const Case& row : cases) {
        KvSwatchHandle found = nullptr;
        EXPECT_EQ(swatch->getSwatchAt(nullptr, row.position, &found), row.result) << row.position;
        if (row.result != kResultOk) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        KvColour colour{};
        ASSERT_EQ(swatch->getSwatchColour(found, &colour), kResultOk);
        EXPECT_EQ(colour.kind, row.colour.kind);
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(colour.channel[i], row.colour.channel[i]) << row.position;
    }
}

TEST_F(SuitesTest, NumberTextConversions) {
    struct Case {
        float value;
        const char* text;
    };
    for (Case row : {Case{-108, "-108"}, Case{271, "271"}, Case{5000, "5000"}, Case{70000, "70000"}}) {
        unsigned char counted[256] = {};
        ASSERT_EQ(user->realToText(row.value, 0, counted), kResultOk);
        // The text is length-prefixed: counted[0] holds the length and the characters follow it.
        // Each value must survive the round trip back through textToReal exactly.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(counted + 1), counted[0]), row.text);
        float back = 0;
        ASSERT_EQ(user->textToReal(counted, &back), kResultOk);
        EXPECT_EQ(back, row.value);
    }
    const unsigned char notNumber[] = {3, 'a', 'b', 'c'};
    float value = 1;
    EXPECT_EQ(user->textToReal(notNumber, &value), kResultBadParameter);
    // Dividing by zero returns 0.
    EXPECT_EQ(math->divide(3, 0), 0);
}

TEST_F(SuitesTest, MatchingArtListsSelectedArtInStackingOrder) {
    KvArtHandle lower = newPath({{0, 0}, {1, 1}});
    // The second path stays unselected. Inner is never selected itself; it matches only because of
    // its compound parent.
    newPath({{0, 0}, {2, 2}});
    KvArtHandle compound = nullptr;
    ASSERT_EQ(art->newArt(kArtKindCompoundPath, kPlaceAboveAll, nullptr, &compound), kResultOk);
    KvArtHandle inner = nullptr;
    ASSERT_EQ(art->newArt(kArtKindPath, kPlaceInsideOnTop, compound, &inner), kResultOk);
    art->setArtAttributes(compound, kArtAttrSelected, kArtAttrSelected);
    art->setArtAttributes(lower, kArtAttrSelected, kArtAttrSelected);

    const KvMatchingSpec specs[] = {{kArtKindPath, 0, kArtAttrSelected, kArtAttrSelected},
                                    {kArtKindCompoundPath, 0, kArtAttrSelected, kArtAttrSelected}};
    KvArtHandle** matches = nullptr;
    int32_t count = 0;
    // Two specs, one for paths and one for compound paths, both requiring the selected attribute.
    // The second path is left out, and the three matches come back in stacking order.
    ASSERT_EQ(matching->getMatchingArt(specs, 2, &matches, &count), kResultOk);
    ASSERT_EQ(count, 3);
    EXPECT_EQ((*matches)[0], lower);
    EXPECT_EQ((*matches)[1], compound) << "a container before its children";
    EXPECT_EQ((*matches)[2], inner) << "children of a selected compound path count as selected";
    // The match list is a memory handle that must be freed through the memory suite.
    EXPECT_EQ(memory->disposeHandle(reinterpret_cast<KvMemHandle>(matches)), kResultOk);
}

TEST_F(SuitesTest, MemoryHandlesAreZeroFilledAndChecked) {
    KvMemHandle handle = nullptr;
    ASSERT_EQ(memory->newHandle(64, &handle), kResultOk);
    auto* bytes = static_cast<unsigned char*>(*handle);
    EXPECT_TRUE(std::all_of(bytes, bytes + 64, [](unsigned char b) { return b == 0; }));
    // A negative size is refused and the output is set to null.
    EXPECT_EQ(memory->newHandle(-1, &handle), kResultBadParameter);
    EXPECT_EQ(handle, nullptr);
    void* local = nullptr;
    // A pointer that newHandle never made is refused as a bad handle.
    EXPECT_EQ(memory->disposeHandle(&local), kResultBadHandle);
}

TEST_F(SuitesTest, UndoRevertsTheCommandButKeepsTheView) {
    KvArtHandle before = newPath({{0, 0}, {5, 5}});
    // Everything below, up to undoChanges, falls within one open command.
    host.document().beginCommand();
    KvViewHandle zero = nullptr;
    view->getNthView(0, &zero);
    view->setViewZoom(zero, 2);
    newPath({{1, 1}});
    blend->setOpacity(before, 0.25f);
    // Undo reverts the new path and the opacity change. The zoom of 2 stays, because the view is
    // not part of the document.
    ASSERT_EQ(undo->undoChanges(), kResultOk);
    float opacity = 0, zoom = 0;
    EXPECT_EQ(blend->getOpacity(before, &opacity), kResultOk) << "handles of older art stay valid";
    EXPECT_EQ(opacity, 1);
    view->getViewZoom(zero, &zoom);
    EXPECT_EQ(zoom, 2);
    std::size_t paths = 0;
    host.document().forEach([&](const doc::Art& item) { paths += item.kind == doc::ArtKind::path; });
    // Only the path made before the command remains.
    EXPECT_EQ(paths, 1u);
    // Undoing with nothing left to undo still returns kResultOk.
    EXPECT_EQ(undo->undoChanges(), kResultOk) << "nothing left to undo is no failure";
}

}  // namespace
}  // namespace kelvo::host
