// The one-pointer list of ids that children and layers are kept in.
#include "document/document.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvo::doc {
namespace {

// Every change checked against a vector doing the same.
TEST(IdList, ChangesAsAVectorDoes) {
    IdList list;
    std::vector<ArtId> want;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.capacity(), 0u);
    for (ArtId id = 1; id <= 40; ++id) {  // at the end, the front and the middle, growing past its room
        const std::size_t at = id % 3 == 0 ? 0 : id % 3 == 1 ? list.size() : list.size() / 2;
        EXPECT_EQ(*list.insert(list.begin() + at, id), id);
        want.insert(want.begin() + static_cast<std::ptrdiff_t>(at), id);
        ASSERT_EQ(list, want);
    }
    IdList copy = list;
    EXPECT_TRUE(copy == list);
    EXPECT_EQ(copy.capacity(), copy.size());  // a copy takes only the room it needs
    while (!want.empty()) {
        const std::size_t at = want.size() / 3;
        list.erase(list.begin() + at);
        want.erase(want.begin() + static_cast<std::ptrdiff_t>(at));
        ASSERT_EQ(list, want);
    }
    EXPECT_EQ(list.capacity(), 0u);  // the last erase gives the memory back
    EXPECT_EQ(copy.size(), 40u);
    EXPECT_EQ(std::vector<ArtId>(copy.rbegin(), copy.rend()).front(), copy.back());
}

}  // namespace
}  // namespace kelvo::doc
