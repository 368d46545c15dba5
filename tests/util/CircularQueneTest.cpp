/*
 * Checks a bounded queue that drops from its oldest end when full, while Pop takes from the newest
 * end. Each test builds its own queue and reads it oldest first.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "util/CircularQuene.h"

namespace {
std::vector<int> Items(const CircularQuene<int>& q) { return {q.begin(), q.end()}; }
}  // namespace

TEST(CircularQueneTest, KeepsTheNewestEntriesOldestFirst) {
    CircularQuene<int> q(10);
    // Eleven additions to a bound of ten push out the 1; Pop then returns 11, leaving 2 at index
    // 0.
    for (int i = 1; i <= 11; ++i) q.Add(i);
    EXPECT_EQ(Items(q), (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(q.Pop(), 11);
    EXPECT_EQ(q.Count(), 9);
    EXPECT_EQ(q[0], 2);
}

TEST(CircularQueneTest, LoweringTheBoundDropsOneEntryPerAddition) {
    CircularQuene<int> q(10);
    for (int i = 1; i <= 5; ++i) q.Add(i);
    // Lowering the bound removes nothing by itself: Add(6) drops 1 and Add(7) drops 2, so the
    // count stays at five.
    q.SetMaxCount(2);
    EXPECT_EQ(q.Count(), 5);
    q.Add(6);
    EXPECT_EQ(Items(q), (std::vector<int>{2, 3, 4, 5, 6}));
    q.Add(7);
    EXPECT_EQ(Items(q), (std::vector<int>{3, 4, 5, 6, 7}));
}

TEST(CircularQueneTest, PopOnEmptyThrowsAndChangesNothing) {
    CircularQuene<std::string> q(3);
    EXPECT_THROW(q.Pop(), std::out_of_range);
    EXPECT_EQ(q.Count(), 0);
    q.Add("a");
    EXPECT_EQ(q.Pop(), "a");
    EXPECT_THROW(q.Pop(), std::out_of_range);
    EXPECT_THROW(q[0], std::out_of_range);
}

TEST(CircularQueneTest, ZeroBoundKeepsNothing) {
    CircularQuene<int> q(0);
    q.Add(1);
    EXPECT_EQ(q.Count(), 0);
}
