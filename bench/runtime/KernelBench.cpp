// The kernel's per-frame costs, each beside a plain baseline in the same run.
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/time/Routine.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/time/Time.h"

using namespace rt;

namespace {

// Times three kernel operations: resuming 10,000 waiting coroutines, sending a message by name to
// one component, and stepping the engine with an empty scene. The first two are paired with a loop
// over std::function objects and a virtual call that do the same small work. The kernel benchmarks
// act on shared engine state, so each resets it before its setup and again after its loop.
constexpr int kRoutines = 10000;
int g_counter = 0;

// Never returns, so the number of live routines stays at kRoutines however many iterations run;
// each resume adds one to g_counter and suspends again.
Task Waiter() {
    for (;;) {
        ++g_counter;
        co_await NextFrame{};
    }
}

void BM_RoutineResumption10k(benchmark::State& state) {
    Log::SetStderr(false);
    Engine::Reset();
    for (int i = 0; i < kRoutines; ++i) Routines::Start(Waiter());
    for (auto _ : state) {
        Routines::ResumeFrame();
        Time::BeginFrame();  // the next frame, so every routine is due again
    }
    benchmark::DoNotOptimize(g_counter);
    // Counts single resumes, not frames: 100 iterations report 1,000,000 items.
    state.SetItemsProcessed(state.iterations() * kRoutines);
    Engine::Reset();
}
BENCHMARK(BM_RoutineResumption10k);

void BM_Baseline_StdFunctionLoop10k(benchmark::State& state) {
    std::vector<std::function<void()>> fns;
    for (int i = 0; i < kRoutines; ++i) fns.emplace_back([] { ++g_counter; });
    for (auto _ : state) {
        for (auto& f : fns) f();
        // Makes the compiler treat g_counter as read here, so increments cannot be merged across
        // iterations.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRoutines);
}
BENCHMARK(BM_Baseline_StdFunctionLoop10k);

class Receiver : public Component {
    RT_COMPONENT(Receiver, Component, "Bench.Receiver")
public:
    static void BindHandlers(HandlerTable& h) { h.Add("OnEnterScene", &Receiver::OnEnterScene); }
    void OnEnterScene(const Value& v) { sum += v.isInt32() ? v.asInt32() : 1; }
    int sum = 0;
};

void BM_SendMessage(benchmark::State& state) {
    Engine::Reset();
    auto go = GameObject::Create("target");
    auto r = go->AddComponent<Receiver>();
    Value arg(1);
    for (auto _ : state) go->SendMessage("OnEnterScene", arg);
    benchmark::DoNotOptimize(r->sum);
    Engine::Reset();
}
BENCHMARK(BM_SendMessage);

struct VirtualBase {
    virtual ~VirtualBase() = default;
    virtual void OnEnterScene(const Value& v) = 0;
};
struct VirtualImpl : VirtualBase {
    int sum = 0;
    // Same body as Receiver's handler, so the two timings differ only in how the call is
    // dispatched.
    void OnEnterScene(const Value& v) override { sum += v.isInt32() ? v.asInt32() : 1; }
};

void BM_Baseline_VirtualCall(benchmark::State& state) {
    VirtualImpl impl;
    VirtualBase* b = &impl;
    // Hides where b points, so the compiler cannot turn the virtual call into a direct or inlined
    // one.
    benchmark::DoNotOptimize(b);
    Value arg(1);
    for (auto _ : state) {
        b->OnEnterScene(arg);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(impl.sum);
}
BENCHMARK(BM_Baseline_VirtualCall);

void BM_HeadlessIdleFrame(benchmark::State& state) {
    Engine::Reset();
    SceneManager::Register("Empty", [] {});
    SceneManager::LoadSceneNow("Empty");
    for (auto _ : state) Engine::Step();
    state.SetItemsProcessed(state.iterations());
    Engine::Reset();
}
BENCHMARK(BM_HeadlessIdleFrame);

}  // namespace
