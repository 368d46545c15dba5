// Scene manager: the popup stack, its follow-up queues and the show and close routines.

#include "runtime/kernel/Guarded.h"
#include "runtime/kernel/Log.h"
#include "scene/Scene.h"
#include "scene/detail/SceneState.h"
#include "util/TaskManager.h"

using scene_detail::S;

// --- PopupItem ---------------------------------------------------------------------------------

Scene::PopupItem::PopupItem(rt::Ref<rt::GameObject> popup_, rt::Value param_, Callback callback_)
    : popup(std::move(popup_)), param(std::move(param_)), callback(std::move(callback_)) {}

Scene::PopupItem::PopupItem(const PopupItem& item) { item.CopyTo(*this); }

void Scene::PopupItem::CopyTo(PopupItem& item) const {
    item.popup = popup;
    item.param = param;
    item.callback = callback;
    item.hasShown = hasShown;
}

void Scene::PopupItem::Append(PopupItem item) { queue.push_back(std::move(item)); }

void Scene::PopupItem::Next() {
    if (queue.empty()) return;
    hasShown = false;
    PopupItem first = std::move(queue.front());
    queue.pop_front();
    first.CopyTo(*this);
}

namespace {

// Ends the show count or the closing flag exactly once: when the routine finishes its steps, or
// when its frame is destroyed before that (the routine was stopped). A routine that can no
// longer finish therefore never leaves the manager refusing every later close.
class ShowCountGuard {
public:
    ShowCountGuard() { ++S().popupShowAnimationCount; }
    ~ShowCountGuard() { Release(); }
    ShowCountGuard(const ShowCountGuard&) = delete;
    ShowCountGuard& operator=(const ShowCountGuard&) = delete;
    void Release() {
        if (held_ && S().popupShowAnimationCount > 0) --S().popupShowAnimationCount;
        held_ = false;
    }

private:
    bool held_ = true;
};

class ClosingGuard {
public:
    ClosingGuard() { S().isPopupClosing = true; }
    ~ClosingGuard() { Release(); }
    ClosingGuard(const ClosingGuard&) = delete;
    ClosingGuard& operator=(const ClosingGuard&) = delete;
    void Release() {
        if (held_) S().isPopupClosing = false;
        held_ = false;
    }

private:
    bool held_ = true;
};

// Every show and close of a popup starts a new run of it; a routine whose run is no longer the
// latest has been overtaken by a newer show of the same popup.
unsigned BeginRun(const rt::GameObject& popup) { return ++S().popupRuns[popup.GetInstanceID()]; }
bool IsLatestRun(const rt::Ref<rt::GameObject>& popup, int id, unsigned run) {
    return popup && S().popupRuns[id] == run;
}

// Runs the popup's animation, if it has one, as a routine of the animation component: it stops
// with the component, and a stopped routine counts as ended for the waiter.
rt::Task RunAnimation(rt::Ref<rt::GameObject> popup, bool show) {
    if (!popup) co_return;
    rt::Ref<IAnimationHandler> anim = popup->GetComponent<IAnimationHandler>();
    auto* comp = dynamic_cast<rt::Component*>(anim.get());
    if (!comp || !comp->isActiveAndEnabled()) co_return;
    rt::Routine r = comp->StartCoroutine(show ? anim->CoShowAnimation() : anim->CoHideAnimation());
    co_await r;
}

void SetDepth(const rt::Ref<rt::GameObject>& popup, float depth) {
    if (auto cam = Scene::GetCamera(popup)) cam->SetDepth(depth);
}

rt::Task ShowRoutine(rt::Ref<rt::GameObject> popup, rt::Value param, rt::Ref<rt::GameObject> below) {
    if (!popup) co_return;
    const int id = popup->GetInstanceID();
    const unsigned run = BeginRun(*popup);
    ShowCountGuard counting;
    if (below) {
        auto belowCam = Scene::GetCamera(below);
        SetDepth(popup, (belowCam ? belowCam->depth() : Scene::PopupBaseDepth()) + 1);
        Scene::SetCurtain(below, true);
    } else {
        SetDepth(popup, Scene::PopupBaseDepth());
        scene_detail::SetSceneAndOverlayCurtains(true);
    }
    popup->SetActive(true);
    popup->SendMessage("DoDataExchange", {}, true);
    popup->SendMessage("OnEnterPopup", param.isNone() ? rt::Value(popup) : param, true);

    co_await RunAnimation(popup, true);

    // Shown again meanwhile: the newer show finishes what this one started.
    if (!IsLatestRun(popup, id, run)) co_return;
    if (S().currentPopup == popup) Scene::SetCurtain(popup, false);
    counting.Release();
    popup->SendMessage("OnDidEnterPopup");
}

void OpenItem(Scene::PopupItem& item, const rt::Ref<rt::GameObject>& below) {
    item.hasShown = true;
    if (!item.popup) return;
    rt::Log::Info(">>>>>>>>>>>>>>> [ " + item.popup->name() + " ]");
    TaskManager::StartRoutine(ShowRoutine(item.popup, item.param, below));
}

rt::Task CloseRoutine(rt::Ref<rt::GameObject> popup, std::function<void()> afterClose) {
    if (!popup) co_return;
    const int id = popup->GetInstanceID();
    const unsigned run = BeginRun(*popup);
    ClosingGuard closing;
    Scene::SetCurtain(popup, true);
    popup->SendMessage("OnWillLeavePopup");

    co_await RunAnimation(popup, false);

    // Shown again while it was closing: the popup stays open as the newer show left it. The
    // close has still taken its item off the stack, so its callback and follow-ups go on.
    const bool overtaken = popup && !IsLatestRun(popup, id, run);
    if (!overtaken) {
        if (popup) {
            popup->SendMessage("OnLeavePopup");
            popup->SetActive(false);
        }
        if (S().popupStack.empty()) {
            scene_detail::SetSceneAndOverlayCurtains(false);
        } else {
            Scene::SetCurtain(S().popupStack.back().popup, false);
        }
    }
    closing.Release();
    rt::Log::Info("RunCallBack");
    if (afterClose) afterClose();
}

}  // namespace

// --- operations --------------------------------------------------------------------------------

bool Scene::ShowPopup(const std::string& popupName, const rt::Value& param, Callback onClose) {
    if (!S().popupCache.Contains(popupName)) {
        scene_detail::LogMissing("popup", popupName);
        return false;
    }
    rt::Ref<rt::GameObject> popup = S().popupCache.Find(popupName);
    S().currentPopup = popup;
    rt::Ref<rt::GameObject> below = S().popupStack.empty() ? rt::Ref<rt::GameObject>() : S().popupStack.back().popup;
    S().popupStack.emplace_back(popup, param, std::move(onClose));
    OpenItem(S().popupStack.back(), below);
    return true;
}

void Scene::QueuePopup(const std::string& popupName, const rt::Value& param, Callback onClose) {
    if (!S().popupCache.Contains(popupName)) {
        scene_detail::LogMissing("popup", popupName);
        return;
    }
    if (S().popupStack.empty()) {
        ShowPopup(popupName, param, std::move(onClose));
        return;
    }
    S().popupStack.back().Append(PopupItem(S().popupCache.Find(popupName), param, std::move(onClose)));
}

bool Scene::ClosePopup(const std::string&, const rt::Value& result) {
    if (S().isPopupClosing) {
        rt::Log::Warning("Scene.ClosePopup : Another popup is closing.");
        return false;
    }
    if (S().popupShowAnimationCount > 0) {
        rt::Log::Warning("Scene.ClosePopup : Another popup is showing.");
        return false;
    }
    // After ClearPopupStack the current popup may still be set with nothing to close.
    if (!S().currentPopup || S().popupStack.empty()) return false;

    PopupItem closed = std::move(S().popupStack.back());
    S().popupStack.pop_back();
    rt::Ref<rt::GameObject> below = S().popupStack.empty() ? rt::Ref<rt::GameObject>() : S().popupStack.back().popup;
    const PopupItem copy(closed);
    if (closed.HasNext()) {
        closed.Next();
        S().popupStack.push_back(std::move(closed));
    }
    S().currentPopup = S().popupStack.empty() ? rt::Ref<rt::GameObject>() : S().popupStack.back().popup;

    rt::Log::Info("<<<<<<<<<<<<<<< [ " + (copy.popup ? copy.popup->name() : std::string()) + " ]");
    Callback callback = copy.callback;
    auto afterClose = [callback, below, result]() {
        if (callback) rt::GuardedCall("a popup close callback", [&] { callback(result); });
        if (!S().popupStack.empty() && !S().popupStack.back().hasShown) OpenItem(S().popupStack.back(), below);
    };
    TaskManager::StartRoutine(CloseRoutine(copy.popup, std::move(afterClose)));
    return true;
}

bool Scene::IsPopupOpen() { return bool(S().currentPopup); }

bool Scene::IsPopupOpen(std::string_view popupName) {
    for (auto it = S().popupStack.rbegin(); it != S().popupStack.rend(); ++it)
        if (it->popup && it->popup->name() == popupName) return true;
    return false;
}

rt::Ref<rt::GameObject> Scene::CurrentPopup() { return S().currentPopup; }

bool Scene::RegistPopup(const rt::Ref<rt::GameObject>& popupRoot) {
    if (!popupRoot) return false;
    if (S().popupCache.Contains(popupRoot->name())) {
        rt::Log::Error("'" + popupRoot->name() + "' is already registered.");
        return false;
    }
    S().popupCache.Put(popupRoot->name(), popupRoot);
    popupRoot->SetActive(false);
    return true;
}

void Scene::ClearQueuePopup() {
    for (auto& item : S().popupStack) item.queue.clear();
}

void Scene::ClearPopupStack() { S().popupStack.clear(); }

int Scene::PopupStackCount() { return static_cast<int>(S().popupStack.size()); }
bool Scene::IsPopupClosing() { return S().isPopupClosing; }
int Scene::PopupShowAnimationCount() { return S().popupShowAnimationCount; }
