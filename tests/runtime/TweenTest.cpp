/*
 * Exercises tweens, sequences, paths and routines that wait on tweens, by stepping whole frames
 * and comparing the animated values and the callback record with figures worked out by hand. The
 * clock advances 1/60 s a frame, so a duration in seconds times 60 is the frame in which something
 * must happen. Most animated values are plain local floats reached through getter and setter
 * lambdas; the rest belong to game objects. Those locals must outlive the tweens that write them,
 * which is why some tests drop their tweens before they go on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/time/Routine.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

// Slack for values part of the way through a tween, where float steps of 1/60 s add up. End values
// are often compared exactly instead, because a finished tween must write its end value itself and
// not a rounded one.
constexpr float kTol = 1e-4f;

class TweenTest : public plk::test::EngineTest {
protected:
    // A linear float tween of `v` to `end`.
    static Tween FloatTween(float& v, float end, float duration) {
        // Both lambdas hold `v` by reference, so the variable must live as long as the tween. The
        // linear ease makes the value equal start + (end - start) * elapsed / duration, which the
        // tests rely on for their expected numbers.
        return Tweens::To([&v] { return v; }, [&v](float x) { v = x; }, end, duration).SetEase(Ease::Linear);
    }
};

class Holder : public Component {
    RT_COMPONENT(Holder, Component, "Test.Holder")
public:
    // Animated through a raw pointer by the SetLink test, so a write after the component's
    // destruction would land in memory that is gone.
    float value = 0;
};

void ExpectVec(Vec3 a, Vec3 b, float tol = kTol) {
    // A tolerance of 0 turns this into an exact comparison, used where a completed tween must have
    // written its end value.
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

}  // namespace

// --- timing on the fixed 1/60 s clock --------------------------------------------------------

TEST_F(TweenTest, MovesByScaledTimeAndCompletesInTheFrameItsDurationIsReached) {
    // 0.5 s is 30 frames. After 15 the value is 2 + 2 * 15/30 = 3, after 29 the tween must still
    // be running, and frame 30 completes it.
    float v = 2;
    int completedAt = 0;
    FloatTween(v, 4, 0.5f).OnComplete([&] { completedAt = Time::frameCount(); });
    Frames(15);
    EXPECT_NEAR(v, 3, kTol);
    Frames(14);
    EXPECT_EQ(completedAt, 0);
    Frames(1);
    EXPECT_EQ(completedAt, 30);
    EXPECT_EQ(v, 4);  // exactly the end value
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndElasticTakesAmplitudeAndPeriod) {
    float a = 0, b = 0;
    Tweens::To([&] { return a; }, [&](float x) { a = x; }, 1.f, 1.f);
    Tweens::To([&] { return b; }, [&](float x) { b = x; }, 1.f, 1.f).SetEase(Ease::OutElastic, 1.2f, 0.15f);
    // 15 frames of a one-second tween are a fraction of 0.25. Both values run from 0 to 1, so each
    // must equal its ease evaluated at that fraction.
    Frames(15);
    EXPECT_NEAR(a, Evaluate(Ease::OutQuad, 0.25f), kTol);
    EXPECT_NEAR(b, Evaluate(Ease::OutElastic, 0.25f, 1.2f, 0.15f), kTol);
}

TEST_F(TweenTest, StartValueIsReadWhenTheTweenBeginsAfterItsDelay) {
    float v = 0;
    int startedAt = 0;
    // The delay of 0.25 s is used up in frame 15, which is when the start value is read. From
    // there 15 more frames are half of the 0.5 s, so the value is 6 + (10 - 6) / 2 = 8. A start
    // value read at creation would have given 5.
    FloatTween(v, 10, 0.5f).SetDelay(0.25f).OnStart([&] { startedAt = Time::frameCount(); });
    Frames(10);
    EXPECT_EQ(v, 0);
    v = 6;  // changed during the delay: the tween starts from here
    Frames(5);
    EXPECT_EQ(startedAt, 15);
    EXPECT_NEAR(v, 6, kTol);
    Frames(15);
    EXPECT_NEAR(v, 8, kTol);
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensButNotUnscaledOnes) {
    float scaled = 0, unscaled = 0;
    FloatTween(scaled, 1, 0.5f);
    FloatTween(unscaled, 1, 0.5f).SetUpdate(true);
    Time::SetTimeScale(0);
    Frames(15);
    EXPECT_EQ(scaled, 0);
    EXPECT_NEAR(unscaled, 0.5f, kTol);
    // At double speed 5 frames count as 10 for the scaled tween, which gets to 10/30 from a
    // standstill. The unscaled one adds 5 plain frames to its 15 and reaches 20/30.
    Time::SetTimeScale(2);
    Frames(5);
    EXPECT_NEAR(scaled, 10.f / 30.f, kTol);
    EXPECT_NEAR(unscaled, 20.f / 30.f, kTol);
}

TEST_F(TweenTest, TweensMadeByTweenCallbacksFirstMoveInTheNextFrame) {
    float a = 0, b = 0;
    // The zero-length tween ends in frame 1 and creates the second one in the middle of that
    // update. If the new tween were advanced in the same update, it would be one frame ahead and
    // `b` would not be 0 here.
    FloatTween(a, 1, 0.f).OnComplete([&] { FloatTween(b, 1, 0.5f); });
    Frames(1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    Frames(15);
    EXPECT_NEAR(b, 0.5f, kTol);
}

// --- kill and complete -----------------------------------------------------------------------

TEST_F(TweenTest, KilledTweenStopsWhereItIsAndNeverCompletes) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so each row can state its
        // own way of killing. The unused parameters keep the signatures alike.
        void (*kill)(Tween&, Transform&);
    };
    const Case cases[] = {
        {"handle", [](Tween& t, Transform&) { t.Kill(); }},
        {"text id", [](Tween&, Transform&) { EXPECT_EQ(Tweens::Kill("Board"), 1); }},
        {"target", [](Tween&, Transform& tr) { EXPECT_EQ(Tweens::KillTarget(&tr), 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, which is destroyed at the end of the pass. The counts of
        // exactly 1 in the table depend on no tween being left over from the row before.
        auto go = GameObject::Create("Board");
        int completed = 0, killed = 0;
        Tween t = Tweens::LocalMove(go->transform(), {3, 0, 0}, 0.5f)
                      .SetEase(Ease::Linear)
                      .SetId("Board")
                      .OnComplete([&] { ++completed; })
                      .OnKill([&] { ++killed; });
        Frames(10);
        c.kill(t, go->transform());
        EXPECT_FALSE(t.IsActive());
        EXPECT_FALSE(Tweens::IsActive("Board"));
        Frames(40);
        EXPECT_EQ(completed, 0);
        EXPECT_EQ(killed, 1);
        // 10 of 30 frames on the way from 0 to 3 give x = 1, and the 40 frames after the kill must
        // not have moved it.
        EXPECT_NEAR(go->transform().localPosition().x, 1, kTol);
        DestroyImmediate(go);
    }
}

TEST_F(TweenTest, CompleteJumpsToTheEndEvenBeforeTheTweenBegan) {
    auto go = GameObject::Create("A");
    go->transform().SetLocalPosition({1, 1, 1});
    int completed = 0, started = 0, killed = 0;
    Tween t = Tweens::LocalMove(go->transform(), {5, 6, 7}, 1.f)
                  .SetDelay(2)
                  .OnStart([&] { ++started; })
                  .OnComplete([&] { ++completed; })
                  .OnKill([&] { ++killed; });
    // The tween is still inside its 2 s delay and has not read a start value. Completing it must
    // write the end position anyway, hence the tolerance of 0 on the next line.
    EXPECT_EQ(Tweens::CompleteTarget(&go->transform()), 1);
    ExpectVec(go->transform().localPosition(), {5, 6, 7}, 0);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(killed, 1);  // auto-killed
    EXPECT_EQ(started, 0);  // OnStart is one of the callbacks a plain Complete skips
    EXPECT_FALSE(t.IsActive());
    // 200 frames are more than the 180 that the delay and the duration would have taken, so a
    // tween that was still alive would complete a second time.
    Frames(200);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, CompleteOfASequenceRunsItsPendingStepsOnlyWhenAsked) {
    // A music fade: volume to 0, a pause, the new clip starts, volume up, the old clip stops.
    for (bool withCallbacks : {false, true}) {
        SCOPED_TRACE(withCallbacks);
        float volume = 1;
        std::vector<std::string> steps;
        int completed = 0;
        auto seq = Sequence::Create().SetId("BGM_Fade_1").OnComplete([&] { ++completed; });
        // The whole timeline takes 0.5 + 0.3 + 0.5 = 1.3 s. Both fades drive the same variable, so
        // the final volume is right only if the second one is applied after the first.
        seq.Append(FloatTween(volume, 0, 0.5f))
            .AppendInterval(0.3f)
            .AppendCallback([&] { steps.push_back("play"); })
            .Append(FloatTween(volume, 0.8f, 0.5f))
            .AppendCallback([&] { steps.push_back("stop"); });
        // 0.1 s in, the first fade is still running and neither callback has been reached. The
        // count of 1 below is for the sequence, whose inner tweens are not counted separately.
        Frames(6);
        EXPECT_EQ(Tweens::Complete("BGM_Fade_1", withCallbacks), 1);
        EXPECT_NEAR(volume, 0.8f, kTol);
        EXPECT_EQ(completed, 1);
        EXPECT_EQ(steps, withCallbacks ? (std::vector<std::string>{"play", "stop"}) : std::vector<std::string>{});
        EXPECT_FALSE(seq.IsActive());
        Frames(100);
        EXPECT_NEAR(volume, 0.8f, kTol);
    }
}

// The quiet form: a tweener and a sequence on one target jump to their ends, with none of their
// own callbacks nor the sequence's steps, and die; a tween of another target runs on.
TEST_F(TweenTest, CompleteTargetQuietlyJumpsToTheEndWithoutAnyCallback) {
    // Only the addresses of these two ints matter: they serve as target keys, and no tween reads
    // or writes them.
    int target = 0, other = 0;
    float a = 0, b = 0, c = 0;
    std::vector<std::string> calls;
    auto note = [&](const char* what) { return [&calls, what] { calls.push_back(what); }; };
    Tween t = FloatTween(a, 1, 1.f)
                  .SetTarget(&target)
                  .OnStart(note("start"))
                  .OnUpdate(note("update"))
                  .OnComplete(note("complete"))
                  .OnKill(note("kill"));
    auto seq = Sequence::Create().SetTarget(&target).OnComplete(note("seq complete")).OnKill(note("seq kill"));
    seq.Append(FloatTween(b, 2, 0.5f)).AppendCallback(note("step")).Append(FloatTween(b, 3, 0.5f));
    Tween unrelated = FloatTween(c, 1, 1.f).SetTarget(&other);
    Frames(3);
    // The first frames have already recorded the start and update callbacks of the plain tween.
    // Clearing the list leaves only what the quiet completion itself might add.
    calls.clear();
    EXPECT_EQ(Tweens::CompleteTargetQuietly(&target), 2);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 3.0f);
    // The streamed text is evaluated only when the check fails, that is when the list has an
    // entry, so front() is never called on an empty vector.
    EXPECT_TRUE(calls.empty()) << calls.front();
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_TRUE(unrelated.IsActive());
    // Both are dead by now, so a second call finds nothing and returns 0.
    EXPECT_EQ(Tweens::CompleteTargetQuietly(&target), 0);
    Frames(100);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(c, 1.0f);
}

TEST_F(TweenTest, CompleteRunsOnCompleteAndOnUpdateSoMirroredValuesFollow) {
    Color fade{0, 0, 0, 0}, material{0, 0, 0, 0};
    int switchCompleted = 0;
    // Only OnUpdate copies `fade` into `material`. Complete must therefore write the end value
    // first and run OnUpdate after it, or `material` would keep its old alpha.
    Tweens::To([&] { return fade; }, [&](Color c) { fade = c; }, Color{0, 0, 0, 0.5f}, 0.2f)
        .SetId("bar")
        .OnUpdate([&] { material = fade; });
    // The getter and setter do nothing here, so the tween acts as a pure timer whose one effect is
    // its OnComplete.
    Tweens::To([] { return 0.f; }, [](float) {}, 1.f, 0.2f).SetId("iOSSwitch").OnComplete([&] { ++switchCompleted; });
    Tweens::Complete("bar");
    Tweens::Complete("iOSSwitch");
    EXPECT_EQ(material.a, 0.5f);
    EXPECT_EQ(switchCompleted, 1);
}

TEST_F(TweenTest, DegenerateDurationsAndDeltasHaveDefinedResults) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // No duration (zero, negative or NaN): the end value and every callback once, on the first update.
    for (float d : {0.0f, -1.0f, nan}) {
        SCOPED_TRACE(d);
        float v = 0;
        int starts = 0, completes = 0;
        Tween t = FloatTween(v, 5, d).OnStart([&] { ++starts; }).OnComplete([&] { ++completes; });
        // The odd durations are already turned into 0 when the tween is made, before any frame has
        // run.
        EXPECT_EQ(t.Duration(), 0);
        Frames(1);
        EXPECT_EQ(v, 5);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(t.IsActive());
    }
    // An endless duration never gets anywhere, but writes a finite start value.
    float slow = 2;
    // Any finite time divided by an infinite duration is 0, so the value stays at its start of 2
    // while the tween counts as active. It has to be killed by hand.
    Tween forever = FloatTween(slow, 5, inf);
    Frames(3);
    EXPECT_EQ(slow, 2);
    EXPECT_TRUE(forever.IsActive());
    forever.Kill();
    // A zero-length tween looping forever takes no time and cannot spin the update.
    float z = 0;
    // Loops of no length would never use up the time of a frame. The update must return all the
    // same, and the value must not grow to infinity.
    FloatTween(z, 1, 0).SetLoops(-1, LoopType::Incremental);
    Frames(2);
    EXPECT_TRUE(std::isfinite(z));
    // The endless tween above still writes `z`, so it is dropped before the next case.
    Tweens::KillAll();
    // Deltas that are not a forward step of time move nothing.
    float w = 0;
    FloatTween(w, 1, 1);
    Frames(1);
    const float at = w;
    // Advances the tweens directly, without a frame, because the engine's own clock would not hand
    // out such deltas. Each one is passed as both time arguments, so neither kind of time may move
    // the value.
    for (float dt : {nan, -1.0f, 0.0f}) Tweens::Advance(dt, dt);
    EXPECT_EQ(w, at);
}

TEST_F(TweenTest, InfiniteLoopsCannotBeCompletedOnlyKilled) {
    float v = 0;
    Tween t = FloatTween(v, 1, 0.5f).SetLoops(-1);
    Frames(10);
    // A tween that loops forever has no end value to jump to, so this call changes nothing. The
    // next frame shows that it is still moving: 11 frames in, the value is 11/30.
    t.Complete();
    EXPECT_TRUE(t.IsActive());
    Frames(1);
    EXPECT_NEAR(v, 11.f / 30.f, kTol);
    t.Kill(true);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, IdsAreTextOrIntegerAndFindOnlyTweensOutsideSequences) {
    float a = 0, b = 0, c = 0, d = 0;
    // The text "5" and the integer 5 are separate ids. Killing the integer removes `b` and `c`,
    // which is the count of 2, and leaves `a` alone.
    FloatTween(a, 1, 1).SetId("5");
    FloatTween(b, 1, 1).SetId(5);
    FloatTween(c, 1, 1).SetId(5);
    auto seq = Sequence::Create();
    seq.Append(FloatTween(d, 1, 1).SetId(7));
    EXPECT_TRUE(Tweens::IsActive(5));
    EXPECT_FALSE(Tweens::IsActive(7));  // inside a sequence
    EXPECT_EQ(Tweens::Kill(7), 0);
    EXPECT_EQ(Tweens::Kill(5), 2);
    EXPECT_TRUE(Tweens::IsTweening("5"));
    EXPECT_FALSE(Tweens::IsActive(5));
    // A paused tween is still active but no longer tweening. It also loses the time that passes:
    // `a` stays at 0 for 30 frames and needs 30 more after Play to reach 0.5.
    Tweens::Pause("5");
    EXPECT_TRUE(Tweens::IsActive("5"));
    EXPECT_FALSE(Tweens::IsTweening("5"));
    Frames(30);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    // The tween inside the sequence ran on through the attempt to kill id 7, and 30 of its 60
    // frames give 0.5.
    EXPECT_NEAR(d, 0.5f, kTol);
    Tweens::Play("5");
    Frames(30);
    EXPECT_NEAR(a, 0.5f, kTol);
}

TEST_F(TweenTest, TransformTweenDiesQuietlyWithItsObject) {
    auto go = GameObject::Create("View");
    int updates = 0, ends = 0;
    Tween t = Tweens::Scale(go->transform(), 2.f, 1.f)
                  .OnUpdate([&] { ++updates; })
                  .OnComplete([&] { ++ends; })
                  .OnKill([&] { ++ends; });
    // Taken while the object exists. Later it is only passed on as a lookup key, so the test never
    // reads through it after the destruction.
    const void* target = &go->transform();
    Frames(5);
    Destroy(go);
    Frames(1);  // the object lives to the end of this frame, and so does its tween
    // Five frames before Destroy and the one in which the object still lives make 6 updates.
    // `ends` stays 0 because neither OnComplete nor OnKill runs when the tween dies with its
    // object.
    EXPECT_EQ(updates, 6);
    Frames(60);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(Tweens::IsActiveTarget(target));
    EXPECT_EQ(updates, 6);
    EXPECT_EQ(ends, 0);
}

TEST_F(TweenTest, GetterSetterTweenLinkedToAComponentDiesWithIt) {
    auto go = GameObject::Create("H");
    Ref<Holder> h = go->AddComponent<Holder>();
    Holder* raw = h.get();
    // The lambdas hold a bare pointer and cannot notice that the component is gone. The link is
    // what ends the tween, so dropping SetLink would leave the setter writing through a dangling
    // pointer.
    Tween t = Tweens::To([raw] { return raw->value; }, [raw](float v) { raw->value = v; }, 1.f, 1.f).SetLink(h);
    Frames(3);
    Destroy(h);
    Frames(3);  // the setter would write into a destroyed component (the sanitizer build catches it)
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, ExceptionInACallbackIsLoggedAndContained) {
    LogCapture log;
    float v = 0;
    int completed = 0;
    // The callback throws on each update, not just once. The tween must still reach its end after
    // 6 frames, write 1 and run OnComplete a single time.
    FloatTween(v, 1, 0.1f).OnUpdate([] { throw std::runtime_error("boom"); }).OnComplete([&] { ++completed; });
    Frames(10);
    EXPECT_TRUE(log.Contains("Exception in tween callback: boom"));
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(v, 1);
}

TEST_F(TweenTest, KillAllNowDropsEverythingWithoutCallbacks) {
    float v = 0;
    int calls = 0;
    Tween a = FloatTween(v, 1, 1).OnKill([&] { ++calls; }).OnComplete([&] { ++calls; });
    auto seq = Sequence::Create();
    // OnKill is chained onto the result of Append, so it belongs to the sequence and not to the
    // tween inside it.
    seq.Append(FloatTween(v, 1, 1)).OnKill([&] { ++calls; });
    Frames(2);
    Tweens::KillAllNow();
    EXPECT_FALSE(a.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_EQ(calls, 0);
    // Recycled slots do not revive old handles.
    FloatTween(v, 0, 1);
    // The tween just made may occupy the slot that `a` had, yet the old handle must not take it
    // for its own.
    EXPECT_FALSE(a.IsActive());
}

TEST_F(TweenTest, KillAllNowFromInsideACallbackIsSafe) {
    float a = 0, b = 0;
    // Made first, so it is updated first, and its callback empties the storage while the update is
    // still walking through it.
    FloatTween(a, 1, 1).OnUpdate([] { Tweens::KillAllNow(); });
    FloatTween(b, 1, 1);
    Frames(1);
    EXPECT_EQ(b, 0);  // dropped before its turn in the same update
    EXPECT_EQ(Tweens::ActiveCount(), 0);

    // From a sequence step reached by a Complete outside the update.
    auto seq = Sequence::Create();
    seq.AppendCallback([] { Tweens::KillAllNow(); }).Append(FloatTween(a, 5, 1));
    // Passing true runs the pending steps, and the first of them drops the very sequence that is
    // being completed. The call must stop there instead of going on to the appended tween.
    seq.Complete(true);
    EXPECT_FALSE(seq.IsActive());
    Frames(2);
    // A new tween after both cases shows that the engine still works: 15 of 30 frames give 0.5.
    FloatTween(b, 1, 0.5f);
    Frames(15);
    EXPECT_NEAR(b, 0.5f, kTol);
}

// --- callbacks -------------------------------------------------------------------------------

TEST_F(TweenTest, CallbacksRunInTheEngineOrder) {
    float v = 0;
    std::vector<std::string> ev;
    FloatTween(v, 1, 0.05f)  // 3 frames a loop
        .SetLoops(2)
        .OnStart([&] { ev.push_back("start v=" + std::to_string(static_cast<int>(v * 100))); })
        .OnUpdate([&] { ev.push_back("update"); })
        .OnStepComplete([&] { ev.push_back("step"); })
        .OnComplete([&] { ev.push_back("complete"); })
        .OnKill([&] { ev.push_back("kill"); });
    // Two loops of 3 frames end in frame 6, so the last two frames must add nothing to the list.
    Frames(8);
    EXPECT_EQ(ev, (std::vector<std::string>{"start v=0", "update", "update", "update", "step", "update", "update",
                                            "update", "step", "complete", "kill"}));
}

// --- loops -----------------------------------------------------------------------------------

TEST_F(TweenTest, LoopsGiveTheExpectedValuesAtKnownFrames) {
    // 0 -> 1 linear over 0.5 s (30 frames), three loops.
    struct Case {
        LoopType type;
        int frame;
        float expected;
    };
    // Frame 40 is 10 frames into the second loop. Restart gives 10/30 again, while Yoyo runs back
    // from 1 and gives 20/30. Incremental adds 1 for each finished loop, so frame 45 is 1 + 0.5.
    // At frame 120 the three loops, 90 frames, are over and the value stays at 3.
    const Case cases[] = {
        {LoopType::Restart, 15, 0.5f},      {LoopType::Restart, 40, 10.f / 30},  {LoopType::Restart, 75, 0.5f},
        {LoopType::Restart, 90, 1.f},       {LoopType::Yoyo, 15, 0.5f},          {LoopType::Yoyo, 40, 20.f / 30},
        {LoopType::Yoyo, 60, 0.f},          {LoopType::Yoyo, 70, 10.f / 30},     {LoopType::Yoyo, 90, 1.f},
        {LoopType::Incremental, 15, 0.5f},  {LoopType::Incremental, 45, 1.5f},  {LoopType::Incremental, 75, 2.5f},
        {LoopType::Incremental, 120, 3.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " @" + std::to_string(c.frame));
        // Rows such as frame 15 stop in mid-tween. The tween left behind refers to the `v` of the
        // previous pass, which no longer exists, so it must be dropped before the next frame runs.
        Tweens::KillAllNow();
        float v = 0;
        FloatTween(v, 1, 0.5f).SetLoops(3, c.type);
        for (int i = 0; i < c.frame; ++i) Engine::Step();
        EXPECT_NEAR(v, c.expected, kTol);
    }
}

TEST_F(TweenTest, YoyoWithAnEvenLoopCountEndsAtTheStart) {
    float v = 0;
    int done = 0;
    // The first loop goes to 1 and the second back to 0, so completion has to write the start
    // value and not the `end` argument.
    FloatTween(v, 1, 0.5f).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++done; });
    Frames(60);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(v, 0);
}

// --- rotation --------------------------------------------------------------------------------

TEST_F(TweenTest, LocalRotationTurnsPast360InEulerModeAndTheShortWayInFastMode) {
    auto go = GameObject::Create("Star");
    Transform& tr = go->transform();
    tr.SetLocalEulerAngles({0, 0, 30});
    // SetRelative adds the -360 to the current 30, which makes the target -330. Halfway is 30 -
    // 180 = -150, and the angle is read back without being wrapped into 0 to 360.
    Tweens::LocalRotate(tr, {0, 0, -360}, 0.5f, RotateMode::FastBeyond360).SetRelative().SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(tr.localEulerAngles().z, -150, 1e-3f);
    Frames(15);
    EXPECT_NEAR(tr.localEulerAngles().z, -330, 1e-3f);

    // 28 counter-clockwise turns, absolute.
    tr.SetLocalEulerAngles({0, 0, 0});
    Tweens::LocalRotate(tr, {0, 0, 28 * 360.f}, 60.f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    // 1800 frames are 30 s, half of the 60 s, so 14 of the 28 turns are done. The tolerance is
    // wider because the angle has grown to 5040 degrees.
    Frames(30 * 60);
    EXPECT_NEAR(tr.localEulerAngles().z, 14 * 360.f, 0.05f);

    // The long turn is only half done and would go on writing the same rotation as the tween
    // below.
    Tweens::KillAllNow();
    tr.SetLocalEulerAngles({0, 0, 350});
    // From 350 to 10 the short way is +20 degrees. Halfway that reads 360, and at the end the
    // angle is the requested 10, not 370.
    Tweens::LocalRotate(tr, {0, 0, 10}, 0.5f).SetEase(Ease::Linear);
    Frames(15);
    EXPECT_NEAR(tr.localEulerAngles().z, 360, 1e-3f);  // through 0, not back through 180
    Frames(15);
    EXPECT_NEAR(tr.localEulerAngles().z, 10, 1e-3f);
}

TEST_F(TweenTest, AxisTweensOfOneScaleDoNotOverwriteEachOther) {
    auto go = GameObject::Create("Pudding");
    Transform& tr = go->transform();
    Tweens::ScaleX(tr, 1.02f, 0.5f).SetEase(Ease::Linear);
    // After its 0.25 s delay this tween has 15 of 30 frames, so y is 1 - 0.03 / 2 = 0.985. Both
    // tweens overlap in time, so each may write only its own axis, or one would undo the other.
    Tweens::ScaleY(tr, 0.97f, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
    Frames(30);
    EXPECT_NEAR(tr.localScale().x, 1.02f, kTol);
    EXPECT_NEAR(tr.localScale().y, 0.985f, kTol);
    EXPECT_EQ(tr.localScale().z, 1);
}

TEST_F(TweenTest, FadeMovesOnlyTheAlpha) {
    Color c{1, 0.5f, 0.25f, 1};
    // Only the alpha may be taken from the tween; the rest must come from the colour as it is at
    // each write. Writing back the colour read at the start would undo the tint made below.
    Tweens::Fade([&] { return c; }, [&](Color x) { c = x; }, 0, 0.5f).SetEase(Ease::Linear);
    Frames(10);
    c.r = 0.2f;  // someone else tints meanwhile; the fade keeps it
    Frames(5);
    EXPECT_NEAR(c.a, 0.5f, kTol);
    EXPECT_EQ(c.r, 0.2f);
    EXPECT_EQ(c.g, 0.5f);
}

// --- sequences -------------------------------------------------------------------------------

TEST_F(TweenTest, SequenceInsertsLandAtTheirTimes) {
    float a = 0, b = 0, c = 0;
    std::vector<std::pair<std::string, int>> ev;
    auto at = [&](const char* what) { return [&ev, what] { ev.emplace_back(what, Time::frameCount()); }; };
    auto seq = Sequence::Create();
    // Join places its tween at the start of the one before it, here 0.5 s. The delay moves `b` to
    // 0.75 s, and its 0.5 s then end at 1.25 s, which sets the length of the sequence.
    seq.Insert(0.5f, FloatTween(a, 1, 0.25f).OnStart(at("a start")).OnComplete(at("a end")))
        .Join(FloatTween(b, 1, 0.5f).SetDelay(0.25f).OnStart(at("b start")))
        .InsertCallback(0.25f, at("callback"))
        .Insert(0, FloatTween(c, 1, 0.25f));
    seq.OnComplete(at("seq end"));
    EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);
    Frames(90);
    // The times in frames: 0.25 s is 15, 0.5 s is 30, 0.75 s is 45 and 1.25 s is 75. Frame 45
    // holds two events, and the end of `a` comes before the start of `b`.
    const std::vector<std::pair<std::string, int>> expected = {
        {"callback", 15}, {"a start", 30}, {"a end", 45}, {"b start", 45}, {"seq end", 75}};
    EXPECT_EQ(ev, expected);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 1);
}

TEST_F(TweenTest, SequencedTweenStartsFromTheValueWhenItsTurnComes) {
    auto go = GameObject::Create("Bubble");
    Transform& tr = go->transform();
    tr.SetLocalPosition({2, 3, 0});
    // Copied before anything moves, because both the nudge's target and the way back are measured
    // from it.
    const Vec3 home = tr.localPosition();
    // The board bounce: a pause, a nudge, and back to where it was.
    auto seq = Sequence::Create().SetId(go->GetInstanceID());
    seq.AppendInterval(0.1f)
        .Append(Tweens::LocalMove(tr, home + Vec3{0.1f, 0.05f, 0}, 0.1f))
        .Append(Tweens::LocalMove(tr, home, 0.3f).SetEase(Ease::Linear));
    // The pause takes 6 frames, the nudge 6 and the way back 18, so they end in frames 6, 12 and
    // 30. Frame 5 is still inside the pause.
    Frames(5);
    ExpectVec(tr.localPosition(), home);
    tr.SetLocalPosition({2, 3, 5});  // moved during the pause: the nudge starts from here
    Frames(4);                       // half of the nudge (out-quad: 0.75 of the way)
    // x is 2 + 0.1 * 0.75 = 2.075. z goes from 5 to 0 and has a quarter left, 1.25, which proves
    // that the nudge read the moved position.
    ExpectVec(tr.localPosition(), {2.075f, 3.0375f, 1.25f});
    Frames(3);
    ExpectVec(tr.localPosition(), {2.1f, 3.05f, 0});
    Frames(9);  // half of the way back, from where the nudge ended
    ExpectVec(tr.localPosition(), {2.05f, 3.025f, 0});
    Tweens::Complete(go->GetInstanceID());
    ExpectVec(tr.localPosition(), home, 0);
}

TEST_F(TweenTest, RestartLoopingSequenceReplaysFromItsStartValues) {
    // The cloud sway: -5 then +5 degrees, 1.2 s each, restarting forever.
    auto go = GameObject::Create("Cloud");
    Transform& tr = go->transform();
    tr.SetLocalEulerAngles({0, 0, 5});
    auto seq = Sequence::Create().SetId("1Cloud").SetLoops(-1, LoopType::Restart);
    seq.Insert(0, Tweens::LocalRotate(tr, {0, 0, -5}, 1.2f).SetEase(Ease::InOutQuad))
        .Insert(1.2f, Tweens::LocalRotate(tr, {0, 0, 5}, 1.2f).SetEase(Ease::InOutQuad));
    // Each sway takes 72 frames, so a loop is 144. The ease is symmetric, which puts the angle at
    // 0 in the middle of each sway.
    Frames(36);
    EXPECT_NEAR(tr.localEulerAngles().z, 0, 1e-3f);
    Frames(36);
    EXPECT_NEAR(tr.localEulerAngles().z, -5, 1e-3f);
    Frames(36);
    EXPECT_NEAR(tr.localEulerAngles().z, 0, 1e-3f);
    Frames(36 + 36);  // second loop, halfway into its first tween
    EXPECT_NEAR(tr.localEulerAngles().z, 0, 1e-3f);
    Frames(18);
    // Frame 198 is 54 frames into the second loop, three quarters of the first sway. It starts
    // again from 5 and covers 10 degrees, hence 5 - 10 * ease(0.75).
    EXPECT_NEAR(tr.localEulerAngles().z, 5 - 10 * Evaluate(Ease::InOutQuad, 0.75f), 1e-3f);
    Tweens::Complete("1Cloud");  // infinite: not completable
    EXPECT_TRUE(seq.IsActive());
    Tweens::Kill("1Cloud");
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, YoyoSequencePlaysItsTimelineBackwardsAndFiresCallbacksEachPass) {
    float y = 0;
    int marks = 0;
    auto seq = Sequence::Create().SetLoops(-1, LoopType::Yoyo);
    // InsertCallback does not move the end of the timeline: the second Append still lands at 0.5
    // s. One pass takes 1 s, with `y` going from 0 to 1 and then from 1 to 3.
    seq.Append(FloatTween(y, 1, 0.5f)).InsertCallback(0.25f, [&] { ++marks; }).Append(FloatTween(y, 3, 0.5f));
    Frames(45);  // 0.75 s: halfway up the second tween
    EXPECT_NEAR(y, 2, kTol);
    Frames(30);  // 1.25 s: backwards, 0.75 s on the timeline
    EXPECT_NEAR(y, 2, kTol);
    Frames(30);  // 1.75 s: 0.25 s on the timeline
    EXPECT_NEAR(y, 0.5f, kTol);
    // The mark at 0.25 s was passed once going forward in frame 15 and once going backwards in
    // frame 105, exactly at this point. The next forward pass brings it to 3.
    EXPECT_EQ(marks, 2);
    Frames(15);  // back at the start, then forward again
    EXPECT_NEAR(y, 0, kTol);
    Frames(30);
    EXPECT_NEAR(y, 1, kTol);
    EXPECT_EQ(marks, 3);
}

TEST_F(TweenTest, IncrementalSequenceMovesEachTweenOnByItsOwnChange) {
    float x = 0, alpha = 1;
    auto seq = Sequence::Create().SetLoops(3, LoopType::Incremental);
    // `x` changes by 2 in each loop and `alpha` by -0.5. Halfway through the second loop that
    // gives 2 + 1 = 3 and 0.5 - 0.25 = 0.25; after three loops 6 and 1 - 1.5 = -0.5.
    seq.Append(FloatTween(x, 2, 0.5f)).Join(FloatTween(alpha, 0.5f, 0.5f));
    Frames(30);
    EXPECT_NEAR(x, 2, kTol);
    Frames(15);
    EXPECT_NEAR(x, 3, kTol);
    EXPECT_NEAR(alpha, 0.25f, kTol);
    Frames(45);
    EXPECT_NEAR(x, 6, kTol);
    EXPECT_NEAR(alpha, -0.5f, kTol);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, NestedTweenCallbacksRunAsTheTimelinePassesThem) {
    // A pop: scale from zero back to full; activate on start, settle on completion.
    auto go = GameObject::Create("Item");
    Transform& tr = go->transform();
    go->SetActive(false);
    tr.SetLocalScale({0, 0, 0});
    bool settled = false;
    auto seq = Sequence::Create();
    seq.Insert(0.1f, Tweens::Scale(tr, 1.f, 0.2f)
                         .SetEase(Ease::InQuad)
                         .OnStart([&] { go->SetActive(true); })
                         .OnComplete([&] {
                             // This must come after the tween's own last write of 1, or that write
                             // would replace it. The free tween started next first moves in the
                             // following frame, so 0.95 can still be seen in frame 18.
                             tr.SetLocalScale({0.95f, 0.95f, 0.95f});
                             Tweens::Scale(tr, 1.f, 0.2f).SetEase(Ease::InOutBack);
                             settled = true;
                         }));
    // The pop begins at 0.1 s, which is frame 6, so the object is still inactive after 5 frames.
    Frames(5);
    EXPECT_FALSE(go->activeSelf());
    Frames(1);
    EXPECT_TRUE(go->activeSelf());
    Frames(12);
    EXPECT_TRUE(settled);
    EXPECT_NEAR(tr.localScale().x, 0.95f, kTol);
    // The settling tween runs from frame 19 to frame 30 and must end at exactly 1.
    Frames(12);
    EXPECT_EQ(tr.localScale().x, 1);
}

TEST_F(TweenTest, EmptySequenceCompletesOnTheNextUpdateAndRunsItsCallbacks) {
    int done = 0, steps = 0;
    auto seq = Sequence::Create();
    // A sequence with only a callback has no length. Nothing may run while it is being built, and
    // one update has to run both the step and the completion.
    seq.AppendCallback([&] { ++steps; }).OnComplete([&] { ++done; });
    EXPECT_EQ(done, 0);
    Frames(1);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, SequenceRefusesRunningTweensAndChangesAfterItBegan) {
    LogCapture log;
    float v = 0;
    Tween running = FloatTween(v, 1, 1);
    Frames(1);
    auto seq = Sequence::Create();
    // The tween has already advanced a frame, so it is refused with a log message and the sequence
    // keeps its length of 0.
    seq.Append(running);
    EXPECT_TRUE(log.Contains("Tween: only a new tween that is in no sequence can be added to a sequence"));
    EXPECT_EQ(seq.Duration(), 0);
    seq.AppendInterval(1);
    Frames(1);
    // The frame above has begun the sequence. This second interval is refused, so the duration
    // remains 1 and not 2.
    seq.AppendInterval(1);
    EXPECT_TRUE(log.Contains("Tween: a sequence cannot change once it has begun or is inside another sequence"));
    EXPECT_FLOAT_EQ(seq.Duration(), 1);
}

TEST_F(TweenTest, KillingASequenceFromItsOwnCallbackStopsItThere) {
    float v = 0;
    int after = 0;
    auto seq = Sequence::Create().SetId("self");
    // The kill comes at time 0, in the same update in which the appended tween would start. The
    // rest of the timeline must be skipped, so neither OnStart nor the setter may run.
    seq.AppendCallback([] { Tweens::Kill("self"); }).Append(FloatTween(v, 1, 0.1f).OnStart([&] { ++after; }));
    Frames(10);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(after, 0);
    EXPECT_EQ(v, 0);
}

// --- paths -----------------------------------------------------------------------------------

namespace {

// Reference: uniform Catmull-Rom in matrix form, open ends reflected, sampled `res` times per
// section, then walked by length.
Vec3 ReferencePathPoint(const std::vector<Vec3>& p, int res, double fraction) {
    const int n = static_cast<int>(p.size());
    // A curve section needs a neighbour on each side, so the open ends are extended by mirroring.
    // With points (0, 0, 0) and (-2, 1.5, 0) first, index -1 gives (2, -1.5, 0). This needs at
    // least two points.
    auto at = [&](int i) -> Vec3 {
        if (i < 0) return p[0] * 2 - p[1];
        if (i >= n) return p[n - 1] * 2 - p[n - 2];
        return p[static_cast<size_t>(i)];
    };
    auto curve = [&](int s, double u) {
        const Vec3 p0 = at(s - 1), p1 = at(s), p2 = at(s + 1), p3 = at(s + 2);
        // At u = 0 the weights are 0, 1, 0, 0 and at u = 1 they are 0, 0, 1, 0, so the curve
        // passes through the given points and neighbouring sections meet.
        const double w0 = (-u + 2 * u * u - u * u * u) / 2, w1 = (2 - 5 * u * u + 3 * u * u * u) / 2,
                     w2 = (u + 4 * u * u - 3 * u * u * u) / 2, w3 = (-u * u + u * u * u) / 2;
        return Vec3(static_cast<float>(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x),
                    static_cast<float>(w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y),
                    static_cast<float>(w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z));
    };
    // Sample chords give the length; the point is then taken on the curve, at the parameter that
    // lies the same fraction into its sample step.
    std::vector<double> cum = {0};
    // `cum` holds the running length after each sample, starting with 0. Three points and a `res`
    // of 10 give 2 * 10 + 1 = 21 entries.
    for (int s = 0; s < n - 1; ++s)
        for (int k = 1; k <= res; ++k)
            cum.push_back(cum.back() + Vec3::Distance(curve(s, (k - 1.0) / res), curve(s, static_cast<double>(k) / res)));
    const double want = fraction * cum.back();
    for (size_t step = 0; step + 1 < cum.size(); ++step) {
        // Stops at the first step whose end reaches the wanted length. The last step is accepted
        // in any case, so rounding at a fraction of 1 cannot run past the end.
        if (want > cum[step + 1] && step + 2 < cum.size()) continue;
        const double frac = (want - cum[step]) / (cum[step + 1] - cum[step]);
        const int section = static_cast<int>(step) / res;
        // The step number holds both the section and the sample in it: with `res` 10, step 13 and
        // a `frac` of 0.5 mean section 1 at u = (3 + 0.5) / 10 = 0.35.
        return curve(section, (static_cast<double>(step % res) + frac) / res);
    }
    // Reached only when there is no step to walk, as with a single point.
    return p.back();
}

}  // namespace

TEST_F(TweenTest, PathSamplesMatchAReferenceCurve) {
    auto go = GameObject::Create("Coin");
    const std::vector<Vec3> points = {{0, 0, 0}, {-2, 1.5f, 0}, {1, 4, -1}};
    // The 10 must match the `res` given to the reference, because the number of samples affects
    // the measured length and so the point. With a linear ease over 1 s the fraction is simply
    // frame / 60.
    Tweens::LocalPath(go->transform(), points, 1.f, 10).SetEase(Ease::Linear);
    Frames(1);
    ExpectVec(go->transform().localPosition(), ReferencePathPoint(points, 10, 1.0 / 60), 1e-3f);
    for (int frame : {15, 30, 45}) {
        // Steps only the frames still missing, since one has already run: 14 for the first entry,
        // then 15 each time.
        Frames(frame - Time::frameCount());
        SCOPED_TRACE(frame);
        ExpectVec(go->transform().localPosition(), ReferencePathPoint(points, 10, frame / 60.0), 1e-3f);
    }
    Frames(15);
    ExpectVec(go->transform().localPosition(), points.back(), 1e-5f);
}

TEST_F(TweenTest, WorldPathUnderAMovedParent) {
    auto parent = GameObject::Create("Queue");
    parent->transform().SetLocalPosition({10, 0, 0});
    auto go = GameObject::Create("Shooter", parent);
    const std::vector<Vec3> points = {{10, 0, 0}, {11, 2, 0}, {12, 0, 0}};
    // The points are in world space although the object has a parent. The parent stands at x = 10,
    // so the end at 12 must be stored as a local 2.
    Tweens::Path(go->transform(), points, 0.3f).SetEase(Ease::Linear);
    Frames(18);
    ExpectVec(go->transform().position(), {12, 0, 0}, 1e-4f);
    ExpectVec(go->transform().localPosition(), {2, 0, 0}, 1e-4f);
}

// --- routines --------------------------------------------------------------------------------

TEST_F(TweenTest, RoutineWaitingOnATweenResumesInItsCompletionFrame) {
    float v = 0;
    int tweenDone = 0, resumed = 0;
    Tween t = FloatTween(v, 1, 0.5f).OnComplete([&] { tweenDone = Time::frameCount(); });
    // The tween handle is passed by value and so is kept in the coroutine's own frame. `out` is a
    // reference, so the int must outlive the routine.
    auto wait = [](Tween tw, int& out) -> Task {
        co_await tw;
        out = Time::frameCount();
    };
    Routines::Start(wait(t, resumed));
    Frames(29);
    EXPECT_EQ(resumed, 0);
    Frames(1);
    EXPECT_EQ(tweenDone, 30);
    EXPECT_EQ(resumed, 30);

    // A killed tween ends the wait in the frame of the kill; a finished one does not wait at all.
    int resumedAfterKill = 0;
    Tween k = FloatTween(v, 0, 10);
    Routines::Start(wait(k, resumedAfterKill));
    Frames(3);
    k.Kill();
    // Kill does not resume the waiter on the spot. The routine goes on when the next frame runs:
    // 30 + 3 + 1 = 34.
    EXPECT_EQ(resumedAfterKill, 0);
    Frames(1);
    EXPECT_EQ(resumedAfterKill, 34);
    int immediate = 0;
    // Start runs the body up to its first wait. The tween is already dead, so there is no wait,
    // and frame 34 is recorded before Start returns.
    Routines::Start(wait(k, immediate));
    EXPECT_EQ(immediate, 34);
}

TEST_F(TweenTest, StoppedWaiterLeavesNothingRunning) {
    float v = 0;
    // Loops forever, so the wait cannot end by itself and only Stop can bring the count of
    // routines down.
    Tween t = FloatTween(v, 1, 0.5f).SetLoops(-1);
    auto wait = [](Tween tw) -> Task { co_await tw; };
    Routine r = Routines::Start(wait(t));
    Frames(2);
    EXPECT_EQ(Routines::ActiveCount(), 2u);  // the waiter and its watcher
    Routines::Stop(r);
    Frames(2);
    // Stopping the waiter must also end the watcher, while the tween it waited for runs on.
    EXPECT_EQ(Routines::ActiveCount(), 0u);
    EXPECT_TRUE(t.IsActive());
}
