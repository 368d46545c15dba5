// The game in its window: the real binary on a virtual X display (xvfb-run), and the real
// start-up in this process on SDL's offscreen driver where the test must close the window.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "GameBinary.h"
#include "app/App.h"
#include "runtime/backends/sdl/SdlBackend.h"
#include "runtime/kernel/Backend.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"
#include "scene/Scene.h"
#include "screens/LoadingHandler.h"

namespace {

namespace fs = std::filesystem;

// SDL's software renderer, presenting without OpenGL: the same pictures on every machine, and no
// graphics driver loaded (sanitised builds would report the allocations it keeps at exit).
constexpr const char* kSoftware = "SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 ";

class WindowRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("plk-window-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static bool HaveXvfb() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }
    // The game binary on a fresh virtual display of a desktop's size. Parallel test runs start
    // their servers from different numbers so that they do not race for one.
    static app_test::BinaryRun RunOnVirtualDisplay(const std::string& args) {
        const int base = 100 + static_cast<int>(::getpid() % 800);
        return app_test::RunGameBinary(args, std::string(kSoftware) + "xvfb-run -a -n " + std::to_string(base) +
                                                 " -s '-screen 0 1280x1024x24 -nolisten tcp' ");
    }
    fs::path dir_;
};

TEST_F(WindowRun, TheFirstSceneIsDrawnInAPortraitWindowAndTheScreenshotWritten) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const fs::path shot = dir_ / "first.png";
    auto r = RunOnVirtualDisplay("--memory-store --frames 20 --screenshot " + shot.string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("No display"), std::string::npos) << r.output;
    SDL_Surface* raw = IMG_Load(shot.c_str());
    ASSERT_TRUE(raw) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_TRUE(s);
    // Portrait, fitted into the 1024-pixel-high desktop.
    EXPECT_GT(s->h, s->w);
    EXPECT_LE(s->h, 1024);
    EXPECT_NEAR(static_cast<double>(s->w) / s->h, 720.0 / 1280.0, 0.01);
    // Not one clear colour: something was drawn over the cameras' clears.
    const auto* px = static_cast<const uint32_t*>(s->pixels);
    const uint32_t clear = px[0];
    int drawn = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (px[static_cast<size_t>(y) * (s->pitch / 4) + x] != clear) ++drawn;
    SDL_FreeSurface(s);
    EXPECT_GT(drawn, 500);
}

TEST_F(WindowRun, WithoutADisplayTheGameSaysSoOnceAndRunsHeadless) {
    auto r = app_test::RunGameBinary("--memory-store --frames 3", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::string line = "No display found; running headless.\n";
    const size_t at = r.output.find(line);
    ASSERT_NE(at, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(line, at + 1), std::string::npos);
    // A screenshot needs a window.
    auto shot = app_test::RunGameBinary("--headless --memory-store --frames 1 --screenshot " + (dir_ / "x.png").string());
    EXPECT_EQ(shot.exitCode, 1);
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}

// Writes a key when the application quits, without saving it.
class QuitWriter : public rt::Component {
    RT_COMPONENT(QuitWriter, rt::Component, "Test.QuitWriter")
protected:
    void OnApplicationQuit() override { rt::Store::SetString("test.quit", "handled"); }
};

TEST_F(WindowRun, ClosingTheWindowRunsTheQuitHandlersAndTheStoreKeepsTheSave) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    rt::Log::SetStderr(false);
    // Beside the game's own start-up: a quit writer, then the window's close button.
    static int lastFrame = 0;
    lastFrame = 0;
    const int hook = rt::Engine::AddPersistentHook(rt::Phase::Update, [] {
        lastFrame = rt::Time::frameCount();
        if (rt::Time::frameCount() == 2) rt::GameObject::Create("QuitWriter")->AddComponent<QuitWriter>();
        if (rt::Time::frameCount() == 4) {
            auto* window = dynamic_cast<rt::sdl::SdlBackend*>(rt::Backend::Current());
            ASSERT_NE(window, nullptr);
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            e.window.windowID = window->windowId();
            SDL_PushEvent(&e);
        }
    });
    plk::AppOptions options;
    options.storePath = (dir_ / "store.db").string();
    options.frames = 600;  // a safety net: the close must end the run long before
    const int code = plk::RunGame(options);
    rt::Engine::RemoveHook(hook);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(lastFrame, 5);  // the close is read in the next frame's input, which is the last
    rt::SceneManager::ClearRegistry();
    ASSERT_TRUE(rt::Store::OpenFile(options.storePath));
    EXPECT_EQ(rt::Store::GetString("test.quit", ""), "handled");
    rt::Store::Close();
    for (const char* v : {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION"}) unsetenv(v);
}

// The window shows the loading screen first and the game after it: on a fresh store the play
// screen of level 1, a picture unlike the loading screen's.
TEST_F(WindowRun, TheLoadingScreenComesFirstThenTheGame) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    rt::Log::SetStderr(false);
    static bool loadingAt20 = false;
    static std::string lastScreen;
    loadingAt20 = false;
    lastScreen.clear();
    const fs::path loadingShot = dir_ / "loading.png", gameShot = dir_ / "game.png";
    static std::string loadingPath;
    loadingPath = loadingShot.string();
    const int hook = rt::Engine::AddPersistentHook(rt::Phase::EndFrame, [] {
        if (rt::Time::frameCount() == 20) {
            loadingAt20 = static_cast<bool>(LoadingHandler::Ins);
            rt::Backend::Current()->SaveScreenshot(loadingPath);
        }
        rt::Ref<rt::GameObject> screen = Scene::CurrentScene();
        lastScreen = screen ? screen->name() : "";
    });
    plk::AppOptions options;
    options.memoryStore = true;
    // The window keeps the wall clock: the loading screen's wait, the change, then a second.
    options.frames = static_cast<int>(LoadingHandler::WAIT_SECONDS * 60) + 120;
    options.screenshotPath = gameShot.string();
    const int code = plk::RunGame(options);
    rt::Engine::RemoveHook(hook);
    rt::SceneManager::ClearRegistry();
    for (const char* v : {"SDL_VIDEODRIVER", "SDL_RENDER_DRIVER", "SDL_FRAMEBUFFER_ACCELERATION"}) unsetenv(v);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(loadingAt20);
    EXPECT_EQ(lastScreen, "PlayScene");

    SDL_Surface* a = IMG_Load(loadingShot.c_str());
    SDL_Surface* b = IMG_Load(gameShot.c_str());
    ASSERT_TRUE(a && b) << IMG_GetError();
    SDL_Surface* la = SDL_ConvertSurfaceFormat(a, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Surface* lb = SDL_ConvertSurfaceFormat(b, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
    ASSERT_TRUE(la && lb);
    ASSERT_EQ(la->w, lb->w);
    ASSERT_EQ(la->h, lb->h);
    // Most pixels differ clearly between the two pictures.
    int differ = 0;
    for (int y = 0; y < la->h; ++y)
        for (int x = 0; x < la->w; ++x) {
            const uint32_t p = static_cast<const uint32_t*>(la->pixels)[static_cast<size_t>(y) * (la->pitch / 4) + x];
            const uint32_t q = static_cast<const uint32_t*>(lb->pixels)[static_cast<size_t>(y) * (lb->pitch / 4) + x];
            int d = 0;
            for (int shift : {16, 8, 0}) d += std::abs(static_cast<int>((p >> shift) & 0xff) - static_cast<int>((q >> shift) & 0xff));
            if (d > 60) ++differ;
        }
    const int all = la->w * la->h;
    SDL_FreeSurface(la);
    SDL_FreeSurface(lb);
    EXPECT_GT(differ, all / 2) << differ << " of " << all;
}

}  // namespace
