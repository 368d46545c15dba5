/*
 * Looks up the filter on each call, so a swapped mesh shows at once.
 */
#include "runtime/render/MeshRenderer.h"

namespace rt {

Bounds MeshRenderer::localBounds() const {
    auto filter = GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh()) return {};
    return filter->sharedMesh()->bounds();
}

}  // namespace rt
