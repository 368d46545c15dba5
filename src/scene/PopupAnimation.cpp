/*
 * Moves a popup's target with one tween sequence per show or close. Awake chooses between
 * rectangle and transform movement and records the resting position and extents the later runs
 * use, so it has to come first. AnimateShow and AnimateClose both begin with BeginRun, queue the
 * move and put the callback behind it. The coroutines start one of them and then poll once a frame
 * in WaitFor, where run_ tells whether their movement is still the current one.
 */
#include "scene/PopupAnimation.h"

#include <cmath>
#include <memory>

#include "runtime/kernel/Log.h"
#include "runtime/tween/Tween.h"
#include "util/TaskManager.h"
#include "util/VHTool.h"

void PopupAnimation::Awake() {
    uiRect_ = target ? target->GetComponent<rt::RectTransform>() : rt::Ref<rt::RectTransform>();
    if (uiRect_) {
        UIMove = true;
        // A rectangle of 400 x 300 gets the extents (560, 790).
        screenSize_ = uiRect_->size() * 0.5f + rt::Vec2{360, 640};
        const rt::Vec2 a = uiRect_->anchoredPosition();
        originalPos_ = {a.x, a.y, 0};
        return;
    }
    screenSize_ = GetScreenSize();
    originalPos_ = target ? target->transform().localPosition() : rt::Vec3{};
}

rt::Vec3 PopupAnimation::GetRandomDestination() const {
    if (directions.empty()) return {};
    const auto index = static_cast<size_t>(VHCommon::VHTool::Rand(0, static_cast<int32_t>(directions.size())));
    // An index outside the list falls back to the first direction.
    const rt::Vec3 d = directions[index < directions.size() ? index : 0];
    const bool vertical = std::fabs(d.y) >= std::fabs(d.x);
    // The longer axis picks the extent, and a tie counts as vertical: with 1280 x 720, (-1, 0, 0)
    // becomes (-1280, 0, 0) and (0, 1, 0) becomes (0, 720, 0).
    return d * (vertical ? screenSize_.y : screenSize_.x);
}

rt::Vec3 PopupAnimation::TargetPosition() const { return target ? target->transform().localPosition() : rt::Vec3{}; }

void PopupAnimation::PlaceTarget(rt::Vec3 p) {
    if (MovesRect())
        uiRect_->SetAnchoredPosition(p.xy());
    else if (target)
        target->transform().SetLocalPosition(p);
}

rt::Tween PopupAnimation::MoveTarget(rt::Vec3 to, float duration) {
    // Needs a target; AnimateShow returns early without one and AnimateClose queues no move.
    if (!MovesRect()) return rt::Tweens::LocalMove(target->transform(), to, duration);
    // The getter and setter hold a raw pointer, so the link to the rectangle below is what ties
    // the tween to its lifetime.
    rt::RectTransform* rect = uiRect_.get();
    return rt::Tweens::Vec2To([rect] { return rect->anchoredPosition(); }, [rect](rt::Vec2 v) { rect->SetAnchoredPosition(v); },
                              to.xy(), duration)
        .SetTarget(rect)
        .SetLink(rt::Ref<rt::Component>(uiRect_));
}

void PopupAnimation::BeginRun() {
    // Only one movement of a popup runs at a time: the previous one is killed, not completed.
    rt::Tweens::Kill(rt::TweenId(GetInstanceID()));
    // The new number tells a routine waiting for an earlier run that its movement is over.
    ++run_;
    reportLate_ = false;
    sequence_ = rt::Sequence::Create();
    sequence_.SetId(rt::TweenId(GetInstanceID())).SetLink(rt::RefOf<rt::Component>(this));
}

void PopupAnimation::AnimateShow(std::function<void()> onComplete) {
    rt::Log::Info("Show Popup");
    BeginRun();
    if (!target) {
        // The callback is still queued without a target, so a waiting routine gets its completion.
        sequence_.AppendCallback(std::move(onComplete));
        return;
    }
    const float sx = screenSize_.x, sy = screenSize_.y;
    switch (showDirection) {
        // The direction names the way the popup travels: UP starts at y = -720 on a 1280 x 720
        // screen and rises. The start points are absolute, not offsets from originalPos_.
        case DIRECTION::UP: PlaceTarget({0, -sy, 0}); break;
        case DIRECTION::DOWN: PlaceTarget({0, sy, 0}); break;
        // A rectangle measures its sideways start by the extents' height too.
        case DIRECTION::LEFT: PlaceTarget({MovesRect() ? sy : sx, 0, 0}); break;
        case DIRECTION::RIGHT: PlaceTarget({MovesRect() ? -sy : -sx, 0, 0}); break;
        case DIRECTION::RANDOM: PlaceTarget(GetRandomDestination()); break;
        case DIRECTION::NONE: break;
    }
    sequence_.Append(MoveTarget(originalPos_, showDuration).SetEase(showEase));
    const unsigned run = run_;
    sequence_.AppendCallback([this, run, onComplete = std::move(onComplete)] {
        // Measured on the local position, for rectangles too.
        const float off = rt::Vec3::Distance(TargetPosition(), originalPos_);
        // For 1280 x 720 the length is about 1469, so a target more than about 147 units from rest
        // counts as not yet arrived.
        if (off > 0.1f * screenSize_.Length()) {
            rt::Log::Info("FIXME : PopupAnimation Wait 2 frame");
            // The sequence ends with this callback, two frames before onComplete runs. Without the
            // flag WaitFor would take the inactive sequence for a killed one and stop early. The
            // run check keeps an outdated show from setting it for a newer run.
            if (run == run_) reportLate_ = true;
            TaskManager::DoNextFrame(onComplete, 2);
        } else if (onComplete) {
            onComplete();
        }
    });
}

void PopupAnimation::AnimateClose(std::function<void()> onComplete) {
    BeginRun();
    const float sy = screenSize_.y;
    bool move = target != nullptr;
    rt::Vec3 end;
    switch (closeDirection) {
        case DIRECTION::UP: end = {0, sy, 0}; break;
        case DIRECTION::DOWN: end = {0, -sy, 0}; break;
        case DIRECTION::LEFT: end = {-sy, 0, 0}; break;
        case DIRECTION::RIGHT: end = {sy, 0, 0}; break;
        case DIRECTION::RANDOM: end = GetRandomDestination(); break;
        // No movement, but the callback below still runs.
        case DIRECTION::NONE: move = false; break;
    }
    if (move) sequence_.Append(MoveTarget(end, closeDuration).SetEase(closeEase));
    sequence_.AppendCallback(std::move(onComplete));
}

rt::Task PopupAnimation::WaitFor(unsigned run, std::shared_ptr<bool> done) {
    for (;;) {
        if (*done) co_return;
        // A newer show or close killed this movement: it will never report completion.
        if (run != run_) co_return;
        // Killed from elsewhere (its tweens killed by id or all at once): the same.
        if (!sequence_.IsActive() && !reportLate_) co_return;
        co_await rt::NextFrame{};
    }
}

rt::Task PopupAnimation::CoShowAnimation() {
    // Shared by the callback and the waiting routine, so the flag stays valid whichever of them
    // goes first.
    auto done = std::make_shared<bool>(false);
    AnimateShow([done] { *done = true; });
    // run_ is read after AnimateShow has raised it; the earlier number would end the wait at once.
    co_await WaitFor(run_, done);
}

rt::Task PopupAnimation::CoHideAnimation() {
    auto done = std::make_shared<bool>(false);
    AnimateClose([done] { *done = true; });
    co_await WaitFor(run_, done);
}
