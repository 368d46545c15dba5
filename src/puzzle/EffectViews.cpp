/*
 * Runs the pooled effects of the board: a timed effect starts its particles or children, then
 * waits in DestroyAfter and goes back to the pool. The shared base class numbers the uses of an
 * object, so a wait left from an earlier use cannot return it during a later one. The black hole
 * has no such wait; both of its messages pass through Apply, which sets picture, glow and spin,
 * before the colour is chosen. The beam flash instead follows its animator's state each frame.
 */
#include "puzzle/EffectViews.h"

#include "runtime/store/Resources.h"

#include <string>

#include "pool/VHPool.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/tween/Tween.h"
#include "ui/AnimateShine.h"

namespace {
// Converts 0-255 colour parts to the 0-1 range with full alpha, so 255 becomes 1.
constexpr rt::Color Bytes(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }
}  // namespace

// ---- PooledEffect ------------------------------------------------------------------------------

void PooledEffect::Destroy() {
    // The wait is stopped first, so it cannot fire after the object has been given back by hand.
    timer_.Kill();
    if (State == RECYCLE_STATE::OCCUPIED) VHPool::Abandon(gameObjectRef());
}

// The pool activates a free object as it hands it out; a parent shown again finds it occupied.
void PooledEffect::OnEnable() {
    // A new count makes a wait from the previous hand-out stale.
    if (State != RECYCLE_STATE::OCCUPIED) ++handout_;
}

void PooledEffect::DestroyAfter(float seconds) {
    timer_.Kill();
    // The wait remembers its own number. If a hand-out makes the count 1, this call makes it 2;
    // after the next hand-out it is 3, and a call still holding 2 does nothing.
    const uint32_t use = ++handout_;
    auto self = rt::RefOf(this);
    timer_ = rt::Tweens::DelayedCall(seconds, [self, use] {
                 if (self && self->handout_ == use && self->State == RECYCLE_STATE::OCCUPIED)
                     VHPool::Abandon(self->gameObjectRef());
             }).SetLink(rt::Ref<rt::Component>(self));
}

// ---- MatchAnimationHandler ---------------------------------------------------------------------

MatchAnimationHandler::MatchAnimationHandler()
    : matchColors{Bytes(228, 0, 12),   Bytes(85, 229, 55), Bytes(20, 55, 227),
                  Bytes(254, 150, 34), Bytes(250, 0, 172), Bytes(0, 185, 207)} {}

const rt::Color* MatchAnimationHandler::MatchColor(int32_t color) const {
    // A value such as RANDOM_COLOR (99) falls outside the six entries and gives null.
    if (color < 0 || color >= static_cast<int32_t>(matchColors.size())) return nullptr;
    return &matchColors[static_cast<size_t>(color)];
}

// A reused object can still have the child of its last pop switched on. Turning both off stops the
// two pops from mixing and lets the chosen child become active anew, which is what starts its
// particles.
void MatchAnimationHandler::HideChildren() {
    if (matchEffect) matchEffect->SetActive(false);
    if (rainbowEffect) rainbowEffect->SetActive(false);
}

void MatchAnimationHandler::StartAnimation(int32_t color) {
    HideChildren();
    if (const rt::Color* c = MatchColor(color)) {
        // The colours are set before matchEffect is switched on, because the particles start at
        // that moment.
        if (particle1) particle1->SetStartColor(rt::MinMaxGradient(*c));
        if (particle2)
            particle2->SetStartColor(rt::MinMaxGradient(rt::Color{c->r, c->g, c->b, PARTICLE2_ALPHA_MAX},
                                                        rt::Color{c->r, c->g, c->b, PARTICLE2_ALPHA_MIN}));
        // The particle systems play as the child becomes active.
        if (matchEffect) matchEffect->SetActive(true);
    }
    DestroyAfter(LIFETIME);
}

void MatchAnimationHandler::StartRainbowAnimation() {
    HideChildren();
    if (rainbowEffect) rainbowEffect->SetActive(true);
    DestroyAfter(LIFETIME);
}

// ---- the others --------------------------------------------------------------------------------

void WoodCrashHandler::Play(bool) {
    if (death) death->Play();
    DestroyAfter(LIFETIME);
}

void DropAnimationHandler::StartAnimation() {
    if (drop) {
        // Switching on a child that is already active would change nothing, so it goes off first.
        drop->SetActive(false);
        drop->SetActive(true);
    }
    DestroyAfter(LIFETIME);
}

// ---- BlackholeHandler --------------------------------------------------------------------------

void BlackholeHandler::Apply(std::string_view picture, bool active) {
    const bool isActive = active;
    this->isActive = active;
    // A fade still running would overwrite the colour the caller sets after this step.
    fade_.Kill();
    // An empty picture keeps the current sprite, while glow and spin still follow the new state.
    if (sprite && !picture.empty()) {
        // The first slash splits the text: "Ball" is looked up in the sprite's own collection,
        // "Set/Ball" loads collection "Set" and takes "Ball" from it. If no collection is found,
        // the old picture stays.
        const size_t slash = picture.find('/');
        if (slash == std::string_view::npos) {
            if (sprite->collection()) sprite->SetSprite(picture);
        } else if (auto c = rt::Resources::Roots().empty() ? nullptr : rt::SpriteCollection::Load(picture.substr(0, slash))) {
            sprite->SetSprite(c, picture.substr(slash + 1));
        }
    }
    if (effect) effect->SetActive(isActive);
    if (rotate) rotate->SetEnabled(isActive);
}

namespace {
// A value that is not a string becomes an empty view, which Apply treats as no change of picture.
std::string_view SpriteArg(const rt::Value& arg) {
    const rt::Value& v = arg["sprite"];
    return v.isString() ? std::string_view(v.asString()) : std::string_view{};
}
// Counts as active only for a real true; a number or text leaves the spike inactive.
bool ActiveArg(const rt::Value& arg) {
    const rt::Value& v = arg["isActive"];
    return v.isBool() && v.asBool();
}
}  // namespace

void BlackholeHandler::OnSetSprite(const rt::Value& arg) { SetSprite(SpriteArg(arg), ActiveArg(arg)); }
void BlackholeHandler::OnSetEffect(const rt::Value& arg) { SetEffect(SpriteArg(arg), ActiveArg(arg)); }

void BlackholeHandler::SetSprite(std::string_view picture, bool isActive) {
    Apply(picture, isActive);
    if (sprite) sprite->SetColor({1, 1, 1, isActive ? 1.0f : DIMMED_ALPHA});
}

void BlackholeHandler::SetEffect(std::string_view picture, bool isActive) {
    Apply(picture, isActive);
    if (!sprite) return;
    // Starts from the other state's alpha so that the change is visible: arming goes from about
    // 0.47 to 1, disarming the other way. The tween is kept in fade_ so that Apply and OnDisable
    // can stop it.
    sprite->SetColor({1, 1, 1, isActive ? DIMMED_ALPHA : 1.0f});
    fade_ = rt::Tweens::ColorTo(*sprite, {1, 1, 1, isActive ? 1.0f : DIMMED_ALPHA}, FADE_TIME);
}

// A fade left running would recolour the picture after the view has taken it again.
void BlackholeHandler::OnDisable() { fade_.Kill(); }

// ---- TailParticleHandler -----------------------------------------------------------------------

void TailParticleHandler::Clear() {
    if (tr) tr->Clear();
}

void BeamFlash::LateUpdate() {
    if (!beam) return;
    // Without an animator this is false, so the beam is hidden.
    const bool playing = animator && animator->currentState() == "play";
    // Compares first, so SetActive is called just when the state changes and not on every frame.
    if (beam->activeSelf() != playing) beam->SetActive(playing);
}
