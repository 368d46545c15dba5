#pragma once
// A recording screen for the start-up tests, standing in for "LevelScene" and "PlayScene": it
// logs every scene-manager message with the kinds of its parameter and the frame it arrived in
// ("PlayScene placeholder : DoDataExchange [frame 0]"), so a test sees what the director hands
// the first screen, and when.
#include <string>

#include <fmt/format.h>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/time/Time.h"
#include "scene/IHandlerBase.h"

class PlaceholderSceneHandler : public rt::Component, public IHandlerBase, public IGameScene {
    RT_COMPONENT(PlaceholderSceneHandler, rt::Component, "PlaceholderSceneHandler")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<PlaceholderSceneHandler>(h);
        IGameScene::Bind<PlaceholderSceneHandler>(h);
        h.Add("OnDidEnterScene", &PlaceholderSceneHandler::OnDidEnterScene);
        h.Add("OnWillLeaveScene", &PlaceholderSceneHandler::OnWillLeaveScene);
        h.Add("OnEscape", &PlaceholderSceneHandler::OnEscape);
    }

    void DoDataExchange() override { Note("DoDataExchange"); }
    void OnEnterScene(const rt::Value& param) override { Note("OnEnterScene " + Describe(param)); }
    void OnLeaveScene() override { Note("OnLeaveScene"); }
    void OnDidEnterScene() { Note("OnDidEnterScene"); }
    void OnWillLeaveScene() { Note("OnWillLeaveScene"); }
    void OnEscape() { Note("OnEscape"); }

    // "isEdit=False(Bool), addMoveCount=0(Int32)" for a dictionary, "[False(Bool), ...]" for an
    // array, "None" for nothing.
    static std::string Describe(const rt::Value& param) {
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

private:
    void Note(const std::string& what) {
        // The frame tells when a message arrived: the first screen enters inside the start-up,
        // before frame 1.
        rt::Log::Info(fmt::format("{} placeholder : {} [frame {}]", name(), what, rt::Time::frameCount()));
    }
};
