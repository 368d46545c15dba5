#pragma once
// Packs the sprite table into one atlas per collection and writes "sprites/<name>.png" and
// "sprites/<name>.json" (the sprite-collection format the runtime reads), and the contact sheet.
#include <string>
#include <vector>

#include "tools/arttool/SpriteTable.h"

namespace ArtTool {

struct Placement {
    const SpriteSpec* spec = nullptr;
    int x = 0, y = 0;  // top-left corner in the atlas, y down
};

struct PackedAtlas {
    const CollectionSpec* collection = nullptr;
    int width = 0, height = 0;
    std::vector<Placement> placements;  // in table order
};

// Shelf packing in table order sorted by height; padding keeps neighbours out of filtering.
PackedAtlas Pack(const CollectionSpec& collection, const std::vector<SpriteSpec>& table, int padding = 2);

// Draws and writes one atlas; false (with a message on standard error) on failure.
bool WriteAtlas(const PackedAtlas& atlas, const std::string& outDir);

// A labelled sheet of every sprite of every atlas, read back from the written PNGs.
bool WriteContactSheet(const std::vector<PackedAtlas>& atlases, const std::string& outDir, const std::string& path);

}  // namespace ArtTool
