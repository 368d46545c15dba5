#include "app/App.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <CLI/CLI.hpp>

#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/SceneManager.h"
#include "runtime/Store.h"
#include "runtime/ServiceStandIns.h"
#include "runtime/Time.h"
#include "startup/FirstScene.h"

namespace plk {
namespace {

std::atomic<bool> g_interrupted{false};

void OnSignal(int) { g_interrupted = true; }


}  // namespace

bool ParseOptions(int argc, char** argv, AppOptions& out, int& exitCode) {
    CLI::App app{"Plinkett - a bubble-shooter puzzle game"};
    app.add_flag("--headless", out.headless, "Run without a window (fixed time step)");
    app.add_option("--frames", out.frames, "Number of frames to run, then quit");
    app.add_option("--store", out.storePath, "Key-value store file");
    app.add_flag("--memory-store", out.memoryStore, "Keep the store in memory only");
    app.add_option("--resources", out.resourcesDir, "Resources directory");
    app.add_option("--step", out.step, "Fixed time step in seconds (headless)")->check(CLI::PositiveNumber);
    app.add_flag("--tester", out.tester, "Tester mode: sets the tester bit of the stored flag word");
    app.add_flag("--debug-log", out.debugLog, "Keep the game's log on");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exitCode = app.exit(e);
        return false;
    }
    return true;
}

int RunGame(const AppOptions& options) {
    if (options.resourcesDir.empty()) {
        rt::Resources::UseDefaultRoots();
    } else {
        rt::Resources::SetRoots({options.resourcesDir});
    }
    if (options.memoryStore) {
        rt::Store::OpenMemory();
    } else {
        std::string path = options.storePath.empty() ? rt::Store::DefaultPath() : options.storePath;
        if (!rt::Store::OpenFile(path)) rt::Store::OpenMemory();
    }
    if (options.tester) FirstScene::EnableTesterMode();
    rt::ServiceStandIns::ConfigureFromResources();

    bool fixedStep = options.headless;
    if (!options.headless) {
        // No window backend is built into this binary yet: run the loop on the wall clock.
        rt::Log::Info("No window backend in this build; running without a window.");
    }
    if (fixedStep) {
        rt::Time::SetClock(std::make_unique<rt::FixedStepClock>(options.step));
    } else {
        rt::Time::SetClock(std::make_unique<rt::WallClock>());
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    FirstSceneOptions sceneOptions;
    sceneOptions.debugLog = options.debugLog;
    FirstScene::Register(sceneOptions);
    rt::SceneManager::LoadSceneNow(FirstScene::NAME);

    int run = 0;
    auto frameStart = std::chrono::steady_clock::now();
    while ((options.frames < 0 || run < options.frames) && !rt::Engine::quitRequested() && !g_interrupted) {
        rt::Engine::Step();
        ++run;
        if (!fixedStep) {
            int fps = rt::Time::targetFrameRate() > 0 ? rt::Time::targetFrameRate() : 60;
            auto next = frameStart + std::chrono::microseconds(1000000 / fps);
            std::this_thread::sleep_until(next);
            frameStart = next;
        }
    }

    // A clean stop: the game sees a pause, then the quit, and the store is saved.
    rt::Engine::Pause(true);
    rt::Engine::Quit();
    rt::Store::Save();
    rt::Engine::Reset();
    rt::Store::Close();
    return 0;
}

}  // namespace plk
