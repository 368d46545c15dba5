#pragma once
// The short-lived pictures and bursts of the board, and the three companions a bubble view keeps
// while it needs them (the spike's black hole, the trail of a shot, the shine on ice).
//
// Every one is a pooled object: take it with VHPool::GetItem(POOL_NAME, parent), place it, start
// it. A timed effect gives itself back to the pool after its LIFETIME; a companion stays until
// its bubble view gives it back. The templates are registered by PuzzleEffects::Register().
//
// The timed return is a timed call that also fires while the effect's parent is hidden (a hidden
// board shows no stale crack when it comes back); it does nothing once the effect has been given
// back, even when the pool has handed the object out again since.
#include <array>
#include <cstdint>
#include <string_view>

#include "pool/VHRecycler.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/ClassInfo.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/Value.h"
#include "runtime/render/Animator.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/tween/Tween.h"

class ShineRotate;

// The shared part of the timed effects: the wait and the give-back.
class PooledEffect : public VHRecycler {
    RT_COMPONENT(PooledEffect, VHRecycler, "PooledEffect")
public:
    // The bubble view starts effects by message, whatever the effect's class: "Play",
    // "StartAnimation" (with a colour 0 to 5, or nothing) and "StartRainbowAnimation".
    static void BindHandlers(rt::HandlerTable& h) {
        h.Add("Play", &PooledEffect::OnPlay);
        h.Add("StartAnimation", &PooledEffect::OnStartAnimation);
        h.Add("StartRainbowAnimation", &PooledEffect::OnStartRainbowAnimation);
    }
    virtual void OnPlay() {}
    virtual void OnStartAnimation(const rt::Value&) {}
    virtual void OnStartRainbowAnimation() {}

    // Gives the object back to the pool now (once; nothing when it is not handed out).
    void Destroy();

protected:
    // Gives the object back after `seconds` of scaled time; a later call replaces the wait.
    void DestroyAfter(float seconds);
    void OnEnable() override;

private:
    rt::Tween timer_;
    uint32_t handout_ = 0;  // counts the pool's hand-outs (and starts) of this object
};

// The coloured pop of an ordinary bubble, or the rainbow pop of a bonus bubble.
class MatchAnimationHandler : public PooledEffect {
    RT_COMPONENT(MatchAnimationHandler, PooledEffect, "MatchAnimationHandler")
public:
    static constexpr const char* POOL_NAME = "MatchAnimation";
    static constexpr float LIFETIME = 1;
    // Alpha range of the second particle system's start colours.
    static constexpr float PARTICLE2_ALPHA_MAX = 168.0f / 255.0f;
    static constexpr float PARTICLE2_ALPHA_MIN = 121.0f / 255.0f;

    MatchAnimationHandler();

    rt::Ref<rt::GameObject> matchEffect;
    rt::Ref<rt::GameObject> rainbowEffect;
    rt::Ref<rt::ParticleSystem> particle1;
    rt::Ref<rt::ParticleSystem> particle2;
    std::array<rt::Color, 6> matchColors;  // by bubble colour 0 to 5

    // The pop in bubble colour `color` (0 to 5). A colour outside the table shows nothing; the
    // effect still goes back to the pool after its time.
    void StartAnimation(int32_t color);
    void StartRainbowAnimation();
    void OnStartAnimation(const rt::Value& color) override {
        StartAnimation(color.isNumber() ? static_cast<int32_t>(color.toNumber()) : 0);
    }
    void OnStartRainbowAnimation() override { StartRainbowAnimation(); }

    // The pop's colour, or none for a colour outside the table.
    const rt::Color* MatchColor(int32_t color) const;

private:
    void HideChildren();
};

// Effects whose picture is all in the template: Play() only times their return.
template <int MILLIS>
class PlayedEffect : public PooledEffect {
public:
    static constexpr float LIFETIME = MILLIS / 1000.0f;
    void Play() { DestroyAfter(LIFETIME); }
    void OnPlay() override { Play(); }
};

class WoodCrashHandler : public PooledEffect {
    RT_COMPONENT(WoodCrashHandler, PooledEffect, "WoodCrashHandler")
public:
    static constexpr const char* POOL_NAME = "WoodCrash";
    static constexpr float LIFETIME = 1.2f;
    rt::Ref<rt::ParticleSystem> death;
    // `isDeath` does not change the picture: a wood bubble cracks the same way whether or not
    // it breaks.
    void Play(bool isDeath = false);
    void OnPlay() override { Play(); }
};

class IronCrashHandler : public PlayedEffect<1200> {
    RT_COMPONENT(IronCrashHandler, PooledEffect, "IronCrashHandler")
public:
    static constexpr const char* POOL_NAME = "IronCrash";
};

class ChainCrackerHandler : public PlayedEffect<1200> {
    RT_COMPONENT(ChainCrackerHandler, PooledEffect, "ChainCrackerHandler")
public:
    static constexpr const char* POOL_NAME = "ChainCracker";
};

class IceCrackerHandler : public PlayedEffect<2000> {
    RT_COMPONENT(IceCrackerHandler, PooledEffect, "IceCrackerHandler")
public:
    static constexpr const char* POOL_NAME = "IceCracker";
};

class LightningFullHandler : public PlayedEffect<2000> {
    RT_COMPONENT(LightningFullHandler, PooledEffect, "LightningFullHandler")
public:
    static constexpr const char* POOL_NAME = "LightningFull";
};

class BurningBigHandler : public PlayedEffect<2000> {
    RT_COMPONENT(BurningBigHandler, PooledEffect, "BurningBigHandler")
public:
    static constexpr const char* POOL_NAME = "BurningBig";
};

class BurningSmallHandler : public PlayedEffect<2000> {
    RT_COMPONENT(BurningSmallHandler, PooledEffect, "BurningSmallHandler")
public:
    static constexpr const char* POOL_NAME = "BurningSmall";
};

class MagicPangHandler : public PlayedEffect<1000> {
    RT_COMPONENT(MagicPangHandler, PooledEffect, "MagicPangHandler")
public:
    static constexpr const char* POOL_NAME = "MagicPang";
};

// Effects started with StartAnimation() instead of Play().
template <int MILLIS>
class AnimatedEffect : public PooledEffect {
public:
    static constexpr float LIFETIME = MILLIS / 1000.0f;
    void StartAnimation() { DestroyAfter(LIFETIME); }
    void OnStartAnimation(const rt::Value&) override { StartAnimation(); }
};

class PaintChangeHandler : public AnimatedEffect<2000> {
    RT_COMPONENT(PaintChangeHandler, PooledEffect, "PaintChangeHandler")
public:
    static constexpr const char* POOL_NAME = "PaintChange";
};

// Kept for a paint splash over a match; nothing shows it yet, so it has no template.
class PaintMatchEffectHandler : public AnimatedEffect<2000> {
    RT_COMPONENT(PaintMatchEffectHandler, PooledEffect, "PaintMatchEffectHandler")
};

// A falling sparkle; nothing shows it yet, so it has no template.
class DropAnimationHandler : public PooledEffect {
    RT_COMPONENT(DropAnimationHandler, PooledEffect, "DropAnimationHandler")
public:
    static constexpr float LIFETIME = 1;
    rt::Ref<rt::GameObject> drop;
    // Restarts the `drop` child (off and on again) and times the return.
    void StartAnimation();
    void OnStartAnimation(const rt::Value&) override { StartAnimation(); }
};

// The spike picture of a spike or switch-spike bubble, with its glow and spin while active.
// A picture is a sprite name of the template's collection ("Ball"), or "Collection/name".
class BlackholeHandler : public VHRecycler {
    RT_COMPONENT(BlackholeHandler, VHRecycler, "BlackholeHandler")
public:
    static constexpr const char* POOL_NAME = "BlackHole";
    static constexpr float DIMMED_ALPHA = 120.0f / 255.0f;
    static constexpr float FADE_TIME = 0.3f;
    // The bubble view's messages "SetSprite" and "SetEffect" carry
    // {"sprite": "<collection>/<name>", "isActive": bool}.
    static void BindHandlers(rt::HandlerTable& h) {
        h.Add("SetSprite", &BlackholeHandler::OnSetSprite);
        h.Add("SetEffect", &BlackholeHandler::OnSetEffect);
    }
    void OnSetSprite(const rt::Value& arg);
    void OnSetEffect(const rt::Value& arg);

    rt::Ref<rt::SpriteRenderer> sprite;
    rt::Ref<ShineRotate> rotate;
    rt::Ref<rt::GameObject> effect;
    bool isActive = false;  // the spike is armed

    // At once: opaque and spinning with the glow when active, dimmed and still when not.
    void SetSprite(std::string_view picture, bool isActive);
    // The switch-spike toggle: the same, with the colour fading over FADE_TIME from the other
    // state's alpha.
    void SetEffect(std::string_view picture, bool isActive);

protected:
    void OnDisable() override;

private:
    void Apply(std::string_view picture, bool isActive);
    rt::Tween fade_;
};

// The beam bubble's flash: its long beam picture shows only while the animator plays the shot
// ("play"), not while the bubble rests in the queue or on the board.
class BeamFlash : public rt::Component {
    RT_COMPONENT(BeamFlash, rt::Component, "BeamFlash")
public:
    rt::Ref<rt::Animator> animator;
    rt::Ref<rt::GameObject> beam;

protected:
    void LateUpdate() override;
};

// The trail behind a flying shot or the charging sparkle.
class TailParticleHandler : public VHRecycler {
    RT_COMPONENT(TailParticleHandler, VHRecycler, "TailParticleHandler")
public:
    static constexpr const char* POOL_NAME = "Tail";
    rt::Ref<rt::TrailRenderer> tr;
    // Erases the trail drawn so far (after a jump, so no streak joins the two places).
    void Clear();
};

// The shine on an ice bubble near the bottom of the board; all in its template.
class IceShineHandler : public VHRecycler {
    RT_COMPONENT(IceShineHandler, VHRecycler, "IceShineHandler")
public:
    static constexpr const char* POOL_NAME = "IceShine";
};

// The plain pooled children of item bubbles (no handler of their own).
namespace EffectNames {
inline constexpr const char* READY_BOMB = "ReadyBomb";
inline constexpr const char* READY_SHOCK = "ReadyShock";
inline constexpr const char* READY_RAINBOW = "ReadyRainbow";
inline constexpr const char* MAGIC_IDLE = "MagicIdle";
inline constexpr const char* BUBBLE_BEAM = "BubbleBeam";
}  // namespace EffectNames
