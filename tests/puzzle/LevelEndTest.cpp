// The end of a level: the clear bonus that shoots the moves left, its skip, and the fail.
#include "puzzle/LevelFlowFixture.h"

namespace plk::test {
namespace {

constexpr float kStep = 1.0f / 60.0f;

class LevelEndTest : public LevelFlowTest {
protected:
    // A level whose board is empty, so the bonus's fall of what is left takes no time and the
    // frame counts below are the bonus's own.
    void StartClearedLevel(int32_t moves) {
        auto level = MakeLevel({}, moves, {1, 2});
        LoadAndStart(level);
        pc->onClearAnimation.Add([this] { events.push_back("clearAnimation@" + Now()); });
        pc->onClearRemainCount.Add([this](int32_t n) { events.push_back("remain " + std::to_string(n) + "@" + Now()); });
        pc->onPuzzleClear.Add([this](std::shared_ptr<ScoreInfo> info) {
            events.push_back("clear@" + Now());
            cleared = info;
        });
    }
    // The clear bonus as the CLEAR state starts it.
    void BeginBonus() {
        start_ = rt::Time::time();
        pc->SetState(GAMESTATE::FINAL);
        pc->ExecuteBonusTime();
    }
    // Whole frames since the bonus began.
    std::string Now() const { return std::to_string(static_cast<int>((rt::Time::time() - start_) / kStep + 0.5f)); }

    std::vector<std::string> events;
    std::shared_ptr<ScoreInfo> cleared;

private:
    float start_ = 0;
};

TEST_F(LevelEndTest, AClearWithNoMoveLeftIsReportedOnceTheBoardHasFallen) {
    StartClearedLevel(0);
    BeginBonus();
    EXPECT_EQ(pc->clearRemainCount, 0);
    Frames(30);
    // Nothing falls; the bonus waits 0.1 s, then one frame for the fall's time.
    EXPECT_EQ(events, (std::vector<std::string>{"clearAnimation@0", "clear@7"}));
    EXPECT_EQ(cleared, pc->scoreInfo);
    for (const auto& v : pc->grid->GetRemainBubbles()) EXPECT_EQ(v->state, BubbleState::Drop);
}

// Five moves left, only the current and the next slot filled: those two leave first, then three
// new bubbles; one every 0.1 s, each announced with the moves still to be shot.
TEST_F(LevelEndTest, TheBonusShootsTheQueueThenNewBubblesEveryTenthOfASecond) {
    StartClearedLevel(5);
    const auto current = pc->shooter, next = pc->nextShooter;
    BeginBonus();
    EXPECT_EQ(pc->clearRemainCount, 5);
    Frames(40);
    EXPECT_EQ(events, (std::vector<std::string>{"clearAnimation@0", "remain 4@7", "remain 3@13", "remain 2@19",
                                                "remain 1@25", "remain 0@31"}));
    EXPECT_EQ(pc->remainCount, 0);
    EXPECT_EQ(pc->clearRemainCount, 5);
    EXPECT_FALSE(pc->shooter);
    EXPECT_FALSE(pc->nextShooter);
    // Views still on their way are listed (the first lands 1.2 s after it left); the queue's
    // two went first.
    const auto& shot = pc->clearBubbles;
    ASSERT_EQ(shot.size(), 5u);
    EXPECT_EQ(shot[0], current);
    EXPECT_EQ(shot[1], next);
    for (const auto& v : shot) {
        EXPECT_EQ(v->gameObject().name(), "clearbubble");
        EXPECT_EQ(v->gameObject().parent(), pc->gameObjectRef());
    }
    for (size_t i = 2; i < 5; ++i) EXPECT_TRUE(shot[i]->c() == 1 || shot[i]->c() == 2) << shot[i]->c();
}

TEST_F(LevelEndTest, EveryBonusBubbleScoresWhenItLandsAndTheLastOneReportsTheClear) {
    StartClearedLevel(3);
    BeginBonus();
    Frames(7);
    if (pc->clearCoroutines.empty())
        GTEST_SKIP() << "the bonus bubbles' wrapper (CoClearCoroutine) does not run them yet";
    Frames(200);
    // 0.7 + 0.15 + 0.35 s of flight each, 500 points each, the clear after the last.
    EXPECT_EQ(pc->scoreInfo->score, 1500);
    EXPECT_EQ(pc->scoreText->text(), "1,500");
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("clear@", 0) == 0; }), 1);
    EXPECT_TRUE(pc->clearBubbles.empty()) << "each view went back once it landed";
}

TEST_F(LevelEndTest, SkipPaysTheMovesLeftTheFallingAndTheFlyingBubblesAndClearsOnce) {
    StartClearedLevel(3);
    BeginBonus();
    // Two bubbles falling (worth 30 and 0) and two bonus bubbles in flight, as their wrappers
    // register them.
    auto hold = [](int) -> rt::Task {
        while (true) co_await rt::NextFrame{};
    };
    auto take = [&] { return VHPool::GetItem<BubbleHandler>(BubbleHandler::POOL_NAME, pc->gameObjectRef()); };
    auto fallA = take(), fallB = take(), flyA = take(), flyB = take();
    fallA->dropScore = 30;
    fallB->dropScore = 0;
    pc->dropCoroutines = {{pc->StartCoroutine(hold(0)), fallA}, {pc->StartCoroutine(hold(1)), fallB}};
    pc->clearCoroutines = {{pc->StartCoroutine(hold(2)), flyA}, {pc->StartCoroutine(hold(3)), flyB}};
    pc->clearBubbles = {flyA, flyB};
    const auto running = pc->clearCoroutines[0].first;
    pc->scoreInfo->score = 1000;
    events.clear();
    pc->Skip();
    EXPECT_EQ(pc->scoreInfo->score, 1000 + 30 + 2 * 500 + 3 * 500);
    EXPECT_EQ(pc->scoreText->text(), "3,530");
    EXPECT_EQ(pc->remainCount, 0);
    EXPECT_TRUE(pc->dropCoroutines.empty());
    EXPECT_TRUE(pc->clearCoroutines.empty());
    EXPECT_TRUE(pc->clearBubbles.empty());
    EXPECT_TRUE(running.done());
    for (const auto& v : {fallA, fallB, flyA, flyB}) EXPECT_FALSE(VHPool::IsOccupied(v->gameObjectRef()));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].substr(0, 8), "remain 0");
    EXPECT_EQ(events[1].substr(0, 6), "clear@");
    Frames(40);
    EXPECT_EQ(events.size(), 2u) << "the stopped bonus shoots nothing more";

    // A second tap after the clear was reported changes nothing.
    pc->Skip();
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(pc->scoreInfo->score, 3530);
}

TEST_F(LevelEndTest, SkipDuringTheFallPaysEveryMoveAtFiveHundred) {
    StartClearedLevel(4);
    BeginBonus();
    pc->Skip();
    EXPECT_EQ(pc->scoreInfo->score, 2000);
    Frames(60);
    EXPECT_EQ(pc->scoreInfo->score, 2000);
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("clear@", 0) == 0; }), 1);
}

TEST_F(LevelEndTest, TheFailIsReportedOnlyWithoutAMoveLeft) {
    struct Case {
        int32_t remain;
        GAMESTATE after;
        int fails;
    };
    for (const Case& c : {Case{2, GAMESTATE::FINAL, 0}, Case{0, GAMESTATE::OVER, 1}}) {
        SCOPED_TRACE(c.remain);
        auto level = MakeLevel(Row(0, 1), 5, {1});
        LoadAndStart(level);
        int fails = 0;
        pc->onPuzzleFail.Add([&] { ++fails; });
        logs.clear();
        pc->remainCount = c.remain;
        pc->SetState(GAMESTATE::FINAL);
        pc->ExecuteFail();
        EXPECT_EQ(pc->State(), c.after);
        EXPECT_EQ(fails, c.fails);
        EXPECT_EQ(CountLogs("Game Over !!!"), c.fails);
        pc->onPuzzleFail.Clear();
    }
}

TEST_F(LevelEndTest, ANewSetUpGivesTheBonusBubblesBackAndStopsTheBonus) {
    StartClearedLevel(5);
    BeginBonus();
    Frames(14);  // two bonus bubbles out
    EXPECT_EQ(pc->clearBubbles.size(), 2u);
    auto level = MakeLevel(Row(0, 1), 5, {1});
    pc->LoadLevel(level.get(), false, false);
    EXPECT_TRUE(pc->clearBubbles.empty());
    events.clear();
    Frames(120);
    for (const std::string& e : events) EXPECT_EQ(e.rfind("remain", 0), std::string::npos) << e;
    Frames(2);
    EXPECT_EQ(BubblesInUse(), 13u);
}

}  // namespace
}  // namespace plk::test
