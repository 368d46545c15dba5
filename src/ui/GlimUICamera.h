#pragma once
// Marks a camera as one the touch dispatcher casts its rays through. It joins the dispatcher's
// camera list while enabled; on an object without a camera it logs an error and switches
// itself off.
#include "runtime/render/Camera.h"
#include "runtime/kernel/Object.h"

class GlimUICamera : public rt::Component {
    RT_COMPONENT(GlimUICamera, rt::Component, "GlimUICamera")
public:
    GlimUICamera() = default;
    explicit GlimUICamera(int raycastLayerMask) : raycastLayerMask_(raycastLayerMask) {}

    int raycastLayerMask() const { return raycastLayerMask_; }
    void SetRaycastLayerMask(int mask) { raycastLayerMask_ = mask; }
    // The ray-cast mask combined with the layers the camera renders.
    int effectiveLayerMask() const;
    // The camera on the same object (none once it is gone).
    rt::Camera* hostCamera() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int raycastLayerMask_ = -1;
    mutable rt::Ref<rt::Camera> host_;
};
