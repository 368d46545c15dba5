/*
 * Registers with the touch dispatcher while enabled and works out which layers the rays cast for
 * its camera may hit.
 */
#include "ui/GlimUICamera.h"

#include "runtime/kernel/Log.h"
#include "ui/GlimUIManager.h"

rt::Camera* GlimUICamera::hostCamera() const {
    if (!host_) host_ = GetComponent<rt::Camera>();
    return host_.get();
}

int GlimUICamera::effectiveLayerMask() const {
    const rt::Camera* cam = hostCamera();
    // With no camera the mask is 0, so no layer matches.
    return cam ? (raycastLayerMask_ & cam->cullingMask()) : 0;
}

void GlimUICamera::OnEnable() {
    if (!hostCamera()) {
        rt::Log::Error("GlimUICamera should only be attached to a camera.");
        SetEnabled(false);
        return;
    }
    GlimUIManager::RegisterCamera(*this);
}

void GlimUICamera::OnDisable() { GlimUIManager::UnregisterCamera(*this); }
