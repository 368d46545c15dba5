/*
 * Drives the sound manager and the static helper in front of it, with the engine fixture advancing
 * time frame by frame. Clips come from a settings file written for the running test, so their
 * lengths are known and frames can be counted against them: at 60 frames a second, 20 frames
 * outlast a clip of 0.25 s. The tests start plays and fades, step the frames, then read volume,
 * pitch and play state straight from a clip's sources. Manager and helper hold static state, so
 * both are reset before and after a test.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/VHSound.h"
#include "audio/VHSoundHelper.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/store/Resources.h"
#include "runtime/tween/Tween.h"
#include "support/EngineFixture.h"

namespace {

// Effects of known lengths, two pieces of music, and the capped clips of the game.
constexpr const char* kSettings = R"({
  "warnOnSkip": true,
  "audioClips": [
    {"name": "bubble_pop1", "length": 0.25},
    {"name": "popup_in", "length": 0.35},
    {"name": "bubble_fall", "length": 0.6},
    {"name": "common_button", "length": 0.1},
    {"name": "music_a", "length": 60},
    {"name": "music_b", "length": 60},
    {"name": "music_c", "length": 60},
    {"name": "background_sound", "length": 60}
  ]
})";

class SoundTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = rt::Resources::Roots();
        // The process id and the test's name keep tests that run at the same time in separate
        // processes from writing to or deleting one another's folder.
        dir_ = std::string(PLK_TEST_BINARY_DIR) + "/sound-settings-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir_);
        // The stream is a temporary, destroyed at the semicolon, so the file is flushed and closed
        // before the first Initialize() can look for it.
        std::ofstream(dir_ + "/VHSoundSettings.json") << kSettings;
        rt::Resources::SetRoots({dir_});
        VHSound::Reset();
        VHSoundHelper::Reset();
    }
    // Undoes SetUp while the engine is still up: the sound state goes first, the roots leave the
    // folder before it is deleted, and the base class comes last.
    void TearDown() override {
        VHSound::Reset();
        VHSoundHelper::Reset();
        rt::Resources::SetRoots(saved_);
        std::filesystem::remove_all(dir_);
        EngineTest::TearDown();
    }
    // Runs Initialize() on every call, and Voice() calls it again in the middle of a test, so a
    // repeated Initialize() has to leave the existing voices and channels as they are.
    static VHSound& Sound() {
        VHSound& s = VHSound::Instance();
        s.Initialize();
        return s;
    }
    // The clip has to be in the table, because the lookup's result is dereferenced directly; a
    // voice index past the end throws from at(). The reference stays with one source, so a test
    // can follow the old clip after another has started.
    static rt::AudioSource& Voice(std::string_view clip, int n) {
        return *Sound().FindClipInfoByName(clip)->sources.at(static_cast<size_t>(n)).get();
    }
    static std::vector<std::string> VoiceNames() {
        std::vector<std::string> out;
        for (auto& c : VHSound::soundParent()->children()) out.push_back(c->name());
        return out;
    }
    std::vector<std::string> saved_;
    std::string dir_;
};

}  // namespace

TEST_F(SoundTest, CappedClipRefusesThePlayBeyondItsCapWithTheWarning) {
    VHSound& s = Sound();
    // Five plays within one frame take the five voices of the cap, and as no time passes between
    // them none is free for the sixth.
    s.SetMaxChannelForClip("bubble_pop1", 5);
    auto* info = s.FindClipInfoByName("bubble_pop1");
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(info->Play(1, false, 1)) << i;
    rt::LogCapture log;
    EXPECT_FALSE(info->Play(1, false, 1));
    EXPECT_EQ(log.texts(),
              (std::vector<std::string>{"VHSoundHelper : ChannelCount(5) for clip[bubble_pop1] exceeded. skipping.."}));
    EXPECT_EQ(info->sources.size(), 5u);

    // Silently once the warning is off; a voice that has finished is taken again.
    s.warnOnSkip = false;
    log.Clear();
    EXPECT_FALSE(info->Play(1, false, 1));
    EXPECT_TRUE(log.texts().empty());
    Frames(20);  // 0.33 s: every pop has ended
    EXPECT_TRUE(info->Play(1, false, 1));
    EXPECT_EQ(info->sources.size(), 5u);
}

TEST_F(SoundTest, VoiceCapsOfTheGameAreKeptPerClip) {
    VHSound& s = Sound();
    struct Case {
        const char* clip;
        int cap;
    };
    const Case cases[] = {{"bubble_pop1", 5}, {"bubble_fall", 3}, {"popup_in", 1}};
    for (const Case& c : cases) s.SetMaxChannelForClip(c.clip, c.cap);
    s.warnOnSkip = false;
    for (const Case& c : cases) {
        int started = 0;
        // No frame passes inside the loop, so no voice ends and the number of accepted plays is
        // the cap itself: 5, 3 and 1.
        for (int i = 0; i < 10; ++i) started += s.FindClipInfoByName(c.clip)->Play(1, false, 1) ? 1 : 0;
        EXPECT_EQ(started, c.cap) << c.clip;
        EXPECT_EQ(s.FindClipInfoByName(c.clip)->sources.size(), static_cast<size_t>(c.cap)) << c.clip;
    }
}

TEST_F(SoundTest, UncappedClipGetsAnotherVoiceWhenItsVoicesAreBusy) {
    VHSound& s = Sound();
    s.Play("popup_in", 1, false, 1);
    // The second play comes in the same frame, finds popup_in_0 busy and, with no cap set, adds
    // popup_in_1.
    s.Play("popup_in", 1, false, 1);
    EXPECT_EQ(VoiceNames(), (std::vector<std::string>{"popup_in_0", "popup_in_1"}));
    EXPECT_TRUE(rt::GameObject::Find("+VHSound"));
}

TEST_F(SoundTest, CapCreatesSilentVoicesThatDoNotCountAsPlaying) {
    VHSound& s = Sound();
    s.SetMaxChannelForClip("bubble_fall", 3);
    EXPECT_EQ(VoiceNames(), (std::vector<std::string>{"bubble_fall_0", "bubble_fall_1", "bubble_fall_2"}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Voice("bubble_fall", i).volume(), 0.0f);
    EXPECT_FALSE(s.IsPlaying("bubble_fall"));
    s.SetMaxChannelForClip("bubble_fall", 1);  // lowering removes none
    EXPECT_EQ(s.FindClipInfoByName("bubble_fall")->sources.size(), 3u);
    // Three voices now stand against a cap of 1; the play still succeeds because it can take an
    // idle one.
    s.Play("bubble_fall", 0.5f, false, 1);
    EXPECT_TRUE(s.IsPlaying("bubble_fall"));
}

TEST_F(SoundTest, EffectThatEndedByItselfCountsAsPlayingUntilStopped) {
    VHSound& s = Sound();
    s.Play("common_button", 1, false, 1);
    // Thirty frames are 0.5 s, five times the clip's 0.1 s, so the source has ended by itself. The
    // clip's IsPlaying() does not follow the source here; Stop() is what turns it false.
    Frames(30);
    EXPECT_FALSE(Voice("common_button", 0).isPlaying());
    EXPECT_TRUE(s.IsPlaying("common_button"));
    s.Stop("common_button");
    EXPECT_FALSE(s.IsPlaying("common_button"));
}

TEST_F(SoundTest, UnknownClipsAndAMissingTableAreIgnored) {
    VHSound& s = Sound();
    s.Play("nope", 1, false, 1);
    s.Stop("nope");
    s.SetMaxChannelForClip("nope", 3);
    s.SetPitch("nope", 2, false);
    EXPECT_FALSE(s.IsPlaying("nope"));
    EXPECT_FALSE(s.FindClipInfoByName("nope"));

    // Without roots the settings file cannot be found. The reset drops the loaded table first, so
    // Initialize() starts from nothing; TearDown puts the saved roots back.
    VHSound::Reset();
    rt::Resources::SetRoots({});
    VHSound& empty = VHSound::Instance();
    empty.Initialize();
    EXPECT_TRUE(empty.warnOnSkip);
    empty.Play("bubble_pop1", 1, false, 1);
    EXPECT_FALSE(empty.IsPlaying("bubble_pop1"));
    EXPECT_FALSE(VHSound::soundParent());
}

TEST_F(SoundTest, MusicOnAHighChannelCreatesEmptyChannelsBelowIt) {
    VHSound& s = Sound();
    s.PlayBGM("music_a", 0.6f, 2, true, false);
    ASSERT_EQ(s.clipsForBGM().size(), 3u);
    EXPECT_EQ(s.clipsForBGM()[0], nullptr);
    EXPECT_EQ(s.clipsForBGM()[1], nullptr);
    EXPECT_FALSE(s.IsPlayingBGM(0));
    EXPECT_FALSE(s.IsPlayingBGM(7));
    EXPECT_TRUE(s.IsPlayingBGM(2));
    s.StopBGMAll(false);
    EXPECT_FALSE(s.IsPlayingBGM(2));
    s.PlayBGM("unknown", 0.6f, 4, true, false);  // the list grows, nothing plays
    EXPECT_EQ(s.clipsForBGM().size(), 5u);
}

TEST_F(SoundTest, CrossFadeRunsOutGapInOnTheFixedStepClock) {
    VHSound& s = Sound();
    s.PlayBGM("music_a", 0.6f, 0, true, false);
    rt::AudioSource& a = Voice("music_a", 0);
    EXPECT_FLOAT_EQ(a.volume(), 0.6f);
    // The last argument asks for the cross-fade; the tween it starts carries the channel number in
    // its id.
    s.PlayBGM("music_b", 0.6f, 0, true, true);
    EXPECT_TRUE(rt::Tweens::IsActive("BGM_Fade_0"));
    rt::AudioSource& b = Voice("music_b", 0);  // created for the fade-in tween, silent

    // Frame k ends at k/60 s. Out: 0 .. 0.5 s, quiet: 0.5 .. 0.8 s, in: 0.8 .. 1.3 s, then the
    // old clip stops.
    Frames(15);  // 0.25 s
    // The 0.25 s mark is the middle of the 0.5 s fade-out, so the volume lies strictly between its
    // two ends. The later marks keep at least 0.05 s, three frames, from the edges of the
    // sequence, so a rounding of one frame does not change what they see.
    EXPECT_GT(a.volume(), 0.0f);
    EXPECT_LT(a.volume(), 0.6f);
    EXPECT_FALSE(b.isPlaying());
    Frames(18);  // 0.55 s
    EXPECT_FLOAT_EQ(a.volume(), 0.0f);
    EXPECT_TRUE(a.isPlaying());
    EXPECT_FALSE(b.isPlaying());
    Frames(12);  // 0.75 s
    EXPECT_FALSE(b.isPlaying());
    Frames(9);  // 0.9 s
    EXPECT_TRUE(b.isPlaying());
    // The play step sets the volume and the "fade-in" tween then starts from it: it holds 0.6.
    EXPECT_FLOAT_EQ(b.volume(), 0.6f);
    EXPECT_TRUE(a.isPlaying());  // stopped only after the fade-in tween
    Frames(21);  // 1.25 s
    EXPECT_TRUE(a.isPlaying());
    Frames(6);  // 1.35 s
    EXPECT_FLOAT_EQ(b.volume(), 0.6f);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_FALSE(s.IsPlaying("music_a"));
    EXPECT_FALSE(rt::Tweens::IsActive("BGM_Fade_0"));
}

TEST_F(SoundTest, SecondMusicRequestCompletesTheRunningFadeWithoutItsPendingSteps) {
    VHSound& s = Sound();
    s.PlayBGM("music_a", 0.6f, 0, true, false);
    s.PlayBGM("music_b", 0.6f, 0, true, true);
    // Ten frames, about 0.17 s, leave the sequence in its fade-out, before the step that would
    // start music_b.
    Frames(10);
    rt::AudioSource& a = Voice("music_a", 0);
    rt::AudioSource& b = Voice("music_b", 0);
    s.PlayBGM("music_c", 0.6f, 0, true, false);
    EXPECT_FLOAT_EQ(a.volume(), 0.0f);  // the fade-out jumped to its end
    EXPECT_FALSE(b.isPlaying());        // its play step never ran
    EXPECT_TRUE(Voice("music_c", 0).isPlaying());
    // Two seconds are longer than the 1.3 s of the whole sequence, so a step left over from it
    // would have shown up by now.
    Frames(120);
    EXPECT_FALSE(b.isPlaying());
}

TEST_F(SoundTest, StopBGMFadesOverTheGivenTimeAndIgnoresAStoppedChannel) {
    VHSound& s = Sound();
    s.PlayBGM("music_a", 0.6f, 0, true, false);
    rt::AudioSource& a = Voice("music_a", 0);
    s.StopBGM(0, true, 1.0f);
    Frames(30);  // 0.5 s
    EXPECT_GT(a.volume(), 0.0f);
    EXPECT_TRUE(a.isPlaying());
    // Together 62 frames, just over the 1.0 s asked for, so the fade has ended and its stop has
    // run.
    Frames(32);
    EXPECT_FALSE(a.isPlaying());
    EXPECT_FALSE(s.IsPlayingBGM(0));
    s.StopBGM(0, true, 1.0f);
    EXPECT_FALSE(rt::Tweens::IsActive("BGM_Fade_0"));
}

TEST_F(SoundTest, PitchChangesAtOnceOrFades) {
    VHSound& s = Sound();
    s.SetMaxChannelForClip("bubble_fall", 2);
    // Without the fade the pitch is set on the clip's voices directly; checking voice 1 shows that
    // the change goes beyond the first one.
    s.SetPitch("bubble_fall", 1.5f, false);
    EXPECT_FLOAT_EQ(Voice("bubble_fall", 1).pitch(), 1.5f);
    s.SetPitch("bubble_fall", 0.5f, true);
    EXPECT_TRUE(rt::Tweens::IsActive("SetPitch_bubble_fall"));
    Frames(40);
    EXPECT_FLOAT_EQ(Voice("bubble_fall", 0).pitch(), 0.5f);
    EXPECT_FLOAT_EQ(Voice("bubble_fall", 1).pitch(), 1.5f);  // the fade moves the first voice only
}

TEST_F(SoundTest, EffectsVolumeSkipsMusicChannelsAndMusicVolumeTakesTheFirstVoices) {
    VHSound& s = Sound();
    s.SetMaxChannelForClip("bubble_fall", 2);
    // Channel 1 leaves channel 0 null, which VolumeOfBGM() reports as 0 at the end, although the
    // music on channel 1 is at 0.2.
    s.PlayBGM("music_a", 0.6f, 1, true, false);
    s.SetVolumeSFX(0.4f);
    EXPECT_FLOAT_EQ(Voice("bubble_fall", 1).volume(), 0.4f);  // idle voices too
    EXPECT_FLOAT_EQ(Voice("music_a", 0).volume(), 0.6f);
    s.SetVolumeBGM(0.2f);
    EXPECT_FLOAT_EQ(Voice("music_a", 0).volume(), 0.2f);
    EXPECT_FLOAT_EQ(s.VolumeOfBGM(), 0.0f);  // channel 0 holds nothing
}

TEST_F(SoundTest, ShippedTableHoldsEveryClipTheGamePlays) {
    rt::Resources::SetRoots({std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
    // Makes sure that no table from the test folder is left, so that the next Initialize() loads
    // the shipped one from the new roots.
    VHSound::Reset();
    VHSound& s = Sound();
    std::vector<std::string> names = {
        "common_button", "popup_in", "popup_out", "popup_outofmoves", "ui_popup_win", "common_getcoin",
        "reward_get", "reward_spin", "bubble_pop1", "bubble_fall", "bubble_bounce", "bubble_shoot",
        "bubble_switch", "bubble_join", "bubble_ice", "bubble_fire", "bubble_lightning", "bubble_magic",
        "bubble_beam", "item_fire", "item_firecracker", "item_lightning", "item_rainbow", "play_ready",
        "play_progress", "play_10move", "play_clear", "play_fail", "level_fail", "clear_highscore",
        "clear_gift", "54_common fill", "27_item rainbow paint", "16_charging Booster max", "background_sound"};
    for (int i = 1; i <= 3; ++i) names.push_back("play_star" + std::to_string(i));
    for (int i = 1; i <= 3; ++i) names.push_back("clear_star" + std::to_string(i));
    for (int i = 1; i <= 6; ++i) names.push_back("clear_bubbles" + std::to_string(i));
    for (const auto& n : names) {
        EXPECT_TRUE(s.FindClipInfoByName(n)) << n;
        EXPECT_GT(s.ClipLength(n), 0.0f) << n;
    }
    // The table and the clip manifest of the placeholder sounds tell the same lengths.
    auto manifest = rt::Resources::LoadJson("audio/clips");
    ASSERT_TRUE(manifest && manifest->is_object());
    for (const auto& c : s.audioClips) {
        ASSERT_TRUE(manifest->contains(c.name)) << c.name;
        EXPECT_FLOAT_EQ((*manifest)[c.name].get<float>(), c.length) << c.name;
    }
}

// --- the facade -----------------------------------------------------------------------------

TEST_F(SoundTest, FreshInstallHasEverythingOnAndStoresNothing) {
    EXPECT_TRUE(VHSoundHelper::EnableSFX());
    EXPECT_TRUE(VHSoundHelper::EnableBGM());
    EXPECT_EQ(VHSoundHelper::VolumeMaster(), 1.0f);
    EXPECT_EQ(VHSoundHelper::VolumeSFX(), 1.0f);
    EXPECT_EQ(VHSoundHelper::VolumeBGM(), 1.0f);
    EXPECT_EQ(rt::AudioListener::volume(), 1.0f);
    // Both setters repeat the present value, which must not write a key: the store stays empty.
    VHSoundHelper::SetEnableSFX(true);
    VHSoundHelper::SetVolumeBGM(1.0f);
    EXPECT_EQ(rt::Store::KeyCount(), 0u);
    EXPECT_EQ(rt::Store::PendingChanges(), 0u);
}

TEST_F(SoundTest, StoredSwitchIsOnOnlyWhenItIsOne) {
    struct Case {
        int stored;
        bool on;
    };
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        VHSoundHelper::Reset();
        rt::Store::SetInt("Sound.enableSFX", c.stored);
        rt::Store::SetInt("Sound.enableBGM", c.stored);
        EXPECT_EQ(VHSoundHelper::EnableSFX(), c.on) << c.stored;
        EXPECT_EQ(VHSoundHelper::EnableBGM(), c.on) << c.stored;
    }
}

TEST_F(SoundTest, SwitchesAndVolumesAreWrittenAndSavedAtOnceAndReadBackAtTheNextStart) {
    VHSoundHelper::SetEnableSFX(false);
    // The fallback of 9 is what a missing key would give, so 0 proves that the switch was written.
    EXPECT_EQ(rt::Store::GetInt("Sound.enableSFX", 9), 0);
    EXPECT_EQ(rt::Store::PendingChanges(), 0u);
    VHSoundHelper::SetVolumeBGM(0.25f);
    VHSoundHelper::SetVolumeMaster(0.5f);
    EXPECT_EQ(rt::AudioListener::volume(), 0.5f);
    EXPECT_EQ(rt::Store::PendingChanges(), 0u);
    // Forgets the values in memory; what the getters return after this comes from the store. 0.25
    // and 0.5 have exact binary forms, so plain equality is enough.
    VHSoundHelper::Reset();
    EXPECT_FALSE(VHSoundHelper::EnableSFX());
    EXPECT_EQ(VHSoundHelper::VolumeBGM(), 0.25f);
    EXPECT_EQ(VHSoundHelper::VolumeMaster(), 0.5f);
}

TEST_F(SoundTest, MusicPlaysAtSixTenthsOfTheMusicVolume) {
    VHSoundHelper::PlayBGM("background_sound", 0, true, false);
    EXPECT_FLOAT_EQ(Voice("background_sound", 0).volume(), 0.6f);
    // The setter writes the music volume straight to the running voice, while a new play
    // multiplies it by 0.6: the next one starts at 0.5 * 0.6 = 0.3.
    VHSoundHelper::SetVolumeBGM(0.5f);
    EXPECT_FLOAT_EQ(Voice("background_sound", 0).volume(), 0.5f);  // not scaled by 0.6
    VHSoundHelper::PlayBGM("music_a", 1, true, false);
    EXPECT_FLOAT_EQ(Voice("music_a", 0).volume(), 0.3f);
}

TEST_F(SoundTest, SwitchingMusicOffFadesEveryChannelOut) {
    VHSoundHelper::PlayBGM("background_sound", 0, true, false);
    rt::AudioSource& v = Voice("background_sound", 0);
    VHSoundHelper::SetEnableBGM(false);
    EXPECT_EQ(rt::Store::GetInt("Sound.enableBGM", 9), 0);
    // After 15 frames, 0.25 s, the fade is still under way; after 35, about 0.58 s, it has ended
    // and stopped the voice.
    Frames(15);
    EXPECT_TRUE(v.isPlaying());
    EXPECT_GT(v.volume(), 0.0f);
    Frames(20);
    EXPECT_FALSE(v.isPlaying());
    VHSoundHelper::PlayBGM("background_sound", 0, true, false);  // music off: nothing
    EXPECT_FALSE(v.isPlaying());
    VHSoundHelper::SetEnableBGM(true);  // starts nothing by itself
    EXPECT_FALSE(v.isPlaying());
}

TEST_F(SoundTest, EffectsOffLeaveTheVoicesAloneButStopAndIsPlayingStillWork) {
    VHSoundHelper::Play("popup_in");
    VHSoundHelper::SetEnableSFX(false);
    VHSoundHelper::Play("bubble_pop1");
    // With effects off, Play() returns before a voice is created, whereas setting the cap below
    // still creates its two.
    EXPECT_FALSE(Sound().FindClipInfoByName("bubble_pop1")->sources.size());
    EXPECT_TRUE(VHSoundHelper::IsPlaying("popup_in"));
    VHSoundHelper::Stop("popup_in");
    EXPECT_FALSE(VHSoundHelper::IsPlaying("popup_in"));
    VHSoundHelper::SetMaxChannelForClip("bubble_pop1", 2);
    EXPECT_EQ(Sound().FindClipInfoByName("bubble_pop1")->sources.size(), 2u);
}

TEST_F(SoundTest, EffectsPlayAtTheEffectsVolume) {
    VHSoundHelper::SetVolumeSFX(0.7f);
    VHSoundHelper::Play("popup_in", false, 1.2f);
    EXPECT_FLOAT_EQ(Voice("popup_in", 0).volume(), 0.7f);
    EXPECT_FLOAT_EQ(Voice("popup_in", 0).pitch(), 1.2f);
    EXPECT_FALSE(Voice("popup_in", 0).loop());
    VHSoundHelper::StopAll();
    EXPECT_FALSE(VHSoundHelper::IsPlaying("popup_in"));
}
