// Popups whose screens belong to later work. Each stands in under its real name so that the
// level flow can open it today: it shows its name, says in the log what it answers, and closes
// itself on the next frame, once it has been drawn, with the result its opener reads as "nothing happened".
#include <string>
#include <utility>

#include "runtime/kernel/Log.h"
#include "runtime/time/Routine.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "screens/PopupResults.h"
#include "screens/ScreenKit.h"
#include "screens/ScreensArea.h"

namespace {

struct StandInResult {
    rt::Value value;
    std::string text;  // for the log
};

StandInResult ResultOf(const std::string&) { return {rt::Value(), "none"}; }

}  // namespace

class StandInPopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(StandInPopupHandler, rt::Component, "StandInPopupHandler")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<StandInPopupHandler>(h);
        IPopupWnd::Bind<StandInPopupHandler>(h);
        h.Add("OnEscape", &StandInPopupHandler::OnEscape);
    }
    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value&) override {
        const StandInResult r = ResultOf(name());
        rt::Log::Info(name() + " stand-in : closes with " + r.text);
        StopCoroutine("CoClose");
        StartCoroutine(CoClose(), "CoClose");
    }
    void OnLeavePopup() override {}
    // The back key does what the stand-in does anyway.
    void OnEscape() { CloseNow(); }

private:
    bool IsTop() const { return Scene::CurrentPopup().get() == &gameObject(); }
    bool CloseNow() {
        // The scene manager closes whatever is on top: only close while this one is.
        if (!IsTop() || Scene::IsPopupClosing() || Scene::IsPopupShowing()) return false;
        return Scene::ClosePopup(name(), ResultOf(name()).value);
    }
    rt::Task CoClose() {
        // Drawn once before it goes: the end of the frame it opened in (or, opened after that
        // frame's drawing, of the next one), then the close on the frame after.
        co_await rt::EndOfFrame{};
        do {
            co_await rt::NextFrame{};
        } while (Scene::IsPopupOpen(name()) && !CloseNow());
    }
};

namespace Screens {

const std::vector<std::string>& StandInPopupNames() {
    static const std::vector<std::string> names{};
    return names;
}

rt::Ref<rt::GameObject> BuildStandInPopup(const rt::Ref<rt::GameObject>& root, const std::string& name) {
    using namespace ScreenKit;
    rt::Ref<rt::GameObject> member = BuildMember<StandInPopupHandler>(root, name, kPopupDepth);
    // A small card, so that a screen caught in the one frame it is up is not blank.
    rt::Ref<rt::GameObject> body = Node("body", member);
    Panel(body, "panel", "panel_dark", {4.4f, 1.6f}, {0, 0, 0});
    Label(body, "name", name, {0, 0.2f, -0.01f}, 0.34f, kWhite);
    Label(body, "note", "coming soon", {0, -0.3f, -0.01f}, 0.24f, kGold);
    return member;
}

}  // namespace Screens
