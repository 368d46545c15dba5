/*
 * Runs a prize wheel with a waiting time between free spins. One stored string decides the state:
 * SetLuckySpinState shows either the turning wheel or the countdown to the next spin. OnClickStop
 * draws the slot first and then turns the wheel to it, so the animation never decides the prize.
 * CoAnimationReward offers the claim, and every way of taking it ends in CoClosePopup, which pays
 * once and stores the next spin's time. mForceReward, isGain, isShowAd and isRewardAniStarted
 * carry one spin through these steps and are cleared again for the next.
 */
#include "liveops/LuckySpinPopup.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "audio/VHSoundHelper.h"
#include "core/DateText.h"
#include "core/GameParts.h"
#include "liveops/DailyPopup.h"
#include "liveops/MarrowdaleAlarm.h"
#include "liveops/RewardKit.h"
#include "runtime/kernel/Log.h"
#include "runtime/services/Reachability.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"
#include "services/AdManager.h"
#include "util/SpriteNames.h"
#include "util/VHTool.h"
#include "wallet/Wallet.h"

namespace {

using namespace ScreenKit;
using namespace std::chrono;
namespace Sprites = plk::SpriteNames;

// Used for both writing and parsing the stored time. If it changes, times saved in the old form no
// longer parse, and CanSpin treats an unreadable time as a free spin.
constexpr const char* kLocalFormat = "%Y/%m/%d %H:%M:%S";
constexpr const char* kNone = "NONE";
// StopTimer stops the countdowns by these names, so they must be the ones StartTimer starts them
// under.
constexpr const char* kTimer = "CoStartTimer";
constexpr const char* kTimer2 = "CoStartTimer2";

// The wheel's layout in the body: its centre, the radius of the slot pictures and of their counts.
constexpr rt::Vec3 kWheelAt{0, 0.55f, -0.02f};
constexpr float kWheelScale = 0.84f;  // the 512 pixel wheel is 4.3 units across
constexpr float kIconRadius = 1.42f;
constexpr float kCountRadius = 0.93f;
constexpr float kButtonY = -2.4f;

// Brings an angle into 0..360. std::fmod keeps the sign of its input, so a negative rest needs one
// more turn: -30 becomes 330, and 765 becomes 45.
float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0 ? a + 360 : a;
}

rt::Ref<rt::GameObject> ObjectOf(const rt::Ref<rt::SpriteRenderer>& r) {
    return r ? r->gameObjectRef() : rt::Ref<rt::GameObject>();
}

void EnableCollider(const rt::Ref<rt::BoxCollider>& c, bool on) {
    if (c) c->SetEnabled(on);
}

}  // namespace

LuckySpinPopupHandler::LuckySpinPopupHandler() {
    // Weights by slot, one row for a small purse and one for a larger one (SetItem chooses). Both
    // rows add up to 32, so the 100 coins of slot 0 come up at 2 in 32 in the first row and 1 in
    // 32 in the second, while the 10 coins of slot 6 go from 3 in 32 to 8 in 32.
    probByCoin[0] = {2, 3, 7, 3, 7, 2, 3, 5};
    probByCoin[1] = {1, 2, 4, 2, 8, 1, 8, 6};
}

void LuckySpinPopupHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<LuckySpinPopupHandler>(h);
    IPopupWnd::Bind<LuckySpinPopupHandler>(h);
    h.Add("OnClickStop", &LuckySpinPopupHandler::OnClickStop);
    h.Add("OnClickClaim", &LuckySpinPopupHandler::OnClickClaim);
    h.Add("OnClickClose", &LuckySpinPopupHandler::OnClickClose);
    h.Add("OnClickWatch", &LuckySpinPopupHandler::OnClickWatch);
    h.Add("OnClickOk", &LuckySpinPopupHandler::OnClickOk);
}

// ---- the rules --------------------------------------------------------------------------------

std::string LuckySpinPopupHandler::FormatTime(TimePoint local) {
    // The time point already holds local clock time, so it is written as it stands, without a
    // second shift for the time zone.
    return Vornhale::DateText::FormatUtc(local, kLocalFormat);
}

// Empty both when no wait is stored and when the stored text cannot be parsed; a caller that must
// tell these apart has to read the string itself, as CanSpin does.
std::optional<LuckySpinPopupHandler::TimePoint> LuckySpinPopupHandler::ReadSpinTime() {
    const std::string stored = rt::Store::GetString(kSpinKey, kNone);
    if (stored == kNone) return std::nullopt;
    return Vornhale::DateText::ParseExact(stored, kLocalFormat);
}

// Not a pure question: once the wait is over it also resets the stored time to "NONE" and saves.
// When nothing is stored it returns without writing, and that matters, because GetRandomElement
// takes a missing key as the sign of a player's first spin.
bool LuckySpinPopupHandler::CanSpin() {
    const std::string stored = rt::Store::GetString(kSpinKey, kNone);
    if (stored == kNone) return true;
    const auto next = Vornhale::DateText::ParseExact(stored, kLocalFormat);
    if (next && *next > rt::Calendar::LocalNow()) return false;
    // A time that has come, or one nobody can read (which would otherwise lock the wheel for
    // good): the spin is free.
    if (!next) rt::Log::Warning(std::string(kSpinKey) + " : unreadable \"" + stored + "\", the spin is free");
    rt::Store::SetString(kSpinKey, kNone);
    rt::Store::Save();
    return true;
}

// Moves the stored time by the given hours, or counts from now when none is stored. After a spin
// the store holds "NONE", so the wait starts now; after a video in the waiting state the existing
// time is shifted. For example, a stored 20:00 with -6 hours would become 14:00.
void LuckySpinPopupHandler::SetSpinTime(int32_t hours) {
    const std::string stored = rt::Store::GetString(kSpinKey, kNone);
    TimePoint base = rt::Calendar::LocalNow();
    if (stored != kNone) {
        if (auto t = Vornhale::DateText::ParseExact(stored, kLocalFormat))
            base = *t;
        else
            rt::Log::Warning(std::string(kSpinKey) + " : unreadable \"" + stored + "\", counting from now");
    }
    rt::Store::SetString(kSpinKey, FormatTime(base + std::chrono::hours(hours)));
    rt::Store::Save();
    // Must come before StartTimer, whose countdowns take their end from rewardTime.
    rewardTime = ReadSpinTime();
    StartTimer();
    Liveops::MarrowdaleAlarm::RegisterSpinAlarm();
}

// Walks the running sum of the weights and returns the first slot whose sum exceeds the draw. With
// {2, 3, 7, 3, 7, 2, 3, 5} the sums are 2, 5, 12, 15 and so on: a draw of 1 gives slot 0, and a
// draw of 12 gives slot 3, since 12 is not above 12 but 15 is. A draw at or beyond the total falls
// to the last slot.
int32_t LuckySpinPopupHandler::SlotOf(int32_t draw, const Weights& weights) {
    int32_t sum = 0;
    for (int32_t i = 0; i < MAX_COUNT; ++i) {
        sum += weights[static_cast<size_t>(i)];
        if (sum > draw) return i;
    }
    return MAX_COUNT - 1;
}

int32_t LuckySpinPopupHandler::GetRandomElement() {
    // A draw of 0 lands in slot 0 with either row, because both rows give that slot a weight above
    // zero.
    int32_t draw = 0;
    // A player's very first spin is the big coin prize.
    if (rt::Store::HasKey(kSpinKey)) {
        int32_t sum = 0;
        for (int32_t w : probabilities) sum += w;
        draw = VHCommon::VHTool::Rand(0, sum);
    }
    return SlotOf(draw, probabilities);
}

// How far the wheel turns from startAngle to stop at targetAngle, moving forward and at least one
// full turn. From 350 to 45 the shortest way is 55, so the turn is 415 and ends at 765, which is
// 45 after two turns. From 90 to 45 the shortest way is -45, so 720 is added: 675, again ending at
// 765.
float LuckySpinPopupHandler::TotalTurn(float startAngle, float targetAngle) {
    // The signed shortest way, in -180..180.
    float d = std::fmod(targetAngle - startAngle, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d >= 0 ? d + 360 : d + 720;
}

float LuckySpinPopupHandler::Progress(float elapsed) const {
    // A total time of zero or less counts as finished, so the wheel goes to its end at once
    // instead of dividing by zero.
    const float t = _TotalTime > 0 ? std::clamp(elapsed / _TotalTime, 0.0f, 1.0f) : 1.0f;
    const float s = _TotalTime > 0 ? _SpeedUpTime / _TotalTime : 0.0f;
    if (s >= 1) return t;
    const float x = (t - s) / (1 - s);
    return s + (1 - s) * (1 - std::pow(1 - x, _Friction));
}

bool LuckySpinPopupHandler::IsVideoReady() {
    const auto& ads = API::Ads::AdManager::Ins;
    return ads && ads->IsRewardVideoAvailable();
}

// ---- opening and the wheel's states -----------------------------------------------------------

void LuckySpinPopupHandler::OnEnterPopup(const rt::Value&) {
    VHSoundHelper::Play("popup_in");
    SetItem();
    SetLuckySpinState();
}

void LuckySpinPopupHandler::OnLeavePopup() {
    VHSoundHelper::Play("popup_out");
    isRewardAniStarted = false;
}

// The idle tween loops without end, so it has to be stopped by hand when the component is switched
// off.
void LuckySpinPopupHandler::OnDisable() { StopIdleRotation(); }

// Chooses the weight row from the coins owned at this moment. It runs when the popup opens, so
// coins won during the visit do not change the odds until the next opening.
void LuckySpinPopupHandler::SetItem() {
    FillTable();
    probabilities = probByCoin[Vornhale::Wallet::GetItemCount("coin") < kCoinRowLimit ? 0 : 1];
}

// Fills four tables that share the slot index, so an entry must be moved in all of them together,
// and the weights in the constructor with it. rewardTimes is the factor a video gives: slot 6 pays
// 10 coins, or 40 with a video, while slot 0 has factor 1 and so never offers one.
void LuckySpinPopupHandler::FillTable() {
    itemIds = {"coin", "fire", "coin", "lightning", "coin", "beam", "coin", "rainbow"};
    itemCounts = {100, 1, 25, 1, 15, 1, 10, 1};
    itemSpriteNames = {"coin_3", "special_ball_1", "coin_2",    "special_ball_3",
                       "coin_1", "special_ball_2", "coin_day1", "special_ball_4"};
    rewardTimes = {1, 2, 2, 2, 3, 2, 4, 2};
    for (size_t i = 0; i < MAX_COUNT; ++i) {
        if (slotIcons[i]) slotIcons[i]->SetSprite(itemSpriteNames[i]);
        if (slotCounts[i])
            slotCounts[i]->SetText(itemIds[i] == "coin" ? Grouped(itemCounts[i]) : "x" + std::to_string(itemCounts[i]));
    }
}

// Starts the popup's state over, both at opening and when a wait ends. Tweens and countdowns are
// stopped before anything else, so that nothing left from the previous state can turn the wheel or
// change a text.
void LuckySpinPopupHandler::SetLuckySpinState() {
    StopIdleRotation();
    StopTimer();
    mForceReward = -1;
    isShowAd = false;
    isGain = false;
    claimWithVideo_ = false;
    Show(top, false);
    Show(againText, false);
    Show(watchBtn, false);
    Show(okBtn, false);
    Show(rewardRoot, false);
    for (const auto& c : coins) Show(ObjectOf(c), false);
    EnableCollider(closeCollider, true);
    if (wheel) wheel->transform().SetLocalEulerAngles({0, 0, 0});

    // Read before CanSpin, which clears a time that has come. If the wait goes on,
    // SetNextTimeImage needs this value for its countdown.
    rewardTime = ReadSpinTime();
    if (!CanSpin()) {
        Show(stopBtn, false);
        SetNextTimeImage();
        return;
    }
    Show(stopBtn, true);
    Show(claimBtn, false);
    StartIdleRotation();
}

// Each loop runs from 0 to 360 and restarts; as both angles look the same, the jump back is not
// seen. The previous tween is stopped first, so two never turn the wheel at once.
void LuckySpinPopupHandler::StartIdleRotation() {
    StopIdleRotation();
    if (!wheel) return;
    rt::Ref<rt::GameObject> w = wheel;
    idleRotation_ = rt::Tweens::FloatTo([] { return 0.0f; },
                                        [w](float z) {
                                            if (w) w->transform().SetLocalEulerAngles({0, 0, z});
                                        },
                                        360, kIdleTurnSeconds)
                        .SetEase(rt::Ease::Linear)
                        .SetLoops(-1, rt::LoopType::Restart)
                        .SetLink(wheel);
}

void LuckySpinPopupHandler::StopIdleRotation() {
    idleRotation_.Kill();
    idleRotation_ = {};
}

// Shows the waiting state. The watch and OK buttons share one place, and exactly one of them is
// visible, depending on whether a video is ready now; this is not looked at again while the
// countdown runs. The watch button's collider is switched on again because OnClickWatch turns it
// off.
void LuckySpinPopupHandler::SetNextTimeImage() {
    Show(rewardRoot, false);
    Show(claimBtn, false);
    Show(againText, true);
    const bool ready = IsVideoReady();
    Show(watchBtn, ready);
    EnableCollider(watchBtnCollider, true);
    Show(okBtn, !ready);
    StartTimer();
}

// Restarts both countdowns, on the panel and on the wheel's hub. Only the first has an action at
// its end, so the return to the free spin happens once.
void LuckySpinPopupHandler::StartTimer() {
    StopTimer();
    using Liveops::RewardKit::CoCountdown;
    using Liveops::RewardKit::HourForm;
    rt::Ref<LuckySpinPopupHandler> self = rt::RefOf(this);
    // The end is looked up through rewardTime at each call, not copied here. Without a stored time
    // it is the clock's epoch, a moment long past.
    auto end = [self] { return self && self->rewardTime ? *self->rewardTime : TimePoint{}; };
    StartCoroutine(CoCountdown(end, timerText, HourForm::HoursOfDay,
                               [self] {
                                   // The wait is over: a free spin.
                                   if (self) self->SetLuckySpinState();
                               }),
                   kTimer);
    StartCoroutine(CoCountdown(end, timerText2, HourForm::HoursOfDay), kTimer2);
}

void LuckySpinPopupHandler::StopTimer() {
    StopCoroutine(kTimer);
    StopCoroutine(kTimer2);
}

// ---- the spin ---------------------------------------------------------------------------------

void LuckySpinPopupHandler::OnClickStop() {
    VHSoundHelper::Play("common_button");
    // One draw an opening of the wheel: a second tap while it turns changes nothing.
    if (mForceReward >= 0) return;
    StopIdleRotation();
    VHSoundHelper::Play("reward_spin");
    Show(claimBtn, false);
    mForceReward = GetRandomElement();
    Show(stopBtn, false);
    // The close button is off while the wheel turns, because the prize is already drawn but cannot
    // yet be claimed; CoPlay switches it on again.
    EnableCollider(closeCollider, false);
    // The spin goes on from wherever the idle rotation left the wheel, so there is no jump at the
    // tap.
    const float start = wheel ? Wrap360(wheel->transform().localEulerAngles().z) : 0.0f;
    const float target = static_cast<float>(mForceReward) * 45.0f;
    StartCoroutine(CoPlay(start, TotalTurn(start, target)), "CoPlay");
}

rt::Task LuckySpinPopupHandler::CoPlay(float startAngle, float totalTurn) {
    const float t0 = rt::Time::time();
    const float end = startAngle + totalTurn;
    for (;;) {
        const float p = Progress(rt::Time::time() - t0);
        float angle = startAngle + p * totalTurn;
        bool done = p >= 1;
        // The last fifth of a degree is skipped: the slowing curve would creep there, and rounding
        // could keep p just under 1. Setting the exact end also leaves the slot centred under the
        // pointer.
        if (std::abs(end - angle) < 0.2f) {
            angle = end;
            done = true;
        }
        if (wheel) wheel->transform().SetLocalEulerAngles({0, 0, angle});
        if (done) break;
        co_await rt::NextFrame{};
    }
    // The wheel stands on the prize.
    isRewardAniStarted = true;
    EnableCollider(closeCollider, true);
    StartCoroutine(CoAnimationReward(), "CoAnimationReward");
}

void LuckySpinPopupHandler::SetRewardItem() {
    const auto slot = static_cast<size_t>(std::clamp(mForceReward, 0, MAX_COUNT - 1));
    if (itemIcon) {
        itemIcon->SetSprite(itemSpriteNames[slot]);
        rt::Vec3 p = itemIcon->transform().localPosition();
        itemIcon->transform().SetLocalPosition({0, 0.05f, p.z});
    }
    if (itemCount) itemCount->SetText(Grouped(itemCounts[slot]));
    // Decided once, when the prize is shown. OnClickClaim goes by this flag, so the button always
    // does what its caption says, even if the video's readiness changes later.
    claimWithVideo_ = rewardTimes[slot] >= 2 && IsVideoReady();
    Show(claimVideo, claimWithVideo_);
    if (claimText) claimText->SetText(claimWithVideo_ ? "x " + std::to_string(rewardTimes[slot]) : "Claim");
}

rt::Task LuckySpinPopupHandler::CoAnimationReward() {
    VHSoundHelper::Play("reward_get");
    SetRewardItem();
    Show(rewardRoot, true);
    if (rewardAni) {
        rewardAni->transform().SetLocalScale({0, 0, 1});
        rt::Tweens::Scale(rewardAni->transform(), rt::Vec3{1, 1, 1}, 0.3f)
            .SetEase(rt::Ease::OutBack)
            .SetLink(rewardAni);
    }
    // The claim button waits until the panel has finished growing, while the close button already
    // works, so the prize may be settled during this pause.
    co_await rt::WaitSeconds{0.8f};
    // Settled already (closed at once): the button has nothing left to claim.
    if (!isGain) Show(claimBtn, true);
}

// ---- claiming ---------------------------------------------------------------------------------

void LuckySpinPopupHandler::OnClickClaim() {
    VHSoundHelper::Play("common_button");
    if (mForceReward < 0 || isGain) return;
    if (!claimWithVideo_) {
        StartCoroutine(CoClosePopup(false), "CoClosePopup");
        return;
    }
    if (!rt::Reachability::IsReachable()) {
        Scene::ShowPopup("AlertPopup");
        return;
    }
    const auto ads = API::Ads::AdManager::Ins;
    if (!ads) return;
    Scene::Lock();
    rt::Ref<LuckySpinPopupHandler> self = rt::RefOf(this);
    // A video that ends without a reward still pays the prize once, at x1, and then closes. The
    // unlock comes before the test of self, so the scene does not stay locked when the popup is
    // gone.
    ads->ShowRewardedVideo("", [self](bool rewarded) {
        Scene::Unlock();
        if (!self) return;
        if (rewarded)
            self->StartCoroutine(self->CoClaimAfterVideo(), "CoClaimAfterVideo");
        else
            self->StartCoroutine(self->CoClosePopup(true), "CoClosePopup");
    });
}

rt::Task LuckySpinPopupHandler::CoClaimAfterVideo() {
    co_await rt::WaitSeconds{0.2f};
    // The close button may have settled the prize during the short wait; the factor must not be
    // applied after that.
    if (isGain) co_return;
    isShowAd = true;
    co_await CoClosePopup(false);
}

void LuckySpinPopupHandler::OnClickClose() {
    VHSoundHelper::Play("common_button");
    if (isRewardAniStarted) {
        // A prize on the wheel is never lost to the close button: it is paid at x1 first.
        StartCoroutine(CoClosePopup(true), "CoClosePopup");
        return;
    }
    ClosePopup();
}

void LuckySpinPopupHandler::OnClickOk() {
    VHSoundHelper::Play("common_button");
    ClosePopup();
}

// Does nothing if the popup is not open or is already closing, because a delayed call from
// CoClosePopup can arrive after the player has closed it.
void LuckySpinPopupHandler::ClosePopup() {
    if (!Scene::IsPopupOpen(kName) || Scene::IsPopupClosing()) return;
    if (Scene::CurrentPopup().get() != &gameObject()) {
        rt::Log::Warning(std::string(kName) + " : not the top popup, not closing");
        return;
    }
    Scene::ClosePopup(kName);
}

// Settles the drawn prize, and closes the popup afterwards if asked to. It can be started from
// several buttons, so isGain is set before the first wait: a second start finds it set and ends,
// which is what keeps the prize from being paid twice. Slot 4 pays 15 coins, or 45 when isShowAd
// marks a watched video.
rt::Task LuckySpinPopupHandler::CoClosePopup(bool close) {
    if (isGain || mForceReward < 0) co_return;
    isGain = true;
    const auto slot = static_cast<size_t>(mForceReward);
    int32_t n = itemCounts[slot];
    if (isShowAd) {
        n *= rewardTimes[slot];
        if (itemCount) itemCount->SetText(std::to_string(n));
    }
    const std::string id = itemIds[slot];
    // The counter takes the old balance before the grant, so that the new one appears only when
    // the prize has flown in.
    if (topItemText) topItemText->SetText(Grouped(Vornhale::Wallet::GetItemCount(id)));
    Vornhale::Wallet::Gain(id, n, "clear");
    Vornhale::Wallet::Save();
    // The next spin's time is stored with the prize, not after the fly-in: a quit or a close
    // in between would otherwise leave this spin free to be paid again.
    SetSpinTime(kSpinHours);
    StartCoroutine(CoFlyIn(mForceReward), "CoFlyIn");

    co_await rt::WaitSeconds{2.5f};
    isRewardAniStarted = false;
    SetNextTimeImage();
    co_await rt::WaitSeconds{0.5f};
    if (close) ClosePopup();
}

// Only the picture of the payment: the wallet was changed and saved before this starts, so cutting
// it short costs the player nothing.
rt::Task LuckySpinPopupHandler::CoFlyIn(int32_t slot) {
    co_await rt::WaitSeconds{0.1f};
    Show(top, true);
    const auto s = static_cast<size_t>(std::clamp(slot, 0, MAX_COUNT - 1));
    const bool isCoin = itemIds[s] == "coin";
    const std::string sprite = isCoin ? std::string(Sprites::SPIN_TOP_COIN) : itemSpriteNames[s];
    if (topItemIcon) topItemIcon->SetSprite(sprite);
    // The flying pictures start from the prize's own position, one unit nearer in z so that they
    // pass in front of the panel.
    if (coinsRoot && itemIcon) {
        rt::Vec3 at = itemIcon->transform().position();
        at.z -= 1;
        coinsRoot->transform().SetPosition(at);
    }
    Liveops::RewardKit::CoinFlight flight;
    // Coins fly as a group, while a booster is a single picture.
    const size_t count = isCoin ? coins.size() : 1;
    for (size_t k = 0; k < count; ++k) flight.coins.push_back(ObjectOf(coins[k]));
    flight.target = ObjectOf(topItemIcon);
    flight.startDelay = 0;
    rt::Ref<LuckySpinPopupHandler> self = rt::RefOf(this);
    // Each picture goes back to the centre of coinsRoot just before its flight, since an earlier
    // one may have left it elsewhere or with another sprite.
    flight.beforeCoin = [self, sprite](size_t k) {
        if (!self || k >= self->coins.size() || !self->coins[k]) return;
        self->coins[k]->SetSprite(sprite);
        self->coins[k]->transform().SetLocalPosition({0, 0, 0});
    };
    co_await Liveops::RewardKit::CoinFlyIn(std::move(flight));
    // The prize has arrived: the counter shows the new balance.
    if (topItemText) topItemText->SetText(Grouped(Vornhale::Wallet::GetItemCount(itemIds[s])));
}

// ---- the wait ---------------------------------------------------------------------------------

void LuckySpinPopupHandler::OnClickWatch(const rt::Value&) {
    VHSoundHelper::Play("common_button");
    if (!rt::Reachability::IsReachable()) {
        Scene::ShowPopup("AlertPopup");
        return;
    }
    // Blocks a second tap while the video is being asked for. Each path that brings no reward must
    // switch it on again, or the button stays dead.
    EnableCollider(watchBtnCollider, false);
    const auto ads = API::Ads::AdManager::Ins;
    if (!ads) {
        EnableCollider(watchBtnCollider, true);
        return;
    }
    Scene::Lock();
    rt::Ref<LuckySpinPopupHandler> self = rt::RefOf(this);
    ads->ShowRewardedVideo("", [self](bool rewarded) {
        Scene::Unlock();
        if (!self) return;
        if (rewarded)
            self->StartCoroutine(self->CoRewardLuckySpin4Hour(), "CoRewardLuckySpin4Hour");
        else
            EnableCollider(self->watchBtnCollider, true);
    });
}

// Shifts the stored time after a watched video. If that brings the spin within reach the wheel is
// reset at once; otherwise the countdown, restarted by SetSpinTime, goes on and the button can be
// used for another video.
rt::Task LuckySpinPopupHandler::CoRewardLuckySpin4Hour() {
    rt::Log::Info(std::string("CoRewardLuckySpin4Hour - isRewardAniStarted : ") +
                  (isRewardAniStarted ? "True" : "False"));
    co_await rt::WaitSeconds{0.2f};
    SetSpinTime(kWatchHours);
    if (CanSpin())
        SetLuckySpinState();
    else
        EnableCollider(watchBtnCollider, true);
    isRewardAniStarted = false;
}

// ---- layout -----------------------------------------------------------------------------------

rt::Ref<rt::GameObject> LuckySpinPopupHandler::Build(const rt::Ref<rt::GameObject>& root) {
    rt::Ref<rt::GameObject> member = BuildMember<LuckySpinPopupHandler>(root, kName, Screens::kPopupDepth);
    rt::Ref<LuckySpinPopupHandler> h = member->GetComponent<LuckySpinPopupHandler>();
    rt::Ref<rt::GameObject> body = MakePopupFrame(member).body;

    // The prize's counter at the top of the screen, shown while the prize flies in.
    h->top = Node("top", body, {0, 4.55f, -0.05f});
    Panel(h->top, "back", "panel_dark", {2.6f, 0.72f}, {}, kOrderItem);
    h->topItemIcon = Image(h->top, "topItemIcon", Sprites::SPIN_TOP_COIN, {-0.78f, 0, -0.01f}, 0.5f, kOrderItem + 2);
    h->topItemText = Label(h->top, "topItemText", "0", {-0.35f, 0, -0.01f}, 0.34f, kWhite, rt::TextAnchor::MiddleLeft);

    Panel(body, "panel", "panel", {5.3f, 7.8f}, {0, -0.35f, 0});
    Panel(body, "ribbon", "ribbon", {4.2f, 1.0f}, {0, 3.55f, -0.01f}, kOrderItem);
    auto title = Label(body, "title", "LUCKY SPIN", {0, 3.6f, -0.02f}, 0.42f, kWhite);
    title->SetUseGradient(true);
    title->SetColor2(kGold);
    h->closeBtn = Button(body, "btnClose", {2.35f, 3.4f, -0.02f},
                         {.sprite = "icon_close", .size = {0.8f, 0.8f}, .sliced = false}, member, "OnClickClose");
    h->closeCollider = h->closeBtn->GetComponent<rt::BoxCollider>();

    // The wheel: slot i sits i x 45 degrees clockwise of the pointer, so that the wheel turned
    // by i x 45 degrees brings it under the pointer.
    h->wheel = Node("wheel", body, kWheelAt);
    Image(h->wheel, "disc", Sprites::SPIN_WHEEL, {}, kWheelScale, kOrderItem);
    for (size_t i = 0; i < MAX_COUNT; ++i) {
        rt::Ref<rt::GameObject> slot = Node("slot" + std::to_string(i), h->wheel, {0, 0, -0.01f});
        // Turning the slot's node places its icon and count by radius alone: both sit straight up
        // from the centre and are carried round with the node. Slot 2 stands at -90 degrees, and a
        // wheel angle of 90 brings it to the top.
        slot->transform().SetLocalEulerAngles({0, 0, -static_cast<float>(i) * 45.0f});
        h->slotIcons[i] = Image(slot, "icon", "coin", {0, kIconRadius, -0.01f}, 0.5f, kOrderItem + 2);
        h->slotCounts[i] = Label(slot, "count", "0", {0, kCountRadius, -0.01f}, 0.26f, kInk);
    }
    Image(body, "pointer", Sprites::SPIN_POINTER, {0, kWheelAt.y + 2.17f, -0.06f}, 0.6f, kOrderText + 1);
    Image(body, "hub", Sprites::SPIN_HUB, {kWheelAt.x, kWheelAt.y, -0.06f}, 0.9f, kOrderText + 1);

    // Idle: the spin button and what it gives.
    h->stopBtn = Button(body, "btnStop", {0, kButtonY, -0.02f},
                        {.sprite = "btn_orange", .size = {2.6f, 0.95f}, .caption = "SPIN!", .captionHeight = 0.44f},
                        member, "OnClickStop");
    Label(h->stopBtn, "hint", "One free spin every 12 hours", {0, -1.0f, -0.01f}, 0.26f, kInk);

    // The prize, over the wheel.
    h->rewardRoot = Node("rewardRoot", body, {kWheelAt.x, kWheelAt.y, -0.3f});
    h->rewardAni = Node("rewardAni", h->rewardRoot, {});
    Panel(h->rewardAni, "back", "panel_blue", {3.0f, 2.5f}, {}, kOrderText + 3);
    Label(h->rewardAni, "caption", "YOU WON!", {0, 0.82f, -0.01f}, 0.36f, kInk, rt::TextAnchor::MiddleCenter,
          kOrderText + 5);
    h->itemIcon = Image(h->rewardAni, "itemIcon", "coin_3", {0, 0.05f, -0.01f}, 0.8f, kOrderText + 4);
    h->itemCount = Label(h->rewardAni, "itemCount", "0", {0, -0.8f, -0.01f}, 0.4f, kInk, rt::TextAnchor::MiddleCenter,
                         kOrderText + 5);
    h->claimBtn = Button(body, "btnClaim", {0, kButtonY, -0.02f},
                         {.sprite = "btn_green", .size = {2.6f, 0.95f}, .caption = "Claim", .captionHeight = 0.42f},
                         member, "OnClickClaim");
    // The caption is kept because SetRewardItem changes it between "Claim" and the factor, such as
    // "x 3".
    if (rt::Ref<rt::GameObject> label = h->claimBtn->FindChild("label"))
        h->claimText = label->GetComponent<rt::TextMesh>();
    h->claimVideo =
        Image(h->claimBtn, "claimVideo", Sprites::SPIN_VIDEO, {-0.85f, 0.02f, -0.02f}, 0.55f, kOrderText + 2)
            ->gameObjectRef();

    // Waiting: when the next free spin comes, on the panel and on the wheel's hub.
    h->againText = Node("againText", body, {0, 0, -0.02f});
    Label(h->againText, "caption", "NEXT FREE SPIN IN", {0, kButtonY + 0.45f, 0}, 0.3f, kInk);
    Panel(h->againText, "timerBack", "panel_dark", {2.4f, 0.62f}, {0, kButtonY - 0.15f, 0}, kOrderItem);
    h->timerText = Label(h->againText, "timerText", "00:00:00", {0, kButtonY - 0.15f, -0.01f}, 0.4f, kGold);
    Panel(h->againText, "hubBack", "panel_dark", {1.3f, 0.46f}, {kWheelAt.x, kWheelAt.y, -0.08f}, kOrderText + 2);
    h->timerText2 = Label(h->againText, "timerText2", "00:00:00", {kWheelAt.x, kWheelAt.y, -0.09f}, 0.24f, kGold,
                          rt::TextAnchor::MiddleCenter, kOrderText + 3);
    h->watchBtn =
        Button(body, "btnWatch", {0, kButtonY - 1.15f, -0.02f},
               {.sprite = "btn_purple", .size = {3.4f, 0.85f}, .caption = "  -6 HOURS", .captionHeight = 0.34f}, member,
               "OnClickWatch");
    Image(h->watchBtn, "video", Sprites::SPIN_VIDEO, {-1.1f, 0.02f, -0.02f}, 0.5f, kOrderText + 2);
    h->watchBtnCollider = h->watchBtn->GetComponent<rt::BoxCollider>();
    h->okBtn = Button(body, "btnOk", {0, kButtonY - 1.15f, -0.02f},
                      {.sprite = "btn_green", .size = {2.2f, 0.85f}, .caption = "OK"}, member, "OnClickOk");

    // The flying coins, over everything.
    h->coinsRoot = Node("coinsRoot", body, {0, 0, -0.5f});
    for (size_t i = 0; i < h->coins.size(); ++i) {
        h->coins[i] =
            Image(h->coinsRoot, "coin" + std::to_string(i), Sprites::SPIN_TOP_COIN, {}, 0.45f, kOrderText + 8);
        h->coins[i]->gameObject().SetActive(false);
    }
    // All parts that belong to one state start hidden; SetLuckySpinState and the steps after it
    // show what they need.
    for (const auto& go : {h->top, h->rewardRoot, h->claimBtn, h->againText, h->watchBtn, h->okBtn}) Show(go, false);
    // The wheel's faces; the weight row waits for the wallet, read when the popup opens.
    h->FillTable();
    return member;
}

namespace Liveops {

rt::Ref<rt::GameObject> BuildLuckySpinPopup(const rt::Ref<rt::GameObject>& root) {
    return LuckySpinPopupHandler::Build(root);
}

// Registers the builders of both reward popups, the wheel and the daily calendar, under the names
// their classes declare; called from Liveops::Register.
void RegisterRewardPopups() {
    GameParts::AddPopup(LuckySpinPopupHandler::kName,
                        [](const rt::Ref<rt::GameObject>& root) { BuildLuckySpinPopup(root); });
    GameParts::AddPopup(DailyPopupHandler::kName, [](const rt::Ref<rt::GameObject>& root) { BuildDailyPopup(root); });
}

}  // namespace Liveops
