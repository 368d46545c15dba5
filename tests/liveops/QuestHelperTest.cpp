/*
 * Checks the weekend quest from its calendar to its rewards, with a clock set by each test and a
 * small event table in place of the game's own. Init picks the week's event and reads back stored
 * progress; during a level Collect raises a running count, and SaveCollect adds it to the stage
 * and writes it out, while ResetCount throws it away. Completed stages then wait for ClaimReward.
 * QuestHelper keeps all this in static state, so the order of calls in a test matters, and the
 * last test reaches the same state through the hooks used by the level flow, the map and the pop
 * sequence.
 */
#include "liveops/QuestHelper.h"

#include <string>
#include <utility>
#include <vector>

#include "liveops/LiveopsArea.h"
#include "liveops/LiveopsFixture.h"
#include "puzzle/QuestHook.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "screens/LevelQuest.h"
#include "screens/MapFeatures.h"
#include "wallet/Wallet.h"

namespace {

using plk::test::LiveopsTest;

class QuestTest : public LiveopsTest {
protected:
    void SetUp() override {
        LiveopsTest::SetUp();
        // Five events, so that the week's turn and the Valentine position can be told apart.
        SetTable({Event(0, 0, 0, {30, 60, 90}), Event(1, 7, -1, {3, 8, 15}), Event(2, 0, 4, {40, 80, 120}),
                  Event(3, 12, -1, {2, 4, 6}), Event(4, 0, 2, {30, 60, 90})});
        // Switches off the stricter rule for a first weekend, so that the tests see the plain
        // window; the one test about that rule sets the flag back to 1.
        rt::Store::SetInt(QuestHelper::isFirstWeekendQuest, 0);
    }
    // Opens the quest on Saturday 3 February 2024 (day 34, week 4) at 10:00.
    void OpenWeekend() {
        SetNow(Local(2024, 2, 3, 10));
        QuestHelper::Init();
        // Returns from this helper only, so a test goes on even if the quest failed to open.
        ASSERT_TRUE(QuestHelper::isShowWeekendQuest);
    }
    // Plays a level that counts n goal bubbles and is cleared.
    static void ClearLevel(int n, int block, int color) {
        // The order is that of a real level: drop what an earlier level left, count, then commit.
        // Bubbles that don't match the event add nothing, as Collect refuses them.
        QuestHelper::ResetCount();
        for (int i = 0; i < n; ++i) QuestHelper::Collect(block, color);
        QuestHelper::SaveCollect();
    }
};

// The start is inclusive and the end exclusive: 07:00:00 on Saturday is open, 19:00:00 on Monday
// is already closed.
TEST_F(QuestTest, TheWindowRunsFromSaturdaySevenToMondayNineteenLocal) {
    struct Case {
        TimePoint at;
        bool open;
    };
    const Case cases[] = {
        {Local(2024, 2, 2, 23, 59, 59), false},  // Friday
        {Local(2024, 2, 3, 6, 59, 59), false},  {Local(2024, 2, 3, 7, 0, 0), true},
        {Local(2024, 2, 4, 12, 0, 0), true},  // Sunday
        {Local(2024, 2, 5, 18, 59, 59), true},  {Local(2024, 2, 5, 19, 0, 0), false},
        {Local(2024, 2, 6, 10, 0, 0), false},  // Tuesday
    };
    for (const Case& c : cases) {
        SetNow(c.at);
        EXPECT_EQ(QuestHelper::IsShowWeekendQuest(), c.open) << rt::Calendar::LocalNow().time_since_epoch().count();
        // The two dates are compared only inside the window, and stay the same whichever of its
        // days asks.
        if (c.open) {
            EXPECT_EQ(QuestHelper::GetWeekendStartDate(), Local(2024, 2, 3, 7));
            EXPECT_EQ(QuestHelper::GetWeekendEndDate(), Local(2024, 2, 5, 19));
        }
    }
}

// The limit lies between two neighbouring levels: 22 keeps the quest closed, 23 opens it at the
// same moment.
TEST_F(QuestTest, UpToLevelTwentyTwoTheQuestStaysClosed) {
    SetNow(Local(2024, 2, 3, 10));
    SetLastLevel(22);
    EXPECT_FALSE(QuestHelper::IsShowWeekendQuest());
    SetLastLevel(23);
    EXPECT_TRUE(QuestHelper::IsShowWeekendQuest());
}

TEST_F(QuestTest, AFirstWeekendOpensOnlyWithFifteenHoursLeft) {
    rt::Store::SetInt(QuestHelper::isFirstWeekendQuest, 1);
    // The window ends on Monday at 19:00. At 04:00:01 one second is missing from the fifteen
    // hours, while at 04:00:00 they are exactly there, which is enough.
    SetNow(Local(2024, 2, 5, 4, 0, 1));  // 14:59:59 left
    EXPECT_FALSE(QuestHelper::IsShowWeekendQuest());
    // A refusal leaves the flag at 1. The query that succeeds sets it to 0, so IsShowWeekendQuest
    // is not a pure question: asking it can change the stored state.
    EXPECT_EQ(rt::Store::GetInt(QuestHelper::isFirstWeekendQuest, -1), 1);
    SetNow(Local(2024, 2, 5, 4, 0, 0));
    EXPECT_TRUE(QuestHelper::IsShowWeekendQuest());
    EXPECT_EQ(rt::Store::GetInt(QuestHelper::isFirstWeekendQuest, -1), 0);
    // From then on the whole window is open.
    SetNow(Local(2024, 2, 5, 18, 0, 0));
    EXPECT_TRUE(QuestHelper::IsShowWeekendQuest());
}

TEST_F(QuestTest, TheSaturdayIsTheMostRecentOne) {
    for (int d = 3; d <= 9; ++d) {  // Saturday 3 to Friday 9 February 2024
        SetNow(Local(2024, 2, static_cast<unsigned>(d), 23, 30));
        // The answer is midnight at the start of that Saturday. Saturday gives itself, and Friday
        // the 9th goes back six days.
        EXPECT_EQ(QuestHelper::GetThisSaturday(), Local(2024, 2, 3)) << "day " << d;
    }
    // Saturday 00:00 local is already the new week, though UTC is still on Friday.
    SetNow(Local(2024, 2, 10, 0, 0));
    EXPECT_EQ(QuestHelper::GetThisSaturday(), Local(2024, 2, 10));
}

// The week is counted at the weekend's Saturday, and the event is that count modulo the table
// size. For 3 February, week 4 of five events gives 4; Monday the 5th is still week 4. If 14
// February falls on the Saturday or within the six days after it, index 2 is taken instead: 10
// February 2024 is week 5, whose own turn would be 0.
TEST_F(QuestTest, TheEventOfTheWeekAndTheValentineWeek) {
    struct Case {
        TimePoint at;
        int weeks;
        int event;
    };
    const Case cases[] = {
        {Local(2024, 1, 6, 10), 0, 0},   // day 6
        {Local(2024, 2, 3, 10), 4, 4},   // day 34
        {Local(2024, 2, 5, 10), 4, 4},   // the Monday of that weekend
        {Local(2024, 2, 10, 10), 5, 2},  // 14 February is the Wednesday after
        {Local(2026, 2, 14, 10), 6, 2},  // 14 February on the Saturday
        {Local(2027, 2, 14, 10), 6, 2},  // on the Sunday after the Saturday
        {Local(2025, 2, 8, 10), 5, 2},   // on the Friday after: six days on
        {Local(2026, 2, 7, 10), 5, 0},   // seven days on: the week's own turn
        {Local(2024, 2, 17, 10), 6, 1},  // the weekend after
    };
    for (const Case& c : cases) {
        SetNow(c.at);
        QuestHelper::Init();
        ASSERT_TRUE(QuestHelper::isShowWeekendQuest);
        EXPECT_EQ(QuestHelper::weeks, c.weeks);
        // Stops here on an empty pointer, as the next line reads through it.
        ASSERT_TRUE(QuestHelper::todayQuest);
        EXPECT_EQ(QuestHelper::todayQuest->index, c.event) << QuestHelper::todayQuest->name.value_or("");
    }
}

TEST_F(QuestTest, AnEmptyTableClosesTheQuestInsteadOfDividingByZero) {
    SetTable({});
    SetNow(Local(2024, 2, 3, 10));
    rt::LogCapture log;
    QuestHelper::Init();
    EXPECT_FALSE(QuestHelper::isShowWeekendQuest);
    EXPECT_FALSE(QuestHelper::todayQuest);
    EXPECT_TRUE(log.ContainsPart("the weekend-quest table is empty"));
    // With no event chosen, Collect has to answer false and not look for a goal.
    EXPECT_FALSE(QuestHelper::Collect(0, 0));
}

TEST_F(QuestTest, AValentineWeekWithoutAThirdEventTakesTheWeeksTurn) {
    SetTable({Event(0, 0, 0, {30}), Event(1, 0, 1, {30})});
    SetNow(Local(2024, 2, 10, 10));  // week 5
    rt::LogCapture log;
    QuestHelper::Init();
    ASSERT_TRUE(QuestHelper::todayQuest);
    // Index 2 doesn't exist in a table of two, so the ordinary turn applies: week 5 modulo 2 is 1.
    EXPECT_EQ(QuestHelper::todayQuest->index, 1);
    EXPECT_TRUE(log.ContainsPart("the Valentine week needs a third event"));
}

TEST_F(QuestTest, CollectCountsMatchingGoalsAndRaisesOnCollect) {
    OpenWeekend();  // event 4: colour 2 bubbles only
    std::vector<std::pair<std::string, int32_t>> raised;
    // Listeners get the running count of the level, not the step, so two matching bubbles arrive
    // as 1 and then 2.
    QuestHelper::OnCollect.Add([&](std::string sprite, int32_t n) { raised.emplace_back(sprite, n); });
    QuestHelper::ResetCount();
    // The right block in the wrong colour is refused, and so is the right colour on another block
    // on the next line; both have to match.
    EXPECT_FALSE(QuestHelper::Collect(0, 1));
    EXPECT_FALSE(QuestHelper::Collect(7, 2));
    EXPECT_TRUE(QuestHelper::Collect(0, 2));
    EXPECT_TRUE(QuestHelper::Collect(0, 2));
    EXPECT_EQ(QuestHelper::count, 2);
    EXPECT_EQ(raised, (std::vector<std::pair<std::string, int32_t>>{{"bbl_blue", 1}, {"bbl_blue", 2}}));

    // A block of colour -1 counts every colour of its kind.
    SetNow(Local(2024, 2, 17, 10));  // event 1: bombs of any colour
    // Moving the clock alone doesn't change the event; Init has to run again to pick the new one.
    QuestHelper::Init();
    QuestHelper::ResetCount();
    EXPECT_TRUE(QuestHelper::Collect(7, 0));
    EXPECT_TRUE(QuestHelper::Collect(7, 5));
    EXPECT_FALSE(QuestHelper::Collect(0, 0));

    // Closed, nothing counts.
    SetNow(Local(2024, 2, 20, 10));
    // A Tuesday, outside the window.
    QuestHelper::Init();
    EXPECT_FALSE(QuestHelper::Collect(7, 0));
}

TEST_F(QuestTest, StagesProgressThroughClearsAndDropTheSurplus) {
    OpenWeekend();  // stages 30, 60, 90 of colour 2
    EXPECT_TRUE(QuestHelper::IsNewWeekendQuest());
    QuestHelper::ShownNewWeekendQuest();
    // The stored fields are year, week, stage and bubbles collected in that stage. The year and
    // the week tie the progress to one weekend.
    EXPECT_EQ(rt::Store::GetString(QuestHelper::weekendQuestKey), "2024,4,0,0");
    EXPECT_FALSE(QuestHelper::IsNewWeekendQuest());
    int completed = 0;
    QuestHelper::OnCompleteWeekendQuest.Add([&] { ++completed; });

    ClearLevel(25, 0, 2);
    EXPECT_EQ(rt::Store::GetString(QuestHelper::weekendQuestKey), "2024,4,0,25");
    // Nothing is left pending, so SaveCollect has already flushed the store and a cleared level
    // survives a sudden exit.
    EXPECT_EQ(rt::Store::PendingChanges(), 0u);

    // A failed level: counted, never saved, forgotten when the next level starts.
    QuestHelper::ResetCount();
    // Forty would be more than enough for the stage of 30, which shows that counting alone
    // completes nothing; the 25 saved before stay untouched.
    for (int i = 0; i < 40; ++i) QuestHelper::Collect(0, 2);
    QuestHelper::ResetCount();
    EXPECT_EQ(QuestHelper::count, 0);
    EXPECT_EQ(QuestHelper::collectCount, 25);

    ClearLevel(10, 0, 2);  // 35 of 30: the stage completes, five are lost
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(QuestHelper::questNumber, 1);
    EXPECT_EQ(QuestHelper::collectCount, 0);
    EXPECT_EQ(rt::Store::GetString(QuestHelper::weekendQuestKey), "2024,4,1,0");

    // One clear completes at most one stage, however many it counts.
    ClearLevel(500, 0, 2);
    // Stage 1 asks for 60 and stage 2 for 90. The 500 would cover both, yet the number moves only
    // from 1 to 2, and the rest is dropped.
    EXPECT_EQ(QuestHelper::questNumber, 2);
    EXPECT_EQ(QuestHelper::collectCount, 0);

    // Read back by a later start of the same weekend.
    QuestHelper::Reset();
    // With the state in memory cleared just before, what Init finds now can only come from the
    // store. Sunday evening belongs to the same week, so the progress is accepted.
    SetNow(Local(2024, 2, 4, 20));
    QuestHelper::Init();
    EXPECT_FALSE(QuestHelper::isNewWeekendQuest);
    EXPECT_EQ(QuestHelper::questNumber, 2);
    EXPECT_TRUE(QuestHelper::isShowWeekendQuest);

    ClearLevel(90, 0, 2);
    EXPECT_EQ(QuestHelper::questNumber, 3);
    // The quest disappears only at the next Init, not within the clear that finished it.
    QuestHelper::Init();
    EXPECT_FALSE(QuestHelper::isShowWeekendQuest);  // every stage done
    EXPECT_TRUE(QuestHelper::IsGetWeekendQuestAllReward());
}

TEST_F(QuestTest, ProgressOfAnotherWeekOrUnreadableProgressStartsAfresh) {
    // In turn: another week, another year, a stage that is no number, a missing field and a
    // negative stage. Each must be discarded as a whole, not partly used.
    const char* stored[] = {"2024,3,2,12", "2023,4,2,12", "2024,4,x,1", "2024,4,1", "2024,4,-1,0", ""};
    for (const char* text : stored) {
        rt::Store::SetString(QuestHelper::weekendQuestKey, text);
        rt::Store::SetInt(QuestHelper::weekendQuestRewardKey, 1);
        OpenWeekend();
        EXPECT_EQ(QuestHelper::questNumber, 0) << text;
        EXPECT_EQ(QuestHelper::collectCount, 0) << text;
        // -1 means that no reward has been claimed yet; a claimed one is recorded by its index,
        // starting at 0.
        EXPECT_EQ(QuestHelper::rewardIndex, -1) << text;
        EXPECT_TRUE(QuestHelper::isNewWeekendQuest) << text;
    }
    rt::Store::SetString(QuestHelper::weekendQuestKey, "2024,4,2,12");
    OpenWeekend();
    EXPECT_EQ(QuestHelper::questNumber, 2);
    EXPECT_EQ(QuestHelper::collectCount, 12);
    // The reward key still holds the 1 written in the last pass of the loop, so starting afresh
    // resets the index in memory but doesn't overwrite the stored key.
    EXPECT_EQ(QuestHelper::rewardIndex, 1);
}

TEST_F(QuestTest, AStagePastTheEventsStagesClosesTheQuest) {
    OpenWeekend();
    // What Init would have hidden, reached without it (the stages changed under a running level).
    QuestHelper::questNumber = 3;
    QuestHelper::isShowWeekendQuest = true;
    QuestHelper::ResetCount();
    QuestHelper::Collect(0, 2);
    rt::LogCapture log;
    // Must close the quest before looking up a quantity for stage 3, and must not write such a
    // stage to the store, as the last check confirms.
    QuestHelper::SaveCollect();
    EXPECT_FALSE(QuestHelper::isShowWeekendQuest);
    EXPECT_TRUE(log.ContainsPart("the quest is closed"));
    EXPECT_FALSE(rt::Store::HasKey(QuestHelper::weekendQuestKey));
}

TEST_F(QuestTest, RewardsAreClaimedStageByStage) {
    // The claims below pay into the wallet, so it has to be running first.
    WakeWallet();
    OpenWeekend();
    EXPECT_FALSE(QuestHelper::HasReward());
    EXPECT_FALSE(QuestHelper::ClaimReward());
    ClearLevel(30, 0, 2);
    EXPECT_TRUE(QuestHelper::HasReward());
    // Two stages complete before the player claims either.
    ClearLevel(60, 0, 2);
    ASSERT_EQ(QuestHelper::questNumber, 2);

    // Claims go in order, one stage per call: with two stages complete and none claimed, the first
    // call pays index 0, the second index 1, and the third returns nothing and pays nothing.
    auto first = QuestHelper::ClaimReward();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->index, 0);
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), 100);
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("fire"), 1);
    // The default of -9 can't be confused with a stored 0 or with the -1 for nothing claimed, so a
    // missing key would be noticed.
    EXPECT_EQ(rt::Store::GetInt(QuestHelper::weekendQuestRewardKey, -9), 0);
    EXPECT_TRUE(QuestHelper::HasReward());

    auto second = QuestHelper::ClaimReward();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->index, 1);
    // The second stage adds 200 to the 100 already paid.
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), 300);
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("fire"), 1);  // paid once, not twice
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("lightning"), 1);
    EXPECT_FALSE(QuestHelper::HasReward());
    EXPECT_FALSE(QuestHelper::ClaimReward());
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), 300);
}

TEST_F(QuestTest, NamesColoursAndTexts) {
    EXPECT_EQ(QuestHelper::GetSpriteName(0, 5), "bbl_sky");
    EXPECT_EQ(QuestHelper::GetSpriteName(7, -1), "icon_bomb");
    EXPECT_EQ(QuestHelper::GetSpriteName(12, 0), "icon_beam");
    EXPECT_EQ(QuestHelper::GetItemId(8), "rainbow");
    EXPECT_EQ(QuestHelper::GetItemId(0), "");
    EXPECT_EQ(QuestHelper::GetRewardSpriteName("beam"), "special_ball_2");
    EXPECT_EQ(QuestHelper::GetRewardSpriteScale("coin"), (rt::Vec3{1.3f, 1.3f, 1.0f}));
    EXPECT_EQ(QuestHelper::GetColor(12, -1), (rt::Color{0, 199 / 255.0f, 214 / 255.0f, 1}));
    EXPECT_EQ(QuestHelper::GetColor(0, 4), (rt::Color{250 / 255.0f, 0, 172 / 255.0f, 1}));
    EXPECT_EQ(QuestHelper::GetColor(5, 1), (rt::Color{239 / 255.0f, 2 / 255.0f, 14 / 255.0f, 1}));
    EXPECT_EQ(QuestHelper::GetQuestDescription(0, 3),
              "Pop Orange Bubbles from\nany levels you clear\nand get a reward!");
    EXPECT_EQ(QuestHelper::GetDescription(0, 1),
              "Are you sure?\nIf you don't clear the level,\nYou will lose the\nGreen Bubbles!");

    // From here on the inputs have no entry. The lookups answer with an empty name, or with +++ in
    // the description, and log a line instead of failing.
    rt::LogCapture log;
    EXPECT_EQ(QuestHelper::GetSpriteName(3, 0), "");
    EXPECT_EQ(QuestHelper::GetSpriteName(0, 9), "");
    EXPECT_EQ(QuestHelper::GetRewardSpriteName("gem"), "");
    EXPECT_EQ(QuestHelper::GetDescription(5, 0),
              "Are you sure?\nIf you don't clear the level,\nYou will lose the\n+++ Bubbles!");
    EXPECT_TRUE(log.Contains("Quest spriteName 추가해주세요. blockNumber : 3"));
    EXPECT_TRUE(log.Contains("Quest RewardSpriteName 추가해주세요. id : gem"));
    EXPECT_TRUE(log.Contains("Quest Description 추가해주세요"));
}

// What the level flow and the pop sequence see once live ops is registered.
TEST_F(QuestTest, TheRegistrationAnswersTheLevelFlowAndThePopSequence) {
    // Connects the quest to the interfaces used below. The screens and the pop sequence go through
    // LevelQuest, MapFeatures::Quest and QuestHook, and don't need QuestHelper itself.
    Liveops::Register();
    SetNow(Local(2024, 2, 3, 10));
    LevelQuest::Init();
    ASSERT_TRUE(LevelQuest::IsShowWeekendQuest());
    // The map overlay's icon: its countdown runs to the weekend's end, and the new weekend is
    // announced once.
    EXPECT_EQ(MapFeatures::Quest::GetWeekendEndDate(), QuestHelper::GetWeekendEndDate());
    EXPECT_GT(MapFeatures::Quest::GetWeekendEndDate(), Local(2024, 2, 3, 10));
    EXPECT_TRUE(MapFeatures::Quest::IsNewWeekendQuest());
    MapFeatures::Quest::ShownNewWeekendQuest();
    EXPECT_FALSE(MapFeatures::Quest::IsNewWeekendQuest());
    EXPECT_FALSE(MapFeatures::Quest::IsGetWeekendQuestAllReward());
    LevelQuest::ResetCount();
    EXPECT_TRUE(QuestHook::Collect(0, 2));
    EXPECT_FALSE(QuestHook::Collect(0, 3));
    // Through the hook a colour is a plain index, unlike the rt::Color that QuestHelper::GetColor
    // returns. A block without a colour of its own, such as 12 with -1, still gets one.
    EXPECT_EQ(QuestHook::GetColor(0, 2), 2);
    EXPECT_EQ(QuestHook::GetColor(12, -1), 5);
    EXPECT_EQ(LevelQuest::Count(), 1);
    LevelQuest::SaveCollect();
    const LevelQuest::Facts f = LevelQuest::GetFacts();
    EXPECT_TRUE(f.running);
    EXPECT_FALSE(f.hasReward);
    EXPECT_EQ(f.collectCount, 1);
    EXPECT_EQ(f.quantities, (std::vector<int32_t>{30, 60, 90}));
    EXPECT_EQ(f.collectSprite, "bbl_blue");

    // The clear that completes the last stage still shows its line (reward waiting).
    QuestHelper::questNumber = 2;
    ClearLevel(90, 0, 2);
    LevelQuest::Init();
    EXPECT_FALSE(LevelQuest::IsShowWeekendQuest());
    const LevelQuest::Facts done = LevelQuest::GetFacts();
    // Showing and running are separate answers: Init has hidden the quest, yet the facts still
    // report it as running because a reward is unclaimed.
    EXPECT_TRUE(done.running);
    EXPECT_TRUE(done.hasReward);
    // Equal to the number of stages, so a reader of the facts must not use it as an index into the
    // quantities without a check.
    EXPECT_EQ(done.questNumber, 3);
}

}  // namespace
