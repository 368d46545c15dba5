#pragma once
// The pooled view of one bubble: its record, its state, the per-turn values the rules write, and
// the timed routines of its pops, falls and changes. The board takes these from the pool under
// the template name "Bubble" (PuzzleArea::Register).
//
// The routines are started on the level controller's runner, so they run on after the view has
// gone back to the pool; they never give their own view back: the caller decides in its report.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/Level.h"
#include "pool/VHRecycler.h"
#include "puzzle/BubbleKinds.h"
#include "runtime/kernel/Math.h"
#include "runtime/time/Routine.h"
#include "util/Point.h"

class BubbleHandler : public VHRecycler {
    RT_COMPONENT(BubbleHandler, VHRecycler, "BubbleHandler")
public:
    static constexpr const char* POOL_NAME = "Bubble";
    // (view, points) when a pop, drop or clear routine has ended; may be empty.
    using Report = std::function<void(const rt::Ref<BubbleHandler>&, int32_t)>;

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

    // The ice shine near the bottom of the board.
    void SetIceShine() { iceShine = true; }
    bool iceShine = false;

    int32_t x() const { return data ? data->x : 0; }
    int32_t y() const { return data ? data->y : 0; }
    int32_t c() const { return data ? data->c : 0; }
    int32_t t() const { return data ? data->t : 0; }
    BubbleType kind() const { return static_cast<BubbleType>(t()); }
    Point cell() const { return {x(), y()}; }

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

    // Trails of a shot in flight and of the charging sparkle.
    void StartTail();
    void StartShooterComboTail();
    void StopTail();

private:
    // The points of a pop: the view's pop score when scoring and above 0, else 0.
    int32_t ScorePoints(bool isScore) const;
};
