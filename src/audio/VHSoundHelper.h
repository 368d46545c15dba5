#pragma once
// The game's sound facade: the player's two switches (effects, music) and three volumes
// (master, effects, music), kept in the key-value store and applied to the voice engine
// (VHSound), and the few operations every screen uses. The state starts on first use of any
// member. Music plays at the music volume times BGM_VOLUME_FACTOR; the master volume is the
// listener's.
//
// Stored keys: "Sound.enableSFX" / "Sound.enableBGM" (int, on only when 1; default on),
// "Sound.volumeMaster" / "Sound.volumeSFX" / "Sound.volumeBGM" (float, default 1). A setter
// given the value it already has writes nothing; otherwise it writes and saves the store.
#include <string_view>

class VHSoundHelper {
public:
    static constexpr float BGM_VOLUME_FACTOR = 0.6f;

    static bool EnableSFX();
    static void SetEnableSFX(bool on);
    static bool EnableBGM();
    // Switching music off fades every channel out over 0.5 s; switching it on starts nothing.
    static void SetEnableBGM(bool on);
    static float VolumeMaster();
    static void SetVolumeMaster(float volume);
    static float VolumeSFX();
    static void SetVolumeSFX(float volume);
    static float VolumeBGM();
    static void SetVolumeBGM(float volume);

    // An effect at the effects volume while effects are on.
    static void Play(std::string_view clipName, bool loop = false, float pitch = 1);
    // Music on a channel while music is on.
    static void PlayBGM(std::string_view clipName, int channel = 0, bool loop = true, bool useFade = true);
    static void StopBGM(int channel = 0, bool useFade = true, float fadeTime = 0.5f);
    static void StopBGMAll(bool useFade = true);
    static void Stop(std::string_view clipName);
    static void StopAll();
    static bool IsPlaying(std::string_view clipName);
    static void SetMaxChannelForClip(std::string_view clipName, int cap);

    // Forgets the started state so the next use reads the store again (tests).
    static void Reset();
};
