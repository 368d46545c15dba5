// Tweens by id and target, the queries, and the reset that drops them all.
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/tween/TweenInternal.h"

namespace rt {

using namespace tween_internal;

namespace {

// Returns a pointer into the map's own storage, or null when the id has no entry or is neither an
// int nor a text. It must not be held across code that may change the index, which is why ForEach
// copies the list first.
std::vector<uint32_t>* IndexList(const TweenId& id) {
    Core& c = C();
    if (id.kind() == TweenId::Kind::Int) {
        auto it = c.intIds.find(id.intValue());
        return it == c.intIds.end() ? nullptr : &it->second;
    }
    if (id.kind() == TweenId::Kind::Text) {
        auto it = c.textIds.find(std::string_view(id.text()));
        return it == c.textIds.end() ? nullptr : &it->second;
    }
    return nullptr;
}

std::vector<uint32_t>* TargetList(const void* target) {
    // A null target matches nothing, so operations on it return 0 and the queries return false.
    if (!target) return nullptr;
    Core& c = C();
    auto it = c.targets.find(target);
    return it == c.targets.end() ? nullptr : &it->second;
}

// Handles of the tweens in an index list, taken before any of them runs code that could change it.
class Picks {
public:
    // Stores each slot with its current generation, so a slot that is freed and reused during the
    // pass is not mistaken for the tween that was picked. Up to eight handles need no heap
    // allocation; with ten, the last two go to more_ and index 9 reads more_[1].
    explicit Picks(const std::vector<uint32_t>* list) {
        if (!list) return;
        Core& c = C();
        n_ = list->size();
        if (n_ > kInline) more_.reserve(n_);
        for (size_t i = 0; i < n_; ++i) {
            const uint32_t s = (*list)[i];
            const detail::TweenRef r{s, c.hot.W(s).gen};
            if (i < kInline) inline_[i] = r;
            else more_.push_back(r);
        }
    }
    size_t size() const { return n_; }
    detail::TweenRef operator[](size_t i) const { return i < kInline ? inline_[i] : more_[i - kInline]; }

private:
    static constexpr size_t kInline = 8;
    detail::TweenRef inline_[kInline];
    std::vector<detail::TweenRef> more_;
    size_t n_ = 0;
};

// Checks each handle again just before its turn, since op on one tween may end another. If three
// are picked and the first one's op kills the third, the result is 2.
template <class F>
int ForEach(const std::vector<uint32_t>* list, F&& op) {
    const Picks picks(list);
    int count = 0;
    for (size_t i = 0; i < picks.size(); ++i) {
        const detail::TweenRef r = picks[i];
        if (!LiveRoot(r)) continue;
        ++count;
        op(r.slot);
    }
    return count;
}

// Collects handles before calling op because op may add or remove tweens while the table is being
// walked. Tweens created during the pass are not visited, and nested ones are left to their
// sequence.
template <class F>
int ForEachRoot(F&& op) {
    Core& c = C();
    std::vector<detail::TweenRef> refs;
    const uint32_t n = c.hot.count();
    refs.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        const Hot& h = c.hot.At(i);
        // At takes a position in the table, not a slot; positions marked kNoSlot hold no tween and
        // are skipped.
        if (h.slot != kNoSlot && h.w().state == State::Live && !(h.flags & kNested)) refs.push_back({h.slot, h.w().gen});
    }
    int count = 0;
    for (const auto& r : refs) {
        if (!LiveRoot(r)) continue;
        ++count;
        op(r.slot);
    }
    return count;
}

bool AnyPlaying(const std::vector<uint32_t>* list) {
    if (!list) return false;
    for (uint32_t s : *list) {
        const Hot& h = C().hot[s];
        // A paused or completed tween does not count, so IsTweening can be false while IsActive is
        // true.
        if (h.w().state == State::Live && (h.flags & kPlaying) && !(h.flags & kComplete)) return true;
    }
    return false;
}

}  // namespace

// --- by id and target --------------------------------------------------------------------------

int Tweens::Kill(const TweenId& id, bool complete) {
    // The handle can be rebuilt from the slot's current generation because ForEach has just
    // confirmed that the picked tween is still live.
    return ForEach(IndexList(id), [&](uint32_t s) { detail::TweenApi::Kill({s, C().hot.W(s).gen}, complete); });
}

int Tweens::KillTarget(const void* target, bool complete) {
    return ForEach(TargetList(target), [&](uint32_t s) { detail::TweenApi::Kill({s, C().hot.W(s).gen}, complete); });
}

int Tweens::KillAll(bool complete) {
    // The result counts roots: a sequence holding three tweens adds 1.
    return ForEachRoot([&](uint32_t s) { detail::TweenApi::Kill({s, C().hot.W(s).gen}, complete); });
}

int Tweens::Complete(const TweenId& id, bool withCallbacks) {
    return ForEach(IndexList(id), [&](uint32_t s) { detail::TweenApi::Complete({s, C().hot.W(s).gen}, withCallbacks); });
}

int Tweens::CompleteTarget(const void* target, bool withCallbacks) {
    return ForEach(TargetList(target),
                   [&](uint32_t s) { detail::TweenApi::Complete({s, C().hot.W(s).gen}, withCallbacks); });
}

int Tweens::CompleteTargetQuietly(const void* target) {
    return ForEach(TargetList(target), [](uint32_t s) { Guarded(s, [s] { CompleteSlotQuietly(s); }); });
}

int Tweens::CompleteAll(bool withCallbacks) {
    return ForEachRoot([&](uint32_t s) { detail::TweenApi::Complete({s, C().hot.W(s).gen}, withCallbacks); });
}

int Tweens::Pause(const TweenId& id) {
    return ForEach(IndexList(id), [](uint32_t s) { detail::TweenApi::Pause({s, C().hot.W(s).gen}); });
}

int Tweens::PauseTarget(const void* target) {
    return ForEach(TargetList(target), [](uint32_t s) { detail::TweenApi::Pause({s, C().hot.W(s).gen}); });
}

int Tweens::Play(const TweenId& id) {
    return ForEach(IndexList(id), [](uint32_t s) { detail::TweenApi::Play({s, C().hot.W(s).gen}); });
}

int Tweens::PlayTarget(const void* target) {
    return ForEach(TargetList(target), [](uint32_t s) { detail::TweenApi::Play({s, C().hot.W(s).gen}); });
}

bool Tweens::IsActive(const TweenId& id) {
    auto* list = IndexList(id);
    // The list may exist but be empty, so both cases are tested. Paused tweens count as active.
    return list && !list->empty();
}

bool Tweens::IsActiveTarget(const void* target) {
    auto* list = TargetList(target);
    return list && !list->empty();
}

bool Tweens::IsTweening(const TweenId& id) { return AnyPlaying(IndexList(id)); }
bool Tweens::IsTweeningTarget(const void* target) { return AnyPlaying(TargetList(target)); }

int Tweens::ActiveCount() {
    int n = 0;
    Core& c = C();
    for (uint32_t i = 0; i < c.hot.count(); ++i) {
        const Hot& h = c.hot.At(i);
        // Uses the same filter as ForEachRoot, so this is the number of tweens KillAll would start
        // with. It walks the whole table on each call.
        if (h.slot != kNoSlot && h.w().state == State::Live && !(h.flags & kNested)) ++n;
    }
    return n;
}

// Marks every live tween dead directly, nested ones included, instead of going through
// TweenApi::Kill for each root as KillAll does.
void Tweens::KillAllNow() {
    Core& c = C();
    for (uint32_t i = 0; i < c.hot.count(); ++i) {
        Hot& h = c.hot.At(i);
        if (h.slot == kNoSlot || h.w().state != State::Live) continue;
        MarkDead(h);
        // The maps are emptied as a whole below, so the flag must not go on claiming an entry
        // there.
        c.cold[h.slot].indexed = false;
    }
    c.intIds.clear();
    c.textIds.clear();
    c.targets.clear();
    // Records that dead entries are waiting, for the case where compaction cannot run here.
    c.dirty = 1;
    // Compacting during an update or a busy section would rearrange the table under the code using
    // it, so the dead entries then stay until a later compaction. Setting updating around Compact
    // also keeps a nested KillAllNow from starting a second one.
    if (!c.updating && c.busy == 0) {
        c.updating = true;
        Compact();
        c.updating = false;
    }
}

}  // namespace rt
