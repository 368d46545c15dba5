/*
 * Builds a full-screen message panel in code and keeps one indicator in a function-local static
 * reference. Show and Hide create it through Initialize when that reference is empty, then switch
 * its object on or off. A separate running flag follows the same calls and is kept outside the
 * component, so it outlives the object. Awake fills in the label that Text and SetText work on.
 */
#include "scene/IndicatorWithMessage.h"

#include "runtime/canvas/Canvas.h"
#include "runtime/canvas/Image.h"
#include "runtime/canvas/RectTransform.h"
#include "runtime/kernel/Resets.h"

namespace {

rt::Ref<IndicatorWithMessage>& Instance() {
    static rt::Ref<IndicatorWithMessage> inst;
    return inst;
}

bool& NativeRunning() {
    static bool running = false;
    return running;
}

}  // namespace

rt::Ref<IndicatorWithMessage> IndicatorWithMessage::instance() { return Instance(); }

void IndicatorWithMessage::Awake() {
    // A label set beforehand counts as a finished layout, so no panel or text is built around it.
    if (message) return;
    rt::RectTransform::Of(gameObject());

    // The panel, stretched over the whole canvas.
    rt::Ref<rt::GameObject> panel = rt::GameObject::Create("Panel", gameObjectRef());
    rt::RectTransform& pr = *rt::RectTransform::Of(*panel);
    pr.SetPivot({0.5f, 0.5f});
    pr.SetAnchors({0, 0}, {1, 1});
    pr.SetOffsetMin({0, 0});
    pr.SetOffsetMax({0, 0});
    panel->AddComponent<rt::CanvasRenderer>();
    panel->AddComponent<rt::Image>()->SetColor({0, 0, 0, 0.8f});

    // The text, in a band across the middle (the rectangle keeps a new rectangle's size).
    rt::Ref<rt::GameObject> text = rt::GameObject::Create("Text", panel);
    rt::RectTransform& tr = *rt::RectTransform::Of(*text);
    tr.SetPivot({0.5f, 0.5f});
    tr.SetAnchors({0, 0.5f}, {1, 0.5f});
    text->AddComponent<rt::CanvasRenderer>();
    auto label = text->AddComponent<rt::Text>();
    label->SetFont("SystemFont");
    label->SetAlignment(rt::TextAnchor::MiddleCenter);
    label->SetResizeTextForBestFit(true);
    label->SetResizeTextMaxSize(30);
    label->SetColor(rt::Color::White());
    message = label;
}

std::string IndicatorWithMessage::Text() const { return message ? message->text() : std::string(); }

void IndicatorWithMessage::SetText(const std::string& text) {
    // Without a label the text is dropped, not stored for later.
    if (message) message->SetText(text);
}

void IndicatorWithMessage::Initialize() {
    // Calling this again while the indicator lives changes nothing.
    if (Instance()) return;
    rt::Ref<rt::GameObject> go = rt::GameObject::Create(kObjectName);
    rt::RectTransform::Of(*go);
    go->AddComponent<rt::Canvas>()->SetRenderMode(rt::RenderMode::ScreenSpaceOverlay);
    Instance() = go->AddComponent<IndicatorWithMessage>();
}

void IndicatorWithMessage::Show(const std::string& message) {
    if (!Instance()) Initialize();
    IndicatorWithMessage* ind = Instance().get();
    if (!ind) return;
    ind->gameObject().SetActive(true);
    ind->SetText(message);
    NativeRunning() = true;
}

void IndicatorWithMessage::Hide() {
    if (!Instance()) Initialize();
    // Cleared before the object is looked at, so the spinner reads as stopped even when there is
    // no object to switch off.
    NativeRunning() = false;
    if (IndicatorWithMessage* ind = Instance().get()) ind->gameObject().SetActive(false);
}

// Both parts are needed: if the object is destroyed between a show and the next hide, the flag is
// still true but the answer is false.
bool IndicatorWithMessage::IsNativeIndicatorRunning() { return NativeRunning() && bool(Instance()); }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("IndicatorWithMessage", [] {
    // Both statics have to be cleared: a flag left true would report a running spinner as soon as
    // a new indicator exists.
    Instance().reset();
    NativeRunning() = false;
});
}  // namespace
