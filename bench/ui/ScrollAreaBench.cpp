// One frame of a scroll area coasting with 200 child items, against a baseline that moves the
// same 200 transforms by the same offset itself. Both then read the 200 world positions, as the
// frame's ray casts and drawing would.
#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/store/Store.h"
#include "ui/GlimUIBuilders.h"
#include "ui/GlimUICamera.h"
#include "ui/GlimUIItem.h"
#include "ui/GlimUIManager.h"
#include "ui/GlimUIScrollableArea.h"

namespace {

constexpr int kItems = 200;
constexpr float kVelocity = 3.0f;  // units per second: an offset of 0.05 a frame at 60 a second

struct Scene {
    ui::ScrollAreaParts parts;
    std::vector<rt::Transform*> children;
};

Scene& Build() {
    static Scene s;
    rt::Log::SetStderr(false);
    rt::Engine::Reset();
    rt::Store::OpenMemory();
    s = Scene{};
    rt::SceneManager::Register("Bench", [] {
        ui::MakeTouchCameraRig();
        s.parts = ui::MakeScrollableArea({}, {.visibleLength = 8, .contentLength = 400, .backgroundSize = {4, 8}});
        for (int i = 0; i < kItems; ++i) {
            auto item = rt::GameObject::Create("Item", s.parts.content);
            item->transform().SetLocalPosition({0, -2.0f * i, -0.3f});
            ui::AddTouchItem(item, {.childOfAnotherItem = true});
            s.children.push_back(&item->transform());
        }
    });
    rt::SceneManager::LoadSceneNow("Bench");
    rt::Engine::Step();
    return s;
}

float SumWorldY(const std::vector<rt::Transform*>& ts) {
    float sum = 0;
    for (rt::Transform* t : ts) sum += t->position().y;
    return sum;
}

void BM_ScrollAreaCoastFrame(benchmark::State& state) {
    Scene& s = Build();
    GlimUIScrollableArea& area = *s.parts.area;
    for (auto _ : state) {
        if (!area.isSwipeScrollingInProgress()) {  // the coast ran out: start another one
            area.SetScrollPercentWithoutEvent(0.1f);
            area.Fling(kVelocity);
        }
        area.UpdateScroll();
        benchmark::DoNotOptimize(SumWorldY(s.children));
    }
    rt::Engine::Reset();
}
BENCHMARK(BM_ScrollAreaCoastFrame);

void BM_Baseline_Move200Transforms(benchmark::State& state) {
    Scene& s = Build();
    const rt::Vec3 step{0, kVelocity / 60, 0};
    int frames = 0;
    for (auto _ : state) {
        if (++frames == 180) {  // keep the positions in range, as the coast restarts do
            frames = 0;
            for (rt::Transform* t : s.children) t->SetLocalPosition(t->localPosition() - step * 179);
        }
        for (rt::Transform* t : s.children) t->SetLocalPosition(t->localPosition() + step);
        benchmark::DoNotOptimize(SumWorldY(s.children));
    }
    rt::Engine::Reset();
}
BENCHMARK(BM_Baseline_Move200Transforms);

}  // namespace
