// Tween shortcuts of the render and audio components. Each reads and writes through the
// component's own accessors, has the component (or material) as its target, and is linked to it
// so that it dies quietly when the component or material goes away.
#include "runtime/audio/AudioSource.h"
#include "runtime/canvas/Canvas.h"
#include "runtime/render/Material.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/tween/Tween.h"

namespace rt {

namespace {

// The lambdas hold a plain pointer and do not keep the component alive, so they depend on the
// link: UpdateRoot tests it before it reads or writes through them and kills the tween once the
// component is gone. With alphaOnly, only end.a is passed on.
template <class C>
Tween ColorOf(C& comp, Color end, float duration, bool alphaOnly) {
    C* p = &comp;
    auto get = [p] { return p->color(); };
    auto set = [p](Color c) { p->SetColor(c); };
    Tween t = alphaOnly ? Tweens::Fade(get, set, end.a, duration) : Tweens::ColorTo(get, set, end, duration);
    return t.SetTarget(p).SetLink(RefOf(p));
}

template <class C>
Tween Linked(Tween t, C& comp) {
    return t.SetTarget(&comp).SetLink(RefOf(&comp));
}

// A null material gives an empty Tween. The lambdas hold a raw pointer, so a running tween does
// not prolong the material's life.
Tween MaterialColor(const std::shared_ptr<Material>& m, Color end, float duration, bool alphaOnly) {
    Material* p = m.get();
    if (!p) return {};
    auto get = [p] { return p->color(); };
    auto set = [p](Color c) { p->SetColor(c); };
    Tween t = alphaOnly ? Tweens::Fade(get, set, end.a, duration) : Tweens::ColorTo(get, set, end, duration);
    t.SetTarget(p);
    // A material is neither an object nor a component, so the weak pointer alone is the link: it
    // expires when the last shared_ptr to the material goes.
    detail::TweenApi::SetLink(t.ref(), std::weak_ptr<const void>(m), nullptr, nullptr);
    return t;
}

}  // namespace

Tween Tweens::ColorTo(SpriteRenderer& r, Color end, float d) { return ColorOf(r, end, d, false); }
// The zeros are not used: with alphaOnly set, ColorOf passes on end.a and drops the rest.
Tween Tweens::Fade(SpriteRenderer& r, float alpha, float d) { return ColorOf(r, {0, 0, 0, alpha}, d, true); }
Tween Tweens::ColorTo(TextMesh& t, Color end, float d) { return ColorOf(t, end, d, false); }
Tween Tweens::Fade(TextMesh& t, float alpha, float d) { return ColorOf(t, {0, 0, 0, alpha}, d, true); }
Tween Tweens::ColorTo(Graphic& g, Color end, float d) { return ColorOf(g, end, d, false); }
Tween Tweens::Fade(Graphic& g, float alpha, float d) { return ColorOf(g, {0, 0, 0, alpha}, d, true); }
Tween Tweens::ColorTo(const std::shared_ptr<Material>& m, Color end, float d) { return MaterialColor(m, end, d, false); }
Tween Tweens::Fade(const std::shared_ptr<Material>& m, float alpha, float d) {
    return MaterialColor(m, {0, 0, 0, alpha}, d, true);
}

// The lambdas outlive this call, so they capture a copy of the pointer, not the local itself.
Tween Tweens::Volume(AudioSource& a, float end, float d) {
    AudioSource* p = &a;
    return Linked(FloatTo([p] { return p->volume(); }, [p](float v) { p->SetVolume(v); }, end, d), a);
}

Tween Tweens::Pitch(AudioSource& a, float end, float d) {
    AudioSource* p = &a;
    return Linked(FloatTo([p] { return p->pitch(); }, [p](float v) { p->SetPitch(v); }, end, d), a);
}

}  // namespace rt
