/*
 * Turns the current definition of a sprite collection into a quad mesh that the object's
 * MeshFilter also shows. Most setters store the new state and then call ForceBuild, which runs the
 * virtual Build; a colour change takes the shorter path through BuildColors. The sprite is held as
 * an id and looked up in the collection on each build, so a setter that swaps the collection must
 * settle the id before it rebuilds.
 */
#include "runtime/render/SpriteRenderer.h"

#include <utility>

#include "runtime/kernel/Log.h"
#include "runtime/render/MeshFilter.h"

namespace rt {
namespace {
// spriteName() returns a reference, so the empty answer needs an object that outlives the call.
const std::string kNoName;
}

SpriteRenderer::SpriteRenderer() : mesh_(std::make_shared<Mesh>("Sprite")) {}

SpriteRenderer::SpriteRenderer(std::shared_ptr<SpriteCollection> collection, std::string_view spriteName)
    : SpriteRenderer() {
    collection_ = std::move(collection);
    if (collection_) {
        SetSharedMaterial(collection_->material());
        // An empty name skips the lookup and an unknown one gives -1; both fall back to the first
        // definition. With an empty collection the id stays -1 and the mesh is left empty.
        const int id = spriteName.empty() ? -1 : collection_->GetSpriteIdByName(spriteName);
        spriteId_ = id >= 0 ? id : collection_->FirstValidDefinitionIndex();
    }
    // During construction the virtual call reaches SpriteRenderer::Build, so a subclass's own
    // layout does not run here.
    ForceBuild();
}

void SpriteRenderer::Awake() {
    auto filter = GetComponent<MeshFilter>();
    if (!filter) filter = gameObject().AddComponent<MeshFilter>();
    // Build refills this same Mesh object instead of replacing it, so handing it over once is
    // enough.
    filter->SetMesh(mesh_);
}

void SpriteRenderer::SetCollection(std::shared_ptr<SpriteCollection> c) {
    collection_ = std::move(c);
    if (collection_) {
        SetSharedMaterial(collection_->material());
        // The id is kept by number, not by name, so the same id may show a different image
        // afterwards.
        if (!collection_->IsValidSpriteId(spriteId_)) spriteId_ = collection_->FirstValidDefinitionIndex();
    } else {
        spriteId_ = -1;
    }
    ForceBuild();
}

bool SpriteRenderer::SetCollection(std::string_view collectionName) {
    auto c = SpriteCollection::Load(collectionName);
    if (!c) return false;
    SetCollection(std::move(c));
    return true;
}

bool SpriteRenderer::SetSpriteId(int id) {
    if (!collection_ || !collection_->IsValidSpriteId(id)) {
        Log::Error("Sprite id " + std::to_string(id) + " not found in sprite collection " +
                   (collection_ ? collection_->name() : std::string("(none)")));
        return false;
    }
    if (id != spriteId_) {
        spriteId_ = id;
        ForceBuild();
    }
    return true;
}

const std::string& SpriteRenderer::spriteName() const {
    const SpriteDefinition* d = CurrentSprite();
    return d ? d->name : kNoName;
}

bool SpriteRenderer::SetSprite(std::string_view name) {
    const int id = collection_ ? collection_->GetSpriteIdByName(name) : -1;
    if (id < 0) {
        Log::Error("Sprite \"" + std::string(name) + "\" not found in sprite collection " +
                   (collection_ ? collection_->name() : std::string("(none)")));
        return false;
    }
    return SetSpriteId(id);
}

bool SpriteRenderer::SetSprite(std::shared_ptr<SpriteCollection> c, std::string_view name) {
    const int id = c ? c->GetSpriteIdByName(name) : -1;
    if (id < 0) {
        Log::Error("Sprite \"" + std::string(name) + "\" not found in sprite collection " +
                   (c ? c->name() : std::string("(none)")));
        return false;
    }
    // The id was already found in the new collection, so a failed lookup leaves the old state
    // whole. The rebuild does not depend on the id changing, because an equal id can mean another
    // image here.
    collection_ = std::move(c);
    SetSharedMaterial(collection_->material());
    spriteId_ = id;
    ForceBuild();
    return true;
}

const SpriteDefinition* SpriteRenderer::CurrentSprite() const {
    return collection_ ? collection_->GetDefinition(spriteId_) : nullptr;
}

void SpriteRenderer::SetColor(Color c) {
    if (c == color_) return;
    color_ = c;
    // This bypasses ForceBuild, so buildCount() does not rise for a colour change.
    BuildColors();
}

void SpriteRenderer::SetFlipX(bool on) {
    if (on == flipX_) return;
    flipX_ = on;
    ForceBuild();
}

void SpriteRenderer::SetFlipY(bool on) {
    if (on == flipY_) return;
    flipY_ = on;
    ForceBuild();
}

void SpriteRenderer::SetScale(Vec3 s) {
    if (s == scale_) return;
    scale_ = s;
    ForceBuild();
}

void SpriteRenderer::Build() {
    const SpriteDefinition* d = CurrentSprite();
    // Clearing comes before the null check, so losing the sprite empties the mesh instead of
    // leaving the old quad.
    mesh_->Clear();
    if (!d) return;
    // Flipping negates coordinates about the local origin: a quad from x -0.2 to 0.8 then spans
    // -0.8 to 0.2 at scale 1.
    const float sx = flipX_ ? -scale_.x : scale_.x, sy = flipY_ ? -scale_.y : scale_.y;
    std::vector<Vec3> v;
    v.reserve(4);
    for (const Vec3& p : d->positions) v.push_back({p.x * sx, p.y * sy, p.z * scale_.z});
    std::vector<int> tris(d->indices.begin(), d->indices.end());
    // A flip on one axis mirrors the quad and would turn its triangles to face the other way; (0,
    // 3, 1) becomes (0, 1, 3) to undo that. Flips on both axes amount to a half turn, which keeps
    // the winding.
    if (flipX_ != flipY_)
        for (size_t i = 0; i + 2 < tris.size(); i += 3) std::swap(tris[i + 1], tris[i + 2]);
    mesh_->SetVertices(std::move(v));
    mesh_->SetUVs({d->uvs.begin(), d->uvs.end()});
    mesh_->SetColors(std::vector<Color>(4, color_));
    mesh_->SetTriangles(std::move(tris));
}

void SpriteRenderer::BuildColors() {
    if (mesh_->vertexCount() == 0) return;
    // The count comes from the mesh, so a subclass layout with more than four vertices is coloured
    // completely.
    mesh_->SetColors(std::vector<Color>(static_cast<size_t>(mesh_->vertexCount()), color_));
}

}  // namespace rt
