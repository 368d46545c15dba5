// The mascot: which animation each state plays on which track, the random choice every five
// seconds (never the idle or the cheer), cancelling it, and the cheer returning to the idle.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "puzzle/EffectsFixture.h"
#include "puzzle/MovingDino.h"
#include "runtime/render/SkeletonAnimation.h"

namespace {

using Anim = MovingDino::Anim;

// Fixture with one mascot on a loaded skeleton, already playing its idle. Tests drive it by
// calling its methods and stepping frames at 60 per second, then read the two tracks back by
// animation name.
class MascotTest : public plk::test::EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        auto go = rt::GameObject::Create("dino");
        skeleton = go->AddComponent<rt::SkeletonAnimation>();
        // A fatal failure here ends SetUp and keeps the test body from running, so no test goes on
        // with an unset dino.
        ASSERT_TRUE(skeleton->SetSkeletonData("Dino"));
        dino = go->AddComponent<MovingDino>();
        // A fixed seed makes the random picks the same on every run, so the counts below cannot
        // fail by chance now and then.
        dino->random.Seed(11);
        dino->ReturnToIdle();
    }
    // An empty track gives an empty string, so comparing with "" checks that nothing plays there.
    std::string Body() const {
        auto e = skeleton->state().GetCurrent(MovingDino::BODY_TRACK);
        return e ? e->animationName() : std::string();
    }
    std::string Overlay() const {
        auto e = skeleton->state().GetCurrent(MovingDino::OVERLAY_TRACK);
        return e ? e->animationName() : std::string();
    }
    // Every animation but the idle started on either track, in order.
    void Record() {
        // Starts made before this call are not recorded. Call it once per test, since a second
        // listener would enter each start twice.
        skeleton->state().Start.AddListener([this](rt::TrackEntry& e) {
            if (e.animationName() != "idle") started.push_back(e.animationName());
        });
    }

    rt::Ref<rt::SkeletonAnimation> skeleton;
    rt::Ref<MovingDino> dino;
    std::vector<std::string> started;
};

TEST_F(MascotTest, EachStatePlaysItsAnimationOnItsTrack) {
    struct Case {
        Anim anim;
        const char* body;     // track 0 afterwards
        const char* overlay;  // track 1 afterwards ("" none)
        bool loop;
    };
    const Case cases[] = {
        {Anim::Eye, "idle", "eye_bling", false},
        {Anim::TongueOne, "idle", "tongue1", false},
        {Anim::TongueTwo, "idle", "tongue2", false},
        {Anim::Jump, "jump", "", false},
        {Anim::Hi, "say_hi", "", false},
        {Anim::Congrat, "congrat", "", false},
        {Anim::Idle, "idle", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body + std::string("/") + c.overlay);
        // Without this, tongue2 from the case before would still sit on the overlay track when the
        // jump expects it empty. The idle is then restored because the overlay cases expect it on
        // the body.
        skeleton->state().ClearTracks();
        dino->ReturnToIdle();
        dino->SetDinoState(c.anim);
        EXPECT_EQ(Body(), c.body);
        EXPECT_EQ(Overlay(), c.overlay);
        // The loop flag must be read on the track the state uses: for the eye, the body track
        // would give the looping idle instead.
        const int track = *c.overlay ? MovingDino::OVERLAY_TRACK : MovingDino::BODY_TRACK;
        auto entry = skeleton->state().GetCurrent(track);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->loop(), c.loop);
        EXPECT_FLOAT_EQ(entry->timeScale(), 1);
    }
}

TEST_F(MascotTest, AJumpWaveOrCheerReturnsToTheLoopingIdleWhenItEnds) {
    for (Anim anim : {Anim::Jump, Anim::Hi, Anim::Congrat}) {
        dino->SetDinoState(anim);
        const float length = skeleton->state().GetCurrent(0)->duration();
        // The two checks lie on either side of the end: a 1.5 s animation is looked at after 88
        // frames and again after 92.
        Frames(static_cast<int>(length * 60) - 2);
        EXPECT_NE(Body(), "idle");
        Frames(4);
        EXPECT_EQ(Body(), "idle");
        EXPECT_TRUE(skeleton->state().GetCurrent(0)->loop());
    }
}

TEST_F(MascotTest, TheRandomChoiceIsNeverTheIdleOrTheCheer) {
    EXPECT_EQ(MovingDino::RandomChoice(1), Anim::Hi);
    EXPECT_EQ(MovingDino::RandomChoice(2), Anim::Jump);
    EXPECT_EQ(MovingDino::RandomChoice(3), Anim::Eye);
    EXPECT_EQ(MovingDino::RandomChoice(4), Anim::TongueOne);
    EXPECT_EQ(MovingDino::RandomChoice(5), Anim::TongueTwo);

    Record();
    std::map<std::string, int> seen;
    for (int i = 0; i < 500; ++i) {
        started.clear();
        dino->RandomAnimation();
        // Also guards the started[0] below.
        ASSERT_EQ(started.size(), 1u) << i;
        ++seen[started[0]];
        skeleton->state().ClearTracks();
        dino->ReturnToIdle();
    }
    std::set<std::string> names;
    for (const auto& [name, n] : seen) {
        names.insert(name);
        // 500 picks over five names give about 100 each, so a floor of 60 leaves ample room for
        // chance.
        EXPECT_GT(n, 60) << name;  // each about a fifth
    }
    // A name that was never picked has no entry in the map, so only this comparison notices it.
    EXPECT_EQ(names, (std::set<std::string>{"eye_bling", "jump", "say_hi", "tongue1", "tongue2"}));
}

TEST_F(MascotTest, RandomAnimationsComeEveryFiveSecondsFromTheStart) {
    Record();
    dino->StartRandomAnim();
    Frames(299);
    EXPECT_TRUE(started.empty());
    Frames(3);  // an overlay queued at 5 s starts at the next frame's animation pass
    EXPECT_EQ(started.size(), 1u);
    // Frame 599 in all, just short of the second pick at 600; the fifth falls at 1500, inside the
    // 1502 frames run by the last check.
    Frames(297);
    EXPECT_EQ(started.size(), 1u);
    Frames(3);
    EXPECT_EQ(started.size(), 2u);
    Frames(300 * 3);
    EXPECT_EQ(started.size(), 5u);
    // Starting again restarts the count instead of adding a second series.
    dino->StartRandomAnim();
    // The earlier series would be due at frame 1800, 298 frames after this restart, so a surviving
    // one would show up as an extra start below.
    dino->StartRandomAnim();
    started.clear();
    Frames(299);
    EXPECT_TRUE(started.empty());
    Frames(3);
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(MascotTest, CancellingBeforeTheFirstFiveSecondsPlaysNothing) {
    Record();
    dino->StartRandomAnim();
    Frames(200);
    dino->CancelRandomAnim();
    // Long enough for the picks at frames 300, 600 and 900, had the series gone on.
    Frames(900);
    EXPECT_TRUE(started.empty());
}

TEST_F(MascotTest, AfterTheWinningCheerNoRandomAnimationPlays) {
    dino->StartRandomAnim();
    Frames(100);
    // Recording begins before the cheer so that the cheer itself is in the list.
    Record();
    dino->WinningAnim();
    EXPECT_EQ(Body(), "congrat");
    // Runs to frame 820, past the picks that were due at 300 and 600.
    Frames(60 * 12);
    EXPECT_EQ(started, (std::vector<std::string>{"congrat"}));
    EXPECT_EQ(Body(), "idle");
}

TEST_F(MascotTest, AJumpOverAnEyeOverlayEndsInTheIdleAndLeavesTheOverlayPlaying) {
    dino->SetDinoState(Anim::Eye);
    dino->SetDinoState(Anim::Jump);
    EXPECT_EQ(Overlay(), "eye_bling");
    EXPECT_EQ(Body(), "jump");
    Frames(62);
    EXPECT_EQ(Body(), "idle");
    auto overlay = skeleton->state().GetCurrent(MovingDino::OVERLAY_TRACK);
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->animationName(), "eye_bling");
}

TEST_F(MascotTest, WithoutASkeletonTheMascotDoesNothing) {
    auto go = rt::GameObject::Create("bare");
    auto bare = go->AddComponent<MovingDino>();
    EXPECT_FALSE(bare->SetAnimation("idle", true, 1, {}));
    EXPECT_FALSE(bare->AddAnimation("eye_bling", false, 0, 1));
    bare->WinningAnim();
    bare->StartRandomAnim();
    // Passes the pick due at frame 300, so the timer also fires without a skeleton; the test only
    // requires that this does not crash.
    Frames(400);
}

}  // namespace
