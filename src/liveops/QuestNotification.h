#pragma once
// The in-level banner of the weekend quest: it slides in from the right while goal bubbles are
// counted during play, counts up to the level's total and slides out again 2.3 s after the last
// collect. It follows QuestHelper's events while it is enabled.
#include <cstdint>
#include <string>

#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"

class QuestNotification : public rt::Component {
    RT_COMPONENT(QuestNotification, rt::Component, "QuestNotification")
public:
    // How long after a collect the banner leaves, and where it stops when shown.
    static constexpr float kCloseDelay = 2.3f;
    static constexpr float kShownX = -6;

    rt::Ref<rt::SpriteRenderer> image;
    rt::Ref<rt::TextMesh> collectCount;
    rt::Sequence openSeq, closeSeq;
    int32_t count = 0;
    int32_t currentCount = 0;

    // The level starts: nothing counted, the banner back at its hidden place.
    void OnResetCount();
    // A goal bubble was counted: `sprite` is its picture, `levelCount` the level's total so far.
    void OnCollect(const std::string& sprite, int32_t levelCount);
    void CloseNotification();
    // One step of the count-up towards `count` (a tenth of the rest, at least 1).
    static int32_t NextCount(int32_t current, int32_t target);
    // The close still pending, if any (tests).
    bool IsClosePending() const { return closeTimer_.IsActive(); }

    // The banner under `parent`, whose origin is its hidden place just off the right edge of
    // the play view (board units); it slides kShownX to the left to show.
    static rt::Ref<QuestNotification> Build(const rt::Ref<rt::GameObject>& parent);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ScheduleClose();
    void ShowCount();
    rt::Task CoUpdateCount();
    rt::Tween closeTimer_;
    int resetId_ = 0, collectId_ = 0;
};
