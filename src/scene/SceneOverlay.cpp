// Scene manager: overlays, the input lock, the back key, blur and the queries of screens.
#include <algorithm>
#include <cctype>

#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Collider.h"
#include "runtime/input/Input.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/Renderer.h"
#include "runtime/store/Resources.h"
#include "runtime/time/Time.h"
#include "runtime/tween/Tween.h"
#include "scene/IndicatorWithMessage.h"
#include "scene/MessageBlock.h"
#include "scene/Scene.h"
#include "scene/ScreenBlurEffect.h"
#include "scene/detail/SceneCamera.h"
#include "scene/detail/SceneState.h"
#include "ui/GlimUIManager.h"

using scene_detail::S;

namespace {

// Keeps the dispatcher that got the hook, so that the later Remove goes to the same object the
// hook id came from, even if Instance() has changed since.
rt::Ref<GlimUIManager>& HookedDispatcher() {
    static rt::Ref<GlimUIManager> m;
    return m;
}

std::string& GraphicsDeviceNameRef() {
    static std::string name = "Headless";
    return name;
}

// Replaces any running blur tweens of the effect with tweens of its size and iterations to these
// values over 0.3 s; returns the size tween.
rt::Tween TweenBlur(const rt::Ref<ScreenBlurEffect>& fx, float size, int iterations) {
    // Both tweens below carry the effect as their target, so this one call ends an earlier pair.
    // Otherwise an old and a new fade would write the same fields in the same frames.
    rt::Tweens::KillTarget(fx.get());
    ScreenBlurEffect* e = fx.get();
    rt::Ref<rt::Component> link = fx;
    rt::Tween sizeTween =
        rt::Tweens::FloatTo([e] { return e->blurSize; }, [e](float v) { e->blurSize = v; }, size, 0.3f).SetTarget(e).SetLink(link);
    // The iteration count is an integer, so it is tweened as a float and rounded on each write: on
    // the way from 1 to 3, a value of 2.2 is stored as 2.
    rt::Tweens::FloatTo([e] { return static_cast<float>(e->blurIterations); },
                        [e](float v) { e->blurIterations = rt::mathf::RoundToInt(v); }, static_cast<float>(iterations), 0.3f)
        .SetTarget(e)
        .SetLink(link);
    // Both tweens last 0.3 s, so a completion callback on the size tween can stand for the end of
    // the pair.
    return sizeTween;
}

}  // namespace

// --- overlays ----------------------------------------------------------------------------------

void Scene::ShowOverlay(const std::string& overlayName, const rt::Value& param) {
    if (!S().overlayCache.Contains(overlayName)) {
        scene_detail::LogMissing("overlay", overlayName);
        return;
    }
    rt::Ref<rt::GameObject> overlay = S().overlayCache.Find(overlayName);
    // A known name can still yield no object; that case ends silently, while an unknown name is
    // logged above.
    if (!overlay) return;
    // The overlay is active before it gets its messages, and CloseOverlay sends the leave message
    // before switching it off, so the handler runs on an active object both times.
    overlay->SetActive(true);
    overlay->SendMessage("DoDataExchange", {}, true);
    // Without a parameter the overlay passes itself, so the handler does not receive a none value.
    overlay->SendMessage("OnEnterUIOveray", param.isNone() ? rt::Value(overlay) : param, true);
    SetCurtain(overlay, false);
}

void Scene::CloseOverlay(const std::string& overlayName) {
    if (!S().overlayCache.Contains(overlayName)) {
        scene_detail::LogMissing("overlay", overlayName);
        return;
    }
    rt::Ref<rt::GameObject> overlay = S().overlayCache.Find(overlayName);
    if (!overlay) return;
    overlay->SendMessage("OnLeaveUIOveray", {}, true);
    overlay->SetActive(false);
    // The curtain stays on while the overlay is closed; ShowOverlay lifts it only after the enter
    // messages have run.
    SetCurtain(overlay, true);
}

// --- input lock --------------------------------------------------------------------------------

void Scene::Lock(bool enableCurtain, const std::string& message) {
    rt::Log::Info("Scene.Lock");
    // Only the top layer needs a curtain here: opening a popup has already put curtains on what
    // lies under it. With neither a popup nor a scene, just the flag and the optional indicator
    // change.
    if (S().currentPopup) {
        SetCurtain(S().currentPopup, true);
    } else if (S().currentScene) {
        scene_detail::SetSceneAndOverlayCurtains(true);
    }
    if (enableCurtain) IndicatorWithMessage::Show(message);
    S().isLocked = true;
}

void Scene::Unlock() {
    rt::Log::Info("Scene.UnLock");
    // The same choice as in Lock, so with a popup open the curtains of the scene and overlays
    // below it stay on.
    if (S().currentPopup) {
        SetCurtain(S().currentPopup, false);
    } else if (S().currentScene) {
        scene_detail::SetSceneAndOverlayCurtains(false);
    }
    // Nothing records whether Lock showed the indicator, so it is hidden in either case.
    IndicatorWithMessage::Hide();
    S().isLocked = false;
}

bool Scene::IsLocked() { return S().isLocked; }

// --- back key ----------------------------------------------------------------------------------

bool Scene::EnableAndroidEscapeEvent() { return S().enableAndroidEscapeEvent; }

void Scene::SetEnableAndroidEscapeEvent(bool on) {
    // Remove first, then add: the poll is hooked at most once.
    if (GlimUIManager* old = HookedDispatcher().get()) old->OnInputUpdate.Remove(S().escapeHookId);
    HookedDispatcher().reset();
    S().escapeHookId = 0;
    if (on) {
        if (rt::Ref<GlimUIManager> m = GlimUIManager::Instance()) {
            S().escapeHookId = m->OnInputUpdate.Add([] { Scene::OnAndroidEscape(); });
            HookedDispatcher() = m;
        }
    }
    S().enableAndroidEscapeEvent = on;
}

float Scene::PassTime() { return static_cast<float>(S().passTime); }

void Scene::OnAndroidEscape() {
    // Time is added before any return, so frames that are locked or have no key release also count
    // towards the interval.
    S().passTime += rt::Time::deltaTime();
    // Every build counts as a device here: the window's Escape is the back key.
    if (S().isLocked || !rt::Input::backKeyReleased()) return;
    // A release 0.4 s after the last handled one is dropped, not kept for later, and does not
    // restart the wait; one at 1.1 s is handled and sets the count back to 0.
    if (S().passTime >= ESCAPE_TIME_INTERVAL) {
        S().passTime = 0;
        Escape();
    }
}

void Scene::Escape() {
    // Neither the lock nor the interval is tested here; those checks belong to the poll, so a
    // direct call always goes through to the popup or scene.
    rt::Ref<rt::GameObject> target = S().currentPopup ? S().currentPopup : S().currentScene;
    if (!target) {
        rt::Log::Warning("Escape : Does not response any scene or popup.");
        return;
    }
    target->SendMessage("OnEscape");
}

// --- blur and banner ---------------------------------------------------------------------------

std::string Scene::GraphicsDeviceName() { return GraphicsDeviceNameRef(); }
void Scene::SetGraphicsDeviceName(std::string name) { GraphicsDeviceNameRef() = std::move(name); }

bool Scene::SupportsFastBlur() {
    std::string name = GraphicsDeviceNameRef();
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values other than EOF.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name.find("adreno") == std::string::npos;
}

rt::Ref<rt::GameObject> Scene::BlurReplacement() { return S().blurReplacement; }

void Scene::SetBlur(const rt::Ref<rt::Camera>& cam, bool on) {
    if (!SupportsFastBlur()) {
        // The message block stands in for the blur on these devices.
        if (on) {
            // One block serves all cameras. It is created on first use and afterwards only
            // switched on and off, so switching off needs no camera.
            if (!S().blurReplacement) {
                MessageBlock::EnsureTemplate();
                S().blurReplacement = rt::Templates::Instantiate(MessageBlock::kTemplateName);
                if (S().blurReplacement) S().blurReplacement->SetName("blurReplacement");
            }
            rt::Ref<rt::GameObject> block = S().blurReplacement;
            if (!block) return;
            block->SetActive(true);
            if (auto mb = block->GetComponent<MessageBlock>()) {
                mb->fadeTarget = 0.85f;
                mb->Show(cam);
            }
        } else if (S().blurReplacement) {
            S().blurReplacement->SetActive(false);
        }
        return;
    }
    if (!cam) return;
    rt::GameObject& go = cam->gameObject();
    rt::Ref<ScreenBlurEffect> fx = go.GetComponent<ScreenBlurEffect>();
    if (on) {
        if (!fx) fx = go.AddComponent<ScreenBlurEffect>();
        fx->downsample = 2;
        fx->shader = "Hidden/FastBlur";
        // Each switch-on starts sharp, at size 0 with one iteration, even if a fade-out was still
        // running; the tween then rises to 9 and 3.
        fx->blurSize = 0;
        fx->blurIterations = 1;
        TweenBlur(fx, 9, 3);
        fx->SetEnabled(true);
    } else if (fx) {
        rt::Ref<ScreenBlurEffect> keep = fx;
        // The effect stays enabled until the fade to 0 has finished; disabling it at once would
        // cut the blur off without a fade.
        TweenBlur(fx, 0, 1).OnComplete([keep] {
            if (keep) keep->SetEnabled(false);
        });
    }
}

void Scene::SetBlur(const rt::Ref<rt::Camera>& cam, bool on, rt::Color color) {
    // This must come first, since it may create the block that is coloured next. Where no
    // replacement block exists, the colour has no effect.
    SetBlur(cam, on);
    if (S().blurReplacement)
        if (auto mb = S().blurReplacement->GetComponent<MessageBlock>()) mb->SetPlaneColor(color);
}

// Lays a box collider over the bottom strip of the camera's view, 0.078125 of its height. An
// existing box collider on the camera object is reused and resized, so repeated calls do not pile
// up colliders.
void Scene::BlockBanner(const rt::Ref<rt::Camera>& cam) {
    if (!cam) return;
    rt::GameObject& go = cam->gameObject();
    rt::Ref<rt::BoxCollider> box = go.GetComponent<rt::BoxCollider>();
    if (!box) box = go.AddComponent<rt::BoxCollider>();
    const scene_detail::CameraView v = scene_detail::ViewOf(*cam);
    constexpr float kStrip = 0.078125f;
    if (v.toolkit) {
        const float w = v.width, h = v.height;
        // 0.0390625 is half the strip, which puts the centre half a strip above the lower edge.
        // With h = 1280 the strip is 100 high; measured from h / 2 its centre is at -590, covering
        // -640 to -540, and measured from h it is at -1230.
        const float a = v.ownOriginCenter ? h - h * 0.0390625f : h / 2 - h * 0.0390625f;
        box->SetSize({w, h * kStrip, 1});
        box->SetCenter({0, -a, 1});
    } else {
        const float os = cam->orthographicSize();
        // orthographicSize is half the view height, hence the factor 2. For os = 5 the strip is
        // 0.78125 high and centred at -4.609375, so its lower edge meets the view's edge at -5.
        box->SetSize({2 * os * cam->aspect(), 2 * os * kStrip, 0.1f});
        box->SetCenter({0, -(os - os * kStrip), 1});
    }
    box->SetEnabled(true);
}

// --- cameras -----------------------------------------------------------------------------------

rt::Ref<rt::Camera> Scene::SceneCamera() { return GetCamera(S().currentScene); }
rt::Ref<rt::Camera> Scene::PopupCamera() { return GetCamera(S().currentPopup); }

rt::Ref<rt::Camera> Scene::TopOverlayCamera() {
    rt::Ref<rt::Camera> best;
    for (const auto& [name, overlay] : S().overlayCache.entries()) {
        if (!overlay || !overlay->activeInHierarchy()) continue;
        rt::Ref<rt::Camera> cam = GetCamera(overlay);
        // Overlay cameras at depth 0 or below do not count. On equal depths the earlier cache
        // entry wins, because the comparison below is strict.
        if (!cam || !(cam->depth() > 0)) continue;
        if (!best || cam->depth() > best->depth()) best = cam;
    }
    return best;
}

rt::Ref<rt::Camera> Scene::FindCameraForObject(const rt::Ref<rt::GameObject>& go) {
    for (rt::GameObject* g = go.get(); g; g = g->parentPtr()) {
        // Objects without a handler are passed over, and a handler with no camera beneath it does
        // not end the climb; the search goes on with its parent.
        if (!GetHandler(rt::RefOf(g))) continue;
        if (auto cam = g->GetComponentInChildren<rt::Camera>()) return cam;
    }
    return {};
}

// --- handlers and lookups ----------------------------------------------------------------------

rt::Ref<rt::Component> Scene::GetHandler(const rt::Ref<rt::GameObject>& go) {
    if (!go) return {};
    for (const auto& c : go->components())
        if (!c->isDestroyed() && dynamic_cast<IHandlerBase*>(c.get())) return rt::Ref<rt::Component>(c);
    return {};
}

rt::Ref<rt::GameObject> Scene::FindInChildren(const rt::Ref<rt::GameObject>& go, std::string_view name) {
    if (!go) return {};
    return go->FindFirst(false, [name](const rt::GameObject& g) { return g.name() == name; });
}

rt::Bounds Scene::GetRenderBound(const rt::Ref<rt::GameObject>& go) {
    if (!go) return {};
    // The box starts as a point at the object's position, so that point is always included: at x =
    // 0 with a renderer from 4 to 6, the result spans 0 to 6. Without renderers it keeps zero
    // size.
    rt::Bounds b{go->transform().position(), {}};
    for (const auto& r : go->GetComponentsInChildren<rt::Renderer>())
        if (r) b.Encapsulate(r->bounds());
    return b;
}

rt::Bounds Scene::GetBound(const rt::Ref<rt::GameObject>& go) {
    if (!go) return {};
    rt::Bounds b = GetRenderBound(go);
    for (const auto& c : go->GetComponentsInChildren<rt::Collider>())
        if (c) b.Encapsulate(c->bounds());
    // Unlike GetRenderBound, the centre is returned relative to the object: bounds from 10 to 14
    // on an object at x = 10 give a centre of 2. The size remains in world units.
    b.center -= go->transform().position();
    return b;
}

rt::Vec2 Scene::GetCameraSizeInWorldSpace(const rt::Ref<rt::Camera>& cam) {
    if (!cam) return {};
    const scene_detail::CameraView v = scene_detail::ViewOf(*cam);
    return {v.width, v.height};
}
