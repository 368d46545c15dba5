#pragma once
// The per-frame driver of the time-driven render components.
//
// Animators, particle systems and skeleton animations advance once per frame, at the start of
// the Physics phase (Engine.h), by that frame's scaled delta (a particle system set to unscaled
// time takes the unscaled delta). Because the advance comes before any Update, every phase of
// a frame reads the same state: something played in frame N reads time 0 for the rest of frame
// N and k frame deltas in frame N + k, whichever phase started it.
// Trails record their points in the Render phase, after every movement of the frame.
// Components join in OnEnable and leave in OnDisable, so a disabled component or one on an
// inactive object does not advance. The hooks are persistent and registered on first use.
#include <cstdint>

namespace rt {

class Ticked {
public:
    virtual ~Ticked();
    virtual void Tick(float scaledDelta, float unscaledDelta) = 0;

private:
    friend class RendererTicker;
    int slot_[2] = {-1, -1};
};

class RendererTicker {
public:
    enum class Pass { Animate = 0, Render = 1 };
    static void Add(Ticked& t, Pass p);
    static void Remove(Ticked& t, Pass p);
    static bool Contains(const Ticked& t, Pass p) { return t.slot_[static_cast<int>(p)] >= 0; }
    static int count(Pass p);
    // Registers the two hooks now (the drawing backend does, so that trails record before the
    // frame is drawn in the same Render phase).
    static void EnsureHooked();
    // One pass by hand (the hooks call these).
    static void Run(Pass p, float scaledDelta, float unscaledDelta);
};

}  // namespace rt
