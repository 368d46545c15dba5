/*
 * Pays a fixed number of coins for a watched rewarded video and shows them flying to the counter.
 * Build lays out the card and records where each coin stands, and OnEnterPopup puts the coins back
 * there at each opening. OnClickOK locks the scene for the video, and the video's callback starts
 * CoRewardAnimation, which grants, saves, animates and closes in that order. isCloseable links the
 * two buttons: it is off from the tap on the video button until that attempt has ended, and the no
 * button obeys it.
 */
#include "liveops/FreeCoinsPopup.h"

#include <utility>

#include "audio/VHSoundHelper.h"
#include "liveops/RewardKit.h"
#include "liveops/ShopKit.h"
#include "runtime/services/Reachability.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "services/AdManager.h"
#include "startup/Director.h"
#include "util/SpriteNames.h"
#include "wallet/Wallet.h"

// "OnClickOK" and "OnClickNo" must stay the same strings that Build hands to its buttons, so a
// renamed handler has to be changed in both places.
void FreeCoinsPopupHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<FreeCoinsPopupHandler>(h);
    IPopupWnd::Bind<FreeCoinsPopupHandler>(h);
    h.Add("OnClickOK", &FreeCoinsPopupHandler::OnClickOK);
    h.Add("OnClickNo", &FreeCoinsPopupHandler::OnClickNo);
    h.Add("OnEscape", &FreeCoinsPopupHandler::OnEscape);
    h.Add("CoRewardAnimation", &FreeCoinsPopupHandler::CoRewardAnimation);
}

void FreeCoinsPopupHandler::Awake() { ScreenKit::Show(xmasDeco, Director::IsChristmas()); }

void FreeCoinsPopupHandler::OnEnterPopup(const rt::Value&) {
    VHSoundHelper::Play("popup_in");
    // Set once: the popup closes soon after the grant.
    if (coinText) coinText->SetText(ScreenKit::Grouped(Vornhale::Wallet::GetItemCount("coin")));
    // A fly-in cut short by the back key left its coins on the way.
    for (size_t i = 0; i < coins.size(); ++i) {
        if (!coins[i]) continue;
        // The tween is killed first: one still running would move the coin away again after it was
        // put home.
        rt::Tweens::KillTarget(&coins[i]->transform());
        coins[i]->transform().SetLocalPosition(coinHome_[i]);
        coins[i]->gameObject().SetActive(true);
    }
    isCloseable = true;
}

void FreeCoinsPopupHandler::OnLeavePopup() { VHSoundHelper::Play("popup_out"); }

// Closes only while this popup is the current one and no close is under way, so a late call, such
// as the one that ends CoRewardAnimation, cannot close some other popup.
void FreeCoinsPopupHandler::Close() {
    if (Scene::CurrentPopup().get() != &gameObject() || Scene::IsPopupClosing()) return;
    Scene::ClosePopup(kName);
}

void FreeCoinsPopupHandler::OnClickOK() {
    // Each way out that pays nothing (no network, no ad manager, no reward) must set the flag
    // again, or the no button would stay dead.
    isCloseable = false;
    VHSoundHelper::Play("common_button");
    if (!rt::Reachability::IsReachable()) {
        Scene::ShowPopup("AlertPopup");
        isCloseable = true;
        return;
    }
    const auto& ads = API::Ads::AdManager::Ins;
    if (!ads) {
        isCloseable = true;
        return;
    }
    // The lock lasts until the callback, whose first step is the unlock. That step stands before
    // the test of self, so the scene is freed even if the popup is gone by then.
    Scene::Lock();
    rt::Ref<FreeCoinsPopupHandler> self = rt::RefOf(this);
    ads->ShowRewardedVideo("", [self](bool rewarded) {
        Scene::Unlock();
        if (!self) return;
        if (!rewarded) {
            self->isCloseable = true;
            return;
        }
        self->StartCoroutine(self->CoRewardAnimation(), "CoRewardAnimation");
    });
}

rt::Task FreeCoinsPopupHandler::CoRewardAnimation() {
    Vornhale::Wallet::Gain("coin", kReward, "ads");
    Vornhale::Wallet::Save();
    Liveops::RewardKit::CoinFlight flight;
    // A missing coin still takes an empty entry, which keeps the flight's indices equal to those
    // of coins.
    for (const auto& c : coins) flight.coins.push_back(c ? c->gameObjectRef() : rt::Ref<rt::GameObject>{});
    flight.target = topCoinIcon ? topCoinIcon->gameObjectRef() : rt::Ref<rt::GameObject>{};
    co_await Liveops::RewardKit::CoinFlyIn(std::move(flight));
    Close();
    isCloseable = true;
}

void FreeCoinsPopupHandler::OnClickNo() {
    // Ignored while a video or its reward is in progress; OnEscape makes no such test.
    if (!isCloseable) return;
    VHSoundHelper::Play("common_button");
    Close();
}

void FreeCoinsPopupHandler::OnEscape() { Close(); }

// --- layout ------------------------------------------------------------------------------------

rt::Ref<rt::GameObject> FreeCoinsPopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    using namespace ScreenKit;
    rt::Ref<rt::GameObject> member = BuildMember<FreeCoinsPopupHandler>(root, kName, Screens::kPopupDepth);
    auto h = member->GetComponent<FreeCoinsPopupHandler>();
    rt::Ref<rt::GameObject> body = MakePopupFrame(member).body;
    h->xmasDeco = Liveops::ShopKit::MakeCard(body, member, {5.1f, 6.4f}, 0, "FREE COINS", "OnClickNo").xmasDeco;
    const Liveops::ShopKit::CoinBar bar = Liveops::ShopKit::MakeCoinBar(body, member, {0, 2.2f, -0.01f}, nullptr);
    h->topCoinIcon = bar.icon;
    h->coinText = bar.count;

    // A little pile of the coins the video pays; they are the ones that fly.
    Panel(body, "offer", "panel_inner", {4.3f, 2.5f}, {0, 0.2f, -0.01f}, kOrderItem);
    const rt::Vec3 pile[kCoins] = {{-1.2f, 0.3f, -0.02f},
                                   {-0.55f, 0.3f, -0.02f},
                                   {-0.88f, 0.78f, -0.03f},
                                   {-1.5f, 0.74f, -0.03f},
                                   {-0.22f, 0.76f, -0.03f}};
    for (size_t i = 0; i < h->coins.size(); ++i) {
        // The draw order rises with i, so a later coin covers an earlier one where the pile
        // overlaps. The same position goes into coinHome_, from which OnEnterPopup restores it.
        h->coins[i] = Image(body, "coin" + std::to_string(i), plk::SpriteNames::COIN, pile[i], 0.62f,
                            kOrderItem + 2 + static_cast<int>(i));
        h->coinHome_[i] = pile[i];
    }
    Label(body, "reward", "+" + std::to_string(kReward), {0.95f, 0.55f, -0.03f}, 0.75f, kInk);
    Label(body, "text", "Watch a short video\nand get free coins!", {0, -0.5f, -0.03f}, 0.27f, kInk);

    rt::Ref<rt::GameObject> watch =
        Button(body, "btnWatch", {0, -1.65f, -0.02f},
               {.sprite = "btn_purple", .size = {3.4f, 0.95f}, .caption = "WATCH"}, member, "OnClickOK");
    // The caption moves right to make room for the play icon on its left.
    if (auto label = watch->FindChild("label")) label->transform().SetLocalPosition({0.3f, 0.02f, -0.01f});
    Image(watch, "videoIcon", "icon_play", {-0.85f, 0, -0.02f}, 0.42f, kOrderText);
    Button(body, "btnNo", {0, -2.62f, -0.02f},
           {.sprite = "btn_gray", .size = {2.4f, 0.7f}, .caption = "NO, THANKS", .captionHeight = 0.28f}, member,
           "OnClickNo");
    return member;
}

namespace Liveops {
rt::Ref<rt::GameObject> BuildFreeCoinsPopup(const rt::Ref<rt::GameObject>& root) {
    return FreeCoinsPopupHandler::Build(root);
}
}  // namespace Liveops
