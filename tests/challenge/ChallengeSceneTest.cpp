/*
 * Runs the challenge scene with its five level balls, while the play scene, the map and most
 * popups around it are recorders that keep the parameters they were opened with. A test sets the
 * week's slots, enters the scene, clicks a ball or a bar button, and closes a recorder with a
 * chosen answer to see where the scene goes next. The slots live in ChallengeHelper and in the
 * store, so they are set before entering, which is when the scene opens the first slot if needed
 * and fills its balls.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ChallengeWeekFixture.h"
#include "challenge/ChallengeSceneHandler.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "scene/Scene.h"
#include "services/AdManager.h"
#include "services/LogEventManager.h"
#include "ui/GlimUIItem.h"
#include "wallet/Wallet.h"

namespace {

using plk::test::RecordingPopup;
using plk::test::RecordingScene;
using State = CHALLENGELEVEL_STATE;

class ChallengeSceneTest : public plk::test::ChallengeWeekTest {
protected:
    // The scenes and popups are built before InitScenes, and the week is drawn last, from the
    // fixture's data and date. One test below also calls this by hand to start again between its
    // cases.
    void SetUp() override {
        ChallengeWeekTest::SetUp();
        plk::test::MakeWallet({{"coin", 1234}, {"fire", 0}, {"lightning", 0}, {"rainbow", 0}, {"beam", 0}});
        member = ChallengeSceneHandler::Build(gameRoot);
        handler = member->GetComponent<ChallengeSceneHandler>();
        play = BuildMember<RecordingScene>(gameRoot, "ChallengePlayScene", 1)->GetComponent<RecordingScene>();
        map = BuildMember<RecordingScene>(gameRoot, "LevelScene", 1)->GetComponent<RecordingScene>();
        popup = AddRecordingPopup("ChallengePopup");
        setting = AddRecordingPopup("SettingPopup");
        store = AddRecordingPopup("StorePopup");
        freeCoins = AddRecordingPopup("FreeCoinsPopup");
        InitScenes();
        // The week of the fixture's Wednesday: pattern 0, slots 0, 5, 1, 6, 2.
        ChallengeHelper::Init();
    }
    // The flag travels as the scene's parameter; true asks for the first slot's popup at once.
    // Tests that enter a second time go to the map first, so that there is a real change of scene.
    // A failed ASSERT leaves only this helper.
    void Enter(bool openFirst = false) {
        Scene::ChangeTo(ChallengeSceneHandler::kName, rt::Value(openFirst));
        Frames(60);
        ASSERT_EQ(Scene::CurrentScene(), member);
    }
    // Takes the slot from 0 to 4, not a level number.
    rt::Ref<ChallengeLevelHandler> Ball(int i) const { return handler->levels[static_cast<size_t>(i)]; }

    rt::Ref<rt::GameObject> member;
    rt::Ref<ChallengeSceneHandler> handler;
    // The recorders add to their params with each opening, so the list's size counts the openings
    // since SetUp.
    rt::Ref<RecordingScene> play, map;
    rt::Ref<RecordingPopup> popup, setting, store, freeCoins;
};

TEST_F(ChallengeSceneTest, AFreshWeekOpensItsFirstSlotAndStoresIt) {
    ASSERT_EQ(StoredWeek(), "2024/4/0/0/8/0,0,0/0,5,0/0,1,0/0,6,0/0,2,0");
    Enter();
    // The last number of the first slot went from 0 to 1, locked to unlocked; nothing else in the
    // week changed by entering.
    EXPECT_EQ(StoredWeek(), "2024/4/0/0/8/0,0,1/0,5,0/0,1,0/0,6,0/0,2,0");
    EXPECT_EQ(handler->currentLevel, Ball(0));
    EXPECT_EQ(handler->weekdaysLevels.size(), 5u);
    // After a failed run the first slot opens again.
    ChallengeHelper::WeekdaysQuestFail();
    // The scene has to be left before it can be entered again.
    Scene::ChangeTo("LevelScene");
    Frames(60);
    Enter();
    // The same text as after the first visit: a failed run keeps the drawn levels and the reward,
    // and slot 0 is the one opened again.
    EXPECT_EQ(StoredWeek(), "2024/4/0/0/8/0,0,1/0,5,0/0,1,0/0,6,0/0,2,0");
}

TEST_F(ChallengeSceneTest, BallsShowClearedCurrentAndLockedSlots) {
    ChallengeHelper::SaveWeekdaysQuestLevelInfo(0, State::CLEAR);
    ChallengeHelper::SaveWeekdaysQuestLevelInfo(1, State::CLEAR);
    ChallengeHelper::SaveWeekdaysQuestLevelInfo(2, State::UNLOCK);
    Enter();
    struct Row {
        State state;
        bool highlight, open, touchable;
        float size;
        // Null means that the sprite of this row is not checked.
        const char* sprite;
    } rows[] = {
        {State::CLEAR, false, true, false, 6.5f, "obj_levelball_green"},
        {State::CLEAR, false, true, false, 6.5f, "obj_levelball_sky"},
        {State::UNLOCK, true, true, true, 6.5f, "obj_levelball_blue"},
        {State::LOCK, false, false, false, 5.85f, nullptr},
        {State::LOCK, false, false, false, 5.85f, nullptr},
    };
    // The level number behind each slot, in slot order, as drawn for this week.
    const int levels[] = {0, 5, 1, 6, 2};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto ball = Ball(i);
        const Row& r = rows[i];
        EXPECT_EQ(ball->state, r.state);
        EXPECT_EQ(ball->num, i);
        EXPECT_EQ(ball->level, LevelAt(levels[i]));
        EXPECT_EQ(ball->curEffect->activeSelf(), r.highlight);
        EXPECT_EQ(ball->clearMark->activeInHierarchy(), r.state == State::CLEAR);
        EXPECT_EQ(ball->unlockObj->activeSelf(), r.open);
        EXPECT_EQ(ball->lockObj->activeSelf(), !r.open);
        // A cleared ball is open but cannot be touched; just the current one takes taps.
        EXPECT_EQ(ball->boxCollider->enabled(), r.touchable);
        EXPECT_FLOAT_EQ(ball->levelnumSize, r.size);
        // The label counts slots, not levels: slot 1 reads "2" although level 5 is behind it.
        EXPECT_EQ(ball->levelnum->text(), std::to_string(i + 1));
        if (r.sprite) {
            EXPECT_EQ(ball->btnSprite->spriteName(), r.sprite);
        }
    }
    EXPECT_EQ(handler->currentLevel, Ball(2));
}

TEST_F(ChallengeSceneTest, TheCurrentBallOpensItsPopupAndPlayStartsTheSlot) {
    ChallengeHelper::SaveWeekdaysQuestLevelInfo(0, State::CLEAR);
    ChallengeHelper::SaveWeekdaysQuestLevelInfo(1, State::UNLOCK);
    Enter();
    // A locked ball does nothing even when reached.
    Ball(3)->gameObject().GetComponent<GlimUIItem>()->SimulateClick();
    // Two frames are enough for a popup to be asked for, as the click on the open ball below
    // shows, so an empty list here means that the click was refused.
    Frames(2);
    EXPECT_TRUE(popup->params.empty());

    Ball(1)->gameObject().GetComponent<GlimUIItem>()->SimulateClick();
    Frames(2);
    ASSERT_EQ(popup->params.size(), 1u);
    const rt::Value& p = popup->params[0];
    EXPECT_EQ(p["type"], rt::Value(static_cast<int32_t>(CHALLENGE_TYPE::PLAY)));
    // Slot 1 holds level 5, so the popup gets the level itself along with the slot's index.
    EXPECT_EQ(p["level"].asShared<Data::Level>(), LevelAt(5));
    EXPECT_EQ(p["levelIndex"], rt::Value(int32_t{1}));

    // Any other result stays here.
    Frames(50);
    ASSERT_TRUE(popup->CloseWith(rt::Value(static_cast<int32_t>(CHALLENGE_RESULT::CLOSE))));
    Frames(60);
    EXPECT_EQ(Scene::CurrentScene(), member);
    // An empty list shows that the play scene was not entered even for a moment, which the check
    // on the current scene alone would miss.
    EXPECT_TRUE(play->params.empty());

    Ball(1)->gameObject().GetComponent<GlimUIItem>()->SimulateClick();
    Frames(50);
    ASSERT_TRUE(popup->CloseWith(rt::Value(static_cast<int32_t>(CHALLENGE_RESULT::PLAY))));
    // Longer than the other waits, because the popup has to close before the change of scene can
    // finish.
    Frames(90);
    EXPECT_EQ(Scene::CurrentScene(), play->gameObjectRef());
    ASSERT_EQ(play->params.size(), 1u);
    const rt::Value& q = play->params[0];
    EXPECT_EQ(q["addMoveCount"], rt::Value(int32_t{0}));
    EXPECT_EQ(q["level"].asShared<Data::Level>(), LevelAt(5));
    EXPECT_EQ(q["levelIndex"], rt::Value(int32_t{1}));
}

TEST_F(ChallengeSceneTest, EnteringWithTrueOffersTheFirstSlotAtOnce) {
    ChallengeHelper::WeekdaysQuestFail();
    // No ball is clicked in this test; the popup has to come from the parameter alone.
    Enter(true);
    ASSERT_EQ(popup->params.size(), 1u);
    EXPECT_EQ(popup->params[0]["levelIndex"], rt::Value(int32_t{0}));
    EXPECT_EQ(popup->params[0]["level"].asShared<Data::Level>(), LevelAt(0));
}

// The game ended on the completion popup: the next visit offers the claim again.
TEST_F(ChallengeSceneTest, ACompletedRunWhoseRewardWasNotClaimedOffersTheClaimAgain) {
    // The recorder joins after SetUp has already run InitScenes, so InitScenes is called once more
    // to take it in.
    auto alert = AddRecordingPopup("ChallengeAlertPopup");
    InitScenes();
    // Five cleared slots make a completed run, while the reward stays unclaimed because nothing
    // here marks it as taken.
    for (int i = 0; i < 5; ++i) ChallengeHelper::SaveWeekdaysQuestLevelInfo(i, State::CLEAR);
    Enter();
    ASSERT_EQ(alert->params.size(), 1u);
    EXPECT_EQ(alert->params[0], rt::Value(static_cast<int32_t>(CHALLENGE_ALERT_TYPE::COMPLETE)));
    // Once claimed, a visit offers nothing.
    ChallengeHelper::SaveWeekdaysQuestGetReward();
    Scene::ChangeTo("LevelScene");
    Frames(60);
    Enter();
    // The list keeps growing over visits, so a size still at 1 means that the second visit offered
    // nothing.
    EXPECT_EQ(alert->params.size(), 1u);
}

TEST_F(ChallengeSceneTest, TheCoinCountFollowsTheWallet) {
    Enter();
    EXPECT_EQ(handler->coincount->text(), "1,234");
    ASSERT_TRUE(Vornhale::Wallet::Use("coin", 1234, "test"));
    // No frame runs after the purchase, so the label is changed by the wallet's notice and not by
    // a check once per frame.
    EXPECT_EQ(handler->coincount->text(), "0");
    // Left, the scene no longer listens.
    Scene::ChangeTo("LevelScene");
    Frames(60);
    Vornhale::Wallet::Gain("coin", 7, "test");
    // The wallet now holds 7 coins; the old text shows that the scene let go of the notice when it
    // was left.
    EXPECT_EQ(handler->coincount->text(), "0");
}

TEST_F(ChallengeSceneTest, TheCountdownShowsEveryHourLeftAndStopsAtZero) {
    // 30 h 5 min 7 s before Saturday 10 February 00:00.
    SetNow(Local(2024, 2, 8, 17, 54, 53));
    Enter();
    // Thursday 17:54:53 to midnight is 6:05:07, and Friday adds 24 hours. The hours run past 24
    // instead of turning into days.
    EXPECT_EQ(handler->challengeTime->text(), "30:05:07");
    SetNow(Local(2024, 2, 9, 23, 59, 59));
    // The label refreshes about once a second, so 61 frames are sure to include one refresh after
    // the clock is moved.
    Frames(61);
    EXPECT_EQ(handler->challengeTime->text(), "00:00:01");
    SetNow(Local(2024, 2, 10, 0, 0, 0));
    Frames(61);
    EXPECT_EQ(handler->challengeTime->text(), "00:00:00");
    // The scene stays open.
    EXPECT_EQ(Scene::CurrentScene(), member);
}

TEST_F(ChallengeSceneTest, SettingsOpensTheSettingsPopupAndBackGoesToTheMap) {
    Enter();
    member->FindChild("topBar/settingButton")->GetComponent<GlimUIItem>()->SimulateClick();
    Frames(2);
    ASSERT_EQ(setting->params.size(), 1u);
    EXPECT_EQ(setting->params[0], rt::Value(std::string("Setting")));
    Frames(50);
    setting->CloseWith({});
    Frames(30);
    handler->OnEscape();
    Frames(90);
    EXPECT_EQ(Scene::CurrentScene(), map->gameObjectRef());
    ASSERT_FALSE(map->params.empty());
    // The last entry is the one that counts, as the map may have been entered before this step.
    EXPECT_EQ(map->params.back(), rt::Value(rt::Array{rt::Value(false), rt::Value(false)}));
}

TEST_F(ChallengeSceneTest, TheStoreOffersFreeCoinsOnlyWhenShortAndAVideoIsReady) {
    // The first two cases stand on both sides of the limit: 149 coins are short and 150 are not.
    // The third is short too but has no video.
    struct Case {
        int coins;
        bool video;
        bool freeCoins;
    } cases[] = {{149, true, true}, {150, true, false}, {100, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.coins << " coins, video " << c.video);
        // Each case needs a fresh wallet and empty recorders. The pairs stay balanced: this ends
        // the SetUp before it, and the test framework's own TearDown ends the last one.
        TearDown();
        SetUp();
        ASSERT_TRUE(Vornhale::Wallet::Use("coin", 1234 - c.coins, "test"));
        if (c.video) {
            rt::GameObject::Create("LogEventManager")->AddComponent<API::LogEvent::LogEventManager>(true);
            API::Ads::AdManager::SceneSettings s;
            s.androidSetting.IsUseApplovin = true;
            s.androidSetting.SDK_KEY_APPLOVIN = "sdk-key";
            s.androidSetting.FULL_ID_APPLOVIN = "full-unit";
            s.androidSetting.REWARD_ID_APPLOVIN = "reward-unit";
            auto ads = rt::GameObject::Create("AdManager")->AddComponent<API::Ads::AdManager>(std::move(s));
            // The video needs a few frames to become ready. The check after it makes sure that the
            // 150 coin case is refused for its coins and not for want of a video.
            Frames(3);
            ASSERT_TRUE(ads->IsRewardVideoAvailable());
        }
        Enter();
        member->FindChild("topBar/storeButton")->GetComponent<GlimUIItem>()->SimulateClick();
        Frames(50);
        ASSERT_EQ(store->params.size(), 1u);
        ASSERT_TRUE(store->CloseWith({}));
        // The offer follows the closing of the store, so the wait covers that closing and the
        // opening of the next popup.
        Frames(50);
        EXPECT_EQ(freeCoins->params.size(), c.freeCoins ? 1u : 0u);
    }
}

}  // namespace
