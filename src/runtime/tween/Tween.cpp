#include "runtime/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/tween/Sequence.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenInternal.h"

namespace rt {
namespace tween_internal {

namespace {

uint32_t NextGen(uint32_t g) { return g + 1 == 0 ? 1 : g + 1; }

// A non-negative, finite-or-infinite number of seconds (NaN and negatives read as 0).
double Seconds(double v) { return v > 0 ? v : 0; }

// Marks tween code as running, so that a KillAllNow from inside it only marks the tweens dead
// and leaves the recycling of their slots to the next update.
struct Busy {
    Busy() { ++C().busy; }
    ~Busy() { --C().busy; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

bool Same(uint32_t s, uint32_t gen) {
    Hot& h = C().hot[s];
    return h.gen == gen && h.state == State::Live;
}

double Full(const Hot& h) {
    return h.loops < 0 ? std::numeric_limits<double>::infinity() : h.duration * h.loops;
}

bool LinkAlive(const Hot& h) {
    if (h.link.expired()) return false;
    if (h.linkKind == 1) return !static_cast<const GameObject*>(h.linkObj)->isDestroyed();
    if (h.linkKind == 2) return !static_cast<const Component*>(h.linkObj)->isDestroyed();
    return true;
}

// A user callback: what it throws is logged and goes no further.
void CallBack(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in tween callback: ") + e.what());
    } catch (...) {
        Log::Error("Exception in tween callback");
    }
}

// Runs one of a tween's callbacks. The function is moved out while it runs, so that the callback
// may set a new one (or kill the tween) without destroying the code that is running.
void Fire(uint32_t s, std::function<void()> Cold::*member) {
    Cold& c = C().cold[s];
    if (!(c.*member)) return;
    const Busy busy;
    const uint32_t gen = C().hot[s].gen;
    std::function<void()> fn = std::move(c.*member);
    c.*member = nullptr;
    CallBack(fn);
    // Put it back unless the callback set another one or the tween died meanwhile.
    Cold& after = C().cold[s];
    if (C().hot[s].gen == gen && !(after.*member)) after.*member = std::move(fn);
}

void FireChildCallback(uint32_t s, size_t index) {
    // The timeline is fixed once a sequence has begun, and its storage is not recycled while
    // tween code runs, so the entry stays where it is.
    const std::function<void()>& fn = C().cold[s].children[index].callback;
    if (!fn) return;
    const Busy busy;
    CallBack(fn);
}

void KillChildren(uint32_t s) {
    Core& c = C();
    for (const Child& ch : c.cold[s].children) {
        if (ch.slot == kNoSlot) continue;
        Hot& x = c.hot[ch.slot];
        if (x.state != State::Live) continue;
        x.state = State::Dead;
        x.gen = NextGen(x.gen);
        x.flags &= ~kPlaying;
        KillChildren(ch.slot);
    }
}

// Kills a tween (its sequence's tweens with it). OnKill runs when asked.
bool KillSlot(uint32_t s, bool fireOnKill) {
    Core& c = C();
    Hot& h = c.hot[s];
    if (h.state != State::Live) return false;
    IndexRemove(s);
    h.state = State::Dead;
    h.gen = NextGen(h.gen);
    h.flags &= ~kPlaying;
    if (!(h.flags & kNested)) ++c.dirty;
    KillChildren(s);
    if (fireOnKill) Fire(s, &Cold::onKill);
    return true;
}

void FreeTree(uint32_t s) {
    Core& c = C();
    Hot& h = c.hot[s];
    if (h.state == State::Free) return;
    // Move the contents out first: destroying captured state may run arbitrary code.
    Hot oldHot = std::move(h);
    Cold oldCold = std::move(c.cold[s]);
    h = Hot{};
    h.gen = oldHot.state == State::Live ? NextGen(oldHot.gen) : oldHot.gen;
    c.cold[s] = Cold{};
    c.freeList.push_back(s);
    for (const Child& ch : oldCold.children)
        if (ch.slot != kNoSlot) FreeTree(ch.slot);
}

// Drops dead tweens and tweens that went into a sequence from the update list, and recycles the
// slots of the dead ones (a dead sequence takes its tweens along).
void Compact() {
    Core& c = C();
    if (c.dirty == 0) return;
    c.dirty = 0;
    std::vector<uint32_t> toFree;
    toFree.swap(c.scratch);  // reuses its capacity; FreeTree may run code that makes tweens
    toFree.clear();
    size_t w = 0;
    for (size_t i = 0; i < c.active.size(); ++i) {
        const Active a = c.active[i];
        const Hot& h = *a.hot;
        if (h.state == State::Live && !(h.flags & kNested)) {
            c.active[w++] = a;
        } else if (h.state == State::Dead && !(h.flags & kNested)) {
            toFree.push_back(a.slot);  // a sequence's own tweens are recycled with it
        }
    }
    c.active.resize(w);
    for (uint32_t s : toFree) FreeTree(s);
    toFree.clear();
    c.scratch.swap(toFree);
}

void Split(const Hot& h, double time, int64_t& k, double& pos) {
    if (!(h.duration > 0)) {
        k = h.loops > 0 ? h.loops - 1 : 0;
        pos = 0;
        return;
    }
    double q = std::floor((time + kEps) / h.duration);
    if (!(q > 0)) q = 0;
    if (h.loops > 0 && q >= h.loops) {
        k = h.loops - 1;
        pos = h.duration;
        return;
    }
    if (q > 4e15) q = 4e15;
    k = static_cast<int64_t>(q);
    pos = std::clamp(time - q * h.duration, 0.0, h.duration);
}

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

Vec3 Masked(Vec3 cur, const float* v, uint8_t mask) {
    if (mask & 1) cur.x = v[0];
    if (mask & 2) cur.y = v[1];
    if (mask & 4) cur.z = v[2];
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
        case Prop::LocalPos:
            h.tr->SetLocalPosition(h.mask == 7 ? Vec3{v[0], v[1], v[2]} : Masked(h.tr->localPosition(), v, h.mask));
            break;
        case Prop::Pos:
            h.tr->SetPosition(h.mask == 7 ? Vec3{v[0], v[1], v[2]} : Masked(h.tr->position(), v, h.mask));
            break;
        case Prop::LocalScale:
            h.tr->SetLocalScale(h.mask == 7 ? Vec3{v[0], v[1], v[2]} : Masked(h.tr->localScale(), v, h.mask));
            break;
        case Prop::LocalEuler:
            h.tr->SetLocalEulerAngles(h.mask == 7 ? Vec3{v[0], v[1], v[2]}
                                                  : Masked(h.tr->localEulerAngles(), v, h.mask));
            break;
        case Prop::Sequence: break;
    }
}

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

// Writes a tweener's values for loop k at `pos` seconds into it.
void ApplyTweener(Hot& h, uint32_t s, int64_t k, double pos) {
    if ((h.flags & kLinked) && !LinkAlive(h)) return;
    float t = h.duration > 0 ? static_cast<float>(pos * h.invDuration) : 1.0f;
    if (h.loopType == LoopType::Yoyo && (k & 1)) t = 1 - t;
    const float e = Evaluate(h.ease, t, h.amp, h.period);
    WriteEased(h, s, e, static_cast<float>((h.loopType == LoopType::Incremental ? k : 0) + h.incOffset));
}

bool Goto(uint32_t s, double to, Mode mode, int64_t incBase);

bool GotoChild(uint32_t cs, double local, Mode mode, int64_t inc) {
    Core& co = C();
    Hot& x = co.hot[cs];
    const uint32_t gen = x.gen;
    if (!(x.flags & kStarted)) Startup(cs);
    if (mode == Mode::Update && !(x.flags & kPlayedOnce)) {
        x.flags |= kPlayedOnce;
        Fire(cs, &Cold::onStart);
        if (!Same(cs, gen)) return false;
    }
    return Goto(cs, local, mode, inc);
}

// Moves a sequence's timeline from `from` to `to` within one loop: forward in start order,
// backward in reverse order. Callbacks fire when passed (at `from` too while `fresh`).
bool Range(uint32_t s, double from, double to, bool fresh, int64_t inc, Mode mode) {
    Core& co = C();
    const uint32_t gen = co.hot[s].gen;
    const size_t n = co.cold[s].children.size();
    if (to >= from) {
        for (size_t i = 0; i < n; ++i) {
            const Child& ch = co.cold[s].children[i];
            if (ch.start > to + kEps) break;
            if (ch.slot == kNoSlot) {
                if (mode != Mode::Update) continue;
                const bool due = fresh ? ch.start >= from - kEps : ch.start > from + kEps;
                if (due) {
                    FireChildCallback(s, i);
                    if (!Same(s, gen)) return false;
                }
                continue;
            }
            if (ch.end < from - kEps) continue;
            if (!fresh && (co.hot[ch.slot].flags & kComplete) && ch.end <= from + kEps) continue;
            GotoChild(ch.slot, std::min(to, ch.end) - ch.start, mode, inc);
            if (!Same(s, gen)) return false;
        }
    } else {
        for (size_t i = n; i-- > 0;) {
            const Child& ch = co.cold[s].children[i];
            if (ch.start > from + kEps) continue;
            if (ch.slot == kNoSlot) {
                if (mode == Mode::Update && ch.start >= to - kEps && ch.start < from - kEps) {
                    FireChildCallback(s, i);
                    if (!Same(s, gen)) return false;
                }
                continue;
            }
            if (ch.end < to - kEps) continue;
            GotoChild(ch.slot, std::clamp(to - ch.start, 0.0, ch.end - ch.start), mode, inc);
            if (!Same(s, gen)) return false;
        }
    }
    Cold& c = co.cold[s];
    c.head = to;
    c.headFresh = false;
    return true;
}

// Puts every tween of the timeline that has begun back to its start, last to first, silently.
bool Rewind(uint32_t s, int64_t inc) {
    Core& co = C();
    const uint32_t gen = co.hot[s].gen;
    const size_t n = co.cold[s].children.size();
    for (size_t i = n; i-- > 0;) {
        const Child& ch = co.cold[s].children[i];
        if (ch.slot == kNoSlot || !(co.hot[ch.slot].flags & kStarted)) continue;
        Goto(ch.slot, 0, Mode::Silent, inc);
        if (!Same(s, gen)) return false;
    }
    Cold& c = co.cold[s];
    c.head = 0;
    c.headFresh = true;
    return true;
}

bool SeqAdvance(uint32_t s, int64_t prevK, int64_t k, double pos, Mode mode) {
    Core& co = C();
    Hot& h = co.hot[s];
    const bool yoyo = h.loopType == LoopType::Yoyo;
    auto backward = [&](int64_t kk) { return yoyo && (kk & 1); };
    auto local = [&](int64_t kk, double p) {
        double lt = backward(kk) ? h.duration - p : p;
        if (h.ease != Ease::Linear && h.duration > 0)
            lt = static_cast<double>(Evaluate(h.ease, static_cast<float>(lt / h.duration), h.amp, h.period)) * h.duration;
        return std::clamp(lt, 0.0, h.duration);
    };
    auto loopEnd = [&](int64_t kk) { return backward(kk) ? 0.0 : h.duration; };
    auto inc = [&](int64_t kk) { return h.incOffset + (h.loopType == LoopType::Incremental ? kk : 0); };

    if (k < prevK) {  // moved back across loops (restart, or a parent playing backwards)
        if (!Rewind(s, inc(k))) return false;
        return Range(s, 0, local(k, pos), true, inc(k), mode == Mode::Update ? Mode::Jump : mode);
    }
    if (k > prevK) {
        if (!Range(s, co.cold[s].head, loopEnd(prevK), co.cold[s].headFresh, inc(prevK), mode)) return false;
        // Whole loops skipped by one huge step are not replayed one by one.
        int64_t kk = k - prevK > 64 ? k : prevK + 1;
        for (; kk <= k; ++kk) {
            if (yoyo) {
                co.cold[s].head = loopEnd(kk - 1);
                co.cold[s].headFresh = false;
            } else if (!Rewind(s, inc(kk))) {
                return false;
            }
            if (kk < k && !Range(s, co.cold[s].head, loopEnd(kk), co.cold[s].headFresh, inc(kk), mode)) return false;
        }
    }
    return Range(s, co.cold[s].head, local(k, pos), co.cold[s].headFresh, inc(k), mode);
}

// Moves a tween to `to` seconds of its loops and reports it. False when the tween died.
bool Goto(uint32_t s, double to, Mode mode, int64_t incBase) {
    Core& co = C();
    Hot& h = co.hot[s];
    const uint32_t gen = h.gen;
    h.incOffset = incBase;
    const double full = Full(h);
    if (!(to > 0)) to = 0;
    if (h.loops >= 0 && to + kEps >= full) to = full;
    int64_t prevK, k;
    double prevPos, pos;
    Split(h, h.elapsed, prevK, prevPos);
    Split(h, to, k, pos);
    const bool wasComplete = h.flags & kComplete;
    const bool reachedEnd = h.loops >= 0 && to >= full;
    h.elapsed = to;
    if (reachedEnd) {
        h.flags |= kComplete;
    } else {
        h.flags &= ~kComplete;
    }
    if (h.prop == Prop::Sequence) {
        if (!SeqAdvance(s, prevK, k, pos, mode)) return false;
    } else {
        ApplyTweener(h, s, k, pos);
    }
    if (mode != Mode::Silent && (h.flags & kHasOnUpdate)) {
        Fire(s, &Cold::onUpdate);
        if (!Same(s, gen)) return false;
    }
    if (mode == Mode::Update && co.cold[s].onStepComplete) {
        int64_t steps = std::max<int64_t>(0, k - prevK) + (reachedEnd && !wasComplete ? 1 : 0);
        for (steps = std::min<int64_t>(steps, 64); steps > 0; --steps) {
            Fire(s, &Cold::onStepComplete);
            if (!Same(s, gen)) return false;
        }
    }
    if (reachedEnd && !wasComplete && mode != Mode::Silent) {
        Fire(s, &Cold::onComplete);
        if (!Same(s, gen)) return false;
    }
    return true;
}

void UpdateRoot(uint32_t s, double dt) {
    Core& co = C();
    Hot& h = co.hot[s];
    const uint32_t gen = h.gen;
    if ((h.flags & kLinked) && !LinkAlive(h)) {
        KillSlot(s, false);
        return;
    }
    if (!(h.flags & kDelayDone)) {
        Cold& c = co.cold[s];
        c.delayElapsed += dt;
        if (c.delayElapsed + kEps < c.delay) return;
        dt = std::max(0.0, c.delayElapsed - c.delay);
        h.flags |= kDelayDone;
    }
    if (!(h.flags & kStarted) && !Startup(s)) return;
    if (!(h.flags & kPlayedOnce)) {
        h.flags |= kPlayedOnce;
        Fire(s, &Cold::onStart);
        if (!Same(s, gen) || !(h.flags & kPlaying)) return;
    }
    if (!Goto(s, h.elapsed + dt, Mode::Update, 0)) return;
    if (h.flags & kComplete) {
        h.flags &= ~kPlaying;
        if (h.flags & kAutoKill) KillSlot(s, true);
    }
}

Hot* LiveRoot(detail::TweenRef r) {
    Hot* h = LiveHot(r);
    return h && !(h->flags & kNested) ? h : nullptr;
}

void CompleteSlot(uint32_t s, bool withCallbacks) {
    Core& co = C();
    Hot& h = co.hot[s];
    const uint32_t gen = h.gen;
    if (h.state != State::Live || (h.flags & kNested) || h.loops < 0 || (h.flags & kComplete)) return;
    h.flags |= kDelayDone;
    if (!(h.flags & kStarted) && !Startup(s)) return;
    const Mode mode = withCallbacks ? Mode::Update : Mode::Jump;
    if (withCallbacks && !(h.flags & kPlayedOnce)) {
        h.flags |= kPlayedOnce;
        Fire(s, &Cold::onStart);
        if (!Same(s, gen)) return;
    }
    if (!Goto(s, Full(h), mode, 0)) return;
    if (!(h.flags & kComplete)) return;  // a callback restarted it
    h.flags &= ~kPlaying;
    if (h.flags & kAutoKill) KillSlot(s, true);
}

// The jump to the end with no callback of any kind; an auto-killing tween then dies as quietly.
void CompleteSlotQuietly(uint32_t s) {
    Core& co = C();
    Hot& h = co.hot[s];
    if (h.state != State::Live || (h.flags & kNested) || h.loops < 0 || (h.flags & kComplete)) return;
    h.flags |= kDelayDone;
    if (!(h.flags & kStarted) && !Startup(s)) return;
    if (!Goto(s, Full(h), Mode::Silent, 0)) return;
    h.flags &= ~kPlaying;
    if (h.flags & kAutoKill) KillSlot(s, false);
}

// Runs `op` guarded: an exception from a getter or setter is logged and kills the tween.
template <class F>
void Guarded(uint32_t s, F&& op) {
    const Busy busy;
    const uint32_t gen = C().hot[s].gen;
    try {
        op();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in tween: ") + e.what());
        if (Same(s, gen)) KillSlot(s, false);
    } catch (...) {
        Log::Error("Exception in tween");
        if (Same(s, gen)) KillSlot(s, false);
    }
}

std::vector<uint32_t>* IndexList(const TweenId& id) {
    Core& c = C();
    if (id.kind() == TweenId::Kind::Int) {
        auto it = c.intIds.find(id.intValue());
        return it == c.intIds.end() ? nullptr : &it->second;
    }
    if (id.kind() == TweenId::Kind::Text) {
        auto it = c.textIds.find(std::string_view(id.text()));
        return it == c.textIds.end() ? nullptr : &it->second;
    }
    return nullptr;
}

std::vector<uint32_t>* TargetList(const void* target) {
    if (!target) return nullptr;
    Core& c = C();
    auto it = c.targets.find(target);
    return it == c.targets.end() ? nullptr : &it->second;
}

void RemoveFrom(std::vector<uint32_t>& v, uint32_t s) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == s) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// Handles of the tweens in an index list, taken before any of them runs code that could change it.
class Picks {
public:
    explicit Picks(const std::vector<uint32_t>* list) {
        if (!list) return;
        Core& c = C();
        n_ = list->size();
        if (n_ > kInline) more_.reserve(n_);
        for (size_t i = 0; i < n_; ++i) {
            const uint32_t s = (*list)[i];
            const detail::TweenRef r{s, c.hot[s].gen};
            if (i < kInline) inline_[i] = r;
            else more_.push_back(r);
        }
    }
    size_t size() const { return n_; }
    detail::TweenRef operator[](size_t i) const { return i < kInline ? inline_[i] : more_[i - kInline]; }

private:
    static constexpr size_t kInline = 8;
    detail::TweenRef inline_[kInline];
    std::vector<detail::TweenRef> more_;
    size_t n_ = 0;
};

template <class F>
int ForEach(const std::vector<uint32_t>* list, F&& op) {
    const Picks picks(list);
    int count = 0;
    for (size_t i = 0; i < picks.size(); ++i) {
        const detail::TweenRef r = picks[i];
        if (!LiveRoot(r)) continue;
        ++count;
        op(r.slot);
    }
    return count;
}

template <class F>
int ForEachRoot(F&& op) {
    Core& c = C();
    std::vector<detail::TweenRef> refs;
    refs.reserve(c.active.size());
    for (const Active& a : c.active) {
        const Hot& h = *a.hot;
        if (h.state == State::Live && !(h.flags & kNested)) refs.push_back({a.slot, h.gen});
    }
    int count = 0;
    for (const auto& r : refs) {
        if (!LiveRoot(r)) continue;
        ++count;
        op(r.slot);
    }
    return count;
}

bool AnyPlaying(const std::vector<uint32_t>* list) {
    if (!list) return false;
    for (uint32_t s : *list) {
        const Hot& h = C().hot[s];
        if (h.state == State::Live && (h.flags & kPlaying) && !(h.flags & kComplete)) return true;
    }
    return false;
}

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
    h.dims = DimsOf(prop);
    Cold& c = C().cold[s];
    for (int i = 0; i < h.dims; ++i) c.endIn[i] = endIn[i];
    return s;
}

Tween TransformTween(Transform& t, Prop prop, Vec3 end, float duration, uint8_t mask) {
    const float e[3] = {end.x, end.y, end.z};
    const uint32_t s = NewTweener(prop, duration, e);
    Hot& h = C().hot[s];
    h.tr = &t;
    h.mask = mask;
    GameObject& go = t.gameObject();
    h.linkObj = &go;
    h.linkKind = 1;
    h.link = go.weak_from_this();
    h.flags |= kLinked;
    C().cold[s].target = &t;
    IndexAdd(s);
    return Tween(detail::TweenRef{s, h.gen});
}

Tween PathTween(uint32_t s, std::vector<Vec3> points, int resolution) {
    Hot& h = C().hot[s];
    h.flags |= kPath;
    C().cold[s].path = std::make_unique<CatmullRomPath>(std::move(points), resolution);
    return Tween(detail::TweenRef{s, h.gen});
}

void EnsureHook() {
    Core& c = C();
    if (c.hooked) return;
    c.hooked = true;
    Engine::AddPersistentHook(Phase::Tweens, [] { Tweens::Advance(Time::deltaTime(), Time::unscaledDeltaTime()); });
}

// Watches a tween for an awaiting routine; ends (and so resumes the waiter) at the end of the
// frame in which the tween is done, or quietly once the waiter is gone (its frame, which holds
// the token, was destroyed when it was stopped).
Task WatchTween(detail::TweenRef r, std::weak_ptr<int> waiter) {
    while (!detail::TweenApi::Done(r) && !waiter.expired()) co_await EndOfFrame{};
}

}  // namespace

Core& C() {
    static Core c;
    return c;
}

namespace {
// Tweens are engine state: a reset (a test fixture, the clean stop of the game) drops every one
// of them without a callback, so nothing made before it writes into what comes after.
[[maybe_unused]] const bool kResetHooked = (Engine::AddResetHook([] { Tweens::KillAllNow(); }), true);
}  // namespace

Hot* LiveHot(detail::TweenRef r) {
    Core& c = C();
    if (r.gen == 0 || r.slot >= c.hot.size()) return nullptr;
    Hot& h = c.hot[r.slot];
    return h.gen == r.gen && h.state == State::Live ? &h : nullptr;
}

uint32_t Alloc(Prop prop) {
    EnsureHook();
    Core& c = C();
    uint32_t s;
    if (!c.freeList.empty()) {
        s = c.freeList.back();
        c.freeList.pop_back();
    } else {
        s = c.hot.Grow();
        c.cold.Grow();
    }
    Hot& h = c.hot[s];
    h.state = State::Live;
    h.prop = prop;
    h.flags = kPlaying | kAutoKill | kDelayDone | (prop == Prop::Sequence ? uint32_t{kSequence} : 0u);
    c.active.push_back({s, &h});
    return s;
}

void IndexAdd(uint32_t s) {
    Core& c = C();
    Hot& h = c.hot[s];
    Cold& cold = c.cold[s];
    if (cold.indexed || h.state != State::Live || (h.flags & kNested)) return;
    if (cold.id.kind() == TweenId::Kind::Int) c.intIds[cold.id.intValue()].push_back(s);
    if (cold.id.kind() == TweenId::Kind::Text) {
        auto it = c.textIds.find(std::string_view(cold.id.text()));
        if (it == c.textIds.end()) it = c.textIds.emplace(cold.id.text(), std::vector<uint32_t>{}).first;
        it->second.push_back(s);
    }
    if (cold.target) c.targets[cold.target].push_back(s);
    cold.indexed = true;
}

void IndexRemove(uint32_t s) {
    Core& c = C();
    Cold& cold = c.cold[s];
    if (!cold.indexed) return;
    cold.indexed = false;
    if (cold.id.kind() == TweenId::Kind::Int) {
        if (auto it = c.intIds.find(cold.id.intValue()); it != c.intIds.end()) {
            RemoveFrom(it->second, s);
            if (it->second.empty()) c.intIds.erase(it);
        }
    } else if (cold.id.kind() == TweenId::Kind::Text) {
        if (auto it = c.textIds.find(std::string_view(cold.id.text())); it != c.textIds.end()) {
            RemoveFrom(it->second, s);
            if (it->second.empty()) c.textIds.erase(it);
        }
    }
    if (cold.target) {
        if (auto it = c.targets.find(cold.target); it != c.targets.end()) {
            RemoveFrom(it->second, s);
            if (it->second.empty()) c.targets.erase(it);
        }
    }
}

}  // namespace tween_internal

using namespace tween_internal;

// --- handle operations -------------------------------------------------------------------------

namespace detail {

bool TweenApi::IsActive(TweenRef r) { return LiveHot(r) != nullptr; }

bool TweenApi::IsPlaying(TweenRef r) {
    Hot* h = LiveHot(r);
    if (!h) return false;
    if (h->flags & kNested) {
        // A nested tween plays while its outermost sequence does.
        uint32_t s = r.slot;
        while (C().hot[s].flags & kNested) s = C().cold[s].parent;
        h = &C().hot[s];
    }
    return (h->flags & kPlaying) && !(h->flags & kComplete);
}

bool TweenApi::IsComplete(TweenRef r) {
    Hot* h = LiveHot(r);
    return h && (h->flags & kComplete);
}

float TweenApi::Duration(TweenRef r, bool includeLoops) {
    Hot* h = LiveHot(r);
    if (!h) return 0;
    return static_cast<float>(includeLoops ? Full(*h) : h->duration);
}

float TweenApi::Elapsed(TweenRef r, bool includeLoops) {
    Hot* h = LiveHot(r);
    if (!h) return 0;
    if (includeLoops) return static_cast<float>(h->elapsed);
    int64_t k;
    double pos;
    Split(*h, h->elapsed, k, pos);
    return static_cast<float>(pos);
}

int TweenApi::CompletedLoops(TweenRef r) {
    Hot* h = LiveHot(r);
    if (!h) return 0;
    if (h->flags & kComplete) return h->loops;
    int64_t k;
    double pos;
    Split(*h, h->elapsed, k, pos);
    return static_cast<int>(std::min<int64_t>(k, std::numeric_limits<int>::max()));
}

int TweenApi::Loops(TweenRef r) {
    Hot* h = LiveHot(r);
    return h ? h->loops : 0;
}

void TweenApi::SetEase(TweenRef r, Ease e, float overshootOrAmplitude, float period) {
    if (Hot* h = LiveHot(r)) {
        h->ease = e;
        h->amp = overshootOrAmplitude;
        h->period = period;
    }
}

void TweenApi::SetDelay(TweenRef r, float seconds) {
    Hot* h = LiveHot(r);
    if (!h) return;
    if (h->flags & kNested) {
        Log::Warning("Tween: the delay of a tween inside a sequence cannot change");
        return;
    }
    if (h->flags & kStarted) return;  // it has begun: nothing left to delay
    Cold& c = C().cold[r.slot];
    c.delay = Seconds(seconds);
    c.delayElapsed = 0;
    if (c.delay > 0) {
        h->flags &= ~kDelayDone;
    } else {
        h->flags |= kDelayDone;
    }
}

void TweenApi::SetLoops(TweenRef r, int loops, LoopType type) {
    Hot* h = LiveHot(r);
    if (!h) return;
    if (h->flags & kNested) {
        Log::Warning("Tween: the loops of a tween inside a sequence cannot change");
        return;
    }
    h->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    h->loopType = type;
    if (h->loops == 1) {
        h->flags &= ~kLooping;
    } else {
        h->flags |= kLooping;
    }
}

void TweenApi::SetId(TweenRef r, TweenId id) {
    if (!LiveHot(r)) return;
    IndexRemove(r.slot);
    C().cold[r.slot].id = std::move(id);
    IndexAdd(r.slot);
}

void TweenApi::SetTarget(TweenRef r, const void* target) {
    if (!LiveHot(r)) return;
    IndexRemove(r.slot);
    C().cold[r.slot].target = target;
    IndexAdd(r.slot);
}

void TweenApi::SetUpdate(TweenRef r, bool unscaled) {
    if (Hot* h = LiveHot(r)) {
        if (unscaled) {
            h->flags |= kUnscaled;
        } else {
            h->flags &= ~kUnscaled;
        }
    }
}

void TweenApi::SetAutoKill(TweenRef r, bool autoKill) {
    Hot* h = LiveHot(r);
    if (!h || (h->flags & kNested)) return;
    if (autoKill) {
        h->flags |= kAutoKill;
    } else {
        h->flags &= ~kAutoKill;
    }
}

void TweenApi::SetRelative(TweenRef r, bool relative) {
    if (Hot* h = LiveHot(r)) {
        if (relative) {
            h->flags |= kRelative;
        } else {
            h->flags &= ~kRelative;
        }
    }
}

void TweenApi::SetLink(TweenRef r, std::weak_ptr<const void> link, const GameObject* go, const Component* comp) {
    Hot* h = LiveHot(r);
    if (!h) return;
    h->link = std::move(link);
    h->linkObj = go ? static_cast<const void*>(go) : static_cast<const void*>(comp);
    h->linkKind = go ? 1 : (comp ? 2 : 0);
    h->flags |= kLinked;
}

void TweenApi::SetCallback(TweenRef r, Callback which, std::function<void()> fn) {
    Hot* h = LiveHot(r);
    if (!h) return;
    Cold& c = C().cold[r.slot];
    switch (which) {
        case Callback::Start: c.onStart = std::move(fn); break;
        case Callback::Update:
            c.onUpdate = std::move(fn);
            if (c.onUpdate) {
                h->flags |= kHasOnUpdate;
            } else {
                h->flags &= ~kHasOnUpdate;
            }
            break;
        case Callback::StepComplete: c.onStepComplete = std::move(fn); break;
        case Callback::Complete: c.onComplete = std::move(fn); break;
        case Callback::Kill: c.onKill = std::move(fn); break;
    }
}

void TweenApi::Kill(TweenRef r, bool complete) {
    if (!LiveRoot(r)) return;
    if (complete) Guarded(r.slot, [&] { CompleteSlot(r.slot, false); });
    if (LiveRoot(r)) KillSlot(r.slot, true);
}

void TweenApi::Complete(TweenRef r, bool withCallbacks) {
    if (!LiveRoot(r)) return;
    Guarded(r.slot, [&] { CompleteSlot(r.slot, withCallbacks); });
}

void TweenApi::Pause(TweenRef r) {
    if (Hot* h = LiveRoot(r)) h->flags &= ~kPlaying;
}

void TweenApi::Play(TweenRef r) {
    Hot* h = LiveRoot(r);
    if (h && !(h->flags & kComplete)) h->flags |= kPlaying;
}

void TweenApi::Restart(TweenRef r, bool includeDelay) {
    Hot* h = LiveRoot(r);
    if (!h) return;
    if (h->flags & kStarted) Guarded(r.slot, [&] { Goto(r.slot, 0, Mode::Silent, 0); });
    h = LiveRoot(r);
    if (!h) return;
    h->elapsed = 0;
    h->flags &= ~kComplete;
    h->flags |= kPlaying;
    Cold& c = C().cold[r.slot];
    if (includeDelay && c.delay > 0) {
        c.delayElapsed = 0;
        h->flags &= ~kDelayDone;
    }
    c.head = 0;
    c.headFresh = true;
}

bool TweenApi::Done(TweenRef r) {
    Hot* h = LiveHot(r);
    return !h || (h->flags & kComplete);
}

bool TweenApi::Suspend(TweenRef r, Task::Handle h, Routine& helper, std::shared_ptr<int>& token) {
    if (Done(r)) return false;
    token = std::make_shared<int>(0);
    helper = Routines::Start(WatchTween(r, token));
    Routine::Awaiter wait{helper.state()};
    if (wait.await_ready()) return false;
    return wait.await_suspend(h);
}

}  // namespace detail

// --- creation ----------------------------------------------------------------------------------

Tween Tweens::FloatTo(std::function<float()> get, std::function<void(float)> set, float end, float duration) {
    const uint32_t s = NewTweener(Prop::Float, duration, &end);
    C().cold[s].get = std::move(get);
    C().hot[s].set = std::move(set);
    return Tween(detail::TweenRef{s, C().hot[s].gen});
}

Tween Tweens::Vec2To(std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 end, float duration) {
    const float e[2] = {end.x, end.y};
    const uint32_t s = NewTweener(Prop::Vec2, duration, e);
    C().cold[s].get = std::move(get);
    C().hot[s].set = std::move(set);
    return Tween(detail::TweenRef{s, C().hot[s].gen});
}

Tween Tweens::Vec3To(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float duration) {
    const float e[3] = {end.x, end.y, end.z};
    const uint32_t s = NewTweener(Prop::Vec3, duration, e);
    C().cold[s].get = std::move(get);
    C().hot[s].set = std::move(set);
    return Tween(detail::TweenRef{s, C().hot[s].gen});
}

Tween Tweens::ColorTo(std::function<Color()> get, std::function<void(Color)> set, Color end, float duration) {
    const float e[4] = {end.r, end.g, end.b, end.a};
    const uint32_t s = NewTweener(Prop::Color, duration, e);
    C().cold[s].get = std::move(get);
    C().hot[s].set = std::move(set);
    return Tween(detail::TweenRef{s, C().hot[s].gen});
}

Tween Tweens::Fade(std::function<Color()> get, std::function<void(Color)> set, float alpha, float duration) {
    const float e[4] = {0, 0, 0, alpha};
    const uint32_t s = NewTweener(Prop::Color, duration, e);
    C().cold[s].get = std::move(get);
    C().hot[s].set = std::move(set);
    C().hot[s].flags |= kAlphaOnly;
    return Tween(detail::TweenRef{s, C().hot[s].gen});
}

Tween Tweens::Rotate(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 endEuler, float duration,
                     RotateMode mode) {
    Tween t = Vec3To(std::move(get), std::move(set), endEuler, duration);
    if (mode == RotateMode::Fast) C().hot[t.ref().slot].flags |= kFastRotate;
    return t;
}

Tween Tweens::Path(std::function<void(Vec3)> set, std::vector<Vec3> points, float duration, int resolution) {
    const float e[3] = {0, 0, 0};
    const uint32_t s = NewTweener(Prop::Vec3, duration, e);
    C().hot[s].set = std::move(set);
    return PathTween(s, std::move(points), resolution);
}

Tween Tweens::LocalMove(Transform& t, Vec3 end, float d) { return TransformTween(t, Prop::LocalPos, end, d, 7); }
Tween Tweens::LocalMoveX(Transform& t, float x, float d) { return TransformTween(t, Prop::LocalPos, {x, 0, 0}, d, 1); }
Tween Tweens::LocalMoveY(Transform& t, float y, float d) { return TransformTween(t, Prop::LocalPos, {0, y, 0}, d, 2); }
Tween Tweens::LocalMoveZ(Transform& t, float z, float d) { return TransformTween(t, Prop::LocalPos, {0, 0, z}, d, 4); }
Tween Tweens::Move(Transform& t, Vec3 end, float d) { return TransformTween(t, Prop::Pos, end, d, 7); }
Tween Tweens::MoveX(Transform& t, float x, float d) { return TransformTween(t, Prop::Pos, {x, 0, 0}, d, 1); }
Tween Tweens::MoveY(Transform& t, float y, float d) { return TransformTween(t, Prop::Pos, {0, y, 0}, d, 2); }
Tween Tweens::MoveZ(Transform& t, float z, float d) { return TransformTween(t, Prop::Pos, {0, 0, z}, d, 4); }
Tween Tweens::Scale(Transform& t, Vec3 end, float d) { return TransformTween(t, Prop::LocalScale, end, d, 7); }
Tween Tweens::Scale(Transform& t, float u, float d) { return TransformTween(t, Prop::LocalScale, {u, u, u}, d, 7); }
Tween Tweens::ScaleX(Transform& t, float x, float d) { return TransformTween(t, Prop::LocalScale, {x, 0, 0}, d, 1); }
Tween Tweens::ScaleY(Transform& t, float y, float d) { return TransformTween(t, Prop::LocalScale, {0, y, 0}, d, 2); }
Tween Tweens::ScaleZ(Transform& t, float z, float d) { return TransformTween(t, Prop::LocalScale, {0, 0, z}, d, 4); }

Tween Tweens::LocalRotate(Transform& t, Vec3 endEuler, float duration, RotateMode mode) {
    Tween tw = TransformTween(t, Prop::LocalEuler, endEuler, duration, 7);
    if (mode == RotateMode::Fast) C().hot[tw.ref().slot].flags |= kFastRotate;
    return tw;
}

Tween Tweens::Path(Transform& t, std::vector<Vec3> worldPoints, float duration, int resolution) {
    Tween tw = TransformTween(t, Prop::Pos, {}, duration, 7);
    return PathTween(tw.ref().slot, std::move(worldPoints), resolution);
}

Tween Tweens::LocalPath(Transform& t, std::vector<Vec3> localPoints, float duration, int resolution) {
    Tween tw = TransformTween(t, Prop::LocalPos, {}, duration, 7);
    return PathTween(tw.ref().slot, std::move(localPoints), resolution);
}

Tween Tweens::DelayedCall(float delay, std::function<void()> fn, bool unscaled) {
    Sequence seq = Sequence::Create();
    seq.AppendInterval(delay).OnStepComplete(std::move(fn)).SetUpdate(unscaled);
    return seq;
}

// --- by id and target --------------------------------------------------------------------------

int Tweens::Kill(const TweenId& id, bool complete) {
    return ForEach(IndexList(id), [&](uint32_t s) { detail::TweenApi::Kill({s, C().hot[s].gen}, complete); });
}

int Tweens::KillTarget(const void* target, bool complete) {
    return ForEach(TargetList(target), [&](uint32_t s) { detail::TweenApi::Kill({s, C().hot[s].gen}, complete); });
}

int Tweens::KillAll(bool complete) {
    return ForEachRoot([&](uint32_t s) { detail::TweenApi::Kill({s, C().hot[s].gen}, complete); });
}

int Tweens::Complete(const TweenId& id, bool withCallbacks) {
    return ForEach(IndexList(id), [&](uint32_t s) { detail::TweenApi::Complete({s, C().hot[s].gen}, withCallbacks); });
}

int Tweens::CompleteTarget(const void* target, bool withCallbacks) {
    return ForEach(TargetList(target),
                   [&](uint32_t s) { detail::TweenApi::Complete({s, C().hot[s].gen}, withCallbacks); });
}

int Tweens::CompleteTargetQuietly(const void* target) {
    return ForEach(TargetList(target), [](uint32_t s) { Guarded(s, [s] { CompleteSlotQuietly(s); }); });
}

int Tweens::CompleteAll(bool withCallbacks) {
    return ForEachRoot([&](uint32_t s) { detail::TweenApi::Complete({s, C().hot[s].gen}, withCallbacks); });
}

int Tweens::Pause(const TweenId& id) {
    return ForEach(IndexList(id), [](uint32_t s) { detail::TweenApi::Pause({s, C().hot[s].gen}); });
}

int Tweens::PauseTarget(const void* target) {
    return ForEach(TargetList(target), [](uint32_t s) { detail::TweenApi::Pause({s, C().hot[s].gen}); });
}

int Tweens::Play(const TweenId& id) {
    return ForEach(IndexList(id), [](uint32_t s) { detail::TweenApi::Play({s, C().hot[s].gen}); });
}

int Tweens::PlayTarget(const void* target) {
    return ForEach(TargetList(target), [](uint32_t s) { detail::TweenApi::Play({s, C().hot[s].gen}); });
}

bool Tweens::IsActive(const TweenId& id) {
    auto* list = IndexList(id);
    return list && !list->empty();
}

bool Tweens::IsActiveTarget(const void* target) {
    auto* list = TargetList(target);
    return list && !list->empty();
}

bool Tweens::IsTweening(const TweenId& id) { return AnyPlaying(IndexList(id)); }
bool Tweens::IsTweeningTarget(const void* target) { return AnyPlaying(TargetList(target)); }

int Tweens::ActiveCount() {
    int n = 0;
    Core& c = C();
    for (const Active& a : c.active) {
        const Hot& h = *a.hot;
        if (h.state == State::Live && !(h.flags & kNested)) ++n;
    }
    return n;
}

void Tweens::KillAllNow() {
    Core& c = C();
    for (uint32_t s = 0; s < c.hot.size(); ++s) {
        Hot& h = c.hot[s];
        if (h.state != State::Live) continue;
        h.state = State::Dead;
        h.gen = NextGen(h.gen);
        h.flags &= ~kPlaying;
        c.cold[s].indexed = false;
    }
    c.intIds.clear();
    c.textIds.clear();
    c.targets.clear();
    c.dirty = 1;
    if (!c.updating && c.busy == 0) {
        c.updating = true;
        Compact();
        c.updating = false;
    }
}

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
        try {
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
        } catch (const std::exception& e) {
            Log::Error(std::string("Exception in tween: ") + e.what());
            KillSlot(a.slot, false);  // no slot is reused during the update: this is the same tween
        } catch (...) {
            Log::Error("Exception in tween");
            KillSlot(a.slot, false);
        }
    }
    c.updating = false;
}

}  // namespace rt
