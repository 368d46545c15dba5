// One aim update as a held touch makes it every frame: the aim from a touch point, the guide
// dots marched with their wall bounces and bubble tests, and (the aim having changed) the shot
// path with its landing cell. The aim alternates between 30 and 31 degrees, each bouncing off
// both walls, under a board of two full rows. Against it, the same two marches written as a plain
// loop over floats (no board, no objects), in the same run. Heap allocations per update counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "pool/VHPool.h"
#include "puzzle/BubbleGrid.h"
#include "puzzle/PuzzleArea.h"
#include "puzzle/PuzzleCtrl.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"
#include "util/Coordinate.h"

// The counter of the binary's counting allocator (defined with it in another file).
namespace plk::bench {
inline std::atomic<long> allocations{0};
}  // namespace plk::bench

namespace {

constexpr int kDots = 40;
constexpr int kRows = 2;

rt::Vec3 TouchAt(float degrees) {
    const float r = degrees / 57.29578f;
    return {20 * std::cos(r), -10 + 20 * std::sin(r), 0};
}

void BM_AimUpdate(benchmark::State& state) {
    rt::Log::SetStderr(false);
    rt::Engine::Reset();
    rt::Store::OpenMemory();
    rt::Resources::SetRoots({});
    VHPool::Reset();
    rt::Templates::Clear();
    PuzzleArea::Register();
    auto board = rt::GameObject::Create("boardParent");
    auto grid = rt::GameObject::Create("board", board)->AddComponent<BubbleGrid>();
    grid->Init();
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < Coordinate::RowWidth(y); ++x) grid->Create({x, y, (x + y) % 6, 0}, {0, 1, 2, 3, 4, 5});
    auto ctrl = rt::GameObject::Create("ctrl")->AddComponent<PuzzleCtrl>();
    ctrl->grid = grid;
    ctrl->shooterBoard = rt::GameObject::Create("shooterBoard");
    for (int i = 0; i < kDots; ++i) ctrl->directions.push_back(rt::GameObject::Create("dot"));
    auto shooter = ctrl->TakeShooterView({0, -10, 0}, 1);
    shooter->SetData(std::make_shared<Data::Bubble>(Data::Bubble{0, 0, 1, 0}));
    ctrl->shooter = shooter;
    const rt::Vec3 start = shooter->transform().position();
    const rt::Vec3 touches[2] = {TouchAt(30), TouchAt(31)};
    // The path lists reach their size once.
    for (const rt::Vec3& t : touches) {
        ctrl->SetShooterDirection(t, start);
        ctrl->DirectionMove(shooter);
    }
    int flip = 0;
    const long before = plk::bench::allocations.load();
    for (auto _ : state) {
        ctrl->SetShooterDirection(touches[flip ^= 1], start);
        ctrl->DirectionMove(shooter);
        benchmark::DoNotOptimize(ctrl->parkingStateInfo.destPoint);
    }
    state.counters["allocs_per_update"] =
        static_cast<double>(plk::bench::allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["reflections"] = ctrl->reflectCount;
    state.counters["path_points"] = static_cast<double>(ctrl->movePaths.size());
    rt::Engine::Reset();
}

// Baseline: the same arithmetic without the board: the aim angle and its clamp, the dot march
// (steps of 2/3, walls at +-5, the top at y = 0.866) and the path march (steps of 0.433 up to
// y = -0.433) with their reflections, into reused arrays.
void BM_BaselineMarch(benchmark::State& state) {
    std::vector<float> dots(2 * kDots), path;
    path.reserve(512);
    const float touches[2][2] = {{TouchAt(30).x, TouchAt(30).y}, {TouchAt(31).x, TouchAt(31).y}};
    int flip = 0;
    const long before = plk::bench::allocations.load();
    for (auto _ : state) {
        const float* t = touches[flip ^= 1];
        float a = std::atan2(t[1] + 10, t[0]) * 57.29578f;
        a = std::fabs(a) < 10 ? 10 : std::fabs(a) > 170 ? 170 : a;
        const float dx = std::cos(a / 57.29578f), dy = std::sin(a / 57.29578f);
        float x = 0, y = -10, sx = dx * (2.0f / 3), sy = dy * (2.0f / 3);
        for (int i = 0; i < kDots;) {
            float nx = x + sx, ny = y + sy;
            if (ny > 0.866f) break;
            if (nx > 5 || nx < -5) {
                const float wall = nx > 5 ? 5.0f : -5.0f, f = (wall - x) / sx;
                x = wall;
                y += sy * f;
                sx = -sx;
            } else {
                x = nx;
                y = ny;
            }
            dots[static_cast<size_t>(2 * i)] = x;
            dots[static_cast<size_t>(2 * i + 1)] = y;
            ++i;
        }
        path.clear();
        x = 0;
        y = -10;
        sx = dx * 0.433f;
        sy = dy * 0.433f;
        int reflections = 0;
        while (y < -0.433f && reflections <= 20) {
            float nx = x + sx, ny = y + sy;
            if (nx > 5 || nx < -5) {
                const float wall = nx > 5 ? 5.0f : -5.0f, f = (wall - x) / sx;
                nx = wall;
                ny = y + sy * f;
                sx = -sx;
                ++reflections;
            }
            x = nx;
            y = ny;
            path.push_back(x);
            path.push_back(y);
        }
        benchmark::DoNotOptimize(dots.data());
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["allocs_per_update"] =
        static_cast<double>(plk::bench::allocations.load() - before) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_BaselineMarch);
BENCHMARK(BM_AimUpdate);

}  // namespace
