#pragma once
// The small pooled pop-ups that rise and fade over the board: points, combo points, the plus or
// minus sign, the change of the moves left. The caller takes one from the pool, places it and
// calls SetData; the pop-up then runs by itself and goes back to the pool.
//
// The rise and fade (DoDataExchange), 0.6 s: from half size it swells to 1.2 (out-back) and
// settles at 1 in the first 0.3 s, then rises 0.5 (the combo text also comes 3 nearer the
// camera) while fading to transparent white. A pop-up taken again starts over from opaque white
// at half size; one given back early stops its sequence with it.
#include <cstdint>
#include <string>

#include "pool/VHRecycler.h"
#include "puzzle/BubbleKinds.h"
#include "runtime/kernel/Math.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/tween/Sequence.h"

// The part the four pop-ups share: the sequence and the give-back.
class ScorePopup : public VHRecycler {
    RT_COMPONENT(ScorePopup, VHRecycler, "ScorePopup")
public:
    static constexpr float START_SCALE = 0.5f;
    static constexpr float SWELL_SCALE = 1.2f;
    static constexpr float DURATION = 0.6f;
    static constexpr float RISE = 0.5f;

    // Still showing (its sequence running).
    bool IsShowing() const { return running_.IsActive(); }

protected:
    // Runs the rise and fade of `tint` (the text's or sprite's colour tween) ending `rise` above
    // where the pop-up stands now, then gives the object back.
    void RiseAndFade(rt::Vec3 rise, rt::Tween tint);
    // Runs `tween` (replacing whatever ran), then gives the object back.
    void RunThenGiveBack(rt::Tween tween);
    // Ends the running sequence without its give-back.
    void Stop();
    void OnDisable() override;

private:
    rt::Tween running_;
};

class BubbleScoreHandler : public ScorePopup {
    RT_COMPONENT(BubbleScoreHandler, ScorePopup, "BubbleScoreHandler")
public:
    static constexpr const char* POOL_NAME = "BubbleScore";
    static constexpr float QUEST_POINT_TIME = 1;

    rt::Ref<rt::TextMesh> text;

    void SetData(const std::string& message);
    // The collected goal's point: `format` with every "{0}" replaced by the point, in `color`,
    // at 1.2 times its size; it fades in place over 1 s and goes back to the pool.
    void ShowQuestPoint(int32_t point, const std::string& format, rt::Color color);
    void DoDataExchange();
    std::string shown;  // what the pop-up shows
};

class BubbleComboScoreHandler : public ScorePopup {
    RT_COMPONENT(BubbleComboScoreHandler, ScorePopup, "BubbleComboScoreHandler")
public:
    static constexpr const char* POOL_NAME = "BubbleComboScore";
    static constexpr float TOWARD_CAMERA = 3;

    rt::Ref<rt::TextMesh> text;

    void SetData(const std::string& message);
    void DoDataExchange();
    std::string shown;
};

class PlusMinusHandler : public ScorePopup {
    RT_COMPONENT(PlusMinusHandler, ScorePopup, "PlusMinusHandler")
public:
    static constexpr const char* POOL_NAME = "PlusMinus";

    rt::Ref<rt::SpriteRenderer> sprite;

    // The minus sign for a Minus bubble, the plus sign for every other kind.
    void SetData(BubbleType type);
    void DoDataExchange();
    std::string shown;  // the sprite name
};

class RemainPlusMinusHandler : public ScorePopup {
    RT_COMPONENT(RemainPlusMinusHandler, ScorePopup, "RemainPlusMinusHandler")
public:
    static constexpr const char* POOL_NAME = "RemainPlusMinus";
    static constexpr rt::Color LOSS_COLOR{1, 41.0f / 255.0f, 32.0f / 255.0f, 1};
    static constexpr rt::Color GAIN_COLOR{0, 1, 69.0f / 255.0f, 1};

    rt::Ref<rt::TextMesh> text;

    // "- n" in red for a loss of n moves, "+ n" in green otherwise (0 included).
    void SetData(int32_t count);
    // Keeps the colour SetData gave; it whitens while it fades.
    void DoDataExchange();
    std::string shown;
};
