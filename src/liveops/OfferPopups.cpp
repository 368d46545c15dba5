/*
 * Runs the popups that sell timed offers, from building their scene parts to closing after a
 * purchase. Opening one fills it from the shop item, starts the countdown and subscribes to the
 * shop's completion event. The buy button starts the purchase, and a successful completion flies
 * coins to the balance and closes the popup with true; the close button and escape close it with
 * false. The flying_ flag ties these paths together: while it is set, neither a second purchase
 * nor a manual close gets through. The layout helpers must fill the handler's references before
 * the popup is opened.
 */
#include "liveops/OfferPopups.h"

#include <chrono>
#include <utility>
#include <vector>

#include "audio/VHSoundHelper.h"
#include "core/Context.h"
#include "core/GameParts.h"
#include "data/DataContainer.h"
#include "data/Root.h"
#include "liveops/BundlePopups.h"
#include "liveops/ShopManager.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "screens/SettingOverlayHandler.h"
#include "startup/Director.h"
#include "startup/DirectorServices.h"
#include "util/SpriteNames.h"
#include "wallet/ShopItem.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

using namespace ScreenKit;
using Liveops::RewardKit::TimePoint;

namespace {

// One name for starting and stopping the countdown, so that reopening or leaving the popup can end
// the running one.
constexpr const char* kCountdown = "CoCountdown";
// The user record stores only the start of the sale, so its end is that start plus these 48 hours.
constexpr auto kWeekendSaleLength = std::chrono::hours(24 * 2);

}  // namespace

namespace Liveops::OfferKit {

// Null when the shop context does not exist or the id is empty; callers treat null as an offer
// without known contents.
std::shared_ptr<Vornhale::ShopItem> FindShopItem(const std::string& id) {
    auto holder = Vornhale::Context::Tillmoor;
    return holder && !id.empty() ? holder->GetShopItemByID(id) : nullptr;
}

// Maps a reward id to its picture. An id outside these five gives an empty name rather than a
// substitute picture.
std::string RewardSprite(const std::string& itemId) {
    if (itemId == "coin") return std::string(plk::SpriteNames::COIN);
    if (itemId == "fire") return std::string(plk::SpriteNames::SPECIAL_BALL[0]);
    if (itemId == "beam") return std::string(plk::SpriteNames::SPECIAL_BALL[1]);
    if (itemId == "lightning") return std::string(plk::SpriteNames::SPECIAL_BALL[2]);
    if (itemId == "rainbow") return std::string(plk::SpriteNames::SPECIAL_BALL[3]);
    return {};
}

// Borrowed pointer into the live user data, null when none is loaded. HasData is asked before Data
// so that the lookup is not made without data.
Data::UserDataRecord* UserRecord() {
    auto root = DataContainer::HasData() ? DataContainer::Data() : nullptr;
    return root && root->userdata ? &root->userdata->record() : nullptr;
}

// Call after changing a field of the record: the user data writes its context first and the store
// is saved after it. Without user data it does nothing.
void SaveUserRecord() {
    auto root = DataContainer::HasData() ? DataContainer::Data() : nullptr;
    if (!root || !root->userdata) return;
    root->userdata->SaveContext();
    rt::Store::Save();
}

}  // namespace Liveops::OfferKit

// --- what every offer popup shares ------------------------------------------------------------

void OfferPopupBase::Awake() { Show(xmasDeco, Director::IsChristmas()); }

// Leaving the popup already unsubscribes; this covers an object destroyed while still open, whose
// handler would otherwise stay in the event.
void OfferPopupBase::OnDestroy() { StopListening(); }

void OfferPopupBase::Click() { VHSoundHelper::Play("common_button"); }

// Records the resting places that EnterCommon restores. It has to run after the coins are
// positioned and before the first opening.
void OfferPopupBase::RememberCoinPlaces() {
    for (size_t i = 0; i < coins.size(); ++i)
        if (coins[i]) coinPlaces_[i] = coins[i]->transform().localPosition();
}

// Puts a reused popup back to its starting look: no flight running, the current balance shown, the
// coins hidden and back on their heap after an earlier flight.
void OfferPopupBase::EnterCommon() {
    VHSoundHelper::Play("popup_in");
    flying_ = false;
    if (coinCount) coinCount->SetText(Grouped(Vornhale::Wallet::GetItemCount("coin")));
    for (size_t i = 0; i < coins.size(); ++i) {
        if (!coins[i]) continue;
        coins[i]->SetActive(false);
        coins[i]->transform().SetLocalPosition(coinPlaces_[i]);
    }
}

// Drops an earlier subscription first, so one popup holds at most one handler and one purchase
// cannot be answered twice.
void OfferPopupBase::Listen() {
    StopListening();
    // The callback holds a reference and tests it before use instead of capturing a bare this
    // pointer.
    completionHandler_ = ShopManager::OnBuyInAppComplete.Add([self = rt::RefOf(this)](bool success) {
        if (self) self->OnBuyComplete(success);
    });
}

void OfferPopupBase::StopListening() {
    if (completionHandler_) ShopManager::OnBuyInAppComplete.Remove(completionHandler_);
    // Zero stands for no subscription, which makes a repeated call harmless.
    completionHandler_ = 0;
}

void OfferPopupBase::OnLeavePopup() {
    VHSoundHelper::Play("popup_out");
    StopListening();
}

// Starts the closing flight once. Failures, completions for a popup that is not open and a second
// success during the flight are ignored, so the popup stays usable after a failed purchase.
void OfferPopupBase::OnBuyComplete(bool success) {
    if (!success || flying_ || !Scene::IsPopupOpen(name())) return;
    // Set before the coroutine starts, so a click or escape from here on cannot close the popup
    // with false.
    flying_ = true;
    StartCoroutine(CoFlyInAndClose(), "CoFlyInAndClose");
}

rt::Task OfferPopupBase::CoFlyInAndClose() {
    Liveops::RewardKit::CoinFlight flight;
    flight.coins.assign(coins.begin(), coins.end());
    flight.target = topItemIcon;
    co_await Liveops::RewardKit::CoinFlyIn(std::move(flight));
    // Another popup may be on top for a moment (a purchase notice): close once this one is.
    while (Scene::IsPopupOpen(name()) && !Close(rt::Value(true))) co_await rt::NextFrame{};
    // Cleared only after the close has gone through or the popup is gone, which keeps input locked
    // while the loop above is still waiting.
    flying_ = false;
}

// Writes the reward counts into the labels: 500 coins show as "500", 3 of "fire" as "x3". Unknown
// ids are skipped, and a booster the item lacks keeps the text its label already had.
void OfferPopupBase::FillContents(const Vornhale::ShopItem& item) {
    for (const auto& reward : item.rewards) {
        if (reward.itemId == "coin") {
            if (packCoinCount) packCoinCount->SetText(std::to_string(reward.count));
            continue;
        }
        rt::Ref<rt::TextMesh> text;
        if (reward.itemId == "rainbow") text = rainbowCount;
        if (reward.itemId == "lightning") text = lightningCount;
        if (reward.itemId == "fire") text = bombCount;
        if (reward.itemId == "beam") text = beamCount;
        if (text) text->SetText("x" + std::to_string(reward.count));
    }
}

// Refuses unless this popup is the top one and no popup is closing. The flight coroutine uses the
// false result to try again next frame; the button and escape handlers simply drop the request.
bool OfferPopupBase::Close(const rt::Value& result) {
    if (Scene::CurrentPopup().get() != &gameObject() || Scene::IsPopupClosing()) return false;
    return Scene::ClosePopup(name(), result);
}

void OfferPopupBase::OnClickClose() {
    Click();
    // While the coins fly the purchase is settled: the popup closes with true by itself.
    if (!flying_) Close(rt::Value(false));
}

// Same rule as the close button, but without the click sound.
void OfferPopupBase::OnEscape() {
    if (!flying_) Close(rt::Value(false));
}

// --- the timed offers -------------------------------------------------------------------------

void TimedOfferPopup::OnEnterPopup(const rt::Value&) {
    EnterCommon();
    if (titleText) titleText->SetText(Title());
    ShowContents();
    // Ends a countdown left from an earlier opening, so two of them do not write to the same text.
    StopCoroutine(kCountdown);
    // This text remains when CountdownEnd has no value, since no countdown is started then.
    if (timerText) timerText->SetText(kIdleTimerText);
    // The end is read once here and captured by value; a later change of the record shows only at
    // the next opening.
    if (const auto end = CountdownEnd())
        StartCoroutine(Liveops::RewardKit::CoCountdown([end = *end] { return end; }, timerText,
                                                       Liveops::RewardKit::HourForm::TotalHours),
                       kCountdown);
    Listen();
}

// Stops the countdown first, then lets the base play the sound and unsubscribe.
void TimedOfferPopup::OnLeavePopup() {
    StopCoroutine(kCountdown);
    OfferPopupBase::OnLeavePopup();
}

// Shows either the pack's contents or the general text, never both. With an item priced "4.99" the
// button reads "$4.99"; without an item or a price it reads "BUY".
void TimedOfferPopup::ShowContents() {
    const auto item = Liveops::OfferKit::FindShopItem(ProductId());
    Show(contents, item != nullptr);
    Show(noContents, item == nullptr);
    if (priceText) priceText->SetText(item && !item->price.empty() ? "$" + item->price : std::string("BUY"));
    if (item) FillContents(*item);
}

void TimedOfferPopup::OnClickItem() {
    Click();
    if (IsFlying()) return;
    // An owned offer is not bought again: the click just closes the popup with false, as no
    // purchase took place.
    if (IsOwned()) {
        Close(rt::Value(false));
        return;
    }
    // Buying is tied to listening because the completion event is what starts the coin flight and
    // the close.
    if (IsListening()) Liveops::Shop::Buy(ProductId());
}

bool SpecialOfferPopupHandler::IsOwned() const { return Vornhale::Wallet::GetItemCount(kProduct) > 0; }

std::optional<TimePoint> SpecialOfferPopupHandler::CountdownEnd() const {
    const Data::UserDataRecord* rec = Liveops::OfferKit::UserRecord();
    if (!rec) return std::nullopt;
    return SettingOverlayHandler::ParseDate(rec->specialOfferImpressionTime);
}

bool WeekendSalePopupHandler::IsOwned() const { return Vornhale::Wallet::GetItemCount(kProduct) > 0; }

std::optional<TimePoint> WeekendSalePopupHandler::CountdownEnd() const {
    // Without user data there is no start to count from, so the idle text stays.
    const Data::UserDataRecord* rec = Liveops::OfferKit::UserRecord();
    if (!rec) return std::nullopt;
    return SettingOverlayHandler::ParseDate(rec->weekendSaleStartTime) + kWeekendSaleLength;
}

// Ownership here is a flag in the user record rather than a wallet item, and Christmas and
// Valentine share it. Without a record the pack counts as not bought.
bool HolidayPackPopupHandler::IsOwned() const {
    const Data::UserDataRecord* rec = Liveops::OfferKit::UserRecord();
    return rec && rec->isBuyHolidayPack;
}

std::optional<TimePoint> HolidayPackPopupHandler::CountdownEnd() const {
    TimePoint start, end;
    // Christmas is asked first, here and in Title, so the name and the countdown agree if both
    // were ever to apply.
    if (Director::IsChristmas()) {
        start = Director::GetChristmasStartDate();
        end = Director::GetChristmasEndDate();
    } else if (Director::IsValentine()) {
        start = Director::GetValentineStartDate();
        end = Director::GetValentineEndDate();
    } else {
        return std::nullopt;
    }
    const TimePoint today = DirectorServices::Today();
    // Both bounds are inclusive: a today equal to start or to end still gets a countdown.
    if (today < start || end < today) return std::nullopt;
    return end;
}

std::string HolidayPackPopupHandler::Title() const {
    if (Director::IsChristmas()) return "CHRISTMAS PACK";
    if (Director::IsValentine()) return "VALENTINE PACK";
    return "HOLIDAY PACK";
}

// Records the purchase before handing over to the shared flight. The flag is saved first so that
// it survives even if the game is closed while the coins are still moving.
void HolidayPackPopupHandler::OnBuyComplete(bool success) {
    if (success && Scene::IsPopupOpen(name())) {
        // The overlay offers the pack once a holiday and never to a player who bought it.
        if (Data::UserDataRecord* rec = Liveops::OfferKit::UserRecord()) {
            rec->isBuyHolidayPack = true;
            Liveops::OfferKit::SaveUserRecord();
        } else {
            rt::Log::Warning("HolidayPackPopupHandler : no user data, the purchase is not remembered.");
        }
    }
    // Called on failure and without user data too; the base decides by itself whether a flight
    // starts.
    TimedOfferPopup::OnBuyComplete(success);
}

// --- layout -----------------------------------------------------------------------------------

namespace {

// What differs in looks between the offers that share one layout; the button is green unless a
// builder names another sprite.
struct OfferLook {
    std::string icon;  // the pack's picture
    std::string buttonSprite = "btn_green";
};

// A card with the balance above it, a ribbon title, the pack's picture, the time left, the
// pack's contents, the buy button and the five coins that fly to the balance.
template <class Handler>
rt::Ref<rt::GameObject> BuildTimedOffer(const rt::Ref<rt::GameObject>& root, const char* name, const OfferLook& look) {
    // The handler is created with the member and then receives references to the parts built
    // below. Its code checks most of them before use, so a part that is not built is simply not
    // updated.
    rt::Ref<rt::GameObject> member = BuildMember<Handler>(root, name, Screens::kPopupDepth);
    rt::Ref<Handler> h = member->GetComponent<Handler>();
    rt::Ref<rt::GameObject> body = MakePopupFrame(member).body;

    Liveops::OfferLayout::TopBar(*h, body);

    Panel(body, "panel", "panel", {5.2f, 6.9f}, {0, -0.25f, 0});
    Panel(body, "ribbon", "ribbon", {4.4f, 1.0f}, {0, 3.2f, -0.01f}, kOrderItem);
    h->titleText = Label(body, "titleText", "", {0, 3.25f, -0.02f}, 0.4f, kWhite);
    // The click target is given as text, so renaming OnClickClose or OnClickItem also means
    // changing these strings and the handlers' bindings.
    Button(body, "btnClose", {2.3f, 2.95f, -0.02f}, {.sprite = "icon_close", .size = {0.8f, 0.8f}, .sliced = false},
           member, "OnClickClose");
    // Built in every season and only switched on or off, here at the end of the build and again in
    // Awake.
    h->xmasDeco = Image(body, "xmasDeco", plk::SpriteNames::XMAS_DECO, {-2.25f, 3.0f, -0.03f}, 0.6f, kOrderText + 1)
                      ->gameObjectRef();

    Image(body, "packIcon", look.icon, {0, 1.55f, -0.01f}, 1.45f, kOrderItem + 1);

    // The time left.
    Panel(body, "timerBack", "panel_dark", {3.3f, 0.62f}, {0, 0.22f, -0.01f}, kOrderItem);
    Label(body, "timerCaption", "ENDS IN", {-0.3f, 0.22f, -0.02f}, 0.26f, kWhite, rt::TextAnchor::MiddleRight);
    h->timerText = Label(body, "timerText", TimedOfferPopup::kIdleTimerText, {-0.12f, 0.22f, -0.02f}, 0.34f, kGold,
                         rt::TextAnchor::MiddleLeft);

    // Placed on the same spot as the noContents text below; ShowContents makes one of the two
    // visible.
    Liveops::OfferLayout::Contents(*h, body, {0, -1.05f, -0.01f}, plk::SpriteNames::COIN_PRIZE[2]);
    h->noContents =
        Label(body, "noContents", "Coins and boosters\nfor a limited time!", {0, -1.05f, -0.02f}, 0.34f, kInk)
            ->gameObjectRef();

    rt::Ref<rt::GameObject> buy =
        Button(body, "btnBuy", {0, -2.85f, -0.02f},
               {.sprite = look.buttonSprite, .size = {3.0f, 1.0f}, .caption = "BUY", .captionHeight = 0.42f}, member,
               "OnClickItem");
    // The caption object of the button doubles as the price text. If no such child is found,
    // priceText stays unset and ShowContents leaves the caption alone.
    if (auto label = buy->FindChild("label")) h->priceText = label->GetComponent<rt::TextMesh>();

    // The heap lies over the pack's coin icon: contents at y -1.05 plus the icon's 0.12 gives
    // -0.93, next to the -0.95 used here. Moving the contents means moving this point as well.
    Liveops::OfferLayout::Coins(*h, body, {-1.7f, -0.95f, -0.1f});
    Show(h->xmasDeco, Director::IsChristmas());
    return member;
}

}  // namespace

namespace Liveops {

namespace OfferLayout {

// Supplies two parts the shared code relies on: the icon the coins fly to and the balance text
// that EnterCommon fills.
void TopBar(OfferPopupBase& h, const rt::Ref<rt::GameObject>& body) {
    rt::Ref<rt::GameObject> top = Node("top", body, {0, 4.4f, -0.05f});
    Panel(top, "back", "panel_dark", {2.8f, 0.78f}, {}, kOrderItem);
    h.topItemIcon =
        Image(top, "topItemIcon", plk::SpriteNames::COIN, {-0.95f, 0, -0.01f}, 0.55f, kOrderItem + 2)->gameObjectRef();
    h.coinCount = Label(top, "coinCount", "0", {-0.5f, 0, -0.01f}, 0.34f, kWhite, rt::TextAnchor::MiddleLeft);
}

// Positions of the children are relative to the contents node, so at moves the whole block and
// hiding that node hides everything in it.
void Contents(OfferPopupBase& h, const rt::Ref<rt::GameObject>& body, rt::Vec3 at, std::string_view coinSprite) {
    h.contents = Node("contents", body, at);
    Panel(h.contents, "back", "panel_inner", {4.7f, 1.75f}, {}, kOrderItem);
    h.packCoinIcon = Image(h.contents, "packCoinIcon", coinSprite, {-1.7f, 0.12f, -0.01f}, 0.85f, kOrderItem + 2);
    h.packCoinCount = Label(h.contents, "packCoinCount", "0", {-1.7f, -0.55f, -0.01f}, 0.32f, kInk);
    // Pairs each booster id with the handler field for its count through a pointer to member, so
    // one loop can build all four columns.
    const struct {
        const char* id;
        rt::Ref<rt::TextMesh> OfferPopupBase::*text;
    } boosters[] = {{"fire", &OfferPopupBase::bombCount},
                    {"beam", &OfferPopupBase::beamCount},
                    {"lightning", &OfferPopupBase::lightningCount},
                    {"rainbow", &OfferPopupBase::rainbowCount}};
    for (size_t i = 0; i < std::size(boosters); ++i) {
        // Columns 0.8 apart: x is -0.45, 0.35, 1.15 and 1.95. The last centre lies within the
        // panel's half width of 2.35; a fifth at 2.75 would fall outside.
        const float x = -0.45f + 0.8f * static_cast<float>(i);
        Image(h.contents, std::string(boosters[i].id) + "Icon", OfferKit::RewardSprite(boosters[i].id),
              {x, 0.15f, -0.01f}, 0.62f, kOrderItem + 2);
        h.*(boosters[i].text) =
            Label(h.contents, std::string(boosters[i].id) + "Count", "x0", {x, -0.5f, -0.01f}, 0.28f, kInk);
    }
}

void Coins(OfferPopupBase& h, const rt::Ref<rt::GameObject>& body, rt::Vec3 at) {
    // A small heap over the pack's coins, so the flight visibly starts from what was bought.
    const rt::Vec3 offsets[OfferPopupBase::kCoins] = {
        {0, 0, 0}, {-0.25f, -0.12f, 0}, {0.25f, -0.1f, 0}, {-0.12f, 0.18f, 0}, {0.14f, 0.2f, 0}};
    for (size_t i = 0; i < h.coins.size(); ++i) {
        const rt::Vec3 p{at.x + offsets[i].x, at.y + offsets[i].y, at.z};
        h.coins[i] =
            Image(body, "coin" + std::to_string(i), plk::SpriteNames::COIN, p, 0.45f, kOrderText + 5)->gameObjectRef();
        // Hidden until a purchase succeeds; only the flight has a use for these coins.
        h.coins[i]->SetActive(false);
    }
    // Has to follow the loop: recorded earlier, the places would not be those of the heap, and the
    // next opening would move the coins there.
    h.RememberCoinPlaces();
}

}  // namespace OfferLayout

rt::Ref<rt::GameObject> BuildSpecialOfferPopup(const rt::Ref<rt::GameObject>& root) {
    return BuildTimedOffer<SpecialOfferPopupHandler>(root, SpecialOfferPopupHandler::kName,
                                                     {.icon = std::string(plk::SpriteNames::OVERLAY_SPECIAL_OFFER)});
}

rt::Ref<rt::GameObject> BuildWeekendSalePopup(const rt::Ref<rt::GameObject>& root) {
    return BuildTimedOffer<WeekendSalePopupHandler>(
        root, WeekendSalePopupHandler::kName,
        {.icon = std::string(plk::SpriteNames::OVERLAY_WEEKEND_SALE), .buttonSprite = "btn_orange"});
}

rt::Ref<rt::GameObject> BuildHolidayPackPopup(const rt::Ref<rt::GameObject>& root) {
    return BuildTimedOffer<HolidayPackPopupHandler>(
        root, HolidayPackPopupHandler::kName,
        {.icon = std::string(plk::SpriteNames::OVERLAY_HOLIDAY_PACK), .buttonSprite = "btn_red"});
}

// Registers builders by popup name rather than building anything here. The lambdas drop the
// reference a builder returns, and the bundle and ads-free popups are enrolled along with the
// three timed offers.
void RegisterOffers() {
    GameParts::AddPopup(SpecialOfferPopupHandler::kName,
                        [](const rt::Ref<rt::GameObject>& root) { BuildSpecialOfferPopup(root); });
    GameParts::AddPopup(HolidayPackPopupHandler::kName,
                        [](const rt::Ref<rt::GameObject>& root) { BuildHolidayPackPopup(root); });
    GameParts::AddPopup(BundlePackPopupHandler::kName,
                        [](const rt::Ref<rt::GameObject>& root) { BuildBundlePackPopup(root); });
    GameParts::AddPopup(WeekendSalePopupHandler::kName,
                        [](const rt::Ref<rt::GameObject>& root) { BuildWeekendSalePopup(root); });
    GameParts::AddPopup(AdsFreePopupHandler::kName,
                        [](const rt::Ref<rt::GameObject>& root) { BuildAdsFreePopup(root); });
}

}  // namespace Liveops
