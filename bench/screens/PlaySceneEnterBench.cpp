// Entering the play screen with a 20-row level until the first shot can be fired (controller
// PLAY, shooter Stay, turn loop IDLE): the scene change, the load, the board's intro stepped on
// the fixed step, the ready ribbon (a stand-in that closes the frame it opens) and the start.
// Against it, in the same run, the bare controller: the puzzle layout alone, PuzzleCtrl::LoadLevel
// of the same level, the same intro frames and GameStart. Both report the frames they stepped.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "pool/VHPool.h"
#include "puzzle/LevelPlayer.h"
#include "puzzle/PuzzleArea.h"
#include "puzzle/PuzzleLayout.h"
#include "data/DataContainer.h"
#include "data/Root.h"
#include "runtime/input/Input.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Product.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/PlaySceneHandler.h"
#include "util/Coordinate.h"

namespace {

// The ribbon stand-in: it closes in the frame after it opened, with no result.
class RibbonStandIn : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(RibbonStandIn, rt::Component, "Bench.RibbonStandIn")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<RibbonStandIn>(h);
        IPopupWnd::Bind<RibbonStandIn>(h);
    }
    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value&) override {}
    void OnLeavePopup() override {}
};

std::shared_ptr<Data::Level> TwentyRows() {
    auto level = std::make_shared<Data::Level>();
    level->levelNumber = 30;
    level->bubbles.emplace();
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < Coordinate::RowWidth(y); ++x)
            level->bubbles->push_back(std::make_shared<Data::Bubble>(Data::Bubble{x, y, (x / 2 + y) % 4, 0}));
    level->boardCondition->color = std::vector<int32_t>{0, 1, 2, 3};
    level->boardCondition->moveCount = 30;
    level->boardCondition->starScore = std::vector<int32_t>{1000, 2000, 3000};
    return level;
}

void ResetWorld() {
    rt::Log::SetStderr(false);
    rt::Engine::Reset();
    rt::Store::OpenMemory();
    VHPool::Reset();
    rt::Input::Reset();
    rt::Time::SetTimeScale(1);
    Scene::Reset();
    Coordinate::sizeX = 1.0f;
    Coordinate::sizeY = 0.866f;
    rt::Resources::SetRoots(
        {std::string(PLK_BENCH_BINARY_DIR) + "/resources", std::string(PLK_BENCH_SOURCE_DIR) + "/resources"});
    PuzzleArea::Register();
}

bool Ready(const PuzzleCtrl& pc) {
    return pc.State() == GAMESTATE::PLAY && pc.shooterState == ShooterState::Stay && pc.Pump() &&
           pc.Pump()->State() == PUMP_STATE::IDLE;
}

constexpr int kFrameLimit = 60 * 30;

void BM_EnterPlayScene(benchmark::State& state) {
    auto level = TwentyRows();
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetWorld();
        auto root = std::make_shared<Data::Root>();
        root->currentLevel = level;
        DataContainer::SetData(root);
        auto scenes = rt::GameObject::Create(Scene::kGameSceneName);
        auto popups = rt::GameObject::Create(Scene::kPopupWndName);
        rt::GameObject::Create(Scene::kUIOverlayName);
        state.ResumeTiming();
        rt::Ref<rt::GameObject> member = PlaySceneHandler::Build(scenes);
        BuildMember<RibbonStandIn>(popups, "ReadyRibbonPopup", 10);
        Scene::Init();
        rt::Dict param;
        param.Set("isEdit", rt::Value(false));
        param.Set("addMoveCount", rt::Value(int32_t{0}));
        Scene::ChangeTo("PlayScene", rt::Value(std::move(param)));
        rt::Ref<PuzzleCtrl> pc = member->GetComponent<PlaySceneHandler>()->puzzleCtrl;
        frames = 0;
        while (!Ready(*pc) && frames < kFrameLimit) {
            rt::Engine::Step();
            ++frames;
            if (Scene::IsPopupOpen("ReadyRibbonPopup")) Scene::ClosePopup("ReadyRibbonPopup", {});
        }
        state.PauseTiming();
        if (!Ready(*pc)) state.SkipWithError("the play screen never became ready");
        DataContainer::SetData(nullptr);
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_EnterPlayScene)->Unit(benchmark::kMillisecond);

// The baseline: the layout and the controller alone, started when the intro reports ready.
void BM_BareLoadLevel(benchmark::State& state) {
    auto level = TwentyRows();
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetWorld();
        state.ResumeTiming();
        plk::test::LevelPlayer player;
        player.Build();
        // The stand-in screen waits a second after the ready; the screen starts at once.
        player.pc->onPuzzleReady.Clear();
        rt::Ref<PuzzleCtrl> pc = player.pc;
        pc->onPuzzleReady.Add([pc] {
            pc->GameStart();
            pc->shooterState = ShooterState::Stay;
        });
        pc->LoadLevel(level.get(), false, false);
        frames = 0;
        while (!Ready(*pc) && frames < kFrameLimit) {
            rt::Engine::Step();
            ++frames;
        }
        state.PauseTiming();
        if (!Ready(*pc)) state.SkipWithError("the controller never became ready");
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_BareLoadLevel)->Unit(benchmark::kMillisecond);

}  // namespace


