/*
 * Builds the visible pieces of a screen as small object trees: each builder makes a node under the
 * given parent, adds a renderer or panel to it and hands back the part the caller will want to
 * change later. Button and MakePopupFrame are put together from the simpler builders, so a change
 * in Node, Image or Panel reaches them too. The level number is the one piece with later state:
 * its digit pictures are made once, and SetLevelImage then switches, swaps and moves them. No
 * piece is remembered here; the scene tree and the caller hold the references.
 */
#include "screens/ScreenKit.h"

#include <cstdint>

#include "runtime/physics/BoxCollider.h"
#include "scene/PopupAnimation.h"
#include "ui/ButtonEffects.h"
#include "ui/GlimSlicedSprite.h"
#include "ui/GlimUIBuilders.h"
#include "ui/GlimUIItem.h"
#include "util/SpriteNames.h"

namespace ScreenKit {

std::shared_ptr<rt::SpriteCollection> UI() { return rt::SpriteCollection::Load(plk::SpriteNames::UI); }

rt::Ref<rt::GameObject> Node(const std::string& name, const rt::Ref<rt::GameObject>& parent, rt::Vec3 at) {
    rt::Ref<rt::GameObject> go = rt::GameObject::Create(name, parent);
    go->transform().SetLocalPosition(at);
    return go;
}

rt::Ref<rt::SpriteRenderer> Image(const rt::Ref<rt::GameObject>& parent, const std::string& name,
                                  std::string_view sprite, rt::Vec3 at, float scale, int order,
                                  std::shared_ptr<rt::SpriteCollection> collection) {
    rt::Ref<rt::GameObject> go = Node(name, parent, at);
    // An empty `collection` means the UI atlas. The scale goes on the object itself, so anything
    // later hung under the picture is scaled with it.
    auto image = go->AddComponent<rt::SpriteRenderer>(collection ? std::move(collection) : UI(), sprite);
    image->SetSortingOrder(order);
    go->transform().SetLocalScale({scale, scale, 1});
    return image;
}

rt::Ref<GlimSlicedSprite> Panel(const rt::Ref<rt::GameObject>& parent, const std::string& name,
                                std::string_view sprite, rt::Vec2 size, rt::Vec3 at, int order) {
    rt::Ref<rt::GameObject> go = Node(name, parent, at);
    auto panel = go->AddComponent<GlimSlicedSprite>(UI(), sprite);
    // A sprite name the collection does not resolve leaves the panel without borders and
    // dimensions, but it is still returned, anchored and ordered.
    if (const rt::SpriteDefinition* d = panel->CurrentSprite()) {
        // The atlas gives the borders in pixels; the mesh builder wants them as parts of the image.
        const float w = d->untrimmedBoundsData[1].x / d->texelSize.x;
        const float h = d->untrimmedBoundsData[1].y / d->texelSize.y;
        // An image without width or height would make the divisions below run by zero. Example: a
        // 20 pixel border on a 100 pixel wide image becomes 0.2.
        if (w > 0 && h > 0)
            panel->SetBorder(d->border[0] / w, d->border[1] / h, d->border[2] / w, d->border[3] / h);
        // Dimensions are wanted in atlas pixels, so screen units are divided by the texel size: at
        // 0.01 units a texel, a panel 5 units wide becomes 500.
        panel->SetDimensions({size.x / d->texelSize.x, size.y / d->texelSize.y});
    }
    panel->SetAnchor(GlimSlicedSprite::MiddleCenter);
    panel->SetSortingOrder(order);
    return panel;
}

rt::Ref<rt::TextMesh> Label(const rt::Ref<rt::GameObject>& parent, const std::string& name, const std::string& text,
                            rt::Vec3 at, float height, rt::Color color, rt::TextAnchor anchor, int order) {
    rt::Ref<rt::GameObject> go = Node(name, parent, at);
    auto label = go->AddComponent<rt::TextMesh>(text);
    // An em is characterSize * 13 / 10 units at the default font size.
    label->SetCharacterSize(height * 10.0f / static_cast<float>(rt::TextMesh::kDefaultFontSize));
    label->SetColor(color);
    label->SetAnchor(anchor);
    // The lines of a text align to the side its anchor is on, so a text of several lines keeps a
    // straight edge at the anchor point; the middle column of anchors centres them.
    switch (anchor) {
        case rt::TextAnchor::UpperLeft: case rt::TextAnchor::MiddleLeft: case rt::TextAnchor::LowerLeft:
            label->SetAlignment(rt::TextAlignment::Left);
            break;
        case rt::TextAnchor::UpperRight: case rt::TextAnchor::MiddleRight: case rt::TextAnchor::LowerRight:
            label->SetAlignment(rt::TextAlignment::Right);
            break;
        default: label->SetAlignment(rt::TextAlignment::Center); break;
    }
    label->SetSortingOrder(order);
    return label;
}

// With `sliced` false and an empty sprite name the button has no picture at all, just the tap box
// and perhaps a caption. The tap box comes from `look.size` in every case, so a plain picture,
// drawn at its native size, can be larger or smaller than the area that reacts.
rt::Ref<rt::GameObject> Button(const rt::Ref<rt::GameObject>& parent, const std::string& name, rt::Vec3 at,
                               const ButtonLook& look, const rt::Ref<rt::GameObject>& target,
                               const std::string& message) {
    rt::Ref<rt::GameObject> go = Node(name, parent, at);
    if (look.sliced) {
        Panel(go, "bg", look.sprite, look.size, {}, kOrderItem);
    } else if (!look.sprite.empty()) {
        Image(go, "bg", look.sprite, {}, 1, kOrderItem);
    }
    if (!look.caption.empty())
        Label(go, "label", look.caption, {0, 0.02f, -0.01f}, look.captionHeight, kWhite, rt::TextAnchor::MiddleCenter,
              kOrderText + 1);
    rt::Ref<GlimUIItem> item = ui::AddTouchItem(go, {.size = {look.size.x, look.size.y, 0.2f}, .target = target,
                                                     .onClick = message});
    // A touch item starts a routine ("CoOn...") only on the component it names, not by a message
    // to the object: name the target's component that handles it, or a tap would do nothing.
    if (item && target && message.rfind("CoOn", 0) == 0)
        for (const rt::Ref<rt::Component>& comp : target->GetComponents<rt::Component>())
            if (comp && comp->type().handlers.Find(message)) {
                // The first component whose handler table knows the message wins, so two
                // components on one target must not both bind the same "CoOn..." name. If none
                // knows it, the item keeps the target object alone.
                item->sendMessageTargetComponent = comp;
                break;
            }
    ui::AddButtonTween(go, item, {0.92f, 0.92f, 1}, 0.6f);
    return go;
}

// Without a backdrop `f.backdrop` stays null, and callers must not count on it. Backdrop and body
// are siblings, and the animation is given the body alone, so the shade stays in place while the
// body slides.
PopupFrame MakePopupFrame(const rt::Ref<rt::GameObject>& member, bool withBackdrop) {
    PopupFrame f;
    if (withBackdrop) {
        f.backdrop = Node("curtainBg", member, {0, 0, 5});
        // One plain quad a little past every edge of the 5.625 x 10 screen (a quad far larger
        // than the screen is dropped or crashes the software renderer).
        auto shade = f.backdrop->AddComponent<rt::SpriteRenderer>(UI(), "white");
        f.backdrop->transform().SetLocalScale({45, 70, 1});
        shade->SetColor(kShade);
        shade->SetSortingOrder(kOrderBackdrop);
        f.backdrop->AddComponent<rt::BoxCollider>(rt::Vec3{20, 30, 0.2f});
    }
    f.body = Node("body", member, {});
    f.animation = member->AddComponent<PopupAnimation>();
    f.animation->target = f.body;
    // These directions are defaults: a popup that wants another entrance changes them on the
    // returned animation, as the ready ribbon does with NONE.
    f.animation->showDirection = DIRECTION::UP;
    f.animation->closeDirection = DIRECTION::DOWN;
    return f;
}

LevelDigits MakeLevelDigits(const rt::Ref<rt::GameObject>& parent, rt::Vec3 at, float scale) {
    LevelDigits d;
    // The scale must be stored before SetLevelImage runs, since the spacing of the digits is
    // worked out from it. All three pictures start on the same spot; the call at the end spreads
    // them and shows level 1 until the caller sets its own number.
    d.scale = scale;
    d.root = Node("levelNumber", parent, at);
    for (int i = 0; i < 3; ++i) d.digits[static_cast<size_t>(i)] = Image(d.root, "d" + std::to_string(i), "num_0", {}, scale, kOrderText);
    SetLevelImage(d, 1);
    return d;
}

void SetLevelImage(LevelDigits& d, int32_t realLevel) {
    // -1 marks a picture that stays hidden. Level 7 gives {-1, 7, -1}, level 42 gives {4, 2, -1}
    // and level 250 gives {1, 0, 0}; a negative number is shown as 0.
    std::array<int, 3> shown{-1, -1, -1};
    if (realLevel <= 9) {
        shown[1] = realLevel < 0 ? 0 : realLevel;
    } else if (realLevel <= 99) {
        shown[0] = realLevel / 10;
        shown[1] = realLevel % 10;
    } else {
        shown = {1, 0, 0};
    }
    // Digits sit side by side at their native width; the row of shown ones is centred.
    const float advance = 0.58f * d.scale;
    int count = 0;
    for (int v : shown) count += v >= 0 ? 1 : 0;
    // The row starts half its length left of the middle. At scale 1 two digits stand at -0.29 and
    // 0.29, three at -0.58, 0 and 0.58, and a single one at 0.
    float x = -advance * static_cast<float>(count - 1) * 0.5f;
    for (size_t i = 0; i < 3; ++i) {
        const rt::Ref<rt::SpriteRenderer>& img = d.digits[i];
        if (!img) continue;
        const bool on = shown[i] >= 0;
        // A hidden digit keeps its old picture and place; both are set again when it is next
        // shown.
        img->gameObject().SetActive(on);
        if (!on) continue;
        img->SetSprite(d.numbers[static_cast<size_t>(shown[i])]);
        img->transform().SetLocalPosition({x, 0, 0});
        x += advance;
    }
}

std::string GroupedOrEmpty(int64_t n) {
    if (n == 0) return "";
    // Negating the smallest int64_t would overflow, so the magnitude is taken in unsigned
    // arithmetic, where the wrap-around gives the right value.
    const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    std::string digits = std::to_string(magnitude);
    std::string out;
    const size_t len = digits.size();
    for (size_t i = 0; i < len; ++i) {
        // A comma goes before a digit when a multiple of three digits is left, itself included.
        // For 1234567 that is at i = 1 (six left) and i = 4 (three left), giving 1,234,567; the i
        // > 0 test keeps 123456 from starting with a comma.
        if (i > 0 && (len - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

std::string Grouped(int64_t n) { return n == 0 ? "0" : GroupedOrEmpty(n); }

void Show(const rt::Ref<rt::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace ScreenKit
