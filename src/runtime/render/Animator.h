#pragma once
// Animators reduced to what callers read: named states with lengths, the current state and its
// normalised time.
//
// A controller lists the states (name, length in seconds, loop, speed, and optionally the state
// that follows when a non-looping one ends) and the default state. It comes from a JSON resource
// or is built in code:
//   { "default": "idle",
//     "states": [ { "name": "idle", "length": 1.0, "loop": true },
//                 { "name": "play", "length": 0.5, "next": "idle" } ] }
// Time: the current state's time advances in the Animate pass of RendererTicker (start of each
// frame) by the scaled delta (unscaled with UpdateMode::UnscaledTime) times the animator's and
// the state's speed. normalizedTime = time / length and, as the engine's, keeps growing past 1
// for a state that does not loop (1.5 is half a length after the end); a looping state's integer
// part counts the loops. A state of length 0 reads normalizedTime 1. A non-looping state with a
// `next` state hands over when it reaches its end, keeping the overshoot.
// Play(name): the named state from its start; when it is already the current state, it goes on
// unless a normalizedTime is given. An unknown name logs a warning and changes nothing.
// Enabling the animator (its object becoming active) starts the default state again unless
// keepAnimatorStateOnDisable is set; a disabled animator does not advance.
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/kernel/Object.h"
#include "runtime/render/RendererTicker.h"

namespace rt {

struct AnimatorState {
    std::string name;
    float length = 1;
    bool loop = false;
    float speed = 1;
    std::string next;  // empty: stays (non-looping states hold their end)
};

class AnimatorController {
public:
    explicit AnimatorController(std::string name = {}) : name_(std::move(name)) {}

    // Loads the resource of that logical name (e.g. "animators/BubbleBeam"), cached until the
    // engine is reset; none (with an error) when it is missing or not a controller.
    static std::shared_ptr<AnimatorController> Load(std::string_view resourceName);
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::ordered_json& json, std::string name);
    static void ClearCache();

    const std::string& name() const { return name_; }
    // Adds or replaces a state. The first state added becomes the default.
    void AddState(AnimatorState s);
    const AnimatorState* Find(std::string_view name) const;
    int IndexOf(std::string_view name) const;  // -1 when missing
    const std::vector<AnimatorState>& states() const { return states_; }
    const std::string& defaultState() const { return default_; }
    void SetDefaultState(std::string name) { default_ = std::move(name); }

private:
    std::string name_;
    std::vector<AnimatorState> states_;
    std::string default_;
};

struct AnimatorStateInfo {
    std::string name;
    float length = 0;
    float normalizedTime = 0;
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

class Animator : public Component, public Ticked {
    RT_COMPONENT(Animator, Component, "rt.Animator")
public:
    enum class UpdateMode { Normal = 0, UnscaledTime = 1 };
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    Animator() = default;
    explicit Animator(std::shared_ptr<AnimatorController> c) { SetController(std::move(c)); }
    ~Animator() override;

    const std::shared_ptr<AnimatorController>& controller() const { return controller_; }
    // Sets the controller and enters its default state.
    void SetController(std::shared_ptr<AnimatorController> c);
    bool SetController(std::string_view resourceName);
    // Adds a state to this animator's controller (one is made when there is none).
    void AddState(std::string name, float length, bool loop = false, std::string next = {});

    float speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s; }
    UpdateMode updateMode = UpdateMode::Normal;
    bool keepAnimatorStateOnDisable = false;

    // `layer` is accepted for the engine's signature; there is one layer.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);
    bool HasState(int layer, std::string_view state) const;
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
    // The current state's name; empty without one.
    const std::string& currentState() const;
    // Back to the default state at time 0.
    void Rebind();

    void Tick(float scaledDelta, float unscaledDelta) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Enter(int index, float time);
    const AnimatorState* Current() const;

    std::shared_ptr<AnimatorController> controller_;
    int current_ = -1;  // index into the controller's states (never removed)
    float time_ = 0;
    float speed_ = 1;
};

}  // namespace rt
