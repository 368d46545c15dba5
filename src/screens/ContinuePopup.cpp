/*
 * Runs the popup that offers a continue for coins, from the taps on its buttons to the result it
 * hands back. Build lays out the objects and wires the buttons to handler methods by name. While
 * the popup is open, a wallet subscription keeps the shown balance current, and leaving or
 * destroying the popup drops it. The paths that end the popup go through Close, which reports a
 * CONTINUEPOPUP_RESULT as an integer and refuses while a popup is moving or another one is on top.
 * The store and the alert open over this popup without ending it.
 */
#include <string>

#include "audio/VHSoundHelper.h"
#include "runtime/kernel/Log.h"
#include "runtime/services/Reachability.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ContinuePopupHandler.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "services/AdManager.h"
#include "startup/Director.h"
#include "ui/GlimSlicedSprite.h"
#include "wallet/Wallet.h"

namespace {

constexpr const char* kName = "ContinuePopup";
constexpr const char* kCoin = "coin";


}  // namespace

// The buttons made in Build refer to these methods by the same strings, so renaming one means
// changing both places.
void ContinuePopupHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<ContinuePopupHandler>(h);
    IPopupWnd::Bind<ContinuePopupHandler>(h);
    h.Add("OnClickOK", &ContinuePopupHandler::OnClickOK);
    h.Add("OnClickStore", &ContinuePopupHandler::OnClickStore);
    h.Add("OnClickWatchAndPlay", &ContinuePopupHandler::OnClickWatchAndPlay);
    h.Add("OnClickNo", &ContinuePopupHandler::OnClickNo);
    h.Add("OnEscape", &ContinuePopupHandler::OnEscape);
}

void ContinuePopupHandler::Awake() { ScreenKit::Show(xmasDeco, Director::IsChristmas()); }

void ContinuePopupHandler::OnDestroy() { Unsubscribe(); }

void ContinuePopupHandler::OnEnterPopup(const rt::Value&) {
    VHSoundHelper::Play("popup_outofmoves");
    ShowCoin();
    ScreenKit::Show(watchAndPlay, false);
    // Dropping any earlier subscription first keeps a second opening from leaving two callbacks,
    // of which only the last id would be remembered.
    Unsubscribe();
    rt::Ref<ContinuePopupHandler> self = rt::RefOf(this);
    // The callback ignores which item changed and rereads the coin count, so it needs no filter.
    // It tests self because the wallet's callback list is shared and can outlive this component.
    walletHandler_ = Vornhale::Wallet::itemChangedCallback.Add([self](const Vornhale::Wallet::ItemPtr&, int32_t) {
        if (self) self->ShowCoin();
    });
}

void ContinuePopupHandler::OnLeavePopup() {
    VHSoundHelper::Play("popup_out");
    Unsubscribe();
}

// An id of 0 means not subscribed. Resetting it makes a repeated call harmless, which matters
// because entering, leaving and destroying the popup all come through here.
void ContinuePopupHandler::Unsubscribe() {
    if (walletHandler_ != 0) Vornhale::Wallet::itemChangedCallback.Remove(walletHandler_);
    walletHandler_ = 0;
}

void ContinuePopupHandler::ShowCoin() {
    if (coinCount) coinCount->SetText(ScreenKit::Grouped(Vornhale::Wallet::GetItemCount(kCoin)));
}

// Being on top is not enough: a popup that is still opening or closing also blocks the close.
// OnClickOK asks this before it spends, and Close asks it again.
bool ContinuePopupHandler::CanClose() const {
    return Scene::CurrentPopup().get() == &gameObject() && !Scene::IsPopupClosing() && !Scene::IsPopupShowing();
}

// Returns false without reporting anything when the popup may not close, so the opener gets no
// result and the player can tap again.
bool ContinuePopupHandler::Close(CONTINUEPOPUP_RESULT result) {
    if (!CanClose()) return false;
    return Scene::ClosePopup(kName, rt::Value(static_cast<int32_t>(result)));
}

void ContinuePopupHandler::OnClickOK() {
    VHSoundHelper::Play("common_button");
    // The comparison is strict, so a balance equal to the price buys. With a price of 150, 149
    // coins lead to the store, while 150 pass and leave 0.
    if (Vornhale::Wallet::GetItemCount(kCoin) < itemPrice) {
        OpenStore();
        return;
    }
    // Coins are taken only when the popup can report the purchase: a tap that cannot close it
    // (another popup still moving) must not cost anything. The opener's bookkeeping saves.
    if (!CanClose()) return;
    // The wallet has the last word: if it declines the spend, the popup stays open and no moves
    // are reported.
    if (!Vornhale::Wallet::Use(kCoin, itemPrice)) return;
    Close(CONTINUEPOPUP_RESULT::ADDFIVEMOVE);
}

void ContinuePopupHandler::OnClickStore() {
    VHSoundHelper::Play("common_button");
    OpenStore();
}

// The lambda is handed to the store popup as its result callback. It reads the balance afresh
// there, so coins bought meanwhile count: with a price of 150, a player who now has 150 or more is
// not offered free coins.
void ContinuePopupHandler::OpenStore() {
    rt::Ref<ContinuePopupHandler> self = rt::RefOf(this);
    Scene::ShowPopup("StorePopup", {}, [self](const rt::Value&) {
        // The fallback repeats the value of itemPrice for the case where this popup is gone by
        // then, so the two must change together.
        const int32_t price = self ? self->itemPrice : 150;
        const auto& ads = API::Ads::AdManager::Ins;
        if (Vornhale::Wallet::GetItemCount(kCoin) < price && ads && ads->IsRewardVideoAvailable())
            Scene::ShowPopup("FreeCoinsPopup");
    });
}

void ContinuePopupHandler::OnClickWatchAndPlay() {
    VHSoundHelper::Play("common_button");
    // Without a network no video is requested; the alert opens and this popup stays as it was.
    if (!rt::Reachability::IsReachable()) {
        Scene::ShowPopup("AlertPopup");
        return;
    }
    auto ads = API::Ads::AdManager::Ins;
    if (!ads) return;
    // Input stays locked until the video callback runs, so every path through ShowRewardedVideo
    // has to end in that callback. The unlock comes first because it must happen even if this
    // popup no longer exists or no reward was earned.
    Scene::Lock();
    rt::Ref<ContinuePopupHandler> self = rt::RefOf(this);
    ads->ShowRewardedVideo("continue_popup", [self](bool rewarded) {
        Scene::Unlock();
        // An unrewarded video leaves the popup open, with the other choices still available.
        if (rewarded && self) self->Close(CONTINUEPOPUP_RESULT::ADDTHREEMOVE);
    });
}

void ContinuePopupHandler::OnClickNo() {
    VHSoundHelper::Play("common_button");
    Close(CONTINUEPOPUP_RESULT::STOP);
}

// Gives the same result as the give-up button, but without the button sound.
void ContinuePopupHandler::OnEscape() { Close(CONTINUEPOPUP_RESULT::STOP); }

// --- layout ------------------------------------------------------------------------------------

rt::Ref<rt::GameObject> ContinuePopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    using namespace ScreenKit;
    // The handler comes with the member, before its child objects exist; the fields it uses are
    // filled in as the layout below is made.
    rt::Ref<rt::GameObject> member = BuildMember<ContinuePopupHandler>(root, kName, Screens::kPopupDepth);
    auto handler = member->GetComponent<ContinuePopupHandler>();
    PopupFrame frame = MakePopupFrame(member);
    rt::Ref<rt::GameObject> body = frame.body;

    Panel(body, "panel", "panel", {5.0f, 5.6f}, {0, 0.1f, 0});
    Panel(body, "ribbon", "ribbon", {4.0f, 1.0f}, {0, 2.85f, -0.01f}, kOrderItem);
    auto title = Label(body, "title", "OUT OF MOVES!", {0, 2.9f, -0.02f}, 0.42f, kWhite);
    title->SetUseGradient(true);
    title->SetColor2(kGold);
    Button(body, "btnClose", {2.2f, 2.6f, -0.02f}, {.sprite = "icon_close", .size = {0.8f, 0.8f}, .sliced = false},
           member, "OnClickNo");

    // The balance, with the way to the coin store beside it.
    Panel(body, "coinBar", "bar_bg", {2.6f, 0.62f}, {0, 1.75f, -0.01f}, kOrderItem);
    Image(body, "coinIcon", "coin", {-1.15f, 1.75f, -0.02f}, 0.7f, kOrderItem + 1);
    // The zero is only a placeholder: ShowCoin writes the real balance on each opening.
    handler->coinCount = Label(body, "coinCount", "0", {0.05f, 1.75f, -0.03f}, 0.36f, kWhite);
    Button(body, "btnStore", {1.22f, 1.75f, -0.02f}, {.sprite = "icon_plus", .size = {0.62f, 0.62f}, .sliced = false},
           member, "OnClickStore");

    // What a continue gives.
    Panel(body, "offer", "panel_inner", {4.2f, 1.75f}, {0, 0.3f, -0.01f}, kOrderItem);
    Image(body, "movesIcon", "icon_moves", {-1.3f, 0.5f, -0.02f}, 0.95f, kOrderItem + 1);
    Label(body, "moves", "+5", {-0.2f, 0.55f, -0.03f}, 0.75f, kInk);
    Image(body, "beamIcon", "icon_beam", {1.2f, 0.5f, -0.02f}, 0.8f, kOrderItem + 1);
    Label(body, "offerText", "5 more moves and a beam!", {0, -0.3f, -0.03f}, 0.26f, kInk);

    // Pay: the price on the button.
    rt::Ref<rt::GameObject> ok =
        Button(body, "btnOK", {0, -1.25f, -0.02f}, {.sprite = "btn_green", .size = {3.6f, 1.0f}, .caption = "CONTINUE"},
               member, "OnClickOK");
    // The caption moves left to make room on the same button for the coin at 0.75 and the price at
    // 1.25.
    if (auto label = ok->FindChild("label")) label->transform().SetLocalPosition({-0.55f, 0.02f, -0.01f});
    Image(ok, "priceIcon", "coin", {0.75f, 0, -0.02f}, 0.45f, kOrderText);
    // The text is taken from itemPrice once, at build time, so the button shows the same number
    // that OnClickOK charges.
    Label(ok, "price", std::to_string(handler->itemPrice), {1.25f, 0.02f, -0.02f}, 0.36f, kWhite);

    handler->watchAndPlay = Button(body, "watchAndPlay", {0, -2.3f, -0.02f},
                                   {.sprite = "btn_purple", .size = {3.6f, 0.9f}, .caption = "WATCH & PLAY"}, member,
                                   "OnClickWatchAndPlay");
    // This button and btnNo take almost the same place (y -2.3 and -2.25), so showing both would
    // need a new layout.
    handler->watchAndPlay->SetActive(false);
    Button(body, "btnNo", {0, -2.25f, -0.02f},
           {.sprite = "btn_gray", .size = {2.4f, 0.75f}, .caption = "GIVE UP", .captionHeight = 0.3f}, member,
           "OnClickNo");

    // The decoration is made after the handler, so its starting visibility is set here as well and
    // does not rest on Awake alone.
    handler->xmasDeco = Image(body, "xmasDeco", "red_gift", {-2.15f, 2.55f, -0.03f}, 0.6f, kOrderText)->gameObjectRef();
    handler->xmasDeco->SetActive(Director::IsChristmas());
    return member;
}

namespace Screens {

rt::Ref<rt::GameObject> BuildContinuePopup(const rt::Ref<rt::GameObject>& root) {
    return ContinuePopupHandler::Build(root);
}

}  // namespace Screens
