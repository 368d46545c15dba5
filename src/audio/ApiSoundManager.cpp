/*
 * Keeps one sound component alive across scenes and plays clips by index through a two-group
 * mixer. Awake settles which instance stays; Start then prepares the looping music voice and loads
 * both switches from the store. Effects reuse an idle pooled voice or grow the pool. A switch
 * change updates the member, the stored value and the group's level together, so voices already
 * playing change too.
 */
#include "audio/ApiSoundManager.h"

#include <string>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/store/Store.h"

namespace API::Sound {
namespace {

// Exists for its initialiser, which registers a callback that drops the static reference.
[[maybe_unused]] const bool kReset = rt::Resets::Add("API.Sound.SoundManager", [] { SoundManager::Ins.reset(); });

rt::Ref<rt::GameObject> RootOf(rt::GameObject& go) {
    rt::GameObject* g = &go;
    while (g->parentPtr()) g = g->parentPtr();
    return rt::RefOf(g);
}

bool ValidIndex(const std::vector<rt::AudioClip>& clips, int index, const char* what) {
    if (index >= 0 && static_cast<size_t>(index) < clips.size()) return true;
    rt::Log::Error(std::string("API.Sound.SoundManager.") + what + " : no clip " + std::to_string(index) + " among " +
                   std::to_string(clips.size()));
    return false;
}

}  // namespace

void SoundManager::Awake() {
    // A later instance destroys its whole hierarchy from the root and leaves Ins untouched.
    if (Ins && Ins.get() != this) {
        rt::Destroy(RootOf(gameObject()));
        return;
    }
    Ins = rt::RefOf(this);
    rt::DontDestroyOnLoad(RootOf(gameObject()));
}

void SoundManager::OnDestroy() {
    // A duplicate that Awake destroyed must not clear the surviving instance's entry.
    if (Ins.get() == this) Ins.reset();
}

AudioMixerGroup* SoundManager::Group(const char* name) {
    if (!mainMix) return nullptr;
    auto groups = mainMix->FindMatchingGroups(name);
    return groups.empty() ? nullptr : groups.front();
}

void SoundManager::Start() {
    if (!musicSource) {
        musicSource = gameObject().AddComponent<rt::AudioSource>();
        musicSource->playOnAwake = false;
        if (AudioMixerGroup* music = Group("Music")) mainMix->Route(musicSource, *music);
        musicSource->SetLoop(true);
        if (!musicClips.empty()) {
            musicSource->SetClip(musicClips.front());
            // Starts even when music is switched off: ApplyMusic below then puts the group at
            // OFF_DB, so the clip runs on silently and switching music on only raises the level.
            musicSource->Play();
        }
    }
    // A missing key counts as on, a stored value other than 1 as off.
    isSFXOn_ = rt::Store::GetInt(SFX_KEY, 1) == 1;
    isMusicOn_ = rt::Store::GetInt(MUSIC_KEY, 1) == 1;
    ApplySFX();
    ApplyMusic();
}

void SoundManager::ApplySFX() {
    if (mainMix) mainMix->SetFloat(SFX_PARAM, isSFXOn_ ? onSFXVol : AudioMixer::OFF_DB);
}

void SoundManager::ApplyMusic() {
    if (mainMix) mainMix->SetFloat(MUSIC_PARAM, isMusicOn_ ? onMusicVol : AudioMixer::OFF_DB);
}

bool SoundManager::TurnOnOffSFX() {
    TurnOnOffSFX(!isSFXOn_);
    return isSFXOn_;
}

bool SoundManager::TurnOnOffMusic() {
    TurnOnOffMusic(!isMusicOn_);
    return isMusicOn_;
}

void SoundManager::TurnOnOffSFX(bool on) {
    isSFXOn_ = on;
    rt::Store::SetInt(SFX_KEY, on ? 1 : 0);
    ApplySFX();
}

void SoundManager::TurnOnOffMusic(bool on) {
    isMusicOn_ = on;
    rt::Store::SetInt(MUSIC_KEY, on ? 1 : 0);
    ApplyMusic();
}

rt::Ref<rt::AudioSource> SoundManager::GetAudioSource() {
    // A voice stays free until Play is called on it, so two calls with no Play between them can
    // return the same voice.
    for (const auto& s : sourcePool)
        if (s && !s->isPlaying()) return s;
    auto source = gameObject().AddComponent<rt::AudioSource>();
    source->playOnAwake = false;
    if (AudioMixerGroup* sfx = Group("SFX")) mainMix->Route(source, *sfx);
    sourcePool.push_back(source);
    return source;
}

void SoundManager::PlayButtonSFX() { PlaySFX(0, false); }

rt::Ref<rt::AudioSource> SoundManager::PlaySFX(int index, bool loop) {
    if (!ValidIndex(sfxClips, index, "PlaySFX")) return {};
    auto source = GetAudioSource();
    source->SetClip(sfxClips[static_cast<size_t>(index)]);
    source->SetLoop(loop);
    source->Play();
    return source;
}

void SoundManager::ChangeBGM(int index) {
    if (!ValidIndex(musicClips, index, "ChangeBGM") || !musicSource) return;
    musicSource->SetClip(musicClips[static_cast<size_t>(index)]);
    musicSource->SetLoop(true);
    musicSource->Play();
}

}  // namespace API::Sound
