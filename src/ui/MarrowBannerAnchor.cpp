/*
 * Measures the main camera's view in world units and places objects against its edges.
 * GetBannerPositionY fills the static fields on its first call with a camera, and later calls
 * reuse them until Reset. GetScreenSize combines freshly measured corners with that kept bottom
 * edge, so its height can differ from GetScreenSize2 once the view has changed.
 */
#include "ui/MarrowBannerAnchor.h"

#include <cmath>

#include "runtime/render/Camera.h"
#include "runtime/render/Camera2D.h"

namespace {
// Takes the lower left and upper right viewport corners on the near plane; both points are left as
// they were when there is no main camera.
bool Corners(rt::Vec3& p0, rt::Vec3& p1) {
    auto cam = rt::Camera::main();
    if (!cam) return false;
    const float z = cam->nearClipPlane();
    p0 = cam->ViewportToWorldPoint({0, 0, z});
    p1 = cam->ViewportToWorldPoint({1, 1, z});
    return true;
}
}  // namespace

rt::Vec2 MarrowBannerAnchor::GetScreenSize2() {
    rt::Vec3 p0, p1;
    if (!Corners(p0, p1)) return {};
    return {p1.x - p0.x, p1.y - p0.y};
}

float MarrowBannerAnchor::GetBannerPositionY() {
    if (!isSet) {
        auto cam = rt::Camera::main();
        if (!cam) return 0;  // nothing to measure yet; try again on the next call
        totalpoint = GetScreenSize2();
        // Stores the bottom edge plus half the height, and the return below takes the half off
        // again: a bottom of -10 with a height of 20 stores 0 and returns -10.
        bannerHeightToWorldPointY = cam->ScreenToWorldPoint({0, 0, 0}).y + totalpoint.y * 0.5f;
        isSet = true;
    }
    return bannerHeightToWorldPointY - std::fabs(totalpoint.y) * 0.5f;
}

rt::Vec2 MarrowBannerAnchor::GetScreenSize() {
    rt::Vec3 p0, p1;
    if (!Corners(p0, p1)) return {};
    return {p1.x - p0.x, p1.y - GetBannerPositionY()};
}

void MarrowBannerAnchor::SetBottomPosition(const rt::Ref<rt::GameObject>& bottom) {
    if (!bottom) return;
    float y = GetBannerPositionY();
    // Reads totalpoint, so the call above must come first. A view taller than 20 units pins the
    // object at -10 instead of the view's real bottom edge.
    if ((totalpoint.y - 20) * 0.5f > 0) y = -10;
    const rt::Vec3 p = bottom->transform().localPosition();
    bottom->transform().SetLocalPosition({p.x, y, p.z});
}

void MarrowBannerAnchor::SetTopPosition(const rt::Ref<rt::GameObject>& top) {
    if (!top) return;
    auto cam = rt::Camera::main();
    auto cam2d = cam ? cam->GetComponent<rt::Camera2D>() : rt::Ref<rt::Camera2D>();
    if (!cam2d) return;
    const float h = cam2d->screenExtents().height;
    const rt::Vec3 p = top->transform().localPosition();
    // Moves down by half of the height beyond 20 units: a height of 24 gives -2, and 20 gives 0.
    top->transform().SetLocalPosition({p.x, -(h - 20) * 0.5f, p.z});
}

float MarrowBannerAnchor::GetWidgetInterval(const rt::Ref<rt::GameObject>& topMask,
                                            const rt::Ref<rt::GameObject>& bottomMask, float interval) {
    if (!topMask || !bottomMask) return 0;
    const double a = std::fabs(topMask->transform().localPosition().y - 2.0) +
                     std::fabs(static_cast<double>(bottomMask->transform().localPosition().y));
    const double count = a / interval;
    if (!std::isfinite(count)) return 0;
    // One more than the whole count is used, so the spacing comes out no wider than a positive
    // interval asked for. With the top at 8, the bottom at -6 and an interval of 2.5, a is 12, the
    // count 4.8, n is 4 and the result 2.4.
    const double n = std::trunc(count);
    const double r = a / (n + 1);
    return std::isfinite(r) ? static_cast<float>(r) : 0.0f;
}

void MarrowBannerAnchor::Reset() {
    isSet = false;
    totalpoint = {};
    bannerHeightToWorldPointY = 0;
}
