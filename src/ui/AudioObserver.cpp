/*
 * Applies shared sound settings to the audio source beside each observer. The setters store a
 * value and raise an event; observers subscribe in Awake, unsubscribe in OnDestroy and recompute
 * their source's volume on each event. The volume rate and both switches are common to all
 * observers, while the base volume belongs to each one.
 */
#include "ui/AudioObserver.h"
#include "runtime/kernel/Resets.h"

#include <cmath>

void AudioObserver::SetVolume(float volumeRate) {
    // NaN equals nothing, itself included, so it needs its own test. An unchanged rate raises no
    // event.
    if (std::isnan(volumeRate) || volumeRate == _volumeRate) return;
    _volumeRate = volumeRate;
    onChangeVolumeRate.Invoke();
}

void AudioObserver::SetSFX(bool on) {
    _sfx = on;
    onChangeSFX.Invoke(on);
}

void AudioObserver::SetBGM(bool on) {
    _bgm = on;
    onChangeBGM.Invoke(on);
}

// Raises no event, so sources already playing keep their volume until the next change.
void AudioObserver::Reset() {
    _volumeRate = 1;
    _sfx = true;
    _bgm = true;
}

void AudioObserver::Awake() {
    auto self = rt::RefOf(this);
    volumeSub_ = onChangeVolumeRate.Add([self] {
        if (auto* o = self.get()) o->OnMsgChangeVolumeRate();
    });
    sfxSub_ = onChangeSFX.Add([self](bool on) {
        if (auto* o = self.get()) o->OnMsgChangeSFX(on);
    });
    bgmSub_ = onChangeBGM.Add([self](bool on) {
        if (auto* o = self.get()) o->OnMsgChangeBGM(on);
    });
    // The base volume must be read before the first update below, which overwrites the source's
    // volume.
    if (auto source = GetComponent<rt::AudioSource>()) _volume = source->volume();
    OnMsgChangeVolumeRate();
}

void AudioObserver::OnDestroy() {
    onChangeVolumeRate.Remove(volumeSub_);
    onChangeSFX.Remove(sfxSub_);
    onChangeBGM.Remove(bgmSub_);
}

void AudioObserver::OnMsgChangeSFX(bool on) {
    _sfx = on;
    OnMsgChangeVolumeRate();
}

void AudioObserver::OnMsgChangeBGM(bool on) {
    _bgm = on;
    OnMsgChangeVolumeRate();
}

void AudioObserver::OnMsgChangeVolumeRate() {
    auto source = GetComponent<rt::AudioSource>();
    if (!source) return;
    const bool on = sfx ? _sfx : _bgm;
    if (on) {
        // Always scaled from the base, so changes do not pile up: base 0.8 gives 0.4 at rate 0.5
        // and 0.8 again at rate 1.
        source->SetVolume(_volume * _volumeRate);
        source->SetMute(false);
    } else {
        source->SetVolume(0);
        source->SetMute(true);
    }
}

rt::Ref<AudioObserver> AudioSourceExtensionsForAudioObserver::RegisterAudioObserver(rt::AudioSource& source) {
    // A second observer would take the already scaled volume as its base, so an existing one is
    // returned.
    if (auto existing = source.GetComponent<AudioObserver>()) return existing;
    return source.gameObject().AddComponent<AudioObserver>();
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("AudioObserver", [] { AudioObserver::Reset(); });
}  // namespace
