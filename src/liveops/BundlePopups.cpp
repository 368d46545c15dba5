/*
 * Runs two purchase popups and builds their screens: a one-time pack offer filled from the shop
 * catalogue, and an ads-free offer. The builders at the end create the objects and store them in
 * the handler's fields; the handlers then fill, show or hide them when the popup is entered. A buy
 * tap only starts the purchase. The outcome arrives later through a completion callback, which
 * stores the pack's state or closes the ads-free popup. Buying therefore depends on the popup
 * still listening, and the ads-free popup drops its subscription on leaving and on destruction.
 */
#include "liveops/BundlePopups.h"

#include <utility>

#include "audio/VHSoundHelper.h"
#include "liveops/ShopManager.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "services/AdManager.h"
#include "startup/Director.h"
#include "ui/GlimSlicedSprite.h"
#include "util/SpriteNames.h"
#include "wallet/ShopItem.h"
#include "wallet/Wallet.h"

using namespace ScreenKit;

namespace {

// Lets the card be filled when the layout did not create one of its labels.
void SetText(const rt::Ref<rt::TextMesh>& text, const std::string& value) {
    if (text) text->SetText(value);
}

}  // namespace

// --- "BundlePackPopup" ------------------------------------------------------------------------

BundlePackPopupHandler::BundlePackPopupHandler() {
    // These keys must match the catalogue ids passed in as the popup parameter. A pack missing
    // from a map is still shown and sold, but falls back to a general coin picture, has no
    // crossed-out price or stores no state.
    COIN_ICONS = {{"rookiepack", "coin_2"}, {"expertpack", "coin_3"}, {"masterpack", "coin_4"}};
    ORIGIN_PRICES = {{"rookiepack", "$8.58"}, {"expertpack", "$16.82"}, {"masterpack", "$33.33"}};
    STATE_KEYS = {
        {"rookiepack", "ROOKIE_PACK_POPUP"}, {"expertpack", "EXPERT_PACK_POPUP"}, {"masterpack", "MASTER_PACK_POPUP"}};
}

// packName has to be set before SetTextAndIcon, which looks the pack up by it. A parameter of none
// or an object is accepted quietly as "no pack"; any other kind that is not text is logged and
// also leaves the name empty.
void BundlePackPopupHandler::OnEnterPopup(const rt::Value& param) {
    EnterCommon();
    packName = param.isString() ? param.asString() : std::string();
    if (!param.isString() && !param.isNone() && !param.isObject())
        rt::Log::Warning(std::string(kName) + " : the pack id is not a text (" + param.kindName() + ")");
    SetTextAndIcon();
    Listen();
}

// Resets all texts first and fills them after the lookup, so the early return for an unknown pack
// leaves blanks and zeros, not the previous offer.
void BundlePackPopupHandler::SetTextAndIcon() {
    if (coinCount) coinCount->SetText(Grouped(Vornhale::Wallet::GetItemCount("coin")));
    // Nothing of an earlier showing's pack may stay on the card.
    for (const auto& text : {titleText, originPriceText, salePriceText}) SetText(text, "");
    SetText(packCoinCount, "0");
    for (const auto& text : {rainbowCount, lightningCount, bombCount, beamCount}) SetText(text, "x0");
    const auto item = Liveops::OfferKit::FindShopItem(packName);
    // packRoot holds the buy button too, so hiding it also takes away the way to buy. The close
    // button hangs on the body and stays usable.
    Show(packRoot, item != nullptr);
    Show(ribbon, item != nullptr);
    Show(unavailable, item == nullptr);
    // An empty name was already dealt with on entering, so only a real id that the catalogue lacks
    // is logged here.
    if (!item) {
        if (!packName.empty()) rt::Log::Warning(std::string(kName) + " : the catalogue has no pack " + packName);
        return;
    }
    SetText(titleText, item->name);
    const auto origin = ORIGIN_PRICES.find(packName);
    // For "expertpack" the crossed-out "$16.82" appears beside the catalogue price; a pack outside
    // ORIGIN_PRICES shows the sale price alone.
    Show(originPrice, origin != ORIGIN_PRICES.end());
    if (origin != ORIGIN_PRICES.end()) SetText(originPriceText, origin->second);
    SetText(salePriceText, "$" + item->price);
    const auto icon = COIN_ICONS.find(packName);
    if (packCoinIcon)
        packCoinIcon->SetSprite(icon != COIN_ICONS.end() ? icon->second : plk::SpriteNames::COIN_PRIZE[2]);
    // The pack's own picture exists for the three bundles only.
    Show(packIcon ? packIcon->gameObjectRef() : rt::Ref<rt::GameObject>{}, icon != COIN_ICONS.end());
    // The sprite name is built from the id: "rookiepack" gives "icon_rookiepack". COIN_ICONS
    // doubles as the list of packs that have such a picture, so adding an entry there requires the
    // matching sprite.
    if (packIcon && icon != COIN_ICONS.end()) packIcon->SetSprite("icon_" + packName);
    FillContents(*item);
}

// Buying "masterpack", for example, writes 2 under "MASTER_PACK_POPUP".
void BundlePackPopupHandler::SaveBundlePurchased() {
    const auto key = STATE_KEYS.find(packName);
    if (key == STATE_KEYS.end()) return;
    rt::Store::SetInt(key->second, kPurchased);
    // Bought with money: the overlay must never offer the pack again, even after a crash.
    rt::Store::Save();
}

void BundlePackPopupHandler::OnBuyComplete(bool success) {
    // The callback carries only a success flag, not the product, so a purchase that completes
    // while this popup is closed must not mark whichever pack was shown last. The state is stored
    // before the base handler runs, so it is kept whatever that does with the popup.
    if (success && Scene::IsPopupOpen(name())) SaveBundlePurchased();
    OfferPopupBase::OnBuyComplete(success);
}

void BundlePackPopupHandler::OnClickItem() {
    Click();
    // An id the catalogue lacks has nothing to sell.
    if (IsListening() && !IsFlying() && Liveops::OfferKit::FindShopItem(packName)) Liveops::Shop::Buy(packName);
}

// --- "AdsFreePopup" ---------------------------------------------------------------------------

void AdsFreePopupHandler::Awake() { Show(xmasDeco, Director::IsChristmas()); }

// Without this, the subscription would outlive a popup destroyed while still open.
void AdsFreePopupHandler::OnDestroy() { StopListening(); }

// Counts the showing, decides whether the opt-out row appears, and subscribes to purchase results.
// Each showing starts unticked, whatever the record holds; the record's flag changes only on a
// tap.
void AdsFreePopupHandler::OnEnterPopup(const rt::Value&) {
    VHSoundHelper::Play("popup_in");
    dontShow = false;
    Show(checkIcon, false);
    int32_t count = 0;
    if (Data::UserDataRecord* rec = Liveops::OfferKit::UserRecord()) {
        // The increment comes first, so count includes this showing: a stored 2 becomes 3 and
        // hides the row, a stored 3 becomes 4 and shows it. Without a user record count stays 0
        // and the row stays hidden.
        count = ++rec->showAdsFreeCount;
        Liveops::OfferKit::SaveUserRecord();
    } else {
        rt::Log::Warning(std::string(kName) + " : no user data, the showing is not counted.");
    }
    Show(dontShowUI, count > kShowingsBeforeDontShow);
    // When the product or its price is missing, the button keeps the text it had, at first the
    // layout's "BUY".
    if (auto item = Liveops::OfferKit::FindShopItem(kProduct); item && priceText && !item->price.empty())
        priceText->SetText("$" + item->price);
    // Dropping an earlier subscription first keeps a repeated entry from leaving two handlers
    // registered with only the last id remembered.
    StopListening();
    completionHandler_ = ShopManager::OnBuyInAppComplete.Add([self = rt::RefOf(this)](bool success) {
        if (self && success) self->Close();
    });
}

void AdsFreePopupHandler::OnLeavePopup() {
    VHSoundHelper::Play("popup_out");
    StopListening();
}

// Zero means "not subscribed", so this may be called repeatedly, as happens when the popup is left
// and later destroyed. IsListening relies on the reset.
void AdsFreePopupHandler::StopListening() {
    if (completionHandler_) ShopManager::OnBuyInAppComplete.Remove(completionHandler_);
    completionHandler_ = 0;
}

// Acts only while this popup is on top and no popup is closing, so a late purchase result or a
// second tap cannot close another popup or start a second close.
void AdsFreePopupHandler::Close() {
    if (Scene::CurrentPopup().get() != &gameObject() || Scene::IsPopupClosing()) return;
    Scene::ClosePopup(name());
}

void AdsFreePopupHandler::OnClickDontShow() {
    VHSoundHelper::Play("common_button");
    dontShow = !dontShow;
    Show(checkIcon, dontShow);
    // Saved on each tap, so the choice holds however the popup is left. Without a user record the
    // tick changes on screen only.
    if (Data::UserDataRecord* rec = Liveops::OfferKit::UserRecord()) {
        rec->dontShowAdsFree = dontShow;
        Liveops::OfferKit::SaveUserRecord();
    }
}

void AdsFreePopupHandler::OnClickBuy() {
    VHSoundHelper::Play("common_button");
    auto ads = API::Ads::AdManager::Ins;
    if (!ads || !ads->CanShowAds()) {
        // Nothing left to switch off.
        Close();
        return;
    }
    // The popup stays open while the purchase runs; the completion handler closes it on success,
    // and a failed purchase leaves it open for another try.
    if (IsListening()) Liveops::Shop::Buy(kProduct);
}

void AdsFreePopupHandler::OnClickClose() {
    VHSoundHelper::Play("common_button");
    Close();
}

void AdsFreePopupHandler::OnEscape() { Close(); }

// --- layouts ----------------------------------------------------------------------------------

namespace Liveops {

// Builds the card without a pack: the titles, prices and counts are placeholders until
// SetTextAndIcon runs on entering.
rt::Ref<rt::GameObject> BuildBundlePackPopup(const rt::Ref<rt::GameObject>& root) {
    using H = BundlePackPopupHandler;
    rt::Ref<rt::GameObject> member = BuildMember<H>(root, H::kName, Screens::kPopupDepth);
    rt::Ref<H> h = member->GetComponent<H>();
    rt::Ref<rt::GameObject> body = MakePopupFrame(member).body;

    OfferLayout::TopBar(*h, body);
    Panel(body, "panel", "panel", {5.2f, 6.9f}, {0, -0.25f, 0});
    h->ribbon = Node("ribbon", body, {0, 3.2f, -0.01f});
    Panel(h->ribbon, "back", "ribbon", {4.4f, 1.0f}, {}, kOrderItem);
    h->titleText = Label(h->ribbon, "titleText", "", {0, 0.05f, -0.01f}, 0.4f, kWhite);
    Button(body, "btnClose", {2.3f, 2.95f, -0.02f}, {.sprite = "icon_close", .size = {0.8f, 0.8f}, .sliced = false},
           member, "OnClickClose");
    h->xmasDeco = Image(body, "xmasDeco", plk::SpriteNames::XMAS_DECO, {-2.25f, 3.0f, -0.03f}, 0.6f, kOrderText + 1)
                      ->gameObjectRef();
    h->unavailable =
        Label(body, "unavailable", "This offer is not\navailable right now.", {0, 0.3f, -0.02f}, 0.36f, kInk)
            ->gameObjectRef();

    h->packRoot = Node("pack", body, {0, 0, -0.01f});
    h->packIcon = Image(h->packRoot, "packIcon", plk::SpriteNames::PACK_ICON[0], {0, 1.45f, 0}, 1.5f, kOrderItem + 1);
    Label(h->packRoot, "caption", "ONE TIME ONLY!", {0, 0.28f, -0.01f}, 0.3f, kInk);
    OfferLayout::Contents(*h, h->packRoot, {0, -0.9f, 0}, plk::SpriteNames::COIN_PRIZE[1]);

    // The crossed-out price beside the sale price on the buy button.
    h->originPrice = Node("originPrice", h->packRoot, {-1.55f, -2.8f, -0.01f});
    h->originPriceText = Label(h->originPrice, "originPriceText", "", {}, 0.36f, rt::Color{0.45f, 0.4f, 0.5f, 1});
    if (auto strike = Panel(h->originPrice, "strike", "white", {1.15f, 0.06f}, {0.05f, 0.02f, -0.01f}, kOrderText + 1))
        strike->SetColor(rt::Color{0.85f, 0.12f, 0.12f, 1});
    rt::Ref<rt::GameObject> buy = Button(
        h->packRoot, "btnBuy", {0.65f, -2.8f, -0.01f},
        {.sprite = "btn_green", .size = {2.7f, 1.0f}, .caption = "BUY", .captionHeight = 0.42f}, member, "OnClickItem");
    // The button's own caption serves as the sale price, so SetTextAndIcon replaces "BUY" with the
    // price.
    if (auto label = buy->FindChild("label")) h->salePriceText = label->GetComponent<rt::TextMesh>();

    OfferLayout::Coins(*h, body, {-1.7f, -0.8f, -0.1f});
    // The decoration is set by the builder, once the field has been assigned.
    Show(h->xmasDeco, Director::IsChristmas());
    return member;
}

rt::Ref<rt::GameObject> BuildAdsFreePopup(const rt::Ref<rt::GameObject>& root) {
    using H = AdsFreePopupHandler;
    rt::Ref<rt::GameObject> member = BuildMember<H>(root, H::kName, Screens::kPopupDepth);
    rt::Ref<H> h = member->GetComponent<H>();
    rt::Ref<rt::GameObject> body = MakePopupFrame(member).body;

    Panel(body, "panel", "panel", {5.0f, 6.0f}, {0, -0.2f, 0});
    Panel(body, "ribbon", "ribbon", {4.2f, 1.0f}, {0, 2.75f, -0.01f}, kOrderItem);
    Label(body, "title", "NO MORE ADS", {0, 2.8f, -0.02f}, 0.4f, kWhite);
    Button(body, "btnClose", {2.2f, 2.5f, -0.02f}, {.sprite = "icon_close", .size = {0.8f, 0.8f}, .sliced = false},
           member, "OnClickClose");
    h->xmasDeco = Image(body, "xmasDeco", plk::SpriteNames::XMAS_DECO, {-2.15f, 2.55f, -0.03f}, 0.6f, kOrderText + 1)
                      ->gameObjectRef();

    Image(body, "icon", plk::SpriteNames::SHOP_NO_ADS, {0, 1.15f, -0.01f}, 1.35f, kOrderItem + 1);
    Label(body, "message", "Play every level without\nadverts in between.", {0, -0.35f, -0.01f}, 0.3f, kInk);
    rt::Ref<rt::GameObject> buy = Button(
        body, "btnBuy", {0, -1.6f, -0.02f},
        {.sprite = "btn_green", .size = {3.0f, 1.0f}, .caption = "BUY", .captionHeight = 0.42f}, member, "OnClickBuy");
    // The caption is reused for the price, but here "BUY" remains if the catalogue gives none.
    if (auto label = buy->FindChild("label")) h->priceText = label->GetComponent<rt::TextMesh>();

    // "Don't show again": the whole row is the tap box; the tick sits in its square.
    h->dontShowUI = Button(body, "dontShowUI", {0, -2.65f, -0.02f}, {.sprite = "panel_inner", .size = {3.6f, 0.66f}},
                           member, "OnClickDontShow");
    // The tick's order is one above the square's, so it draws over it.
    Panel(h->dontShowUI, "box", "white", {0.42f, 0.42f}, {-1.4f, 0, -0.01f}, kOrderItem + 2);
    h->checkIcon =
        Image(h->dontShowUI, "checkIcon", plk::SpriteNames::OFFER_CHECK, {-1.38f, 0.04f, -0.02f}, 0.5f, kOrderItem + 3)
            ->gameObjectRef();
    Label(h->dontShowUI, "label", "Don't show again", {-1.0f, 0, -0.02f}, 0.28f, kInk, rt::TextAnchor::MiddleLeft);
    Show(h->checkIcon, false);
    // Hidden until OnEnterPopup has counted the showing.
    Show(h->dontShowUI, false);
    Show(h->xmasDeco, Director::IsChristmas());
    return member;
}

}  // namespace Liveops
