// What a tweener reads and writes, and the per-frame update of every live tween with its short
// path for the common case.
#include <cmath>
#include <exception>
#include <string>
#include <variant>

#include "runtime/kernel/Log.h"
#include "runtime/tween/TweenInternal.h"

namespace rt {
namespace tween_internal {

namespace {

void Read(Hot& h, Cold& c, float* out) {
    auto put3 = [out](Vec3 v) {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
    };
    switch (h.prop) {
        case Prop::Float:
            if (auto* g = std::get_if<std::function<float()>>(&c.get); g && *g) out[0] = (*g)();
            break;
        case Prop::Vec2:
            if (auto* g = std::get_if<std::function<Vec2()>>(&c.get); g && *g) {
                const Vec2 v = (*g)();
                out[0] = v.x;
                out[1] = v.y;
            }
            break;
        case Prop::Vec3:
            if (auto* g = std::get_if<std::function<Vec3()>>(&c.get); g && *g) put3((*g)());
            break;
        case Prop::Color:
            if (auto* g = std::get_if<std::function<Color()>>(&c.get); g && *g) {
                const Color v = (*g)();
                out[0] = v.r;
                out[1] = v.g;
                out[2] = v.b;
                out[3] = v.a;
            }
            break;
        case Prop::LocalPos: put3(h.tr->localPosition()); break;
        case Prop::Pos: put3(h.tr->position()); break;
        case Prop::LocalScale: put3(h.tr->localScale()); break;
        case Prop::LocalEuler: put3(h.tr->localEulerAngles()); break;
        case Prop::Sequence: break;
    }
}

// The values a transform shortcut writes: all three axes, or the masked ones over the current
// value (read only then: a world position costs a matrix walk).
template <class Current>
Vec3 Axes(uint8_t mask, const float* v, Current&& current) {
    if (mask == kAxesXYZ) return {v[0], v[1], v[2]};
    Vec3 cur = current();
    if (mask & kAxisX) cur.x = v[0];
    if (mask & kAxisY) cur.y = v[1];
    if (mask & kAxisZ) cur.z = v[2];
    return cur;
}

void Write(Hot& h, uint32_t s, const float* v) {
    switch (h.prop) {
        case Prop::Float:
            if (auto* f = std::get_if<std::function<void(float)>>(&h.set)) (*f)(v[0]);
            break;
        case Prop::Vec2:
            if (auto* f = std::get_if<std::function<void(Vec2)>>(&h.set)) (*f)(Vec2{v[0], v[1]});
            break;
        case Prop::Vec3:
            if (auto* f = std::get_if<std::function<void(Vec3)>>(&h.set)) (*f)(Vec3{v[0], v[1], v[2]});
            break;
        case Prop::Color:
            if (auto* f = std::get_if<std::function<void(Color)>>(&h.set)) {
                if (h.flags & kAlphaOnly) {
                    Color cur;
                    Cold& c = C().cold[s];
                    if (auto* g = std::get_if<std::function<Color()>>(&c.get); g && *g) cur = (*g)();
                    cur.a = v[3];
                    (*f)(cur);
                } else {
                    (*f)(Color{v[0], v[1], v[2], v[3]});
                }
            }
            break;
        case Prop::LocalPos: h.tr->SetLocalPosition(Axes(h.mask, v, [&] { return h.tr->localPosition(); })); break;
        case Prop::Pos: h.tr->SetPosition(Axes(h.mask, v, [&] { return h.tr->position(); })); break;
        case Prop::LocalScale: h.tr->SetLocalScale(Axes(h.mask, v, [&] { return h.tr->localScale(); })); break;
        case Prop::LocalEuler:
            h.tr->SetLocalEulerAngles(Axes(h.mask, v, [&] { return h.tr->localEulerAngles(); }));
            break;
        case Prop::Sequence: break;
    }
}

// The ease for the update loop: the common curves with a constant, so that the compiler folds
// Evaluate into the loop; the others through the general call.
inline float EaseAt(Ease e, float t, float amp, float period) {
    switch (e) {
        case Ease::Linear: return Evaluate(Ease::Linear, t);
        case Ease::OutQuad: return Evaluate(Ease::OutQuad, t);
        case Ease::InQuad: return Evaluate(Ease::InQuad, t);
        case Ease::InOutQuad: return Evaluate(Ease::InOutQuad, t);
        default: return Evaluate(e, t, amp, period);
    }
}

// Writes a tweener's values for eased progress `e`, `inc` whole changes further on (incremental
// loops). The end values are written exactly at e == 1.
inline void WriteEased(Hot& h, uint32_t s, float e, float inc) {
    float v[4];
    if (h.flags & kPath) {
        const Vec3 p = C().cold[s].path->PointAt(e);
        v[0] = p.x + h.change[0] * inc;
        v[1] = p.y + h.change[1] * inc;
        v[2] = p.z + h.change[2] * inc;
    } else if (e == 1.0f) {
        for (int i = 0; i < 4; ++i) v[i] = h.end[i] + h.change[i] * inc;
    } else {
        for (int i = 0; i < 4; ++i) v[i] = h.start[i] + h.change[i] * (e + inc);
    }
    Write(h, s, v);
}

}  // namespace

// Reads the start values and works out the end. False when the tween died (its owner is gone).
bool Startup(uint32_t s) {
    Core& co = C();
    Hot& h = co.hot[s];
    Cold& c = co.cold[s];
    h.flags |= kStarted;
    h.invDuration = h.duration > 0 ? 1.0 / h.duration : 0.0;
    h.fastEnd = h.duration - kEps;
    if (h.prop == Prop::Sequence) {
        std::stable_sort(c.children.begin(), c.children.end(),
                         [](const Child& a, const Child& b) { return a.start < b.start; });
        return true;
    }
    if ((h.flags & kLinked) && !LinkAlive(h)) {
        if (h.flags & kNested) return true;  // it writes nothing from now on; its sequence decides
        KillSlot(s, false);
        return false;
    }
    if (h.flags & kPath) {
        const Vec3 a = c.path->PointAt(0), b = c.path->PointAt(1);
        const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
        for (int i = 0; i < 3; ++i) {
            h.start[i] = pa[i];
            h.end[i] = pb[i];
            h.change[i] = pb[i] - pa[i];
        }
        return true;
    }
    float cur[4] = {0, 0, 0, 0};
    Read(h, c, cur);
    for (int i = 0; i < h.dims; ++i) {
        const float end = (h.flags & kRelative) ? cur[i] + c.endIn[i] : c.endIn[i];
        h.start[i] = cur[i];
        h.end[i] = end;
        h.change[i] = (h.flags & kFastRotate) ? mathf::DeltaAngle(cur[i], end) : end - cur[i];
    }
    return true;
}

// Writes a tweener's values for loop k at `pos` seconds into it.
void ApplyTweener(Hot& h, uint32_t s, int64_t k, double pos) {
    if ((h.flags & kLinked) && !LinkAlive(h)) return;
    float t = h.duration > 0 ? static_cast<float>(pos * h.invDuration) : 1.0f;
    if (h.loopType == LoopType::Yoyo && (k & 1)) t = 1 - t;
    const float e = Evaluate(h.ease, t, h.amp, h.period);
    WriteEased(h, s, e, static_cast<float>((h.loopType == LoopType::Incremental ? k : 0) + h.incOffset));
}

}  // namespace tween_internal

using namespace tween_internal;

void Tweens::Advance(float scaledDelta, float unscaledDelta) {
    Core& c = C();
    if (c.updating) return;
    c.updating = true;
    Compact();
    const double ds = Seconds(scaledDelta), du = Seconds(unscaledDelta);
    // The common case takes a short path: a running single-loop tweener short of its end.
    constexpr uint32_t kFastMask =
        kPlaying | kStarted | kDelayDone | kPlayedOnce | kNested | kPath | kLooping | kSequence;
    constexpr uint32_t kFastWant = kPlaying | kStarted | kDelayDone | kPlayedOnce;
    const double deltas[2] = {ds, du};
    const size_t n = c.active.size();
    for (size_t i = 0; i < n; ++i) {
        const Active a = c.active[i];
        Hot& h = *a.hot;
        const uint32_t flags = h.flags;
        const double dt = deltas[(flags & kUnscaled) ? 1 : 0];
        const bool ran = GuardedCall("tween", [&] {
            const double to = h.elapsed + dt;
            if ((flags & kFastMask) == kFastWant && to < h.fastEnd && (!(flags & kLinked) || LinkAlive(h))) {
                h.elapsed = to;
                const float e = EaseAt(h.ease, static_cast<float>(to * h.invDuration), h.amp, h.period);
                if (h.set.index() == 1) {  // a float setter
                    (*std::get_if<1>(&h.set))(h.start[0] + h.change[0] * e);
                } else {
                    WriteEased(h, a.slot, e, 0.0f);  // a tween outside any sequence has no inherited loops
                }
                if (flags & kHasOnUpdate) Fire(a.slot, &Cold::onUpdate);
            } else if ((flags & (kPlaying | kNested)) == kPlaying) {
                // Dead tweens have lost kPlaying; tweens put into a sequence wait for compaction.
                UpdateRoot(a.slot, dt);
            }
        });
        if (!ran) KillSlot(a.slot, false);  // no slot is reused during the update: this is the same tween
    }
    c.updating = false;
}

}  // namespace rt
