#pragma once
// Builders of the touch widgets: a screen sets a widget up in a line or two, and the fields
// that a screen's description would carry are set here.
//
//   auto list = ui::MakeScrollableArea(root, {.name = "LevelList", .visibleLength = 8, .contentLength = 20});
//   auto ok = ui::MakeGlimButton(root, {.name = "OK", .target = handlerObj, .messageName = "OnOK"});
//
// Every builder makes its objects inactive, adds and configures the components, then switches
// them on, so the components wake and subscribe with their settings in place.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteCollection.h"
#include "ui/GlimUIScrollableArea.h"

class GlimUIItem;

namespace ui {

// Makes `go` inactive for the time of `fill`, then restores its own active flag.
void Configure(const rt::Ref<rt::GameObject>& go, const std::function<void()>& fill);

// A touch item with a box collider on `go`; messages go to `target` when it is set.
struct ItemSetup {
    rt::Vec3 size{1, 1, 0.2f};
    rt::Ref<rt::GameObject> target{};
    std::string onDown{}, onUp{}, onClick{}, onRelease{};
    bool hover = true;
    bool childOfAnotherItem = false;
};
rt::Ref<GlimUIItem> AddTouchItem(const rt::Ref<rt::GameObject>& go, const ItemSetup& s);

// --- scroll area ---------------------------------------------------------------------------
struct ScrollAreaSetup {
    std::string name = "ScrollArea";
    rt::Vec3 position{};
    GlimUIScrollableArea::Axes axis = GlimUIScrollableArea::Axes::YAxis;
    float visibleLength = 1;
    float contentLength = 1;
    rt::Vec2 backgroundSize{1, 1};  // the background item's box (centred on the area)
    bool autoScrollBar = false;
    bool autoLengths = false;
    bool limitRange = false;
    bool allowSwipe = true;
    rt::Ref<rt::GameObject> messageTarget{};
    std::string onScroll{};
};
struct ScrollAreaParts {
    rt::Ref<rt::GameObject> root;
    rt::Ref<GlimUIScrollableArea> area;
    rt::Ref<GlimUIItem> background;
    rt::Ref<rt::GameObject> content;  // "Content": put the scrolled objects under it
};
// The area, its background item (on the same object) and its content object.
ScrollAreaParts MakeScrollableArea(const rt::Ref<rt::GameObject>& parent, const ScrollAreaSetup& s);

}  // namespace ui
