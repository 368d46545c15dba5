/*
 * Takes purchases through Liveops::Shop::Buy from a product id to the caller's callback:
 * confirmation, grant, broadcast on ShopManager::OnBuyInAppComplete, then the answer to the
 * caller. The fixture presents the confirmations itself, keeps their messages in `asked` and
 * writes broadcasts and callbacks into the one list `events`, so that comparing the list also
 * checks their order. Wallet snapshots taken around a purchase show what it granted, and Restart
 * shows what of it had reached the store file.
 */
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ShopFixture.h"
#include "liveops/ShopManager.h"
#include "runtime/kernel/Log.h"

namespace {

using plk::test::ShopTest;
using Counts = ShopTest::Counts;

// Amounts of zero are left out instead of stored as 0, since Delta lists only the items whose
// count changed and the maps are compared whole. Pack(1000, 3, "rookiepack_purchased") gives 1000
// coins, 3 of each of the four boosters and 1 of the marker.
Counts Pack(int32_t coins, int32_t each, const char* marker = nullptr) {
    Counts c;
    if (coins) c["coin"] = coins;
    if (each)
        for (const char* id : {"beam", "rainbow", "lightning", "fire"}) c[id] = each;
    if (marker) c[marker] = 1;
    return c;
}

class ShopBuyTest : public ShopTest {
protected:
    // The table tests call this again for each row, so whatever the previous row left in the
    // answer, the held callback and the two lists is reset here.
    void SetUp() override {
        ShopTest::SetUp();
        answer = rt::AlertAnswer{false, "Buy"};
        held = nullptr;
        asked.clear();
        events.clear();
        ShopManager::OnBuyInAppComplete.Add(
            [this](bool ok) { events.push_back(ok ? "announced true" : "announced false"); });
        // With an answer set, `done` is called inside the presenter and the purchase goes straight
        // on. Without one the callback is moved to `held`, and the purchase stays pending until
        // the test calls it.
        rt::NativeAlert::SetPresenter([this](const rt::AlertRequest& r, rt::NativeAlert::Callback done) {
            asked.push_back(r.message);
            if (answer)
                done(*answer);
            else
                held = std::move(done);
        });
    }
    // Buys `id` and waits for the store's answer.
    void BuyNow(const std::string& id, int frames = 4) {
        Liveops::Shop::Buy(id, [this](bool ok) { events.push_back(ok ? "done true" : "done false"); });
        Frames(frames);
    }
    // The player's answer to the confirmation (none: it waits in `held`).
    std::optional<rt::AlertAnswer> answer = rt::AlertAnswer{false, "Buy"};
    // Filled only while `answer` is empty; a test must check it before calling it.
    rt::NativeAlert::Callback held;
    std::vector<std::string> asked;
    std::vector<std::string> events;
};

TEST_F(ShopBuyTest, EveryMoneyProductIsConfirmedGrantedSavedAndAnnouncedBeforeItsCallerHears) {
    struct Case {
        const char* id;
        const char* message;
        Counts delta;
        bool adsOff;
        bool holidayFlag;
    } cases[] = {
        {"200coins", "Simulated purchase: 200 Coins for $0.99", Pack(200, 0), false, false},
        {"500coins", "Simulated purchase: 500 Coins for $1.99", Pack(500, 0), false, false},
        {"1000coins", "Simulated purchase: 1,000 Coins for $3.99", Pack(1000, 0), false, false},
        {"2400coins", "Simulated purchase: 2,400 Coins for $7.99", Pack(2400, 0), false, false},
        {"5000coins", "Simulated purchase: 5,000 Coins for $14.99", Pack(5000, 0), false, false},
        {"11000coins", "Simulated purchase: 11,000 Coins for $29.99", Pack(11000, 0), false, false},
        {"adfree", "Simulated purchase: Ads Free for $2.99", {}, true, false},
        {"popbundle", "Simulated purchase: Pop Bundle for $2.99", Pack(200, 3), false, false},
        {"greatbundle", "Simulated purchase: Great Bundle for $4.99", Pack(500, 3), false, false},
        {"mightybundle", "Simulated purchase: Mighty Bundle for $9.99", Pack(2400, 6), false, false},
        {"superiorbundle", "Simulated purchase: Superior Bundle for $19.99", Pack(5000, 12), false, false},
        {"legendarybundle", "Simulated purchase: Legendary Bundle for $39.99", Pack(11000, 24), false, false},
        {"rookiepack", "Simulated purchase: Rookie Pack for $2.99", Pack(1000, 3, "rookiepack_purchased"), false,
         false},
        {"expertpack", "Simulated purchase: Expert Pack for $5.99", Pack(2400, 5, "expertpack_purchased"), false,
         false},
        {"masterpack", "Simulated purchase: Master Pack for $11.99", Pack(6000, 10), false, false},
        {"specialoffer1", "Simulated purchase: Special Offer for $4.99", Pack(1500, 5, "specialoffer1"), false, false},
        {"weekendsale", "Simulated purchase: Weekend Sale for $6.99", Pack(2000, 5, "weekendsale"), false, false},
        {"holidaypack", "Simulated purchase: Holiday Pack for $9.99", Pack(4000, 10), false, true},
    };
    // Counts the rows that ran, for the comparison with the catalogue at the end.
    size_t checked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each row needs a new store file and user record: the first-purchase flag must be set
        // again and nothing may be owned yet. The runner has already called SetUp once, so
        // TearDown comes first and the calls stay paired.
        TearDown();
        SetUp();
        const Counts before = Wallet();
        BuyNow(c.id);
        EXPECT_EQ(asked, std::vector<std::string>{c.message});
        // The exact list shows the broadcast coming before the caller's callback, and each of them
        // coming once.
        EXPECT_EQ(events, (std::vector<std::string>{"announced true", "done true"}));
        EXPECT_EQ(Delta(before, Wallet()), c.delta);
        EXPECT_EQ(AdsOff(), c.adsOff);
        // Reopening the file drops what was not saved, so the same delta against the old snapshot
        // must now come from disk.
        Restart();
        EXPECT_EQ(Delta(before, Wallet()), c.delta) << "the wallet was saved";
        EXPECT_EQ(AdsOff(), c.adsOff);
        EXPECT_FALSE(User().isFirstBuyIAP);
        // The holiday pack is remembered by a flag in the user record, not by a wallet marker,
        // which is why its row names no marker.
        EXPECT_EQ(User().isBuyHolidayPack, c.holidayFlag);
        // A bundle's popup-state key is stored by the purchase itself, popup open or not.
        static const std::map<std::string, std::string> kStateKeys{
            {"rookiepack", "ROOKIE_PACK_POPUP"}, {"expertpack", "EXPERT_PACK_POPUP"}, {"masterpack", "MASTER_PACK_POPUP"}};
        if (const auto key = kStateKeys.find(c.id); key != kStateKeys.end()) {
            EXPECT_EQ(rt::Store::GetInt(key->second, 0), 2);
        }
        ++checked;
    }
    // Every product the shipped catalogue sells for money is in the table.
    size_t cash = 0;
    // Guards the table against a growing catalogue: a new cash product without a row makes the two
    // totals differ. Only the totals are compared, not the ids.
    for (const auto& item : Vornhale::Context::Tillmoor->shopItems) cash += item->IsCashPrice() ? 1 : 0;
    EXPECT_EQ(checked, cash);
}

TEST_F(ShopBuyTest, ACancelledOrDeclinedPurchaseGrantsNothing) {
    for (bool declined : {false, true}) {
        SCOPED_TRACE(declined ? "declined by the store" : "cancelled by the player");
        TearDown();
        SetUp();
        // Chosen after SetUp, which puts `answer` back to "Buy". In the declined pass the player
        // therefore confirms and the store refuses; in the other pass the player presses "Cancel".
        if (declined)
            rt::InAppPurchase::StandIn()->SetOutcome(rt::PurchaseOutcome::Decline);
        else
            answer = rt::AlertAnswer{false, "Cancel"};
        const Counts before = Wallet();
        BuyNow("legendarybundle");
        EXPECT_EQ(events, (std::vector<std::string>{"announced false", "done false"}));
        EXPECT_TRUE(Delta(before, Wallet()).empty());
        // A failed attempt does not use up the first purchase; the flag stays set for the next one
        // that succeeds.
        EXPECT_TRUE(User().isFirstBuyIAP);
        Restart();
        EXPECT_TRUE(Delta(before, Wallet()).empty());
    }
}

TEST_F(ShopBuyTest, AnIdMissingFromTheCatalogueIsLoggedAndNeverAsked) {
    rt::LogCapture log;
    const Counts before = Wallet();
    BuyNow("nosuchpack");
    EXPECT_TRUE(log.Contains("Shop.Buy : no catalogue item \"nosuchpack\"; nothing is bought"));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(rt::InAppPurchase::StandIn()->Requests().empty());
    // Only the caller hears of an unknown id; there is no broadcast, unlike a cancelled purchase,
    // which gives "announced false" first.
    EXPECT_EQ(events, std::vector<std::string>{"done false"});
    EXPECT_TRUE(Delta(before, Wallet()).empty());
}

TEST_F(ShopBuyTest, AOneTimeProductAlreadyOwnedIsNotSoldAgain) {
    // Ownership is kept in different places: the first two rows really buy the product, adfree is
    // a key in the store, and the holiday pack is a flag in the user record.
    struct Case {
        const char* id;
        std::function<void()> own;
    } cases[] = {
        {"specialoffer1", [this] { BuyNow("specialoffer1"); }},
        {"rookiepack", [this] { BuyNow("rookiepack"); }},
        {"adfree", [] { rt::Store::SetInt(StaticClass::REMOVE_ADS, 1); }},
        {"holidaypack", [this] { User().isBuyHolidayPack = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        TearDown();
        SetUp();
        c.own();
        // The rows that buy in `own` have already recorded a confirmation and two events. Clearing
        // the lists, and taking the snapshot after them, leaves only the second attempt to be
        // measured.
        asked.clear();
        events.clear();
        const Counts before = Wallet();
        rt::LogCapture log;
        BuyNow(c.id);
        EXPECT_TRUE(log.Contains(std::string("Shop.Buy : \"") + c.id + "\" is owned already; nothing is bought"));
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(events, std::vector<std::string>{"done false"});
        EXPECT_TRUE(Delta(before, Wallet()).empty());
    }
}

TEST_F(ShopBuyTest, ASecondBuyWhileTheFirstWaitsIsRefusedAndTheFirstStillCompletes) {
    // Without an answer the first confirmation stays open, which keeps that purchase pending while
    // the second is tried.
    answer.reset();
    const Counts before = Wallet();
    BuyNow("200coins", 1);
    BuyNow("200coins", 2);
    // Both entries belong to the second call; the refusal is broadcast although the first purchase
    // is still undecided.
    EXPECT_EQ(events, (std::vector<std::string>{"announced false", "done false"}));
    ASSERT_TRUE(held);
    held({false, "Buy"});
    Frames(4);
    EXPECT_EQ(events, (std::vector<std::string>{"announced false", "done false", "announced true", "done true"}));
    // Buy was called twice, yet the coins rise by 200 and not by 400.
    EXPECT_EQ(Delta(before, Wallet()), Pack(200, 0));
}

}  // namespace
