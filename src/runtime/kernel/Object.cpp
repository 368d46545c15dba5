/*
 * Implements the scene tree and the calls that act on it. A parent owns its children through
 * shared pointers, while the links back to parents and owners are raw pointers, and callers are
 * handed weak Refs. Transforms compute world values by climbing the parent chain and cache their
 * matrices against one global change counter, so each change to a transform or link has to advance
 * that counter. Waking, enabling and destroying are passed on to World, after the objects' own
 * fields have been updated. Messages and searches walk the tree depth first, skipping destroyed
 * objects.
 */
#include "runtime/kernel/Object.h"

#include <algorithm>

#include "runtime/kernel/Guarded.h"
#include "runtime/kernel/Log.h"
#include "runtime/time/Routine.h"
#include "runtime/kernel/detail/World.h"

namespace rt {

// ---------------------------------------------------------------------------------------------
// Transform

std::vector<Transform*>& Transform::ChangeLog() {
    static auto* log = new std::vector<Transform*>();  // never destroyed: transforms may outlive statics
    return *log;
}

// Changed() calls this only for a watched transform that is not yet logged, so a transform stands
// in the log at most once until TakeChanged() clears its flag.
void Transform::Log() {
    ChangeLog().push_back(this);
    logged_ = true;
}

// The destructor calls this for a logged transform, since the log holds raw pointers and
// TakeChanged() would otherwise follow one to a dead object. The order of the remaining entries is
// kept.
void Transform::Unlog() {
    std::vector<Transform*>& log = ChangeLog();
    log.erase(std::remove(log.begin(), log.end(), this), log.end());
    logged_ = false;
}

// The angles are stored as given beside the quaternion: after setting 450 degrees,
// localEulerAngles() still reads 450 although the rotation is that of 90.
void Transform::SetLocalEulerAngles(Vec3 e) {
    localEuler_ = e;
    localRotation_ = Quat::Euler(e);
    Changed();
}

// Here the quaternion is the source and the angles are derived from it, so angles set earlier are
// replaced.
void Transform::SetLocalRotation(Quat q) {
    localRotation_ = q;
    localEuler_ = q.ToEuler();
    Changed();
}

Transform* Transform::parent() const {
    return owner_ && owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

Mat4 Transform::localToWorldMatrix() const {
    // The cache holds only while no transform or parent link anywhere has changed. cachedEpoch_
    // starts at 0 and epoch_ at 1, so the first call always computes.
    if (cachedEpoch_ == epoch_) return cachedWorld_;
    Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    const Transform* p = parent();
    // The parent's matrix goes on the left, so the local transform applies first. The recursion
    // also fills the caches of the ancestors, and siblings asked next reuse them.
    cachedWorld_ = p ? p->localToWorldMatrix() * local : local;
    cachedEpoch_ = epoch_;
    return cachedWorld_;
}

Vec3 Transform::position() const {
    const Transform* p = parent();
    // The object's own rotation and scale do not move its origin, so the parent's matrix is
    // enough.
    return p ? p->localToWorldMatrix().MultiplyPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 pos) {
    const Transform* p = parent();
    // Brings the world point into the parent's space: under an unrotated, unscaled parent at
    // (10,0,0), the world position (12,0,0) is stored as (2,0,0).
    localPosition_ = p ? p->worldToLocalMatrix().MultiplyPoint(pos) : pos;
    Changed();
}

Quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? p->rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quat q) {
    const Transform* p = parent();
    // Solves world = parent * local for local. Inverse() is a conjugate, so this relies on the
    // parent's rotation having unit length.
    SetLocalRotation(p ? p->rotation().Inverse() * q : q);
}

// Multiplies the scales axis by axis up the chain and ignores the rotations between them, so under
// a rotated child of an unevenly scaled parent it is only an approximation.
Vec3 Transform::lossyScale() const {
    const Transform* p = parent();
    return p ? Vec3::Scale(p->lossyScale(), localScale_) : localScale_;
}

// ---------------------------------------------------------------------------------------------
// Component

const TypeInfo& Component::StaticType() {
    // The static initialiser registers the root type once, on first use. A derived class's
    // StaticType() calls its base's first, so the root is registered before any class derived from
    // it.
    static const TypeInfo& t = [] () -> const TypeInfo& {
        TypeInfo ti;
        ti.name = "Component";
        ti.fullName = "rt.Component";
        ti.cppType = typeid(Component);
        ti.isComponent = true;
        ti.fromComponent = [](const Component& c) -> const void* { return &c; };
        return Classes::RegisterRoot(std::move(ti));
    }();
    return t;
}

// owner_ is still null during construction and is set in Attach(), so a component's constructor
// must not use gameObject(), transform() or name().
Component::Component() : id_(World::Get().NextId()) {}
Component::~Component() = default;

Ref<GameObject> Component::gameObjectRef() const { return owner_ ? RefOf(owner_) : Ref<GameObject>(); }
// Needs an attached component: owner_ is dereferenced unchecked here and in name(), whereas
// gameObjectRef() gives none without an owner.
Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Before the component has woken only the flag is stored, and there is no activity to update
    // yet.
    if (owner_ && awoken_ && !destroyed_) World::Get().UpdateEnabled(*this);
}

// Stays false until the component has woken, even if it is enabled on an active object.
bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy() && awoken_;
}

Routine Component::StartCoroutine(Task task, std::string name) {
    // Passing this as the owner is what lets the stop calls by name, and StopAllCoroutines(), find
    // the routine.
    return Routines::Start(std::move(task), this, std::move(name));
}
void Component::StopCoroutine(const Routine& r) { Routines::Stop(r); }
void Component::StopCoroutine(std::string_view name) { Routines::Stop(this, name); }
void Component::StopAllCoroutines() { Routines::StopAll(this); }

// ---------------------------------------------------------------------------------------------
// GameObject

GameObject::GameObject(std::string name) : name_(std::move(name)), id_(World::Get().NextId()) {
    // The transform reaches its parent through this pointer. GameObject can be neither copied nor
    // moved, so the address stays valid.
    transform_.owner_ = this;
}

GameObject::~GameObject() = default;

Ref<GameObject> GameObject::Create(std::string name) { return Create(std::move(name), Ref<GameObject>()); }

Ref<GameObject> GameObject::Create(std::string name, const Ref<GameObject>& parent) {
    auto g = std::make_shared<GameObject>(std::move(name));
    Ref<GameObject> r(g);
    World& w = World::Get();
    GameObject* p = parent.get();
    // A destroyed object can still be alive while some shared pointer holds it, so the flag is
    // tested besides the handle. Such a parent is treated like none and the new object becomes a
    // root.
    if (p && !p->destroyed_) {
        g->parent_ = p;
        g->scene_ = p->scene_;
        // This entry is what keeps the new object alive, as the returned Ref is weak.
        p->children_.push_back(g);
        g->activeInHierarchy_ = p->activeInHierarchy_;
    } else {
        Scene* s = w.ActiveScene();
        g->scene_ = s;
        g->activeInHierarchy_ = true;
        w.AddRoot(s, g);
    }
    return r;
}

// Out-of-range layers are clamped, not rejected: 40 becomes 31 and -3 becomes 0.
void GameObject::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

Scene* GameObject::scene() const { return scene_; }

void GameObject::SetActive(bool on) {
    if (activeSelf_ == on || destroyed_) return;
    activeSelf_ = on;
    // The flag is set first, then the effective state is worked out for the subtree. A root counts
    // as having an active parent.
    World::Get().RefreshHierarchy(*this, parent_ ? parent_->activeInHierarchy_ : true);
}

Ref<GameObject> GameObject::parent() const { return parent_ ? RefOf(parent_) : Ref<GameObject>(); }

void GameObject::SetParent(const Ref<GameObject>& parentRef, bool worldPositionStays) {
    GameObject* p = parentRef.get();
    if (p == parent_ || destroyed_) return;
    // IsChildOf() is true for the object itself too, so this stops both self-parenting and longer
    // cycles, which would make every climb up the parents endless.
    if (p && p->IsChildOf(*this)) {
        Log::Error("Cannot make " + name_ + " a child of its own descendant " + p->name_);
        return;
    }
    // World values have to be read before the links change; afterwards they would be computed
    // through the new parent.
    Vec3 wpos = transform_.position();
    Quat wrot = transform_.rotation();
    Vec3 wscale = transform_.lossyScale();
    World& w = World::Get();
    // Holds the object alive while it is between its old list and its new one.
    std::shared_ptr<GameObject> self = w.TakeFromParent(*this);
    if (p) {
        parent_ = p;
        p->children_.push_back(self);
        if (scene_ != p->scene_) {
            Scene* s = p->scene_;
            // The whole subtree takes the new scene, inactive objects included, because each
            // object stores its own scene pointer.
            WalkMutable(true, [s](GameObject& g) { g.scene_ = s; });
        }
    } else {
        parent_ = nullptr;
        w.AddRoot(scene_ ? scene_ : w.ActiveScene(), self);
    }
    // Matrices cached under the old parent are stale now. Without worldPositionStays nothing below
    // would advance the counter, and this object and its descendants would keep their old world
    // matrices.
    Transform::Moved();
    if (worldPositionStays) {
        transform_.SetPosition(wpos);
        transform_.SetRotation(wrot);
        Vec3 ps = p ? p->transform_.lossyScale() : Vec3::One();
        auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        // Divides the old world scale by the new parent's: 2 under a parent scaled by 4 becomes
        // 0.5. An axis on which the parent's scale is 0 gets 0 instead of an infinity.
        transform_.SetLocalScale({safeDiv(wscale.x, ps.x), safeDiv(wscale.y, ps.y), safeDiv(wscale.z, ps.z)});
    }
    // Comes last, once links, scene and transform are settled, since a change of activity can run
    // component callbacks.
    w.RefreshHierarchy(*this, p ? p->activeInHierarchy_ : true);
}

Ref<GameObject> GameObject::GetChild(size_t index) const {
    return index < children_.size() ? Ref<GameObject>(children_[index]) : Ref<GameObject>();
}

std::vector<Ref<GameObject>> GameObject::children() const {
    std::vector<Ref<GameObject>> out;
    out.reserve(children_.size());
    for (auto& c : children_) out.emplace_back(c);
    return out;
}

// A result of 0 can also mean that the object is in no list, not only that it is first.
int GameObject::GetSiblingIndex() const {
    const std::vector<std::shared_ptr<GameObject>>* list =
        parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == this) return static_cast<int>(i);
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    std::vector<std::shared_ptr<GameObject>>* list =
        parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
    if (!list) return;
    auto it = std::find_if(list->begin(), list->end(), [this](auto& p) { return p.get() == this; });
    if (it == list->end()) return;
    // This copy keeps the object alive once erase() drops the list's own reference.
    auto self = *it;
    list->erase(it);
    // The index is a position in the list without this object. Moving A to 1 in A, B, C leaves B,
    // C and then gives B, A, C. Negative values mean the front, and too large ones the end, which
    // SetAsLastSibling() relies on.
    size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), list->size());
    list->insert(list->begin() + static_cast<long>(at), self);
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Ref<GameObject> GameObject::FindChild(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (!c->destroyed_ && c->name_ == part) {
                // The first live child with the name is taken and there is no backtracking: with
                // two children called Panel, the path Panel/Button is looked up in the first one
                // only.
                next = c.get();
                break;
            }
        if (!next) return {};
        cur = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    // An empty path never leaves this object and gives none, not the object itself.
    return cur == this ? Ref<GameObject>() : RefOf(const_cast<GameObject*>(cur));
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (g == &ancestor) return true;
    return false;
}

void GameObject::Attach(std::shared_ptr<Component> c) {
    c->type();  // a class defined inside a function enters the class registry here
    c->owner_ = this;
    components_.push_back(c);
    // The owner and the list entry must be in place before this call: on an active object the
    // component wakes within AddComponent, and its Awake may already use gameObject() or
    // GetComponent().
    World::Get().OnAttached(*c);
}

int GameObject::DeliverMessage(std::string_view name, const Value& arg) {
    int received = 0;
    // Goes by index and rereads the size, because a handler may add components and so reallocate
    // the vector. Those added meanwhile are reached too.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        const MessageHandler* h = c->type().handlers.Find(name);
        if (!h) continue;
        // Counted before the call, so a handler that fails still counts as a receiver.
        ++received;
        // Keeps the component alive until its handler returns, even if the handler has it removed
        // from the list.
        std::shared_ptr<Component> hold = components_[i];
        GuardedCall([&] { return c->fullTypeName() + "." + std::string(name); },
                    [&] {
                        if (h->plain) {
                            h->plain(*c, arg);
                        } else if (h->routine) {
                            Task t = h->routine(*c, arg);
                            // The routine runs under the message's name, so StopCoroutine() with
                            // that name stops it.
                            c->StartCoroutine(std::move(t), std::string(name));
                        }
                    });
    }
    return received;
}

int GameObject::SendMessage(std::string_view name, const Value& arg, bool require) {
    int n = 0;
    if (activeInHierarchy_ && !destroyed_) {
        // A handler may destroy this object; the extra reference keeps it valid until the loop in
        // DeliverMessage() ends.
        auto hold = shared_from_this();
        n = DeliverMessage(name, arg);
    }
    if (require && n == 0) Log::Error("SendMessage " + std::string(name) + " has no receiver!");
    return n;
}

int GameObject::BroadcastMessage(std::string_view name, const Value& arg, bool require) {
    int n = 0;
    if (activeInHierarchy_ && !destroyed_) {
        std::vector<std::weak_ptr<GameObject>> targets;
        // The targets are gathered before anything is delivered, so handlers may move, create or
        // destroy objects without disturbing the walk. Objects created meanwhile get nothing, and
        // the loop below checks each target again for being alive and active.
        Walk(false, [&](const GameObject& g) { targets.push_back(const_cast<GameObject&>(g).weak_from_this()); });
        for (auto& w : targets)
            if (auto g = w.lock())
                if (g->activeInHierarchy_ && !g->destroyed_) n += g->DeliverMessage(name, arg);
    }
    if (require && n == 0) Log::Error("BroadcastMessage " + std::string(name) + " has no receiver!");
    return n;
}

int GameObject::SendMessageUpwards(std::string_view name, const Value& arg, bool require) {
    int n = 0;
    std::vector<std::weak_ptr<GameObject>> targets;
    // Starts here whatever this object's own state: an inactive object is skipped when delivering,
    // but its active ancestors still receive the message.
    for (GameObject* g = this; g; g = g->parent_) targets.push_back(g->weak_from_this());
    for (auto& w : targets)
        if (auto g = w.lock())
            if (g->activeInHierarchy_ && !g->destroyed_) n += g->DeliverMessage(name, arg);
    if (require && n == 0) Log::Error("SendMessage " + std::string(name) + " has no receiver!");
    return n;
}

void GameObject::Walk(bool includeInactive, const std::function<void(const GameObject&)>& fn) const {
    // Leaves out the whole subtree, not just this object.
    if (destroyed_ || (!includeInactive && !activeInHierarchy_)) return;
    fn(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Walk(includeInactive, fn);
}

void GameObject::WalkMutable(bool includeInactive, const std::function<void(GameObject&)>& fn) {
    if (destroyed_ || (!includeInactive && !activeInHierarchy_)) return;
    fn(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->WalkMutable(includeInactive, fn);
}

const GameObject* GameObject::FirstWhere(bool includeInactive,
                                         const std::function<bool(const GameObject&)>& pred) const {
    if (destroyed_ || (!includeInactive && !activeInHierarchy_)) return nullptr;
    if (pred(*this)) return this;
    for (size_t i = 0; i < children_.size(); ++i)
        if (const GameObject* hit = children_[i]->FirstWhere(includeInactive, pred)) return hit;
    return nullptr;
}

Ref<GameObject> GameObject::FindFirst(bool includeInactive, const std::function<bool(const GameObject&)>& pred) const {
    // RefOf() turns a null result into a none handle.
    return RefOf(const_cast<GameObject*>(FirstWhere(includeInactive, pred)));
}

Ref<GameObject> FindFirstInScenes(bool includeInactive, const std::function<bool(const GameObject&)>& pred) {
    // The roots come as a list of weak handles, so one destroyed while pred runs reads as none and
    // is skipped.
    for (auto& root : AllRootObjects())
        if (root)
            if (auto hit = root->FindFirst(includeInactive, pred)) return hit;
    return {};
}

static bool MatchPath(const GameObject& root, std::string_view path, Ref<GameObject>& out) {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    if (root.name() != first || !root.activeInHierarchy()) return false;
    if (slash == std::string_view::npos) {
        out = RefOf(const_cast<GameObject*>(&root));
        return true;
    }
    Ref<GameObject> c = root.FindChild(path.substr(slash + 1));
    // FindChild() ignores activity, so it is checked here, and only on the one object that it
    // returned.
    if (c && c->activeInHierarchy()) {
        out = c;
        return true;
    }
    return false;
}

Ref<GameObject> GameObject::Find(std::string_view name) {
    if (name.empty()) return {};
    // Without a slash the name is looked for at every depth. With one, the first part must be a
    // root: Door finds a nested Door, while /Door finds only a root of that name.
    if (name.find('/') == std::string_view::npos)
        return FindFirstInScenes(false, [name](const GameObject& g) { return g.name() == name; });
    std::string_view trimmed = name.front() == '/' ? name.substr(1) : name;
    Ref<GameObject> found;
    for (auto& root : AllRootObjects())
        if (root && MatchPath(*root, trimmed, found)) return found;
    return {};
}

std::vector<Ref<GameObject>> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<Ref<GameObject>> out;
    for (auto& root : AllRootObjects()) {
        if (!root) continue;
        root->Walk(false, [&](const GameObject& g) {
            if (g.tag() == tag) out.push_back(RefOf(const_cast<GameObject*>(&g)));
        });
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Free functions

void Destroy(const Ref<GameObject>& obj) {
    // A handle whose object is already gone gives null, which makes a repeated Destroy harmless.
    if (GameObject* g = obj.get()) World::Get().QueueDestroy(*g);
}
void Destroy(const Ref<Component>& comp) {
    if (Component* c = comp.get()) World::Get().QueueDestroy(*c);
}
void DestroyImmediate(const Ref<GameObject>& obj) {
    if (GameObject* g = obj.get()) World::Get().DestroyNow(*g);
}
void DestroyImmediate(const Ref<Component>& comp) {
    if (Component* c = comp.get()) World::Get().DestroyNow(*c);
}

void DontDestroyOnLoad(const Ref<GameObject>& obj) {
    GameObject* g = obj.get();
    if (!g) return;
    while (g->parentPtr()) g = g->parentPtr();
    World& w = World::Get();
    Scene* target = w.surviving();
    // By now g is the root of the tree, which moves as a whole; if it is already in the surviving
    // scene, nothing is done.
    if (g->scene() == target) return;
    w.MoveToScene(*g, target);
}

std::vector<Ref<GameObject>> AllRootObjects() {
    World& w = World::Get();
    std::vector<Ref<GameObject>> out;
    for (auto& s : w.loaded())
        for (auto& r : s->GetRootGameObjects()) out.push_back(r);
    for (auto& r : w.surviving()->GetRootGameObjects()) out.push_back(r);
    return out;
}

}  // namespace rt
