/*
 * Drives the two weekend quest popups much as a player would and checks what they show, the value
 * they close with and what reaches the wallet. The popup tests first make quest progress with
 * ClearLevel or Collect, then open a popup by name with a number that picks its form, and run
 * enough frames for the animation before reading the handler's fields. Button presses go in as
 * messages, or in one test as a simulated tap, and closing values land in the shared results list.
 * Quest progress, the wallet and that list carry over between the rows of one test, so row order
 * matters.
 */
#include "liveops/WeekendQuestPopup.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "liveops/WeekendQuestPopupFixture.h"
#include "runtime/render/TextMesh.h"
#include "ui/GlimProgress.h"
#include "ui/GlimUIItem.h"
#include "wallet/Wallet.h"

namespace {

using plk::test::WeekendQuestPopupTest;
using namespace std::chrono;

class QuestPopupsTest : public WeekendQuestPopupTest {
protected:
    void SetUp() override {
        WeekendQuestPopupTest::SetUp();
        // The base set-up has to come first, since it opens the screen world that popupRoot
        // belongs to. Both popups are built once per test, and the same objects serve each opening
        // in it.
        quest = Liveops::BuildWeekendQuestPopup(popupRoot);
        alert = Liveops::BuildWeekendQuestAlertPopup(popupRoot);
        InitScenes();
    }
    // Opens a popup and lets its show animation end.
    void Open(const char* name, int32_t form) {
        // A failed assertion here leaves only Open, not the test that called it. The callback adds
        // an entry each time a popup reports back, so the size of results shows whether it
        // reported once.
        ASSERT_TRUE(Scene::ShowPopup(name, rt::Value(form), [this](const rt::Value& r) { results.push_back(r); }));
        // At 60 frames a second 0.7 s is 42 frames, so 50 leaves a margin of 8.
        Frames(50);  // the show takes 0.7 s
    }
    static std::string Text(const rt::Ref<rt::TextMesh>& t) { return t ? t->text() : "<none>"; }
    // Looks at the object's own active flag, not at its parents', and an unset reference counts as
    // hidden.
    static bool Shown(const rt::Ref<rt::GameObject>& go) { return go && go->activeSelf(); }
    WeekendQuestPopupHandler& Quest() { return *quest->GetComponent<WeekendQuestPopupHandler>(); }
    WeekendQuestAlertPopupHandler& Alert() { return *alert->GetComponent<WeekendQuestAlertPopupHandler>(); }

    rt::Ref<rt::GameObject> quest, alert;
    std::vector<rt::Value> results;
};

TEST_F(QuestPopupsTest, TheUnitFormShowsTheStageInProgressAndTheTimeLeft) {
    ClearLevel(25);  // stage 0 done (surplus dropped), stage 1 of 40 open
    Open("WeekendQuestPopup", 0);
    WeekendQuestPopupHandler& h = Quest();
    EXPECT_TRUE(Shown(h.unitQuest.root));
    EXPECT_FALSE(Shown(h.allQuest.root));
    EXPECT_EQ(Text(h.collectText), "Pop");
    EXPECT_EQ(Text(h.collect.text), "40");
    EXPECT_EQ(h.collect.icon->spriteName(), "bbl_red");
    EXPECT_EQ(Text(h.description), "Pop Red Bubbles from\nany levels you clear\nand get a reward!");
    // Stage 1 pays 200 coins and one lightning.
    EXPECT_EQ(Text(h.unitQuest.rewards[0].text), "200");
    EXPECT_EQ(h.unitQuest.rewards[0].icon->spriteName(), "coin");
    EXPECT_EQ(Text(h.unitQuest.rewards[1].text), "1");
    EXPECT_EQ(h.unitQuest.rewards[1].icon->spriteName(), "special_ball_3");
    // Saturday 10:00 to Monday 19:00.
    EXPECT_EQ(Text(h.timer), "57:00:00");
    // The time runs out while it is up: the countdown stops at zero.
    SetNow(Local(2024, 2, 5, 19));
    // The clock now stands exactly at the quest's end. 61 frames are just over one second, enough
    // for a countdown that is redrawn once a second.
    Frames(61);
    EXPECT_EQ(Text(h.timer), "00:00:00");
    // The close button closes with no result.
    quest->SendMessage("OnClickClose");
    Frames(40);
    EXPECT_FALSE(Scene::IsPopupOpen("WeekendQuestPopup"));
    // One report, holding no value. The alert popup differs here: its close button reports 0.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].isNone());
}

TEST_F(QuestPopupsTest, TheTimeLeftCountsDaysAsHours) {
    // Whole days go into the hours (1 day and 3 hours give 27), part seconds are dropped (48 h and
    // 300 ms still read 48:00:00), and a time already past shows as zero, not as a negative.
    struct Case {
        rt::Calendar::TimePoint::duration left;
        const char* text;
    } cases[] = {
        {days(1) + hours(3) + minutes(4) + seconds(5), "27:04:05"},
        {days(2) + milliseconds(300), "48:00:00"},
        {days(2) + seconds(3), "48:00:03"},
        {seconds(1), "00:00:01"},
        {seconds(0), "00:00:00"},
        {-seconds(5), "00:00:00"},
    };
    for (const Case& c : cases) EXPECT_EQ(WeekendQuestPopupHandler::FormatTimeLeft(c.left), c.text);
}

// The rows build on each other and have to run in this order: 7 of 20, then 13 more to fill stage
// 0, then stage 1 filled and stage 2 begun. The label stands at -0.85 for the four-character
// counts and at -1.0 for "10/60".
TEST_F(QuestPopupsTest, TheAllFormShowsEachStageLockedOpenOrClear) {
    struct Case {
        int cleared;        // goal bubbles of one cleared level before opening
        const char* looks;  // per stage: L locked, O open, C clear
        const char* count;  // the open stage's count
        float x, percent;
    } cases[] = {
        {7, "OLL", "7/20", -0.85f, 35.0f},
        {13, "COL", "0/40", -0.85f, 0.0f},  // 7 + 13 completes stage 0
        {50, "CCO", "10/60", -1.0f, 100.0f * 10 / 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.looks);
        ClearLevel(c.cleared);
        // The 50 fill stage 1, which needs 40, and the 10 left over are dropped. It takes another
        // cleared level to bring stage 2 to 10/60.
        if (std::string(c.looks) == "CCO") ClearLevel(10);
        Open("WeekendQuestPopup", 1);
        WeekendQuestPopupHandler& h = Quest();
        EXPECT_FALSE(Shown(h.unitQuest.root));
        EXPECT_TRUE(Shown(h.allQuest.root));
        for (size_t i = 0; i < 3; ++i) {
            const WeekendQuestMold& m = h.allQuest.quests[i];
            const char look = c.looks[i];
            EXPECT_EQ(Shown(m.locked), look == 'L') << i;
            EXPECT_EQ(Shown(m.unlock), look == 'O') << i;
            EXPECT_EQ(Shown(m.clear), look == 'C') << i;
            EXPECT_EQ(Text(m.rewards[0].text), std::to_string(100 * (i + 1))) << i;
            // The count and the progress bar are checked for the open stage only.
            if (look != 'O') continue;
            EXPECT_EQ(Text(m.collectCount), c.count);
            EXPECT_NEAR(m.collectRoot->transform().localPosition().x, c.x, 1e-5);
            EXPECT_NEAR(m.progress->Percent(), c.percent, 1e-3);
        }
        // In this popup the back key closes. It must be gone before the next row opens it again
        // with new progress.
        quest->SendMessage("OnEscape");
        Frames(40);
        ASSERT_FALSE(Scene::IsPopupOpen());
    }
}

// Form 1 asks whether to leave a running level. A result of 1 means play on and 0 means give up,
// so the back key must count as playing on: it may not cost the player the bubbles.
TEST_F(QuestPopupsTest, TheAlertContinuesWithTheBackKeyAndGivesUpWithItsCloseButton) {
    struct Case {
        const char* how;
        int32_t result;
    } cases[] = {{"OnEscape", 1}, {"OnClickPlayOn", 1}, {"OnClickClose", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        results.clear();
        // Starts the level's count again, so that each row shows 3 and not 3, 6 and 9. The bubbles
        // are not saved, because the level is still running.
        QuestHelper::ResetCount();
        for (int i = 0; i < 3; ++i) QuestHelper::Collect(0, 0);
        Open("WeekendQuestAlertPopup", 1);
        WeekendQuestAlertPopupHandler& h = Alert();
        EXPECT_TRUE(Shown(h.alert));
        EXPECT_FALSE(Shown(h.questComplete));
        EXPECT_FALSE(Shown(h.clearConfetti));
        EXPECT_FALSE(Shown(h.top));
        EXPECT_EQ(Text(h.collect.text), "3");
        EXPECT_EQ(Text(h.description), "Are you sure?\nIf you don't clear the level,\nYou will lose the\nRed Bubbles!");
        alert->SendMessage(c.how);
        Frames(40);
        EXPECT_FALSE(Scene::IsPopupOpen());
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], rt::Value(c.result));
    }
}

TEST_F(QuestPopupsTest, TheGiftBoxIgnoresTheBackKeyAndItsCloseButtonPaysNothing) {
    ClearLevel(20);
    ASSERT_TRUE(QuestHelper::HasReward());
    Open("WeekendQuestAlertPopup", 0);
    // 40 frames would be enough for a close to finish, so a popup still open after them has
    // ignored the key.
    alert->SendMessage("OnEscape");
    Frames(40);
    EXPECT_TRUE(Scene::IsPopupOpen("WeekendQuestAlertPopup"));
    alert->SendMessage("OnClickClose");
    Frames(40);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], rt::Value(int32_t{0}));
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), 0);
    // Closing without a claim leaves the reward waiting for a later opening.
    EXPECT_TRUE(QuestHelper::HasReward());
}

// Two stages wait: each claim pays the first one waiting, once, however often the get button
// is tapped, and the box and rows show the stage paid.
TEST_F(QuestPopupsTest, EachClaimPaysTheFirstWaitingStageOnce) {
    // Exactly 20 and then 40 bubbles complete stages 0 and 1, which leaves questNumber at 2 with
    // both rewards unpaid.
    ClearLevel(20);
    ClearLevel(40);
    ASSERT_EQ(QuestHelper::questNumber, 2);
    // The wallet is not emptied between rows, so coinsAfter adds up: 100, then 100 + 200 = 300.
    struct Case {
        const char* box;
        const char* coins;  // the reward row
        const char* item;   // the second reward's id
        int32_t coinsAfter;
    } cases[] = {{"red_gift", "100", "fire", 100}, {"purple_gift", "200", "lightning", 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        results.clear();
        const int32_t coinsBefore = Vornhale::Wallet::GetItemCount("coin");
        Open("WeekendQuestAlertPopup", 0);
        WeekendQuestAlertPopupHandler& h = Alert();
        EXPECT_TRUE(Shown(h.questComplete));
        EXPECT_TRUE(Shown(h.clearConfetti));
        EXPECT_FALSE(Shown(h.alert));
        EXPECT_EQ(h.boxBottom->spriteName(), c.box);
        EXPECT_EQ(Text(h.rewardItems[0].text), c.coins);
        // The counter opens on the balance before the claim (0, then 100) and has to end on the
        // new one (100, then 300).
        EXPECT_EQ(Text(h.topCoinText), std::to_string(coinsBefore));
        alert->SendMessage("CoOnClickGet");
        // The second tap arrives before any frame has run, and a third follows below while the
        // rewards are in flight. Neither may pay again.
        alert->SendMessage("CoOnClickGet");
        Frames(6);  // past the first 0.1 s: paid, the counters up, the flights started
        EXPECT_TRUE(Shown(h.top));
        EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), c.coinsAfter);
        EXPECT_EQ(Vornhale::Wallet::GetItemCount(c.item), 1);
        Frames(20);
        // The flying coin and item are active in mid-flight. The coin is checked again after the
        // close, when it must be hidden for the next claim.
        EXPECT_TRUE(h.coins[0]->gameObject().activeSelf());
        EXPECT_TRUE(h.items[0]->gameObject().activeSelf());
        alert->SendMessage("CoOnClickGet");
        Frames(150);  // 2 s, then the close
        EXPECT_FALSE(Scene::IsPopupOpen());
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], rt::Value(int32_t{0}));
        EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), c.coinsAfter);
        EXPECT_EQ(Vornhale::Wallet::GetItemCount(c.item), 1);
        EXPECT_FALSE(h.coins[0]->gameObject().activeSelf());
        EXPECT_EQ(Text(h.topCoinText), std::to_string(c.coinsAfter));
    }
    EXPECT_FALSE(QuestHelper::HasReward());
    // The key holds the index of the last stage paid, so 1 after stages 0 and 1. The default of -9
    // would show that nothing was stored.
    EXPECT_EQ(rt::Store::GetInt(QuestHelper::weekendQuestRewardKey, -9), 1);
}

// The get button is a routine message: a real tap on it (not a message sent by hand) must reach
// the claim, which a touch item only starts on the component it names.
TEST_F(QuestPopupsTest, ATapOnTheGetButtonPays) {
    ClearLevel(20);
    ASSERT_TRUE(QuestHelper::HasReward());
    Open("WeekendQuestAlertPopup", 0);
    WeekendQuestAlertPopupHandler& h = Alert();
    ASSERT_TRUE(Shown(h.btnGet));
    // Goes through the button's own touch item, so a wrong message or target set on the button
    // fails here even though the tests that send the message directly still pass.
    h.btnGet->GetComponent<GlimUIItem>()->SimulateClick();
    Frames(6);
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), 100);
    Frames(150);
    EXPECT_FALSE(Scene::IsPopupOpen());
    EXPECT_FALSE(QuestHelper::HasReward());
}

}  // namespace
