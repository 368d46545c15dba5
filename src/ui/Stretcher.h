#pragma once
// Components that fit an object to the 2D camera's view once, on their first frame, so that
// backgrounds and full-screen panels cover every screen shape.
//  - Stretcher: a sprite stretched by scale, or a sliced sprite by its dimensions in pixels, per
//    side and with or without keeping its aspect ratio.
//  - BGStretch: a background scaled to fill the view, by default covering it and overflowing on
//    one axis.
//  - GlimStretch: an object and its children scaled uniformly until their drawn bounds cover
//    the view.
// An object with nothing drawn (zero bounds) is left as it is rather than scaled by infinity.
#include <functional>
#include <string_view>

#include "runtime/kernel/Object.h"
#include "runtime/render/Camera2D.h"

enum class STRETCH_SIDE : int32_t { VIRTICAL = 0, HORIZONTAL = 1, BOTH = 2 };

class Stretcher : public rt::Component {
    RT_COMPONENT(Stretcher, rt::Component, "Stretcher")
public:
    rt::Ref<rt::Camera2D> cam;
    STRETCH_SIDE side = STRETCH_SIDE::BOTH;
    bool rateMaintain = true;

    rt::Ref<rt::Component> GetDimensionObject() const;
    void StretchScale();
    void StretchDimensions(rt::Component& obj);

    // Named 2-float members of components, read and written through one explicit table
    // ("dimensions" of the sliced sprite). Reading an unknown member gives zero; writing one
    // sets nothing and answers false.
    static rt::Vec2 GetPropValue(const rt::Component& target, std::string_view name);
    static bool SetPropValue(rt::Component& target, std::string_view name, rt::Vec2 value);

protected:
    void Start() override;
};

class BGStretch : public rt::Component {
    RT_COMPONENT(BGStretch, rt::Component, "BGStretch")
public:
    rt::Ref<rt::Camera2D> cam;
    bool rateMaintain = true;
    void StretchScale();

protected:
    void Start() override { StretchScale(); }
};

class GlimStretch : public rt::Component {
    RT_COMPONENT(GlimStretch, rt::Component, "GlimStretch")
public:
    rt::Ref<rt::Camera2D> cam;
    void StretchScale();
    // A box of no size at the object's world position, grown around the world bounds of every
    // enabled renderer of the object and its active descendants.
    static rt::Bounds GetRenderBound(const rt::GameObject& go);

protected:
    void Start() override { StretchScale(); }
};
