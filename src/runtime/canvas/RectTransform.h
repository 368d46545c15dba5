#pragma once
// The rectangle of a canvas element, laid out inside its parent's rectangle.
//
// The engine's model (all in the parent's local units):
//   anchor box  = parent rect min + anchorMin * parent size  ..  parent rect min + anchorMax * parent size
//   own size    = anchor box size + sizeDelta
//   local position (of the pivot) = anchor box min + anchor box size * pivot + anchoredPosition
//   rect        = (-pivot.x * size.x, -pivot.y * size.y, size.x, size.y), around the pivot
// A parent without a RectTransform counts as an empty rectangle at its origin.
// A new RectTransform has anchors (0.5, 0.5), pivot (0.5, 0.5) and size (100, 100).
//
// The transform's local position and the anchored position are kept in step both ways:
//  - moving the transform directly (a tween of the local position) changes anchoredPosition;
//  - changing this element's anchors or pivot, or its parent's rectangle, keeps
//    anchoredPosition and moves the transform (children follow at once, the whole subtree);
//  - re-parenting with worldPositionStays false keeps anchoredPosition, sizeDelta and anchors
//    (the element lands at the same place in the new parent's layout); with true the world
//    position is kept and anchoredPosition follows from it.
// World corners come from the object's world transform, in the order bottom-left, top-left,
// top-right, bottom-right.
#include <array>

#include "runtime/kernel/Object.h"

namespace rt {

class RectTransform : public Component {
    RT_COMPONENT(RectTransform, Component, "rt.RectTransform")
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    // The object's RectTransform, added when it has none.
    static Ref<RectTransform> Of(GameObject& go);

    Vec2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vec2 v);
    Vec2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    Vec2 pivot() const { return pivot_; }
    void SetPivot(Vec2 v);
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 v);
    Vec2 anchoredPosition() const;
    void SetAnchoredPosition(Vec2 v);
    Vec3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vec3 v);
    // Lower-left corner relative to the lower-left anchor; upper-right relative to the upper-right.
    Vec2 offsetMin() const;
    void SetOffsetMin(Vec2 v);
    Vec2 offsetMax() const;
    void SetOffsetMax(Vec2 v);

    Rect rect() const;
    Vec2 size() const { return Vec2{rect().width, rect().height}; }
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors both ends of the axis to one parent edge and places the element `inset` from it.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    std::array<Vec3, 4> GetLocalCorners() const;
    std::array<Vec3, 4> GetWorldCorners() const;
    void GetWorldCorners(Vec3 out[4]) const;

    // The parent object's RectTransform, or none.
    RectTransform* parentRect() const;

private:
    Rect ParentRect() const;
    Vec2 ReferencePoint() const;
    // Brings anchoredPosition and the transform into step (see the top of this file).
    void Sync() const;
    void SyncChildren() const;
    template <class F>
    void Change(F&& f);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    mutable Vec2 anchored_{};
    mutable Vec2 lastLocal_{};
    mutable Vec2 lastRef_{};
    mutable bool synced_ = false;
};

}  // namespace rt
