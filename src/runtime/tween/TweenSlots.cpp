// The slots of the tween pools: allocation, callbacks, kill and recycling, and the id and target
// index.
#include <algorithm>
#include <cassert>
#include <exception>
#include <string>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Resets.h"
#include "runtime/kernel/Log.h"
#include "runtime/time/Time.h"
#include "runtime/tween/TweenInternal.h"

namespace rt::tween_internal {

namespace {

// A user callback: what it throws is logged and goes no further.
void CallBack(const std::function<void()>& fn) { GuardedCall("tween callback", fn); }

void KillChildren(uint32_t s) {
    Core& c = C();
    for (const Child& ch : c.cold[s].children) {
        if (ch.slot == kNoSlot) continue;
        Hot& x = c.hot[ch.slot];
        if (x.w().state != State::Live) continue;
        MarkDead(x);
        KillChildren(ch.slot);
    }
}

void FreeTree(uint32_t s) {
    Core& c = C();
    Warm& w = c.hot.W(s);
    if (w.state == State::Free) return;
    Hot& h = c.hot[s];
    // Move the contents out first: destroying captured state may run arbitrary code.
    Hot oldHot = std::move(h);
    Warm oldWarm = std::move(w);
    Cold oldCold = std::move(c.cold[s]);
    h = Hot{};  // no slot: dropped at the next pack
    w = Warm{};
    w.gen = oldWarm.state == State::Live ? NextGen(oldWarm.gen) : oldWarm.gen;
    c.cold[s] = Cold{};
    c.freeList.push_back(s);
    for (const Child& ch : oldCold.children)
        if (ch.slot != kNoSlot) FreeTree(ch.slot);
}

void RemoveFrom(std::vector<uint32_t>& v, uint32_t s) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == s) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void EnsureHook() {
    Core& c = C();
    if (c.hooked) return;
    c.hooked = true;
    Engine::AddPersistentHook(Phase::Tweens, [] { Tweens::Advance(Time::deltaTime(), Time::unscaledDeltaTime()); });
}

}  // namespace

namespace {
// Tweens are engine state: a reset (a test fixture, the clean stop of the game) drops every one
// of them without a callback, so nothing made before it writes into what comes after.
[[maybe_unused]] const bool kReset = Resets::Add("Tweens", [] { Tweens::KillAllNow(); }, Resets::World);
}  // namespace

Hot* LiveHot(detail::TweenRef r) {
    Core& c = C();
    if (r.gen == 0 || r.slot >= c.hot.size()) return nullptr;
    const Warm& w = c.hot.W(r.slot);
    return w.gen == r.gen && w.state == State::Live ? &c.hot[r.slot] : nullptr;
}

// Runs one of a tween's callbacks. The function is moved out while it runs, so that the callback
// may set a new one (or kill the tween) without destroying the code that is running.
void Fire(uint32_t s, std::function<void()> Cold::*member) {
    Cold& c = C().cold[s];
    if (!(c.*member)) return;
    const Busy busy;
    const uint32_t gen = C().hot.W(s).gen;
    std::function<void()> fn = std::move(c.*member);
    c.*member = nullptr;
    CallBack(fn);
    // Put it back unless the callback set another one or the tween died meanwhile.
    Cold& after = C().cold[s];
    if (C().hot.W(s).gen == gen && !(after.*member)) after.*member = std::move(fn);
}

void FireChildCallback(uint32_t s, size_t index) {
    // The timeline is fixed once a sequence has begun, and its storage is not recycled while
    // tween code runs, so the entry stays where it is.
    assert((C().hot[s].flags & kStarted) && index < C().cold[s].children.size());
    const std::function<void()>& fn = C().cold[s].children[index].callback;
    if (!fn) return;
    const Busy busy;
    CallBack(fn);
}

// Kills a tween (its sequence's tweens with it). OnKill runs when asked.
bool KillSlot(uint32_t s, bool fireOnKill) {
    Core& c = C();
    Hot& h = c.hot[s];
    if (h.w().state != State::Live) return false;
    IndexRemove(s);
    MarkDead(h);
    if (!(h.flags & kNested)) ++c.dirty;
    KillChildren(s);
    if (fireOnKill) Fire(s, &Cold::onKill);
    return true;
}

void HotTable::Pack() {
    uint32_t w = 0;
    const uint32_t n = recs_.size();
    for (uint32_t i = 0; i < n; ++i) {
        Hot& r = recs_[i];
        if (r.slot == kNoSlot) continue;  // freed
        if (w != i) {
            // Moving a record runs no user code: its setter only changes hands.
            recs_[w] = std::move(r);
            r.slot = kNoSlot;
            warm_[recs_[w].slot].pos = w;
        }
        ++w;
    }
    recs_.Truncate(w);
}

// Recycles the slots of the dead tweens (a dead sequence takes its tweens along) and packs the
// update order. Tweens inside a sequence keep their records; the update skips them.
void Compact() {
    Core& c = C();
    // Recycling under running tween code would pull records from under its references.
    assert(c.busy == 0);
    if (c.dirty == 0) return;
    c.dirty = 0;
    std::vector<uint32_t> toFree;
    toFree.swap(c.scratch);  // reuses its capacity; FreeTree may run code that makes tweens
    toFree.clear();
    const uint32_t n = c.hot.count();
    for (uint32_t i = 0; i < n; ++i) {
        const Hot& h = c.hot.At(i);
        if (h.slot != kNoSlot && h.w().state == State::Dead && !(h.flags & kNested)) toFree.push_back(h.slot);
    }
    for (uint32_t s : toFree) FreeTree(s);
    c.hot.Pack();
    toFree.clear();
    c.scratch.swap(toFree);
}

uint32_t Alloc(Prop prop) {
    EnsureHook();
    Core& c = C();
    uint32_t s;
    if (!c.freeList.empty()) {
        s = c.freeList.back();
        c.freeList.pop_back();
    } else {
        s = c.hot.NewSlot();
        c.cold.Grow();
    }
    // Only freed slots are on the free list, and no handle ever carries generation 0.
    assert(c.hot.W(s).state == State::Free && c.hot.W(s).gen != 0);
    c.hot.W(s).state = State::Live;
    Hot& h = c.hot.Place(s);
    h.prop = prop;
    h.flags = kPlaying | kAutoKill | kDelayDone | (prop == Prop::Sequence ? uint32_t{kSequence} : 0u);
    return s;
}

void IndexAdd(uint32_t s) {
    Core& c = C();
    Hot& h = c.hot[s];
    Cold& cold = c.cold[s];
    if (cold.indexed || h.w().state != State::Live || (h.flags & kNested)) return;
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

}  // namespace rt::tween_internal
