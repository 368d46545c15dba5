/*
 * Builds a timeline by recording each added tween or callback as a Child with start and end
 * seconds, and by growing the sequence's duration to cover it. The public methods work out a
 * position and hand over to Place or PlaceCallback. Editable and Addable run before anything
 * changes, so a refused addition leaves the timeline as it was and the call chain simply goes on.
 */
#include "runtime/tween/Sequence.h"

#include <algorithm>

#include "runtime/kernel/Log.h"
#include "runtime/tween/TweenInternal.h"

namespace rt {

using namespace tween_internal;

namespace {

// Negative and NaN positions become 0.
double Position(float v) { return v > 0 ? static_cast<double>(v) : 0.0; }

// The sequence a handle names while its timeline may still change, or null (with a warning when
// the sequence is alive but fixed).
Hot* Editable(detail::TweenRef r) {
    Hot* h = LiveHot(r);
    if (!h || h->prop != Prop::Sequence) return nullptr;
    if ((h->flags & (kStarted | kNested | kPlayedOnce)) || h->elapsed > 0) {
        Log::Warning("Tween: a sequence cannot change once it has begun or is inside another sequence");
        return nullptr;
    }
    return h;
}

// The tween a handle names when it may go into sequence `seq`, or null (with a warning).
Hot* Addable(detail::TweenRef seq, detail::TweenRef t) {
    Hot* x = LiveHot(t);
    if (!x) return nullptr;
    if (t.slot == seq.slot || (x->flags & (kNested | kStarted | kPlayedOnce)) || x->elapsed > 0 ||
        C().cold[t.slot].delayElapsed > 0) {
        Log::Warning("Tween: only a new tween that is in no sequence can be added to a sequence");
        return nullptr;
    }
    return x;
}

// Moves the entries only; the caller must adjust duration, and lastInsert where needed.
void Shift(Cold& c, double by) {
    for (Child& ch : c.children) {
        ch.start += by;
        ch.end += by;
    }
}

void Place(detail::TweenRef seq, double at, detail::TweenRef t) {
    Hot* h = Editable(seq);
    if (!h) return;
    Hot* x = Addable(seq, t);
    if (!x) return;
    Core& core = C();
    // A negative count would put the end before the start in the computation below.
    if (x->w().loops < 0) {
        Log::Warning("Tween: infinite loops inside a sequence run once");
        x->w().loops = 1;
    }
    Cold& xc = core.cold[t.slot];
    // A 2 s tween with delay 0.5 and 3 loops placed at 1 runs from 1.5 to 7.5.
    const double start = at + xc.delay;
    const double end = start + x->duration * x->w().loops;
    IndexRemove(t.slot);
    x->flags |= kNested | kDelayDone;
    x->flags &= ~(kAutoKill | kUnscaled);
    // The delay is already part of start, so leaving it set would count it twice.
    xc.delay = 0;
    xc.delayElapsed = 0;
    ++core.dirty;  // leaves the update list at the next compaction
    core.cold[t.slot].parent = seq.slot;
    Cold& c = core.cold[seq.slot];
    c.children.push_back(Child{start, end, t.slot, {}});
    c.lastInsert = start;
    h->duration = std::max(h->duration, end);
}

// A callback is an entry of zero length without a slot. It leaves lastInsert alone, so a Join
// after it still lines up with the last tween.
void PlaceCallback(detail::TweenRef seq, double at, std::function<void()> fn) {
    Hot* h = Editable(seq);
    if (!h) return;
    C().cold[seq.slot].children.push_back(Child{at, at, kNoSlot, std::move(fn)});
    h->duration = std::max(h->duration, at);
}

}  // namespace

Sequence Sequence::Create() {
    const uint32_t s = Alloc(Prop::Sequence);
    Hot& h = C().hot[s];
    h.ease = Ease::Linear;
    h.w().dims = 0;
    Sequence seq;
    seq.r_ = detail::TweenRef{s, h.w().gen};
    return seq;
}

Sequence& Sequence::Append(const Tween& t) {
    // Only the duration is needed here; Place does the checking, so a refusal is logged once.
    if (Hot* h = LiveHot(r_)) Place(r_, h->duration, t.ref());
    return *this;
}

Sequence& Sequence::Prepend(const Tween& t) {
    Hot* h = Editable(r_);
    Hot* x = h ? Addable(r_, t.ref()) : nullptr;
    if (!x) return *this;
    // Must match the length Place computes, and must be read before Place clears the delay. If 4 s
    // are present and this is 1.5 s, the old entries move by 1.5, the duration becomes 5.5 and the
    // new tween ends exactly where they begin.
    const double len = C().cold[t.ref().slot].delay + x->duration * (x->w().loops < 0 ? 1 : x->w().loops);
    Shift(C().cold[r_.slot], len);
    h->duration += len;
    Place(r_, 0, t.ref());
    return *this;
}

Sequence& Sequence::Join(const Tween& t) {
    if (LiveHot(r_)) Place(r_, C().cold[r_.slot].lastInsert, t.ref());
    return *this;
}

Sequence& Sequence::Insert(float atPosition, const Tween& t) {
    Place(r_, Position(atPosition), t.ref());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (Hot* h = Editable(r_)) {
        // A Join after the interval starts with the gap, not after it: at duration 2, an interval
        // of 1 makes Join use 2 and Append use 3.
        C().cold[r_.slot].lastInsert = h->duration;
        h->duration += Position(seconds);
    }
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (Hot* h = Editable(r_)) {
        const double by = Position(seconds);
        Shift(C().cold[r_.slot], by);
        C().cold[r_.slot].lastInsert = 0;
        h->duration += by;
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (Hot* h = LiveHot(r_)) PlaceCallback(r_, h->duration, std::move(fn));
    return *this;
}

Sequence& Sequence::PrependCallback(std::function<void()> fn) {
    // Shares time 0 with whatever is there: nothing is shifted, and the entry goes to the end of
    // the child list.
    PlaceCallback(r_, 0, std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float atPosition, std::function<void()> fn) {
    PlaceCallback(r_, Position(atPosition), std::move(fn));
    return *this;
}

}  // namespace rt
