/*
 * Handles what renderers share: the list of enabled ones, the material instance and the world
 * bounds. OnEnable and OnDisable maintain a process-wide list of raw pointers, with listed_
 * preventing double entries, and AllEnabled turns it into references. Subclasses supply
 * localBounds, which bounds() carries through the object's matrix.
 */
#include "runtime/render/Renderer.h"

#include <algorithm>

namespace rt {
namespace {
std::vector<Renderer*>& Listed() {
    // Never destroyed: objects still alive when the process exits (the world is a static too)
    // take themselves off this list from their destructors, after ordinary statics are gone.
    static auto* list = new std::vector<Renderer*>();
    return *list;
}
}  // namespace

Bounds TransformBounds(const Mat4& m, const Bounds& local) {
    const Vec3 mn = local.min(), mx = local.max();
    // Starts as a point at the first corner; starting from default bounds would enclose the origin
    // as well.
    Bounds out{m.MultiplyPoint(mn), {}};
    for (int i = 1; i < 8; ++i) {
        // Each bit of i picks max or min on one axis: i = 5 (binary 101) gives max x, min y, max
        // z.
        const Vec3 corner{(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z};
        out.Encapsulate(m.MultiplyPoint(corner));
    }
    return out;
}

Renderer::~Renderer() {
    // Otherwise a renderer destroyed while listed would leave a dangling pointer.
    if (listed_) {
        auto& l = Listed();
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
    }
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    shared_ = std::move(m);
    ownMaterial_ = false;
}

std::shared_ptr<Material> Renderer::material() {
    if (!ownMaterial_) {
        auto copy = shared_ ? std::make_shared<Material>(*shared_) : std::make_shared<Material>();
        copy->SetName(copy->name() + " (Instance)");
        shared_ = std::move(copy);
        ownMaterial_ = true;
    }
    return shared_;
}

void Renderer::SetMaterial(std::shared_ptr<Material> m) {
    shared_ = std::move(m);
    ownMaterial_ = true;
}

Bounds Renderer::bounds() const { return TransformBounds(transform().localToWorldMatrix(), localBounds()); }

std::vector<Ref<Renderer>> Renderer::AllEnabled() {
    std::vector<Ref<Renderer>> out;
    out.reserve(Listed().size());
    for (Renderer* r : Listed()) out.push_back(RefOf(r));
    return out;
}

void Renderer::OnEnable() {
    if (!listed_) {
        Listed().push_back(this);
        listed_ = true;
    }
}

void Renderer::OnDisable() {
    if (listed_) {
        auto& l = Listed();
        // Erasing in place, not swapping with the last, keeps the order of enabling.
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
        listed_ = false;
    }
}

}  // namespace rt
