/*
 * Plays clips by name, with Sound as the front that checks the player's switches and SoundManager
 * as the component that owns the voices. Sound loads the switches from the store on first use and
 * forwards to the current SoundManager instance, doing nothing when there is none. In SoundManager
 * a music channel is simply an index into soundPlayers, so the order in which voices are created
 * matters. Music fades run as tween sequences under one id per channel, which lets a new request
 * end the previous fade.
 */
#include "audio/SoundManager.h"

#include <algorithm>

#include "core/NativeInterface.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/store/Store.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"

namespace {

[[maybe_unused]] const bool kReset = rt::Resets::Add("Sound", [] { Sound::Reset(); });

// A tween of one voice's volume; a voice that is gone reads as 0 and takes no writes.
rt::Tween VolumeTo(const rt::Ref<rt::AudioSource>& voice, float to, float duration) {
    return rt::Tweens::FloatTo(
        [voice] {
            const rt::AudioSource* s = voice.get();
            return s ? s->volume() : 0.0f;
        },
        [voice](float v) {
            if (rt::AudioSource* s = voice.get()) s->SetVolume(v);
        },
        to, duration);
}

}  // namespace

// --- SoundManager ----------------------------------------------------------------------------

void SoundManager::Init() {
    sounds = rt::GameObject::Create("+SoundManager", gameObjectRef());
    // Without clips no voice is made and the name map stays empty, so later play requests return
    // at the name lookup.
    if (clips.empty()) return;
    for (const rt::AudioClip& c : clips)
        // A repeated name keeps its first clip.
        if (c) audioClips.emplace(c.name(), c);
    // Music voices are created first so that channel i is soundPlayers[i]. Voices are only ever
    // appended here, which keeps those indexes valid.
    for (int i = 0; i < BGMChannelCount; ++i) {
        CreateAudioSource();
        bgmChannels.push_back(i);
    }
}

rt::Ref<rt::AudioSource> SoundManager::CreateAudioSource() {
    auto go = rt::GameObject::Create("SoundPlayer", sounds);
    auto voice = go->AddComponent<rt::AudioSource>();
    voice->playOnAwake = false;
    soundPlayers.push_back(voice);
    return voice;
}

rt::Ref<rt::AudioSource> SoundManager::GetSoundPlayer() {
    // Effects look from the third voice on, however many music voices there are.
    for (size_t i = 2; i < soundPlayers.size(); ++i)
        if (soundPlayers[i] && !soundPlayers[i]->isPlaying()) return soundPlayers[i];
    // With every effect voice busy the list grows by one, and the new voice is reused once it
    // falls idle.
    return CreateAudioSource();
}

bool SoundManager::IsExistSound(std::string_view name) const { return audioClips.count(std::string(name)) > 0; }

void SoundManager::Play(std::string_view name, float volume, float pitch, bool loop) {
    auto it = audioClips.find(std::string(name));
    // An unknown name is ignored without a log entry.
    if (it == audioClips.end()) return;
    auto voice = GetSoundPlayer();
    // A reused voice still carries its last sound's settings, so clip, loop, volume and pitch are
    // all set again before Play.
    voice->SetClip(it->second);
    voice->SetLoop(loop);
    voice->SetVolume(volume);
    voice->SetPitch(pitch);
    voice->Play();
}

void SoundManager::PlayBGM(std::string_view name, float volume, int channel, bool loop, bool useFade) {
    // Music reported by the native side takes precedence, and the request is dropped rather than
    // queued.
    if (Vornhale::NativeInterface::IsMusicPlaying()) return;
    auto it = audioClips.find(std::string(name));
    if (it == audioClips.end()) return;
    // Any existing voice index is accepted as a channel, not just those made in Init.
    if (channel < 0 || static_cast<size_t>(channel) >= soundPlayers.size() ||
        !soundPlayers[static_cast<size_t>(channel)]) {
        rt::Log::Error("SoundManager.PlayBGM : no voice for channel " + std::to_string(channel) + " among " +
                       std::to_string(soundPlayers.size()));
        return;
    }
    const rt::AudioClip clip = it->second;
    const std::string id = FadeId(channel);
    // End the channel's earlier fade first, or two sequences would write the same voice's volume.
    rt::Tweens::Complete(id, false);
    rt::Ref<rt::AudioSource> voice = soundPlayers[static_cast<size_t>(channel)];
    // Registering the channel once lets StopBGM and SetBGMVolume reach it too.
    if (std::find(bgmChannels.begin(), bgmChannels.end(), channel) == bgmChannels.end()) bgmChannels.push_back(channel);

    // Captures by value because a fade calls it after PlayBGM has returned, and looks the voice up
    // again because it may be gone by then.
    auto start = [voice, clip, loop] {
        if (rt::AudioSource* s = voice.get()) {
            s->SetClip(clip);
            s->SetLoop(loop);
            s->Play();
        }
    };
    if (voice->isPlaying()) {
        // The requested clip is already playing, so it carries on instead of restarting.
        if (voice->clip() == clip) return;
        if (useFade) {
            // The old clip sinks to silence, a pause follows, and only then is the clip swapped
            // and raised to the new volume. The whole change takes twice FADE_TIME plus
            // FADE_PAUSE.
            rt::Sequence::Create()
                .SetId(id)
                .Append(VolumeTo(voice, 0, FADE_TIME))
                .AppendInterval(FADE_PAUSE)
                .AppendCallback(start)
                .Append(VolumeTo(voice, volume, FADE_TIME));
        } else {
            start();
        }
        return;
    }
    voice->SetClip(clip);
    voice->SetLoop(loop);
    if (useFade) {
        // Silence is set before Play below, so the clip is not heard at the voice's old volume
        // before the fade raises it.
        voice->SetVolume(0);
        rt::Sequence::Create().SetId(id).Append(VolumeTo(voice, volume, FADE_TIME));
    } else {
        voice->SetVolume(volume);
    }
    voice->Play();
}

void SoundManager::StopBGM() {
    for (int channel : bgmChannels) {
        if (channel < 0 || static_cast<size_t>(channel) >= soundPlayers.size()) continue;
        rt::Ref<rt::AudioSource> voice = soundPlayers[static_cast<size_t>(channel)];
        if (!voice || !voice->isPlaying()) continue;
        const std::string id = FadeId(channel);
        rt::Tweens::Complete(id, false);
        // The voice stops only when the fade ends, so IsPlaySound can still report its clip as
        // playing for FADE_TIME after this call.
        rt::Sequence::Create().SetId(id).Append(VolumeTo(voice, 0, FADE_TIME)).AppendCallback([voice] {
            if (rt::AudioSource* s = voice.get()) s->Stop();
        });
    }
}

void SoundManager::Stop(std::string_view name) {
    // Cuts off every voice playing the clip at once, music voices included, with no fade.
    for (const auto& v : soundPlayers)
        if (v && v->isPlaying() && v->clip().name() == name) v->Stop();
}

bool SoundManager::IsPlaySound(std::string_view name) const {
    return std::any_of(soundPlayers.begin(), soundPlayers.end(),
                       [&](const auto& v) { return v && v->isPlaying() && v->clip().name() == name; });
}

void SoundManager::SetBGMVolume(float volume) {
    // Idle channels are set as well, but PlayBGM replaces that value when it starts an idle voice.
    for (int channel : bgmChannels)
        if (channel >= 0 && static_cast<size_t>(channel) < soundPlayers.size() &&
            soundPlayers[static_cast<size_t>(channel)])
            soundPlayers[static_cast<size_t>(channel)]->SetVolume(volume);
}

// --- Sound -----------------------------------------------------------------------------------

void Sound::Begin() {
    // Loads the switches once; later calls use the members until Reset.
    if (started_) return;
    started_ = true;
    // A missing key counts as on, a stored value other than 1 as off.
    enableSFX_ = rt::Store::GetInt(SFX_KEY, 1) == 1;
    enableBGM_ = rt::Store::GetInt(BGM_KEY, 1) == 1;
}

bool Sound::EnableSFX() {
    Begin();
    return enableSFX_;
}

bool Sound::EnableBGM() {
    Begin();
    return enableBGM_;
}

void Sound::SetEnableSFX(bool on) {
    Begin();
    // Only later Play calls are affected; effects already sounding run to their end.
    enableSFX_ = on;
    rt::Store::SetInt(SFX_KEY, on ? 1 : 0);
    rt::Store::Save();
}

void Sound::SetEnableBGM(bool on) {
    Begin();
    enableBGM_ = on;
    // Switching off fades out the running music. Switching on starts nothing, so the caller has to
    // request the music again.
    if (!on)
        if (auto m = SoundManager::Instance()) m->StopBGM();
    rt::Store::SetInt(BGM_KEY, on ? 1 : 0);
    rt::Store::Save();
}

void Sound::Play(std::string_view name, float volume, float pitch, bool loop) {
    if (!EnableSFX()) return;
    if (auto m = SoundManager::Instance()) m->Play(name, volume, pitch, loop);
}

void Sound::PlayBGM(std::string_view name, float volume, int channel, bool loop, bool useFade) {
    if (!EnableBGM()) return;
    if (auto m = SoundManager::Instance()) m->PlayBGM(name, volume, channel, loop, useFade);
}

void Sound::StopBGM() {
    // Not tied to the music switch, so music can be stopped whatever its state.
    if (auto m = SoundManager::Instance()) m->StopBGM();
}

void Sound::Stop(std::string_view name) {
    if (auto m = SoundManager::Instance()) m->Stop(name);
}

bool Sound::IsPlaySound(std::string_view name) {
    auto m = SoundManager::Instance();
    return m && m->IsPlaySound(name);
}

// Acts on the listener, leaving the volumes of single voices as they are.
void Sound::SetVolume(float volume) { rt::AudioListener::SetVolume(volume); }

void Sound::SetBGMVolume(float volume) {
    if (auto m = SoundManager::Instance()) m->SetBGMVolume(volume);
}

void Sound::Reset() {
    // Clearing started_ makes the next Begin read the store again; the values set here hold only
    // until then.
    started_ = false;
    enableSFX_ = enableBGM_ = true;
}
