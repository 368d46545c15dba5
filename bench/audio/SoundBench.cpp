// 1,000 effect plays in one frame with every voice of the clip busy: the burst path of the game
// (pops, falls, coins) must not allocate and must stay well under a microsecond per call.
// Allocations are counted by replacing the global operator new.
#include <benchmark/benchmark.h>

#include "support/CountingNew.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>

#include "audio/VHSound.h"
#include "audio/VHSoundHelper.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/store/Store.h"


namespace {

constexpr int kPlaysPerFrame = 1000;

// The shipped sound table, effects on, the game's cap on "bubble_pop1" (5) and every one of its
// voices playing.
void BusyVoices(bool warnOnSkip) {
    rt::Log::SetStderr(false);
    rt::Engine::Reset();
    rt::Store::OpenMemory();
    rt::Resources::SetRoots({PLK_BENCH_BINARY_DIR "/resources", PLK_BENCH_SOURCE_DIR "/resources"});  // the shipped ones
    VHSound::Reset();
    VHSoundHelper::Reset();
    VHSoundHelper::SetMaxChannelForClip("bubble_pop1", 5);
    for (int i = 0; i < 5; ++i) VHSoundHelper::Play("bubble_pop1");
    VHSound::Instance().warnOnSkip = warnOnSkip;
}

void Report(benchmark::State& state, long allocations) {
    const double calls = static_cast<double>(state.iterations()) * kPlaysPerFrame;
    state.counters["allocs_per_call"] = static_cast<double>(allocations) / calls;
    state.counters["ns_per_call"] = benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed(static_cast<int64_t>(calls));
}

// The game's case: the director has turned the skip warning off.
void BM_Sound_1000PlaysAllVoicesBusy(benchmark::State& state) {
    BusyVoices(false);
    long before = plk::bench::allocations.load();
    for (auto _ : state)
        for (int i = 0; i < kPlaysPerFrame; ++i) VHSoundHelper::Play("bubble_pop1");
    long allocations = plk::bench::allocations.load() - before;
    if (!VHSound::Instance().IsPlaying("bubble_pop1")) state.SkipWithError("voices not busy");
    Report(state, allocations);
}
BENCHMARK(BM_Sound_1000PlaysAllVoicesBusy)->Unit(benchmark::kMicrosecond);

// The same with the warning on: every refused play writes a log line (silenced sinks).
void BM_Sound_1000PlaysAllVoicesBusyWarning(benchmark::State& state) {
    BusyVoices(true);
    rt::Log::SetEnabled(false);
    long before = plk::bench::allocations.load();
    for (auto _ : state)
        for (int i = 0; i < kPlaysPerFrame; ++i) VHSoundHelper::Play("bubble_pop1");
    long allocations = plk::bench::allocations.load() - before;
    rt::Log::SetEnabled(true);
    Report(state, allocations);
}
BENCHMARK(BM_Sound_1000PlaysAllVoicesBusyWarning)->Unit(benchmark::kMicrosecond);

// Baseline: the clip lookup alone, a hash-map find by name of the same table.
void BM_Baseline_ClipNameLookup(benchmark::State& state) {
    std::unordered_map<std::string, int> table;
    for (const auto& c : VHSound::Instance().audioClips) table.emplace(c.name, 0);
    const std::string key = "bubble_pop1";
    long before = plk::bench::allocations.load();
    for (auto _ : state)
        for (int i = 0; i < kPlaysPerFrame; ++i) benchmark::DoNotOptimize(table.find(key));
    Report(state, plk::bench::allocations.load() - before);
}
BENCHMARK(BM_Baseline_ClipNameLookup)->Unit(benchmark::kMicrosecond);

}  // namespace
