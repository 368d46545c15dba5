#pragma once
// Member access by name.
//
// C++ keeps no run-time description of a class's members, so a class that wants its members
// reachable by name lists them once, in the runtime's class registry (a component may instead
// bind them in its `Bind`, runtime/kernel/ClassInfo.h):
//
//   Vornhale::Members::Of<Score>()
//       .Field("best", &Score::best)                                  // a public field
//       .Field("seed", &Score::seed_, Vornhale::MemberAccess::NonPublic)
//       .Property("color", &Score::color, &Score::SetColor);          // getter and setter
//   Vornhale::Members::Of<BonusScore>().Inherits<Score>();            // lookups go on to Score
//
// Lookups use the object's dynamic type (for polymorphic classes) and the bases it names, then the
// static type the caller holds.
// A value is read and written as exactly the member's type: asking for another type throws
// TypeError (a text is a std::string, not a literal). Fields and properties may share a name;
// they are separate members.
#include <any>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"

namespace Vornhale {

// A member that must exist does not (ObjectExt).
struct MemberError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A value is not of the member's type.
struct TypeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using MemberAccess = rt::MemberAccess;

// The member listings live in the runtime's class registry (ClassInfo.h), beside the handlers
// and properties of the component classes: one record per class.
class Members {
public:
    using Member = rt::MemberInfo;
    template <class C>
    using Builder = rt::ClassBinder<C>;

    template <class C>
    static Builder<C> Of() {
        if constexpr (std::is_base_of_v<rt::Component, C>) C::StaticType();  // its bound record first
        return Builder<C>(rt::Classes::Record(typeid(C)), true);
    }

    // The member of the object at `self` (of dynamic type `type`), or null. On success `self` is
    // adjusted to the part of the object that declares the member.
    static const Member* Find(std::type_index type, std::string_view name, bool property, bool publicOnly,
                              const void*& self) {
        return rt::Classes::FindMember(type, name, property, publicOnly, self);
    }
    // Forgets every listed member (tests); the members component classes bind stay.
    static void Clear() { rt::Classes::ForgetListedMembers(); }
};

namespace member_detail {

// What a missing member or an absent value reads as: the type's empty value (a colour is clear).
template <class T>
T Missing() {
    if constexpr (std::is_same_v<T, rt::Color>) {
        return rt::Color{0, 0, 0, 0};
    } else {
        return T{};
    }
}

template <class S>
const void* Self(const S& s) {
    if constexpr (std::is_polymorphic_v<S>) {
        return dynamic_cast<const void*>(&s);
    } else {
        return &s;
    }
}

template <class S>
std::type_index TypeOf(const S& s) {
    return typeid(s);  // the dynamic type for a polymorphic class
}

std::string Describe(std::type_index type, std::string_view name);

// The member in the listing of the object's dynamic type (and the bases it names), else in that of
// the static type S: a class that lists nothing of its own still shows its listed base's members.
// `self` is the part of the object that declares the member.
template <class S>
const Members::Member* FindIn(const S& s, std::string_view name, bool property, bool publicOnly, const void*& self) {
    self = Self(s);
    if (const auto* m = Members::Find(TypeOf(s), name, property, publicOnly, self)) return m;
    if (TypeOf(s) == std::type_index(typeid(S))) return nullptr;
    self = &s;
    return Members::Find(typeid(S), name, property, publicOnly, self);
}

template <class T>
T Read(const Members::Member& m, const void* self, std::string_view name, std::type_index type) {
    if (m.type != typeid(T)) throw TypeError("member " + Describe(type, name) + " is not of the requested type");
    if (!m.get) return Missing<T>();
    return std::any_cast<T>(m.get(self));
}

template <class T>
void Write(const Members::Member& m, const void* self, const T& value, std::string_view name, std::type_index type) {
    if (m.type != typeid(T)) throw TypeError("member " + Describe(type, name) + " is not of the given type");
    if (!m.set) throw MemberError("property " + Describe(type, name) + " cannot be written");
    m.set(const_cast<void*>(self), std::any(value));
}

// The shared accessors of both scene-object classes: field first, then property.
template <class T, class S>
T GetFieldOrProperty(const S& target, std::string_view name) {
    const auto type = TypeOf(target);
    const void* self = nullptr;
    if (const auto* m = FindIn(target, name, false, true, self)) return Read<T>(*m, self, name, type);
    if (const auto* m = FindIn(target, name, true, true, self)) return Read<T>(*m, self, name, type);
    return Missing<T>();
}

template <class T, class S>
void SetFieldAndProperty(S& target, std::string_view name, const T& value) {
    const auto type = TypeOf(target);
    const void* self = nullptr;
    if (const auto* m = FindIn(target, name, false, true, self)) Write(*m, self, value, name, type);
    if (const auto* m = FindIn(target, name, true, true, self)) Write(*m, self, value, name, type);
}

}  // namespace member_detail

// The narrow accessors: public properties only, and any instance field by SetFieldValue.
class ObjectExt {
public:
    // Throws MemberError when the public property is missing, TypeError for another type.
    template <class T, class S>
    static T GetPropValue(const S& src, std::string_view propName) {
        const auto type = member_detail::TypeOf(src);
        const void* self = nullptr;
        const auto* m = member_detail::FindIn(src, propName, true, true, self);
        if (!m) throw MemberError("no public property " + member_detail::Describe(type, propName));
        return member_detail::Read<T>(*m, self, propName, type);
    }
    template <class T, class S>
    static void SetPropValue(S& src, std::string_view propName, const T& val) {
        const auto type = member_detail::TypeOf(src);
        const void* self = nullptr;
        const auto* m = member_detail::FindIn(src, propName, true, true, self);
        if (!m) throw MemberError("no public property " + member_detail::Describe(type, propName));
        member_detail::Write(*m, self, val, propName, type);
    }
    // Writes the instance field of that name, public or not; MemberError when there is none.
    template <class T, class S>
    static void SetFieldValue(S& src, std::string_view propName, const T& val) {
        const auto type = member_detail::TypeOf(src);
        const void* self = nullptr;
        const auto* m = member_detail::FindIn(src, propName, false, false, self);
        if (!m) throw MemberError("no field " + member_detail::Describe(type, propName));
        member_detail::Write(*m, self, val, propName, type);
    }
    template <class S>
    static bool HasProperty(const S& src, std::string_view propName) {
        const void* self = nullptr;
        return member_detail::FindIn(src, propName, true, true, self) != nullptr;
    }
};

}  // namespace Vornhale
