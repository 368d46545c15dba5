// Replacing the whole engine scene: cover the screen, load the next engine scene next to the
// current one (through an optional loading scene), swap to it, unload the old one, empty the
// pool, and enter a screen of the new scene, whose roots are cached afresh.
//
// The load with a minimum time holds the activation and publishes LoadingProgress rising with
// the elapsed share of that time (the engine's own progress stops at 0.9 while held), so a
// loading screen always has something to show; 1 once the activation is allowed.
// Engine-scene names are looked up in the registry only; nothing turns them into a path.
// The change ends with the new screen's in-half: a closing out-animation after it would cover a
// fading or spotlight screen again, so none is run.
#include <algorithm>

#include "pool/VHPool.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/time/Time.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "scene/detail/SceneState.h"
#include "util/TaskManager.h"

using scene_detail::S;

namespace {
float g_loadingProgress = 0;

void Finish(rt::Scene* next, const std::string& previous, const std::string& loaded) {
    rt::SceneManager::SetActiveScene(next);
    VHPool::Clear();
    rt::Tweens::CompleteAll();
    if (!previous.empty() && previous != loaded && rt::SceneManager::GetSceneByName(previous))
        rt::SceneManager::UnloadScene(previous);
    // Resources are shared-owned: whatever nothing refers to any more is already freed.
}

rt::Task ChangeEngineSceneRoutine(std::string engineSceneName, std::string sceneName, rt::Value param,
                                  std::string loadingScene) {
    if (S().currentScene) {
        std::shared_ptr<Transition> t = Scene::CreateTransition("", false);
        if (t) co_await t->CoTransitionOut(0);
    }
    g_loadingProgress = 0;
    if (loadingScene != "PASS") co_await Scene::LoadAdditiveScene(loadingScene, 0);
    co_await Scene::LoadAdditiveScene(engineSceneName, S().sceneChangeTime * 2);
    Scene::ChangeTo(sceneName, param);
}
}  // namespace

float Scene::LoadingProgress() { return g_loadingProgress; }

void Scene::ChangeEngineScene(const std::string& engineSceneName, const std::string& sceneName,
                              const rt::Value& param, const std::string& loadingScene) {
    ClearQueuePopup();
    ClearPopupStack();
    TaskManager::StartRoutine(ChangeEngineSceneRoutine(engineSceneName, sceneName, param, loadingScene));
}

rt::Task Scene::LoadAdditiveScene(std::string sname, float minTranstionSec) {
    rt::Scene* active = rt::SceneManager::GetActiveScene();
    const std::string previous = active ? active->name() : std::string();
    if (!rt::SceneManager::IsRegistered(sname)) {
        rt::Log::Error("Scene.LoadAdditiveScene : no engine scene named " + sname);
        co_return;
    }
    rt::AsyncLoad op = rt::SceneManager::LoadSceneAsync(sname, true);
    if (minTranstionSec > 0) {
        op.SetAllowSceneActivation(false);
        float elapsed = 0, a = 0;
        while (a < 0.9f) {
            g_loadingProgress = std::clamp(a * 1.11111f, 0.0f, 1.0f);
            co_await rt::NextFrame{};
            elapsed += rt::Time::deltaTime();
            a = std::min(elapsed / minTranstionSec, op.progress());
        }
        op.SetAllowSceneActivation(true);
        g_loadingProgress = 1;
    }
    while (!op.isDone()) co_await rt::NextFrame{};
    rt::Scene* next = rt::SceneManager::GetSceneByName(sname);
    if (!next || !next->isLoaded()) {
        rt::Log::Error("nextScene IsValid false");
        co_return;
    }
    if (S().currentScene) {
        // The routine keeps the transition alive while its half runs.
        std::shared_ptr<Transition> t = S().transition;
        if (t) co_await t->TranslateOut(S().sceneChangeTime * 0.5f, {});
        S().currentScene = {};
    }
    Finish(rt::SceneManager::GetSceneByName(sname), previous, sname);
}
