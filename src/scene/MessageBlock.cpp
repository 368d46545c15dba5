#include "scene/MessageBlock.h"

#include "runtime/kernel/Log.h"
#include "runtime/render/MeshFilter.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/Renderer.h"
#include "runtime/store/Resources.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/tween/Tween.h"
#include "scene/detail/SceneCamera.h"
#include "util/SceneObjectExt2.h"

namespace {

// The plane's colour lives in its renderer's own material.
rt::Renderer* PlaneRenderer(const rt::Ref<rt::GameObject>& plane) {
    return plane ? plane->GetComponent<rt::Renderer>().get() : nullptr;
}

// The plane's material, with any running fade of it completed quietly (a hide's switch-off must
// not run inside the show that replaces it); none (and a warning) when the plane has no renderer
// to fade.
std::shared_ptr<rt::Material> PlaneMaterialForFade(const rt::Ref<rt::GameObject>& plane) {
    rt::Renderer* r = PlaneRenderer(plane);
    if (!r) {
        rt::Log::Warning("SceneObject [" + (plane ? plane->name() : std::string()) + "] Has no color property");
        return nullptr;
    }
    auto mat = r->material();
    rt::Tweens::CompleteTargetQuietly(mat.get());
    return mat;
}

// A fade of the plane's alpha alone, linked to the plane, which is switched on when it starts.
rt::Tween FadePlane(const rt::Ref<rt::GameObject>& plane, const std::shared_ptr<rt::Material>& mat, float alpha,
                    float duration) {
    rt::Ref<rt::GameObject> go = plane;
    return rt::Tweens::Fade([mat] { return mat->color(); }, [mat](rt::Color v) { mat->SetColor(v); }, alpha, duration)
        .SetTarget(mat.get())
        .SetLink(go)
        .OnStart([go] { VHCommon::SceneObjectExt2::Activate(go); });
}

// The plane's fade in: at alpha 0 at once, then to `alpha` over `duration`. Only the alpha is
// tweened, so a tint given while the plane fades in (SetBlur with a colour) is kept.
void FadePlaneIn(const rt::Ref<rt::GameObject>& plane, float duration, float alpha) {
    rt::Log::Info("RunFadeInTween");
    auto mat = PlaneMaterialForFade(plane);
    if (!mat) return;
    rt::Color c = mat->color();
    c.a = 0;
    mat->SetColor(c);
    FadePlane(plane, mat, alpha, duration);
}

// The plane's fade out to alpha 0; then its renderer is switched off (the plane stays active)
// and `onComplete` runs.
void FadePlaneOut(const rt::Ref<rt::GameObject>& plane, float duration, std::function<void()> onComplete) {
    rt::Log::Info("RunFadeOutTweener");
    auto mat = PlaneMaterialForFade(plane);
    if (!mat) return;
    rt::Ref<rt::GameObject> go = plane;
    FadePlane(plane, mat, 0, duration).OnComplete([go, onComplete = std::move(onComplete)] {
        if (!go) return;
        if (auto r = go->GetComponent<rt::Renderer>()) r->SetEnabled(false);
        if (onComplete) onComplete();
    });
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
    // Turns of the circle, counter-clockwise, beyond 360 degrees, linear.
    VHCommon::SceneObjectExt2::Round(circle, 28, 60, false);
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
