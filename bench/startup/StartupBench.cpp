// Time from process start to the first screen entered, headless, with the data-set load.
//
// Process_*: the real binary, spawned and waited for. A first start on an empty store file and
// a later start on the same file both run the start-up and one frame (the play screen has fully
// entered at frame 1), then stop cleanly; the figure is therefore an upper bound that includes
// the shutdown. Baseline: the same binary asked only for its help text (process creation,
// dynamic linking and option parsing, no game), and for the first start the same start with an
// in-memory store (what the store file's creation and syncs add). $PLK_BENCH_DIR puts the store
// files on a chosen disk.
//
// InProcess_*: the same start-up inside this process, from a forgotten state to the first
// screen entered, against the data-set load alone.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/App.h"
#include "runtime/kernel/Resets.h"
#include "audio/VHSound.h"
#include "audio/VHSoundHelper.h"
#include "core/Profile.h"
#include "data/ContextHolder.h"
#include "data/DataContainer.h"
#include "data/DataSetLoader.h"
#include "core/Context.h"
#include "core/NativeInterface.h"
#include "core/Platform.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/services/ServiceStandIns.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"
#include "scene/Scene.h"
#include "screens/LoadingHandler.h"
#include "startup/Director.h"
#include "game/FirstScene.h"
#include "wallet/Tillmoor.h"
#include "wallet/Wallet.h"

extern char** environ;

namespace {

std::filesystem::path BenchDir() {
    static const std::filesystem::path dir = [] {
        const char* base = std::getenv("PLK_BENCH_DIR");
        auto d = (base && *base ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
                 ("plk-bench-startup-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Runs the game binary with `args`, output discarded; false when it did not exit with 0.
bool Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string binary = PLK_GAME_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A start reaches the first game screen after the loading screen's wait (headless frames are
// fixed steps, so the wait costs frames, not seconds) and one frame of its own.
const std::string& FramesToFirstScreen() {
    static const std::string frames =
        std::to_string(static_cast<int>(std::ceil(LoadingHandler::WAIT_SECONDS * 60.0f)) + 3);
    return frames;
}

void Process_Baseline_HelpOnly(benchmark::State& state) {
    for (auto _ : state)
        if (!Spawn({"--help"})) state.SkipWithError("the binary failed");
}

void Process_FirstStart_ToFirstScene(benchmark::State& state) {
    const std::string store = (BenchDir() / "first.db").string();
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store + suffix);
        state.ResumeTiming();
        if (!Spawn({"--headless", "--frames", FramesToFirstScreen(), "--store", store})) state.SkipWithError("the binary failed");
    }
}

// The same first start with the store in memory: the floor the file store's syncs are
// measured against (a fresh file should cost within 1.5x of it).
void Process_Baseline_FirstStart_MemoryStore(benchmark::State& state) {
    for (auto _ : state)
        if (!Spawn({"--headless", "--frames", FramesToFirstScreen(), "--memory-store"})) state.SkipWithError("the binary failed");
}

void Process_LaterStart_ToFirstScene(benchmark::State& state) {
    const std::string store = (BenchDir() / "later.db").string();
    Spawn({"--headless", "--frames", FramesToFirstScreen(), "--store", store});
    for (auto _ : state)
        if (!Spawn({"--headless", "--frames", FramesToFirstScreen(), "--store", store})) state.SkipWithError("the binary failed");
}

// What a new process would not remember.
void ForgetProcess() {
    rt::Engine::Reset();
    rt::Resets::Reset();
    rt::Store::OpenMemory();
    rt::Log::SetEnabled(true);
}

void Quiet() {
    rt::Log::SetStderr(false);
    rt::Resources::SetRoots({PLK_BENCH_RESOURCES, PLK_BENCH_SOURCE_RESOURCES});
    rt::Time::SetClock(std::make_unique<rt::FixedStepClock>(1.0 / 60.0));
}

void InProcess_FirstStart_ToFirstScene(benchmark::State& state) {
    Quiet();
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ForgetProcess();
        rt::ServiceStandIns::ConfigureFromResources();
        state.ResumeTiming();
        plk::RegisterEngineScenes(plk::AppOptions{});
        rt::SceneManager::LoadSceneNow(FirstScene::NAME);
        frames = 0;
        while (!Scene::HasEnteredFirstScene() && frames < 10) {
            rt::Engine::Step();
            ++frames;
        }
        if (!Scene::HasEnteredFirstScene()) state.SkipWithError("the first screen did not enter");
    }
    state.counters["frames"] = frames;
    ForgetProcess();
}

void InProcess_Baseline_DataSetLoadOnly(benchmark::State& state) {
    Quiet();
    for (auto _ : state) {
        state.PauseTiming();
        ForgetProcess();
        rt::Store::SetString("DataSet", "pavokA");
        DataSetLoader::OnMergeLevels.Add(&DataSetLoader::MergeLevels);
        state.ResumeTiming();
        if (!DataSetLoader::Load()) state.SkipWithError("no data set");
    }
    ForgetProcess();
}

}  // namespace

BENCHMARK(Process_Baseline_HelpOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(Process_Baseline_FirstStart_MemoryStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(Process_FirstStart_ToFirstScene)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(Process_LaterStart_ToFirstScene)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(InProcess_Baseline_DataSetLoadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(InProcess_FirstStart_ToFirstScene)->Unit(benchmark::kMillisecond)->UseRealTime();
