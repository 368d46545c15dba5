/*
 * Creates named scene objects under a parent, or reuses a child already found there.
 */
#include "util/SceneObjectExt.h"

#include <utility>

namespace Vornhale {

rt::Ref<rt::GameObject> SceneObjectExt::CreateObjectWithName(const rt::Ref<rt::GameObject>& parent, std::string name) {
    auto go = rt::GameObject::Create(std::move(name), parent);
    if (go) go->transform().SetLocalPosition({0, 0, 0});
    return go;
}

rt::Ref<rt::GameObject> SceneObjectExt::GetOrCreateObjectWithName(const rt::Ref<rt::GameObject>& parent, std::string name) {
    if (parent) {
        // The name is moved only after this lookup fails, because creation still needs it. Without
        // a parent nothing is searched.
        if (auto found = parent->FindChild(name)) return found;
    }
    return CreateObjectWithName(parent, std::move(name));
}

}  // namespace Vornhale
