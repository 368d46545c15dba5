/*
 * Scales each routed voice by its group's decibel level while remembering the volume the voice
 * itself asked for. Route and SetVolume record that own volume; SetFloat changes a level and
 * reapplies it to the whole group. Working from the recorded value keeps repeated level changes
 * from accumulating and lets a silenced voice return to its former volume.
 */
#include "audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "runtime/kernel/Log.h"

namespace API::Sound {

float AudioMixer::DbToGain(float db) {
    // The negated test also catches NaN. Above the limit, -10 dB gives 10^(-0.5), about 0.32.
    if (!(db > OFF_DB)) return 0;
    return std::pow(10.0f, db / 20.0f);
}

float AudioMixerGroup::gain() const { return AudioMixer::DbToGain(levelDb_); }

void AudioMixerGroup::Apply() {
    const float g = gain();
    // Voices that are gone must leave the list before the loop dereferences them.
    std::erase_if(routed_, [](const Routed& r) { return !r.source; });
    for (const Routed& r : routed_) r.source->SetVolume(std::min(1.0f, r.ownVolume * g));
}

std::shared_ptr<AudioMixer> AudioMixer::MakeMain() {
    auto mixer = std::make_shared<AudioMixer>();
    mixer->AddGroup("Music", "MusicVol");
    mixer->AddGroup("SFX", "SFXVol");
    return mixer;
}

AudioMixerGroup& AudioMixer::AddGroup(std::string name, std::string exposedParameter) {
    // Groups are held by pointer, so references handed out stay valid when the vector grows.
    groups_.push_back(std::make_unique<AudioMixerGroup>(std::move(name), std::move(exposedParameter)));
    return *groups_.back();
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view subPath) {
    std::vector<AudioMixerGroup*> out;
    for (auto& g : groups_)
        if (g->name().find(subPath) != std::string::npos) out.push_back(g.get());
    return out;
}

bool AudioMixer::SetFloat(std::string_view parameter, float db) {
    for (auto& g : groups_)
        if (g->exposedParameter() == parameter) {
            // A NaN level would spread into the volume of every routed voice, so it is stored as
            // off.
            g->levelDb_ = std::isnan(db) ? OFF_DB : db;
            g->Apply();
            return true;
        }
    rt::Log::Warning("AudioMixer.SetFloat : no exposed parameter " + std::string(parameter));
    return false;
}

std::optional<float> AudioMixer::GetFloat(std::string_view parameter) const {
    for (const auto& g : groups_)
        if (g->exposedParameter() == parameter) return g->levelDb_;
    return std::nullopt;
}

void AudioMixer::Route(const rt::Ref<rt::AudioSource>& source, AudioMixerGroup& group) {
    if (!source) return;
    float own = source->volume();
    if (AudioMixerGroup* old = GroupOf(*source)) {
        auto it = std::find_if(old->routed_.begin(), old->routed_.end(),
                               [&](const AudioMixerGroup::Routed& r) { return r.source.get() == source.get(); });
        // The voice's present volume is already scaled by the old group, so its own volume is
        // carried over instead: 0.8 in a group at -20 dB plays at 0.08 but moves on as 0.8.
        own = it->ownVolume;
        old->routed_.erase(it);
    }
    group.routed_.push_back({source, own});
    source->SetVolume(std::min(1.0f, own * group.gain()));
}

AudioMixerGroup* AudioMixer::GroupOf(const rt::AudioSource& source) {
    for (auto& g : groups_)
        for (const auto& r : g->routed_)
            if (r.source.get() == &source) return g.get();
    return nullptr;
}

void AudioMixer::SetVolume(rt::AudioSource& source, float volume) {
    if (AudioMixerGroup* g = GroupOf(source)) {
        for (auto& r : g->routed_)
            if (r.source.get() == &source) {
                // NaN keeps the previous own volume.
                r.ownVolume = std::clamp(std::isnan(volume) ? r.ownVolume : volume, 0.0f, 1.0f);
                source.SetVolume(std::min(1.0f, r.ownVolume * g->gain()));
            }
        return;
    }
    source.SetVolume(volume);
}

}  // namespace API::Sound
