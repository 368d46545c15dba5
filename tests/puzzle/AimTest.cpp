// Aiming: the aim clamp, the guide dots with their wall bounce, the effect-area markers, and
// the touches that aim, fire and speed the intro up.
#include <gtest/gtest.h>

#include <cmath>

#include "ShotFixture.h"
#include "puzzle/GuideArea.h"
#include "ui/AnimateShine.h"

namespace {

using plk::test::ShotTest;
using BT = BubbleType;

// Counts the dots whose game object is switched on, independently of directionCount, so a test can
// hold the two against each other.
int ShownDots(const PuzzleCtrl& ctrl) {
    int n = 0;
    for (const auto& dot : ctrl.directions) n += dot->activeSelf() ? 1 : 0;
    return n;
}

// Each touch is an offset from the start point, and the result is a unit direction between 10 and
// 170 degrees. {1, 0.2} is atan(0.2) = 11.31 degrees and passes as it is, {1, 0.1} is 5.71 and is
// raised to 10. Slightly below the horizontal still clamps to the nearer limit, while the steep
// downward touches leave the old aim in place.
TEST_F(ShotTest, AimClamp) {
    struct Case {
        rt::Vec3 touch;
        float degrees;  // < 0: the aim stays as it was
    };
    const std::vector<Case> cases = {
        {{1, 0, 0}, 10},       {{-1, 0, 0}, 170},      {{0, 1, 0}, 90},     {{1, 1, 0}, 45},
        {{-1, 1, 0}, 135},     {{1, -0.05f, 0}, 10},   {{-1, -0.05f, 0}, 170}, {{0, -1, 0}, -1},
        {{-1, -1, 0}, -1},     {{1, 0.1f, 0}, 10},     {{1, 0.2f, 0}, 11.3099f},
    };
    const rt::Vec3 start{3, -10, 0};
    // A unit vector at about 53 degrees, which matches none of the expected angles, so an ignored
    // touch cannot be confused with a computed one.
    const rt::Vec3 before{0.6f, 0.8f, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        ctrl->shooterDirection = before;
        ctrl->SetShooterDirection(start + c.touch, start);
        if (c.degrees < 0) {
            EXPECT_EQ(ctrl->shooterDirection, before);
        } else {
            // 57.29578 is the number of degrees in a radian.
            EXPECT_NEAR(ctrl->shooterDirection.x, std::cos(c.degrees / 57.29578f), 1e-4f);
            EXPECT_NEAR(ctrl->shooterDirection.y, std::sin(c.degrees / 57.29578f), 1e-4f);
            EXPECT_EQ(ctrl->shooterDirection.z, 0);
        }
    }
}

// The last placed dot is not shown, so each expected count is one less than the dots placed. At 45
// degrees a step of 2/3 moves 0.4714 on each axis: ten steps reach x = 4.714, one dot goes on the
// wall, and twelve more climb from y = -5 to 0.657. That makes 23 placed and 22 shown.
TEST_F(ShotTest, GuideDotCounts) {
    struct Case {
        const char* name;
        float degrees;
        BT kind;
        std::vector<Point> bubbles;
        int32_t shown;
    };
    const std::vector<Case> cases = {
        // Steps of 2/3 from y = -10: the 17th passes the top (y > 0.866); 16 placed, 15 shown.
        {"straight up", 90, BT::Normal, {}, 15},
        // The 10th step would touch the bubble at (5, 4): 9 placed.
        {"onto a bubble", 90, BT::Normal, {{5, 4}}, 8},
        // Ten steps, a dot on the wall at (5, -5), twelve more before the top.
        {"one wall", 45, BT::Normal, {}, 22},
        {"one wall, left", 135, BT::Normal, {}, 22},
        // A beam ends at the first wall it would cross.
        {"beam at a wall", 45, BT::Beam, {}, 9},
        {"beam straight up", 90, BT::Beam, {}, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The board is set up again for each case, because the bubble at (5, 4) from the second
        // case would also stand in the way of the later beam straight up, which expects the full
        // 15 dots.
        board->Init();
        for (const Point& p : c.bubbles) Put(p.x, p.y);
        ctrl->shooter->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 1, ToInt(c.kind)}));
        // DirectionMove computes no new path when the aim equals the previous one. The first two
        // cases both aim at 90 degrees, so without this reset the second would keep the count of
        // the first.
        ctrl->prevShooterDirection = {};
        ctrl->shooterDirection = Aim(c.degrees);
        ctrl->DirectionMove(ctrl->shooter);
        EXPECT_EQ(ctrl->directionCount, c.shown);
        EXPECT_EQ(ShownDots(*ctrl), c.shown);
        // The shown dots have to be the first ones of the list, with no gaps; the total alone
        // would not prove that.
        for (int k = 0; k < c.shown; ++k) EXPECT_TRUE(ctrl->directions[static_cast<size_t>(k)]->activeSelf());
        for (const auto& dot : ctrl->directions) {
            // Hidden dots are checked as well. The tolerance is for the dot that sits exactly on
            // the wall at x = 5.
            EXPECT_LE(std::fabs(dot->transform().position().x), 5.0f + 1e-4f);
            if (dot->activeSelf()) {
                EXPECT_EQ(dot->transform().position().z, -1);
            }
        }
        if (c.kind == BT::Beam && c.degrees == 45) {
            // The tenth step of the beam ends at x = 4.714 and an eleventh would cross the wall. A
            // limit of 4.8 therefore also rules out a dot placed on the wall itself.
            for (const auto& dot : ctrl->directions) EXPECT_LT(dot->transform().position().x, 4.8f);
        }
    }
}

TEST_F(ShotTest, GuideDotSitsOnTheWall) {
    ctrl->shooterDirection = Aim(45);
    ctrl->DirectionMove(ctrl->shooter);
    // Indices 0 to 9 are the ten free steps, so index 10 is the wall dot. At 45 degrees the guide
    // rises as far as it goes sideways: 5 to the right from x = 0 means 5 up from y = -10.
    const rt::Vec3 wall = ctrl->directions[10]->transform().position();
    EXPECT_NEAR(wall.x, 5, 1e-4f);
    EXPECT_NEAR(wall.y, -5, 1e-4f);
    // After the wall the dots run back to the left.
    EXPECT_LT(ctrl->directions[11]->transform().position().x, 5);
    EXPECT_GT(ctrl->directions[11]->transform().position().y, -5);
}

// The cleared path list and the count of 3 act as markers: a new computation would fill the list
// again and set the count back to 22. Only the positions of the dots may change, following the
// shooter.
TEST_F(ShotTest, TheSameAimMovesTheDotsAndComputesNothing) {
    ctrl->shooterDirection = Aim(45);
    ctrl->DirectionMove(ctrl->shooter);
    ASSERT_FALSE(ctrl->movePaths.empty());
    const rt::Vec3 firstDot = ctrl->directions[0]->transform().position();
    ctrl->movePaths.clear();
    ctrl->directionCount = 3;
    // The shooter moves half a unit to the right with its aim unchanged, so the first dot has to
    // move by the same half unit.
    ctrl->shooter->transform().SetPosition({0.5f, -10, 0});
    ctrl->DirectionMove(ctrl->shooter);
    EXPECT_NEAR(ctrl->directions[0]->transform().position().x, firstDot.x + 0.5f, 1e-4f);
    EXPECT_TRUE(ctrl->movePaths.empty());
    EXPECT_EQ(ctrl->directionCount, 3);
}

// The bubble at (5, 4) blocks the path straight up but not the one at 45 degrees. Going from 22
// dots to 8 therefore leaves 14 switched on from the earlier aim, which the second call has to
// hide.
TEST_F(ShotTest, AShorterGuideHidesTheSurplusDots) {
    Put(5, 4);
    ctrl->shooterDirection = Aim(45);
    ctrl->DirectionMove(ctrl->shooter);
    EXPECT_EQ(ShownDots(*ctrl), 22);
    ctrl->shooterDirection = Aim(90);
    ctrl->DirectionMove(ctrl->shooter);
    EXPECT_EQ(ShownDots(*ctrl), 8);
    ctrl->SetAimDisable();
    EXPECT_EQ(ShownDots(*ctrl), 0);
}

// A plain bubble takes its picture from the colour list, a special one from the list of its kind.
// The line sprite is the fallback for a colour outside the list (6 is one past the end, -1 lies
// before it), for a two-digit colour and for a kind without a guide picture, such as ice.
TEST_F(ShotTest, GuideSprites) {
    ctrl->normalBallSprites = {"red", "green", "blue", "orange", "pink", "sky"};
    ctrl->specialBallSprites = {"lightning", "fire", "beam", "rainbow"};
    ctrl->guildLineSprite = "line";
    struct Case {
        BT kind;
        int32_t colour;
        const char* sprite;
    };
    const std::vector<Case> cases = {
        {BT::Normal, 2, "blue"},  {BT::Normal, 5, "sky"},        {BT::Normal, 6, "line"},
        {BT::Normal, 12, "line"}, {BT::Normal, -1, "line"},      {BT::Beam, 0, "beam"},
        {BT::Fire, 0, "fire"},    {BT::Lightning, 0, "lightning"}, {BT::Rainbow, 0, "rainbow"},
        {BT::Ice, 0, "line"},
    };
    for (const Case& c : cases) {
        ctrl->shooter->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, c.colour, ToInt(c.kind)}));
        EXPECT_EQ(ctrl->GuideSpriteName(ctrl->shooter), c.sprite) << static_cast<int>(c.kind) << " " << c.colour;
    }
    // Lists shorter than the kinds need fall back too.
    ctrl->specialBallSprites = {"lightning"};
    // With an empty list even colour 0 is out of range, and the beam's entry is missing from a
    // special list of one. Both have to end at the line sprite instead of reading past the list.
    ctrl->normalBallSprites.clear();
    ctrl->shooter->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 0, ToInt(BT::Beam)}));
    EXPECT_EQ(ctrl->GuideSpriteName(ctrl->shooter), "line");
    ctrl->shooter->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 0, ToInt(BT::Normal)}));
    EXPECT_EQ(ctrl->GuideSpriteName(ctrl->shooter), "line");
    EXPECT_EQ(ctrl->GuideSpriteName({}), "line");
}

// True only when the filled picture is on and the empty one is off, so a marker showing both or
// neither does not count as filled. The marker must carry a GuideArea component, as the result is
// used without a check.
bool Filled(const rt::Ref<rt::GameObject>& marker) {
    auto g = marker->GetComponent<GuideArea>();
    return g->guideArea->activeSelf() && !g->guideAreaEmpty->activeSelf();
}

// Row 3 is odd and has ten cells, one fewer than the eleven of even row 2 in the next test.
TEST_F(ShotTest, ALightningOnAnOddRowMarksItsTenCellsOnly) {
    auto item = QueueView({0, -10, -1}, 0, BT::Lightning);
    ctrl->ShowGuideArea({3, 3}, item);
    ASSERT_EQ(ctrl->guideAreas.size(), 10u);
    for (const auto& m : ctrl->guideAreas) EXPECT_LT(m->transform().localPosition().x, 5.0f);
}

// One list of markers is carried through several items in a row, so each step depends on the
// markers left by the one before. The order of the calls must stay as it is.
TEST_F(ShotTest, MarkersOfEachItemAndTheirReturnToThePool) {
    Put(0, 2);
    Put(4, 2);
    auto item = QueueView({0, -10, -1}, 0, BT::Lightning);
    ctrl->ShowGuideArea({3, 2}, item);
    ASSERT_EQ(ctrl->guideAreas.size(), 11u);
    for (int x = 0; x < 11; ++x) {
        const auto& m = ctrl->guideAreas[static_cast<size_t>(x)];
        // Markers are children of the board, hence the local position. They lie one unit in front
        // of their cell.
        EXPECT_EQ(m->transform().localPosition(), (Coordinate::PuzzleToWorld(x, 2) + rt::Vec3{0, 0, -1}));
        EXPECT_EQ(m->parent(), board->gameObjectRef());
        // Lightning marks the whole row, but only the two cells that hold bubbles get the filled
        // picture.
        EXPECT_EQ(Filled(m), x == 0 || x == 4) << x;
    }

    // Fire: the cell and two rings, 19 cells in the open; eleven markers reused, eight taken.
    item->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 0, ToInt(BT::Fire)}));
    // Copied because the next call changes the controller's list, and the test has to recognise
    // the same objects afterwards.
    const std::vector<rt::Ref<rt::GameObject>> lightning = ctrl->guideAreas;
    ctrl->ShowGuideArea({5, 4}, item);
    ASSERT_EQ(ctrl->guideAreas.size(), 19u);
    for (size_t k = 0; k < lightning.size(); ++k) EXPECT_EQ(ctrl->guideAreas[k], lightning[k]);

    // Back to eleven: the surplus goes back from the front of the list.
    const std::vector<rt::Ref<rt::GameObject>> fire = ctrl->guideAreas;
    item->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 0, ToInt(BT::Lightning)}));
    ctrl->ShowGuideArea({3, 2}, item);
    ASSERT_EQ(ctrl->guideAreas.size(), 11u);
    // Going from 19 to 11 gives back 8 markers, the ones at indices 0 to 7. The remaining eleven
    // keep their order and move up, so old index 8 becomes new index 0.
    for (size_t k = 0; k < 8; ++k) EXPECT_FALSE(VHPool::IsOccupied(fire[k]));
    for (size_t k = 8; k < fire.size(); ++k) EXPECT_EQ(ctrl->guideAreas[k - 8], fire[k]);

    // Rainbow: a wood or ice neighbour marks its own cell, a metal one nothing.
    Put(4, 4, 2, BT::Wood);
    Put(6, 4, 0, BT::Ice);
    Put(5, 3, 0, BT::Metal);
    item->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 0, ToInt(BT::Rainbow)}));
    ctrl->ShowGuideArea({5, 4}, item);
    // Of the three neighbours only the wood and the ice count, and the aimed cell (5, 4) gets no
    // marker of its own.
    ASSERT_EQ(ctrl->guideAreas.size(), 2u);
    EXPECT_EQ(ctrl->guideAreas[0]->transform().localPosition(), (Coordinate::PuzzleToWorld(4, 4) + rt::Vec3{0, 0, -1}));
    EXPECT_EQ(ctrl->guideAreas[1]->transform().localPosition(), (Coordinate::PuzzleToWorld(6, 4) + rt::Vec3{0, 0, -1}));

    ctrl->GuideAreaActive(false);
    for (const auto& m : ctrl->guideAreas) EXPECT_FALSE(m->activeSelf());

    // A plain shooter marks nothing: every marker goes back.
    const std::vector<rt::Ref<rt::GameObject>> last = ctrl->guideAreas;
    // The list has to be copied before this call, which empties it; the copy is what lets the test
    // ask the pool about each marker.
    ctrl->ShowGuideArea({5, 4}, ctrl->shooter);
    EXPECT_TRUE(ctrl->guideAreas.empty());
    for (const auto& m : last) EXPECT_FALSE(VHPool::IsOccupied(m));
}

// --- touches -----------------------------------------------------------------------------

class TouchTest : public ShotTest {
protected:
    // Presses at `from`, moves to `to`, releases there; MouseTouch and SetShine each frame.
    void Drag(rt::Vec3 from, rt::Vec3 to) {
        auto& in = rt::ScriptedInput::Get();
        // Input is scripted ahead by frame number. The press, the move and the release fall on
        // three frames in a row, so exactly three steps play them.
        const int f = rt::ScriptedInput::NextFrame();
        in.PressWorld(f, camera, from);
        in.MoveWorld(f + 1, camera, to);
        in.ReleaseWorld(f + 2, camera, to);
        for (int i = 0; i < 3; ++i) Step();
    }
    // Runs one frame and then handles touches only while the shooter is in Stay. Once a release
    // has fired, the state is Move and further steps leave the controller alone.
    void Step() {
        Frames(1);
        if (ctrl->shooterState == ShooterState::Stay) {
            ctrl->MouseTouch();
            ctrl->SetShine();
        }
        // Latched over the steps, because the release hides the guide again and its final state
        // could not tell whether it had been shown. Tests that loop have to clear the flag before
        // each drag.
        guideSeen = guideSeen || ctrl->IsGuideShown();
    }
    bool guideSeen = false;
};

TEST_F(TouchTest, ADragAimsShowsTheGuideAndTheReleaseFires) {
    auto shine = ctrl->gameObject().AddComponent<ChangeShine>();
    ctrl->changeShine = shine;
    auto& in = rt::ScriptedInput::Get();
    const int f = rt::ScriptedInput::NextFrame();
    // All three events are scripted before the first step, so the checks can stand between the
    // frames.
    in.PressWorld(f, camera, {2, -2, 0});
    in.MoveWorld(f + 1, camera, {-2, -2, 0});
    in.ReleaseWorld(f + 2, camera, {-2, -2, 0});
    Step();
    EXPECT_TRUE(ctrl->IsGuideShown());
    EXPECT_TRUE(shine->isAnimation);  // stopped while aiming
    // Seen from the shooter at (0, -10), the touch at (2, -2) is 2 to the right and 8 up: atan(8 /
    // 2) = 75.96 degrees. The move to (-2, -2) mirrors it to 104.04.
    EXPECT_NEAR(std::atan2(ctrl->shooterDirection.y, ctrl->shooterDirection.x) * 57.29578f, 75.96f, 0.05f);
    Step();
    EXPECT_NEAR(std::atan2(ctrl->shooterDirection.y, ctrl->shooterDirection.x) * 57.29578f, 104.04f, 0.05f);
    Step();
    EXPECT_EQ(ctrl->shooterState, ShooterState::Move);
    EXPECT_FALSE(ctrl->IsGuideShown());
    EXPECT_FALSE(shine->isAnimation);  // started again
    EXPECT_TRUE(ctrl->hasDestination);
}

// The second shot has the same direction as the first, the case in which no new path is computed.
// The guide must still appear, since a release without a guide shown fires nothing.
TEST_F(TouchTest, TheSameAimTwiceFiresTwice) {
    for (int shot = 0; shot < 2; ++shot) {
        SCOPED_TRACE(shot);
        // The first shot leaves the state at Move and its flight is not played here, so Stay is
        // set by hand to let the next touch through.
        ctrl->shooterState = ShooterState::Stay;
        guideSeen = false;
        Drag({1, -2, 0}, {1, -2, 0});  // pressed and released on one point
        EXPECT_TRUE(guideSeen);
        EXPECT_EQ(ctrl->shooterState, ShooterState::Move);
    }
}

// A release fires when a move is left or an item is loaded, the idle pump is current, and the
// release lies inside the play area. The first and third cases fire; each of the others breaks one
// condition.
TEST_F(TouchTest, ReleasesThatFireNothing) {
    struct Case {
        const char* name;
        int32_t remain;
        bool item;
        bool busyPump;
        rt::Vec3 releaseAt;
        bool fires;
    };
    const rt::Vec3 inside{-2, -2, 0}, outside{8, -2, 0};
    const std::vector<Case> cases = {
        {"plain", 10, false, false, inside, true},
        {"last move spent", 0, false, false, inside, false},
        {"item after the last move", 0, true, false, inside, true},
        {"turn still running", 10, false, true, inside, false},
        {"released outside the play area", 10, false, false, outside, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctrl->shooterState = ShooterState::Stay;
        ctrl->remainCount = c.remain;
        // The cloud pump plays the part of a turn still running. The cast makes GamePump* the type
        // of both branches.
        ctrl->pump = c.busyPump ? static_cast<GamePump*>(ctrl->cloudPump.get()) : ctrl->idlePump.get();
        if (c.item) ctrl->itemShooter = QueueView({0, -10, -1}, 0, BT::Lightning);
        guideSeen = false;
        Drag({2, -2, 0}, c.releaseAt);
        // Aiming works in each case, even when the release will not fire; only the release looks
        // at the moves, the pump and the place.
        EXPECT_TRUE(guideSeen);
        EXPECT_EQ(ctrl->shooterState, c.fires ? ShooterState::Move : ShooterState::Stay);
        EXPECT_FALSE(ctrl->IsGuideShown());
        if (c.item) {
            // The item goes back to the pool before the reference is cleared, as the reference is
            // needed for that. Left in place, it would still be loaded in the cases that follow.
            VHPool::Abandon(ctrl->itemShooter->gameObjectRef());
            ctrl->itemShooter = {};
        }
    }
}

TEST_F(TouchTest, AReleaseWithoutAGuideShownDoesNothing) {
    // Pressed outside the play area, dragged in and released: no dot was ever shown.
    guideSeen = false;
    auto& in = rt::ScriptedInput::Get();
    const int f = rt::ScriptedInput::NextFrame();
    in.PressWorld(f, camera, {8, -2, 0});
    in.ReleaseWorld(f + 1, camera, {-2, -2, 0});
    Step();
    Step();
    EXPECT_FALSE(guideSeen);
    EXPECT_EQ(ctrl->shooterState, ShooterState::Stay);
}

// The time scale doubles only when the game is PENDING, the shooter state is None and the touch is
// on the play area. Each of the last three cases changes one of these and must leave the scale at
// 1.
TEST_F(TouchTest, ATouchOnThePlayAreaSpeedsTheIntroUp) {
    struct Case {
        GAMESTATE state;
        ShooterState shooter;
        rt::Vec3 at;
        float scale;
    };
    const std::vector<Case> cases = {
        {GAMESTATE::PENDING, ShooterState::None, {0, -2, 0}, 2},
        {GAMESTATE::PENDING, ShooterState::None, {8, -2, 0}, 1},
        {GAMESTATE::PLAY, ShooterState::None, {0, -2, 0}, 1},
        {GAMESTATE::PENDING, ShooterState::Stay, {0, -2, 0}, 1},
    };
    for (const Case& c : cases) {
        // The first case leaves the scale at 2, so it is put back before each case.
        rt::Time::SetTimeScale(1);
        ctrl->state = c.state;
        ctrl->shooterState = c.shooter;
        auto& in = rt::ScriptedInput::Get();
        const int f = rt::ScriptedInput::NextFrame();
        in.TapWorld(f, camera, c.at);
        Frames(1);
        ctrl->MoveFast();
        Frames(1);
        ctrl->MoveFast();  // the release frame does nothing
        // An exact 2 also shows that the second call did not double the scale again to 4.
        EXPECT_EQ(rt::Time::timeScale(), c.scale);
    }
}

TEST_F(ShotTest, TheTutorialAimsFromTheCurrentShooter) {
    // The camera sits at (0, -5, -20): the position is taken relative to it.
    ctrl->TutorialGuide({2, -3, 20});
    // (2, -3, 20) plus the camera position gives (2, -8, 0), which is 2 right and 2 up from the
    // shooter at (0, -10): 45 degrees, and so the 22 dots of a guide with one wall.
    EXPECT_NEAR(ctrl->shooterDirection.x, std::cos(45 / 57.29578f), 1e-4f);
    EXPECT_NEAR(ctrl->shooterDirection.y, std::sin(45 / 57.29578f), 1e-4f);
    EXPECT_EQ(ctrl->directionCount, 22);
    EXPECT_TRUE(ctrl->IsGuideShown());
}

}  // namespace
