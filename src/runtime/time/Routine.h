#pragma once
// Routines: resumable work on C++20 coroutines.
//
//   rt::Task Blink(...) { co_await rt::WaitSeconds{0.5f}; ...; co_await rt::NextFrame{}; }
//   rt::Routine r = component.StartCoroutine(Blink(...));   // first step runs inside this call
//
// Awaitables: NextFrame, WaitSeconds (scaled time; 0 or less means the next frame), WaitRealSeconds,
// EndOfFrame, WaitUntil / WaitWhile (polled once per frame), a Routine (no frame is spent when it
// has already ended; the waiter resumes in the frame it ends), and a Task (started as a child of
// the same owner, then awaited).
// Owners: a component (its routines stop when it is disabled or destroyed) or none, the shared
// runner, whose routines survive scene changes. A stopped routine counts as ended for its waiters.
// An exception inside a step is caught and logged; it ends that routine only.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/kernel/detail/FrameCounter.h"

namespace rt {

class Component;
class Routine;

namespace detail {
enum class Wait : uint8_t { Ready, Frame, Scaled, Real, EndOfFrame, Routine, Predicate };
struct RoutineShared;
// The scheduler's hot view of a running routine. It lives inside the coroutine frame (in the
// promise, as its first member, so the frame's handle is found from it), and it is kept to 32
// bytes: with the frame's header and a small body's locals a routine fits one 64-byte line,
// which is the whole memory a resumption touches. Colder fields (owner, predicate, error) live
// in RoutineShared.
struct RoutineState {
    RoutineShared* shared = nullptr;
    double until = 0;
    uint32_t slot = 0;  // index in the scheduler's list
    int frame = 0;
    Wait wait = Wait::Ready;
    bool owned = false;  // started by a component (RoutineShared holds which)
    bool predWhile = false;
    bool running = false;
    bool stopRequested = false;
    bool failed = false;
};
}  // namespace detail

namespace detail {
// Coroutine frames come from size-class pools so that many live routines sit close together.
void* AllocateFrame(size_t size);
void FreeFrame(void* p, size_t size) noexcept;
}  // namespace detail

class Task {
public:
    struct promise_type {
        detail::RoutineState state;
        static void* operator new(size_t size) { return detail::AllocateFrame(size); }
        static void operator delete(void* p, size_t size) noexcept { detail::FreeFrame(p, size); }
        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : h_(h) {}
    Task(Task&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Task& operator=(Task&& o) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    bool valid() const { return bool(h_); }
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

    // Awaiting a task starts it as a child routine of the awaiting routine's owner.
    struct Awaiter;
    Awaiter operator co_await() &&;

private:
    Handle h_;
};

// Handle of a started routine. Empty when the start was refused.
class Routine {
public:
    Routine() = default;
    explicit Routine(std::shared_ptr<detail::RoutineShared> s) : s_(std::move(s)) {}
    bool valid() const { return bool(s_); }
    explicit operator bool() const { return valid(); }
    bool done() const;  // finished, stopped or failed (an empty handle counts as done)
    const std::string& name() const;
    bool operator==(const Routine& o) const { return s_ == o.s_; }
    const std::shared_ptr<detail::RoutineShared>& state() const { return s_; }

    struct Awaiter {
        std::shared_ptr<detail::RoutineShared> target;
        bool await_ready() const noexcept;
        bool await_suspend(Task::Handle h);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const { return Awaiter{s_}; }

private:
    std::shared_ptr<detail::RoutineShared> s_;
};

struct Task::Awaiter {
    Task task;
    Routine child;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

// --- awaitables --------------------------------------------------------------------------
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept {
        h.promise().state.wait = detail::Wait::Frame;
        h.promise().state.frame = detail::g_frameCount;
    }
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate ? predicate() : true; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate ? !predicate() : true; }
    void await_suspend(Task::Handle h) const;
    void await_resume() const noexcept {}
};

// A one-shot event that routines can await. Fire() resumes every waiter inside the call, so a
// runtime system (a tween finishing, say) can wake a routine in the very frame it is done.
// Awaiting a signal that has already fired spends no frame. Copies share one event.
class Signal {
public:
    Signal();
    void Fire();
    bool fired() const;
    struct State;
    struct Awaiter {
        std::shared_ptr<State> st;
        bool await_ready() const noexcept;
        bool await_suspend(Task::Handle h);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const { return Awaiter{st_}; }

private:
    std::shared_ptr<State> st_;
};

// --- the scheduler -----------------------------------------------------------------------
class Routines {
public:
    // Starts `task` and runs its first step inside this call. `owner` none: the shared runner.
    // Refused (empty handle, error log) when the owner is not active and enabled.
    static Routine Start(Task task, Component* owner = nullptr, std::string name = {});
    static void Stop(const Routine& r);
    static void StopAll(const Component* owner);
    static void Stop(const Component* owner, std::string_view name);
    static size_t ActiveCount();

    // Engine hooks.
    static void ResumeFrame();       // frame waits, time waits, predicates
    static void ResumeEndOfFrame();  // end-of-frame waits
    static void Clear();             // stops everything (engine reset)
};

}  // namespace rt
