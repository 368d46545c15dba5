#pragma once
// Keeps an audio source's volume and mute state in line with three global switches: effects,
// music and a volume rate. A source marked `sfx` follows the effects switch, any other the
// music switch; an enabled source plays at its own volume (taken when the observer wakes)
// times the rate, a disabled one at volume 0, muted. The switches last for the run.
#include "runtime/audio/AudioSource.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/ServiceEvent.h"

class AudioObserver : public rt::Component {
    RT_COMPONENT(AudioObserver, rt::Component, "AudioObserver")
public:
    AudioObserver() = default;
    explicit AudioObserver(bool playsEffects) : sfx(playsEffects) {}

    static inline rt::ServiceEvent<> onChangeVolumeRate;
    static inline rt::ServiceEvent<bool> onChangeSFX;
    static inline rt::ServiceEvent<bool> onChangeBGM;
    static inline float _volumeRate = 1;
    static inline bool _sfx = true;
    static inline bool _bgm = true;

    // The source's own volume, taken when the component wakes.
    float _volume = 1;
    // The source plays effects (true) or music (false).
    bool sfx = true;

    // A rate equal to the current one (or not a number) raises nothing.
    static void SetVolume(float volumeRate);
    // Both raise their event also when the value does not change.
    static void SetSFX(bool on);
    static void SetBGM(bool on);
    // The switches back to their start values, without events (tests and a new run).
    static void Reset();

    void OnMsgChangeVolumeRate();
    void OnMsgChangeSFX(bool on);
    void OnMsgChangeBGM(bool on);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int volumeSub_ = 0;
    int sfxSub_ = 0;
    int bgmSub_ = 0;
};

class AudioSourceExtensionsForAudioObserver {
public:
    // The AudioObserver of the source's object, added when there is none.
    static rt::Ref<AudioObserver> RegisterAudioObserver(rt::AudioSource& source);
};
