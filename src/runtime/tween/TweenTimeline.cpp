// Moving a tween along its time: loops, a sequence's timeline with its callbacks, the update of
// one root tween, and completion.
#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/tween/TweenInternal.h"

namespace rt::tween_internal {

// A time on a loop boundary belongs to the next loop, except at the very end, which stays in the
// last one. With 3 loops of 1 s, 1.0 gives k 1 and pos 0, 2.5 gives k 2 and pos 0.5, and 3.0 gives
// k 2 and pos 1.
void Split(const Hot& h, double time, int64_t& k, double& pos) {
    if (!(h.duration > 0)) {
        k = h.w().loops > 0 ? h.w().loops - 1 : 0;
        pos = 0;
        return;
    }
    double q = std::floor((time + kEps) / h.duration);
    // The negated test also turns NaN into loop 0.
    if (!(q > 0)) q = 0;
    if (h.w().loops > 0 && q >= h.w().loops) {
        k = h.w().loops - 1;
        pos = h.duration;
        return;
    }
    // Keeps the cast to int64_t within range when an endless tween is given a huge time.
    if (q > 4e15) q = 4e15;
    k = static_cast<int64_t>(q);
    pos = std::clamp(time - q * h.duration, 0.0, h.duration);
}

namespace {

// Nested tweens are moved from here, not by UpdateRoot, so their start values are read when the
// timeline first reaches them. OnStart waits for the first move in Update mode; a Jump or Silent
// move leaves it due.
bool GotoChild(uint32_t cs, double local, Mode mode, int64_t inc) {
    Core& co = C();
    Hot& x = co.hot[cs];
    const uint32_t gen = x.w().gen;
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
    // Callbacks may kill this sequence. Its generation changes at once, so Same is asked after
    // each call that can run user code.
    const uint32_t gen = co.hot.W(s).gen;
    const size_t n = co.cold[s].children.size();
    if (to >= from) {
        for (size_t i = 0; i < n; ++i) {
            const Child& ch = co.cold[s].children[i];
            // The entries are sorted by start, so nothing further on can be due.
            if (ch.start > to + kEps) break;
            if (ch.slot == kNoSlot) {
                if (mode != Mode::Update) continue;
                // A callback exactly at `from` was already fired by the move that ended there,
                // unless the head is fresh. With the head at 1.0, a callback at 1.0 fires only
                // when fresh.
                const bool due = fresh ? ch.start >= from - kEps : ch.start > from + kEps;
                if (due) {
                    FireChildCallback(s, i);
                    if (!Same(s, gen)) return false;
                }
                continue;
            }
            if (ch.end < from - kEps) continue;
            if (!fresh && (co.hot[ch.slot].flags & kComplete) && ch.end <= from + kEps) continue;
            // A tween passed entirely is sent to its own end: one from 0.5 to 1.5 gets 1.0 when
            // `to` is 2.
            GotoChild(ch.slot, std::min(to, ch.end) - ch.start, mode, inc);
            if (!Same(s, gen)) return false;
        }
    } else {
        for (size_t i = n; i-- > 0;) {
            const Child& ch = co.cold[s].children[i];
            if (ch.start > from + kEps) continue;
            if (ch.slot == kNoSlot) {
                // Includes `to` but not `from`, the mirror of the forward case, so a callback at
                // the turning point does not fire twice.
                if (mode == Mode::Update && ch.start >= to - kEps && ch.start < from - kEps) {
                    FireChildCallback(s, i);
                    if (!Same(s, gen)) return false;
                }
                continue;
            }
            if (ch.end < to - kEps) continue;
            // A tween that starts after `to` clamps to 0, which puts its start values back.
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
    const uint32_t gen = co.hot.W(s).gen;
    const size_t n = co.cold[s].children.size();
    // Going last to first lets the earliest tween write last, so its start value stands when
    // several write the same property.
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

// Plays out the rest of the old loop, then the loops between, then the new loop up to `pos`. Every
// step goes through Range or Rewind, and false means the sequence died on the way.
bool SeqAdvance(uint32_t s, int64_t prevK, int64_t k, double pos, Mode mode) {
    Core& co = C();
    Hot& h = co.hot[s];
    const bool yoyo = h.w().loopType == LoopType::Yoyo;
    auto backward = [&](int64_t kk) { return yoyo && (kk & 1); };
    auto local = [&](int64_t kk, double p) {
        // Odd yoyo loops run the timeline from its end: with a duration of 2, pos 0.5 becomes 1.5.
        // The sequence's own ease then bends that time, and the clamp holds eases that overshoot
        // within the timeline.
        double lt = backward(kk) ? h.duration - p : p;
        if (h.ease != Ease::Linear && h.duration > 0)
            lt = static_cast<double>(Evaluate(h.ease, static_cast<float>(lt / h.duration), h.w().amp, h.w().period)) * h.duration;
        return std::clamp(lt, 0.0, h.duration);
    };
    auto loopEnd = [&](int64_t kk) { return backward(kk) ? 0.0 : h.duration; };
    auto inc = [&](int64_t kk) { return h.w().incOffset + (h.w().loopType == LoopType::Incremental ? kk : 0); };

    if (k < prevK) {  // moved back across loops (restart, or a parent playing backwards)
        if (!Rewind(s, inc(k))) return false;
        // The timeline is rebuilt from 0 to reach the new position, and Jump keeps its callbacks
        // from firing again for that.
        return Range(s, 0, local(k, pos), true, inc(k), mode == Mode::Update ? Mode::Jump : mode);
    }
    if (k > prevK) {
        if (!Range(s, co.cold[s].head, loopEnd(prevK), co.cold[s].headFresh, inc(prevK), mode)) return false;
        // Whole loops skipped by one huge step are not replayed one by one.
        int64_t kk = k - prevK > 64 ? k : prevK + 1;
        for (; kk <= k; ++kk) {
            if (yoyo) {
                // A yoyo loop starts where the last one ended, so nothing is rewound, and
                // callbacks at the turn have already fired.
                co.cold[s].head = loopEnd(kk - 1);
                co.cold[s].headFresh = false;
            } else if (!Rewind(s, inc(kk))) {
                return false;
            }
            // Loop k itself is left to the final Range, which stops at `pos`.
            if (kk < k && !Range(s, co.cold[s].head, loopEnd(kk), co.cold[s].headFresh, inc(kk), mode)) return false;
        }
    }
    return Range(s, co.cold[s].head, local(k, pos), co.cold[s].headFresh, inc(k), mode);
}

}  // namespace

// Moves a tween to `to` seconds of its loops and reports it. False when the tween died.
bool Goto(uint32_t s, double to, Mode mode, int64_t incBase) {
    Core& co = C();
    Hot& h = co.hot[s];
    const uint32_t gen = h.w().gen;
    h.w().incOffset = incBase;
    const double full = Full(h);
    if (!(to > 0)) to = 0;
    // Snaps a time just short of the end, such as 2.9999995 of 3, so that the tween completes in
    // this step.
    if (h.w().loops >= 0 && to + kEps >= full) to = full;
    int64_t prevK, k;
    double prevPos, pos;
    // The old loop must be worked out before `elapsed` is overwritten below.
    Split(h, h.elapsed, prevK, prevPos);
    Split(h, to, k, pos);
    // Remembered so that OnComplete fires only on arriving at the end, not on further moves while
    // there.
    const bool wasComplete = h.flags & kComplete;
    const bool reachedEnd = h.w().loops >= 0 && to >= full;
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
        // Split keeps k at the last loop at the end, so finishing that loop adds one. From 1.5 to
        // 3 in 3 loops of 1 s, k goes from 1 to 2 and the end makes it 2 steps.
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
    const uint32_t gen = h.w().gen;
    // Comes first, because the getters and setters may point into the owner.
    if ((h.flags & kLinked) && !LinkAlive(h)) {
        KillSlot(s, false);
        return;
    }
    if (!(h.flags & kDelayDone)) {
        Cold& c = co.cold[s];
        c.delayElapsed += dt;
        if (c.delayElapsed + kEps < c.delay) return;
        // Time beyond the delay goes to the tween: a delay of 0.5 reached at 0.52 leaves 0.02 to
        // play.
        dt = std::max(0.0, c.delayElapsed - c.delay);
        h.flags |= kDelayDone;
    }
    if (!(h.flags & kStarted) && !Startup(s)) return;
    if (!(h.flags & kPlayedOnce)) {
        h.flags |= kPlayedOnce;
        Fire(s, &Cold::onStart);
        // OnStart may pause the tween. It then does not move in this update, and OnStart is not
        // repeated when it resumes.
        if (!Same(s, gen) || !(h.flags & kPlaying)) return;
    }
    if (!Goto(s, h.elapsed + dt, Mode::Update, 0)) return;
    // Read after the callbacks, since one may have moved the tween back from its end. Without
    // auto-kill the tween stays alive, stopped at its end.
    if (h.flags & kComplete) {
        h.flags &= ~kPlaying;
        if (h.flags & kAutoKill) KillSlot(s, true);
    }
}

// Does nothing for endless tweens, which have no end to jump to, for nested ones, which their
// sequence moves, and for those already complete. A delay still running is skipped.
void CompleteSlot(uint32_t s, bool withCallbacks) {
    Core& co = C();
    Hot& h = co.hot[s];
    const uint32_t gen = h.w().gen;
    if (h.w().state != State::Live || (h.flags & kNested) || h.w().loops < 0 || (h.flags & kComplete)) return;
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
    // OnKill runs here even without `withCallbacks`, unlike in CompleteSlotQuietly.
    if (h.flags & kAutoKill) KillSlot(s, true);
}

// The jump to the end with no callback of any kind; an auto-killing tween then dies as quietly.
void CompleteSlotQuietly(uint32_t s) {
    Core& co = C();
    Hot& h = co.hot[s];
    if (h.w().state != State::Live || (h.flags & kNested) || h.w().loops < 0 || (h.flags & kComplete)) return;
    h.flags |= kDelayDone;
    if (!(h.flags & kStarted) && !Startup(s)) return;
    // Silent still writes the end values through the setters; only the callbacks are held back.
    if (!Goto(s, Full(h), Mode::Silent, 0)) return;
    h.flags &= ~kPlaying;
    if (h.flags & kAutoKill) KillSlot(s, false);
}

}  // namespace rt::tween_internal
