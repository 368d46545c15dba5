#pragma once
// Placement helpers of the play and challenge screens, measured on the main camera. The bottom
// edge of the view is measured once, on first use, and kept for the run (also after an
// orientation change), as the screens size their boards from it.
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"

class MarrowBannerAnchor {
public:
    static inline bool isSet = false;
    static inline rt::Vec2 totalpoint{};
    static inline float bannerHeightToWorldPointY = 0;

    static float GetBannerPositionY();
    static rt::Vec2 GetScreenSize2();
    static rt::Vec2 GetScreenSize();
    static void SetBottomPosition(const rt::Ref<rt::GameObject>& bottom);
    static void SetTopPosition(const rt::Ref<rt::GameObject>& top);
    // An even spacing of widgets between two masks. An interval that gives no finite count
    // (0, or one that makes the divisor 0) gives 0.
    static float GetWidgetInterval(const rt::Ref<rt::GameObject>& topMask, const rt::Ref<rt::GameObject>& bottomMask,
                                   float originalwidgetInterval);
    // Forgets the measurement (tests and a new run).
    static void Reset();
};
