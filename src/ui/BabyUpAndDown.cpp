/*
 * Plays the entrance as a timed coroutine over two tween sequences: the landing with the child's
 * wobble, then an endless bob. Enabling and disabling both kill the sequences first, so tweens of
 * an earlier showing cannot move the object again.
 */
#include "ui/BabyUpAndDown.h"

#include "runtime/tween/Tween.h"

void BabyUpAndDown::KillSequences() {
    bob_.Kill();
    wobble_.Kill();
}

void BabyUpAndDown::OnEnable() {
    KillSequences();
    transform().SetLocalPosition(orgPos + rt::Vec3{0, DROP_HEIGHT, 0});
    if (baby) baby->transform().SetLocalEulerAngles({0, 0, 0});
    StartCoroutine(CoAnimateUpAndDown(), "CoAnimateUpAndDown");
}

void BabyUpAndDown::OnDisable() {
    KillSequences();
    StopCoroutine("CoAnimateUpAndDown");
}

rt::Task BabyUpAndDown::CoAnimateUpAndDown() {
    co_await rt::WaitSeconds{0.5f};
    wobble_ = rt::Sequence::Create();
    if (baby) {
        rt::Transform& b = baby->transform();
        auto turn = [&b](float degrees, float seconds) {
            return rt::Tweens::LocalRotate(b, {0, 0, degrees}, seconds, rt::RotateMode::FastBeyond360)
                .SetRelative()
                .SetEase(rt::Ease::Linear);
        };
        // Relative turns of 3, -6 and 3 degrees add up to 0, so the child ends at the angle it
        // began with, after 4 seconds.
        wobble_.Append(turn(3, 1)).Append(turn(-6, 2)).Append(turn(3, 1));
    }
    wobble_.Insert(0, rt::Tweens::LocalMove(transform(), orgPos, 1).SetEase(rt::Ease::OutBack, 0.5f));
    // Matches the one-second landing, so the bob starts from orgPos; the wobble runs on beside it.
    co_await rt::WaitSeconds{1};
    bob_ = rt::Sequence::Create();
    bob_.Insert(
            0,
            rt::Tweens::LocalMove(transform(), orgPos + rt::Vec3{0, BOB_HEIGHT, 0}, duration).SetEase(rt::Ease::Linear))
        .Insert(duration, rt::Tweens::LocalMove(transform(), orgPos, duration).SetEase(rt::Ease::Linear))
        .AppendInterval(0.1f)
        .SetLoops(-1, rt::LoopType::Restart);
}
