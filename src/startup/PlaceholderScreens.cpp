#include "startup/PlaceholderScreens.h"

#include <fmt/format.h>

#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/render/TextMesh.h"
#include "runtime/kernel/Log.h"
#include "runtime/time/Time.h"
#include "ui/GlimUICamera.h"

// A handler added to this class needs its own Add line here unless one of the two base Bind calls
// covers it.
void PlaceholderSceneHandler::BindHandlers(rt::HandlerTable& h) {
    IHandlerBase::Bind<PlaceholderSceneHandler>(h);
    IGameScene::Bind<PlaceholderSceneHandler>(h);
    h.Add("OnDidEnterScene", &PlaceholderSceneHandler::OnDidEnterScene);
    h.Add("OnWillLeaveScene", &PlaceholderSceneHandler::OnWillLeaveScene);
    h.Add("OnEscape", &PlaceholderSceneHandler::OnEscape);
}

void PlaceholderSceneHandler::Note(const std::string& what) {
    // The frame tells when a message arrived: the first screen enters inside the start-up,
    // before frame 1.
    rt::Log::Info(fmt::format("{} placeholder : {} [frame {}]", name(), what, rt::Time::frameCount()));
}

void PlaceholderSceneHandler::DoDataExchange() { Note("DoDataExchange"); }
void PlaceholderSceneHandler::OnEnterScene(const rt::Value& param) { Note("OnEnterScene " + Describe(param)); }
void PlaceholderSceneHandler::OnLeaveScene() { Note("OnLeaveScene"); }
void PlaceholderSceneHandler::OnDidEnterScene() { Note("OnDidEnterScene"); }
void PlaceholderSceneHandler::OnWillLeaveScene() { Note("OnWillLeaveScene"); }
void PlaceholderSceneHandler::OnEscape() { Note("OnEscape"); }

// A dictionary prints as "key=value(kind)" pairs, an array as a bracketed list, and no value as
// "None". An empty dictionary gives an empty string. Nested containers go through ToString and are
// not opened up here.
std::string PlaceholderSceneHandler::Describe(const rt::Value& param) {
    auto one = [](const rt::Value& v) { return v.ToString() + "(" + v.kindName() + ")"; };
    if (param.isDict()) {
        std::string out;
        for (const auto& [key, value] : param.asDict().entries()) {
            if (!out.empty()) out += ", ";
            out += key + "=" + one(value);
        }
        return out;
    }
    if (param.isArray()) {
        std::string out = "[";
        // The text starts as "[", so a size above 1 means an element is already there and a
        // separator is due.
        for (const auto& v : param.asArray()) out += (out.size() > 1 ? ", " : "") + one(v);
        return out + "]";
    }
    return param.isNone() ? "None" : one(param);
}

rt::Ref<rt::GameObject> BuildPlaceholderScreen(const rt::Ref<rt::GameObject>& root, const std::string& name,
                                               float cameraDepth) {
    auto member = rt::GameObject::Create(name, root);
    auto cam = rt::GameObject::Create("cam", member);
    cam->transform().SetLocalPosition({0, 0, -10});
    cam->AddComponent<rt::Camera>()->SetDepth(cameraDepth);
    cam->AddComponent<GlimUICamera>();
    auto curtain = rt::GameObject::Create("curtain", member);
    curtain->AddComponent<rt::BoxCollider>();
    // Until the screen has its own layout, a player sees which screen is up.
    auto label = rt::GameObject::Create("label", member);
    auto text = label->AddComponent<rt::TextMesh>(name);
    text->SetAnchor(rt::TextAnchor::MiddleCenter);
    text->SetAlignment(rt::TextAlignment::Center);
    text->SetCharacterSize(0.4f);
    text->SetColor({0.85f, 0.9f, 1.0f, 1.0f});
    // The handler goes on last, when the camera, curtain and label already exist under the member.
    member->AddComponent<PlaceholderSceneHandler>();
    return member;
}
