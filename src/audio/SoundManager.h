#pragma once
// The oldest sound manager of the makers' kit: the static facade Sound and its scene component
// SoundManager. Nothing in the game calls them (its sound runs through VHSoundHelper); they act
// only when a scene holds a SoundManager. They share the switch keys "Sound.enableSFX" and
// "Sound.enableBGM" with VHSoundHelper.
//
// SoundManager keeps clips by name, numbered music voices (channel n is voice n) created when it
// wakes, and effect voices made on demand after them. A music change fades through the tween
// "BGM_Fade" + channel. A channel at or past the voice list is the caller's mistake: it is
// logged and nothing plays.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "util/SingletonComponent.h"

class SoundManager : public SingletonComponent<SoundManager> {
    RT_COMPONENT(SoundManager, SingletonComponent<SoundManager>, "SoundManager")
public:
    static constexpr float FADE_TIME = 0.5f;
    static constexpr float FADE_PAUSE = 0.3f;
    static std::string FadeId(int channel) { return "BGM_Fade" + std::to_string(channel); }

    // --- scene settings (set before the object wakes) -----------------------------------------
    std::vector<rt::AudioClip> clips;
    int BGMChannelCount = 1;

    std::unordered_map<std::string, rt::AudioClip> audioClips;
    std::vector<rt::Ref<rt::AudioSource>> soundPlayers;
    rt::Ref<rt::GameObject> sounds;
    std::vector<int> bgmChannels;

    void Play(std::string_view name, float volume = 1, float pitch = 1, bool loop = false);
    void PlayBGM(std::string_view name, float volume = 1, int channel = 0, bool loop = true, bool useFade = true);
    void Stop(std::string_view name);
    void StopBGM();
    bool IsPlaySound(std::string_view name) const;
    void SetBGMVolume(float volume);
    bool IsExistSound(std::string_view name) const;

    rt::Ref<rt::AudioSource> CreateAudioSource();
    rt::Ref<rt::AudioSource> GetSoundPlayer();

protected:
    void Init() override;
};

class Sound {
public:
    static constexpr const char* SFX_KEY = "Sound.enableSFX";
    static constexpr const char* BGM_KEY = "Sound.enableBGM";

    static bool EnableSFX();
    // Both setters write and save the key every time, changed or not.
    static void SetEnableSFX(bool on);
    static bool EnableBGM();
    // Off also stops the music.
    static void SetEnableBGM(bool on);

    static void Play(std::string_view name, float volume = 1, float pitch = 1, bool loop = false);
    static void PlayBGM(std::string_view name, float volume = 1, int channel = 0, bool loop = true,
                        bool useFade = true);
    static void StopBGM();
    static void Stop(std::string_view name);
    static void StopByName(std::string_view name) { Stop(name); }
    static bool IsPlaySound(std::string_view name);
    static void SetVolume(float volume);  // the listener's
    static void SetBGMVolume(float volume);

    static void Reset();  // read the switches again on the next use (tests)

private:
    static void Begin();
    static inline bool started_ = false;
    static inline bool enableSFX_ = true;
    static inline bool enableBGM_ = true;
};
