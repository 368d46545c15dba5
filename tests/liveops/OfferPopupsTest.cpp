// The timed offers: each window's countdown on its boundary dates, the owned offers' buy button,
// the ways to close, and the completion that flies coins only in the popup that is open.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OfferPopupFixture.h"
#include "screens/SettingOverlayHandler.h"
#include "wallet/Wallet.h"

namespace plk::test {
namespace {

using namespace std::chrono;

class OfferPopupsTest : public OfferPopupTest {
protected:
    TimedOfferPopup& Offer(const std::string& name) {
        if (name == SpecialOfferPopupHandler::kName) return *special;
        if (name == WeekendSalePopupHandler::kName) return *weekend;
        return *holiday;
    }
    static std::string Date(TimePoint local) { return SettingOverlayHandler::FormatDate(local); }
};

TEST_F(OfferPopupsTest, EachOfferCountsDownToTheEndOfItsWindow) {
    struct Case {
        const char* what;
        const char* popup;
        TimePoint now;
        std::function<void(Data::UserDataRecord&, TimePoint now)> set;
        const char* atOpen;  // the countdown text once open
        const char* later;   // and one second later
    } cases[] = {
        {"special offer ending in 47:05:09", "SpecialOfferPopup", Local(2024, 3, 6, 10),
         [](auto& r, TimePoint now) { r.specialOfferImpressionTime = Date(now + hours(47) + minutes(5) + seconds(9)); },
         "47:05:09", "47:05:08"},
        {"special offer ending now", "SpecialOfferPopup", Local(2024, 3, 6, 10),
         [](auto& r, TimePoint now) { r.specialOfferImpressionTime = Date(now); }, "00:00:00", "00:00:00"},
        {"special offer never started", "SpecialOfferPopup", Local(2024, 3, 6, 10),
         [](auto& r, TimePoint) { r.specialOfferImpressionTime = "NONE"; }, "00:00:00", "00:00:00"},
        {"special offer with an unreadable end", "SpecialOfferPopup", Local(2024, 3, 6, 10),
         [](auto& r, TimePoint) { r.specialOfferImpressionTime = "2024/13/45 99:00:00"; }, "00:00:00", "00:00:00"},
        {"weekend sale on Saturday morning", "WeekendSalePopup", Local(2024, 3, 9, 10),
         [](auto& r, TimePoint) { r.weekendSaleStartTime = Date(Local(2024, 3, 9)); }, "38:00:00", "37:59:59"},
        // One second left: it shows, then keeps what it showed once the time is up.
        {"weekend sale with a second left", "WeekendSalePopup", Local(2024, 3, 10, 23, 59, 59),
         [](auto& r, TimePoint) { r.weekendSaleStartTime = Date(Local(2024, 3, 9)); }, "00:00:01", "00:00:01"},
        {"weekend sale started 2 days ago", "WeekendSalePopup", Local(2024, 3, 11),
         [](auto& r, TimePoint) { r.weekendSaleStartTime = Date(Local(2024, 3, 9)); }, "00:00:00", "00:00:00"},
        {"weekend sale started 3 days ago", "WeekendSalePopup", Local(2024, 3, 12),
         [](auto& r, TimePoint) { r.weekendSaleStartTime = Date(Local(2024, 3, 9)); }, "00:00:00", "00:00:00"},
        {"Christmas pack on 25 December at 10:00",
         "HolidayPackPopup",
         Local(2024, 12, 25, 10),
         {},
         "14:00:00",
         "13:59:59"},
        {"Christmas pack on its first day", "HolidayPackPopup", Local(2024, 11, 25), {}, "744:00:00", "743:59:59"},
        {"Christmas pack on 26 December", "HolidayPackPopup", Local(2024, 12, 26, 10), {}, "00:00:00", "00:00:00"},
        {"Valentine pack an hour before its end",
         "HolidayPackPopup",
         Local(2024, 2, 14, 23),
         {},
         "01:00:00",
         "00:59:59"},
        {"holiday pack outside both holidays", "HolidayPackPopup", Local(2024, 3, 6, 10), {}, "00:00:00", "00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetNow(c.now);
        if (c.set) c.set(Record(), c.now);
        Open(c.popup);
        TimedOfferPopup& h = Offer(c.popup);
        EXPECT_EQ(Text(h.timerText), c.atOpen);
        Pass(seconds(1));
        EXPECT_EQ(Text(h.timerText), c.later);
        Tap(h.gameObjectRef(), "OnClickClose");
        ASSERT_FALSE(Scene::IsPopupOpen());
    }
}

// A countdown that ran in one showing does not leave its text to the next one, and a closed
// popup's countdown stops.
TEST_F(OfferPopupsTest, AShowingStartsFromItsOwnWindow) {
    Record().specialOfferImpressionTime = Date(Local(2024, 3, 6, 12));
    Open("SpecialOfferPopup");
    EXPECT_EQ(Text(special->timerText), "02:00:00");
    Tap(special->gameObjectRef(), "OnClickClose");
    Pass(seconds(3));
    EXPECT_EQ(Text(special->timerText), "02:00:00");
    Record().specialOfferImpressionTime = "NONE";
    Open("SpecialOfferPopup");
    EXPECT_EQ(Text(special->timerText), "00:00:00");
}

TEST_F(OfferPopupsTest, TheBuyButtonOfAnOwnedOfferClosesWithFalse) {
    struct Case {
        const char* popup;
        std::function<void(Data::UserDataRecord&)> own;
    } cases[] = {
        {"SpecialOfferPopup", [](auto&) { Vornhale::Wallet::Gain("specialoffer1", 1, "test"); }},
        {"WeekendSalePopup", [](auto&) { Vornhale::Wallet::Gain("weekendsale", 1, "test"); }},
        {"HolidayPackPopup", [](auto& r) { r.isBuyHolidayPack = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        // Not owned yet: the purchase is the shop's business, the popup stays.
        Open(c.popup);
        Tap(Offer(c.popup).gameObjectRef(), "OnClickItem");
        EXPECT_TRUE(Scene::IsPopupOpen(c.popup));
        EXPECT_TRUE(results[c.popup].empty());
        Tap(Offer(c.popup).gameObjectRef(), "OnClickClose");

        c.own(Record());
        Open(c.popup);
        Tap(Offer(c.popup).gameObjectRef(), "OnClickItem");
        EXPECT_FALSE(Scene::IsPopupOpen());
        EXPECT_EQ(results[c.popup], (std::vector<rt::Value>{rt::Value(false), rt::Value(false)}));
    }
}

TEST_F(OfferPopupsTest, TheCloseButtonAndTheBackKeyCloseWithFalse) {
    for (const char* popup : {"SpecialOfferPopup", "WeekendSalePopup", "HolidayPackPopup"}) {
        for (const char* way : {"OnClickClose", "OnEscape"}) {
            SCOPED_TRACE(std::string(popup) + " " + way);
            results.clear();
            Open(popup);
            EXPECT_TRUE(Offer(popup).IsListening());
            Tap(Offer(popup).gameObjectRef(), way);
            EXPECT_FALSE(Scene::IsPopupOpen());
            EXPECT_FALSE(Offer(popup).IsListening());
            EXPECT_EQ(results[popup], std::vector<rt::Value>{rt::Value(false)});
        }
    }
}

// Every popup was opened and closed a few times; then only the open one answers a completion,
// by flying its five coins one after another to its top icon and closing with true.
TEST_F(OfferPopupsTest, ACompletionFliesOnlyTheOpenPopupsCoins) {
    for (int round = 0; round < 3; ++round) {
        for (const char* popup : {"SpecialOfferPopup", "WeekendSalePopup", "HolidayPackPopup"}) {
            Open(popup);
            Tap(Offer(popup).gameObjectRef(), "OnClickClose");
        }
        Open("BundlePackPopup", rt::Value(std::string("rookiepack")));
        Tap(bundle->gameObjectRef(), "OnClickClose");
    }
    // A report of a failed purchase changes nothing.
    ShopManager::OnBuyInAppComplete.Invoke(false);
    EXPECT_EQ(ShopManager::OnBuyInAppComplete.size(), 0u);
    results.clear();

    Open("WeekendSalePopup");
    EXPECT_EQ(ShopManager::OnBuyInAppComplete.size(), 1u);
    const rt::Vec3 start = weekend->coins[0]->transform().position();
    const rt::Vec3 target = weekend->topItemIcon->transform().position();
    ShopManager::OnBuyInAppComplete.Invoke(false);
    Frames(20);
    EXPECT_FALSE(AnyCoinShown(*weekend));

    ShopManager::OnBuyInAppComplete.Invoke(true);
    ShopManager::OnBuyInAppComplete.Invoke(true);  // a second report does not start a second flight
    Frames(7);                                     // past the 0.1 s start
    EXPECT_TRUE(Shown(weekend->coins[0]));
    EXPECT_FALSE(Shown(weekend->coins[1]));
    Frames(6 * 4 + 3);  // a coin every 0.1 s
    for (const auto& c : weekend->coins) EXPECT_TRUE(Shown(c));
    for (OfferPopupBase* other :
         {static_cast<OfferPopupBase*>(special.get()), static_cast<OfferPopupBase*>(holiday.get()),
          static_cast<OfferPopupBase*>(bundle.get())})
        EXPECT_FALSE(AnyCoinShown(*other));
    // The close button waits for the flight to end.
    weekend->gameObjectRef()->SendMessage("OnClickClose");
    Frames(40);  // the first coin has landed (1 s after it left), the last is still in the air
    const rt::Vec3 landed = weekend->coins[0]->transform().position();
    EXPECT_NEAR(landed.x, target.x, 1e-3f);
    EXPECT_NEAR(landed.y, target.y, 1e-3f);
    EXPECT_TRUE(Scene::IsPopupOpen("WeekendSalePopup"));
    Frames(60 + kShowFrames);  // a second after the last coin: hidden, then closed
    EXPECT_FALSE(AnyCoinShown(*weekend));
    EXPECT_FALSE(Scene::IsPopupOpen());
    EXPECT_EQ(results, (std::map<std::string, std::vector<rt::Value>>{{"WeekendSalePopup", {rt::Value(true)}}}));
    EXPECT_EQ(ShopManager::OnBuyInAppComplete.size(), 0u);

    // The next showing's coins stand where the layout put them, not on the top icon.
    Open("WeekendSalePopup");
    const rt::Vec3 again = weekend->coins[0]->transform().position();
    EXPECT_NEAR(again.x, start.x, 1e-4f);
    EXPECT_NEAR(again.y, start.y, 1e-4f);
    EXPECT_FALSE(AnyCoinShown(*weekend));
}

TEST_F(OfferPopupsTest, TheHolidayPacksPurchaseIsRememberedForTheHoliday) {
    SetNow(Local(2024, 12, 20, 10));
    Open("HolidayPackPopup");
    EXPECT_EQ(Text(holiday->titleText), "CHRISTMAS PACK");
    ShopManager::OnBuyInAppComplete.Invoke(true);
    Frames(60 * 3);
    EXPECT_EQ(results["HolidayPackPopup"], std::vector<rt::Value>{rt::Value(true)});
    EXPECT_TRUE(Record().isBuyHolidayPack);
    EXPECT_TRUE(Stored().isBuyHolidayPack);
    // Another offer's completion leaves the flag as it was.
    Record().isBuyHolidayPack = false;
    Open("SpecialOfferPopup");
    ShopManager::OnBuyInAppComplete.Invoke(true);
    Frames(60 * 3);
    EXPECT_FALSE(Record().isBuyHolidayPack);
}

TEST_F(OfferPopupsTest, TheCardShowsThePacksPriceAndContentsFromTheCatalogue) {
    Vornhale::Wallet::Gain("coin", 1234, "test");
    const int32_t coins = Vornhale::Wallet::GetItemCount("coin");
    ASSERT_GE(coins, 1000);
    Open("SpecialOfferPopup");
    EXPECT_EQ(Text(special->coinCount), ScreenKit::Grouped(coins));
    EXPECT_EQ(Text(special->titleText), "SPECIAL OFFER");
    EXPECT_TRUE(Shown(special->contents));
    EXPECT_FALSE(Shown(special->noContents));
    EXPECT_EQ(Text(special->priceText), "$4.99");
    EXPECT_EQ(Text(special->packCoinCount), "1500");
    for (const auto& t : {special->rainbowCount, special->lightningCount, special->bombCount, special->beamCount})
        EXPECT_EQ(Text(t), "x5");
    Tap(special->gameObjectRef(), "OnClickClose");
    // The holiday pack reads its own catalogue entry.
    Open("HolidayPackPopup");
    EXPECT_EQ(Text(holiday->titleText), "HOLIDAY PACK");
    EXPECT_TRUE(Shown(holiday->contents));
    EXPECT_FALSE(Shown(holiday->noContents));
    EXPECT_EQ(Text(holiday->priceText), "$9.99");
    EXPECT_EQ(Text(holiday->packCoinCount), "4000");
    for (const auto& t : {holiday->rainbowCount, holiday->lightningCount, holiday->bombCount, holiday->beamCount})
        EXPECT_EQ(Text(t), "x10");
}

TEST_F(OfferPopupsTest, TheChristmasDecorationShowsOnlyInTheChristmasWeeks) {
    for (const bool christmas : {true, false}) {
        SCOPED_TRACE(christmas);
        SetNow(christmas ? Local(2024, 12, 1, 10) : Local(2025, 1, 20, 10));
        // Built afresh on that day: each wakes with its decoration decided.
        auto root = rt::GameObject::Create(christmas ? "december" : "january");
        auto s = Liveops::BuildSpecialOfferPopup(root)->GetComponent<SpecialOfferPopupHandler>();
        auto b = Liveops::BuildBundlePackPopup(root)->GetComponent<BundlePackPopupHandler>();
        auto a = Liveops::BuildAdsFreePopup(root)->GetComponent<AdsFreePopupHandler>();
        EXPECT_EQ(s->xmasDeco->activeSelf(), christmas);
        EXPECT_EQ(b->xmasDeco->activeSelf(), christmas);
        EXPECT_EQ(a->xmasDeco->activeSelf(), christmas);
    }
}

}  // namespace
}  // namespace plk::test
