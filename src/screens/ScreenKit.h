#pragma once
// The pieces every screen and popup of the level flow is laid out with, so that a screen's
// layout reads as one list of calls and every popup shares one look: the backdrop and sliding
// body of a popup, panels, pictures, labels, buttons, the level number in digit pictures and the
// number formats of the counters.
//
// Units: a screen member's camera ("cam", orthographic size 5) shows 10 world units from the
// bottom of the 720 x 1280 portrait screen to its top and 5.625 across; one unit is 128 pixels.
// A picture of the atlases is drawn at 100 pixels a unit, so `Image` takes its scale in the
// screen's units (1 = 100 atlas pixels to a unit).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"

class GlimSlicedSprite;
class GlimUIItem;
class PopupAnimation;

namespace ScreenKit {

// Colours of the interface.
inline constexpr rt::Color kInk{0.17f, 0.12f, 0.28f, 1};        // dark text on light panels
inline constexpr rt::Color kWhite{1, 1, 1, 1};
inline constexpr rt::Color kGold{1.0f, 0.8f, 0.16f, 1};
inline constexpr rt::Color kShade{0.05f, 0.03f, 0.12f, 0.65f};  // the backdrop behind a popup

// Sorting orders: backdrop, panels, what sits on panels, texts on top.
inline constexpr int kOrderBackdrop = -50;
inline constexpr int kOrderPanel = 0;
inline constexpr int kOrderItem = 10;
inline constexpr int kOrderText = 20;

std::shared_ptr<rt::SpriteCollection> UI();

// An empty object under `parent` at local `at`.
rt::Ref<rt::GameObject> Node(const std::string& name, const rt::Ref<rt::GameObject>& parent, rt::Vec3 at = {});

// A picture of the UI atlas (or of `collection`), `scale` screen units per 100 atlas pixels.
rt::Ref<rt::SpriteRenderer> Image(const rt::Ref<rt::GameObject>& parent, const std::string& name,
                                  std::string_view sprite, rt::Vec3 at, float scale = 1, int order = kOrderItem,
                                  std::shared_ptr<rt::SpriteCollection> collection = {});

// A nine-sliced panel of the UI atlas, `size` in screen units.
rt::Ref<GlimSlicedSprite> Panel(const rt::Ref<rt::GameObject>& parent, const std::string& name,
                                std::string_view sprite, rt::Vec2 size, rt::Vec3 at, int order = kOrderPanel);

// A text; `height` is the height of a line in screen units.
rt::Ref<rt::TextMesh> Label(const rt::Ref<rt::GameObject>& parent, const std::string& name, const std::string& text,
                            rt::Vec3 at, float height, rt::Color color = kWhite,
                            rt::TextAnchor anchor = rt::TextAnchor::MiddleCenter, int order = kOrderText);

// A button: a sliced panel of `sprite` (or a plain picture when `sliced` is false, `size` then
// being the tap box), an optional caption, a press spring, and a tap that sends `message` to
// `target` (the handler's object). The button's own object is returned; its caption, when
// there is one, is its child "label".
struct ButtonLook {
    std::string sprite = "btn_green";
    rt::Vec2 size{2.2f, 0.9f};
    std::string caption{};
    float captionHeight = 0.36f;
    bool sliced = true;
};
rt::Ref<rt::GameObject> Button(const rt::Ref<rt::GameObject>& parent, const std::string& name, rt::Vec3 at,
                               const ButtonLook& look, const rt::Ref<rt::GameObject>& target,
                               const std::string& message);

// A popup's frame under its member: the dark backdrop "curtainBg" over the whole screen (it
// swallows taps beside the body) and the body "body" that the popup animation slides in and
// out. Returns the body; the animation is on the member.
struct PopupFrame {
    rt::Ref<rt::GameObject> backdrop;
    rt::Ref<rt::GameObject> body;
    rt::Ref<PopupAnimation> animation;
};
PopupFrame MakePopupFrame(const rt::Ref<rt::GameObject>& member, bool withBackdrop = true);

// The level number drawn with three digit pictures d0 d1 d2 (left to right). SetLevelImage
// decides which show and with which digit; the shown ones are centred on the row.
struct LevelDigits {
    rt::Ref<rt::GameObject> root;
    std::array<rt::Ref<rt::SpriteRenderer>, 3> digits;
    // The ten digit pictures, indexed by digit.
    std::array<std::string, 10> numbers{"num_0", "num_1", "num_2", "num_3", "num_4",
                                        "num_5", "num_6", "num_7", "num_8", "num_9"};
    float scale = 1;
};
LevelDigits MakeLevelDigits(const rt::Ref<rt::GameObject>& parent, rt::Vec3 at, float scale = 1);
// One to three digits: up to 9 the middle picture alone, 10 to 99 the first two, from 100 on all
// three reading 1 0 0 (every number from 100 up reads 100).
void SetLevelImage(LevelDigits& digits, int32_t realLevel);

// "{0:#,##0}": every three digits grouped with the invariant ",", "0" for 0.
std::string Grouped(int64_t n);
// "{0:#,###}": the same, but 0 gives the empty text (callers that want "0" say so).
std::string GroupedOrEmpty(int64_t n);

// Shows or hides an object (a null reference is ignored).
void Show(const rt::Ref<rt::GameObject>& go, bool on);

}  // namespace ScreenKit
