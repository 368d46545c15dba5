#pragma once
// Plain stand-ins for the pooled companions of a bubble view ("IceShine", "Tail", "BlackHole",
// "ReadyBomb", "ReadyShock", "ReadyRainbow", "MagicIdle", "BubbleBeam"), registered only under
// names no other template holds, so the board always has something to take and give back.
#include <string>

#include "pool/VHRecycler.h"
#include "runtime/kernel/ClassInfo.h"
#include "runtime/kernel/Value.h"

namespace rt {
class SpriteRenderer;
}

// The spike picture child: an active spike shows its picture opaque with its effect child on,
// an inactive one at 120/255 with the effect off. Messages "SetSprite" (at once) and
// "SetEffect" (the colour fades over 0.3 s), each with {"sprite": "<collection>/<name>",
// "isActive": bool}.
class SpikeHoleView : public VHRecycler {
    RT_COMPONENT(SpikeHoleView, VHRecycler, "SpikeHoleView")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        h.Add("SetSprite", &SpikeHoleView::SetSprite);
        h.Add("SetEffect", &SpikeHoleView::SetEffect);
    }
    void SetSprite(const rt::Value& arg);
    void SetEffect(const rt::Value& arg);

    bool isActive = false;

private:
    void Show(const rt::Value& arg, bool fade);
};

namespace BubbleCompanions {
// Registers each stand-in whose name the template registry does not hold yet.
void Register();
}  // namespace BubbleCompanions
