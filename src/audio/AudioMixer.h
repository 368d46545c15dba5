#pragma once
// A small mixer for the older sound manager: named groups, each with a level in decibels that
// scales the voices routed to it, and exposed parameters that name those levels ("MusicVol").
//
// A routed voice keeps its own volume; what it plays at is that volume times its group's gain,
// 10^(dB / 20), with OFF_DB (-80) and below meaning silence. A positive level cannot lift a voice
// past full volume (a voice's volume stops at 1).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/audio/AudioSource.h"
#include "runtime/kernel/Object.h"

namespace API::Sound {

class AudioMixerGroup {
public:
    AudioMixerGroup(std::string name, std::string exposedParameter)
        : name_(std::move(name)), parameter_(std::move(exposedParameter)) {}

    const std::string& name() const { return name_; }
    const std::string& exposedParameter() const { return parameter_; }
    float levelDb() const { return levelDb_; }
    float gain() const;

private:
    friend class AudioMixer;
    struct Routed {
        rt::Ref<rt::AudioSource> source;
        float ownVolume = 1;
    };
    void Apply();

    std::string name_;
    std::string parameter_;
    float levelDb_ = 0;
    std::vector<Routed> routed_;
};

class AudioMixer {
public:
    static constexpr float OFF_DB = -80;

    // The gain of a level: 1 at 0 dB, about 0.5 at -6 dB, 0 at OFF_DB and below (NaN too).
    static float DbToGain(float db);

    // The game's mixer: the groups "Music" (exposed "MusicVol") and "SFX" (exposed "SFXVol"),
    // both at 0 dB.
    static std::shared_ptr<AudioMixer> MakeMain();

    AudioMixerGroup& AddGroup(std::string name, std::string exposedParameter);
    // Groups whose name contains `subPath`, in the order they were added.
    std::vector<AudioMixerGroup*> FindMatchingGroups(std::string_view subPath);
    // Sets the level an exposed parameter names; false (and logged) for an unknown name.
    bool SetFloat(std::string_view parameter, float db);
    std::optional<float> GetFloat(std::string_view parameter) const;

    // Sends the voice through the group (leaving any group it was in); its present volume
    // becomes its own volume.
    void Route(const rt::Ref<rt::AudioSource>& source, AudioMixerGroup& group);
    // The voice's group, or none.
    AudioMixerGroup* GroupOf(const rt::AudioSource& source);
    // Sets a routed voice's own volume (an unrouted voice's volume directly).
    void SetVolume(rt::AudioSource& source, float volume);

private:
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
};

}  // namespace API::Sound
