/*
 * Draws a full-screen veil from one small texture and `fadeColor`; the static fades draw nothing
 * themselves but start a tween on that colour, which later GUI passes pick up.
 */
#include "scene/GUISceneFader.h"

#include "runtime/render/Screen.h"
#include "runtime/tween/Tween.h"
#include "util/SceneObjectExt.h"
#include "util/VHTool.h"

std::optional<GUISceneFader::Veil> GUISceneFader::CurrentVeil() const {
    // The negated test also yields no veil for a NaN alpha.
    if (!(fadeColor.a > 0)) return std::nullopt;
    Veil v;
    // On a screen 800 pixels wide the rectangle starts at -10 and is 810 wide, so it ends exactly
    // at 800.
    v.rect = {-10, -10, static_cast<float>(rt::Screen::width() + 10), static_cast<float>(rt::Screen::height() + 10)};
    v.color = fadeColor;
    return v;
}

void GUISceneFader::OnGUI(rt::GuiPainter& painter) {
    if (auto veil = CurrentVeil()) painter.DrawTexture(veil->rect, background_, veil->color);
}

void GUISceneFader::Start() {
    background_ = VHCommon::VHTool::CreateDummyTexture(32, 32, rt::Color::Black());
}

void GUISceneFader::ValidateInstance() {
    if (Instance()) return;
    Vornhale::SceneObjectExt::CreateTemporaryObjectWithComponent<GUISceneFader>();
}

void GUISceneFader::FadeTo(float sec, rt::Color target) {
    ValidateInstance();
    // Each step reads and writes whichever fader the accessor gives at that moment.
    rt::Tweens::ColorTo(
        [] {
            auto f = Instance();
            // The tween takes its start value from here when it starts up, so a fade sets out from
            // the colour showing then.
            return f ? f->fadeColor : rt::Color::Clear();
        },
        [](rt::Color c) {
            if (auto f = Instance()) f->fadeColor = c;
        },
        target, sec);
}

void GUISceneFader::FadeIn(float sec) { FadeTo(sec, {0, 0, 0, 0}); }
void GUISceneFader::FadeOut(float sec, float alpha) { FadeTo(sec, {0, 0, 0, alpha}); }
