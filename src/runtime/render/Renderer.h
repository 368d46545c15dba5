#pragma once
// The base of everything drawn in the world: sprites, text meshes, meshes, trails, skeletons.
//
// State callers read: enabled (the component flag), sorting layer and order, the shared
// material and the renderer's own material instance, and bounds.
// bounds() is the world-space box around localBounds() (each kind says what that is) under the
// object's world transform: the eight corners are transformed and enclosed, so a rotated or
// scaled object gets the box that contains it. A renderer with nothing to draw has zero local
// bounds at its origin, so its world bounds are a point at its world position.
// The renderers that are enabled on active objects are listed (in the order they were enabled)
// for the drawing backend; the headless backend draws nothing.
#include <memory>
#include <string>
#include <vector>

#include "runtime/render/Material.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"

namespace rt {

class Renderer : public Component {
    RT_COMPONENT(Renderer, Component, "rt.Renderer")
public:
    ~Renderer() override;

    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    const std::string& sortingLayerName() const { return sortingLayer_; }
    void SetSortingLayerName(std::string name) { sortingLayer_ = std::move(name); }

    // The material shared with other renderers (may be none).
    const std::shared_ptr<Material>& sharedMaterial() const { return shared_; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    // This renderer's own material: on first use a copy of the shared material (named
    // "<name> (Instance)", a default material when there is none) replaces the shared one for
    // this renderer only. Later calls return the same instance.
    std::shared_ptr<Material> material();
    void SetMaterial(std::shared_ptr<Material> m);
    bool hasMaterialInstance() const { return ownMaterial_; }

    // World-space bounds (see the top of this file).
    virtual Bounds bounds() const;
    // The drawn extent in the object's local space.
    virtual Bounds localBounds() const { return {}; }
    // Enabled and on an active object.
    bool isVisible() const { return isActiveAndEnabled(); }

    // Renderers enabled on active objects, in the order they were enabled.
    static std::vector<Ref<Renderer>> AllEnabled();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    int sortingOrder_ = 0;
    std::string sortingLayer_ = "Default";
    std::shared_ptr<Material> shared_;
    bool ownMaterial_ = false;
    bool listed_ = false;
};

// World-space box around a local box under a matrix.
Bounds TransformBounds(const Mat4& m, const Bounds& local);

}  // namespace rt
