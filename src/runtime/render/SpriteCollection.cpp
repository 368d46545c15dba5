/*
 * Turns sprite sheet JSON into ready-made quads: corner positions in local units, bounds and
 * texture coordinates for each named region. Load finds the resource and caches the result,
 * FromJson checks each entry and fills a Layout, SpriteDefinition::Make computes the geometry from
 * it, and Add stores it under an index that serves as its id. A bad sprite is skipped and a bad
 * optional field is reported, while a missing texture size rejects the collection. The texture
 * itself is created on the first call of texture().
 */
#include "runtime/render/SpriteCollection.h"

#include <cmath>
#include <map>
#include <string>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "runtime/render/Texture2D.h"
#include "runtime/kernel/Resets.h"

namespace rt {
namespace {

using Json = nlohmann::ordered_json;

// The first call also registers the reset hook. The transparent std::less<> allows lookups by
// string_view without a temporary string.
std::map<std::string, std::shared_ptr<SpriteCollection>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<SpriteCollection>, std::less<>> cache;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Resets::Add("SpriteCollection", [] { SpriteCollection::ClearCache(); }, Resets::World);
    }
    return cache;
}

bool Finite(float v) { return std::isfinite(v); }

bool ReadVec2(const Json& j, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return Finite(out.x) && Finite(out.y);
}

// Reads x, y, width, height in that order. Only the shape and finiteness are checked here; the
// caller judges signs and limits.
bool ReadRect(const Json& j, Rect& out) {
    if (!j.is_array() || j.size() != 4) return false;
    for (auto& v : j)
        if (!v.is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
    return Finite(out.x) && Finite(out.y) && Finite(out.width) && Finite(out.height);
}

// The result is a divisor in Make, so zero, negative, NaN and infinite densities all become 100.
float SafePpu(float ppu) { return ppu > 0 && Finite(ppu) ? ppu : 100.0f; }

}  // namespace

Vec2 SpriteDefinition::pixelSize() const {
    // Element 1 is the untrimmed size in local units, and dividing by the size of one texel gives
    // pixels again: 0.64 / 0.01 = 64.
    const Vec3 s = untrimmedBoundsData[1];
    return {texelSize.x > 0 ? s.x / texelSize.x : 0, texelSize.y > 0 ? s.y / texelSize.y : 0};
}

SpriteDefinition SpriteDefinition::Make(std::string name, const Layout& l) {
    SpriteDefinition d;
    d.name = std::move(name);
    d.flipped = l.flipped;
    d.atlasRect = l.atlasRect;
    d.pivot = l.pivot;
    d.border = l.border;
    const float ppu = SafePpu(l.pixelsPerUnit);
    d.texelSize = {1.0f / ppu, 1.0f / ppu};

    // The upright image's own size: a turned image is stored with its sides swapped.
    const bool turned = l.flipped != SpriteFlipMode::None;
    // The atlas stores a turned image on its side, so a 32 x 64 box holds an upright image 64 wide
    // and 32 high.
    const float iw = turned ? l.atlasRect.height : l.atlasRect.width;
    const float ih = turned ? l.atlasRect.width : l.atlasRect.height;
    const float fw = l.trimmed ? l.fullSize.x : iw;
    const float fh = l.trimmed ? l.fullSize.y : ih;
    const Vec2 off = l.trimmed ? l.trimOffset : Vec2{};

    // The pivot is a fraction of the full image and becomes the origin; the trim offset places the
    // kept part inside that image. With density 100, full size 100 x 50, offset (10, 5), pivot
    // (0.5, 0.5) and a kept part of 40 x 20, x0 is (10 - 50) / 100 = -0.4 and y0 is (5 - 25) / 100
    // = -0.2, so the opposite corner lands on (0, 0).
    const float x0 = (off.x - l.pivot.x * fw) / ppu, y0 = (off.y - l.pivot.y * fh) / ppu;
    const float x1 = x0 + iw / ppu, y1 = y0 + ih / ppu;
    // The corners run (x0, y0), (x1, y0), (x0, y1), (x1, y1); the uvs below must keep the same
    // order.
    d.positions = {Vec3{x0, y0, 0}, Vec3{x1, y0, 0}, Vec3{x0, y1, 0}, Vec3{x1, y1, 0}};
    // Both bounds pairs hold a centre and a full size, not half sizes as Sprite::bounds does. This
    // one covers the kept part, the untrimmed one the whole image.
    d.boundsData = {Vec3{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, 0}, Vec3{iw / ppu, ih / ppu, 0}};
    d.untrimmedBoundsData = {Vec3{(0.5f - l.pivot.x) * fw / ppu, (0.5f - l.pivot.y) * fh / ppu, 0},
                             Vec3{fw / ppu, fh / ppu, 0}};

    // An unset texture size falls back to 1 to avoid dividing by zero. Normally a box at x 64, 32
    // wide, in a 256 texture spans u 0.25 to 0.375.
    const float tw = l.textureSize.x > 0 ? l.textureSize.x : 1, th = l.textureSize.y > 0 ? l.textureSize.y : 1;
    const float u0 = l.atlasRect.x / tw, v0 = l.atlasRect.y / th;
    const float u1 = (l.atlasRect.x + l.atlasRect.width) / tw, v1 = (l.atlasRect.y + l.atlasRect.height) / th;
    switch (l.flipped) {
        case SpriteFlipMode::None: d.uvs = {Vec2{u0, v0}, Vec2{u1, v0}, Vec2{u0, v1}, Vec2{u1, v1}}; break;
        // The upright image's width runs along v here: its first two corners share u1 and go from
        // v0 to v1. The clockwise case takes u0 and goes from v1 to v0, the opposite quarter turn.
        case SpriteFlipMode::Turned: d.uvs = {Vec2{u1, v0}, Vec2{u1, v1}, Vec2{u0, v0}, Vec2{u0, v1}}; break;
        case SpriteFlipMode::TurnedClockwise: d.uvs = {Vec2{u0, v1}, Vec2{u0, v0}, Vec2{u1, v1}, Vec2{u1, v0}}; break;
    }
    return d;
}

// The initialisers after the first read name_, because the parameter has been moved from by then;
// this relies on name_ being declared ahead of them in the class.
SpriteCollection::SpriteCollection(std::string name, int textureWidth, int textureHeight, float pixelsPerUnit)
    : name_(std::move(name)),
      textureName_(name_),
      image_("sprites/" + name_ + ".png"),
      texW_(std::max(1, textureWidth)),
      texH_(std::max(1, textureHeight)),
      ppu_(SafePpu(pixelsPerUnit)),
      material_(std::make_shared<Material>(name_)) {}

std::shared_ptr<SpriteCollection> SpriteCollection::Load(std::string_view name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const std::string resource = "sprites/" + std::string(name);
    if (!Resources::IsSafeName(resource) || !Resources::Exists(resource)) {
        Log::Error("Sprite collection not found: " + std::string(name));
        return nullptr;
    }
    auto json = Resources::LoadJson(resource);
    if (!json) {
        Log::Error("Sprite collection " + std::string(name) + " is not valid JSON");
        return nullptr;
    }
    auto c = FromJson(*json, std::string(name));
    // Cached under the requested name, even if the file gives another one. A failed load is not
    // remembered and will be tried again.
    if (c) cache.emplace(std::string(name), c);
    return c;
}

std::shared_ptr<SpriteCollection> SpriteCollection::FromJson(const nlohmann::ordered_json& j, std::string name) {
    if (!j.is_object()) {
        Log::Error("Sprite collection " + name + " is not an object");
        return nullptr;
    }
    // Messages use the requested name, while the collection carries the name from the file if
    // there is one.
    std::string shown = name;
    if (auto it = j.find("name"); it != j.end() && it->is_string()) shown = it->get<std::string>();
    int w = 0, h = 0;
    std::string texName = shown;
    std::string image;
    if (auto t = j.find("texture"); t != j.end() && t->is_object()) {
        if (auto v = t->find("width"); v != t->end() && v->is_number_integer()) w = v->get<int>();
        if (auto v = t->find("height"); v != t->end() && v->is_number_integer()) h = v->get<int>();
        if (auto v = t->find("name"); v != t->end() && v->is_string()) texName = v->get<std::string>();
        if (auto v = t->find("image"); v != t->end() && v->is_string()) image = v->get<std::string>();
    }
    // An absent or non-integer size is still 0 here and is refused too. Both sides are needed to
    // scale the uvs and to check every box.
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
        Log::Error("Sprite collection " + name + " has no valid texture size");
        return nullptr;
    }
    float ppu = 100;
    if (auto v = j.find("pixelsPerUnit"); v != j.end() && v->is_number()) ppu = v->get<float>();
    auto c = std::make_shared<SpriteCollection>(shown, w, h, ppu);
    c->textureName_ = texName;
    // The constructor derived the image path from the collection's name; the texture may have its
    // own name, so the path is built again.
    c->image_ = "sprites/" + texName + ".png";
    if (!image.empty()) {
        // The name is looked up among the resources only, never as a path of its own.
        if (Resources::IsSafeName(image)) c->image_ = image;
        else Log::Warning("Sprite collection " + name + ": texture image ignored");
    }

    auto sprites = j.find("sprites");
    // A missing sprite list is no error: the collection comes back empty.
    if (sprites == j.end() || !sprites->is_array()) return c;
    size_t index = 0;
    for (auto& s : *sprites) {
        // The index counts skipped entries too, so it matches the position in the file's array,
        // starting at 0.
        const std::string where = "Sprite collection " + name + ", sprite " + std::to_string(index++);
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty()) {
            Log::Warning(where + ": no name, skipped");
            continue;
        }
        SpriteDefinition::Layout l;
        l.textureSize = {static_cast<float>(w), static_cast<float>(h)};
        // The density already corrected by the constructor, not the raw value from the file.
        l.pixelsPerUnit = c->ppu_;
        // ReadRect has to succeed before the limits mean anything. A box at x 200, 100 wide, ends
        // at 300 and is skipped in a 256 texture.
        if (!s.contains("rect") || !ReadRect(s["rect"], l.atlasRect) || l.atlasRect.width <= 0 ||
            l.atlasRect.height <= 0 || l.atlasRect.x < 0 || l.atlasRect.y < 0 || l.atlasRect.xMax() > w ||
            l.atlasRect.yMax() > h) {
            Log::Warning(where + ": no box inside the texture, skipped");
            continue;
        }
        if (s.contains("pivot") && !ReadVec2(s["pivot"], l.pivot)) Log::Warning(where + ": pivot ignored");
        // This must be read before the border, whose check depends on whether the image is turned.
        // Anything but an integer becomes -1 and is reported like a mode out of range.
        if (auto f = s.find("flipped"); f != s.end()) {
            const int mode = f->is_number_integer() ? f->get<int>() : -1;
            if (mode < 0 || mode > 2) Log::Warning(where + ": flip mode ignored");
            else l.flipped = static_cast<SpriteFlipMode>(mode);
        }
        if (auto b = s.find("border"); b != s.end()) {
            // Borders count in the upright image, so they must fit inside its sides.
            const bool turned = l.flipped != SpriteFlipMode::None;
            const float iw = turned ? l.atlasRect.height : l.atlasRect.width;
            const float ih = turned ? l.atlasRect.width : l.atlasRect.height;
            bool ok = b->is_array() && b->size() == 4;
            std::array<float, 4> v{};
            // The first bad value ends the loop, and the type is tested before get<float>, which
            // throws on a non-number.
            for (size_t i = 0; ok && i < 4; ++i) {
                ok = (*b)[i].is_number() && Finite((*b)[i].get<float>()) && (*b)[i].get<float>() >= 0;
                if (ok) v[i] = (*b)[i].get<float>();
            }
            // Values 0 and 2 share the width, 1 and 3 the height. On a turned 32 x 64 box, 30 + 30
            // fits the upright width of 64. A border that fails is dropped whole.
            if (ok && v[0] + v[2] <= iw && v[1] + v[3] <= ih) l.border = v;
            else Log::Warning(where + ": border ignored");
        }
        if (auto t = s.find("trim"); t != s.end()) {
            Vec2 off, size;
            // Offset and size only make sense together, so if either is missing or invalid the
            // sprite is treated as untrimmed.
            if (t->is_object() && t->contains("offset") && t->contains("size") && ReadVec2((*t)["offset"], off) &&
                ReadVec2((*t)["size"], size) && size.x > 0 && size.y > 0) {
                l.trimmed = true;
                l.trimOffset = off;
                l.fullSize = size;
            } else {
                Log::Warning(where + ": trim ignored");
            }
        }
        SpriteDefinition def = SpriteDefinition::Make(s["name"].get<std::string>(), l);
        // Ids count only the sprites kept, so they can differ from the positions in the file.
        c->Add(std::move(def));
    }
    return c;
}

void SpriteCollection::Register(std::shared_ptr<SpriteCollection> c) {
    if (!c) return;
    // Replaces a collection already cached under this name, and a later Load of it returns this
    // one without looking for a resource. std::move is only a cast, so c is still set when its
    // name is read for the key.
    Cache()[c->name()] = std::move(c);
}

void SpriteCollection::ClearCache() { Cache().clear(); }

int SpriteCollection::Add(SpriteDefinition def) {
    // The id is the index the definition is about to get, so it is taken before the push. The name
    // is copied into byName_ before def is moved away. A repeated name still gets its own id but
    // is found only through that id.
    const int id = Count();
    byName_.try_emplace(def.name, id);  // the first of a repeated name wins
    defs_.push_back(std::move(def));
    return id;
}

// The box is used as given, without the limit checks of FromJson, so the caller must pass one
// inside the texture.
int SpriteCollection::AddRegion(std::string name, Rect atlasRect, Vec2 pivot, SpriteFlipMode flipped) {
    SpriteDefinition::Layout l;
    l.atlasRect = atlasRect;
    l.textureSize = {static_cast<float>(texW_), static_cast<float>(texH_)};
    l.pixelsPerUnit = ppu_;
    l.pivot = pivot;
    l.flipped = flipped;
    return Add(SpriteDefinition::Make(std::move(name), l));
}

int SpriteCollection::GetSpriteIdByName(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? -1 : it->second;
}

const SpriteDefinition* SpriteCollection::GetDefinition(int id) const {
    return IsValidSpriteId(id) ? &defs_[static_cast<size_t>(id)] : nullptr;
}

const SpriteDefinition* SpriteCollection::FindDefinition(std::string_view name) const {
    // An unknown name arrives as -1 and relies on IsValidSpriteId refusing it to come back as
    // null.
    return GetDefinition(GetSpriteIdByName(name));
}

std::shared_ptr<Texture2D> SpriteCollection::texture() {
    // Created once and then shared by all callers. The material gets its main texture only here,
    // so until the first call this class has not given it one.
    if (!texture_) {
        texture_ = Texture2D::Create(texW_, texH_);
        texture_->SetName(textureName_);
        texture_->SetImageResource(image_);
        material_->SetMainTexture(texture_);
    }
    return texture_;
}

}  // namespace rt
