// Pool get and give-back with 2,000 objects of one name, against the cost of building and
// destroying the object each time (what the pool saves).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "pool/VHPool.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"

namespace {

constexpr int kObjects = 2000;

void Fresh() {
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
    VHPool::WarmUpItem("Bubble", kObjects);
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

}  // namespace
