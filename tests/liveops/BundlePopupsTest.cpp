// The bundle popup's card for each pack id, its completion (the pack's state key, the coins,
// true), and the ads-free popup's counting, its don't-show tick and its buttons.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OfferPopupFixture.h"
#include "core/StaticClass.h"
#include "services/AdManager.h"
#include "wallet/ShopItem.h"
#include "wallet/Wallet.h"

namespace plk::test {
namespace {

// Adds only the price helper; Open, Tap, Shown, Text, the results map and the bundle pointer all
// come from the base fixture.
class BundlePopupsTest : public OfferPopupTest {
protected:
    // Reads the price from the catalogue at check time, so a price change there needs no edit
    // here. An id without an item gives a text that no real price equals, which makes the
    // comparison fail readably.
    static std::string SalePrice(const std::string& id) {
        auto item = Liveops::OfferKit::FindShopItem(id);
        return item ? "$" + item->price : "<no item>";
    }
};

TEST_F(BundlePopupsTest, TheCardShowsThePackFromTheCatalogue) {
    struct Case {
        const char* pack;
        const char* title;
        const char* origin;  // "" when no crossed-out price shows
        const char* coinIcon;
        const char* coins;
        const char* boosters;  // each of the four
    } cases[] = {
        {"rookiepack", "Rookie Pack", "$8.58", "coin_2", "1000", "x3"},
        {"expertpack", "Expert Pack", "$16.82", "coin_3", "2400", "x5"},
        {"masterpack", "Master Pack", "$33.33", "coin_4", "", ""},
        // In the catalogue but no bundle of the map: its contents, no reference price.
        {"popbundle", "", "", "coin_3", "200", "x3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        Open("BundlePackPopup", rt::Value(std::string(c.pack)));
        auto item = Liveops::OfferKit::FindShopItem(c.pack);
        // Fatal, because the item is dereferenced in the checks below.
        ASSERT_TRUE(item);
        EXPECT_EQ(bundle->packName, c.pack);
        EXPECT_TRUE(Shown(bundle->packRoot));
        EXPECT_FALSE(Shown(bundle->unavailable));
        // An empty title in the table means the catalogue's own name is expected, as for
        // popbundle; the other three must show the fixed title.
        EXPECT_EQ(Text(bundle->titleText), *c.title ? std::string(c.title) : item->name);
        // Tests the first character, so an empty string means the crossed-out price has to be
        // hidden.
        EXPECT_EQ(Shown(bundle->originPrice), *c.origin != 0);
        if (*c.origin) {
            EXPECT_EQ(Text(bundle->originPriceText), c.origin);
        }
        EXPECT_EQ(Text(bundle->salePriceText), SalePrice(c.pack));
        EXPECT_EQ(bundle->packCoinIcon->spriteName(), c.coinIcon);
        // The counts are the catalogue's: the fire booster fills the bomb count.
        const std::map<std::string, rt::Ref<rt::TextMesh>> counts = {{"rainbow", bundle->rainbowCount},
                                                                     {"lightning", bundle->lightningCount},
                                                                     {"fire", bundle->bombCount},
                                                                     {"beam", bundle->beamCount}};
        // Walks what the catalogue item really grants, so a reward the pack lacks is not looked
        // for and an id that is neither a coin nor in the map is passed over.
        for (const auto& reward : item->rewards) {
            if (reward.itemId == "coin") {
                EXPECT_EQ(Text(bundle->packCoinCount), std::to_string(reward.count));
            } else if (auto t = counts.find(reward.itemId); t != counts.end()) {
                EXPECT_EQ(Text(t->second), "x" + std::to_string(reward.count)) << reward.itemId;
            }
        }
        // The loop above only proves that the card agrees with the catalogue. The literals pin the
        // amounts themselves: rookiepack must read 1000 coins and x3 on each of the four boosters.
        // Blank columns, as for masterpack, leave it at the catalogue comparison.
        if (*c.coins) {
            EXPECT_EQ(Text(bundle->packCoinCount), c.coins);
        }
        if (*c.boosters) {
            for (const auto& [id, t] : counts) EXPECT_EQ(Text(t), c.boosters) << id;
        }
        // Leaving without a purchase reports exactly one false. The results are cleared
        // afterwards, so the next pack's vector again holds a single entry.
        Tap(bundle->gameObjectRef(), "OnClickClose");
        EXPECT_EQ(results["BundlePackPopup"], std::vector<rt::Value>{rt::Value(false)});
        results.clear();
    }
}

TEST_F(BundlePopupsTest, AnIdTheCatalogueLacksShowsOnlyTheBalance) {
    // The rookie pack is opened and closed first, so that a showing which failed to clear its
    // texts would be caught below.
    Open("BundlePackPopup", rt::Value(std::string("rookiepack")));
    Tap(bundle->gameObjectRef(), "OnClickClose");
    results.clear();
    // An unknown id, an empty id and a value without a string must all end in the same state.
    for (const rt::Value& param : {rt::Value(std::string("legendarypack")), rt::Value(std::string()), rt::Value()}) {
        SCOPED_TRACE(param.kindName());
        Open("BundlePackPopup", param);
        EXPECT_EQ(Text(bundle->coinCount), ScreenKit::Grouped(Vornhale::Wallet::GetItemCount("coin")));
        EXPECT_FALSE(Shown(bundle->packRoot));
        EXPECT_TRUE(Shown(bundle->unavailable));
        // Nothing of the rookie pack shown before is left.
        for (const auto& t : {bundle->titleText, bundle->originPriceText, bundle->salePriceText})
            EXPECT_EQ(Text(t), "");
        // Leaves by the escape handler instead of the close button; the reported result is the
        // same false.
        Tap(bundle->gameObjectRef(), "OnEscape");
        EXPECT_EQ(results["BundlePackPopup"], std::vector<rt::Value>{rt::Value(false)});
        results.clear();
    }
}

TEST_F(BundlePopupsTest, ACompletionStoresThePacksStateFliesAndClosesWithTrue) {
    struct Case {
        const char* pack;
        const char* key;  // "" for none
    } cases[] = {{"rookiepack", "ROOKIE_PACK_POPUP"},
                 {"expertpack", "EXPERT_PACK_POPUP"},
                 {"masterpack", "MASTER_PACK_POPUP"},
                 {"popbundle", ""}};
    // Only the opened pack's key may move from 1 to 2. With expertpack, EXPERT_PACK_POPUP becomes
    // 2 and the other two stay 1; popbundle has no key, so all three stay 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        results.clear();
        // Set again for each case, since the case before leaves its own key at 2 and the next one
        // expects 1 there.
        for (const char* key : {"ROOKIE_PACK_POPUP", "EXPERT_PACK_POPUP", "MASTER_PACK_POPUP"})
            rt::Store::SetInt(key, 1);
        Open("BundlePackPopup", rt::Value(std::string(c.pack)));
        ShopManager::OnBuyInAppComplete.Invoke(true);
        // Checked before a single frame runs: the state has to be stored by the completion handler
        // itself, not at the end of the coin animation.
        for (const char* key : {"ROOKIE_PACK_POPUP", "EXPERT_PACK_POPUP", "MASTER_PACK_POPUP"})
            EXPECT_EQ(rt::Store::GetInt(key, 0), std::string(key) == c.key ? 2 : 1) << key;
        // The sum is 34 frames, a moment at which all the coins must be visible together.
        Frames(7 + 6 * 4 + 3);
        for (const auto& coin : bundle->coins) EXPECT_TRUE(Shown(coin));
        // No button is tapped here; the popup has to hide its coins and close by itself once the
        // flight is over.
        Frames(100 + kShowFrames);
        EXPECT_FALSE(AnyCoinShown(*bundle));
        EXPECT_FALSE(Scene::IsPopupOpen());
        EXPECT_EQ(results["BundlePackPopup"], std::vector<rt::Value>{rt::Value(true)});
    }
    // Closed: a later completion touches neither the popup nor the keys.
    rt::Store::SetInt("ROOKIE_PACK_POPUP", 1);
    ShopManager::OnBuyInAppComplete.Invoke(true);
    Frames(10);
    EXPECT_FALSE(AnyCoinShown(*bundle));
    EXPECT_EQ(rt::Store::GetInt("ROOKIE_PACK_POPUP", 0), 1);
}

class AdsFreePopupTest : public OfferPopupTest {
protected:
    // The base runs first, so the ad manager is added to a world that is already set up.
    void SetUp() override {
        OfferPopupTest::SetUp();
        rt::GameObject::Create("AdManager")->AddComponent<API::Ads::AdManager>(API::Ads::AdManager::SceneSettings{});
    }
};

TEST_F(AdsFreePopupTest, TheDontShowBoxComesFromTheFourthShowing) {
    // Five showings cross the threshold: the box is hidden for 1 to 3 and shown for 4 and 5.
    for (int showing = 1; showing <= 5; ++showing) {
        SCOPED_TRACE(showing);
        Open("AdsFreePopup");
        // Both the record and its stored form must carry the new count right after opening, so
        // counting does not wait for the popup to close.
        EXPECT_EQ(Record().showAdsFreeCount, showing);
        EXPECT_EQ(Stored().showAdsFreeCount, showing);
        EXPECT_EQ(Shown(adsFree->dontShowUI), showing >= 4);
        EXPECT_FALSE(Shown(adsFree->checkIcon));
        Tap(adsFree->gameObjectRef(), "OnEscape");
        // This popup reports an empty value on closing, where the bundle popup reports a bool.
        EXPECT_EQ(results["AdsFreePopup"], std::vector<rt::Value>{rt::Value()});
        results.clear();
    }
}

TEST_F(AdsFreePopupTest, EachTickFlipsTheStoredChoice) {
    // Opening adds one, so 3 makes this the fourth showing and the box is there to tick.
    Record().showAdsFreeCount = 3;
    Open("AdsFreePopup");
    ASSERT_TRUE(Shown(adsFree->dontShowUI));
    // After each tick the popup's flag, the icon and the stored choice must agree. The odd number
    // of ticks leaves true stored, which the reopening below relies on.
    for (const bool ticked : {true, false, true}) {
        Tap(adsFree->gameObjectRef(), "OnClickDontShow");
        EXPECT_EQ(adsFree->dontShow, ticked);
        EXPECT_EQ(Shown(adsFree->checkIcon), ticked);
        EXPECT_EQ(Stored().dontShowAdsFree, ticked);
    }
    // A new showing starts unticked; the stored choice stays until the player ticks again.
    Tap(adsFree->gameObjectRef(), "OnClickClose");
    Open("AdsFreePopup");
    EXPECT_FALSE(adsFree->dontShow);
    EXPECT_FALSE(Shown(adsFree->checkIcon));
    EXPECT_TRUE(Stored().dontShowAdsFree);
    // A tick flips the popup's own flag, which began at false, and stores the outcome. The first
    // tick therefore stores true again, and only the second turns the stored choice to false.
    Tap(adsFree->gameObjectRef(), "OnClickDontShow");
    Tap(adsFree->gameObjectRef(), "OnClickDontShow");
    EXPECT_FALSE(Stored().dontShowAdsFree);
}

TEST_F(AdsFreePopupTest, BuyClosesOnlyWhenAdvertsAreAlreadyOff) {
    Open("AdsFreePopup");
    EXPECT_EQ(Text(adsFree->priceText), "$" + Liveops::OfferKit::FindShopItem("adfree")->price);
    Tap(adsFree->gameObjectRef(), "OnClickBuy");
    EXPECT_TRUE(Scene::IsPopupOpen("AdsFreePopup"));
    // With the remove-ads key at 1, the same button that left the popup open a moment ago now
    // closes it.
    rt::Store::SetInt(StaticClass::REMOVE_ADS, 1);
    Tap(adsFree->gameObjectRef(), "OnClickBuy");
    EXPECT_FALSE(Scene::IsPopupOpen());
    // One entry for two taps: the first tap reported nothing.
    EXPECT_EQ(results["AdsFreePopup"].size(), 1u);
}

TEST_F(AdsFreePopupTest, ACompletionWhileOpenClosesIt) {
    Open("AdsFreePopup");
    // A failed purchase must leave the popup open, even after enough frames for a close to have
    // finished.
    ShopManager::OnBuyInAppComplete.Invoke(false);
    Frames(kShowFrames);
    EXPECT_TRUE(Scene::IsPopupOpen("AdsFreePopup"));
    ShopManager::OnBuyInAppComplete.Invoke(true);
    Frames(kShowFrames);
    EXPECT_FALSE(Scene::IsPopupOpen());
    EXPECT_EQ(results["AdsFreePopup"], std::vector<rt::Value>{rt::Value()});
    // The event is static and outlives the popup, so a listener left behind would still be called
    // by later completions.
    EXPECT_FALSE(adsFree->IsListening());
    EXPECT_EQ(ShopManager::OnBuyInAppComplete.size(), 0u);
}

}  // namespace
}  // namespace plk::test
