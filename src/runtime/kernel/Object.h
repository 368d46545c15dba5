#pragma once
// The scene object model: game objects with transforms and ordered components, weak handles,
// the component lifecycle and messages by name.
//
// Lifecycle (driven by rt::Engine, see Engine.h for the frame order):
//  - Awake once, when the object is first active in the hierarchy: inside AddComponent for an
//    active object, or after a scene builder returns, in scene order, depth first (each object's
//    components in the order they were added, then its children in order).
//  - OnEnable / OnDisable on every change of the component's effective activity
//    (enabled flag and the object's activeInHierarchy).
//  - Start once, at the next update phase, before the component's first Update.
//  - Update, LateUpdate every frame while active and enabled.
//  - OnApplicationPause(bool), OnApplicationFocus(bool), OnApplicationQuit on every component of
//    an active object.
//  - Destroy is deferred to the end of the frame; OnDisable then OnDestroy run, children first.
//    After that every Ref to the object or its components reads as none.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/kernel/ClassInfo.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Value.h"

namespace rt {

class GameObject;
class Component;
class Scene;
class Task;
class Routine;

// ---------------------------------------------------------------------------------------------
// Weak handle. A destroyed object or component reads as none.
//
// The handle keeps the object's address beside the weak reference, so a read is one load of the
// use count (is it still alive?) rather than a lock and an unlock of a strong reference: board
// scans read handles per cell. The address is only handed out while the object is alive.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(const std::shared_ptr<T>& p) : w_(p), p_(p.get()) {}
    explicit Ref(std::weak_ptr<T> w) : w_(std::move(w)), p_(w_.lock().get()) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : w_(o.weak()), p_(o.get()) {}

    T* get() const { return w_.expired() ? nullptr : p_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return !w_.expired(); }
    bool alive() const { return !w_.expired(); }
    void reset() {
        w_.reset();
        p_ = nullptr;
    }
    const std::weak_ptr<T>& weak() const { return w_; }

    template <class U>
    bool operator==(const Ref<U>& o) const {
        return !w_.owner_before(o.weak()) && !o.weak().owner_before(w_) && alive() == o.alive();
    }
    bool operator==(std::nullptr_t) const { return !alive(); }

    // Checked downcast: none when the object is not a U.
    template <class U>
    Ref<U> As() const {
        auto s = w_.lock();
        if (!s) return {};
        auto d = std::dynamic_pointer_cast<U>(s);
        return d ? Ref<U>(d) : Ref<U>();
    }

private:
    std::weak_ptr<T> w_;
    T* p_ = nullptr;  // what w_ points to; read only while w_ has not expired
};

// The handle of a live object or component, from a plain pointer or reference (none for null).
template <class T>
Ref<T> RefOf(T* p);
template <class T>
Ref<T> RefOf(T& p) {
    return RefOf(&p);
}

// Handles of objects and components as values (ClassInfo.h); a none value is a none handle.
template <class T>
struct ValueForm<Ref<T>> {
    static Value To(const Ref<T>& r) {
        if constexpr (std::is_same_v<T, GameObject>)
            return Value(r);
        else
            return Value(Ref<Component>(r));
    }
    static bool From(const Value& v, Ref<T>& out) {
        if (v.isNone()) {
            out = {};
            return true;
        }
        if constexpr (std::is_same_v<T, GameObject>) {
            if (!v.isObject()) return false;
            out = v.asObject();
        } else {
            if (!v.isComponent()) return false;
            auto c = v.asComponent();
            Ref<T> typed = c.template As<T>();
            if (c && !typed) return false;  // a component of another type
            out = typed;
        }
        return true;
    }
};

// ---------------------------------------------------------------------------------------------
// Declares a component class's type names and enters it in the class registry (ClassInfo.h)
// when the program starts. Use inside the class body:
//   class Server : public rt::Component { RT_COMPONENT(Server, rt::Component, "QTR.Server") ... };
// Handlers and members are bound by a static member `static void BindHandlers(rt::HandlerTable&)`
// and/or `static void Bind(rt::ClassBinder<Server>&)`.
// A class defined inside a function cannot hold the static member that registers it early: it
// uses RT_LOCAL_COMPONENT and enters the registry when its first instance is added.
#define RT_LOCAL_COMPONENT(Class, Base, FullName)                                                  \
public:                                                                                            \
    using Super [[maybe_unused]] = Base;                                                           \
    using RtClass [[maybe_unused]] = Class;                                                        \
    static const ::rt::TypeInfo& StaticType() {                                                    \
        static const ::rt::TypeInfo& t = ::rt::Classes::RegisterComponent<Class, typename Base::RtClass>( \
            #Class, FullName, Base::StaticType());                                                 \
        return t;                                                                                  \
    }                                                                                              \
    const ::rt::TypeInfo& type() const override { return StaticType(); }                          \
                                                                                                   \
private:

#define RT_COMPONENT(Class, Base, FullName)                                                        \
    RT_LOCAL_COMPONENT(Class, Base, FullName)                                                      \
    [[maybe_unused]] inline static const bool rtRegistered_ = (StaticType(), true);

// ---------------------------------------------------------------------------------------------
class Transform {
public:
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Changed();
    }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) {
        localScale_ = s;
        Changed();
    }
    // Euler angles in degrees, as last set (a value past 360 is kept as given).
    Vec3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vec3 e);
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q);

    Vec3 position() const;  // world
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().ToEuler(); }
    Vec3 lossyScale() const;

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
    Vec3 TransformPoint(Vec3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
    Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
    Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
    void Translate(Vec3 d) {
        localPosition_ += d;
        Changed();
    }

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const;

    // Any change to any transform or to the hierarchy. World matrices are cached until the next
    // one, so the ray casts of one frame (one per camera) walk each parent chain once.
    static uint64_t epoch() { return epoch_; }
    // A change that no transform's own log records: a parent changed, say. Counted apart as well.
    static void Moved() {
        ++epoch_;
        ++hierarchyEpoch_;
    }
    static uint64_t hierarchyEpoch() { return hierarchyEpoch_; }

    // The collider registry's watch (Physics.cpp): a transform with a watcher logs the changes
    // of its own values, once until the log is taken, so that the registry checks again only
    // the transforms that changed. Changes made through Moved() are in no log.
    void* watcher() const { return watcher_; }
    void SetWatcher(void* w) { watcher_ = w; }
    // Called with the watcher of a transform being destroyed.
    static void SetWatcherGone(void (*gone)(void* watcher)) { watcherGone_ = gone; }
    // Calls f(transform) for every transform logged since the last call, in the order they were
    // first logged, and empties the log.
    template <class F>
    static void TakeChanged(F&& f) {
        std::vector<Transform*>& log = ChangeLog();
        for (size_t i = 0; i < log.size(); ++i) {
            Transform* t = log[i];
            t->logged_ = false;
            f(*t);
        }
        log.clear();
    }

    Transform() = default;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;
    ~Transform() {
        if (logged_) Unlog();
        if (watcher_ && watcherGone_) watcherGone_(watcher_);
    }

private:
    friend class GameObject;
    void Changed() {
        ++epoch_;
        if (watcher_ && !logged_) Log();
    }
    void Log();
    void Unlog();
    static std::vector<Transform*>& ChangeLog();
    inline static uint64_t epoch_ = 1;
    inline static uint64_t hierarchyEpoch_ = 1;
    inline static void (*watcherGone_)(void*) = nullptr;
    GameObject* owner_ = nullptr;
    void* watcher_ = nullptr;
    bool logged_ = false;
    mutable uint64_t cachedEpoch_ = 0;
    mutable Mat4 cachedWorld_{};
    Vec3 localPosition_{};
    Vec3 localScale_{1, 1, 1};
    Vec3 localEuler_{};
    Quat localRotation_{};
};

// ---------------------------------------------------------------------------------------------
class Component : public std::enable_shared_from_this<Component> {
public:
    using RtClass = Component;
    static const TypeInfo& StaticType();
    virtual const TypeInfo& type() const { return StaticType(); }
    static void BindHandlers(HandlerTable&) {}

    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Ref<GameObject> gameObjectRef() const;
    Transform& transform() const;
    const std::string& name() const;  // the object's name
    int GetInstanceID() const { return id_; }
    const std::string& typeName() const { return type().name; }
    const std::string& fullTypeName() const { return type().fullName; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed_; }

    template <class T>
    Ref<T> GetComponent() const;

    // Routines owned by this component: they stop when it is disabled or destroyed.
    Routine StartCoroutine(Task task, std::string name = {});
    void StopCoroutine(const Routine& r);
    void StopCoroutine(std::string_view name);
    void StopAllCoroutines();

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

private:
    friend class GameObject;
    friend class World;
    friend struct EngineEvents;
    GameObject* owner_ = nullptr;
    int id_ = 0;
    int updateSlot_ = -1;         // in the world's update list (or its joining list), -1: in neither
    bool joiningUpdates_ = false;  // updateSlot_ indexes the joining list
    uint64_t wakeOrder_ = 0;      // the update order: when the component woke
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startListed_ = false;   // in the world's pending-start list
    bool enabledState_ = false;  // OnEnable delivered and not yet undone by OnDisable
    bool destroyed_ = false;
    bool destroyQueued_ = false;
};

// ---------------------------------------------------------------------------------------------
class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    // A new root object in the active engine scene (or the scene being built), active.
    static Ref<GameObject> Create(std::string name);
    // A new object under `parent` (a none parent makes a root).
    static Ref<GameObject> Create(std::string name, const Ref<GameObject>& parent);

    GameObject(std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    bool CompareTag(std::string_view t) const { return tag_ == t; }
    int layer() const { return layer_; }
    void SetLayer(int layer);
    int GetInstanceID() const { return id_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const;
    bool isDestroyed() const { return destroyed_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool on);

    Ref<GameObject> parent() const;
    GameObject* parentPtr() const { return parent_; }
    // Moves this object under `parent` (none: a root of its scene). With worldPositionStays the
    // world position, rotation and scale are kept.
    void SetParent(const Ref<GameObject>& parent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Ref<GameObject> GetChild(size_t index) const;
    std::vector<Ref<GameObject>> children() const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    // A descendant by name path relative to this object ("Panel/Button"), active or not.
    Ref<GameObject> FindChild(std::string_view path) const;
    bool IsChildOf(const GameObject& ancestor) const;  // true for itself too

    template <class T, class... Args>
    Ref<T> AddComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        Ref<T> r(c);
        Attach(c);
        return r;
    }
    template <class T>
    Ref<T> GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto d = std::dynamic_pointer_cast<T>(c)) return Ref<T>(d);
        return {};
    }
    template <class T>
    std::vector<Ref<T>> GetComponents() const {
        std::vector<Ref<T>> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto d = std::dynamic_pointer_cast<T>(c)) out.emplace_back(d);
        return out;
    }
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const {
        Ref<T> found;
        FindFirst(includeInactive, [&](const GameObject& g) { return static_cast<bool>(found = g.GetComponent<T>()); });
        return found;
    }
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<Ref<T>> out;
        Walk(includeInactive, [&](const GameObject& g) {
            auto v = g.GetComponents<T>();
            out.insert(out.end(), v.begin(), v.end());
        });
        return out;
    }
    template <class T>
    Ref<T> GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto c = g->GetComponent<T>()) return c;
        return {};
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // Calls the named handler on every component of this object (not its children), in
    // component order. None on an inactive object. With `require` and no receiver: an error log.
    // Returns the number of components that received it.
    int SendMessage(std::string_view name, const Value& arg = {}, bool require = false);
    // This object and every active descendant, depth first.
    int BroadcastMessage(std::string_view name, const Value& arg = {}, bool require = false);
    // This object and each of its ancestors.
    int SendMessageUpwards(std::string_view name, const Value& arg = {}, bool require = false);

    // Active objects of the loaded scenes. A name with "/" is a path from a root.
    static Ref<GameObject> Find(std::string_view name);
    static std::vector<Ref<GameObject>> FindGameObjectsWithTag(std::string_view tag);

    // Depth-first walk of this object and its descendants (inactive ones only when asked).
    void Walk(bool includeInactive, const std::function<void(const GameObject&)>& fn) const;
    void WalkMutable(bool includeInactive, const std::function<void(GameObject&)>& fn);
    // The first object of that walk for which `pred` holds; the walk stops there. None when no
    // object matches.
    Ref<GameObject> FindFirst(bool includeInactive, const std::function<bool(const GameObject&)>& pred) const;

private:
    friend class World;
    friend class Transform;
    void Attach(std::shared_ptr<Component> c);
    int DeliverMessage(std::string_view name, const Value& arg);
    const GameObject* FirstWhere(bool includeInactive, const std::function<bool(const GameObject&)>& pred) const;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    int id_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    Scene* scene_ = nullptr;
    GameObject* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    Transform transform_;
};

// ---------------------------------------------------------------------------------------------
// Destroy at the end of the frame (components: only that component).
void Destroy(const Ref<GameObject>& obj);
void Destroy(const Ref<Component>& comp);
// Destroy now, for the few places that cannot wait.
void DestroyImmediate(const Ref<GameObject>& obj);
void DestroyImmediate(const Ref<Component>& comp);
// Keeps a root object (the root of `obj`) alive across engine-scene changes.
void DontDestroyOnLoad(const Ref<GameObject>& obj);

// Components of the loaded scenes on active objects, in scene order.
template <class T>
Ref<T> FindObjectOfType(bool includeInactive = false);
template <class T>
std::vector<Ref<T>> FindObjectsOfType(bool includeInactive = false);

// All root objects of the loaded scenes, in scene order (the surviving scene last).
std::vector<Ref<GameObject>> AllRootObjects();
// The first object of the loaded scenes, root by root and depth first, for which `pred` holds.
Ref<GameObject> FindFirstInScenes(bool includeInactive, const std::function<bool(const GameObject&)>& pred);

// ---------------------------------------------------------------------------------------------
// Implementation details of the templates above.
template <class T>
Ref<T> RefOf(T* p) {
    if (!p) return {};
    if constexpr (std::is_base_of_v<Component, T>) {
        auto w = static_cast<Component*>(p)->weak_from_this();
        auto s = w.lock();
        if (!s) return {};
        return Ref<T>(std::static_pointer_cast<T>(s));
    } else {
        auto s = p->weak_from_this().lock();
        if (!s) return {};
        return Ref<T>(std::static_pointer_cast<T>(s));
    }
}

template <class C>
Ref<Component> CreateComponentOn(GameObject& go) {
    return Ref<Component>(go.AddComponent<C>());
}

template <class T>
Ref<T> Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : Ref<T>();
}

template <class T>
Ref<T> FindObjectOfType(bool includeInactive) {
    Ref<T> found;
    FindFirstInScenes(includeInactive,
                      [&](const GameObject& g) { return static_cast<bool>(found = g.GetComponent<T>()); });
    return found;
}

template <class T>
std::vector<Ref<T>> FindObjectsOfType(bool includeInactive) {
    std::vector<Ref<T>> out;
    for (auto& root : AllRootObjects()) {
        if (!root) continue;
        auto v = root->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), v.begin(), v.end());
    }
    return out;
}

}  // namespace rt

#include "runtime/time/Routine.h"

namespace rt {
template <class T>
void HandlerTable::Add(std::string name, Task (T::*fn)()) {
    Put(std::move(name), {{}, [fn](Component& c, const Value&) { return (static_cast<T&>(c).*fn)(); }});
}
template <class T>
void HandlerTable::Add(std::string name, Task (T::*fn)(const Value&)) {
    Put(std::move(name), {{}, [fn](Component& c, const Value& v) { return (static_cast<T&>(c).*fn)(v); }});
}
}  // namespace rt
