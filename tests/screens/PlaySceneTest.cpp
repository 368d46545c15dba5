// The play screen through the scene manager: the entry and its parameter, the ribbon and the
// start of play, boosters (unlocks, looks, presses, the item store), pause and its results, the
// ten-moves banner, the HUD dimming and the board's cell size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlaySceneFixture.h"
#include "runtime/input/ScriptedInput.h"
#include "runtime/kernel/Log.h"
#include "ui/GlimUIManager.h"
#include "runtime/render/Animator.h"
#include "screens/PopupResults.h"

namespace plk::test {
namespace {

// A null reference counts as not shown, so a negative check also passes for an object that was
// never built. The object's own flag is read and not its parents', so something under a hidden
// parent still counts as shown.
bool Shown(const rt::Ref<rt::GameObject>& go) { return go && go->activeSelf(); }
template <class T>
bool Shown(const rt::Ref<T>& c) {
    return c && c->gameObject().activeSelf();
}

class PlayScene : public PlaySceneTest {
protected:
    // The base SetUp resets the wallet, so the wallet is filled after it: three fire, two rainbow,
    // no lightning and no beam. Tests of the item store rely on the last two being empty.
    void SetUp() override {
        PlaySceneTest::SetUp();
        WakeWallet(3, 0, 2, 0);
    }
    // Frames until the scene manager shows `name` (a change after the first takes its transition).
    bool UntilScene(const std::string& name) {
        // The name alone is not enough: the scene manager must also be unlocked, or the next
        // ChangeTo would come in the middle of a transition. After 300 frames, five seconds, it
        // gives up with false, so a change that never comes fails the test instead of hanging it.
        for (int i = 0; i < 300; ++i) {
            if (Scene::CurrentScene() && Scene::CurrentScene()->name() == name && !Scene::IsLocked()) return true;
            Frames(1);
        }
        return false;
    }
};

TEST_F(PlayScene, EnteringLoadsTheCurrentLevelAndPlayStartsWhenTheRibbonCloses) {
    auto level = MakeLevel(4, 12);
    BuildScreen(level);
    Enter(Entry(false));
    // The pointers are compared, so the board must play the level object of the data root itself
    // and not a copy of it.
    EXPECT_EQ(pc->currentLevel, level.get());
    EXPECT_FALSE(pc->isChallenge);
    EXPECT_EQ(screen->remainCount->text(), "12");
    EXPECT_EQ(pc->State(), GAMESTATE::PENDING);
    EXPECT_TRUE(PlaySceneHandler::isProgressLevel);

    // RunIntro waits for a ribbon beyond those it has already counted, so it can be called again
    // after a replay or a new load.
    ASSERT_TRUE(RunIntro());
    EXPECT_EQ(ribbon->params.size(), 1u);
    EXPECT_TRUE(ribbon->params[0].isObject()) << "queued without a parameter";
    EXPECT_EQ(pc->State(), GAMESTATE::PENDING) << "play waits for the ribbon";
    // A second ready while the ribbon is up stacks nothing.
    pc->onPuzzleReady.Invoke();
    Frames(5);
    EXPECT_EQ(Scene::PopupStackCount(), 1);

    ASSERT_TRUE(ribbon->CloseWith(rt::Value(int32_t{7})));  // whatever it closes with
    // No frame runs between the closing and this check: play must start inside the popup's result
    // callback.
    EXPECT_EQ(pc->State(), GAMESTATE::PLAY);
    EXPECT_EQ(pc->shooterState, ShooterState::Stay);
    // The state is PLAY at once, but the first shot also needs the pump idle and the bubble queue
    // settled, which may take some frames.
    for (int i = 0; i < 120 && !AtRest(); ++i) Frames(1);
    EXPECT_TRUE(AtRest());
}

TEST_F(PlayScene, TheBoardSizeFromTheScreenKeepsTheTunedCellOnThePortraitScreen) {
    struct Case {
        rt::Vec2 screen;
        float cell;
    };
    // The expected cell is the smaller of width / 11 and (height - 4) / (16 * 0.866). At 13.5 x
    // 12.66 the width would allow 1.227, but the height gives 8.66 / 13.856 = 0.625. At 13.5 x
    // 17.856 the height gives 13.856 / 13.856 = 1, which keeps the tuned cell.
    const Case cases[] = {
        {{11.0f, 30.0f}, 1.0f},                          // width-bound
        {{5.5f, 30.0f}, 0.5f},                           // narrow and tall
        {{13.5f, 12.66f}, 8.66f / (16 * 0.866f)},        // height-bound
        {{13.5f, 4.0f + 16 * 0.866f * 0.5f}, 0.5f},      // half the rows' height
        {{13.5f, 17.856f}, 1.0f},                        // the shipped screen
    };
    for (const Case& c : cases)
        EXPECT_NEAR(PlaySceneHandler::BoardCellSize(c.screen), c.cell, 1e-6f) << c.screen.x << " x " << c.screen.y;

    BuildScreen(MakeLevel(4));
    const rt::Vec2 size = screen->BoardScreenSize();
    EXPECT_NEAR(size.x, 13.5f, 1e-4f);
    EXPECT_NEAR(size.y, 17.856f, 1e-4f);
    // A wrong size is set on purpose. Entering must work the cell out again from the screen, so
    // the value left here must not survive.
    Coordinate::sizeX = 0.5f;
    Enter(Entry(false));
    EXPECT_EQ(Coordinate::sizeX, 1.0f);
    EXPECT_EQ(Coordinate::sizeY, 0.866f);
    // Eleven cells of width 1 put the side lines at 5.5 on either side of the middle. maxX is half
    // a cell less, which leaves room for a bubble of that width between its centre and the line.
    EXPECT_FLOAT_EQ(screen->leftLine->transform().localPosition().x, -5.5f);
    EXPECT_FLOAT_EQ(screen->rightLine->transform().localPosition().x, 5.5f);
    EXPECT_FLOAT_EQ(pc->maxX, 5.0f);
}

// Shown level n + 1: bomb from 2, beam from 6, rainbow from 12, lightning from 19; all in edit
// mode. The rainbow on n = 11 and the lightning on n = 18 are free (unlimited).
TEST_F(PlayScene, BoostersUnlockByLevelNumberAndAllInEditMode) {
    // n counts from zero, so a booster that opens on shown level 2 is first expected at n = 1. The
    // rows sit at or next to such steps, and the last one repeats level 0 in edit mode, where
    // everything is open.
    struct Case {
        int32_t n;
        bool edit;
        bool fire, lightning, rainbow, beam;
    };
    const Case cases[] = {
        {0, false, false, false, false, false}, {1, false, true, false, false, false},
        {5, false, true, false, false, true},   {11, false, true, false, true, true},
        {18, false, true, true, true, true},    {19, false, true, true, true, true},
        {0, true, true, true, true, true},
    };
    // The screen is built once and entered again for each row, so a lock or mark left by the row
    // before would be caught.
    BuildScreen(MakeLevel(0));
    for (const Case& c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.n) + (c.edit ? " (edit)" : ""));
        // The level has to be in the data root before the change of scene, because entering loads
        // whatever is current there.
        SetLevel(MakeLevel(c.n));
        Scene::ChangeTo("PlayScene", Entry(c.edit));
        ASSERT_TRUE(UntilScene("PlayScene"));
        EXPECT_EQ(pc->isUnlockFire, c.fire);
        EXPECT_EQ(pc->isUnlockLightning, c.lightning);
        EXPECT_EQ(pc->isUnlockRainbow, c.rainbow);
        EXPECT_EQ(pc->isUnlockBeam, c.beam);
        // The looks: the lock of each locked one, the unlimited marks, the wallet's counts.
        EXPECT_EQ(Shown(screen->fire->itemLock), !c.fire);
        EXPECT_EQ(Shown(screen->lightning->itemLock), !c.lightning && c.n != 18);
        EXPECT_EQ(Shown(screen->rainbow->itemLock), !c.rainbow && c.n != 11);
        EXPECT_EQ(Shown(screen->beam->itemLock), !c.beam);
        EXPECT_EQ(Shown(screen->lightning->itemUnlimit), c.n == 18);
        EXPECT_EQ(Shown(screen->rainbow->itemUnlimit), c.n == 11);
        EXPECT_EQ(screen->fire->itemCount->text(), "3");
        EXPECT_TRUE(Shown(screen->fire->itemCountBg));
        // The wallet holds no lightning, so its plus sign shows whether the booster is locked or
        // not. On n = 18 it is unlimited, and the plus sign is left unchecked.
        EXPECT_TRUE(Shown(screen->lightning->itemPlus) || c.n == 18);
        // The icon of a locked booster is drawn at half strength, although the wallet holds three
        // of this one: the lock decides, not the count.
        EXPECT_EQ(screen->fire->item->color().a, c.fire ? 1.0f : 0.5f);
        Scene::ChangeTo("LevelScene", {});
        ASSERT_TRUE(UntilScene("LevelScene"));
    }
}

TEST_F(PlayScene, AWalletChangeRefreshesTheButtons) {
    EnterAndStart(19);
    EXPECT_TRUE(Shown(screen->beam->itemPlus));
    // The wallet goes from 0 to 4 beams during play. No frame runs before the checks, so the
    // button must be refreshed by the wallet's own change callback and not by a later update.
    Vornhale::Wallet::Gain("beam", 4, "test");
    EXPECT_TRUE(Shown(screen->beam->itemCountBg));
    EXPECT_EQ(screen->beam->itemCount->text(), "4");
}

// A press with the booster in the wallet loads its item shot; without, the item store opens
// with the booster's kind, and only a true result loads it.
TEST_F(PlayScene, BoosterPressesUseTheWalletOrTheItemStore) {
    // storeKind is the number the item store is opened with; the store is expected for the two
    // boosters the wallet lacks.
    struct Case {
        const char* button;
        int32_t storeKind;  // -1: the wallet has it
        BubbleType kind;
    };
    const Case cases[] = {
        {"OnClickFire", -1, BubbleType::Fire},
        {"OnClickRainbow", -1, BubbleType::Rainbow},
        {"OnClickLightning", 3, BubbleType::Lightning},
        {"OnClickBeam", 5, BubbleType::Beam},
    };
    // On n = 19 every booster is unlocked and none is free, so the wallet alone decides between
    // loading and the store.
    EnterAndStart(19);
    // The fire and rainbow cases run in both passes. Three fire and two rainbow are enough for
    // that, even if each load takes one.
    for (bool bought : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.button) + (bought ? " bought" : " not bought"));
            const size_t opened = store->params.size();
            ASSERT_TRUE(AtRest());
            member->SendMessage(c.button);
            if (c.storeKind < 0) {
                EXPECT_EQ(store->params.size(), opened);
            } else {
                ASSERT_EQ(store->params.size(), opened + 1);
                EXPECT_EQ(store->params.back(), rt::Value(c.storeKind));
                EXPECT_EQ(pc->CurrentItemType(), 0) << "nothing before the store answers";
                ASSERT_TRUE(store->CloseWith(rt::Value(bought)));
                if (!bought) {
                    EXPECT_EQ(pc->CurrentItemType(), 0);
                    // Nothing was loaded, so there is nothing to cancel and the board is still at
                    // rest for the next case.
                    continue;
                }
            }
            EXPECT_EQ(pc->CurrentItemType(), ToInt(c.kind));
            // The queue has to finish moving before the cancel, and again after it, because the
            // next case starts by asking for a board at rest.
            Settle();
            member->SendMessage("OnClickItemCancel");
            Settle();
            EXPECT_EQ(pc->CurrentItemType(), 0);
        }
    }
}

// Taps reach the buttons through the puzzle camera, as in the game (whose main camera casts no
// touches), and the member's own camera does not shadow them.
TEST_F(PlayScene, TapsOnTheButtonsReachTheScreen) {
    auto mainCamera = rt::GameObject::Create("Main Camera");
    mainCamera->transform().SetLocalPosition({0, 0, -10});
    mainCamera->AddComponent<rt::Camera>()->SetDepth(-1);
    rt::GameObject::Create("GlimUIManager")->AddComponent<GlimUIManager>();
    EnterAndStart(19);
    // The button's world position is sent through the puzzle camera as a tap on the next frame, so
    // the whole path from touch to handler runs, unlike the tests that send the message directly.
    // The four frames let the tap be handled.
    auto tap = [&](const rt::Ref<rt::GameObject>& button) {
        auto& in = rt::ScriptedInput::Get();
        in.TapWorld(rt::ScriptedInput::NextFrame(), pc->viewCamera, button->transform().position());
        Frames(4);
    };
    // Beam is absent from the wallet, so a tap that arrives opens the store with kind 5. Fire is
    // there, so its tap further down loads the shot directly. The two results tell the buttons
    // apart.
    tap(screen->beam->gameObjectRef());
    ASSERT_EQ(store->params.size(), 1u);
    EXPECT_EQ(store->params[0], rt::Value(int32_t{5}));
    ASSERT_TRUE(store->CloseWith(rt::Value(false)));
    Frames(2);
    tap(screen->fire->gameObjectRef());
    EXPECT_EQ(pc->CurrentItemType(), ToInt(BubbleType::Fire));
    Settle();
    tap(pc->btnCancel);
    Settle();
    EXPECT_EQ(pc->CurrentItemType(), 0);
    rt::Ref<rt::GameObject> pause = member->FindFirst(true, [](const rt::GameObject& g) { return g.name() == "btnPause"; });
    ASSERT_TRUE(pause);
    tap(pause);
    EXPECT_EQ(setting->params.size(), 1u);
}

TEST_F(PlayScene, TheFreeBoostersOfTheirLevelsNeedNoWallet) {
    // The wallet holds no lightning, so a store that stays closed can only mean that the booster
    // is free on this level.
    EnterAndStart(18);
    member->SendMessage("OnClickLightning");
    EXPECT_TRUE(store->params.empty());
    EXPECT_EQ(pc->CurrentItemType(), ToInt(BubbleType::Lightning));
    // The loaded lightning is not loaded again, and the store is not asked.
    member->SendMessage("OnClickLightning");
    EXPECT_TRUE(store->params.empty());
}

TEST_F(PlayScene, TheRainbowIsFreeOnLevelTwelve) {
    // The wallet from SetUp holds two rainbows, which would load the shot even on a level where it
    // is not free. An empty wallet leaves the free rule as the one way to pass.
    WakeWallet(0, 0, 0, 0);
    EnterAndStart(11);
    member->SendMessage("OnClickRainbow");
    EXPECT_TRUE(store->params.empty());
    EXPECT_EQ(pc->CurrentItemType(), ToInt(BubbleType::Rainbow));
}

TEST_F(PlayScene, BoostersDoNothingLockedOrBeforePlay) {
    BuildScreen(MakeLevel(19));
    Enter(Entry(false));
    member->SendMessage("OnClickBeam");  // unlocked, but the intro runs
    EXPECT_TRUE(store->params.empty());
    ASSERT_TRUE(StartPlay());
    SetLevel(MakeLevel(0));
    // This loads the next level without leaving the scene, as going on from a cleared level does.
    // It must also work the locks out again, from all open at n = 19 to all closed at n = 0.
    screen->DoDataExchange();  // the next level in place: everything locked
    EXPECT_EQ(pc->currentLevel, DataContainer::Data()->currentLevel.get());
    // The board is brought to rest before the presses, so that the locks, and not a running intro,
    // are what holds them back. Fire and rainbow are in the wallet, so they too are refused for
    // being locked.
    ASSERT_TRUE(StartPlay());
    for (const char* button : {"OnClickFire", "OnClickLightning", "OnClickRainbow", "OnClickBeam"})
        member->SendMessage(button);
    EXPECT_TRUE(store->params.empty());
    EXPECT_EQ(pc->CurrentItemType(), 0);
}

TEST_F(PlayScene, MoreMovesAddTenWhenBought) {
    EnterAndStart(4);
    const int32_t before = pc->remainCount;
    member->SendMessage("OnClickAddMove");
    ASSERT_EQ(moreMoves->params.size(), 1u);
    // Any opening of this popup can be turned down: a false result must leave the remaining moves
    // exactly as they were.
    ASSERT_TRUE(moreMoves->CloseWith(rt::Value(false)));
    EXPECT_EQ(pc->remainCount, before);
    member->SendMessage("OnClickAddMove");
    ASSERT_TRUE(moreMoves->CloseWith(rt::Value(true)));
    EXPECT_EQ(pc->remainCount, before + 10);
}

TEST_F(PlayScene, TheBackKeyPausesDuringTheIntroButThePauseButtonWaitsForPlay) {
    BuildScreen(MakeLevel(4));
    Enter(Entry(false));
    ASSERT_EQ(pc->State(), GAMESTATE::PENDING);
    // The shooter is put into its ready state by hand, so that the pending game state is the one
    // thing left to hold back the pause button.
    pc->shooterState = ShooterState::Stay;
    member->SendMessage("OnClickPause");
    EXPECT_TRUE(setting->params.empty());
    // The back key goes through the scene manager to the current screen and, unlike the button,
    // opens the pause while the intro still runs.
    Scene::Escape();
    ASSERT_EQ(setting->params.size(), 1u);
    EXPECT_EQ(setting->params[0], rt::Value(std::string("Pause")));
    // STAY closes the pause without a change of scene, and the intro then has to run on to a
    // normal start.
    ASSERT_TRUE(setting->CloseWith(rt::Value(static_cast<int32_t>(PAUSE_RESULT::STAY))));
    EXPECT_EQ(Scene::CurrentScene()->name(), "PlayScene");
    ASSERT_TRUE(StartPlay());
    member->SendMessage("OnClickPause");
    EXPECT_EQ(setting->params.size(), 2u);
}

TEST_F(PlayScene, TheBackKeyDoesNotPauseWhileTheLevelIsBeingDecided) {
    EnterAndStart(4);
    for (GAMESTATE decided : {GAMESTATE::FINAL, GAMESTATE::OVER}) {
        // The state is forced without playing to the end of the level. The shooter is set to ready
        // afterwards, so a refused pause can be due to the state alone.
        pc->SetState(decided);
        pc->shooterState = ShooterState::Stay;
        member->SendMessage("OnEscape");
        EXPECT_TRUE(setting->params.empty()) << ToString(decided);
    }
}

TEST_F(PlayScene, RetryFromThePauseReplaysTheLevel) {
    EnterAndStart(4);
    member->SendMessage("OnClickPause");
    ASSERT_TRUE(setting->CloseWith(rt::Value(static_cast<int32_t>(PAUSE_RESULT::RETRY))));
    // The replay starts over inside the popup's callback: the board is pending again, the label is
    // back to the level's 12 moves, and a second ribbon has to come.
    EXPECT_EQ(pc->State(), GAMESTATE::PENDING);
    EXPECT_TRUE(PlaySceneHandler::isProgressLevel) << "the replay is a new attempt";
    EXPECT_EQ(screen->remainCount->text(), "12");
    EXPECT_TRUE(RunIntro());
}

TEST_F(PlayScene, QuitLeavesToTheMapUnlessTheWeekendQuestAlertKeepsThePlayer) {
    // The alert appears when the quest is running and at least one point has been collected.
    // Neither a count of 3 without a quest nor a quest with a count of 0 is enough. A row with
    // alertResult -1 asks that it stays away.
    struct Case {
        bool questRunning;
        int32_t collected;
        int32_t alertResult;  // -1: no alert expected
        bool leaves;
    };
    const Case cases[] = {
        {false, 3, -1, true},
        {true, 0, -1, true},
        {true, 2, static_cast<int32_t>(WEEKEND_QUEST_ALERT_RESULT::CONTINUE), false},
        {true, 2, static_cast<int32_t>(WEEKEND_QUEST_ALERT_RESULT::CLOSE), true},
    };
    EnterAndStart(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.questRunning) + " " + std::to_string(c.collected));
        LevelQuest::Hooks hooks;
        // The values are copied into the hooks, so each hook answers for its own row and depends
        // on nothing in the loop.
        hooks.isShowWeekendQuest = [running = c.questRunning] { return running; };
        hooks.count = [n = c.collected] { return n; };
        LevelQuest::Install(hooks);
        const size_t alerts = questAlert->params.size();
        member->SendMessage("OnClickPause");
        ASSERT_TRUE(setting->CloseWith(rt::Value(static_cast<int32_t>(PAUSE_RESULT::QUIT))));
        if (c.alertResult >= 0) {
            ASSERT_EQ(questAlert->params.size(), alerts + 1);
            EXPECT_EQ(questAlert->params.back(), rt::Value(int32_t{1}));
            ASSERT_TRUE(questAlert->CloseWith(rt::Value(c.alertResult)));
        } else {
            EXPECT_EQ(questAlert->params.size(), alerts);
        }
        if (!c.leaves) {
            // Half a second passes, so that a change of scene wrongly started by CONTINUE would
            // have time to show. The player is then still in play, and the next row pauses the
            // same attempt again.
            Frames(30);
            EXPECT_EQ(Scene::CurrentScene()->name(), "PlayScene");
            continue;
        }
        ASSERT_TRUE(UntilScene("LevelScene"));
        ASSERT_FALSE(levelScene->params.empty());
        const rt::Value& p = levelScene->params.back();
        ASSERT_TRUE(p.isArray());
        // The level was left and not cleared, so the first flag, which marks a first clear, is
        // false.
        EXPECT_EQ(p, rt::Value(rt::Array{rt::Value(false), rt::Value(false)}));
        EXPECT_FALSE(PlaySceneHandler::isProgressLevel);
        EXPECT_TRUE(pc->onPuzzleReady.empty()) << "the subscriptions went with the scene";
        // Leaving ended the attempt. The next row needs a board in play, because the pause button
        // does nothing during the intro.
        Scene::ChangeTo("PlayScene", Entry(false));
        ASSERT_TRUE(UntilScene("PlayScene"));
        ASSERT_TRUE(StartPlay());
    }
}

TEST_F(PlayScene, QuitFromAnEditorTestPlayGoesBackToTheEditor) {
    BuildScreen(MakeLevel(4));
    // The entry's isEdit flag decides where quitting leads: the same choice that goes to the map
    // in normal play goes to the editor here.
    Enter(Entry(true));
    ASSERT_TRUE(StartPlay());
    member->SendMessage("OnClickPause");
    ASSERT_TRUE(setting->CloseWith(rt::Value(static_cast<int32_t>(PAUSE_RESULT::QUIT))));
    ASSERT_TRUE(UntilScene("EditScene"));
    EXPECT_TRUE(levelScene->params.empty());
}

TEST_F(PlayScene, TheTenMovesBannerShowsOnlyOnExactlyTen) {
    EnterAndStart(4);
    const auto banner = screen->moveLeftAnimator;
    // Values on both sides of ten must not show the banner, so a rule such as "ten or fewer" would
    // fail on 9 and on 0.
    for (int32_t n : {12, 11, 9, 0}) {
        pc->onMoveLeft.Invoke(n);
        EXPECT_FALSE(Shown(banner)) << n;
    }
    pc->onMoveLeft.Invoke(10);
    EXPECT_TRUE(Shown(banner));
    // The frames cover 0.2 seconds for sliding in to the middle and 0.3 seconds for growing to
    // double height. The 120 frames after that cover the hold and the way out.
    Frames(12 + 18);  // in, and grown
    EXPECT_NEAR(banner->transform().localPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(banner->transform().localScale().y, 2.0f, 1e-4f);
    Frames(60 * 2);
    EXPECT_FALSE(Shown(banner));
    // The banner must not remember that it was shown: the same number brings it up again within
    // one attempt.
    pc->onMoveLeft.Invoke(10);  // after bought moves it lands on ten again
    EXPECT_TRUE(Shown(banner));
}

TEST_F(PlayScene, TheHudDimsWhileAimingAndALoadOnlyMarksItDimmed) {
    EnterAndStart(4);
    ASSERT_FALSE(screen->uiSprites.empty());
    ASSERT_FALSE(screen->uiTexts.empty());
    auto alpha = [&] { return screen->uiSprites.front()->color().a; };
    // The HUD is first put into a known shown state, whatever mark the load has left, so the
    // HideUI after it is sure to have something to dim.
    member->SendMessage("ShowUI");
    member->SendMessage("HideUI");
    EXPECT_FLOAT_EQ(alpha(), 0.2f);
    for (const auto& t : screen->uiTexts) EXPECT_FLOAT_EQ(t->color().a, 0.2f);
    member->SendMessage("ShowUI");
    for (const auto& t : screen->uiTexts) EXPECT_EQ(t->color(), rt::Color::White());
    EXPECT_EQ(alpha(), 1.0f);

    // A replay from a dimmed HUD starts with the HUD shown: the load marks it dimmed and the
    // controller's reset of the aim shows it again.
    member->SendMessage("HideUI");
    ASSERT_FLOAT_EQ(alpha(), 0.2f);
    // No frame runs before the checks, so the load and the reset of the aim must both happen
    // inside RePlay, in that order. The other way round, the HUD would be left marked as dimmed.
    screen->RePlay(false);
    EXPECT_EQ(alpha(), 1.0f);
    EXPECT_FALSE(screen->isHideUI);
}

TEST_F(PlayScene, ShowTutorialOnlyGivesTheShooterBack) {
    EnterAndStart(4);
    // With the shooter at None the player cannot fire. The message has to give it back and must
    // open no popup, whatever number it carries.
    pc->shooterState = ShooterState::None;
    member->SendMessage("ShowTutorial", rt::Value(int32_t{3}));
    EXPECT_EQ(pc->shooterState, ShooterState::Stay);
    EXPECT_EQ(Scene::PopupStackCount(), 0);
}

// After an editor test play, normal play starts with the normal locks: the entry's own
// parameter decides the first load.
TEST_F(PlayScene, TheFirstLoadOfAnEntryUsesThatEntrysParameter) {
    BuildScreen(MakeLevel(0));
    // On level 0 a normal entry unlocks nothing, so open boosters here come from the edit flag
    // alone, and closed ones after the second entry show that the flag was replaced before the
    // load used it.
    Enter(Entry(true));
    EXPECT_TRUE(pc->isUnlockFire && pc->isUnlockBeam);
    EXPECT_FALSE(Shown(screen->fire->itemLock));
    Scene::ChangeTo("LevelScene", {});
    ASSERT_TRUE(UntilScene("LevelScene"));
    Scene::ChangeTo("PlayScene", Entry(false));
    ASSERT_TRUE(UntilScene("PlayScene"));
    EXPECT_FALSE(screen->isEdit);
    EXPECT_FALSE(pc->isUnlockFire || pc->isUnlockLightning || pc->isUnlockRainbow || pc->isUnlockBeam);
    EXPECT_TRUE(Shown(screen->fire->itemLock));
}

TEST_F(PlayScene, AMalformedEntryParameterIsLoggedAndPlaysNormally) {
    // The five bad parameters are no value at all, a missing addMoveCount, a number in place of
    // the flag, a text in place of the count, and an array in place of an object. Two of them
    // carry a valid isEdit of true, which must be dropped along with the rest.
    rt::Dict missing;
    missing.Set("isEdit", rt::Value(true));
    rt::Dict wrongKind;
    wrongKind.Set("isEdit", rt::Value(int32_t{1}));
    wrongKind.Set("addMoveCount", rt::Value(int32_t{0}));
    rt::Dict wrongCount;
    wrongCount.Set("isEdit", rt::Value(true));
    wrongCount.Set("addMoveCount", rt::Value(std::string("5")));
    const rt::Value params[] = {rt::Value(), rt::Value(std::move(missing)), rt::Value(std::move(wrongKind)),
                                rt::Value(std::move(wrongCount)), rt::Value(rt::Array{rt::Value(true)})};
    BuildScreen(MakeLevel(0));
    for (const rt::Value& param : params) {
        // Each time from an editor test play, whose flags must not leak into this entry.
        Scene::ChangeTo("PlayScene", Entry(true, 3));
        ASSERT_TRUE(UntilScene("PlayScene"));
        ASSERT_TRUE(screen->isEdit);
        Scene::ChangeTo("LevelScene", {});
        ASSERT_TRUE(UntilScene("LevelScene"));
        // The capture begins after the editor play has been left, so the message found below
        // belongs to the malformed entry.
        rt::LogCapture log;
        Scene::ChangeTo("PlayScene", param);
        ASSERT_TRUE(UntilScene("PlayScene"));
        EXPECT_TRUE(log.ContainsPart("PlaySceneHandler.OnEnterScene : the entry parameter needs"));
        EXPECT_FALSE(screen->isEdit);
        // The editor entry asked for 3 extra moves. A malformed parameter must reset this to 0
        // instead of keeping the old number, and the level must still load.
        EXPECT_EQ(screen->addMoveCount, 0);
        EXPECT_FALSE(pc->isUnlockFire);
        EXPECT_EQ(pc->currentLevel, DataContainer::Data()->currentLevel.get());
        Scene::ChangeTo("LevelScene", {});
        ASSERT_TRUE(UntilScene("LevelScene"));
    }
}

TEST_F(PlayScene, LeavingRemovesEverySubscription) {
    BuildScreen(MakeLevel(4));
    // The wallet's callback list is shared, so it is measured before the entry and compared with
    // that number, not with zero.
    const size_t walletBefore = Vornhale::Wallet::itemChangedCallback.size();
    Enter(Entry(false));
    EXPECT_EQ(pc->onPuzzleClear.size(), 1u);
    EXPECT_EQ(pc->onQuestPoint.size(), 1u);
    // The play screen does not listen to this event, so it is empty even while the screen is open.
    EXPECT_TRUE(pc->onPuzzleClearStart.empty());
    EXPECT_EQ(Vornhale::Wallet::itemChangedCallback.size(), walletBefore + 1);
    Scene::ChangeTo("LevelScene", {});
    ASSERT_TRUE(UntilScene("LevelScene"));
    // Entering adds subscriptions again, so one left behind here would make its handler run twice
    // after the next entry.
    for (size_t n : {pc->onPuzzleClear.size(), pc->onPuzzleFail.size(), pc->onRemainCount.size(),
                     pc->onMoveLeft.size(), pc->onClearRemainCount.size(), pc->onPuzzleReady.size(),
                     pc->onItemReset.size(), pc->onFireReset.size(), pc->onUseItem.size(), pc->onBoosterFire.size(),
                     pc->onBoosterBeam.size(), pc->onClearAnimation.size(), pc->onQuestPoint.size()})
        EXPECT_EQ(n, 0u);
    EXPECT_EQ(Vornhale::Wallet::itemChangedCallback.size(), walletBefore);
}

// The earned-booster effect is hidden once its state's length in seconds no longer exceeds its
// normalised time: a two-second state plays for four seconds.
TEST_F(PlayScene, AnEarnedBoosterEffectHidesWhenItsStateLengthIsReachedByItsNormalisedTime) {
    EnterAndStart(4);
    rt::Ref<rt::Animator> effect = screen->bubbleDropAnimator;
    effect->AddState("play", 2.0f);
    pc->onBoosterFire.Invoke();
    EXPECT_TRUE(Shown(effect));
    // After 180 frames, three seconds, the two-second state is at 1.5, still below its length of
    // 2, so the effect stays. With 65 more frames it is past four seconds, at about 2.04, and has
    // to be hidden.
    Frames(60 * 3);
    EXPECT_TRUE(Shown(effect)) << "normalised 1.5 of a two-second state";
    Frames(60 + 5);
    EXPECT_FALSE(Shown(effect));
}

TEST_F(PlayScene, TheClearVisualsShowTapToSkipFromShownLevelSeven) {
    for (int32_t n : {5, 6}) {
        SCOPED_TRACE(n);
        // The first round builds and enters the screen; the second loads its level in place on the
        // same screen, so it also needs the firework of the first round to be hidden again.
        if (!screen) {
            EnterAndStart(n);
        } else {
            SetLevel(MakeLevel(n));
            screen->DoDataExchange();
        }
        EXPECT_FALSE(Shown(screen->tapToSkip));
        pc->onClearAnimation.Invoke();
        EXPECT_TRUE(Shown(screen->clearAnimator));
        EXPECT_FALSE(Shown(screen->firework));
        // The firework follows the clear animation with a delay: hidden right after the event,
        // shown half a second later. The tap-to-skip label, checked at the same moment, appears
        // for n = 6, shown level 7, and not for n = 5.
        Frames(30);
        EXPECT_TRUE(Shown(screen->firework));
        EXPECT_EQ(Shown(screen->tapToSkip), n > 5);
    }
}

}  // namespace
}  // namespace plk::test
