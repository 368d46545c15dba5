/*
 * Drives the two challenge popups from opening to closing and checks what the player sees, what is
 * paid and what answer comes back. A test stores a week if it needs one, opens a popup by name
 * with a parameter, clicks children found by path, and lets frames pass so that animations and
 * coroutines can run. The answer of a closing popup lands in a shared list, while the wallet and
 * the stored week string show the lasting effects. Clicks take no frames of their own, so the
 * frame counts between steps decide which moment of an animation or a claim is tested.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChallengeWeekFixture.h"
#include "challenge/ChallengePopups.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/TextMesh.h"
#include "scene/Scene.h"
#include "ui/GlimUIItem.h"
#include "wallet/Wallet.h"

namespace {

class ChallengePopupsTest : public plk::test::ChallengeWeekTest {
protected:
    // The base set-up resets the world, so the wallet and the popups come after it. Both popups
    // are built before InitScenes runs. The item counts start at 0, so a later count of 1 can only
    // be the reward.
    void SetUp() override {
        ChallengeWeekTest::SetUp();
        plk::test::MakeWallet({{"coin", 100}, {"fire", 0}, {"lightning", 0}, {"rainbow", 0}, {"beam", 0}});
        level = ChallengePopupHandler::Build(popupRoot)->GetComponent<ChallengePopupHandler>();
        alert = ChallengeAlertPopupHandler::Build(popupRoot)->GetComponent<ChallengeAlertPopupHandler>();
        InitScenes();
    }
    // The callback adds to the results without clearing them, so a test that opens twice clears
    // the list itself. A failed ASSERT leaves only this helper, not the test; the test then goes
    // on without the frames having run.
    void Open(const std::string& name, const rt::Value& param) {
        ASSERT_TRUE(Scene::ShowPopup(name, param, [this](const rt::Value& r) { results.push_back(r); }));
        Frames(50);
    }
    // A popup that is not found gives an empty reference instead of a crash, which lets the
    // helpers below report a missing child in their own way.
    static rt::Ref<rt::GameObject> Child(const std::string& popup, const std::string& path) {
        rt::Ref<rt::GameObject> member = Scene::FindPopupMember(popup);
        return member ? member->FindChild(path) : rt::Ref<rt::GameObject>{};
    }
    // Refuses a hidden button, because SimulateClick is called on the component directly and does
    // not depend on what is visible here. No frame runs in between, so two calls in a row fall
    // into the same frame.
    static void Tap(const std::string& popup, const std::string& path) {
        auto button = Child(popup, path);
        ASSERT_TRUE(button) << path;
        ASSERT_TRUE(button->activeInHierarchy()) << path << " is hidden";
        button->GetComponent<GlimUIItem>()->SimulateClick();
    }
    // A child that does not exist also counts as hidden, so a misspelt path would satisfy
    // EXPECT_FALSE. A path is proven right by a check elsewhere that expects it shown, as
    // "body/start" is in the start form.
    static bool Shown(const std::string& popup, const std::string& path) {
        auto go = Child(popup, path);
        return go && go->activeInHierarchy();
    }
    static std::string Text(const std::string& popup, const std::string& path) {
        auto go = Child(popup, path);
        auto t = go ? go->GetComponent<rt::TextMesh>() : rt::Ref<rt::TextMesh>{};
        return t ? t->text() : "<none>";
    }
    // Builds the same three keys that the challenge scene passes when a ball is clicked. The index
    // is the slot counted from 0, independent of the level's own number.
    static rt::Value LevelParam(CHALLENGE_TYPE form, int index, std::shared_ptr<Data::Level> lv) {
        return rt::Value(rt::Dict{{"type", rt::Value(static_cast<int32_t>(form))},
                                  {"level", rt::Value::Shared(std::move(lv))},
                                  {"levelIndex", rt::Value(int32_t{index})}});
    }
    static rt::Value Result(int32_t v) { return rt::Value(v); }

    rt::Ref<ChallengePopupHandler> level;
    rt::Ref<ChallengeAlertPopupHandler> alert;
    std::vector<rt::Value> results;
};

// --- "ChallengePopup" --------------------------------------------------------------------------

TEST_F(ChallengePopupsTest, EachFormShowsItsTextButtonAndProgressAndClosesWithItsChoice) {
    struct Case {
        CHALLENGE_TYPE form;
        int index;
        const char* description;
        const char* button;
        CHALLENGE_RESULT result;
    } cases[] = {
        {CHALLENGE_TYPE::PLAY, 2, "Pop all bubbles\nin 25 moves!", "body/btnPlay", CHALLENGE_RESULT::PLAY},
        {CHALLENGE_TYPE::CONTINUE, 3, "If you quit now, you will\ngo back to level 1.", "body/btnContinue",
         CHALLENGE_RESULT::CONTINUE},
        {CHALLENGE_TYPE::RETRY, 0, "Challenge Failed", "body/btnRetry", CHALLENGE_RESULT::RETRY},
    };
    // Listed apart from the cases so that each form is also checked for the two buttons it must
    // not show.
    const char* buttons[] = {"body/btnPlay", "body/btnContinue", "body/btnRetry"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        results.clear();
        // Level 5 is the sixth level of the first package, and the fixture gives it 20 + 5 = 25
        // moves, the number in the play form's text.
        Open("ChallengePopup", LevelParam(c.form, c.index, LevelAt(5)));
        EXPECT_EQ(Text("ChallengePopup", "body/description"), c.description);
        EXPECT_EQ(Text("ChallengePopup", "body/title"), "LEVEL " + std::to_string(c.index + 1));
        // The path becomes a std::string first, because comparing two char pointers would compare
        // addresses and not the words.
        for (const char* b : buttons) EXPECT_EQ(Shown("ChallengePopup", b), std::string(b) == c.button) << b;
        // The slot asked about counts as unlocked: with index 2, markers 0, 1 and 2 show the open
        // picture and 3 and 4 the lock.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Shown("ChallengePopup", "body/levelUnlock" + std::to_string(i)), i <= c.index) << i;
            EXPECT_EQ(Shown("ChallengePopup", "body/levelLock" + std::to_string(i)), i > c.index) << i;
        }
        // Two taps in one frame: one answer.
        Tap("ChallengePopup", c.button);
        // Tap insists on a visible button, so this also shows that the first tap does not hide it
        // at once.
        Tap("ChallengePopup", c.button);
        Frames(40);
        EXPECT_FALSE(Scene::IsPopupOpen());
        // Comparing the whole list checks the count as well as the value; a second answer would
        // make it two entries long.
        EXPECT_EQ(results, std::vector<rt::Value>{Result(static_cast<int32_t>(c.result))});
    }
}

TEST_F(ChallengePopupsTest, TheBackKeyAndTheCloseButtonCloseEveryFormWithClose) {
    for (CHALLENGE_TYPE form : {CHALLENGE_TYPE::PLAY, CHALLENGE_TYPE::CONTINUE, CHALLENGE_TYPE::RETRY}) {
        for (bool backKey : {true, false}) {
            // The last digit of the trace tells the way of closing: 1 for the back key, 0 for the
            // close button.
            SCOPED_TRACE(static_cast<int>(form) * 10 + backKey);
            results.clear();
            Open("ChallengePopup", LevelParam(form, 1, LevelAt(5)));
            if (backKey)
                level->OnEscape();
            else
                Tap("ChallengePopup", "body/btnClose");
            Frames(40);
            EXPECT_EQ(results, std::vector<rt::Value>{Result(static_cast<int32_t>(CHALLENGE_RESULT::CLOSE))});
        }
    }
}

// --- "ChallengeAlertPopup" ---------------------------------------------------------------------

TEST_F(ChallengePopupsTest, TheStartFormAnnouncesTheWeekWithItsRewardAndTimeLeft) {
    // This popup takes the bare form number as its parameter, not a dictionary.
    Open("ChallengeAlertPopup", rt::Value(static_cast<int32_t>(CHALLENGE_ALERT_TYPE::START)));
    // Opening ran the rules: the fixture's week is drawn (pattern 0, rainbow).
    EXPECT_EQ(StoredWeek(), "2024/4/0/0/8/0,0,0/0,5,0/0,1,0/0,6,0/0,2,0");
    EXPECT_TRUE(Shown("ChallengeAlertPopup", "body/start"));
    EXPECT_FALSE(Shown("ChallengeAlertPopup", "body/complete"));
    EXPECT_FALSE(Shown("ChallengeAlertPopup", "body/clearConfetti"));
    EXPECT_FALSE(Shown("ChallengeAlertPopup", "body/top"));
    EXPECT_FLOAT_EQ(alert->reward->transform().localPosition().y, -1.1f);
    EXPECT_EQ(alert->rewardItems[0].text->text(), "20");
    EXPECT_EQ(alert->rewardItems[0].icon->spriteName(), "coin");
    EXPECT_EQ(alert->rewardItems[1].text->text(), "1");
    EXPECT_EQ(alert->rewardItems[1].icon->spriteName(), "special_ball_4");
    // Wednesday noon to Saturday 00:00.
    EXPECT_EQ(alert->challengeTime->text(), "60:00:00");
    // The calendar is frozen, so frames alone never change the time left. Five seconds are taken
    // off by hand, and 61 frames give the label just over a second to refresh.
    SetNow(Local(2024, 2, 7, 12, 0, 5));
    Frames(61);
    EXPECT_EQ(alert->challengeTime->text(), "59:59:55");

    alert->OnEscape();
    Frames(40);
    EXPECT_EQ(results, std::vector<rt::Value>{Result(static_cast<int32_t>(CHALLENGE_ALERT_RESULT::CLOSE))});
    results.clear();
    Open("ChallengeAlertPopup", rt::Value(static_cast<int32_t>(CHALLENGE_ALERT_TYPE::START)));
    Tap("ChallengeAlertPopup", "body/start/btnPlayOn");
    Frames(40);
    EXPECT_EQ(results, std::vector<rt::Value>{Result(static_cast<int32_t>(CHALLENGE_ALERT_RESULT::PLAY))});
    // Neither closing nor playing on from the start form touches the wallet.
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), 100);
}

TEST_F(ChallengePopupsTest, TheClaimPaysOnceWhateverIsPressedAndClosesAfterItsFlights) {
    // The five slots end in state 2, cleared, and the third field is 0, reward not taken. It must
    // be stored before opening, since opening reads the week.
    StoreWeek("2024/4/0/2/12/0,3,2/1,12,2/0,7,2/2,4,2/1,19,2");
    Open("ChallengeAlertPopup", rt::Value(static_cast<int32_t>(CHALLENGE_ALERT_TYPE::COMPLETE)));
    EXPECT_TRUE(Shown("ChallengeAlertPopup", "body/complete"));
    EXPECT_TRUE(Shown("ChallengeAlertPopup", "body/clearConfetti"));
    EXPECT_FALSE(Shown("ChallengeAlertPopup", "body/start"));
    EXPECT_FLOAT_EQ(alert->reward->transform().localPosition().y, -1.45f);
    EXPECT_EQ(alert->rewardItems[0].text->text(), "40");
    EXPECT_EQ(alert->rewardItems[1].icon->spriteName(), "special_ball_2");

    // The back key cannot skip the reward.
    alert->OnEscape();
    // Forty frames are enough for a close elsewhere in these tests, so a popup still open now has
    // ignored the key.
    Frames(40);
    EXPECT_TRUE(Scene::IsPopupOpen("ChallengeAlertPopup"));

    Tap("ChallengeAlertPopup", "body/btnClose");  // closing claims
    // The flag is set within the tap itself, before a frame has run, which is how the next tap can
    // be turned away.
    EXPECT_TRUE(alert->IsClaiming());
    Tap("ChallengeAlertPopup", "body/btnClose");
    Frames(3);
    // Started directly because Tap would fail on the hidden button. The claim has to hold against
    // this entry too, not just against the close button.
    alert->StartCoroutine(alert->CoOnClickGet());  // the get button, hidden by now, pressed late
    EXPECT_FALSE(Shown("ChallengeAlertPopup", "body/complete/btnGet"));
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), 100);  // nothing before the 0.1 s
    // Eight frames after the press, about 0.13 s, the wait of 0.1 s is over and 100 + 40 coins are
    // in the wallet.
    Frames(5);
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), 140);
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("beam"), 1);
    EXPECT_TRUE(ChallengeHelper::IsGetWeekdaysQuestReward());
    EXPECT_TRUE(Shown("ChallengeAlertPopup", "body/top"));
    // The wallet already holds 140 while the label still says 100: the payment does not wait for
    // the flights.
    EXPECT_EQ(alert->topCoinText->text(), "100");  // the counters count up as the coins land

    // The first coin is on its way, and lands on the counter's icon.
    ASSERT_TRUE(alert->coins[0]->gameObject().activeSelf());
    Frames(70);
    const rt::Vec3 at = alert->coins[0]->transform().position(), target = alert->topCoinIcon->transform().position();
    EXPECT_NEAR(at.x, target.x, 1e-3);
    EXPECT_NEAR(at.y, target.y, 1e-3);
    Frames(30);  // 1.6 s after the claim began every flyer is gone and the counters are current
    for (const auto& c : alert->coins) EXPECT_FALSE(c->gameObject().activeSelf());
    EXPECT_FALSE(alert->items[0]->gameObject().activeSelf());
    EXPECT_EQ(alert->topCoinText->text(), "140");
    EXPECT_EQ(alert->topItemText->text(), "1");

    // Closed 2.1 s after the press (the press was 108 frames ago).
    Frames(12);
    EXPECT_TRUE(Scene::IsPopupOpen("ChallengeAlertPopup"));
    EXPECT_FALSE(Scene::IsPopupClosing());
    // This makes 130 frames since the press, about 2.17 s, just past the 2.1 s at which closing
    // starts. The next 40 let the closing animation end.
    Frames(10);
    Frames(40);
    EXPECT_FALSE(Scene::IsPopupOpen());
    EXPECT_EQ(results, std::vector<rt::Value>{Result(static_cast<int32_t>(CHALLENGE_ALERT_RESULT::CLOSE))});
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), 140);
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("beam"), 1);
    // Only the third field differs from the week stored at the start: the reward is now marked as
    // taken.
    EXPECT_EQ(StoredWeek(), "2024/4/1/2/12/0,3,2/1,12,2/0,7,2/2,4,2/1,19,2");
}

TEST_F(ChallengePopupsTest, AWeekWhoseRewardIsTakenPaysNothingAgain) {
    StoreWeek("2024/4/1/2/12/0,3,2/1,12,2/0,7,2/2,4,2/1,19,2");
    Open("ChallengeAlertPopup", rt::Value(static_cast<int32_t>(CHALLENGE_ALERT_TYPE::COMPLETE)));
    // The capture is created before the tap so that the message logged during the claim is caught.
    rt::LogCapture log;
    Tap("ChallengeAlertPopup", "body/complete/btnGet");
    // Long enough for the whole claim and the closing after it, so a late payment would show too.
    // The popup still closes with its usual answer.
    Frames(200);
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), 100);
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("beam"), 0);
    EXPECT_TRUE(log.ContainsPart("already taken; nothing paid"));
    EXPECT_EQ(results, std::vector<rt::Value>{Result(static_cast<int32_t>(CHALLENGE_ALERT_RESULT::CLOSE))});
}

}  // namespace
