#pragma once
// The widget factory: Widget::Create<T>() makes an instance of the template "widgets/<name>",
// where <name> is T's type name with every "Handler" removed, and returns its T. A missing
// template, or an instance without a T, logs an error and gives none (the instance is removed).
// Template names are looked up in the template registry only.
#include <string>
#include <unordered_set>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/store/Resources.h"

class Widget {
public:
    static std::string TemplateName(const std::string& typeName);

    template <class T>
    static rt::Ref<T> Create() {
        auto go = Instantiate(TemplateName(T::StaticType().name));
        if (!go) return {};
        auto c = go->template GetComponent<T>();
        if (!c) {
            rt::Log::Error("Widget.Create Fail : " + T::StaticType().fullName);
            rt::DestroyImmediate(go);
        }
        return c;
    }

    // Names found so far (the registry is asked again for a name it lacked).
    static inline std::unordered_set<std::string> resourceCache;

private:
    static rt::Ref<rt::GameObject> Instantiate(const std::string& name);
};
