#pragma once
// IndicatorWithMessage: the activity indicator the scene manager shows while input is locked
// with a message: a dark panel over the whole screen with a centred line of text on a
// screen-space canvas of its own, together with the device's activity spinner. It lives on an
// object "__IndicatorWithMessage__" created on the first show or hide; that object is lost with
// its engine scene and made again when next needed.
#include <string>

#include "runtime/kernel/Object.h"
#include "runtime/canvas/Text.h"

class IndicatorWithMessage : public rt::Component {
    RT_COMPONENT(IndicatorWithMessage, rt::Component, "IndicatorWithMessage")
public:
    static constexpr const char* kObjectName = "__IndicatorWithMessage__";

    // The message text; built by the wake handler when not set.
    rt::Ref<rt::Text> message;

    // The one indicator; a destroyed one counts as none.
    static rt::Ref<IndicatorWithMessage> instance();
    static void Initialize();
    static void Show(const std::string& message);
    static void Hide();
    // The device's spinner runs (from a show to the next hide). The runtime has no native
    // spinner; this flag is what a platform layer would follow.
    static bool IsNativeIndicatorRunning();

    std::string Text() const;
    void SetText(const std::string& text);

protected:
    void Awake() override;
};
