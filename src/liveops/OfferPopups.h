#pragma once
// The paid offers the map overlay opens: three timed offers ("SpecialOfferPopup",
// "WeekendSalePopup", "HolidayPackPopup"), each with the time left in its window, and the shared
// part of every offer popup that flies coins in when a purchase completes (the bundle popup of
// BundlePopups.h builds on it too).
//
// An offer popup listens to ShopManager::OnBuyInAppComplete only while it is open: it adds its
// handler on opening and removes that same handler on closing, so that a completion while some
// other popup is up never moves a closed one.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/Records.h"
#include "liveops/RewardKit.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "scene/IHandlerBase.h"

// What every offer popup with a coin fly-in shares: the balance at the top, the icon the coins
// land on, the five coins, the Christmas decoration, the completion subscription and the close.
namespace Vornhale {
class ShopItem;
}

class OfferPopupBase : public rt::Component, public IHandlerBase, public IPopupWnd {
public:
    static constexpr int kCoins = 5;

    rt::Ref<rt::TextMesh> coinCount;
    rt::Ref<rt::GameObject> topItemIcon;
    std::array<rt::Ref<rt::GameObject>, kCoins> coins;
    rt::Ref<rt::GameObject> xmasDeco;
    // The pack's contents: its coins and the four boosters' counts ("x" and the count).
    rt::Ref<rt::GameObject> contents;
    rt::Ref<rt::SpriteRenderer> packCoinIcon;
    rt::Ref<rt::TextMesh> packCoinCount, rainbowCount, lightningCount, bombCount, beamCount;

    void DoDataExchange() override {}
    void OnLeavePopup() override;
    void OnClickClose();
    void OnEscape();

    // Whether the completion handler is on ShopManager::OnBuyInAppComplete now.
    bool IsListening() const { return completionHandler_ != 0; }

    // Where the coins stand in the layout: each fly-in starts from there, however often the
    // popup was shown before (a fly-in leaves them on the top icon).
    void RememberCoinPlaces();

protected:
    void Awake() override;
    void OnDestroy() override;

    // Opening: "popup_in", the balance, the coins hidden and back in place.
    void EnterCommon();
    void Listen();
    void StopListening();
    // A completion reported while open. The base flies the coins and closes with true on
    // success; a report of false does nothing.
    virtual void OnBuyComplete(bool success);
    rt::Task CoFlyInAndClose();
    // Closes this popup when it is the top one; false when the scene manager refused.
    bool Close(const rt::Value& result);
    static void Click();
    // The coins of a completed purchase are in the air: the buttons wait for the close.
    bool IsFlying() const { return flying_; }
    // Writes the reward packages of a catalogue item into the contents' texts: "coin" the coin
    // count in plain digits, "rainbow", "lightning", "fire" and "beam" their counts; others are
    // not shown.
    void FillContents(const Vornhale::ShopItem& item);

private:
    int completionHandler_ = 0;
    bool flying_ = false;
    std::array<rt::Vec3, kCoins> coinPlaces_{};
};

// The timed offers: they differ only in their name, their test of whether the offer is owned,
// the product the buy button asks for and the end of their countdown.
class TimedOfferPopup : public OfferPopupBase {
public:
    rt::Ref<rt::TextMesh> timerText;
    rt::Ref<rt::TextMesh> titleText;
    rt::Ref<rt::TextMesh> priceText;  // the buy button's caption
    // Said in the contents' place when the catalogue lacks the product.
    rt::Ref<rt::GameObject> noContents;

    void OnEnterPopup(const rt::Value& param) override;
    void OnLeavePopup() override;
    void OnClickItem();

    virtual const char* PopupName() const = 0;
    virtual bool IsOwned() const = 0;
    // The shop item the buy button purchases.
    virtual const char* ProductId() const = 0;
    // Where the countdown ends; none when it does not run at all.
    virtual std::optional<Liveops::RewardKit::TimePoint> CountdownEnd() const = 0;
    virtual std::string Title() const = 0;

    // What the countdown text shows before it ever ran in a showing.
    static constexpr const char* kIdleTimerText = "00:00:00";

protected:
    template <class T>
    static void BindOffer(rt::HandlerTable& h) {
        IHandlerBase::Bind<T>(h);
        IPopupWnd::Bind<T>(h);
        h.Add("OnClickItem", &T::OnClickItem);
        h.Add("OnClickClose", &T::OnClickClose);
        h.Add("OnEscape", &T::OnEscape);
    }

private:
    void ShowContents();
};

class SpecialOfferPopupHandler : public TimedOfferPopup {
    RT_COMPONENT(SpecialOfferPopupHandler, rt::Component, "SpecialOfferPopupHandler")
public:
    static constexpr const char* kName = "SpecialOfferPopup";
    static constexpr const char* kProduct = "specialoffer1";
    static void BindHandlers(rt::HandlerTable& h) { BindOffer<SpecialOfferPopupHandler>(h); }

    const char* PopupName() const override { return kName; }
    bool IsOwned() const override;
    const char* ProductId() const override { return kProduct; }
    std::optional<Liveops::RewardKit::TimePoint> CountdownEnd() const override;
    std::string Title() const override { return "SPECIAL OFFER"; }
};

class WeekendSalePopupHandler : public TimedOfferPopup {
    RT_COMPONENT(WeekendSalePopupHandler, rt::Component, "WeekendSalePopupHandler")
public:
    static constexpr const char* kName = "WeekendSalePopup";
    static constexpr const char* kProduct = "weekendsale";
    static void BindHandlers(rt::HandlerTable& h) { BindOffer<WeekendSalePopupHandler>(h); }

    const char* PopupName() const override { return kName; }
    bool IsOwned() const override;
    const char* ProductId() const override { return kProduct; }
    std::optional<Liveops::RewardKit::TimePoint> CountdownEnd() const override;
    std::string Title() const override { return "WEEKEND SALE"; }
};

class HolidayPackPopupHandler : public TimedOfferPopup {
    RT_COMPONENT(HolidayPackPopupHandler, rt::Component, "HolidayPackPopupHandler")
public:
    static constexpr const char* kName = "HolidayPackPopup";
    static constexpr const char* kProduct = "holidaypack";
    static void BindHandlers(rt::HandlerTable& h) { BindOffer<HolidayPackPopupHandler>(h); }

    const char* PopupName() const override { return kName; }
    bool IsOwned() const override;
    const char* ProductId() const override { return kProduct; }
    // The active holiday's end (00:00 of its last date) while today lies inside its window.
    std::optional<Liveops::RewardKit::TimePoint> CountdownEnd() const override;
    std::string Title() const override;

protected:
    // A completed purchase here is the holiday pack's: remember it for this holiday.
    void OnBuyComplete(bool success) override;
};

namespace Liveops {

// Adds the three timed offers, "BundlePackPopup" and "AdsFreePopup" to the main scene's popups.
void RegisterOffers();

rt::Ref<rt::GameObject> BuildSpecialOfferPopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildWeekendSalePopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildHolidayPackPopup(const rt::Ref<rt::GameObject>& root);

// The pieces of the offer cards, shared by the timed offers and the bundle popup.
namespace OfferLayout {
// The balance above the card: the coin icon the coins land on and the count.
void TopBar(OfferPopupBase& h, const rt::Ref<rt::GameObject>& body);
// The contents row: the pack's coins (with `coinSprite`) and the four boosters, at `at`.
void Contents(OfferPopupBase& h, const rt::Ref<rt::GameObject>& body, rt::Vec3 at, std::string_view coinSprite);
// The five coins, heaped around `at` and hidden; their places are remembered.
void Coins(OfferPopupBase& h, const rt::Ref<rt::GameObject>& body, rt::Vec3 at);
}  // namespace OfferLayout

namespace OfferKit {
// The catalogue's shop item of that id, or null (no catalogue, an empty id, an unknown id).
std::shared_ptr<Vornhale::ShopItem> FindShopItem(const std::string& id);
// The sprite a pack's reward shows: "coin" and the four boosters.
std::string RewardSprite(const std::string& itemId);
// The user record, or null without a data set.
Data::UserDataRecord* UserRecord();
// Writes the user record and makes the store durable (a paid or chosen flag must survive a crash).
void SaveUserRecord();
}  // namespace OfferKit

}  // namespace Liveops
