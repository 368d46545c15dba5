#pragma once
// A real SDL2 window on SDL's offscreen video driver with the software renderer, so that window
// tests run on machines without a display. Pictures are read back through screenshots; events
// are injected with SDL_PushEvent into the same queue a desktop fills.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "runtime/backends/sdl/SdlBackend.h"
#include "runtime/kernel/Backend.h"
#include "support/EngineFixture.h"

namespace plk::test {

class WindowTest : public EngineTest {
protected:
    // Opens a window of w x h pixels showing the default 720 x 1280 virtual screen.
    void OpenWindow(int w = 360, int h = 640) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        rt::sdl::SdlBackend::Options o;
        o.windowWidth = w;
        o.windowHeight = h;
        o.software = true;
        o.vsync = false;
        std::string why;
        auto b = rt::sdl::SdlBackend::Open(o, &why);
        ASSERT_TRUE(b) << why;
        window_ = b.get();
        rt::Backend::Install(std::move(b));
    }
    void SetUp() override {
        EngineTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() /
               ("plk_window_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        EngineTest::TearDown();  // closes the window
        std::error_code ec;
        if (!std::getenv("PLK_KEEP_SHOTS")) std::filesystem::remove_all(dir_, ec);
    }

    // A screenshot of the last frame, as an ARGB8888 surface.
    struct Picture {
        SDL_Surface* s = nullptr;
        ~Picture() {
            if (s) SDL_FreeSurface(s);
        }
        // The pixel at window coordinates (x right, y down) as 0xAARRGGBB.
        uint32_t At(int x, int y) const {
            if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
            return static_cast<const uint32_t*>(s->pixels)[static_cast<size_t>(y) * (s->pitch / 4) + x];
        }
    };
    std::unique_ptr<Picture> Screenshot() {
        auto p = std::make_unique<Picture>();
        const std::string path = (dir_ / "shot.png").string();
        if (!rt::Backend::Current()->SaveScreenshot(path)) return p;
        if (SDL_Surface* raw = IMG_Load(path.c_str())) {
            p->s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(raw);
        }
        return p;
    }
    // Every channel within `tol` of the expected colour (0xRRGGBB).
    static ::testing::AssertionResult Near(uint32_t argb, uint32_t rgb, int tol = 12) {
        for (int shift : {16, 8, 0}) {
            const int a = static_cast<int>((argb >> shift) & 0xff), b = static_cast<int>((rgb >> shift) & 0xff);
            if (std::abs(a - b) > tol) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "pixel %06x, expected %06x", argb & 0xffffff, rgb);
                return ::testing::AssertionFailure() << buf;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Pushes a left-button event at window coordinates.
    void PushButton(bool down, int x, int y) const {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window_->windowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    void PushMotion(int x, int y) const {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window_->windowId();
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    void PushWindowEvent(SDL_WindowEventID id) const {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window_->windowId();
        e.window.event = static_cast<Uint8>(id);
        SDL_PushEvent(&e);
    }

    rt::sdl::SdlBackend* window_ = nullptr;
    std::filesystem::path dir_;
};

}  // namespace plk::test
