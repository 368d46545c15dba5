// Level set-up, the board scroll with its intro, added moves, the continue and the state log.
#include <cmath>

#include "puzzle/LevelFlowFixture.h"
#include "runtime/tween/Tween.h"

namespace plk::test {
namespace {

// One engine frame in seconds. A report made from the frame loop can come up to one frame after
// its exact moment, so the timing checks below allow this much.
constexpr float kStep = 1.0f / 60.0f;

// The tests share the fixture's controller and drive it directly: they build a small level, load
// it, step frames and read the controller's public fields. Loading alone leaves the game PENDING
// with the intro still to run. LoadAndStart also runs the intro out, sets the shooter to Stay and
// starts the game, which the tests of turn scrolls, added moves and the continue need.
class LevelSetupTest : public LevelFlowTest {};

TEST_F(LevelSetupTest, LoadLevelBuildsTheBoardQueueAndCountersOfTheLevel) {
    auto level = MakeLevel(Row(0, 1), 12, {1}, 4);
    // Stale values from an imagined earlier attempt. Without them the zeros and false expected
    // below could simply be the defaults, and a counter that LoadLevel forgot to reset would go
    // unnoticed.
    pc->remainCount = 99;
    pc->moveCount = 7;
    pc->tryCount = 3;
    pc->hasBeamBubble = true;
    pc->scoreInfo->score = 1234;
    pc->colorList = {1, 1};
    pc->LoadLevel(level.get(), false, true);

    EXPECT_EQ(pc->currentLevel, level.get());
    EXPECT_TRUE(pc->isChallenge);
    // The label counts from one, so levelNumber 4 reads as Lv5.
    EXPECT_EQ(pc->LevelText->text(), "Lv5");
    EXPECT_EQ(pc->scoreText->text(), "0");
    EXPECT_EQ(pc->scoreInfo->score, 0);
    EXPECT_EQ(pc->remainCount, 12);
    EXPECT_EQ(pc->moveCount, 0);
    EXPECT_EQ(pc->tryCount, 0);
    EXPECT_FALSE(pc->hasBeamBubble);
    EXPECT_TRUE(pc->IsStart);
    EXPECT_EQ(pc->State(), GAMESTATE::PENDING);
    EXPECT_EQ(pc->shooterState, ShooterState::None);  // the intro holds the shooter
    EXPECT_FLOAT_EQ(pc->minX, -5.0f);
    EXPECT_FLOAT_EQ(pc->maxX, 5.0f);
    EXPECT_EQ(pc->scoreProgress->scores, (std::vector<int32_t>{100, 200, 300}));
    EXPECT_EQ(pc->grid->GetRemainCount(), 11);
    ASSERT_TRUE(pc->shooter);
    ASSERT_TRUE(pc->nextShooter);
    // Colour 1 is the only colour in both the board and the level's list, so the drawn colours are
    // certain whatever the seed.
    EXPECT_EQ(pc->shooter->c(), 1);
    EXPECT_EQ(pc->nextShooter->c(), 1);
    EXPECT_TRUE(pc->shooter->gameObject().activeSelf());
    EXPECT_TRUE(pc->nextShooter->gameObject().activeSelf());
    EXPECT_FALSE(pc->btnCancel->activeSelf());
    EXPECT_TRUE(pc->itemForm->activeSelf());
    ASSERT_NE(pc->Pump(), nullptr);
    EXPECT_EQ(pc->Pump()->State(), PUMP_STATE::IDLE);
    EXPECT_TRUE(pc->enabledPump);  // the turn loop's first step ran inside the set-up
}

TEST_F(LevelSetupTest, AReplayGivesEveryViewOfTheLastAttemptBack) {
    auto level = MakeLevel(Row(0, 1), 12, {1});
    LoadAndStart(level);
    Frames(2);
    const size_t inUse = BubblesInUse();
    EXPECT_EQ(inUse, 13u);  // 11 on the board, current and next
    // Each load must return the 13 views of the attempt before it. A single view kept back would
    // make the count grow with every replay, and one returned twice would show in the log check
    // after the loop.
    for (int i = 0; i < 3; ++i) {
        LoadAndStart(level);
        Frames(2);
        EXPECT_EQ(BubblesInUse(), inUse) << "replay " << i;
    }
    EXPECT_EQ(CountLogs("not handed out"), 0) << "a view was given back twice";
}

// The lowest row decides how far the board scrolls: rows down to 7 keep it at 0, from row 8 on
// it sits (h - 7.6) rows higher; the intro starts 15 rows lower and moves at 10 units a second,
// and reports the end half a second before its tween does.
TEST_F(LevelSetupTest, IntroScrollsTheBoardAndReportsTheReadyBeforeTheTweenEnds) {
    struct Case {
        int32_t h;
        float boardY;
        float readyAfter;  // seconds from LoadLevel to onPuzzleReady
    };
    // A row is about 0.866 units high. For h = 20 the board travels 12.4 + 15 rows, or 23.73
    // units, which takes 2.373 s at 10 units a second; less the half second, the ready comes at
    // 1.873 s.
    const float dy = Coordinate::sizeY;
    const Case cases[] = {
        {0, 0.0f, 15 * dy / 10 - 0.5f},
        {7, 0.0f, 15 * dy / 10 - 0.5f},
        {8, 0.3464f, (0.4f * dy + 15 * dy) / 10 - 0.5f},
        {20, 10.7384f, 1.87284f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("h = " + std::to_string(c.h));
        auto level = MakeLevel({{0, 0, 1, 0}, {0, c.h, 1, 0}});
        std::vector<std::string> order;
        float readyAt = -1;
        // The handlers hold references to this pass's locals, so they are cleared at the end of
        // the pass; otherwise the next load would call them after those locals are gone.
        pc->onPuzzleReady.Add([&] {
            order.push_back("ready");
            readyAt = rt::Time::time();
            // IsStart is still true while the ready is being reported and false once that frame is
            // over, so a listener sees the intro as running.
            EXPECT_TRUE(pc->IsStart);
        });
        pc->onItemReset.Add([&] { order.push_back("itemReset"); });
        const float start = rt::Time::time();
        // The expected times are in scaled time, so every case starts from a scale of 1.
        rt::Time::SetTimeScale(1);
        pc->LoadLevel(level.get(), false, false);
        EXPECT_NEAR(pc->grid->transform().localPosition().y, -15 * dy, 1e-4f) << "the intro starts 15 rows down";
        FramesUntil([&] { return readyAt >= 0; });
        EXPECT_NEAR(readyAt - start, c.readyAfter, kStep + 1e-4f);
        // With the check above this makes the window one-sided: the ready may be up to a frame
        // late, but never early.
        EXPECT_GE(readyAt - start, c.readyAfter - 1e-4f);
        EXPECT_FALSE(pc->IsStart);
        EXPECT_EQ(order, (std::vector<std::string>{"ready", "itemReset"}));
        // The ready comes half a second before the tween ends, so one more second lets the board,
        // shooter board and mascot reach their resting places.
        Frames(60);
        EXPECT_NEAR(pc->grid->transform().localPosition().y, c.boardY, 1e-3f);
        EXPECT_NEAR(pc->shooterBoard->transform().localPosition().y, -14.1f * dy, 1e-3f);
        EXPECT_NEAR(pc->dinoSpine->transform().localPosition().y, -14.1f * dy - 3.0f, 1e-3f);
        pc->onPuzzleReady.Clear();
        pc->onItemReset.Clear();
    }
}

TEST_F(LevelSetupTest, ADeepIntroTweenLastsItsDistanceOverTen) {
    auto level = MakeLevel({{0, 0, 1, 0}, {0, 20, 1, 0}});
    pc->LoadLevel(level.get(), false, false);
    // 2.37 s of tween: just before its end the board is short of the target, just after it is there.
    const float duration = (12.4f * Coordinate::sizeY + 15 * Coordinate::sizeY) / 10;
    EXPECT_NEAR(duration, 2.37284f, 1e-4f);
    // 2.373 s is 142.4 frames. The first check falls at frame 140, with the tween still running,
    // and the second at frame 144, past its end.
    Frames(static_cast<int>(std::floor(duration * 60)) - 2);
    EXPECT_LT(pc->grid->transform().localPosition().y, 10.7384f - 1e-4f);
    Frames(4);
    EXPECT_NEAR(pc->grid->transform().localPosition().y, 10.7384f, 1e-4f);
}

TEST_F(LevelSetupTest, ASpedUpIntroEndsSoonerAndTheScrollSetsTheTimeScaleBack) {
    auto level = MakeLevel({{0, 0, 1, 0}, {0, 20, 1, 0}});
    float readyAt = -1;
    pc->onPuzzleReady.Add([&] { readyAt = rt::Time::unscaledTime(); });
    const float start = rt::Time::unscaledTime();
    pc->LoadLevel(level.get(), false, false);
    rt::Time::SetTimeScale(2);  // what a touch on the play area does during the intro
    FramesUntil([&] { return readyAt >= 0; });
    // Measured in unscaled time, since at scale 2 the scaled clock would show the same 1.873 s as
    // before. The real wait is half of that, about 0.94 s.
    EXPECT_NEAR(readyAt - start, 1.87284f / 2, 2 * kStep);
    EXPECT_FLOAT_EQ(rt::Time::timeScale(), 1.0f);
}

TEST_F(LevelSetupTest, ATurnScrollWaitsATenthThenReportsAtOnceOrHalfASecondBeforeALongTween) {
    struct Case {
        int32_t newRow;  // the lowest row after the turn
        float reportAfter;
    };
    const float dy = Coordinate::sizeY;
    // Short move: (8.4 - 7.6) rows = 0.69 units, tween 0.087 s: reported after the 0.1 s wait.
    // Long move: 12.4 rows up = 10.74 units, tween 1.34 s: reported 0.5 s before it ends.
    const Case cases[] = {{8, 0.1f}, {7, 0.1f}, {20, 0.1f + 12.4f * dy * 0.125f - 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.newRow));
        auto level = MakeLevel({{0, 0, 1, 0}});
        LoadAndStart(level);
        // Puts a bubble straight into the grid, which changes the lowest row without firing a
        // shot, so that the scroll can be timed on its own.
        pc->grid->Create({1, c.newRow, 1, 0}, {1});
        float reportedAt = -1;
        const float start = rt::Time::time();
        pc->BoardPosition(false, [&](float t) {
            EXPECT_EQ(t, 0.0f);
            reportedAt = rt::Time::time();
        });
        // No frame has run since the call, so a report made inside BoardPosition itself would
        // already show here.
        EXPECT_LT(reportedAt, 0) << "the scroll first waits";
        FramesUntil([&] { return reportedAt >= 0; });
        EXPECT_NEAR(reportedAt - start, c.reportAfter, kStep + 1e-4f);
        Frames(120);
        // The same resting rule as in the intro: row 8 gives 0.4 rows, or 0.346 units, while row 7
        // stays at 0.
        const float expectY = c.newRow >= 8 ? (static_cast<float>(c.newRow) - 7.6f) * dy : 0.0f;
        EXPECT_NEAR(pc->grid->transform().localPosition().y, expectY, 1e-3f);
    }
}

TEST_F(LevelSetupTest, AScrollForgetsTheLastShotPathOnlyWhenTheBoardMoves) {
    auto level = MakeLevel({{0, 0, 1, 0}});
    LoadAndStart(level);
    pc->movePaths = {{0, 1, 0}};
    pc->bounceSound = {0};
    // The only bubble is in row 0, so the board is already where it belongs and the path must
    // survive.
    pc->BoardPosition(false, {});
    EXPECT_EQ(pc->movePaths.size(), 1u);
    // Row 9 asks for a board 1.4 rows higher. The path is checked with no frame in between, so it
    // has to be dropped in the call itself and not when the scroll ends.
    pc->grid->Create({1, 9, 1, 0}, {1});
    pc->BoardPosition(false, {});
    EXPECT_TRUE(pc->movePaths.empty());
    EXPECT_TRUE(pc->bounceSound.empty());
}

TEST_F(LevelSetupTest, AddMoveWorksOnlyWhileTheShooterWaits) {
    const ShooterState states[] = {ShooterState::Stay, ShooterState::Move, ShooterState::Park, ShooterState::None};
    for (ShooterState s : states) {
        SCOPED_TRACE(static_cast<int>(s));
        auto level = MakeLevel(Row(0, 1), 5, {1});
        LoadAndStart(level);
        std::vector<int32_t> remain, left;
        pc->onRemainCount.Add([&](int32_t n) { remain.push_back(n); });
        pc->onMoveLeft.Add([&](int32_t n) { left.push_back(n); });
        // Set by hand after the start, because LoadAndStart always leaves the shooter at Stay.
        pc->shooterState = s;
        pc->AddMove(3);
        // At Stay, 5 + 3 = 8 moves, and both events report the new total rather than the 3 added.
        // In the other states the call must change nothing and report nothing.
        if (s == ShooterState::Stay) {
            EXPECT_EQ(pc->remainCount, 8);
            EXPECT_EQ(remain, std::vector<int32_t>{8});
            EXPECT_EQ(left, std::vector<int32_t>{8});
        } else {
            EXPECT_EQ(pc->remainCount, 5);
            EXPECT_TRUE(remain.empty());
            EXPECT_TRUE(left.empty());
            EXPECT_EQ(pc->shooterState, s);
        }
        pc->onRemainCount.Clear();
        pc->onMoveLeft.Clear();
    }
}

// After the last move the queue's views are hidden; the moves of a continue show them again,
// the current always and the next from two moves on, without taking new views from the pool.
TEST_F(LevelSetupTest, AddMoveAfterTheLastMoveShowsTheQueueAgainWithoutNewViews) {
    struct Case {
        int32_t before, added;
        bool currentShown, nextShown;
    };
    const Case cases[] = {{0, 1, true, false}, {0, 5, true, true}, {1, 4, true, true}, {2, 3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.added));
        auto level = MakeLevel(Row(0, 1), c.before, {1});
        LoadAndStart(level);
        Frames(2);
        // With no moves left the views are only hidden: both still exist, which is what lets
        // AddMove show them again.
        ASSERT_TRUE(pc->shooter && pc->nextShooter);
        EXPECT_EQ(pc->shooter->gameObject().activeSelf(), c.before > 0);
        EXPECT_EQ(pc->nextShooter->gameObject().activeSelf(), c.before > 1);
        const auto current = pc->shooter, next = pc->nextShooter;
        const size_t inUse = BubblesInUse();
        // Repeated because a view taken from the pool by each call would raise the count round
        // after round.
        for (int round = 0; round < 3; ++round) {
            pc->remainCount = c.before;
            // The previous round's AddMove has shown the views, so their visibility is set back to
            // match the restored move count.
            if (pc->shooter) pc->shooter->gameObject().SetActive(c.before > 0);
            if (pc->nextShooter) pc->nextShooter->gameObject().SetActive(c.before > 1);
            pc->AddMove(c.added);
            Frames(1);
            EXPECT_EQ(pc->remainCount, c.before + c.added);
            EXPECT_EQ(pc->shooter->gameObject().activeSelf(), c.currentShown);
            EXPECT_EQ(pc->nextShooter->gameObject().activeSelf(), c.nextShown);
            EXPECT_EQ(pc->shooter, current);
            EXPECT_EQ(pc->nextShooter, next);
            EXPECT_EQ(BubblesInUse(), inUse) << "round " << round;
            EXPECT_EQ(pc->shooterState, ShooterState::Stay);
        }
    }
}

TEST_F(LevelSetupTest, StateLogsOnlyAChange) {
    auto level = MakeLevel(Row(0, 1));
    pc->LoadLevel(level.get(), false, false);
    // Drops what the load itself logged, so that only the calls below are counted.
    logs.clear();
    pc->SetState(GAMESTATE::PENDING);
    EXPECT_EQ(CountLogs("STATE CHANGED"), 0);
    pc->GameStart();
    // The game is already in PLAY, so this second start must not log. That leaves two changes in
    // all: to PLAY and to FINAL.
    pc->GameStart();
    pc->SetState(GAMESTATE::FINAL);
    EXPECT_EQ(CountLogs("STATE CHANGED"), 2);
    EXPECT_EQ(CountLogs("STATE CHANGED : PENDING => PLAY"), 1);
    EXPECT_EQ(CountLogs("STATE CHANGED : PLAY => FINAL"), 1);
}

TEST_F(LevelSetupTest, ContinueResumesTheLoopAtIdleInPlay) {
    auto level = MakeLevel(Row(0, 1), 3, {1});
    LoadAndStart(level);
    pc->SetState(GAMESTATE::OVER);
    // The turn loop ends in the course of its own frames, so it needs some to notice the OVER
    // state.
    Frames(2);
    EXPECT_FALSE(pc->enabledPump) << "a fail ends the turn loop";
    // Leaves a waiting match pump as the current one, so the IDLE state found after ContinueGame
    // must come from that call and not from before.
    pc->matchPump->isWait = true;
    pc->SetPump(pc->matchPump.get());
    pc->ContinueGame();
    EXPECT_EQ(pc->State(), GAMESTATE::PLAY);
    EXPECT_EQ(pc->Pump()->State(), PUMP_STATE::IDLE);
    EXPECT_TRUE(pc->enabledPump);
    // The loop could still stop on its first steps, so a few frames show that it keeps running and
    // rests at idle.
    Frames(5);
    EXPECT_TRUE(pc->enabledPump);
    EXPECT_EQ(pc->Pump()->State(), PUMP_STATE::IDLE);
}

TEST_F(LevelSetupTest, NextLevelIsNoneAfterAPackagesLastLevel) {
    Data::Package package;
    package.levels.emplace();
    for (int i = 0; i < 3; ++i) {
        auto l = std::make_shared<Data::Level>();
        l->num = i;
        package.levels->push_back(l);
    }
    EXPECT_EQ(LevelInfo::NextLevel(&package, (*package.levels)[0].get()), (*package.levels)[1].get());
    EXPECT_EQ(LevelInfo::NextLevel(&package, (*package.levels)[2].get()), nullptr);
    EXPECT_EQ(LevelInfo::PrevLevel(&package, (*package.levels)[0].get()), nullptr);
    EXPECT_EQ(LevelInfo::PrevLevel(&package, (*package.levels)[2].get()), (*package.levels)[1].get());
    // A level that is not in the package, with a num beyond its last one (2), has no next level
    // either.
    Data::Level stray;
    stray.num = 40;
    EXPECT_EQ(LevelInfo::NextLevel(&package, &stray), nullptr);
}

}  // namespace
}  // namespace plk::test
