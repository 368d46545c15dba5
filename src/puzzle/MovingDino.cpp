/*
 * Plays the skeleton's animations on two tracks and runs a timed loop that picks one at random.
 * Control goes from the loop through RandomAnimation and RandomChoice to SetDinoState, which
 * chooses the track. Without the skeleton looked up in Awake, the play calls return null.
 */
#include "puzzle/MovingDino.h"

#include "runtime/time/Time.h"

namespace {
// Start and stop must use this same name, or a cancel would miss the running loop.
constexpr const char* kRandomRoutine = "CoRandomAnim";
}

void MovingDino::Awake() { dinoAnimation = GetComponent<rt::SkeletonAnimation>(); }

std::shared_ptr<rt::TrackEntry> MovingDino::SetAnimation(const std::string& animation, bool loop, float timeScale,
                                                         std::function<void()> onComplete) {
    if (!dinoAnimation) return nullptr;
    auto entry = dinoAnimation->state().SetAnimation(BODY_TRACK, animation, loop);
    if (!entry) return nullptr;
    entry->SetTimeScale(timeScale);
    if (onComplete) entry->Complete.AddListener([done = std::move(onComplete)](rt::TrackEntry&) { done(); });
    return entry;
}

std::shared_ptr<rt::TrackEntry> MovingDino::AddAnimation(const std::string& animation, bool loop, float delay,
                                                         float timeScale) {
    if (!dinoAnimation) return nullptr;
    auto entry = dinoAnimation->state().AddAnimation(OVERLAY_TRACK, animation, loop, delay);
    if (entry) entry->SetTimeScale(timeScale);
    return entry;
}

void MovingDino::SetDinoState(Anim anim) {
    // The callback runs later, when the animation completes, so it holds a reference it can test
    // instead of a bare this.
    auto self = rt::RefOf(this);
    auto backToIdle = [self] {
        if (self) self->ReturnToIdle();
    };
    switch (anim) {
        case Anim::Eye: AddAnimation(eyeBling, false, 0, 1); break;
        case Anim::TongueOne: AddAnimation(tongue1, false, 0, 1); break;
        case Anim::TongueTwo: AddAnimation(tongue2, false, 0, 1); break;
        case Anim::Jump: SetAnimation(jump, false, 1, backToIdle); break;
        case Anim::Hi: SetAnimation(sayHi, false, 1, backToIdle); break;
        case Anim::Congrat: SetAnimation(congrat, false, 1, backToIdle); break;
        case Anim::Idle: SetAnimation(idle, true, 1, {}); break;
    }
}

MovingDino::Anim MovingDino::RandomChoice(int32_t draw) {
    switch (draw) {
        case 1: return Anim::Hi;
        case 2: return Anim::Jump;
        case 3: return Anim::Eye;
        case 4: return Anim::TongueOne;
        case 5: return Anim::TongueTwo;
        default: return Anim::Idle;
    }
}

// The integer Range leaves out its maximum, so the draws are 1 to 5 and RandomChoice's Idle
// default is not reached from here.
void MovingDino::RandomAnimation() { SetDinoState(RandomChoice(random.Range(1, 6))); }

void MovingDino::StartRandomAnim() {
    // Cancelling comes before the active check, so a call on an inactive object still ends the
    // earlier series.
    CancelRandomAnim();
    if (isActiveAndEnabled()) StartCoroutine(CoRandomAnim(), kRandomRoutine);
}

void MovingDino::CancelRandomAnim() { StopCoroutine(kRandomRoutine); }

rt::Task MovingDino::CoRandomAnim() {
    // Due times count from the start, so waking a frame late never pushes the next call back.
    float due = rt::Time::time() + RANDOM_INTERVAL;
    while (true) {
        // Started at 10 s, the first call is due at 15; if it wakes at 15.02, the next wait is
        // 4.98 s, to 20.
        co_await rt::WaitSeconds{due - rt::Time::time()};
        RandomAnimation();
        due += RANDOM_INTERVAL;
    }
}

void MovingDino::WinningAnim() {
    // The loop stops first, or a later random jump or wave would replace the cheer on the body
    // track.
    CancelRandomAnim();
    SetDinoState(Anim::Congrat);
}
