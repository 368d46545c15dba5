/*
 * Checks how audio observers turn two global switches, one for music and one for effects, and a
 * global volume rate into the volume and mute flag of a source. An observer multiplies its
 * source's own volume by the rate, or gives zero and mute while its switch is off. Switches, rate
 * and events are static, so the fixture resets them before and after a test. The tests build
 * sources through one helper, change the static settings and read the sources back.
 */
#include <gtest/gtest.h>

#include "runtime/audio/AudioSource.h"
#include "support/EngineFixture.h"
#include "ui/AudioObserver.h"

namespace {

class AudioObserverTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AudioObserver::Reset();
    }
    void TearDown() override {
        EngineTest::TearDown();
        AudioObserver::Reset();
    }
    // A source with its own volume and an observer set for effects or music before it wakes.
    static rt::Ref<rt::AudioSource> Source(float volume, bool effects) {
        // The object stays inactive until the volume is set, because the observer takes that
        // volume as its own when it wakes.
        auto go = rt::GameObject::Create(effects ? "Effect" : "Music");
        go->SetActive(false);
        auto source = go->AddComponent<rt::AudioSource>();
        source->SetVolume(volume);
        go->AddComponent<AudioObserver>(effects);
        go->SetActive(true);
        return source;
    }
};

TEST_F(AudioObserverTest, MusicSourceFollowsTheMusicSwitchAndTheRate) {
    auto music = Source(0.8f, false);
    auto effect = Source(0.6f, true);
    EXPECT_FLOAT_EQ(music->volume(), 0.8f);
    EXPECT_FALSE(music->mute());

    AudioObserver::SetBGM(false);
    EXPECT_FLOAT_EQ(music->volume(), 0.0f);
    EXPECT_TRUE(music->mute());
    EXPECT_FLOAT_EQ(effect->volume(), 0.6f);  // effects follow their own switch
    EXPECT_FALSE(effect->mute());

    // A rate set while music is off is kept for later: music stays at 0 now and comes back at 0.8
    // * 0.5 = 0.4, while the effect goes straight to 0.6 * 0.5 = 0.3.
    AudioObserver::SetVolume(0.5f);
    EXPECT_FLOAT_EQ(music->volume(), 0.0f);
    EXPECT_FLOAT_EQ(effect->volume(), 0.3f);
    AudioObserver::SetBGM(true);
    EXPECT_FLOAT_EQ(music->volume(), 0.4f);
    EXPECT_FALSE(music->mute());

    AudioObserver::SetSFX(false);
    EXPECT_TRUE(effect->mute());
    EXPECT_FLOAT_EQ(effect->volume(), 0.0f);
    EXPECT_FALSE(music->mute());
}

TEST_F(AudioObserverTest, EventsAreRaisedByTheirRules) {
    int rate = 0, sfx = 0, bgm = 0;
    const int a = AudioObserver::onChangeVolumeRate.Add([&] { ++rate; });
    const int b = AudioObserver::onChangeSFX.Add([&](bool) { ++sfx; });
    const int c = AudioObserver::onChangeBGM.Add([&](bool) { ++bgm; });
    AudioObserver::SetVolume(1.0f);  // the current rate
    // Of the three SetVolume calls only this one changes the rate, so its event is raised once.
    AudioObserver::SetVolume(0.7f);
    AudioObserver::SetVolume(0.7f);
    AudioObserver::SetSFX(true);  // unchanged values still raise
    AudioObserver::SetSFX(true);
    AudioObserver::SetBGM(false);
    EXPECT_EQ(rate, 1);
    EXPECT_EQ(sfx, 2);
    EXPECT_EQ(bgm, 1);
    // The handlers hold references to this test's locals while the events are static, so they are
    // removed before the locals go.
    AudioObserver::onChangeVolumeRate.Remove(a);
    AudioObserver::onChangeSFX.Remove(b);
    AudioObserver::onChangeBGM.Remove(c);
}

TEST_F(AudioObserverTest, AWakingObserverAppliesTheCurrentSwitches) {
    AudioObserver::SetBGM(false);
    auto music = Source(0.9f, false);
    EXPECT_TRUE(music->mute());
    EXPECT_FLOAT_EQ(music->volume(), 0.0f);
    AudioObserver::SetBGM(true);
    EXPECT_FLOAT_EQ(music->volume(), 0.9f);  // its own volume was taken before it was muted
}

TEST_F(AudioObserverTest, DestroyedObserversLeaveTheEvents) {
    // Comparing with an earlier count keeps the test independent of handlers that are already
    // registered.
    const size_t before = AudioObserver::onChangeBGM.size();
    auto music = Source(0.5f, false);
    EXPECT_EQ(AudioObserver::onChangeBGM.size(), before + 1);
    rt::DestroyImmediate(music->gameObjectRef());
    EXPECT_EQ(AudioObserver::onChangeBGM.size(), before);
    AudioObserver::SetBGM(false);  // reaches nothing destroyed
}

TEST_F(AudioObserverTest, RegisterAddsOneObserverOnly) {
    auto go = rt::GameObject::Create("Button");
    auto source = go->AddComponent<rt::AudioSource>();
    auto first = AudioSourceExtensionsForAudioObserver::RegisterAudioObserver(*source);
    auto second = AudioSourceExtensionsForAudioObserver::RegisterAudioObserver(*source);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first == second);
    EXPECT_EQ(go->GetComponents<AudioObserver>().size(), 1u);
}

// With no source to drive, the test passes when both broadcasts return and the observer still
// exists.
TEST_F(AudioObserverTest, AnObserverWithoutASourceDoesNothing) {
    auto go = rt::GameObject::Create("Silent");
    auto o = go->AddComponent<AudioObserver>();
    AudioObserver::SetBGM(false);
    AudioObserver::SetVolume(0.2f);
    EXPECT_TRUE(o);
}

}  // namespace
