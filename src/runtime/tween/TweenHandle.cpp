// The operations behind the Tween and Sequence handles.
#include <algorithm>
#include <limits>
#include <memory>

#include "runtime/kernel/Log.h"
#include "runtime/tween/TweenInternal.h"

namespace rt {

using namespace tween_internal;

namespace {

// Watches a tween for an awaiting routine; ends (and so resumes the waiter) at the end of the
// frame in which the tween is done, or quietly once the waiter is gone (its frame, which holds
// the token, was destroyed when it was stopped).
Task WatchTween(detail::TweenRef r, std::weak_ptr<int> waiter) {
    while (!detail::TweenApi::Done(r) && !waiter.expired()) co_await EndOfFrame{};
}

}  // namespace

// --- handle operations -------------------------------------------------------------------------

namespace detail {

bool TweenApi::IsActive(TweenRef r) { return LiveHot(r) != nullptr; }

// For a nested tween both flags are taken from the outermost sequence, so it reports playing even
// when its own part is over or has not come yet.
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

// A dead handle gives 0, the same as a tween of no length; IsActive tells them apart.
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
    // Splits the total time into finished loops and the time within the current one: with a
    // duration of 2 and 5 seconds elapsed, k is 2 and pos is 1.
    Split(*h, h->elapsed, k, pos);
    return static_cast<float>(pos);
}

int TweenApi::CompletedLoops(TweenRef r) {
    Hot* h = LiveHot(r);
    if (!h) return 0;
    if (h->flags & kComplete) return h->w().loops;
    int64_t k;
    double pos;
    Split(*h, h->elapsed, k, pos);
    // The count is 64 bits wide and can outgrow an int when a very short tween loops forever, so
    // it is capped instead of wrapping.
    return static_cast<int>(std::min<int64_t>(k, std::numeric_limits<int>::max()));
}

int TweenApi::Loops(TweenRef r) {
    Hot* h = LiveHot(r);
    return h ? h->w().loops : 0;
}

void TweenApi::SetEase(TweenRef r, Ease e, float overshootOrAmplitude, float period) {
    if (Hot* h = LiveHot(r)) {
        h->ease = e;
        h->w().amp = overshootOrAmplitude;
        h->w().period = period;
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
    // A new delay replaces the old one and the wait begins again: SetDelay(2) called half a second
    // into a delay of 1 waits 2 more seconds.
    c.delay = Seconds(seconds);
    c.delayElapsed = 0;
    // A delay that is zero or negative counts as already over.
    SetFlag(h->flags, kDelayDone, !(c.delay > 0));
}

void TweenApi::SetLoops(TweenRef r, int loops, LoopType type) {
    Hot* h = LiveHot(r);
    if (!h) return;
    if (h->flags & kNested) {
        Log::Warning("Tween: the loops of a tween inside a sequence cannot change");
        return;
    }
    // Every negative count becomes -1, so other code has one value to test for endless loops.
    // kLooping below is set for -1 as well as for 2 and up.
    h->w().loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    h->w().loopType = type;
    SetFlag(h->flags, kLooping, h->w().loops != 1);
}

void TweenApi::SetId(TweenRef r, TweenId id) {
    if (!LiveHot(r)) return;
    // The entry must go before the id changes: IndexRemove gets only the slot, so it has to find
    // the entry by what is still stored there. SetTarget keeps the same order.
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
        SetFlag(h->flags, kUnscaled, unscaled);
    }
}

void TweenApi::SetAutoKill(TweenRef r, bool autoKill) {
    Hot* h = LiveHot(r);
    // Ignored inside a sequence, which decides how long its tweens live.
    if (!h || (h->flags & kNested)) return;
    SetFlag(h->flags, kAutoKill, autoKill);
}

void TweenApi::SetRelative(TweenRef r, bool relative) {
    if (Hot* h = LiveHot(r)) {
        SetFlag(h->flags, kRelative, relative);
    }
}

void TweenApi::SetLink(TweenRef r, std::weak_ptr<const void> link, const GameObject* go, const Component* comp) {
    Hot* h = LiveHot(r);
    if (!h) return;
    h->w().link = std::move(link);
    // The address is stored without its type, so linkKind must be set with it to tell whether it
    // is a GameObject or a Component. The weak pointer is what shows that the owner is gone.
    h->w().linkObj = go ? static_cast<const void*>(go) : static_cast<const void*>(comp);
    h->w().linkKind = go ? LinkKind::Object : (comp ? LinkKind::Component : LinkKind::None);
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
            // The flag mirrors whether a callback is set, so passing an empty function clears it.
            // Code that changes onUpdate elsewhere has to keep the two in step.
            SetFlag(h->flags, kHasOnUpdate, static_cast<bool>(c.onUpdate));
            break;
        case Callback::StepComplete: c.onStepComplete = std::move(fn); break;
        case Callback::Complete: c.onComplete = std::move(fn); break;
        case Callback::Kill: c.onKill = std::move(fn); break;
    }
}

void TweenApi::Kill(TweenRef r, bool complete) {
    if (!LiveRoot(r)) return;
    if (complete) Guarded(r.slot, [&] { CompleteSlot(r.slot, false); });
    // Looked up again because completing may already have killed the tween, through auto-kill or a
    // callback; killing by slot alone could then hit the wrong tween. A tween with endless loops
    // or without auto-kill is still alive here and is killed now.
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
    // A completed tween cannot be resumed; Restart clears kComplete first.
    if (h && !(h->flags & kComplete)) h->flags |= kPlaying;
}

void TweenApi::Restart(TweenRef r, bool includeDelay) {
    Hot* h = LiveRoot(r);
    if (!h) return;
    // Writes the start values back without callbacks. A tween that has not begun has none to
    // write.
    if (h->flags & kStarted) Guarded(r.slot, [&] { Goto(r.slot, 0, Mode::Silent, 0); });
    // The rewind can run the caller's setter, which may kill this tween, so the old pointer is not
    // used again.
    h = LiveRoot(r);
    if (!h) return;
    h->elapsed = 0;
    h->flags &= ~kComplete;
    h->flags |= kPlaying;
    Cold& c = C().cold[r.slot];
    // Without includeDelay the delay state is left alone: a tween still waiting goes on with the
    // rest of its wait.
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
    // Only the token's lifetime matters, not its value. The awaiting frame holds the one strong
    // reference and the watcher a weak one, so destroying that frame ends the watcher.
    token = std::make_shared<int>(0);
    helper = Routines::Start(WatchTween(r, token));
    Routine::Awaiter wait{helper.state()};
    // Returning false resumes the awaiting routine at once. If the watcher has already ended,
    // nothing would be left to wake it.
    if (wait.await_ready()) return false;
    return wait.await_suspend(h);
}

}  // namespace detail

}  // namespace rt
