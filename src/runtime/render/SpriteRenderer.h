#pragma once
// A sprite of a sprite collection, drawn as a quad mesh.
//
// State: the collection, the current sprite (id and name), colour, flip x/y, a sprite scale
// (3 floats, applied to the quad's positions, separate from the transform) and the sorting order
// of the Renderer base. Every change rebuilds the mesh at once, so mesh() and bounds() are always
// current:
//   vertices  = the definition's positions times scale (x negated with flipX, y with flipY);
//   uvs       = the definition's uvs;  colours = the sprite colour on every vertex;
//   triangles = the definition's indices (winding reversed when exactly one axis is flipped).
// Subclasses (sliced, tiled and progress sprites) override Build() to lay out their own mesh.
// The mesh is also this object's MeshFilter mesh (a filter is added when the sprite wakes and
// none exists), so components that reshape a sprite's mesh find it there.
// The shared material is the collection's.
// A sprite name the collection lacks is refused with an error and the sprite stays as it was.
#include <memory>
#include <string>
#include <string_view>

#include "runtime/render/Mesh.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/SpriteCollection.h"

namespace rt {

class SpriteRenderer : public Renderer {
    RT_COMPONENT(SpriteRenderer, Renderer, "rt.SpriteRenderer")
public:
    SpriteRenderer();
    // A sprite of `collection` (the first image when `spriteName` is empty or unknown).
    SpriteRenderer(std::shared_ptr<SpriteCollection> collection, std::string_view spriteName = {});

    const std::shared_ptr<SpriteCollection>& collection() const { return collection_; }
    // Keeps the sprite id when the new collection has it, else its first image.
    void SetCollection(std::shared_ptr<SpriteCollection> c);
    // Loads the collection by name (SpriteCollection::Load); false when it is missing.
    bool SetCollection(std::string_view collectionName);

    int spriteId() const { return spriteId_; }
    bool SetSpriteId(int id);
    // The current definition's name; empty without one.
    const std::string& spriteName() const;
    bool SetSprite(std::string_view name);
    bool SetSprite(std::shared_ptr<SpriteCollection> c, std::string_view name);
    const SpriteDefinition* CurrentSprite() const;

    Color color() const { return color_; }
    void SetColor(Color c);
    bool flipX() const { return flipX_; }
    void SetFlipX(bool on);
    bool flipY() const { return flipY_; }
    void SetFlipY(bool on);
    Vec3 scale() const { return scale_; }
    void SetScale(Vec3 s);

    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    Bounds localBounds() const override { return mesh_->bounds(); }
    // Rebuilds the mesh now (the setters call it).
    void ForceBuild() {
        Build();
        ++buildCount_;
    }
    int buildCount() const { return buildCount_; }

protected:
    void Awake() override;
    // Lays out the mesh from the current definition (see the top of this file).
    virtual void Build();
    // Rewrites only the vertex colours.
    virtual void BuildColors();

private:
    std::shared_ptr<SpriteCollection> collection_;
    int spriteId_ = -1;
    Color color_ = Color::White();
    bool flipX_ = false;
    bool flipY_ = false;
    Vec3 scale_{1, 1, 1};
    std::shared_ptr<Mesh> mesh_;
    int buildCount_ = 0;
};

}  // namespace rt
