// Touch dispatch per frame and broadcasts to a large screen, each beside its baseline.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/kernel/Engine.h"
#include "runtime/input/Input.h"
#include "runtime/kernel/Log.h"
#include "runtime/physics/Physics.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/input/ScriptedInput.h"
#include "runtime/store/Store.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "ui/GlimUIItem.h"
#include "ui/GlimUIManager.h"

namespace {

void FreshEngine() {
    rt::Log::SetStderr(false);
    rt::Log::SetEnabled(false);
    rt::Engine::Reset();
    rt::Input::Reset();
    rt::ScriptedInput::Get().Clear();
    rt::Store::OpenMemory();
    Scene::Reset();
}

// --- touch dispatch ------------------------------------------------------------------------------

constexpr int kItems = 1000;
constexpr int kCameras = 4;

struct TouchWorld {
    rt::Ref<GlimUIManager> manager;
    std::vector<rt::Ref<rt::Camera>> cameras;
    rt::Vec2 touchPoint;
};

// Four interface cameras, each drawing one layer (the highest depth first); 1000 items spread
// over the four layers on a 25 x 40 grid. A finger is held on an item of the lowest camera, so
// every frame casts through all four cameras over all colliders before it finds its item.
TouchWorld BuildTouchWorld(bool sharedRay) {
    FreshEngine();
    TouchWorld w;
    for (int c = 0; c < kCameras; ++c) {
        auto go = rt::GameObject::Create("cam" + std::to_string(c));
        if (c == 0) go->SetTag("MainCamera");
        // Layered screens look from one point; with distinct rays each camera sits elsewhere.
        go->transform().SetPosition({0, 0, sharedRay ? -10.0f : -10.0f - c});
        auto cam = go->AddComponent<rt::Camera>();
        cam->SetDepth(static_cast<float>(c));
        cam->SetCullingMask(1 << (8 + c));
        go->AddComponent<GlimUICamera>();
        w.cameras.push_back(cam);
    }
    w.manager = rt::GameObject::Create("GlimUIManager")->AddComponent<GlimUIManager>();
    for (int i = 0; i < kItems; ++i) {
        auto go = rt::GameObject::Create("item" + std::to_string(i));
        const int col = i % 25, row = i / 25;
        go->transform().SetPosition({-2.7f + col * 0.225f, -4.8f + row * 0.24f, 0});
        go->SetLayer(8 + (i % kCameras));
        go->AddComponent<rt::BoxCollider>(rt::Vec3{0.2f, 0.2f, 0.2f});
        go->AddComponent<GlimUIItem>();
    }
    // Item 0 is on layer 8, drawn by the depth-0 camera, asked last.
    w.touchPoint = w.cameras[0]->WorldToScreenPoint({-2.7f, -4.8f, 0}).xy();
    rt::ScriptedInput::Get().Press(rt::ScriptedInput::NextFrame(), w.touchPoint);
    rt::Engine::Step();
    rt::Engine::Step();  // the touch is held: stationary from now on
    return w;
}

void BM_TouchDispatch_1000Colliders_4Cameras(benchmark::State& state) {
    TouchWorld w = BuildTouchWorld(state.range(0) != 0);
    GlimUIManager* m = w.manager.get();
    if (!m->PressedUIItem()) state.SkipWithError("the held finger pressed no item");
    for (auto _ : state) m->Tick();
    state.SetItemsProcessed(state.iterations());
    rt::Engine::Reset();
}
// Argument 1: the four cameras share one ray (layered screens); 0: four distinct rays.
BENCHMARK(BM_TouchDispatch_1000Colliders_4Cameras)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// A board in play: 100 of the 1000 items (every tenth) move a little every frame, as falling
// bubbles do, and the held finger is dispatched through the four cameras.
void MoveEveryTenth(const std::vector<rt::Ref<rt::GameObject>>& items, int frame) {
    const float dy = (frame & 1) ? 0.001f : -0.001f;
    for (size_t i = 0; i < items.size(); i += 10) items[i]->transform().Translate({0, dy, 0});
}

std::vector<rt::Ref<rt::GameObject>> Items() {
    std::vector<rt::Ref<rt::GameObject>> items;
    for (int i = 0; i < kItems; ++i) items.push_back(rt::GameObject::Find("item" + std::to_string(i)));
    return items;
}

void BM_TouchDispatch_1000Colliders_4Cameras_100Moving(benchmark::State& state) {
    TouchWorld w = BuildTouchWorld(state.range(0) != 0);
    GlimUIManager* m = w.manager.get();
    const auto items = Items();
    if (!m->PressedUIItem()) state.SkipWithError("the held finger pressed no item");
    int frame = 0;
    for (auto _ : state) {
        MoveEveryTenth(items, ++frame);
        m->Tick();
    }
    if (!m->PressedUIItem()) state.SkipWithError("the held finger lost its item");
    state.SetItemsProcessed(state.iterations());
    rt::Engine::Reset();
}
// Argument 1: the four cameras share one ray; 0: one ray per camera.
BENCHMARK(BM_TouchDispatch_1000Colliders_4Cameras_100Moving)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Baseline of the moving case: the same 100 moves without any dispatch.
void BM_Baseline_Move100Of1000(benchmark::State& state) {
    TouchWorld w = BuildTouchWorld(false);
    const auto items = Items();
    int frame = 0;
    for (auto _ : state) {
        MoveEveryTenth(items, ++frame);
        benchmark::ClobberMemory();
    }
    rt::Engine::Reset();
}
BENCHMARK(BM_Baseline_Move100Of1000)->Unit(benchmark::kMicrosecond);

// Baseline: the four ray casts alone, as the dispatcher makes them.
void BM_Baseline_FourRaycasts_1000Colliders(benchmark::State& state) {
    TouchWorld w = BuildTouchWorld(true);
    std::vector<rt::Ray> rays;
    for (int c = kCameras - 1; c >= 0; --c) rays.push_back(w.cameras[c]->ScreenPointToRay({w.touchPoint.x, w.touchPoint.y, 0}));
    for (auto _ : state) {
        for (int c = 0; c < kCameras; ++c) {
            auto hit = rt::Physics::Raycast(rays[c], 1000, 1 << (8 + kCameras - 1 - c));
            benchmark::DoNotOptimize(hit);
        }
    }
    state.SetItemsProcessed(state.iterations());
    rt::Engine::Reset();
}
BENCHMARK(BM_Baseline_FourRaycasts_1000Colliders)->Unit(benchmark::kMicrosecond);

// --- broadcasts ----------------------------------------------------------------------------------

int g_received = 0;

class BigHandler : public rt::Component, public IHandlerBase, public IGameScene {
    RT_COMPONENT(BigHandler, rt::Component, "Bench.BigHandler")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<BigHandler>(h);
        IGameScene::Bind<BigHandler>(h);
        h.Add("OnGamePause", &BigHandler::OnGamePause);
        h.Add("Refresh", &BigHandler::Refresh);
    }
    void DoDataExchange() override {}
    void OnEnterScene(const rt::Value&) override {}
    void OnLeaveScene() override {}
    void OnGamePause(const rt::Value&) { ++g_received; }
    void Refresh() { ++g_received; }
};

class Leaf : public rt::Component {
    RT_COMPONENT(Leaf, rt::Component, "Bench.Leaf")
public:
    static void BindHandlers(rt::HandlerTable& h) { h.Add("OnGamePause", &Leaf::OnGamePause); }
    void OnGamePause(const rt::Value&) { ++g_received; }
    virtual void Direct(const rt::Value&) { ++g_received; }
};

// A scene member "Big" with 2,000 objects below it (40 panels of 49 leaves and the panels),
// each carrying a component that hears "OnGamePause".
rt::Ref<rt::GameObject> BuildBigScene() {
    FreshEngine();
    rt::SceneManager::Register("Big", [] {
        auto root = rt::GameObject::Create("GameScene");
        auto big = BuildMember<BigHandler>(root, "Big", 0);
        int made = 0;
        for (int p = 0; made < 2000; ++p) {
            auto panel = rt::GameObject::Create("panel" + std::to_string(p), big);
            panel->AddComponent<Leaf>();
            ++made;
            for (int i = 0; i < 49 && made < 2000; ++i, ++made)
                rt::GameObject::Create("leaf", panel)->AddComponent<Leaf>();
        }
        rt::GameObject::Create("PopupWnd");
        rt::GameObject::Create("UIOverlay");
    });
    rt::SceneManager::LoadSceneNow("Big");
    Scene::SetSceneChangeTime(0);
    Scene::ChangeTo("Big");
    return Scene::CurrentScene();
}

void BM_Broadcast_SceneOf2000Objects(benchmark::State& state) {
    rt::Ref<rt::GameObject> big = BuildBigScene();
    const rt::Value arg(true);
    for (auto _ : state) benchmark::DoNotOptimize(big->BroadcastMessage("OnGamePause", arg));
    state.SetItemsProcessed(state.iterations() * 2001);
    rt::Engine::Reset();
}
BENCHMARK(BM_Broadcast_SceneOf2000Objects)->Unit(benchmark::kMicrosecond);

// The typed send to the open screens of that scene (the scene's handler only).
void BM_SendMessageToOpenScreens(benchmark::State& state) {
    BuildBigScene();
    for (auto _ : state) benchmark::DoNotOptimize(Scene::SendMessage<IHandlerBase>("Refresh"));
    state.SetItemsProcessed(state.iterations());
    rt::Engine::Reset();
}
BENCHMARK(BM_SendMessageToOpenScreens)->Unit(benchmark::kMicrosecond);

// Baseline: a virtual call on each of the same 2,000 components through a prepared list.
void BM_Baseline_DirectCallsOn2000Components(benchmark::State& state) {
    rt::Ref<rt::GameObject> big = BuildBigScene();
    std::vector<Leaf*> leaves;
    for (const auto& l : big->GetComponentsInChildren<Leaf>()) leaves.push_back(l.get());
    const rt::Value arg(true);
    for (auto _ : state) {
        for (Leaf* l : leaves) {
            benchmark::DoNotOptimize(l);
            l->Direct(arg);
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(leaves.size()));
    rt::Engine::Reset();
}
BENCHMARK(BM_Baseline_DirectCallsOn2000Components)->Unit(benchmark::kMicrosecond);

}  // namespace
