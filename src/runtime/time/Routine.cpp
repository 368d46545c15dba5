#include "runtime/time/Routine.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <type_traits>

#include "runtime/kernel/Guarded.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/time/Time.h"
#include "runtime/time/detail/TimeInternal.h"

namespace rt {
namespace detail {

// What outlives the coroutine frame: the handle's view (done, name) and the waiters.
struct RoutineShared {
    std::string name;
    bool done = false;
    RoutineState* live = nullptr;  // none once the frame is gone
    const Component* owner = nullptr;
    std::vector<std::weak_ptr<RoutineShared>> waiters;
    std::weak_ptr<Component> ownerWeak;
    std::function<bool()> pred;
    std::exception_ptr error;
};

#if !defined(__SANITIZE_ADDRESS__)
namespace {

// Size classes of 16 bytes up to 1 KiB; larger frames go to the general heap. A frame of one
// cache line or less never straddles two, so a small routine's resumption touches one line.
constexpr size_t kGrain = 16;
constexpr size_t kClasses = 64;
constexpr size_t kChunk = 64 * 1024;
constexpr size_t kLine = 64;

struct FramePools {
    std::mutex mutex;
    void* freeList[kClasses] = {};
    std::vector<std::unique_ptr<unsigned char[]>> chunks;
    unsigned char* cursor = nullptr;
    size_t left = 0;
};

FramePools& Pools() {
    static FramePools* p = new FramePools();  // never destroyed: frames may be freed at exit
    return *p;
}

}  // namespace
#endif

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds keep every frame on the general heap, where use-after-free is caught.
void* AllocateFrame(size_t size) { return ::operator new(size); }
void FreeFrame(void* f, size_t) noexcept { ::operator delete(f); }
#else
void* AllocateFrame(size_t size) {
    size_t cls = (size + kGrain - 1) / kGrain;
    if (cls == 0 || cls > kClasses) return ::operator new(size);
    FramePools& p = Pools();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (void* f = p.freeList[cls - 1]) {
        p.freeList[cls - 1] = *static_cast<void**>(f);
        return f;
    }
    size_t bytes = cls * kGrain;
    if (bytes <= kLine) {
        const size_t into = reinterpret_cast<uintptr_t>(p.cursor) % kLine;
        if (into + bytes > kLine) {
            const size_t skip = std::min(p.left, kLine - into);
            p.cursor += skip;
            p.left -= skip;
        }
    }
    if (p.left < bytes) {
        p.chunks.emplace_back(new unsigned char[kChunk + kLine]);
        unsigned char* base = p.chunks.back().get();
        p.cursor = base + (kLine - reinterpret_cast<uintptr_t>(base) % kLine) % kLine;
        p.left = kChunk;
    }
    void* f = p.cursor;
    p.cursor += bytes;
    p.left -= bytes;
    return f;
}

void FreeFrame(void* f, size_t size) noexcept {
    size_t cls = (size + kGrain - 1) / kGrain;
    if (cls == 0 || cls > kClasses) {
        ::operator delete(f);
        return;
    }
    FramePools& p = Pools();
    std::lock_guard<std::mutex> lock(p.mutex);
    *static_cast<void**>(f) = p.freeList[cls - 1];
    p.freeList[cls - 1] = f;
}
#endif

}  // namespace detail

using detail::RoutineShared;
using detail::RoutineState;
using detail::Wait;

namespace {

static_assert(std::is_standard_layout_v<Task::promise_type> && offsetof(Task::promise_type, state) == 0,
              "a routine's state is the first member of its promise");

// The frame a state lives in.
std::coroutine_handle<> HandleOf(RoutineState* s) {
    return Task::Handle::from_promise(*reinterpret_cast<Task::promise_type*>(s));
}

void Kill(RoutineState* s);

// Two parallel lists in start order: the resumption pass walks `active` alone, 8 bytes a
// routine, and reaches `shared` only when a routine ends.
struct Scheduler {
    std::vector<RoutineState*> active;  // none once ended
    std::vector<std::shared_ptr<RoutineShared>> shared;
    std::vector<std::weak_ptr<RoutineShared>> endOfFrame;
    size_t ended = 0;  // empty slots in `active`; a frame where none ended skips compaction
    ~Scheduler() {
        for (RoutineState* s : active)
            if (s) Kill(s);
    }
};

Scheduler& S() {
    static Scheduler s;
    return s;
}

void Resume(RoutineState* s);

// Destroys the frame (and with it *s); the shared part reads as done from here on.
void Kill(RoutineState* s) {
    RoutineShared* sh = s->shared;
    auto& a = S().active;
    if (s->slot < a.size() && a[s->slot] == s) {
        a[s->slot] = nullptr;
        ++S().ended;
    }
    std::coroutine_handle<> h = HandleOf(s);
    sh->live = nullptr;
    sh->done = true;
    sh->pred = nullptr;
    h.destroy();
}

void NotifyWaiters(RoutineShared* sh, bool inlineResume) {
    auto waiters = std::move(sh->waiters);
    sh->waiters.clear();
    for (auto& w : waiters) {
        auto ws = w.lock();
        if (!ws || ws->done || !ws->live || ws->live->wait != Wait::Routine) continue;
        if (inlineResume) {
            Resume(ws->live);
        } else {
            ws->live->wait = Wait::Ready;  // picked up by the next resumption pass
        }
    }
}

void LogError(const std::string& name, std::exception_ptr error) {
    LogException("routine " + (name.empty() ? std::string("(unnamed)") : name), std::move(error));
}

// After a step: ends the routine when it finished or was asked to stop during the step.
void FinishStep(RoutineState* s) {
    assert(!s->running && "a step is finished after it returned");
    RoutineShared* sh = s->shared;
    std::shared_ptr<RoutineShared> hold;  // keeps sh alive past Kill
    if (HandleOf(s).done()) {
        std::exception_ptr error = sh->error;
        hold = S().shared[s->slot];
        Kill(s);
        if (error) LogError(sh->name, error);
        NotifyWaiters(sh, true);
    } else if (s->stopRequested) {
        hold = S().shared[s->slot];
        Kill(s);
        NotifyWaiters(sh, false);
    }
}

void Resume(RoutineState* s) {
    if (s->running) return;
    assert(s->shared && s->shared->live == s && !s->shared->done && "only a live routine resumes");
    const std::coroutine_handle<> h = HandleOf(s);
    s->wait = Wait::Ready;
    s->running = true;
    h.resume();
    s->running = false;
    if (h.done() || s->stopRequested) FinishStep(s);
}

RoutineState* StateOf(Task::Handle h) { return &h.promise().state; }

void SuspendOn(Task::Handle h, Wait w) {
    RoutineState* s = StateOf(h);
    s->wait = w;
    s->frame = detail::g_frameCount;
}

std::shared_ptr<RoutineShared> SharedOf(RoutineState* s) {
    assert(s->slot < S().active.size() && S().active[s->slot] == s && "a live routine's slot is its own entry");
    return S().shared[s->slot];
}

void StopState(RoutineState* s) {
    if (s->running) {
        s->stopRequested = true;
        return;
    }
    std::shared_ptr<RoutineShared> hold = SharedOf(s);
    Kill(s);
    NotifyWaiters(hold.get(), false);
}

}  // namespace

// --- Task ------------------------------------------------------------------------------------

void Task::promise_type::unhandled_exception() {
    state.failed = true;
    if (state.shared) state.shared->error = std::current_exception();
}

Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Task::~Task() {
    if (h_) h_.destroy();
}

Task::Awaiter Task::operator co_await() && { return Awaiter{std::move(*this), {}}; }

bool Task::Awaiter::await_suspend(Task::Handle parent) {
    RoutineState* ps = StateOf(parent);
    Component* owner = nullptr;
    if (ps->owned) owner = ps->shared->ownerWeak.lock().get();
    child = Routines::Start(std::move(task), owner, ps->shared->name);
    if (child.done()) return false;
    ps->wait = Wait::Routine;
    child.state()->waiters.push_back(SharedOf(ps));
    return true;
}

// --- Routine ---------------------------------------------------------------------------------

bool Routine::done() const { return !s_ || s_->done; }

const std::string& Routine::name() const {
    static const std::string empty;
    return s_ ? s_->name : empty;
}

bool Routine::Awaiter::await_ready() const noexcept { return !target || target->done; }

bool Routine::Awaiter::await_suspend(Task::Handle h) {
    if (!target || target->done) return false;
    RoutineState* s = StateOf(h);
    s->wait = Wait::Routine;
    target->waiters.push_back(SharedOf(s));
    return true;
}

// --- awaitables ------------------------------------------------------------------------------

struct Signal::State {
    bool fired = false;
    std::vector<std::weak_ptr<RoutineShared>> waiters;
};

Signal::Signal() : st_(std::make_shared<State>()) {}

bool Signal::fired() const { return st_->fired; }

void Signal::Fire() {
    if (st_->fired) return;
    st_->fired = true;
    auto waiters = std::move(st_->waiters);
    st_->waiters.clear();
    for (auto& w : waiters) {
        auto ws = w.lock();
        if (!ws || ws->done || !ws->live || ws->live->wait != Wait::Routine) continue;
        Resume(ws->live);
    }
}

bool Signal::Awaiter::await_ready() const noexcept { return !st || st->fired; }

bool Signal::Awaiter::await_suspend(Task::Handle h) {
    if (!st || st->fired) return false;
    RoutineState* s = StateOf(h);
    s->wait = Wait::Routine;
    st->waiters.push_back(SharedOf(s));
    return true;
}

void WaitSeconds::await_suspend(Task::Handle h) const {
    SuspendOn(h, Wait::Scaled);
    StateOf(h)->until = detail::TimeInternal::scaledTime() + static_cast<double>(seconds);
}

void WaitRealSeconds::await_suspend(Task::Handle h) const {
    SuspendOn(h, Wait::Real);
    StateOf(h)->until = Time::realtimeSinceStartup() + static_cast<double>(seconds);
}

void EndOfFrame::await_suspend(Task::Handle h) const {
    SuspendOn(h, Wait::EndOfFrame);
    S().endOfFrame.push_back(SharedOf(StateOf(h)));
}

void WaitUntil::await_suspend(Task::Handle h) const {
    SuspendOn(h, Wait::Predicate);
    StateOf(h)->shared->pred = predicate;
    StateOf(h)->predWhile = false;
}

void WaitWhile::await_suspend(Task::Handle h) const {
    SuspendOn(h, Wait::Predicate);
    StateOf(h)->shared->pred = predicate;
    StateOf(h)->predWhile = true;
}

// --- Routines --------------------------------------------------------------------------------

Routine Routines::Start(Task task, Component* owner, std::string name) {
    if (!task.valid()) return {};
    if (owner && !owner->isActiveAndEnabled()) {
        Log::Error("Coroutine couldn't be started because the the game object '" +
                   (owner->isDestroyed() ? std::string("(destroyed)") : owner->name()) + "' is inactive!");
        return {};
    }
    Task::Handle h = task.release();
    auto sh = std::make_shared<RoutineShared>();
    sh->name = std::move(name);
    RoutineState* s = &h.promise().state;
    s->shared = sh.get();
    s->owned = owner != nullptr;
    sh->owner = owner;
    if (owner) sh->ownerWeak = owner->weak_from_this();
    sh->live = s;
    auto& a = S().active;
    s->slot = static_cast<uint32_t>(a.size());
    S().shared.push_back(sh);
    a.push_back(s);
    Resume(s);
    return Routine(sh);
}

void Routines::Stop(const Routine& r) {
    RoutineShared* sh = r.state().get();
    if (!sh || sh->done || !sh->live) return;
    StopState(sh->live);
}

namespace {

// The routine belongs to this very component: the address alone could be that of a component
// made after the routine's owner was freed, so the owner's control block must match too.
// `owner` none: the shared runner.
bool OwnedBy(const RoutineState* s, const RoutineShared& sh, const Component* owner,
             const std::weak_ptr<const Component>& ownerWeak) {
    if (!owner) return !s->owned;
    if (!s->owned || sh.owner != owner || sh.ownerWeak.expired()) return false;
    return !sh.ownerWeak.owner_before(ownerWeak) && !ownerWeak.owner_before(sh.ownerWeak);
}

std::weak_ptr<const Component> WeakOf(const Component* owner) {
    return owner ? owner->weak_from_this() : std::weak_ptr<const Component>();
}

}  // namespace

void Routines::StopAll(const Component* owner) {
    if (!owner) return;
    const std::weak_ptr<const Component> weak = WeakOf(owner);
    auto& a = S().active;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] && OwnedBy(a[i], *S().shared[i], owner, weak)) StopState(a[i]);
}

void Routines::Stop(const Component* owner, std::string_view name) {
    const std::weak_ptr<const Component> weak = WeakOf(owner);
    auto& a = S().active;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] && S().shared[i]->name == name && OwnedBy(a[i], *S().shared[i], owner, weak)) StopState(a[i]);
}

size_t Routines::ActiveCount() {
    size_t n = 0;
    for (RoutineState* s : S().active)
        if (s) ++n;
    return n;
}

void Routines::ResumeFrame() {
    auto& a = S().active;
    const int frame = Time::frameCount();
    const double scaled = detail::TimeInternal::scaledTime();
    const double real = Time::realtimeSinceStartup();
    const size_t n = a.size();
    for (size_t i = 0; i < n; ++i) {
        // Frames live apart on the heap; fetch a few ahead so the walk is not one miss per routine.
        if (i + 8 < n && a[i + 8]) __builtin_prefetch(a[i + 8]);
        RoutineState* s = a[i];
        if (!s || s->running) continue;
        if (s->owned && s->shared->ownerWeak.expired()) {
            StopState(s);
            continue;
        }
        // A wait for the next frame, the most common, is tested ahead of the others.
        const Wait w = s->wait;
        bool go = w == Wait::Frame && frame > s->frame;
        if (w != Wait::Frame) switch (w) {
            case Wait::Ready: go = true; break;
            case Wait::Frame: break;
            case Wait::Scaled: go = frame > s->frame && scaled + 1e-6 >= s->until; break;
            case Wait::Real: go = frame > s->frame && real + 1e-6 >= s->until; break;
            case Wait::Predicate: {
                if (frame <= s->frame) break;
                bool v = s->shared->pred ? s->shared->pred() : true;
                go = s->predWhile ? !v : v;
                break;
            }
            case Wait::EndOfFrame:
            case Wait::Routine: break;
        }
        if (!go) continue;
        // The common case inline: one step that ends in another wait.
        const std::coroutine_handle<> h = HandleOf(s);
        s->wait = Wait::Ready;
        s->running = true;
        h.resume();
        s->running = false;
        if (h.done() || s->stopRequested) FinishStep(s);
    }
    // Drop ended routines, keeping start order; the live ones learn their new slot.
    if (S().ended == 0) return;
    S().ended = 0;
    auto& sh = S().shared;
    size_t out = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i]) continue;
        if (out != i) {
            a[out] = a[i];
            sh[out] = std::move(sh[i]);
            a[out]->slot = static_cast<uint32_t>(out);
        }
        ++out;
    }
    a.resize(out);
    sh.resize(out);
}

void Routines::ResumeEndOfFrame() {
    auto& eof = S().endOfFrame;
    if (eof.empty()) return;
    std::vector<std::weak_ptr<RoutineShared>> now;
    now.swap(eof);
    for (auto& w : now)
        if (auto sh = w.lock())
            if (sh->live && sh->live->wait == Wait::EndOfFrame) Resume(sh->live);
}

void Routines::Clear() {
    auto& a = S().active;
    // Killing may start nothing new, but a frame's destructors may touch the list: copy first.
    std::vector<RoutineState*> all;
    std::vector<std::shared_ptr<RoutineShared>> shared;
    all.swap(a);
    shared.swap(S().shared);
    S().ended = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        RoutineState* s = all[i];
        if (!s) continue;
        s->slot = UINT32_MAX;
        RoutineShared* sh = shared[i].get();
        std::coroutine_handle<> h = HandleOf(s);
        sh->live = nullptr;
        sh->done = true;
        h.destroy();
    }
    S().endOfFrame.clear();
}

}  // namespace rt
