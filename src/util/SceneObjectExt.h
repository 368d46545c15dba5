#pragma once
// Scene-object creation and lookup.
#include <string>
#include <string_view>

#include "runtime/kernel/Object.h"
#include "util/ObjectExt.h"

namespace Vornhale {

class SceneObjectExt {
public:
    // A new object named with T's full type name, kept across scene changes, carrying a new T;
    // returns that component.
    template <class T>
    static rt::Ref<T> CreateTemporaryObjectWithComponent() {
        rt::Ref<rt::GameObject> go = rt::GameObject::Create(T::StaticType().fullName);
        rt::DontDestroyOnLoad(go);
        return go->AddComponent<T>();
    }
    // The same, then placed under `parent`.
    template <class T>
    static rt::Ref<T> CreateTemporaryObjectWithComponent(const rt::Ref<rt::GameObject>& parent) {
        auto comp = CreateTemporaryObjectWithComponent<T>();
        if (comp) comp->gameObject().SetParent(parent);
        return comp;
    }
    // The object's T component, or a new one added to it; none for a none object.
    template <class T>
    static rt::Ref<T> GetOrCreateComponent(const rt::Ref<rt::GameObject>& go) {
        if (!go) return {};
        if (auto c = go->GetComponent<T>()) return c;
        return go->AddComponent<T>();
    }
    // A new object of that name under `parent`, at local position (0, 0, 0).
    static rt::Ref<rt::GameObject> CreateObjectWithName(const rt::Ref<rt::GameObject>& parent, std::string name);
    // The descendant at the path `name`, else one created as by CreateObjectWithName.
    static rt::Ref<rt::GameObject> GetOrCreateObjectWithName(const rt::Ref<rt::GameObject>& parent, std::string name);

    // Member access by name (ObjectExt.h): the public field of that name, else the public
    // property; neither gives the type's empty value (a clear colour, a none handle). A member of
    // another type throws TypeError.
    template <class T, class S>
    static T GetPropValue(const S& target, std::string_view name) {
        return member_detail::GetFieldOrProperty<T>(target, name);
    }
    // Writes the public field of that name if there is one, and the public property of that name
    // if there is one.
    template <class T, class S>
    static void SetPropValue(S& target, std::string_view name, const T& val) {
        member_detail::SetFieldAndProperty(target, name, val);
    }
};

}  // namespace Vornhale
