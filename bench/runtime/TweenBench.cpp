// Cost of the tween facility at the sizes the game reaches and beyond.
// - One update of 10,000 live float tweens (out-quad, through their setters), against a plain
//   loop doing the same ease-and-write arithmetic (target: within 3 times): each item keeps its
//   ease and its destination, as a tween does. A second loop with the curve fixed at compile time
//   (the compiler folds it in) shows the floor; a third, writing through a std::function setter
//   per item, shows what calling the setters alone adds.
// - 1,000 kills by id among 10,000 tweens, against the same kills done by scanning every tween's
//   id (what a kill without an index would cost).
// - Informational: 10,000 local-position shortcuts on scene objects (each checks its object is
//   still alive before writing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "runtime/tween/Ease.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/tween/Tween.h"

namespace {

constexpr int kTweens = 10000;
constexpr int kKills = 1000;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kLong = 1e6f;  // seconds: the tweens stay live for the whole run

void BM_TweenUpdate(benchmark::State& state) {
    rt::Tweens::KillAllNow();
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i) {
        float* p = &values[static_cast<size_t>(i)];
        rt::Tweens::To([p] { return *p; }, [p](float v) { *p = v; }, static_cast<float>(i), kLong);
    }
    for (auto _ : state) {
        rt::Tweens::Advance(kDt, kDt);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
    rt::Tweens::KillAllNow();
}
BENCHMARK(BM_TweenUpdate)->Unit(benchmark::kMicrosecond);

// Baseline: the same per-tween arithmetic in a plain loop; each item has its own ease and
// destination.
void BM_PlainEaseLoop(benchmark::State& state) {
    struct Item {
        double duration, elapsed;
        float start, change;
        rt::Ease ease;
        float* target;
    };
    std::vector<Item> items(kTweens);
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i) {
        const size_t k = static_cast<size_t>(i);
        items[k] = {kLong, 0.0, 0.0f, static_cast<float>(i), rt::Ease::OutQuad, &values[k]};
    }
    for (auto _ : state) {
        for (Item& it : items) {
            it.elapsed += kDt;
            *it.target = it.start + it.change * rt::Evaluate(it.ease, static_cast<float>(it.elapsed / it.duration));
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_PlainEaseLoop)->Unit(benchmark::kMicrosecond);

// The same loop writing through a std::function setter per item, as every tween's setter is
// called: what any tween update that calls its setters this way costs at least.
void BM_PlainEaseLoopFunctionSetter(benchmark::State& state) {
    struct Item {
        double duration, elapsed;
        float start, change;
        rt::Ease ease;
        std::function<void(float)> set;
    };
    std::vector<Item> items(kTweens);
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i) {
        const size_t k = static_cast<size_t>(i);
        float* p = &values[k];
        items[k] = {kLong, 0.0, 0.0f, static_cast<float>(i), rt::Ease::OutQuad, [p](float v) { *p = v; }};
    }
    for (auto _ : state) {
        for (Item& it : items) {
            it.elapsed += kDt;
            it.set(it.start + it.change * rt::Evaluate(it.ease, static_cast<float>(it.elapsed / it.duration)));
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_PlainEaseLoopFunctionSetter)->Unit(benchmark::kMicrosecond);

// The floor: one curve known at compile time, results in one array.
void BM_PlainEaseLoopFixedCurve(benchmark::State& state) {
    struct Item {
        float start, change;
        double duration, elapsed;
    };
    std::vector<Item> items(kTweens);
    std::vector<float> values(kTweens, 0.0f);
    for (int i = 0; i < kTweens; ++i) items[static_cast<size_t>(i)] = {0.0f, static_cast<float>(i), kLong, 0.0};
    for (auto _ : state) {
        for (size_t i = 0; i < items.size(); ++i) {
            Item& it = items[i];
            it.elapsed += kDt;
            const float t = static_cast<float>(it.elapsed / it.duration);
            const float e = rt::Evaluate(rt::Ease::OutQuad, t);
            values[i] = it.start + it.change * e;
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_PlainEaseLoopFixedCurve)->Unit(benchmark::kMicrosecond);

std::vector<std::string> Ids() {
    std::vector<std::string> ids;
    ids.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) ids.push_back("BubbleView_" + std::to_string(100000 + i));
    return ids;
}

void BM_TweenKillById(benchmark::State& state) {
    const std::vector<std::string> ids = Ids();
    float sink = 0;
    std::vector<rt::TweenId> keys(ids.begin(), ids.end());
    for (auto _ : state) {
        rt::Tweens::KillAllNow();
        for (int i = 0; i < kTweens; ++i)
            rt::Tweens::To([&sink] { return sink; }, [&sink](float v) { sink = v; }, 1.0f, kLong)
                .SetId(ids[static_cast<size_t>(i)]);
        const auto t0 = std::chrono::steady_clock::now();
        int killed = 0;
        for (int i = 0; i < kTweens; i += kTweens / kKills) killed += rt::Tweens::Kill(keys[static_cast<size_t>(i)]);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(killed);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetItemsProcessed(state.iterations() * kKills);
    rt::Tweens::KillAllNow();
}
BENCHMARK(BM_TweenKillById)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Baseline: the same kills found by a scan of every tween's id.
void BM_KillByScan(benchmark::State& state) {
    const std::vector<std::string> ids = Ids();
    std::vector<char> alive(kTweens);
    for (auto _ : state) {
        std::fill(alive.begin(), alive.end(), 1);
        const auto t0 = std::chrono::steady_clock::now();
        int killed = 0;
        for (int i = 0; i < kTweens; i += kTweens / kKills) {
            const std::string& id = ids[static_cast<size_t>(i)];
            for (size_t k = 0; k < ids.size(); ++k)
                if (alive[k] && ids[k] == id) {
                    alive[k] = 0;
                    ++killed;
                }
        }
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(killed);
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.SetItemsProcessed(state.iterations() * kKills);
}
BENCHMARK(BM_KillByScan)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TweenUpdateLocalMove(benchmark::State& state) {
    rt::Tweens::KillAllNow();
    std::vector<rt::Ref<rt::GameObject>> objects;
    objects.reserve(kTweens);
    for (int i = 0; i < kTweens; ++i) {
        objects.push_back(rt::GameObject::Create("B"));
        rt::Tweens::LocalMove(objects.back()->transform(), {static_cast<float>(i), 1, 0}, kLong);
    }
    for (auto _ : state) {
        rt::Tweens::Advance(kDt, kDt);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
    rt::Tweens::KillAllNow();
    for (auto& o : objects) rt::DestroyImmediate(o);
}
BENCHMARK(BM_TweenUpdateLocalMove)->Unit(benchmark::kMicrosecond);

}  // namespace
