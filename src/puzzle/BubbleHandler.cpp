/*
 * Shows one bubble and plays what happens to it. SetData binds a record, clears what the last use
 * left behind and dresses the layers for the record's kind, with glows, tails and effects taken
 * from the pool. The coroutines then play pops, falls and changes; those with a Report callback
 * pass on the points at the end of a frame, so that the turn can go on. They hold a handle to the
 * view and test it after their waits, because the view can be destroyed meanwhile. OnDisable
 * finishes tweens and gives companions back before the view is used again.
 */
#include "puzzle/BubbleHandler.h"

#include <algorithm>
#include <string>

#include "audio/VHSoundHelper.h"
#include "pool/VHPool.h"
#include "puzzle/PuzzleCtrl.h"
#include "puzzle/ScorePopups.h"
#include "runtime/kernel/Resets.h"
#include "runtime/kernel/Value.h"
#include "runtime/physics/Collider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/render/Animator.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TrailRenderer.h"
#include "runtime/tween/Sequence.h"
#include "runtime/store/Resources.h"
#include "runtime/tween/Tween.h"
#include "util/Coordinate.h"
#include "util/SpriteNames.h"

namespace SN = plk::SpriteNames;
using BT = BubbleType;

namespace {

// The resting size of the picture layers. InitSpriteObj sets it, and the morph and cloud tweens
// come back to it.
constexpr float kLayerScale = 1.8f;
constexpr rt::Vec3 kLayerScale3{kLayerScale, kLayerScale, 1};
constexpr float kGhostAlpha = 120.f / 255.f;

// A seed of its own, so that a run's view draws do not move the rules' draws.
PuzzleRandom& ViewRandom() {
    // Built on first use, so the reset below can reach it regardless of the order in which static
    // objects are set up.
    static PuzzleRandom random;
    return random;
}
// The variable exists for its initialiser, which registers the reseeding at program start.
[[maybe_unused]] const bool kReset =
    rt::Resets::Add("BubbleHandler", [] { ViewRandom().Seed(std::random_device{}()); });

void Send(const BubbleHandler::Report& callback, const rt::Ref<BubbleHandler>& self, int32_t points) {
    if (callback) callback(self, points);
}

// An index outside the table, such as -1 or a pair value, gives an empty name instead of reading
// past the end. SetPicture turns an empty name into a blank layer.
template <size_t N>
BubbleHandler::Picture At(const std::array<BubbleHandler::Picture, N>& table, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < N ? table[static_cast<size_t>(index)] : BubbleHandler::Picture{};
}

void Sound(std::string_view clip) { VHSoundHelper::Play(clip, false, 1); }

// --- Effect starts -------------------------------------------------------------------------------
// The effect views and companions of the board are started by message, each handled by the view
// of that template: "Play" (the crash, crack, burn, lightning and magic effects),
// "StartAnimation" with a colour 0 to 5 or none (the pop effect, the paint splash),
// "StartRainbowAnimation" (the rainbow pop), and for the spike child "SetSprite" / "SetEffect"
// with {"sprite": "Ball/<name>", "isActive": bool}. An object without a handler ignores them.
void Play(const rt::Ref<rt::GameObject>& fx) {
    if (fx) fx->SendMessage("Play");
}
void StartAnimation(const rt::Ref<rt::GameObject>& fx, const rt::Value& arg = {}) {
    if (fx) fx->SendMessage("StartAnimation", arg);
}
void StartRainbowAnimation(const rt::Ref<rt::GameObject>& fx) {
    if (fx) fx->SendMessage("StartRainbowAnimation");
}
void SpikeMessage(const rt::Ref<rt::GameObject>& hole, std::string_view message, BubbleHandler::Picture picture,
                  bool isActive) {
    if (!hole) return;
    rt::Dict d;
    d.Set("sprite", std::string(SN::BALL) + "/" + std::string(picture));
    d.Set("isActive", isActive);
    hole->SendMessage(message, rt::Value(std::move(d)));
}

}  // namespace

PuzzleRandom& BubbleHandler::Random() { return ViewRandom(); }

// The instance ID keeps the tweens of different views apart, so ending one bounce leaves the
// others running.
std::string BubbleHandler::BounceId() const { return std::to_string(gameObject().GetInstanceID()); }
// A separate ID, so that finishing a bounce does not end the cloud's sway.
std::string BubbleHandler::CloudId() const { return BounceId() + "Cloud"; }

// --- wake, pictures and the layers -------------------------------------------------------------

void BubbleHandler::Awake() {
    // A missing child or component gives an empty handle. The code below tests for that, so a
    // template without one of these children still works.
    const auto layer = [this](const char* name) {
        auto child = gameObject().FindChild(name);
        return child ? child->GetComponent<rt::SpriteRenderer>() : rt::Ref<rt::SpriteRenderer>();
    };
    const auto particle = [this](const char* name) {
        auto child = gameObject().FindChild(name);
        return child ? child->GetComponent<rt::ParticleSystem>() : rt::Ref<rt::ParticleSystem>();
    };
    sprite = layer("sprite");
    sprite2 = layer("sprite2");
    bubbleIn = layer("bubbleIn");
    smokeParticle = particle("smoke");
    cloudDeathParticle = particle("cloudDeath");
    rigid = GetComponent<rt::Rigidbody2D>();
    col = GetComponent<rt::CircleCollider2D>();
    LoadPictures();
}

void BubbleHandler::LoadPictures() {
    // Both Awake and SetData call this, whichever comes first. The flag is set before the work, so
    // a collection that fails to load is not tried again for this view.
    if (loaded_) return;
    loaded_ = true;
    // Without resource folders (the rules' tests) the layers stay empty and nothing is logged.
    if (!rt::Resources::Roots().empty()) ball_ = rt::SpriteCollection::Load(SN::BALL);
    std::copy(SN::BUBBLE_SPECIAL.begin(), SN::BUBBLE_SPECIAL.end(), specialBubbleSprites.begin());
    std::copy(SN::BUBBLE.begin(), SN::BUBBLE.end(), bubbleSprites.begin());
    std::copy(SN::BUBBLE_HALF.begin(), SN::BUBBLE_HALF.end(), bubbleDuoSprites.begin());
    std::copy(SN::BUBBLE_GHOST.begin(), SN::BUBBLE_GHOST.end(), bubbleGhostSprites.begin());
    std::copy(SN::BUBBLE_WOOD.begin(), SN::BUBBLE_WOOD.end(), bubbleWoodSprites.begin());
    ghostSprite = SN::BUBBLE_GHOST_ANY;
    const auto& s = specialBubbleSprites;
    // The main picture of each kind that has one. The empty entries for Carrot and Paint blank the
    // main layer, and the two spike states share a picture, because SpikeHoleView tells them apart
    // by opacity and effect.
    _bubbleName = {
        {ToInt(BT::Carrot), {}},          {ToInt(BT::Metal), s[0]},   {ToInt(BT::Ice), s[1]},
        {ToInt(BT::Spike), s[2]},         {ToInt(BT::Morph), s[3]},   {ToInt(BT::Lightning), s[4]},
        {ToInt(BT::Fire), s[5]},          {ToInt(BT::Rainbow), s[6]}, {ToInt(BT::Beam), s[7]},
        {ToInt(BT::Chain), s[8]},         {ToInt(BT::Cloud), s[9]},   {ToInt(BT::SpikeEnable), s[10]},
        {ToInt(BT::SpikeDisable), s[10]}, {ToInt(BT::Plus), s[11]},   {ToInt(BT::Minus), s[12]},
        {ToInt(BT::Paint), {}},           {ToInt(BT::Magic), s[13]},  {ToInt(BT::Waterballoon), s[14]},
    };
}

BubbleHandler::Picture BubbleHandler::ColorPicture(int32_t color) const { return At(bubbleSprites, color); }

void BubbleHandler::SetPicture(const rt::Ref<rt::SpriteRenderer>& layer, Picture picture) {
    // An unknown name clears the layer. Without that, a reused view would go on showing the
    // picture of the bubble it was before.
    if (!layer) return;
    if (picture.empty() || !ball_ || ball_->GetSpriteIdByName(picture) < 0) {
        if (layer->collection()) layer->SetCollection(std::shared_ptr<rt::SpriteCollection>());
        return;
    }
    layer->SetSprite(ball_, picture);
}

void BubbleHandler::LayerOn(const rt::Ref<rt::SpriteRenderer>& layer, bool on) {
    if (layer) layer->gameObject().SetActive(on);
}

// A smaller z is nearer to the camera. A negative n moves the view back, as CoAnimationMatch does
// after its pop.
void BubbleHandler::MoveTowardCamera(float n) {
    rt::Vec3 p = transform().localPosition();
    p.z -= n;
    transform().SetLocalPosition(p);
}

// Completes the bounce instead of cutting it off, so the view stands at the bounce's end when a
// pop reads its position for the effect.
void BubbleHandler::FinishBounce() { rt::Tweens::Complete(rt::TweenId(BounceId())); }

// --- bind and restyle ------------------------------------------------------------------------------

void BubbleHandler::SetData(std::shared_ptr<Data::Bubble> record, BubbleState playState) {
    // playState picks a one-time crash effect and is not stored; the state is Stay after each
    // bind. A view that is already destroyed ignores the call.
    if (isDestroyed() || gameObject().isDestroyed()) return;
    LoadPictures();
    // Remembered because the crash effects hang beside the bubble under this object, not under the
    // bubble, and so do not vanish with it.
    parent = gameObject().parent();
    // The record is shared with the caller, not copied. The changes of colour and kind below write
    // into it, and the board reads them from there.
    data = std::move(record);
    state = BubbleState::Stay;
    DoDataExchange();
    if (playState == BubbleState::Wood)
        AnimationWood();
    else if (playState == BubbleState::Ice)
        AnimationIce();
}

void BubbleHandler::DoDataExchange() {
    // The clearing has to come before Restyle: afterwards it would give back the companions
    // Restyle has just taken and switch its layers off.
    InitBubble();
    StopTail();
    Restyle();
    matchScore = data ? BubbleScore::MatchScore(data->t) : 0;
    dropScore = data ? BubbleScore::DropScore(data->t) : 0;
    effectTime = 0;
    // A pair has no single colour to report: 4 stays 4, while 31 gives -1.
    matchedColor = data && data->c < 10 ? data->c : -1;
}

void BubbleHandler::InitBubble() {
    InitBubbleInObj();
    InitSpriteObj();
    InitIceShineObj();
    InitEtcObj();
    InitAnimatorObj();
}

void BubbleHandler::InitBubbleInObj() { LayerOn(bubbleIn, false); }

void BubbleHandler::InitSpriteObj() {
    // Undoes what the tweens leave behind: the faded colour of a drop, the tilt of a cloud, the
    // scale of a pop or morph. The layers end switched off, and the Set methods turn on the ones
    // they need.
    for (const auto* layer : {&sprite, &sprite2, &bubbleIn}) {
        if (!*layer) continue;
        (*layer)->SetColor(rt::Color::White());
        rt::Transform& tr = (*layer)->transform();
        tr.SetLocalEulerAngles({0, 0, 0});
        tr.SetLocalScale(kLayerScale3);
    }
    // The ready, cloud and chain looks push this layer forward, so it goes back to the middle for
    // the next kind.
    if (sprite) sprite->transform().SetLocalPosition({0, 0, 0});
    LayerOn(sprite, false);
    LayerOn(sprite2, false);
    LayerOn(bubbleIn, false);
}

namespace {
// Asks the pool whether the child is still handed out, so that one already returned is not
// returned again. The handle is dropped in either case.
void GiveBack(rt::Ref<rt::GameObject>& child) {
    if (child && VHPool::IsOccupied(child)) VHPool::Abandon(child);
    child.reset();
}
}  // namespace

void BubbleHandler::InitIceShineObj() { GiveBack(iceShine); }

void BubbleHandler::InitEtcObj() {
    GiveBack(etc);
    // For a spike this is a second handle to the object in `etc`, which the line above has given
    // back, so it is dropped without another return.
    blackhole.reset();
}

void BubbleHandler::InitAnimatorObj() {
    if (!animator) return;
    rt::Ref<rt::GameObject> go = animator->gameObjectRef();
    GiveBack(go);
    animator.reset();
}

// A pooled child keeps the pose of its last use, so rotation, scale and place are set anew. A
// positive z puts it behind the bubble's layers, a negative one in front. When the pool has none
// the result is empty and the bubble goes without.
rt::Ref<rt::GameObject> BubbleHandler::TakeChild(std::string_view name, rt::Vec3 at) {
    rt::Ref<rt::GameObject> child = VHPool::GetItem(name, gameObjectRef());
    if (!child) return {};
    rt::Transform& tr = child->transform();
    tr.SetLocalEulerAngles({0, 0, 0});
    tr.SetLocalScale(kLayerScale3);
    tr.SetLocalPosition(at);
    return child;
}

void BubbleHandler::Restyle() {
    if (!data) return;
    // The cases rely on InitBubble having switched the layers off; they turn on what their look
    // needs and do not hide the rest.
    switch (kind()) {
        case BT::Normal: SetNormal(); break;
        case BT::Spike:
        case BT::SpikeEnable: SetSpike(true); break;
        case BT::SpikeDisable: SetSpike(false); break;
        case BT::Morph:
        case BT::Plus:
        case BT::Minus:
        case BT::Paint: SetInner(_bubbleName[data->t]); break;
        case BT::Lightning: SetReady(_bubbleName[data->t], "ReadyShock"); break;
        case BT::Fire: SetReady(_bubbleName[data->t], "ReadyBomb"); break;
        case BT::Rainbow: SetReady(_bubbleName[data->t], "ReadyRainbow", {0, 0, -0.1f}); break;
        case BT::Magic: SetReady(_bubbleName[data->t], "MagicIdle"); break;
        case BT::Cloud: SetCloud(); break;
        case BT::Wood: SetWood(); break;
        case BT::Duo: SetDuo(); break;
        case BT::Beam: SetBeam(); break;
        case BT::Chain: SetChain(); break;
        case BT::GhostEnable:
        case BT::GhostDisable: SetGhost(); break;
        default: {
            // Metal, Ice, Waterballoon, Carrot and every kind without a look of its own.
            auto it = _bubbleName.find(data->t);
            // Looked up with find, so a kind without an entry shows a blank layer and adds nothing
            // to the map.
            SetPicture(sprite, it != _bubbleName.end() ? it->second : Picture{});
            LayerOn(sprite, true);
            break;
        }
    }
}

void BubbleHandler::SetNormal() {
    const int32_t c = data->c;
    // For 31 the main layer gets the full picture of colour 1 and the second layer the half
    // picture of colour 3. The random marker is kept out of this branch because its digits are no
    // pair of colours.
    if (BubbleColors::IsTwoColored(c) && c != BubbleColors::RANDOM_COLOR) {
        SetPicture(sprite, ColorPicture(BubbleColors::Low(c)));
        SetPicture(sprite2, At(bubbleDuoSprites, BubbleColors::High(c)));
        LayerOn(sprite2, true);
    } else {
        SetPicture(sprite, ColorPicture(c));
    }
    LayerOn(sprite, true);
}

void BubbleHandler::SetSpike(bool active) {
    // The main layer stays off for spikes: the child shows the picture, so that it can fade
    // together with its effect. Both handles are kept, `etc` for the return to the pool and
    // blackhole for messages.
    blackhole = TakeChild("BlackHole", {0, 0, 0.1f});
    etc = blackhole;
    SpikeMessage(blackhole, "SetSprite", _bubbleName[data->t], active);
}

// Two layers: the kind's own picture and the bubble's colour inside it. Paint has no picture of
// its own, so just its colour shows.
void BubbleHandler::SetInner(Picture main) {
    SetPicture(sprite, main);
    LayerOn(sprite, true);
    SetPicture(bubbleIn, ColorPicture(data->c));
    LayerOn(bubbleIn, true);
}

// The glow child sits one unit in front of the bubble. It is kept in `etc`, which gives it back at
// the next bind or when the view is disabled.
void BubbleHandler::SetReady(Picture main, std::string_view child, rt::Vec3 mainAt) {
    SetPicture(sprite, main);
    if (sprite) sprite->transform().SetLocalPosition(mainAt);
    LayerOn(sprite, true);
    etc = TakeChild(child, {0, 0, -1});
}

void BubbleHandler::SetCloud() {
    SetPicture(sprite, _bubbleName[data->t]);
    if (sprite) sprite->transform().SetLocalPosition({0, 0, -0.1f});
    LayerOn(sprite, true);
    // One sway a view: a restyle as a cloud again replaces the running one.
    rt::Tweens::Kill(rt::TweenId(CloudId()), true);
    StopCoroutine("CoCloudAnimation");
    // The coroutine is started on an active, enabled view alone; a cloud bound while hidden gets
    // no sway from this call.
    if (gameObject().activeInHierarchy() && enabled()) StartCoroutine(CoCloudAnimation(), "CoCloudAnimation");
}

void BubbleHandler::SetWood() {
    SetPicture(sprite, At(bubbleWoodSprites, data->c));
    LayerOn(sprite, true);
}

void BubbleHandler::SetDuo() {
    // Only the editor's random pair has a look; the board turns every Duo into a Normal bubble.
    if (data->c != BubbleColors::RANDOM_COLOR) return;
    SetPicture(sprite, ColorPicture(static_cast<int32_t>(BubbleColor::Pink)));
    LayerOn(sprite, true);
    SetPicture(sprite2, At(bubbleDuoSprites, static_cast<int32_t>(BubbleColor::Orange)));
    LayerOn(sprite2, true);
}

void BubbleHandler::SetBeam() {
    SetPicture(sprite, _bubbleName[data->t]);
    LayerOn(sprite, true);
    rt::Ref<rt::GameObject> beam = TakeChild("BubbleBeam", {0, 0, -0.1f});
    animator = beam ? beam->GetComponentInChildren<rt::Animator>() : rt::Ref<rt::Animator>();
    // The animator is the one handle kept to the beam object. Without one the object could not be
    // found again later, so it goes back at once.
    if (!animator && beam) GiveBack(beam);
    PlayAnimator("idle");
}

void BubbleHandler::SetChain() {
    SetPicture(sprite, _bubbleName[data->t]);
    // Moves the chain picture forward, so that it lies over the coloured bubble drawn inside it.
    if (sprite) sprite->transform().SetLocalPosition({0, 0, -0.1f});
    LayerOn(sprite, true);
    SetPicture(bubbleIn, ColorPicture(data->c));
    LayerOn(bubbleIn, true);
}

void BubbleHandler::SetGhost() {
    const int32_t c = data->c;
    SetPicture(sprite, c == BubbleColors::RANDOM_COLOR ? ghostSprite : At(bubbleGhostSprites, c));
    // An enabled ghost is opaque, a disabled one is drawn at 120/255, about 47 percent.
    if (sprite) sprite->SetColor(kind() == BT::GhostEnable ? rt::Color::White() : rt::Color{1, 1, 1, kGhostAlpha});
    LayerOn(sprite, true);
}

// --- companions ------------------------------------------------------------------------------------

void BubbleHandler::SetIceShine() {
    // One shine a view. BubbleGrid::SetIceShine can ask the same bubble again as the board moves,
    // and without this test it would take another object from the pool each time.
    if (iceShine) return;
    iceShine = VHPool::GetItem("IceShine", gameObjectRef());
    if (!iceShine) return;
    rt::Vec3 p = transform().position();
    p.z -= 5;
    iceShine->transform().SetPosition(p);
}

rt::Ref<rt::GameObject> BubbleHandler::TakeSplash() {
    // The splash keeps its own size; only its place is the view's.
    rt::Ref<rt::GameObject> fx = VHPool::GetItem("PaintChange", gameObjectRef());
    if (fx) fx->transform().SetLocalPosition({0, 0, -1});
    return fx;
}

rt::Ref<rt::GameObject> BubbleHandler::TakeEffect(std::string_view name, const rt::Ref<rt::GameObject>& under,
                                                  rt::Vec3 world) {
    // Placed in world space, so the effect appears at the same spot whichever object it hangs
    // under. Its size and rotation stay as the pool gives them.
    rt::Ref<rt::GameObject> fx = VHPool::GetItem(name, under);
    if (fx) fx->transform().SetPosition(world);
    return fx;
}

// For a bubble on the board this is one level above the grid object that the scroll moves, so
// score signs and cloud remains hung here do not move with the board.
rt::Ref<rt::GameObject> BubbleHandler::ParentOfParent() const {
    return parent ? parent->parent() : rt::Ref<rt::GameObject>();
}

namespace {
rt::Vec3 Toward(rt::Vec3 p, float n) {
    p.z -= n;
    return p;
}
}  // namespace

void BubbleHandler::AnimationIce() {
    Play(TakeEffect("IceCracker", parent, Toward(transform().position(), 5)));
    Sound("bubble_ice");
}

void BubbleHandler::AnimationWood() { Play(TakeEffect("WoodCrash", parent, Toward(transform().position(), 5))); }

void BubbleHandler::AnimationIron() { Play(TakeEffect("IronCrash", parent, Toward(transform().position(), 5))); }

void BubbleHandler::StartTail() {
    // A tail that is already there is reused and just cleared, so calling this for each shot takes
    // no second one from the pool.
    if (!tailParticle) {
        tailParticle = VHPool::GetItem("Tail", gameObjectRef());
        if (!tailParticle) return;
        tailParticle->transform().SetLocalPosition({0, 0, 0.1f});
        tailParticle->transform().SetLocalScale(kLayerScale3);
    }
    // A trail that starts where the shot is now, not where the child was last used.
    tailParticle->SendMessage("Clear");
    for (auto& trail : tailParticle->GetComponentsInChildren<rt::TrailRenderer>(true)) trail->Clear();
}

void BubbleHandler::StartShooterComboTail() {
    // Does nothing when a tail exists, so the growth from 1.8 to 2.5 runs once for a tail and is
    // not restarted by a repeated call.
    if (tailParticle) return;
    StartTail();
    if (tailParticle) rt::Tweens::Scale(tailParticle->transform(), 2.5f, 0.5f);
}

void BubbleHandler::StopTail() { GiveBack(tailParticle); }

// Hands the animator over and forgets it. From then on the view neither plays nor returns it, so
// the caller has to give its object back.
rt::Ref<rt::Animator> BubbleHandler::GetAnimator() {
    rt::Ref<rt::Animator> handed = animator;
    animator.reset();
    return handed;
}

void BubbleHandler::PlayAnimator(std::string_view stateName) {
    if (animator) animator->Play(stateName);
}

namespace {
// A fresh particle object with the settings of `from`, playing on its own and gone when done.
void CopyParticle(const rt::Ref<rt::ParticleSystem>& from, const rt::Ref<rt::GameObject>& under, bool local,
                  rt::Vec3 at) {
    // Plays a copy instead of the view's own particle child, so that the burst can hang under
    // another object and run to its end there. An empty source does nothing.
    if (!from) return;
    rt::Ref<rt::GameObject> go = rt::GameObject::Create(from->name(), under);
    auto ps = go->AddComponent<rt::ParticleSystem>();
    ps->SetDuration(from->duration());
    ps->SetLoop(false);
    ps->SetStartDelay(from->startDelay());
    ps->SetStartLifetime(from->startLifetime());
    ps->startSpeed = from->startSpeed;
    ps->startSize = from->startSize;
    ps->maxParticles = from->maxParticles;
    ps->SetRateOverTime(from->rateOverTime());
    ps->SetBursts(from->bursts());
    ps->SetStartColor(from->startColor());
    if (local)
        go->transform().SetLocalPosition(at);
    else
        go->transform().SetPosition(at);
    ps->Play();
    // The last particle may appear at the very end of the emission and then needs its full
    // lifetime: a delay of 0.1, a duration of 0.5 and a lifetime of 1 make 1.6 seconds. Removing
    // the object earlier would cut it off.
    const float life = ps->startDelay() + ps->duration() + ps->startLifetime();
    rt::Tweens::DelayedCall(life, [go] {
        if (go) rt::Destroy(go);
    }).SetLink(go);
}
}  // namespace

void BubbleHandler::PlaySmoke() { CopyParticle(smokeParticle, gameObjectRef(), true, {0, 0, -5}); }

void BubbleHandler::FadeOut(const rt::Ref<rt::SpriteRenderer>& layer, float duration) {
    if (layer) rt::Tweens::ColorTo(*layer, rt::Color{1, 1, 1, 0}, duration);
}

// Finishes the tweens first and resets the layers second. The other way round, a fade completed
// late would write its end value, full transparency, over the fresh colours and the next use of
// this view would start invisible.
void BubbleHandler::OnDisable() {
    rt::Tweens::Kill(rt::TweenId(CloudId()), true);
    for (const auto* layer : {&sprite, &sprite2, &bubbleIn}) {
        if (!*layer) continue;
        rt::Tweens::CompleteTarget(layer->get());
        rt::Tweens::CompleteTarget(&(*layer)->transform());
    }
    // The view's own transform has tweens too, from the bonus flight and from appearing and
    // disappearing.
    rt::Tweens::CompleteTarget(&transform());
    if (gameObject().isDestroyed()) return;  // the children go with the view
    InitBubble();
    StopTail();
}

// --- the score step ----------------------------------------------------------------------------------

int32_t BubbleHandler::ScorePoints(bool isScore) const { return isScore && matchScore > 0 ? matchScore : 0; }

// A missing popup is passed over: the points are still returned by ScoreStep and reported, just
// not shown.
void BubbleHandler::ShowPoints(int32_t points) {
    auto score = VHPool::GetItem<BubbleScoreHandler>(BubbleScoreHandler::POOL_NAME, ParentOfParent());
    if (!score) return;
    score->transform().SetPosition(Toward(transform().position(), 50));
    score->SetData(std::to_string(points));
}

// Returns the points for the report. Without isScore, or with a match score of 0 or less, it
// returns 0 and shows no popup.
int32_t BubbleHandler::ScoreStep(bool isScore) {
    const int32_t points = ScorePoints(isScore);
    if (points > 0) ShowPoints(points);
    return points;
}

// --- the routines --------------------------------------------------------------------------------------

rt::Task BubbleHandler::CoAnimationMatch(BubbleType hitType, float offsetTime, int32_t soundIndex, bool isScore,
                                         int32_t matchColor, Report callback) {
    // The wait can outlast the view, and using members of a destroyed view would be an error. The
    // tests of this handle end the routine in that case, without calling the callback.
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    bool stays = false;
    if (data && BubbleColors::IsTwoColored(data->c) && (hitType == BubbleType::Normal || hitType == BubbleType::Rainbow)) {
        // A normal or rainbow hit takes off one half of a pair. For 31 hit by colour 3 the bubble
        // stays as 1; hit by 1 or by another colour it stays as 3. The record is changed before
        // the wait, while the picture follows at the end.
        data->c = matchColor == BubbleColors::High(data->c) ? BubbleColors::Low(data->c) : BubbleColors::High(data->c);
        stays = true;
    }
    FinishBounce();
    co_await rt::WaitSeconds{offsetTime};
    if (!self) co_return;
    if (soundIndex > 0) Sound("bubble_pop1");
    MoveTowardCamera(5);
    const BT k = kind();
    // Plus and Minus show a sign half a unit above the bubble in place of a pop effect. Paint gets
    // neither.
    if (k == BT::Plus || k == BT::Minus) {
        auto sign = VHPool::GetItem<PlusMinusHandler>(PlusMinusHandler::POOL_NAME, ParentOfParent());
        if (sign) {
            rt::Vec3 p = Toward(transform().position(), 50);
            p.y += 0.5f;
            sign->transform().SetPosition(p);
            sign->SetData(k);
        }
    } else if (k != BT::Paint) {
        for (const auto* layer : {&sprite, &sprite2, &bubbleIn})
            if (*layer) rt::Tweens::Scale((*layer)->transform(), kLayerScale, 0.11f);
        // Taken from the object at this moment, not from the parent remembered by SetData, so it
        // fits a view that was moved under another object since.
        const rt::Ref<rt::GameObject> under = gameObject().parent();
        // A bubble caught by fire shows a small flame at 0.3 of full size instead of the pop; this
        // goes before the ice effect.
        if (state == BubbleState::FireMatch) {
            auto fx = TakeEffect("BurningSmall", under, Toward(transform().position(), 20));
            if (fx) fx->transform().SetLocalScale({0.3f, 0.3f, 0.3f});
            Play(fx);
        } else if (k == BT::Ice) {
            AnimationIce();
        } else {
            auto fx = TakeEffect("MatchAnimation", under, Toward(transform().position(), 1));
            const bool colored = PuzzleCtrl::IsColorType(t());
            if (hitType == BT::Lightning || hitType == BT::Beam || hitType == BT::Magic) {
                // A special's area pops a two-coloured bubble whole, in its lower colour.
                if (colored) matchColor = BubbleColors::Low(c());
                StartAnimation(fx, colored ? matchColor : 0);
            } else if (hitType == BT::Rainbow) {
                StartRainbowAnimation(fx);
            } else {
                // The pop effect takes a plain colour, so kinds without a colour and match values
                // that are no plain colour fall back to 0.
                StartAnimation(fx, colored && BubbleColors::IsPlain(matchColor) ? matchColor : 0);
            }
        }
    }
    co_await rt::WaitSeconds{0.11f};
    if (!self) co_return;
    if (stays) {
        // Binding the same record again gives the surviving half its plain look, score and resting
        // layers. SetData does not touch the view's own position, so the five units toward the
        // camera are taken back by hand.
        SetData(data, BubbleState::Stay);
        MoveTowardCamera(-5);
    }
    const int32_t points = ScoreStep(isScore);
    co_await rt::EndOfFrame{};
    // The handle is not tested again after the last wait, so the report goes out even if the view
    // was destroyed within this frame. A receiver has to allow for an empty handle.
    Send(callback, self, points);
}

rt::Task BubbleHandler::CoAnimationSpecialMatch(float offsetTime, Point, bool isScore, Report callback) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    FinishBounce();
    co_await rt::WaitSeconds{offsetTime};
    if (!self) co_return;
    const rt::Ref<rt::GameObject> under = gameObject().parent();
    rt::Vec3 at = transform().position();
    // A fixed depth in the world, not one relative to the bubble, so the big effects lie at the
    // same depth wherever the bubble was.
    at.z = -20;
    const BT k = kind();
    if (k == BT::Magic) {
        Sound("bubble_magic");
        Play(TakeEffect("MagicPang", under, at));
    } else if (k == BT::Fire) {
        Sound("bubble_fire");
        Play(TakeEffect("BurningBig", under, at));
    } else if (k == BT::Lightning) {
        Sound("bubble_lightning");
        auto fx = TakeEffect("LightningFull", under, at);
        if (fx) {
            rt::Vec3 lp = fx->transform().localPosition();
            lp.x = 0;  // across the whole board, at the bubble's height
            fx->transform().SetLocalPosition(lp);
        }
        Play(fx);
        // Holds the bubble until the bolt has been seen. Lightning thus scores 0.41 s after its
        // offset, Fire, Magic and the other kinds after 0.11 s.
        co_await rt::WaitSeconds{0.3f};
        if (!self) co_return;
    }
    MoveTowardCamera(5);
    // The layers shrink from 1.8 to 1.5. Magic keeps its size.
    if (kind() != BT::Magic) {
        for (const auto* layer : {&sprite, &bubbleIn})
            if (*layer) rt::Tweens::Scale((*layer)->transform(), 1.5f, 0.11f);
    }
    co_await rt::WaitSeconds{0.11f};
    if (!self) co_return;
    const int32_t points = ScoreStep(isScore);
    co_await rt::EndOfFrame{};
    Send(callback, self, points);
}

rt::Task BubbleHandler::CoAnimationCloud(float offsetTime, Point, int32_t soundIndex, bool isScore, Report callback) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    FinishBounce();
    co_await rt::WaitSeconds{offsetTime};
    if (!self) co_return;
    // Just the picture is hidden. The view itself stays active, because this coroutine runs on it
    // and still has to score and report.
    LayerOn(sprite, false);
    CopyParticle(cloudDeathParticle, ParentOfParent(), false, Toward(transform().position(), 5));
    if (soundIndex > 0) Sound("bubble_pop1");
    // The score waits half a second, so that the cloud's burst is seen before the popup covers it.
    co_await rt::WaitSeconds{0.5f};
    if (!self) co_return;
    const int32_t points = ScoreStep(isScore);
    co_await rt::EndOfFrame{};
    Send(callback, self, points);
}

rt::Task BubbleHandler::CoAnimationWood(float offsetTime, Point, int32_t soundIndex, bool isScore, Report callback) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    FinishBounce();
    co_await rt::WaitSeconds{offsetTime};
    if (!self) co_return;
    LayerOn(sprite, false);
    // The crash effect hangs under the board and plays on by itself, so score and report follow in
    // the same step with no further wait.
    AnimationWood();
    if (soundIndex > 0) Sound("bubble_pop1");
    const int32_t points = ScoreStep(isScore);
    co_await rt::EndOfFrame{};
    Send(callback, self, points);
}

// Runs like the wood routine with its own crash effect, but ignores the sound index and plays no
// pop sound here.
rt::Task BubbleHandler::CoAnimationIron(float offsetTime, Point, int32_t, bool isScore, Report callback) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    FinishBounce();
    co_await rt::WaitSeconds{offsetTime};
    if (!self) co_return;
    LayerOn(sprite, false);
    AnimationIron();
    const int32_t points = ScoreStep(isScore);
    co_await rt::EndOfFrame{};
    Send(callback, self, points);
}

rt::Task BubbleHandler::CoAnimationChain(float offsetTime, Point, int32_t, bool isScore, Report callback) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    FinishBounce();
    co_await rt::WaitSeconds{offsetTime};
    if (!self) co_return;
    LayerOn(sprite, false);
    Play(TakeEffect("ChainCracker", parent, Toward(transform().position(), 5)));
    // Leaves the breaking chain half a second on screen before the score popup.
    co_await rt::WaitSeconds{0.5f};
    if (!self) co_return;
    const int32_t points = ScoreStep(isScore);
    co_await rt::EndOfFrame{};
    Send(callback, self, points);
}

rt::Task BubbleHandler::CoAnimationDrop(float offsetTime, float, rt::Vec3, rt::Vec3 targetPosition, Point,
                                        float distance, Report callback) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    // Killed, not completed: the fall starts from where the bounce has brought the view, without a
    // jump to the bounce's end.
    rt::Tweens::Kill(rt::TweenId(BounceId()));
    co_await rt::WaitSeconds{offsetTime};
    if (!self) co_return;
    MoveTowardCamera(10);
    if (col) col->SetEnabled(true);
    if (rigid) {
        // Must come before AddForce, because a static body does not react to forces.
        rigid->SetBodyType(rt::RigidbodyType2D::Dynamic);
        // A longer way falls under weaker gravity: distance 0 gives 4, distance 30 gives 3, and
        // from 90 on it stays at 1.
        rigid->SetGravityScale(std::max(1.f, 4.f - distance / 30.f));
        rigid->SetMass(0.1f);
        // The impulse is divided by the mass of 0.1. At distance 9 the upward part is 9 / 9 + 0.5
        // = 1.5, a start speed of 15 units a second, with up to 5 to either side. The bubble hops
        // up before it falls.
        rigid->AddForce({Random().Range(-0.5f, 0.5f), distance / 9.f + 0.5f}, rt::ForceMode2D::Impulse);
    }
    // A view without a body, or one that is no longer shown, cannot fall: it lands where it is
    // rather than holding up the turn that waits for its report.
    while (rigid && gameObject().activeInHierarchy() && transform().position().y > targetPosition.y) {
        co_await rt::NextFrame{};
        if (!self) co_return;
    }
    // Stops the body where it landed, so that it fades in place and goes to its next use at rest.
    if (rigid) rigid->SetBodyType(rt::RigidbodyType2D::Static);
    if (col) col->SetEnabled(false);
    Sound("bubble_fall");
    // The fades reach the three picture layers only, so the animated child is given back first or
    // it would stay visible over the fading bubble.
    InitAnimatorObj();
    FadeOut(sprite, 0.3f);
    FadeOut(bubbleIn, 0.3f);
    FadeOut(sprite2, 0.3f);
    // Longer than the 0.3 s fade, so the bubble is gone before its points appear.
    co_await rt::WaitSeconds{0.41f};
    if (!self) co_return;
    if (dropScore <= 0) {
        dropScore = 0;
    } else {
        // A falling pair is worth 50 whatever its table value. This overwrites the member, which
        // the next bind fills again from the record's kind.
        if (data && data->t == ToInt(BubbleType::Normal) && BubbleColors::IsTwoColored(data->c)) dropScore = 50;
        ShowPoints(dropScore);
    }
    co_await rt::EndOfFrame{};
    Send(callback, self, dropScore);
}

rt::Task BubbleHandler::CoClearAnimation(int32_t, int32_t, Report callback) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    FinishBounce();
    // Flies to a random place relative to its parent, up to 5 units to either side and 4 to 7 up,
    // nearer to the camera than the resting bubbles.
    const float fx = Random().Range(-5.f, 5.f);
    const float fy = Random().Range(4.f, 7.f);
    rt::Tweens::LocalMove(transform(), {fx, fy, -7}, 0.7f);
    co_await rt::WaitSeconds{0.7f};
    if (!self) co_return;
    FadeOut(sprite, 0.1f);
    FadeOut(sprite2, 0.1f);
    // The upper bound is exclusive, as in the index draws of CoChangePaintBubble, so the clip
    // number runs from 1 to 6.
    Sound("clear_bubbles" + std::to_string(Random().Range(1, 7)));
    // Bonus bubbles are plain shooter bubbles or item bubbles of colour 0.
    const int32_t color = c();
    StartAnimation(TakeEffect("MatchAnimation", gameObject().parent(), Toward(transform().position(), 1)),
                   BubbleColors::IsPlain(color) ? color : 0);
    co_await rt::WaitSeconds{0.15f};
    if (!self) co_return;
    // Bonus points are fixed and do not use matchScore. They show 0.85 s after the start and are
    // reported after about 1.2 s.
    const int32_t points = PuzzleCtrl::IsChargingBubble(t()) ? 2500 : 500;
    ShowPoints(points);
    co_await rt::WaitSeconds{0.35f};
    if (!self) co_return;
    co_await rt::EndOfFrame{};
    Send(callback, self, points);
}

rt::Task BubbleHandler::CoAppearBubble(std::function<void()> done, float scale) {
    // Grows from a tenth to the size Create gives a view on the board, times `scale`.
    transform().SetLocalScale({0.1f, 0.1f, 0.1f});
    rt::Tweens::Scale(transform(), Coordinate::sizeX * scale, 0.3f);
    co_await rt::WaitSeconds{0.3f};
    // Uses nothing of the view after the wait, so `done` is called even if the view was destroyed
    // in the meantime.
    if (done) done();
}

rt::Task BubbleHandler::CoDisappearBubble(std::function<void()> done) {
    // The view is left tiny but still in use; taking it away is up to `done`.
    rt::Tweens::Scale(transform(), 0.1f, 0.3f);
    co_await rt::WaitSeconds{0.3f};
    if (done) done();
}

namespace {
void RemoveColor(std::vector<int32_t>& list, int32_t color) {
    auto it = std::find(list.begin(), list.end(), color);
    if (it != list.end()) list.erase(it);
}
}  // namespace

// Draws new colours for a bubble hit by paint, avoiding the old ones where enough choices remain.
// For 31 with {1, 3, 4, 5}: 3 is removed, b draws 5, then 1 is removed, n draws the remaining 4,
// and the result is 54. The list is passed by value because it is used up here.
rt::Task BubbleHandler::CoChangePaintBubble(float offsetTime, std::vector<int32_t> colors) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    co_await rt::WaitSeconds{offsetTime};
    if (!self || !data) co_return;
    const int32_t a = data->c;
    int32_t b = BubbleColors::High(a);
    if (BubbleColors::IsTwoColored(a)) {
        // More than two, so that after the removal there is still a colour left for each half.
        if (colors.size() > 2) RemoveColor(colors, b);
        // A half with nothing left to draw keeps its colour.
        if (!colors.empty()) {
            b = colors[static_cast<size_t>(Random().Range(0, static_cast<int32_t>(colors.size())))];
            RemoveColor(colors, b);
        }
    }
    // A single remaining colour is kept even if it is the old one, since there would be nothing to
    // draw otherwise.
    if (colors.size() > 1) RemoveColor(colors, BubbleColors::Low(a));
    int32_t n = BubbleColors::Low(a);
    if (!colors.empty()) n = colors[static_cast<size_t>(Random().Range(0, static_cast<int32_t>(colors.size())))];
    if (BubbleColors::IsTwoColored(a)) {
        // Two equal halves make a plain bubble rather than a value no bubble can carry.
        data->c = b == n ? n : std::min(b, n) + std::max(b, n) * 10;
    } else {
        data->c = n;
    }
    StartAnimation(TakeSplash());
    SetNormal();
}

rt::Task BubbleHandler::CoChangeMorphBubble(float offsetTime, int32_t color) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    // The record gets the new colour before the wait, so the rules can match it at once while the
    // picture still changes.
    if (data) data->c = color;
    co_await rt::WaitSeconds{offsetTime};
    if (!self || !bubbleIn) co_return;
    rt::Tweens::Scale(bubbleIn->transform(), 0.f, 0.2f);
    co_await rt::WaitSeconds{0.2f};
    if (!self || !bubbleIn) co_return;
    // Reads the colour again instead of using the argument, so a second change during the waits
    // shows its later colour. The swap happens at scale 0, where it cannot be seen.
    SetPicture(bubbleIn, ColorPicture(c()));
    rt::Tweens::Scale(bubbleIn->transform(), kLayerScale3, 0.1f);
}

rt::Task BubbleHandler::CoChangeSpikeBubble(float offsetTime) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    co_await rt::WaitSeconds{offsetTime};
    if (!self || !data) co_return;
    // Here the kind flips after the offset, unlike the ghost change, which flips it before. A
    // record of another kind is left alone.
    if (data->t == ToInt(BubbleType::SpikeDisable)) data->t = ToInt(BubbleType::SpikeEnable);
    else if (data->t == ToInt(BubbleType::SpikeEnable)) data->t = ToInt(BubbleType::SpikeDisable);
    else
        co_return;
    // Sent with the kind just set, so the child fades toward the new look: opaque with its effect
    // on, or see-through with it off.
    SpikeMessage(blackhole, "SetEffect", _bubbleName[data->t], data->t == ToInt(BubbleType::SpikeEnable));
}

rt::Task BubbleHandler::CoChangeGhostBubble(float offsetTime) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    if (!data) co_return;
    // Flips the kind before the wait, so the rules treat the ghost by its new kind while it still
    // looks like the old one.
    if (data->t == ToInt(BubbleType::GhostDisable)) data->t = ToInt(BubbleType::GhostEnable);
    else if (data->t == ToInt(BubbleType::GhostEnable)) data->t = ToInt(BubbleType::GhostDisable);
    else co_return;
    co_await rt::WaitSeconds{offsetTime};
    if (!self || !sprite || !data) co_return;
    // Read again after the wait, because another change may have flipped the kind in between.
    const bool enabling = data->t == ToInt(BubbleType::GhostEnable);
    const rt::Color see{1, 1, 1, kGhostAlpha};
    // Puts the layer at the old look first, so the fade runs its full way whatever colour was left
    // on it.
    sprite->SetColor(enabling ? see : rt::Color::White());
    rt::Tweens::ColorTo(*sprite, enabling ? rt::Color::White() : see, 0.3f);
}

rt::Task BubbleHandler::CoChangeWaterballoonBubble(float offsetTime, int32_t color) {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    if (data) data->c = color;
    co_await rt::WaitSeconds{offsetTime};
    if (!self || !data) co_return;
    StartAnimation(TakeSplash());
    // A full bind for the new colour. It gives back the companions the view tracks, but the splash
    // is not one of them and plays on.
    SetData(data, BubbleState::Stay);
}

rt::Task BubbleHandler::CoCloudAnimation() {
    rt::Ref<BubbleHandler> self = rt::RefOf(this);
    co_await rt::NextFrame{};
    // A random start, so that clouds bound in the same frame do not sway in step.
    co_await rt::WaitSeconds{Random().Range(0.1f, 1.2f)};
    if (!self || !sprite) co_return;
    rt::Transform& tr = sprite->transform();
    tr.SetLocalEulerAngles({0, 0, 5});
    rt::Sequence seq = rt::Sequence::Create();
    // One round lasts 2.4 s: the tilt goes from 5 to -5 degrees and back, while the height dips
    // from 1.8 to 1.6 twice. It ends in the pose it began with, so the restart shows no jump.
    seq.Insert(0, rt::Tweens::LocalRotate(tr, {0, 0, -5}, 1.2f).SetEase(rt::Ease::InOutQuad));
    seq.Insert(1.2f, rt::Tweens::LocalRotate(tr, {0, 0, 5}, 1.2f).SetEase(rt::Ease::InOutQuad));
    seq.Insert(0, rt::Tweens::Scale(tr, rt::Vec3{1.8f, 1.6f, 1}, 0.6f));
    seq.Insert(0.6f, rt::Tweens::Scale(tr, kLayerScale3, 0.6f));
    seq.Insert(1.2f, rt::Tweens::Scale(tr, rt::Vec3{1.8f, 1.6f, 1}, 0.6f));
    seq.Insert(1.8f, rt::Tweens::Scale(tr, kLayerScale3, 0.6f));
    // The loop has no end of its own. The ID lets SetCloud and OnDisable stop it, and the link
    // ends it together with the layer's object.
    seq.SetLoops(-1, rt::LoopType::Restart).SetId(rt::TweenId(CloudId())).SetLink(sprite->gameObjectRef());
}
