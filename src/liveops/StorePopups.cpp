/*
 * Sells goods in three popups: the store takes money, the booster and extra-moves popups take
 * coins. A store tap locks the scene and goes through Liveops::Shop::Buy, whose answer unlocks it,
 * lays the rows out again and, for coin packs, starts the coin flight. The coin-priced popups
 * share CoinPricePopup::Buy, which checks the balance, changes and saves the wallet, and closes
 * with `true` for the opener. While a popup is open, a WalletWatch refreshes what it shows. The
 * Build functions create the object trees and fill the handlers' references, so they must run
 * before a popup is entered; RegisterShop hands them to GameParts.
 */
#include "liveops/StorePopups.h"

#include <utility>

#include "audio/VHSoundHelper.h"
#include "core/Context.h"
#include "core/GameParts.h"
#include "core/StaticClass.h"
#include "liveops/FreeCoinsPopup.h"
#include "liveops/RewardKit.h"
#include "liveops/ShopKit.h"
#include "liveops/ShopManager.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/store/Store.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/LevelSceneHandler.h"
#include "screens/PlaySceneHandler.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "services/AdManager.h"
#include "startup/Director.h"
#include "ui/GlimSlicedSprite.h"
#include "util/SpriteNames.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

namespace {

using namespace ScreenKit;

// One id serves for reading the balance, for spending and for finding the coin reward in a
// catalogue item.
constexpr const char* kCoin = "coin";

// A new start of the game opens the store for the first time again.
[[maybe_unused]] const bool kReset = rt::Resets::Add("StorePopupHandler", [] { StorePopupHandler::ResetRun(); });

void Click() { VHSoundHelper::Play("common_button"); }

// Without an advert manager the stored flag decides; a flag that was never written reads as 0, so
// adverts count as on and the remove-ads row is offered.
bool AdsCanShow() {
    if (const auto& ads = API::Ads::AdManager::Ins) return ads->CanShowAds();
    return rt::Store::GetInt(StaticClass::REMOVE_ADS, 0) == 0;
}

// Gives null while no catalogue is set, so callers must test the result before reading a price or
// rewards.
std::shared_ptr<Vornhale::ShopItem> CatalogueItem(const char* id) {
    const auto& holder = Vornhale::Context::Tillmoor;
    return holder ? holder->GetShopItemByID(id) : nullptr;
}

// Stops at the first coin reward, so a second coin entry would not be added in. The result 0 means
// "no coins here", and OnEnterPopup then leaves the row's text alone.
int32_t CoinsOf(const Vornhale::ShopItem& item) {
    for (const auto& p : item.rewards)
        if (p.itemId == kCoin) return p.count;
    return 0;
}

// Lets null through, so the result of a FindChild can be passed in without a test of its own.
rt::Ref<rt::TextMesh> TextOf(const rt::Ref<rt::GameObject>& go) {
    return go ? go->GetComponent<rt::TextMesh>() : rt::Ref<rt::TextMesh>{};
}

// Compares the objects themselves, not names. Handlers use it to ignore taps and escapes that
// reach a popup while another one lies over it.
bool IsTop(const rt::GameObject& go) { return Scene::CurrentPopup().get() == &go; }

}  // namespace

// --- shared ------------------------------------------------------------------------------------

void WalletWatch::Start(std::function<void()> changed) {
    // At most one subscription per watch: starting again without a stop would overwrite `id_` and
    // leave the older callback with no way to remove it.
    Stop();
    // Which item changed and by how much is dropped, so `changed` runs for boosters as well as for
    // coins and has to read the wallet itself.
    id_ = Vornhale::Wallet::itemChangedCallback.Add(
        [changed = std::move(changed)](const Vornhale::Wallet::ItemPtr&, int32_t) { changed(); });
}

void WalletWatch::Stop() {
    // An id of 0 means "not subscribed", so stopping twice, or before any start, does nothing.
    if (id_ != 0) Vornhale::Wallet::itemChangedCallback.Remove(id_);
    id_ = 0;
}

namespace Liveops {

// The free-coins check sits in the callback, so balance and video are judged when that runs, not
// when the store is asked for. A player who has bought coins in between is measured by the new
// balance.
void ShowStoreWithFreeCoins() {
    Scene::ShowPopup(StorePopupHandler::kName, {}, [](const rt::Value&) {
        const auto& ads = API::Ads::AdManager::Ins;
        // The balance must be under the limit and a reward video ready. Without an advert manager
        // the offer is skipped.
        if (Vornhale::Wallet::GetItemCount(kCoin) < kFreeCoinsBelow && ads && ads->IsRewardVideoAvailable())
            Scene::ShowPopup(FreeCoinsPopupHandler::kName);
    });
}

}  // namespace Liveops

// --- "StorePopup" ------------------------------------------------------------------------------

void StorePopupHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<StorePopupHandler>(h);
    IPopupWnd::Bind<StorePopupHandler>(h);
    h.Add("OnEscape", &StorePopupHandler::OnEscape);
    h.Add("OnClickClose", &StorePopupHandler::OnClickClose);
    // The names must match the messages that Build gives the buttons. The numbers in them are not
    // coin amounts: OnClickCoin15 belongs to the row laid out with 200 coins.
    h.Add("OnClickRemoveAds", &StorePopupHandler::OnClickRemoveAds);
    h.Add("OnClickCoin15", &StorePopupHandler::OnClickCoin15);
    h.Add("OnClickCoin90", &StorePopupHandler::OnClickCoin90);
    h.Add("OnClickCoin200", &StorePopupHandler::OnClickCoin200);
    h.Add("OnClickCoin450", &StorePopupHandler::OnClickCoin450);
}

void StorePopupHandler::Awake() { Show(xmasDeco, Director::IsChristmas()); }

void StorePopupHandler::DoDataExchange() {
    SetItemList();
    SetCoinCount();
}

// Clears what an earlier showing may have left (the purchase mark, coins in mid-flight) before
// filling in prices, amounts and the counter.
void StorePopupHandler::OnEnterPopup(const rt::Value&) {
    VHSoundHelper::Play("popup_in");
    buying_ = false;
    // The callback holds a Ref and tests it instead of using `this`, so a wallet change that
    // arrives after the handler is gone does nothing.
    rt::Ref<StorePopupHandler> self = rt::RefOf(this);
    // Only the rows follow the wallet here. The counter is left out because bought coins reach the
    // wallet before their flight begins, and the number should turn over when they land.
    wallet_.Start([self] {
        if (self) self->SetItemList();
    });
    // In this function the flag only limits the log line to the first opening of a run.
    if (isFirstEnter && !AdsCanShow()) rt::Log::Info("TurnOff");
    isFirstEnter = false;
    for (const auto& c : coins) {
        if (!c) continue;
        // Tweens are ended before the coin is hidden; one left running would go on changing a coin
        // that the next flight wants to use.
        rt::Tweens::KillTarget(&c->transform());
        c->gameObject().SetActive(false);
    }
    // The rows show what the catalogue sells today.
    for (size_t i = 0; i < rows.size(); ++i) {
        // A row whose item the catalogue does not know keeps the price and amount texts given by
        // Build.
        const auto item = CatalogueItem(kRowItems[i].shopItemId);
        if (!item) continue;
        if (auto label = TextOf(coinsButton[i] ? coinsButton[i]->FindChild("label") : rt::Ref<rt::GameObject>{}))
            label->SetText("$" + item->GetServerPrice());
        // An item without a coin reward gives 0 and keeps its laid-out text, which is how words
        // such as "NO ADS" can stand where other rows show a number.
        const int32_t n = CoinsOf(*item);
        if (n > 0 && rows[i])
            if (auto amount = TextOf(rows[i]->FindChild("amount"))) amount->SetText(Grouped(n));
    }
    DoDataExchange();
}

void StorePopupHandler::OnLeavePopup() {
    VHSoundHelper::Play("popup_out");
    wallet_.Stop();
}

// Shows one of the two card panels and stacks the visible rows from the top. With adverts off, row
// 0 is hidden and uses no space: row 1 moves to kFirstRowY, row 2 to kFirstRowY - kRowStep, and so
// on, which fits the panel that is one step shorter.
void StorePopupHandler::SetItemList() {
    const bool ads = AdsCanShow();
    Show(panel, ads);
    Show(shortPanel, !ads);
    float y = kFirstRowY;
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool shown = i != 0 || ads;
        Show(rows[i], shown);
        // Leaving before `y` is lowered is what closes the gap of a hidden or absent row.
        if (!shown || !rows[i]) continue;
        rows[i]->transform().SetLocalPosition({0, y, -0.01f});
        y -= kRowStep;
    }
}

void StorePopupHandler::SetCoinCount() {
    if (coincount) coincount->SetText(Grouped(Vornhale::Wallet::GetItemCount(kCoin)));
}

void StorePopupHandler::OnClickRow(size_t row) {
    Click();
    // All refusals come before Scene::Lock, because only the answer from Buy unlocks the scene
    // again.
    if (row >= kRowItems.size() || buying_ || !IsTop(gameObject()) || Scene::IsPopupClosing()) return;
    // Set before Buy is called, since Buy can answer inside the call: for an unknown or already
    // owned item it runs `done(false)` at once. Setting the mark afterwards would leave it on and
    // block every later tap.
    buying_ = true;
    // The store answers on later frames; until it does nothing else may be tapped or closed.
    Scene::Lock();
    rt::Ref<StorePopupHandler> self = rt::RefOf(this);
    Liveops::Shop::Buy(kRowItems[row].shopItemId, [self, row](bool bought) {
        // Comes before the test of `self`: the lock belongs to the scene, and it has to be
        // released even when the popup no longer exists.
        Scene::Unlock();
        if (!self) return;
        self->buying_ = false;
        // For the adverts-off index CompletePack adds nothing to the wallet, so the wallet watch
        // cannot be relied on to notice; this call takes row 0 away.
        self->SetItemList();
        if (!bought) return;
        // Row 0 brings no coins to fly, so the counter is set directly.
        if (row == 0) {
            self->SetCoinCount();
        } else {
            // Two flights would pull at the same coin images, so the running one is stopped. Its
            // skipped counter update is not lost, as the new flight ends by reading the whole
            // balance.
            self->StopCoroutine("CoFlyCoins");
            self->StartCoroutine(self->CoFlyCoins(row), "CoFlyCoins");
        }
    });
}

// Expects a `row` that OnClickRow has already checked against kRowItems; it is used as an index
// without another test.
rt::Task StorePopupHandler::CoFlyCoins(size_t row) {
    Liveops::RewardKit::CoinFlight flight;
    // An absent coin is passed on as an empty reference, so the list keeps the length and order of
    // `coins`.
    for (const auto& c : coins) flight.coins.push_back(c ? c->gameObjectRef() : rt::Ref<rt::GameObject>{});
    flight.target = topCoinIcon ? topCoinIcon->gameObjectRef() : rt::Ref<rt::GameObject>{};
    if (rowIcons[row]) flight.from = rowIcons[row]->transform().position() + rt::Vec3{0, 0, -0.1f};
    co_await Liveops::RewardKit::CoinFlyIn(std::move(flight));
    // The counter turns over once the coins have landed.
    SetCoinCount();
}

void StorePopupHandler::OnClickClose() {
    Click();
    if (!IsTop(gameObject())) return;
    // The map's own counter is brought up to date before the store goes away. Both lookups may
    // come back empty, and then there is nothing to refresh.
    if (auto map = Scene::FindSceneMember("LevelScene"))
        if (auto handler = map->GetComponent<LevelSceneHandler>()) handler->SetCoinCount();
    Scene::ClosePopup(kName);
}

void StorePopupHandler::OnEscape() {
    if (IsTop(gameObject())) Scene::ClosePopup(kName);
}

// --- coin-priced popups ------------------------------------------------------------------------

template <class T>
void CoinPricePopup::BindCommon(rt::HandlerTable& h) {
    // T is the concrete popup, so its own OnClickItem is the one bound, and each T has to supply
    // it. The names match the layouts' messages: OnClickStore from the plus of the coin bar,
    // OnClickClose from the card, OnClickItem from the buy button.
    IHandlerBase::Bind<T>(h);
    IPopupWnd::Bind<T>(h);
    h.Add("OnClickStore", &T::OnClickStore);
    h.Add("OnClickClose", &T::OnClickClose);
    h.Add("OnEscape", &T::OnEscape);
    h.Add("OnClickItem", &T::OnClickItem);
}

void CoinPricePopup::Awake() { Show(xmasDeco, Director::IsChristmas()); }

// Each derived OnEnterPopup must call this; it opens the wallet subscription that OnLeavePopup
// ends.
void CoinPricePopup::EnterCommon() {
    VHSoundHelper::Play("popup_in");
    SetCoinCount();
    rt::Ref<CoinPricePopup> self = rt::RefOf(this);
    // Unlike in the store, the counter follows each wallet change directly, so coins bought in a
    // store opened from here show up at once.
    wallet_.Start([self] {
        if (self) self->SetCoinCount();
    });
}

void CoinPricePopup::OnLeavePopup() {
    VHSoundHelper::Play("popup_out");
    wallet_.Stop();
}

void CoinPricePopup::SetCoinCount() {
    if (coinCount) coinCount->SetText(Grouped(Vornhale::Wallet::GetItemCount(kCoin)));
}

// Besides being on top, the popup needs the scene to be at rest, with no popup on its way in or
// out.
bool CoinPricePopup::CanClose() const {
    return IsTop(gameObject()) && !Scene::IsPopupClosing() && !Scene::IsPopupShowing();
}

// Returns false when the popup could not be closed. `bought` travels to the opener as the popup's
// result, so `true` must only be sent once the coins are taken.
bool CoinPricePopup::CloseWith(bool bought) {
    if (!CanClose()) return false;
    return Scene::ClosePopup(name(), rt::Value(bought));
}

// Relies on `itemPrice` having been set on entry. The order is: balance, ability to close, wallet
// changes, save, close.
void CoinPricePopup::Buy(const std::string& grantId, int32_t grantCount) {
    Click();
    // An equal balance is enough: at a price of 150, a player with 150 coins buys and keeps 0,
    // while one with 149 is sent to the store and this popup stays open beneath it.
    if (Vornhale::Wallet::GetItemCount(kCoin) < itemPrice) {
        Liveops::ShowStoreWithFreeCoins();
        return;
    }
    // Coins are taken only when the popup can report the purchase: a tap that cannot close it
    // (another popup on top, this one still moving) must not cost anything.
    if (!CanClose()) return;
    // An empty id means the opener hands out the goods. Gain and Use both come before the single
    // Save, so the goods and their price are written together.
    if (!grantId.empty()) Vornhale::Wallet::Gain(grantId, grantCount, "iap");
    Vornhale::Wallet::Use(kCoin, itemPrice);
    // A purchase paid with coins is kept even when the game ends before the next save point.
    Vornhale::Wallet::Save();
    CloseWith(true);
}

void CoinPricePopup::OnClickStore() {
    Click();
    Liveops::ShowStoreWithFreeCoins();
}

void CoinPricePopup::OnClickClose() {
    Click();
    CloseWith(false);
}

// Counts as a refusal like the close button, only without the click sound.
void CoinPricePopup::OnEscape() { CloseWith(false); }

// --- "ItemStorePopup" --------------------------------------------------------------------------

namespace {

// The second value, listIndex, points into `names` and `balls`, whose order differs from this
// table: fire is 0, rainbow 1, lightning 2, beam 3. The price is in coins for all kBoughtCount
// pieces together, and the last value is the wallet id that is granted.
constexpr ItemStorePopupHandler::Booster kBoosters[] = {
    {static_cast<int32_t>(BubbleItems::Rainbow), 1, "Can be matched\nwith any bubbles!", 100, "rainbow"},
    {static_cast<int32_t>(BubbleItems::Fire), 0, "Removes everything\nin a radius of 2!", 150, "fire"},
    {static_cast<int32_t>(BubbleItems::Lightning), 2, "Removes a row of everything!", 150, "lightning"},
    {static_cast<int32_t>(BubbleItems::Beam), 3, "Removes everything in its way!", 200, "beam"},
};

// The opener may pass the booster as an enum or as a plain number. Any other kind gives 0, and
// BoosterOf decides whether that stands for a booster.
int32_t ItemOf(const rt::Value& param) {
    if (param.isEnum()) return static_cast<int32_t>(param.asEnum().value);
    if (param.isNumber()) return static_cast<int32_t>(param.toNumber(0));
    return 0;
}

}  // namespace

// The pointer leads into the constant table, so it stays valid and is not the caller's to free;
// null means no such booster.
const ItemStorePopupHandler::Booster* ItemStorePopupHandler::BoosterOf(int32_t item) {
    for (const Booster& b : kBoosters)
        if (b.item == item) return &b;
    return nullptr;
}

void ItemStorePopupHandler::BindHandlers(rt::HandlerTable& h) { BindCommon<ItemStorePopupHandler>(h); }

void ItemStorePopupHandler::OnEnterPopup(const rt::Value& param) {
    EnterCommon();
    // Kept in the handler because OnClickItem looks the booster up again at the time of the tap.
    item = ItemOf(param);
    const Booster* b = BoosterOf(item);
    if (!b) {
        // Nothing to sell: without a booster the buy button must not hand one out for nothing.
        rt::Log::Error(std::string(kName) + " : no booster for the parameter " + param.kindName() + " " +
                       std::to_string(item));
        itemPrice = 0;
        Show(price ? price->gameObjectRef() : rt::Ref<rt::GameObject>{}, false);
        return;
    }
    const size_t k = static_cast<size_t>(b->listIndex);
    if (itemName) itemName->SetText(names[k]);
    if (text) text->SetText(b->description);
    itemPrice = b->price;
    // An empty sprite name leaves the icon as it is.
    if (icon && !balls[k].empty()) icon->SetSprite(balls[k]);
    storeItemName = b->id;
    if (price) {
        // An earlier opening without a booster may have hidden the price, so it is switched on
        // again.
        price->gameObject().SetActive(true);
        price->SetText(std::to_string(itemPrice));
    }
}

void ItemStorePopupHandler::OnClickItem() {
    // A price of 0 would pass the balance test in Buy, and `storeItemName` may still name the
    // booster of an earlier opening, so the tap ends here with just its sound.
    if (!BoosterOf(item)) {
        Click();
        return;
    }
    Buy(storeItemName, kBoughtCount);
}

// --- "MoreBubblesPopup" ------------------------------------------------------------------------

void MoreBubblesPopupHandler::BindHandlers(rt::HandlerTable& h) { BindCommon<MoreBubblesPopupHandler>(h); }

void MoreBubblesPopupHandler::OnEnterPopup(const rt::Value&) {
    itemPrice = kPrice;
    EnterCommon();
}

// The moves themselves are the opener's to give: the popup only takes the coins.
void MoreBubblesPopupHandler::OnClickItem() { Buy({}, 0); }

// --- layouts -----------------------------------------------------------------------------------

namespace Liveops::ShopKit {

using namespace ScreenKit;

// Everything hangs under one node, so `at` moves the bar as a whole. The plus button sits in the
// bar but sends its message to `member`, the object that carries the handler.
CoinBar MakeCoinBar(const rt::Ref<rt::GameObject>& parent, const rt::Ref<rt::GameObject>& member, rt::Vec3 at,
                    const char* storeMessage) {
    CoinBar bar;
    rt::Ref<rt::GameObject> root = Node("coinBar", parent, at);
    Panel(root, "back", "bar_bg", {2.7f, 0.66f}, {}, kOrderItem);
    bar.icon = Image(root, "coinIcon", plk::SpriteNames::COIN, {-1.2f, 0, -0.01f}, 0.72f, kOrderItem + 1);
    bar.count = Label(root, "coinCount", "0", {0.05f, 0, -0.02f}, 0.38f, kWhite);
    if (storeMessage)
        Button(root, "btnStore", {1.25f, 0, -0.01f}, {.sprite = "icon_plus", .size = {0.64f, 0.64f}, .sliced = false},
               member, storeMessage);
    return bar;
}

void CoverTopBar(const rt::Ref<rt::GameObject>& body) {
    // The map overlay's bar: 5.9 x 1.2 units, centred 4.56 up. The dark panel lets a little
    // light through, so an opaque plate of its colour lies under it.
    Panel(body, "topStripBack", "white", {5.9f, 1.2f}, {0, 4.56f, 0}, kOrderPanel - 1)
        ->SetColor(rt::Color{40 / 255.0f, 36 / 255.0f, 80 / 255.0f, 1});
    Panel(body, "topStrip", "panel_dark", {5.9f, 1.2f}, {0, 4.56f, 0}, kOrderPanel);
}

Card MakeCard(const rt::Ref<rt::GameObject>& body, const rt::Ref<rt::GameObject>& member, rt::Vec2 size, float centreY,
              const std::string& title, const char* closeMessage) {
    Card c;
    // The ribbon, title, close corner and decoration are placed from the top edge, so they follow
    // any size. A card 6.4 high centred at 0 has its top at 3.2, its ribbon at 3.15 and its close
    // corner at 2.9.
    const float top = centreY + size.y / 2;
    c.panel = Panel(body, "panel", "panel", size, {0, centreY, 0})->gameObjectRef();
    Panel(body, "ribbon", "ribbon", {4.2f, 1.0f}, {0, top - 0.05f, -0.01f}, kOrderItem);
    c.title = Label(body, "title", title, {0, top, -0.02f}, 0.42f, kWhite);
    c.title->SetUseGradient(true);
    c.title->SetColor2(kGold);
    Button(body, "btnClose", {size.x / 2 - 0.3f, top - 0.3f, -0.02f},
           {.sprite = "icon_close", .size = {0.8f, 0.8f}, .sliced = false}, member, closeMessage);
    c.xmasDeco = Image(body, "xmasDeco", plk::SpriteNames::XMAS_DECO, {-size.x / 2 + 0.35f, top - 0.3f, -0.03f}, 0.6f,
                       kOrderText)
                     ->gameObjectRef();
    c.xmasDeco->SetActive(Director::IsChristmas());
    return c;
}

}  // namespace Liveops::ShopKit

namespace {

// A buy button: the caption on the left, a coin and the price on the right. Returns the price.
rt::Ref<rt::TextMesh> CoinBuyButton(const rt::Ref<rt::GameObject>& parent, const rt::Ref<rt::GameObject>& member,
                                    rt::Vec3 at, const std::string& caption, int32_t priceCoins) {
    rt::Ref<rt::GameObject> btn = Button(
        parent, "btnBuy", at, {.sprite = "btn_green", .size = {3.4f, 1.0f}, .caption = caption}, member, "OnClickItem");
    // The caption is moved left to make room for the coin at 0.55 and the price at 1.1.
    if (auto label = btn->FindChild("label")) label->transform().SetLocalPosition({-0.6f, 0.02f, -0.01f});
    Image(btn, "priceIcon", plk::SpriteNames::COIN, {0.55f, 0, -0.02f}, 0.45f, kOrderText);
    return Label(btn, "price", std::to_string(priceCoins), {1.1f, 0.02f, -0.02f}, 0.36f, kWhite);
}

}  // namespace

rt::Ref<rt::GameObject> StorePopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMember<StorePopupHandler>(root, kName, Screens::kPopupDepth);
    auto h = member->GetComponent<StorePopupHandler>();
    rt::Ref<rt::GameObject> body = MakePopupFrame(member).body;

    Liveops::ShopKit::CoverTopBar(body);
    // No store message, hence no plus: the player is in the store already.
    const Liveops::ShopKit::CoinBar bar = Liveops::ShopKit::MakeCoinBar(body, member, {0, 4.5f, -0.01f}, nullptr);
    h->topCoinIcon = bar.icon;
    h->coincount = bar.count;
    // The card fits the rows: one step shorter, with the same top, without the remove-ads row.
    constexpr float kCardTop = 3.35f, kCardHeight = 8.3f;
    // The centre comes from the fixed top: 3.35 - 8.3 / 2 = -0.8, and MakeCard gets back to 3.35
    // by adding half the height.
    const Liveops::ShopKit::Card card = Liveops::ShopKit::MakeCard(body, member, {5.3f, kCardHeight},
                                                                   kCardTop - kCardHeight / 2, "SHOP", "OnClickClose");
    h->xmasDeco = card.xmasDeco;
    h->panel = card.panel;
    // Half the reduced height is subtracted from the same top, so the upper edges of both panels
    // meet whatever kRowStep is, and the ribbon fits either.
    h->shortPanel = Panel(body, "shortPanel", "panel", {5.3f, kCardHeight - kRowStep},
                          {0, kCardTop - (kCardHeight - kRowStep) / 2, 0})
                        ->gameObjectRef();

    struct Look {
        std::string_view icon;
        float iconScale;
        const char* amount;
        const char* caption;
        const char* price;
        const char* message;
        const char* tag;
    };
    // Entry i goes with kRowItems[i], so both lists must keep the same order. Entry 0 has to stay
    // the remove-ads row, because SetItemList and OnClickRow treat index 0 specially. Amounts and
    // prices here are shown only until OnEnterPopup finds the item in the catalogue.
    const Look looks[kRows] = {
        {plk::SpriteNames::SHOP_NO_ADS, 0.62f, "NO ADS", "FOREVER", "$2.99", "OnClickRemoveAds", nullptr},
        {plk::SpriteNames::COIN_PRIZE[0], 0.62f, "200", "COINS", "$0.99", "OnClickCoin15", nullptr},
        {plk::SpriteNames::COIN_PRIZE[1], 0.66f, "1,000", "COINS", "$3.99", "OnClickCoin90", nullptr},
        {plk::SpriteNames::COIN_PRIZE[2], 0.7f, "2,400", "COINS", "$7.99", "OnClickCoin200", "POPULAR"},
        {plk::SpriteNames::SHOP_COIN_CHEST, 0.72f, "11,000", "COINS", "$29.99", "OnClickCoin450", "BEST VALUE"},
    };
    rt::Ref<rt::GameObject> list = Node("rows", body, {0, 0, -0.01f});
    for (size_t i = 0; i < kRows; ++i) {
        const Look& l = looks[i];
        rt::Ref<rt::GameObject> row =
            Node(kRowItems[i].objectName, list, {0, kFirstRowY - kRowStep * static_cast<float>(i), -0.01f});
        Panel(row, "bg", "panel_inner", {4.8f, 1.28f}, {}, kOrderItem);
        h->rowIcons[i] = Image(row, "icon", l.icon, {-1.72f, 0, -0.01f}, l.iconScale, kOrderItem + 2);
        Label(row, "amount", l.amount, {-1.05f, 0.15f, -0.01f}, 0.38f, kInk, rt::TextAnchor::MiddleLeft);
        Label(row, "caption", l.caption, {-1.05f, -0.3f, -0.01f}, 0.24f, kInk, rt::TextAnchor::MiddleLeft);
        h->coinsButton[i] = Button(row, "btnBuy", {1.42f, -0.04f, -0.02f},
                                   {.sprite = i == 0 ? "btn_orange" : "btn_green",
                                    .size = {1.7f, 0.78f},
                                    .caption = l.price,
                                    .captionHeight = 0.34f},
                                   member, l.message);
        if (l.tag) {
            auto tag = Label(row, "tag", l.tag, {1.42f, 0.5f, -0.03f}, 0.2f, rt::Color{0.85f, 0.16f, 0.2f, 1});
            tag->SetSortingOrder(kOrderText + 2);
        }
        h->rows[i] = row;
    }
    // The coins that fly from a bought row to the counter, over everything.
    for (size_t i = 0; i < h->coins.size(); ++i) {
        h->coins[i] =
            Image(body, "coin" + std::to_string(i), plk::SpriteNames::COIN, {0, 0, -0.2f}, 0.5f, kOrderText + 5);
        h->coins[i]->gameObject().SetActive(false);
    }
    // Both panels exist by now, one over the other; this picks the one to show and closes the gap
    // if adverts are off.
    h->SetItemList();
    return member;
}

rt::Ref<rt::GameObject> ItemStorePopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMember<ItemStorePopupHandler>(root, kName, Screens::kPopupDepth);
    auto h = member->GetComponent<ItemStorePopupHandler>();
    rt::Ref<rt::GameObject> body = MakePopupFrame(member).body;
    const Liveops::ShopKit::Card card =
        Liveops::ShopKit::MakeCard(body, member, {5.1f, 6.4f}, 0, "RAINBOW", "OnClickClose");
    // The card's title doubles as the booster's name. "RAINBOW", like the icon and the price
    // below, is a filler that OnEnterPopup overwrites for the booster asked for.
    h->itemName = card.title;
    h->xmasDeco = card.xmasDeco;
    h->coinCount = Liveops::ShopKit::MakeCoinBar(body, member, {0, 2.2f, -0.01f}, "OnClickStore").count;

    // In the order fire, rainbow, lightning, beam.
    h->balls = {std::string(plk::SpriteNames::SPECIAL_BALL[0]), std::string(plk::SpriteNames::SPECIAL_BALL[3]),
                std::string(plk::SpriteNames::SPECIAL_BALL[2]), std::string(plk::SpriteNames::SPECIAL_BALL[1])};
    Panel(body, "ballBack", "panel_inner", {4.3f, 2.7f}, {0, 0.1f, -0.01f}, kOrderItem);
    // `balls` has to be filled before this line, which takes its first picture from it.
    h->icon = Image(body, "icon", h->balls[1], {-0.25f, 0.55f, -0.02f}, 1.1f, kOrderItem + 2);
    Label(body, "count", "x" + std::to_string(kBoughtCount), {0.95f, 0.3f, -0.03f}, 0.5f, kInk);
    h->text = Label(body, "text", "", {0, -0.75f, -0.03f}, 0.25f, kInk);
    h->price = CoinBuyButton(body, member, {0, -2.2f, -0.02f}, "BUY", 100);
    return member;
}

rt::Ref<rt::GameObject> MoreBubblesPopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMember<MoreBubblesPopupHandler>(root, kName, Screens::kPopupDepth);
    auto h = member->GetComponent<MoreBubblesPopupHandler>();
    rt::Ref<rt::GameObject> body = MakePopupFrame(member).body;
    h->xmasDeco = Liveops::ShopKit::MakeCard(body, member, {5.1f, 6.4f}, 0, "MORE MOVES", "OnClickClose").xmasDeco;
    h->coinCount = Liveops::ShopKit::MakeCoinBar(body, member, {0, 2.2f, -0.01f}, "OnClickStore").count;
    h->itemPrice = kPrice;

    Panel(body, "offer", "panel_inner", {4.3f, 2.7f}, {0, 0.1f, -0.01f}, kOrderItem);
    Image(body, "movesIcon", "icon_moves", {-0.8f, 0.55f, -0.02f}, 1.0f, kOrderItem + 2);
    Label(body, "moves", "+10", {0.6f, 0.55f, -0.03f}, 0.8f, kInk);
    Label(body, "text", "Ten more moves\nto finish the level!", {0, -0.75f, -0.03f}, 0.27f, kInk);
    // The returned price label is not kept, because this price does not change after the layout is
    // built.
    CoinBuyButton(body, member, {0, -2.2f, -0.02f}, "BUY", kPrice);
    return member;
}

namespace Liveops {

// These wrappers share one signature, so RegisterShop can hold them in a table of function
// pointers.
rt::Ref<rt::GameObject> BuildStorePopup(const rt::Ref<rt::GameObject>& root) { return StorePopupHandler::Build(root); }
rt::Ref<rt::GameObject> BuildItemStorePopup(const rt::Ref<rt::GameObject>& root) {
    return ItemStorePopupHandler::Build(root);
}
rt::Ref<rt::GameObject> BuildMoreBubblesPopup(const rt::Ref<rt::GameObject>& root) {
    return MoreBubblesPopupHandler::Build(root);
}

void RegisterShop() {
    // The completion announcer lives for the whole run, beside the other service objects.
    GameParts::AddObject("ShopManager", [] { rt::GameObject::Create("ShopManager")->AddComponent<ShopManager>(); });
    using Build = rt::Ref<rt::GameObject> (*)(const rt::Ref<rt::GameObject>&);
    // In the order the level flow's stand-ins held them.
    const std::pair<const char*, Build> popups[] = {
        {ItemStorePopupHandler::kName, &BuildItemStorePopup},
        {MoreBubblesPopupHandler::kName, &BuildMoreBubblesPopup},
        {StorePopupHandler::kName, &BuildStorePopup},
        {FreeCoinsPopupHandler::kName, &BuildFreeCoinsPopup},
    };
    // `build` is captured by value: the table is local, and a reference into it would dangle once
    // this function has returned.
    for (const auto& [name, build] : popups)
        GameParts::AddPopup(name, [build](const rt::Ref<rt::GameObject>& root) { build(root); });
}

}  // namespace Liveops
