/*
 * Plays the free-coins popup through its buttons and its back key: a rewarded video seen to the
 * end pays the wallet, then the coin pictures fly to the counter and the popup closes. Each test
 * begins with 20 coins, so a balance of 50 means exactly one payment of thirty. The frame counts
 * matter, because they place the checks before, during or after the fly-in.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShopFixture.h"
#include "liveops/FreeCoinsPopup.h"
#include "runtime/services/Reachability.h"

namespace {

using plk::test::ShopTest;
using rt::AdFormat;
using rt::AdShowOutcome;

class ShopFreeCoinsTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        Liveops::BuildFreeCoinsPopup(popupRoot);
        alert = AddRecordingPopup("AlertPopup");
        InitScenes();
        SetCoins(20);
    }
    static std::string Balance() { return Text("FreeCoinsPopup", "body/coinBar/coinCount"); }
    static rt::Ref<rt::GameObject> Coin(int i) { return Child("FreeCoinsPopup", "body/coin" + std::to_string(i)); }
    static void Escape() { Scene::FindPopupMember("FreeCoinsPopup")->SendMessage("OnEscape", {}, true); }
    rt::Ref<plk::test::RecordingPopup> alert;
};

TEST_F(ShopFreeCoinsTest, TheCounterShowsTheBalanceGrouped) {
    // Both amounts are shown in the same world, so the second pass also proves that the counter is
    // read afresh at each opening.
    for (int32_t coins : {0, 1234}) {
        SetCoins(coins);
        Open("FreeCoinsPopup");
        EXPECT_EQ(Balance(), coins == 0 ? "0" : "1,234");
        Escape();
        Frames(50);
    }
}

TEST_F(ShopFreeCoinsTest, AWatchedVideoPaysThirtyCoinsSavedThenTheCoinsFlyAndThePopupCloses) {
    AddAds(true);
    Open("FreeCoinsPopup");
    // Taken before the video starts, while the coin still stands in its place.
    const rt::Vec3 home = Coin(0)->transform().localPosition();
    Tap("FreeCoinsPopup", "body/btnWatch");
    Frames(5);
    // The payment is in the wallet only five frames after the tap, well before the fly-in ends, so
    // it does not depend on the animation.
    EXPECT_EQ(Coins(), 50);
    // The no button waits for the reward to end.
    Tap("FreeCoinsPopup", "body/btnNo");
    Frames(40);
    EXPECT_TRUE(Scene::IsPopupOpen("FreeCoinsPopup"));
    EXPECT_NE(Coin(0)->transform().localPosition(), home) << "the first coin is on its way";
    // With the earlier 5 and 40 this makes 195 frames after the first tap, enough for the fly-in
    // and the closing.
    Frames(150);
    EXPECT_FALSE(Scene::IsPopupOpen("FreeCoinsPopup"));
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(Coins(), 50) << "exactly thirty";
    Restart();
    EXPECT_EQ(Coins(), 50) << "saved with the grant";
}

TEST_F(ShopFreeCoinsTest, TheBackKeyEndsTheFlyInAndTheCoinsStayGranted) {
    AddAds(true);
    Open("FreeCoinsPopup");
    const rt::Vec3 home = Coin(2)->transform().localPosition();
    Tap("FreeCoinsPopup", "body/btnWatch");
    // Thirty frames in, the coins are paid and the popup has not yet closed by itself.
    Frames(30);
    Escape();
    Frames(50);
    EXPECT_FALSE(Scene::IsPopupOpen("FreeCoinsPopup"));
    EXPECT_EQ(Coins(), 50);
    // The next showing stands its coins where they belong.
    Open("FreeCoinsPopup");
    for (int i = 0; i < FreeCoinsPopupHandler::kCoins; ++i) EXPECT_TRUE(Coin(i)->activeSelf()) << i;
    EXPECT_EQ(Coin(2)->transform().localPosition(), home);
    // The whole sequence fits into 195 frames in the test above, so a fly-in left over from the
    // first showing would have closed this one by now.
    Frames(200);
    EXPECT_TRUE(Scene::IsPopupOpen("FreeCoinsPopup")) << "the old fly-in is over";
}

TEST_F(ShopFreeCoinsTest, NoInternetNoVideoOrNoAdvertsGrantNothingAndTheNoButtonWorksAgain) {
    struct Case {
        const char* what;
        bool reachable;
        bool ads;
        AdShowOutcome outcome;
        bool alertShown;
    } cases[] = {
        {"no internet", false, true, AdShowOutcome::Complete, true},
        {"video skipped", true, true, AdShowOutcome::Skip, false},
        {"no advert manager", true, false, AdShowOutcome::Complete, false},
    };
    // The offline row keeps the outcome Complete, so nothing but the missing network can stop its
    // reward. Without a manager the outcome is not used at all.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        rt::Reachability::Set(c.reachable ? rt::NetworkReachability::ReachableViaLocalAreaNetwork
                                          : rt::NetworkReachability::NotReachable);
        if (c.ads) {
            AddAds(true);
            Mediation().SetShowOutcome(AdFormat::Rewarded, c.outcome);
        }
        Open("FreeCoinsPopup");
        Tap("FreeCoinsPopup", "body/btnWatch");
        Frames(20);
        EXPECT_EQ(Coins(), 20);
        // A failed attempt must give the input back, or the no button below could not close the
        // popup.
        EXPECT_FALSE(Scene::IsLocked());
        EXPECT_EQ(alert->params.size(), c.alertShown ? 1u : 0u);
        if (c.alertShown) {
            ASSERT_TRUE(alert->CloseWith({}));
            Frames(50);
        }
        Tap("FreeCoinsPopup", "body/btnNo");
        Frames(50);
        EXPECT_FALSE(Scene::IsPopupOpen("FreeCoinsPopup"));
        // The network state is static and would otherwise carry over into the next row.
        rt::Reachability::Reset();
    }
}

}  // namespace
