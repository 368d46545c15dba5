// A whole shipped level played headless through the play layout: the scripted touches of each
// turn, the flights, pops, drops, the board scrolls and the clear bonus, until the clear is
// reported. The aims are those a first play chose, replayed (the world and its draws are seeded,
// so every play is the same game: its frame count is checked), so the player's aim search is
// left out; "BM_PlayLevel_WithAimSearch" plays with the search each turn. Reported as simulated seconds per wall second ("sim_x",
// the speed-up over real time), with heap allocations per frame. Against it, the same number of
// engine frames stepped on an empty world, in the same run: the frame loop's own cost.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "data/DataContainer.h"
#include "data/DataSetLoader.h"
#include "pool/VHPool.h"
#include "puzzle/LevelPlayer.h"
#include "puzzle/PuzzleArea.h"
#include "runtime/input/Input.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"
#include "support/AllocationCount.h"

namespace {

// The level: the last of data set A's last package, a deep board (nine rows) with special bubbles.
constexpr size_t kPackage = 4, kLevel = 18;

void ResetWorld() {
    rt::Log::SetStderr(false);
    rt::Engine::Reset();
    rt::Store::OpenMemory();
    VHPool::Reset();
    rt::Input::Reset();
    rt::Time::SetTimeScale(1);
}

std::shared_ptr<Data::Level> LoadLevel() {
    rt::Resources::SetRoots(
        {std::string(PLK_BENCH_BINARY_DIR) + "/resources", std::string(PLK_BENCH_SOURCE_DIR) + "/resources"});
    DataSetLoader::OnMergeLevels.Clear();
    DataSetLoader::OnMergeLevels.Add([](const std::shared_ptr<Data::Root>& s, const std::shared_ptr<Data::Root>& m) {
        DataSetLoader::MergeLevels(s, m);
    });
    if (!DataSetLoader::LoadInternal("pavokA")) return nullptr;
    auto root = DataContainer::Data();
    if (!root || !root->packages || root->packages->size() <= kPackage) return nullptr;
    auto& levels = (*root->packages)[kPackage]->levels;
    return levels && levels->size() > kLevel ? (*levels)[kLevel] : nullptr;
}

// One play of the level from a fresh world; the frames it took (0 when it did not end).
struct Play {
    int frames = 0;
    float simulated = 0;
    long allocations = 0;
    bool cleared = false;
};

Play PlayOnce(Data::Level* level, benchmark::State* timing, std::vector<rt::Vec3>* aims) {
    if (timing) timing->PauseTiming();
    ResetWorld();
    PuzzleArea::Register();
    plk::test::LevelPlayer player;
    player.Build();
    player.pc->random.Seed(5);
    player.pc->grid->random = Vornhale::MSRandom(9);
    if (aims) player.script = *aims;
    const float t0 = rt::Time::unscaledTime();
    const long a0 = plk::bench::allocations.load(std::memory_order_relaxed);
    if (timing) timing->ResumeTiming();
    const plk::test::LevelPlayer::Result r = player.Play(level);
    if (timing) timing->PauseTiming();
    Play p;
    p.frames = r.ended ? r.frames : 0;
    p.simulated = rt::Time::unscaledTime() - t0;
    p.allocations = plk::bench::allocations.load(std::memory_order_relaxed) - a0;
    p.cleared = player.events.clears == 1;
    if (aims) *aims = player.aims;
    Scene::Reset();
    if (timing) timing->ResumeTiming();
    return p;
}

int g_levelFrames = 0;  // frames of one play, for the baseline

void PlayLevel(benchmark::State& state, bool search) {
    std::shared_ptr<Data::Level> level = LoadLevel();
    if (!level) {
        state.SkipWithError("the shipped level could not be loaded");
        return;
    }
    std::vector<rt::Vec3> aims;
    const Play first = PlayOnce(level.get(), nullptr, &aims);
    double simulated = 0;
    long frames = 0, allocations = 0;
    for (auto _ : state) {
        std::vector<rt::Vec3> script = aims;
        const Play p = PlayOnce(level.get(), &state, search ? nullptr : &script);
        if (p.frames == 0) {
            state.SkipWithError("the level did not end");
            break;
        }
        if (p.frames != first.frames) {
            state.SkipWithError("a replay played a different game");
            break;
        }
        g_levelFrames = p.frames;
        simulated += p.simulated;
        frames += p.frames;
        allocations += p.allocations;
        state.counters["cleared"] = p.cleared ? 1 : 0;
    }
    state.counters["sim_x"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["frames"] = g_levelFrames;
    state.counters["allocs_per_frame"] =
        frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    DataContainer::SetData(nullptr);
    DataContainer::SetPostfix("");
    DataSetLoader::OnMergeLevels.Clear();
    rt::Engine::Reset();
}
void BM_PlayLevel(benchmark::State& state) { PlayLevel(state, false); }
void BM_PlayLevel_WithAimSearch(benchmark::State& state) { PlayLevel(state, true); }
BENCHMARK(BM_PlayLevel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlayLevel_WithAimSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the frames of one play stepped on an empty world.
void BM_PlayLevelBaseline_EmptyWorldFrames(benchmark::State& state) {
    const int frames = g_levelFrames > 0 ? g_levelFrames : 1200;
    double simulated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetWorld();
        const float t0 = rt::Time::unscaledTime();
        state.ResumeTiming();
        for (int i = 0; i < frames; ++i) rt::Engine::Step();
        simulated += rt::Time::unscaledTime() - t0;
    }
    state.counters["sim_x"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["frames"] = frames;
    rt::Engine::Reset();
}
BENCHMARK(BM_PlayLevelBaseline_EmptyWorldFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
