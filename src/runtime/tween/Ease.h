#pragma once
// Easing curves for tweens: t in [0, 1] to eased progress (0 at 0, 1 at 1; back and elastic
// curves overshoot in between). Everything but the elastic family is inline arithmetic.
#include <cstdint>

namespace rt {

enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InElastic,
    OutElastic,
    InOutElastic,
};

constexpr float kDefaultOvershoot = 1.70158f;

namespace ease_detail {
constexpr float OutBounce(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
// Elastic curves: `amplitude` below 1 counts as 1; `period` 0 means the default (0.3, or 0.45
// for the in-out curve, which spreads over two halves).
float InElastic(float t, float amplitude, float period);
float OutElastic(float t, float amplitude, float period);
float InOutElastic(float t, float amplitude, float period);
}  // namespace ease_detail

// `overshootOrAmplitude` is the overshoot of the back curves and the amplitude of the elastic
// ones; `period` is used by the elastic curves only. t outside [0, 1] is clamped (NaN reads as 0).
constexpr float Evaluate(Ease ease, float t, float overshootOrAmplitude = kDefaultOvershoot, float period = 0) {
    if (!(t > 0)) t = 0;  // also catches NaN
    if (t > 1) t = 1;
    const float s = overshootOrAmplitude;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2);
        case Ease::InOutQuad:
            if (t < 0.5f) return 2 * t * t;
            t = 2 * t - 1;
            return -0.5f * (t * (t - 2) - 1);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            t -= 1;
            return t * t * t + 1;
        case Ease::InOutCubic:
            if (t < 0.5f) return 4 * t * t * t;
            t = 2 * t - 2;
            return 0.5f * (t * t * t + 2);
        case Ease::InBack:
            return t * t * ((s + 1) * t - s);
        case Ease::OutBack:
            t -= 1;
            return t * t * ((s + 1) * t + s) + 1;
        case Ease::InOutBack: {
            const float s2 = s * 1.525f;
            t *= 2;
            if (t < 1) return 0.5f * (t * t * ((s2 + 1) * t - s2));
            t -= 2;
            return 0.5f * (t * t * ((s2 + 1) * t + s2) + 2);
        }
        case Ease::InBounce:
            return 1 - ease_detail::OutBounce(1 - t);
        case Ease::OutBounce:
            return ease_detail::OutBounce(t);
        case Ease::InElastic:
            return ease_detail::InElastic(t, s, period);
        case Ease::OutElastic:
            return ease_detail::OutElastic(t, s, period);
        case Ease::InOutElastic:
            return ease_detail::InOutElastic(t, s, period);
    }
    return t;
}

}  // namespace rt
