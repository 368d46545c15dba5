/*
 * Keeps frame time and the calendar in two function-local statics that the static methods read and
 * write. BeginFrame asks the current clock for its elapsed seconds and derives the deltas, totals
 * and frame count from them; the getters return what it stored last. The calendar is separate: it
 * follows the system clock until a time is fixed, then stands still until moved by hand.
 */
#include "runtime/time/Time.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "runtime/kernel/detail/FrameCounter.h"
#include "runtime/time/detail/TimeInternal.h"

namespace rt {
namespace {

struct TimeState {
    std::unique_ptr<Clock> clock = std::make_unique<FixedStepClock>();
    // Added to the clock's own count, so a replacement clock that starts from 0 continues the
    // timeline instead of rewinding it.
    double clockBase = 0;
    double lastNow = 0;
    double now = 0;
    double scaledTime = 0;
    double unscaledTime = 0;
    float delta = 0;
    float unscaledDelta = 0;
    float timeScale = 1;
    float maxDelta = 1.0f / 3.0f;
    int frameCount = 0;
    int targetFrameRate = -1;
};

TimeState& T() {
    static TimeState t;
    return t;
}

struct CalendarState {
    bool fixed = false;
    Calendar::TimePoint utc{};
    std::chrono::seconds offset{0};
};

CalendarState& C() {
    static CalendarState c;
    return c;
}

// Seconds to add to UTC for local time at this moment, daylight saving included; a zone two hours
// ahead gives 7200.
std::chrono::seconds SystemOffset() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::seconds(local.tm_gmtoff);
}

}  // namespace

double detail::TimeInternal::scaledTime() { return T().scaledTime; }

float Time::deltaTime() { return T().delta; }
float Time::unscaledDeltaTime() { return T().unscaledDelta; }
float Time::time() { return static_cast<float>(T().scaledTime); }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
double Time::realtimeSinceStartup() { return T().now; }
int Time::frameCount() { return T().frameCount; }
float Time::timeScale() { return T().timeScale; }
// NaN needs its own test because s < 0 is false for it and it would be stored.
void Time::SetTimeScale(float s) { T().timeScale = (std::isnan(s) || s < 0) ? 0.0f : s; }
float Time::maximumDeltaTime() { return T().maxDelta; }
void Time::SetMaximumDeltaTime(float s) { T().maxDelta = (std::isnan(s) || s <= 0) ? 1.0f / 3.0f : s; }
int Time::targetFrameRate() { return T().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }

void Time::SetClock(std::unique_ptr<Clock> clock) {
    if (!clock) clock = std::make_unique<FixedStepClock>();
    TimeState& t = T();
    t.clock = std::move(clock);
    // With now at 10 and a new clock whose first Advance returns 0.5, the next raw reading is 10.5
    // and the frame lasts 0.5.
    t.lastNow = t.now;
    // Seconds already elapsed stay; the new clock's own count is added from here on.
    t.clockBase = t.now;
}

Clock& Time::clock() { return *T().clock; }

void Time::BeginFrame() {
    TimeState& t = T();
    double raw = t.clockBase + t.clock->Advance();
    double dt = raw - t.lastNow;
    // A clock that steps back gives a frame of zero length, so the accumulated totals never
    // shrink.
    if (!(dt >= 0)) dt = 0;  // also NaN
    t.lastNow = raw;
    t.now = raw;
    // Only the deltas and totals are clamped. With the default limit, a 1 s stall adds 1 to
    // realtimeSinceStartup but 1/3 to unscaledTime.
    double clamped = std::min<double>(dt, t.maxDelta);
    t.unscaledDelta = static_cast<float>(clamped);
    t.delta = static_cast<float>(clamped * t.timeScale);
    t.unscaledTime += clamped;
    t.scaledTime += clamped * t.timeScale;
    ++t.frameCount;
    detail::g_frameCount = t.frameCount;
}

void Time::Reset() {
    TimeState& t = T();
    // Also destroys the installed clock and returns to a fixed step, so a reference taken from
    // Time::clock() dangles.
    t = TimeState{};
    detail::g_frameCount = 0;
}

// --- Calendar --------------------------------------------------------------------------------

Calendar::TimePoint Calendar::UtcNow() {
    return C().fixed ? C().utc : std::chrono::system_clock::now();
}

std::chrono::seconds Calendar::UtcOffset() { return C().fixed ? C().offset : SystemOffset(); }

Calendar::TimePoint Calendar::LocalNow() { return UtcNow() + UtcOffset(); }

void Calendar::SetFixed(TimePoint utc, std::chrono::seconds offset) {
    C().fixed = true;
    C().utc = utc;
    C().offset = offset;
}

void Calendar::Advance(std::chrono::system_clock::duration d) {
    // Moving a calendar that follows the system freezes it at the present first, so it stops
    // ticking from here on.
    if (!C().fixed) SetFixed(std::chrono::system_clock::now(), SystemOffset());
    C().utc += d;
}

void Calendar::SetOffset(std::chrono::seconds offset) {
    if (!C().fixed) SetFixed(std::chrono::system_clock::now(), offset);
    C().offset = offset;
}

void Calendar::UseSystem() { C() = CalendarState{}; }
bool Calendar::isFixed() { return C().fixed; }

}  // namespace rt
