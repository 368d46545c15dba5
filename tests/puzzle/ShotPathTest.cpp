// The shot path on hand-built boards (wall reflections, the walk back to a free cell, the
// march's limits), the flight of each kind of shot, the landing and the bounce around it.
#include <gtest/gtest.h>

#include <cmath>

#include "ShotFixture.h"

namespace {

using plk::test::ShotTest;
using BT = BubbleType;

// Runs the puzzle controller on hand-filled boards and checks a shot from aim to landing.
// SetDestPosition marches from the shooter along shooterDirection and fills movePaths,
// bounceSound, reflectCount and parkingStateInfo. Shoot starts the flight from those fields, and
// Park closes it by using up a move and making the match pump current. Several tests enter this
// chain halfway by writing the fields themselves, so a test that skips SetDestPosition has to
// supply what the later call reads. The path cases are table rows, and a row's name is printed
// when one of its checks fails.
struct PathCase {
    const char* name;
    float boardX;
    float shooterX;
    float degrees;
    std::vector<std::pair<Point, BT>> bubbles;
    Point landing;
    int32_t reflectCount;
    size_t points;
    // Indices into movePaths of the points lying on a wall, in the order met. At 60 degrees a step
    // moves 0.433 * cos 60 = 0.2165 sideways: 23 steps reach x = 4.98 and the next would cross 5,
    // so the wall point gets index 23.
    std::vector<int32_t> walls;
};

TEST_F(ShotTest, PathTable) {
    const std::vector<PathCase> cases = {
        // 23 steps of 0.433 from y = -10 reach the band of row 0.
        {"straight up", 0, 0, 90, {}, {5, 0}, 0, 23, {}},
        // Stopped by the bubble at (5, 4): the last point's cell is that bubble's, so the path
        // walks back one point to (4, 5).
        {"onto a bubble", 0, 0, 90, {{{5, 4}, BT::Normal}}, {4, 5}, 0, 14, {}},
        // Row 0 is never touched from below by a straight shot: the band ends the path in the
        // occupied (10, 0), and the walk back lands on the odd row, clamped from 10 to 9.
        {"top row occupied, odd row clamped", -0.3f, 4.8f, 90, {{{10, 0}, BT::Normal}}, {9, 1}, 0, 22, {}},
        // A see-through ghost does not stop the shot and its cell counts as free.
        {"onto a ghost", 0, 0, 90, {{{5, 0}, BT::GhostDisable}}, {5, 0}, 0, 23, {}},
        {"one wall", 0, 0, 60, {}, {9, 0}, 1, 27, {23}},
        {"one wall, left", 0, 0, 120, {}, {1, 0}, 1, 27, {23}},
        {"two walls", 0, 0, 30, {}, {2, 0}, 2, 46, {13, 40}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one board and one controller. A bubble left by an earlier row would
        // change where a later path stops.
        board->Init();
        board->transform().SetPosition({c.boardX, 0, 0});
        for (const auto& [cell, kind] : c.bubbles) Put(cell.x, cell.y, 0, kind);
        ctrl->shooter->transform().SetPosition({c.shooterX, -10, 0});
        ctrl->shooterDirection = Aim(c.degrees);
        ctrl->SetDestPosition(ctrl->shooter);
        EXPECT_TRUE(ctrl->hasDestination);
        EXPECT_EQ(ctrl->parkingStateInfo.destPoint, c.landing);
        EXPECT_EQ(ctrl->reflectCount, c.reflectCount);
        // The walk back removes points from the path as well as choosing the cell: with the top
        // row occupied, 22 of the 23 marched points remain.
        EXPECT_EQ(ctrl->movePaths.size(), c.points);
        EXPECT_EQ(ctrl->bounceSound, c.walls);
        for (int32_t index : c.walls) {
            // An index can equal the size of movePaths when the reflection limit ends the march,
            // so it is checked before it is used.
            ASSERT_LT(static_cast<size_t>(index), ctrl->movePaths.size());
            EXPECT_NEAR(std::fabs(ctrl->movePaths[static_cast<size_t>(index)].x), 5.0f, 1e-4f);
        }
        // The landing position is the cell's centre moved half a step on along the last direction.
        rt::Vec3 dir = Aim(c.degrees);
        // A reflection negates the sideways part, so an odd count leaves the last direction
        // mirrored: one wall at 60 degrees turns (0.5, 0.866) into (-0.5, 0.866).
        if (c.reflectCount % 2) dir.x = -dir.x;
        const rt::Vec3 expect = rt::Vec3{c.boardX, 0, 0} + Coordinate::PuzzleToWorld(c.landing) + dir * (Coordinate::sizeY * 0.5f);
        EXPECT_NEAR(ctrl->parkingStateInfo.destPosition.x, expect.x, 1e-4f);
        EXPECT_NEAR(ctrl->parkingStateInfo.destPosition.y, expect.y, 1e-4f);
    }
}

TEST_F(ShotTest, TheTwentyFirstReflectionEndsTheMarchBeforeItsWallPoint) {
    // A deep board scrolled up: a 10-degree aim meets the walls far more than twenty times.
    board->transform().SetPosition({0, 30, 0});
    // The first wall is 5 units away and later ones 10 apart, so the 21st reflection comes after
    // 205 units sideways. That is a rise of 205 * tan 10 = 36, less than the 40 up to row 0, so
    // the reflection limit ends this path and not the top row.
    ctrl->shooterDirection = Aim(10);
    ctrl->SetDestPosition(ctrl->shooter);
    EXPECT_EQ(ctrl->reflectCount, 21);
    ASSERT_EQ(ctrl->bounceSound.size(), 21u);
    // The last entry names the point that was never added.
    EXPECT_EQ(static_cast<size_t>(ctrl->bounceSound.back()), ctrl->movePaths.size());
    int wallPoints = 0;
    for (const rt::Vec3& p : ctrl->movePaths)
        if (std::fabs(std::fabs(p.x) - 5.0f) < 1e-4f) ++wallPoints;
    // One fewer than reflectCount: the reflection that breaks the limit is counted and logged in
    // bounceSound, but adds no point.
    EXPECT_EQ(wallPoints, 20);
    EXPECT_TRUE(ctrl->hasDestination);
    // A march cut off by the limit still gives a landing. The last point's cell is free, so no
    // walk back takes place.
    EXPECT_EQ(ctrl->parkingStateInfo.destPoint, ctrl->pathCells.back());
}

TEST_F(ShotTest, AnAimThatDoesNotRiseEndsWithoutAPath) {
    // A marker cell that an aim without a path must leave untouched.
    const Point before{3, 3};
    // Right, left, no direction at all and downwards: none of these could ever reach row 0.
    for (rt::Vec3 dir : {rt::Vec3{1, 0, 0}, rt::Vec3{-1, 0, 0}, rt::Vec3{}, rt::Vec3{0.5f, -0.5f, 0}}) {
        ctrl->parkingStateInfo.destPoint = before;
        ctrl->shooterDirection = dir;
        ctrl->SetDestPosition(ctrl->shooter);
        EXPECT_TRUE(ctrl->movePaths.empty());
        EXPECT_FALSE(ctrl->hasDestination);
        EXPECT_EQ(ctrl->parkingStateInfo.destPoint, before);
    }
    // One that barely rises ends at the step limit.
    ctrl->shooterDirection = {0, 1e-6f, 0};
    // The direction is used at the length given. Were it normalised, this would be a plain upward
    // shot and the path would end after 23 points.
    ctrl->SetDestPosition(ctrl->shooter);
    EXPECT_EQ(ctrl->movePaths.size(), static_cast<size_t>(PuzzleCtrl::MAX_PATH_STEPS));
}

TEST_F(ShotTest, NoFreeCellKeepsThePreviousLandingAndRefusesTheShot) {
    // The shooter sits right under a bubble: the first step already touches it.
    Put(5, 10);
    ctrl->parkingStateInfo.destPoint = {2, 2};
    // One step up goes to y = -9.2 + 0.433 = -8.767, already in contact with the bubble in row 10.
    // The walk back then removes the only point and has no earlier one to fall back on.
    ctrl->shooter->transform().SetPosition({0, -9.2f, 0});
    ctrl->shooterDirection = Aim(90);
    ctrl->SetDestPosition(ctrl->shooter);
    EXPECT_TRUE(ctrl->movePaths.empty());
    EXPECT_FALSE(ctrl->hasDestination);
    EXPECT_EQ(ctrl->parkingStateInfo.destPoint, (Point{2, 2}));
    // The stale destPoint still looks like a valid cell, so the refusal has to come from the
    // missing destination.
    EXPECT_FALSE(ctrl->CanShoot(ctrl->shooter));
}

TEST_F(ShotTest, PathWallPointsEqualTheGuideDots) {
    for (float degrees : {60.0f, 120.0f, 45.0f, 135.0f}) {
        SCOPED_TRACE(degrees);
        ctrl->prevShooterDirection = {};
        ctrl->shooterDirection = Aim(degrees);
        // DirectionMove is the only call made here, so it has to fill the path as well as place
        // the guide dots. Both must agree on the wall point, or the guide would promise a
        // different shot from the one flown.
        ctrl->DirectionMove(ctrl->shooter);
        ASSERT_FALSE(ctrl->bounceSound.empty());
        const rt::Vec3 wall = ctrl->movePaths[static_cast<size_t>(ctrl->bounceSound[0])];
        bool found = false;
        for (const auto& dot : ctrl->directions) {
            const rt::Vec3 p = dot->transform().position();
            // The first dot found on either wall is compared with the first wall point. At 45
            // degrees that point is 5 units above the shooter, at y = -5.
            if (std::fabs(std::fabs(p.x) - 5.0f) < 1e-4f) {
                EXPECT_NEAR(p.x, wall.x, 1e-4f);
                EXPECT_NEAR(p.y, wall.y, 1e-3f);
                found = true;
                break;
            }
        }
        EXPECT_TRUE(found);
    }
}

// --- flight and landing ------------------------------------------------------------------

TEST_F(ShotTest, PlainShotFliesAtConstantSpeedAndLands) {
    ctrl->shooterDirection = Aim(90);
    ctrl->SetDestPosition(ctrl->shooter);
    // Held separately so that the checks after the flight still refer to this bubble, whatever the
    // controller's shooter is by then.
    const auto shot = ctrl->shooter;
    ctrl->Shoot();
    EXPECT_EQ(ctrl->shooterState, ShooterState::None);
    EXPECT_EQ(ctrl->commonShootCount, 1);
    EXPECT_EQ(ctrl->moveShooter, shot);
    EXPECT_EQ(ctrl->moveShooterType, ToInt(BT::Normal));
    // 10 units at 35 per second: 0.286 s, 18 frames of 1/60 s.
    const int frames = FramesUntilPark();
    EXPECT_GE(frames, 17);
    EXPECT_LE(frames, 19);
    EXPECT_EQ(board->Get(5, 0), shot);
    // The bubble comes to rest on the cell's exact centre, not at destPosition, which lies half a
    // step further on.
    EXPECT_EQ(shot->transform().localPosition(), Coordinate::PuzzleToWorld(5, 0));
}

TEST_F(ShotTest, PlainShotFliesToEachWallPointThenTheCell) {
    ctrl->shooterDirection = Aim(60);
    ctrl->SetDestPosition(ctrl->shooter);
    const rt::Vec3 wall = ctrl->movePaths[23];
    const rt::Vec3 cell = Coordinate::PuzzleToWorld(9, 0);
    // Two straight legs, from the shooter to the wall and from the wall to the cell's centre. The
    // first is 5 / cos 60 = 10 units, about 17 frames at 35 units per second.
    const float seconds = (rt::Vec3::Distance({0, -10, 0}, wall) + rt::Vec3::Distance(wall, cell)) / 35.0f;
    ctrl->Shoot();
    const int frames = FramesUntilPark();
    EXPECT_NEAR(frames, seconds * 60, 2.0);
    EXPECT_EQ(board->Get(9, 0), ctrl->moveShooter);
}

TEST_F(ShotTest, ItemShotStepsAlongThePath) {
    ctrl->itemShooter = QueueView({0, -10, -1}, 0, BT::Lightning);
    ctrl->shooterDirection = Aim(90);
    // The path has to be computed for the item view, because that is the bubble Shoot sends off
    // when an item is held.
    ctrl->SetDestPosition(ctrl->itemShooter);
    const size_t n = ctrl->movePaths.size();  // 23
    ctrl->Shoot();
    EXPECT_EQ(ctrl->moveShooter, ctrl->itemShooter);
    // Points 0 and 1 in the first frame, then one a frame: the last one (n - 2) frames later.
    const int frames = FramesUntilPark();
    // With 23 points this expects 21 frames, give or take one. An item's flight time follows the
    // number of points, where a plain shot's follows the distance.
    EXPECT_NEAR(frames, static_cast<int>(n) - 2, 1);
    EXPECT_EQ(board->Get(5, 0), ctrl->itemShooter);
    EXPECT_TRUE(ctrl->itemShotLanded);
}

TEST_F(ShotTest, ItemShotWithFewPointsWalksOnlyThoseThatExist) {
    for (size_t points : {size_t{0}, size_t{1}}) {
        SCOPED_TRACE(points);
        board->Init();
        // The round before ended with the shot parked, so the state is put back before shooting
        // again.
        ctrl->shooterState = ShooterState::Stay;
        ctrl->itemShooter = QueueView({0, -10, -1}, 0, BT::Fire);
        ctrl->parkingStateInfo.destPoint = {5, 0};
        ctrl->movePaths.assign(points, rt::Vec3{0, -0.2f, 0});
        ctrl->bounceSound = {0, 1, 5};  // indices past the end are ignored
        ctrl->Shoot();
        // Shoot may already have parked the item when there is nothing to walk, and then no frame
        // is waited for.
        const int frames = ctrl->shooterState == ShooterState::Park ? 0 : FramesUntilPark(5);
        EXPECT_LE(frames, 1);
        EXPECT_EQ(board->Get(5, 0), ctrl->itemShooter);
    }
}

TEST_F(ShotTest, BeamLandsNowhereAndUsesTheHeldCharge) {
    ctrl->itemShooter = QueueView({0, -10, -1}, 0, BT::Beam);
    ctrl->hasBeamBubble = true;
    ctrl->scoreInfo->boosterPopCombo = 6;
    ctrl->shooterDirection = Aim(90);
    ctrl->SetDestPosition(ctrl->itemShooter);
    std::vector<bool> fireReset;
    ctrl->onFireReset.Add([&](bool on) { fireReset.push_back(on); });
    ctrl->Shoot();
    EXPECT_EQ(ctrl->shooterState, ShooterState::Park);  // in the same frame
    // A cell of (-1, -1) means the beam was put in no cell, which the empty board below confirms.
    EXPECT_EQ(ctrl->itemShooter->cell(), (Point{-1, -1}));
    EXPECT_EQ(board->GetRemainCount(), 0);
    EXPECT_FALSE(ctrl->hasBeamBubble);
    // The charge is spent by the shot itself: the flag is dropped, the combo goes to -1 instead of
    // 0, and listeners are told once, with false.
    EXPECT_EQ(ctrl->scoreInfo->boosterPopCombo, -1);
    EXPECT_EQ(fireReset, std::vector<bool>{false});
}

TEST_F(ShotTest, ShootRaisesTheItemEventAndResetsTheTutorialCount) {
    struct Case {
        BT kind;
        bool item;
        int32_t level;
        std::string name;
        bool earned;
        // The count starts at 4, so a normal step gives 5. Only the right pairing of item and
        // level resets it to 0: Lightning does on level 18 but not on level 11, where Rainbow
        // does.
        int32_t countAfter;
    };
    const std::vector<Case> cases = {
        {BT::Lightning, true, 18, "Lightning", false, 0},
        {BT::Lightning, true, 11, "Lightning", false, 5},
        {BT::Rainbow, true, 11, "Rainbow", false, 0},
        {BT::Beam, false, 3, "Beam", true, 5},
        {BT::Normal, false, 18, "", false, 5},
    };
    Data::Level level;
    ctrl->currentLevel = &level;
    WakeWallet();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        std::vector<std::pair<std::string, bool>> events;
        const int id = ctrl->onUseItem.Add([&](std::string n, bool e) { events.emplace_back(n, e); });
        level.levelNumber = c.level;
        ctrl->commonShootCount = 4;
        ctrl->shooterState = ShooterState::Stay;
        ctrl->itemShooter = {};
        // A held item goes into itemShooter, while a kind that arrives as the ordinary shooter
        // replaces that bubble's data. The second way is the one reported as earned.
        if (c.item) ctrl->itemShooter = QueueView({0, -10, -1}, 0, c.kind);
        else ctrl->shooter->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 0, ToInt(c.kind)}));
        ctrl->btnCancel->SetActive(true);
        // Without points an item parks within a frame, so the two frames at the end of the round
        // cover its landing.
        ctrl->movePaths.clear();
        ctrl->Shoot();
        EXPECT_EQ(ctrl->commonShootCount, c.countAfter);
        if (c.name.empty()) EXPECT_TRUE(events.empty());
        else EXPECT_EQ(events, (std::vector<std::pair<std::string, bool>>{{c.name, c.earned}}));
        EXPECT_EQ(ctrl->btnCancel->activeSelf(), !c.item);
        // The handler refers to this round's local list, so it must be removed before that list
        // goes out of scope.
        ctrl->onUseItem.Remove(id);
        Frames(2);
    }
}

TEST_F(ShotTest, LandingUsesAMoveAndEntersTheMatchState) {
    // The row with 0 covers the lower bound: max(0, 0 - 1) stays 0, while moveCount still rises
    // from 7 to 8.
    for (int32_t remain : {3, 1, 0}) {
        SCOPED_TRACE(remain);
        std::vector<int32_t> counts, left;
        const int a = ctrl->onRemainCount.Add([&](int32_t n) { counts.push_back(n); });
        const int b = ctrl->onMoveLeft.Add([&](int32_t n) { left.push_back(n); });
        ctrl->remainCount = remain;
        ctrl->moveCount = 7;
        ctrl->shooterState = ShooterState::Park;
        // Leftovers of an earlier turn, here and in the pump below. Park has to clear them, or the
        // new turn would start with old scores and an old wait.
        ctrl->scoreInfo->popScore = 50;
        ctrl->scoreInfo->dropScore = 20;
        ctrl->scoreInfo->popComboPositions = {{1, 2, 0}};
        ctrl->matchPump->isWait = true;
        ctrl->matchPump->returnPopTime = 2;
        ctrl->Park();
        const int32_t expect = std::max(0, remain - 1);
        EXPECT_EQ(ctrl->remainCount, expect);
        EXPECT_EQ(ctrl->moveCount, 8);
        EXPECT_EQ(counts, std::vector<int32_t>{expect});
        EXPECT_EQ(left, std::vector<int32_t>{expect});
        EXPECT_EQ(ctrl->shooterState, ShooterState::None);
        EXPECT_EQ(ctrl->scoreInfo->popScore, 0);
        EXPECT_EQ(ctrl->scoreInfo->dropScore, 0);
        EXPECT_TRUE(ctrl->scoreInfo->popComboPositions.empty());
        EXPECT_EQ(ctrl->pump, ctrl->matchPump.get());
        EXPECT_FALSE(ctrl->matchPump->isWait);
        EXPECT_EQ(ctrl->matchPump->returnPopTime, 0);
        ctrl->onRemainCount.Remove(a);
        ctrl->onMoveLeft.Remove(b);
    }
}

TEST_F(ShotTest, TheFifthShotOnATutorialLevelAsksForTheTutorialOnce) {
    Data::Level level;
    ctrl->currentLevel = &level;
    for (int32_t number : {11, 18, 12}) {
        level.levelNumber = number;
        ctrl->commonShootCount = 5;
        ctrl->Park();
        // Levels 11 and 18 react to a count of 5 by setting it to -1, and level 12 leaves it
        // alone. The challenge flag below switches the reaction off even on level 11.
        EXPECT_EQ(ctrl->commonShootCount, number == 12 ? 5 : -1);
    }
    level.levelNumber = 11;
    ctrl->isChallenge = true;
    ctrl->commonShootCount = 5;
    ctrl->Park();
    EXPECT_EQ(ctrl->commonShootCount, 5);
}

TEST_F(ShotTest, NeighboursBounceAwayFromTheLandingAndBack) {
    auto left = Put(4, 0);
    auto right = Put(6, 0);
    // The spike touches the landing cell but must not move, and the bubble at (8, 0) is three
    // cells away, out of reach of the push.
    auto spike = Put(5, 1, 0, BT::Spike);
    auto far = Put(8, 0);
    ctrl->parkingStateInfo.destPoint = {5, 0};
    ctrl->parkingStateInfo.destPosition = Coordinate::PuzzleToWorld(5, 0);
    ctrl->BounceBubbles();
    // d = 1: a push of 0.125 units, starting 0.05 s after the landing and back 0.4 s later.
    Frames(2);
    EXPECT_EQ(left->transform().localPosition(), Coordinate::PuzzleToWorld(4, 0));
    Frames(7);  // 0.15 s: the push is complete
    EXPECT_NEAR(left->transform().localPosition().x, Coordinate::PuzzleToWorld(4, 0).x - 0.125f, 3e-3f);
    EXPECT_NEAR(right->transform().localPosition().x, Coordinate::PuzzleToWorld(6, 0).x + 0.125f, 3e-3f);
    EXPECT_EQ(spike->transform().localPosition(), Coordinate::PuzzleToWorld(5, 1));
    EXPECT_EQ(far->transform().localPosition(), Coordinate::PuzzleToWorld(8, 0));
    // 29 frames in all are 0.483 s, past the end of the bounce at 0.05 + 0.4 = 0.45 s.
    Frames(20);
    EXPECT_EQ(left->transform().localPosition(), Coordinate::PuzzleToWorld(4, 0));
    EXPECT_EQ(right->transform().localPosition(), Coordinate::PuzzleToWorld(6, 0));
}

TEST_F(ShotTest, ABounceCompletesTheRunningOneAndLeavesAGivenBackView) {
    auto left = Put(4, 0);
    ctrl->parkingStateInfo.destPoint = {5, 0};
    ctrl->parkingStateInfo.destPosition = Coordinate::PuzzleToWorld(5, 0);
    ctrl->BounceBubbles();
    // 0.133 s, so the bounce is under way and the bubble is off its rest position when the second
    // one starts.
    Frames(8);
    // A second landing completes the first bounce: it starts again from the rest position.
    ctrl->BounceBubbles();
    EXPECT_EQ(left->transform().localPosition(), Coordinate::PuzzleToWorld(4, 0));
    Frames(8);
    // The bubble pops and its view goes back to the pool and elsewhere mid-bounce.
    VHPool::Abandon(left->gameObjectRef());
    left->transform().SetLocalPosition({7, 7, 0});
    // Half a second outlasts the whole bounce, so a tween still holding the view would have pulled
    // it away from (7, 7) by now.
    Frames(30);
    EXPECT_EQ(left->transform().localPosition(), (rt::Vec3{7, 7, 0}));
}

}  // namespace
