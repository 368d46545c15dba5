#pragma once
// The draw records of one frame: what every backend receives from the Render phase.
//
// BuildDrawList walks the scene the way a frame is drawn:
//  1. every enabled camera on an active object in ascending depth (Camera::allCameras): a
//     Clear record of its pixel rectangle when its clear flags are SolidColor or Skybox, then the
//     renderers on layers in its culling mask whose screen box meets its pixel rectangle, sorted
//     by sorting order, then farther from the camera first, then in the order they were enabled;
//     then the particle systems it sees; then the canvases placed through it (ScreenSpaceCamera
//     with this camera, or WorldSpace on a layer it culls);
//  2. the overlay canvases (ScreenSpaceOverlay, or ScreenSpaceCamera without a camera) by
//     sorting order, each in hierarchy order (depth first);
//  3. the GUI pass (GuiDrawer.h), lower GUI depths on top.
// Positions are screen pixels of the virtual screen (rt::Screen), origin at the bottom-left, y
// up, as everywhere in the runtime. Mesh records are triangle lists whose vertices and indices
// live in the list's shared arrays; text records are laid out by the backend (the font decides
// the glyphs), from the anchor box and pixel size given here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/kernel/Math.h"
#include "runtime/render/Camera.h"
#include "runtime/render/TextMesh.h"

namespace rt {

class Texture2D;

struct DrawVertex {
    Vec2 position;  // screen pixels
    Vec2 uv;        // texture coordinates, v up (0 = the texture's bottom row)
    Color color;
};

struct DrawText {
    std::string text;
    std::string font;      // the component's font name (the backend picks a face for it)
    float pixelSize = 0;   // the em in screen pixels
    float lineSpacing = 1;
    Rect box;              // screen pixels; a zero box is a point the text is anchored at
    TextAnchor anchor = TextAnchor::UpperLeft;    // where the text block sits in the box
    TextAlignment alignment = TextAlignment::Left;  // how lines line up inside the block
    bool bold = false;
    bool italic = false;
    bool wrap = false;     // wrap lines at the box width
    float angle = 0;       // degrees, counter-clockwise on screen
    Color color = Color::White();
    Color color2 = Color::White();
    bool gradient = false;
};

struct DrawItem {
    enum class Kind { Clear, Mesh, Text };
    Kind kind = Kind::Mesh;
    int camera = -1;          // index into DrawList::cameras; -1 for the overlay and GUI passes
    int objectId = 0;         // the drawing object's instance id (0 for a camera's clear)
    const char* source = "";  // the drawing component's type name
    bool clipped = false;     // draw only inside `clip`
    Rect clip;                // screen pixels
    // Clear: `color` over `rect`.
    Color color;
    Rect rect;
    // Mesh: triangles over vertices[firstVertex ..] with indices[firstIndex .. +indexCount]
    // (relative to firstVertex). No texture: flat vertex colours.
    std::shared_ptr<Texture2D> texture;
    uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
    // Text: texts[textIndex].
    int textIndex = -1;
};

struct DrawCamera {
    int objectId = 0;
    float depth = 0;
    Rect pixelRect;
    float orthographicSize = 0;
    int cullingMask = -1;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color background;
};

struct DrawList {
    int frame = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<DrawCamera> cameras;
    std::vector<DrawItem> items;
    std::vector<DrawVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawText> texts;

    void Clear();
    // The items drawn by one object, in drawing order.
    std::vector<const DrawItem*> ItemsOf(int objectId) const;
    // The screen box of a mesh item's vertices (empty for other kinds).
    Rect BoxOf(const DrawItem& item) const;
    // One line per camera and item, for logs and failing tests.
    std::string Describe() const;
};

// Fills `out` (cleared first) with the records of the current frame.
void BuildDrawList(DrawList& out);

}  // namespace rt
