#pragma once
// The automation commands' tests: a clean engine and a way to run a command by its wire name
// the way the job does (Process() each frame until it answers; a failure answers status 13
// with its message).
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/canvas/Canvas.h"
#include "runtime/canvas/RectTransform.h"
#include "runtime/render/Screen.h"
#include "scene/IHandlerBase.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "support/EngineFixture.h"
#include "tools/automation/Commands.h"
#include "tools/automation/Element.h"

namespace plk::test {

// A screen and a popup that record each entry's parameter.
class CommandTestScreen : public rt::Component, public IHandlerBase, public IGameScene {
    RT_COMPONENT(CommandTestScreen, rt::Component, "Test.CommandTestScreen")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<CommandTestScreen>(h);
        IGameScene::Bind<CommandTestScreen>(h);
        h.Add("OnClickNext", &CommandTestScreen::OnClickNext);
    }
    void DoDataExchange() override {}
    void OnEnterScene(const rt::Value& param) override { params.push_back(param); }
    void OnLeaveScene() override {}
    // The screen's button: on to the screen `next`.
    void OnClickNext() { Scene::ChangeTo(next); }
    std::vector<rt::Value> params;
    std::string next;
};
class CommandTestPopup : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(CommandTestPopup, rt::Component, "Test.CommandTestPopup")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<CommandTestPopup>(h);
        IPopupWnd::Bind<CommandTestPopup>(h);
    }
    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value& param) override { params.push_back(param); }
    void OnLeavePopup() override {}
    std::vector<rt::Value> params;
};

class CommandTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        rt::Screen::Reset();
        Scene::Reset();
    }
    // The scene manager's three roots with these screens and popups, the caches built and the
    // changes instant (no transition time).
    static void BuildScreens(const std::vector<std::string>& screens, const std::vector<std::string>& popups) {
        auto game = rt::GameObject::Create(Scene::kGameSceneName);
        auto popup = rt::GameObject::Create(Scene::kPopupWndName);
        rt::GameObject::Create(Scene::kUIOverlayName);
        for (const auto& s : screens) BuildMember<CommandTestScreen>(game, s, 0);
        for (const auto& p : popups) BuildMember<CommandTestPopup>(popup, p, 10);
        ASSERT_TRUE(Scene::Init());
        Scene::SetSceneChangeTime(0);
    }
    template <class T>
    static rt::Ref<T> Handler(const std::string& member) {
        rt::Ref<rt::GameObject> go = Scene::FindSceneMember(member);
        if (!go) go = Scene::FindPopupMember(member);
        return go ? go->GetComponent<T>() : rt::Ref<T>();
    }
    static std::string Current() {
        auto s = Scene::CurrentScene();
        return s ? s->name() : "<none>";
    }
    static std::string TopPopup() {
        auto p = Scene::CurrentPopup();
        return p ? p->name() : "<none>";
    }
    void TearDown() override {
        Scene::Reset();
        rt::Screen::Reset();
        EngineTest::TearDown();
    }

    static std::unique_ptr<QTR::JobRequest> Make(const std::string& action, QTR::Json params = QTR::Json::object()) {
        for (const auto& c : QTR::Requests::AllCommands())
            if (c.name == action) return c.make(std::move(params));
        throw std::logic_error("no command " + action);
    }
    // One step of the command, as the job runs it; none while it needs further frames.
    static std::optional<QTR::JobResponse> Step(QTR::JobRequest& request) {
        try {
            std::optional<QTR::JobResponse> r = request.Process();
            if (r) r->SetStatus(0);
            return r;
        } catch (const std::exception& e) {
            QTR::JobResponse r = QTR::Responses::StringResponse(e.what());
            r.SetStatus(QTR::JobResponse::EStatus::UnhandledError);
            return r;
        }
    }
    // Runs a command that answers in its first step; the whole response text.
    static std::string Run(const std::string& action, QTR::Json params = QTR::Json::object()) {
        auto request = Make(action, std::move(params));
        std::optional<QTR::JobResponse> r = Step(*request);
        if (!r) return "<no answer>";
        return r->ToJsonText();
    }
    // The value text of a response that answered status 0 (else "<status N: value>").
    static std::string Value(const std::string& action, QTR::Json params = QTR::Json::object()) {
        auto request = Make(action, std::move(params));
        std::optional<QTR::JobResponse> r = Step(*request);
        if (!r) return "<no answer>";
        const QTR::Json& v = r->Content();
        const std::string text = v.is_string() ? v.get<std::string>() : v.dump();
        return r->Status() == 0 ? text : "<status " + std::to_string(r->Status()) + ": " + text + ">";
    }
    // The id FindElement answers for a selector by name.
    static std::string FindByName(const std::string& selector) {
        auto request = Make("FindElement", {{"strategy", "name"}, {"selector", selector}});
        std::optional<QTR::JobResponse> r = Step(*request);
        if (!r || r->Status() != 0) return "<not found>";
        return r->Content()["ELEMENT"].get<std::string>();
    }

    // A screen-overlay canvas "Canvas" (720 x 1280 pixels, one unit a pixel) and an element
    // under it with its rectangle's lower-left corner at (x, y) in screen pixels (y up).
    static rt::Ref<rt::GameObject> MakeCanvas(const rt::Ref<rt::GameObject>& parent = {}) {
        auto go = rt::GameObject::Create("Canvas", parent);
        go->AddComponent<rt::Canvas>()->Refresh();
        return go;
    }
    static rt::Ref<rt::GameObject> MakeRect(const rt::Ref<rt::GameObject>& parent, const std::string& name, float x,
                                            float y, float w, float h) {
        auto go = rt::GameObject::Create(name, parent);
        auto rect = rt::RectTransform::Of(*go);
        rect->SetAnchors({0, 0}, {0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({w, h});
        rect->SetAnchoredPosition({x, y});
        return go;
    }
};

}  // namespace plk::test
