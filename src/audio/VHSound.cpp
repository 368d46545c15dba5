/*
 * Plays effects and music from a clip table read out of the settings. Instance loads the table on
 * first use and Initialize turns it into one record per clip name; until then name lookups find
 * nothing, so requests to play or stop a clip have no effect. An effect request goes from the name
 * to its record and on to an idle voice of that clip. Music adds a list of channels that point at
 * the same records, so both uses of a clip share its voices. Fades are tween sequences found again
 * by their id, and a fade that silences a clip ends by stopping its sources.
 */
#include "audio/VHSound.h"

#include <algorithm>
#include <cmath>

#include "core/NativeInterface.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/tween/Sequence.h"
#include "runtime/tween/Tween.h"
#include "runtime/kernel/Resets.h"

namespace {

std::unique_ptr<VHSound>& Held() {
    static std::unique_ptr<VHSound> s;
    return s;
}

rt::Ref<rt::GameObject>& Parent() {
    static rt::Ref<rt::GameObject> p;
    return p;
}

// AddVoice comes through here as well as Initialize, so a voice can be made even when the
// reference to the parent has been dropped. The parent must outlive scene changes because the
// voices hang under it.
rt::Ref<rt::GameObject> EnsureParent() {
    auto& p = Parent();
    if (!p) {
        p = rt::GameObject::Create("+VHSound");
        rt::DontDestroyOnLoad(p);
    }
    return p;
}

std::string FadeId(int channel) { return "BGM_Fade_" + std::to_string(channel); }

// A tween of one voice's volume or pitch; a voice that is gone reads as 0 and takes no writes.
rt::Tween VoiceTween(const rt::Ref<rt::AudioSource>& voice, bool pitch, float to, float duration) {
    return rt::Tweens::FloatTo(
        [voice, pitch] {
            rt::AudioSource* s = voice.get();
            return s ? (pitch ? s->pitch() : s->volume()) : 0.0f;
        },
        [voice, pitch](float x) {
            if (rt::AudioSource* s = voice.get()) pitch ? s->SetPitch(x) : s->SetVolume(x);
        },
        to, duration);
}

}  // namespace

// --- ClipInfo --------------------------------------------------------------------------------

rt::Ref<rt::AudioSource> VHSound::ClipInfo::AddVoice() {
    auto go = rt::GameObject::Create(clip + "_" + std::to_string(sources.size()), EnsureParent());
    auto voice = go->AddComponent<rt::AudioSource>();
    voice->playOnAwake = false;  // a voice sounds only when asked
    voice->SetVolume(0);
    sources.push_back(voice);
    return voice;
}

void VHSound::ClipInfo::PlayClip(rt::AudioSource& voice, float volume, bool loop, float pitch) const {
    voice.SetClip(audioClip);
    voice.SetLoop(loop);
    voice.SetVolume(volume);
    voice.SetPitch(pitch);
    voice.Play();
}

bool VHSound::ClipInfo::Play(float volume, bool loop, float pitch) {
    // Voices are tried in creation order, and a reference whose source is gone is passed over.
    // With voices 0 and 1 busy and voice 2 idle, voice 2 plays and none is created.
    for (const auto& ref : sources) {
        rt::AudioSource* s = ref.get();
        if (s && !s->isPlaying()) {
            PlayClip(*s, volume, loop, pitch);
            return true;
        }
    }
    // The cap is not compared with the number of voices here: SetMaxChannel has already created
    // that many, so reaching this line with a cap means none of them is free.
    if (maxCnt > 0) {
        if (VHSound::Instance().warnOnSkip)
            rt::Log::Warning("VHSoundHelper : ChannelCount(" + std::to_string(maxCnt) + ") for clip[" + clip +
                             "] exceeded. skipping..");
        return false;
    }
    PlayClip(*AddVoice(), volume, loop, pitch);
    return true;
}

void VHSound::ClipInfo::Stop() {
    for (const auto& ref : sources) {
        rt::AudioSource* s = ref.get();
        if (!s) continue;
        // Every voice goes to 0, also one whose sound ended by itself: the volume is the playing
        // mark, and a stopped clip must not count as playing.
        s->SetVolume(0);
        if (s->isPlaying()) s->Stop();
    }
}

bool VHSound::ClipInfo::IsPlaying() const {
    for (const auto& ref : sources)
        if (const rt::AudioSource* s = ref.get(); s && s->volume() > 0) return true;
    return false;
}

// Creating the voices up front lets Play refuse without counting: a cap of 3 on a clip with one
// voice adds the voices ending in _1 and _2. A cap of 0 or less creates none and lets Play add
// voices on demand.
void VHSound::ClipInfo::SetMaxChannel(int cap) {
    maxCnt = cap;
    while (cap > 0 && sources.size() < static_cast<size_t>(cap)) AddVoice();
}

// Lets a caller address a voice before the clip has ever played: index 0 on a new record creates
// one silent voice and returns it. A negative index gives an empty reference.
rt::Ref<rt::AudioSource> VHSound::ClipInfo::GetPlayer(int index) {
    if (index < 0) return {};
    while (sources.size() <= static_cast<size_t>(index)) AddVoice();
    return sources[static_cast<size_t>(index)];
}

void VHSound::ClipInfo::SetVolume(float volume) {
    for (const auto& ref : sources)
        if (rt::AudioSource* s = ref.get()) s->SetVolume(volume);
}

void VHSound::ClipInfo::SetPitch(float pitch) {
    for (const auto& ref : sources)
        if (rt::AudioSource* s = ref.get()) s->SetPitch(pitch);
}

// --- the settings object ---------------------------------------------------------------------

std::unique_ptr<VHSound> VHSound::FromJson(const nlohmann::ordered_json& j) {
    auto s = std::make_unique<VHSound>();
    // Settings of the wrong shape are tolerated piece by piece: anything but an object gives the
    // defaults, and a field of the wrong type keeps its own default.
    if (!j.is_object()) return s;
    if (auto it = j.find("warnOnSkip"); it != j.end() && it->is_boolean()) s->warnOnSkip = it->get<bool>();
    if (auto it = j.find("audioClips"); it != j.end() && it->is_array()) {
        for (const auto& c : *it) {
            if (!c.is_object()) continue;
            Clip clip;
            if (auto n = c.find("name"); n != c.end() && n->is_string()) clip.name = n->get<std::string>();
            if (auto l = c.find("length"); l != c.end() && l->is_number()) {
                double len = l->get<double>();
                // A length that is zero, negative or not finite is stored as 0, which Initialize
                // treats as unknown.
                clip.length = std::isfinite(len) && len > 0 ? static_cast<float>(len) : 0.0f;
            }
            s->audioClips.push_back(std::move(clip));
        }
    }
    return s;
}

VHSound& VHSound::Instance() {
    auto& s = Held();
    if (!s) s = FromJson(rt::Resources::LoadSettings(RESOURCE_NAME));
    return *s;
}

rt::Ref<rt::GameObject> VHSound::soundParent() { return Parent(); }

// Dropping the object also drops the clip records and the channel list pointing into them. The
// next Instance call loads the settings again, and Initialize has to run again before any name is
// found.
void VHSound::Reset() {
    Held().reset();
    Parent().reset();
}

void VHSound::Initialize() {
    if (initialized_) return;
    // An empty table returns before the flag is set, so a later call can still initialise.
    if (audioClips.empty()) return;
    initialized_ = true;
    EnsureParent();
    for (const Clip& c : audioClips) {
        if (c.name.empty()) continue;
        // A repeated name keeps its first record.
        auto [it, added] = clipDic_.try_emplace(c.name, c.name);
        if (!added) continue;
        // The table is the authority on the game's clips: its length is what a voice plays for.
        rt::AudioClip handle = c.length > 0 ? rt::AudioClip::Register(c.name, c.length) : rt::AudioClip::Find(c.name);
        // A clip without a length first takes the handle already known under its name. Only when
        // there is none is it registered with length 0.
        it->second.audioClip = handle ? handle : rt::AudioClip::Register(c.name, 0);
    }
}

float VHSound::ClipLength(std::string_view clipName) const {
    for (const Clip& c : audioClips)
        if (c.name == clipName) return c.length;
    return 0;
}

VHSound::ClipInfo* VHSound::FindClipInfoByName(std::string_view clipName) {
    auto it = clipDic_.find(clipName);
    return it == clipDic_.end() ? nullptr : &it->second;
}

const VHSound::ClipInfo* VHSound::FindClipInfoByName(std::string_view clipName) const {
    auto it = clipDic_.find(clipName);
    return it == clipDic_.end() ? nullptr : &it->second;
}

// Compares record addresses. StopBGM leaves the channel's entry in place, so a clip counts as
// music until another clip takes over its channel.
bool VHSound::OnChannel(const ClipInfo* info) const {
    return std::find(clipsForBGM_.begin(), clipsForBGM_.end(), info) != clipsForBGM_.end();
}

void VHSound::Play(std::string_view clipName, float volume, bool loop, float pitch) {
    if (ClipInfo* info = FindClipInfoByName(clipName)) info->Play(volume, loop, pitch);
}

void VHSound::Stop(std::string_view clipName) {
    if (ClipInfo* info = FindClipInfoByName(clipName)) info->Stop();
}

void VHSound::StopAll() {
    for (auto& [name, info] : clipDic_) info.Stop();
}

bool VHSound::IsPlaying(std::string_view clipName) const {
    const ClipInfo* info = FindClipInfoByName(clipName);
    return info && info->IsPlaying();
}

void VHSound::SetMaxChannelForClip(std::string_view clipName, int cap) {
    if (ClipInfo* info = FindClipInfoByName(clipName)) info->SetMaxChannel(cap);
}

void VHSound::PlayBGM(std::string_view clipName, float volume, int channel, bool loop, bool useFade) {
    // This test comes before any change, so while other music is playing the channel keeps its
    // clip and its running fade.
    if (Vornhale::NativeInterface::IsMusicPlaying()) return;
    if (channel < 0) return;  // no such channel
    // Channels appear on demand: channel 2 on an empty list makes three entries, the first two
    // null. That is why readers of the list test each entry.
    if (clipsForBGM_.size() <= static_cast<size_t>(channel)) clipsForBGM_.resize(static_cast<size_t>(channel) + 1);
    ClipInfo* previous = clipsForBGM_[static_cast<size_t>(channel)];
    ClipInfo* current = FindClipInfoByName(clipName);
    // An unknown name leaves the channel's present clip and fade untouched.
    if (!current) return;
    clipsForBGM_[static_cast<size_t>(channel)] = current;

    std::string id = FadeId(channel);
    rt::Tweens::Complete(id, false);

    if (!useFade) {
        // When the channel's own clip is asked for again, previous and current are one record.
        // Stopping first makes its voice idle, so Play restarts that voice instead of adding a
        // second one.
        if (previous) previous->Stop();
        current->Play(volume, loop, 1);
        return;
    }
    // The steps look their clips up by name when they run, so a dropped settings object leaves
    // nothing dangling behind a running sequence.
    auto seq = rt::Sequence::Create().SetId(id);
    bool fadeOut = previous && previous->IsPlaying();
    if (fadeOut) {
        // Only voice 0 is faded; further voices of the clip keep their volume until the closing
        // Stop.
        seq.Append(VoiceTween(previous->GetPlayer(0), false, 0, BGM_FADE_TIME));
        seq.AppendInterval(BGM_FADE_GAP);
    }
    seq.AppendCallback([name = current->clip, volume, loop] {
        if (ClipInfo* c = VHSound::Instance().FindClipInfoByName(name)) c->Play(volume, loop, 1);
    });
    seq.Append(VoiceTween(current->GetPlayer(0), false, volume, BGM_FADE_TIME));
    if (fadeOut) {
        // The fade leaves the old voice at volume 0 with its source possibly still running. Stop
        // ends the source, so that Play can find the voice idle later.
        seq.AppendCallback([name = previous->clip] {
            if (ClipInfo* c = VHSound::Instance().FindClipInfoByName(name)) c->Stop();
        });
    }
}

void VHSound::StopBGM(int channel, bool useFade, float fadeTime) {
    if (channel < 0 || static_cast<size_t>(channel) >= clipsForBGM_.size()) return;
    ClipInfo* info = clipsForBGM_[static_cast<size_t>(channel)];
    if (!info || !info->IsPlaying()) return;
    std::string id = FadeId(channel);
    rt::Tweens::Complete(id, false);
    if (!useFade) {
        info->Stop();
        return;
    }
    rt::Sequence::Create()
        .SetId(id)
        .Append(VoiceTween(info->GetPlayer(0), false, 0, fadeTime))
        .AppendCallback([name = info->clip] {
            if (ClipInfo* c = VHSound::Instance().FindClipInfoByName(name)) c->Stop();
        });
}

void VHSound::StopBGMAll(bool useFade) {
    // Channels fade side by side, each under its own id. StopBGM returns early for an empty or
    // silent channel, so no check is needed here.
    for (size_t ch = 0; ch < clipsForBGM_.size(); ++ch) StopBGM(static_cast<int>(ch), useFade, BGM_FADE_TIME);
}

bool VHSound::IsPlayingBGM(int channel) const {
    if (channel < 0 || static_cast<size_t>(channel) >= clipsForBGM_.size()) return false;
    const ClipInfo* info = clipsForBGM_[static_cast<size_t>(channel)];
    return info && info->IsPlaying();
}

void VHSound::SetPitch(std::string_view clipName, float pitch, bool useFade) {
    ClipInfo* info = FindClipInfoByName(clipName);
    if (!info) return;
    // The id carries the clip name, so a pitch glide is replaced only by a later pitch change of
    // the same clip and does not disturb a channel's volume fade.
    std::string id = "SetPitch_" + info->clip;
    rt::Tweens::Complete(id, false);
    if (!useFade) {
        // Without a fade every voice takes the pitch at once, whereas the glide below moves voice
        // 0 only.
        info->SetPitch(pitch);
        return;
    }
    rt::Sequence::Create().SetId(id).Append(VoiceTween(info->GetPlayer(0), true, pitch, BGM_FADE_TIME));
}

void VHSound::SetVolumeSFX(float volume) {
    for (auto& [name, info] : clipDic_)
        if (!OnChannel(&info)) info.SetVolume(volume);
}

void VHSound::SetVolumeBGM(float volume) {
    for (ClipInfo* info : clipsForBGM_)
        if (info)
            if (auto v = info->GetPlayer(0)) v->SetVolume(volume);
}

float VHSound::VolumeOfBGM() const {
    // Reads the sources directly because GetPlayer would create a missing voice, which a const
    // query must not do.
    if (clipsForBGM_.empty() || !clipsForBGM_[0] || clipsForBGM_[0]->sources.empty()) return 0;
    const rt::AudioSource* v = clipsForBGM_[0]->sources[0].get();
    return v ? v->volume() : 0;
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("VHSound", [] { VHSound::Reset(); });
}  // namespace
