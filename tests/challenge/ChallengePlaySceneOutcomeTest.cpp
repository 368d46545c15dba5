// The challenge's play screen after a level is decided, with levels played by scripted touches:
// a clear stores the week's progress and offers the next slot, played in place; the fifth slot's
// clear shows the completion popup and then the map; an out of moves offers the continue, whose
// refusals warn once and then lose the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChallengePlaySceneFixture.h"
#include "data/Common.h"
#include "runtime/store/Store.h"
#include "screens/PopupResults.h"

namespace plk::test {
namespace {

using S = CHALLENGELEVEL_STATE;
using ChallengePlayOutcome = ChallengePlaySceneTest;

// Drives the play screen to a decided level and then answers the popups that follow through
// recording popups, which keep the parameters they were opened with and return a chosen answer.
// The answer decides whether play goes on in the same scene or moves to the challenge scene or the
// map. Week progress lives in ChallengeHelper's shared slots, so the tests read it back from there
// after each decision. Event counters and popup parameter lists only grow, so later checks compare
// against earlier counts or use the newest entry.
TEST_F(ChallengePlayOutcome, AClearStoresTheWeekAndTheNextSlotIsPlayedInPlace) {
    BuildWeek(3, 30);
    EnterAndStart(0);
    PlayToEnd();
    ASSERT_EQ(player.events.clears, 1) << player.result.turns << " turns";
    ASSERT_TRUE(UntilOpened(challengePopup, 1));

    // The week is already stored while the offer is still waiting for its answer: slot 0 went from
    // UNLOCK to CLEAR and slot 1 from LOCK to UNLOCK.
    EXPECT_EQ(SlotStates(), (std::vector<S>{S::CLEAR, S::UNLOCK, S::LOCK, S::LOCK, S::LOCK}));
    const rt::Value& offer = challengePopup->params[0];
    EXPECT_EQ(offer["type"], Code(CHALLENGE_TYPE::PLAY));
    EXPECT_EQ(offer["levelIndex"], rt::Value(int32_t{1}));
    EXPECT_EQ(offer["level"].asShared<Data::Level>(), SlotLevel(1));
    // A challenge clear writes nothing of the main game: no record, streak or coins.
    Data::Level& played = *SlotLevel(0);
    EXPECT_FALSE(played.record().isClear);
    EXPECT_EQ(played.record().tryCount, 0);
    EXPECT_FALSE(rt::Store::HasKey(*played.key));
    EXPECT_FALSE(rt::Store::HasKey(Common::VICTORY_COUNT));
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("coin"), 500);

    ASSERT_TRUE(challengePopup->CloseWith(Code(CHALLENGE_RESULT::PLAY)));
    // No frame runs between the answer and these checks, so the screen has to load the next slot
    // inside the popup's close callback. The label counts slots from one: index 1 of five gives
    // "2/5".
    EXPECT_EQ(screen->challengeLevelIndex, 1);
    EXPECT_EQ(pc->currentLevel, SlotLevel(1).get());
    EXPECT_EQ(pc->LevelText->text(), "2/5");
    EXPECT_EQ(screen->remainCount->text(), "30");
    EXPECT_EQ(Scene::CurrentScene()->name(), ChallengePlaySceneHandler::kSceneName) << "no scene change";
    EXPECT_TRUE(challengeScene->params.empty());
    // StartPlay succeeds only when the ribbon has been opened more often than at the last intro,
    // so the ribbon of slot 0 cannot satisfy this.
    ASSERT_TRUE(StartPlay()) << "a new ribbon starts the next slot";

    PlayToEnd();
    // The counter runs on across both levels of this test, hence 2 and not 1.
    ASSERT_EQ(player.events.clears, 2);
    ASSERT_TRUE(UntilOpened(challengePopup, 2));
    EXPECT_EQ(SlotStates(), (std::vector<S>{S::CLEAR, S::CLEAR, S::UNLOCK, S::LOCK, S::LOCK}));
    EXPECT_EQ(challengePopup->params[1]["levelIndex"], rt::Value(int32_t{2}));
    // Declining the offer leaves for the challenge scene; the next slot stays open.
    ASSERT_TRUE(challengePopup->CloseWith(Code(CHALLENGE_RESULT::CLOSE)));
    ASSERT_TRUE(UntilScene("ChallengeScene"));
    ASSERT_EQ(challengeScene->params.size(), 1u);
    // The parameter is false here because the run was not lost; the losing tests below expect true
    // in the same place.
    EXPECT_EQ(challengeScene->params[0], rt::Value(false));
    EXPECT_EQ(SlotState(2), S::UNLOCK);
}

// With slot 4 open, BuildWeek marks slots 0 to 3 CLEAR, so one win finishes the week. This path
// must skip the next-slot offer, since index 5 does not exist.
TEST_F(ChallengePlayOutcome, TheFifthSlotsClearCompletesTheWeekThenTheMap) {
    BuildWeek(3, 30, 4);
    EnterAndStart(4);
    PlayToEnd();
    ASSERT_EQ(player.events.clears, 1);
    ASSERT_TRUE(UntilOpened(alertPopup, 1));
    EXPECT_EQ(alertPopup->params[0], Code(CHALLENGE_ALERT_TYPE::COMPLETE));
    EXPECT_EQ(SlotStates(), std::vector<S>(kSlots, S::CLEAR)) << "no slot after the fifth";
    EXPECT_TRUE(challengePopup->params.empty());

    ASSERT_TRUE(alertPopup->CloseWith({}));
    ASSERT_TRUE(UntilScene("LevelScene"));
    ASSERT_EQ(levelScene->params.size(), 1u);
    EXPECT_EQ(levelScene->params[0], rt::Value(rt::Array{rt::Value(false), rt::Value(false)}));
}

TEST_F(ChallengePlayOutcome, ARepeatedClearReportStoresAndOffersOneSlot) {
    BuildWeek(3, 30, 1);
    EnterAndStart(1);
    // The event is raised by hand, without playing, to deliver the same win twice. If the second
    // report counted as a new win, it would clear slot 2 and open slot 3, because the first one
    // has already moved the screen's index from 1 to 2.
    pc->onPuzzleClear.Invoke(std::make_shared<ScoreInfo>());
    pc->onPuzzleClear.Invoke(std::make_shared<ScoreInfo>());
    Frames(5);
    EXPECT_EQ(SlotStates(), (std::vector<S>{S::CLEAR, S::CLEAR, S::UNLOCK, S::LOCK, S::LOCK}));
    EXPECT_EQ(challengePopup->params.size(), 1u);
    EXPECT_EQ(screen->challengeLevelIndex, 2);
}

// Out of moves: the continue offer's answers. Each answer list is played against one failure of
// slot 2; "fail" ends with the run lost (every slot locked, the retry popup, the challenge scene
// opening slot 0).
TEST_F(ChallengePlayOutcome, TheContinueOfferWarnsOnceThenLosesTheRun) {
    // One popup that must open and the answer it is closed with. The steps of a case run in order,
    // and the answer is a plain integer so that both result enums and an undefined value fit.
    struct Step {
        const char* popup;  // "continue" or "warning": which popup must be up
        int32_t answer;
    };
    // The fields tryCount, moves and beam are compared only when fails is false; the losing rows
    // fill them with zeros.
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool fails;  // the run is lost at the end
        int32_t tryCount, moves;
        bool beam;  // the continue loaded a beam
    };
    const int32_t stop = static_cast<int32_t>(CONTINUEPOPUP_RESULT::STOP);
    const int32_t paid = static_cast<int32_t>(CONTINUEPOPUP_RESULT::ADDFIVEMOVE);
    const int32_t watched = static_cast<int32_t>(CONTINUEPOPUP_RESULT::ADDTHREEMOVE);
    const int32_t keepOn = static_cast<int32_t>(CHALLENGE_RESULT::CONTINUE);
    const int32_t close = static_cast<int32_t>(CHALLENGE_RESULT::CLOSE);
    // The paid and the watched continue both give five moves, whatever their enum names say; they
    // differ in the beam. The answer 7 matches no expected choice and is handled like the watched
    // one: a continue is taken, without a beam.
    const Case cases[] = {
        {"refused, warned, kept on, refused",
         {{"continue", stop}, {"warning", keepOn}, {"continue", stop}},
         true,
         0,
         0,
         false},
        {"refused, warned, closed", {{"continue", stop}, {"warning", close}}, true, 0, 0, false},
        {"paid", {{"continue", paid}}, false, 1, 5, true},
        {"watched", {{"continue", watched}}, false, 1, 5, false},
        {"an unknown answer", {{"continue", 7}}, false, 1, 5, false},
    };
    // One shot against eight rows makes the level run out of moves at once, which each case needs
    // to reach the continue offer.
    BuildWeek(8, 1, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A lost run locks the whole week, so the slots are written anew before each case: 0 and 1
        // CLEAR, 2 UNLOCK, 3 and 4 LOCK.
        for (int i = 0; i < kSlots; ++i)
            ChallengeHelper::SaveWeekdaysQuestLevelInfo(i, i < 2 ? S::CLEAR : (i == 2 ? S::UNLOCK : S::LOCK));
        // The fail count is not reset between cases, so the checks below look at its growth.
        const int failsBefore = ChallengeHelper::GetWeekdaysQuestFailCount();
        // A case that took a continue ends with the play screen still showing. Passing through the
        // map first makes the next change a real leave and enter.
        if (Scene::CurrentScene() && Scene::CurrentScene()->name() == ChallengePlaySceneHandler::kSceneName) {
            Scene::ChangeTo("LevelScene", {});
            ASSERT_TRUE(UntilScene("LevelScene"));
        }
        const size_t scenes = challengeScene->params.size();
        Scene::ChangeTo(ChallengePlaySceneHandler::kSceneName, Entry(2));
        ASSERT_TRUE(UntilScene(ChallengePlaySceneHandler::kSceneName));
        ASSERT_TRUE(StartPlay());
        const int fails = player.events.fails;
        // The recorded parameters pile up over the cases, so the expected number of openings is
        // tracked from here and raised with each step.
        size_t continues = continuePopup->params.size(), warnings = challengePopup->params.size();
        PlayToEnd();
        ASSERT_EQ(player.events.fails, fails + 1);
        for (const Step& step : c.steps) {
            const bool isContinue = std::string(step.popup) == "continue";
            const rt::Ref<RecordingPopup>& popup = isContinue ? continuePopup : challengePopup;
            ASSERT_TRUE(UntilOpened(popup, (isContinue ? continues : warnings) + 1))
                << step.popup << " after " << continues << " offers and " << warnings << " warnings";
            const rt::Value& p = popup->params.back();
            if (isContinue) {
                // In the first case this holds for the second offer too: choosing to keep on at
                // the warning is not a continue taken.
                EXPECT_EQ(p, rt::Value(int32_t{0})) << "no continue taken yet";
                ++continues;
            } else {
                EXPECT_EQ(p["type"], Code(CHALLENGE_TYPE::CONTINUE));
                EXPECT_EQ(p["levelIndex"], rt::Value(int32_t{2}));
                EXPECT_EQ(p["level"].asShared<Data::Level>(), SlotLevel(2));
                ++warnings;
            }
            ASSERT_TRUE(popup->CloseWith(rt::Value(step.answer)));
        }
        // Gives a popup that was wrongly queued time to open before the counts are compared.
        Frames(2);
        EXPECT_EQ(continuePopup->params.size(), continues) << "no further offer";
        if (!c.fails) {
            EXPECT_EQ(challengePopup->params.size(), warnings) << "no warning";
            EXPECT_EQ(pc->tryCount, c.tryCount);
            EXPECT_EQ(pc->remainCount, c.moves);
            EXPECT_EQ(pc->State(), GAMESTATE::PLAY);
            EXPECT_EQ(pc->hasBeamBubble, c.beam);
            EXPECT_EQ(ChallengeHelper::GetWeekdaysQuestFailCount(), failsBefore);
            EXPECT_EQ(SlotState(2), S::UNLOCK);
            continue;
        }
        // The retry popup shares ChallengePopup with the warning, so in the first case it is the
        // second new entry: one warning, which the loop has counted, then the retry.
        ASSERT_EQ(challengePopup->params.size(), warnings + 1) << "the retry popup";
        const rt::Value& retry = challengePopup->params.back();
        EXPECT_EQ(retry["type"], Code(CHALLENGE_TYPE::RETRY));
        EXPECT_EQ(retry["levelIndex"], rt::Value(int32_t{2}));
        EXPECT_EQ(ChallengeHelper::GetWeekdaysQuestFailCount(), failsBefore + 1);
        EXPECT_EQ(SlotStates(), std::vector<S>(kSlots, S::LOCK));
        ASSERT_TRUE(challengePopup->CloseWith(Code(CHALLENGE_RESULT::PLAY)));  // whatever it returns
        ASSERT_TRUE(UntilScene("ChallengeScene"));
        ASSERT_EQ(challengeScene->params.size(), scenes + 1);
        EXPECT_EQ(challengeScene->params.back(), rt::Value(true)) << "the scene opens slot 0 again";
    }
}

// After a continue was taken, a refusal of the next offer loses the run without the warning.
TEST_F(ChallengePlayOutcome, ARefusalAfterATakenContinueLosesTheRunAtOnce) {
    // Twelve rows in four colours with a single shot, so that neither that shot nor the five
    // granted later can win.
    BuildWeek(12, 1, 3, 30, 4);
    EnterAndStart(3);
    PlayToEnd();
    ASSERT_TRUE(UntilOpened(continuePopup, 1));
    ASSERT_TRUE(continuePopup->CloseWith(Code(CONTINUEPOPUP_RESULT::ADDTHREEMOVE)));
    // The moves had run out, so the continue leaves exactly the five it adds.
    ASSERT_EQ(pc->remainCount, 5);
    PlayToEnd();
    ASSERT_EQ(player.events.fails, 2) << "five more moves do not clear twelve rows of four colours";
    ASSERT_TRUE(UntilOpened(continuePopup, 2));
    EXPECT_EQ(continuePopup->params[1], rt::Value(int32_t{1})) << "one continue taken";
    ASSERT_TRUE(continuePopup->CloseWith(Code(CONTINUEPOPUP_RESULT::STOP)));
    // A single entry, of type RETRY, proves that no warning came first; a warning would have been
    // recorded ahead of it.
    ASSERT_EQ(challengePopup->params.size(), 1u);
    EXPECT_EQ(challengePopup->params[0]["type"], Code(CHALLENGE_TYPE::RETRY));
    EXPECT_EQ(SlotStates(), std::vector<S>(kSlots, S::LOCK));
    EXPECT_EQ(ChallengeHelper::GetWeekdaysQuestFailCount(), 1);
}

}  // namespace
}  // namespace plk::test
