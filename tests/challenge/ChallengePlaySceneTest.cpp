// The challenge's play screen through the scene manager: the entry and its level, the four
// boosters open on any level and never free, the extra-moves button of the last ten moves, the
// bottom bar's slide, the pause's answers by slot and by landed shots, and the subscriptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChallengePlaySceneFixture.h"
#include "runtime/kernel/Log.h"
#include "screens/PopupResults.h"

namespace plk::test {
namespace {

// Enters the play screen through the scene manager, then acts on it by button messages, raised
// puzzle events and popup answers, and reads the result from the widgets, the puzzle controller,
// the week's slots and the recorded parameters. Tests that need a running level go through the
// intro and close the ribbon first, because play starts at that close. Tests that loop over cases
// share one built screen, so they leave the scene between entries and compare popup counts with
// values taken beforehand. The two Shown helpers treat a null reference as hidden and look at an
// object's own active flag, not at its parents.
bool Shown(const rt::Ref<rt::GameObject>& go) { return go && go->activeSelf(); }
template <class T>
bool Shown(const rt::Ref<T>& c) {
    return c && c->gameObject().activeSelf();
}

using ChallengePlayScene = ChallengePlaySceneTest;

// Slot 2 holds level number 32, counted from 30, so the label "3/5" can only come from the slot
// index. The puzzle stays PENDING until the ribbon is closed.
TEST_F(ChallengePlayScene, EnteringLoadsTheSlotsLevelAsAChallengeAndTheRibbonStartsPlay) {
    BuildWeek(3, 14, 2);
    Enter(2);
    EXPECT_EQ(screen->challengeLevel, SlotLevel(2));
    EXPECT_EQ(screen->challengeLevelIndex, 2);
    EXPECT_EQ(pc->currentLevel, SlotLevel(2).get());
    EXPECT_TRUE(pc->isChallenge) << "no tutorial prompts";
    EXPECT_EQ(Coordinate::ChallengePC.get(), pc.get());
    EXPECT_EQ(screen->remainCount->text(), "14");
    EXPECT_EQ(pc->LevelText->text(), "3/5") << "the slot, not the main game's level";
    EXPECT_FALSE(Shown(screen->addMove));
    EXPECT_EQ(pc->State(), GAMESTATE::PENDING);

    ASSERT_TRUE(RunIntro());
    EXPECT_TRUE(ribbon->params[0].isObject()) << "queued without a parameter";
    // Unlike the main game's screen, another ready queues another ribbon behind the open one.
    pc->onPuzzleReady.Invoke();
    // Closing the first ribbon starts play and lets the queued one open, so two openings are
    // recorded and the popup is still up.
    ASSERT_TRUE(ribbon->CloseWith({}));
    EXPECT_EQ(pc->State(), GAMESTATE::PLAY);
    EXPECT_EQ(pc->shooterState, ShooterState::Stay);
    EXPECT_EQ(ribbon->params.size(), 2u);
    EXPECT_TRUE(Scene::IsPopupOpen("ReadyRibbonPopup"));
}

TEST_F(ChallengePlayScene, TheBottomBarWaitsBelowDuringTheIntroAndSlidesUpAtTheReady) {
    BuildWeek(3, 14);
    // Both positions are taken before entering, because the entry moves the bar 4 units down. The
    // booster is measured in world space, so it shows the shift only if it is a child that moves
    // with the bar.
    const rt::Vec3 rest = screen->bottom->transform().localPosition();
    const rt::Vec3 booster = screen->fire->transform().position();
    Enter(0);
    EXPECT_NEAR(screen->bottom->transform().localPosition().y, rest.y - 4, 1e-4f);
    EXPECT_NEAR(screen->fire->transform().position().y, booster.y - 4, 1e-4f) << "the boosters ride on the bar";
    ASSERT_TRUE(RunIntro());
    // After 15 frames the slide must be under way but not done; after 20 more it must have ended.
    // The bounds in between leave the easing curve free.
    Frames(15);
    const float half = screen->bottom->transform().localPosition().y;
    EXPECT_GT(half, rest.y - 4);
    EXPECT_LT(half, rest.y);
    Frames(20);
    EXPECT_NEAR(screen->bottom->transform().localPosition().y, rest.y, 1e-4f);
    EXPECT_NEAR(screen->fire->transform().position().y, booster.y, 1e-4f);
}

TEST_F(ChallengePlayScene, AMissingLevelInTheEntryIsTakenFromTheWeek) {
    BuildWeek(3, 14, 1);
    rt::Dict d;
    // Only the index is passed. It is enough to find the level, since the week's slots hold one
    // level per index.
    d.Set("levelIndex", rt::Value(int32_t{1}));
    // The capture has to exist before the scene change, as the message is written during the
    // entry.
    rt::LogCapture log;
    Scene::ChangeTo(ChallengePlaySceneHandler::kSceneName, rt::Value(std::move(d)));
    Frames(2);
    EXPECT_TRUE(log.ContainsPart("ChallengePlaySceneHandler.OnEnterScene : the entry parameter needs"));
    EXPECT_EQ(pc->currentLevel, SlotLevel(1).get());
}

// On the first level of the main game every booster is locked there; here all four are open,
// and the introduction levels' free lightning (n = 18) and rainbow (n = 11) cost an item.
TEST_F(ChallengePlayScene, AllFourBoostersAreOpenOnAnyLevelAndNoneIsFree) {
    BuildWeek(3, 14);
    const int32_t levelNumbers[] = {0, 11, 18};
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(levelNumbers[slot]);
        // The slot's level is swapped before Entry reads it, so the entry parameter already
        // carries the new number. The new level keeps three rows and 14 shots; only its number
        // matters to the boosters.
        ChallengeHelper::weekdaysLevels[static_cast<size_t>(slot)].first = MakeLevel(levelNumbers[slot], 3, 14);
        Scene::ChangeTo(ChallengePlaySceneHandler::kSceneName, Entry(slot));
        ASSERT_TRUE(UntilScene(ChallengePlaySceneHandler::kSceneName));
        ASSERT_TRUE(StartPlay());
        EXPECT_TRUE(pc->isUnlockFire && pc->isUnlockLightning && pc->isUnlockRainbow && pc->isUnlockBeam);
        for (const auto& item : {screen->fire, screen->lightning, screen->rainbow, screen->beam}) {
            EXPECT_FALSE(Shown(item->itemLock)) << item->name();
            EXPECT_FALSE(Shown(item->itemUnlimit)) << item->name();
            EXPECT_TRUE(Shown(item->itemPlus)) << item->name() << ": an empty wallet shows the plus sign";
            EXPECT_EQ(item->item->color().a, 1.0f) << item->name();
        }
        // Store openings add up over the three passes, so each pass counts from its own start.
        const size_t opened = store->params.size();
        member->SendMessage("OnClickLightning");
        ASSERT_EQ(store->params.size(), opened + 1);
        // The store is told which booster is wanted by a number: 3 for the lightning here and 1
        // for the rainbow below.
        EXPECT_EQ(store->params.back(), rt::Value(int32_t{3}));
        // The answer false means nothing was bought, so no item may be loaded. The rainbow below
        // is answered with true and must be loaded straight away.
        ASSERT_TRUE(store->CloseWith(rt::Value(false)));
        EXPECT_EQ(pc->CurrentItemType(), 0);
        member->SendMessage("OnClickRainbow");
        ASSERT_EQ(store->params.size(), opened + 2);
        EXPECT_EQ(store->params.back(), rt::Value(int32_t{1}));
        ASSERT_TRUE(store->CloseWith(rt::Value(true)));
        EXPECT_EQ(pc->CurrentItemType(), ToInt(BubbleType::Rainbow)) << "bought, then loaded";
        // Leaving lets the next pass enter the screen afresh with another slot.
        Scene::ChangeTo("ChallengeScene", {});
        ASSERT_TRUE(UntilScene("ChallengeScene"));
    }
}

TEST_F(ChallengePlayScene, AWalletChangeRefreshesTheBoosters) {
    BuildWeek(3, 14);
    EnterAndStart(0);
    // No frame runs before the checks, so the wallet's change callback itself has to refresh the
    // booster.
    Vornhale::Wallet::Gain("beam", 4, "test");
    EXPECT_TRUE(Shown(screen->beam->itemCountBg));
    EXPECT_EQ(screen->beam->itemCount->text(), "4");
    // With an item in the wallet the click loads the beam directly and the store stays closed.
    member->SendMessage("OnClickBeam");
    EXPECT_TRUE(store->params.empty());
    EXPECT_EQ(pc->CurrentItemType(), ToInt(BubbleType::Beam));
}

// The button shows for 1..10 moves left, with the ten-moves banner at exactly ten.
TEST_F(ChallengePlayScene, TheExtraMovesButtonShowsForTheLastTenMoves) {
    // One reported number of moves left, and whether the button and the banner must show after it.
    struct Case {
        int32_t left;
        bool button, banner;
    };
    // The last two rows go back up to 12 and down to 10 again: the button must vanish when moves
    // are gained, and the banner must be able to appear a second time.
    const Case cases[] = {{11, false, false}, {10, true, true},   {7, true, false}, {1, true, false},
                          {0, false, false},  {12, false, false}, {10, true, true}};
    BuildWeek(3, 14);
    EnterAndStart(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        // The banner is hidden by hand before each report; otherwise the one shown at ten would
        // still be up at seven and spoil that check.
        screen->moveLeftAnimator->gameObject().SetActive(false);
        pc->onMoveLeft.Invoke(c.left);
        EXPECT_EQ(Shown(screen->addMove), c.button);
        EXPECT_EQ(Shown(screen->moveLeftAnimator), c.banner);
    }
    // The clear bonus takes the button away: the level is won.
    pc->onMoveLeft.Invoke(4);
    ASSERT_TRUE(Shown(screen->addMove));
    pc->onClearAnimation.Invoke();
    EXPECT_FALSE(Shown(screen->addMove));
    pc->onMoveLeft.Invoke(4);
    ASSERT_TRUE(Shown(screen->addMove));
    pc->onPuzzleClearStart.Invoke();
    EXPECT_FALSE(Shown(screen->addMove));
}

TEST_F(ChallengePlayScene, TheExtraMovesButtonSellsTenMoves) {
    BuildWeek(3, 14);
    EnterAndStart(0);
    // Refusing must leave the count alone, and accepting must add ten: from 14 to 24, in the
    // controller and on the label alike.
    const int32_t before = pc->remainCount;
    member->SendMessage("OnClickAddMove");
    ASSERT_EQ(moreMoves->params.size(), 1u);
    EXPECT_TRUE(moreMoves->params[0].isObject()) << "no parameter";
    ASSERT_TRUE(moreMoves->CloseWith(rt::Value(false)));
    EXPECT_EQ(pc->remainCount, before);
    member->SendMessage("OnClickAddMove");
    ASSERT_TRUE(moreMoves->CloseWith(rt::Value(true)));
    EXPECT_EQ(pc->remainCount, before + 10);
    EXPECT_EQ(screen->remainCount->text(), std::to_string(before + 10));
}

// The pause's answers: slot 0 leaves or replays without a penalty; a later slot leaves freely
// before the first landed shot, after it only past the warning, whose close loses the run.
TEST_F(ChallengePlayScene, ThePausesAnswersBySlotAndLandedShots) {
    // One pause answer in a given slot, with what must follow. A warning value of zero or more is
    // also the answer the warning gets.
    struct Case {
        int slot;
        PAUSE_RESULT answer;
        bool shot;           // a shot has landed in this attempt
        int32_t warning;     // the warning's answer; -1: no warning expected
        const char* expect;  // "leave", "replay", "stay" or "fail"
    };
    // Slot 0 is tested only after a shot, where a later slot would be warned. For the later slots,
    // quit and retry lead to the same outcome, both before a shot and when the warning is closed.
    const Case cases[] = {
        {0, PAUSE_RESULT::QUIT, true, -1, "leave"},
        {0, PAUSE_RESULT::RETRY, true, -1, "replay"},
        {3, PAUSE_RESULT::QUIT, false, -1, "leave"},
        {3, PAUSE_RESULT::RETRY, false, -1, "leave"},
        {3, PAUSE_RESULT::QUIT, true, static_cast<int32_t>(CHALLENGE_RESULT::CLOSE), "fail"},
        {2, PAUSE_RESULT::RETRY, true, static_cast<int32_t>(CHALLENGE_RESULT::CLOSE), "fail"},
        {3, PAUSE_RESULT::QUIT, true, static_cast<int32_t>(CHALLENGE_RESULT::CONTINUE), "stay"},
        {4, PAUSE_RESULT::STAY, true, -1, "stay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.slot) + " " + std::to_string(static_cast<int>(c.answer)) +
                     (c.shot ? " after a shot" : " before a shot"));
        // The screen is built by the first case alone; later cases reuse it and rewrite the slot
        // states instead.
        if (!screen) BuildWeek(6, 14, c.slot);
        if (Scene::CurrentScene() && Scene::CurrentScene()->name() == ChallengePlaySceneHandler::kSceneName) {
            Scene::ChangeTo("LevelScene", {});
            ASSERT_TRUE(UntilScene("LevelScene"));
        }
        // Each case on its own week, opened at its slot.
        for (int i = 0; i < kSlots; ++i)
            ChallengeHelper::SaveWeekdaysQuestLevelInfo(
                i, i < c.slot ? CHALLENGELEVEL_STATE::CLEAR
                              : (i == c.slot ? CHALLENGELEVEL_STATE::UNLOCK : CHALLENGELEVEL_STATE::LOCK));
        // Kept so that leaving or staying can be shown to change no slot.
        const std::vector<CHALLENGELEVEL_STATE> week = SlotStates();
        Scene::ChangeTo(ChallengePlaySceneHandler::kSceneName, Entry(c.slot));
        ASSERT_TRUE(UntilScene(ChallengePlaySceneHandler::kSceneName));
        ASSERT_TRUE(StartPlay());
        // PlayTurn fires a shot, and the wait lets it land and the board settle. The move count
        // above zero then confirms that the attempt is past its first shot before the pause opens.
        if (c.shot) {
            ASSERT_TRUE(player.PlayTurn());
            for (int i = 0; i < 600 && !player.AtRest(); ++i) Frames(1);
            ASSERT_GT(pc->moveCount, 0);
        }
        const size_t scenes = challengeScene->params.size(), warnings = challengePopup->params.size();
        member->SendMessage("OnClickPause");
        ASSERT_TRUE(setting->CloseWith(Code(c.answer)));
        if (c.warning >= 0) {
            ASSERT_EQ(challengePopup->params.size(), warnings + 1);
            const rt::Value& p = challengePopup->params.back();
            EXPECT_EQ(p["type"], Code(CHALLENGE_TYPE::CONTINUE));
            EXPECT_EQ(p["levelIndex"], rt::Value(int32_t{c.slot}));
            EXPECT_EQ(p["level"].asShared<Data::Level>(), SlotLevel(c.slot));
            ASSERT_TRUE(challengePopup->CloseWith(Code(c.warning)));
        } else {
            EXPECT_EQ(challengePopup->params.size(), warnings);
        }
        // Held as a string so that the comparisons below compare text; with two character pointers
        // they would compare addresses.
        const std::string expect = c.expect;
        if (expect == "stay") {
            // A scene change wrongly started by the answer gets 30 frames to become visible before
            // the screen is checked.
            Frames(30);
            EXPECT_EQ(Scene::CurrentScene()->name(), ChallengePlaySceneHandler::kSceneName);
            EXPECT_EQ(pc->State(), GAMESTATE::PLAY);
            EXPECT_EQ(SlotStates(), week);
            continue;
        }
        // A replay restarts the same slot in place: back to PENDING, no moves made and the full 14
        // shots on the label.
        if (expect == "replay") {
            EXPECT_EQ(pc->State(), GAMESTATE::PENDING);
            EXPECT_EQ(pc->moveCount, 0);
            EXPECT_EQ(screen->remainCount->text(), "14");
            EXPECT_EQ(Scene::CurrentScene()->name(), ChallengePlaySceneHandler::kSceneName);
            continue;
        }
        if (expect == "fail") {
            // Two new openings of the same popup: the warning answered above, then the retry.
            ASSERT_EQ(challengePopup->params.size(), warnings + 2) << "the retry popup follows";
            EXPECT_EQ(challengePopup->params.back()["type"], Code(CHALLENGE_TYPE::RETRY));
            EXPECT_EQ(SlotStates(), std::vector<CHALLENGELEVEL_STATE>(kSlots, CHALLENGELEVEL_STATE::LOCK));
            ASSERT_TRUE(challengePopup->CloseWith(Code(CHALLENGE_RESULT::CLOSE)));
        }
        ASSERT_TRUE(UntilScene("ChallengeScene"));
        ASSERT_EQ(challengeScene->params.size(), scenes + 1);
        // True is passed only after a lost run; leaving freely passes false.
        EXPECT_EQ(challengeScene->params.back(), rt::Value(expect == "fail"));
        if (expect == "leave") {
            EXPECT_EQ(SlotStates(), week) << "leaving costs nothing";
        }
    }
}

TEST_F(ChallengePlayScene, EnteringSubscribesThirteenEventsAndTheWalletAndLeavingRemovesThem) {
    BuildWeek(3, 14);
    // The wallet's list is static and shared, so the test measures the change against its size
    // before the entry.
    const size_t walletBefore = Vornhale::Wallet::itemChangedCallback.size();
    Enter(0);
    // Reads the list sizes anew at each call, so the same lambda serves for both the entry and the
    // exit. The order matters: positions 1 and 2 are the clear and the fail, which are corrected
    // below.
    auto counts = [&] {
        return std::vector<size_t>{
            pc->onPuzzleClearStart.size(), pc->onPuzzleClear.size(), pc->onPuzzleFail.size(),
            pc->onRemainCount.size(),      pc->onMoveLeft.size(),    pc->onClearRemainCount.size(),
            pc->onPuzzleReady.size(),      pc->onItemReset.size(),   pc->onFireReset.size(),
            pc->onUseItem.size(),          pc->onBoosterFire.size(), pc->onBoosterBeam.size(),
            pc->onClearAnimation.size()};
    };
    // The fixture's player listens to the clear and the fail as well.
    std::vector<size_t> entered = counts();
    entered[1] -= 1;
    entered[2] -= 1;
    // Exactly one handler for each of the thirteen events; a double subscription would give 2 and
    // a missing one 0.
    EXPECT_EQ(entered, std::vector<size_t>(13, 1));
    EXPECT_TRUE(pc->onQuestPoint.empty()) << "no quest points in the challenge";
    EXPECT_EQ(Vornhale::Wallet::itemChangedCallback.size(), walletBefore + 1);

    Scene::ChangeTo("LevelScene", {});
    ASSERT_TRUE(UntilScene("LevelScene"));
    std::vector<size_t> left = counts();
    // The player's two handlers outlive the scene change, so they are taken off here as well; what
    // is left must be zero everywhere.
    left[1] -= 1;
    left[2] -= 1;
    EXPECT_EQ(left, std::vector<size_t>(13, 0));
    EXPECT_EQ(Vornhale::Wallet::itemChangedCallback.size(), walletBefore);
}

}  // namespace
}  // namespace plk::test
