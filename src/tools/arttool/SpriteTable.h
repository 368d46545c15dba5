#pragma once
// The art tool's table: every sprite it draws, grouped into collections (one atlas each).
// Adding a sprite is one line in SpriteTable() (SpriteTable.cpp): collection, name, size in
// pixels and a painter.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <cairo.h>

namespace ArtTool {

// Draws one sprite into a cairo context of width x height pixels (origin top left, y down).
using Painter = std::function<void(cairo_t* cr, double width, double height)>;

struct SpriteSpec {
    std::string collection;
    std::string name;
    int width = 0;
    int height = 0;
    Painter paint;
    std::array<double, 2> pivot{0.5, 0.5};  // fraction of the image, from the bottom left
    std::array<int, 4> border{0, 0, 0, 0};  // nine-slice borders in pixels: left, bottom, right, top
};

struct CollectionSpec {
    std::string name;
    double pixelsPerUnit = 100;
    int atlasWidth = 1024;  // the packer fills rows of this width; the height follows
};

const std::vector<CollectionSpec>& Collections();
const std::vector<SpriteSpec>& SpriteTable();

}  // namespace ArtTool
