// One frame of the level map's scroll: the content moves a page, the value-changed event
// recycles a page object and refills its ten buttons from their records. The baseline moves
// the three page objects (and the content) by anchored position and nothing else.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "data/DataContainer.h"
#include "data/Level.h"
#include "data/Package.h"
#include "data/Root.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"
#include "scene/Scene.h"
#include "screens/LevelSceneHandler.h"

namespace {

rt::Ref<LevelSceneHandler> Build() {
    rt::Log::SetStderr(false);
    rt::Engine::Reset();
    rt::Store::OpenMemory();
    rt::Resources::SetRoots({std::string(PLK_BENCH_BINARY_DIR) + "/resources", std::string(PLK_BENCH_SOURCE_DIR) + "/resources"});
    // Five packages of twenty levels, the first forty cleared.
    auto root = std::make_shared<Data::Root>();
    root->packages.emplace();
    for (int p = 0; p < 5; ++p) {
        auto pk = std::make_shared<Data::Package>();
        pk->key = "bench.p" + std::to_string(p);
        pk->index = p;
        pk->levels.emplace();
        pk->record().locked = p > 2;
        for (int l = 0; l < 20; ++l) {
            auto lv = std::make_shared<Data::Level>();
            lv->key = "bench.l" + std::to_string(p) + "." + std::to_string(l);
            lv->num = l;
            lv->levelNumber = 20 * p + l;
            lv->record().locked = lv->levelNumber > 40;
            lv->record().isClear = lv->levelNumber < 40;
            lv->record().starCount = lv->record().isClear ? 1 + l % 3 : 0;
            pk->levels->push_back(lv);
        }
        root->packages->push_back(pk);
    }
    DataContainer::SetData(root);
    static rt::Ref<LevelSceneHandler> map;
    rt::SceneManager::Register("Bench", [] {
        Scene::Reset();
        auto game = rt::GameObject::Create(Scene::kGameSceneName);
        rt::GameObject::Create(Scene::kPopupWndName);
        rt::GameObject::Create(Scene::kUIOverlayName);
        map = LevelSceneHandler::Build(game)->GetComponent<LevelSceneHandler>();
    });
    rt::SceneManager::LoadSceneNow("Bench");
    Scene::Init();
    map->OnEnterScene({});
    rt::Engine::Step();
    return map;
}

void TearDown() {
    Scene::Reset();
    DataContainer::SetData(nullptr);
    rt::Engine::Reset();
}

// The content's y for the next frame: one page further, back and forth over the whole map.
struct Walk {
    int page = 0;
    int dir = 1;
    float Next() {
        if (page + dir < 0 || page + dir > 9) dir = -dir;
        page += dir;
        return LevelSceneHandler::ContentYForPage(page);
    }
};

void BM_MapScrollFrame(benchmark::State& state) {
    auto map = Build();
    map->currentMapIndex = 0;
    map->SetMapPosition(0);
    Walk walk;
    for (auto _ : state) {
        map->viewContent->SetAnchoredPosition({0, walk.Next()});
        map->scrollRect->onValueChanged.Invoke(rt::Vec2{0, 0});
        benchmark::DoNotOptimize(map->currentMapIndex);
    }
    TearDown();
}
BENCHMARK(BM_MapScrollFrame);

void BM_MovePageObjectsOnly(benchmark::State& state) {
    auto map = Build();
    Walk walk;
    for (auto _ : state) {
        const float y = walk.Next();
        map->viewContent->SetAnchoredPosition({0, y});
        const int p = walk.page;
        const int first = p == 0 ? 0 : p == 9 ? 7 : p - 1;
        for (int q = first; q < first + 3; ++q)
            map->mapsRect[static_cast<size_t>(q % 3)]->SetAnchoredPosition({0, 1800.0f * q + 1000});
        benchmark::DoNotOptimize(map->mapsRect[0]->anchoredPosition());
    }
    TearDown();
}
BENCHMARK(BM_MovePageObjectsOnly);

}  // namespace
