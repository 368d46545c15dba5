#pragma once
// API::Sound::SoundManager: the mixer-based sound manager of the makers' older service kit. It
// acts only when a scene holds one (nothing in this game creates it; the game's sound runs
// through VHSoundHelper): effects by index from a clip list on pooled voices of the "SFX" group,
// one looping music voice on the "Music" group, and two switches stored as "IsSFXOn" and
// "IsMusicOn" that set their group's level to the "on" level or to -80 dB (off).
//
// An index outside a clip list is the caller's mistake: it is logged and nothing plays.
#include <memory>
#include <vector>

#include "audio/AudioMixer.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/kernel/Object.h"

namespace API::Sound {

class SoundManager : public rt::Component {
    RT_COMPONENT(SoundManager, rt::Component, "API.Sound.SoundManager")
public:
    static constexpr const char* SFX_KEY = "IsSFXOn";
    static constexpr const char* MUSIC_KEY = "IsMusicOn";
    static constexpr const char* SFX_PARAM = "SFXVol";
    static constexpr const char* MUSIC_PARAM = "MusicVol";

    // The first instance that woke; it survives scene changes.
    static inline rt::Ref<SoundManager> Ins;

    std::shared_ptr<AudioMixer> mainMix = AudioMixer::MakeMain();
    std::vector<rt::Ref<rt::AudioSource>> sourcePool;
    rt::Ref<rt::AudioSource> musicSource;
    std::vector<rt::AudioClip> sfxClips;
    std::vector<rt::AudioClip> musicClips;
    float onSFXVol = 0;
    float onMusicVol = -10;

    bool IsSFXOn() const { return isSFXOn_; }
    bool IsMusicOn() const { return isMusicOn_; }
    // Toggle; the new state.
    bool TurnOnOffSFX();
    bool TurnOnOffMusic();
    void TurnOnOffSFX(bool on);
    void TurnOnOffMusic(bool on);

    // An idle pooled effect voice, else a new one on the "SFX" group.
    rt::Ref<rt::AudioSource> GetAudioSource();
    void PlayButtonSFX();
    // The voice playing effect clip `index`; none for an index outside the list.
    rt::Ref<rt::AudioSource> PlaySFX(int index, bool loop = false);
    void ChangeBGM(int index);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ApplySFX();
    void ApplyMusic();
    AudioMixerGroup* Group(const char* name);

    bool isSFXOn_ = true;
    bool isMusicOn_ = true;
};

}  // namespace API::Sound
