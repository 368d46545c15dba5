/*
 * Measures what a camera shows in world units, from the screen extents if a 2D toolkit camera sits
 * on the same object and otherwise from the orthographic size and aspect.
 */
#include "scene/detail/SceneCamera.h"

#include "runtime/render/Camera2D.h"

namespace scene_detail {

CameraView ViewOf(const rt::Camera& cam) {
    CameraView v;
    if (auto tk = cam.GetComponent<rt::Camera2D>()) {
        // A toolkit camera's view is its screen extents.
        v.toolkit = true;
        v.extents = tk->screenExtents();
        v.width = v.extents.width;
        v.height = v.extents.height;
        v.originBottomLeft = tk->settingsCamera().orthographicOrigin() == rt::Camera2D::Origin::BottomLeft;
        v.ownOriginCenter = tk->orthographicOrigin() == rt::Camera2D::Origin::Center;
        return v;
    }
    // This is half the view height: 5 at aspect 0.5 gives a view 5 wide and 10 high.
    const float os = cam.orthographicSize();
    v.width = 2 * os * cam.aspect();
    v.height = 2 * os;
    return v;
}

}  // namespace scene_detail
