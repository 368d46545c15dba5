#pragma once
// One-coordinate edits of a transform's local position and scale, and typed child lookup.
#include <string_view>

#include "runtime/kernel/Object.h"

namespace Vornhale {

class TransformExt {
public:
    static void SetLocalPositionX(rt::Transform& t, float x);
    static void SetLocalPositionY(rt::Transform& t, float y);
    static void SetLocalPositionZ(rt::Transform& t, float z);
    static void AddLocalPositionX(rt::Transform& t, float dx);
    static void AddLocalPositionY(rt::Transform& t, float dy);
    static void AddLocalPositionZ(rt::Transform& t, float dz);
    // Replaces x and y, keeps z.
    static void SetLocalPositionXY(rt::Transform& t, float x, float y);
    static void SetLocalScaleXY(rt::Transform& t, float x, float y);

    // The T component of the descendant at `path` ("Panel/Button"), or none when there is no
    // such child.
    template <class T>
    static rt::Ref<T> GetChildComponentNamed(const rt::Transform& parent, std::string_view path) {
        auto child = parent.gameObject().FindChild(path);
        return child ? child->GetComponent<T>() : rt::Ref<T>();
    }
};

}  // namespace Vornhale
