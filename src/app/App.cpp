#include "app/App.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include <CLI/CLI.hpp>

#include "runtime/backends/headless/HeadlessBackend.h"
#include "input/OrientationObserver.h"
#include "runtime/backends/sdl/SdlBackend.h"
#include "runtime/kernel/Backend.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Product.h"
#include "runtime/store/Resources.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/render/Screen.h"
#include "runtime/store/Store.h"
#include "runtime/services/ServiceStandIns.h"
#include "runtime/time/Time.h"
#include "game/Game.h"

namespace plk {
namespace {

std::atomic<bool> g_interrupted{false};

void OnSignal(int) { g_interrupted = true; }

// CLI's number checks compare, and every comparison with NaN is false: refuse it (and the
// infinities) before them.
const CLI::Validator kFinite(
    [](std::string& v) {
        char* end = nullptr;
        const double d = std::strtod(v.c_str(), &end);
        return end != v.c_str() && std::isfinite(d) ? std::string() : "Value " + v + " is not a finite number";
    },
    "FINITE");

// "WxH" in pixels, each side 1 to 16384.
bool ParseScreenSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    auto side = [](std::string_view digits, int& out) {
        if (digits.empty() || digits.size() > 5) return false;
        int v = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        if (v < 1 || v > 16384) return false;
        out = v;
        return true;
    };
    const std::string_view all(text);
    return side(all.substr(0, x), width) && side(all.substr(x + 1), height);
}

}  // namespace

bool ParseOptions(int argc, char** argv, AppOptions& out, int& exitCode) {
    CLI::App app{"Plinkett - a bubble-shooter puzzle game"};
    app.add_flag("--headless", out.headless, "Run without a window (fixed time step)");
    app.add_option("--frames", out.frames, "Number of frames to run, then quit (negative: run until quit)");
    app.add_option("--store", out.storePath, "Key-value store file");
    app.add_flag("--memory-store", out.memoryStore, "Keep the store in memory only");
    app.add_option("--resources", out.resourcesDir, "Resources directory");
    app.add_option("--step", out.step, "Fixed time step in seconds (headless)")->check(kFinite)->check(CLI::PositiveNumber);
    app.add_flag("--tester", out.tester, "Tester mode: sets the tester bit of the stored flag word");
    app.add_flag("--debug-log", out.debugLog, "Keep the game's log on");
    app.add_option("--screenshot", out.screenshotPath,
                   "After --frames N frames (default 30), write the window's picture to this PNG file and quit");
    app.add_flag("--editor", out.editor, "Open the level editor (for level designers)");
    app.add_option(
        "--project-root", out.projectRoot,
        "Folder the level editor's text tree (Assets/Data/text) is relative to (default: the working directory)");
    std::string screen;
    float dpi = 0;
    auto* screenOption =
        app.add_option("--screen", screen, "Screen size in pixels, WxH (default 720x1280; the editor 1600x1000)")
            ->check(CLI::Validator(
                [](std::string& v) {
                    int w = 0, h = 0;
                    return ParseScreenSize(v, w, h) ? std::string() : "expected WxH, each side 1 to 16384";
                },
                "WxH"));
    auto* dpiOption = app.add_option("--dpi", dpi, "Screen dots per inch (default 320; 0: the device reports none)")
                          ->check(kFinite)->check(CLI::Range(0.0f, 10000.0f));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exitCode = app.exit(e);
        return false;
    }
    // The screen is the backend's fact, set before anything reads it.
    int width = rt::Screen::width(), height = rt::Screen::height();
    if (screenOption->count() > 0) {
        ParseScreenSize(screen, width, height);
    } else if (out.editor) {
        // The editor is a desktop tool: a landscape screen holds the condition panel, the
        // board and the palette side by side.
        width = 1600;
        height = 1000;
    }
    rt::Screen::Set(width, height, dpiOption->count() > 0 ? dpi : rt::Screen::dpi());
    return true;
}

void RegisterEngineScenes(const AppOptions& options) {
    Game::Options gameOptions;
    gameOptions.debugLog = options.debugLog;
    gameOptions.editor = options.editor;
    gameOptions.projectRoot = options.projectRoot;
    Game::Register(gameOptions);
}

void DescribeProduct() {
    rt::Product product;
    product.folderName = PLK_PRODUCT_FOLDER;
    product.buildResourceRoots = {PLK_GENERATED_RESOURCES_DIR, PLK_SOURCE_RESOURCES_DIR};
    rt::Product::Set(std::move(product));
}

int RunGame(const AppOptions& options) {
    DescribeProduct();
    if (options.resourcesDir.empty()) {
        rt::Resources::UseDefaultRoots();
    } else {
        rt::Resources::SetRoots({options.resourcesDir});
    }
    if (options.memoryStore) {
        rt::Store::OpenMemory();
    } else {
        std::string path = options.storePath.empty() ? rt::Store::DefaultPath() : options.storePath;
        if (!options.storePath.empty()) {
            // A store in a folder that does not exist yet would otherwise fall back to memory
            // and lose the run's progress.
            std::error_code ec;
            auto parent = std::filesystem::path(path).parent_path();
            if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        }
        if (!rt::Store::OpenFile(path)) {
            rt::Log::Error("The store " + path + " cannot be opened; this run keeps its state in memory only.");
            rt::Store::OpenMemory();
        }
    }
    if (options.tester) Game::EnableTesterMode();
    rt::ServiceStandIns::ConfigureFromResources();

    // The backend: a window whenever a display is present, unless asked to run headless.
    const rt::ScreenFacts screen{rt::Screen::width(), rt::Screen::height(), rt::Screen::dpi()};
    std::unique_ptr<rt::Backend> backend;
    if (!options.headless) {
        if (rt::sdl::SdlBackend::DisplayPresent()) {
            rt::sdl::SdlBackend::Options window;
            window.screen = screen;
            window.unattended = !options.screenshotPath.empty();
            std::string why;
            backend = rt::sdl::SdlBackend::Open(window, &why);
            if (!backend) std::fprintf(stderr, "The window cannot be opened (%s); running headless.\n", why.c_str());
        } else {
            std::fputs("No display found; running headless.\n", stderr);
        }
    }
    const bool windowed = backend != nullptr;
    // In a window the screen's orientation follows the window's shape; headless it is a setting.
    if (windowed) DeviceScreen::SetFollowWindowShape(true);
    if (!backend) {
        rt::HeadlessBackend::Options headless;
        headless.screen = screen;
        headless.step = options.step;
        backend = std::make_unique<rt::HeadlessBackend>(headless);
    }
    rt::Backend::Install(std::move(backend));
    int frames = options.frames;
    if (!options.screenshotPath.empty() && frames < 0) frames = 30;
    // A window runs at the frame rate on the wall clock; a run that fell back to headless keeps
    // that pace too (a player's machine without a display should not spin). --headless runs a
    // number of fixed steps as fast as it can; without --frames it keeps going until it is asked
    // to quit (a signal, or the game's own quit), at the frame rate, so that an automation
    // driver attached to it sees the game's time pass as its own does.
    const bool paced = !options.headless || frames < 0;

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);  // a closed terminal: the same clean stop and quit save

    RegisterEngineScenes(options);
    Game::LoadStartScene();

    int run = 0;
    auto frameStart = std::chrono::steady_clock::now();
    while ((frames < 0 || run < frames) && !rt::Engine::quitRequested() && !g_interrupted) {
        rt::Engine::Step();
        ++run;
        if (paced) {
            int fps = rt::Time::targetFrameRate() > 0 ? rt::Time::targetFrameRate() : 60;
            auto next = frameStart + std::chrono::microseconds(1000000 / fps);
            std::this_thread::sleep_until(next);
            // After a stall (a load, a window drag) start counting again from now, instead of
            // running the missed frames back to back.
            frameStart = std::max(next, std::chrono::steady_clock::now());
        }
    }

    int code = 0;
    if (!options.screenshotPath.empty()) {
        if (!windowed) {
            std::fprintf(stderr, "No window to take a screenshot of; %s not written.\n", options.screenshotPath.c_str());
            code = 1;
        } else if (!rt::Backend::Current()->SaveScreenshot(options.screenshotPath)) {
            code = 1;
        }
    }

    // A clean stop: the game sees a pause, then the quit, and the store is saved (the saves the
    // pause and the quit ask for go out with this last one as one commit).
    rt::Store::BeginBatch();
    rt::Engine::Pause(true);
    rt::Engine::Quit();
    rt::Store::Save();
    const bool saved = rt::Store::EndBatch();
    rt::Engine::Reset();
    rt::Store::Close();
    if (!saved) {
        // The store has named the cause; a caller (a script, a launcher) must see the loss too.
        rt::Log::Error("The last save failed; the progress since the last completed save is lost.");
        return 1;
    }
    return code;
}

}  // namespace plk
