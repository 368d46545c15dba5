/*
 * Computes an element's rectangle from its parent's and keeps the stored anchored position in
 * agreement with the transform. Sync compares the transform and the reference point with the
 * values recorded last time to decide which side follows the other. Edits to anchors, pivot and
 * size go through Change, which syncs before and after and then walks the subtree, while position
 * reads sync on demand. rect() uses only anchors, pivot, sizeDelta and the parent's rectangle, so
 * Sync can rely on it without recursing into itself.
 */
#include "runtime/canvas/RectTransform.h"

#include <vector>

namespace rt {

Ref<RectTransform> RectTransform::Of(GameObject& go) {
    if (auto r = go.GetComponent<RectTransform>()) return r;
    return go.AddComponent<RectTransform>();
}

// Only the direct parent counts: an object without a RectTransform in between ends the layout
// chain.
RectTransform* RectTransform::parentRect() const {
    GameObject* p = gameObject().parentPtr();
    return p ? p->GetComponent<RectTransform>().get() : nullptr;
}

Rect RectTransform::ParentRect() const {
    RectTransform* p = parentRect();
    return p ? p->rect() : Rect{};
}

Vec2 RectTransform::ReferencePoint() const {
    const Rect p = ParentRect();
    const Vec2 mn{p.x + anchorMin_.x * p.width, p.y + anchorMin_.y * p.height};
    const Vec2 mx{p.x + anchorMax_.x * p.width, p.y + anchorMax_.y * p.height};
    // Where the pivot stands when anchoredPosition is zero. With a parent spanning x -100..100,
    // anchors 0.25 and 0.75 give -50 and 50, and pivot 0.5 gives 0.
    return {mn.x + (mx.x - mn.x) * pivot_.x, mn.y + (mx.y - mn.y) * pivot_.y};
}

void RectTransform::Sync() const {
    const Vec2 ref = ReferencePoint();
    Transform& t = transform();
    Vec3 lp = t.localPosition();
    // A direct move wins when the layout changed too. If only the reference went from 50 to 100
    // with anchored x 10, the local x goes from 60 to 110.
    if (!synced_ || lp.xy() != lastLocal_) {
        anchored_ = lp.xy() - ref;  // the transform was moved (or this is the first look)
        synced_ = true;
    } else if (ref != lastRef_) {
        lp.x = ref.x + anchored_.x;  // the layout around it changed: follow it
        lp.y = ref.y + anchored_.y;
        t.SetLocalPosition(lp);
    }
    lastLocal_ = lp.xy();
    lastRef_ = ref;
}

void RectTransform::SyncChildren() const {
    GameObject& go = gameObject();
    for (size_t i = 0; i < go.childCount(); ++i) {
        auto child = go.GetChild(i);
        if (!child) continue;
        if (auto r = child->GetComponent<RectTransform>()) {
            r->Sync();
            r->SyncChildren();
        }
    }
}

template <class F>
void RectTransform::Change(F&& f) {
    // Take in any direct moves of this element and its children under the old layout first.
    Sync();
    GameObject& go = gameObject();
    for (size_t i = 0; i < go.childCount(); ++i)
        if (auto child = go.GetChild(i))
            if (auto r = child->GetComponent<RectTransform>()) r->Sync();
    f();
    Sync();
    SyncChildren();
}

void RectTransform::SetAnchorMin(Vec2 v) {
    Change([&] { anchorMin_ = v; });
}
void RectTransform::SetAnchorMax(Vec2 v) {
    Change([&] { anchorMax_ = v; });
}
void RectTransform::SetAnchors(Vec2 mn, Vec2 mx) {
    Change([&] {
        anchorMin_ = mn;
        anchorMax_ = mx;
    });
}
void RectTransform::SetPivot(Vec2 v) {
    Change([&] { pivot_ = v; });
}
void RectTransform::SetSizeDelta(Vec2 v) {
    Change([&] { sizeDelta_ = v; });
}

Vec2 RectTransform::anchoredPosition() const {
    Sync();
    return anchored_;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    Sync();
    const Vec2 ref = ReferencePoint();
    Vec3 lp = transform().localPosition();
    lp.x = ref.x + v.x;
    lp.y = ref.y + v.y;
    transform().SetLocalPosition(lp);
    // Stored as given, so it reads back without rounding; recording the local position and
    // reference keeps the next Sync from taking this write for an outside move.
    anchored_ = v;
    lastLocal_ = lp.xy();
    lastRef_ = ref;
}

Vec3 RectTransform::anchoredPosition3D() const {
    const Vec2 a = anchoredPosition();
    return {a.x, a.y, transform().localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(Vec3 v) {
    SetAnchoredPosition(v.xy());
    // Read again here, because the call above has just changed x and y.
    Vec3 lp = transform().localPosition();
    lp.z = v.z;
    transform().SetLocalPosition(lp);
}

Vec2 RectTransform::offsetMin() const {
    const Vec2 a = anchoredPosition();
    return {a.x - sizeDelta_.x * pivot_.x, a.y - sizeDelta_.y * pivot_.y};
}

Vec2 RectTransform::offsetMax() const {
    const Vec2 a = anchoredPosition();
    return {a.x + sizeDelta_.x * (1 - pivot_.x), a.y + sizeDelta_.y * (1 - pivot_.y)};
}

void RectTransform::SetOffsetMin(Vec2 v) {
    // Moves the lower-left corner and leaves the upper-right in place. At width 100, pivot 0.5 and
    // anchored 0, offsetMin.x is -50; setting -30 gives width 80 and anchored 10, so offsetMax.x
    // stays 50.
    const Vec2 offset = v - offsetMin();
    const Vec2 a = anchoredPosition();
    SetSizeDelta(sizeDelta_ - offset);
    SetAnchoredPosition({a.x + offset.x * (1 - pivot_.x), a.y + offset.y * (1 - pivot_.y)});
}

void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 offset = v - offsetMax();
    const Vec2 a = anchoredPosition();
    SetSizeDelta(sizeDelta_ + offset);
    SetAnchoredPosition({a.x + offset.x * pivot_.x, a.y + offset.y * pivot_.y});
}

Rect RectTransform::rect() const {
    const Rect p = ParentRect();
    const float w = (anchorMax_.x - anchorMin_.x) * p.width + sizeDelta_.x;
    const float h = (anchorMax_.y - anchorMin_.y) * p.height + sizeDelta_.y;
    return {-pivot_.x * w, -pivot_.y * h, w, h};
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const Rect p = ParentRect();
    Vec2 d = sizeDelta_;
    // The inverse of rect(): for size 150 in a parent 200 wide with anchors 0 and 1, sizeDelta.x
    // becomes -50.
    if (axis == Axis::Horizontal) d.x = size - p.width * (anchorMax_.x - anchorMin_.x);
    else d.y = size - p.height * (anchorMax_.y - anchorMin_.y);
    SetSizeDelta(d);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const bool vertical = edge == Edge::Top || edge == Edge::Bottom;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float anchor = end ? 1.0f : 0.0f;
    Vec2 mn = anchorMin_, mx = anchorMax_;
    Vec2 d = sizeDelta_;
    Vec2 a = anchoredPosition();
    if (vertical) {
        mn.y = mx.y = anchor;
        d.y = size;
        // Measured from the chosen edge to the pivot. Inset 10, size 40 and pivot 0.5 give -30 at
        // the top and 30 at the bottom; the other axis keeps its values.
        a.y = end ? -inset - size * (1 - pivot_.y) : inset + size * pivot_.y;
    } else {
        mn.x = mx.x = anchor;
        d.x = size;
        a.x = end ? -inset - size * (1 - pivot_.x) : inset + size * pivot_.x;
    }
    SetAnchors(mn, mx);
    SetSizeDelta(d);
    SetAnchoredPosition(a);
}

std::array<Vec3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vec3{r.xMin(), r.yMin(), 0}, Vec3{r.xMin(), r.yMax(), 0}, Vec3{r.xMax(), r.yMax(), 0},
            Vec3{r.xMax(), r.yMin(), 0}};
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
    // Ancestors first: a re-parented ancestor may not have followed its new layout yet.
    std::vector<const RectTransform*> chain;
    for (const RectTransform* r = this; r; r = r->parentRect()) chain.push_back(r);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Sync();
    auto c = GetLocalCorners();
    // Taken after the syncs, since each of them may move a transform.
    const Mat4 m = transform().localToWorldMatrix();
    for (auto& v : c) v = m.MultiplyPoint(v);
    return c;
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
    auto c = GetWorldCorners();
    for (int i = 0; i < 4; ++i) out[i] = c[static_cast<size_t>(i)];
}

}  // namespace rt
