#pragma once
// GlimUIColorUpDown: while a touch item is held, tints a target object (and with
// `isChildTween` all its descendants) towards a down colour, and tweens each element back to its
// own up colour on release. Elements on the target itself go exactly to `downColor` and back to
// `upColor`; elements below it go to `downColor` times the colour they had when the records were
// taken, and back to that colour. Every tint tween is keyed by its element, and a new one kills
// the running one where it stands, so a release during the down tween turns back from the colour
// reached. Themes set the two colours and call OnChangeTheme, which retakes the records.
// Text meshes: their own colour is tinted, and with a gradient their bottom colour too.
#include <vector>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"

class GlimUIItem;

struct GlimColorSprite {
    rt::Ref<rt::SpriteRenderer> GlimSprite;
    rt::Color upColor = rt::Color::White();
};
struct GlimColorTextMesh {
    rt::Ref<rt::TextMesh> GlimTextMesh;
    rt::Color upColor = rt::Color::White();
    rt::Color upBottomColor = rt::Color::White();
};

class GlimUIColorUpDown : public rt::Component {
    RT_COMPONENT(GlimUIColorUpDown, rt::Component, "GlimUIColorUpDown")
public:
    static void BindHandlers(rt::HandlerTable& h) { h.Add("OnChangeTheme", &GlimUIColorUpDown::OnChangeTheme); }

    rt::Ref<rt::GameObject> target;
    rt::Ref<rt::SpriteRenderer> buttonSprite;
    bool isChildTween = false;
    float tweenDuration = 0.2f;
    rt::Color upColor = rt::Color::White();
    rt::Color downColor = rt::Color::White();
    std::vector<GlimColorSprite> GlimSprites;
    std::vector<GlimColorTextMesh> GlimTextMeshs;

    rt::Color UpColor() const { return upColor; }
    void SetUpColor(rt::Color c) { upColor = c; }

    void SetColor(bool isChangeTheme);
    void OnChangeTheme();
    void OnDown(GlimUIItem& item);
    void OnUp(GlimUIItem& item);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    rt::Ref<GlimUIItem> subscribed_;
    int downId_ = 0;
    int upId_ = 0;
};
