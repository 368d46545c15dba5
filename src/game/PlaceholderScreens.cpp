#include "game/PlaceholderScreens.h"

#include <fmt/format.h>

#include "runtime/render/SpriteCollection.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "util/SpriteNames.h"
#include "runtime/kernel/Log.h"
#include "runtime/time/Time.h"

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
        for (const auto& v : param.asArray()) out += (out.size() > 1 ? ", " : "") + one(v);
        return out + "]";
    }
    return param.isNone() ? "None" : one(param);
}

void AddPlaceholderLabel(const rt::Ref<rt::GameObject>& member, const std::string& name) {
    // The screen's own backdrop behind the name, so the window shows the game's look already.
    auto backdrop = rt::GameObject::Create("backdrop", member);
    const bool map = name == "LevelScene";
    auto bg = backdrop->AddComponent<rt::SpriteRenderer>(rt::SpriteCollection::Load(plk::SpriteNames::BACKGROUNDS),
                                                         map ? "bg_map" : "bg_play");
    bg->SetSortingOrder(-100);
    // The picture is 12.8 units tall at its pixel density; the screen camera shows 10.
    backdrop->transform().SetLocalScale({10.0f / 12.8f, 10.0f / 12.8f, 1});
    // Until the screen has its own layout, a player sees which screen is up.
    auto label = rt::GameObject::Create("label", member);
    auto text = label->AddComponent<rt::TextMesh>(name);
    text->SetAnchor(rt::TextAnchor::MiddleCenter);
    text->SetAlignment(rt::TextAlignment::Center);
    text->SetCharacterSize(0.4f);
    text->SetColor({0.85f, 0.9f, 1.0f, 1.0f});
}
