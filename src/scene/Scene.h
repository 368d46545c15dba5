#pragma once
// Scene: the static navigation manager every screen hangs on.
//
// All screens live in one loaded engine scene, as the direct children ("members") of three root
// objects whose names contain "GameScene", "PopupWnd" and "UIOverlay". Each member has a child
// "cam" with a camera, a child "curtain" with a box collider (an invisible touch blocker) and a
// handler component (IHandlerBase plus IGameScene, IPopupWnd or IUIOverlay). The manager caches
// the members by object name and switches them on and off:
//  - scenes: one is current; ChangeTo runs the out half of a named transition on the old scene,
//    then the in half on the new one, each half SceneChangeTime() / 2; Back goes back through the
//    history of the last ten left scenes;
//  - popups: a stack, the newest on top; each opens over the one below with a higher camera depth
//    and curtains on everything under it; QueuePopup puts a follow-up behind the top popup that
//    opens once it has closed; the close callback receives the close result;
//  - overlays: any number beside the scene.
// The handlers hear about it by messages by name, in this order for a scene change:
// "OnWillLeaveScene", "OnLeaveScene" (old scene), "DoDataExchange", "OnEnterScene",
// "OnDidEnterScene" (new scene); popups "DoDataExchange", "OnEnterPopup", "OnDidEnterPopup",
// "OnWillLeavePopup", "OnLeavePopup"; overlays "DoDataExchange", "OnEnterUIOveray",
// "OnLeaveUIOveray"; "OnCurtainActive" on every curtain switch; "OnEscape" for the back key.
//
// Names that arrive from callers are looked up in the caches only. An unknown scene, popup,
// overlay or transition name is logged as an error and changes nothing; it never ends the
// process.
//
// Routines run on the shared runner (TaskManager), whose first step runs inside the starting
// call: a popup without an animation is shown or closed, close callback included, within the
// call; the first ChangeTo of a run enters its scene within the call.
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/render/Camera.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/Value.h"
#include "scene/IHandlerBase.h"
#include "scene/Transition.h"
#include "util/CircularQuene.h"

class Scene {
public:
    using Callback = std::function<void(const rt::Value& result)>;

    // One entry of the popup stack: the popup, its parameter, its close callback and the
    // follow-ups queued behind it.
    class PopupItem {
    public:
        rt::Ref<rt::GameObject> popup;
        bool hasShown = false;
        rt::Value param;
        Callback callback;
        std::list<PopupItem> queue;

        PopupItem(rt::Ref<rt::GameObject> popup_, rt::Value param_, Callback callback_);
        // A copy has an empty queue of its own: only popup, param, callback and hasShown travel.
        PopupItem(const PopupItem& item);
        PopupItem(PopupItem&&) noexcept = default;
        PopupItem& operator=(const PopupItem&) = delete;
        PopupItem& operator=(PopupItem&&) noexcept = default;

        void CopyTo(PopupItem& item) const;
        bool HasNext() const { return !queue.empty(); }
        void Append(PopupItem item);
        // This item becomes its first follow-up (not yet shown) and keeps the remaining ones.
        void Next();
    };

    static constexpr const char* kGameSceneName = "GameScene";
    static constexpr const char* kPopupWndName = "PopupWnd";
    static constexpr const char* kUIOverlayName = "UIOverlay";
    static constexpr float ESCAPE_TIME_INTERVAL = 1.0f;

    // --- screens and scene changes ---------------------------------------------------------
    // Builds the three caches from the roots of the loaded engine scenes; every member is
    // deactivated. False (logged) when a root is missing; the caches before it are built.
    static bool Init();
    static void ChangeTo(const std::string& sceneName, const rt::Value& param = {});
    // Changes back to the newest history entry; false when the history is empty.
    static bool Back(const rt::Value& param = {});
    static void ClearHistory();
    static void AddHistory(const std::string& name);
    static const CircularQuene<std::string>& History();

    static std::shared_ptr<Transition> CreateTransition(const std::string& sceneName, bool isEnter);
    static std::string TransitionName();
    // Selects a registry entry; an unknown name is logged and leaves the transition as it was.
    static void SetTransitionName(const std::string& name);
    // Adds or replaces a transition of the registry (the spotlight area registers its own).
    static void RegisterTransition(std::shared_ptr<Transition> transition);
    static std::shared_ptr<Transition> FindTransition(const std::string& name);
    static float SceneChangeTime();
    static void SetSceneChangeTime(float seconds);  // stores max(0, seconds)

    // --- engine-scene change (SceneEngineChange.cpp) ----------------------------------------
    // Replaces the engine scene by the registered scene `engineSceneName` (through the loading
    // scene `loadingScene` unless it is "PASS"), then changes to `sceneName` of it with `param`.
    static void ChangeEngineScene(const std::string& engineSceneName, const std::string& sceneName,
                                  const rt::Value& param, const std::string& loadingScene);
    static rt::Task LoadAdditiveScene(std::string sname, float minTranstionSec);
    static float LoadingProgress();

    static rt::Ref<rt::GameObject> CurrentScene();
    static bool HasEnteredFirstScene();
    static bool MoveBackward();
    static float PopupBaseDepth();

    // The four steps of a change that the transition halves call.
    static void OnWillLeaveScene();
    static void OnDidLeaveScene(const rt::Ref<rt::GameObject>& nextScene);
    static void OnWillEnterScene(const rt::Value& param);
    static void OnDidEnterScene();

    static rt::Ref<rt::Camera> GetCamera(const rt::Ref<rt::GameObject>& sceneMember);
    static rt::Ref<rt::GameObject> GetCurtain(const rt::Ref<rt::GameObject>& sceneMember);
    static void SetCurtain(const rt::Ref<rt::GameObject>& sceneMember, bool isOn);

    // Cached members by name (none when unknown).
    static rt::Ref<rt::GameObject> FindSceneMember(std::string_view name);
    static rt::Ref<rt::GameObject> FindPopupMember(std::string_view name);
    static rt::Ref<rt::GameObject> FindOverlayMember(std::string_view name);

    // --- popups ----------------------------------------------------------------------------
    // Opens the popup now, above everything. False only for an unknown name (nothing changes).
    static bool ShowPopup(const std::string& popupName, const rt::Value& param = {}, Callback onClose = {});
    // Opens it now when no popup is open, else queues it behind the top popup.
    static void QueuePopup(const std::string& popupName, const rt::Value& param = {}, Callback onClose = {});
    // Closes the top popup (whatever name is given) with `result` for its callback. Refused
    // (false, a warning) while a popup is closing or showing; false without a log when none is
    // open.
    static bool ClosePopup(const std::string& popupName, const rt::Value& result = {});
    static bool IsPopupOpen();
    static bool IsPopupOpen(std::string_view popupName);
    static rt::Ref<rt::GameObject> CurrentPopup();
    static bool RegistPopup(const rt::Ref<rt::GameObject>& popupRoot);
    static void ClearQueuePopup();
    static void ClearPopupStack();
    static int PopupStackCount();
    static bool IsPopupClosing();
    static int PopupShowAnimationCount();
    static bool IsPopupShowing() { return PopupShowAnimationCount() > 0; }

    // --- overlays, input lock, back key ----------------------------------------------------
    static void ShowOverlay(const std::string& overlayName, const rt::Value& param = {});
    static void CloseOverlay(const std::string& overlayName);

    // Locks input with curtains; with enableCurtain also shows the activity indicator. Locks do
    // not nest: one Unlock ends them all.
    static void Lock(bool enableCurtain, const std::string& message);
    static void Lock() { Lock(false, ""); }
    static void Lock(const std::string& message) { Lock(true, message); }
    static void Lock(const char* message) { Lock(true, std::string(message ? message : "")); }
    static void Lock(bool enableCurtain) { Lock(enableCurtain, "Loading..."); }
    static void Unlock();
    static bool IsLocked();

    // Hooks the back-key poll on the touch dispatcher's per-update event (at most once).
    static bool EnableAndroidEscapeEvent();
    static void SetEnableAndroidEscapeEvent(bool on);
    // The poll: counts frame time; a back key released this frame is handled when at least
    // ESCAPE_TIME_INTERVAL has passed since the last handled one and input is not locked.
    static void OnAndroidEscape();
    // "OnEscape" to the top popup, else the scene.
    static void Escape();
    static float PassTime();

    // --- broadcasts and queries ------------------------------------------------------------
    // Sends the message to the current scene (whether active or not), the active popups of the
    // stack from the top down and the active overlays, each when it has a component of type T.
    // True when at least one of them has one.
    template <class T>
    static bool SendMessage(std::string_view messageName, const rt::Value& param = {}, bool requireReceiver = false) {
        bool sent = false;
        for (const auto& screen : OpenScreens()) {
            if (!screen || !screen->GetComponent<T>()) continue;
            screen->SendMessage(messageName, param, requireReceiver);
            sent = true;
        }
        return sent;
    }

    // The GPU name as the platform reports it ("Headless" until set); blur is refused on
    // devices whose name contains "adreno" in any case.
    static std::string GraphicsDeviceName();
    static void SetGraphicsDeviceName(std::string name);
    static bool SupportsFastBlur();
    static void SetBlur(const rt::Ref<rt::Camera>& cam, bool on);
    static void SetBlur(const rt::Ref<rt::Camera>& cam, bool on, rt::Color color);
    static rt::Ref<rt::GameObject> BlurReplacement();
    static void BlockBanner(const rt::Ref<rt::Camera>& cam);

    static rt::Ref<rt::Camera> SceneCamera();
    static rt::Ref<rt::Camera> PopupCamera();
    static rt::Ref<rt::Camera> TopOverlayCamera();
    static rt::Ref<rt::Camera> FindCameraForObject(const rt::Ref<rt::GameObject>& go);

    static rt::Ref<rt::Component> GetHandler(const rt::Ref<rt::GameObject>& go);
    template <class T>
    static bool HasHandlerTyped(const rt::Ref<rt::GameObject>& go) {
        return go && bool(go->GetComponent<T>());
    }
    template <class T>
    static rt::Ref<T> GetHandlerTyped(const rt::Ref<rt::GameObject>& go) {
        return go ? go->GetComponent<T>() : rt::Ref<T>();
    }
    // go itself or its nearest ancestor with a component of type T.
    template <class T>
    static rt::Ref<rt::GameObject> FindHandler(const rt::Ref<rt::GameObject>& go) {
        for (rt::GameObject* g = go.get(); g; g = g->parentPtr())
            if (g->GetComponent<T>()) return rt::RefOf(g);
        return {};
    }
    // The scene member that contains go.
    static rt::Ref<rt::GameObject> FindSceneRoot(const rt::Ref<rt::GameObject>& go) { return FindHandler<IGameScene>(go); }
    static bool IsSceneRoot(const rt::Ref<rt::GameObject>& go) { return HasHandlerTyped<IGameScene>(go); }
    // The first active object of go's hierarchy (go first) with that name.
    static rt::Ref<rt::GameObject> FindInChildren(const rt::Ref<rt::GameObject>& go, std::string_view name);
    static rt::Bounds GetRenderBound(const rt::Ref<rt::GameObject>& go);
    static rt::Bounds GetBound(const rt::Ref<rt::GameObject>& go);
    static rt::Vec2 GetCameraSizeInWorldSpace(const rt::Ref<rt::Camera>& cam);

    // A fresh manager: empty caches, stack and history, the start values of every field and a
    // fresh transition registry. For tests and after an engine reset; no change may be running.
    static void Reset();

    // The scene area's registration (called by the composition root): its object templates.
    static void RegisterArea();

private:
    // The current scene, then the popups of the stack from the top down that are active, then
    // the active overlays in cache order.
    static std::vector<rt::Ref<rt::GameObject>> OpenScreens();
};
