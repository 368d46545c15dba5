/*
 * Checks integer points mainly at the edges of the int range, where plain 32-bit differences and
 * squares would overflow. The other cases fix conventions that callers can easily get backwards,
 * such as the order of clamping and the point from which a direction is seen.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <unordered_set>

#include "util/Point.h"

using Dir = Point::CardinalDirection;

TEST(PointTest, ClampingConstructorTestsMaxFirst) {
    struct Case { int x, y, lo, hi; Point want; };
    const Case cases[] = {
        {12, -3, 0, 10, {10, 0}},
        {5, 5, 0, 10, {5, 5}},
        {5, 1, 8, 3, {3, 8}},  // Min above Max: above Max gives Max, else below Min gives Min
        {INT_MAX, INT_MIN, -1, 1, {1, -1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Point(c.x, c.y, c.lo, c.hi), c.want) << c.x << "," << c.y;
    }
    Point p;
    // The second point is subtracted from the first, then clamped: (20 - 4, 3 - 9) is (16, -6),
    // which the range 0 to 10 turns into (10, 0).
    p.SetFromOffset({20, 3}, {4, 9}, 0, 10);
    EXPECT_EQ(p, Point(10, 0));
    p.SetFromOffset({20, 3}, {4, 9});
    EXPECT_EQ(p, Point(16, -6));
}

TEST(PointTest, DirectionToIsTheSideThisPointLiesOn) {
    struct Case { Point self, other; Dir want; };
    // y grows downwards, so (0, 0) lies north of (0, 1). Just the signs of the differences count:
    // (7, 9) against (2, 3) is plain SE although the steps are unequal.
    const Case cases[] = {
        {{3, 3}, {3, 3}, Dir::None},
        {{0, 0}, {0, 1}, Dir::N},
        {{1, 1}, {0, 0}, Dir::SE},
        {{5, 4}, {5, 5}, Dir::N},
        {{7, 9}, {2, 3}, Dir::SE},
        {{-4, 0}, {0, 7}, Dir::NW},
        {{INT_MAX, 0}, {INT_MIN, 0}, Dir::E},  // the difference would overflow
        {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, Dir::NW},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.self.DirectionTo(c.other), c.want) << c.self.ToString() << " from " << c.other.ToString();
    }
    // Every direction's offset, seen from the origin, is that direction.
    for (int d = 0; d < 8; ++d) {
        const auto dir = static_cast<Dir>(d);
        EXPECT_EQ(Point::Offset(dir).DirectionTo(Point::Empty), dir);
    }
}

TEST(PointTest, DistanceAndAdjacency) {
    EXPECT_EQ(Point(0, 0).DistanceTo({3, 4}), 5.0f);
    // 46341^2 no longer fits in 32 bits; the 64-bit sum keeps the exact result.
    EXPECT_EQ(Point(0, 0).DistanceTo({46341, 0}), 46341.0f);
    // Each axis differs by 4294967295, which fits in neither an int nor, once squared and summed,
    // a signed 64-bit integer.
    EXPECT_FLOAT_EQ(Point(INT_MIN, INT_MIN).DistanceTo({INT_MAX, INT_MAX}),
                    static_cast<float>(4294967295.0 * std::sqrt(2.0)));

    struct Case { Point a, b; bool adjacent; };
    const Case cases[] = {
        {{2, 2}, {2, 3}, true}, {{2, 2}, {1, 2}, true}, {{2, 2}, {3, 3}, false},
        {{2, 2}, {2, 2}, false}, {{2, 2}, {2, 4}, false},
    };
    // Adjacent means one step along one axis; a diagonal neighbour and the point itself do not
    // count.
    for (const auto& c : cases) EXPECT_EQ(c.a.Adjacent(c.b), c.adjacent) << c.a.ToString() << c.b.ToString();
}

TEST(PointTest, TextHashAndEquality) {
    EXPECT_EQ(Point(-1, 12).ToString(), "[-1,12]");
    const Point a(1, 2), b(2, 1);
    // Swapped coordinates share a hash, so equality has to tell them apart; the set below keeps a
    // and b but merges c into a.
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.Equals(b));
    EXPECT_FALSE(a.Equals(nullptr));
    const Point c(1, 2);
    EXPECT_TRUE(a.Equals(&c));
    std::unordered_set<Point> set{a, b, c};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(Point(5, 1) - Point(2, 7), Point(3, -6));
}
