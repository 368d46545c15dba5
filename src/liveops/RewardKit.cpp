/*
 * Provides the coin flight and the countdown as coroutines that popups await or start; both check
 * their objects again after each wait, because a popup can go away in between.
 */
#include "liveops/RewardKit.h"

#include "audio/VHSoundHelper.h"
#include "runtime/render/TextMesh.h"
#include "runtime/tween/Tween.h"
#include "screens/SettingOverlayHandler.h"

namespace Liveops::RewardKit {

using namespace std::chrono;

// The flight is taken by value, so its coins and hook live in the coroutine for as long as it
// runs.
rt::Task CoinFlyIn(CoinFlight flight) {
    if (flight.startDelay > 0) co_await rt::WaitSeconds{flight.startDelay};
    for (size_t k = 0; k < flight.coins.size(); ++k) {
        const rt::Ref<rt::GameObject>& coin = flight.coins[k];
        if (!coin || !flight.target) continue;
        if (flight.beforeCoin) flight.beforeCoin(k);
        if (!coin || !flight.target) continue;  // the hook may have torn the popup down
        // Read after the hook, which may have moved the coin. From x 0 to x 4 the path bows
        // through x 0.
        const rt::Vec3 p0 = flight.from ? *flight.from : coin->transform().position();
        const rt::Vec3 p2 = flight.target->transform().position();
        const rt::Vec3 mid{(p0.x + p2.x) * 0.5f - 2.0f, (p0.y + p2.y) * 0.5f, p0.z};
        coin->transform().SetPosition(p0);
        coin->SetActive(true);
        rt::Tweens::Path(coin->transform(), {p0, mid, p2}, 1.0f).SetLink(coin);
        co_await rt::WaitSeconds{0.1f};
        VHSoundHelper::Play("common_getcoin");
    }
    // Lets the last coin, launched 0.1 s ago, finish its 1 s path before all are hidden.
    co_await rt::WaitSeconds{1.0f};
    for (const auto& coin : flight.coins)
        if (coin) coin->SetActive(false);
}

// The map overlay's countdown text, with the hours part alone for the spin's wait.
std::string CountdownText(system_clock::duration remaining, HourForm form) {
    // 27 hours left becomes 3.
    if (form == HourForm::HoursOfDay && remaining > system_clock::duration::zero()) remaining %= hours(24);
    return SettingOverlayHandler::CountdownText(remaining);
}

rt::Task CoCountdown(std::function<TimePoint()> end, rt::Ref<rt::TextMesh> text, HourForm form,
                     std::function<void()> atZero) {
    for (;;) {
        // Without an end function the epoch is used, so the routine finishes at once.
        const auto remaining = (end ? end() : TimePoint{}) - rt::Calendar::LocalNow();
        if (remaining <= system_clock::duration::zero()) {
            if (atZero) atZero();
            co_return;
        }
        if (text) text->SetText(CountdownText(remaining, form));
        co_await rt::WaitSeconds{1.0f};
    }
}

}  // namespace Liveops::RewardKit
