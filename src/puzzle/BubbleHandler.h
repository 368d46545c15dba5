#pragma once
// The pooled view of one bubble: its record, its state and the scores of its kind. The board
// takes these from the pool under the template name "Bubble" (PuzzleArea::Register). The
// pictures and the timed animations are added by the view work; the board needs only this.
#include <cstdint>
#include <memory>

#include "data/Level.h"
#include "pool/VHRecycler.h"
#include "puzzle/BubbleKinds.h"

class BubbleHandler : public VHRecycler {
    RT_COMPONENT(BubbleHandler, VHRecycler, "BubbleHandler")
public:
    static constexpr const char* POOL_NAME = "Bubble";

    std::shared_ptr<Data::Bubble> data;
    BubbleState state = BubbleState::Stay;
    int32_t matchScore = 0;  // copies of the kind's scores, taken at every bind
    int32_t dropScore = 0;

    // Binds a record: the view rests afterwards whatever `playState` asks to play (an ice or
    // wood crack is an animation of the bind, not a lasting state).
    void SetData(std::shared_ptr<Data::Bubble> record, BubbleState playState = BubbleState::Stay);

    // The ice shine near the bottom of the board; the picture is the view work's, so this
    // only marks the wish until then.
    void SetIceShine() { iceShine = true; }
    bool iceShine = false;

    int32_t x() const { return data ? data->x : 0; }
    int32_t y() const { return data ? data->y : 0; }
    int32_t c() const { return data ? data->c : 0; }
    int32_t t() const { return data ? data->t : 0; }
    BubbleType kind() const { return static_cast<BubbleType>(t()); }
};
