#pragma once
// Skeletal animation reduced to its timing: numbered tracks of animations with loop flags,
// delays, time scales and completion events. Clip durations come from a data file.
//
// Skeleton data resource "skeletons/<name>.json":
//   { "name": "Dino", "width": 2.4, "height": 2.6,        (drawn size in local units; optional)
//     "animations": { "idle": 1.2, "jump": 0.8, ... } }   (name -> duration in seconds)
//
// The track rules (as the skeletal animation runtime's, without mixing):
//  - SetAnimation(track, name, loop) replaces what plays on the track at once: the old entry
//    ends (its End event), the queue is dropped, the new entry starts (Start) at track time 0.
//  - AddAnimation(track, name, loop, delay) queues after the last entry of the track; on an empty
//    track it becomes current at once and starts after `delay` seconds. A queued entry's delay
//    counts from the start of the entry before it: a positive delay is used as given; 0 or less
//    adds "when the previous one is done": its duration for a non-looping one (or its track time,
//    if it already held past its end), the end of its current loop for a looping one.
//  - Track time advances in the Animate pass of RendererTicker by the scaled delta times the
//    component's timeScale, the state's timeScale and the entry's timeScale.
//  - Complete fires when a non-looping entry reaches its end (once; the entry then holds its last
//    pose and stays current until replaced) and at the end of every loop of a looping entry (at
//    most once per frame). A queued entry takes over when the current one's track time reaches
//    its delay; the current one ends (End) and the next starts (Start) with the overshoot.
//  - An animation name the skeleton lacks is refused with an error (none returned).
// Events run on the entry first, then on the state; a listener may set or queue animations.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/canvas/CanvasEvent.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/RendererTicker.h"

namespace rt {

class SkeletonData {
public:
    struct Clip {
        std::string name;
        float duration = 0;
    };

    explicit SkeletonData(std::string name = {}) : name_(std::move(name)) {}
    // "skeletons/<name>.json", cached until the engine is reset; none (with an error) when it is
    // missing or malformed.
    static std::shared_ptr<SkeletonData> Load(std::string_view name);
    static std::shared_ptr<SkeletonData> FromJson(const nlohmann::ordered_json& json, std::string name);
    static void ClearCache();

    const std::string& name() const { return name_; }
    Vec2 size() const { return size_; }
    void SetSize(Vec2 s) { size_ = s; }
    void AddAnimation(std::string name, float duration);
    const Clip* FindAnimation(std::string_view name) const;
    const std::vector<Clip>& animations() const { return clips_; }

private:
    std::string name_;
    Vec2 size_{1, 1};
    std::vector<Clip> clips_;
};

class TrackEntry {
public:
    const std::string& animationName() const { return name_; }
    float duration() const { return duration_; }
    int trackIndex() const { return track_; }
    bool loop() const { return loop_; }
    float delay() const { return delay_; }
    float trackTime() const { return trackTime_; }
    // The time within the animation: wrapped for a loop, held at the end otherwise.
    float animationTime() const;
    bool IsComplete() const { return !loop_ && trackTime_ >= duration_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float s) { timeScale_ = s; }
    // The capitalised spelling that animation scripts use for the same property.
    float TimeScale() const { return timeScale_; }

    UIEvent<TrackEntry&> Start;
    UIEvent<TrackEntry&> Complete;
    UIEvent<TrackEntry&> End;

private:
    friend class AnimationState;
    std::string name_;
    float duration_ = 0;
    int track_ = 0;
    bool loop_ = false;
    float delay_ = 0;
    float trackTime_ = 0;
    float timeScale_ = 1;
    bool completedOnce_ = false;
    std::shared_ptr<TrackEntry> next_;
};

class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<SkeletonData> data = nullptr) : data_(std::move(data)) {}
    const std::shared_ptr<SkeletonData>& data() const { return data_; }
    void SetData(std::shared_ptr<SkeletonData> d) { data_ = std::move(d); }

    float timeScale = 1;
    UIEvent<TrackEntry&> Start;
    UIEvent<TrackEntry&> Complete;
    UIEvent<TrackEntry&> End;

    std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view animation, bool loop);
    std::shared_ptr<TrackEntry> AddAnimation(int track, std::string_view animation, bool loop, float delay);
    // The entry playing on the track, or none.
    std::shared_ptr<TrackEntry> GetCurrent(int track) const;
    // Entries queued after the current one, in order.
    std::vector<std::shared_ptr<TrackEntry>> GetQueue(int track) const;
    void ClearTrack(int track);
    void ClearTracks();
    int trackCount() const { return static_cast<int>(tracks_.size()); }

    void Update(float delta);

private:
    std::shared_ptr<TrackEntry> Make(int track, std::string_view animation, bool loop);
    void Fire(UIEvent<TrackEntry&> TrackEntry::*entryEvent, UIEvent<TrackEntry&>& stateEvent,
              const std::shared_ptr<TrackEntry>& e);
    void UpdateTrack(size_t track, float delta);
    // Advances one entry by its own delta; fires Complete. False when a listener replaced it.
    bool Advance(size_t track, const std::shared_ptr<TrackEntry>& e, float entryDelta);

    std::shared_ptr<SkeletonData> data_;
    std::vector<std::shared_ptr<TrackEntry>> tracks_;
};

class SkeletonAnimation : public Renderer, public Ticked {
    RT_COMPONENT(SkeletonAnimation, Renderer, "rt.SkeletonAnimation")
public:
    SkeletonAnimation() = default;
    explicit SkeletonAnimation(std::shared_ptr<SkeletonData> data);
    ~SkeletonAnimation() override;

    const std::shared_ptr<SkeletonData>& skeletonData() const { return state_.data(); }
    void SetSkeletonData(std::shared_ptr<SkeletonData> d);
    bool SetSkeletonData(std::string_view name);

    AnimationState& state() { return state_; }
    const AnimationState& state() const { return state_; }
    float timeScale = 1;

    // The animation playing on track 0 (empty without one); setting it loops it on track 0.
    std::string animationName() const;
    void SetAnimationName(std::string_view name, bool loop = true);

    Bounds localBounds() const override;
    void Tick(float scaledDelta, float unscaledDelta) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    rt::AnimationState state_;
};

}  // namespace rt
