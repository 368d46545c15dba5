#pragma once
// What the reward and offer popups share: the coin fly-in (coins launched one after another
// along a bowed path to a counter's icon) and the once-a-second countdown texts.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"
#include "runtime/time/Time.h"

namespace rt {
class TextMesh;
}

namespace Liveops::RewardKit {

using TimePoint = rt::Calendar::TimePoint;  // local wall-clock time, as Calendar::LocalNow

struct CoinFlight {
    std::vector<rt::Ref<rt::GameObject>> coins;  // flown in this order
    rt::Ref<rt::GameObject> target;              // the counter's icon they land on
    // Where every coin's path starts; empty: where each coin stands when its turn comes.
    std::optional<rt::Vec3> from;
    float startDelay = 0.1f;
    // Runs just before coin k is shown (a popup sets its sprite or start position here).
    std::function<void(size_t k)> beforeCoin;
};

// After the start delay, each coin in turn is shown and flies in 1 s from its start P0 through
// ((P0.x + P2.x) / 2 - 2, (P0.y + P2.y) / 2, P0.z) to the target's position P2, the next one
// 0.1 s later with a "common_getcoin" each; 1 s after the last sound every coin is hidden.
// Await it (a child of the awaiting routine's owner) and then run the popup's own ending. Coins
// or a target destroyed meanwhile are skipped, never touched.
rt::Task CoinFlyIn(CoinFlight flight);

// "HH:mm:ss" of what is left (never below zero). HoursOfDay shows the hours part only (0-23),
// so a wait of more than a day shows its hours modulo 24; TotalHours shows every whole hour
// (47:05:09).
enum class HourForm { HoursOfDay, TotalHours };
std::string CountdownText(std::chrono::system_clock::duration remaining, HourForm form);

// Once a second, from now on: while end() lies ahead the text shows the time left; once it is
// reached, `atZero` runs (once) and the routine ends, leaving the text as it last was. end() is
// asked on every tick, so a countdown follows a moved end time.
rt::Task CoCountdown(std::function<TimePoint()> end, rt::Ref<rt::TextMesh> text, HourForm form,
                     std::function<void()> atZero = {});

}  // namespace Liveops::RewardKit
