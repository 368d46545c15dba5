/*
 * Loads clip durations from JSON and plays them as timed tracks, without posing anything.
 * SkeletonData is the shared, cached clip table; AnimationState keeps one current TrackEntry per
 * track, with queued entries chained through next_; SkeletonAnimation feeds it the frame delta
 * from Tick. Update passes the delta to UpdateTrack, which uses up a start delay, calls Advance to
 * move the time and then hands over to queued entries. Events fire in the middle of this and
 * listeners may change the tracks, so the code finishes its own changes before firing and checks
 * the slot again afterwards.
 */
#include "runtime/render/SkeletonAnimation.h"

#include <cmath>
#include <map>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/kernel/Resets.h"

namespace rt {
namespace {

// The first call also registers the reset hook, so a program that loads no skeleton adds none. The
// transparent std::less<> lets a string_view be looked up without building a string.
std::map<std::string, std::shared_ptr<SkeletonData>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<SkeletonData>, std::less<>> cache;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Resets::Add("SkeletonData", [] { SkeletonData::ClearCache(); }, Resets::World);
    }
    return cache;
}

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// --- SkeletonData ----------------------------------------------------------------------------

std::shared_ptr<SkeletonData> SkeletonData::Load(std::string_view name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const std::string resource = "skeletons/" + std::string(name);
    // The name is checked before the resource is touched. An unsafe name, a missing resource and a
    // failed read all end as nullopt and share one error.
    auto json = Resources::IsSafeName(resource) && Resources::Exists(resource) ? Resources::LoadJson(resource)
                                                                               : std::nullopt;
    if (!json) {
        Log::Error("Skeleton data not found: " + std::string(name));
        return nullptr;
    }
    auto d = FromJson(*json, std::string(name));
    // The key is the name asked for, not the one inside the file. A failure is not cached, so the
    // next Load tries again.
    if (d) cache.emplace(std::string(name), d);
    return d;
}

std::shared_ptr<SkeletonData> SkeletonData::FromJson(const nlohmann::ordered_json& j, std::string name) {
    if (!j.is_object() || !j.contains("animations") || !j["animations"].is_object()) {
        Log::Error("Skeleton data " + name + " has no animation table");
        return nullptr;
    }
    std::string shown = name;
    if (auto v = j.find("name"); v != j.end() && v->is_string()) shown = v->get<std::string>();
    auto d = std::make_shared<SkeletonData>(shown);
    Vec2 size{1, 1};
    if (auto v = j.find("width"); v != j.end() && v->is_number()) size.x = Finite(v->get<float>(), 1);
    if (auto v = j.find("height"); v != j.end() && v->is_number()) size.y = Finite(v->get<float>(), 1);
    d->SetSize(size);
    for (auto& [clip, duration] : j["animations"].items()) {
        // The type test comes first because get<float> throws on a value that is not a number. A
        // bad duration costs only its own clip; 0 is accepted.
        if (!duration.is_number() || !std::isfinite(duration.get<float>()) || duration.get<float>() < 0) {
            Log::Warning("Skeleton data " + name + ": animation " + clip + " has no valid duration, skipped");
            continue;
        }
        d->AddAnimation(clip, duration.get<float>());
    }
    return d;
}

// Only the cache's references go; a component that still holds a skeleton keeps it alive.
void SkeletonData::ClearCache() { Cache().clear(); }

void SkeletonData::AddAnimation(std::string name, float duration) {
    duration = std::isfinite(duration) && duration > 0 ? duration : 0.0f;
    // A repeated name updates the clip in place, so names stay unique and the order of first
    // appearance is kept.
    for (auto& c : clips_)
        if (c.name == name) {
            c.duration = duration;
            return;
        }
    clips_.push_back({std::move(name), duration});
}

// The pointer leads into clips_ and may dangle once AddAnimation appends a clip, so use it at once
// and do not store it.
const SkeletonData::Clip* SkeletonData::FindAnimation(std::string_view name) const {
    for (auto& c : clips_)
        if (c.name == name) return &c;
    return nullptr;
}

// --- TrackEntry ------------------------------------------------------------------------------

float TrackEntry::animationTime() const {
    // Without this, a zero duration would make fmod return NaN. With duration 1.2 and track time
    // 3.0, a loop gives 0.6 and a single play gives 1.2.
    if (duration_ <= 0) return 0;
    if (loop_) return std::fmod(std::max(0.0f, trackTime_), duration_);
    return std::min(std::max(0.0f, trackTime_), duration_);
}

// --- AnimationState --------------------------------------------------------------------------

std::shared_ptr<TrackEntry> AnimationState::Make(int track, std::string_view animation, bool loop) {
    if (track < 0) {
        Log::Error("Skeleton animation: track " + std::to_string(track) + " is out of range");
        return nullptr;
    }
    const SkeletonData::Clip* clip = data_ ? data_->FindAnimation(animation) : nullptr;
    if (!clip) {
        Log::Error("Skeleton animation not found: " + std::string(animation) + " in " +
                   (data_ ? data_->name() : std::string("(no skeleton)")));
        return nullptr;
    }
    auto e = std::make_shared<TrackEntry>();
    // Name and duration are copied, so a playing entry does not depend on the skeleton's clip list
    // afterwards.
    e->name_ = clip->name;
    e->duration_ = clip->duration;
    e->track_ = track;
    e->loop_ = loop;
    // Callers index tracks_ unchecked after a successful Make, so the slot must exist by now.
    // Track 3 on an empty state makes four slots, the lower ones null. A refused call returns
    // earlier and leaves the tracks as they were.
    if (tracks_.size() <= static_cast<size_t>(track)) tracks_.resize(static_cast<size_t>(track) + 1);
    return e;
}

void AnimationState::Fire(UIEvent<TrackEntry&> TrackEntry::*entryEvent, UIEvent<TrackEntry&>& stateEvent,
                          const std::shared_ptr<TrackEntry>& e) {
    std::shared_ptr<TrackEntry> keep = e;  // a listener may drop the last other reference
    ((*keep).*entryEvent).Invoke(*keep);
    stateEvent.Invoke(*keep);
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, std::string_view animation, bool loop) {
    auto e = Make(track, animation, loop);
    if (!e) return nullptr;
    auto old = tracks_[static_cast<size_t>(track)];
    // The new entry is in place before End fires, so a listener on the old one already sees its
    // successor.
    tracks_[static_cast<size_t>(track)] = e;
    if (old) {
        old->next_.reset();
        Fire(&TrackEntry::End, End, old);
    }
    // An End listener may have set or cleared this track, in which case e is no longer current and
    // must not report a start. The slot is indexed again because a listener can also grow tracks_
    // and move its storage.
    if (tracks_[static_cast<size_t>(track)] == e) Fire(&TrackEntry::Start, Start, e);
    return e;
}

std::shared_ptr<TrackEntry> AnimationState::AddAnimation(int track, std::string_view animation, bool loop, float delay) {
    auto e = Make(track, animation, loop);
    if (!e) return nullptr;
    // A NaN or infinite delay becomes 0, which on an occupied track means waiting for the previous
    // entry to finish.
    if (!std::isfinite(delay)) delay = 0;
    auto& slot = tracks_[static_cast<size_t>(track)];
    if (!slot) {
        e->delay_ = std::max(0.0f, delay);
        slot = e;
        // Start fires now even if a delay is still pending; UpdateTrack counts the delay down
        // before the track time moves.
        Fire(&TrackEntry::Start, Start, e);
        return e;
    }
    TrackEntry* last = slot.get();
    while (last->next_) last = last->next_.get();
    // Turns "when the previous one is done" into a track time of the previous entry. A loop of 1.2
    // at time 3.0 has finished floor(2.5) = 2 rounds, so delay 0 becomes 1.2 * 3 = 3.6. A single
    // play of 0.8 already held to 2.0 gives 2.0, so the handover comes at the next update.
    if (delay <= 0) {
        const float d = last->duration_;
        if (d > 0) {
            if (last->loop_) delay += d * (1 + std::floor(std::max(0.0f, last->trackTime_) / d));
            else delay += std::max(d, last->trackTime_);
        } else {
            delay = last->trackTime_;
        }
    }
    e->delay_ = delay;
    last->next_ = e;
    return e;
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const {
    if (track < 0 || static_cast<size_t>(track) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<size_t>(track)];
}

std::vector<std::shared_ptr<TrackEntry>> AnimationState::GetQueue(int track) const {
    std::vector<std::shared_ptr<TrackEntry>> out;
    auto cur = GetCurrent(track);
    for (auto e = cur ? cur->next_ : nullptr; e; e = e->next_) out.push_back(e);
    return out;
}

void AnimationState::ClearTrack(int track) {
    auto cur = GetCurrent(track);
    if (!cur) return;
    // Slot and queue are emptied before End fires, so an animation set by a listener survives the
    // clearing.
    tracks_[static_cast<size_t>(track)].reset();
    cur->next_.reset();
    Fire(&TrackEntry::End, End, cur);
}

void AnimationState::ClearTracks() {
    for (int i = 0; i < trackCount(); ++i) ClearTrack(i);
}

bool AnimationState::Advance(size_t track, const std::shared_ptr<TrackEntry>& e, float d) {
    const float before = e->trackTime_;
    e->trackTime_ += d;
    const float after = e->trackTime_;
    bool complete = false;
    // A zero duration has no end to cross, so completedOnce_ makes it complete on its first
    // advance and not again, looping or not.
    if (e->duration_ <= 0) {
        complete = !e->completedOnce_;
    } else if (e->loop_) {
        // Compares whole loops before and after the step. With duration 0.8, going from 0.7 to 0.9
        // moves from loop 0 to loop 1 and fires; going from 0.7 to 2.5 passes three ends but still
        // fires once.
        complete = std::floor(after / e->duration_) > std::floor(before / e->duration_) && after > 0;
    } else {
        complete = before < e->duration_ && after >= e->duration_;
    }
    if (complete) {
        e->completedOnce_ = true;
        Fire(&TrackEntry::Complete, Complete, e);
    }
    return track < tracks_.size() && tracks_[track] == e;
}

void AnimationState::UpdateTrack(size_t track, float delta) {
    // A copy, not a reference: listeners may replace the entry or grow tracks_ while it is still
    // in use here.
    std::shared_ptr<TrackEntry> cur = tracks_[track];
    if (!cur) return;
    float d = delta * cur->timeScale_;
    if (cur->delay_ > 0) {  // an entry that became current with a delay waits first
        cur->delay_ -= d;
        if (cur->delay_ > 0) return;
        // The part of the step beyond the delay goes into playing. A delay of 0.5 and a step of
        // 0.7 leave -0.2, so the entry advances by 0.2.
        d = -cur->delay_;
        cur->delay_ = 0;
    }
    if (!Advance(track, cur, d)) return;
    // Hand over to queued entries whose time has come (bounded, for chains of zero durations).
    for (int hops = 0; hops < 16; ++hops) {
        std::shared_ptr<TrackEntry> next = cur->next_;
        if (!next || cur->trackTime_ < next->delay_) return;
        const float over = cur->trackTime_ - next->delay_;
        // The overshoot was measured at the old entry's speed and is converted to the new one's.
        // At 1.3 against a delay of 1.2 the excess is 0.1, and a next entry at double speed starts
        // with 0.2. A stopped old entry gives ratio 0 instead of a division by zero.
        const float ratio = cur->timeScale_ != 0 ? next->timeScale_ / cur->timeScale_ : 0.0f;
        // The delay has been served; left above zero, it would be waited out again on the next
        // update now that the entry is current.
        next->delay_ = 0;
        tracks_[track] = next;
        cur->next_.reset();
        Fire(&TrackEntry::End, End, cur);
        if (tracks_[track] != next) return;
        Fire(&TrackEntry::Start, Start, next);
        if (tracks_[track] != next) return;
        if (!Advance(track, next, over * ratio)) return;
        cur = next;
    }
}

void AnimationState::Update(float delta) {
    delta *= timeScale;
    // A NaN or infinite step would stay in every track time it was added to, so the whole update
    // is dropped.
    if (!std::isfinite(delta)) return;
    for (size_t i = 0; i < tracks_.size(); ++i) UpdateTrack(i, delta);
}

// --- SkeletonAnimation -----------------------------------------------------------------------

SkeletonAnimation::SkeletonAnimation(std::shared_ptr<SkeletonData> data) : state_(std::move(data)) {}

SkeletonAnimation::~SkeletonAnimation() = default;

void SkeletonAnimation::SetSkeletonData(std::shared_ptr<SkeletonData> d) {
    // Clearing comes first, so End listeners still find the old skeleton in the state.
    state_.ClearTracks();
    state_.SetData(std::move(d));
}

bool SkeletonAnimation::SetSkeletonData(std::string_view name) {
    auto d = SkeletonData::Load(name);
    // A failed load keeps the present skeleton and whatever it is playing.
    if (!d) return false;
    SetSkeletonData(std::move(d));
    return true;
}

std::string SkeletonAnimation::animationName() const {
    auto e = state_.GetCurrent(0);
    return e ? e->animationName() : std::string();
}

void SkeletonAnimation::SetAnimationName(std::string_view name, bool loop) { state_.SetAnimation(0, name, loop); }

Bounds SkeletonAnimation::localBounds() const {
    const auto& d = state_.data();
    if (!d) return {};
    const Vec2 s = d->size();
    // The origin is the middle of the bottom edge: size 2.4 x 2.6 gives centre (0, 1.3) and half
    // sizes (1.2, 1.3).
    return {{0, s.y / 2, 0}, {s.x / 2, s.y / 2, 0}};
}

void SkeletonAnimation::Tick(float scaledDelta, float) { state_.Update(scaledDelta * timeScale); }

void SkeletonAnimation::OnEnable() {
    Renderer::OnEnable();
    RendererTicker::Add(*this, RendererTicker::Pass::Animate);
}

void SkeletonAnimation::OnDisable() {
    Renderer::OnDisable();
    RendererTicker::Remove(*this, RendererTicker::Pass::Animate);
}

}  // namespace rt
