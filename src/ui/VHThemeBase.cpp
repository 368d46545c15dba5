/*
 * Applies a theme in two stages: the base Change sets visibility, colour and offset, and the
 * sprite and tint versions go on only when it returns true. Awake records the resting position and
 * then lets OnWake find the target component, both of which Change relies on.
 */
#include "ui/VHThemeBase.h"

#include "runtime/kernel/Log.h"

void VHThemeBase::Awake() {
    orgPos = transform().localPosition();
    OnWake();
}

std::shared_ptr<ThemeItem> VHThemeBase::GetThemeItem(const std::string& themeName) const {
    for (const auto& item : ThemeItems())
        if (item && item->themeName == themeName) return item;
    return nullptr;
}

bool VHThemeBase::Change(const std::string& themeName) {
    // The name is kept even when no item matches, so ResetTheme can apply it after the items are
    // replaced.
    themeName_ = themeName;
    hasThemeName_ = true;
    auto item = GetThemeItem(themeName);
    if (!item) return false;
    gameObject().SetActive(item->enabled);
    // An item that hides the object ends here with false, leaving its colour and offset unapplied.
    if (!gameObject().activeSelf()) return false;
    SetColor(item->color);
    // The offset is added to the resting position, not the current one, so repeated changes don't
    // add up: x 10 with offset 5 gives 15 each time.
    if (useOffset) transform().SetLocalPosition({orgPos.x + item->offset.x, orgPos.y + item->offset.y, orgPos.z});
    return true;
}

void VHThemeBase::ResetTheme() {
    if (!hasThemeName_) {
        rt::Log::Info("ThemeName is null.");
        return;
    }
    Change(themeName_);
}

std::vector<std::shared_ptr<ThemeItem>> VHThemeSprite::ThemeItems() const {
    return {themeItems.begin(), themeItems.end()};
}

void VHThemeSprite::SetThemeItems(const std::vector<std::shared_ptr<ThemeItem>>& items) {
    themeItems.clear();
    // A failed cast stores null, which GetThemeItem skips.
    for (const auto& i : items) themeItems.push_back(std::dynamic_pointer_cast<ThemeItemSprite>(i));
}

bool VHThemeSprite::Change(const std::string& themeName) {
    if (!VHThemeBase::Change(themeName)) return false;
    auto item = std::dynamic_pointer_cast<ThemeItemSprite>(GetThemeItem(themeName));
    if (!item) return false;
    if (dontChangeSprite) return true;
    if (!sprite) return true;
    std::string name = sprite->spriteName();
    // An item without a sprite name keeps the current one, so the same image is taken from the new
    // collection.
    if (!item->spriteName.empty()) name = item->spriteName;
    sprite->SetSprite(item->collection, name);
    return true;
}

std::vector<std::shared_ptr<ThemeItem>> VHThemeColorUpDown::ThemeItems() const {
    return {themeItems.begin(), themeItems.end()};
}

void VHThemeColorUpDown::SetThemeItems(const std::vector<std::shared_ptr<ThemeItem>>& items) {
    themeItems.clear();
    for (const auto& i : items) themeItems.push_back(std::dynamic_pointer_cast<ThemeItemColorUpDown>(i));
}

void VHThemeColorUpDown::OnWake() {
    for (const auto& c : gameObject().components())
        if (!c->isDestroyed() && dynamic_cast<IThemeTint*>(c.get())) {
            colorUpDown = rt::Ref<rt::Component>(c);
            break;
        }
}

bool VHThemeColorUpDown::Change(const std::string& themeName) {
    if (!VHThemeBase::Change(themeName)) return false;
    auto item = std::dynamic_pointer_cast<ThemeItemColorUpDown>(GetThemeItem(themeName));
    if (!item) return false;
    auto* tint = colorUpDown ? dynamic_cast<IThemeTint*>(colorUpDown.get()) : nullptr;
    if (!tint) return false;
    tint->SetThemeColors(item->color, item->downColor);
    // Sent after the colours are stored, so that a receiver reads the new ones.
    colorUpDown->gameObject().SendMessage("OnChangeTheme", {}, false);
    return true;
}
