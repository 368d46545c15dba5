#include "data/ContextHolder.h"

#include <string_view>

#include "data/JsonFileSystem.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"

namespace {

struct PoolState {
    std::vector<ContextHolderBase*> slots;  // null where a holder has been destroyed
    size_t live = 0;
    uint64_t generation = 1;
};

// Never destroyed: holders owned by static trees may still leave the pool during exit.
PoolState& Pool() {
    static PoolState* state = new PoolState;
    return *state;
}

void Compact(PoolState& p) {
    size_t out = 0;
    for (ContextHolderBase* h : p.slots) {
        if (h) p.slots[out++] = h;
    }
    p.slots.resize(out);
}

}  // namespace

ContextHolderBase::ContextHolderBase() { ContextPool::Add(this); }

ContextHolderBase::~ContextHolderBase() { ContextPool::Remove(this); }

void ContextPool::Add(ContextHolderBase* holder) {
    if (!holder) return;
    PoolState& p = Pool();
    if (holder->poolGeneration_ == p.generation) return;
    holder->poolGeneration_ = p.generation;
    holder->poolSlot_ = p.slots.size();
    p.slots.push_back(holder);
    ++p.live;
}

void ContextPool::Remove(ContextHolderBase* holder) {
    PoolState& p = Pool();
    if (holder->poolGeneration_ != p.generation) return;
    p.slots[holder->poolSlot_] = nullptr;
    holder->poolGeneration_ = 0;
    --p.live;
    // Holders made outside a tree load (an editor's new levels) never see a reset; keep the
    // list from filling with gaps.
    if (p.slots.size() > 64 && p.live * 2 < p.slots.size()) {
        Compact(p);
        for (size_t i = 0; i < p.slots.size(); ++i) p.slots[i]->poolSlot_ = i;
    }
}

void ContextPool::Reset() {
    PoolState& p = Pool();
    p.slots.clear();
    p.live = 0;
    ++p.generation;
}

std::vector<ContextHolderBase*> ContextPool::list() {
    std::vector<ContextHolderBase*> out;
    const PoolState& p = Pool();
    out.reserve(p.live);
    for (ContextHolderBase* h : p.slots) {
        if (h) out.push_back(h);
    }
    return out;
}

size_t ContextPool::Count() { return Pool().live; }

void ContextPool::LoadAllContext() {
    rt::Log::Info("LoadAllContext");
    for (ContextHolderBase* h : list()) h->LoadContext();
}

void ContextPool::SaveAllContext() {
    rt::Log::Info("SaveAllContext");
    for (ContextHolderBase* h : list()) h->SaveContext();
}

template <class T>
bool ContextHolder<T>::LoadContext() {
    using Json = Data::RecordJson<T>;
    if (!record_) record_ = std::make_unique<T>();
    const std::optional<std::string>& key = GetKey();
    if (!key || key->empty()) {
        rt::Log::Warning(std::string("ContextHolder key is null for Type : ") + Json::FullName());
        *record_ = T{};
        return true;
    }
    std::string text = JsonFileSystem::LoadContext(*key);
    if (text.empty()) {
        *record_ = T{};
        return false;
    }
    // Text that is not ours (hand-edited, cut short, an older shape) must not take the game
    // down: hand out what fits, say so, and leave the stored text as it is until the next save.
    Data::RecordJsonResult r = Json::Read(text, *record_);
    if (!r.isObject) {
        rt::Log::Warning("ContextHolder record under \"" + *key + "\" is not a JSON object for Type : " +
                         Json::FullName() + ", using the default record");
        return false;
    }
    if (!r.ok) {
        rt::Log::Warning("ContextHolder record under \"" + *key + "\" has members of the wrong type for Type : " +
                         Json::FullName() + " : " + r.badMembers + ", keeping their defaults");
        return false;
    }
    return true;
}

template <class T>
void ContextHolder<T>::SaveContext() {
    using Json = Data::RecordJson<T>;
    if (!record_) return;
    const std::optional<std::string>& key = GetKey();
    if (!key || key->empty()) {
        // A record without a key has nowhere to go; writing it under "" would mix holders.
        rt::Log::Warning(std::string("ContextHolder key is null for Type : ") + Json::FullName() +
                         ", record not saved");
        return;
    }
    JsonFileSystem::SaveContext(*key, Json::Write(*record_));
}

template class ContextHolder<Data::LevelRecord>;
template class ContextHolder<Data::PackageRecord>;
template class ContextHolder<Data::UserDataRecord>;

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("ContextPool", [] { ContextPool::Reset(); });
}  // namespace
