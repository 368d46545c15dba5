/*
 * Runs each half of a scene change as a coroutine and supplies the animations that can fill it.
 * TranslateOut and TranslateIn wrap a virtual animation in the scene manager's leave or enter
 * notifications, and the overriding class decides what is drawn and how long the half lasts. The
 * spotlight classes share one pair of overlay callbacks and differ only in the name they pass to
 * it.
 */
#include "scene/Transition.h"

#include <utility>

#include "scene/GUISceneFader.h"
#include "scene/Scene.h"

// --- the two halves ----------------------------------------------------------------------------

rt::Task Transition::TranslateOut(float duration, rt::Ref<rt::GameObject> nextScene) {
    // needLock is read again after the animation, so it has to keep its value while a half runs
    // for lock and unlock to pair up.
    if (needLock) Scene::Lock();
    Scene::OnWillLeaveScene();
    co_await CoTransitionOut(duration);
    Scene::OnDidLeaveScene(nextScene);
    if (needLock) Scene::Unlock();
}

rt::Task Transition::TranslateIn(float duration, rt::Value param) {
    if (needLock) Scene::Lock();
    Scene::OnWillEnterScene(param);
    co_await CoTransitionIn(duration);
    Scene::OnDidEnterScene();
    if (needLock) Scene::Unlock();
}

// --- Fade --------------------------------------------------------------------------------------

rt::Task FadeTransition::CoTransitionOut(float duration) {
    // FadeOut is not awaited, so the wait of the same length is what holds this half open.
    GUISceneFader::FadeOut(duration, 1);
    co_await rt::WaitSeconds{duration};
}

rt::Task FadeTransition::CoTransitionIn(float duration) {
    GUISceneFader::FadeIn(duration);
    co_await rt::WaitSeconds{duration};
}

// --- Delay -------------------------------------------------------------------------------------

rt::Task DelayTransition::CoTransitionOut(float duration) {
    if (duration > 0) co_await rt::WaitSeconds{duration};
}

rt::Task DelayTransition::CoTransitionIn(float duration) {
    if (duration > 0) co_await rt::WaitSeconds{duration};
}

// --- Interstitial ------------------------------------------------------------------------------

rt::Task InterstitialTransition::CoTransitionOut(float) { co_await rt::NextFrame{}; }
rt::Task InterstitialTransition::CoTransitionIn(float) { co_await rt::NextFrame{}; }

void InterstitialTransition::SetCond(std::string sceneName_, bool isEnter_) {
    sceneName = std::move(sceneName_);
    isEnter = isEnter_;
    needLock = false;
}

// --- spotlights --------------------------------------------------------------------------------

SpotlightTransitionBase::OverlayFn& SpotlightTransitionBase::ShowFn() {
    // A function-local static is built on the first call, so SetOverlay works even during another
    // file's static initialisation.
    static OverlayFn fn;
    return fn;
}

SpotlightTransitionBase::OverlayFn& SpotlightTransitionBase::HideFn() {
    static OverlayFn fn;
    return fn;
}

void SpotlightTransitionBase::SetOverlay(OverlayFn show, OverlayFn hide) {
    ShowFn() = std::move(show);
    HideFn() = std::move(hide);
}

rt::Task SpotlightTransitionBase::CoTransitionOut(float duration) {
    // Calling an empty std::function would throw, hence the test.
    if (ShowFn()) ShowFn()(duration, Name());
    co_await rt::WaitSeconds{duration};
}

rt::Task SpotlightTransitionBase::CoTransitionIn(float duration) {
    co_await rt::WaitSeconds{0.2f};
    if (HideFn()) HideFn()(duration, Name());
    co_await rt::WaitSeconds{duration};
}
