/*
 * Lends out scene objects by name and takes them back through a queue. GetItem resolves the
 * lower-cased name to a template, walks that name's list for a free object and creates one when
 * none is found. Abandon queues the object, and Drain, run by a per-frame routine, makes it free
 * again. Each recycler carries its list and slot number, so Drain reaches the right list without a
 * search. Those numbers hold because a list only grows until DestroyAll empties it, and the queue
 * is emptied at the same time.
 */
#include "pool/VHPool.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/kernel/Resets.h"
#include "util/TaskManager.h"

namespace {

// Set up on the first call, so it is ready whatever order static objects are initialised in.
std::unique_ptr<VHPool>& InstancePtr() {
    static std::unique_ptr<VHPool> p;
    return p;
}

bool& Initialized() {
    static bool v = false;
    return v;
}

// Null both for a null object and for one without a VHRecycler, so callers need a single test.
VHRecycler* RecyclerOf(const rt::Ref<rt::GameObject>& obj) {
    rt::GameObject* g = obj.get();
    return g ? g->GetComponent<VHRecycler>().get() : nullptr;
}

}  // namespace

// Changes only the ASCII letters A to Z, whatever the locale; other bytes, those of UTF-8
// sequences included, pass unchanged.
std::string VHPool::Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

VHPool& VHPool::Instance() {
    auto& p = InstancePtr();
    if (!p) {
        p = std::make_unique<VHPool>();
        nlohmann::ordered_json s = rt::Resources::LoadSettings(SETTINGS_NAME);
        if (auto it = s.find("templates"); it != s.end() && it->is_array())
            for (const auto& t : *it)
                if (t.is_string()) p->templates.push_back(t.get<std::string>());
        if (auto it = s.find("templatePath"); it != s.end() && it->is_string())
            p->templatePath = it->get<std::string>();
        p->Startup();
    }
    return *p;
}

bool VHPool::HasInstance() { return InstancePtr() != nullptr; }

void VHPool::Reset() {
    if (auto& p = InstancePtr()) rt::Routines::Stop(p->routine_);
    InstancePtr().reset();
    Initialized() = false;
}

void VHPool::Startup() {
    if (Initialized()) return;
    for (const std::string& t : templates) {
        if (t.empty() || !rt::Templates::Has(t)) continue;  // an absent entry of the list
        std::string lower = Lower(t);
        if (molds_.count(lower)) {
            // Two entries equal but for case: the later one is refused, the rest still registers.
            rt::Log::Error("VHPool : duplicate template name - " + lower);
            continue;
        }
        Register(lower, Mold{t});
    }
    EnsureRoutine();
    Initialized() = true;
}

void VHPool::EnsureRoutine() {
    // The routine lives for the run; an engine reset stops every routine, so start it again.
    if (routine_.valid() && !routine_.done()) return;
    routine_ = TaskManager::StartRoutine(RecycleRoutine());
}

rt::Task VHPool::RecycleRoutine() {
    // Waits a frame before the first drain, so an object whose Abandon starts this routine is not
    // freed within that same call.
    co_await rt::NextFrame{};
    while (true) {
        // The pool is looked up again each frame instead of being captured, so the routine holds
        // no pointer to a pool that Reset has dropped.
        if (auto& p = InstancePtr()) p->Drain();
        co_await rt::NextFrame{};
    }
}

void VHPool::Drain() {
    while (!prepareQueue_.empty()) {
        Queued q = std::move(prepareQueue_.front());
        prepareQueue_.pop_front();
        VHRecycler* rec = q.recycler.get();
        // The object may have been destroyed while it waited, or may no longer be ABANDONED; such
        // an entry is dropped.
        if (!rec || rec->State != RECYCLE_STATE::ABANDONED) continue;
        rec->State = RECYCLE_STATE::PREPARED;
        if (q.list < pools_.size()) {
            List& l = pools_[q.list];
            // With firstCandidate at 5 and slot 2 freed, the index must fall to 2, or GetItem
            // would start past the free object and create another.
            if (q.slot < l.firstCandidate) l.firstCandidate = q.slot;
        }
    }
}

std::string VHPool::TemplateKey(const std::string& name) const {
    return templatePath.empty() ? name : templatePath + "/" + name;
}

void VHPool::Register(const std::string& lowerName, Mold mold) {
    molds_[lowerName] = std::move(mold);
    // Registering a known name again replaces its template but keeps its list, so the list numbers
    // stored in its recyclers stay right.
    if (!poolIndex_.count(lowerName)) {
        poolIndex_[lowerName] = pools_.size();
        pools_.push_back(List{lowerName, {}});
    }
}

const VHPool::Mold* VHPool::CheckMold(const std::string& lowerName) {
    if (auto it = molds_.find(lowerName); it != molds_.end()) return &it->second;
    std::string key = TemplateKey(lowerName);
    if (!rt::Templates::Has(key)) {
        rt::Log::Error("VHPool : no template for " + lowerName + " (" + key + ")");
        return nullptr;
    }
    Register(lowerName, Mold{key});
    // The address of a map element survives later insertions, so callers may keep this pointer
    // while other names are registered. A List pointer may not be kept that way: pools_ is a
    // vector and can move its elements.
    return &molds_[lowerName];
}

VHPool::List* VHPool::FindList(std::string_view lowerName) {
    auto it = poolIndex_.find(std::string(lowerName));
    return it == poolIndex_.end() ? nullptr : &pools_[it->second];
}

rt::Ref<VHRecycler> VHPool::Create(const Mold& mold, std::string_view lowerName, std::string name) {
    // GetMold can register a name with an empty template; CheckMold then finds that entry, and the
    // request ends here.
    if (mold.templateName.empty()) {
        rt::Log::Error("VHPool : no template for " + std::string(lowerName));
        return {};
    }
    rt::Ref<rt::GameObject> go = rt::Templates::Instantiate(mold.templateName);
    if (!go) {
        rt::Log::Error("VHPool : template " + mold.templateName + " built nothing");
        return {};
    }
    go->SetName(std::move(name));
    rt::Ref<VHRecycler> rec = go->GetComponent<VHRecycler>();
    if (!rec) {
        // Without its pool state the object could never be given back.
        rt::Log::Error("VHPool : template " + mold.templateName + " has no VHRecycler; a plain one is added");
        rec = go->AddComponent<VHRecycler>();
    }
    // Looked up only after Instantiate, because a template builder that uses the pool may add
    // lists and move this one.
    List* list = FindList(lowerName);
    rec->poolList_ = poolIndex_[list->name];
    rec->poolSlot_ = list->items.size();
    list->items.push_back(rec);
    return rec;
}

rt::Ref<rt::GameObject> VHPool::GetItem(std::string_view itemName, const rt::Ref<rt::GameObject>& parent) {
    VHPool& pool = Instance();
    std::string lower = Lower(itemName);
    const Mold* mold = pool.CheckMold(lower);
    if (!mold) return {};
    List* list = pool.FindList(lower);
    // The first free object in creation order. Objects before firstCandidate are not PREPARED;
    // the leading run of such objects found by this walk moves it on.
    VHRecycler* found = nullptr;
    bool leading = true;
    // Say slots 0 and 1 are OCCUPIED, slot 2 is PREPARED but was activated by someone, and slot 3
    // is PREPARED and inactive. The walk sets firstCandidate to 2 and hands out slot 3. Slot 2 is
    // not skipped for good, since it becomes usable once it is deactivated, without the pool being
    // told.
    for (size_t i = list->firstCandidate; i < list->items.size(); ++i) {
        VHRecycler* r = list->items[i].get();
        if (r && r->State == RECYCLE_STATE::PREPARED) {
            if (leading) list->firstCandidate = i;
            leading = false;
            if (r->IsRecycleable()) {
                found = r;
                break;
            }
        }
    }
    // Nothing from the old index on is PREPARED, so the index moves to the end, which is the slot
    // the object created below will take.
    if (leading) list->firstCandidate = list->items.size();
    if (!found) {
        found = pool.Create(*mold, lower, std::string(itemName)).get();
        if (!found) return {};
    }
    rt::Ref<rt::GameObject> go = found->gameObjectRef();
    // Placed before Reset, so the object is already under its new parent when it is activated.
    // Without a parent the pool leaves a recycled object where it last was.
    if (parent) go->SetParent(parent, true);
    found->Reset();
    found->State = RECYCLE_STATE::OCCUPIED;
    return go;
}

void VHPool::Abandon(const rt::Ref<rt::GameObject>& obj) {
    VHRecycler* r = RecyclerOf(obj);
    if (!r) {
        rt::Log::Error("Can't manage SceneObject - " + (obj ? obj->name() : std::string("null")));
        return;
    }
    if (r->State != RECYCLE_STATE::OCCUPIED) {
        // A second give-back would queue it twice and let two callers own it.
        rt::Log::Warning("VHPool.Abandon : " + obj->name() + " is not handed out; ignored");
        return;
    }
    VHPool& pool = Instance();
    // Marked and queued before Release runs, so a Release override that calls Abandon on the same
    // object is stopped by the check above.
    r->State = RECYCLE_STATE::ABANDONED;
    pool.prepareQueue_.push_back(Queued{rt::RefOf(r), r->poolList_, r->poolSlot_});
    pool.EnsureRoutine();
    r->Release();
}

void VHPool::WarmUpItem(std::string_view itemName, int32_t count) {
    VHPool& pool = Instance();
    std::string lower = Lower(itemName);
    const Mold* mold = pool.CheckMold(lower);
    if (!mold) return;
    List* list = pool.FindList(lower);
    // Objects in use count too: with 3 held and a count of 5, two more are made, whichever of the
    // 3 are free.
    if (count <= 0 || list->items.size() >= static_cast<size_t>(count)) return;
    size_t missing = static_cast<size_t>(count) - list->items.size();
    for (size_t i = 0; i < missing; ++i) {
        rt::Ref<VHRecycler> r = pool.Create(*mold, lower, std::string(itemName) + "_" + std::to_string(i));
        if (!r) return;
        // Only deactivates it: a new recycler starts out PREPARED, so it needs no trip through the
        // queue.
        r->Release();
        list = pool.FindList(lower);  // a template builder may have used the pool
    }
}

bool VHPool::Contains(std::string_view itemName) { return Instance().molds_.count(Lower(itemName)) > 0; }

void VHPool::AppendUsing(const List& list, std::vector<rt::Ref<rt::GameObject>>& out) {
    for (const auto& ref : list.items)
        if (VHRecycler* r = ref.get(); r && !r->IsPrepared()) out.push_back(r->gameObjectRef());
}

std::vector<rt::Ref<rt::GameObject>> VHPool::GetUsingItems() {
    std::vector<rt::Ref<rt::GameObject>> out;
    for (const List& l : Instance().pools_) AppendUsing(l, out);
    return out;
}

std::vector<rt::Ref<rt::GameObject>> VHPool::GetUsingItems(std::string_view itemName) {
    std::vector<rt::Ref<rt::GameObject>> out;
    if (const List* l = Instance().FindList(Lower(itemName))) AppendUsing(*l, out);
    return out;
}

bool VHPool::IsOccupied(const rt::Ref<rt::GameObject>& obj) {
    VHRecycler* r = RecyclerOf(obj);
    if (!r) {
        rt::Log::Error("Can't manage SceneObject - " + (obj ? obj->name() : std::string("null")));
        return false;
    }
    return r->State == RECYCLE_STATE::OCCUPIED;
}

// Takes handed-out objects as well as free ones, so callers must drop what they hold. The lists
// themselves stay, which keeps poolIndex_ valid for ClearPool.
void VHPool::DestroyAll() {
    for (List& l : pools_) {
        for (auto& ref : l.items)
            if (VHRecycler* r = ref.get()) rt::Destroy(r->gameObjectRef());
        l.items.clear();
        l.firstCandidate = 0;
    }
    prepareQueue_.clear();
}

void VHPool::Clear() {
    VHPool& pool = Instance();
    // Must come first, as it reaches the objects through pools_.
    pool.DestroyAll();
    pool.pools_.clear();
    pool.poolIndex_.clear();
    pool.molds_.clear();
}

void VHPool::ClearPool() {
    // Reads the pointer directly because Instance would create a pool just to empty it.
    if (auto& p = InstancePtr()) p->DestroyAll();
}

std::string VHPool::GetMold(std::string_view itemName) {
    std::string lower = Lower(itemName);
    if (auto it = molds_.find(lower); it != molds_.end()) return it->second.templateName;
    std::string key = TemplateKey(std::string(itemName));
    // The answer is stored even when the template is absent, so a later call returns the empty
    // name without asking the registry again.
    Register(lower, Mold{rt::Templates::Has(key) ? key : std::string()});
    return molds_[lower].templateName;
}

size_t VHPool::Count(std::string_view itemName) {
    const List* l = Instance().FindList(Lower(itemName));
    return l ? l->items.size() : 0;
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("VHPool", [] { VHPool::Reset(); });
}  // namespace
