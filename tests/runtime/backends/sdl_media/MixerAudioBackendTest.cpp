// Device sound through SDL2_mixer on the dummy driver.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MediaFixture.h"
#include "runtime/tween/Tween.h"

using namespace rt;
using plk::test::WaitFor;

namespace {

// Drives AudioSource through the real mixer backend and reads the result back from SDL_mixer
// itself: which channel plays, at what volume and with which chunk. Each test writes its WAV
// files, installs the audio, then plays voices and asks the backend for the channel behind a
// source's instance id. Two clocks are involved: channels end in real time, so those tests wait
// with WaitFor, while tweens and the game's playing flags advance by engine frames. The game's
// flags must stay the same whether or not a voice holds a channel.
class MixerTest : public plk::test::MediaTest {};

TEST_F(MixerTest, ClipPlaysOnAMixerChannelAndStopHaltsIt) {
    AudioClip tone = Clip("mx_tone", 1.0f, 1.0);
    auto& mixer = InstallAudio();
    auto v = Voice(tone);
    v->Play();
    const int ch = mixer.MainChannel(v->GetInstanceID());
    // A negative number means the source has no channel. SDL_mixer reads channel -1 as all
    // channels, so the assert has to come before the number is used.
    ASSERT_GE(ch, 0);
    EXPECT_TRUE(Mix_Playing(ch));
    ASSERT_NE(mixer.SoundOf(tone), nullptr);
    EXPECT_EQ(Mix_GetChunk(ch), mixer.SoundOf(tone)) << "the clip's own sound";
    EXPECT_EQ(mixer.BusyChannels(), 1);

    v->Play();  // starts over on one channel, not a second sound
    EXPECT_EQ(mixer.ChannelsOf(v->GetInstanceID()), 1);

    // SDL_mixer stamps a pause with SDL's tick count, which still reads 0 right after SDL
    // starts; a pause in that first millisecond would not hold (a window never gets there).
    SDL_Delay(2);
    v->Pause();
    // The channel is asked for again because the second Play may have put the sound on another
    // one.
    const int paused = mixer.MainChannel(v->GetInstanceID());
    ASSERT_GE(paused, 0);
    EXPECT_TRUE(Mix_Paused(paused));
    v->UnPause();
    EXPECT_FALSE(Mix_Paused(paused));

    v->PlayOneShot(tone);
    // The one-shot gets a channel beside the main sound, and Stop below has to end both.
    EXPECT_EQ(mixer.ChannelsOf(v->GetInstanceID()), 2);
    v->Stop();
    EXPECT_EQ(mixer.ChannelsOf(v->GetInstanceID()), 0);
    // Mix_Playing also counts a paused channel, so false here means the sound was halted and not
    // merely held.
    EXPECT_FALSE(Mix_Playing(paused));
    EXPECT_EQ(mixer.BusyChannels(), 0);

    // Disabling the object stops its sound too.
    v->Play();
    v->gameObject().SetActive(false);
    EXPECT_EQ(mixer.BusyChannels(), 0);
}

TEST_F(MixerTest, ChannelVolumeFollowsSourceMuteAndListener) {
    AudioClip tone = Clip("mx_vol", 2.0f, 2.0);
    auto& mixer = InstallAudio();
    auto v = Voice(tone, true);
    v->SetVolume(0.5f);
    v->Play();
    const int ch = mixer.MainChannel(v->GetInstanceID());
    ASSERT_GE(ch, 0);
    // A volume of -1 asks SDL_mixer for the current value without changing it. The expected
    // numbers are source x listener x 128, here 0.5 x 1 x 128 = 64.
    EXPECT_EQ(Mix_Volume(ch, -1), 64);
    v->SetVolume(0.25f);  // a fade step
    EXPECT_EQ(Mix_Volume(ch, -1), 32);
    v->SetMute(true);
    EXPECT_EQ(Mix_Volume(ch, -1), 0);
    EXPECT_TRUE(Mix_Playing(ch)) << "muted sound keeps its place";
    v->SetMute(false);
    EXPECT_EQ(Mix_Volume(ch, -1), 32);

    AudioListener::SetVolume(0.5f);
    // The listener change must reach a channel that is already sounding: 0.25 x 0.5 x 128 = 16.
    EXPECT_EQ(Mix_Volume(ch, -1), 16);
    auto w = Voice(tone);
    w->Play();  // a sound started later is scaled as well
    EXPECT_EQ(Mix_Volume(mixer.MainChannel(w->GetInstanceID()), -1), 64);
    AudioListener::SetVolume(1);
    EXPECT_EQ(Mix_Volume(ch, -1), 32);

    // A one-shot at half the source's volume; mute reaches it.
    v->PlayOneShot(tone, 0.5f);
    int shot = -1;
    // MainChannel does not report one-shots, so the channel is found by elimination: the one
    // playing that is neither voice's main channel.
    for (int c = 0; c < mixer.mixChannels(); ++c)
        if (c != ch && c != mixer.MainChannel(w->GetInstanceID()) && Mix_Playing(c)) shot = c;
    ASSERT_GE(shot, 0);
    // The one-shot's scale multiplies the source's volume: 0.25 x 0.5 x 128 = 16.
    EXPECT_EQ(Mix_Volume(shot, -1), 16);
    v->SetMute(true);
    EXPECT_EQ(Mix_Volume(shot, -1), 0);
}

// Music changes channel the way the sound engine does it: one voice fades out, the next fades in.
TEST_F(MixerTest, CrossFadeMovesBothChannelsFrameByFrame) {
    AudioClip first = Clip("mx_tune_a", 4.0f, 1.0);
    AudioClip second = Clip("mx_tune_b", 4.0f, 1.0);
    auto& mixer = InstallAudio();
    auto out = Voice(first, true);
    auto in = Voice(second, true);
    out->SetVolume(1);
    out->Play();
    in->SetVolume(0);
    in->Play();
    const int outCh = mixer.MainChannel(out->GetInstanceID());
    const int inCh = mixer.MainChannel(in->GetInstanceID());
    ASSERT_GE(outCh, 0);
    ASSERT_GE(inCh, 0);
    EXPECT_EQ(Mix_Volume(inCh, -1), 0);
    // Linear easing is set so that half the time means half the volume.
    Tweens::Volume(*out, 0, 0.5f).SetEase(Ease::Linear);
    Tweens::Volume(*in, 1, 0.5f).SetEase(Ease::Linear);
    // At 60 frames a second 15 frames are 0.25 s of the 0.5 s fade, so both channels should be
    // near 64. One frame moves the volume by about 4.3 steps, so the tolerance of 2 does not let a
    // whole frame slip.
    Frames(15);  // half way
    EXPECT_NEAR(Mix_Volume(outCh, -1), 64, 2);
    EXPECT_NEAR(Mix_Volume(inCh, -1), 64, 2);
    // The fade needs 30 frames; with these 16 there are 31, one to spare, so the end values can be
    // compared exactly.
    Frames(16);
    EXPECT_EQ(Mix_Volume(outCh, -1), 0);
    EXPECT_EQ(Mix_Volume(inCh, -1), 128);
    out->Stop();
    EXPECT_FALSE(Mix_Playing(outCh));
    EXPECT_TRUE(Mix_Playing(inCh));
}

TEST_F(MixerTest, ListenerVolumeSetBeforeInstallIsHonoured) {
    AudioClip tone = Clip("mx_early", 1.0f, 1.0);
    // No listener change follows the install, so the backend has to pick up the current value by
    // itself and cannot rely on being told of a change.
    AudioListener::SetVolume(0.5f);
    auto& mixer = InstallAudio();
    auto v = Voice(tone);
    v->Play();
    EXPECT_EQ(Mix_Volume(mixer.MainChannel(v->GetInstanceID()), -1), 64);
}

TEST_F(MixerTest, LoopRepeatsAndAPlainClipEndsAtItsManifestLength) {
    // 60 ms of sound each; the long one's file runs 3 s but the manifest says 0.1 s.
    AudioClip shortClip = Clip("mx_short", 0.06f, 0.06);
    AudioClip longFile = Clip("mx_longfile", 0.1f, 3.0);
    auto& mixer = InstallAudio();
    auto looping = Voice(shortClip, true);
    auto once = Voice(shortClip);
    auto cut = Voice(longFile);
    looping->Play();
    once->Play();
    cut->Play();
    const int loopCh = mixer.MainChannel(looping->GetInstanceID());
    const int onceCh = mixer.MainChannel(once->GetInstanceID());
    const int cutCh = mixer.MainChannel(cut->GetInstanceID());
    ASSERT_GE(loopCh, 0);
    ASSERT_GE(onceCh, 0);
    ASSERT_GE(cutCh, 0);

    const Uint32 start = SDL_GetTicks();
    // The plain clip ends by itself when its file runs out, while the loop started just before it
    // must go on.
    ASSERT_TRUE(WaitFor([&] { return !Mix_Playing(onceCh); }));
    // The file runs 3 s: waiting at most 1.5 s tells a cut at 0.1 s from a file played out.
    ASSERT_TRUE(WaitFor([&] { return !Mix_Playing(cutCh); }, 1500)) << "cut where the game stops counting it";
    EXPECT_GE(SDL_GetTicks() - start, 90u);  // 0.1 s, less the moments before the clock was read
    SDL_Delay(150);  // several more turns of the 60 ms loop
    EXPECT_TRUE(Mix_Playing(loopCh));
    // The same channel number shows that the loop repeats in place and was not started again
    // elsewhere.
    EXPECT_EQ(mixer.MainChannel(looping->GetInstanceID()), loopCh);
    looping->Stop();
    EXPECT_FALSE(Mix_Playing(loopCh));
}

TEST_F(MixerTest, ManyVoicesShareTheChannelsOldestPlainSoundGivingWay) {
    AudioClip tone = Clip("mx_many", 2.0f, 2.0);
    // The loop takes one of the four channels, which leaves three for ten effects. Each sound
    // lasts 2 s, so an early effect loses its channel to a later one and not by running out.
    auto& mixer = InstallAudio(4);
    ASSERT_EQ(mixer.mixChannels(), 4);
    auto music = Voice(tone, true);
    music->Play();
    std::vector<Ref<AudioSource>> effects;
    for (int i = 0; i < 10; ++i) {
        effects.push_back(Voice(tone));
        effects.back()->Play();
        EXPECT_LE(mixer.BusyChannels(), 4);
    }
    EXPECT_EQ(mixer.BusyChannels(), 4);
    EXPECT_GE(mixer.MainChannel(music->GetInstanceID()), 0) << "a loop is never taken";
    // With three channels left, the last three effects, 7 to 9, are the ones still sounding;
    // effect 0 was the oldest and gave way first.
    for (int i = 7; i < 10; ++i) EXPECT_GE(mixer.MainChannel(effects[i]->GetInstanceID()), 0) << i;
    EXPECT_LT(mixer.MainChannel(effects[0]->GetInstanceID()), 0);
    for (auto& e : effects) EXPECT_TRUE(e->isPlaying()) << "the game's flag does not depend on channels";
}

TEST_F(MixerTest, WhenEveryChannelLoopsANewSoundIsDroppedAndLoggedOnce) {
    AudioClip tone = Clip("mx_loops", 2.0f, 2.0);
    auto& mixer = InstallAudio(2);
    auto a = Voice(tone, true);
    auto b = Voice(tone, true);
    a->Play();
    b->Play();
    // Capture starts after both loops have their channels, so the texts counted below come from
    // the third voice.
    rt::LogCapture log;
    auto c = Voice(tone);
    c->Play();
    // The second attempt fails for the same reason and must not add another log line.
    c->Play();
    EXPECT_LT(mixer.MainChannel(c->GetInstanceID()), 0);
    EXPECT_GE(mixer.MainChannel(a->GetInstanceID()), 0);
    EXPECT_GE(mixer.MainChannel(b->GetInstanceID()), 0);
    int dropped = 0;
    // The comparison adds 1 for each text that contains the phrase.
    for (const auto& t : log.texts()) dropped += t.find("channels hold loops") != std::string::npos;
    EXPECT_EQ(dropped, 1);
}

TEST_F(MixerTest, OneSourceHoldsAtMostItsOneShotLimit) {
    AudioClip tone = Clip("mx_shots", 2.0f, 2.0);
    auto& mixer = InstallAudio(32);
    auto v = Voice(tone);
    // Four more than the limit are requested. The test fixes how many sound at once, not whether
    // the surplus replaces older shots or is refused.
    for (int i = 0; i < AudioSource::kMaxOneShots + 4; ++i) v->PlayOneShot(tone);
    EXPECT_EQ(mixer.ChannelsOf(v->GetInstanceID()), AudioSource::kMaxOneShots);
}

TEST_F(MixerTest, MissingSoundFileLogsOnceAndTheClipStaysSilent) {
    AudioClip ghost = AudioClip::Register("mx_no_file", 0.5f);
    // The directory has to be made by hand, as no WAV is written here through Clip, which would
    // create it.
    std::filesystem::create_directories(root_ / "audio");
    std::ofstream(root_ / "audio" / "mx_bad.wav") << "not a wave";
    AudioClip bad = AudioClip::Register("mx_bad", 0.5f);
    auto& mixer = InstallAudio();
    rt::LogCapture log;
    auto v = Voice(ghost);
    // Each clip is tried twice, so a message logged per attempt instead of per clip would be
    // counted as 2.
    v->Play();
    v->Play();
    v->PlayOneShot(bad);
    v->PlayOneShot(bad);
    EXPECT_EQ(mixer.BusyChannels(), 0);
    EXPECT_TRUE(v->isPlaying()) << "the game still counts it as playing";
    EXPECT_EQ(log.Count("Device audio: audio/mx_no_file.wav is missing; mx_no_file stays silent"), 1);
    int unreadable = 0;
    for (const auto& t : log.texts()) unreadable += t.find("audio/mx_bad.wav cannot be read") != std::string::npos;
    EXPECT_EQ(unreadable, 1);
}

TEST_F(MixerTest, PitchResamplesAtStartAndZeroPitchSoundsNothing) {
    AudioClip tone = Clip("mx_pitch", 1.0f, 1.0);
    auto& mixer = InstallAudio();
    auto v = Voice(tone);
    // The pitch is set before Play because the resampled chunk is chosen when the sound starts.
    v->SetPitch(2);
    v->Play();
    const int ch = mixer.MainChannel(v->GetInstanceID());
    ASSERT_GE(ch, 0);
    const Mix_Chunk* base = mixer.SoundOf(tone);
    ASSERT_NE(base, nullptr);
    const Mix_Chunk* fast = Mix_GetChunk(ch);
    // A different chunk means a resampled copy is playing and the clip's own sound was left
    // unaltered for voices at normal pitch.
    ASSERT_NE(fast, base);
    // Chunk lengths are in bytes. A 16-bit stereo frame takes 4, so the tolerance of 8 allows two
    // frames of rounding.
    EXPECT_NEAR(static_cast<double>(fast->alen), base->alen / 2.0, 8.0);

    auto w = Voice(tone);
    w->SetPitch(2);
    w->Play();
    EXPECT_EQ(Mix_GetChunk(mixer.MainChannel(w->GetInstanceID())), fast) << "one copy a pitch";

    auto still = Voice(tone);
    still->SetPitch(0);
    still->Play();
    // No channel is taken at pitch 0, yet the game's flag still says playing, as it does for a
    // missing file.
    EXPECT_LT(mixer.MainChannel(still->GetInstanceID()), 0);
    EXPECT_TRUE(still->isPlaying());

    // Ten seconds slowed twenty times would need a 35 MB copy: it sounds at its own pitch.
    AudioClip tune = Clip("mx_pitch_long", 10.0f, 10.0);
    rt::LogCapture log;
    auto slow = Voice(tune);
    // Ten seconds are 441000 frames, or 1764000 bytes; divided by 0.05 that makes 35280000. The
    // fallback is the clip's own chunk, and the log says why the pitch was not applied.
    slow->SetPitch(0.05f);
    slow->Play();
    const int slowCh = mixer.MainChannel(slow->GetInstanceID());
    ASSERT_GE(slowCh, 0);
    EXPECT_EQ(Mix_GetChunk(slowCh), mixer.SoundOf(tune));
    EXPECT_TRUE(log.ContainsPart("too long to play at pitch 0.05"));
}

// What the game sees of its sounds is the same with a device and without one.
TEST_F(MixerTest, GameSeesTheSamePlayingFlagsWithAndWithoutTheDevice) {
    AudioClip tone = Clip("mx_same", 0.1f, 0.1);
    AudioClip longer = Clip("mx_same_long", 0.3f, 0.3);
    // Plays one fixed script and returns a line per frame with the three flags and two playback
    // times. Both runs use this same code, so a difference in the traces can only come from the
    // backend or from state left over.
    auto run = [&] {
        std::vector<std::string> trace;
        auto a = Voice(tone);
        auto b = Voice(longer, true);
        auto c = Voice(longer);
        // Forty frames are about 0.67 s, longer than either clip, so natural ends fall inside the
        // trace as well as the scripted actions.
        for (int f = 0; f < 40; ++f) {
            if (f == 0) a->Play();
            if (f == 2) b->Play();
            if (f == 3) c->PlayOneShot(tone);
            if (f == 5) b->Pause();
            if (f == 9) b->UnPause();
            // The comma keeps both calls under the one condition.
            if (f == 12) c->SetPitch(2), c->Play();
            if (f == 20) a->SetVolume(0);
            if (f == 30) b->Stop();
            // The state is recorded before the step, so an action shows in the line of its own
            // frame.
            trace.push_back(std::to_string(a->isPlaying()) + std::to_string(b->isPlaying()) +
                            std::to_string(c->isPlaying()) + " " + std::to_string(b->time()) + " " +
                            std::to_string(c->time()));
            rt::Engine::Step();
        }
        return trace;
    };
    const auto silent = run();
    // The engine is reset between the runs so that voices and time from the silent run do not
    // carry into the second.
    rt::Engine::Reset();
    InstallAudio();
    const auto device = run();
    EXPECT_EQ(silent, device);
}

TEST_F(MixerTest, ListenerVolumeScalesTheRenderedSound) {
    // The disk driver writes what the mixer renders; a steady level makes the scale exact.
    const auto out = root_ / "rendered.raw";
    // The driver variables are read when the device is opened, so they must be set before
    // InstallAudio. They override the dummy driver chosen in SetUp.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    // A delay of 1 ms between writes lets the mixer render faster than a real device would consume
    // the sound.
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    AudioClip tone = Clip("mx_render", 0.2f, 0.2, 16000);
    auto& mixer = InstallAudio();
    AudioListener::SetVolume(0.5f);
    auto v = Voice(tone);
    v->SetVolume(0.5f);
    v->Play();
    const int ch = mixer.MainChannel(v->GetInstanceID());
    ASSERT_GE(ch, 0);
    ASSERT_TRUE(WaitFor([&] { return !Mix_Playing(ch); }));
    sdl::UninstallMedia();  // closes the device and flushes the file
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    std::ifstream in(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Guards the scan below against an empty or nearly empty file.
    ASSERT_GT(bytes.size(), 4096u);
    const auto* s = reinterpret_cast<const int16_t*>(bytes.data());
    int peak = 0;
    long loud = 0;
    for (size_t i = 0; i < bytes.size() / 2; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(s[i])));
        loud += s[i] != 0;
    }
    // A constant level of 16000 at a quarter of full volume must come out as exactly 4000; a peak
    // above that would mean one of the two factors was not applied.
    EXPECT_EQ(peak, 16000 / 4) << "0.5 source x 0.5 listener";
    // The count is of single samples, two per stereo frame. The 0.2 s clip holds about 17640 of
    // them, and the bound of about 4410 leaves room for sound lost at the edges.
    EXPECT_GT(loud, plk::test::SampleFrames(0.1)) << "the sound was rendered, not just scheduled";
}

}  // namespace
