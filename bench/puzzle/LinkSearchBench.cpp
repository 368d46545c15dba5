// The link search (which bubbles hang from nothing) on a full 11 x 100 board, against a plain
// flood fill from the top row over a std::vector<int> grid of the same size. Two boards: every
// bubble linked (the search visits all 1,050), and row 50 matched so that the 490 bubbles below
// it fall. Heap allocations per search are counted, to show nothing is allocated per cell.
#include <benchmark/benchmark.h>

#include "support/CountingNew.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "pool/VHPool.h"
#include "puzzle/BubbleGrid.h"
#include "puzzle/PuzzleArea.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"
#include "util/Coordinate.h"


namespace {

constexpr int kRows = 100;
constexpr int kCutRow = 50;

rt::Ref<BubbleGrid> FullBoard(bool cut) {
    rt::Log::SetStderr(false);
    rt::Engine::Reset();
    rt::Store::OpenMemory();
    rt::Resources::SetRoots({});
    VHPool::Reset();
    rt::Templates::Clear();
    PuzzleArea::Register();
    auto board = rt::GameObject::Create("board")->AddComponent<BubbleGrid>();
    board->Init();
    const std::vector<int32_t> colors{0, 1, 2, 3, 4, 5};
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < Coordinate::RowWidth(y); ++x) {
            auto v = board->Create({x, y, (x + y) % 6, 0}, colors);
            if (cut && y == kCutRow) v->state = BubbleState::Match;
        }
    return board;
}

void BM_LinkSearch(benchmark::State& state) {
    const bool cut = state.range(0) != 0;
    auto board = FullBoard(cut);
    size_t fallen = 0;
    board->GetUnLinkBubble(0);  // the scratch list reaches its size once
    const long before = plk::bench::allocations.load();
    for (auto _ : state) {
        auto result = board->GetUnLinkBubble(0);
        fallen = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["fallen"] = static_cast<double>(fallen);
    state.counters["allocs_per_search"] =
        static_cast<double>(plk::bench::allocations.load() - before) / static_cast<double>(state.iterations());
    rt::Engine::Reset();
}

// Baseline: the same reachability over ints (0 empty, 1 resting, 2 matched), breadth first from
// the top row with a reused queue, then the unreached cells in board order.
void BM_BaselineFloodFill(benchmark::State& state) {
    const bool cut = state.range(0) != 0;
    const int w = Coordinate::width;
    std::vector<int> grid(static_cast<size_t>(w * kRows), 0);
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < Coordinate::RowWidth(y); ++x) grid[static_cast<size_t>(y * w + x)] = (cut && y == kCutRow) ? 2 : 1;
    std::vector<char> seen(grid.size());
    std::vector<int> queue;
    queue.reserve(grid.size());
    std::vector<int> result;
    result.reserve(grid.size());
    size_t fallen = 0;
    const long before = plk::bench::allocations.load();
    for (auto _ : state) {
        std::fill(seen.begin(), seen.end(), 0);
        queue.clear();
        result.clear();
        for (int x = 0; x < w; ++x)
            if (grid[static_cast<size_t>(x)] == 1) {
                seen[static_cast<size_t>(x)] = 1;
                queue.push_back(x);
            }
        for (size_t i = 0; i < queue.size(); ++i) {
            const int cx = queue[i] % w, cy = queue[i] / w;
            for (const Point& p : Coordinate::NeighborsOf(cx, cy)) {
                if (p.y >= kRows) continue;
                const size_t at = static_cast<size_t>(p.y * w + p.x);
                if (grid[at] == 1 && !seen[at]) {
                    seen[at] = 1;
                    queue.push_back(static_cast<int>(at));
                }
            }
        }
        for (size_t i = 0; i < grid.size(); ++i)
            if (grid[i] == 1 && !seen[i]) result.push_back(static_cast<int>(i));
        fallen = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["fallen"] = static_cast<double>(fallen);
    state.counters["allocs_per_search"] =
        static_cast<double>(plk::bench::allocations.load() - before) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_BaselineFloodFill)->Arg(0)->Arg(1);
BENCHMARK(BM_LinkSearch)->Arg(0)->Arg(1);

}  // namespace
