#pragma once
// Stand-in screens for "PlayScene" and "LevelScene" until the level-flow screens exist: each
// receives the scene manager's messages and logs them with the kinds of their parameters and the
// frame they arrived in ("PlayScene placeholder : DoDataExchange [frame 0]"), so a run shows what
// the real screen would be handed, and when.
#include <string>

#include "runtime/kernel/Object.h"
#include "scene/IHandlerBase.h"

class PlaceholderSceneHandler : public rt::Component, public IHandlerBase, public IGameScene {
    RT_COMPONENT(PlaceholderSceneHandler, rt::Component, "PlaceholderSceneHandler")
public:
    static void BindHandlers(rt::HandlerTable& h);

    void DoDataExchange() override;
    void OnEnterScene(const rt::Value& param) override;
    void OnLeaveScene() override;
    void OnDidEnterScene();
    void OnWillLeaveScene();
    void OnEscape();

    // "isEdit=False(Bool), addMoveCount=0(Int32)" for a dictionary, "[False(Bool), ...]" for an
    // array, "None" for nothing.
    static std::string Describe(const rt::Value& param);

private:
    void Note(const std::string& what);
};

// The screen's name in the middle of the screen, so a player sees which placeholder is up.
void AddPlaceholderLabel(const rt::Ref<rt::GameObject>& member, const std::string& name);
