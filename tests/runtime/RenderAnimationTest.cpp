/*
 * Drives particle systems, animators, skeleton animations and trails through simulated frames and
 * compares their state with times worked out by hand. A test builds game objects, sets up a
 * component, then calls Frames; the counts add up, so a later check depends on the frames run
 * before it. Where something ends, the checks sit a frame or more to either side, since float
 * rounding could decide the exact moment. Time scale and resource roots are shared static state,
 * so changing them reaches beyond a single object.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "runtime/render/Animator.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/store/Resources.h"
#include "runtime/render/SkeletonAnimation.h"
#include "runtime/render/TrailRenderer.h"
#include "support/EngineFixture.h"
#include "support/TestProduct.h"

using namespace rt;

namespace {

// Frame length that the expected values assume: Frames(15) is 0.25 s and Frames(60) is one second.
constexpr float kStep = 1.0f / 60.0f;

// Resource roots are static, so the fixture swaps them for the test product's and puts the old
// ones back afterwards.
class RenderAnimationTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The roots have to be saved before UseDefaultRoots replaces them, or TearDown would have
        // nothing to restore.
        saved_ = Resources::Roots();
        Product::Set(plk::test::TestProduct());
        Resources::UseDefaultRoots();
    }
    void TearDown() override {
        Resources::SetRoots(saved_);
        EngineTest::TearDown();
    }
    std::vector<std::string> saved_;
};

// Plays a state from its Update, to show that the phase of the call does not matter.
class PlayOnFirstUpdate : public Component {
    RT_COMPONENT(PlayOnFirstUpdate, Component, "Test.PlayOnFirstUpdate")
public:
    Ref<Animator> animator;
    // Starts at a value no normalized time here takes, so a LateUpdate that never ran would fail
    // the first check.
    float seenInLateUpdate = -1;

protected:
    void Update() override {
        // Play is requested once, so what LateUpdate reads on the second frame is time gathered
        // since that single call.
        if (!played_) animator->Play("play");
        played_ = true;
    }
    void LateUpdate() override { seenInLateUpdate = animator->GetCurrentAnimatorStateInfo(0).normalizedTime; }

private:
    bool played_ = false;
};

}  // namespace

TEST_F(RenderAnimationTest, OneShotParticleSystemIsAliveUntilItsLastParticleDies) {
    auto go = GameObject::Create("Burst");
    auto ps = go->AddComponent<ParticleSystem>();  // plays at once (playOnAwake)
    ps->SetLoop(false);
    ps->SetDuration(1);
    ps->SetStartLifetime(0.5f);
    EXPECT_TRUE(ps->isPlaying());
    Frames(15);
    // 2.5 particles are due by now; the count holds whole ones.
    EXPECT_EQ(ps->particleCount(), 2);  // 10 per second for 0.25 s
    Frames(15);
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_NEAR(ps->time(), 0.5f, 1e-4f);
    Frames(31);  // 1.0167 s: emission over
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->IsAlive());
    // Emission ends at 1 s and a particle lives 0.5 s, so the last one can live until 1.5 s at the
    // latest. The checks fall at 88 frames (1.4667 s) and 91 frames (1.5167 s), either side of
    // that limit.
    Frames(27);  // 1.4667 s
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_TRUE(ps->isPlaying());
    Frames(3);  // 1.5167 s: the last particle has died
    EXPECT_FALSE(ps->IsAlive());
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
    EXPECT_EQ(ps->particleCount(), 0);

    ps->Play();  // plays again from the start
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_EQ(ps->time(), 0);
}

TEST_F(RenderAnimationTest, StoppingAndPausingAParticleSystem) {
    auto go = GameObject::Create("Smoke");
    auto ps = go->AddComponent<ParticleSystem>();
    ps->SetStartLifetime(0.25f);
    Frames(120);
    EXPECT_TRUE(ps->IsAlive());  // looping: alive while it plays
    ps->Stop();                  // stop emitting: the particles already out live on
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->IsAlive());
    // 16 frames are 0.2667 s, longer than the 0.25 s lifetime, so even a particle born just before
    // Stop is gone.
    Frames(16);
    EXPECT_FALSE(ps->IsAlive());

    ps->Play();
    Frames(5);
    // With the clear behaviour the particles go at once: the next check passes without a frame in
    // between.
    ps->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(ps->IsAlive());

    ps->Play();
    // Paused before a frame has run, so elapsed stays at 0, and the system counts as alive
    // although it has had no time to emit.
    ps->Pause();
    Frames(10);
    EXPECT_TRUE(ps->isPaused());
    EXPECT_EQ(ps->elapsed(), 0);
    EXPECT_TRUE(ps->IsAlive());
    ps->Play();  // resumes
    // Six frames are 0.1 s. The ten paused frames add nothing, or elapsed would be about 0.267 s.
    Frames(6);
    EXPECT_NEAR(ps->elapsed(), 0.1f, 1e-4f);

    // A burst-only system with nothing to emit after its burst is alive for its duration.
    auto b = GameObject::Create("B")->AddComponent<ParticleSystem>();
    b->SetLoop(false);
    b->SetDuration(2);
    b->SetRateOverTime(0);
    b->SetBursts({{0, 30}});
    b->SetStartLifetime(0.2f);
    // After 1 s the 30 burst particles, which live 0.2 s, are long dead, yet the 2 s duration
    // keeps the system alive. The next 61 frames bring it to 2.0167 s, just past that duration.
    Frames(60);
    EXPECT_TRUE(b->IsAlive());
    EXPECT_EQ(b->particleCount(), 0);
    Frames(61);
    EXPECT_FALSE(b->IsAlive());
}

TEST_F(RenderAnimationTest, ParticleSystemsFollowActivationTimeScaleAndChildren) {
    auto root = GameObject::Create("Effect");
    auto child = GameObject::Create("Sparks", root);
    auto top = root->AddComponent<ParticleSystem>();
    auto sub = child->AddComponent<ParticleSystem>();
    sub->SetLoop(false);
    sub->SetDuration(0.1f);
    sub->SetStartLifetime(0.1f);
    top->SetLoop(false);
    top->SetDuration(0.1f);
    top->SetStartLifetime(0.1f);
    // The second colour given becomes colorMax, which the check below tells apart by its alpha.
    top->SetStartColor(MinMaxGradient(Color(1, 0, 0, 168 / 255.0f), Color(1, 0, 0, 121 / 255.0f)));
    EXPECT_EQ(top->startColor().mode, MinMaxGradient::Mode::TwoColors);
    EXPECT_EQ(top->startColor().colorMax, Color(1, 0, 0, 121 / 255.0f));
    // A single colour converts to a gradient that evaluates to that same colour, here sampled at
    // 0.7.
    sub->SetStartColor(Color(0, 0, 1, 1));
    EXPECT_EQ(sub->startColor().Evaluate(0.7f), Color(0, 0, 1, 1));

    // Passing false limits the stop to this system. IsAlive() also counts the children, so it
    // stays true through the sparks, while IsAlive(false) looks at this system alone.
    top->Stop(false, ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(top->IsAlive());  // the child still plays
    EXPECT_FALSE(top->IsAlive(false));

    Time::SetTimeScale(0);
    // 30 frames would be 0.5 s, well past the 0.2 s that duration and lifetime add up to, so only
    // the zero time scale can keep the sparks alive.
    Frames(30);
    EXPECT_TRUE(sub->IsAlive());  // scaled time stood still
    Time::SetTimeScale(1);

    root->SetActive(false);
    EXPECT_FALSE(sub->IsAlive());  // deactivation clears
    root->SetActive(true);         // and activation plays again
    EXPECT_TRUE(top->isPlaying());
    EXPECT_TRUE(sub->isPlaying());
    sub->useUnscaledTime = true;
    Time::SetTimeScale(0);
    // 13 frames are 0.2167 s of unscaled time, enough to finish the sparks' 0.1 s duration plus
    // 0.1 s lifetime. The parent runs on scaled time, which stands still, and so stays alive.
    Frames(13);
    EXPECT_FALSE(sub->IsAlive());
    EXPECT_TRUE(top->IsAlive(false));
}

TEST_F(RenderAnimationTest, AnimatorNormalizedTimeAdvancesWithScaledFrameTime) {
    auto go = GameObject::Create("Beam");
    auto a = go->AddComponent<Animator>();
    a->AddState("idle", 1, true);
    a->AddState("play", 0.5f);
    // Nothing has been played yet: the first state added is already current.
    EXPECT_EQ(a->currentState(), "idle");
    a->Play("play");
    auto info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("play"));
    EXPECT_EQ(info.length, 0.5f);
    EXPECT_EQ(info.normalizedTime, 0);
    // Normalized time is elapsed time over state length: 0.25 s / 0.5 s = 0.5, and after 30 more
    // frames 0.75 s / 0.5 s = 1.5.
    Frames(15);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
    Frames(30);  // past the end: a state that does not loop keeps counting
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-4f);
    EXPECT_EQ(a->currentState(), "play");

    a->Play("play");  // already current: goes on
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-4f);
    // Giving a start time makes Play restart even the current state; without one, as above, the
    // call changes nothing.
    a->Play("play", 0, 0);  // restarts
    Time::SetTimeScale(0.5f);
    // 0.5 s of frames at half scale is 0.25 s of scaled time, half of the 0.5 s state.
    Frames(30);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
    Time::SetTimeScale(1);

    LogCapture log;
    // An unknown name is logged and leaves the current state in place.
    a->Play("nothing");
    EXPECT_EQ(a->currentState(), "play");
    EXPECT_TRUE(log.Contains("Animator on Beam: no state named \"nothing\""));

    // Re-activation starts the default state again (as a pooled object's would).
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(a->currentState(), "idle");
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
}

TEST_F(RenderAnimationTest, AnimatorPlayedInAnyPhaseReadsTheSameTimeEverywhere) {
    auto go = GameObject::Create("A");
    auto a = go->AddComponent<Animator>();
    a->AddState("idle", 1, true);
    a->AddState("play", 1);
    auto p = go->AddComponent<PlayOnFirstUpdate>();
    p->animator = a;
    // Update plays the state in the middle of the frame. Its time must not advance until the next
    // frame, or the reading would depend on which phase made the call.
    Frames(1);
    EXPECT_EQ(p->seenInLateUpdate, 0);  // played this frame: time 0 for the rest of it
    Frames(1);
    EXPECT_NEAR(p->seenInLateUpdate, kStep, 1e-6f);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, kStep, 1e-6f);
}

TEST_F(RenderAnimationTest, AnimatorControllerFromJsonHandsOverToTheNextState) {
    const auto json = nlohmann::ordered_json::parse(R"({
        "default": "idle",
        "states": [ {"name": "idle", "length": 2, "loop": true},
                    {"name": "play", "length": 0.25, "next": "idle"},
                    {"length": 1} ]})");
    // The capture has to exist before FromJson runs, as the skipped state is reported during
    // parsing.
    LogCapture log;
    auto c = AnimatorController::FromJson(json, "Beam");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->states().size(), 2u);
    EXPECT_TRUE(log.Contains("Animator controller Beam: a state without a name is skipped"));
    auto a = GameObject::Create("A")->AddComponent<Animator>(c);
    EXPECT_EQ(a->currentState(), "idle");
    a->Play("play");
    // The 0.25 s state uses up part of the 0.3 s and the rest carries into idle: 0.05 s / 2 s =
    // 0.025. Another 120 frames are one full 2 s loop, giving 1.025.
    Frames(18);  // 0.3 s: 0.05 s into idle
    EXPECT_EQ(a->currentState(), "idle");
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo().normalizedTime, 0.025f, 1e-4f);
    Frames(120);  // looping: the integer part counts the loops
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo().normalizedTime, 1.025f, 1e-3f);
    EXPECT_FALSE(a->SetController("animators/Missing"));
}

TEST_F(RenderAnimationTest, SkeletonTracksCompleteReplaceAndQueue) {
    auto data = SkeletonData::Load("Dino");
    ASSERT_TRUE(data);
    ASSERT_NE(data->FindAnimation("jump"), nullptr);
    EXPECT_EQ(data->FindAnimation("jump")->duration, 1.0f);
    auto go = GameObject::Create("Dino");
    auto sk = go->AddComponent<SkeletonAnimation>(data);
    auto& state = sk->state();
    std::vector<std::string> events;
    state.Complete.AddListener([&](TrackEntry& e) { events.push_back("complete " + e.animationName()); });

    // A jump that returns to the looping idle when it completes.
    auto jump = state.SetAnimation(0, "jump", false);
    ASSERT_TRUE(jump);
    // The listener replaces the track's entry while that entry's own Complete event is still
    // running, so the track has to cope with being changed from inside the event.
    jump->Complete.AddListener([&](TrackEntry&) { state.SetAnimation(0, "idle", true); });
    // 59 frames are 0.983 s, just short of the 1 s jump; two more make 1.0167 s.
    Frames(59);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(sk->animationName(), "jump");
    Frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"complete jump"}));
    EXPECT_EQ(sk->animationName(), "idle");
    EXPECT_TRUE(state.GetCurrent(0)->loop());

    // Overlays on track 1 queue one after another; track 0 is untouched.
    events.clear();
    auto eye = state.AddAnimation(1, "eye_bling", false, 0);  // empty track: at once
    // A delay of 0 behind another entry means start when that one ends, so the stored delay
    // becomes the 0.5 s length of the eye animation.
    auto tongue = state.AddAnimation(1, "tongue1", false, 0);  // after the eyes (0.5 s)
    ASSERT_TRUE(eye && tongue);
    EXPECT_EQ(state.GetCurrent(1), eye);
    EXPECT_EQ(tongue->delay(), 0.5f);
    Frames(31);
    EXPECT_EQ(state.GetCurrent(1), tongue);
    EXPECT_EQ(events, (std::vector<std::string>{"complete eye_bling"}));
    EXPECT_EQ(sk->animationName(), "idle");
    // 81 frames, or 1.35 s, have now passed since the overlays were added. Idle finishes its loop
    // at about 1.2 s and the tongue at 0.5 + 0.8 = 1.3 s, hence the order of the events.
    Frames(50);  // 0.8 s of tongue plus the idle loop ending at 1.2 s of idle
    EXPECT_EQ(events, (std::vector<std::string>{"complete eye_bling", "complete idle", "complete tongue1"}));
    EXPECT_TRUE(state.GetCurrent(1)->IsComplete());  // held at its end until replaced

    // Time scales multiply: the entry's, the state's and the component's.
    events.clear();
    auto hi = state.SetAnimation(0, "say_hi", false);  // 1.5 s
    hi->SetTimeScale(2);
    sk->timeScale = 1.5f;  // 1.5 s / 3 = 0.5 s
    // 29 frames are 0.483 s and 31 are 0.517 s, either side of the 0.5 s that the combined speed
    // of 3 leaves.
    Frames(29);
    EXPECT_TRUE(events.empty());
    Frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"complete say_hi"}));

    LogCapture log;
    // A missing animation gives an empty entry and leaves the track as it was.
    EXPECT_FALSE(state.SetAnimation(0, "dance", true));
    EXPECT_TRUE(log.Contains("Skeleton animation not found: dance in Dino"));
    EXPECT_EQ(sk->animationName(), "say_hi");
}

TEST_F(RenderAnimationTest, SkeletonDelayOnAnEmptyTrackAndLoopCompletions) {
    auto data = std::make_shared<SkeletonData>("Test");
    data->AddAnimation("spin", 0.25f);
    auto sk = GameObject::Create("S")->AddComponent<SkeletonAnimation>(data);
    int completes = 0, ends = 0;
    auto e = sk->state().AddAnimation(0, "spin", true, 0.51f);
    e->Complete.AddListener([&](TrackEntry&) { ++completes; });
    e->End.AddListener([&](TrackEntry&) { ++ends; });
    // 30 frames are 0.5 s, which leaves 0.01 s of the delay.
    Frames(30);  // still inside the delay
    EXPECT_EQ(e->trackTime(), 0);
    // 91 frames are 1.5167 s; less the 0.51 s delay that is 1.0067 s, or four 0.25 s loops and
    // 0.0067 s over. The part of a frame left after the delay must count, or the remainder would
    // come out different.
    Frames(61);  // the delay ends 0.0067 s into the next frame: 1.0067 s of spinning, four loops
    EXPECT_EQ(completes, 4);
    EXPECT_NEAR(e->animationTime(), kStep - 0.01f, 1e-3f);
    sk->state().ClearTrack(0);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(sk->state().GetCurrent(0));
}

TEST_F(RenderAnimationTest, TrailRecordsPositionsAndClearLeavesNoStreak) {
    auto go = GameObject::Create("Shot");
    auto trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.1f;
    for (int i = 0; i < 3; ++i) {
        go->transform().SetPosition({static_cast<float>(i), 0, 0});
        Frames(1);
    }
    EXPECT_EQ(trail->positionCount(), 3);
    EXPECT_EQ(trail->GetPosition(0), Vec3(0, 0, 0));
    // The oldest point is about 0.05 s old, still inside the 0.1 s limit, so the count neither
    // grows nor shrinks.
    Frames(1);  // not moved: nothing new
    EXPECT_EQ(trail->positionCount(), 3);

    go->transform().SetPosition({100, 0, 0});
    // Cleared after the jump and before the next frame. Without it the points near the origin
    // would be joined to x = 100 by one long segment.
    trail->Clear();
    Frames(1);
    ASSERT_EQ(trail->positionCount(), 1);
    EXPECT_EQ(trail->GetPosition(0), Vec3(100, 0, 0));
    EXPECT_EQ(trail->bounds().center, Vec3(100, 0, 0));

    trail->SetEmitting(false);
    // Seven frames are 0.1167 s. Emitting is off, so no new point takes the place of the expired
    // one.
    Frames(7);  // older than 0.1 s: gone
    EXPECT_EQ(trail->positionCount(), 0);
}
