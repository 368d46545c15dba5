#pragma once
// GlimButton: a press-hold button of the world-space interface that watches the pointer itself,
// without the touch dispatcher. A press starts when a touch begins (or the primary pointer goes
// down) over the button's own collider with no other collider in front of it; a routine then
// follows that one finger until it lifts: it shrinks the object to `targetScale`, swaps the
// sprite between the up, down and pressed images, plays a clip for each change and raises the
// four events. A release over the button is a click: the message `messageName` goes to
// `targetObject` with the button's object as its argument.
//
// Timing (60 frames a second, default 0.03 s scale): the down sound, sprite and event come two
// frames after the touch, once the scale-in has finished; with `targetScale` 1 they come on the
// frame the press is detected. While the finger is held over the button ButtonAutoFireEvent is
// raised every frame. After a click the pressed sprite stays `pressedWaitTime` seconds of real
// time before the up sprite comes back and the button takes a new press.
// A non-empty sprite name the collection lacks resolves to id 0 (the collection's first sprite);
// only an empty name means "no change" (-1).
#include <string>

#include "runtime/audio/AudioClip.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/physics/Physics.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/time/Routine.h"
#include "ui/GlimUIEvent.h"

class AudioObserver;

class GlimButton : public rt::Component {
    RT_COMPONENT(GlimButton, rt::Component, "GlimButton")
public:
    using ButtonHandlerDelegate = GlimUIEvent<GlimButton&>;

    // --- scene settings --------------------------------------------------------------------
    rt::Ref<rt::Camera> viewCamera;
    std::string buttonDownSprite;
    std::string buttonUpSprite;
    std::string buttonPressedSprite;
    int buttonDownSpriteId = -1;
    int buttonUpSpriteId = -1;
    int buttonPressedSpriteId = -1;
    rt::AudioClip buttonDownSound;
    rt::AudioClip buttonUpSound;
    rt::AudioClip buttonPressedSound;
    rt::Ref<rt::GameObject> targetObject;
    std::string messageName;
    rt::Ref<rt::SpriteRenderer> sprite;
    bool buttonDown = false;
    float targetScale = 0.95f;
    float scaleTime = 0.03f;
    float pressedWaitTime = 0.3f;

    ButtonHandlerDelegate ButtonPressedEvent;
    ButtonHandlerDelegate ButtonAutoFireEvent;
    ButtonHandlerDelegate ButtonDownEvent;
    ButtonHandlerDelegate ButtonUpEvent;

    const std::string& ButtonDownSprite() const { return buttonDownSprite; }
    void SetButtonDownSprite(std::string name);
    const std::string& ButtonUpSprite() const { return buttonUpSprite; }
    void SetButtonUpSprite(std::string name);
    const std::string& ButtonPressedSprite() const { return buttonPressedSprite; }
    void SetButtonPressedSprite(std::string name);
    // Shows that image and makes it the up, down and pressed image.
    void SetSpriteName(const std::string& name);
    void UpdateSpriteIds();
    void PlaySound(const rt::AudioClip& clip);

    static GlimButton* HitTest(const rt::Camera& camera, rt::Vec2 screenPosition);
    static GlimButton* HitTest(const rt::Ray& ray);
    static std::vector<GlimButton*> HitTestAll(const rt::Camera& camera, rt::Vec2 screenPosition);
    static std::vector<GlimButton*> HitTestAll(const rt::Ray& ray);

    // The finger followed by the running press (-1 the primary pointer).
    int fingerId() const { return fingerId_; }
    bool buttonPressed() const { return buttonPressed_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

private:
    rt::Task coHandleButtonPress(int fingerId);
    rt::Task coScale(rt::Vec3 defaultScale, float startScale, float endScale);
    rt::Task LocalWaitForSeconds(float seconds);
    int ResolveId(const std::string& name) const;
    void ShowSprite(int id);
    bool StartsOnMe(rt::Vec2 screen) const;
    bool Follow(rt::Vec2& position) const;

    int fingerId_ = -1;
    bool buttonPressed_ = false;
    rt::Vec3 defaultScale_{1, 1, 1};
};

class GlimButtonExtensionsForAudioObserver {
public:
    // Gives the button a press clip (when it has none), an audio source and an observer that
    // follows the player's sound switches.
    static rt::Ref<AudioObserver> RegisterAudioObserver(GlimButton& button, const rt::AudioClip& buttonPressedSound);
};
