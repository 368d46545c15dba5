/*
 * Computes the three elastic curves as a sine under an exponential envelope. Both ends return
 * early because the envelope is still about 0.001 at its faint end, not exactly 0.
 */
#include "runtime/tween/Ease.h"

#include <cmath>

namespace rt::ease_detail {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;

// Phase shift of the sine so that the curve starts at 0 for the given amplitude.
float PhaseShift(float& amplitude, float period) {
    // Negated so that NaN lands here too. The amplitude is a reference because the caller
    // multiplies by the corrected value.
    if (!(amplitude >= 1)) {
        amplitude = 1;
        return period / 4;
    }
    // Amplitude 2 gives period / 12: the sine starts at -0.5, and 2 * -0.5 + 1 is 0.
    return period / kTwoPi * std::asin(1 / amplitude);
}
}  // namespace

float InElastic(float t, float amplitude, float period) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (!(period > 0)) period = 0.3f;
    const float s0 = PhaseShift(amplitude, period);
    t -= 1;
    return -(amplitude * std::exp2(10 * t) * std::sin((t - s0) * kTwoPi / period));
}

float OutElastic(float t, float amplitude, float period) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (!(period > 0)) period = 0.3f;
    const float s0 = PhaseShift(amplitude, period);
    return amplitude * std::exp2(-10 * t) * std::sin((t - s0) * kTwoPi / period) + 1;
}

float InOutElastic(float t, float amplitude, float period) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (!(period > 0)) period = 0.3f * 1.5f;
    const float s0 = PhaseShift(amplitude, period);
    // Maps t to -1..1; both halves give 0.5 where they meet.
    t = 2 * t - 1;
    if (t < 0) return -0.5f * (amplitude * std::exp2(10 * t) * std::sin((t - s0) * kTwoPi / period));
    return amplitude * std::exp2(-10 * t) * std::sin((t - s0) * kTwoPi / period) * 0.5f + 1;
}

}  // namespace rt::ease_detail
