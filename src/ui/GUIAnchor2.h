#pragma once
// Shifts and scales an object once, when it wakes, for the difference between the camera's
// aspect and a reference of 2:3 (portrait) or 3:2 (landscape).
#include <string>

#include "runtime/kernel/Object.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Camera2D.h"

class GUIAnchor2 : public rt::Component {
    RT_COMPONENT(GUIAnchor2, rt::Component, "GUIAnchor2")
public:
    struct Range {
        float min = 0;
        float max = 2;
        std::string ToString() const;
    };
    struct Anchor {
        bool left = false, right = false, top = false, bottom = false;
    };
    enum class eScaleType { NONE = 0, ALL = 1, HORIZON = 2, ORTH_ALL = 3, ORTH_HORIZON = 4 };

    rt::Ref<rt::Camera> viewCamera;
    Range range;
    Anchor anchor;
    eScaleType scale = eScaleType::NONE;
    float rate = 1;
    rt::Vec3 position{};
    rt::Vec3 localScale{1, 1, 1};
    float _aspect = 1.5f;

    void RecalcLayout();
    void RecalcLayoutNormal(float cameraAspect);
    void RecalcLayoutOrthgraphic(float cameraAspect);
    static bool IsPortrate();

protected:
    void Awake() override;

private:
    rt::Ref<rt::Camera> cam_;
};

// Moves an object from a top or bottom camera anchor to the middle of the view, once when it
// wakes, on views narrower than 0.56338 (width over height). `anchorPoint` is the anchor point
// of the camera anchor that holds the object (0..8, lower row first).
class AnchorPosition : public rt::Component {
    RT_COMPONENT(AnchorPosition, rt::Component, "AnchorPosition")
public:
    rt::Ref<rt::Camera2D> GlimCam;
    int anchorPoint = 4;

protected:
    void Awake() override;
};
