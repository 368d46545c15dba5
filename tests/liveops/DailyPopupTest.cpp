/*
 * Drives the seven-day reward calendar through openings and claims, and checks the cells, the
 * wallet and the store after each step. Two stored strings carry its state: the time of the last
 * visit, written on opening, and the list of received days, written with the claim. Most
 * expectations follow from that split. The clock is set by hand, so a test moves to another day by
 * setting it. A test that must see what outlives the game moves its world onto a store file first,
 * then restarts on it.
 */
#include "liveops/DailyPopup.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "liveops/RewardPopupsFixture.h"
#include "screens/LevelSceneHandler.h"

namespace {

using plk::test::RewardPopupsTest;
using namespace std::chrono;
using Daily = DailyPopupHandler;

// Each test starts at 10:00 on 8 May 2024, the moment the expected visit strings spell out, with
// the fifth level cleared.
class DailyTest : public RewardPopupsTest {
protected:
    void SetUp() override {
        RewardPopupsTest::SetUp();
        SetNow(Local(2024, 5, 8, 10));
        ClearFifthLevel();
    }
    // The files go only after the base has taken the world down. The error code keeps a suffix
    // that has no file from throwing.
    void TearDown() override {
        RewardPopupsTest::TearDown();
        if (!path_.empty()) {
            std::error_code ec;
            for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path_ + suffix, ec);
        }
    }
    Daily& H() { return *daily; }
    // Index 4 is the fifth level of the first package. The flag lives in the world's own records,
    // so it is set again after a restart or a change of clock.
    void ClearFifthLevel() { (*(*root_->packages)[0]->levels)[4]->record().isClear = true; }

    // The world again on a store file that outlives it, as a restart of the game would find it.
    void OnAFile() {
        // The name is made once per test and then kept, so a second restart finds the same file.
        // The process id keeps test processes running side by side apart.
        if (path_.empty())
            path_ = (std::filesystem::path(testing::TempDir()) / ("plk_daily_" + std::to_string(::getpid()) + ".db"))
                        .string();
        CloseWorld();
        rt::Engine::Reset();
        // The memory world's wallet must not be saved into the file when the next one wakes.
        Vornhale::Wallet::Reset();
        rt::Store::Close();
        ASSERT_TRUE(rt::Store::OpenFile(path_));
        OpenWorld();
    }
    // The game ends (nothing unsaved survives) and starts again at the same moment.
    void Restart() {
        // Read before the teardown, because the fixture's set-up starts a fresh clock; a restart
        // on 9 May has to stay on 9 May.
        const TimePoint at = rt::Calendar::LocalNow();
        // Calls the base versions by name: this class's own TearDown would delete the file that
        // the restart is meant to find.
        RewardPopupsTest::TearDown();
        RewardPopupsTest::SetUp();
        SetNow(at);
        ClearFifthLevel();
        OnAFile();
    }

    // Each cell's look: R received, T today, N tomorrow, B a gift box (a later day).
    std::string Looks() {
        // A letter needs its whole combination of parts, shown and hidden; any mixture gives '?'
        // and fails the comparison. "RRTNBBB" reads as two days received, the third claimable, the
        // fourth next and three gift boxes.
        std::string out;
        for (const auto& cell : H().daily) {
            const bool item = Shown(cell->item), box = Shown(cell->rewardBox), check = Shown(cell->checkIcon);
            const bool today = Shown(cell->today) && Shown(cell->todayBg) && !Shown(cell->day);
            const bool list = Shown(cell->rewardList), curtain = Shown(cell->curtain);
            char c = '?';
            if (check && curtain && item && list && !today && !box)
                c = 'R';
            else if (today && item && list && !check && !curtain && !box)
                c = 'T';
            else if (!today && item && list && !check && !curtain && !box)
                c = 'N';
            else if (box && !item && !list && !today && !check && !curtain)
                c = 'B';
            out += c;
        }
        return out;
    }
    // The fallback text tells a key that was never written from one that holds an empty string.
    std::string Stored(const char* key) { return rt::Store::GetString(key, "<absent>"); }
    // Claims and lets the fly-in and the close run out.
    void ClaimAndWait() {
        Tap(H().claimBtn);
        Seconds(2.5);
    }

    // Empty until a test moves onto a file; TearDown deletes files only when it is set.
    std::string path_;
};

TEST_F(DailyTest, EachVisitHandsOutTheNextDayOfTheSequence) {
    struct Case {
        const char* name;
        const char* stored;  // nullptr: never opened
        int32_t today;
        const char* looks;
        int32_t coins, fire, beam;
        const char* after;
        bool logged;
    } cases[] = {
        {"first opening", nullptr, 0, "TNBBBBB", 20, 0, 0, "1,0,0,0,0,0,0", false},
        {"day 2", "1,0,0,0,0,0,0", 1, "RTNBBBB", 30, 1, 0, "1,1,0,0,0,0,0", false},
        {"day 3", "1,1,0,0,0,0,0", 2, "RRTNBBB", 40, 0, 1, "1,1,1,0,0,0,0", false},
        {"day 4", "1,1,1,0,0,0,0", 3, "RRRTNBB", 60, 0, 0, "1,1,1,1,0,0,0", false},
        {"day 6", "1,1,1,1,1,0,0", 5, "RRRRRTN", 80, 0, 0, "1,1,1,1,1,1,0", false},
        {"day 7", "1,1,1,1,1,1,0", 6, "RRRRRRT", 100, 1, 1, "1,1,1,1,1,1,1", false},
        {"two entries", "1,1", 0, "TNBBBBB", 20, 0, 0, "1,0,0,0,0,0,0", true},
        {"eight entries", "1,1,1,1,1,1,1,0", 0, "TNBBBBB", 20, 0, 0, "1,0,0,0,0,0,0", true},
        {"not a day", "1,1,x,0,0,0,0", 0, "TNBBBBB", 20, 0, 0, "1,0,0,0,0,0,0", true},
        {"empty", "", 0, "TNBBBBB", 20, 0, 0, "1,0,0,0,0,0,0", true},
    };
    // For "day 3" the stored "1,1,0,0,0,0,0" gives index 2, and the claim brings 500 coins to 540,
    // adds one beam and sets the third entry. A list of the wrong length or with a foreign entry
    // is logged and starts again at index 0, and its claim writes a proper list of seven.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetCoins(500);
        // A null leaves the key unset, which is a normal first opening without a log line, while
        // an empty string counts as malformed.
        if (c.stored) rt::Store::SetString(Daily::kRewardKey, c.stored);
        // Three days away: the next day of the sequence all the same.
        rt::Store::SetString(Daily::kRewardTimeKey, "2024/05/05 18:30:00");
        rt::LogCapture log;
        Open(Daily::kName);
        EXPECT_EQ(log.ContainsPart("starting the calendar afresh"), c.logged);
        EXPECT_EQ(H().today, c.today);
        EXPECT_EQ(Looks(), c.looks);
        for (int32_t i = 0; i < Daily::kDays; ++i)
            EXPECT_FLOAT_EQ(H().daily[static_cast<size_t>(i)]->transform().localScale().x, i == c.today ? 1.1f : 1.0f);
        EXPECT_EQ(Text(H().coinText), "500");
        EXPECT_TRUE(Shown(H().claimBtn));
        // The visit is stored at once; the day only with its grants.
        EXPECT_EQ(Stored(Daily::kRewardTimeKey), "2024/05/08 10:00:00");
        EXPECT_EQ(Stored(Daily::kRewardKey), c.stored ? c.stored : "<absent>");
        EXPECT_EQ(Count("coin"), 500);

        // No frame runs between the tap and the checks, so the payment and the save belong to the
        // claim itself and do not wait for the animation.
        Tap(H().claimBtn);
        EXPECT_EQ(Count("coin"), 500 + c.coins);
        EXPECT_EQ(Count("fire"), c.fire);
        EXPECT_EQ(Count("beam"), c.beam);
        EXPECT_EQ(Stored(Daily::kRewardKey), c.after);
        EXPECT_EQ(rt::Store::PendingChanges(), 0u) << "the grants and the day are saved together";
        const DailyItem& cell = *H().daily[static_cast<size_t>(c.today)];
        EXPECT_TRUE(Shown(cell.checkIcon) && Shown(cell.curtain)) << "the day shows received";
        EXPECT_EQ(Text(H().coinText), "500") << "the counter is set once";
        Seconds(2.5);
        EXPECT_FALSE(Scene::IsPopupOpen());
        EXPECT_EQ(results.size(), 1u);
        // Rebuilds the world for each case, so coins, boosters and keys do not carry over. The
        // last SetUp is matched by the TearDown that the test framework calls.
        TearDown();
        SetUp();
    }
}

TEST_F(DailyTest, TheCalendarWaitsForItsClaimAndThenClosesItself) {
    Open(Daily::kName);
    EXPECT_EQ(Played({"popup_in"}), std::vector<std::string>{"popup_in"});
    audio->played.clear();
    // Before the claim, neither the close button nor escape may close the calendar.
    Tap(H().closeBtn);
    Scene::Escape();
    Frames(40);
    EXPECT_TRUE(Scene::IsPopupOpen(Daily::kName));
    EXPECT_EQ(Played({"common_button"}), std::vector<std::string>{}) << "a closed door makes no sound";

    Tap(H().claimBtn);
    EXPECT_FALSE(Shown(H().claimBtn));
    // Called directly because the button is already hidden. The count of 20 coins further down
    // shows that only the first claim paid.
    H().OnClickClaim();  // a second claim pays nothing
    Seconds(0.1);
    EXPECT_FALSE(Shown(rt::RefOf(H().coins[0]->gameObject())));
    Seconds(0.2);
    EXPECT_TRUE(Shown(rt::RefOf(H().coins[0]->gameObject()))) << "the coins fly after 0.2 s";
    // Now 0.3 s after the claim, both ways out are tried again; the popup must still be open at
    // 0.7 s.
    H().OnClickClose();
    Scene::Escape();
    Seconds(0.4);
    EXPECT_TRUE(Scene::IsPopupOpen(Daily::kName)) << "nor during the fly-in";
    EXPECT_EQ(Count("coin"), 20);
    Seconds(2);
    EXPECT_FALSE(Scene::IsPopupOpen());
    EXPECT_EQ(Played({"common_getcoin"}).size(), 5u);
    EXPECT_EQ(Played({"popup_out"}).size(), 1u);
    for (const auto& coin : H().coins) EXPECT_FALSE(coin->gameObject().activeSelf());
}

TEST_F(DailyTest, AQuitBetweenOpeningAndClaimKeepsTheDayClaimable) {
    // Comes before the preparations, so that the coins and the day list are written to the file
    // and not to the store it replaces.
    OnAFile();
    SetCoins(100);
    // Saved explicitly, since the restart keeps only what has reached the file.
    ASSERT_TRUE(Vornhale::Wallet::Save());
    rt::Store::SetString(Daily::kRewardKey, "1,1,0,0,0,0,0");
    rt::Store::SetString(Daily::kRewardTimeKey, "2024/05/07 21:00:00");
    ASSERT_TRUE(rt::Store::Save());
    ASSERT_TRUE(LevelSceneHandler::IsDailyRewardDue());
    Open(Daily::kName);
    ASSERT_EQ(H().today, 2);

    Restart();  // the game ends before the claim
    EXPECT_EQ(Stored(Daily::kRewardKey), "1,1,0,0,0,0,0") << "day 3 is still to come";
    EXPECT_EQ(Stored(Daily::kRewardTimeKey), "2024/05/08 10:00:00");
    EXPECT_EQ(Count("coin"), 100);
    EXPECT_FALSE(LevelSceneHandler::IsDailyRewardDue()) << "once a day: the visit counted";

    // Only 22 hours after the stored visit, yet due again: the calendar date decides, not a full
    // day elapsed.
    SetNow(Local(2024, 5, 9, 8));
    ClearFifthLevel();
    ASSERT_TRUE(LevelSceneHandler::IsDailyRewardDue());
    Open(Daily::kName);
    EXPECT_EQ(H().today, 2);
    EXPECT_EQ(Looks(), "RRTNBBB");
    ClaimAndWait();
    // The 100 saved coins plus the 40 of day 3; the opening that was never claimed added nothing.
    EXPECT_EQ(Count("coin"), 140);
    EXPECT_EQ(Count("beam"), 1);

    Restart();  // what the claim stored is all there
    EXPECT_EQ(Stored(Daily::kRewardKey), "1,1,1,0,0,0,0");
    EXPECT_EQ(Count("coin"), 140);
    EXPECT_EQ(Count("beam"), 1);
    EXPECT_FALSE(LevelSceneHandler::IsDailyRewardDue());
}

TEST_F(DailyTest, TheLastDayEndsTheCalendar) {
    rt::Store::SetString(Daily::kRewardKey, "1,1,1,1,1,1,0");
    rt::Store::SetString(Daily::kRewardTimeKey, "2024/05/07 23:59:00");
    ASSERT_TRUE(LevelSceneHandler::IsDailyRewardDue());
    Open(Daily::kName);
    ClaimAndWait();
    EXPECT_EQ(Stored(Daily::kRewardKey), "1,1,1,1,1,1,1");
    // Twelve days on, the date alone would make it due; the complete list is what stops it.
    SetNow(Local(2024, 5, 20, 9));
    EXPECT_FALSE(LevelSceneHandler::IsDailyRewardDue());

    // Opened all the same, it has nothing to claim and lets the player leave.
    rt::LogCapture log;
    Open(Daily::kName);
    // With no day left to receive, the index is -1 and no cell shows as today's.
    EXPECT_EQ(H().today, -1);
    EXPECT_EQ(Looks(), "RRRRRRR");
    EXPECT_FALSE(Shown(H().claimBtn));
    EXPECT_TRUE(log.ContainsPart("every day is already received"));
    // The close button refuses while a claim is pending, but has to work here, or the player could
    // not get out.
    Tap(H().closeBtn);
    Frames(40);
    EXPECT_FALSE(Scene::IsPopupOpen());
    // Day 7's 100 coins from the claim above, and nothing from the second opening.
    EXPECT_EQ(Count("coin"), 100);
}

TEST_F(DailyTest, AnIndexOutsideTheWeekGrantsNothing) {
    SetCoins(7);
    // Valid indices run from 0 to 6. -1 is what the popup holds once all days are received, and 7
    // is the first index past the end.
    for (int32_t day : {-1, 7, 100}) Daily::RewardItem(day);
    EXPECT_EQ(Count("coin"), 7);
    EXPECT_EQ(Count("fire"), 0);
}

}  // namespace
