// Making tweens: through a getter and a setter, and the transform shortcuts.
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "runtime/tween/Sequence.h"
#include "runtime/tween/TweenInternal.h"

namespace rt {

using namespace tween_internal;

namespace {

// The handle of the tween in slot `s`.
Tween HandleOf(uint32_t s) { return Tween(detail::TweenRef{s, C().hot.W(s).gen}); }

// How many floats a tween of this property carries. The default stands for Vec3 and the transform
// properties, all three wide, so a new property of another width needs its own case here. A
// sequence has no values of its own, hence 0.
uint8_t DimsOf(Prop p) {
    switch (p) {
        case Prop::Float: return 1;
        case Prop::Vec2: return 2;
        case Prop::Color: return 4;
        case Prop::Sequence: return 0;
        default: return 3;
    }
}

// Common set-up of a tweener; returns its slot.
uint32_t NewTweener(Prop prop, double duration, const float* endIn) {
    const uint32_t s = Alloc(prop);
    Hot& h = C().hot[s];
    h.duration = Seconds(duration);
    h.w().dims = DimsOf(prop);
    Cold& c = C().cold[s];
    // Exactly dims floats are read, so the caller's array must hold at least that many: one for
    // Float, two for Vec2, four for Color. They are copied, so the array may be a local of the
    // caller.
    for (int i = 0; i < h.w().dims; ++i) c.endIn[i] = endIn[i];
    return s;
}

// Shared by all transform shortcuts. `end` always has three components, but only those named in
// `mask` are meant as end values; the others are filler. The tween is linked to the owning
// GameObject, while its target for lookups is the Transform itself.
Tween TransformTween(Transform& t, Prop prop, Vec3 end, float duration, uint8_t mask) {
    const float e[3] = {end.x, end.y, end.z};
    const uint32_t s = NewTweener(prop, duration, e);
    Hot& h = C().hot[s];
    h.w().tr = &t;
    h.w().mask = mask;
    GameObject& go = t.gameObject();
    h.w().linkObj = &go;
    h.w().linkKind = LinkKind::Object;
    // A weak reference, so a running tween does not keep the object alive.
    h.w().link = go.weak_from_this();
    h.flags |= kLinked;
    C().cold[s].target = &t;
    // Has to come after the target is stored, because the index finds tweens by it. Getter/setter
    // tweens have no target or id yet; SetTarget and SetId index them later.
    IndexAdd(s);
    return HandleOf(s);
}

// A tweener that reads through `get` and writes through `set`; returns its slot.
template <class Get, class Set>
uint32_t GetterSetterTween(Prop prop, float duration, const float* endIn, Get&& get, Set&& set) {
    const uint32_t s = NewTweener(prop, duration, endIn);
    C().cold[s].get = std::forward<Get>(get);
    // Float setters have their own field in the hot data, all others share the one in the cold
    // data. The test is for the exact std::function type: a bare lambda taking a float would fail
    // it and end up in the cold field, so callers pass a real std::function, as FloatTo does.
    if constexpr (std::is_same_v<std::decay_t<Set>, std::function<void(float)>>)
        C().hot[s].setFloat = std::forward<Set>(set);
    else
        C().cold[s].set = std::forward<Set>(set);
    return s;
}

// Turns a tween that is already set up into one that follows a curve. The slot stays the same, so
// the returned handle equals any handle made for it before, and its target, link and setter are
// kept. The cold data owns the curve.
Tween PathTween(uint32_t s, std::vector<Vec3> points, int resolution) {
    Hot& h = C().hot[s];
    h.flags |= kPath;
    C().cold[s].path = std::make_unique<CatmullRomPath>(std::move(points), resolution);
    return HandleOf(s);
}

}  // namespace

// --- creation ----------------------------------------------------------------------------------

Tween Tweens::FloatTo(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    return HandleOf(GetterSetterTween(Prop::Float, duration, &end, std::move(get), std::move(set)));
}

Tween Tweens::Vec2To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration) {
    const float e[2] = {end.x, end.y};
    return HandleOf(GetterSetterTween(Prop::Vec2, duration, e, std::move(get), std::move(set)));
}

Tween Tweens::Vec3To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
    const float e[3] = {end.x, end.y, end.z};
    return HandleOf(GetterSetterTween(Prop::Vec3, duration, e, std::move(get), std::move(set)));
}

Tween Tweens::ColorTo(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
    const float e[4] = {end.r, end.g, end.b, end.a};
    return HandleOf(GetterSetterTween(Prop::Color, duration, e, std::move(get), std::move(set)));
}

Tween Tweens::Fade(std::function<Color()> get, std::function<void(Color)> set, float alpha, float duration) {
    // Only the last value counts. The three zeros fill the colour's other components, and
    // kAlphaOnly below marks them as not to be used; without the flag this would be a tween to
    // transparent or opaque black.
    const float e[4] = {0, 0, 0, alpha};
    const uint32_t s = GetterSetterTween(Prop::Color, duration, e, std::move(get), std::move(set));
    C().hot[s].flags |= kAlphaOnly;
    return HandleOf(s);
}

Tween Tweens::Rotate(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 endEuler, float duration,
                     RotateMode mode) {
    Tween t = Vec3To(std::move(get), std::move(set), endEuler, duration);
    // Setting the flag after creation is early enough, since the start value is first read during
    // an update. With FastBeyond360 the tween stays a plain Vec3 tween of the three angles.
    if (mode == RotateMode::Fast) C().hot[t.ref().slot].flags |= kFastRotate;
    return t;
}

Tween Tweens::Path(std::function<void(Vec3)> set, std::vector<Vec3> points, float duration, int resolution) {
    // Filler to satisfy NewTweener: the points give the values, not an end value. No getter is
    // stored either, as the curve brings its own start.
    const float e[3] = {0, 0, 0};
    const uint32_t s = NewTweener(Prop::Vec3, duration, e);
    C().cold[s].set = std::move(set);
    return PathTween(s, std::move(points), resolution);
}

Tween Tweens::LocalMove(Transform& t, Vec3 end, float d) { return TransformTween(t, Prop::LocalPos, end, d, kAxesXYZ); }
// The single-axis shortcuts put the value at its own axis and name that axis in the mask.
// LocalMoveX with 5 passes {5, 0, 0} and kAxisX; the zeros are not a request to move y and z to 0.
// Value position and mask must agree.
Tween Tweens::LocalMoveX(Transform& t, float x, float d) {
    return TransformTween(t, Prop::LocalPos, {x, 0, 0}, d, kAxisX);
}
Tween Tweens::LocalMoveY(Transform& t, float y, float d) {
    return TransformTween(t, Prop::LocalPos, {0, y, 0}, d, kAxisY);
}
Tween Tweens::LocalMoveZ(Transform& t, float z, float d) {
    return TransformTween(t, Prop::LocalPos, {0, 0, z}, d, kAxisZ);
}
Tween Tweens::Move(Transform& t, Vec3 end, float d) { return TransformTween(t, Prop::Pos, end, d, kAxesXYZ); }
Tween Tweens::MoveX(Transform& t, float x, float d) { return TransformTween(t, Prop::Pos, {x, 0, 0}, d, kAxisX); }
Tween Tweens::MoveY(Transform& t, float y, float d) { return TransformTween(t, Prop::Pos, {0, y, 0}, d, kAxisY); }
Tween Tweens::MoveZ(Transform& t, float z, float d) { return TransformTween(t, Prop::Pos, {0, 0, z}, d, kAxisZ); }
Tween Tweens::Scale(Transform& t, Vec3 end, float d) { return TransformTween(t, Prop::LocalScale, end, d, kAxesXYZ); }
Tween Tweens::Scale(Transform& t, float u, float d) {
    return TransformTween(t, Prop::LocalScale, {u, u, u}, d, kAxesXYZ);
}
Tween Tweens::ScaleX(Transform& t, float x, float d) {
    return TransformTween(t, Prop::LocalScale, {x, 0, 0}, d, kAxisX);
}
Tween Tweens::ScaleY(Transform& t, float y, float d) {
    return TransformTween(t, Prop::LocalScale, {0, y, 0}, d, kAxisY);
}
Tween Tweens::ScaleZ(Transform& t, float z, float d) {
    return TransformTween(t, Prop::LocalScale, {0, 0, z}, d, kAxisZ);
}

Tween Tweens::LocalRotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
    Tween tw = TransformTween(t, Prop::LocalEuler, endEuler, duration, kAxesXYZ);
    if (mode == RotateMode::Fast) C().hot[tw.ref().slot].flags |= kFastRotate;
    return tw;
}

Tween Tweens::Path(Transform& t, std::vector<Vec3> worldPoints, float duration, int resolution) {
    // The empty end value is filler. TransformTween has already set the target and the link, so a
    // path tween is found by its transform and dies with its object like the other shortcuts.
    // LocalPath differs only in the property it writes.
    Tween tw = TransformTween(t, Prop::Pos, {}, duration, kAxesXYZ);
    return PathTween(tw.ref().slot, std::move(worldPoints), resolution);
}

Tween Tweens::LocalPath(Transform& t, std::vector<Vec3> localPoints, float duration, int resolution) {
    Tween tw = TransformTween(t, Prop::LocalPos, {}, duration, kAxesXYZ);
    return PathTween(tw.ref().slot, std::move(localPoints), resolution);
}

// Built as a sequence holding nothing but an interval. `fn` is the step callback, not OnComplete,
// so a jump to the end without callbacks skips it: DelayedCall(2, fn) completed after 0.5 seconds
// runs `fn` only if withCallbacks is true. The caller may add an OnComplete of its own, but
// setting OnStepComplete on the handle replaces `fn`. With loops, `fn` runs at the end of each
// one.
Tween Tweens::DelayedCall(float delay, std::function<void()> fn, bool unscaled) {
    Sequence seq = Sequence::Create();
    seq.AppendInterval(delay).OnStepComplete(std::move(fn)).SetUpdate(unscaled);
    return seq;
}

}  // namespace rt
