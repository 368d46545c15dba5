/*
 * Calls the two paths that hand out a bought pack directly, without Shop::Buy and its
 * confirmation. IAPManager::PurchaseReward goes by reward name and grants and saves without a
 * broadcast. ShopManager goes by pack index, looks the item up in the catalogue, and besides
 * granting and saving it announces the completion and clears the first-purchase flag. Most checks
 * compare a wallet snapshot with the wallet after the grant, and again after Restart.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShopFixture.h"
#include "liveops/ShopManager.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/SceneManager.h"

namespace {

using plk::test::ShopTest;
using Counts = ShopTest::Counts;

// n of each booster, and these coins.
Counts Pack(int32_t coins, int32_t each) {
    // Zero amounts get no entry, to match Delta, which leaves out unchanged items.
    Counts c;
    if (coins) c["coin"] = coins;
    if (each)
        for (const char* id : {"beam", "rainbow", "lightning", "fire"}) c[id] = each;
    return c;
}

class ShopPackContentsTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        listener_ = ShopManager::OnBuyInAppComplete.Add([this](bool ok) { announced.push_back(ok); });
    }
    // One entry for each broadcast, in order of arrival, holding the success value it carried.
    std::vector<bool> announced;

private:
    int listener_ = 0;
};

TEST_F(ShopPackContentsTest, EachRewardNameGrantsItsFixedAmountsAndTheWalletIsSaved) {
    // Names are matched with their case: "Coin200" pays 200 coins, "coin200" nothing.
    struct Case {
        const char* name;
        Counts delta;
        bool adsOff;
    } cases[] = {
        {"Coin200", Pack(200, 0), false},
        {"Coin500", Pack(500, 0), false},
        {"Coin2400", Pack(2400, 0), false},
        {"Coin5000", Pack(5000, 0), false},
        {"Coin11000", Pack(11000, 0), false},
        {"PopBundle", Pack(200, 3), false},
        {"GreatBundle", Pack(500, 3), false},
        {"MightyBundle", Pack(2400, 6), false},
        {"SuperiorBundle", Pack(5000, 12), false},
        {"LegendaryBundle", Pack(11000, 24), false},
        {"AdFree", {}, true},
        {"coin200", {}, false},
        {"", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one world and Restart keeps what was saved, so the key set by the
        // "AdFree" row would still be there for the rows after it. The wallet adds up too, hence a
        // new snapshot for each row.
        rt::Store::DeleteKey(StaticClass::REMOVE_ADS);
        const Counts before = Wallet();
        IAPManager::PurchaseReward({"pack", {{c.name, 7}}});  // the count in the description is not used
        EXPECT_EQ(Delta(before, Wallet()), c.delta);
        EXPECT_EQ(AdsOff(), c.adsOff);
        Restart();
        EXPECT_EQ(Delta(before, Wallet()), c.delta) << "saved";
    }
    // Only the pack index path announces.
    EXPECT_TRUE(announced.empty());
}

TEST_F(ShopPackContentsTest, TheLegendaryBundleIsElevenThousandCoinsAndNinetySixBoosters) {
    const Counts before = Wallet();
    IAPManager::PurchaseReward({"legendary", {{"LegendaryBundle", 1}}});
    const Counts d = Delta(before, Wallet());
    int32_t boosters = 0;
    // The count check keeps `at` from throwing when a booster is missing; the sum then simply
    // falls short of 24 * 4 = 96.
    for (const char* id : {"beam", "rainbow", "lightning", "fire"}) boosters += d.count(id) ? d.at(id) : 0;
    EXPECT_EQ(d.at("coin"), 11000);
    EXPECT_EQ(boosters, 96);
}

TEST_F(ShopPackContentsTest, AdFreeWithCoinsSwitchesAdvertsOffOnlyWhenTheyAreOn) {
    for (bool alreadyOff : {false, true}) {
        SCOPED_TRACE(alreadyOff);
        if (alreadyOff)
            rt::Store::SetInt(StaticClass::REMOVE_ADS, 1);
        else
            rt::Store::DeleteKey(StaticClass::REMOVE_ADS);
        // Created after the key is set or deleted, so that the manager starts in the state the
        // pass is about, as the next assertion confirms.
        auto ads = AddAds(false);
        ASSERT_EQ(ads->CanShowAds(), !alreadyOff);
        const Counts before = Wallet();
        IAPManager::PurchaseReward({"pack", {{"AdFree", 1}, {"Coin500", 1}}});
        // The running manager obeys at once, without a restart.
        EXPECT_FALSE(ads->CanShowAds());
        // The advert switch adds no item to the wallet, and adverts being off already does not
        // hold back the coins of the same pack.
        EXPECT_EQ(Delta(before, Wallet()), Pack(500, 0));
        // The next pass creates a manager of its own, so this one has to go first.
        rt::DestroyImmediate(ads->gameObjectRef());
    }
}

TEST_F(ShopPackContentsTest, EachPackIndexGrantsItsCatalogueItemAnnouncesAndSaves) {
    // Indexes 0 to 5 are the coin packs, 6 switches the adverts off and 7 to 11 are the bundles;
    // 12 and -1 lie just outside the range.
    struct Case {
        int32_t index;
        Counts delta;
        bool adsOff;
    } cases[] = {
        {0, Pack(200, 0), false},
        {1, Pack(500, 0), false},
        {2, Pack(1000, 0), false},
        {3, Pack(2400, 0), false},
        {4, Pack(5000, 0), false},
        {5, Pack(11000, 0), false},
        {6, {}, true},
        {7, Pack(200, 3), false},
        {8, Pack(500, 3), false},
        {9, Pack(2400, 6), false},
        {10, Pack(5000, 12), false},
        {11, Pack(11000, 24), false},
        {12, {}, false},
        {-1, {}, false},
    };
    auto manager = rt::GameObject::Create("ShopManager")->AddComponent<ShopManager>();
    ASSERT_EQ(ShopManager::Ins, manager);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Row 6 saves this key, and without the deletion rows 7 and up would begin with the
        // adverts off.
        rt::Store::DeleteKey(StaticClass::REMOVE_ADS);
        announced.clear();
        const Counts before = Wallet();
        ShopManager::Ins->OnCompletePuchase(c.index);
        EXPECT_EQ(Delta(before, Wallet()), c.delta);
        EXPECT_EQ(AdsOff(), c.adsOff);
        EXPECT_EQ(announced, std::vector<bool>{true}) << "announced even when nothing was granted";
        // Has to be read before Restart, which closes the store and opens it again.
        EXPECT_EQ(rt::Store::PendingChanges(), 0u) << "everything is on disk";
        Restart();
        EXPECT_EQ(Delta(before, Wallet()), c.delta);
        EXPECT_EQ(AdsOff(), c.adsOff);
    }
}

TEST_F(ShopPackContentsTest, TheFirstCompletionClearsTheFirstPurchaseFlagForGood) {
    ASSERT_TRUE(User().isFirstBuyIAP);
    // Even the adverts-off pack, which grants no item, counts as the first purchase.
    ShopManager::CompletePack(6);
    EXPECT_FALSE(User().isFirstBuyIAP);
    Restart();
    EXPECT_FALSE(User().isFirstBuyIAP) << "the user record was saved";
    // A later completion must leave the flag cleared and not set it anew.
    ShopManager::CompletePack(0);
    Restart();
    EXPECT_FALSE(User().isFirstBuyIAP);
}

TEST_F(ShopPackContentsTest, AnIndexWhoseItemTheCatalogueLacksGrantsNothing) {
    // The holder is rebuilt by hand because Restart creates the default one; here the shipped
    // catalogue is loaded, "500coins" is removed from it, and the new holder takes over the rest.
    rt::DestroyImmediate(Vornhale::Context::Tillmoor->gameObjectRef());
    TillmoorCatalogue c = TillmoorContext::LoadCatalogue(TillmoorContext::DEFAULT_CATALOGUE);
    std::erase_if(c.shopItems, [](const auto& s) { return s->id == "500coins"; });
    Vornhale::Wallet::Reset();
    TillmoorContext::CreateHolder(std::move(c));
    const Counts before = Wallet();
    rt::LogCapture log;
    // Index 1 is the 500-coin pack, the very item that was taken out.
    ShopManager::CompletePack(1);
    EXPECT_TRUE(
        log.Contains("ShopManager.OnCompletePuchase : the catalogue has no item \"500coins\"; nothing granted"));
    EXPECT_TRUE(Delta(before, Wallet()).empty());
    // Success is announced although nothing was granted, so a listener cannot take the broadcast
    // as proof of a grant.
    EXPECT_EQ(announced, std::vector<bool>{true});
}

TEST_F(ShopPackContentsTest, TheManagerOutlivesAChangeOfEngineScene) {
    auto manager = rt::GameObject::Create("ShopManager")->AddComponent<ShopManager>();
    // Belonging to the surviving scene is what keeps the object through a scene change; the test
    // checks this and loads no other scene.
    EXPECT_EQ(manager->gameObject().scene(), rt::SceneManager::SurvivingScene());
}

TEST_F(ShopPackContentsTest, EveryIndexAndProductOfTheShopIsInTheShippedCatalogue) {
    for (int32_t i = 0; i < 12; ++i) {
        // The adverts-off pack is checked by its id after the loop.
        if (i == 6) continue;
        bool found = false;
        for (const auto& item : Vornhale::Context::Tillmoor->shopItems)
            if (Liveops::Shop::PackIndexOf(item->id) == i) found = true;
        EXPECT_TRUE(found) << "index " << i;
    }
    EXPECT_EQ(Liveops::Shop::PackIndexOf("adfree"), 6);
    // The rookie pack is sold by its id and has no pack index; the -1 it gets is an index that
    // grants nothing.
    EXPECT_EQ(Liveops::Shop::PackIndexOf("rookiepack"), -1);
    EXPECT_TRUE(Vornhale::Context::Tillmoor->GetShopItemByID(Liveops::Shop::HOLIDAY_PACK));
}

}  // namespace
