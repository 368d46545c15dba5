/*
 * Drives the program one frame at a time: Step calls the scene manager, world, routines and
 * main-thread queue in a fixed order and runs the hooks of each phase between them. Hooks and quit
 * flags share one state without a lock, so they belong to the thread that steps frames; other
 * threads come in through the action queue, which has its own mutex. Hooks and queued actions run
 * through GuardedCall, so one that throws ends alone and the frame goes on.
 */
#include "runtime/kernel/Engine.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "runtime/kernel/Guarded.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/time/Routine.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/time/Time.h"
#include "runtime/kernel/detail/World.h"

namespace rt {
namespace {

struct Hook {
    int id;
    Phase phase;
    bool persistent;
    // Shared, so that a frame's snapshot of the list costs no copy of the function itself.
    std::shared_ptr<const std::function<void()>> fn;
};

struct EngineState {
    std::vector<Hook> hooks[static_cast<int>(Phase::Count)];
    // Incremented before use, so ids start at 1. One counter serves every phase, which lets
    // RemoveHook work without being told the phase, and Reset leaves it alone so that a stale id
    // cannot match a newer hook.
    int lastHookId = 0;
    bool quitting = false;
    // Only ends the loop in Run; it sends no notification and does not set `quitting`.
    bool quitRequested = false;
};

EngineState& E() {
    static EngineState e;
    return e;
}

void RunHooks(Phase p) {
    auto& list = E().hooks[static_cast<int>(p)];
    if (list.empty()) return;
    // A hook may add or remove hooks, or step a frame by hand: run the ones present at the
    // start, from a snapshot kept per nesting depth so that a steady frame allocates nothing.
    using Snapshot = std::vector<std::shared_ptr<const std::function<void()>>>;
    static std::vector<Snapshot> snapshots;
    static size_t depth = 0;
    const size_t at = depth;
    if (snapshots.size() <= at) snapshots.resize(at + 1);
    snapshots[at].clear();
    // The snapshot shares ownership, so a hook removed earlier in this pass is still alive and
    // still runs once more.
    for (auto& h : list) snapshots[at].push_back(h.fn);
    struct Nest {
        size_t at;
        // Releases the functions on the way out, so that a removed hook's captures do not linger
        // until the next run; the vector's capacity stays for reuse.
        ~Nest() {
            snapshots[at].clear();
            depth = at;
        }
    } nest{at};
    // The outermost run uses slot 0 and sets the depth to 1; a hook that calls Step then fills
    // slot 1 and leaves the list being walked here intact.
    depth = at + 1;
    // By index: a nested run may grow `snapshots` and move this level's vector.
    for (size_t i = 0; i < snapshots[at].size(); ++i) {
        const auto f = snapshots[at][i];
        GuardedCall("engine hook", *f);
    }
}

int Add(Phase phase, std::function<void()> fn, bool persistent) {
    int id = ++E().lastHookId;
    E().hooks[static_cast<int>(phase)].push_back(Hook{id, phase, persistent, std::make_shared<const std::function<void()>>(std::move(fn))});
    return id;
}

struct MainQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> actions;
};

MainQueue& Q() {
    static MainQueue q;
    return q;
}

void PauseFn(Component& c, bool v);
void FocusFn(Component& c, bool v);
void QuitFn(Component& c, bool v);

}  // namespace

// Component hooks are protected; these trampolines live in a friend.
struct EngineEvents {
    static void Pause(Component& c, bool v) { c.OnApplicationPause(v); }
    static void Focus(Component& c, bool v) { c.OnApplicationFocus(v); }
    // The flag is ignored; the parameter only gives all three the signature that Broadcast is
    // handed.
    static void Quit(Component& c, bool) { c.OnApplicationQuit(); }
};

namespace {
void PauseFn(Component& c, bool v) { EngineEvents::Pause(c, v); }
void FocusFn(Component& c, bool v) { EngineEvents::Focus(c, v); }
void QuitFn(Component& c, bool v) { EngineEvents::Quit(c, v); }
}  // namespace

void Engine::Step() {
    World& w = World::Get();
    Time::BeginFrame();
    SceneManager::ProcessPending();
    // Where a phase has engine work of its own, that work comes first and the hooks see its
    // result.
    RunHooks(Phase::Scenes);
    RunHooks(Phase::Input);
    RunHooks(Phase::Physics);
    RunHooks(Phase::Touch);
    w.UpdatePhase();
    RunHooks(Phase::Update);
    RunHooks(Phase::Tweens);
    Routines::ResumeFrame();
    RunHooks(Phase::Routines);
    w.LateUpdatePhase();
    RunHooks(Phase::Late);
    RunHooks(Phase::Recycle);
    RunHooks(Phase::Render);
    Routines::ResumeEndOfFrame();
    RunHooks(Phase::EndFrame);
    MainThread::Drain();
    RunHooks(Phase::Queue);
    w.ProcessDestroys();
    RunHooks(Phase::Destroy);
}

// A negative count runs until quit is requested. The request is tested before each frame, so one
// made during the third frame of Run(10) lets that frame finish and returns 3.
int Engine::Run(int frames) {
    int n = 0;
    while ((frames < 0 || n < frames) && !E().quitRequested) {
        Step();
        ++n;
    }
    return n;
}

int Engine::AddHook(Phase phase, std::function<void()> fn) { return Add(phase, std::move(fn), false); }
int Engine::AddPersistentHook(Phase phase, std::function<void()> fn) { return Add(phase, std::move(fn), true); }


void Engine::RemoveHook(int id) {
    for (auto& list : E().hooks)
        list.erase(std::remove_if(list.begin(), list.end(), [id](const Hook& h) { return h.id == id; }), list.end());
}

void Engine::Pause(bool paused) { World::Get().Broadcast(&PauseFn, paused); }
void Engine::Focus(bool focused) { World::Get().Broadcast(&FocusFn, focused); }

void Engine::Quit() {
    if (E().quitting) return;
    World::Get().Broadcast(&QuitFn, true);
    // Set after the broadcast, so components still read isQuitting() as false while they are being
    // notified.
    E().quitting = true;
}

bool Engine::isQuitting() { return E().quitting; }
void Engine::RequestQuit() { E().quitRequested = true; }
bool Engine::quitRequested() { return E().quitRequested; }

void Engine::Reset() {
    Routines::Clear();
    World::Get().DestroyAll();
    // Cleared again because tearing down objects can run component code that starts new routines.
    Routines::Clear();
    MainThread::Clear();
    for (auto& list : E().hooks)
        list.erase(std::remove_if(list.begin(), list.end(), [](const Hook& h) { return !h.persistent; }), list.end());
    Resets::ResetWorld();
    E().quitting = false;
    E().quitRequested = false;
    Time::Reset();
}

// --- main-thread queue -----------------------------------------------------------------------

void MainThread::Post(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(Q().mutex);
    Q().actions.push_back(std::move(action));
}

void MainThread::Drain() {
    for (;;) {
        // The lock covers only the pop, never the call, so an action may itself post without
        // deadlocking on the non-recursive mutex. The loop ends only on an empty queue, so an
        // action must not repost itself unconditionally.
        std::function<void()> next;
        {
            std::lock_guard<std::mutex> lock(Q().mutex);
            if (Q().actions.empty()) return;
            next = std::move(Q().actions.front());
            Q().actions.pop_front();
        }
        // An empty function is dropped quietly; calling it would throw and log an error.
        if (!next) continue;
        GuardedCall("main-thread action", next);
    }
}

size_t MainThread::Pending() {
    std::lock_guard<std::mutex> lock(Q().mutex);
    return Q().actions.size();
}

void MainThread::Clear() {
    std::lock_guard<std::mutex> lock(Q().mutex);
    Q().actions.clear();
}

}  // namespace rt
