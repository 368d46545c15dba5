// Out of moves: the try counters, the weekend-quest alert, the continue offer, the give-up and
// the fail popup's choices; and the winning streak of the three data sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayOutcomeFixture.h"
#include "puzzle/BubbleGrid.h"
#include "runtime/kernel/Log.h"

namespace plk::test {
namespace {

// Adds two set-ups to the outcome fixture: a board with a chosen share of bubbles left, and a
// running weekend quest. The tests report a fail through OnFail, answer the recorded popups with
// Close, and compare the record in memory with the one read back from the store.
class PlayOutcomeFailTest : public PlayOutcomeTest {
protected:
    // The board holds `remain` views of a start board of `start` bubbles.
    void Board(int levelNumber, int32_t start, int32_t remain) {
        // The start count lives in the level's bubble list and the remaining count in the grid, so
        // the two are filled separately and need not match in position. Bubble 12, for example, is
        // listed at column 1 of row 1 but created in the grid at column 1 of row 2.
        auto level = Level(levelNumber);
        level->bubbles->clear();
        for (int32_t i = 0; i < start; ++i)
            level->bubbles->push_back(std::make_shared<Data::Bubble>(Data::Bubble{i % 11, i / 11, 0, 0}));
        BubbleGrid& grid = *handler->puzzleCtrl->grid;
        grid.Init();
        // Even rows only: they hold eleven cells.
        for (int32_t i = 0; i < remain; ++i) ASSERT_TRUE(grid.Create(Data::Bubble{i % 11, i / 11 * 2, 0, 0}, {0, 1}));
        // A fatal assertion leaves only this helper, not the test that called it, so a failure
        // here is reported and the calling test still runs on with the wrong board.
        ASSERT_EQ(grid.GetRemainBubbles().size(), static_cast<size_t>(remain));
    }
    void QuestRunning(int32_t collected) {
        LevelQuest::Hooks hooks;
        hooks.isShowWeekendQuest = [] { return true; };
        // Captured by value, because the hook is called after this function has returned and its
        // parameter is gone.
        hooks.count = [collected] { return collected; };
        LevelQuest::Install(std::move(hooks));
    }
};

// A good try needs a remaining share strictly below 25 %: 249 of 1000 counts, while 1 of 4 and 2
// of 8 do not. With zero start bubbles there is no share, and the try counts without being a good
// one.
TEST_F(PlayOutcomeFailTest, TheFirstOutOfMovesCountsTheTryAndAGoodTryBelowAQuarterLeft) {
    struct Case {
        int32_t start, remain;
        int32_t goodTries;
    } cases[] = {
        {4, 1, 0},     // exactly 25 %
        {8, 2, 0},     // exactly 25 %
        {1000, 249, 1},  // 24.9 %
        {5, 1, 1},     // 20 %
        {4, 0, 1},     // an empty board
        {4, 4, 0},
        {0, 0, 0},     // no start board: no share to compare
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.remain) + " of " + std::to_string(c.start));
        // GoogleTest calls SetUp and TearDown once per test, not once per case. This pair closes
        // the previous round and opens a new one, so counters and popup parameters start afresh;
        // the framework's own TearDown closes the last round.
        TearDown();
        SetUp();
        Play(0);
        Board(0, c.start, c.remain);
        handler->OnFail();
        // StoredLevel reads what was saved, whereas Level(0)->record() is the live record. The two
        // differ below, where the offer is counted in memory but not yet in the store.
        const auto stored = StoredLevel("L0");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->tryCount, 1);
        EXPECT_EQ(stored->goodTryCount, c.goodTries);
        EXPECT_FALSE(stored->isClear);
        EXPECT_EQ(rt::Store::PendingChanges(), 0u);
        ASSERT_EQ(continuePopup->params.size(), 1u);
        EXPECT_EQ(continuePopup->params[0], rt::Value(int32_t{0})) << "no continue taken yet";
        EXPECT_EQ(Level(0)->record().continueImpCount, 1);
        EXPECT_EQ(stored->continueImpCount, 0) << "the offer reaches the store with the next save";
    }
}

// Of these results only 2 gives up. An unknown number or an empty value still continues, but
// without the beam, which comes with 0 alone, whether given as a plain integer or as an
// enumeration value.
TEST_F(PlayOutcomeFailTest, ContinueResults) {
    struct Case {
        const char* name;
        rt::Value result;
        bool continues, beam;
    } cases[] = {
        {"ADDFIVEMOVE", rt::Value(int32_t{0}), true, true},
        {"ADDFIVEMOVE as its enumeration", rt::Value::Enum("CONTINUEPOPUP_RESULT", 0), true, true},
        {"ADDTHREEMOVE", rt::Value(int32_t{1}), true, false},
        {"STOP", rt::Value(int32_t{2}), false, false},
        {"unknown", rt::Value(int32_t{9}), true, false},
        {"none", rt::Value(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Play(0);
        handler->OnFail();
        Close(continuePopup, c.result);
        EXPECT_EQ(Level(0)->record().continueClickCount, c.continues ? 1 : 0);
        // The controller's tryCount counts the continues taken in this attempt. It is not the
        // record's tryCount, which counts attempts that ran out of moves.
        EXPECT_EQ(handler->puzzleCtrl->tryCount, c.continues ? 1 : 0);
        EXPECT_EQ(handler->puzzleCtrl->hasBeamBubble, c.beam);
        // The same Continue(5) is expected for each continuing result, so ADDFIVEMOVE and
        // ADDTHREEMOVE differ here only in the beam.
        EXPECT_EQ(trace, c.continues ? std::vector<std::string>{"Continue(5)"} : std::vector<std::string>{});
        EXPECT_EQ(failPopup->params.size(), c.continues ? 0u : 1u);
        if (!c.continues) {
            EXPECT_EQ(failPopup->params[0].asShared<Data::Level>(), Level(0));
        }
    }
}

TEST_F(PlayOutcomeFailTest, ASecondOutOfMovesAfterAContinueOffersItAgainWithoutCountingTheTry) {
    QuestRunning(3);
    Play(0);
    handler->OnFail();
    ASSERT_EQ(questAlert->params.size(), 1u) << "the quest alert comes first";
    // The alert receives 1 although three goals are collected, so its parameter is not the
    // collected count.
    EXPECT_EQ(questAlert->params[0], rt::Value(int32_t{1}));
    EXPECT_TRUE(continuePopup->params.empty());
    Close(questAlert, Result(static_cast<int32_t>(WEEKEND_QUEST_ALERT_RESULT::CONTINUE)));
    ASSERT_EQ(continuePopup->params.size(), 1u);
    Close(continuePopup, Result(static_cast<int32_t>(CONTINUEPOPUP_RESULT::ADDTHREEMOVE)));

    handler->OnFail();
    EXPECT_EQ(questAlert->params.size(), 1u) << "no second quest alert";
    ASSERT_EQ(continuePopup->params.size(), 2u);
    // The parameter is the number of continues already taken: 0 at the first offer, 1 at this one.
    EXPECT_EQ(continuePopup->params[1], rt::Value(int32_t{1})) << "one continue taken";
    EXPECT_EQ(StoredLevel("L0")->tryCount, 1);
    EXPECT_EQ(Level(0)->record().continueImpCount, 2);
    EXPECT_EQ(Level(0)->record().continueClickCount, 1);
    Close(continuePopup, Result(static_cast<int32_t>(CONTINUEPOPUP_RESULT::ADDFIVEMOVE)));
    EXPECT_EQ(handler->puzzleCtrl->tryCount, 2);
    EXPECT_EQ(trace, (std::vector<std::string>{"Continue(5)", "Continue(5)"}));

    // The counters of the offers reach the store with the record's next save.
    Play(0);
    // A new attempt counts its try again, taking the stored count from 1 to 2. The same save
    // carries along the two offers and two clicks that the first attempt had left in memory.
    handler->OnFail();
    const auto stored = StoredLevel("L0");
    EXPECT_EQ(stored->tryCount, 2);
    EXPECT_EQ(stored->continueImpCount, 2) << "this attempt's offer comes after the save";
    EXPECT_EQ(stored->continueClickCount, 2);
}

// The alert needs both a running quest and at least one collected goal; otherwise the continue
// offer comes at once. Answering CONTINUE leads on to that offer, while CLOSE skips it and goes
// straight to the fail popup.
TEST_F(PlayOutcomeFailTest, TheQuestAlertOnlyWithACollectedGoalAndItsResults) {
    struct Case {
        const char* name;
        bool running;
        int32_t collected;
        std::optional<WEEKEND_QUEST_ALERT_RESULT> answer;  // none: no alert expected
        bool offered, gaveUp;
    } cases[] = {
        {"no quest", false, 5, std::nullopt, true, false},
        {"nothing collected", true, 0, std::nullopt, true, false},
        {"continue", true, 1, WEEKEND_QUEST_ALERT_RESULT::CONTINUE, true, false},
        {"close", true, 1, WEEKEND_QUEST_ALERT_RESULT::CLOSE, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The hooks have to be in place before OnFail, which decides between the alert and the
        // offer.
        if (c.running) QuestRunning(c.collected);
        Play(0);
        handler->OnFail();
        EXPECT_EQ(questAlert->params.size(), c.answer ? 1u : 0u);
        if (c.answer) Close(questAlert, Result(static_cast<int32_t>(*c.answer)));
        EXPECT_EQ(continuePopup->params.size(), c.offered ? 1u : 0u);
        EXPECT_EQ(failPopup->params.size(), c.gaveUp ? 1u : 0u);
        EXPECT_EQ(StoredLevel("L0")->tryCount, 1);
    }
}

// RETRY and ADDBEAM replay the level in place, in the editor too for RETRY, and differ in the flag
// passed to RePlay. STOP leaves the screen, for the map in normal play and for the editor in edit
// mode; an unknown number acts like STOP.
TEST_F(PlayOutcomeFailTest, TheFailPopupsChoices) {
    struct Case {
        const char* name;
        bool edit;
        rt::Value result;
        std::vector<std::string> steps;
        bool toMap, toEditor;
    } cases[] = {
        {"RETRY", false, rt::Value(int32_t{1}), {"KreshEnd", "RePlay(false)"}, false, false},
        {"ADDBEAM", false, rt::Value(int32_t{0}), {"KreshEnd", "RePlay(true)"}, false, false},
        {"STOP", false, rt::Value(int32_t{2}), {"KreshEnd"}, true, false},
        {"unknown", false, rt::Value(int32_t{5}), {"KreshEnd"}, true, false},
        {"RETRY in the editor", true, rt::Value(int32_t{1}), {"KreshEnd", "RePlay(false)"}, false, false},
        {"STOP in the editor", true, rt::Value(int32_t{2}), {"KreshEnd"}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        handler->isEdit = c.edit;
        Play(0);
        handler->OnFail();
        // Giving up the continue offer is what opens the fail popup, so this answer must come
        // before the one for failPopup.
        Close(continuePopup, Result(static_cast<int32_t>(CONTINUEPOPUP_RESULT::STOP)));
        EXPECT_TRUE(trace.empty()) << "the fail popup waits";
        Close(failPopup, c.result);
        // The scene change has to finish before the entries of the target scenes are read.
        SettleSceneChange();
        EXPECT_EQ(trace, c.steps);
        if (c.toMap) {
            ASSERT_EQ(levelScene->entries.size(), 1u);
            EXPECT_EQ(levelScene->entries[0], rt::Value(rt::Array{rt::Value(false), rt::Value(false)}));
        } else {
            EXPECT_TRUE(levelScene->entries.empty());
        }
        EXPECT_EQ(editScene->entries.size(), c.toEditor ? 1u : 0u);
    }
}

// One out of moves may be reported again while its offer is open or after it was given up. Both
// repeats must leave the counters and popups alone and only write a log line, hence the count of 2
// at the end.
TEST_F(PlayOutcomeFailTest, ARepeatedReportOfOneOutOfMovesCountsOnce) {
    rt::LogCapture log;
    Play(0);
    handler->OnFail();
    handler->OnFail();
    EXPECT_EQ(StoredLevel("L0")->tryCount, 1);
    EXPECT_EQ(Level(0)->record().continueImpCount, 1);
    EXPECT_EQ(Scene::PopupStackCount(), 1);
    Close(continuePopup, Result(static_cast<int32_t>(CONTINUEPOPUP_RESULT::STOP)));
    // Checked after the close, since a second offer waiting in a queue would only appear once the
    // first is gone.
    EXPECT_EQ(continuePopup->params.size(), 1u) << "no second offer queued behind the first";
    EXPECT_EQ(failPopup->params.size(), 1u);
    // A given-up level stays given up until the next load.
    handler->OnFail();
    EXPECT_EQ(continuePopup->params.size(), 1u);
    EXPECT_EQ(log.Count("PlaySceneHandler.OnFail : this out of moves is already handled; the report is ignored"), 2);
}

TEST_F(PlayOutcomeFailTest, InEditModeAnOutOfMovesStillCountsTheTryAndAGiveUpTheStreak) {
    DataContainer::SetPostfix("pavokC");
    handler->isEdit = true;
    Play(4);
    // One bubble of eight is 12.5 %, below the quarter, so this is also a good try.
    Board(4, 8, 1);
    handler->OnFail();
    Close(continuePopup, Result(static_cast<int32_t>(CONTINUEPOPUP_RESULT::STOP)));
    const auto stored = StoredLevel("L4");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->tryCount, 1);
    EXPECT_EQ(stored->goodTryCount, 1);
    EXPECT_EQ(rt::Store::GetInt("VICTORY_COUNT"), -1);
}

// --- the winning streak ----------------------------------------------------------------------

// Clear (C) and give-up (G) steps on levels not yet cleared, and the stored counter after each
// ("-" : the key stays absent).
TEST_F(PlayOutcomeFailTest, TheStreakOfEachDataSet) {
    // In pavokB the counter moves only from level number 51 up and stays within -5 and 5. A step
    // against the current sign lands on 0 first: after six clears it stands at 5, one give-up
    // makes it 0 and the next -1. A stored 9 comes back into range as 5 on a clear.
    struct Case {
        // pavokC has no such level gate and never rises above 0: a clear sets 0, and give-ups
        // count down to -10. pavokA and other names leave the key as it was, absent or not.
        const char* set;
        int32_t levelNumber;
        std::optional<int32_t> stored;  // before the first step
        const char* steps;
        std::vector<const char*> after;
    } cases[] = {
        {"pavokA", 60, std::nullopt, "CCG", {"-", "-", "-"}},
        {"pavokA", 60, -4, "CG", {"-4", "-4"}},
        {"pavokB", 50, std::nullopt, "CCGG", {"-", "-", "-", "-"}},
        {"pavokB", 51, std::nullopt, "CCCCCCGG", {"1", "2", "3", "4", "5", "5", "0", "-1"}},
        {"pavokB", 51, std::nullopt, "GGGGGGC", {"-1", "-2", "-3", "-4", "-5", "-5", "0"}},
        {"pavokB", 51, 9, "C", {"5"}},
        {"pavokC", 0, std::nullopt, "CGGGGGGGGGGGC",
         {"0", "-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-10", "-10", "0"}},
        {"pavokC", 0, 3, "G", {"0"}},
        {"other", 80, std::nullopt, "CG", {"-", "-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " level " + std::to_string(c.levelNumber) + " " + c.steps);
        rt::Store::DeleteKey("VICTORY_COUNT");
        if (c.stored) rt::Store::SetInt("VICTORY_COUNT", *c.stored);
        // Saved here so that the pending count checked after the steps covers only what
        // UpdateVictoryCount changed.
        rt::Store::Save();
        DataContainer::SetPostfix(c.set);
        Level(0)->levelNumber = c.levelNumber;
        // Set by hand because no Play runs here. The steps call UpdateVictoryCount directly and
        // never mark the level as cleared, so repeated clears keep counting.
        handler->currentlevel = Level(0);
        ASSERT_EQ(std::string(c.steps).size(), c.after.size());
        for (size_t i = 0; i < c.after.size(); ++i) {
            handler->UpdateVictoryCount(c.steps[i] == 'C');
            // An absent key is shown as "-", since reading it as a number could not be told from a
            // stored 0.
            const std::string got = rt::Store::HasKey("VICTORY_COUNT") ? std::to_string(rt::Store::GetInt("VICTORY_COUNT")) : "-";
            EXPECT_EQ(got, c.after[i]) << "after step " << i + 1;
        }
        EXPECT_EQ(rt::Store::PendingChanges(), 0u) << "each change is saved";
    }
}

TEST_F(PlayOutcomeFailTest, TheStreakMovesThroughTheClearAndTheGiveUpAndNeverOnACleredLevel) {
    DataContainer::SetPostfix("pavokB");
    // Numbers 51 to 53 put the three levels past the gate of pavokB, so a counter that stands
    // still below is due to the level being cleared already.
    for (int l = 0; l < 3; ++l) Level(l)->levelNumber = 51 + l;
    rt::LogCapture log;

    Play(0);
    Clear(1, 100);
    EXPECT_EQ(rt::Store::GetInt("VICTORY_COUNT"), 1);
    EXPECT_TRUE(log.Contains("연승 count : 1"));
    Close(clearPopup, Result(static_cast<int32_t>(ClearType::Replay)));

    Play(0);  // a replay of a cleared level
    Clear(1, 100);
    EXPECT_EQ(rt::Store::GetInt("VICTORY_COUNT"), 1);
    Close(clearPopup, Result(static_cast<int32_t>(ClearType::Replay)));
    Play(0);
    handler->OnFail();
    Close(continuePopup, Result(static_cast<int32_t>(CONTINUEPOPUP_RESULT::STOP)));
    EXPECT_EQ(rt::Store::GetInt("VICTORY_COUNT"), 1);
    Close(failPopup, Result(static_cast<int32_t>(FAILPOPUP_RESULT::RETRY)));

    Unlock(Level(1));
    Play(1);
    handler->OnFail();
    Close(continuePopup, Result(static_cast<int32_t>(CONTINUEPOPUP_RESULT::STOP)));
    // This level was not cleared before, so its give-up counts and takes the streak from 1 to 0.
    EXPECT_EQ(rt::Store::GetInt("VICTORY_COUNT"), 0);
    EXPECT_TRUE(log.Contains("연승 count : 0"));
    // Only the first clear logs this line; the replayed clear and the give-up on the cleared level
    // add none.
    EXPECT_EQ(log.Count("연승 count : 1"), 1);
}

// Needs no fixture, as the rule takes all its inputs as arguments. The changed flag tells that the
// data set and level number let the rule apply, not that the number moved: -5 stays -5 after a
// give-up in pavokB, yet the flag is true.
TEST(PlayOutcomeStreak, ThePureRuleReportsWhetherTheDataSetsGatePassed) {
    struct Case {
        const char* set;
        int32_t levelNumber, c;
        bool isClear;
        int32_t next;
        bool changed;
    } cases[] = {
        {"pavokA", 100, 2, true, 2, false},   {"pavokB", 50, 2, true, 2, false},
        {"pavokB", 51, 2, true, 3, true},     {"pavokB", 51, -2, true, 0, true},
        {"pavokB", 51, 2, false, 0, true},    {"pavokB", 51, -5, false, -5, true},
        {"pavokC", 0, -10, false, -10, true}, {"pavokC", 0, -4, true, 0, true},
        {"", 0, 1, false, 1, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the call must write the flag in both
        // outcomes; one left untouched fails the check.
        bool changed = !c.changed;
        EXPECT_EQ(PlaySceneHandler::NextVictoryCount(c.set, c.levelNumber, c.c, c.isClear, changed), c.next)
            << c.set << " " << c.levelNumber << " " << c.c << " " << c.isClear;
        EXPECT_EQ(changed, c.changed) << c.set << " " << c.levelNumber;
    }
}

}  // namespace
}  // namespace plk::test
