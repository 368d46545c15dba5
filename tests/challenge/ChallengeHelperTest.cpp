/*
 * Checks the rules of the weekly challenge: when it is open, how its five levels and its reward
 * are drawn, and how the week lives on in the store. A typical test sets clock, progress or stored
 * record, calls Init() and compares the stored text. That text has ten fields split by slashes:
 * year, week number, reward taken, pattern, booster, then five slots of package, position and
 * state. The rules keep static state, so Restart() comes before a case that must start from the
 * store alone. Init() decides whether the week is visible and new, so it runs before those answers
 * are read.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChallengeWeekFixture.h"
#include "challenge/ChallengeHelper.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"

namespace {

using plk::test::ChallengeWeekTest;
using State = CHALLENGELEVEL_STATE;

class ChallengeHelperTest : public ChallengeWeekTest {};

// --- the draw ----------------------------------------------------------------------------------

TEST_F(ChallengeHelperTest, DrawsTheWeekByClassPatternAndStoresItsExactText) {
    // The texts follow from the script. With class n % 5 + 1 for level n and 20 levels to a
    // package, the case of level 150 reads: pattern 1 (classes 1, 2, 3, 2, 4), booster 7 for 33,
    // then pick 2 of class 1 (0, 5, 10) gives level 10, pick 0 of class 2 level 1, pick 1 of class
    // 3 level 7. Level 1 is then out of its pool, so pick 3 of 6, 11, 16, 21 is level 21, written
    // 1,1; pick 4 of class 4 is level 23.
    struct Case {
        const char* name;
        int cleared, unlocked;
        std::vector<int32_t> script;  // pattern (past 120), booster, then the slots' picks
        int32_t firstAsked;           // the range of the first draw: the pattern's, or the booster's
        int32_t pattern;
        const char* text;
        std::vector<int32_t> reward;
    } cases[] = {
        {"120 and below: pattern 0", 100, 101, {32}, 100, 0, "2024/4/0/0/8/0,0,0/0,5,0/0,1,0/0,6,0/0,2,0", {20, 8}},
        {"exactly 120", 119, 120, {99}, 100, 0, "2024/4/0/0/12/0,0,0/0,5,0/0,1,0/0,6,0/0,2,0", {20, 12}},
        {"121: one of two",
         120,
         121,
         {1, 57, 1, 1, 1, 1, 1},
         2,
         1,
         "2024/4/0/1/7/0,5,0/0,6,0/0,7,0/0,11,0/0,8,0",
         {30, 7}},
        {"150, picks further in",
         149,
         150,
         {1, 33, 2, 0, 1, 3, 4},
         2,
         1,
         "2024/4/0/1/7/0,10,0/0,1,0/0,7,0/1,1,0/1,3,0",
         {30, 7}},
        {"180: still one of two", 179, 180, {1, 0}, 2, 1, "2024/4/0/1/8/0,0,0/0,1,0/0,2,0/0,6,0/0,3,0", {30, 8}},
        {"181: one of three", 180, 181, {2, 83}, 3, 2, "2024/4/0/2/12/0,0,0/0,1,0/0,3,0/0,2,0/0,4,0", {40, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a stored week Init() has to draw; the fail count of 3 is there to show that a
        // new week sets it back to 0.
        rt::Store::DeleteKey(ChallengeHelper::weekdaysQuestRewardKey);
        rt::Store::SetInt(ChallengeHelper::weekdaysQuestFailCountKey, 3);
        SetProgress(c.cleared, c.unlocked);
        Restart();
        script.assign(c.script.begin(), c.script.end());
        asked.clear();

        ChallengeHelper::Init();

        ASSERT_TRUE(ChallengeHelper::GetIsShowWeekdaysQuest());
        EXPECT_TRUE(ChallengeHelper::IsNewWeekdaysQuest());
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked[0], c.firstAsked);
        EXPECT_EQ(StoredWeek(), c.text);
        EXPECT_EQ(ChallengeHelper::GetDifficultyIndex(), c.pattern);
        EXPECT_EQ(ChallengeHelper::GetWeekdaysReward(), c.reward);
        EXPECT_EQ(rt::Store::GetInt(ChallengeHelper::weekdaysQuestFailCountKey, -1), 0);
        EXPECT_EQ(ChallengeHelper::GetWeekdaysQuestFailCount(), 0);
        // Five slots of the pattern's classes, every one locked, no level twice, all cleared.
        ASSERT_EQ(ChallengeHelper::weekdaysLevels.size(), 5u);
        const std::vector<int32_t>& classes = ChallengeHelper::difficulties[c.pattern];
        std::set<int> seen;
        for (size_t i = 0; i < 5; ++i) {
            const auto& [level, state] = ChallengeHelper::weekdaysLevels[i];
            EXPECT_EQ(level->d, classes[i]) << "slot " << i;
            EXPECT_EQ(state, State::LOCK);
            EXPECT_TRUE(level->record().isClear);
            EXPECT_TRUE(seen.insert(level->levelNumber).second) << "level " << level->levelNumber << " twice";
        }
    }
}

TEST_F(ChallengeHelperTest, TheBoosterFollowsItsWeightsAtEveryEdge) {
    // The edges cut 0 to 99 into 33, 25, 25 and 17 numbers for the boosters 8, 7, 5 and 12; both
    // ends of each range are tried.
    const std::pair<int32_t, int32_t> cases[] = {{0, 8},  {32, 8}, {33, 7},  {57, 7},
                                                 {58, 5}, {82, 5}, {83, 12}, {99, 12}};
    for (const auto& [r, code] : cases) {
        SCOPED_TRACE(r);
        rt::Store::DeleteKey(ChallengeHelper::weekdaysQuestRewardKey);
        Restart();
        script = {r};
        ChallengeHelper::Init();
        EXPECT_EQ(ChallengeHelper::GetWeekdaysReward()[1], code);
    }
}

TEST_F(ChallengeHelperTest, TwoSlotsOfOneClassNeverShareALevelWhateverTheDraws) {
    // Only two class-1 levels are cleared: pattern 0 needs both, whatever the random source says.
    for (const auto& level : *(*root_->packages)[0]->levels) level->d = level->num < 2 ? 1 : 2 + level->num % 2;
    SetProgress(20, 61);
    // 0 draws the booster, and the 7s ask for a place past a pool of two. Once the first slot has
    // taken one class-1 level, the other is the only one left, so the two slots hold levels 0 and
    // 1 in either order.
    script = {0, 7, 7, 7, 7, 7};
    ChallengeHelper::Init();
    ASSERT_EQ(SlotNumbers().size(), 5u);
    EXPECT_NE(SlotNumbers()[0], SlotNumbers()[1]);
    EXPECT_EQ(std::set<int>({SlotNumbers()[0], SlotNumbers()[1]}), std::set<int>({0, 1}));
}

TEST_F(ChallengeHelperTest, OnlyClearedLevelsBeforeTheFirstUnclearedOneJoinThePools) {
    // Level 7 is not cleared: the walk of package 0 stops there; package 1 is walked on.
    SetProgress(40, 61);
    // Levels 8 to 19 stay cleared and still drop out, as they come after the gap; levels 0 to 6
    // and package 1 remain.
    LevelAt(7)->record().isClear = false;
    ChallengeHelper::Init();
    for (const auto& [cls, pool] : ChallengeHelper::levelsForDifficulty)
        for (const auto& level : pool) {
            EXPECT_FALSE(level->levelNumber >= 7 && level->levelNumber < 20) << level->levelNumber;
            EXPECT_LT(level->levelNumber, 40);
        }
    EXPECT_EQ(ChallengeHelper::levelsForDifficulty[1].size(), 2u + 4u);  // 0, 5 and 20, 25, 30, 35
}

TEST_F(ChallengeHelperTest, WithTooFewClearedLevelsTheWeekStaysUndrawnAndHidden) {
    struct Case {
        const char* name;
        int onlyClass1;  // class-1 levels left cleared (the rest of class 1 becomes class 2)
        bool noClass3;
    } cases[] = {{"one class-1 level for two slots", 1, false}, {"no class-3 level", 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::Store::DeleteKey(ChallengeHelper::weekdaysQuestRewardKey);
        Restart();
        int class1 = 0;
        for (int n = 0; n < 100; ++n) {
            auto level = LevelAt(n);
            level->d = n % 5 + 1;
            // The counter moves on for class-1 levels alone, as && stops at the first false. With
            // a limit of 1, level 0 stays class 1 and levels 5, 10 and so on become class 2; a
            // limit of 20 keeps all of them, 0 to 95.
            if (level->d == 1 && class1++ >= c.onlyClass1) level->d = 2;
            if (c.noClass3 && level->d == 3) level->d = 4;
        }
        rt::LogCapture log;
        ChallengeHelper::Init();
        EXPECT_FALSE(ChallengeHelper::GetIsShowWeekdaysQuest());
        EXPECT_FALSE(ChallengeHelper::IsNewWeekdaysQuest());
        // A draw that cannot fill its slots stores nothing, so the next Init() finds no week and
        // draws again.
        EXPECT_EQ(StoredWeek(), "<none>");
        EXPECT_TRUE(ChallengeHelper::GetWeekdaysLevels().empty());
        EXPECT_EQ(ChallengeHelper::GetLevel(0), nullptr);
        EXPECT_EQ(ChallengeHelper::GetLevelIndices(), "");
        EXPECT_TRUE(log.ContainsPart("no challenge this time"));
    }
}

// --- the window --------------------------------------------------------------------------------

TEST_F(ChallengeHelperTest, OpensFromTuesdaySixToTheEndOfFridayPastLevelSixty) {
    // The first flag set to 1 asks for at least 15 hours before the window closes. Friday 09:00 to
    // Saturday 00:00 is exactly 15 hours, so the week opens and the flag drops to 0; at 09:00:01
    // it stays shut and the flag stays 1 for a later week. Without the flag the window is open to
    // its last second.
    struct Case {
        const char* name;
        TimePoint now;
        int lastLevel;
        int firstFlag;
        bool open;
        int flagAfter;
    } cases[] = {
        {"Saturday", Local(2024, 2, 3, 12), 101, 0, false, 0},
        {"Sunday", Local(2024, 2, 4, 12), 101, 0, false, 0},
        {"Monday late", Local(2024, 2, 5, 23, 59, 59), 101, 0, false, 0},
        {"Tuesday before six", Local(2024, 2, 6, 5, 59, 59), 101, 0, false, 0},
        {"Tuesday six", Local(2024, 2, 6, 6), 101, 0, true, 0},
        {"Friday last second", Local(2024, 2, 9, 23, 59, 59), 101, 0, true, 0},
        {"next Saturday", Local(2024, 2, 10, 0), 101, 0, false, 0},
        {"level 60", Local(2024, 2, 7, 12), 60, 0, false, 0},
        {"level 61", Local(2024, 2, 7, 12), 61, 0, true, 0},
        {"first time, 15 hours left", Local(2024, 2, 9, 9), 101, 1, true, 0},
        {"first time, a second less", Local(2024, 2, 9, 9, 0, 1), 101, 1, false, 1},
        {"first time, level 60", Local(2024, 2, 7, 12), 60, 1, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        SetNow(c.now);
        SetProgress(c.lastLevel - 1, c.lastLevel);
        rt::Store::SetInt(ChallengeHelper::isFirstWeekdaysQuest, c.firstFlag);
        EXPECT_EQ(ChallengeHelper::IsShowWeekdaysQuest(), c.open);
        EXPECT_EQ(rt::Store::GetInt(ChallengeHelper::isFirstWeekdaysQuest, -1), c.flagAfter);
        if (c.lastLevel <= 60) {
            EXPECT_EQ(ChallengeHelper::saturday, TimePoint{});  // not computed below level 61
        } else if (c.now < Local(2024, 2, 10)) {
            // On the Saturday and Sunday before, the dates already belong to the coming week; the
            // case at 10 February lies past this week and is left out.
            EXPECT_EQ(ChallengeHelper::GetWeekdaysStartDate(), Local(2024, 2, 6, 6));
            EXPECT_EQ(ChallengeHelper::GetWeekdaysEndDate(), Local(2024, 2, 10));
        }
    }
}

TEST_F(ChallengeHelperTest, TheVisibilityTestLogsItsWindow) {
    rt::LogCapture log;
    SetNow(Local(2024, 2, 6, 5));
    ChallengeHelper::IsShowWeekdaysQuest();
    EXPECT_TRUE(log.Contains("TestChallengeFalse True"));
    EXPECT_FALSE(log.Contains("RunHere"));
    SetNow(Local(2024, 2, 6, 7));
    ChallengeHelper::IsShowWeekdaysQuest();
    EXPECT_TRUE(log.Contains("TestChallengeTrue True"));
    EXPECT_TRUE(log.Contains("RunHere"));
}

// --- the week's life ---------------------------------------------------------------------------

TEST_F(ChallengeHelperTest, AWeekIsKeptUntilItsEndAndRedrawnOnTheNextTuesday) {
    ChallengeHelper::Init();
    ASSERT_TRUE(ChallengeHelper::IsNewWeekdaysQuest());
    const std::string first = StoredWeek();
    const std::vector<int> levels = SlotNumbers();
    // The failure below locks slot 0 again, so the restart has a changed week to find: the same
    // levels, with a fail count of 1.
    ChallengeHelper::SaveWeekdaysQuestLevelInfo(0, State::CLEAR);
    ChallengeHelper::WeekdaysQuestFail();

    // The same week after a restart, up to its last second: loaded, not new.
    Restart();
    SetNow(Local(2024, 2, 9, 23, 59, 59));
    ChallengeHelper::Init();
    EXPECT_TRUE(ChallengeHelper::GetIsShowWeekdaysQuest());
    EXPECT_FALSE(ChallengeHelper::IsNewWeekdaysQuest());
    EXPECT_EQ(SlotNumbers(), levels);
    EXPECT_EQ(ChallengeHelper::GetWeekdaysQuestFailCount(), 1);

    // Saturday 00:00: closed, and the record stays as it was.
    SetNow(Local(2024, 2, 10, 0));
    ChallengeHelper::Init();
    EXPECT_FALSE(ChallengeHelper::GetIsShowWeekdaysQuest());
    EXPECT_EQ(StoredWeek().substr(0, 7), "2024/4/");

    // The next Tuesday 06:00, in the same run: a new week (Saturday 10 February is day 41).
    script = {50, 3, 3, 3, 3, 3};
    SetNow(Local(2024, 2, 13, 6));
    ChallengeHelper::Init();
    EXPECT_TRUE(ChallengeHelper::IsNewWeekdaysQuest());
    EXPECT_EQ(ChallengeHelper::GetWeeks(), 5);
    // 50 gives booster 7, and each 3 takes the fourth level left in its pool: 15 from 0, 5, 10,
    // 15, then 20 from 0, 5, 10, 20, which is position 0 of package 1; likewise 16 and 21 from
    // class 2 and 17 from class 3.
    EXPECT_EQ(StoredWeek(), "2024/5/0/0/7/0,15,0/1,0,0/0,16,0/1,1,0/0,17,0");
    EXPECT_EQ(ChallengeHelper::GetWeekdaysQuestFailCount(), 0);
    EXPECT_EQ(rt::Store::GetInt(ChallengeHelper::weekdaysQuestFailCountKey, -1), 0);
}

TEST_F(ChallengeHelperTest, TheSameWeekOfTheYearBeforeIsReplaced) {
    // The week number 4 matches and the year does not, so both have to agree for a record to be
    // loaded.
    StoreWeek("2023/4/0/1/7/0,3,0/1,12,0/0,7,0/2,4,0/1,19,0");
    ChallengeHelper::Init();
    EXPECT_TRUE(ChallengeHelper::IsNewWeekdaysQuest());
    EXPECT_EQ(StoredWeek().substr(0, 9), "2024/4/0/");
}

TEST_F(ChallengeHelperTest, AStoredWeekLoadsAsItStandsAndEachSlotWriteKeepsTheRest) {
    StoreWeek("2024/4/0/1/7/0,3,0/1,12,0/0,7,0/2,4,0/1,19,0");
    rt::Store::SetInt(ChallengeHelper::weekdaysQuestFailCountKey, 2);
    ChallengeHelper::Init();
    EXPECT_FALSE(ChallengeHelper::IsNewWeekdaysQuest());
    // A level's number is package * 20 + position: 1,12 is 32 and 2,4 is 44. Level 3 has class 4
    // while pattern 1 starts with class 1, so loading does not hold the levels against the
    // pattern.
    EXPECT_EQ(SlotNumbers(), (std::vector<int>{3, 32, 7, 44, 39}));
    EXPECT_EQ(ChallengeHelper::GetLevel(1), LevelAt(32));
    EXPECT_EQ(ChallengeHelper::GetLevel(5), nullptr);
    EXPECT_EQ(ChallengeHelper::GetLevelIndices(), "4/33/8/45/40");
    EXPECT_EQ(ChallengeHelper::GetWeekdaysQuestFailCount(), 2);
    EXPECT_EQ(ChallengeHelper::GetWeekdaysReward(), (std::vector<int32_t>{30, 7}));

    ChallengeHelper::SaveWeekdaysQuestLevelInfo(0, State::CLEAR);
    ChallengeHelper::SaveWeekdaysQuestLevelInfo(1, State::UNLOCK);
    // The state is the third part of a slot, 0 locked, 1 unlocked, 2 cleared; a write changes that
    // one number and leaves the neighbours.
    EXPECT_EQ(StoredWeek(), "2024/4/0/1/7/0,3,2/1,12,1/0,7,0/2,4,0/1,19,0");
    EXPECT_EQ(SlotStates(), (std::vector<State>{State::CLEAR, State::UNLOCK, State::LOCK, State::LOCK, State::LOCK}));
    // Saved: a restart finds the states.
    Restart();
    ChallengeHelper::Init();
    EXPECT_EQ(SlotStates(), (std::vector<State>{State::CLEAR, State::UNLOCK, State::LOCK, State::LOCK, State::LOCK}));
}

TEST_F(ChallengeHelperTest, EveryMalformedStoredWeekIsReplacedByANewDraw) {
    const char* cases[] = {
        "",
        "garbage",
        "2024/4/0/1/7/0,3,0/1,12,0/0,7,0/2,4,0",               // nine fields
        "2024/4/0/1/7/0,3,0/1,12,0/0,7,0/2,4,0/1,19,0/0,1,0",  // eleven
        "2024/4/0/1/7/a,3,0/1,12,0/0,7,0/2,4,0/1,19,0",        // not a number
        "2024/4/0/1/7/0,3/1,12,0/0,7,0/2,4,0/1,19,0",          // two parts
        "2024/4/0/1/7/0,3,0,1/1,12,0/0,7,0/2,4,0/1,19,0",      // four parts
        "2024/4/0/1/7/0, 3,0/1,12,0/0,7,0/2,4,0/1,19,0",       // a blank
        "2024/4/0/1/7/10,3,0/1,12,0/0,7,0/2,4,0/1,19,0",       // no package 10
        "2024/4/0/1/7/-1,3,0/1,12,0/0,7,0/2,4,0/1,19,0",       // no package -1
        "2024/4/0/1/7/0,20,0/1,12,0/0,7,0/2,4,0/1,19,0",       // no position 20
        "2024/4/0/1/7/0,3,3/1,12,0/0,7,0/2,4,0/1,19,0",        // no state 3
        "2024/4/0/1/7/0,3,0/0,3,0/0,7,0/2,4,0/1,19,0",         // one level twice
        "2024/4/0/x/7/0,3,0/1,12,0/0,7,0/2,4,0/1,19,0",        // no pattern
        "2024/4/0/3/7/0,3,0/1,12,0/0,7,0/2,4,0/1,19,0",        // no pattern 3
        "2024/4/0/1/9/0,3,0/1,12,0/0,7,0/2,4,0/1,19,0",        // no booster 9
        "2024/four/0/1/7/0,3,0/1,12,0/0,7,0/2,4,0/1,19,0",     // no week number
    };
    for (const char* stored : cases) {
        SCOPED_TRACE(stored);
        Restart();
        StoreWeek(stored);
        ChallengeHelper::Init();
        EXPECT_TRUE(ChallengeHelper::GetIsShowWeekdaysQuest());
        EXPECT_TRUE(ChallengeHelper::IsNewWeekdaysQuest());
        // No script is set, so the draws come out as 0: booster 8 and the first level left in each
        // pool, 0 and 5, 1 and 6, then 2.
        EXPECT_EQ(StoredWeek(), "2024/4/0/0/8/0,0,0/0,5,0/0,1,0/0,6,0/0,2,0");
        EXPECT_EQ(ChallengeHelper::GetWeekdaysLevels().size(), 5u);
    }
}

// A damaged record of this week whose reward was already taken is redrawn with the reward still
// taken: the week cannot pay twice.
TEST_F(ChallengeHelperTest, ARedrawnWeekKeepsARewardAlreadyTaken) {
    StoreWeek("2024/4/1/1/7/10,3,0/1,12,0/0,7,0/2,4,0/1,19,0");  // no package 10, reward taken
    ChallengeHelper::Init();
    // The third field is read though the first slot names no package, and the new text carries its
    // 1; pattern, booster and levels are drawn afresh.
    EXPECT_EQ(StoredWeek(), "2024/4/1/0/8/0,0,0/0,5,0/0,1,0/0,6,0/0,2,0");
    EXPECT_TRUE(ChallengeHelper::IsGetWeekdaysQuestReward());
    EXPECT_FALSE(ChallengeHelper::GetIsShowWeekdaysQuest());
}

TEST_F(ChallengeHelperTest, AFailedRunLocksEverySlotAndCountsKeepingTheWeek) {
    StoreWeek("2024/4/0/2/12/0,3,2/1,12,2/0,7,1/2,4,0/1,19,0");
    ChallengeHelper::Init();
    const std::vector<int> levels = SlotNumbers();

    ChallengeHelper::WeekdaysQuestFail();
    EXPECT_EQ(StoredWeek(), "2024/4/0/2/12/0,3,0/1,12,0/0,7,0/2,4,0/1,19,0");
    EXPECT_EQ(SlotStates(), std::vector<State>(5, State::LOCK));
    EXPECT_EQ(SlotNumbers(), levels);
    EXPECT_EQ(ChallengeHelper::GetWeekdaysQuestFailCount(), 1);
    EXPECT_EQ(rt::Store::GetInt(ChallengeHelper::weekdaysQuestFailCountKey, -1), 1);
    EXPECT_FALSE(ChallengeHelper::IsGetWeekdaysQuestReward());

    ChallengeHelper::WeekdaysQuestFail();
    Restart();
    ChallengeHelper::Init();
    // The count has a key of its own in the store, apart from the week's text, and so survives the
    // restart.
    EXPECT_EQ(ChallengeHelper::GetWeekdaysQuestFailCount(), 2);
    EXPECT_EQ(SlotNumbers(), levels);
    EXPECT_EQ(ChallengeHelper::GetWeekdaysReward(), (std::vector<int32_t>{40, 12}));
}

TEST_F(ChallengeHelperTest, ATakenRewardHidesTheChallengeForTheRestOfTheWeek) {
    ChallengeHelper::Init();
    ASSERT_TRUE(ChallengeHelper::GetIsShowWeekdaysQuest());
    const std::string before = StoredWeek();
    ChallengeHelper::SaveWeekdaysQuestGetReward();
    EXPECT_TRUE(ChallengeHelper::IsGetWeekdaysQuestReward());
    // Index 7 is the reward field, because "2024/4/" takes up seven characters; this holds as long
    // as the week number has one digit.
    EXPECT_EQ(StoredWeek(), before.substr(0, 7) + "1" + before.substr(8));

    Restart();
    ChallengeHelper::Init();
    EXPECT_FALSE(ChallengeHelper::GetIsShowWeekdaysQuest());
    EXPECT_FALSE(ChallengeHelper::IsNewWeekdaysQuest());
    // IsShowWeekdaysQuest() tests time and progress, so it stays true; GetIsShowWeekdaysQuest()
    // returns what Init() decided, which also takes the reward into account.
    EXPECT_TRUE(ChallengeHelper::IsShowWeekdaysQuest());
}

TEST_F(ChallengeHelperTest, WritesWithoutAWeekChangeNothingStored) {
    // No record yet: the slot write has nothing to write into and the reward mark nothing to mark
    // beyond the empty record's own third field.
    rt::LogCapture log;
    ChallengeHelper::SaveWeekdaysQuestLevelInfo(0, State::UNLOCK);
    // Slots run from 0 to 4, so index 7 has to be turned away, and the log line names it.
    ChallengeHelper::SaveWeekdaysQuestLevelInfo(7, State::UNLOCK);
    EXPECT_EQ(StoredWeek(), "<none>");
    StoreWeek("broken");
    // The stored text has no slashes and so no third field to mark; the failure after it finds no
    // loaded week and leaves the text alone too.
    ChallengeHelper::SaveWeekdaysQuestGetReward();
    ChallengeHelper::WeekdaysQuestFail();
    EXPECT_EQ(StoredWeek(), "broken");
    EXPECT_TRUE(log.ContainsPart("no slot 7"));
}

}  // namespace
