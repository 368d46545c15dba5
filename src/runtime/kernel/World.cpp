/*
 * Keeps scenes and their object trees, and drives components from Awake and OnEnable through
 * Start, Update and LateUpdate to OnDisable and OnDestroy. Changes of activity or attachment lead
 * to UpdateEnabled, which enters a component in the update and start lists or takes it out.
 * UpdatePhase delivers pending Starts before Updates, and LateUpdatePhase makes its own pass over
 * the same update list. Queued destroys wait for ProcessDestroys. Handlers can change trees and
 * lists during a walk, so the loops rely on indexes, copies, swapped-out lists and null slots.
 */
#include "runtime/kernel/detail/World.h"

#include <algorithm>
#include <cassert>

#include "runtime/kernel/Guarded.h"
#include "runtime/kernel/Log.h"
#include "runtime/time/Routine.h"

namespace rt {

World& World::Get() {
    static World w;
    return w;
}

// The label is passed as a callable, so GuardedCall decides when the string is built. For an Awake
// it is the full type name followed by ".Awake".
void World::Guard(Component& c, const char* what, const std::function<void()>& fn) {
    GuardedCall([&] { return c.fullTypeName() + "." + what; }, fn);
}

// --- scenes ----------------------------------------------------------------------------------

Scene* World::surviving() {
    // Created on first request and kept outside loaded_, so UnloadScene's choice of a new active
    // scene cannot land on it and DestroyAll has to empty it separately.
    if (!surviving_) {
        surviving_ = std::make_unique<Scene>();
        surviving_->name_ = "DontDestroyOnLoad";
        surviving_->loaded_ = true;
    }
    return surviving_.get();
}

Scene* World::ActiveScene() {
    // A scene being built wins over active_. With nothing loaded, an "Untitled" scene with build
    // index -1 is made, so the result is not null.
    if (buildTarget_) return buildTarget_;
    if (!active_) {
        if (loaded_.empty()) CreateScene("Untitled", -1);
        active_ = loaded_.front().get();
    }
    return active_;
}

Scene* World::CreateScene(std::string name, int buildIndex) {
    auto s = std::make_unique<Scene>();
    s->name_ = std::move(name);
    s->buildIndex_ = buildIndex;
    s->loaded_ = true;
    loaded_.push_back(std::move(s));
    return loaded_.back().get();
}

void World::UnloadScene(Scene* s) {
    if (!s) return;
    auto roots = s->roots_;  // copy: destroying detaches
    for (auto& r : roots) DestroyNow(*r);
    // This and the active_ reset must precede the erase, which frees the scene: afterwards s could
    // not be written and active_ would dangle.
    s->loaded_ = false;
    if (active_ == s) active_ = nullptr;
    loaded_.erase(std::remove_if(loaded_.begin(), loaded_.end(), [s](auto& p) { return p.get() == s; }),
                  loaded_.end());
    if (!active_ && !loaded_.empty()) active_ = loaded_.front().get();
}

void World::AddRoot(Scene* s, std::shared_ptr<GameObject> g) {
    // Sets scene_ on the root alone; a subtree coming from another scene also needs the walk in
    // MoveToScene.
    g->scene_ = s;
    g->parent_ = nullptr;
    s->roots_.push_back(std::move(g));
}

// Searches the parent's children, or the scene's roots when there is no parent. scene_ is left as
// it was, so a caller that re-homes the object must set it.
std::shared_ptr<GameObject> World::TakeFromParent(GameObject& g) {
    std::vector<std::shared_ptr<GameObject>>* list =
        g.parent_ ? &g.parent_->children_ : (g.scene_ ? &g.scene_->roots_ : nullptr);
    std::shared_ptr<GameObject> self;
    if (list) {
        auto it = std::find_if(list->begin(), list->end(), [&g](auto& p) { return p.get() == &g; });
        if (it != list->end()) {
            self = *it;
            list->erase(it);
        }
    }
    // Reached when the object is in neither list, such as one not yet placed; the caller still
    // gets an owning pointer.
    if (!self) self = g.shared_from_this();
    g.parent_ = nullptr;
    Transform::Moved();
    return self;
}

void World::MoveToScene(GameObject& root, Scene* target) {
    auto self = TakeFromParent(root);
    AddRoot(target, self);
    root.WalkMutable(true, [target](GameObject& x) { x.scene_ = target; });
}

// --- lifecycle -------------------------------------------------------------------------------

void World::RefreshHierarchy(GameObject& g, bool parentActive) {
    // An object is active only if its parent chain and its own flag both are: parentActive true
    // with activeSelf_ false gives false, which is then passed down to the children.
    bool now = parentActive && g.activeSelf_;
    bool changed = now != g.activeInHierarchy_;
    g.activeInHierarchy_ = now;
    // While a build is running only the flags are updated; WakeTree delivers the held Awake and
    // OnEnable calls later.
    if (changed && building_ == 0) {
        auto hold = g.shared_from_this();
        // Indexed, with the size read again on each turn, because an Awake may add components and
        // reallocate the vector. The local shared_ptr keeps the current one alive.
        for (size_t i = 0; i < g.components_.size(); ++i) {
            std::shared_ptr<Component> c = g.components_[i];
            if (c->destroyed_) continue;
            if (now && !c->awoken_) {
                c->awoken_ = true;
                Woke(*c);
                Guard(*c, "Awake", [&] { c->Awake(); });
            }
            // The Awake above may have destroyed the component or changed its owner, so both are
            // checked again.
            if (!c->destroyed_ && c->owner_ == &g) UpdateEnabled(*c);
        }
    }
    // Children depend on this object only through activeInHierarchy_, so an unchanged value ends
    // the descent.
    if (!changed) return;
    for (size_t i = 0; i < g.children_.size(); ++i) {
        std::shared_ptr<GameObject> child = g.children_[i];
        RefreshHierarchy(*child, g.activeInHierarchy_);
    }
}

void World::WakeTree(GameObject& g) {
    if (g.destroyed_ || !g.activeInHierarchy_) return;
    auto hold = g.shared_from_this();
    for (size_t i = 0; i < g.components_.size(); ++i) {
        std::shared_ptr<Component> c = g.components_[i];
        if (c->destroyed_) continue;
        // Skips Awake for components that already had it, so walking a tree again does not wake
        // them twice.
        if (!c->awoken_) {
            c->awoken_ = true;
            Woke(*c);
            Guard(*c, "Awake", [&] { c->Awake(); });
        }
        if (!c->destroyed_ && g.activeInHierarchy_) UpdateEnabled(*c);
    }
    for (size_t i = 0; i < g.children_.size(); ++i) {
        std::shared_ptr<GameObject> child = g.children_[i];
        WakeTree(*child);
    }
}

// During a build WakeTree takes over, and on an inactive object Awake waits until RefreshHierarchy
// finds it active.
void World::OnAttached(Component& c) {
    if (building_ > 0) return;
    GameObject& g = *c.owner_;
    if (!g.activeInHierarchy_ || g.destroyed_) return;
    std::shared_ptr<Component> hold = c.shared_from_this();
    // Set before the call, so that a hierarchy change made inside Awake does not deliver Awake a
    // second time.
    c.awoken_ = true;
    Woke(c);
    Guard(c, "Awake", [&] { c.Awake(); });
    if (!c.destroyed_) UpdateEnabled(c);
}

void World::UpdateEnabled(Component& c) {
    bool should = c.enabled_ && c.awoken_ && !c.destroyed_ && !c.destroyQueued_ && c.owner_ &&
                  c.owner_->activeInHierarchy_;
    if (should == c.enabledState_) return;
    // Stored before the handlers run, so a nested call that reaches the same answer returns at the
    // check above.
    c.enabledState_ = should;
    if (should) {
        ListForUpdates(c);
        // started_ limits Start to one delivery, and startListed_ keeps a component toggled
        // several times before its first frame from being listed twice.
        if (!c.started_ && !c.startListed_) {
            c.startListed_ = true;
            pendingStart_.push_back(c.weak_from_this());
        }
        Guard(c, "OnEnable", [&] { c.OnEnable(); });
    } else {
        RemoveFromUpdates(c);
        Routines::StopAll(&c);
        Guard(c, "OnDisable", [&] { c.OnDisable(); });
    }
}

void World::ListForUpdates(Component& c) {
    if (c.updateSlot_ >= 0) return;
    c.joiningUpdates_ = true;
    joining_.push_back(&c);
    // The slot indexes joining_ until the merge: with two entries present, the new one gets slot
    // 2. JoinUpdates replaces it with an index into updates_.
    c.updateSlot_ = static_cast<int>(joining_.size()) - 1;
}

// Merges the components enabled since the last merge into the update list, by wake order.
void World::JoinUpdates() {
    size_t live = 0;
    for (Component* c : joining_)
        if (c) joining_[live++] = c;
    joining_.resize(live);
    if (joining_.empty()) return;
    auto byWake = [](const Component* a, const Component* b) { return a->wakeOrder_ < b->wakeOrder_; };
    if (!std::is_sorted(joining_.begin(), joining_.end(), byWake)) std::sort(joining_.begin(), joining_.end(), byWake);
    merged_.clear();
    // Example: wake orders 1, null, 5 in updates_ and 3, 7 in joining_ reserve 3 - 1 + 2 = 4
    // places and merge to 1, 3, 5, 7 with slots 0 to 3.
    merged_.reserve(updates_.size() - freeSlots_ + joining_.size());
    size_t j = 0;
    for (Component* c : updates_) {
        if (!c) continue;
        while (j < joining_.size() && joining_[j]->wakeOrder_ < c->wakeOrder_) merged_.push_back(joining_[j++]);
        merged_.push_back(c);
    }
    while (j < joining_.size()) merged_.push_back(joining_[j++]);
    for (size_t i = 0; i < merged_.size(); ++i) {
        merged_[i]->updateSlot_ = static_cast<int>(i);
        merged_[i]->joiningUpdates_ = false;
    }
    updates_.swap(merged_);
    merged_.clear();
    joining_.clear();
    freeSlots_ = 0;
}

void World::UpdatePhase() {
    if (!pendingStart_.empty()) {
        // Each component is listed once. One disabled before its first frame leaves the list;
        // enabling it lists it again. Otherwise a pool that keeps thousands of never-started
        // views disabled would walk them all every frame.
        std::vector<std::weak_ptr<Component>> starting;
        // Components first enabled by a Start below go into the fresh list, so their own Start
        // comes in the next UpdatePhase.
        starting.swap(pendingStart_);
        for (auto& w : starting) {
            auto c = w.lock();
            if (!c) continue;
            // Cleared before the checks, so a component skipped for being disabled can be listed
            // again when it is enabled.
            c->startListed_ = false;
            if (c->started_ || !c->enabledState_ || c->destroyed_) continue;
            c->started_ = true;
            Guard(*c, "Start", [&] { c->Start(); });
        }
        // The swap left the list's storage with `starting`; keep it for the next frame, unless
        // a Start above listed new components meanwhile.
        if (pendingStart_.empty()) {
            starting.clear();
            pendingStart_.swap(starting);
        }
    }
    // Started components enabled by a Start above are updated in this frame too.
    JoinUpdates();
    // Components enabled during the loop wait in joining_ and those leaving become null, so
    // indexes stay valid. An already started component enabled by an Update joins before
    // LateUpdate.
    size_t n = updates_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updates_[i];
        if (!c || !c->enabledState_ || !c->started_) continue;
        Guard(*c, "Update", [c] { c->Update(); });
    }
    // Compact once enough slots are free, keeping wake order.
    if (freeSlots_ > 64 && freeSlots_ * 2 > updates_.size()) {
        // Both conditions count: 65 free of 129 slots compacts (130 > 129), while 65 of 130 does
        // not.
        std::vector<Component*> kept;
        kept.reserve(updates_.size() - freeSlots_);
        for (Component* c : updates_)
            if (c) {
                c->updateSlot_ = static_cast<int>(kept.size());
                kept.push_back(c);
            }
        assert(kept.size() + freeSlots_ == updates_.size() && "every empty update slot was counted");
        updates_.swap(kept);
        freeSlots_ = 0;
    }
}

void World::LateUpdatePhase() {
    JoinUpdates();
    size_t n = updates_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = updates_[i];
        if (!c || !c->enabledState_ || !c->started_) continue;
        Guard(*c, "LateUpdate", [c] { c->LateUpdate(); });
    }
}

void World::Broadcast(void (*fn)(Component&, bool), bool arg) {
    // Targets are collected before delivery, so handlers can change the trees without disturbing
    // the walk. Weak pointers let one handler's destroys drop later targets.
    std::vector<std::weak_ptr<Component>> targets;
    for (auto& root : AllRootObjects()) {
        if (!root) continue;
        root->Walk(false, [&](const GameObject& g) {
            for (auto& c : g.components())
                if (!c->isDestroyed() && c->awoken_) targets.push_back(c);
        });
    }
    for (auto& w : targets)
        if (auto c = w.lock())
            if (!c->destroyed_) Guard(*c, "application event", [&] { fn(*c, arg); });
}

// --- destroy ---------------------------------------------------------------------------------

void World::QueueDestroy(GameObject& g) {
    if (g.destroyed_ || g.destroyQueued_) return;
    g.destroyQueued_ = true;
    destroyObjects_.push_back(g.weak_from_this());
}

void World::QueueDestroy(Component& c) {
    if (c.destroyed_ || c.destroyQueued_) return;
    // Besides preventing a second entry, this flag makes UpdateEnabled treat the component as
    // disabled from now on.
    c.destroyQueued_ = true;
    destroyComponents_.push_back(c.weak_from_this());
}

void World::RemoveFromUpdates(Component& c) {
    if (c.updateSlot_ < 0) return;
    // updateSlot_ means nothing without joiningUpdates_, which tells the list it indexes. Gaps in
    // joining_ are not counted in freeSlots_, because the next merge drops them.
    std::vector<Component*>& list = c.joiningUpdates_ ? joining_ : updates_;
    const auto slot = static_cast<size_t>(c.updateSlot_);
    if (slot < list.size() && list[slot] == &c) {
        list[slot] = nullptr;
        if (!c.joiningUpdates_) {
            ++freeSlots_;
            assert(freeSlots_ <= updates_.size() && "a freed update slot is counted once");
        }
    }
    c.updateSlot_ = -1;
    c.joiningUpdates_ = false;
}

// OnDisable goes only to an enabled component and OnDestroy only to one that was awoken.
// destroyed_ is set after both, so the handlers still see it as false.
void World::Release(Component& c) {
    if (c.destroyed_) return;
    std::shared_ptr<Component> hold = c.shared_from_this();
    if (c.enabledState_) {
        c.enabledState_ = false;
        Guard(c, "OnDisable", [&] { c.OnDisable(); });
    }
    Routines::StopAll(&c);
    if (c.awoken_) Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
    c.destroyed_ = true;
    // The update lists hold raw pointers, so the slot must be emptied before the component can be
    // freed.
    RemoveFromUpdates(c);
}

void World::Release(GameObject& g) {
    if (g.destroyed_) return;
    auto hold = g.shared_from_this();
    g.destroyed_ = true;  // nothing new is delivered to this subtree from here on
    // Children are released before this object's own components, so a parent's OnDestroy runs
    // after those of its descendants.
    for (size_t i = 0; i < g.children_.size(); ++i) {
        auto child = g.children_[i];
        Release(*child);
    }
    for (size_t i = 0; i < g.components_.size(); ++i) {
        auto c = g.components_[i];
        Release(*c);
    }
    g.activeInHierarchy_ = false;
}

void World::DestroyNow(GameObject& g) {
    if (g.destroyed_) return;
    auto hold = g.shared_from_this();
    // Handlers run while the object is still attached and can reach its parent and scene. hold
    // keeps it alive once TakeFromParent's result is discarded.
    Release(g);
    TakeFromParent(g);
    g.children_.clear();
    g.components_.clear();
}

void World::DestroyNow(Component& c) {
    if (c.destroyed_) return;
    auto hold = c.shared_from_this();
    Release(c);
    if (GameObject* g = c.owner_) {
        auto& v = g->components_;
        v.erase(std::remove_if(v.begin(), v.end(), [&c](auto& p) { return p.get() == &c; }), v.end());
    }
}

void World::ProcessDestroys() {
    // Destroys requested while these run (from OnDestroy) are carried out in the same pass.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        std::vector<std::weak_ptr<Component>> comps;
        // Swapping leaves the member list free for new requests, which the outer loop then picks
        // up. Components go before objects within a round.
        comps.swap(destroyComponents_);
        for (auto& w : comps)
            if (auto c = w.lock()) DestroyNow(*c);
        std::vector<std::weak_ptr<GameObject>> objs;
        objs.swap(destroyObjects_);
        for (auto& w : objs)
            if (auto g = w.lock()) DestroyNow(*g);
    }
}

void World::DestroyAll() {
    while (!loaded_.empty()) {
        Scene* s = loaded_.back().get();
        UnloadScene(s);
    }
    if (surviving_) {
        auto roots = surviving_->roots_;
        for (auto& r : roots) DestroyNow(*r);
    }
    ProcessDestroys();
    active_ = nullptr;
    buildTarget_ = nullptr;
    building_ = 0;
    // Surviving components must not keep a slot into a cleared list: ListForUpdates returns early
    // on a slot of 0 or more and would not list them again.
    for (Component* c : updates_)
        if (c) c->updateSlot_ = -1;
    for (Component* c : joining_)
        if (c) {
            c->updateSlot_ = -1;
            c->joiningUpdates_ = false;
        }
    updates_.clear();
    joining_.clear();
    freeSlots_ = 0;
    // For the same reason, a flag left set would keep UpdateEnabled from listing the component for
    // its Start.
    for (auto& w : pendingStart_)
        if (auto c = w.lock()) c->startListed_ = false;
    pendingStart_.clear();
}

}  // namespace rt
