#pragma once
// MessageBlock: a dimming plane with a spinning circle and a line of text, attached in front of a
// camera. The scene manager shows it instead of a blur on devices whose GPU does not get the blur
// effect. It is the root component of the object template "messageBlock".
#include <string>

#include "runtime/render/Camera.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"

class MessageBlock : public rt::Component {
    RT_COMPONENT(MessageBlock, rt::Component, "MessageBlock")
public:
    static constexpr const char* kTemplateName = "messageBlock";
    // The message's scale per unit of view width (the float nearest 0.0225000568).
    static constexpr float kMessageScale = 0.0225000568f;

    rt::Ref<rt::GameObject> circle;
    rt::Ref<rt::GameObject> message;  // carries a text mesh
    rt::Ref<rt::GameObject> plane;    // its renderer's material colour is faded and tinted
    float fadeTarget = 0.5f;

    std::string Text() const;
    void SetText(const std::string& text);

    // Attaches the block in front of the camera, fades the plane in and spins the circle.
    void Show(const rt::Ref<rt::Camera>& cam);
    void UpdateScale(const rt::Ref<rt::Camera>& cam);
    // (view width, view height, 1).
    static rt::Vec3 GetCameraScale(const rt::Camera& cam);
    // Fades the plane out, then deactivates the block.
    void Hide();
    void SetPlaneColor(rt::Color color);
    // The plane's material colour (clear without a plane renderer).
    rt::Color PlaneColor() const;

    // Registers the default "messageBlock" template unless one is registered.
    static void EnsureTemplate();
};
