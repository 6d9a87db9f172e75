// The compact segment list: what goes in comes out, bit for bit, however it is read.
#include "document/document.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvo::doc {
namespace {

// Bitwise, so that -0 and 0 differ.
std::vector<std::uint64_t> bits(const Segment& s) {
    std::vector<std::uint64_t> out;
    for (const Point& p : {s.anchor, s.in, s.out}) {
        out.push_back(std::bit_cast<std::uint64_t>(p.x));
        out.push_back(std::bit_cast<std::uint64_t>(p.y));
    }
    out.push_back(s.corner);
    return out;
}

void expectSame(const SegmentList& list, const std::vector<Segment>& want) {
    ASSERT_EQ(list.size(), want.size());
    EXPECT_EQ(list.empty(), want.empty());
    std::size_t i = 0;
    for (const Segment& s : list) EXPECT_EQ(bits(s), bits(want[i++])) << "iterating, segment " << i - 1;
    for (i = 0; i < want.size(); ++i) EXPECT_EQ(bits(list[i]), bits(want[i])) << "indexing, segment " << i;
    const std::vector<Segment> back = list.toVector();
    for (i = 0; i < want.size(); ++i) EXPECT_EQ(bits(back[i]), bits(want[i])) << "as a vector, segment " << i;
    if (!want.empty()) {
        EXPECT_EQ(bits(list.front()), bits(want.front()));
        EXPECT_EQ(bits(list.back()), bits(want.back()));
    }
}

Segment line(double x, double y) { return {{x, y}, {x, y}, {x, y}, true}; }

// Forty segments with every combination of stored direction points, across several groups.
std::vector<Segment> mixed() {
    std::vector<Segment> out;
    for (int i = 0; i < 40; ++i) {
        const double x = i * 1.25, y = 87.01 - i;
        Segment s = line(x, y);
        if (i % 4 == 1 || i % 4 == 3) s.in = {x - 0.5, y + 0.1};
        if (i % 4 == 2 || i % 4 == 3) s.out = {x + 0.5, y - 0.1};
        s.corner = i % 3 == 0;
        out.push_back(s);
    }
    return out;
}

TEST(SegmentList, GivesBackWhatItWasGivenBitForBit) {
    const struct {
        const char* what;
        std::vector<Segment> segments;
    } cases[] = {
        {"empty", {}},
        {"one point", {line(1, 2)}},
        {"straight edges", {line(0, 0), line(612, 0), line(612, 792), line(1e-300, -1e300)}},
        {"a curve", {{{0, 0}, {0, 0}, {1, 2}, false}, {{3, 3}, {2, 3}, {3, 3}, false}}},
        // A direction point equal to its anchor but for the sign of zero is a point of its own.
        {"signed zeros", {{{0.0, 1}, {-0.0, 1}, {0.0, 1}, true}, {{-0.0, -0.0}, {-0.0, -0.0}, {0.0, -0.0}, false}}},
        {"all kinds, many groups", mixed()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SegmentList list(c.segments);
        expectSame(list, c.segments);
        EXPECT_TRUE(list == c.segments);
        SegmentList copy = list;  // copied block
        expectSame(copy, c.segments);
        SegmentList opened = list;  // opened, changed back, closed again
        opened.edit();
        EXPECT_TRUE(opened.editing());
        expectSame(opened, c.segments);
        opened.compact();
        EXPECT_FALSE(opened.editing());
        expectSame(opened, c.segments);
        EXPECT_TRUE(opened == list);
    }
}

TEST(SegmentList, EditingChangesInPlaceAndCompactKeepsTheChange) {
    SegmentList list(mixed());
    std::vector<Segment> want = mixed();
    std::vector<Segment>& open = list.edit();
    open[17].out = {-3, 4};
    open.push_back(line(9, 9));
    want[17].out = {-3, 4};
    want.push_back(line(9, 9));
    SegmentList copied = list;  // a copy of an open list is compact
    EXPECT_FALSE(copied.editing());
    expectSame(copied, want);
    list.compact();
    expectSame(list, want);
    EXPECT_FALSE(list == SegmentList(mixed()));
    EXPECT_THROW(list.at(want.size()), std::out_of_range);
}

TEST(SegmentList, StraightEdgesKeepTwoNumbersAPoint) {
    std::vector<Segment> square = {line(0, 0), line(1, 0), line(1, 1), line(0, 1)};
    SegmentList list(square);
    EXPECT_EQ(list.heapBytes(), 8 + 4 * 2 * sizeof(double));  // the count and flags, then two numbers a point
}

// Paths written point by point are open while the command runs and compact once it ends, and
// undo and redo leave them compact with the right points.
TEST(SegmentList, DocumentCompactsWhatACommandWrotePointByPoint) {
    Document doc;
    ArtId id = 0;
    ASSERT_EQ(doc.newArt(ArtKind::path, Placement::aboveAll, 0, &id), Status::ok);
    const std::vector<Segment> want = mixed();
    doc.beginCommand();
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(doc.setSegments(id, i, {want[i]}), Status::ok);
    EXPECT_TRUE(doc.find(id)->segments.editing());
    doc.commitCommand("points");
    EXPECT_FALSE(doc.find(id)->segments.editing());
    expectSame(doc.find(id)->segments, want);
    ASSERT_TRUE(doc.undoCommand());
    EXPECT_TRUE(doc.find(id)->segments.empty());
    ASSERT_TRUE(doc.redoCommand());
    EXPECT_FALSE(doc.find(id)->segments.editing());
    expectSame(doc.find(id)->segments, want);

    // A path replaced whole goes back and forth whole, never opened.
    const std::vector<Segment> square = {line(0, 0), line(1, 0), line(1, 1), line(0, 1)};
    doc.beginCommand();
    ASSERT_EQ(doc.setAllSegments(id, square), Status::ok);
    doc.undo();
    EXPECT_FALSE(doc.find(id)->segments.editing());
    expectSame(doc.find(id)->segments, want);
    ASSERT_EQ(doc.setAllSegments(id, square), Status::ok);
    doc.commitCommand("square");
    ASSERT_TRUE(doc.undoCommand());
    EXPECT_FALSE(doc.find(id)->segments.editing());
    expectSame(doc.find(id)->segments, want);
    ASSERT_TRUE(doc.redoCommand());
    expectSame(doc.find(id)->segments, square);
}

}  // namespace
}  // namespace kelvo::doc
