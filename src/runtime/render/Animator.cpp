/*
 * Builds lists of named states from JSON or code and runs a playhead over them for each animator.
 * Controllers loaded by resource name are shared through a cache, while the current index and time
 * belong to the animator. Rebind, Play and the hand-overs in Tick change state through Enter,
 * which sets index and time together. Tick runs from the RendererTicker registration made in
 * OnEnable and dropped in OnDisable.
 */
#include "runtime/render/Animator.h"

#include <cmath>
#include <map>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/kernel/Resets.h"

namespace rt {
namespace {

// The first use registers the reset hook, once, so a World reset empties the cache. The
// transparent comparator std::less<> lets Load search by string_view without building a string.
std::map<std::string, std::shared_ptr<AnimatorController>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<AnimatorController>, std::less<>> cache;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Resets::Add("AnimatorController", [] { AnimatorController::ClearCache(); }, Resets::World);
    }
    return cache;
}

const std::string kNoName;

}  // namespace

// --- AnimatorController ----------------------------------------------------------------------

std::shared_ptr<AnimatorController> AnimatorController::Load(std::string_view resourceName) {
    auto& cache = Cache();
    if (auto it = cache.find(resourceName); it != cache.end()) return it->second;
    // A name that fails the check takes the same path as a missing resource: an error is logged
    // and null returned.
    auto json = Resources::IsSafeName(resourceName) ? Resources::LoadJson(resourceName) : std::nullopt;
    if (!json) {
        Log::Error("Animator controller not found: " + std::string(resourceName));
        return nullptr;
    }
    auto c = FromJson(*json, std::string(resourceName));
    // Only successes are stored, so a failed name is tried again on the next call. Callers that
    // load the same name share one controller object.
    if (c) cache.emplace(std::string(resourceName), c);
    return c;
}

// Only a missing state list makes the result null. A state without a name is skipped, and an
// optional field that is missing or of the wrong type keeps its AnimatorState default.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::ordered_json& j, std::string name) {
    if (!j.is_object() || !j.contains("states") || !j["states"].is_array()) {
        Log::Error("Animator controller " + name + " has no state list");
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>(name);
    for (auto& s : j["states"]) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
            Log::Warning("Animator controller " + name + ": a state without a name is skipped");
            continue;
        }
        AnimatorState st;
        st.name = s["name"].get<std::string>();
        if (auto v = s.find("length"); v != s.end() && v->is_number()) st.length = v->get<float>();
        if (!std::isfinite(st.length) || st.length < 0) st.length = 0;
        if (auto v = s.find("loop"); v != s.end() && v->is_boolean()) st.loop = v->get<bool>();
        if (auto v = s.find("speed"); v != s.end() && v->is_number()) st.speed = v->get<float>();
        if (auto v = s.find("next"); v != s.end() && v->is_string()) st.next = v->get<std::string>();
        c->AddState(std::move(st));
    }
    // Replaces the default that AddState took from the first state. The name is not checked here;
    // if no state has it, Rebind finds index -1 and the animator has no current state.
    if (auto d = j.find("default"); d != j.end() && d->is_string()) c->SetDefaultState(d->get<std::string>());
    return c;
}

void AnimatorController::ClearCache() { Cache().clear(); }

void AnimatorController::AddState(AnimatorState s) {
    if (default_.empty()) default_ = s.name;
    // Replacing in place keeps every index stable, so the current_ of animators using this
    // controller still points at the state of that name.
    for (auto& old : states_)
        if (old.name == s.name) {
            old = std::move(s);
            return;
        }
    states_.push_back(std::move(s));
}

int AnimatorController::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

const AnimatorState* AnimatorController::Find(std::string_view name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &states_[static_cast<size_t>(i)];
}

// --- Animator --------------------------------------------------------------------------------

Animator::~Animator() = default;

// The pointer leads into the controller's vector, so it must not be kept across an AddState, which
// may reallocate it.
const AnimatorState* Animator::Current() const {
    if (!controller_ || current_ < 0 || current_ >= static_cast<int>(controller_->states().size())) return nullptr;
    return &controller_->states()[static_cast<size_t>(current_)];
}

void Animator::Enter(int index, float time) {
    current_ = index;
    time_ = time;
}

void Animator::SetController(std::shared_ptr<AnimatorController> c) {
    controller_ = std::move(c);
    Rebind();
}

bool Animator::SetController(std::string_view resourceName) {
    auto c = AnimatorController::Load(resourceName);
    if (!c) return false;
    SetController(std::move(c));
    return true;
}

// Only the first state triggers Rebind; adding later ones leaves the playing state and its time
// alone. The name parameter hides the name() method, hence this->name().
void Animator::AddState(std::string name, float length, bool loop, std::string next) {
    if (!controller_) controller_ = std::make_shared<AnimatorController>(gameObjectRef() ? this->name() : std::string());
    const bool first = controller_->states().empty();
    controller_->AddState({std::move(name), std::isfinite(length) && length > 0 ? length : 0.0f, loop, 1, std::move(next)});
    if (first) Rebind();
}

void Animator::Rebind() {
    Enter(controller_ ? controller_->IndexOf(controller_->defaultState()) : -1, 0);
}

void Animator::Play(std::string_view state, int, float normalizedTime) {
    const int index = controller_ ? controller_->IndexOf(state) : -1;
    if (index < 0) {
        Log::Warning("Animator on " + (gameObjectRef() ? this->name() : std::string()) + ": no state named \"" +
                     std::string(state) + "\"");
        return;
    }
    const AnimatorState& s = controller_->states()[static_cast<size_t>(index)];
    // Negative infinity is kKeepTime, meaning no time was given. An explicit 0 therefore restarts
    // the current state, while the default lets it go on.
    if (std::isinf(normalizedTime) && normalizedTime < 0) {
        if (index == current_) return;  // already playing: goes on
        normalizedTime = 0;
    }
    if (std::isnan(normalizedTime)) normalizedTime = 0;
    // Normalised time becomes seconds here: 0.5 in a state of length 2 enters at 1 second.
    Enter(index, normalizedTime * s.length);
}

bool Animator::HasState(int, std::string_view state) const { return controller_ && controller_->Find(state); }

// Without a current state the result has an empty name, so IsName is false for every query.
// Otherwise 0.75 seconds into a state of length 0.5 reads 1.5.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int) const {
    AnimatorStateInfo info;
    const AnimatorState* s = Current();
    if (!s) return info;
    info.name = s->name;
    info.length = s->length;
    info.speed = s->speed;
    info.loop = s->loop;
    info.normalizedTime = s->length > 0 ? time_ / s->length : 1.0f;
    return info;
}

const std::string& Animator::currentState() const {
    const AnimatorState* s = Current();
    return s ? s->name : kNoName;
}

void Animator::Tick(float scaledDelta, float unscaledDelta) {
    const AnimatorState* s = Current();
    if (!s) return;
    const float dt = (updateMode == UpdateMode::UnscaledTime ? unscaledDelta : scaledDelta) * speed_ * s->speed;
    if (!std::isfinite(dt)) return;
    // The whole delta is scaled by the speed of the state that was current when the tick began,
    // even if a hand-over follows.
    time_ += dt;
    // Hand-overs at the end of non-looping states (bounded, in case of a cycle of zero lengths).
    for (int hops = 0; hops < 8; ++hops) {
        // Several short states can pass in one tick. With "play" of length 0.5 followed by "idle",
        // time 0.48 plus 0.1 gives 0.58, so "idle" is entered at 0.08.
        s = Current();
        if (!s || s->loop || s->next.empty() || time_ < s->length) break;
        const int next = controller_->IndexOf(s->next);
        // An unknown follower leaves the state in place, with its time still growing.
        if (next < 0) break;
        Enter(next, time_ - s->length);
    }
}

void Animator::OnEnable() {
    // Rebind also discards a state chosen by Play while the animator was disabled, unless the keep
    // flag is set.
    if (!keepAnimatorStateOnDisable) Rebind();
    RendererTicker::Add(*this, RendererTicker::Pass::Animate);
}

void Animator::OnDisable() { RendererTicker::Remove(*this, RendererTicker::Pass::Animate); }

}  // namespace rt
