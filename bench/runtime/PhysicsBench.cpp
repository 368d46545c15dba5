// Cost of one ray cast over 1,000 box colliders (target: under 25 microseconds).
// Baseline: a plain loop of 1,000 axis-aligned slab tests over a packed array of the same boxes,
// the floor that any cast over every collider cannot beat.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/physics/BoxCollider.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/physics/Physics.h"

namespace {

constexpr int kColliders = 1000;
constexpr int kCols = 40;  // 40 x 25 grid of unit boxes, 1.25 apart
constexpr float kSpacing = 1.25f;
constexpr int kRays = 64;

struct Box {
    rt::Vec3 center, half;
};

rt::Vec3 GridPos(int i) {
    return {static_cast<float>(i % kCols) * kSpacing, static_cast<float>(i / kCols) * kSpacing,
            static_cast<float>(i % 7) * 0.1f};
}

std::vector<rt::Ray> Rays() {
    std::vector<rt::Ray> rays;
    for (int i = 0; i < kRays; ++i) {
        // Spread over the grid; some land between boxes, as taps do.
        const float x = std::fmod(static_cast<float>(i) * 7.31f, kCols * kSpacing);
        const float y = std::fmod(static_cast<float>(i) * 3.17f, 25 * kSpacing);
        rays.emplace_back(rt::Vec3{x, y, -10}, rt::Vec3{0, 0, 1});
    }
    return rays;
}

enum Layout { kRoots = 0, kPanels = 1, kOwnChains = 2 };

// kRoots: every box a root object. kPanels: as a screen is built, a root with 50 panels of 20
// buttons each (two shared parents per box). kOwnChains: the worst case, each box under its own
// chain of three parents.
std::vector<rt::Ref<rt::GameObject>> BuildScene(int layout) {
    std::vector<rt::Ref<rt::GameObject>> boxes;
    rt::Log::SetStderr(false);
    rt::Engine::Reset();
    rt::Ref<rt::GameObject> root, panel;
    if (layout == kPanels) {
        root = rt::GameObject::Create("Screen");
        root->transform().SetLocalScale({1.5f, 1.5f, 1});
    }
    for (int i = 0; i < kColliders; ++i) {
        rt::Ref<rt::GameObject> parent;
        if (layout == kPanels) {
            if (i % 20 == 0) panel = rt::GameObject::Create("Panel", root);
            parent = panel;
        } else if (layout == kOwnChains) {
            for (int d = 0; d < 3; ++d) parent = rt::GameObject::Create("P", parent);
        }
        auto go = rt::GameObject::Create("Box", parent);
        go->transform().SetPosition(GridPos(i));
        go->AddComponent<rt::BoxCollider>(rt::Vec3{1, 1, 1});
        boxes.push_back(go);
    }
    return boxes;
}

void BM_Baseline_SlabLoop(benchmark::State& state) {
    std::vector<Box> boxes;
    for (int i = 0; i < kColliders; ++i) boxes.push_back({GridPos(i), {0.5f, 0.5f, 0.5f}});
    const auto rays = Rays();
    size_t r = 0;
    for (auto _ : state) {
        const rt::Ray& ray = rays[r++ % rays.size()];
        float best = rt::Physics::kInfinity;
        int bestIndex = -1;
        const float o[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
        const float d[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
        for (int i = 0; i < kColliders; ++i) {
            const Box& b = boxes[static_cast<size_t>(i)];
            const float c[3] = {b.center.x, b.center.y, b.center.z}, h[3] = {b.half.x, b.half.y, b.half.z};
            float tEnter = -rt::Physics::kInfinity, tExit = rt::Physics::kInfinity;
            bool miss = false;
            for (int k = 0; k < 3 && !miss; ++k) {
                const float oc = o[k] - c[k];
                if (d[k] == 0) {
                    miss = oc < -h[k] || oc > h[k];
                    continue;
                }
                float t1 = (-h[k] - oc) / d[k], t2 = (h[k] - oc) / d[k];
                if (t1 > t2) std::swap(t1, t2);
                tEnter = std::max(tEnter, t1);
                tExit = std::min(tExit, t2);
                miss = tEnter > tExit;
            }
            if (!miss && tEnter >= 0 && tEnter < best) {
                best = tEnter;
                bestIndex = i;
            }
        }
        benchmark::DoNotOptimize(bestIndex);
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_Baseline_SlabLoop);

void BM_Raycast(benchmark::State& state) {
    BuildScene(static_cast<int>(state.range(0)));
    const auto rays = Rays();
    size_t r = 0, hits = 0;
    for (auto _ : state) {
        auto hit = rt::Physics::Raycast(rays[r++ % rays.size()]);
        hits += hit.has_value();
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(std::max<size_t>(r, 1));
    rt::Engine::Reset();
}
BENCHMARK(BM_Raycast)->Arg(kRoots)->Arg(kPanels)->Arg(kOwnChains)->ArgName("layout");

void BM_RaycastAll(benchmark::State& state) {
    BuildScene(0);
    const auto rays = Rays();
    std::vector<rt::RaycastHit> hits;
    size_t r = 0;
    for (auto _ : state) {
        rt::Physics::RaycastAll(rays[r++ % rays.size()], hits);
        benchmark::DoNotOptimize(hits.data());
    }
    rt::Engine::Reset();
}
BENCHMARK(BM_RaycastAll);

// One collider moved before every cast: the cost of a cache refresh on top of the cast.
void BM_RaycastAfterMovingOne(benchmark::State& state) {
    BuildScene(0);
    const auto rays = Rays();
    auto moving = rt::GameObject::Create("Mover");
    moving->AddComponent<rt::BoxCollider>();
    size_t r = 0;
    float x = 0;
    for (auto _ : state) {
        x += 0.01f;
        moving->transform().SetPosition({x, 0, 5});
        auto hit = rt::Physics::Raycast(rays[r++ % rays.size()]);
        benchmark::DoNotOptimize(hit);
    }
    rt::Engine::Reset();
}
BENCHMARK(BM_RaycastAfterMovingOne);

// A frame of a board in play: 100 of the 1000 boxes (every tenth) move a little, then four
// casts, one per camera, as the touch dispatcher makes them (compare with four baseline loops).
void BM_FourRaycastsAfterMoving100(benchmark::State& state) {
    const auto moving = BuildScene(static_cast<int>(state.range(0)));
    std::vector<rt::Ref<rt::GameObject>> every10;
    for (size_t i = 0; i < moving.size(); i += 10) every10.push_back(moving[i]);
    const auto rays = Rays();
    size_t r = 0, hits = 0;
    int frame = 0;
    for (auto _ : state) {
        const float dy = (++frame & 1) ? 0.001f : -0.001f;
        for (const auto& go : every10) go->transform().Translate({0, dy, 0});
        for (int c = 0; c < 4; ++c) {
            auto hit = rt::Physics::Raycast(rays[r++ % rays.size()]);
            hits += hit.has_value();
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["movers"] = static_cast<double>(every10.size());
    state.counters["hit_rate"] = static_cast<double>(hits) / static_cast<double>(std::max<size_t>(r, 1));
    rt::Engine::Reset();
}
BENCHMARK(BM_FourRaycastsAfterMoving100)->Arg(kRoots)->Arg(kPanels)->ArgName("layout");

}  // namespace
