// The heaviest frame of a level end: about 250 bubbles falling at once with their 2D bodies,
// pop-ups showing as they land, the whole engine step timed one frame at a time. Against it, a
// frame that only moves the same number of transforms. The board is rebuilt (outside the
// timing) once its falls have run for a while, so every timed frame is mid-fall.
#include <benchmark/benchmark.h>

#include <vector>

#include "pool/VHPool.h"
#include "puzzle/BubbleGrid.h"
#include "puzzle/PuzzleArea.h"
#include "puzzle/PuzzleCtrl.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"
#include "util/Coordinate.h"

namespace {

constexpr int kRows = 24;            // 252 bubbles
constexpr int kWarmFrames = 90;      // the falls start 0.01 s apart: 1.5 s in, most are in the air
constexpr int kTimedFrames = 40;     // then the board is rebuilt

struct Board {
    rt::Ref<PuzzleCtrl> ctrl;
    rt::Ref<BubbleGrid> grid;
    size_t count = 0;
};

Board FallingBoard() {
    rt::Engine::Reset();
    VHPool::Reset();
    rt::Templates::Clear();
    PuzzleArea::Register();
    auto root = rt::GameObject::Create("play");
    Board b;
    b.ctrl = root->AddComponent<PuzzleCtrl>();
    b.grid = rt::GameObject::Create("board", root)->AddComponent<BubbleGrid>();
    b.grid->Init();
    b.ctrl->grid = b.grid;
    b.ctrl->random.Seed(3);
    b.ctrl->dropPosition = rt::GameObject::Create("floor", root);
    b.ctrl->dropPosition->transform().SetPosition({0, -12, 0});
    const std::vector<int32_t> colors{0, 1, 2, 3, 4, 5};
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < Coordinate::RowWidth(y); ++x) b.grid->Create({x, y, (x + 2 * y) % 6, 0}, colors);
    auto all = b.grid->GetAllDropBubbles();
    b.count = all.size();
    b.ctrl->StartCoroutine(b.ctrl->CoDropBubble(std::move(all), {}, true));
    for (int i = 0; i < kWarmFrames; ++i) rt::Engine::Step();
    return b;
}

void BM_LevelEndFallFrame(benchmark::State& state) {
    rt::Log::SetStderr(false);
    rt::Store::OpenMemory();
    rt::Resources::SetRoots({});
    Board b = FallingBoard();
    int frame = 0;
    for (auto _ : state) {
        if (frame == kTimedFrames) {
            state.PauseTiming();
            b = FallingBoard();
            frame = 0;
            state.ResumeTiming();
        }
        rt::Engine::Step();
        ++frame;
    }
    // How many are really in the air: dynamic bodies at the end of the run.
    size_t falling = 0;
    for (const auto& go : VHPool::GetUsingItems(BubbleHandler::POOL_NAME))
        if (auto body = go->GetComponent<rt::Rigidbody2D>(); body && body->bodyType() == rt::RigidbodyType2D::Dynamic) ++falling;
    state.counters["bubbles"] = static_cast<double>(b.count);
    state.counters["falling"] = static_cast<double>(falling);
    rt::Engine::Reset();
}

// Baseline: the same number of transforms, each moved once per frame.
void BM_BaselineMoveTransforms(benchmark::State& state) {
    rt::Engine::Reset();
    std::vector<rt::Ref<rt::GameObject>> objects;
    for (int i = 0; i < 252; ++i) objects.push_back(rt::GameObject::Create("t"));
    float y = 0;
    for (auto _ : state) {
        y -= 0.01f;
        for (auto& go : objects) go->transform().SetPosition({0, y, 0});
    }
    state.counters["bubbles"] = static_cast<double>(objects.size());
    rt::Engine::Reset();
}

BENCHMARK(BM_BaselineMoveTransforms);
BENCHMARK(BM_LevelEndFallFrame)->Iterations(2000);

}  // namespace
