#pragma once
// The immediate-mode GUI pass: drawn after every camera and canvas, over the whole screen.
//
// A component that paints in this pass also derives from GuiDrawer and overrides OnGUI; it is
// asked once per drawn frame while it is enabled on an active object. GUI rectangles are screen
// pixels with the origin at the top-left corner and y down, as the engine's GUI counts them.
// Drawers are painted from the highest guiDepth() to the lowest, so a lower depth lies on top
// (equal depths in the order the drawers were made).
#include <memory>

#include "runtime/kernel/Math.h"

namespace rt {

class Texture2D;
struct DrawList;

class GuiPainter {
public:
    GuiPainter(DrawList& list, int objectId, const char* source) : list_(list), objectId_(objectId), source_(source) {}
    // The texture stretched over `guiRect`, tinted by `color` (no texture: a flat rectangle).
    void DrawTexture(Rect guiRect, const std::shared_ptr<Texture2D>& texture, Color color = Color::White());

private:
    DrawList& list_;
    int objectId_;
    const char* source_;
};

class GuiDrawer {
public:
    GuiDrawer();
    virtual ~GuiDrawer();
    GuiDrawer(const GuiDrawer&) = delete;
    GuiDrawer& operator=(const GuiDrawer&) = delete;

    virtual int guiDepth() const { return 0; }
    virtual void OnGUI(GuiPainter& painter) = 0;

    // Appends the GUI pass of every visible drawer to `list` (BuildDrawList calls it).
    static void PaintAll(DrawList& list);
    static int count();
};

}  // namespace rt
