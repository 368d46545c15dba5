/*
 * Builds canvas sprites from a texture region or a collection's definition, and works out their
 * bounds in local units from the pixel rect, pivot and density.
 */
#include "runtime/render/Sprite.h"

#include <cmath>

#include "runtime/render/SpriteCollection.h"
#include "runtime/render/Texture2D.h"

namespace rt {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vec2 pivot, float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->texture_ = std::move(texture);
    s->rect_ = rect;
    s->pivot_ = pivot;
    // Keeps ppu_ above zero, since bounds() divides by it.
    s->ppu_ = pixelsPerUnit > 0 && std::isfinite(pixelsPerUnit) ? pixelsPerUnit : 100.0f;
    if (s->texture_) s->name_ = s->texture_->name();
    return s;
}

std::shared_ptr<Sprite> Sprite::FromCollection(const std::shared_ptr<SpriteCollection>& collection,
                                               std::string_view spriteName) {
    if (!collection) return nullptr;
    const SpriteDefinition* d = collection->FindDefinition(spriteName);
    if (!d) return nullptr;
    // The image's upright size: a turned image is stored with its sides swapped.
    Rect r = d->atlasRect;
    if (d->turned()) std::swap(r.width, r.height);
    auto s = Create(collection->texture(), r, d->pivot, collection->pixelsPerUnit());
    // Replaces the texture's name that Create has just put in.
    s->name_ = d->name;
    s->border_ = d->border;
    return s;
}

Bounds Sprite::bounds() const {
    const Vec2 size{rect_.width / ppu_, rect_.height / ppu_};
    // A 200 x 100 rect at density 100 with pivot (0.5, 0) has size 2 x 1, so its centre is (0,
    // 0.5) and its half sizes (1, 0.5).
    return {{(0.5f - pivot_.x) * size.x, (0.5f - pivot_.y) * size.y, 0}, {size.x / 2, size.y / 2, 0}};
}

}  // namespace rt
