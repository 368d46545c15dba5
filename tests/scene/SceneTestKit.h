/*
 * Builds small screen sets for the scene tests and records what happens to them. A test describes
 * its members in a Layout, LoadScreens turns that into an engine scene, and each member gets the
 * recorder for its kind. The recorders and the log sink installed by SceneTest::SetUp both end in
 * Record, which stamps the current frame, and tests read the result through Texts and FrameOf. The
 * timeline is one list shared by the whole program, so SetUp has to run before screens are loaded:
 * it clears the list and resets the scene manager.
 */
#pragma once
// Recorder screens for the scene manager's tests: small engine scenes with the three screen
// roots, whose handlers write every message they receive, with the frame it arrived in, to one
// timeline. The log lines of the same run go to that timeline too ("log:" + text).
#include <functional>
#include <string>
#include <vector>

#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/input/Input.h"
#include "runtime/kernel/Log.h"
#include "runtime/time/Routine.h"
#include "runtime/input/ScriptedInput.h"
#include "runtime/time/Time.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "support/EngineFixture.h"
#include "wallet/Tillmoor.h"

namespace scene_test {

struct Event {
    int frame;
    std::string text;
    // Compares frame and text together, so a test can check a whole expected timeline, including
    // its timing, with one equality.
    bool operator==(const Event&) const = default;
};

// The static sits in an inline function, so the test files that include this header all share one
// list and need no separate definition.
inline std::vector<Event>& Timeline() {
    static std::vector<Event> t;
    return t;
}

inline void Record(std::string text) { Timeline().push_back({rt::Time::frameCount(), std::move(text)}); }

// The texts of the timeline, optionally only those starting with one of the prefixes.
inline std::vector<std::string> Texts(const std::vector<std::string>& prefixes = {}) {
    std::vector<std::string> out;
    for (const auto& e : Timeline()) {
        // An empty list of prefixes means no filter, so each entry is kept.
        bool keep = prefixes.empty();
        // Searching backwards from position 0 can only match at the very start: "A." accepts
        // "A.OnLeaveScene" but not "log:A.".
        for (const auto& p : prefixes) keep = keep || e.text.rfind(p, 0) == 0;
        if (keep) out.push_back(e.text);
    }
    return out;
}

// The frame of the first event with exactly this text, or -1.
inline int FrameOf(const std::string& text) {
    // Only the first match counts, so clear the timeline before checking a message that has
    // already occurred once.
    for (const auto& e : Timeline())
        if (e.text == text) return e.frame;
    return -1;
}

// Writes an object as "obj:" and its name, so expected texts stay the same from run to run. An
// empty object reference becomes "obj:none" instead of being followed.
inline std::string Show(const rt::Value& v) {
    if (v.isObject()) return v.asObject() ? "obj:" + v.asObject()->name() : "obj:none";
    return v.ToString();
}

class RecorderBase : public rt::Component, public IHandlerBase {
    RT_COMPONENT(RecorderBase, rt::Component, "Test.RecorderBase")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<RecorderBase>(h);
        // These messages are not part of the interface's own binding, so they are added by name.
        // Without an entry here the message would leave no trace in the timeline.
        h.Add("OnCurtainActive", &RecorderBase::OnCurtainActive);
        h.Add("OnEscape", &RecorderBase::OnEscape);
        h.Add("Refresh", &RecorderBase::Refresh);
    }
    void DoDataExchange() override { Note("DoDataExchange"); }
    void OnCurtainActive(const rt::Value& on) { Note("OnCurtainActive(" + Show(on) + ")"); }
    void OnEscape() { Note("OnEscape"); }
    void Refresh(const rt::Value& v) { Note("Refresh(" + Show(v) + ")"); }

    // Curtain messages are many; most tests leave them out.
    static inline bool recordCurtains = false;

protected:
    void Note(const std::string& what) {
        if (!recordCurtains && what.rfind("OnCurtainActive", 0) == 0) return;
        // The member's name comes first, which is what lets tests filter the timeline by "A." or
        // "B.".
        Record(name() + "." + what);
    }
};

class SceneRecorder : public RecorderBase, public IGameScene {
    RT_COMPONENT(SceneRecorder, RecorderBase, "Test.SceneRecorder")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        IGameScene::Bind<SceneRecorder>(h);
        // The did and will messages are plain methods, not overrides of the interface, so they too
        // need entries of their own.
        h.Add("OnDidEnterScene", &SceneRecorder::OnDidEnterScene);
        h.Add("OnWillLeaveScene", &SceneRecorder::OnWillLeaveScene);
    }
    void OnEnterScene(const rt::Value& p) override { Note("OnEnterScene(" + Show(p) + ")"); }
    void OnLeaveScene() override { Note("OnLeaveScene"); }
    void OnDidEnterScene() { Note("OnDidEnterScene"); }
    void OnWillLeaveScene() { Note("OnWillLeaveScene"); }
};

class PopupRecorder : public RecorderBase, public IPopupWnd {
    RT_COMPONENT(PopupRecorder, RecorderBase, "Test.PopupRecorder")
public:
    static void BindHandlers(rt::HandlerTable& h) {
        IPopupWnd::Bind<PopupRecorder>(h);
        h.Add("OnDidEnterPopup", &PopupRecorder::OnDidEnterPopup);
        h.Add("OnWillLeavePopup", &PopupRecorder::OnWillLeavePopup);
    }
    void OnEnterPopup(const rt::Value& p) override { Note("OnEnterPopup(" + Show(p) + ")"); }
    void OnLeavePopup() override { Note("OnLeavePopup"); }
    void OnDidEnterPopup() { Note("OnDidEnterPopup"); }
    void OnWillLeavePopup() { Note("OnWillLeavePopup"); }
};

class OverlayRecorder : public RecorderBase, public IUIOverlay {
    RT_COMPONENT(OverlayRecorder, RecorderBase, "Test.OverlayRecorder")
public:
    static void BindHandlers(rt::HandlerTable& h) { IUIOverlay::Bind<OverlayRecorder>(h); }
    // The spelling "Overay" is the interface's, and override holds the method to it. Expected
    // texts in tests must use the same spelling.
    void OnEnterUIOveray(const rt::Value& p) override { Note("OnEnterUIOveray(" + Show(p) + ")"); }
    void OnLeaveUIOveray() override { Note("OnLeaveUIOveray"); }
};

enum class Kind { Scene, Popup, Overlay };

struct Member {
    std::string name;
    float depth = 0;
};

struct Layout {
    std::vector<Member> scenes;
    std::vector<Member> popups;
    std::vector<Member> overlays;
    // Called for every member after its children and handler exist.
    std::function<void(const rt::Ref<rt::GameObject>&, Kind)> decorate;
};

// Picks the recorder type by kind, so a member always answers the messages of the root it is
// placed under.
inline rt::Ref<rt::GameObject> MakeMember(const rt::Ref<rt::GameObject>& root, const Member& m, Kind kind,
                                          const Layout& layout) {
    rt::Ref<rt::GameObject> member;
    switch (kind) {
        case Kind::Scene: member = BuildMember<SceneRecorder>(root, m.name, m.depth); break;
        case Kind::Popup: member = BuildMember<PopupRecorder>(root, m.name, m.depth); break;
        case Kind::Overlay: member = BuildMember<OverlayRecorder>(root, m.name, m.depth); break;
    }
    // Calling an empty std::function throws, and most layouts have no decorate step.
    if (layout.decorate) layout.decorate(member, kind);
    return member;
}

// Registers an engine scene "Screens" with the layout and loads it now.
inline void LoadScreens(const Layout& layout) {
    // The layout is captured by value because the registered builder stays behind after this call,
    // when the caller's Layout may be gone.
    rt::SceneManager::Register("Screens", [layout] {
        auto scenes = rt::GameObject::Create("GameScene");
        for (const auto& m : layout.scenes) MakeMember(scenes, m, Kind::Scene, layout);
        auto popups = rt::GameObject::Create("PopupWnd");
        for (const auto& m : layout.popups) MakeMember(popups, m, Kind::Popup, layout);
        auto overlays = rt::GameObject::Create("UIOverlay");
        for (const auto& m : layout.overlays) MakeMember(overlays, m, Kind::Overlay, layout);
    });
    rt::SceneManager::LoadSceneNow("Screens");
}

// Looks among scenes, then popups, then overlays, so a name used by two kinds means the first of
// them. A member without a curtain object counts as having it off.
inline bool CurtainOn(std::string_view member) {
    rt::Ref<rt::GameObject> m = Scene::FindSceneMember(member);
    if (!m) m = Scene::FindPopupMember(member);
    if (!m) m = Scene::FindOverlayMember(member);
    auto c = Scene::GetCurtain(m);
    return c && c->activeSelf();
}

class SceneTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        rt::Tweens::KillAllNow();
        rt::Input::Reset();
        rt::ScriptedInput::Get().Clear();
        Scene::Reset();
        Vornhale::Store::Tillmoor::Reset();
        SetRich(true);
        // Set after Scene::Reset, which puts the transition name back to "Fade".
        Scene::SetSceneChangeTime(0.6f);
        Scene::SetTransitionName("Delay");
        Timeline().clear();
        RecorderBase::recordCurtains = false;
        // Installed last, so log lines from the preparation above do not reach the timeline.
        sink_ = rt::Log::AddSink([](const rt::LogLine& l) { Record("log:" + l.text); });
    }
    void TearDown() override {
        // The sink must go, or the next test's sink would be added to it and each log line would
        // be recorded twice.
        rt::Log::RemoveSink(sink_);
        Scene::Reset();
        rt::Tweens::KillAllNow();
        EngineTest::TearDown();
        Vornhale::Store::Tillmoor::Reset();
    }
    static void SetRich(bool rich) { Vornhale::Store::Tillmoor::SetIsRich(rich); }
    // Frames until the routine has ended (at most `limit`).
    static int FramesUntilDone(const rt::Routine& r, int limit = 200) {
        int n = 0;
        while (!r.done() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }

    // The usual screens: scenes A and B, popups P, Q, R, overlays O (depth 2) and O2 (depth 3).
    static Layout Standard() {
        Layout l;
        l.scenes = {{"A", 1}, {"B", 1}};
        l.popups = {{"P"}, {"Q"}, {"R"}};
        l.overlays = {{"O", 2}, {"O2", 3}};
        return l;
    }

private:
    int sink_ = 0;
};

}  // namespace scene_test
