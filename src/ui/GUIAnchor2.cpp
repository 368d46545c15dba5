/*
 * Fits objects to the camera's aspect ratio A by comparing it with a reference R. RecalcLayout
 * picks the camera and both ratios, runs the horizontal step, and adds the vertical one only when
 * A is below R. Both steps use the camera and reference it stores, so it must run first.
 * AnchorPosition works separately, from the camera's extents.
 */
#include "ui/GUIAnchor2.h"

#include <fmt/format.h>

#include "runtime/kernel/Log.h"
#include "runtime/render/Camera2D.h"
#include "runtime/render/Screen.h"

std::string GUIAnchor2::Range::ToString() const { return fmt::format("min({}), max({})", min, max); }

bool GUIAnchor2::IsPortrate() {
    switch (rt::Screen::orientation()) {
        case rt::ScreenOrientation::LandscapeLeft:
        case rt::ScreenOrientation::LandscapeRight:
            return false;
        default:
            return true;
    }
}

void GUIAnchor2::Awake() {
    position = transform().position();
    localScale = transform().localScale();
    RecalcLayout();
}

void GUIAnchor2::RecalcLayout() {
    cam_ = viewCamera;
    if (!cam_) {
        if ((anchor.left && anchor.right) || (anchor.top && anchor.bottom)) rt::Log::Warning("Invalid Camera !!!");
        cam_ = rt::Camera::main();
    }
    if (!cam_) return;
    const float R = IsPortrate() ? 0.6666667f : 1.5f;
    _aspect = R;
    float A = cam_->aspect();
    // Brings A to the same side of 1 as R: 0.625 against 1.5 becomes 1.6.
    if ((A < 1 && R > 1) || (A > 1 && R < 1)) A = 1 / A;
    if (A == R) return;
    // Both bounds are exclusive; an aspect equal to min or max leaves the object alone.
    if (A <= range.min || A >= range.max) return;
    RecalcLayoutNormal(A);
    if (A < R) RecalcLayoutOrthgraphic(A);
}

void GUIAnchor2::RecalcLayoutNormal(float A) {
    if (!cam_) return;
    const float R = _aspect, o = cam_->orthographicSize(), cx = cam_->transform().position().x;
    const rt::Vec3 P = position;
    bool move = true;
    float x = P.x;
    // Half the view is o * A wide, so its edge moves by o * (R - A): with o 5, R 1.5, A 1.3 and
    // rate 1, a left anchor shifts right by 1.
    if (anchor.left && anchor.right)
        x = rate * (P.x - cx) * A / R + cx;
    else if (anchor.left)
        x = P.x + rate * o * (R - A);
    else if (anchor.right)
        x = P.x - rate * o * (R - A);
    else
        move = false;
    if (move) transform().SetPosition({x, P.y, P.z});
    if (scale == eScaleType::ALL)
        transform().SetLocalScale(transform().localScale() * (rate * A / R));
    else if (scale == eScaleType::HORIZON)
        transform().SetLocalScale({localScale.x * rate * A / R, localScale.y, localScale.z});
}

void GUIAnchor2::RecalcLayoutOrthgraphic(float A) {
    if (!cam_) return;
    const float R = _aspect, o = cam_->orthographicSize(), cy = cam_->transform().position().y;
    // The share of extra height that would keep the reference width: R 1.5 over A 1.2 gives 0.25,
    // so with o 4 and rate 1 a top anchor rises by 1.
    const float k = R / A - 1;
    const rt::Vec3 P = position;
    bool move = true;
    float y = P.y;
    if (anchor.top && anchor.bottom)
        y = rate * R * (P.y - cy) / A + cy;
    else if (anchor.top)
        y = P.y + k * o * rate;
    else if (anchor.bottom)
        y = P.y - k * o * rate;
    else
        move = false;
    if (move) transform().SetPosition({P.x, y, P.z});
    if (scale == eScaleType::ORTH_ALL)
        transform().SetLocalScale(transform().localScale() * (R * rate / A));
    else if (scale == eScaleType::ORTH_HORIZON)
        transform().SetLocalScale({localScale.x, localScale.y * R * rate / A, localScale.z});
}

void AnchorPosition::Awake() {
    if (!GlimCam) return;
    const rt::Rect e = GlimCam->screenExtents();
    if (e.height == 0 || e.width / e.height > 0.56338f) return;
    const float h = e.height * 0.5f;
    // With a view height of 10 the lower row goes to local y 5 and the upper to -5; points 3 to 5
    // stay put.
    if (anchorPoint >= 0 && anchorPoint <= 2)
        transform().SetLocalPosition({0, h, 0});
    else if (anchorPoint >= 6 && anchorPoint <= 8)
        transform().SetLocalPosition({0, -h, 0});
}
