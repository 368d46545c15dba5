#pragma once
// Sprite collections (atlases) and their sprite definitions.
//
// A definition describes one image of an atlas as the sprite meshes need it:
//  - positions: the quad corners in local units, 0 = bottom left, 1 = bottom right,
//    2 = top left, 3 = top right (the trimmed image, placed inside the full image by the pivot);
//  - uvs: the texture coordinates of the same four corners;
//  - indices: the six triangle indices of the quad (0, 3, 1, 2, 3, 0);
//  - texelSize: local units per pixel (1 / pixelsPerUnit on both axes);
//  - boundsData / untrimmedBoundsData: [0] the centre, [1] the size of the trimmed quad / of the
//    full image, in local units;
//  - flipped: 0 stored upright; 1 and 2 stored turned a quarter in the atlas, so that the
//    image's horizontal runs along the texture's v axis and its vertical along u. For mode 1
//    the corners map to (u1, v0), (u1, v1), (u0, v0), (u0, v1); for mode 2 to (u0, v1), (u0, v0),
//    (u1, v1), (u1, v0) (corner order as above; u0..u1, v0..v1 the atlas rectangle);
//  - name.
//
// The atlas resource is "sprites/<collection>.json":
//   { "name": "Default",                       (optional; the file name otherwise)
//     "texture": { "name": "Default", "width": 256, "height": 256,
//                  "image": "sprites/Default.png" },  (optional: the image's resource name;
//                                                      "sprites/<texture name>.png" otherwise)
//     "pixelsPerUnit": 100,                    (default 100)
//     "sprites": [
//       { "name": "white", "rect": [x, y, w, h],   (atlas pixels from the bottom-left corner;
//                                                   for a turned image the stored, turned box)
//         "pivot": [0.5, 0.5],                     (fraction of the full image; default centre)
//         "flipped": 0,                            (default 0)
//         "border": [l, b, r, t],                  (optional: nine-slice borders in pixels of
//                                                   the upright image, left, bottom, right, top)
//         "trim": { "offset": [ox, oy], "size": [fw, fh] } }   (optional: where the trimmed image
//     ] }                                                       sits inside the full image)
// The texture may name its picture: "texture": { ..., "image": "sprites/Other.png" } (a resource
// name; anything else is ignored with a warning); by default the drawing backend looks for
// "sprites/<texture name>.png" among the resources.
// Entries with no name, a box outside the texture or an empty box are skipped with a warning; a
// repeated name is kept but lookups by name find the first. Sprite ids are the positions in the
// definition list.
// Loaded collections are cached by name until the engine is reset (Engine::Reset) or
// ClearCache is called.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/render/Material.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/StringHash.h"

namespace rt {

class Texture2D;

enum class SpriteFlipMode { None = 0, Turned = 1, TurnedClockwise = 2 };

struct SpriteDefinition {
    std::string name;
    std::array<Vec3, 4> positions{};
    std::array<Vec2, 4> uvs{};
    std::array<int, 6> indices{0, 3, 1, 2, 3, 0};
    Vec2 texelSize{0.01f, 0.01f};
    std::array<Vec3, 2> boundsData{};
    std::array<Vec3, 2> untrimmedBoundsData{};
    SpriteFlipMode flipped = SpriteFlipMode::None;
    Rect atlasRect;  // the stored box in atlas pixels
    Vec2 pivot{0.5f, 0.5f};  // fraction of the full image
    // Nine-slice borders in pixels of the upright image: left, bottom, right, top (all 0 for a
    // sprite that is not sliced).
    std::array<float, 4> border{};
    int materialId = 0;

    bool turned() const { return flipped != SpriteFlipMode::None; }
    // The full (untrimmed) image size in pixels.
    Vec2 pixelSize() const;

    struct Layout {
        Rect atlasRect;          // stored box in atlas pixels
        Vec2 textureSize;        // atlas width and height in pixels
        float pixelsPerUnit = 100;
        Vec2 pivot{0.5f, 0.5f};  // fraction of the full image
        SpriteFlipMode flipped = SpriteFlipMode::None;
        bool trimmed = false;
        Vec2 trimOffset;  // pixels: the trimmed image's bottom-left inside the full image
        Vec2 fullSize;    // pixels: the full image (when trimmed)
        std::array<float, 4> border{};  // nine-slice borders in pixels: left, bottom, right, top
    };
    // A definition computed from an atlas box (the rules at the top of this file).
    static SpriteDefinition Make(std::string name, const Layout& layout);
};

class SpriteCollection {
public:
    SpriteCollection(std::string name, int textureWidth, int textureHeight, float pixelsPerUnit = 100);

    // The collection "sprites/<name>.json", cached. None (with an error) when it is missing or
    // not a valid atlas.
    static std::shared_ptr<SpriteCollection> Load(std::string_view name);
    // Parses an atlas; none (with an error naming `name`) when it is not one.
    static std::shared_ptr<SpriteCollection> FromJson(const nlohmann::ordered_json& json, std::string name);
    // Puts a collection built in code into the cache under its name (Load then finds it).
    static void Register(std::shared_ptr<SpriteCollection> c);
    static void ClearCache();

    const std::string& name() const { return name_; }
    const std::string& textureName() const { return textureName_; }
    void SetTextureName(std::string n) { textureName_ = std::move(n); }
    // The resource holding the atlas picture ("sprites/<texture name>.png" unless the JSON names one).
    const std::string& imageResource() const { return image_; }
    void SetImageResource(std::string r) { image_ = std::move(r); }
    int textureWidth() const { return texW_; }
    int textureHeight() const { return texH_; }
    float pixelsPerUnit() const { return ppu_; }

    const std::vector<SpriteDefinition>& spriteDefinitions() const { return defs_; }
    int Count() const { return static_cast<int>(defs_.size()); }
    // Adds a definition; returns its id.
    int Add(SpriteDefinition def);
    // Adds the definition of an atlas box in this collection's texture.
    int AddRegion(std::string name, Rect atlasRect, Vec2 pivot = {0.5f, 0.5f},
                  SpriteFlipMode flipped = SpriteFlipMode::None);
    // The id of the first definition of that name, or -1.
    int GetSpriteIdByName(std::string_view name) const;
    bool IsValidSpriteId(int id) const { return id >= 0 && id < Count(); }
    // None for an invalid id or an unknown name.
    const SpriteDefinition* GetDefinition(int id) const;
    const SpriteDefinition* FindDefinition(std::string_view name) const;
    // -1 for an empty collection.
    int FirstValidDefinitionIndex() const { return defs_.empty() ? -1 : 0; }

    // The material every sprite of the collection shares (main colour white, the atlas texture).
    const std::shared_ptr<Material>& material() const { return material_; }
    // The atlas texture (made on first use, transparent, of the atlas size; the drawing backend
    // paints the placeholder art into it).
    std::shared_ptr<Texture2D> texture();

private:
    std::string name_;
    std::string textureName_;
    std::string image_;
    int texW_;
    int texH_;
    float ppu_;
    std::vector<SpriteDefinition> defs_;
    StringMap<int> byName_;
    std::shared_ptr<Material> material_;
    std::shared_ptr<Texture2D> texture_;
};

}  // namespace rt
