/*
 * Builds the puzzle's pooled effects, ready markers, trail and score popups in code. Register()
 * runs three groups of calls to Add, which files a factory in rt::Templates under a lowercased
 * name. When a factory runs, it creates a root object, attaches the handler component, and then
 * lets a dressing function hang sprites, particles, trails or labels on it. Where a handler has to
 * drive a part later, the dressing function stores a reference to that part in the handler's
 * fields. The helpers Child, Picture, Burst and Label do the shared assembly, so the registrations
 * mostly hold tuning values.
 */
#include "puzzle/PuzzleEffects.h"

#include "runtime/render/Animator.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "pool/VHPool.h"
#include "puzzle/EffectViews.h"
#include "puzzle/ScorePopups.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/store/Resources.h"
#include "ui/AnimateShine.h"
#include "util/SpriteNames.h"

namespace PuzzleEffects {
namespace {

namespace names = plk::SpriteNames;
using GO = rt::Ref<rt::GameObject>;

// Converts channels from 0..255 to the 0..1 floats of rt::Color, without clamping. An alpha of 170
// becomes 170 / 255, about 0.67.
constexpr rt::Color Bytes(int r, int g, int b, int a = 255) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
constexpr rt::Color kWhite = rt::Color::White();
// Bubble pictures are drawn for a view scale of 1.8 (one board cell).
constexpr float kBallScale = 1.8f;

// The atlas, or none without it. A run with no resource folders at all (the rules' tests)
// draws nothing and logs nothing; with resources, a missing atlas is an error worth a line.
std::shared_ptr<rt::SpriteCollection> Atlas(std::string_view name) {
    if (rt::Resources::Roots().empty()) return nullptr;
    return rt::SpriteCollection::Load(name);
}

// An inactive child is switched off before it is returned, so the caller adds its components and
// its own children under an object that is already inactive.
GO Child(const GO& parent, std::string name, bool active = true) {
    GO go = rt::GameObject::Create(std::move(name), parent);
    if (!active) go->SetActive(false);
    return go;
}

// Returns a renderer even when the atlas is missing: colour, order and scale are still set and
// only the sprite stays unassigned. Handlers that keep the result therefore get a component either
// way.
rt::Ref<rt::SpriteRenderer> Picture(const GO& go, std::string_view collection, std::string_view sprite,
                                    rt::Color color = kWhite, float scale = 1, int order = EFFECT_ORDER) {
    auto r = go->AddComponent<rt::SpriteRenderer>();
    if (auto atlas = Atlas(collection)) r->SetSprite(atlas, sprite);
    r->SetColor(color);
    r->SetSortingOrder(order);
    // The scale goes on the object's transform, not on the renderer, so anything parented under
    // the same object would be scaled too. Callers that need an unscaled neighbour, such as a
    // burst, put it on a sibling.
    if (scale != 1) go->transform().SetLocalScale({scale, scale, 1});
    return r;
}

// A quick spray of `count` particles (emitted over the first tenth of a second).
rt::Ref<rt::ParticleSystem> Burst(const GO& go, int count, float lifetime, float speed, float size,
                                  const rt::MinMaxGradient& color, bool playOnAwake = true) {
    constexpr float kSpray = 0.1f;
    auto ps = go->AddComponent<rt::ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->SetLoop(false);
    ps->SetDuration(kSpray);
    ps->SetStartLifetime(lifetime);
    // The rate is derived from the wanted total: 12 particles over 0.1 s give 120 per second. With
    // looping off, emission ends after that one window, so duration and divisor must stay the same
    // constant.
    ps->SetRateOverTime(static_cast<float>(count) / kSpray);
    ps->startSpeed = speed;
    ps->startSize = size;
    ps->SetStartColor(color);
    // Added to an active object, it has already started once.
    if (!playOnAwake) ps->Stop(true, rt::ParticleSystem::StopBehavior::StopEmittingAndClear);
    return ps;
}

// The label is left without text; the popup templates store it in the handler's text field.
rt::Ref<rt::TextMesh> Label(const GO& go, float characterSize) {
    auto t = go->AddComponent<rt::TextMesh>();
    t->SetAnchor(rt::TextAnchor::MiddleCenter);
    t->SetAlignment(rt::TextAlignment::Center);
    t->SetCharacterSize(characterSize);
    t->SetSortingOrder(POPUP_ORDER);
    return t;
}

// A root of the template's name with its handler, dressed by `dress`.
template <class Handler>
void Add(std::string_view name, std::function<void(const GO&, Handler&)> dress = {}) {
    // The key is lowercased while the object keeps the spelling it was given, so names that differ
    // only in case share one entry.
    const std::string key = VHPool::Lower(name);
    // The first registration of a key wins. Running Register() again adds nothing, but it also
    // does not replace an existing template.
    if (rt::Templates::Has(key)) return;
    // The name is copied into an owned string because the factory outlives this call, and the view
    // passed in might not.
    rt::Templates::Register(key, [name = std::string(name), dress] {
        GO go = rt::GameObject::Create(name);
        auto handler = go->template AddComponent<Handler>();
        // The handler is attached first, so a dressing function can both read its defaults and
        // fill its fields. Calling an empty std::function would throw, hence the test.
        if (dress) dress(go, *handler);
        return go;
    });
}

// A timed effect whose picture is one sprite over a burst of particles.
template <class Handler>
void AddBurstEffect(std::string_view sprite, float scale, rt::MinMaxGradient particles, float lifetime) {
    // The sprite name is captured as a view, not copied, so callers must pass text that lives as
    // long as the template, like the string literals used below.
    Add<Handler>(Handler::POOL_NAME, [sprite, scale, particles, lifetime](const GO& go, Handler&) {
        Picture(Child(go, "picture"), names::EFFECTS, sprite, kWhite, scale);
        Burst(Child(go, "particles"), 12, lifetime, 1.5f, 0.25f, particles);
    });
}

void RegisterTimedEffects() {
    Add<MatchAnimationHandler>(MatchAnimationHandler::POOL_NAME, [](const GO& go, MatchAnimationHandler& h) {
        GO match = Child(go, "matchEffect", false);
        Picture(Child(match, "ring"), names::EFFECTS, "fx_ring", kWhite, 0.8f);
        // The handler's first colour is only the starting tint; both bursts are stored so that
        // they can be reached later. This one throws more, smaller and faster particles: at
        // constant speed they travel about 2.5 * 0.5 = 1.25 units, against 1.2 * 0.7 = 0.84 for
        // the second.
        h.particle1 = Burst(Child(match, "particle1"), 10, 0.5f, 2.5f, 0.2f, h.matchColors[0]);
        h.particle2 = Burst(Child(match, "particle2"), 6, 0.7f, 1.2f, 0.45f, h.matchColors[0]);
        h.matchEffect = match;
        GO rainbow = Child(go, "rainbowEffect", false);
        Picture(Child(rainbow, "sparkle"), names::EFFECTS, "fx_sparkle", kWhite, 1.5f);
        Burst(Child(rainbow, "particles"), 16, 0.8f, 2.5f, 0.3f,
              rt::MinMaxGradient(Bytes(255, 60, 60), Bytes(60, 120, 255)));
        h.rainbowEffect = rainbow;
    });
    Add<WoodCrashHandler>(WoodCrashHandler::POOL_NAME, [](const GO& go, WoodCrashHandler& h) {
        Picture(Child(go, "picture"), names::EFFECTS, "fx_wood_chip");
        // Created with playOnAwake off, so Burst stops and clears it and it stays silent until
        // something plays it through the handler.
        h.death = Burst(Child(go, "death"), 10, 1.0f, 1.8f, 0.3f, Bytes(176, 118, 62), false);
    });
    AddBurstEffect<IronCrashHandler>("fx_metal_shard", 1, Bytes(170, 176, 190), 1.0f);
    AddBurstEffect<ChainCrackerHandler>("fx_chain_link", 1, Bytes(176, 184, 198), 1.0f);
    AddBurstEffect<IceCrackerHandler>("fx_ice_shard", 1.2f, Bytes(180, 235, 255), 1.5f);
    AddBurstEffect<LightningFullHandler>("fx_bolt", 2, Bytes(255, 240, 120), 1.5f);
    AddBurstEffect<BurningBigHandler>("fx_flame", 2.5f, Bytes(255, 140, 30), 1.5f);
    AddBurstEffect<BurningSmallHandler>("fx_flame", 1.2f, Bytes(255, 140, 30), 1.2f);
    AddBurstEffect<MagicPangHandler>("fx_ring", 1.5f, rt::MinMaxGradient(Bytes(200, 90, 255), Bytes(90, 200, 255)),
                                     0.8f);
    AddBurstEffect<PaintChangeHandler>("fx_paint_splash", 1.2f,
                                       rt::MinMaxGradient(Bytes(255, 255, 255), Bytes(255, 200, 80)), 1.2f);
}

void RegisterCompanions() {
    Add<BlackholeHandler>(BlackholeHandler::POOL_NAME, [](const GO& go, BlackholeHandler& h) {
        GO effect = Child(go, "effect", false);
        Picture(effect, names::EFFECTS, "fx_glow", Bytes(120, 60, 200, 160), 1.1f);
        h.effect = effect;
        GO spike = Child(go, "sprite");
        // One order above the glow, so the spinning sprite is drawn in front of it.
        h.sprite = Picture(spike, names::BALL, names::BUBBLE_SPECIAL[2], kWhite, kBallScale, EFFECT_ORDER + 1);
        auto spin = spike->AddComponent<ShineRotate>();
        spin->zSpeed = -90;
        h.rotate = spin;
    });
    Add<TailParticleHandler>(TailParticleHandler::POOL_NAME, [](const GO& go, TailParticleHandler& h) {
        auto trail = go->AddComponent<rt::TrailRenderer>();
        trail->time = 0.25f;
        trail->startWidth = 0.6f;
        trail->endWidth = 0;
        // A new trail point is added only after this much movement; a smaller step gives smoother
        // curves at the cost of more vertices.
        trail->minVertexDistance = 0.05f;
        trail->startColor = {1, 1, 1, 0.8f};
        trail->endColor = {1, 1, 1, 0};
        // Sorted just below the effect pictures, so the tail does not cover them.
        trail->SetSortingOrder(EFFECT_ORDER - 1);
        h.tr = trail;
    });
    Add<IceShineHandler>(IceShineHandler::POOL_NAME, [](const GO& go, IceShineHandler&) {
        Picture(Child(go, "shine"), names::EFFECTS, "fx_sparkle", {1, 1, 1, 0.85f}, 0.8f);
    });
    // The ready children of item bubbles and the beam: plain pooled pictures.
    Add<VHRecycler>(EffectNames::READY_BOMB, [](const GO& go, VHRecycler&) {
        Picture(Child(go, "glow"), names::EFFECTS, "fx_glow", Bytes(255, 120, 40, 170), 1.2f);
    });
    Add<VHRecycler>(EffectNames::READY_SHOCK, [](const GO& go, VHRecycler&) {
        Picture(Child(go, "bolt"), names::EFFECTS, "fx_bolt", Bytes(255, 240, 120, 220), 0.7f);
    });
    Add<VHRecycler>(EffectNames::READY_RAINBOW, [](const GO& go, VHRecycler&) {
        GO sparkle = Child(go, "sparkle");
        Picture(sparkle, names::EFFECTS, "fx_sparkle", kWhite, 1.3f);
        // The spin sits on the child, so the pooled root keeps its own rotation.
        sparkle->AddComponent<ShineRotate>()->zSpeed = 60;
    });
    Add<VHRecycler>(EffectNames::MAGIC_IDLE, [](const GO& go, VHRecycler&) {
        GO ring = Child(go, "ring");
        // About the bubble's own size: a larger ring reads as an effect area over its neighbours.
        Picture(ring, names::EFFECTS, "fx_ring", Bytes(200, 90, 255, 200), 0.7f);
        ring->AddComponent<ShineRotate>()->zSpeed = 120;
    });
    Add<VHRecycler>(EffectNames::BUBBLE_BEAM, [](const GO& go, VHRecycler&) {
        GO beam = Child(go, "beam", false);
        Picture(beam, names::EFFECTS, "fx_beam", {1, 1, 1, 0.9f});
        // The beam bubble's animator: resting, and the shot's flash.
        auto animator = go->AddComponent<rt::Animator>();
        animator->AddState("idle", 1.0f, true);
        animator->AddState("play", 0.5f, false);
        // The animator and this component live on the root because the beam child starts inactive;
        // it is handed over as a reference to be switched on.
        auto flash = go->AddComponent<BeamFlash>();
        flash->animator = animator;
        flash->beam = beam;
    });
}

void RegisterPopups() {
    Add<BubbleScoreHandler>(BubbleScoreHandler::POOL_NAME,
                            [](const GO& go, BubbleScoreHandler& h) { h.text = Label(go, 0.25f); });
    Add<BubbleComboScoreHandler>(BubbleComboScoreHandler::POOL_NAME, [](const GO& go, BubbleComboScoreHandler& h) {
        h.text = Label(go, 0.35f);
        h.text->SetLineSpacing(1.1f);
    });
    Add<PlusMinusHandler>(PlusMinusHandler::POOL_NAME, [](const GO& go, PlusMinusHandler& h) {
        // The order argument replaces the default EFFECT_ORDER, which puts this picture on the
        // same layer as the text popups.
        h.sprite = Picture(go, names::UI, names::PLUS_MINUS[0], kWhite, 1, POPUP_ORDER);
    });
    Add<RemainPlusMinusHandler>(RemainPlusMinusHandler::POOL_NAME,
                                [](const GO& go, RemainPlusMinusHandler& h) { h.text = Label(go, 0.3f); });
}

}  // namespace

void Register() {
    RegisterTimedEffects();
    RegisterCompanions();
    RegisterPopups();
}

}  // namespace PuzzleEffects
