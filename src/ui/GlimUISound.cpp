/*
 * Plays clips on a touch item's events and keeps a button's image in step with its press state.
 * Both components hook callbacks on enable and unhook them on disable from the item remembered in
 * `subscribed_`, so reassigning `uiItem` in between does not matter.
 */
#include "ui/GlimUISound.h"

#include "audio/VHSoundHelper.h"
#include "runtime/render/SpriteRenderer.h"

void GlimUISound::PlaySound(const std::string& clipName) {
    if (!clipName.empty()) VHSoundHelper::Play(clipName, false, 1);
}

void GlimUISound::OnEnable() {
    auto* item = uiItem.get();
    if (!item) return;
    subscribed_ = uiItem;
    GlimUIEvent<>* events[4] = {&item->OnDown, &item->OnUp, &item->OnClick, &item->OnRelease};
    for (int i = 0; i < 4; ++i) {
        if (buttonSounds[i].empty()) continue;
        // The name is read when the event fires, so a later change to a hooked entry takes effect
        // at once.
        ids_[i] = events[i]->Add([this, i] { PlaySound(buttonSounds[i]); });
    }
}

void GlimUISound::OnDisable() {
    if (auto* item = subscribed_.get()) {
        GlimUIEvent<>* events[4] = {&item->OnDown, &item->OnUp, &item->OnClick, &item->OnRelease};
        for (int i = 0; i < 4; ++i) events[i]->Remove(ids_[i]);
    }
    ids_ = {};
    subscribed_.reset();
}

void GlimUISpriteButton::Start() {
    sprite = GetComponent<rt::SpriteRenderer>();
    SetState();
}

void GlimUISpriteButton::SetState() {
    const std::string& name = isDown ? buttonDownSprite : buttonUpSprite;
    if (!name.empty() && sprite) sprite->SetSprite(name);
}

void GlimUISpriteButton::OnEnable() {
    auto* item = uiItem.get();
    if (!item) return;
    subscribed_ = uiItem;
    // Latched so that OnDisable unhooks from the event used here even if the setting changes
    // meanwhile.
    upOnRelease_ = useOnReleaseInsteadOfOnUp_;
    downId_ = item->OnDown.Add([this] { ButtonDown(); });
    upId_ = (upOnRelease_ ? item->OnRelease : item->OnUp).Add([this] { ButtonUp(); });
}

void GlimUISpriteButton::OnDisable() {
    if (auto* item = subscribed_.get()) {
        item->OnDown.Remove(downId_);
        (upOnRelease_ ? item->OnRelease : item->OnUp).Remove(upId_);
    }
    subscribed_.reset();
    downId_ = upId_ = 0;
}
