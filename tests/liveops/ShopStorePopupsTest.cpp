/*
 * Plays the coin store, the booster store and the more-moves popup through their buttons and
 * compares the wallet, the counter on screen, the scene lock and the answers the popups give. The
 * popups stack: a booster or more moves that the wallet cannot pay for opens the coin store on
 * top, and leaving that one may bring up the free-coins offer. `results` receives the answer of a
 * popup the test opened, true after a purchase and false after leaving. The waits in frames let
 * the store answer and the animations finish, and some checks fall between the two.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShopFixture.h"
#include "liveops/FreeCoinsPopup.h"
#include "liveops/StorePopups.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/SpriteRenderer.h"
#include "screens/PlaySceneHandler.h"
#include "screens/ScreenKit.h"
#include "util/SpriteNames.h"

namespace {

using plk::test::ShopTest;
using Counts = ShopTest::Counts;

class ShopStorePopupsTest : public ShopTest {
protected:
    // All four popups are built because they open one another: the booster and more-moves popups
    // lead to the coin store, and that one to the free coins. The balance of 20 is too small for
    // any booster, so a test that needs more sets its own.
    void SetUp() override {
        ShopTest::SetUp();
        Liveops::BuildItemStorePopup(popupRoot);
        Liveops::BuildMoreBubblesPopup(popupRoot);
        Liveops::BuildStorePopup(popupRoot);
        Liveops::BuildFreeCoinsPopup(popupRoot);
        alert = AddRecordingPopup("AlertPopup");
        InitScenes();
        SetCoins(20);
    }
    static std::string StoreBalance() { return Text("StorePopup", "body/coinBar/coinCount"); }
    static std::string Balance(const std::string& popup) { return Text(popup, "body/coinBar/coinCount"); }
    static rt::Ref<rt::GameObject> Row(const std::string& row) { return Child("StorePopup", "body/rows/" + row); }
    static void TapRow(const std::string& row) { Tap("StorePopup", "body/rows/" + row + "/btnBuy"); }
    static void Escape(const std::string& popup) { Scene::FindPopupMember(popup)->SendMessage("OnEscape", {}, true); }
    // The popup takes the booster as a plain int32 value, not as the enum.
    void OpenBooster(BubbleItems item) { Open("ItemStorePopup", rt::Value(static_cast<int32_t>(item))); }

    rt::Ref<plk::test::RecordingPopup> alert;
};

// --- the coin store ----------------------------------------------------------------------------

TEST_F(ShopStorePopupsTest, EachRowIsBoughtThroughTheStandInAndTheWalletIsSaved) {
    // The row names do not tell the amounts: "coin15" pays 200 coins and "coin450" pays 11000.
    struct Case {
        const char* row;
        int32_t coins;
        bool adsOff;
    } cases[] = {
        {"coin15", 200, false},    {"coin90", 1000, false}, {"coin200", 2400, false},
        {"coin450", 11000, false}, {"removeads", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        TearDown();
        SetUp();
        Open("StorePopup");
        EXPECT_EQ(StoreBalance(), "20");
        TapRow(c.row);
        // Checked before a single frame has run, so the lock is taken by the tap itself.
        EXPECT_TRUE(Scene::IsLocked()) << "nothing else while the store answers";
        Frames(5);
        EXPECT_FALSE(Scene::IsLocked());
        // The wallet is paid as soon as the store has answered, while the counter below still
        // shows the old balance.
        EXPECT_EQ(Coins(), 20 + c.coins);
        EXPECT_EQ(AdsOff(), c.adsOff);
        // The counter turns over when the coins have flown in.
        EXPECT_EQ(StoreBalance(), "20");
        // Long enough for the coins to arrive; only then do the counter and the remove-ads row
        // change.
        Frames(110);
        EXPECT_EQ(StoreBalance(), ScreenKit::Grouped(20 + c.coins));
        EXPECT_EQ(Row("removeads")->activeSelf(), !c.adsOff) << "the remove-ads row goes once bought";
        EXPECT_TRUE(Scene::IsPopupOpen("StorePopup"));
        Tap("StorePopup", "body/btnClose");
        Frames(50);
        ASSERT_FALSE(Scene::IsPopupOpen());
        // A new start, and the store opened again.
        Restart();
        Open("StorePopup");
        EXPECT_EQ(StoreBalance(), ScreenKit::Grouped(20 + c.coins));
        EXPECT_EQ(Row("removeads")->activeSelf(), !c.adsOff);
        // The store was opened twice but closed once, and an answer comes only with closing.
        EXPECT_EQ(results.size(), 1u);
    }
}

TEST_F(ShopStorePopupsTest, ACancelledPurchaseGrantsNothingAndLeavesTheStoreOpen) {
    // Replaces the positive answer set by the fixture, so the confirmation is turned down.
    rt::NativeAlert::SetAutoAnswer(rt::AlertAutoAnswer::Negative);
    Open("StorePopup");
    TapRow("coin450");
    // A successful purchase is over after 5 + 110 frames in the test above, so a late grant would
    // show up here.
    Frames(120);
    EXPECT_EQ(Coins(), 20);
    EXPECT_EQ(StoreBalance(), "20");
    EXPECT_FALSE(Scene::IsLocked());
    EXPECT_TRUE(Scene::IsPopupOpen("StorePopup"));
    // The player may try again.
    rt::NativeAlert::SetAutoAnswer(rt::AlertAutoAnswer::Positive);
    TapRow("coin15");
    Frames(5);
    // The same showing of the popup sells again: 20 + 200 = 220.
    EXPECT_EQ(Coins(), 220);
}

TEST_F(ShopStorePopupsTest, TheRemoveAdsRowShowsOnlyWhileAdvertsCanShow) {
    // The rows stand 1.54 apart, from 2.03 down to -4.13. With the remove-ads row hidden the
    // others move up one place, so "coin15" goes from 0.49 to 2.03 and no gap stays at the top.
    struct Case {
        bool adsOff;
        std::vector<std::pair<const char*, float>> rows;  // the shown rows and their y
        bool turnOff;
    } cases[] = {
        {false,
         {{"removeads", 2.03f}, {"coin15", 0.49f}, {"coin90", -1.05f}, {"coin200", -2.59f}, {"coin450", -4.13f}},
         false},
        {true, {{"coin15", 2.03f}, {"coin90", 0.49f}, {"coin200", -1.05f}, {"coin450", -2.59f}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.adsOff);
        TearDown();
        SetUp();
        if (c.adsOff) rt::Store::SetInt(StaticClass::REMOVE_ADS, 1);
        // The second opening proves that the layout is not shifted once more and that "TurnOff" is
        // not logged again.
        for (int opening = 0; opening < 2; ++opening) {
            rt::LogCapture log;
            Open("StorePopup");
            EXPECT_EQ(log.Contains("TurnOff"), c.turnOff && opening == 0) << "only the first opening of the run";
            EXPECT_EQ(Row("removeads")->activeSelf(), !c.adsOff);
            for (const auto& [name, y] : c.rows) {
                EXPECT_TRUE(Row(name)->activeSelf()) << name;
                EXPECT_NEAR(Row(name)->transform().localPosition().y, y, 1e-4) << name;
            }
            Escape("StorePopup");
            Frames(50);
        }
    }
}

TEST_F(ShopStorePopupsTest, TwoRowsTappedTogetherBuyOnlyTheFirst) {
    Open("StorePopup");
    TapRow("coin15");
    // No frame runs between the two taps, so this one meets the lock that the first has just
    // taken.
    TapRow("coin90");
    Frames(5);
    EXPECT_EQ(Coins(), 220);
    // One request means that the second tap was dropped before it reached the store.
    EXPECT_EQ(rt::InAppPurchase::StandIn()->Requests().size(), 1u);
}

// --- the booster store -------------------------------------------------------------------------

TEST_F(ShopStorePopupsTest, TheBoosterStoreSellsThreeForItsPriceAndSavesTheSpend) {
    // The balances cover the edges: 200 pays exactly for the beam and leaves 0, 149 - 100 leaves
    // 49, 1234 needs a grouped counter and leaves 1084, and 120 is too little for a price of 150.
    struct Case {
        BubbleItems item;
        const char* title;
        const char* description;
        const char* price;
        std::string_view ball;
        const char* id;
        int32_t coins;
        bool bought;
        int32_t coinsAfter;
    } cases[] = {
        {BubbleItems::Beam, "BEAM", "Removes everything in its way!", "200", plk::SpriteNames::SPECIAL_BALL[1], "beam",
         200, true, 0},
        {BubbleItems::Rainbow, "RAINBOW", "Can be matched\nwith any bubbles!", "100", plk::SpriteNames::SPECIAL_BALL[3],
         "rainbow", 149, true, 49},
        {BubbleItems::Lightning, "LIGHTNING", "Removes a row of everything!", "150", plk::SpriteNames::SPECIAL_BALL[2],
         "lightning", 1234, true, 1084},
        {BubbleItems::Fire, "FIRE BOMB", "Removes everything\nin a radius of 2!", "150",
         plk::SpriteNames::SPECIAL_BALL[0], "fire", 120, false, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TearDown();
        SetUp();
        SetCoins(c.coins);
        // The boosters are compared with what the wallet held before, so the starting stock does
        // not matter.
        const int32_t itemsBefore = Vornhale::Wallet::GetItemCount(c.id);
        OpenBooster(c.item);
        EXPECT_EQ(Text("ItemStorePopup", "body/title"), c.title);
        EXPECT_EQ(Text("ItemStorePopup", "body/text"), c.description);
        EXPECT_EQ(Text("ItemStorePopup", "body/btnBuy/price"), c.price);
        EXPECT_EQ(Child("ItemStorePopup", "body/icon")->GetComponent<rt::SpriteRenderer>()->spriteName(), c.ball);
        EXPECT_EQ(Balance("ItemStorePopup"), ScreenKit::Grouped(c.coins));
        Tap("ItemStorePopup", "body/btnBuy");
        Frames(50);
        EXPECT_EQ(Coins(), c.coinsAfter);
        EXPECT_EQ(Vornhale::Wallet::GetItemCount(c.id), itemsBefore + (c.bought ? 3 : 0));
        if (c.bought) {
            // A purchase closes the booster store, which then answers true.
            EXPECT_EQ(results, std::vector<rt::Value>{rt::Value(true)});
            Restart();
            EXPECT_EQ(Coins(), c.coinsAfter) << "the spend was saved";
            EXPECT_EQ(Vornhale::Wallet::GetItemCount(c.id), itemsBefore + 3);
        } else {
            // Short of coins: the coin store opens over the booster store, which waits.
            EXPECT_TRUE(results.empty());
            // CurrentPopup is the one on top, while IsPopupOpen also holds for a popup covered by
            // another; together they show the stack.
            EXPECT_EQ(Scene::CurrentPopup(), Scene::FindPopupMember("StorePopup"));
            EXPECT_TRUE(Scene::IsPopupOpen("ItemStorePopup"));
        }
    }
}

TEST_F(ShopStorePopupsTest, AShortPlayerLeavingTheCoinStoreIsOfferedFreeCoinsOnlyBelow150WithAVideo) {
    // The offer needs both a balance below 150 on leaving the coin store and a video at hand. The
    // first row has both, the second lacks the video, and the third leaves with 120 + 200 = 320
    // coins.
    struct Case {
        const char* buyRow;  // bought in the coin store first, or none
        bool video;
        bool offered;
    } cases[] = {{nullptr, true, true}, {nullptr, false, false}, {"coin15", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.buyRow ? c.buyRow : "nothing") << " video " << c.video);
        TearDown();
        SetUp();
        // Set before AddAds, which starts the manager and runs its first frames; the assertion
        // after it confirms whether a video is available.
        if (!c.video) Mediation().SetFill(rt::AdFormat::Rewarded, false);
        auto ads = AddAds(true);
        ASSERT_EQ(ads->IsRewardVideoAvailable(), c.video);
        SetCoins(120);
        OpenBooster(BubbleItems::Fire);
        Tap("ItemStorePopup", "body/btnBuy");
        Frames(50);
        ASSERT_EQ(Scene::CurrentPopup(), Scene::FindPopupMember("StorePopup"));
        if (c.buyRow) {
            TapRow(c.buyRow);
            // Lets the purchase and its fly-in end before the close button is tapped.
            Frames(120);
        }
        Tap("StorePopup", "body/btnClose");
        Frames(50);
        EXPECT_EQ(Scene::IsPopupOpen("FreeCoinsPopup"), c.offered);
        // Whether or not the offer came up, the booster store underneath has to be still open.
        EXPECT_TRUE(Scene::IsPopupOpen("ItemStorePopup"));
        if (c.buyRow) {
            // Back with 320 coins, the booster is bought at once.
            EXPECT_EQ(Balance("ItemStorePopup"), "320");
            Tap("ItemStorePopup", "body/btnBuy");
            Frames(50);
            // The fire booster costs 150, so 320 - 150 = 170.
            EXPECT_EQ(Coins(), 170);
            // Two popups have closed but there is one answer, since the coin store was opened by
            // the booster store and not by the test.
            EXPECT_EQ(results, std::vector<rt::Value>{rt::Value(true)});
        }
    }
}

TEST_F(ShopStorePopupsTest, ABoosterStoreWithoutABoosterSellsNothing) {
    // Enough for the dearest booster, which costs 200, so a lack of coins cannot be what stops the
    // sale.
    SetCoins(500);
    const Counts before = Wallet();
    rt::LogCapture log;
    Open("ItemStorePopup", rt::Value(int32_t{0}));
    EXPECT_TRUE(log.ContainsPart("ItemStorePopup : no booster for the parameter"));
    Tap("ItemStorePopup", "body/btnBuy");
    Frames(50);
    EXPECT_TRUE(Delta(before, Wallet()).empty());
    // The tap neither buys nor closes, and the popup waits for the player to leave.
    EXPECT_TRUE(Scene::IsPopupOpen("ItemStorePopup"));
}

TEST_F(ShopStorePopupsTest, ClosingWithoutBuyingAnswersFalseAndTheCounterFollowsTheWalletOnlyWhileOpen) {
    for (const char* how : {"close", "back"}) {
        SCOPED_TRACE(how);
        // Both passes run in the same world, so the answer of the first has to be dropped.
        results.clear();
        OpenBooster(BubbleItems::Rainbow);
        Vornhale::Wallet::Gain("coin", 1000, "test");
        // No frame runs after the gain: the open popup's counter changes together with the wallet.
        EXPECT_EQ(Balance("ItemStorePopup"), ScreenKit::Grouped(Coins()));
        if (std::string(how) == "close")
            Tap("ItemStorePopup", "body/btnClose");
        else
            Escape("ItemStorePopup");
        Frames(50);
        EXPECT_EQ(results, std::vector<rt::Value>{rt::Value(false)});
        const std::string shown = Balance("ItemStorePopup");
        // A gain after closing must leave the label as it was, which shows that the closed popup
        // no longer follows the wallet.
        Vornhale::Wallet::Gain("coin", 1, "test");
        EXPECT_EQ(Balance("ItemStorePopup"), shown);
    }
}

// --- more moves --------------------------------------------------------------------------------

TEST_F(ShopStorePopupsTest, MoreMovesCostsOneHundredFiftyCoinsAndTheSpendIsSaved) {
    // The price is 150, and a balance equal to it is enough: 160 leaves 10, 150 leaves 0, and 149
    // is one coin short and buys nothing.
    struct Case {
        int32_t coins;
        bool bought;
        int32_t after;
    } cases[] = {{160, true, 10}, {150, true, 0}, {149, false, 149}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coins);
        TearDown();
        SetUp();
        SetCoins(c.coins);
        Open("MoreBubblesPopup");
        EXPECT_EQ(Text("MoreBubblesPopup", "body/btnBuy/price"), "150");
        Tap("MoreBubblesPopup", "body/btnBuy");
        Frames(50);
        EXPECT_EQ(Coins(), c.after);
        if (c.bought) {
            EXPECT_EQ(results, std::vector<rt::Value>{rt::Value(true)});
            Restart();
            EXPECT_EQ(Coins(), c.after);
        } else {
            // Being short does not close the popup, so it has given no answer yet; it waits under
            // the coin store.
            EXPECT_TRUE(results.empty());
            EXPECT_EQ(Scene::CurrentPopup(), Scene::FindPopupMember("StorePopup"));
        }
    }
}

TEST_F(ShopStorePopupsTest, MoreMovesClosedOrLeftAnswersFalseAndItsStoreButtonOpensTheStore) {
    // More than the price, so it is the button that opens the store here and not a lack of coins.
    // It also lies above the limit for the free-coins offer, and the more-moves popup is on top
    // again after the store is left.
    SetCoins(500);
    Open("MoreBubblesPopup");
    Tap("MoreBubblesPopup", "body/coinBar/btnStore");
    Frames(50);
    EXPECT_EQ(Scene::CurrentPopup(), Scene::FindPopupMember("StorePopup"));
    Escape("StorePopup");
    Frames(50);
    Tap("MoreBubblesPopup", "body/btnClose");
    Frames(50);
    EXPECT_EQ(results, std::vector<rt::Value>{rt::Value(false)});
    // Visiting the store and leaving both popups costs nothing.
    EXPECT_EQ(Coins(), 500);
}

TEST_F(ShopStorePopupsTest, TheShopsPicturesAreInTheAtlas) {
    auto ui = ScreenKit::UI();
    ASSERT_TRUE(ui);
    // An id of zero or more means that the atlas has the picture; the name in the message tells
    // which one is missing.
    for (std::string_view name : plk::SpriteNames::SHOP) EXPECT_TRUE(ui->GetSpriteIdByName(name) >= 0) << name;
}

}  // namespace
