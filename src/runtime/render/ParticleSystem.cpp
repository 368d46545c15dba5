/*
 * Works out every particle fact from a clock and a few time marks instead of storing particles.
 * Play resets the marks, Tick advances elapsed_, and Stop and Clear record stopAt_ and clearedAt_.
 * EmitEnd, LastEmission and Emitted combine these with the settings to tell what is emitting,
 * alive or counted. Enabling lists the system for drawing and joins the Animate pass; disabling
 * undoes both.
 */
#include "runtime/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rt {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Infinity becomes 0 too, not only negative values and NaN.
float NonNegative(float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; }

}  // namespace

Color MinMaxGradient::Evaluate(float t) const {
    if (mode == Mode::Color) return color;
    return Color::Lerp(colorMin, colorMax, mathf::Clamp01(t));
}

namespace {
// Never destroyed, like the camera list: components outliving static destruction still find it.
std::vector<ParticleSystem*>& Listed() {
    static auto* v = new std::vector<ParticleSystem*>;
    return *v;
}
void Unlist(ParticleSystem* p) {
    auto& v = Listed();
    v.erase(std::remove(v.begin(), v.end(), p), v.end());
}
}  // namespace

ParticleSystem::~ParticleSystem() {
    // The list holds raw pointers, so a system destroyed while listed has to leave it here.
    if (listed_) Unlist(this);
}

std::vector<Ref<ParticleSystem>> ParticleSystem::AllEnabled() {
    std::vector<Ref<ParticleSystem>> out;
    out.reserve(Listed().size());
    for (ParticleSystem* p : Listed()) out.push_back(RefOf(p));
    return out;
}

void ParticleSystem::SetDuration(float d) { duration_ = NonNegative(d); }
void ParticleSystem::SetStartDelay(float d) { startDelay_ = NonNegative(d); }
void ParticleSystem::SetStartLifetime(float s) { lifetime_ = NonNegative(s); }
void ParticleSystem::SetRateOverTime(float r) { rate_ = NonNegative(r); }

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
    if (!withChildren) {
        f(*this);
        return;
    }
    // This system is reached only through the search, which therefore has to return the object's
    // own component too.
    for (auto& ps : gameObject().GetComponentsInChildren<ParticleSystem>())
        if (ps) f(*ps);
}

float ParticleSystem::EmitEnd() const {
    float end = loop_ ? kInf : startDelay_ + duration_;
    // A stop also ends a looping system, whose own end is infinite.
    if (stopAt_ >= 0) end = std::min(end, stopAt_);
    return end;
}

float ParticleSystem::LastEmission() const {
    const float to = std::min(elapsed_, EmitEnd());
    float last = -1;
    if (to < startDelay_) return last;
    // A steady rate emits right up to the end of the window, so its last emission is `to` itself.
    if (rate_ > 0 && to > startDelay_) last = to;
    for (const Burst& b : bursts_) {
        if (b.count <= 0 || b.time < 0 || b.time > duration_) continue;
        const float first = startDelay_ + b.time;
        if (first > to) continue;
        float t = first;
        // The latest repeat not after `to`: with first = 1, duration 5 and to = 13 this is 1 +
        // floor(12 / 5) * 5 = 11.
        if (loop_ && duration_ > 0) t = first + std::floor((to - first) / duration_) * duration_;
        last = std::max(last, t);
    }
    // Emissions before the last Clear do not count. After a clearing stop clearedAt_ is infinite,
    // so the result is -1.
    return last >= clearedAt_ ? last : -1.0f;
}

float ParticleSystem::Emitted(float from, float to) const {
    if (to <= from) return 0;
    float n = rate_ * (to - from);
    for (const Burst& b : bursts_) {
        if (b.count <= 0 || b.time < 0 || b.time > duration_) continue;
        const float first = startDelay_ + b.time;
        // Windows are half-open, [from, to): consecutive steps share no instant, and a burst at
        // the very start is emitted on the first step instead of never.
        if (!loop_ || duration_ <= 0) {
            if (first >= from && first < to) n += static_cast<float>(b.count);
            continue;
        }
        // Cycles k with from <= first + k * duration < to.
        const double kLo = std::ceil((static_cast<double>(from) - first) / duration_);
        // The -1 keeps `to` itself out: with first = 1, duration 5 and the window [1, 11), kLo is
        // 0 and kHi is 2 - 1 = 1, so two bursts count and the one at 11 is left to the next
        // window.
        const double kHi = std::ceil((static_cast<double>(to) - first) / duration_) - 1;
        // Clamping kLo drops cycles before the first; the outer max gives 0 when no burst falls in
        // the window.
        const double cycles = std::max(0.0, kHi - std::max(0.0, kLo) + 1);
        n += static_cast<float>(cycles * b.count);
    }
    return n;
}

bool ParticleSystem::SelfAlive() const {
    if (cleared_ && state_ == State::Stopped) return false;
    if (state_ != State::Stopped && elapsed_ < EmitEnd()) return true;  // more to come
    const float last = LastEmission();
    // Emission is over, so only particles already out matter: a last emission at 5 with lifetime 3
    // keeps the system alive while elapsed_ is below 8.
    return last >= 0 && elapsed_ < last + lifetime_;
}

bool ParticleSystem::isEmitting() const {
    return state_ == State::Playing && elapsed_ >= startDelay_ && elapsed_ < EmitEnd();
}

bool ParticleSystem::IsAlive(bool withChildren) const {
    if (SelfAlive()) return true;
    if (!withChildren) return false;
    for (auto& ps : gameObject().GetComponentsInChildren<ParticleSystem>())
        if (ps && ps.get() != this && ps->SelfAlive()) return true;
    return false;
}

float ParticleSystem::time() const {
    const float t = elapsed_ - startDelay_;
    if (t <= 0) return 0;
    // With no delay and duration 5, an elapsed time of 12 reads as 2.
    if (loop_) return duration_ > 0 ? std::fmod(t, duration_) : 0.0f;
    return std::min(t, duration_);
}

int ParticleSystem::particleCount() const {
    if (!SelfAlive()) return 0;
    // Only particles emitted within the last lifetime are still out: a looping system at elapsed
    // 10, lifetime 3 and rate 10 counts the window 7 to 10, about 30 particles.
    const float from = std::max({elapsed_ - lifetime_, clearedAt_, startDelay_});
    const float to = std::min(elapsed_, EmitEnd());
    const float n = Emitted(from, to);
    return std::min(maxParticles, mathf::FloorToInt(n));
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        // Resuming keeps the clock and marks; only a start from Stopped resets them.
        if (ps.state_ == State::Paused) {
            ps.state_ = State::Playing;
            return;
        }
        if (ps.state_ == State::Playing) return;
        ps.state_ = State::Playing;
        ps.elapsed_ = 0;
        ps.stopAt_ = -1;
        ps.cleared_ = false;
        ps.clearedAt_ = 0;
    });
}

void ParticleSystem::Stop(bool withChildren, StopBehavior behavior) {
    ForSelfAndChildren(withChildren, [behavior](ParticleSystem& ps) {
        // Taken before the state changes and only once, so a second Stop cannot move the mark. The
        // min keeps an end that emission had already reached by itself.
        if (ps.state_ != State::Stopped && ps.stopAt_ < 0) ps.stopAt_ = std::min(ps.elapsed_, ps.EmitEnd());
        ps.state_ = State::Stopped;
        if (behavior == StopBehavior::StopEmittingAndClear) {
            ps.cleared_ = true;
            ps.clearedAt_ = kInf;
        }
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        if (ps.state_ == State::Playing) ps.state_ = State::Paused;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    // Emission goes on; only what came out before this moment stops counting.
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.clearedAt_ = ps.elapsed_; });
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    ForSelfAndChildren(withChildren, [t, restart](ParticleSystem& ps) {
        if (restart) {
            // Play ignores a playing system and merely resumes a paused one, so Stopped is forced
            // first to get a full restart. Play(false) suffices because the outer walk visits the
            // children.
            ps.state_ = State::Stopped;
            ps.Play(false);
        } else if (ps.state_ != State::Playing) {
            ps.state_ = State::Playing;
        }
        ps.Tick(t, t);
        // Left paused, so the simulated moment holds until Play resumes it.
        if (ps.state_ == State::Playing) ps.state_ = State::Paused;
    });
}

void ParticleSystem::Tick(float scaledDelta, float unscaledDelta) {
    if (state_ == State::Paused) return;
    // A stopped system still advances while particles are out, so that they can die.
    if (state_ == State::Stopped && !SelfAlive()) return;
    const float dt = (useUnscaledTime ? unscaledDelta : scaledDelta) * simulationSpeed;
    // Zero, negative and non-finite steps are skipped, so time does not run backwards.
    if (std::isfinite(dt) && dt > 0) elapsed_ += dt;
    // The end of emission alone does not stop the system: it stays Playing until its last particle
    // is gone.
    if (state_ == State::Playing && elapsed_ >= EmitEnd() && !SelfAlive()) state_ = State::Stopped;
}

void ParticleSystem::OnEnable() {
    if (!listed_) {
        Listed().push_back(this);
        listed_ = true;
    }
    RendererTicker::Add(*this, RendererTicker::Pass::Animate);
    if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    if (listed_) {
        Unlist(this);
        listed_ = false;
    }
    RendererTicker::Remove(*this, RendererTicker::Pass::Animate);
    // Stopped rather than Paused, so the next Play starts from zero. Children are not touched
    // here.
    state_ = State::Stopped;
    cleared_ = true;
    clearedAt_ = kInf;
}

}  // namespace rt
