/*
 * Holds the player's sound switches and volumes in one state shared by the whole process and
 * passes requests on to the voice engine. Every public call except Reset goes through Started,
 * which on first use reads the store, initialises the engine and applies the volumes. A setter
 * changes the state, then the store, then the engine where there is something to apply. The
 * switches block only new sounds: stopping and asking work while they are off.
 */
#include "audio/VHSoundHelper.h"

#include "audio/VHSound.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/store/Store.h"
#include "runtime/kernel/Resets.h"

namespace {

constexpr const char* kEnableSFX = "Sound.enableSFX";
constexpr const char* kEnableBGM = "Sound.enableBGM";
constexpr const char* kVolumeMaster = "Sound.volumeMaster";
constexpr const char* kVolumeSFX = "Sound.volumeSFX";
constexpr const char* kVolumeBGM = "Sound.volumeBGM";

// The defaults matter only until Started replaces them with the stored values; Reset puts them
// back together with the cleared started flag.
struct State {
    bool started = false;
    bool enableSFX = true;
    bool enableBGM = true;
    float volumeMaster = 1;
    float volumeSFX = 1;
    float volumeBGM = 1;
};

State& S() {
    static State s;
    return s;
}

// The start of the facade, on its first use.
State& Started() {
    State& s = S();
    if (s.started) return s;
    s.started = true;
    s.enableSFX = rt::Store::GetInt(kEnableSFX, 1) == 1;
    s.enableBGM = rt::Store::GetInt(kEnableBGM, 1) == 1;
    s.volumeMaster = rt::Store::GetFloat(kVolumeMaster, 1);
    s.volumeSFX = rt::Store::GetFloat(kVolumeSFX, 1);
    s.volumeBGM = rt::Store::GetFloat(kVolumeBGM, 1);
    VHSound& sound = VHSound::Instance();
    // Must come before the effects volume is applied, since SetVolumeSFX walks the clip records
    // that Initialize creates.
    sound.Initialize();
    sound.SetVolumeSFX(s.volumeSFX);
    sound.SetVolumeBGM(s.volumeBGM);
    rt::AudioListener::SetVolume(s.volumeMaster);
    return s;
}

}  // namespace

bool VHSoundHelper::EnableSFX() { return Started().enableSFX; }

// Switching effects off blocks later Play calls only. An effect already sounding, a looping one
// included, goes on until it is stopped.
void VHSoundHelper::SetEnableSFX(bool on) {
    State& s = Started();
    if (s.enableSFX == on) return;
    s.enableSFX = on;
    rt::Store::SetInt(kEnableSFX, on ? 1 : 0);
    rt::Store::Save();
}

bool VHSoundHelper::EnableBGM() { return Started().enableBGM; }

void VHSoundHelper::SetEnableBGM(bool on) {
    State& s = Started();
    if (s.enableBGM == on) return;
    s.enableBGM = on;
    rt::Store::SetInt(kEnableBGM, on ? 1 : 0);
    rt::Store::Save();
    // The state is already off at this point, so no new music can be requested through the facade
    // while the channels fade.
    if (!on) VHSound::Instance().StopBGMAll(true);
}

float VHSoundHelper::VolumeMaster() { return Started().volumeMaster; }

void VHSoundHelper::SetVolumeMaster(float volume) {
    State& s = Started();
    if (s.volumeMaster == volume) return;
    s.volumeMaster = volume;
    rt::Store::SetFloat(kVolumeMaster, volume);
    rt::Store::Save();
    rt::AudioListener::SetVolume(volume);
}

float VHSoundHelper::VolumeSFX() { return Started().volumeSFX; }

void VHSoundHelper::SetVolumeSFX(float volume) {
    State& s = Started();
    if (s.volumeSFX == volume) return;
    s.volumeSFX = volume;
    rt::Store::SetFloat(kVolumeSFX, volume);
    rt::Store::Save();
    // Reaches voices that already exist; a later Play passes the stored volume itself.
    VHSound::Instance().SetVolumeSFX(volume);
}

float VHSoundHelper::VolumeBGM() { return Started().volumeBGM; }

void VHSoundHelper::SetVolumeBGM(float volume) {
    State& s = Started();
    if (s.volumeBGM == volume) return;
    s.volumeBGM = volume;
    rt::Store::SetFloat(kVolumeBGM, volume);
    rt::Store::Save();
    VHSound::Instance().SetVolumeBGM(volume);
}

void VHSoundHelper::Play(std::string_view clipName, bool loop, float pitch) {
    State& s = Started();
    if (s.enableSFX) VHSound::Instance().Play(clipName, s.volumeSFX, loop, pitch);
}

void VHSoundHelper::PlayBGM(std::string_view clipName, int channel, bool loop, bool useFade) {
    State& s = Started();
    // A music volume of 0.5 reaches the engine as 0.5 * 0.6 = 0.3. With music off the request is
    // dropped, not remembered.
    if (s.enableBGM) VHSound::Instance().PlayBGM(clipName, s.volumeBGM * BGM_VOLUME_FACTOR, channel, loop, useFade);
}

void VHSoundHelper::StopBGM(int channel, bool useFade, float fadeTime) {
    // Called for its effect alone: the engine needs its clip records before it can act on a name
    // or channel. The calls below do the same.
    Started();
    VHSound::Instance().StopBGM(channel, useFade, fadeTime);
}

void VHSoundHelper::StopBGMAll(bool useFade) {
    Started();
    VHSound::Instance().StopBGMAll(useFade);
}

void VHSoundHelper::Stop(std::string_view clipName) {
    Started();
    VHSound::Instance().Stop(clipName);
}

void VHSoundHelper::StopAll() {
    Started();
    VHSound::Instance().StopAll();
}

bool VHSoundHelper::IsPlaying(std::string_view clipName) {
    Started();
    return VHSound::Instance().IsPlaying(clipName);
}

void VHSoundHelper::SetMaxChannelForClip(std::string_view clipName, int cap) {
    Started();
    VHSound::Instance().SetMaxChannelForClip(clipName, cap);
}

// Clears the memory of this facade only. The stored keys stay, and the engine has its own Reset.
void VHSoundHelper::Reset() { S() = State{}; }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("VHSoundHelper", [] { VHSoundHelper::Reset(); });
}  // namespace
