#pragma once
// Builders of the touch widgets: a screen sets a widget up in a line or two, and the fields
// that a screen's description would carry are set here.
//
//   auto list = ui::MakeScrollableArea(root, {.name = "LevelList", .visibleLength = 8, .contentLength = 20});
//   auto ok = ui::MakeGlimButton(root, {.name = "OK", .target = handlerObj, .messageName = "OnOK"});
//
// Every builder makes its objects inactive, adds and configures the components, then switches
// them on, so the components wake and subscribe with their settings in place.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Camera2D.h"
#include "runtime/render/SpriteCollection.h"
#include "ui/GlimUIScrollableArea.h"

class GlimButton;
class GlimUIColorUpDown;
class GlimUISound;
class GlimUISpriteButton;
class IOSSwitch;
class GlimUIScrollPage;
class ButtonTween;
class ColorButton;
class UScrollPage;
class UScrollRect;
class ScrollView;
namespace rt {
class ScrollRect;
class RectTransform;
}  // namespace rt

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

// The least scene a touch widget works in: the main camera "UICamera" at (0, 0, -10) looking at
// z = 0, with the interface camera on it, and the touch dispatcher "GlimUIManager". Returns the
// camera's object.
rt::Ref<rt::GameObject> MakeTouchCameraRig();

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

// --- press-hold button -----------------------------------------------------------------------
struct GlimButtonSetup {
    std::string name = "Button";
    rt::Vec3 position{};
    std::shared_ptr<rt::SpriteCollection> collection{};  // none: no sprite
    std::string upSprite{}, downSprite{}, pressedSprite{};
    std::string downSound{}, upSound{}, pressedSound{};  // clip names
    rt::Ref<rt::GameObject> target{};
    std::string messageName{};
    float targetScale = 0.95f;
    float scaleTime = 0.03f;
    float pressedWaitTime = 0.3f;
};
// The button object with its sprite (showing the up image), box (from the sprite's size) and
// audio source.
rt::Ref<GlimButton> MakeGlimButton(const rt::Ref<rt::GameObject>& parent, const GlimButtonSetup& s);

// --- press feedback on a touch item ---------------------------------------------------------
struct ColorUpDownSetup {
    rt::Color up = rt::Color::White();
    rt::Color down = rt::Color::White();
    bool childTween = false;
    float duration = 0.2f;
    rt::Ref<rt::GameObject> target{};  // none: the item's own object
};
rt::Ref<GlimUIColorUpDown> AddColorUpDown(const rt::Ref<rt::GameObject>& itemObject, const ColorUpDownSetup& s);
// Clip names for down, up, click and release ("" for none).
rt::Ref<GlimUISound> AddItemSound(const rt::Ref<rt::GameObject>& go, const rt::Ref<GlimUIItem>& item,
                                  const std::array<std::string, 4>& clips);
rt::Ref<GlimUISpriteButton> AddSpriteButton(const rt::Ref<rt::GameObject>& go, const rt::Ref<GlimUIItem>& item,
                                            std::string downSprite, std::string upSprite, bool onRelease = false);

// --- toggle switch -------------------------------------------------------------------------
struct SwitchSetup {
    std::string name = "Switch";
    rt::Vec3 position{};
    std::shared_ptr<rt::SpriteCollection> collection{};
    std::string backSprite{}, frontSprite{}, knobSprite{};  // "" : the collection's first image
    rt::Vec2 knobDimensions{80, 80};  // sprite pixels
    bool on = false;
    bool useOnOverlay = false;
    rt::Ref<rt::Camera> camera{};  // used until a screen camera is found
};
// The switch with "BgBack", "BgFront" and the knob "Handler" (its own touch item, whose tap
// sends "Switch" to the switch), shown in the state `on`.
rt::Ref<IOSSwitch> MakeIOSSwitch(const rt::Ref<rt::GameObject>& parent, const SwitchSetup& s);

// --- paged scroller ------------------------------------------------------------------------
struct ScrollPageSetup {
    std::string name = "Pages";
    rt::Vec3 position{};
    int pageCount = 3;            // scene pages (empty objects under the content) to make
    bool recycled = false;        // three recycled pages instead
    rt::Ref<rt::Camera2D> pageCamera{};
    rt::Vec2 backgroundSize{6, 8};
    rt::Ref<rt::GameObject> eventListener{};
    int startPage = 0;
    int iconAlign = 0;  // GlimUIScrollPage::PAGE_ICON_ALIGN: 0 none, 1 above, 2 below
    std::string activeIcon{}, inactiveIcon{};  // template names ("" : empty objects)
};
struct ScrollPageParts {
    ScrollAreaParts area;
    rt::Ref<GlimUIScrollPage> pages;
};
// A horizontal scroll area with screen-long pages that snap.
ScrollPageParts MakeScrollPage(const rt::Ref<rt::GameObject>& parent, const ScrollPageSetup& s);

// --- press effects -------------------------------------------------------------------------
// The elastic press spring of a touch item (on the item's own object).
rt::Ref<ButtonTween> AddButtonTween(const rt::Ref<rt::GameObject>& go, const rt::Ref<GlimUIItem>& item,
                                    rt::Vec3 downScale = {0.9f, 0.9f, 0.9f}, float duration = 1.3f, bool onRelease = false);
struct ColorButtonSetup {
    rt::Color down = rt::Color::White();
    rt::Color up = rt::Color::White();
    bool upColorOriginal = false;
    bool random = false;
};
rt::Ref<ColorButton> AddColorButton(const rt::Ref<rt::GameObject>& go, const rt::Ref<GlimButton>& button,
                                    const rt::Ref<rt::GameObject>& target, const ColorButtonSetup& s);

// --- canvas scroll views -------------------------------------------------------------------
struct CanvasPagesSetup {
    std::string name = "PageScroll";
    rt::Vec2 viewSize{400, 300};
    std::vector<rt::Vec2> pageSizes{};  // one page per entry
    int pageGap = 0;
    bool useIndicator = false;
};
struct CanvasPagesParts {
    rt::Ref<UScrollRect> scrollRect;  // horizontal only; its object carries a raycast image
    rt::Ref<UScrollPage> pages;
    rt::Ref<rt::RectTransform> content;
};
// Under a canvas object: a scroll rect with a content of pages (each a raycast image).
CanvasPagesParts MakeCanvasPages(const rt::Ref<rt::GameObject>& canvasParent, const CanvasPagesSetup& s);
// A scroll rect that hands cross-axis drags to its ancestors, with a content of `contentSize`.
rt::Ref<UScrollRect> MakeUScrollRect(const rt::Ref<rt::GameObject>& parent, const std::string& name, rt::Vec2 viewSize,
                                     rt::Vec2 contentSize, bool horizontal, bool vertical);

struct ScrollViewSetup {
    std::string name = "ScrollView";
    rt::Vec3 position{};
    rt::Vec2 size{6, 4};  // the view's box
    std::vector<rt::Vec3> itemPositions{};  // local to the item root
    rt::Ref<rt::Camera> camera{};
    rt::Ref<rt::GameObject> target{};
    std::string onBegin{}, onScroll{}, onEnd{};
    float bounceBackSpeed = 1;
};
rt::Ref<ScrollView> MakeScrollView(const rt::Ref<rt::GameObject>& parent, const ScrollViewSetup& s);

}  // namespace ui
