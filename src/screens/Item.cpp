#include "screens/Item.h"

#include "screens/ScreenKit.h"
#include "ui/ButtonEffects.h"
#include "ui/GlimUIBuilders.h"
#include "ui/GlimUIItem.h"
#include "util/SpriteNames.h"

namespace {

void Tint(const rt::Ref<rt::SpriteRenderer>& image, rt::Color c) {
    if (image) image->SetColor(c);
}

void ShowImage(const rt::Ref<rt::SpriteRenderer>& image, bool on) {
    if (image) image->gameObject().SetActive(on);
}

}  // namespace

void Item::SetItemActive(bool isActive, bool isUnlock, bool isUnlimit, int32_t count) {
    const rt::Color c{1, 1, 1, isActive ? 1.0f : 0.5f};
    Tint(item, c);
    Tint(itemBg, c);
    Tint(itemCountBg, c);
    Tint(itemPlus, c);
    if (itemCount) itemCount->SetColor(c);
    Tint(itemUnlimit, c);

    if (isUnlimit) {
        // A free booster of its level: the mark says so, and nothing about owning or locking.
        ShowImage(itemUnlimit, true);
        ScreenKit::Show(itemLock, false);
        ShowImage(itemPlus, false);
        ShowImage(itemCountBg, false);
        return;
    }
    ShowImage(itemUnlimit, false);
    if (count >= 1) {
        if (itemCount) itemCount->SetText(std::to_string(count));
        ShowImage(itemCountBg, true);
        ShowImage(itemPlus, false);
    } else {
        ShowImage(itemCountBg, false);
        ShowImage(itemPlus, true);
    }
    ScreenKit::Show(itemLock, !isUnlock);
}

void Item::SetBooster() {
    Tint(item, rt::Color::White());
    Tint(itemBg, rt::Color::White());
    ScreenKit::Show(itemLock, false);
    ShowImage(itemPlus, false);
    ShowImage(itemCountBg, false);
}

rt::Ref<Item> Item::Build(const rt::Ref<rt::GameObject>& parent, const std::string& name, const std::string& icon,
                          rt::Vec3 at, const rt::Ref<rt::GameObject>& target, const std::string& message) {
    using namespace ScreenKit;
    namespace names = plk::SpriteNames;
    rt::Ref<rt::GameObject> go = Node(name, parent, at);
    rt::Ref<Item> button = go->AddComponent<Item>();

    // The round backing, the booster's icon on it, and at the top right the corner mark: the
    // count badge, the plus sign or the unlimited mark (one at a time).
    button->itemBg = Image(go, "itemBg", names::HUD_BOOSTER_BG, {0, 0, 0}, 2.0f, kOrderItem);
    button->item = Image(go, "item", icon, {0, 0.02f, -0.01f}, 1.85f, kOrderItem + 1);
    const rt::Vec3 corner{0.78f, 0.72f, -0.03f};
    button->itemCountBg = Image(go, "itemCountBg", names::HUD_COUNT_BADGE, corner, 1.5f, kOrderItem + 3);
    // The number lives on the badge, so hiding the badge hides it too.
    button->itemCount = Label(button->itemCountBg->gameObjectRef(), "itemCount", "0", {0, 0.01f, -0.01f}, 0.22f,
                              kWhite, rt::TextAnchor::MiddleCenter, kOrderText + 2);
    button->itemPlus = Image(go, "itemPlus", "icon_plus", corner, 1.05f, kOrderItem + 3);
    button->itemUnlimit = Image(go, "itemUnlimit", names::HUD_UNLIMITED, corner, 1.5f, kOrderItem + 3);
    button->itemUnlimit->gameObject().SetActive(false);
    button->itemLock = Node("itemLock", go, {0, -0.05f, -0.05f});
    Image(button->itemLock, "lock", "icon_lock", {}, 1.3f, kOrderItem + 4);
    button->itemLock->SetActive(false);

    rt::Ref<GlimUIItem> touch = ui::AddTouchItem(go, {.size = {2.1f, 2.1f, 0.2f}, .target = target, .onClick = message});
    ui::AddButtonTween(go, touch, {0.9f, 0.9f, 1}, 0.6f);
    return button;
}
