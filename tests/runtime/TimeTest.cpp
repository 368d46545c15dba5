#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/time/Routine.h"
#include "runtime/tween/Tween.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

class TimeTest : public plk::test::EngineTest {};

// A clock that the test moves by hand, to give frames of any length.
class ManualClock : public Clock {
public:
    explicit ManualClock(double* now) : now_(now) {}
    double Advance() override { return *now_; }

private:
    double* now_;
};

}  // namespace

TEST_F(TimeTest, FixedStepIsTheDefaultAndCountsFramesFromOne) {
    EXPECT_EQ(Time::frameCount(), 0);
    Frames(1);
    EXPECT_EQ(Time::frameCount(), 1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60.0f);
    Frames(59);
    EXPECT_EQ(Time::frameCount(), 60);
    EXPECT_NEAR(Time::time(), 1.0, 1e-5);
    EXPECT_NEAR(Time::unscaledTime(), 1.0, 1e-5);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0, 1e-9);
}

// Each row: a frame's length on the clock, the time scale and the maximum delta, and what the
// frame reports.
TEST_F(TimeTest, ScaledDeltaFollowsTheTimeScaleAndBothDeltasStopAtTheMaximum) {
    struct Case {
        double frame;
        float scale;
        float maxDelta;
        float delta;
        float unscaledDelta;
    };
    const Case cases[] = {
        {0.02, 1, 0.1f, 0.02f, 0.02f},
        {0.02, 0.5f, 0.1f, 0.01f, 0.02f},
        {0.02, 0, 0.1f, 0, 0.02f},       // paused game time, real time goes on
        {0.02, 3, 0.1f, 0.06f, 0.02f},
        {0.5, 1, 0.1f, 0.1f, 0.1f},      // a stall is clamped
        {0.5, 2, 0.1f, 0.2f, 0.1f},      // the clamp comes before the scale
        {0.02, -1, 0.1f, 0, 0.02f},      // a negative scale is refused as 0
    };
    double now = 0;
    Time::SetClock(std::make_unique<ManualClock>(&now));
    for (const Case& c : cases) {
        Time::SetTimeScale(c.scale);
        Time::SetMaximumDeltaTime(c.maxDelta);
        const double realBefore = Time::realtimeSinceStartup();
        const float timeBefore = Time::time();
        now += c.frame;
        Frames(1);
        EXPECT_NEAR(Time::deltaTime(), c.delta, 1e-6) << c.frame << " x" << c.scale;
        EXPECT_NEAR(Time::unscaledDeltaTime(), c.unscaledDelta, 1e-6) << c.frame << " x" << c.scale;
        EXPECT_NEAR(Time::time() - timeBefore, c.delta, 1e-5) << c.frame << " x" << c.scale;
        // Real time is the clock's own, never clamped.
        EXPECT_NEAR(Time::realtimeSinceStartup() - realBefore, c.frame, 1e-9) << c.frame << " x" << c.scale;
    }
}

TEST_F(TimeTest, ClockThatRunsBackwardsGivesAnEmptyFrame) {
    double now = 1.0;
    Time::SetClock(std::make_unique<ManualClock>(&now));
    Frames(1);
    now = 0.5;
    Frames(1);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_EQ(Time::unscaledDeltaTime(), 0.0f);
}

TEST_F(TimeTest, ReplacingTheClockKeepsTheSecondsAlreadyElapsed) {
    Frames(60);  // 1 s of fixed steps
    Time::SetClock(std::make_unique<FixedStepClock>(0.25));
    Frames(2);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.5, 1e-9);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.25f);
    EXPECT_EQ(Time::frameCount(), 62);
}

TEST_F(TimeTest, WallClockAdvancesWithRealTime) {
    Time::SetClock(std::make_unique<WallClock>());
    Frames(1);
    const double before = Time::realtimeSinceStartup();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Frames(1);
    EXPECT_GE(Time::realtimeSinceStartup() - before, 0.019);
    EXPECT_GE(Time::unscaledDeltaTime(), 0.019f);
}

TEST_F(TimeTest, ResetReturnsToTheFixedStepAndTheDefaults) {
    Time::SetTimeScale(0.25f);
    Time::SetMaximumDeltaTime(0.05f);
    Time::SetTargetFrameRate(30);
    Time::SetClock(std::make_unique<FixedStepClock>(1.0));
    Frames(3);
    Engine::Reset();
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Time::targetFrameRate(), -1);
    EXPECT_FLOAT_EQ(Time::maximumDeltaTime(), 1.0f / 3.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 60.0f);
    EXPECT_NEAR(Time::realtimeSinceStartup(), 1.0 / 60.0, 1e-9);
}

TEST_F(TimeTest, CalendarIsInjectableWithItsOwnOffset) {
    using namespace std::chrono;
    const Calendar::TimePoint utc = sys_days{year{2026} / 3 / 14} + hours(23) + minutes(30);
    Calendar::SetFixed(utc, hours(9));
    EXPECT_TRUE(Calendar::isFixed());
    EXPECT_EQ(Calendar::UtcNow(), utc);
    EXPECT_EQ(Calendar::UtcOffset(), hours(9));
    // 23:30 UTC is 08:30 of the next day at +9.
    EXPECT_EQ(floor<days>(Calendar::LocalNow()), sys_days{year{2026} / 3 / 15});
    Calendar::Advance(hours(1));
    EXPECT_EQ(Calendar::UtcNow(), utc + hours(1));
    Calendar::SetOffset(-hours(5));
    EXPECT_EQ(Calendar::LocalNow(), utc + hours(1) - hours(5));
    // Frames do not move a frozen calendar.
    Frames(120);
    EXPECT_EQ(Calendar::UtcNow(), utc + hours(1));

    Calendar::UseSystem();
    EXPECT_FALSE(Calendar::isFixed());
    const auto drift = Calendar::UtcNow() - system_clock::now();
    EXPECT_LT(duration_cast<seconds>(drift < drift.zero() ? -drift : drift).count(), 5);
}

// The documented frame order, every phase once per frame; later screens count frames against it.
TEST_F(TimeTest, EveryPhaseRunsOnceInTheDocumentedOrder) {
    struct Named {
        Phase phase;
        const char* name;
    };
    const Named phases[] = {
        {Phase::Scenes, "scenes"}, {Phase::Input, "input"},       {Phase::Physics, "physics"},
        {Phase::Touch, "touch"},   {Phase::Update, "update"},     {Phase::Tweens, "tweens"},
        {Phase::Routines, "routines"}, {Phase::Late, "late"},     {Phase::Recycle, "recycle"},
        {Phase::Render, "render"}, {Phase::EndFrame, "endframe"}, {Phase::Queue, "queue"},
        {Phase::Destroy, "destroy"},
    };
    std::vector<std::string> order;
    int frameSeen = -1;
    // Added in reverse so that the order comes from the phases, not from the order of adding.
    for (int i = static_cast<int>(std::size(phases)) - 1; i >= 0; --i) {
        const Named n = phases[i];
        Engine::AddHook(n.phase, [&order, &frameSeen, n] {
            order.push_back(n.name);
            frameSeen = Time::frameCount();
        });
    }
    Frames(1);
    std::vector<std::string> expected;
    for (const Named& n : phases) expected.push_back(n.name);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(frameSeen, 1);  // time advances before the first phase
    order.clear();
    Frames(1);
    EXPECT_EQ(order, expected);
}

// Tweens advance before waiting routines resume: a routine that polls a tween every frame, one
// that waits the tween's duration and one that awaits the tween all go on in the frame in which
// the tween reaches its end value (a 0.7 s tween on the 1/60 s step: frame 42).
TEST_F(TimeTest, RoutinesWaitingForATweenGoOnInTheFrameItEnds) {
    float value = 0;
    const Tween tween = Tweens::FloatTo([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.7f);
    struct Seen {
        int frame = -1;
        float value = -1;
    } polled, waited, awaited;
    auto note = [&](Seen& s) {
        s.frame = Time::frameCount();
        s.value = value;
    };
    auto poll = [&]() -> Task {
        while (tween.IsActive()) co_await NextFrame{};
        note(polled);
    };
    auto wait = [&]() -> Task {
        co_await WaitSeconds{0.7f};
        note(waited);
    };
    auto await = [&]() -> Task {
        co_await tween;
        note(awaited);
    };
    Routines::Start(poll());
    Routines::Start(wait());
    Routines::Start(await());
    int endFrame = -1;
    Engine::AddHook(Phase::Routines, [&] {
        if (endFrame < 0 && value == 1.0f) endFrame = Time::frameCount();
    });
    Frames(45);
    EXPECT_EQ(endFrame, 42);
    for (const Seen* s : {&polled, &waited, &awaited}) {
        EXPECT_EQ(s->frame, 42);
        EXPECT_EQ(s->value, 1.0f);
    }
}

// Hooks run from a snapshot of their phase: one added or removed while the phase runs takes
// effect from the next frame, and a hook may step a whole frame by hand.
TEST_F(TimeTest, HooksChangedWhileTheirPhaseRunsTakeEffectNextFrameAndMayNest) {
    std::vector<std::string> order;
    int second = 0;
    int first = Engine::AddHook(Phase::Update, [&] {
        order.push_back("first");
        if (second == 0) second = Engine::AddHook(Phase::Update, [&] { order.push_back("second"); });
    });
    int removed = 0;
    removed = Engine::AddHook(Phase::Update, [&] {
        order.push_back("removed");
        Engine::RemoveHook(removed);
        Engine::RemoveHook(first);
    });
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "removed"}));
    order.clear();
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"second"}));

    int nested = 0;
    bool stepping = false;
    Engine::AddHook(Phase::Late, [&] {
        ++nested;
        if (!stepping) {
            stepping = true;
            Engine::Step();  // the inner frame runs every hook again, this one included
            stepping = false;
        }
    });
    order.clear();
    const int before = Time::frameCount();
    Frames(1);
    EXPECT_EQ(Time::frameCount(), before + 2);
    EXPECT_EQ(nested, 2);
    EXPECT_EQ(order, (std::vector<std::string>{"second", "second"}));
}
