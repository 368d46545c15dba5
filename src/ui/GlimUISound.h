#pragma once
// GlimUISound: plays a named effect through the sound facade on a touch item's down, up, click
// and release (entries 0 to 3 of `buttonSounds`; an empty entry plays nothing and is not hooked).
#include <array>
#include <string>

#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteRenderer.h"
#include "ui/GlimUIItem.h"

class GlimUISound : public rt::Component {
    RT_COMPONENT(GlimUISound, rt::Component, "GlimUISound")
public:
    rt::Ref<GlimUIItem> uiItem;
    std::array<std::string, 4> buttonSounds;  // down, up, click, release

    void PlayDownSound() { PlaySound(buttonSounds[0]); }
    void PlayUpSound() { PlaySound(buttonSounds[1]); }
    void PlayClickSound() { PlaySound(buttonSounds[2]); }
    void PlayReleaseSound() { PlaySound(buttonSounds[3]); }
    static void PlaySound(const std::string& clipName);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    rt::Ref<GlimUIItem> subscribed_;
    std::array<int, 4> ids_{};
};

// GlimUISpriteButton: shows `buttonDownSprite` while its touch item is down and
// `buttonUpSprite` otherwise (an empty name leaves the image as it is). It goes back up on the
// item's up event, or on its release with `useOnReleaseInsteadOfOnUp`.
class GlimUISpriteButton : public rt::Component {
    RT_COMPONENT(GlimUISpriteButton, rt::Component, "GlimUISpriteButton")
public:
    rt::Ref<GlimUIItem> uiItem;
    std::string buttonDownSprite;
    std::string buttonUpSprite;
    bool isDown = false;
    rt::Ref<rt::SpriteRenderer> sprite;

    void SetState();
    void ButtonDown() {
        isDown = true;
        SetState();
    }
    void ButtonUp() {
        isDown = false;
        SetState();
    }
    bool UseOnReleaseInsteadOfOnUp() const { return useOnReleaseInsteadOfOnUp_; }
    // Takes effect the next time the component is enabled.
    void InternalSetUseOnReleaseInsteadOfOnUp(bool state) { useOnReleaseInsteadOfOnUp_ = state; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    bool useOnReleaseInsteadOfOnUp_ = false;
    rt::Ref<GlimUIItem> subscribed_;
    int downId_ = 0;
    int upId_ = 0;
    bool upOnRelease_ = false;
};
