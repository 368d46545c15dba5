// Pool get and give-back with 2,000 objects of one name, against the cost of building and
// destroying the object each time (what the pool saves); and whole frames with a warmed pool,
// against the same frame with no pool at all (what keeping the pool costs every frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "pool/VHPool.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"

namespace {

constexpr int kObjects = 2000;

// A clean engine with the "bubble" template, and with `warm` bubbles made by the pool.
void Fresh(int warm = kObjects) {
    rt::Log::SetStderr(false);
    rt::Engine::Reset();
    rt::Store::OpenMemory();
    rt::Resources::SetRoots({});
    VHPool::Reset();
    rt::Templates::Clear();
    rt::Templates::Register("bubble", [] {
        auto go = rt::GameObject::Create("bubble");
        go->AddComponent<VHRecycler>();
        return go;
    });
    if (warm > 0) VHPool::WarmUpItem("Bubble", warm);
    rt::Engine::Step();
}

// The rule the pool must keep: free objects are handed out in creation order.
void CheckCreationOrder(benchmark::State& state, const std::vector<rt::Ref<rt::GameObject>>& got) {
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i]->name() != "Bubble_" + std::to_string(i)) {
            state.SkipWithError("objects not handed out in creation order");
            return;
        }
    }
}

// Every object handed out in one frame, then every one given back; the next frame frees them.
void BM_Pool_GetAll2000ThenGiveBack(benchmark::State& state) {
    Fresh();
    std::vector<rt::Ref<rt::GameObject>> got;
    got.reserve(kObjects);
    bool checked = false;
    for (auto _ : state) {
        got.clear();
        for (int i = 0; i < kObjects; ++i) got.push_back(VHPool::GetItem("bubble"));
        for (auto& g : got) VHPool::Abandon(g);
        state.PauseTiming();
        if (!checked) {
            CheckCreationOrder(state, got);
            checked = true;
        }
        if (VHPool::Count("bubble") != kObjects) state.SkipWithError("the pool grew");
        rt::Engine::Step();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects * 2);  // calls: gets and give-backs
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kObjects * 2),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Pool_GetAll2000ThenGiveBack)->Unit(benchmark::kMicrosecond);

// A few views in use at a time out of 2,000: one get and one give-back per call pair.
void BM_Pool_GetGiveBackSteady(benchmark::State& state) {
    Fresh();
    int sinceStep = 0;
    for (auto _ : state) {
        auto g = VHPool::GetItem("bubble");
        VHPool::Abandon(g);
        if (++sinceStep == kObjects / 2) {
            state.PauseTiming();
            rt::Engine::Step();
            sinceStep = 0;
            state.ResumeTiming();
        }
    }
    if (VHPool::Count("bubble") != kObjects) state.SkipWithError("the pool grew");
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_Pool_GetGiveBackSteady);

// Baseline: no pool, the object is built from its template and destroyed each time.
void BM_Baseline_InstantiateAndDestroy(benchmark::State& state) {
    Fresh();
    for (auto _ : state) {
        auto g = rt::Templates::Instantiate("bubble");
        rt::DestroyImmediate(g);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_Baseline_InstantiateAndDestroy);

// --- whole frames, the frame step inside the timer ----------------------------------------------

// Baseline: an idle frame of an engine that has no pool.
void BM_Baseline_IdleFrameNoPool(benchmark::State& state) {
    Fresh(0);
    for (auto _ : state) rt::Engine::Step();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Baseline_IdleFrameNoPool)->Unit(benchmark::kMicrosecond);

// An idle frame after a warm-up of 2,000 views that have never been handed out: the views sit
// disabled and must cost the frame nothing.
void BM_Pool_IdleFrameAfterWarmUp2000(benchmark::State& state) {
    Fresh();
    for (auto _ : state) rt::Engine::Step();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pool_IdleFrameAfterWarmUp2000)->Unit(benchmark::kMicrosecond);

// 250 gets and 250 give-backs, then the frame, 2,000 frames in a row. The frame must stay as
// cheap at the end as at the start: "first_us" and "last_us" are the mean frames of the first
// and the last 200, "growth" their ratio (1 is flat).
void BM_Pool_250PairsPerFrameOver2000Frames(benchmark::State& state) {
    constexpr int kPairs = 250;
    constexpr int kFrames = 2000;
    constexpr int kWindow = 200;
    Fresh();
    std::vector<rt::Ref<rt::GameObject>> got;
    got.reserve(kPairs);
    std::vector<double> frameUs;
    frameUs.reserve(kFrames);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        got.clear();
        for (int i = 0; i < kPairs; ++i) got.push_back(VHPool::GetItem("bubble"));
        for (auto& g : got) VHPool::Abandon(g);
        rt::Engine::Step();
        frameUs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    if (VHPool::Count("bubble") != kObjects) state.SkipWithError("the pool grew");
    if (frameUs.size() >= 2 * kWindow) {
        auto mean = [](auto b, auto e) {
            double sum = 0;
            for (auto i = b; i != e; ++i) sum += *i;
            return sum / static_cast<double>(std::distance(b, e));
        };
        const double first = mean(frameUs.begin(), frameUs.begin() + kWindow);
        const double last = mean(frameUs.end() - kWindow, frameUs.end());
        state.counters["first_us"] = first;
        state.counters["last_us"] = last;
        state.counters["growth"] = last / first;
    }
    state.SetItemsProcessed(state.iterations() * kPairs * 2);
}
BENCHMARK(BM_Pool_250PairsPerFrameOver2000Frames)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Baseline for the frames above: the same 250 views built from the template and destroyed
// every frame, with no pool.
void BM_Baseline_250InstantiateDestroyPerFrame(benchmark::State& state) {
    constexpr int kPairs = 250;
    Fresh(0);
    std::vector<rt::Ref<rt::GameObject>> made;
    made.reserve(kPairs);
    for (auto _ : state) {
        made.clear();
        for (int i = 0; i < kPairs; ++i) made.push_back(rt::Templates::Instantiate("bubble"));
        for (auto& g : made) rt::Destroy(g);
        rt::Engine::Step();
    }
    state.SetItemsProcessed(state.iterations() * kPairs * 2);
}
BENCHMARK(BM_Baseline_250InstantiateDestroyPerFrame)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
