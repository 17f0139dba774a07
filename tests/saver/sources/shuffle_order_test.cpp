// The shuffle's order: a true permutation at every size, a kept place that reads back to the
// same order, new pictures mixed into the unseen part, and gone ones passed over.
#include "sources/shuffle_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<int32_t> Draw(ShuffleOrder& order, int32_t total, int count, uint32_t key = 7) {
    std::vector<int32_t> drawn;
    for (int i = 0; i < count; ++i) drawn.push_back(order.Next(total, key));
    return drawn;
}

std::string Place(const ShuffleOrder& order) {
    char text[kShuffleTextSize];
    order.Describe(text, sizeof text);
    return text;
}

TEST(ShuffleOrderTest, EveryNumberOnceAtSizesAroundThePowersOfFour) {
    for (int32_t size : {1, 2, 3, 4, 5, 15, 16, 17, 63, 64, 65, 500, 1023, 4097}) {
        SCOPED_TRACE(size);
        std::vector<int32_t> seen;
        for (int32_t i = 0; i < size; ++i) seen.push_back(PermutedIndex(i, size, 12345));
        std::sort(seen.begin(), seen.end());
        for (int32_t i = 0; i < size; ++i) ASSERT_EQ(seen[i], i);
    }
    // Different keys give different orders, and neither is the identity.
    std::vector<int32_t> a, b;
    for (int32_t i = 0; i < 100; ++i) {
        a.push_back(PermutedIndex(i, 100, 1));
        b.push_back(PermutedIndex(i, 100, 2));
    }
    EXPECT_NE(a, b);
    int fixed = 0;
    for (int32_t i = 0; i < 100; ++i) fixed += a[i] == i;
    EXPECT_LT(fixed, 10);
}

TEST(ShuffleOrderTest, ACycleGivesEveryPictureOnceAndTheNextCycleAgain) {
    ShuffleOrder order;
    for (int cycle = 0; cycle < 2; ++cycle) {
        std::vector<int32_t> drawn = Draw(order, 300, 300, 100 + cycle);
        EXPECT_EQ(std::set<int32_t>(drawn.begin(), drawn.end()).size(), 300u);
        EXPECT_EQ(*std::max_element(drawn.begin(), drawn.end()), 299);
    }
}

TEST(ShuffleOrderTest, AKeptPlaceGoesOnWithTheSameOrder) {
    ShuffleOrder whole;
    std::vector<int32_t> expected = Draw(whole, 200, 200);

    ShuffleOrder first;
    std::vector<int32_t> drawn = Draw(first, 200, 70);
    ShuffleOrder second;
    second.Restore(Place(first).c_str());
    EXPECT_EQ(Place(second), Place(first));
    for (int32_t n : Draw(second, 200, 130)) drawn.push_back(n);
    EXPECT_EQ(drawn, expected);
}

TEST(ShuffleOrderTest, PicturesAddedMidCycleJoinTheUnseenPart) {
    ShuffleOrder order;
    std::vector<int32_t> drawn = Draw(order, 100, 50);
    // 100 more catalogued: the 150 left come in the next 150, new ones among the old.
    std::vector<int32_t> rest = Draw(order, 200, 150);
    std::set<int32_t> all(drawn.begin(), drawn.end());
    all.insert(rest.begin(), rest.end());
    EXPECT_EQ(all.size(), 200u);
    int newInFirstHalf = 0;
    for (int i = 0; i < 75; ++i) newInFirstHalf += rest[i] >= 100;
    EXPECT_GT(newInFirstHalf, 25) << "the new pictures wait until the old are all shown";
    EXPECT_LT(newInFirstHalf, 75);
    EXPECT_EQ(order.Given(), order.CycleSize());
}

TEST(ShuffleOrderTest, PicturesGoneSinceArePassedOverAndAnEmptyCatalogGivesNone) {
    ShuffleOrder order;
    Draw(order, 100, 10);
    std::vector<int32_t> rest = Draw(order, 40, 30);
    for (int32_t n : rest) EXPECT_LT(n, 40);
    EXPECT_EQ(order.Next(0, 1), -1);
    // A catalog shrunk from 1,000 to 3: the rest of the cycle is walked past, a new one of
    // the 3 starts, and every draw is one of them, each within two cycles.
    ShuffleOrder shrunk;
    shrunk.Restore("5;1000:10");
    std::vector<int32_t> few = Draw(shrunk, 3, 6);
    for (int32_t n : few) EXPECT_TRUE(n >= 0 && n < 3) << n;
    EXPECT_EQ(std::set<int32_t>(few.begin(), few.end()).size(), 3u);
    EXPECT_EQ(shrunk.CycleSize(), 3);
}

TEST(ShuffleOrderTest, APlaceThatDoesNotReadStartsANewCycle) {
    for (const char* text : {"", "x", "5", "5;", "5;10", "5;10:11", "5;0:0", "5;10:2;x",
                             "99999999999;10:2", "5;2147483647:0;2147483647:0", "5;-3:1"}) {
        SCOPED_TRACE(text);
        ShuffleOrder order;
        order.Restore(text);
        EXPECT_EQ(order.CycleSize(), 0);
        int32_t n = order.Next(10, 3);
        EXPECT_TRUE(n >= 0 && n < 10);
        EXPECT_EQ(order.CycleSize(), 10);
    }
    ShuffleOrder two;
    two.Restore("5;10:2;4:0");
    EXPECT_EQ(two.CycleSize(), 14);
    EXPECT_EQ(two.Given(), 2);
}

}  // namespace
