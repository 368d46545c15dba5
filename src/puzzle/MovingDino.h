#pragma once
// The mascot beside the shooter. It idles, shows a random short animation every five seconds
// while the player plays, and cheers when the level is cleared. The level controller is its
// only caller: CancelRandomAnim while the board scrolls in, StartRandomAnim when it is ready,
// WinningAnim when the clear bonus begins.
//
// Track 0 holds the body (idle, jump, wave, cheer); track 1 the small overlays (eyes, tongue),
// which play over whatever the body does. A jump, wave or cheer returns to the looping idle.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "puzzle/PuzzleCtrl.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/SkeletonAnimation.h"
#include "runtime/time/Routine.h"

class MovingDino : public rt::Component {
    RT_COMPONENT(MovingDino, rt::Component, "MovingDino")
public:
    enum class Anim : int32_t { Eye = 0, TongueOne = 1, TongueTwo = 2, Jump = 3, Hi = 4, Idle = 5, Congrat = 6 };
    static constexpr float RANDOM_INTERVAL = 5;
    static constexpr int BODY_TRACK = 0;
    static constexpr int OVERLAY_TRACK = 1;

    rt::Ref<rt::SkeletonAnimation> dinoAnimation;  // found when the object wakes
    // The skeleton's animations (the shipped "Dino" skeleton's names unless the scene says else).
    std::string eyeBling = "eye_bling";
    std::string tongue1 = "tongue1";
    std::string tongue2 = "tongue2";
    std::string jump = "jump";
    std::string sayHi = "say_hi";
    std::string idle = "idle";
    std::string congrat = "congrat";
    PuzzleRandom random;  // the draws of RandomAnimation; tests seed it

    // On track 0, replacing what plays there; onComplete (may be empty) when it ends.
    std::shared_ptr<rt::TrackEntry> SetAnimation(const std::string& animation, bool loop, float timeScale,
                                                 std::function<void()> onComplete);
    // Queued on track 1 after what plays there.
    std::shared_ptr<rt::TrackEntry> AddAnimation(const std::string& animation, bool loop, float delay, float timeScale);
    void SetDinoState(Anim anim);
    // One of Hi, Jump, Eye, TongueOne, TongueTwo, each as likely.
    void RandomAnimation();
    void ReturnToIdle() { SetDinoState(Anim::Idle); }
    // RandomAnimation 5 s from now and every 5 s after, until cancelled. Starting again restarts
    // the count rather than adding a second series.
    void StartRandomAnim();
    void CancelRandomAnim();
    void WinningAnim();

    // The animation that RandomAnimation plays for a draw of 1 to 5 (Idle outside that range).
    static Anim RandomChoice(int32_t draw);

protected:
    void Awake() override;

private:
    rt::Task CoRandomAnim();
};
