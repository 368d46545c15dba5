#pragma once
// A canvas scroll view: a content rectangle moved inside a viewport by drags, with inertia,
// elastic or clamped edges, and a value-changed event.
//
// The engine's rules, as callers count on them:
//  - normalizedPosition (x, y) is 0 at the left / bottom end of the content and 1 at the right /
//    top end; content no larger than the viewport reads 1 when the viewport's edge lies beyond
//    the content's, else 0. Setting it moves the content at once and stops that axis's motion.
//  - Content moves only along the enabled axes.
//  - onValueChanged runs in LateUpdate (once per frame at most) whenever the content's position
//    or the content's or viewport's bounds changed since the last time, with normalizedPosition.
//  - Motion after a drag uses unscaled time: inertia decays by decelerationRate per second,
//    elastic edges spring back over `elasticity` seconds, clamped edges stop at the edge. A frame
//    of zero duration moves nothing.
// Pointer positions are screen pixels (PointerEventData); the viewport is the scroll rect's own
// rectangle unless a viewport is set. The content should be a child of the viewport.
#include "runtime/canvas/Canvas.h"
#include "runtime/canvas/CanvasEvent.h"
#include "runtime/canvas/RectTransform.h"

namespace rt {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
    RT_COMPONENT(ScrollRect, Component, "rt.UI.ScrollRect")
public:
    enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // none: the scroll rect's own rectangle
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1;
    UIEvent<Vec2> onValueChanged;

    Vec2 velocity() const { return velocity_; }
    void SetVelocity(Vec2 v) { velocity_ = v; }
    void StopMovement() { velocity_ = {}; }
    bool dragging() const { return dragging_; }

    Vec2 normalizedPosition();
    void SetNormalizedPosition(Vec2 v);
    float horizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float v);

    // Drag handling (an event system calls these; tests may too).
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;

    RectTransform& viewRect();
    // Bounds in the viewport's local space (after UpdateBounds).
    Bounds viewBounds() const { return viewBounds_; }
    Bounds contentBounds() const { return contentBounds_; }
    void UpdateBounds();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    Vec2 CalculateOffset(Vec2 delta) const;
    void SetContentAnchoredPosition(Vec2 p);
    void SetNormalizedAxis(float value, int axis);
    float NormalizedAxis(int axis);
    bool ScreenToLocal(const PointerEventData& e, Vec2& out);
    void UpdatePrevData();

    Vec2 velocity_{};
    bool dragging_ = false;
    Vec2 pointerStart_{};
    Vec2 contentStart_{};
    Bounds viewBounds_{};
    Bounds contentBounds_{};
    Bounds prevViewBounds_{};
    Bounds prevContentBounds_{};
    Vec2 prevPosition_{};
    bool hasPrev_ = false;
};

}  // namespace rt
