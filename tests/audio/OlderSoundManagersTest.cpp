// The two older sound managers: the mixer's levels in decibels on the voices routed to it, the
// mixer-based manager's switches and clip lists, and the facade Sound with its component
// SoundManager (music channels, effect voices, the "BGM_Fade" + n fades). Bad indexes and
// channels are logged and play nothing.
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "audio/ApiSoundManager.h"
#include "audio/AudioMixer.h"
#include "audio/SoundManager.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "runtime/tween/Tween.h"
#include "support/EngineFixture.h"

namespace {

using API::Sound::AudioMixer;

// Shared ground for both managers' tests: it registers four clips of known length, collects the
// text of error-level log lines in errors, and builds either manager on an inactive object so that
// its fields are filled before it wakes. The 30 second music clips outlast the frames a test runs,
// while the 0.1 and 0.2 second effects end within a few frames.
class OlderSoundTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The facade's state is static, so it is reset here and again in TearDown; otherwise one
        // test's manager or switches could reach the next.
        Sound::Reset();
        musicA = rt::AudioClip::Register("older_music_a", 30);
        musicB = rt::AudioClip::Register("older_music_b", 30);
        pop = rt::AudioClip::Register("older_pop", 0.2f);
        click = rt::AudioClip::Register("older_click", 0.1f);
        sink_ = rt::Log::AddSink([this](const rt::LogLine& l) {
            if (l.level == rt::LogLevel::Error) errors.push_back(std::string(l.text));
        });
    }
    void TearDown() override {
        // The sink's lambda captures this fixture, so it has to go before the fixture does.
        rt::Log::RemoveSink(sink_);
        Sound::Reset();
        EngineTest::TearDown();
    }

    // A SoundManager with these clips and music channels, set before it wakes.
    rt::Ref<SoundManager> MakeOld(std::vector<rt::AudioClip> clips, int channels = 1) {
        auto go = rt::GameObject::Create("SoundManager");
        go->SetActive(false);
        auto m = go->AddComponent<SoundManager>();
        m->clips = std::move(clips);
        m->BGMChannelCount = channels;
        go->SetActive(true);
        return m;
    }
    // Builds the mixer-based manager with two clips in each list, so 0 and 1 are the valid
    // indexes: effect 0 is click, effect 1 is pop, and musicA is the music it starts with.
    rt::Ref<API::Sound::SoundManager> MakeApi() {
        auto go = rt::GameObject::Create("ApiSound");
        go->SetActive(false);
        auto m = go->AddComponent<API::Sound::SoundManager>();
        m->sfxClips = {click, pop};
        m->musicClips = {musicA, musicB};
        go->SetActive(true);
        Frames(1);  // it starts
        return m;
    }
    static int Index(const rt::Ref<SoundManager>& m, const rt::Ref<rt::AudioSource>& v) {
        for (size_t i = 0; i < m->soundPlayers.size(); ++i)
            if (m->soundPlayers[i].get() == v.get()) return static_cast<int>(i);
        return -1;
    }
    static int Playing(const rt::Ref<SoundManager>& m) {
        int n = 0;
        for (const auto& v : m->soundPlayers) n += v->isPlaying() ? 1 : 0;
        return n;
    }

    rt::AudioClip musicA, musicB, pop, click;
    std::vector<std::string> errors;

private:
    int sink_ = 0;
};

// --- the mixer -------------------------------------------------------------------------------

TEST_F(OlderSoundTest, AGroupsLevelInDecibelsScalesTheVoicesRoutedToIt) {
    // The gain is 10^(dB/20): -6 gives 0.50119 and -79 still gives 0.000112. From -80 down it is
    // exactly 0, where the formula would give 0.0001; the 1e-5 tolerance below is fine enough to
    // tell these apart. NaN counts as silence too.
    struct Case {
        float db;
        float gain;
    } cases[] = {
        {0, 1},           {-6, 0.50119f},
        {-10, 0.31623f},  {-20, 0.1f},
        {-79, 0.000112f}, {-80, 0},  // off
        {-120, 0},        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    auto mixer = AudioMixer::MakeMain();
    auto go = rt::GameObject::Create("voice");
    auto music = go->AddComponent<rt::AudioSource>();
    auto effect = go->AddComponent<rt::AudioSource>();
    music->SetVolume(0.8f);
    effect->SetVolume(0.5f);
    mixer->Route(music, *mixer->FindMatchingGroups("Music").front());
    mixer->Route(effect, *mixer->FindMatchingGroups("SFX").front());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db);
        EXPECT_NEAR(AudioMixer::DbToGain(c.db), c.gain, 1e-5f);
        ASSERT_TRUE(mixer->SetFloat("MusicVol", c.db));
        // The source reports its own volume times its group's gain, so at -20 dB the music voice
        // reads 0.8 * 0.1 = 0.08.
        EXPECT_NEAR(music->volume(), 0.8f * c.gain, 1e-5f);
        EXPECT_FLOAT_EQ(effect->volume(), 0.5f);  // the other group keeps its level
    }
    // Above 0 dB a voice cannot pass full volume; its own volume is kept for later levels.
    mixer->SetFloat("MusicVol", 6);
    // +6 dB is a gain of about 1.995, and 0.8 * 1.995 = 1.6 is cut to 1. The return to 0.8 at 0 dB
    // shows that the cut value did not replace the voice's own volume.
    EXPECT_FLOAT_EQ(music->volume(), 1);
    mixer->SetFloat("MusicVol", 0);
    EXPECT_FLOAT_EQ(music->volume(), 0.8f);
    // Setting the volume through the mixer changes the voice's own volume beneath the group level,
    // so the next level change scales 0.4 and no longer 0.8.
    mixer->SetVolume(*music, 0.4f);
    mixer->SetFloat("MusicVol", -6);
    EXPECT_NEAR(music->volume(), 0.4f * 0.50119f, 1e-5f);
    // A parameter name this mixer does not have is refused with false.
    EXPECT_FALSE(mixer->SetFloat("MasterVol", 0));
}

// --- API::Sound::SoundManager -----------------------------------------------------------------

TEST_F(OlderSoundTest, TheMixerManagerStartsItsMusicAndSetsTheLevelsOfTheStoredSwitches) {
    struct Case {
        int storedSfx, storedMusic;  // -1: nothing stored
        float sfxDb, musicDb;
    } cases[] = {
        {-1, -1, 0, -10}, {1, 0, 0, -80}, {0, 1, -80, -10}, {2, 2, -80, -80},  // on only when 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedSfx) + "/" + std::to_string(c.storedMusic));
        // Each case needs a new engine and store: a manager left from the case before would make
        // the new one remove itself, as ALaterMixerManagerRemovesItsWholeObject shows.
        rt::Engine::Reset();
        rt::Store::OpenMemory();
        if (c.storedSfx >= 0) rt::Store::SetInt("IsSFXOn", c.storedSfx);
        if (c.storedMusic >= 0) rt::Store::SetInt("IsMusicOn", c.storedMusic);
        auto m = MakeApi();
        EXPECT_EQ(*m->mainMix->GetFloat("SFXVol"), c.sfxDb);
        EXPECT_EQ(*m->mainMix->GetFloat("MusicVol"), c.musicDb);
        ASSERT_TRUE(m->musicSource);
        // The music plays even when its switch is stored as off; the -80 dB level only silences
        // it, so switching it on needs no restart.
        EXPECT_TRUE(m->musicSource->isPlaying());
        EXPECT_TRUE(m->musicSource->loop());
        EXPECT_EQ(m->musicSource->clip(), musicA);
        EXPECT_NEAR(m->musicSource->volume(), AudioMixer::DbToGain(c.musicDb), 1e-5f);
    }
}

// Called without an argument, the switch methods flip the current state, store it as 0 or 1 and
// return the new state. With nothing stored music begins on, so the first call turns it off.
TEST_F(OlderSoundTest, MusicOffIsMinusEightyAndOnAgainRestoresItsLevel) {
    auto m = MakeApi();
    EXPECT_FALSE(m->TurnOnOffMusic());
    EXPECT_EQ(*m->mainMix->GetFloat("MusicVol"), -80);
    EXPECT_EQ(m->musicSource->volume(), 0);
    EXPECT_EQ(rt::Store::GetInt("IsMusicOn", -1), 0);
    EXPECT_TRUE(m->TurnOnOffMusic());
    EXPECT_EQ(*m->mainMix->GetFloat("MusicVol"), -10);
    EXPECT_NEAR(m->musicSource->volume(), 0.31623f, 1e-5f);
    EXPECT_EQ(rt::Store::GetInt("IsMusicOn", -1), 1);

    // onSFXVol is the level used while effects are on. It is set before TurnOnOffSFX(true), which
    // brings it to the mixer, so the voice played next starts at -6 dB.
    m->onSFXVol = -6;
    m->TurnOnOffSFX(true);
    auto voice = m->PlaySFX(1);
    ASSERT_TRUE(voice);
    EXPECT_NEAR(voice->volume(), 0.50119f, 1e-5f);
    EXPECT_FALSE(m->TurnOnOffSFX());
    // Turning effects off also silences a voice that is already playing, because the level acts on
    // the whole group.
    EXPECT_EQ(voice->volume(), 0);
    EXPECT_EQ(rt::Store::GetInt("IsSFXOn", -1), 0);
}

TEST_F(OlderSoundTest, TheMixerManagerPlaysClipsByIndexAndRefusesAnIndexOutsideItsLists) {
    auto m = MakeApi();
    for (int bad : {-1, 2, 99}) {
        SCOPED_TRACE(bad);
        errors.clear();
        EXPECT_FALSE(m->PlaySFX(bad));
        m->ChangeBGM(bad);
        // One error comes from PlaySFX and one from ChangeBGM. The index is refused before a voice
        // is made, so the pool stays empty and the current music is untouched.
        EXPECT_EQ(errors.size(), 2u);
        EXPECT_TRUE(m->sourcePool.empty());
        EXPECT_EQ(m->musicSource->clip(), musicA);
    }
    // The second argument asks for looping, which keeps this voice busy until it is stopped below.
    auto first = m->PlaySFX(1, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->clip(), pop);
    EXPECT_TRUE(first->loop());
    EXPECT_TRUE(first->isPlaying());
    m->PlayButtonSFX();  // the first voice still plays: a second one
    ASSERT_EQ(m->sourcePool.size(), 2u);
    EXPECT_EQ(m->sourcePool[1]->clip(), click);
    first->Stop();
    EXPECT_EQ(m->PlaySFX(0).get(), first.get());  // an idle voice is used again
    m->ChangeBGM(1);
    EXPECT_EQ(m->musicSource->clip(), musicB);
    EXPECT_TRUE(m->musicSource->isPlaying());
}

TEST_F(OlderSoundTest, ALaterMixerManagerRemovesItsWholeObject) {
    auto first = MakeApi();
    auto holder = rt::GameObject::Create("holder");
    auto child = rt::GameObject::Create("child", holder);
    child->AddComponent<API::Sound::SoundManager>();
    Frames(1);
    // The manager sits on the child, yet its parent is destroyed as well: the duplicate removes
    // the hierarchy from its root. A Ref to a destroyed object tests false, and Ins still points
    // at the first manager.
    EXPECT_FALSE(holder);
    EXPECT_EQ(API::Sound::SoundManager::Ins.get(), first.get());
}

// --- Sound and SoundManager ------------------------------------------------------------------

TEST_F(OlderSoundTest, MusicVoicesComeFirstAndEffectsSearchFromTheThirdVoice) {
    // The empty clip at the end checks that a blank entry in the list does no harm. With one music
    // channel, voice 0 is reserved for music.
    auto m = MakeOld({musicA, pop, rt::AudioClip()}, 1);
    EXPECT_EQ(m->sounds->name(), "+SoundManager");
    EXPECT_EQ(m->soundPlayers.size(), 1u);
    EXPECT_THAT(m->bgmChannels, testing::ElementsAre(0));
    EXPECT_TRUE(m->IsExistSound("older_pop"));
    EXPECT_FALSE(m->IsExistSound("older_click"));

    m->Play("older_pop");
    EXPECT_EQ(m->soundPlayers.size(), 2u);  // voice 1
    m->Play("older_pop");
    EXPECT_EQ(m->soundPlayers.size(), 3u);  // the search starts at 2: voice 1 is not looked at
    // 30 frames are half a second, longer than the 0.2 second clip, so voices 1 and 2 are both
    // idle. The next effect takes voice 2, and the list does not grow.
    Frames(30);                             // both effects have ended
    m->Play("older_pop", 0.5f, 1.5f);
    EXPECT_EQ(m->soundPlayers.size(), 3u);
    EXPECT_TRUE(m->soundPlayers[2]->isPlaying());
    EXPECT_FALSE(m->soundPlayers[1]->isPlaying());
    EXPECT_FLOAT_EQ(m->soundPlayers[2]->volume(), 0.5f);
    EXPECT_FLOAT_EQ(m->soundPlayers[2]->pitch(), 1.5f);
    m->Play("older_click");  // not in the table
    EXPECT_EQ(Playing(m), 1);
}

TEST_F(OlderSoundTest, MusicFadesInThroughItsChannelsTweenAndTheSameClipChangesNothing) {
    auto m = MakeOld({musicA, musicB}, 2);
    m->PlayBGM("older_music_a", 0.8f, 1);
    auto voice = m->soundPlayers[1];
    EXPECT_TRUE(voice->isPlaying());
    EXPECT_EQ(voice->volume(), 0);
    EXPECT_TRUE(rt::Tweens::IsActive(rt::TweenId("BGM_Fade1")));
    // The fade lasts 0.5 s, which is 30 frames at 60 a second; the extra frame lets the tween
    // finish and drop its id.
    Frames(31);
    EXPECT_FLOAT_EQ(voice->volume(), 0.8f);
    EXPECT_FALSE(rt::Tweens::IsActive(rt::TweenId("BGM_Fade1")));

    // The clip is already playing on this channel, so the whole call is ignored, including its new
    // volume of 0.2.
    m->PlayBGM("older_music_a", 0.2f, 1);
    EXPECT_FALSE(rt::Tweens::IsActive(rt::TweenId("BGM_Fade1")));
    EXPECT_FLOAT_EQ(voice->volume(), 0.8f);

    // Another clip: out over 0.5 s, 0.3 s of quiet, then the new clip comes in over 0.5 s.
    m->PlayBGM("older_music_b", 0.6f, 1);
    Frames(31);
    EXPECT_EQ(voice->clip(), musicA);
    EXPECT_FLOAT_EQ(voice->volume(), 0);
    // 31 + 18 = 49 frames, just past the 48 that the fade-out and the pause take (0.8 s), so the
    // clip has changed. The 31 after that bring the total to 80, past the 78 of the full 1.3 s
    // change.
    Frames(18);
    EXPECT_EQ(voice->clip(), musicB);
    Frames(31);
    EXPECT_FLOAT_EQ(voice->volume(), 0.6f);
    EXPECT_THAT(m->bgmChannels, testing::ElementsAre(0, 1));

    // Without a fade the clip changes at once at the volume it had.
    m->PlayBGM("older_music_a", 0.1f, 1, true, false);
    EXPECT_EQ(voice->clip(), musicA);
    EXPECT_FLOAT_EQ(voice->volume(), 0.6f);
}

TEST_F(OlderSoundTest, AChannelPastTheVoiceListIsLoggedAndPlaysNothing) {
    struct Case {
        int channels;
        int channel;
    } cases[] = {{1, 1}, {1, -1}, {2, 7}, {0, 0}};
    // The channels tried are one past the end, negative, far past the end, and 0 where no channel
    // exists. A refused call must log one error and leave voices, channel list and tweens as they
    // were.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " voices, channel " + std::to_string(c.channel));
        rt::Engine::Reset();
        rt::Store::OpenMemory();
        errors.clear();
        auto m = MakeOld({musicA}, c.channels);
        const size_t voices = m->soundPlayers.size();
        m->PlayBGM("older_music_a", 1, c.channel);
        EXPECT_EQ(errors.size(), 1u);
        EXPECT_EQ(Playing(m), 0);
        EXPECT_EQ(m->soundPlayers.size(), voices);
        EXPECT_EQ(m->bgmChannels.size(), static_cast<size_t>(c.channels));
        EXPECT_FALSE(rt::Tweens::IsActive(rt::TweenId("BGM_Fade" + std::to_string(c.channel))));
    }
    // A manager without a clip list has no voices at all.
    errors.clear();
    // One channel is asked for, but the empty clip list means no voice is made for it, so PlayBGM
    // has to cope with an empty voice list.
    auto bare = MakeOld({}, 1);
    bare->PlayBGM("older_music_a");
    EXPECT_TRUE(bare->soundPlayers.empty());
}

TEST_F(OlderSoundTest, TheFacadeFollowsTheSharedSwitchesAndMusicOffFadesTheChannelsOut) {
    // The switch is stored before the manager wakes. The music switch has no stored value and
    // therefore reads as on.
    rt::Store::SetInt("Sound.enableSFX", 0);
    auto m = MakeOld({musicA, pop}, 1);
    EXPECT_FALSE(Sound::EnableSFX());
    EXPECT_TRUE(Sound::EnableBGM());
    Sound::Play("older_pop");
    EXPECT_EQ(Playing(m), 0);

    Sound::SetEnableSFX(true);
    EXPECT_EQ(rt::Store::GetInt("Sound.enableSFX", -1), 1);
    Sound::Play("older_pop");
    EXPECT_TRUE(Sound::IsPlaySound("older_pop"));
    Sound::StopByName("older_pop");
    EXPECT_FALSE(Sound::IsPlaySound("older_pop"));

    // The last argument turns the fade off, so the voice plays at once and no fade tween competes
    // with SetBGMVolume.
    Sound::PlayBGM("older_music_a", 1, 0, true, false);
    EXPECT_TRUE(Sound::IsPlaySound("older_music_a"));
    Sound::SetBGMVolume(0.5f);
    EXPECT_FLOAT_EQ(m->soundPlayers[0]->volume(), 0.5f);
    Sound::SetEnableBGM(false);
    EXPECT_EQ(rt::Store::GetInt("Sound.enableBGM", -1), 0);
    EXPECT_TRUE(rt::Tweens::IsActive(rt::TweenId("BGM_Fade0")));
    // Switching music off does not cut it: the channel's tween fades it out first, and the voice
    // has stopped once these frames have passed.
    Frames(32);
    EXPECT_FALSE(Sound::IsPlaySound("older_music_a"));
    Sound::PlayBGM("older_music_a", 1, 0, true, false);  // music is off
    EXPECT_FALSE(Sound::IsPlaySound("older_music_a"));
}

}  // namespace
