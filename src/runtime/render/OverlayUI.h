#pragma once
// An immediate-mode overlay over the window: tools (an editor's panels, debug views) register
// drawing callbacks, and the window backend runs them inside its overlay toolkit's frame after
// the scene is drawn, so the callbacks may call the toolkit directly. Headless there is no
// host: nothing is drawn and the callbacks never run, so whatever the panels edit must be
// usable without them.
//
// The overlay draws in window coordinates (pixels, y down); FromScreen maps a point of the
// virtual screen into them, so a panel can dock to a part of the scene's layout.
//
// Input: the host asks the toolkit what it wants each frame; while it wants the pointer or the
// keys, the game does not see them (ReachesGame). Releases always reach the game, so a stroke
// or a held key that began in the game ends in it.
#include <cstddef>
#include <functional>

#include "runtime/input/InputSource.h"
#include "runtime/kernel/Math.h"

namespace rt {

class OverlayUI {
public:
    using Draw = std::function<void()>;

    // Adds a drawing, run once a window frame in the order added; returns its id (> 0).
    static int Add(Draw draw);
    static void Remove(int id);
    // The drawings added and not removed.
    static size_t Count();
    // True while a window hosts the overlay (its drawings run).
    static bool Hosted();
    // A point of the virtual screen (pixels, y up) in overlay coordinates (window pixels, y
    // down). Without a host: the same point with y flipped on the screen's height.
    static Vec2 FromScreen(Vec2 screenPoint);
    // The overlay's scale against the virtual screen (window pixels per screen pixel); 1
    // without a host.
    static float Scale();

    struct Capture {
        bool pointer = false;   // the pointer is over (or dragging in) an overlay window
        bool keyboard = false;  // an overlay field takes the keys
    };
    // Whether the game sees `e` while the overlay captures `capture`.
    static bool ReachesGame(const InputEvent& e, Capture capture);

    // --- the host (the window backend) -----------------------------------------------------------
    struct Host {
        std::function<Vec2(Vec2)> fromScreen;
        std::function<float()> scale;
    };
    static void SetHost(Host host);
    static void ClearHost();
    // Runs every drawing; the host calls it between its toolkit's frame begin and end.
    static void DrawAll();

    static void Reset();  // no drawings, no host (tests)
};

}  // namespace rt
