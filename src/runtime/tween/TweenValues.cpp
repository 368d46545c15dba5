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
    const Warm& w = h.w();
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
        case Prop::LocalPos: put3(w.tr->localPosition()); break;
        case Prop::Pos: put3(w.tr->position()); break;
        case Prop::LocalScale: put3(w.tr->localScale()); break;
        case Prop::LocalEuler: put3(w.tr->localEulerAngles()); break;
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

void Write(Hot& h, const Warm& w, uint32_t s, const float* v) {
    if (h.prop == Prop::Float) {
        h.setFloat(v[0]);
        return;
    }
    const Setter& set = C().cold[s].set;
    switch (h.prop) {
        case Prop::Float: break;  // above
        case Prop::Vec2:
            if (auto* f = std::get_if<std::function<void(Vec2)>>(&set)) (*f)(Vec2{v[0], v[1]});
            break;
        case Prop::Vec3:
            if (auto* f = std::get_if<std::function<void(Vec3)>>(&set)) (*f)(Vec3{v[0], v[1], v[2]});
            break;
        case Prop::Color:
            if (auto* f = std::get_if<std::function<void(Color)>>(&set)) {
                if (h.flags & kAlphaOnly) {
                    Color cur;
                    const Cold& c = C().cold[s];
                    if (auto* g = std::get_if<std::function<Color()>>(&c.get); g && *g) cur = (*g)();
                    cur.a = v[3];
                    (*f)(cur);
                } else {
                    (*f)(Color{v[0], v[1], v[2], v[3]});
                }
            }
            break;
        case Prop::LocalPos: w.tr->SetLocalPosition(Axes(w.mask, v, [&] { return w.tr->localPosition(); })); break;
        case Prop::Pos: w.tr->SetPosition(Axes(w.mask, v, [&] { return w.tr->position(); })); break;
        case Prop::LocalScale: w.tr->SetLocalScale(Axes(w.mask, v, [&] { return w.tr->localScale(); })); break;
        case Prop::LocalEuler:
            w.tr->SetLocalEulerAngles(Axes(w.mask, v, [&] { return w.tr->localEulerAngles(); }));
            break;
        case Prop::Sequence: break;
    }
}

// The ease for the update loop: the common curves with a constant, so that the compiler folds
// Evaluate into the loop; the others through the general call. The curve's parameters are read
// only for the others: they lie outside the record's first cache line.
inline float EaseAt(const Hot& h, float t) {
    switch (h.ease) {
        case Ease::Linear: return Evaluate(Ease::Linear, t);
        case Ease::OutQuad: return Evaluate(Ease::OutQuad, t);
        case Ease::InQuad: return Evaluate(Ease::InQuad, t);
        case Ease::InOutQuad: return Evaluate(Ease::InOutQuad, t);
        default: return Evaluate(h.ease, t, h.w().amp, h.w().period);
    }
}

// Writes a tweener's values for eased progress `e`, `inc` whole changes further on (incremental
// loops). The end values are written exactly at e == 1.
inline void WriteEased(Hot& h, const Warm& w, uint32_t s, float e, float inc) {
    float v[4];
    if (h.flags & kPath) {
        const Vec3 p = C().cold[s].path->PointAt(e);
        v[0] = p.x + w.change[0] * inc;
        v[1] = p.y + w.change[1] * inc;
        v[2] = p.z + w.change[2] * inc;
    } else if (e == 1.0f) {
        for (int i = 0; i < 4; ++i) v[i] = w.end[i] + w.change[i] * inc;
    } else {
        for (int i = 0; i < 4; ++i) v[i] = w.start[i] + w.change[i] * (e + inc);
    }
    Write(h, w, s, v);
}

}  // namespace

// Reads the start values and works out the end. False when the tween died (its owner is gone).
bool Startup(uint32_t s) {
    Core& co = C();
    Hot& h = co.hot[s];
    Warm& w = co.hot.W(s);
    Cold& c = co.cold[s];
    h.flags |= kStarted;
    w.invDuration = h.duration > 0 ? 1.0 / h.duration : 0.0;
    if (h.prop == Prop::Sequence) {
        std::stable_sort(c.children.begin(), c.children.end(),
                         [](const Child& a, const Child& b) { return a.start < b.start; });
        return true;
    }
    if ((h.flags & kLinked) && !LinkAlive(w)) {
        if (h.flags & kNested) return true;  // it writes nothing from now on; its sequence decides
        KillSlot(s, false);
        return false;
    }
    if (h.flags & kPath) {
        const Vec3 a = c.path->PointAt(0), b = c.path->PointAt(1);
        const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
        for (int i = 0; i < 3; ++i) {
            w.start[i] = pa[i];
            w.end[i] = pb[i];
            w.change[i] = pb[i] - pa[i];
        }
        h.start0 = w.start[0];
        h.change0 = w.change[0];
        return true;
    }
    float cur[4] = {0, 0, 0, 0};
    Read(h, c, cur);
    for (int i = 0; i < w.dims; ++i) {
        const float end = (h.flags & kRelative) ? cur[i] + c.endIn[i] : c.endIn[i];
        w.start[i] = cur[i];
        w.end[i] = end;
        w.change[i] = (h.flags & kFastRotate) ? mathf::DeltaAngle(cur[i], end) : end - cur[i];
    }
    h.start0 = w.start[0];
    h.change0 = w.change[0];
    return true;
}

// Writes a tweener's values for loop k at `pos` seconds into it.
void ApplyTweener(Hot& h, uint32_t s, int64_t k, double pos) {
    const Warm& w = h.w();
    if ((h.flags & kLinked) && !LinkAlive(w)) return;
    float t = h.duration > 0 ? static_cast<float>(pos * w.invDuration) : 1.0f;
    if (w.loopType == LoopType::Yoyo && (k & 1)) t = 1 - t;
    const float e = Evaluate(h.ease, t, w.amp, w.period);
    WriteEased(h, w, s, e, static_cast<float>((w.loopType == LoopType::Incremental ? k : 0) + w.incOffset));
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
    // Tweens made during the update wait for the next one; the records walked here stay put
    // (new ones go to the end, packing waits for the next update).
    const uint32_t n = c.hot.count();
    uint32_t p = 0;  // the record being updated
    while (p < n) {
        // One guard around the walk rather than one a tween (a guard a tween kept values from
        // staying in registers across the setter call): what a getter, setter or callback throws
        // is logged, kills that tween only, and the walk goes on with the next one.
        try {
            while (p < n) {
                uint32_t run = 0;
                Hot* const recs = c.hot.Run(p, n, run);
                for (uint32_t j = 0; j < run; ++j, ++p) {
                    Hot& h = recs[j];
                    const uint32_t flags = h.flags;
                    const double dt = deltas[(flags & kUnscaled) ? 1 : 0];
                    const double to = h.elapsed + dt;
                    const Warm* w = nullptr;  // looked up once, and only off the float path
                    if ((flags & kFastMask) == kFastWant && to < h.duration - kEps &&
                        (!(flags & kLinked) || LinkAlive(*(w = &h.w())))) {
                        h.elapsed = to;
                        const float e = EaseAt(h, static_cast<float>(to / h.duration));
                        if (h.prop == Prop::Float) {
                            h.setFloat(h.start0 + h.change0 * e);
                        } else {
                            // A tween outside any sequence has no inherited loops.
                            WriteEased(h, w ? *w : h.w(), h.slot, e, 0.0f);
                        }
                        if (flags & kHasOnUpdate) Fire(h.slot, &Cold::onUpdate);
                    } else if ((flags & (kPlaying | kNested)) == kPlaying) {
                        // Dead tweens have lost kPlaying; tweens inside a sequence are run by it.
                        UpdateRoot(h.slot, dt);
                    }
                }
            }
        } catch (...) {
            try {
                LogException("tween", std::current_exception());
            } catch (...) {
                // Out of memory while describing the failure: the tween still dies.
            }
            KillSlot(c.hot.At(p).slot, false);  // records do not move during the update: the same tween
            ++p;
        }
    }
    c.updating = false;
}

}  // namespace rt
