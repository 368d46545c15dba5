#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OutcomePopupFixture.h"
#include "runtime/services/Reachability.h"
#include "screens/ContinuePopupHandler.h"
#include "screens/ScreensArea.h"

namespace {

using rt::AdFormat;
using rt::AdShowOutcome;
using Result = ContinuePopupHandler::CONTINUEPOPUP_RESULT;

constexpr int32_t kAddFive = static_cast<int32_t>(Result::ADDFIVEMOVE);
constexpr int32_t kAddThree = static_cast<int32_t>(Result::ADDTHREEMOVE);
constexpr int32_t kStop = static_cast<int32_t>(Result::STOP);

class ContinuePopupTest : public plk::test::OutcomePopupTest {
protected:
    void SetUp() override {
        OutcomePopupTest::SetUp();
        Screens::BuildContinuePopup(popupRoot);
        store = AddRecordingPopup("StorePopup");
        freeCoins = AddRecordingPopup("FreeCoinsPopup");
        alert = AddRecordingPopup("AlertPopup");
        InitScenes();
    }
    void OpenContinue() { Open("ContinuePopup", rt::Value(int32_t{0})); }
    static std::string Balance() { return Text("ContinuePopup", "body/coinCount"); }

    rt::Ref<plk::test::RecordingPopup> store, freeCoins, alert;
};

TEST_F(ContinuePopupTest, PaysTheExactPriceOrOpensTheStore) {
    struct Case {
        int32_t coins;
        const char* shown;
        bool pays;
        int32_t after;
        const char* shownAfter;
    } cases[] = {
        {150, "150", true, 0, "0"},
        {149, "149", false, 149, "149"},
        {0, "0", false, 0, "0"},
        {1234, "1,234", true, 1084, "1,084"},
    };
    WakeWallet(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        SetCoins(c.coins);
        results.clear();
        store->params.clear();
        OpenContinue();
        EXPECT_EQ(Balance(), c.shown);
        audio->played.clear();
        Tap("ContinuePopup", "body/btnOK");
        // One tap, one click, whether it pays or opens the store.
        EXPECT_EQ(Played({"common_button"}).size(), 1u);
        Frames(50);
        EXPECT_EQ(Coins(), c.after);
        EXPECT_EQ(Balance(), c.shownAfter);
        if (c.pays) {
            EXPECT_EQ(Ints(results), std::vector<int32_t>{kAddFive});
            EXPECT_TRUE(store->params.empty());
            EXPECT_FALSE(Scene::IsPopupOpen("ContinuePopup"));
        } else {
            EXPECT_TRUE(results.empty());
            EXPECT_EQ(store->params.size(), 1u);
            EXPECT_TRUE(Scene::IsPopupOpen("ContinuePopup"));
            ASSERT_TRUE(store->CloseWith(false));
            Frames(50);
            Scene::Escape();
            Frames(50);
            EXPECT_EQ(Ints(results), std::vector<int32_t>{kStop});
        }
    }
}

TEST_F(ContinuePopupTest, CoinsBoughtInTheStoreShowAtOnceAndTheSecondPressPays) {
    WakeWallet(149);
    OpenContinue();
    Tap("ContinuePopup", "body/btnOK");
    Frames(50);
    ASSERT_EQ(Scene::CurrentPopup(), store->gameObjectRef());
    Vornhale::Wallet::Gain("coin", 500, "iap");
    EXPECT_EQ(Balance(), "649");
    ASSERT_TRUE(store->CloseWith(true));
    Frames(50);
    EXPECT_TRUE(freeCoins->params.empty());  // enough coins now
    EXPECT_EQ(Scene::CurrentPopup(), Scene::FindPopupMember("ContinuePopup"));
    Tap("ContinuePopup", "body/btnOK");
    Frames(50);
    EXPECT_EQ(Coins(), 499);
    EXPECT_EQ(Ints(results), std::vector<int32_t>{kAddFive});
    // Closed, it no longer follows the wallet.
    Vornhale::Wallet::Gain("coin", 1, "x");
    EXPECT_EQ(Balance(), "499");
}

TEST_F(ContinuePopupTest, AStoreLeftWithoutEnoughCoinsOffersFreeCoinsOnlyWhenAVideoIsReady) {
    struct Case {
        bool ads;
        bool videoReady;
        bool offered;
    } cases[] = {{false, false, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ads " << c.ads << " ready " << c.videoReady);
        if (!c.videoReady) Mediation().SetFill(AdFormat::Rewarded, false);
        WakeWallet(10);
        rt::Ref<API::Ads::AdManager> ads;
        if (c.ads) ads = AddAds(true);
        if (ads) {
            ASSERT_EQ(ads->IsRewardVideoAvailable(), c.videoReady);
        }
        OpenContinue();
        Tap("ContinuePopup", "body/btnStore");
        Frames(50);
        ASSERT_TRUE(store->CloseWith(false));
        Frames(50);
        EXPECT_EQ(freeCoins->params.size(), c.offered ? 1u : 0u);
        EXPECT_TRUE(Scene::IsPopupOpen("ContinuePopup"));
        EXPECT_TRUE(results.empty());
        TearDown();
        SetUp();
    }
}

TEST_F(ContinuePopupTest, TheVideoNeedsTheInternetAndClosesOnlyWhenRewarded) {
    struct Case {
        bool reachable;
        bool ads;
        AdShowOutcome outcome;
        std::vector<int32_t> results;
        size_t alerts;
    } cases[] = {
        {false, true, AdShowOutcome::Complete, {}, 1},
        {true, false, AdShowOutcome::Complete, {}, 0},
        {true, true, AdShowOutcome::Complete, {kAddThree}, 0},
        {true, true, AdShowOutcome::Skip, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "reachable " << c.reachable << " ads " << c.ads << " outcome "
                                        << static_cast<int>(c.outcome));
        rt::Reachability::Set(c.reachable ? rt::NetworkReachability::ReachableViaLocalAreaNetwork
                                          : rt::NetworkReachability::NotReachable);
        WakeWallet(0);
        if (c.ads) AddAds(true);
        Mediation().SetShowOutcome(AdFormat::Rewarded, c.outcome);
        OpenContinue();
        // The button is hidden; its message is what a visible one would send.
        EXPECT_FALSE(Child("ContinuePopup", "body/watchAndPlay")->activeSelf());
        Scene::FindPopupMember("ContinuePopup")->SendMessage("OnClickWatchAndPlay");
        Frames(50);
        EXPECT_EQ(Ints(results), c.results);
        EXPECT_EQ(alert->params.size(), c.alerts);
        EXPECT_FALSE(Scene::IsLocked());
        EXPECT_EQ(Scene::IsPopupOpen("ContinuePopup"), c.results.empty());
        TearDown();
        SetUp();
    }
}

TEST_F(ContinuePopupTest, GivingUpByButtonOrBackKeyStopsAndOnlyTheButtonClicks) {
    for (bool backKey : {false, true}) {
        SCOPED_TRACE(backKey);
        WakeWallet(500);
        OpenContinue();
        EXPECT_EQ(Played({"popup_outofmoves", "popup_in"}), std::vector<std::string>{"popup_outofmoves"});
        EXPECT_FALSE(Child("ContinuePopup", "body/watchAndPlay")->activeSelf());
        audio->played.clear();
        if (backKey)
            Scene::Escape();
        else
            Tap("ContinuePopup", "body/btnNo");
        Frames(50);
        EXPECT_EQ(Ints(results), std::vector<int32_t>{kStop});
        EXPECT_EQ(Coins(), 500);
        const std::vector<std::string> expected =
            backKey ? std::vector<std::string>{"popup_out"} : std::vector<std::string>{"common_button", "popup_out"};
        EXPECT_EQ(Played({"common_button", "popup_out"}), expected);
        TearDown();
        SetUp();
    }
}

TEST_F(ContinuePopupTest, ASecondTapWhileClosingCostsNothing) {
    WakeWallet(400);
    OpenContinue();
    Tap("ContinuePopup", "body/btnOK");
    Tap("ContinuePopup", "body/btnOK");
    Frames(50);
    EXPECT_EQ(Coins(), 250);
    EXPECT_EQ(Ints(results), std::vector<int32_t>{kAddFive});
}

}  // namespace
