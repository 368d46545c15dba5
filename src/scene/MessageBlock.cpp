#include "scene/MessageBlock.h"

#include "runtime/Log.h"
#include "runtime/MeshFilter.h"
#include "runtime/MeshRenderer.h"
#include "runtime/Renderer.h"
#include "runtime/Resources.h"
#include "runtime/SpriteRenderer.h"
#include "runtime/TextMesh.h"
#include "runtime/Tween.h"
#include "scene/detail/SceneCamera.h"

namespace {

// The plane's colour lives in its renderer's own material.
rt::Renderer* PlaneRenderer(const rt::Ref<rt::GameObject>& plane) {
    return plane ? plane->GetComponent<rt::Renderer>().get() : nullptr;
}

void Activate(rt::GameObject& go) {
    if (auto r = go.GetComponent<rt::Renderer>()) r->SetEnabled(true);
    if (!go.activeSelf()) go.SetActive(true);
}

// The plane's fade in: at alpha 0 at once, then to `alpha` over `duration`; the plane is switched
// on when the tween starts. Only the alpha is tweened, so a tint given while the plane fades in
// (SetBlur with a colour) is kept.
void FadePlaneIn(const rt::Ref<rt::GameObject>& plane, float duration, float alpha) {
    rt::Log::Info("RunFadeInTween");
    rt::Renderer* r = PlaneRenderer(plane);
    if (!r) {
        rt::Log::Warning("SceneObject [" + (plane ? plane->name() : std::string()) + "] Has no color property");
        return;
    }
    auto mat = r->material();
    rt::Tweens::CompleteTarget(mat.get());
    rt::Color c = mat->color();
    c.a = 0;
    mat->SetColor(c);
    rt::Ref<rt::GameObject> go = plane;
    rt::Tweens::Fade([mat] { return mat->color(); }, [mat](rt::Color v) { mat->SetColor(v); }, alpha, duration)
        .SetTarget(mat.get())
        .SetLink(go)
        .OnStart([go] {
            if (go) Activate(*go);
        });
}

// The plane's fade out to alpha 0; then its renderer is switched off (the plane stays active)
// and `onComplete` runs.
void FadePlaneOut(const rt::Ref<rt::GameObject>& plane, float duration, std::function<void()> onComplete) {
    rt::Log::Info("RunFadeOutTweener");
    rt::Renderer* r = PlaneRenderer(plane);
    if (!r) {
        rt::Log::Warning("SceneObject [" + (plane ? plane->name() : std::string()) + "] Has no color property");
        return;
    }
    auto mat = r->material();
    rt::Tweens::CompleteTarget(mat.get());
    rt::Ref<rt::GameObject> go = plane;
    rt::Tweens::Fade([mat] { return mat->color(); }, [mat](rt::Color v) { mat->SetColor(v); }, 0, duration)
        .SetTarget(mat.get())
        .SetLink(go)
        .OnStart([go] {
            if (go) Activate(*go);
        })
        .OnComplete([go, onComplete = std::move(onComplete)] {
            if (!go) return;
            if (auto rr = go->GetComponent<rt::Renderer>()) rr->SetEnabled(false);
            if (onComplete) onComplete();
        });
}

// Turns of the circle, counter-clockwise, beyond 360 degrees, linear.
void Spin(const rt::Ref<rt::GameObject>& circle, int count, float duration) {
    if (!circle) return;
    rt::Transform& t = circle->transform();
    rt::Tweens::CompleteTarget(&t);
    rt::Tweens::LocalRotate(t, {0, 0, count * 360.0f}, duration, rt::RotateMode::FastBeyond360).SetEase(rt::Ease::Linear);
}

}  // namespace

std::string MessageBlock::Text() const {
    if (message)
        if (auto tm = message->GetComponent<rt::TextMesh>()) return tm->text();
    return {};
}

void MessageBlock::SetText(const std::string& text) {
    if (message)
        if (auto tm = message->GetComponent<rt::TextMesh>()) tm->SetText(text);
}

rt::Vec3 MessageBlock::GetCameraScale(const rt::Camera& cam) {
    const scene_detail::CameraView v = scene_detail::ViewOf(cam);
    return {v.width, v.height, 1};
}

void MessageBlock::UpdateScale(const rt::Ref<rt::Camera>& cam) {
    if (!cam) return;
    const rt::Vec3 s = GetCameraScale(*cam);
    const float w = s.x;
    if (circle) circle->transform().SetLocalScale({w, w, w});
    if (message) {
        const float m = w * kMessageScale;
        message->transform().SetLocalScale({m, m, m});
        message->transform().SetLocalPosition({0, -0.15f * w, 1});
    }
    if (plane) plane->transform().SetLocalScale(s);
}

void MessageBlock::Show(const rt::Ref<rt::Camera>& cam) {
    if (!cam) return;
    gameObject().SetParent(cam->gameObjectRef());
    FadePlaneIn(plane, 0.3f, fadeTarget);
    Spin(circle, 28, 60);
    transform().SetLocalPosition({0, 0, 1});
    UpdateScale(cam);
    const scene_detail::CameraView v = scene_detail::ViewOf(*cam);
    if (v.toolkit && v.originBottomLeft)
        transform().SetLocalPosition({v.extents.x + v.extents.width / 2, v.extents.y + v.extents.height / 2, 1});
}

void MessageBlock::Hide() {
    rt::Ref<rt::GameObject> self = gameObjectRef();
    FadePlaneOut(plane, 0.3f, [self] {
        if (self) self->SetActive(false);
    });
}

void MessageBlock::SetPlaneColor(rt::Color color) {
    if (rt::Renderer* r = PlaneRenderer(plane)) r->material()->SetColor(color);
}

rt::Color MessageBlock::PlaneColor() const {
    rt::Renderer* r = PlaneRenderer(plane);
    return r ? r->material()->color() : rt::Color::Clear();
}

void MessageBlock::EnsureTemplate() {
    if (rt::Templates::Has(kTemplateName)) return;
    rt::Templates::Register(kTemplateName, [] {
        rt::Ref<rt::GameObject> root = rt::GameObject::Create(kTemplateName);
        auto block = root->AddComponent<MessageBlock>();
        block->plane = rt::GameObject::Create("plane", root);
        block->plane->AddComponent<rt::MeshFilter>();
        block->plane->AddComponent<rt::MeshRenderer>()->material()->SetColor({0, 0, 0, 0});
        block->circle = rt::GameObject::Create("circle", root);
        block->circle->AddComponent<rt::SpriteRenderer>();
        block->message = rt::GameObject::Create("message", root);
        block->message->AddComponent<rt::TextMesh>();
        return root;
    });
}
