#pragma once
// Scene transitions: small shared objects with two resumable operations, kept by name in the
// scene manager's registry. A scene change runs TranslateOut of the old scene and TranslateIn of
// the new one; each plays the transition's own out- or in-animation for the given duration.
#include <functional>
#include <string>

#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"
#include "runtime/kernel/Value.h"

class Transition {
public:
    virtual ~Transition() = default;

    // The two halves lock input while they run.
    bool needLock = true;

    virtual std::string Name() const = 0;
    virtual rt::Task CoTransitionIn(float duration) = 0;
    virtual rt::Task CoTransitionOut(float duration) = 0;

    // The halves of a scene change. Out: lock, will-leave, the out-animation, did-leave, unlock.
    // In: lock, will-enter (the scene is activated and entered), the in-animation, did-enter,
    // unlock. The transition object must outlive the routines (the registry keeps it).
    rt::Task TranslateOut(float duration, rt::Ref<rt::GameObject> nextScene);
    rt::Task TranslateIn(float duration, rt::Value param);
};

// A fade to black and back through the screen fader.
class FadeTransition : public Transition {
public:
    std::string Name() const override { return "Fade"; }
    rt::Task CoTransitionIn(float duration) override;
    rt::Task CoTransitionOut(float duration) override;
};

// A plain wait; a duration of 0 or less takes no frame at all.
class DelayTransition : public Transition {
public:
    std::string Name() const override { return "Delay"; }
    rt::Task CoTransitionIn(float duration) override;
    rt::Task CoTransitionOut(float duration) override;
};

// One frame each half, for players who see an interstitial advert between scenes. It never
// locks input once the scene manager has given it its first condition.
class InterstitialTransition : public Transition {
public:
    std::string Name() const override { return "Interstitial"; }
    rt::Task CoTransitionIn(float duration) override;
    rt::Task CoTransitionOut(float duration) override;
    void SetCond(std::string sceneName_, bool isEnter_);

    std::string sceneName;
    bool isEnter = false;
};

// The spotlight transitions close a window over the screen and open it again. The window is the
// spotlight overlay of its own area, which plugs its show and hide in with SetOverlay; without
// it the transitions keep their timing and draw nothing.
class SpotlightTransitionBase : public Transition {
public:
    using OverlayFn = std::function<void(float seconds, const std::string& mode)>;
    static void SetOverlay(OverlayFn show, OverlayFn hide);

    // Out: show the window for the mode, then wait the duration.
    rt::Task CoTransitionOut(float duration) override;
    // In: wait 0.2 s, hide the window, then wait the duration.
    rt::Task CoTransitionIn(float duration) override;

private:
    static OverlayFn& ShowFn();
    static OverlayFn& HideFn();
};

class SpotlightTransition : public SpotlightTransitionBase {
public:
    std::string Name() const override { return "Spotlight"; }
};
class StarSpotlightTransition : public SpotlightTransitionBase {
public:
    std::string Name() const override { return "StarSpotlight"; }
};
class HexagonSpotlightTransition : public SpotlightTransitionBase {
public:
    std::string Name() const override { return "HexagonSpotlight"; }
};
class CustomTransition : public SpotlightTransitionBase {
public:
    std::string Name() const override { return "Custom"; }
};
