/*
 * Checks the easing curves as pure functions, with no engine behind them. Evaluate takes an ease,
 * a time and optionally an amplitude and a period, and gives the eased progress. Exact values are
 * checked at a few points, while the end points, the clamping and the smoothness are checked by
 * looping over one table of eases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "runtime/tween/Ease.h"

using rt::Ease;
using rt::Evaluate;

namespace {

// The looping tests cover only what is listed here, so a new ease has to be added to be checked.
constexpr Ease kAll[] = {Ease::Linear,    Ease::InQuad,    Ease::OutQuad,    Ease::InOutQuad, Ease::InCubic,
                         Ease::OutCubic,  Ease::InOutCubic, Ease::InBack,    Ease::OutBack,   Ease::InOutBack,
                         Ease::InBounce,  Ease::OutBounce, Ease::InElastic,  Ease::OutElastic, Ease::InOutElastic};

static_assert(Evaluate(Ease::InQuad, 0.5f) == 0.25f, "polynomial eases are usable at compile time");

TEST(EaseTest, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (Ease e : kAll) {
        EXPECT_NEAR(Evaluate(e, 0), 0.0f, 1e-6f) << static_cast<int>(e);
        EXPECT_NEAR(Evaluate(e, 1), 1.0f, 1e-6f) << static_cast<int>(e);
    }
}

TEST(EaseTest, KnownMidpoints) {
    struct Case { Ease e; float amp, period, t, want; };
    // The amplitude is the overshoot for the back eases, and a period of 0 asks for the default.
    // For InBack at 0.5 the value is 0.25 * (2.70158 * 0.5 - 1.70158) = -0.0876975.
    const Case cases[] = {
        {Ease::Linear, 1.70158f, 0, 0.5f, 0.5f},
        {Ease::InQuad, 1.70158f, 0, 0.5f, 0.25f},
        {Ease::OutQuad, 1.70158f, 0, 0.5f, 0.75f},
        {Ease::InOutQuad, 1.70158f, 0, 0.25f, 0.125f},
        {Ease::InOutQuad, 1.70158f, 0, 0.75f, 0.875f},
        {Ease::InCubic, 1.70158f, 0, 0.5f, 0.125f},
        {Ease::OutCubic, 1.70158f, 0, 0.5f, 0.875f},
        {Ease::InOutCubic, 1.70158f, 0, 0.25f, 0.0625f},
        {Ease::InOutCubic, 1.70158f, 0, 0.75f, 0.9375f},
        {Ease::InBack, 1.70158f, 0, 0.5f, -0.0876975f},
        {Ease::OutBack, 1.70158f, 0, 0.5f, 1.0876975f},
        {Ease::InOutBack, 1.70158f, 0, 0.5f, 0.5f},
        {Ease::OutBack, 0, 0, 0.5f, 0.875f},          // no overshoot: out-cubic
        {Ease::OutBounce, 1.70158f, 0, 0.5f, 0.765625f},
        {Ease::InBounce, 1.70158f, 0, 0.5f, 0.234375f},
        // Amplitude 1, default period 0.3: the sine is at +-0.5 on these samples.
        {Ease::OutElastic, 1, 0, 0.5f, 1.015625f},
        {Ease::InElastic, 1, 0, 0.5f, -0.015625f},
        {Ease::OutElastic, 1, 0.3f, 0.5f, 1.015625f},
        {Ease::OutElastic, 2, 0.3f, 0.5f, 0.96875f},
        {Ease::InOutElastic, 1, 0, 0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Evaluate(c.e, c.t, c.amp, c.period), c.want, 2e-5f)
            << "ease " << static_cast<int>(c.e) << " amp " << c.amp << " t " << c.t;
    }
}

TEST(EaseTest, BackOvershootsByAboutTenPercent) {
    // Starting both at 0 is enough, because the curves themselves start there and must pass beyond
    // 0 and 1 to be noticed.
    float hi = 0, lo = 0;
    for (int i = 0; i <= 1000; ++i) {
        const float t = static_cast<float>(i) / 1000;
        hi = std::max(hi, Evaluate(Ease::OutBack, t));
        lo = std::min(lo, Evaluate(Ease::InBack, t));
    }
    EXPECT_NEAR(hi, 1.1f, 1e-3f);
    EXPECT_NEAR(lo, -0.1f, 1e-3f);
    // A larger overshoot goes further.
    EXPECT_GT(Evaluate(Ease::OutBack, 0.6f, 3.0f), Evaluate(Ease::OutBack, 0.6f));
}

TEST(EaseTest, CurvesAreContinuousAcrossTheirPieces) {
    // A wrong constant in a piecewise branch shows up as a jump between close samples.
    for (Ease e : kAll) {
        float prev = Evaluate(e, 0);
        for (int i = 1; i <= 2000; ++i) {
            const float v = Evaluate(e, static_cast<float>(i) / 2000);
            // Neighbouring samples are 1/2000 apart, so the limit of 0.03 allows a slope of up to
            // 60 and still catches a small jump.
            ASSERT_LT(std::fabs(v - prev), 0.03f) << "ease " << static_cast<int>(e) << " at " << i;
            prev = v;
        }
    }
}

TEST(EaseTest, OutOfRangeTimesAreClamped) {
    for (Ease e : kAll) {
        EXPECT_EQ(Evaluate(e, -0.5f), Evaluate(e, 0));
        EXPECT_EQ(Evaluate(e, 3.0f), Evaluate(e, 1));
        // NaN compares false with everything, so it needs its own check: it must give the start
        // value and not spread into whatever is being tweened.
        EXPECT_EQ(Evaluate(e, std::nanf("")), Evaluate(e, 0));
    }
}

}  // namespace
