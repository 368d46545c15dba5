/*
 * Runs the fail popup in a scripted scene and checks what it shows, which sounds it plays and
 * which result it hands back on closing. Each test opens the popup through OpenFail; all but the
 * first then act on it by a tap, the back key or a message, and step frames until the outcome can
 * be read from `results`. Whether ad services were added decides if an action runs at once or
 * waits for an ad. The table tests rebuild the fixture after each row, so that ads and results do
 * not carry over.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OutcomePopupFixture.h"
#include "data/Level.h"
#include "runtime/services/Reachability.h"
#include "screens/FailPopupHandler.h"
#include "screens/ScreensArea.h"

namespace {

using rt::AdFormat;
using rt::AdShowOutcome;
using Result = FailPopupHandler::FAILPOPUP_RESULT;

constexpr int32_t kAddBeam = static_cast<int32_t>(Result::ADDBEAM);
constexpr int32_t kRetry = static_cast<int32_t>(Result::RETRY);
constexpr int32_t kStop = static_cast<int32_t>(Result::STOP);

class FailPopupTest : public plk::test::OutcomePopupTest {
protected:
    void SetUp() override {
        OutcomePopupTest::SetUp();
        Screens::BuildFailPopup(popupRoot);
        InitScenes();
        handler = Scene::FindPopupMember("FailPopup")->GetComponent<FailPopupHandler>();
    }
    void OpenFail(int32_t levelNumber = 11) {
        auto level = std::make_shared<Data::Level>();
        level->levelNumber = levelNumber;
        Open("FailPopup", rt::Value::Shared(level));
    }
    rt::Ref<FailPopupHandler> handler;
};

// The level number counts from zero and the popup shows one more: 11 reads as 12, so the first two
// digits are num_1 and num_2 and the third is switched off.
TEST_F(FailPopupTest, OpensWithTheLevelNumberAndOnlyThePlainRetry) {
    OpenFail(11);
    EXPECT_EQ(Played({"level_fail", "popup_in"}), std::vector<std::string>{"level_fail"});
    const auto& d = handler->levelNumber.digits;
    EXPECT_EQ(d[0]->CurrentSprite()->name, "num_1");
    EXPECT_EQ(d[1]->CurrentSprite()->name, "num_2");
    EXPECT_FALSE(d[2]->gameObject().activeSelf());
    EXPECT_TRUE(handler->btnRetry->activeSelf());
    EXPECT_FALSE(handler->btnRetry2->activeSelf());
}

TEST_F(FailPopupTest, RetryAndCloseWaitForTheInterstitialWhenTheServiceIsThere) {
    struct Case {
        const char* button;
        int32_t result;
    } cases[] = {{"body/btnRetry", kRetry}, {"body/btnClose", kStop}};
    for (bool ads : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.button << (ads ? " with ads" : " without ads"));
            if (ads) AddAds(false);
            OpenFail();
            audio->played.clear();
            Tap("FailPopup", c.button);
            // Right after the tap, the popup without ads is already closed and has made its button
            // sound; with ads both are held back until the interstitial is over. Later both paths
            // show the same sounds and result.
            EXPECT_EQ(Scene::IsPopupOpen("FailPopup"), ads);
            EXPECT_EQ(Played({"common_button"}).size(), ads ? 0u : 1u);
            Frames(50);
            EXPECT_EQ(Played({"common_button", "popup_out"}), (std::vector<std::string>{"common_button", "popup_out"}));
            EXPECT_EQ(Ints(results), std::vector<int32_t>{c.result});
            TearDown();
            SetUp();
        }
    }
}

TEST_F(FailPopupTest, TheBackKeyAlwaysStopsWithoutAnInterstitialOrASound) {
    AddAds(false);
    OpenFail();
    audio->played.clear();
    Scene::Escape();
    EXPECT_FALSE(Scene::IsPopupOpen("FailPopup"));
    Frames(50);
    EXPECT_EQ(Ints(results), std::vector<int32_t>{kStop});
    // Asking for common_button as well makes the exact match prove that it was not played, while
    // the closing sound still is.
    EXPECT_EQ(Played({"common_button", "popup_out"}), std::vector<std::string>{"popup_out"});
}

// Without a network the popup settles for a plain retry, even with ads that would complete. With a
// network but no ads it gives no result at all. With both, the video decides: complete gives the
// beam, skip the plain retry.
TEST_F(FailPopupTest, TheHiddenBeamRetryGivesTheBeamOnlyForAWatchedVideo) {
    struct Case {
        bool reachable;
        bool ads;
        AdShowOutcome outcome;
        std::vector<int32_t> results;
    } cases[] = {
        {false, true, AdShowOutcome::Complete, {kRetry}},
        {true, false, AdShowOutcome::Complete, {}},
        {true, true, AdShowOutcome::Complete, {kAddBeam}},
        {true, true, AdShowOutcome::Skip, {kRetry}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reachable " << c.reachable << " ads " << c.ads << " outcome "
                                        << static_cast<int>(c.outcome));
        rt::Reachability::Set(c.reachable ? rt::NetworkReachability::ReachableViaCarrierDataNetwork
                                          : rt::NetworkReachability::NotReachable);
        if (c.ads) AddAds(true);
        Mediation().SetShowOutcome(AdFormat::Rewarded, c.outcome);
        OpenFail();
        // btnRetry2 is inactive, so the message reaches its handler without a tap.
        Scene::FindPopupMember("FailPopup")->SendMessage("OnClickRetry2");
        Frames(60);
        EXPECT_EQ(Ints(results), c.results);
        EXPECT_FALSE(Scene::IsLocked());
        EXPECT_FALSE(handler->btnRetry2->activeSelf());
        TearDown();
        SetUp();
    }
}

TEST_F(FailPopupTest, TheBeamRetryClosesAFifthOfASecondAfterTheVideoAnswers) {
    AddAds(true);
    Mediation().SetShowOutcome(AdFormat::Rewarded, AdShowOutcome::Hold);
    OpenFail();
    Scene::FindPopupMember("FailPopup")->SendMessage("OnClickRetry2");
    Frames(5);
    EXPECT_TRUE(Scene::IsLocked());
    ASSERT_TRUE(Mediation().FinishHeldShow(AdFormat::Rewarded, AdShowOutcome::Complete));
    // The cap of 30 frames keeps a lock that does not lift from looping for good.
    for (int i = 0; i < 30 && Scene::IsLocked(); ++i) Frames(1);
    EXPECT_FALSE(Scene::IsLocked());
    // Unlocked, it still waits before closing.
    EXPECT_TRUE(Scene::IsPopupOpen("FailPopup"));
    // Still open after nine frames and closed after fifteen, the popup must close on the tenth to
    // fifteenth; a fifth of a second is 12 frames at 60 a second.
    Frames(9);
    EXPECT_TRUE(Scene::IsPopupOpen("FailPopup"));
    Frames(6);
    EXPECT_FALSE(Scene::IsPopupOpen("FailPopup"));
    Frames(50);
    EXPECT_EQ(Ints(results), std::vector<int32_t>{kAddBeam});
}

}  // namespace
