// One turn's rules on a full 11 x 100 board: the shot lands in a band of its colour across rows
// 50 and 51, matching pops the band and the drop starts the fall of the 480-odd bubbles below
// it. Against it, the same work on a plain std::vector<int> grid: a colour flood from the shot,
// then the reachability flood from the top row and the list of what hangs from nothing.
// Allocations per turn are counted; the board is rebuilt outside the timing. Argument 1 times
// matching alone (with the drop list it computes), so the fall starts' share can be read off.
#include <benchmark/benchmark.h>

#include <vector>

#include "pool/VHPool.h"
#include "puzzle/BubbleGrid.h"
#include "puzzle/PuzzleArea.h"
#include "puzzle/PuzzleCtrl.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"
#include "support/AllocationCount.h"
#include "util/Coordinate.h"

namespace {

constexpr int kRows = 100;
constexpr int kBandRow = 50;
const Point kShot{5, kBandRow};

int ColourAt(int x, int y) { return (y == kBandRow || y == kBandRow + 1) ? 0 : 1 + (x + y) % 5; }

struct Turn {
    rt::Ref<PuzzleCtrl> ctrl;
    rt::Ref<BubbleGrid> board;
};

Turn BuildBoard() {
    rt::Engine::Reset();
    VHPool::Reset();
    rt::Templates::Clear();
    PuzzleArea::Register();
    auto root = rt::GameObject::Create("play");
    Turn t;
    t.ctrl = root->AddComponent<PuzzleCtrl>();
    t.board = rt::GameObject::Create("board")->AddComponent<BubbleGrid>();
    t.board->gameObject().SetParent(root);
    t.board->Init();
    t.ctrl->grid = t.board;
    t.ctrl->random.Seed(1);
    const std::vector<int32_t> colors{0, 1, 2, 3, 4, 5};
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < Coordinate::RowWidth(y); ++x) t.board->Create({x, y, ColourAt(x, y), 0}, colors);
    t.ctrl->moveShooter = t.board->Get(kShot);
    t.ctrl->parkingStateInfo.destPoint = kShot;
    return t;
}

void BM_MatchAndDrop(benchmark::State& state) {
    rt::Log::SetStderr(false);
    rt::Store::OpenMemory();
    rt::Resources::SetRoots({});
    size_t dropped = 0;
    long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Turn t = BuildBoard();
        const long before = plk::bench::allocations.load();
        state.ResumeTiming();
        t.ctrl->InitComboScore();
        t.ctrl->Match([](float) {});
        if (state.range(0) == 0) t.ctrl->Drop(t.ctrl->matchPump->dropBubbles);
        state.PauseTiming();
        allocs += plk::bench::allocations.load() - before;
        dropped = t.ctrl->matchPump->dropBubbles.size();
        state.ResumeTiming();
    }
    state.counters["dropped"] = static_cast<double>(dropped);
    state.counters["allocs_per_turn"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    rt::Engine::Reset();
}

// Baseline: 0 empty, otherwise colour + 1; the same grid is restored outside the timing.
void BM_BaselineTurnFloodFill(benchmark::State& state) {
    const int w = Coordinate::width;
    std::vector<int> start(static_cast<size_t>(w * kRows), 0);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < Coordinate::RowWidth(y); ++x) start[static_cast<size_t>(y * w + x)] = ColourAt(x, y) + 1;
    std::vector<int> grid = start;
    std::vector<char> seen(grid.size());
    std::vector<int> queue, popped, fallen;
    queue.reserve(grid.size());
    popped.reserve(grid.size());
    fallen.reserve(grid.size());
    size_t dropped = 0;
    long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        grid = start;
        const long before = plk::bench::allocations.load();
        state.ResumeTiming();
        // The colour group of the shot.
        std::fill(seen.begin(), seen.end(), 0);
        popped.clear();
        const int colour = grid[static_cast<size_t>(kShot.y * w + kShot.x)];
        popped.push_back(kShot.y * w + kShot.x);
        seen[static_cast<size_t>(popped[0])] = 1;
        for (size_t i = 0; i < popped.size(); ++i)
            for (const Point& p : Coordinate::NeighborsOf(popped[i] % w, popped[i] / w)) {
                if (p.y >= kRows) continue;
                const size_t at = static_cast<size_t>(p.y * w + p.x);
                if (!seen[at] && grid[at] == colour) {
                    seen[at] = 1;
                    popped.push_back(static_cast<int>(at));
                }
            }
        if (popped.size() >= 3)
            for (int at : popped) grid[static_cast<size_t>(at)] = 0;
        // What still hangs from the top row; the rest falls.
        std::fill(seen.begin(), seen.end(), 0);
        queue.clear();
        fallen.clear();
        for (int x = 0; x < w; ++x)
            if (grid[static_cast<size_t>(x)] != 0) {
                seen[static_cast<size_t>(x)] = 1;
                queue.push_back(x);
            }
        for (size_t i = 0; i < queue.size(); ++i)
            for (const Point& p : Coordinate::NeighborsOf(queue[i] % w, queue[i] / w)) {
                if (p.y >= kRows) continue;
                const size_t at = static_cast<size_t>(p.y * w + p.x);
                if (grid[at] != 0 && !seen[at]) {
                    seen[at] = 1;
                    queue.push_back(static_cast<int>(at));
                }
            }
        for (size_t i = 0; i < grid.size(); ++i)
            if (grid[i] != 0 && !seen[i]) {
                fallen.push_back(static_cast<int>(i));
                grid[i] = 0;
            }
        benchmark::DoNotOptimize(fallen.data());
        state.PauseTiming();
        allocs += plk::bench::allocations.load() - before;
        dropped = fallen.size();
        state.ResumeTiming();
    }
    state.counters["dropped"] = static_cast<double>(dropped);
    state.counters["allocs_per_turn"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_BaselineTurnFloodFill);
// A fixed count: each turn needs a fresh board, built outside the timing.
BENCHMARK(BM_MatchAndDrop)->Iterations(60)->Arg(0)->Arg(1);

}  // namespace
