#pragma once
// The pooled view of one bubble: its record, its state, the per-turn values the rules write, and
// the timed routines of its pops, falls and changes. The board takes these from the pool under
// the template name "Bubble" (PuzzleArea::Register).
//
// The routines are started on the level controller's runner, so they run on after the view has
// gone back to the pool; they never give their own view back: the caller decides in its report.
//
// Pictures: three sprite layers (children "sprite", "sprite2", "bubbleIn" of the template) show
// pictures of the "Ball" collection by name. A layer that is on with no picture draws nothing.
// Every table indexed by a colour or a strength answers "no picture" for a value outside it.
//
// Effects and companions come from the pool by template name. A name the pool does not know
// yields nothing and the step is skipped. The effect views are started by message (see
// BubbleHandler.cpp, "Effect starts"), so they need no header of this file's and this file none
// of theirs.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/Level.h"
#include "pool/VHRecycler.h"
#include "puzzle/BubbleKinds.h"
#include "runtime/kernel/Math.h"
#include "runtime/time/Routine.h"
#include "util/Point.h"

class PuzzleRandom;

namespace rt {
class SpriteRenderer;
class SpriteCollection;
class ParticleSystem;
class Rigidbody2D;
class CircleCollider2D;
class Animator;
}  // namespace rt

class BubbleHandler : public VHRecycler {
    RT_COMPONENT(BubbleHandler, VHRecycler, "BubbleHandler")
public:
    static constexpr const char* POOL_NAME = "Bubble";
    // (view, points) when a pop, drop or clear routine has ended; may be empty.
    using Report = std::function<void(const rt::Ref<BubbleHandler>&, int32_t)>;
    // A picture: its name in the "Ball" collection; empty for no picture.
    using Picture = std::string_view;

    // The source of every random draw of the views (drop throw, bonus flight, clear sound, paint
    // colours, cloud delay); tests seed it.
    static PuzzleRandom& Random();

    std::shared_ptr<Data::Bubble> data;
    BubbleState state = BubbleState::Stay;
    int32_t matchScore = 0;  // copies of the kind's scores, taken at every bind
    int32_t dropScore = 0;
    // Written by matching for the pop sequence.
    float effectTime = 0;                // delay before the pop routine starts; 0 after each bind
    rt::Ref<BubbleHandler> hitBubble;    // whose shot or effect reached this one
    int32_t matchedColor = -1;           // the colour a rainbow reached a two-coloured bubble with

    // Binds a record: the view rests afterwards whatever `playState` asks to play (an ice or
    // wood crack is an animation of the bind, not a lasting state).
    void SetData(std::shared_ptr<Data::Bubble> record, BubbleState playState = BubbleState::Stay);
    // The restyle of the bound record.
    void DoDataExchange();

    // The ice shine near the bottom of the board; an existing shine stays.
    void SetIceShine();
    rt::Ref<rt::GameObject> iceShine;

    int32_t x() const { return data ? data->x : 0; }
    int32_t y() const { return data ? data->y : 0; }
    int32_t c() const { return data ? data->c : 0; }
    int32_t t() const { return data ? data->t : 0; }
    BubbleType kind() const { return static_cast<BubbleType>(t()); }
    bool IsTwoColoredNormal() const { return t() == ToInt(BubbleType::Normal) && BubbleColors::IsTwoColored(c()); }
    Point cell() const { return {x(), y()}; }

    // Hit effects of the bind and of the pops.
    void AnimationIce();
    void AnimationWood();
    void AnimationIron();

    // --- timed routines: start them on the controller (ctrl.StartCoroutine(view->CoX(...))) ---
    rt::Task CoAnimationMatch(BubbleType hitType, float offsetTime, int32_t soundIndex, bool isScore, int32_t matchColor,
                              Report callback);
    rt::Task CoAnimationSpecialMatch(float offsetTime, Point cell, bool isScore, Report callback);
    rt::Task CoAnimationCloud(float offsetTime, Point cell, int32_t soundIndex, bool isScore, Report callback);
    rt::Task CoAnimationWood(float offsetTime, Point cell, int32_t soundIndex, bool isScore, Report callback);
    rt::Task CoAnimationIron(float offsetTime, Point cell, int32_t soundIndex, bool isScore, Report callback);
    rt::Task CoAnimationChain(float offsetTime, Point cell, int32_t soundIndex, bool isScore, Report callback);
    rt::Task CoAnimationDrop(float offsetTime, float animationTime, rt::Vec3 startPosition, rt::Vec3 targetPosition,
                             Point cell, float distance, Report callback);
    rt::Task CoClearAnimation(int32_t soundIndex, int32_t clearIndex, Report callback);
    rt::Task CoAppearBubble(std::function<void()> done, float scale);
    rt::Task CoDisappearBubble(std::function<void()> done);
    rt::Task CoChangePaintBubble(float offsetTime, std::vector<int32_t> colors);
    rt::Task CoChangeMorphBubble(float offsetTime, int32_t color);
    rt::Task CoChangeSpikeBubble(float offsetTime);
    rt::Task CoChangeGhostBubble(float offsetTime);
    rt::Task CoChangeWaterballoonBubble(float offsetTime, int32_t color);
    // The endless sway of a cloud; runs on the view itself (SetCloud starts it).
    rt::Task CoCloudAnimation();
    // Tweens a layer's colour to transparent white.
    void FadeOut(const rt::Ref<rt::SpriteRenderer>& layer, float duration);

    // Trails of a shot in flight and of the charging sparkle.
    void StartTail();
    void StartShooterComboTail();
    void StopTail();
    bool HasTail() const { return static_cast<bool>(tailParticle); }

    // The Beam child: handed over to the shot, which plays "play" on it; the view forgets it.
    rt::Ref<rt::Animator> GetAnimator();
    void PlayAnimator(std::string_view stateName);

    int32_t GetPopScore() const { return matchScore; }
    int32_t GetDropScore() const { return dropScore; }
    // A fresh copy of the smoke burst in front of the view.
    void PlaySmoke();

    // The id of the board bounce of this view and of its cloud sway.
    std::string BounceId() const;
    std::string CloudId() const;

    // --- pictures, loaded when the view wakes -------------------------------------------------
    std::map<int32_t, Picture> _bubbleName;
    std::array<Picture, 15> specialBubbleSprites{};
    std::array<Picture, 6> bubbleSprites{};
    std::array<Picture, 6> bubbleDuoSprites{};
    std::array<Picture, 6> bubbleGhostSprites{};
    std::array<Picture, 3> bubbleWoodSprites{};
    Picture ghostSprite;

    // --- parts of the template and pooled children ----------------------------------------------
    rt::Ref<rt::SpriteRenderer> sprite;    // main picture
    rt::Ref<rt::SpriteRenderer> sprite2;   // upper half of a two-coloured bubble
    rt::Ref<rt::SpriteRenderer> bubbleIn;  // inner colour of Morph, Plus, Minus, Paint and Chain
    rt::Ref<rt::ParticleSystem> smokeParticle;
    rt::Ref<rt::ParticleSystem> cloudDeathParticle;
    rt::Ref<rt::Rigidbody2D> rigid;
    rt::Ref<rt::CircleCollider2D> col;
    rt::Ref<rt::Animator> animator;        // the pooled "BubbleBeam" child
    rt::Ref<rt::GameObject> etc;           // the pooled extra child of a kind
    rt::Ref<rt::GameObject> blackhole;     // the spike child, also held in etc
    rt::Ref<rt::GameObject> tailParticle;  // the pooled "Tail" child
    rt::Ref<rt::GameObject> parent;        // the parent at the last bind

    // The colour picture of a colour value: none for 99 and for any value outside 0 to 5.
    Picture ColorPicture(int32_t color) const;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    // The points of a pop: the view's pop score when scoring and above 0, else 0.
    int32_t ScorePoints(bool isScore) const;
    // Shows the points over the board when they are above 0, else gives 0.
    int32_t ScoreStep(bool isScore);
    void LoadPictures();
    void InitBubble();
    void InitBubbleInObj();
    void InitSpriteObj();
    void InitIceShineObj();
    void InitEtcObj();
    void InitAnimatorObj();
    // A pooled child of the view at rotation zero, scale 1.8 and local position `at`.
    rt::Ref<rt::GameObject> TakeChild(std::string_view name, rt::Vec3 at);
    // An effect from the pool under `under`, placed at `world`.
    rt::Ref<rt::GameObject> TakeEffect(std::string_view name, const rt::Ref<rt::GameObject>& under, rt::Vec3 world);
    // The paint splash, a child of the view in front of it.
    rt::Ref<rt::GameObject> TakeSplash();
    rt::Ref<rt::GameObject> ParentOfParent() const;
    void ShowPoints(int32_t points);
    void SetPicture(const rt::Ref<rt::SpriteRenderer>& layer, Picture picture);
    void LayerOn(const rt::Ref<rt::SpriteRenderer>& layer, bool on);
    void MoveTowardCamera(float n);
    void FinishBounce();
    void Restyle();

    void SetNormal();
    void SetSpike(bool active);
    void SetInner(Picture main);
    void SetReady(Picture main, std::string_view child, rt::Vec3 mainAt = {});
    void SetCloud();
    void SetWood();
    void SetDuo();
    void SetBeam();
    void SetChain();
    void SetGhost();

    std::shared_ptr<rt::SpriteCollection> ball_;
    bool loaded_ = false;
};
