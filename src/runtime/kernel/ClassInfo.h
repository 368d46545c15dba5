#pragma once
// The class registry: one record per class that declares itself, holding its short and full
// name, its base, its message handlers and its members by name, and for component classes a
// factory. The automation server and the level editor list component types, their handlers and
// their properties through it, and read or write a property of a live component by name.
//
// A component class declares itself with RT_COMPONENT (Object.h) and binds its members in one
// static function, either or both of:
//
//   static void BindHandlers(rt::HandlerTable& h);   // handlers only (the older, shorter form)
//   static void Bind(rt::ClassBinder<Server>& b) {   // handlers and members
//       b.Handler("OnPing", &Server::OnPing);
//       b.Property("port", &Server::port, &Server::SetPort);   // getter and setter
//       b.Property("uptime", &Server::uptime);                  // read-only
//       b.Field("verbose", &Server::verbose);                   // a data member
//   }
//
// A class gets its base's handlers and members; its own of the same name win. Any class, not
// only a component, may list members (util's member access by name does so through
// ClassBinder and Inherits).
//
// A member is read and written two ways: typed, as exactly its C++ type (std::any), and as an
// rt::Value where the type has a value form (numbers, bool, text, enumerations as integers,
// vectors and colours as dictionaries, object and component handles (Object.h), rt::Value itself).
#include <any>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/StringHash.h"
#include "runtime/kernel/Value.h"

namespace rt {

class GameObject;
class Component;
class Task;

// ---------------------------------------------------------------------------------------------
// Messages by name: handler tables, registered once per class.
struct MessageHandler {
    std::function<void(Component&, const Value&)> plain;
    std::function<Task(Component&, const Value&)> routine;  // set for routine handlers
};

class HandlerTable {
public:
    template <class T>
    void Add(std::string name, void (T::*fn)()) {
        Put(std::move(name), {[fn](Component& c, const Value&) { (static_cast<T&>(c).*fn)(); }, {}});
    }
    template <class T>
    void Add(std::string name, void (T::*fn)(const Value&)) {
        Put(std::move(name), {[fn](Component& c, const Value& v) { (static_cast<T&>(c).*fn)(v); }, {}});
    }
    template <class T>
    void Add(std::string name, Task (T::*fn)());
    template <class T>
    void Add(std::string name, Task (T::*fn)(const Value&));

    const MessageHandler* Find(std::string_view name) const;
    size_t size() const { return map_.size(); }
    // The handler names, sorted.
    std::vector<std::string> Names() const;

private:
    void Put(std::string name, MessageHandler h) { map_[std::move(name)] = std::move(h); }
    StringMap<MessageHandler> map_;
};

// ---------------------------------------------------------------------------------------------
// The value form of a member's type: ValueForm<V>::To and ::From (false when the value's kind
// does not fit). Types without one are still listed and reachable typed.
template <class V>
struct ValueForm;

template <class V>
concept HasValueForm = requires(const V& v, const Value& x, V& out) {
    { ValueForm<V>::To(v) } -> std::same_as<Value>;
    { ValueForm<V>::From(x, out) } -> std::same_as<bool>;
};

template <>
struct ValueForm<Value> {
    static Value To(const Value& v) { return v; }
    static bool From(const Value& v, Value& out) {
        out = v;
        return true;
    }
};
template <>
struct ValueForm<bool> {
    static Value To(bool v) { return Value(v); }
    static bool From(const Value& v, bool& out) {
        if (!v.isBool()) return false;
        out = v.asBool();
        return true;
    }
};
template <>
struct ValueForm<std::string> {
    static Value To(const std::string& v) { return Value(v); }
    static bool From(const Value& v, std::string& out) {
        if (!v.isString()) return false;
        out = v.asString();
        return true;
    }
};
// Numbers: any numeric kind is taken and converted.
template <class V>
    requires(std::is_arithmetic_v<V> && !std::is_same_v<V, bool>)
struct ValueForm<V> {
    static Value To(V v) {
        if constexpr (std::is_floating_point_v<V>) {
            if constexpr (sizeof(V) <= sizeof(float)) return Value(static_cast<float>(v));
            else return Value(static_cast<double>(v));
        } else if constexpr (sizeof(V) < sizeof(int32_t) || (sizeof(V) == sizeof(int32_t) && std::is_signed_v<V>)) {
            return Value(static_cast<int32_t>(v));
        } else {
            return Value(static_cast<int64_t>(v));
        }
    }
    static bool From(const Value& v, V& out) {
        if (!v.isNumber()) return false;
        if constexpr (std::is_integral_v<V>) {
            if (v.isInt32()) out = static_cast<V>(v.asInt32());
            else if (v.isInt64()) out = static_cast<V>(v.asInt64());
            else out = static_cast<V>(v.toNumber());
        } else {
            out = static_cast<V>(v.toNumber());
        }
        return true;
    }
};
// Enumerations: their underlying integer (an rt::EnumValue is taken too).
template <class V>
    requires std::is_enum_v<V>
struct ValueForm<V> {
    static Value To(V v) { return ValueForm<std::underlying_type_t<V>>::To(static_cast<std::underlying_type_t<V>>(v)); }
    static bool From(const Value& v, V& out) {
        if (v.isEnum()) {
            out = static_cast<V>(v.asEnum().value);
            return true;
        }
        std::underlying_type_t<V> raw{};
        if (!ValueForm<std::underlying_type_t<V>>::From(v, raw)) return false;
        out = static_cast<V>(raw);
        return true;
    }
};

namespace class_detail {
// A dictionary of float members by name; missing members keep what `out` holds.
bool FloatsFrom(const Value& v, std::initializer_list<std::pair<const char*, float*>> members);
Value FloatsTo(std::initializer_list<std::pair<const char*, float>> members);
}  // namespace class_detail

template <>
struct ValueForm<Vec2> {
    static Value To(Vec2 v) { return class_detail::FloatsTo({{"x", v.x}, {"y", v.y}}); }
    static bool From(const Value& v, Vec2& out) { return class_detail::FloatsFrom(v, {{"x", &out.x}, {"y", &out.y}}); }
};
template <>
struct ValueForm<Vec3> {
    static Value To(Vec3 v) { return class_detail::FloatsTo({{"x", v.x}, {"y", v.y}, {"z", v.z}}); }
    static bool From(const Value& v, Vec3& out) {
        return class_detail::FloatsFrom(v, {{"x", &out.x}, {"y", &out.y}, {"z", &out.z}});
    }
};
template <>
struct ValueForm<Color> {
    static Value To(Color c) { return class_detail::FloatsTo({{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}); }
    static bool From(const Value& v, Color& out) {
        return class_detail::FloatsFrom(v, {{"r", &out.r}, {"g", &out.g}, {"b", &out.b}, {"a", &out.a}});
    }
};
// ---------------------------------------------------------------------------------------------
enum class MemberAccess { Public, NonPublic };

struct MemberInfo {
    std::string name;
    bool isProperty = false;  // a getter and setter; else a field (a data member)
    bool isPublic = true;
    bool listed = false;       // added by a member listing after the class was bound (tests forget these)
    std::type_index type = typeid(void);
    // Typed access, as exactly the member's type. Empty for a property without that half.
    std::function<std::any(const void*)> get;
    std::function<void(void*, const std::any&)> set;
    // Access as an rt::Value; empty when the type has no value form or the half is missing.
    std::function<Value(const void*)> getValue;
    std::function<bool(void*, const Value&)> setValue;

    bool readable() const { return static_cast<bool>(get); }
    bool writable() const { return static_cast<bool>(set); }
};

struct TypeInfo {
    std::string name;      // "Server"
    std::string fullName;  // "QTR.Server"; nested classes joined with "+"
    const TypeInfo* base = nullptr;
    HandlerTable handlers;  // this class's handlers and every base's
    std::type_index cppType = typeid(void);
    bool isComponent = false;
    // From a pointer to the part of an object that is this class to the part that is `base`.
    const void* (*toBase)(const void*) = nullptr;
    // From a component of this class (or of a subclass) to the part that is this class.
    const void* (*fromComponent)(const Component&) = nullptr;
    // Adds a new component of this class to an object; empty for a class that cannot be made
    // without arguments (or is abstract).
    Ref<Component> (*create)(GameObject&) = nullptr;

    bool IsA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
    // This class's own members, in the order declared.
    const std::vector<MemberInfo>& ownMembers() const { return members_; }
    // Every member, the bases' first; a member hidden by one of the same name and kind further
    // down is left out.
    std::vector<const MemberInfo*> AllMembers() const;
    // The member of that name and kind, here or in a base; `self` (a pointer to the part of the
    // object that is this class) is moved to the part that declares it.
    const MemberInfo* FindMember(std::string_view name, bool property, bool publicOnly, const void*& self) const;

private:
    friend class Classes;
    template <class C>
    friend class ClassBinder;
    void AddMember(MemberInfo m);
    std::vector<MemberInfo> members_;
    StringMap<size_t> fields_, properties_;  // index into members_
};

// ---------------------------------------------------------------------------------------------
// Binds the handlers and members of class C into its record.
template <class C>
class ClassBinder {
public:
    ClassBinder(TypeInfo& type, bool listed) : type_(type), listed_(listed) {}

    HandlerTable& handlers() { return type_.handlers; }
    template <class Fn>
    ClassBinder& Handler(std::string name, Fn fn) {
        type_.handlers.Add(std::move(name), fn);
        return *this;
    }

    template <class V>
    ClassBinder& Field(std::string name, V C::*field, MemberAccess access = MemberAccess::Public) {
        MemberInfo m = Start<V>(std::move(name), false, access);
        m.get = [field](const void* p) { return std::any(static_cast<const C*>(p)->*field); };
        m.set = [field](void* p, const std::any& v) { static_cast<C*>(p)->*field = std::any_cast<const V&>(v); };
        if constexpr (HasValueForm<V>) {
            m.getValue = [field](const void* p) { return ValueForm<V>::To(static_cast<const C*>(p)->*field); };
            m.setValue = [field](void* p, const Value& v) {
                V next = static_cast<C*>(p)->*field;
                if (!ValueForm<V>::From(v, next)) return false;
                static_cast<C*>(p)->*field = std::move(next);
                return true;
            };
        }
        type_.AddMember(std::move(m));
        return *this;
    }

    // Getter and setter; either may be null (a read-only or write-only property).
    template <class G, class S>
    ClassBinder& Property(std::string name, G (C::*getter)() const, void (C::*setter)(S)) {
        using V = std::remove_cvref_t<G>;
        static_assert(std::is_same_v<V, std::remove_cvref_t<S>>, "getter and setter disagree on the type");
        MemberInfo m = Start<V>(std::move(name), true, MemberAccess::Public);
        if (getter) {
            m.get = [getter](const void* p) { return std::any(V((static_cast<const C*>(p)->*getter)())); };
            if constexpr (HasValueForm<V>)
                m.getValue = [getter](const void* p) {
                    return ValueForm<V>::To((static_cast<const C*>(p)->*getter)());
                };
        }
        if (setter) {
            m.set = [setter](void* p, const std::any& v) { (static_cast<C*>(p)->*setter)(std::any_cast<const V&>(v)); };
            if constexpr (HasValueForm<V> && std::is_default_constructible_v<V>) {
                // Start from the current value where there is one: a dictionary may carry only
                // some members of a vector.
                m.setValue = [getter, setter](void* p, const Value& v) {
                    V next = getter ? V((static_cast<const C*>(p)->*getter)()) : V{};
                    if (!ValueForm<V>::From(v, next)) return false;
                    (static_cast<C*>(p)->*setter)(std::move(next));
                    return true;
                };
            }
        }
        type_.AddMember(std::move(m));
        return *this;
    }
    template <class G>
    ClassBinder& Property(std::string name, G (C::*getter)() const) {
        return Property(std::move(name), getter, static_cast<void (C::*)(std::remove_cvref_t<G>)>(nullptr));
    }

    // Lookups that find nothing in C go on to B's members (for classes that are not components;
    // a component's base is the one RT_COMPONENT names).
    template <class B>
    ClassBinder& Inherits();

private:
    template <class V>
    MemberInfo Start(std::string name, bool property, MemberAccess access) const {
        MemberInfo m;
        m.name = std::move(name);
        m.isProperty = property;
        m.isPublic = access == MemberAccess::Public;
        m.listed = listed_;
        m.type = typeid(V);
        return m;
    }
    TypeInfo& type_;
    bool listed_;
};

// ---------------------------------------------------------------------------------------------
// The registry of every class record, and the lookups of the automation server and the editor.
// Names are full names ("QTR.Server") or, where unambiguous enough for a person typing them,
// short names ("Server"): a full name is tried first.
class Classes {
public:
    // Every component class linked into the program, sorted by full name.
    static std::vector<const TypeInfo*> ComponentTypes();
    // A component class by full or short name; null (and no log) when there is none.
    static const TypeInfo* Find(std::string_view typeName);
    // The record of a C++ class, or null when it declared nothing.
    static const TypeInfo* Of(std::type_index type);

    // A new component of that type on `go`; none, logged, for an unknown type or one without
    // a factory.
    static Ref<Component> Create(std::string_view typeName, GameObject& go);
    // The first component of `go` that is of that type (or a subclass); none when absent.
    static Ref<Component> FindOn(const GameObject& go, std::string_view typeName);
    // The handler names of a type (its bases' included), sorted; empty, logged, when unknown.
    static std::vector<std::string> HandlerNames(std::string_view typeName);
    // The members of a type, the bases' first; empty, logged, when unknown.
    static std::vector<const MemberInfo*> Properties(std::string_view typeName);

    // A public property (else field) of a live component by name, as a value. None, logged,
    // for an unknown name or a member without a value form.
    static Value Get(const Component& c, std::string_view member);
    // Writes it; false, logged and nothing changed, for an unknown name, a read-only member or
    // a value of a kind the member cannot take.
    static bool Set(Component& c, std::string_view member, const Value& value);

    // --- for RT_COMPONENT and member listings
    template <class C, class BaseSelf>
    static const TypeInfo& RegisterComponent(const char* name, const char* fullName, const TypeInfo& base);
    static const TypeInfo& RegisterRoot(TypeInfo info);  // rt::Component itself
    // The record of a C++ class, made (nameless, not a component) on first use.
    static TypeInfo& Record(std::type_index type);
    // The member of the object at `self` (of C++ class `type`), searched there and in its bases.
    static const MemberInfo* FindMember(std::type_index type, std::string_view name, bool property, bool publicOnly,
                                        const void*& self);
    // Forgets every member added by a listing after its class was bound, and every record that
    // is not a component class (tests).
    static void ForgetListedMembers();

private:
    static void Index(TypeInfo& t);
};

template <class C>
Ref<Component> CreateComponentOn(GameObject& go);  // Object.h

template <class C, class BaseSelf>
const TypeInfo& Classes::RegisterComponent(const char* name, const char* fullName, const TypeInfo& base) {
    TypeInfo& t = Record(typeid(C));
    t.name = name;
    t.fullName = fullName;
    t.base = &base;
    t.isComponent = true;
    t.toBase = [](const void* p) -> const void* { return static_cast<const BaseSelf*>(static_cast<const C*>(p)); };
    t.fromComponent = [](const Component& c) -> const void* { return static_cast<const C*>(&c); };
    if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>) t.create = &CreateComponentOn<C>;
    t.handlers = base.handlers;
    C::BindHandlers(t.handlers);
    if constexpr (requires { static_cast<void (*)(ClassBinder<C>&)>(&C::Bind); }) {
        ClassBinder<C> binder(t, false);
        C::Bind(binder);
    }
    Index(t);
    return t;
}

template <class C>
template <class B>
ClassBinder<C>& ClassBinder<C>::Inherits() {
    static_assert(std::is_base_of_v<B, C>, "not a base");
    if (type_.isComponent) return *this;  // a component's chain is the one RT_COMPONENT names
    if constexpr (std::is_base_of_v<Component, B>) B::StaticType();  // the component's own record
    type_.base = &Classes::Record(typeid(B));
    type_.toBase = [](const void* p) -> const void* { return static_cast<const B*>(static_cast<const C*>(p)); };
    return *this;
}

}  // namespace rt
