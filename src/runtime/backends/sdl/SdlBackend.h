#pragma once
// The window backend on SDL2: a portrait window showing the virtual screen (rt::Screen, 720 x
// 1280 by default) scaled to fit, letterboxed when the window's shape differs, sharp on high-DPI
// displays; live mouse, touch, wheel and keys; the wall clock; links launched in the browser.
//
// Input: the left mouse button is touch 0 (and mouse button 0); real touches are touches 1, 2,
// ... (the mouse events SDL makes up from touches are dropped); the wheel is the scroll axis;
// Escape and the Android back key are the back key (KeyCode::Escape). Window focus loss or
// minimising pauses the application (focus false, then pause true), its return resumes it;
// closing the window asks the application to quit (the main loop then runs the quit handlers
// and saves the store). Events are read in the Input phase of each frame.
//
// Drawing: the frame's draw records (DrawList.h) as they come: camera clears as filled
// rectangles, meshes through SDL_RenderGeometry (runs of one texture and clip in one call),
// texts through SDL2_ttf with a DejaVu face (glyph runs cached as textures between frames),
// clipping through the clip rectangle. Textures: an atlas picture named by the texture's image
// resource when it exists, else the texture's own pixels once they were applied, else flat
// vertex colours.
//
// Overlay: when built with Dear ImGui the window hosts rt::OverlayUI: each frame, after the
// scene, the overlay's drawings run in a toolkit frame drawn in window pixels over the scene
// (screenshots included); the toolkit sees every event first, and what it captures (the
// pointer over its windows, keys while it types) does not reach the game.
#include <memory>
#include <string>

#include "runtime/kernel/Backend.h"

namespace rt::sdl {

class SdlBackend : public Backend {
public:
    struct Options {
        ScreenFacts screen;         // the virtual screen
        int windowWidth = 0;        // 0: fit the desktop
        int windowHeight = 0;
        bool software = false;      // the software renderer (tests, benchmarks)
        bool vsync = true;
        bool hidden = false;        // a window that is never shown (benchmarks)
        // An unattended run (screenshots, tests): no modal dialog waits for a person and no link
        // starts a browser; alerts take the automatic answer and links are only logged.
        bool unattended = false;
        std::string title = "Plinkett";
    };

    // True when a display is present: SDL's video starts on a real display driver (an offscreen
    // or dummy driver counts only when SDL_VIDEODRIVER asks for it).
    static bool DisplayPresent();

    // Opens the window; none (with the reason in `error`) when it cannot be opened.
    static std::unique_ptr<SdlBackend> Open(const Options& options, std::string* error = nullptr);

    ~SdlBackend() override;

    std::string_view name() const override { return "window"; }
    ScreenFacts screen() const override;
    std::shared_ptr<InputSource> input() override;
    std::unique_ptr<Clock> clock() override;
    LinkOpener::Mode links() const override;
    void OnInstalled() override;
    void Draw(const DrawList& frame) override;
    bool SaveScreenshot(const std::string& path) override;
    void Close() override;

    // Reads the window's events now (the Input phase does it every frame).
    void PumpEvents();
    // The window's drawable size in pixels, and the scale from virtual to drawable pixels.
    int outputWidth() const;
    int outputHeight() const;
    float scale() const;
    // Cached text textures (for tests and benchmarks).
    int cachedTexts() const;
    // Draw calls of the last frame (meshes and texts).
    int drawCalls() const;
    bool paused() const;
    // The SDL window's id (for events made up by tests).
    unsigned windowId() const;
    // The SDL_Renderer drawing the window (for a benchmark's bare-SDL baseline).
    void* nativeRenderer() const;

    struct Impl;

private:
    explicit SdlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt::sdl
