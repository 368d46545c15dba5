// One frame drawn in the window (software renderer): 300 sprites and 20 text labels through the
// whole frame and the draw records, against the same number of bare SDL_RenderCopy calls on the
// same window in the same run. Run it on a display (xvfb-run works); without one it uses SDL's
// offscreen driver.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "runtime/backends/sdl/SdlBackend.h"
#include "runtime/kernel/Backend.h"
#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/render/Texture2D.h"

using namespace rt;

namespace {

constexpr int kSprites = 300;
constexpr int kLabels = 20;

sdl::SdlBackend* OpenWindow() {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Log::SetStderr(false);
    Engine::Reset();
    sdl::SdlBackend::Options o;
    o.windowWidth = 360;
    o.windowHeight = 640;
    o.software = true;
    o.vsync = false;
    auto b = sdl::SdlBackend::Open(o);
    if (!b) return nullptr;
    auto* raw = b.get();
    Backend::Install(std::move(b));
    return raw;
}

// A 64 x 64 atlas of four 32 x 32 sprites, filled in code.
std::shared_ptr<SpriteCollection> MakeAtlas() {
    auto c = std::make_shared<SpriteCollection>("Bench", 64, 64, 100);
    c->AddRegion("a", {0, 0, 32, 32});
    c->AddRegion("b", {32, 0, 32, 32});
    c->AddRegion("c", {0, 32, 32, 32});
    c->AddRegion("d", {32, 32, 32, 32});
    auto t = c->texture();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) t->SetPixel(x, y, {x / 64.0f, y / 64.0f, 0.5f, 1});
    t->Apply();
    return c;
}

void BM_WindowFrame_300Sprites20Labels(benchmark::State& state) {
    auto* window = OpenWindow();
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    auto cam = GameObject::Create("Cam");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<Camera>();
    auto atlas = MakeAtlas();
    const char* names[4] = {"a", "b", "c", "d"};
    for (int i = 0; i < kSprites; ++i) {
        auto go = GameObject::Create("S");
        go->transform().SetPosition({-2.6f + 0.35f * static_cast<float>(i % 15), -4.6f + 0.45f * static_cast<float>(i / 15), 0});
        go->AddComponent<SpriteRenderer>(atlas, names[i % 4]);
    }
    for (int i = 0; i < kLabels; ++i) {
        auto go = GameObject::Create("L");
        go->transform().SetPosition({-2.5f + 2.5f * static_cast<float>(i % 3), -4.5f + 0.45f * static_cast<float>(i), 0});
        auto tm = go->AddComponent<TextMesh>("Score " + std::to_string(1000 * i));
        tm->SetCharacterSize(0.2f);
    }
    Engine::Step();  // first frame: uploads and glyph runs
    for (auto _ : state) Engine::Step();
    state.counters["drawCalls"] = window->drawCalls();
    state.counters["cachedTexts"] = window->cachedTexts();
    Engine::Reset();
}
BENCHMARK(BM_WindowFrame_300Sprites20Labels)->Unit(benchmark::kMicrosecond);

// The same picture's work as bare SDL: a clear, 300 sprite-sized and 20 label-sized copies, a
// present, on the same window and renderer.
void BM_WindowFrame_Baseline_320BareRenderCopies(benchmark::State& state) {
    auto* window = OpenWindow();
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    auto* r = static_cast<SDL_Renderer*>(window->nativeRenderer());
    SDL_Texture* atlas = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 64, 64);
    SDL_Texture* label = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 160, 36);
    std::vector<uint32_t> px(160 * 36, 0xff808080u);
    SDL_UpdateTexture(atlas, nullptr, px.data(), 64 * 4);
    SDL_UpdateTexture(label, nullptr, px.data(), 160 * 4);
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_BLEND);
    SDL_SetTextureBlendMode(label, SDL_BLENDMODE_BLEND);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (int i = 0; i < kSprites; ++i) {
            SDL_Rect src{(i % 2) * 32, ((i / 2) % 2) * 32, 32, 32};
            SDL_FRect dst{24.0f + 45.0f * static_cast<float>(i % 15), 50.0f + 57.0f * static_cast<float>(i / 15), 41, 41};
            SDL_RenderCopyF(r, atlas, &src, &dst);
        }
        for (int i = 0; i < kLabels; ++i) {
            SDL_FRect dst{40.0f + 320.0f * static_cast<float>(i % 3), 60.0f + 57.0f * static_cast<float>(i), 160, 36};
            SDL_RenderCopyF(r, label, nullptr, &dst);
        }
        SDL_RenderPresent(r);
    }
    SDL_DestroyTexture(atlas);
    SDL_DestroyTexture(label);
    Engine::Reset();
}
BENCHMARK(BM_WindowFrame_Baseline_320BareRenderCopies)->Unit(benchmark::kMicrosecond);

}  // namespace
