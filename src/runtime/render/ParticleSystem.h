#pragma once
// Particle systems, modelled by their timing: the headless backend keeps no particles, only the
// facts callers read (playing, emitting, alive, time, an estimate of the particle count, the
// start colour).
//
// The model: after Play the system emits for `duration` seconds (endlessly when looping) after
// `startDelay`, at rateOverTime particles per second plus its bursts (time, count; each burst
// fires once per cycle). Every particle lives startLifetime seconds. So a non-looping system is
//   playing and emitting  from Play until delay + duration,
//   alive (IsAlive)       until its last emitted particle dies: the last emission + lifetime;
//                         with no emission at all, until the duration ends.
// Stop(StopEmitting) ends emission at once (particles already out live on); StopEmittingAndClear
// also removes them. Clear removes particles only. Pause freezes time.
// Time advances in the Animate pass of RendererTicker (start of each frame) by the scaled delta,
// or the unscaled one with useUnscaledTime. With playOnAwake (the default) the system plays
// whenever its object becomes active; deactivating stops and clears it.
// Sub-systems on child objects follow Play, Stop, Pause, Clear and IsAlive with withChildren.
#include <array>
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/render/RendererTicker.h"

namespace rt {

// A start colour: one constant, or a random one between two per particle.
struct MinMaxGradient {
    enum class Mode { Color = 0, TwoColors = 1 };
    Mode mode = Mode::Color;
    Color color = Color::White();     // Mode::Color
    Color colorMin = Color::White();  // Mode::TwoColors
    Color colorMax = Color::White();
    MinMaxGradient() = default;
    MinMaxGradient(Color c) : color(c) {}
    MinMaxGradient(Color a, Color b) : mode(Mode::TwoColors), colorMin(a), colorMax(b) {}
    // The colour at t in 0..1 (TwoColors: between the two; Color: the constant).
    Color Evaluate(float t) const;
    bool operator==(const MinMaxGradient& o) const = default;
};

class ParticleSystem : public Component, public Ticked {
    RT_COMPONENT(ParticleSystem, Component, "rt.ParticleSystem")
public:
    enum class StopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
    struct Burst {
        float time = 0;
        int count = 1;
    };

    ~ParticleSystem() override;

    // --- settings (the "main" and "emission" settings of the engine) ---
    float duration() const { return duration_; }
    void SetDuration(float d);  // negative or NaN stores 0
    bool loop() const { return loop_; }
    void SetLoop(bool on) { loop_ = on; }
    float startDelay() const { return startDelay_; }
    void SetStartDelay(float d);
    float startLifetime() const { return lifetime_; }
    void SetStartLifetime(float s);
    float startSpeed = 5;
    float startSize = 1;
    int maxParticles = 1000;
    bool playOnAwake = true;
    bool useUnscaledTime = false;
    float simulationSpeed = 1;
    float rateOverTime() const { return rate_; }
    void SetRateOverTime(float r);
    const std::vector<Burst>& bursts() const { return bursts_; }
    void SetBursts(std::vector<Burst> b) { bursts_ = std::move(b); }
    const MinMaxGradient& startColor() const { return startColor_; }
    void SetStartColor(const MinMaxGradient& g) { startColor_ = g; }

    // --- control ---
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, StopBehavior behavior = StopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Re-starts and jumps `t` seconds ahead.
    void Simulate(float t, bool withChildren = true, bool restart = true);

    // --- state ---
    bool isPlaying() const { return state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    bool isStopped() const { return state_ == State::Stopped; }
    bool isEmitting() const;
    bool IsAlive(bool withChildren = true) const;
    // Seconds into the current cycle (0..duration), as the engine reports it.
    float time() const;
    // Seconds since Play (delay included), not wrapped.
    float elapsed() const { return elapsed_; }
    int particleCount() const;

    void Tick(float scaledDelta, float unscaledDelta) override;

    // Systems enabled on active objects, in the order they were enabled (for drawing).
    static std::vector<Ref<ParticleSystem>> AllEnabled();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    enum class State { Stopped, Playing, Paused };
    template <class F>
    void ForSelfAndChildren(bool withChildren, F&& f);
    float EmitEnd() const;      // emission end in elapsed time (infinity when looping)
    float LastEmission() const;  // time of the last particle emitted so far, or -1
    float Emitted(float from, float to) const;
    bool SelfAlive() const;

    float duration_ = 5;
    bool loop_ = true;
    float startDelay_ = 0;
    float lifetime_ = 5;
    float rate_ = 10;
    std::vector<Burst> bursts_;
    MinMaxGradient startColor_;

    State state_ = State::Stopped;
    float elapsed_ = 0;
    float stopAt_ = -1;     // elapsed time emission was stopped, -1 while not
    bool cleared_ = false;  // particles removed
    float clearedAt_ = 0;   // nothing emitted before this counts
    bool listed_ = false;
};

}  // namespace rt
