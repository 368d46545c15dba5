#pragma once
// Root objects of the single service components.
#include "runtime/kernel/Object.h"

namespace API {

// The topmost ancestor of `go` (itself for a root).
rt::Ref<rt::GameObject> RootOf(rt::GameObject& go);

// A later duplicate of a service removes its own root object. When that root also holds the
// live instance, only the duplicate's own object goes, so the instance survives.
void DestroyDuplicateRoot(rt::Component& duplicate, const rt::Component* instance);

}  // namespace API
