/*
 * Fades sprites and text between an up and a down colour as the item on the same object is pressed
 * and let go. SetColor takes the records of elements and their resting colours; OnDown and OnUp
 * only read those records, so elements added later stay untinted until SetColor runs again. The
 * item's events are held from OnEnable to OnDisable.
 */
#include "ui/GlimUIColorUpDown.h"

#include "runtime/tween/Tween.h"
#include "ui/GlimUIItem.h"

namespace {

rt::Color Mul(rt::Color a, rt::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

void TintText(rt::TextMesh& t, rt::Color top, bool gradient, rt::Color bottom, float duration) {
    // This also ends the gradient tween below, because that one is given the mesh as its target.
    rt::Tweens::KillTarget(&t);
    rt::Tweens::ColorTo(t, top, duration);
    if (gradient) {
        // The tween holds a reference, not a pointer, so a mesh that is gone reads as a default
        // colour and is not written.
        auto ref = rt::RefOf(&t);
        rt::Tweens::ColorTo([ref] { return ref ? ref->color2() : rt::Color(); },
                            [ref](rt::Color c) {
                                if (ref) ref->SetColor2(c);
                            },
                            bottom, duration)
            .SetTarget(&t)
            .SetLink(rt::Ref<rt::Component>(ref));
    }
}

}  // namespace

void GlimUIColorUpDown::OnEnable() {
    if (auto item = GetComponent<GlimUIItem>()) {
        // The item is remembered so that OnDisable removes the two ids from the same item that
        // issued them.
        subscribed_ = item;
        downId_ = item->OnDownUIItem.Add([this](GlimUIItem& i) { OnDown(i); });
        upId_ = item->OnUpUIItem.Add([this](GlimUIItem& i) { OnUp(i); });
    }
}

void GlimUIColorUpDown::OnDisable() {
    if (auto* item = subscribed_.get()) {
        item->OnDownUIItem.Remove(downId_);
        item->OnUpUIItem.Remove(upId_);
    }
    subscribed_.reset();
    downId_ = upId_ = 0;
}

void GlimUIColorUpDown::Start() { SetColor(false); }

void GlimUIColorUpDown::OnChangeTheme() { SetColor(true); }

void GlimUIColorUpDown::SetColor(bool isChangeTheme) {
    // A set buttonSprite overrides target on each call; the component's own object is the last
    // choice.
    if (buttonSprite) target = buttonSprite->gameObjectRef();
    if (!target) target = gameObjectRef();
    GlimSprites.clear();
    GlimTextMeshs.clear();
    rt::GameObject* own = target.get();
    auto visit = [&](const rt::GameObject& g) {
        const bool onTarget = &g == own;
        for (auto& s : g.GetComponents<rt::SpriteRenderer>()) {
            // Elements on the target record upColor even in mid-tween. Those below it record the
            // colour they show now, so a call during a tint would store the tinted colour as their
            // resting one.
            GlimColorSprite rec{s, onTarget ? upColor : s->color()};
            if (onTarget && isChangeTheme) s->SetColor(upColor);
            GlimSprites.push_back(rec);
        }
        for (auto& t : g.GetComponents<rt::TextMesh>()) {
            GlimColorTextMesh rec{t, onTarget ? upColor : t->color(), rt::Color::White()};
            if (t->useGradient()) rec.upBottomColor = t->color2();
            if (onTarget && isChangeTheme) t->SetColor(upColor);
            GlimTextMeshs.push_back(rec);
        }
    };
    if (isChildTween) own->Walk(true, visit);
    else visit(*own);
}

void GlimUIColorUpDown::OnDown(GlimUIItem&) {
    rt::GameObject* own = target.get();
    for (auto& rec : GlimSprites) {
        auto* s = rec.GlimSprite.get();
        if (!s) continue;
        const rt::Color end = &s->gameObject() == own ? downColor : Mul(downColor, rec.upColor);
        rt::Tweens::KillTarget(s);
        rt::Tweens::ColorTo(*s, end, tweenDuration);
    }
    for (auto& rec : GlimTextMeshs) {
        auto* t = rec.GlimTextMesh.get();
        if (!t) continue;
        const rt::Color end = &t->gameObject() == own ? downColor : Mul(downColor, rec.upColor);
        // The bottom colour is multiplied even on the target: down 0.8 over a recorded bottom of
        // 0.5 gives 0.4.
        TintText(*t, end, t->useGradient(), Mul(downColor, rec.upBottomColor), tweenDuration);
    }
}

void GlimUIColorUpDown::OnUp(GlimUIItem&) {
    for (auto& rec : GlimSprites) {
        auto* s = rec.GlimSprite.get();
        if (!s) continue;
        rt::Tweens::KillTarget(s);
        rt::Tweens::ColorTo(*s, rec.upColor, tweenDuration);
    }
    for (auto& rec : GlimTextMeshs) {
        auto* t = rec.GlimTextMesh.get();
        if (!t) continue;
        TintText(*t, rec.upColor, t->useGradient(), rec.upBottomColor, tweenDuration);
    }
}
