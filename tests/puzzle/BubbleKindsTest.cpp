// Kind sets, two-coloured matching, the score tables and the controller's small helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "puzzle/BubbleKinds.h"
#include "puzzle/PuzzleCtrl.h"

namespace {

using BT = BubbleType;

// Pins down the lookup rules for bubble kinds, colours and scores, and a few helpers of
// PuzzleCtrl, without a board or a fixture. Kinds go in as plain integers, so the tables mix real
// kinds with gaps and negatives, which must answer false, zero or an empty name. Table rows stream
// their kind into the message, so a failing row can be told from the others. Only the last test
// makes a controller, to check that one call clears the combo scores and positions.
TEST(BubbleKindsTest, SetMembershipByKind) {
    struct Row {
        int type;
        bool color, destroy, noGroup, special;
    } rows[] = {
        {0, true, true, false, false},     {1, false, false, false, false},  {2, false, true, false, false},
        {3, false, false, false, false},   {4, true, true, false, false},    {5, false, true, true, true},
        {7, false, true, true, true},      {8, false, true, true, false},    {9, false, true, true, false},
        {10, false, true, true, false},    {11, true, true, false, false},   {12, false, true, true, true},
        {13, true, true, false, false},    {20, true, true, false, false},   {21, true, false, false, false},
        {22, false, true, true, true},     {30, false, false, false, false}, {31, false, false, false, false},
        {32, false, true, true, false},    {50, true, true, false, false},   {60, true, true, false, false},
        {61, true, true, false, false},    {62, true, true, false, false},   {1000, true, true, false, false},
        {1100, false, false, false, false}, {1101, false, false, false, false}, {1200, false, true, false, false},
        // No kinds: gaps and negatives are outside every set.
        {6, false, false, false, false},   {-1, false, false, false, false}, {99, false, false, false, false},
    };
    // The rows also show how the sets nest: a special kind is matchable without colour, and a kind
    // matchable without colour is destroyable but has no colour. Colour and destroy merely
    // overlap: 21 is only in the first, 2 only in the second.
    for (const Row& r : rows) {
        EXPECT_EQ(PuzzleCtrl::IsColorType(r.type), r.color) << r.type;
        EXPECT_EQ(PuzzleCtrl::IsDestroyType(r.type), r.destroy) << r.type;
        EXPECT_EQ(PuzzleCtrl::IsMatchableWithoutColor(r.type), r.noGroup) << r.type;
        EXPECT_EQ(PuzzleCtrl::IsSpecialBubble(r.type), r.special) << r.type;
    }
    EXPECT_TRUE(PuzzleCtrl::IsSpikeBubble(3));
    EXPECT_TRUE(PuzzleCtrl::IsSpikeBubble(30));
    EXPECT_FALSE(PuzzleCtrl::IsSpikeBubble(31));
    EXPECT_TRUE(PuzzleCtrl::IsChargingBubble(7));
    EXPECT_TRUE(PuzzleCtrl::IsChargingBubble(12));
    EXPECT_FALSE(PuzzleCtrl::IsChargingBubble(5));
}

TEST(BubbleKindsTest, MatchTargetOfTwoColouredAndPlainBubbles) {
    const Data::Bubble duo{0, 0, 24, ToInt(BT::Normal)};
    const Data::Bubble plus{0, 0, 3, ToInt(BT::Plus)};
    // A two-coloured value on a kind other than Normal is compared as a whole.
    const Data::Bubble chain24{0, 0, 24, ToInt(BT::Chain)};
    // The range goes one past the plain colours 0 to 5 on both sides. On a Normal bubble 24 splits
    // into 2 and 4 and matches either one.
    for (int c = -1; c <= 6; ++c) {
        EXPECT_EQ(PuzzleCtrl::IsMatchTarget(duo, c), c == 2 || c == 4) << c;
        EXPECT_EQ(PuzzleCtrl::IsMatchTarget(plus, c), c == 3) << c;
        EXPECT_FALSE(PuzzleCtrl::IsMatchTarget(chain24, c)) << c;
    }
    EXPECT_TRUE(PuzzleCtrl::IsMatchTarget(chain24, 24));
}

TEST(BubbleKindsTest, ScoreTablesAnswerEveryKindAndZeroOtherwise) {
    struct Row {
        BT type;
        int pop, drop;
    } rows[] = {{BT::Normal, 10, 20}, {BT::Metal, 0, 50},        {BT::Ice, 50, 50},   {BT::Spike, 0, 50},
                {BT::Cloud, 50, 10},  {BT::Baby, 510, 20},       {BT::Wolf, 500, 500}, {BT::WolfNeighbor, 0, 0},
                {BT::Carrot, 510, 50}, {BT::Paint, 10, 50},      {BT::Duo, 10, 50}};
    for (const Row& r : rows) {
        EXPECT_EQ(BubbleScore::MatchScore(ToInt(r.type)), r.pop) << ToInt(r.type);
        EXPECT_EQ(BubbleScore::DropScore(ToInt(r.type)), r.drop) << ToInt(r.type);
    }
    // 27 is the number of kinds in the membership table above, without its gap and negative rows;
    // a new kind with scores changes both sizes.
    EXPECT_EQ(BubbleScore::matchScore().size(), 27u);
    EXPECT_EQ(BubbleScore::dropScore().size(), 27u);
    for (int notAKind : {6, -5, 99, 100000}) {
        EXPECT_EQ(BubbleScore::MatchScore(notAKind), 0);
        EXPECT_EQ(BubbleScore::DropScore(notAKind), 0);
        EXPECT_EQ(BubbleTypeName(notAKind), "");
    }
    EXPECT_EQ(BubbleTypeName(12), "Beam");
}

TEST(BubbleKindsTest, ColourNamesAreBoundsChecked) {
    EXPECT_EQ(BubbleColors::Name(0), "Red");
    EXPECT_EQ(BubbleColors::Name(5), "Sky");
    // Six is the first index past the six names. 99, which asks for a random colour when a bubble
    // is created, has no name either.
    EXPECT_EQ(BubbleColors::Name(6), "");
    EXPECT_EQ(BubbleColors::Name(-1), "");
    EXPECT_EQ(BubbleColors::Name(99), "");
}

TEST(PuzzleCtrlHelpersTest, DistanceToTheAimLine) {
    // The line runs along the x axis, so the distance is simply the point's height, 3.
    EXPECT_FLOAT_EQ(PuzzleCtrl::CalcDistance({0, 0, 0}, {4, 0, 0}, {2, 3, 0}), 3.0f);
    // On the line the product can come out a hair below zero (as on this aim line, found by a
    // search); the bubble must be at distance 0, not NaN, so that the beam hits it.
    const rt::Vec3 a{0, -0.866f * 16, 0};
    const rt::Vec3 b{2, a.y + 6, 0};
    for (float t : {16 / 97.f, 0.0f, 0.5f, 1.0f}) {
        const rt::Vec3 c = a + (b - a) * t;
        const float d = PuzzleCtrl::CalcDistance(a, b, c);
        EXPECT_FALSE(std::isnan(d)) << t;
        // The bound is not exactly zero because rounding can leave c slightly off the line.
        EXPECT_LE(d, 0.01f) << t;
    }
}

TEST(PuzzleCtrlHelpersTest, ComboPositionAndTurnReset) {
    EXPECT_EQ(PuzzleCtrl::GetComboPosition({}), (rt::Vec3{0, 997.5f, 0}));
    // x is the middle of the extremes, (-2 + 3) / 2 = 0.5, not the mean of 2/3; y is 1.5 below the
    // lowest position, -1 - 1.5 = -2.5.
    EXPECT_EQ(PuzzleCtrl::GetComboPosition({{-2, 1, 0}, {3, -1, 0}, {1, 4, 0}}), (rt::Vec3{0.5f, -2.5f, 0}));
    PuzzleCtrl ctrl;
    // The four fields start out filled, so a field that InitComboScore skipped would show up in
    // its own check.
    ctrl.scoreInfo->popScore = 30;
    ctrl.scoreInfo->dropScore = 40;
    ctrl.scoreInfo->popComboPositions.push_back({});
    ctrl.scoreInfo->dropComboPositions.push_back({});
    ctrl.InitComboScore();
    EXPECT_EQ(ctrl.scoreInfo->popScore, 0);
    EXPECT_EQ(ctrl.scoreInfo->dropScore, 0);
    EXPECT_TRUE(ctrl.scoreInfo->popComboPositions.empty());
    EXPECT_TRUE(ctrl.scoreInfo->dropComboPositions.empty());
}

}  // namespace
