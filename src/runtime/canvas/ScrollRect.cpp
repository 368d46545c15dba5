/*
 * Moves a content rectangle inside a view, both measured as boxes in the view's local space. Drag
 * handlers place the content from the positions saved at the drag's start; LateUpdate then applies
 * spring or inertia when no drag is on, tracks the speed during one, and reports changes against
 * the previous baseline. CalculateOffset works on the cached boxes, so UpdateBounds has to run
 * after a move and before the next offset is asked for.
 */
#include "runtime/canvas/ScrollRect.h"

#include <cmath>
#include <limits>

#include "runtime/render/Camera.h"
#include "runtime/time/Time.h"

namespace rt {
namespace {

float& At(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(Vec3 v, int axis) { return axis == 0 ? v.x : v.y; }

// Eases current towards target like a damped spring and carries the speed between calls through
// velocity.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    // No time passed: nothing moves, and the speed is not worked out from a division by zero.
    if (!(dt > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float originalTo = target;
    target = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // A step that would pass the target lands on it with zero speed, so the spring does not swing
    // back.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = (output - originalTo) / dt;
    }
    return output;
}

// Turns a pull past the edge into a shorter one that grows ever more slowly and stays below
// viewSize. A pull of 100 in a view of 100 gives about 35.5.
float RubberDelta(float overStretching, float viewSize) {
    if (!(viewSize > 0)) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * mathf::Sign(overStretching);
}

}  // namespace

RectTransform& ScrollRect::viewRect() {
    if (auto v = viewport.get()) return *v;
    return *RectTransform::Of(gameObject());
}

void ScrollRect::UpdateBounds() {
    RectTransform& view = viewRect();
    const Rect vr = view.rect();
    viewBounds_ = {{vr.center().x, vr.center().y, 0}, {vr.width / 2, vr.height / 2, 0}};
    RectTransform* c = content.get();
    if (!c) {
        contentBounds_ = {};
        return;
    }
    const auto corners = c->GetWorldCorners();
    const Mat4 toView = view.transform().worldToLocalMatrix();
    Bounds b{toView.MultiplyPoint(corners[0]), {}};
    // Boxing all four corners also covers content that is rotated or scaled relative to the view.
    for (size_t i = 1; i < 4; ++i) b.Encapsulate(toView.MultiplyPoint(corners[i]));
    // Content smaller than the view counts as the view's size, placed by the content's pivot.
    Vec3 size = b.size(), centre = b.center;
    const Vec3 excess = viewBounds_.size() - size;
    const Vec2 pivot = c->pivot();
    if (excess.x > 0) {
        // Keeps the pivot side in place: content spanning -100..0 with pivot 0 in a view spanning
        // -100..100 has excess 100, so the centre moves from -50 to 0 and the box becomes
        // -100..100.
        centre.x -= excess.x * (pivot.x - 0.5f);
        size.x = viewBounds_.size().x;
    }
    if (excess.y > 0) {
        centre.y -= excess.y * (pivot.y - 0.5f);
        size.y = viewBounds_.size().y;
    }
    contentBounds_ = {centre, size * 0.5f};
}

// The correction that closes a gap between content and view edges once the content has moved by
// delta. For a view of -100..100 and content reaching -80..320, x gets -20; gaps within 0.001 are
// ignored.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
    Vec2 offset{};
    if (movementType == MovementType::Unrestricted) return offset;
    Vec2 mn = contentBounds_.min().xy(), mx = contentBounds_.max().xy();
    const Vec3 vmn = viewBounds_.min(), vmx = viewBounds_.max();
    if (horizontal) {
        mn.x += delta.x;
        mx.x += delta.x;
        const float maxOffset = vmx.x - mx.x, minOffset = vmn.x - mn.x;
        if (minOffset < -0.001f) offset.x = minOffset;
        else if (maxOffset > 0.001f) offset.x = maxOffset;
    }
    if (vertical) {
        mn.y += delta.y;
        mx.y += delta.y;
        const float maxOffset = vmx.y - mx.y, minOffset = vmn.y - mn.y;
        if (maxOffset > 0.001f) offset.y = maxOffset;
        else if (minOffset < -0.001f) offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vec2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    const Vec2 a = c->anchoredPosition();
    // A disabled axis keeps its present coordinate, whatever the caller worked out.
    if (!horizontal) p.x = a.x;
    if (!vertical) p.y = a.y;
    if (p != a) {
        c->SetAnchoredPosition(p);
        UpdateBounds();
    }
}

float ScrollRect::NormalizedAxis(int axis) {
    UpdateBounds();
    const float cs = At(contentBounds_.size(), axis), vs = At(viewBounds_.size(), axis);
    const float vmin = At(viewBounds_.min(), axis), cmin = At(contentBounds_.min(), axis);
    // Also keeps the division below away from zero. Otherwise a view starting at -100, 200 wide,
    // over content starting at -300, 600 wide, reads 200 / 400 = 0.5.
    if (cs <= vs || mathf::Approximately(cs, vs)) return vmin > cmin ? 1.0f : 0.0f;
    return (vmin - cmin) / (cs - vs);
}

void ScrollRect::SetNormalizedAxis(float value, int axis) {
    RectTransform* c = content.get();
    if (!c || std::isnan(value)) return;
    UpdateBounds();
    const float hidden = At(contentBounds_.size(), axis) - At(viewBounds_.size(), axis);
    const float wantedMin = At(viewBounds_.min(), axis) - value * hidden;
    Vec3 lp = c->transform().localPosition();
    const float current = axis == 0 ? lp.x : lp.y;
    // The shift is measured in the view's space but added to a local position, which matches when
    // the content is a direct child of the view. The value is not clamped, so 1.5 goes past the
    // end.
    const float target = current + wantedMin - At(contentBounds_.min(), axis);
    if (std::fabs(current - target) > 0.01f) {
        (axis == 0 ? lp.x : lp.y) = target;
        c->transform().SetLocalPosition(lp);
        At(velocity_, axis) = 0;
        UpdateBounds();
    }
}

Vec2 ScrollRect::normalizedPosition() { return {NormalizedAxis(0), NormalizedAxis(1)}; }
void ScrollRect::SetNormalizedPosition(Vec2 v) {
    SetNormalizedAxis(v.x, 0);
    SetNormalizedAxis(v.y, 1);
}
float ScrollRect::horizontalNormalizedPosition() { return NormalizedAxis(0); }
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedAxis(v, 0); }
float ScrollRect::verticalNormalizedPosition() { return NormalizedAxis(1); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedAxis(v, 1); }

bool ScrollRect::ScreenToLocal(const PointerEventData& e, Vec2& out) {
    RectTransform& view = viewRect();
    Vec3 world{e.position.x, e.position.y, 0};
    if (Camera* cam = e.camera.get()) {
        const Vec3 fwd = cam->forward();
        // ScreenToWorldPoint needs a distance along the camera's forward axis; this one puts the
        // point at the view's depth. Without a camera, screen pixels are used as world units.
        const float depth = Vec3::Dot(view.transform().position() - cam->transform().position(), fwd);
        world = cam->ScreenToWorldPoint({e.position.x, e.position.y, depth});
    }
    const Vec3 local = view.transform().InverseTransformPoint(world);
    // A degenerate transform can give infinities or NaN, which must not reach the content's
    // position; out is left untouched.
    if (!std::isfinite(local.x) || !std::isfinite(local.y)) return false;
    out = local.xy();
    return true;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    // A press stops a glide at once, even if no drag follows.
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content) return;
    UpdateBounds();
    if (!ScreenToLocal(e, pointerStart_)) return;
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content) return;
    Vec2 local;
    if (!ScreenToLocal(e, local)) return;
    UpdateBounds();
    // Worked out from the drag's start, not step by step, so errors do not add up and a pull past
    // the edge can be undone exactly.
    Vec2 position = contentStart_ + (local - pointerStart_);
    // The cached bounds belong to the current position, so only the difference from it is passed.
    const Vec2 offset = CalculateOffset(position - content->anchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        // The offset has already brought the content to the edge; this lets part of the pull
        // through. A pull 50 past the edge of a view 200 wide ends about 24 past it.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, viewBounds_.size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, viewBounds_.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    // The velocity is kept, so LateUpdate can carry the motion on.
    dragging_ = false;
}

void ScrollRect::UpdatePrevData() {
    prevPosition_ = content ? content->anchoredPosition() : Vec2{};
    prevViewBounds_ = viewBounds_;
    prevContentBounds_ = contentBounds_;
    hasPrev_ = true;
}

void ScrollRect::OnEnable() {
    // The baseline for value-changed reports; without content it is taken once there is one.
    UpdateBounds();
    if (content) UpdatePrevData();
    else hasPrev_ = false;
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    velocity_ = {};
}

void ScrollRect::LateUpdate() {
    if (!content) {
        hasPrev_ = false;
        return;
    }
    UpdateBounds();
    const float dt = Time::unscaledDeltaTime();
    Vec2 offset = CalculateOffset({});
    if (dt > 0 && !dragging_ && (offset != Vec2{} || velocity_ != Vec2{})) {
        const Vec2 a = content->anchoredPosition();
        Vec2 position = a;
        for (int axis = 0; axis < 2; ++axis) {
            float& v = At(velocity_, axis);
            if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
                float speed = v;
                const float from = axis == 0 ? a.x : a.y;
                At(position, axis) = SmoothDamp(from, from + At(offset, axis), speed, elasticity, dt);
                // Speeds under 1 unit per second count as rest; otherwise the decay would trail on
                // with ever smaller moves.
                if (std::fabs(speed) < 1) speed = 0;
                v = speed;
            } else if (inertia) {
                // The power makes the decay independent of frame rate: at 0.135, one second leaves
                // 13.5% of the speed however many frames it took.
                v *= std::pow(decelerationRate, dt);
                if (std::fabs(v) < 1) v = 0;
                At(position, axis) += v * dt;
            } else {
                v = 0;
            }
        }
        if (movementType == MovementType::Clamped) {
            // Checks the proposed move before it is made, so the content stops at the edge within
            // the same frame.
            offset = CalculateOffset(position - a);
            position += offset;
        }
        SetContentAnchoredPosition(position);
    }
    if (dragging_ && inertia && dt > 0) {
        const Vec2 fresh = (content->anchoredPosition() - prevPosition_) / dt;
        // Blends towards the latest drag speed to smooth out jitter: a frame of 0.02 s takes a
        // fifth of the difference, and from 0.1 s on the new speed replaces the old.
        velocity_ = Vec2::Lerp(velocity_, fresh, std::min(1.0f, dt * 10));
    }
    // The first frame with content only records the baseline and reports nothing.
    if (!hasPrev_) {
        UpdatePrevData();
        return;
    }
    if (viewBounds_ != prevViewBounds_ || contentBounds_ != prevContentBounds_ ||
        content->anchoredPosition() != prevPosition_) {
        onValueChanged.Invoke(normalizedPosition());
        // Taken after the listeners ran, so a scroll position they set through this class joins
        // the baseline and is not reported again next frame.
        UpdatePrevData();
    }
}

}  // namespace rt
