#pragma once
// Frame time and the calendar clock. Both clocks are injectable: tests and headless runs step a
// fixed 1/60 s per frame; a window uses the wall clock.
#include <chrono>
#include <memory>

namespace rt {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since the clock started; called once at the start of each frame.
    virtual double Advance() = 0;
};

class FixedStepClock : public Clock {
public:
    explicit FixedStepClock(double step = 1.0 / 60.0) : step_(step) {}
    double Advance() override { return now_ += step_; }
    void SetStep(double s) { step_ = s; }
    double step() const { return step_; }

private:
    double step_;
    double now_ = 0;
};

class WallClock : public Clock {
public:
    WallClock() : start_(std::chrono::steady_clock::now()) {}
    double Advance() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

class Time {
public:
    static float deltaTime();          // scaled, clamped by maximumDeltaTime
    static float unscaledDeltaTime();  // clamped by maximumDeltaTime
    static float time();               // scaled seconds since start
    static float unscaledTime();
    static double realtimeSinceStartup();
    static int frameCount();           // frames begun so far (1 during the first frame)
    static float timeScale();
    static void SetTimeScale(float s);  // negative values are refused (kept at 0)
    static float maximumDeltaTime();
    static void SetMaximumDeltaTime(float s);
    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    static void SetClock(std::unique_ptr<Clock> clock);
    static Clock& clock();

    // Engine hooks.
    static void BeginFrame();
    static void Reset();
};

// The calendar clock for every date rule. UTC now plus the local offset from UTC.
class Calendar {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    static TimePoint UtcNow();
    // The local wall-clock time expressed on the same scale (UTC now + offset).
    static TimePoint LocalNow();
    static std::chrono::seconds UtcOffset();

    // Tests: a frozen calendar at `utc` with the given offset; Advance moves it.
    static void SetFixed(TimePoint utc, std::chrono::seconds offset = std::chrono::seconds(0));
    static void Advance(std::chrono::system_clock::duration d);
    static void SetOffset(std::chrono::seconds offset);
    static void UseSystem();
    static bool isFixed();
};

}  // namespace rt
