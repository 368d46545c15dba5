// The board geometry: positions, rounding, neighbour order, rings and the segment tests.
#include "util/Coordinate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TEST(CoordinateTest, CellCentresOfBothRowKinds) {
    struct Case {
        int x, y;
        float wx, wy;
    } cases[] = {
        {0, 0, -5.0f, 0.0f}, {10, 0, 5.0f, 0.0f}, {5, 0, 0.0f, 0.0f},
        {0, 1, -4.5f, -0.866f}, {9, 1, 4.5f, -0.866f},
        {3, 2, -2.0f, -0.866f * 2}, {0, 7, -4.5f, -0.866f * 7},
    };
    for (const Case& c : cases) {
        const rt::Vec3 w = Coordinate::PuzzleToWorld(c.x, c.y);
        EXPECT_EQ(w.x, c.wx) << c.x << "," << c.y;
        EXPECT_EQ(w.y, c.wy) << c.x << "," << c.y;
        EXPECT_EQ(w.z, 0.0f);
    }
    // The row height is the plain 0.866, not the square root of three halves.
    EXPECT_EQ(Coordinate::PuzzleToWorld(0, 1000).y, -0.866f * 1000.0f);
    EXPECT_NE(Coordinate::sizeY, std::sqrt(3.0f) / 2.0f);
}

TEST(CoordinateTest, RoundTripsEveryCellOfBothRowKinds) {
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < Coordinate::RowWidth(y); ++x)
            EXPECT_EQ(Coordinate::WorldToPuzzle(Coordinate::PuzzleToWorld(x, y)), Point(x, y)) << x << "," << y;
}

TEST(CoordinateTest, HalvesRoundToEven) {
    struct Case {
        float x, y;
        Point cell;
    } cases[] = {
        {0.0f, -0.866f * 0.5f, {5, 0}},    // between rows 0 and 1: even row 0
        {0.0f, -0.866f * 1.5f, {5, 2}},    // between rows 1 and 2: even row 2
        {-4.5f, 0.0f, {0, 0}},             // between columns 0 and 1 of an even row: 0
        {-3.5f, 0.0f, {2, 0}},             // between columns 1 and 2: 2
        {-5.0f, -0.866f, {0, 1}},          // between columns -1 and 0 of an odd row: 0
        {-7.0f, 0.0f, {-2, 0}},            // beside the board: not clamped
        {0.0f, 0.866f * 2, {5, -2}},       // above the top: a negative row
    };
    for (const Case& c : cases) EXPECT_EQ(Coordinate::WorldToPuzzle({c.x, c.y, 0}), c.cell) << c.x << "," << c.y;
}

TEST(CoordinateTest, NeighbourOrderAndBounds) {
    struct Case {
        Point at;
        std::vector<Point> want;
    } cases[] = {
        {{0, 0}, {{1, 0}, {0, 1}}},
        {{10, 0}, {{9, 0}, {9, 1}}},
        {{9, 1}, {{8, 1}, {10, 1}, {9, 2}, {10, 2}, {9, 0}, {10, 0}}},
        {{4, 2}, {{3, 2}, {5, 2}, {3, 3}, {4, 3}, {3, 1}, {4, 1}}},
        {{0, 3}, {{1, 3}, {0, 4}, {1, 4}, {0, 2}, {1, 2}}},
        {{0, 2}, {{1, 2}, {0, 3}, {0, 1}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Coordinate::GetNeighborPoints(c.at), c.want) << c.at.ToString();
}

TEST(CoordinateTest, RingsHoldNoRepeatsAndTheCentreFromTwoOn) {
    const Point p(4, 4);
    EXPECT_EQ(Coordinate::GetNeighbor2Points(p, 1), Coordinate::GetNeighborPoints(p));
    EXPECT_EQ(Coordinate::GetNeighbor2Points(p, 0), Coordinate::GetNeighborPoints(p));
    const auto two = Coordinate::GetNeighbor2Points(p, 2);
    EXPECT_NE(std::find(two.begin(), two.end(), p), two.end());
    for (size_t i = 0; i < two.size(); ++i)
        for (size_t j = i + 1; j < two.size(); ++j) EXPECT_NE(two[i], two[j]);
    EXPECT_EQ(two.size(), 19u);  // the centre, six, and the twelve of the second ring
    // The first six keep the neighbour order; later cells follow in expansion order.
    EXPECT_TRUE(std::equal(two.begin(), two.begin() + 6, Coordinate::GetNeighborPoints(p).begin()));
    EXPECT_EQ(two[6], Point(2, 4));  // first new neighbour of (3, 4)
}

TEST(CoordinateTest, DistanceToSegment) {
    EXPECT_FLOAT_EQ(Coordinate::GetDistancePointToLine({1, 1}, {0, 0}, {2, 0}), 1.0f);
    EXPECT_FLOAT_EQ(Coordinate::GetDistancePointToLine({2, 3}, {0, 0}, {2, 0}), 3.0f);  // at the end
    // Level with the end but beyond it: beside the segment, not the distance to the end.
    EXPECT_EQ(Coordinate::GetDistancePointToLine({2.5f, 0}, {0, 0}, {2, 0}), 999.0f);
    EXPECT_EQ(Coordinate::GetDistancePointToLine({-0.1f, 1}, {0, 0}, {2, 0}), 999.0f);
}

TEST(CoordinateTest, SegmentCrossing) {
    EXPECT_EQ(Coordinate::GetIntersectPoint({0, 0}, {2, 2}, {0, 2}, {2, 0}), (rt::Vec3{1, 1, 0}));
    EXPECT_EQ(Coordinate::GetIntersectPoint({0, 0}, {2, 0}, {0, 1}, {2, 1}), rt::Vec3{});  // parallel
    EXPECT_EQ(Coordinate::GetIntersectPoint({0, 0}, {1, 1}, {3, 0}, {2, 1}), rt::Vec3{});  // lines cross beyond
    EXPECT_EQ(Coordinate::GetIntersectPoint({0, 0}, {1, 0}, {2, -1}, {2, 1}), rt::Vec3{});  // past a's end
}

TEST(CoordinateTest, IndexConversions) {
    EXPECT_EQ(Coordinate::PuzzleToIndex(3, 2), 25);
    EXPECT_EQ(Coordinate::IndexToPuzzle(25), Point(3, 2));
}

TEST(CoordinateTest, ControllerFollowsTheShowingScene) {
    std::string showing = "PlayScene";
    Coordinate::SetSceneNameSource([&] { return showing; });
    // The controller type lives above this area; only which handle is answered matters here.
    EXPECT_EQ(Coordinate::CurrentSceneName(), "PlayScene");
    showing = "ChallengePlayScene";
    EXPECT_EQ(Coordinate::CurrentSceneName(), "ChallengePlayScene");
    Coordinate::SetSceneNameSource(nullptr);
    EXPECT_EQ(Coordinate::CurrentSceneName(), "");
}

}  // namespace
