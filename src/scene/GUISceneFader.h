#pragma once
// GUISceneFader: the screen fader of the "Fade" transition. While the alpha of `fadeColor` is
// above 0 it draws a veil of that colour over the whole screen, above every other interface
// layer; at 0 it draws nothing. The fades are colour tweens of the fader's `fadeColor`.
#include <memory>
#include <optional>

#include "runtime/kernel/Math.h"
#include "runtime/render/GuiDrawer.h"
#include "runtime/render/Texture2D.h"
#include "util/SingletonComponent.h"

class GUISceneFader : public SingletonComponent<GUISceneFader>, public rt::GuiDrawer {
    RT_COMPONENT(GUISceneFader, SingletonComponent<GUISceneFader>, "GUISceneFader")
public:
    rt::Color fadeColor{0, 0, 0, 0.3f};

    // What the fader draws: a rectangle in screen pixels reaching 10 pixels past the left and
    // top edges, at GUI depth -1000, in `fadeColor`.
    struct Veil {
        rt::Rect rect;
        rt::Color color;
        int depth = -1000;
    };
    // The veil of this frame, none while the alpha is not above 0.
    std::optional<Veil> CurrentVeil() const;
    // The 32 x 32 opaque black background of the veil; built when the fader starts.
    const std::shared_ptr<rt::Texture2D>& background() const { return background_; }

    // The GUI pass: the veil over the whole screen.
    int guiDepth() const override { return -1000; }
    void OnGUI(rt::GuiPainter& painter) override;

    // Tweens the fade colour to transparent black over `sec` seconds.
    static void FadeIn(float sec);
    // Tweens it to black with `alpha` over `sec` seconds. Fades are not stopped by later ones.
    static void FadeOut(float sec, float alpha);
    // Makes sure a fader exists.
    static void ValidateInstance();

protected:
    void Start() override;

private:
    static void FadeTo(float sec, rt::Color target);
    std::shared_ptr<rt::Texture2D> background_;
};
