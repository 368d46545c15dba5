/*
 * Climbs parent links to the top of a hierarchy and uses that root to decide how much of a
 * duplicate service to destroy.
 */
#include "services/ServiceRoot.h"

namespace API {

rt::Ref<rt::GameObject> RootOf(rt::GameObject& go) {
    rt::GameObject* g = &go;
    while (g->parentPtr()) g = g->parentPtr();
    return rt::RefOf(g);
}

void DestroyDuplicateRoot(rt::Component& duplicate, const rt::Component* instance) {
    rt::Ref<rt::GameObject> root = RootOf(duplicate.gameObject());
    if (instance && root && instance->gameObject().IsChildOf(*root.get())) {
        rt::Destroy(duplicate.gameObjectRef());
        return;
    }
    // A null instance also ends here.
    rt::Destroy(root);
}

}  // namespace API
