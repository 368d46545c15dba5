// The turn loop: the states a landed shot goes through, frame by frame, and the per-frame
// dispatch on the shooter state. The shots here pop nothing, so the rules of the pops, drops and
// clouds play no part: only the loop's own waits do.
#include <map>

#include "puzzle/LevelFlowFixture.h"
#include "runtime/render/Animator.h"

namespace plk::test {
namespace {

class TurnLoopTest : public LevelFlowTest {
protected:
    // Lands a shot as the landing does: the MATCH state reset and made current.
    void Land() {
        pc->matchPump->ResetPump();
        pc->SetPump(pc->matchPump.get());
    }
    // The state after each frame until the loop rests (IDLE again, or the game state is no
    // longer PLAY), at most `limit` frames.
    std::vector<PUMP_STATE> Trace(int limit = 300) {
        std::vector<PUMP_STATE> out;
        for (int i = 0; i < limit; ++i) {
            Frames(1);
            out.push_back(pc->Pump()->State());
            if (out.back() == PUMP_STATE::IDLE || pc->State() != GAMESTATE::PLAY) break;
        }
        return out;
    }
    // Runs of equal states: (state, frames).
    static std::vector<std::pair<PUMP_STATE, int>> Runs(const std::vector<PUMP_STATE>& trace) {
        std::vector<std::pair<PUMP_STATE, int>> out;
        for (PUMP_STATE s : trace) {
            if (out.empty() || out.back().first != s) out.push_back({s, 0});
            ++out.back().second;
        }
        return out;
    }
};

using Phase = std::pair<PUMP_STATE, int>;
constexpr PUMP_STATE MATCH = PUMP_STATE::MATCH, CLOUD = PUMP_STATE::CLOUD, SPIKE = PUMP_STATE::SPIKE,
                     END = PUMP_STATE::END, CLEAR = PUMP_STATE::CLEAR, FAIL = PUMP_STATE::FAIL, IDLE = PUMP_STATE::IDLE;

// Each row: the board after the shot and the moves left; the states seen after each frame.
// MATCH and CLOUD each wait out one frame time after their first call (so each is current for
// three frames); SPIKE passes at once; END waits for its board scroll (0.1 s, the board already
// in place) and decides in the frame after; CLEAR and FAIL take one frame to set the game state.
TEST_F(TurnLoopTest, AShotThatPopsNothingPassesEveryStateInItsFrames) {
    struct Case {
        const char* name;
        std::vector<Data::Bubble> board;
        int32_t remainAfter;
        std::vector<Phase> runs;
        GAMESTATE state;
    };
    const std::vector<Case> cases = {
        {"goes on", Row(0, 1), 5, {{MATCH, 2}, {CLOUD, 3}, {SPIKE, 1}, {END, 8}, {IDLE, 1}}, GAMESTATE::PLAY},
        {"last move fails", Row(0, 1), 0, {{MATCH, 2}, {CLOUD, 3}, {SPIKE, 1}, {END, 8}, {FAIL, 2}}, GAMESTATE::OVER},
        // No colour-carrying bubble left: cleared, also when no move is left.
        {"clears", Row(0, 0, ToInt(BubbleType::Wood)), 5, {{MATCH, 2}, {CLOUD, 3}, {SPIKE, 1}, {END, 8}, {CLEAR, 1}, {IDLE, 1}},
         GAMESTATE::FINAL},
        {"clear beats fail", Row(0, 0, ToInt(BubbleType::Wood)), 0,
         {{MATCH, 2}, {CLOUD, 3}, {SPIKE, 1}, {END, 8}, {CLEAR, 1}, {IDLE, 1}}, GAMESTATE::FINAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto level = MakeLevel(c.board, 6, {1});
        LoadAndStart(level);
        int fails = 0, clears = 0;
        pc->onPuzzleFail.Add([&] { ++fails; });
        pc->onClearAnimation.Add([&] { ++clears; });
        Frames(3);
        EXPECT_EQ(pc->Pump()->State(), IDLE) << "the loop rests until a shot lands";
        pc->remainCount = c.remainAfter;
        Land();
        EXPECT_EQ(Runs(Trace()), c.runs);
        EXPECT_EQ(pc->State(), c.state);
        EXPECT_EQ(fails, c.state == GAMESTATE::OVER ? 1 : 0);
        EXPECT_EQ(clears, c.state == GAMESTATE::FINAL ? 1 : 0);
        if (c.state == GAMESTATE::OVER) {
            EXPECT_FALSE(pc->enabledPump) << "the fail ends the routine in its frame";
            EXPECT_EQ(CountLogs("Game Over !!!"), 1);
        }
        if (c.state == GAMESTATE::FINAL) {
            // From now on the loop no longer advances.
            Frames(10);
            EXPECT_EQ(pc->Pump()->State(), IDLE);
            EXPECT_TRUE(pc->enabledPump);
        }
        logs.clear();
        pc->onPuzzleFail.Clear();
        pc->onClearAnimation.Clear();
    }
}

TEST_F(TurnLoopTest, TheLoopDoesNotAdvanceOutsidePlay) {
    for (GAMESTATE s : {GAMESTATE::PENDING, GAMESTATE::PAUSE, GAMESTATE::FINAL}) {
        SCOPED_TRACE(ToString(s));
        auto level = MakeLevel(Row(0, 1), 6, {1});
        LoadAndStart(level);
        pc->SetState(s);
        Land();
        Frames(30);
        EXPECT_EQ(pc->Pump()->State(), MATCH);
        EXPECT_FALSE(pc->matchPump->isWait) << "MATCH was never entered";
        EXPECT_TRUE(pc->enabledPump);
        pc->SetState(GAMESTATE::PLAY);
        EXPECT_EQ(Runs(Trace()).front(), Phase(MATCH, 2));
    }
}

TEST_F(TurnLoopTest, ASecondStartOfTheRoutineEndsAtOnceAndLeavesTheFirstRunning) {
    auto level = MakeLevel(Row(0, 1), 6, {1});
    LoadAndStart(level);
    rt::Routine second = pc->StartCoroutine(pc->CoPump());
    EXPECT_TRUE(second.done());
    EXPECT_TRUE(pc->enabledPump);
    Land();
    EXPECT_EQ(Runs(Trace()).back(), Phase(IDLE, 1)) << "the first run still drives the loop";
}

TEST_F(TurnLoopTest, AfterAFailTheContinueStartsFromIdle) {
    auto level = MakeLevel(Row(0, 1), 6, {1});
    LoadAndStart(level);
    pc->remainCount = 0;
    Land();
    Trace();
    ASSERT_EQ(pc->State(), GAMESTATE::OVER);
    pc->shooterState = ShooterState::Stay;
    pc->AddMove(5);
    pc->ContinueGame();
    EXPECT_EQ(pc->State(), GAMESTATE::PLAY);
    Frames(5);
    EXPECT_EQ(pc->Pump()->State(), IDLE);
    EXPECT_TRUE(pc->enabledPump);
    Land();
    EXPECT_EQ(Runs(Trace()), (std::vector<Phase>{{MATCH, 2}, {CLOUD, 3}, {SPIKE, 1}, {END, 8}, {IDLE, 1}}));
    EXPECT_EQ(pc->State(), GAMESTATE::PLAY);
}

TEST_F(TurnLoopTest, CloudWaitIsTheReportedTimeCountedDownByFrames) {
    auto level = MakeLevel(Row(0, 1), 6, {1});
    LoadAndStart(level);
    // A cloud removal reports 0.5 s; the state stays until the time has run out.
    pc->cloudPump->ResetPump();
    pc->cloudPump->isWait = true;
    pc->cloudPump->waitTime = 0.5f;
    pc->SetPump(pc->cloudPump.get());
    auto runs = Runs(Trace());
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, CLOUD);
    EXPECT_EQ(runs[0].second, 30);  // 0.5 s at 1/60 s a frame: the 31st frame goes on
    EXPECT_EQ(runs[1], Phase(SPIKE, 1));
}

TEST_F(TurnLoopTest, AReleaseIsRefusedWithoutAMoveAndHeldWhileATurnRuns) {
    struct Case {
        const char* name;
        int32_t remain;
        GAMESTATE state;
        bool turnRunning;
        ShooterState after;
    };
    const Case cases[] = {
        {"no move left", 0, GAMESTATE::PLAY, false, ShooterState::Stay},
        {"no move left while END runs", 0, GAMESTATE::PLAY, true, ShooterState::Stay},
        {"level being decided", 3, GAMESTATE::FINAL, false, ShooterState::Stay},
        {"turn still running", 3, GAMESTATE::PLAY, true, ShooterState::Move},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto level = MakeLevel(Row(0, 1), 6, {1});
        LoadAndStart(level);
        pc->remainCount = c.remain;
        if (c.turnRunning) {
            pc->endPump->ResetPump();
            pc->endPump->isWait = true;  // waiting for a board scroll that has not ended
            pc->SetPump(pc->endPump.get());
        }
        pc->SetState(c.state);
        pc->shooterState = ShooterState::Move;
        Frames(1);
        EXPECT_EQ(pc->shooterState, c.after);
    }
}

TEST_F(TurnLoopTest, TheDispatchWaitsForTheQueueAndTheCurtain) {
    auto level = MakeLevel(Row(0, 1), 6, {1});
    LoadAndStart(level);
    pc->remainCount = 0;
    pc->ballChangeState = BallChangeState::Change;
    pc->shooterState = ShooterState::Move;
    Frames(1);
    EXPECT_EQ(pc->shooterState, ShooterState::Move) << "nothing is dispatched during a queue move";
    pc->ballChangeState = BallChangeState::None;
    pc->playCurtain = rt::GameObject::Create("curtain");
    Frames(1);
    EXPECT_EQ(pc->shooterState, ShooterState::Move) << "nothing is dispatched behind the curtain";
    pc->playCurtain->SetActive(false);
    Frames(1);
    EXPECT_EQ(pc->shooterState, ShooterState::Stay);
}

// A state of 0.5 s plays until its normalised time reaches 1, not until it passes its length.
TEST_F(TurnLoopTest, AnAnimatorPlaysUntilItsStateHasRunOnce) {
    auto go = rt::GameObject::Create("beam");
    auto animator = go->AddComponent<rt::Animator>();
    animator->AddState("play", 0.5f);
    animator->Play("play", 0, 0);
    Frames(18);  // 0.3 s: normalised 0.6, beyond the state's length of 0.5
    EXPECT_TRUE(PuzzleCtrl::AnimatorIsPlaying(*animator));
    Frames(14);  // 0.53 s
    EXPECT_FALSE(PuzzleCtrl::AnimatorIsPlaying(*animator));
}

}  // namespace
}  // namespace plk::test
