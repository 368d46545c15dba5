/*
 * Fades, spins, shows, hides and places scene objects. Both fades first resolve the object to a
 * ColoredObject, which hides whether the colour sits in a sprite, a text mesh or a material, and
 * then run one shared colour tween on it. The address of that colour holder is the key for tweens,
 * so a new fade can find and finish the previous one before it reads the current colour. The tween
 * callbacks come back to Activate and Deactivate, which also work on their own.
 */
#include "util/SceneObjectExt2.h"

#include "runtime/render/Camera.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/Screen.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"

namespace VHCommon {

// --- ColoredObject ---------------------------------------------------------------------------

ColoredObject ColoredObject::OfSprite(const rt::Ref<rt::SpriteRenderer>& s) {
    // An empty handle gives Kind::None, so the bool test of the result tells callers whether there
    // is anything to colour.
    ColoredObject c;
    c.kind_ = s ? Kind::Sprite : Kind::None;
    c.sprite_ = s;
    return c;
}

ColoredObject ColoredObject::OfTextMesh(const rt::Ref<rt::TextMesh>& t) {
    ColoredObject c;
    c.kind_ = t ? Kind::TextMesh : Kind::None;
    c.text_ = t;
    return c;
}

ColoredObject ColoredObject::OfMaterial(std::shared_ptr<rt::Material> m) {
    ColoredObject c;
    // The kind must be settled before the move below, which leaves m empty.
    c.kind_ = m ? Kind::Material : Kind::None;
    c.material_ = std::move(m);
    return c;
}

rt::Color ColoredObject::color() const {
    switch (kind_) {
        // The handle is tested again on each call because a tween keeps its copy of this object
        // and the sprite can go away in the meantime. The material needs no such test: the
        // shared_ptr was non-null when the kind was set and keeps it alive.
        case Kind::Sprite: return sprite_ ? sprite_->color() : rt::Color::Clear();
        case Kind::TextMesh: return text_ ? text_->color() : rt::Color::Clear();
        case Kind::Material: return material_->GetColor(rt::Material::kMainColor);
        case Kind::None: break;
    }
    return rt::Color::Clear();
}

void ColoredObject::SetColor(rt::Color c) const {
    switch (kind_) {
        case Kind::Sprite:
            if (sprite_) sprite_->SetColor(c);
            break;
        case Kind::TextMesh:
            if (text_) text_->SetColor(c);
            break;
        case Kind::Material: material_->SetColor(rt::Material::kMainColor, c); break;
        case Kind::None: break;
    }
}

const void* ColoredObject::target() const {
    switch (kind_) {
        case Kind::Sprite: return sprite_.get();
        case Kind::TextMesh: return text_.get();
        case Kind::Material: return material_.get();
        case Kind::None: break;
    }
    return nullptr;
}

// --- SceneObjectExt2 -------------------------------------------------------------------------

namespace {

rt::Tween ColorTween(const rt::Ref<rt::GameObject>& go, const ColoredObject& target, rt::Color to, float duration) {
    // Both lambdas hold their own copy of the target, since the tween goes on after the caller's
    // variable is gone. SetTarget must use the same address that FadeTarget passes to
    // CompleteTargetQuietly, or a later fade would not find this one.
    return rt::Tweens::ColorTo([target] { return target.color(); }, [target](rt::Color c) { target.SetColor(c); },
                               to, duration)
        .SetTarget(target.target())
        .SetLink(go);
}

// The colour target a fade works on, its running fade completed first without any of its
// callbacks (a fade-out's end would hide what the new fade shows); none (a warning) when the
// object has nothing to colour.
ColoredObject FadeTarget(const rt::Ref<rt::GameObject>& go) {
    const ColoredObject target = SceneObjectExt2::FindColoredObject(go);
    if (!target) {
        rt::Log::Warning("SceneObject [" + (go ? go->name() : std::string()) + "] Has no color property");
        return {};
    }
    rt::Tweens::CompleteTargetQuietly(target.target());
    return target;
}

}  // namespace

ColoredObject SceneObjectExt2::FindColoredObject(const rt::Ref<rt::GameObject>& go) {
    if (!go) return {};
    auto renderer = go->GetComponent<rt::Renderer>();
    // A missing shared material rules out sprites and text meshes too, since this test comes
    // before the component lookups.
    if (!renderer || !renderer->sharedMaterial()) return {};
    if (auto sprite = go->GetComponent<rt::SpriteRenderer>()) return ColoredObject::OfSprite(sprite);
    if (auto text = go->GetComponent<rt::TextMesh>()) return ColoredObject::OfTextMesh(text);
    // The property is looked up on the shared material, but the object's own instance is returned,
    // so a fade doesn't recolour other users of the shared one.
    if (renderer->sharedMaterial()->HasProperty(rt::Material::kMainColor))
        return ColoredObject::OfMaterial(renderer->material());
    rt::Log::Error("FindColoredObject Fail : " + go->name());
    return {};
}

rt::Tween SceneObjectExt2::FadeIn(const rt::Ref<rt::GameObject>& go, float duration, float targetAlpha,
                                  std::function<void()> onComplete) {
    rt::Log::Info("RunFadeInTween");
    const ColoredObject target = FadeTarget(go);
    if (!target) return {};
    // Read only after FadeTarget has completed the running fade, so r, g and b are that fade's end
    // values and not a state halfway.
    rt::Color c = target.color();
    target.SetColor({c.r, c.g, c.b, 0});
    rt::Ref<rt::GameObject> obj = go;
    return ColorTween(go, target, {c.r, c.g, c.b, targetAlpha}, duration)
        .OnStart([obj] { Activate(obj); })
        .OnComplete([done = std::move(onComplete)] {
            // Calling an empty std::function throws, and the default argument is an empty one.
            if (done) done();
        });
}

rt::Tween SceneObjectExt2::FadeOut(const rt::Ref<rt::GameObject>& go, float duration, bool deActivate,
                                   std::function<void()> onComplete) {
    rt::Log::Info("RunFadeOutTweener");
    const ColoredObject target = FadeTarget(go);
    if (!target) return {};
    const rt::Color c = target.color();
    rt::Ref<rt::GameObject> obj = go;
    // Only alpha moves; r, g and b stay, so a later FadeIn finds the same tint.
    return ColorTween(go, target, {c.r, c.g, c.b, 0}, duration)
        .OnStart([obj] { Activate(obj); })
        .OnComplete([obj, deActivate, done = std::move(onComplete)] { Deactivate(obj, deActivate, done); });
}

rt::Tween SceneObjectExt2::Round(const rt::Ref<rt::GameObject>& go, int32_t count, float dur, bool clockwise) {
    if (!go) return {};
    rt::Transform& t = go->transform();
    rt::Tweens::CompleteTargetQuietly(&t);
    // Two clockwise turns give 2 * -360 = -720 degrees. FastBeyond360 below lets the tween run
    // through the whole angle instead of the shortest way.
    const float angle = static_cast<float>(count) * (clockwise ? -360.0f : 360.0f);
    rt::Tween tw = rt::Tweens::LocalRotate(t, {0, 0, angle}, dur < 0 ? -dur : dur, rt::RotateMode::FastBeyond360)
                       .SetEase(rt::Ease::Linear);
    // The sign of dur is only a flag for looping: -2 means a turn of 2 seconds, repeated.
    if (dur < 0) tw.SetLoops(-1);
    return tw;
}

void SceneObjectExt2::Activate(const rt::Ref<rt::GameObject>& go) {
    if (!go) return;
    // Undoes both ways of hiding in Deactivate, as an earlier fade-out may have disabled just the
    // renderer of an object that is still active.
    if (auto r = go->GetComponent<rt::Renderer>()) r->SetEnabled(true);
    if (!go->activeSelf()) go->SetActive(true);
}

void SceneObjectExt2::Deactivate(const rt::Ref<rt::GameObject>& go, bool deactive, std::function<void()> onComplete) {
    if (!go) return;
    if (deactive) {
        go->SetActive(false);
    } else if (auto r = go->GetComponent<rt::Renderer>()) {
        r->SetEnabled(false);
    } else {
        rt::Log::Warning("Deactivate On Empty sceneObejct");
    }
    // Runs last, so the callback finds the object already hidden; it also runs when there was no
    // renderer to disable.
    if (onComplete) onComplete();
}

void SceneObjectExt2::PositionFromBottom(const rt::Ref<rt::GameObject>& go, float pixelOffset) {
    if (!go) return;
    auto cam = rt::Camera::main();
    if (!cam) {
        rt::Log::Warning("PositionFromBottom: no main camera");
        return;
    }
    auto r = go->GetComponent<rt::Renderer>();
    const float h = r ? r->bounds().extents.y : 0.0f;
    const float s = cam->orthographicSize();
    const float screenHeight = static_cast<float>(rt::Screen::height());
    // The view is 2 * s units high, so one pixel is 2 * s / screenHeight units. With s = 5, a
    // height of 1000 and an offset of 100 the lift is 1.
    const float lift = screenHeight > 0 ? s / screenHeight * 2.0f * pixelOffset : 0.0f;
    rt::Vec3 p = go->transform().localPosition();
    // The view's bottom is taken as -s, and h raises the centre by half the object's height. With
    // the lift of 1 and h = 0.5 this gives 1 + 0.5 - 5 = -3.5.
    p.y = lift + h - s;
    go->transform().SetLocalPosition(p);
}

}  // namespace VHCommon
