// Scene manager: state, caches, curtains, the scene change, the history and the transitions.
#include "scene/Scene.h"

#include <cmath>

#include "runtime/physics/BoxCollider.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"
#include "runtime/kernel/Resets.h"
#include "scene/detail/SceneState.h"
#include "scene/detail/SceneCamera.h"
#include "util/TaskManager.h"
#include "wallet/Tillmoor.h"

namespace scene_detail {

State::State() {
    // The transitions, in registry order.
    const std::shared_ptr<Transition> all[] = {
        std::make_shared<FadeTransition>(),          std::make_shared<DelayTransition>(),
        std::make_shared<SpotlightTransition>(),     std::make_shared<StarSpotlightTransition>(),
        std::make_shared<HexagonSpotlightTransition>(), std::make_shared<CustomTransition>(),
        std::make_shared<InterstitialTransition>(),
    };
    // Each transition is keyed by its own Name(), the string FindTransition looks up.
    for (const auto& t : all) transitions[t->Name()] = t;
    // The configured transition starts as a "Fade" of its own, not the registry's.
    transition = std::make_shared<FadeTransition>();
}

// Every caller shares this one object. Scene::Reset assigns a new State into it, so a reference
// from S() stays valid but its contents change.
State& S() {
    // Never destroyed: routines still suspended at exit end with the runner and may touch it.
    static State* s = new State();
    return *s;
}

void LogMissing(std::string_view kind, std::string_view name) {
    rt::Log::Error("Scene : no " + std::string(kind) + " named '" + std::string(name) + "' is registered.");
}

void SetSceneAndOverlayCurtains(bool isOn) {
    Scene::SetCurtain(S().currentScene, isOn);
    // Overlays that are not active in the hierarchy keep their curtain as it is, and popups are
    // not touched here.
    for (const auto& [name, overlay] : S().overlayCache.entries())
        if (overlay && overlay->activeInHierarchy()) Scene::SetCurtain(overlay, isOn);
}

}  // namespace scene_detail

using scene_detail::S;

namespace {

// The paying-player flag of the wallet decides which transition a change uses.
bool IsPayingPlayer() { return Vornhale::Store::Tillmoor::IsRich(); }

// The first active object of the loaded engine scenes whose name contains `word`.
rt::Ref<rt::GameObject> FindRoot(std::string_view word) {
    return rt::FindFirstInScenes(false,
                                 [word](const rt::GameObject& g) { return g.name().find(word) != std::string::npos; });
}

// The parameters are taken by value because the routine can outlive the call that started it,
// along with any string or value passed in by reference.
rt::Task ChangeRoutine(std::string sceneName, rt::Value param) {
    rt::Log::Info("=============== [ " + sceneName + " ] ===============");
    rt::Ref<rt::GameObject> next = S().sceneCache.Find(sceneName);
    if (!S().sceneCache.Contains(sceneName)) {
        scene_detail::LogMissing("scene", sceneName);
        // No transition has started yet, so the current scene stays as it is.
        co_return;
    }
    // The routine keeps its transition alive while the halves run.
    std::shared_ptr<Transition> t = Scene::CreateTransition(sceneName, true);
    // A change time of 0.6 gives each half 0.3.
    const float half = S().sceneChangeTime * 0.5f;
    // The first change has no scene to leave and goes straight to the second half.
    if (S().currentScene) co_await t->TranslateOut(half, next);
    // The leave and enter hooks below read S().currentScene. The old scene must therefore stay
    // there until the first half is over, and the new one must be in place before the second
    // begins.
    S().currentScene = next;
    co_await t->TranslateIn(half, std::move(param));
}

}  // namespace

// --- Init --------------------------------------------------------------------------------------

bool Scene::Init() {
    struct Kind {
        const char* word;
        scene_detail::MemberCache* cache;
        bool raisesPopupDepth;
    };
    const Kind kinds[] = {
        {kGameSceneName, &S().sceneCache, true},
        {kPopupWndName, &S().popupCache, false},
        {kUIOverlayName, &S().overlayCache, true},
    };
    for (const Kind& kind : kinds) {
        // Emptied first, so a repeated Init keeps no names from an earlier set of objects.
        kind.cache->Clear();
        rt::Ref<rt::GameObject> root = FindRoot(kind.word);
        if (!root) {
            rt::Log::Error(std::string("Scene.Init : no active object whose name contains \"") + kind.word + "\"");
            // Stops at the first missing root; caches filled before it stay filled, with their
            // members switched off.
            return false;
        }
        for (const auto& member : root->children()) {
            if (!member) continue;
            kind.cache->Put(member->name(), member);
            // Members start inactive, and OnWillEnterScene switches a scene on when it is entered.
            member->SetActive(false);
            // Keeps the largest depth seen. If that is 5.5, the line after the loop makes it
            // trunc(6.5) = 6; a largest depth of 5 also gives 6, so the result lies above both.
            if (kind.raisesPopupDepth)
                if (auto cam = GetCamera(member); cam && cam->depth() > S().popupBaseDepth)
                    S().popupBaseDepth = cam->depth();
        }
    }
    // A popup over the scene draws above every scene and overlay camera.
    S().popupBaseDepth = std::trunc(S().popupBaseDepth + 1);
    return true;
}

// --- scene change ------------------------------------------------------------------------------

void Scene::ChangeTo(const std::string& sceneName, const rt::Value& param) {
    // Without a current scene the caches are filled first, and a failed Init means no change is
    // started.
    if (!S().currentScene && !Init()) return;
    // Set before the routine starts, since OnDidLeaveScene reads it to decide whether the scene
    // left goes into the history.
    S().moveBackward = false;
    TaskManager::StartRoutine(ChangeRoutine(sceneName, param));
}

bool Scene::Back(const rt::Value& param) {
    if (S().sceneHistory.empty()) return false;
    S().moveBackward = true;
    // The name is removed here, before the change runs. With history A, B and current scene C,
    // Back takes B, and C is not added when it is left, so only A remains.
    std::string name = S().sceneHistory.Pop();
    TaskManager::StartRoutine(ChangeRoutine(std::move(name), param));
    return true;
}

void Scene::ClearHistory() { S().sceneHistory.Clear(); }
void Scene::AddHistory(const std::string& name) { S().sceneHistory.Add(name); }
const CircularQuene<std::string>& Scene::History() { return S().sceneHistory; }

rt::Ref<rt::GameObject> Scene::CurrentScene() { return S().currentScene; }
bool Scene::HasEnteredFirstScene() { return S().hasEnteredFirstScene; }
bool Scene::MoveBackward() { return S().moveBackward; }
float Scene::PopupBaseDepth() { return S().popupBaseDepth; }
float Scene::SceneChangeTime() { return S().sceneChangeTime; }
// Negative values become 0, and so does NaN, because it fails the comparison.
void Scene::SetSceneChangeTime(float seconds) { S().sceneChangeTime = seconds > 0 ? seconds : 0; }

void Scene::OnWillLeaveScene() {
    // The local reference keeps all the calls below on the same scene, even if a message handler
    // changes the current one.
    rt::Ref<rt::GameObject> scene = S().currentScene;
    if (!scene) return;
    // The curtain goes up before the scene hears that it is leaving, so input is already covered
    // while its handler runs.
    SetCurtain(scene, true);
    scene->SendMessage("OnWillLeaveScene");
}

void Scene::OnDidLeaveScene(const rt::Ref<rt::GameObject>&) {
    rt::Ref<rt::GameObject> scene = S().currentScene;
    if (!scene) return;
    scene->SendMessage("OnLeaveScene", {}, true);
    // Switched off only after OnLeaveScene, so the handlers run while the scene is still active.
    scene->SetActive(false);
    // Only a forward change records the scene; recording it on the way back would make Back
    // alternate between two scenes.
    if (!S().moveBackward) AddHistory(scene->name());
}

void Scene::OnWillEnterScene(const rt::Value& param) {
    rt::Ref<rt::GameObject> scene = S().currentScene;
    if (!scene) return;
    // The order matters to handlers: the scene is active first, then DoDataExchange runs, and
    // OnEnterScene comes after it.
    scene->SetActive(true);
    scene->SendMessage("DoDataExchange", {}, true);
    // Without a parameter the handler receives the scene object itself, not an empty value.
    scene->SendMessage("OnEnterScene", param.isNone() ? rt::Value(scene) : param, true);
    // Saved after the handlers, so values they put in the store are included.
    rt::Store::Save();
}

void Scene::OnDidEnterScene() {
    rt::Ref<rt::GameObject> scene = S().currentScene;
    if (!scene) return;
    scene->SendMessage("OnDidEnterScene");
    // With a popup open the scene's curtain stays as it is, so the end of a change does not unlock
    // the scene beneath the popup.
    if (!S().currentPopup) SetCurtain(scene, false);
    // Records the start-up time once, on the first entry; later entries leave the stored value
    // alone.
    if (!S().hasEnteredFirstScene) {
        rt::Store::SetFloat("boottime", static_cast<float>(rt::Time::realtimeSinceStartup()));
        S().hasEnteredFirstScene = true;
    }
}

// --- transitions -------------------------------------------------------------------------------

std::shared_ptr<Transition> Scene::CreateTransition(const std::string& sceneName, bool isEnter) {
    // Paying players get the configured transition. Others get the registered "Interstitial", with
    // the configured one as the fallback when there is no scene name or no such entry.
    if (IsPayingPlayer()) return S().transition;
    std::string name = sceneName;
    if (!isEnter) {
        // When leaving, the current scene's name replaces the one passed in.
        if (!S().currentScene) return S().transition;
        name = S().currentScene->name();
    }
    if (name.empty()) return S().transition;
    std::shared_ptr<Transition> t = FindTransition("Interstitial");
    if (!t) return S().transition;
    // This sets the condition on the shared registry object, not on a copy, so a later call
    // overwrites it. A transition of another class registered under this name is used without a
    // condition.
    if (auto inter = std::dynamic_pointer_cast<InterstitialTransition>(t)) inter->SetCond(name, isEnter);
    return t;
}

std::string Scene::TransitionName() { return S().transition ? S().transition->Name() : std::string(); }

void Scene::SetTransitionName(const std::string& name) {
    // Asking for the name already in use keeps the present object, so the initial "Fade" is not
    // swapped for the registry's.
    if (name == TransitionName()) return;
    std::shared_ptr<Transition> t = FindTransition(name);
    // An unknown name is logged and the configured transition stays.
    if (!t) {
        scene_detail::LogMissing("transition", name);
        return;
    }
    S().transition = t;
    rt::Log::Info("New transition name - " + t->Name());
}

void Scene::RegisterTransition(std::shared_ptr<Transition> transition) {
    if (!transition) return;
    // The name is copied before the pointer is moved from. An existing entry with that name is
    // replaced, but a configured transition already held in S().transition is not.
    std::string name = transition->Name();
    S().transitions[name] = std::move(transition);
}

std::shared_ptr<Transition> Scene::FindTransition(const std::string& name) {
    auto it = S().transitions.find(name);
    return it == S().transitions.end() ? nullptr : it->second;
}

// --- members, cameras and curtains -------------------------------------------------------------

rt::Ref<rt::GameObject> Scene::FindSceneMember(std::string_view name) { return S().sceneCache.Find(name); }
rt::Ref<rt::GameObject> Scene::FindPopupMember(std::string_view name) { return S().popupCache.Find(name); }
rt::Ref<rt::GameObject> Scene::FindOverlayMember(std::string_view name) { return S().overlayCache.Find(name); }

rt::Ref<rt::Camera> Scene::GetCamera(const rt::Ref<rt::GameObject>& sceneMember) {
    if (!sceneMember) return {};
    rt::Ref<rt::GameObject> cam = sceneMember->FindChild("cam");
    return cam ? cam->GetComponent<rt::Camera>() : rt::Ref<rt::Camera>();
}

rt::Ref<rt::GameObject> Scene::GetCurtain(const rt::Ref<rt::GameObject>& sceneMember) {
    return sceneMember ? sceneMember->FindChild("curtain") : rt::Ref<rt::GameObject>();
}

void Scene::SetCurtain(const rt::Ref<rt::GameObject>& sceneMember, bool isOn) {
    if (!sceneMember) return;
    rt::Ref<rt::GameObject> curtain = GetCurtain(sceneMember);
    rt::Ref<rt::Camera> cam = GetCamera(sceneMember);
    // The box is fitted each time the curtain goes on, so it follows the camera's view at that
    // moment. Switching off needs no size.
    if (isOn && curtain && cam) {
        // A little larger than the camera's view, so that no touch slips past the edges.
        if (auto box = curtain->GetComponent<rt::BoxCollider>()) {
            const scene_detail::CameraView view = scene_detail::ViewOf(*cam);
            // A view of 10 x 6 gives a box of 12 x 7.2, which reaches 1 unit past the left and
            // right edges and 0.6 past the top and bottom.
            box->SetSize({view.width * 1.2f, view.height * 1.2f, 1.2f});
            // With the origin at the bottom left the middle of the view is half its size away:
            // 1280 x 720 puts the centre at (640, 360). Other views keep the centre the box
            // already has.
            if (view.toolkit && view.originBottomLeft) box->SetCenter({view.width / 2, view.height / 2, 0});
        }
    }
    // Sent even when the member has no curtain, and before the curtain object itself is switched.
    sceneMember->SendMessage("OnCurtainActive", isOn);
    if (curtain) curtain->SetActive(isOn);
}

// --- reset -------------------------------------------------------------------------------------

std::vector<rt::Ref<rt::GameObject>> Scene::OpenScreens() {
    // The order is the current scene, then popups from the last stack entry to the first, then
    // overlays in cache order. Popups and overlays count only while active in the hierarchy; the
    // current scene is listed without that test.
    std::vector<rt::Ref<rt::GameObject>> out;
    if (S().currentScene) out.push_back(S().currentScene);
    for (auto it = S().popupStack.rbegin(); it != S().popupStack.rend(); ++it)
        if (it->popup && it->popup->activeInHierarchy()) out.push_back(it->popup);
    for (const auto& [name, overlay] : S().overlayCache.entries())
        if (overlay && overlay->activeInHierarchy()) out.push_back(overlay);
    return out;
}

void Scene::Reset() {
    SetEnableAndroidEscapeEvent(false);
    // Replaces the whole state in one step: caches, history and popup stack go, and the
    // transitions are built anew, so ones added through RegisterTransition must be registered
    // again. The next ChangeTo finds no current scene and runs Init.
    S() = scene_detail::State();
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("Scene", [] { Scene::Reset(); });
}  // namespace
