#pragma once
// The view of a screen camera as the manager needs it for curtains, banners and blockers.
#include "runtime/render/Camera.h"
#include "runtime/kernel/Math.h"

namespace scene_detail {

struct CameraView {
    float width = 0;   // world units
    float height = 0;
    bool toolkit = false;           // a 2D toolkit camera (its view is its screen extents)
    bool originBottomLeft = false;  // toolkit only: the effective settings put the origin there
    bool ownOriginCenter = false;   // toolkit only: the camera's own settings centre the origin
    rt::Rect extents;               // toolkit only: the screen extents
};

CameraView ViewOf(const rt::Camera& cam);

}  // namespace scene_detail
