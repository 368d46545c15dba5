/*
 * Drives game objects, components and scenes through the engine fixture and checks which callbacks
 * run, in what order and in which frame. Recorder components append to the shared g_events log,
 * which shows order across objects, while Lifecycle components keep a log of their own stamped
 * with the frame number. Tests act on objects, call Frames(n) to let deferred work such as Start,
 * Destroy and queued scene loads happen, then compare the logs. Many comparisons take the whole
 * list, so a test clears g_events after its set-up steps when those would add entries of their
 * own.
 */
#include <functional>
#include <string>
#include <vector>

#include "runtime/kernel/detail/World.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

// Shared by every Recorder, so the entries show the order between components as well as within
// one. It outlives a single test, which is why the fixture empties it.
std::vector<std::string> g_events;

// Logs each callback as "tag:Event", for example "a:Awake". Update only counts and logs nothing,
// so after a frame g_events.back() can still be "a:Start" or "b:OnDestroy".
class Recorder : public Component {
    RT_COMPONENT(Recorder, Component, "Test.Recorder")
public:
    explicit Recorder(std::string tag = "") : tag_(std::move(tag)) {}
    // Ties message names to methods. SendMessage finds receivers by these strings, so a name not
    // added here, such as "Nope", has no receiver on a Recorder. Say takes the sent value; Ping
    // and Boom take nothing.
    static void BindHandlers(HandlerTable& h) {
        h.Add("Ping", &Recorder::Ping);
        h.Add("Say", &Recorder::Say);
        h.Add("Boom", &Recorder::Boom);
    }
    void Ping() { g_events.push_back(tag_ + ":Ping"); }
    void Say(const Value& v) { g_events.push_back(tag_ + ":Say " + v.ToString()); }
    // The text "bad" ends up in the logged line that the throwing-handler test looks for, so the
    // two must change together.
    void Boom() { throw std::runtime_error("bad"); }
    int updates = 0;

protected:
    void Awake() override { g_events.push_back(tag_ + ":Awake"); }
    void OnEnable() override { g_events.push_back(tag_ + ":OnEnable"); }
    void OnDisable() override { g_events.push_back(tag_ + ":OnDisable"); }
    void Start() override { g_events.push_back(tag_ + ":Start"); }
    void Update() override { ++updates; }
    void OnDestroy() override { g_events.push_back(tag_ + ":OnDestroy"); }
    void OnApplicationPause(bool p) override { g_events.push_back(tag_ + (p ? ":Pause" : ":Resume")); }
    void OnApplicationFocus(bool f) override { g_events.push_back(tag_ + (f ? ":Focus" : ":Blur")); }
    void OnApplicationQuit() override { g_events.push_back(tag_ + ":Quit"); }

private:
    std::string tag_;
};

// Binds no handlers of its own, so a message that reaches it must come through Recorder's table.
// The '+' in the full name marks the nested class, and the short type name is the part after it.
class Nested : public Recorder {
    RT_COMPONENT(Nested, Recorder, "Test.Outer+Nested")
public:
    Nested() : Recorder("N") {}
};

class ObjectTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Cleared after the base set-up, so that entries from an earlier test, or from the set-up
        // itself, can't break whole-list comparisons.
        g_events.clear();
    }
};

}  // namespace

TEST_F(ObjectTest, AddComponentOnActiveObjectWakesAndEnablesInsideTheCall) {
    auto go = GameObject::Create("A");
    go->AddComponent<Recorder>("a");
    // No frame has run yet, so comparing the whole list also proves that Start was not called
    // inside AddComponent.
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    Frames(1);
    EXPECT_EQ(g_events.back(), "a:Start");
}

TEST_F(ObjectTest, InactiveObjectWakesOnlyWhenActivated) {
    auto go = GameObject::Create("A");
    // The object must be inactive before the component is added; on an active one AddComponent
    // would wake it at once and the log would not be empty.
    go->SetActive(false);
    auto r = go->AddComponent<Recorder>("a");
    EXPECT_TRUE(g_events.empty());
    go->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    // A second round of off and on gives OnDisable and OnEnable but no second Awake: waking
    // happens once in a component's life.
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:OnDisable", "a:OnEnable"}));
}

TEST_F(ObjectTest, ParentDeactivationDisablesChildrenAndComponentFlagDisablesOne) {
    auto parent = GameObject::Create("P");
    auto child = GameObject::Create("C", parent);
    auto r = child->AddComponent<Recorder>("c");
    g_events.clear();
    parent->SetActive(false);
    // activeSelf is the object's own flag and stays true; activeInHierarchy also takes the parents
    // into account. That is why switching the parent back on is enough to enable the child's
    // component again.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    parent->SetActive(true);
    // Switches off the one component while its object stays active, which adds the third entry,
    // the second "c:OnDisable".
    r->SetEnabled(false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"c:OnDisable", "c:OnEnable", "c:OnDisable"}));
}

TEST_F(ObjectTest, DestroyIsDeferredToTheEndOfTheFrameAndHandlesReadAsNone) {
    auto go = GameObject::Create("A");
    auto child = GameObject::Create("B", go);
    auto r = child->AddComponent<Recorder>("b");
    Ref<Component> asBase = r;
    // Only the parent is destroyed here; the child and its component must go with it, and every
    // handle to them, the base-class one included, must then read as none.
    Destroy(go);
    EXPECT_TRUE(go);  // still there until the frame ends
    Frames(1);
    EXPECT_FALSE(go);
    EXPECT_FALSE(child);
    EXPECT_FALSE(r);
    EXPECT_FALSE(asBase);
    EXPECT_EQ(r.get(), nullptr);
    EXPECT_EQ(g_events.back(), "b:OnDestroy");
    // Find must not return the destroyed object either, so the name lookup has to drop it as well
    // as the handles.
    EXPECT_EQ(GameObject::Find("A"), nullptr);
}

// A handle keeps the object's address for fast reads: every way of making one must still point at
// the object while it lives and read as none once it is gone, and a reset handle reads as none.
TEST_F(ObjectTest, HandlesMadeEveryWayReadTheObjectAndThenNone) {
    auto go = GameObject::Create("A");
    auto r = go->AddComponent<Recorder>("a");
    Recorder* raw = r.get();
    ASSERT_NE(raw, nullptr);
    Ref<Recorder> copied = r;
    Ref<Recorder> moved = Ref<Recorder>(r);
    // Goes through the weak form and back, which has to restore the same address that the direct
    // copies hold.
    Ref<Recorder> fromWeak(r.weak());
    Ref<Recorder> fromPointer = RefOf(raw);
    Ref<Component> asBase = r;
    // Up to the base type and down again; the result must equal the handle it started from.
    Ref<Recorder> backDown = asBase.As<Recorder>();
    Ref<Recorder> cleared = r;
    // Resets this one handle only. The object lives on, as the checks on the other handles below
    // show.
    cleared.reset();
    EXPECT_EQ(cleared.get(), nullptr);
    EXPECT_FALSE(cleared);
    // Holds pointers to the handles, not copies. The loop after the destroy must read the very
    // handles made while the object was alive; copies would put further handles under test
    // instead.
    const std::vector<const Ref<Recorder>*> all = {&r, &copied, &moved, &fromWeak, &fromPointer, &backDown};
    for (const Ref<Recorder>* h : all) {
        EXPECT_EQ(h->get(), raw);
        EXPECT_EQ(*h, r);
    }
    // Compared as Component*, since the base handle gives the address of the base part.
    EXPECT_EQ(asBase.get(), static_cast<Component*>(raw));

    Destroy(go);
    Frames(1);
    for (const Ref<Recorder>* h : all) {
        EXPECT_EQ(h->get(), nullptr);
        EXPECT_FALSE(*h);
    }
    EXPECT_EQ(asBase.get(), nullptr);
    // Made from a handle whose object is gone: none, and it stays none.
    Ref<Component> late = r;
    // The weak form is taken after the object is gone, so turning it back into a handle must not
    // bring the old address back.
    Ref<Recorder> lateWeak(r.weak());
    EXPECT_EQ(late.get(), nullptr);
    EXPECT_EQ(lateWeak.get(), nullptr);
}

TEST_F(ObjectTest, InstanceIdsArePositiveAndDistinct) {
    auto a = GameObject::Create("A");
    auto b = GameObject::Create("B");
    auto c = a->AddComponent<Recorder>();
    // Ids are above 0, and a component has an id of its own that differs from that of the object
    // it sits on.
    EXPECT_GT(a->GetInstanceID(), 0);
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    EXPECT_NE(c->GetInstanceID(), a->GetInstanceID());
}

TEST_F(ObjectTest, TypeNamesIncludingNestedClass) {
    auto go = GameObject::Create("A");
    auto n = go->AddComponent<Nested>();
    EXPECT_EQ(n->typeName(), "Nested");
    EXPECT_EQ(n->fullTypeName(), "Test.Outer+Nested");
    // The type record knows its base class, so a Nested also counts as a Recorder.
    EXPECT_TRUE(n->type().IsA(Recorder::StaticType()));
    // Handlers are inherited.
    go->SendMessage("Ping");
    EXPECT_EQ(g_events.back(), "N:Ping");
}

TEST_F(ObjectTest, MessagesReachComponentsInOrderAndSkipInactiveObjects) {
    auto go = GameObject::Create("A");
    go->AddComponent<Recorder>("1");
    go->AddComponent<Recorder>("2");
    auto child = GameObject::Create("C", go);
    child->AddComponent<Recorder>("child");
    g_events.clear();
    // The result is the number of receivers. SendMessage stays on the object itself, so the
    // child's Recorder is not among the 2.
    EXPECT_EQ(go->SendMessage("Say", Value(7)), 2);
    EXPECT_EQ(g_events, (std::vector<std::string>{"1:Say 7", "2:Say 7"}));

    g_events.clear();
    // Broadcast also goes down the hierarchy: the object's own two components in the order they
    // were added, then the child's, 3 in all.
    EXPECT_EQ(go->BroadcastMessage("Ping"), 3);
    EXPECT_EQ(g_events, (std::vector<std::string>{"1:Ping", "2:Ping", "child:Ping"}));

    LogCapture log;
    go->SetActive(false);
    g_events.clear();
    // The third argument asks for a receiver. An inactive object counts as having none, so the
    // result is 0 and the complaint is logged although two Recorders could handle Ping.
    EXPECT_EQ(go->SendMessage("Ping", {}, true), 0);
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(log.Contains("SendMessage Ping has no receiver!"));
}

TEST_F(ObjectTest, UnknownMessageWithoutRequireIsSilent) {
    auto go = GameObject::Create("A");
    go->AddComponent<Recorder>("1");
    LogCapture log;
    // Without the third argument a missing receiver gives 0 and no log line. This check has to
    // come before the call below, which does log.
    EXPECT_EQ(go->SendMessage("Nope"), 0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(go->SendMessage("Nope", {}, true), 0);
    EXPECT_TRUE(log.Contains("SendMessage Nope has no receiver!"));
}

TEST_F(ObjectTest, ThrowingHandlerIsLoggedAndOtherReceiversStillRun) {
    auto go = GameObject::Create("A");
    go->AddComponent<Recorder>("1");
    LogCapture log;
    // The exception must stay inside SendMessage; if it got out, the test would end here. The
    // logged line joins the full type name, the handler name and the exception's text.
    go->SendMessage("Boom");
    EXPECT_TRUE(log.ContainsPart("Exception in Test.Recorder.Boom: bad"));
    go->SendMessage("Ping");
    EXPECT_EQ(g_events.back(), "1:Ping");
}

TEST_F(ObjectTest, SceneBuildWakesInSceneOrderDepthFirstAfterTheBuilder) {
    // Components are added in the order a1, a.child, a2, b, but wake as a1, a2, a.child, b: both
    // components of an object come before its child. "builder done" is first in the list because
    // waking waits until the builder has returned.
    SceneManager::Register("S", [] {
        auto a = GameObject::Create("a");
        a->AddComponent<Recorder>("a1");
        auto a2 = GameObject::Create("a.child", a);
        a2->AddComponent<Recorder>("a.child");
        a->AddComponent<Recorder>("a2");
        g_events.push_back("builder done");
        auto b = GameObject::Create("b");
        b->AddComponent<Recorder>("b");
    });
    SceneManager::LoadSceneNow("S");
    EXPECT_EQ(g_events, (std::vector<std::string>{"builder done", "a1:Awake", "a1:OnEnable", "a2:Awake",
                                                  "a2:OnEnable", "a.child:Awake", "a.child:OnEnable", "b:Awake",
                                                  "b:OnEnable"}));
}

TEST_F(ObjectTest, SingleLoadDestroysOldSceneButKeepsSurvivors) {
    SceneManager::Register("One", [] {
        GameObject::Create("stays")->AddComponent<Recorder>("stays");
        GameObject::Create("goes")->AddComponent<Recorder>("goes");
    });
    SceneManager::Register("Two", [] { GameObject::Create("two"); });
    SceneManager::LoadSceneNow("One");
    // Has to run after the scene is built and before the next load is carried out, or "stays"
    // would go with the old scene.
    DontDestroyOnLoad(GameObject::Find("stays"));
    // Drops the wake entries of scene One, leaving what the change of scene logs.
    g_events.clear();
    SceneManager::LoadScene("Two");  // carried out at the next frame
    EXPECT_TRUE(GameObject::Find("goes"));
    Frames(1);
    EXPECT_FALSE(GameObject::Find("goes"));
    EXPECT_TRUE(GameObject::Find("stays"));
    EXPECT_TRUE(GameObject::Find("two"));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Two");
    // Looks for the entry anywhere in the log, so the check doesn't depend on what else is logged
    // during the change.
    EXPECT_NE(std::find(g_events.begin(), g_events.end(), "goes:OnDestroy"), g_events.end());
}

TEST_F(ObjectTest, AdditiveLoadAndUnload) {
    SceneManager::Register("Base", [] { GameObject::Create("base"); });
    SceneManager::Register("Extra", [] { GameObject::Create("extra"); });
    SceneManager::LoadSceneNow("Base");
    // An additive load leaves Base in place and still the active scene, as the name check below
    // shows.
    SceneManager::LoadSceneAdditiveNow("Extra");
    EXPECT_TRUE(GameObject::Find("base"));
    EXPECT_TRUE(GameObject::Find("extra"));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Base");
    // Unloading takes effect inside the call: "extra" is gone without a frame in between, unlike
    // LoadScene, which waits for the next frame.
    EXPECT_TRUE(SceneManager::UnloadScene("Extra"));
    EXPECT_FALSE(GameObject::Find("extra"));
    EXPECT_TRUE(GameObject::Find("base"));
    LogCapture log;
    // A name that was not registered gives false and exactly one log line.
    EXPECT_FALSE(SceneManager::LoadScene("Missing"));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(ObjectTest, AsyncLoadHeldUntilActivationAllowed) {
    SceneManager::Register("A", [] { GameObject::Create("a"); });
    AsyncLoad op = SceneManager::LoadSceneAsync("A", true);
    // While activation is held back, progress stops at 0.9 and isDone stays false however many
    // frames pass; two are run here. Once allowed, one more frame completes the load and the
    // scene's object exists.
    op.SetAllowSceneActivation(false);
    Frames(2);
    EXPECT_FALSE(op.isDone());
    EXPECT_FLOAT_EQ(op.progress(), 0.9f);
    op.SetAllowSceneActivation(true);
    Frames(1);
    EXPECT_TRUE(op.isDone());
    EXPECT_TRUE(GameObject::Find("a"));
}

TEST_F(ObjectTest, ApplicationEventsReachActiveComponents) {
    auto a = GameObject::Create("A");
    a->AddComponent<Recorder>("a");
    auto b = GameObject::Create("B");
    b->AddComponent<Recorder>("b");
    // Switched off before the log is cleared, so b's own OnDisable is not in the list and the
    // missing "b:" entries show that inactive objects get no application events.
    b->SetActive(false);
    g_events.clear();
    Engine::Pause(true);
    Engine::Pause(false);
    Engine::Focus(false);
    Engine::Focus(true);
    Engine::Quit();
    Engine::Quit();  // only once
    EXPECT_EQ(g_events, (std::vector<std::string>{"a:Pause", "a:Resume", "a:Blur", "a:Focus", "a:Quit"}));
}

TEST_F(ObjectTest, TransformHierarchyWorldPositionAndReparenting) {
    auto p = GameObject::Create("P");
    p->transform().SetLocalPosition({10, 0, 0});
    p->transform().SetLocalScale({2, 2, 1});
    auto c = GameObject::Create("C", p);
    c->transform().SetLocalPosition({1, 1, 0});
    // The parent's scale applies to the child's local position before the parent's place is added:
    // x is 10 + 2 * 1 = 12 and y is 0 + 2 * 1 = 2.
    Vec3 w = c->transform().position();
    EXPECT_NEAR(w.x, 12, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    // With true the world position is kept, so without a parent the local x becomes 12. With
    // false, below, the local values are kept instead and the parent applies again: 10 + 2 * 12 =
    // 34.
    c->SetParent({}, true);
    EXPECT_NEAR(c->transform().localPosition().x, 12, 1e-5);
    c->SetParent(p, false);
    EXPECT_NEAR(c->transform().position().x, 10 + 24, 1e-4);
    p->transform().SetLocalEulerAngles({0, 0, 90});
    Vec3 r = c->transform().position();
    // Local (12, 2) scaled by 2 is (24, 4); turned a quarter left it is (-4, 24), plus the parent's 10.
    EXPECT_NEAR(r.x, 6, 1e-3);
    EXPECT_NEAR(r.y, 24, 1e-3);
    EXPECT_EQ(p->FindChild("C"), c);
    // Find also takes a path of names from parent to child.
    EXPECT_EQ(GameObject::Find("P/C"), c);
}

// World matrices are cached between changes; every kind of change to any ancestor must show
// in the grandchild's next reading.
TEST_F(ObjectTest, WorldPositionFollowsEveryChangeOfAnAncestor) {
    struct Case {
        const char* what;
        // Gets the grandparent to change and an unrelated object at x = 100, which serves as the
        // new parent in the last case.
        std::function<void(GameObject& grand, GameObject& other)> change;
        // Where the leaf, at local (1, 1, 0), must be in the world afterwards. Scaling by 3 gives
        // (3, 3), a quarter turn left gives (-1, 1), and moving under the other object gives 100 +
        // 1 = 101. Only x and y are compared.
        Vec3 expected;
    };
    const std::vector<Case> cases = {
        {"local position", [](GameObject& g, GameObject&) { g.transform().SetLocalPosition({5, 0, 0}); }, {6, 1, 0}},
        {"translate", [](GameObject& g, GameObject&) { g.transform().Translate({0, 3, 0}); }, {1, 4, 0}},
        {"local scale", [](GameObject& g, GameObject&) { g.transform().SetLocalScale({3, 3, 1}); }, {3, 3, 0}},
        {"local rotation", [](GameObject& g, GameObject&) { g.transform().SetLocalEulerAngles({0, 0, 90}); }, {-1, 1, 0}},
        {"world position", [](GameObject& g, GameObject&) { g.transform().SetPosition({0, -2, 0}); }, {1, -1, 0}},
        {"new parent", [](GameObject& g, GameObject& o) { g.SetParent(RefOf(&o), false); }, {101, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto other = GameObject::Create("Other");
        other->transform().SetLocalPosition({100, 0, 0});
        auto grand = GameObject::Create("Grand");
        // Stays untouched in each case, so the change has to reach the leaf through an object
        // whose own values did not change.
        auto mid = GameObject::Create("Mid", grand);
        auto leaf = GameObject::Create("Leaf", mid);
        leaf->transform().SetLocalPosition({1, 1, 0});
        ASSERT_NEAR(leaf->transform().position().x, 1, 1e-5);  // fills the cache
        c.change(*grand, *other);
        const Vec3 w = leaf->transform().position();
        EXPECT_NEAR(w.x, c.expected.x, 1e-4);
        EXPECT_NEAR(w.y, c.expected.y, 1e-4);
        // The matrix applied to the origin gives the object's world place, so it must agree with
        // position().
        EXPECT_NEAR(leaf->transform().localToWorldMatrix().MultiplyPoint({}).x, c.expected.x, 1e-4);
        // Before the other object, because in the last case this one is its child and would
        // already have gone with it.
        DestroyImmediate(grand);
        DestroyImmediate(other);
    }
}

TEST_F(ObjectTest, FindObjectOfTypeSkipsInactiveUnlessAsked) {
    auto a = GameObject::Create("A");
    auto r = a->AddComponent<Recorder>("a");
    a->SetActive(false);
    EXPECT_FALSE(FindObjectOfType<Recorder>());
    // Passing true includes inactive objects, and the handle found equals the one AddComponent
    // returned.
    EXPECT_EQ(FindObjectOfType<Recorder>(true), r);
}

namespace {

// Records every lifecycle call of its own, with the frame it came in.
class Lifecycle : public Component {
    RT_COMPONENT(Lifecycle, Component, "Test.Lifecycle")
public:
    // One entry for each call, as name@frame, for example "Start@1". It belongs to the instance,
    // so several components can be checked apart.
    std::vector<std::string> calls;
    bool throwInUpdate = false;

protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        // Thrown after the note is written, so an update that fails still shows up in calls.
        if (throwInUpdate) throw std::runtime_error("update failed");
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }

private:
    // The frame count is 0 until the first Frames call, so whatever happens during set-up is
    // stamped @0, and a change made between frames carries the number of the frame that ran last.
    void Note(const char* what) { calls.push_back(std::string(what) + "@" + std::to_string(Time::frameCount())); }
};

}  // namespace

TEST_F(ObjectTest, StartRunsOnceBeforeTheFirstUpdateAndNotAgainAfterReEnabling) {
    auto go = GameObject::Create("A");
    auto c = go->AddComponent<Lifecycle>();
    Frames(2);
    // Two frames have run, so both switches are stamped @2. Frame 3 then has Update and LateUpdate
    // but no second Start.
    go->SetActive(false);
    go->SetActive(true);
    Frames(1);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"Awake@0", "OnEnable@0", "Start@1", "Update@1", "LateUpdate@1",
                                                  "Update@2", "LateUpdate@2", "OnDisable@2", "OnEnable@2",
                                                  "Update@3", "LateUpdate@3"}));
}

TEST_F(ObjectTest, ComponentDisabledBeforeItsFirstFrameStartsOnlyOnceEnabled) {
    auto go = GameObject::Create("A");
    auto c = go->AddComponent<Lifecycle>();
    // Disabled before any frame has run, so frames 1 and 2 log nothing at all. Start is put off,
    // not lost: enabling after frame 2 brings it in frame 3, ahead of that frame's Update.
    c->SetEnabled(false);
    Frames(2);
    c->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(c->calls, (std::vector<std::string>{"Awake@0", "OnEnable@0", "OnDisable@0", "OnEnable@2", "Start@3",
                                                  "Update@3", "LateUpdate@3"}));
}

// A pool keeps thousands of views that never ran a frame, switching a few on and off every
// frame: the start list must hold only what is enabled and not yet started, each once.
TEST_F(ObjectTest, StartListHoldsEachEnabledUnstartedComponentOnce) {
    World& w = World::Get();
    std::vector<Ref<GameObject>> views;
    std::vector<Ref<Lifecycle>> parts;
    for (int i = 0; i < 200; ++i) {
        auto go = GameObject::Create("view");
        parts.push_back(go->AddComponent<Lifecycle>());
        // Each view was active for a moment and so was due a Start; switching it off must withdraw
        // that before the frame.
        go->SetActive(false);
        views.push_back(go);
    }
    Frames(1);
    EXPECT_EQ(w.PendingStartCount(), 0u) << "disabled components leave the list";
    for (int frame = 0; frame < 100; ++frame) {
        for (int i = 0; i < 20; ++i) {
            // Walks the pool 20 views at a time and wraps round: frame 12 with i = 5 gives 245 %
            // 200 = 45. Every tenth frame begins again at view 0, so views come up repeatedly
            // without having started.
            auto& go = views[static_cast<size_t>((frame * 20 + i) % 200)];
            go->SetActive(true);
            go->SetActive(false);
            go->SetActive(true);
            // Each view ends the round switched off after being enabled twice, so none of them may
            // start in the frame that follows.
            go->SetActive(false);
        }
        // 20 views were enabled twice each. A list that took a component again on every enabling
        // could reach 40, so the limit of 20 catches duplicates while still allowing entries that
        // are cleared later.
        EXPECT_LE(w.PendingStartCount(), 20u) << "frame " << frame;
        Frames(1);
        EXPECT_EQ(w.PendingStartCount(), 0u) << "frame " << frame;
    }
    views[7]->SetActive(true);
    views[7]->SetActive(false);
    // On, off and on again before a frame: the component must be listed once, not twice.
    views[7]->SetActive(true);
    EXPECT_EQ(w.PendingStartCount(), 1u);
    Frames(2);
    EXPECT_EQ(w.PendingStartCount(), 0u);
    int starts = 0;
    // rfind with position 0 matches only at the beginning of the text, so this counts the entries
    // that start with "Start@".
    for (const auto& call : parts[7]->calls) starts += call.rfind("Start@", 0) == 0 ? 1 : 0;
    EXPECT_EQ(starts, 1);
    for (size_t i = 0; i < parts.size(); ++i) {
        // View 7 is the one left switched on; the others were never active during a frame and must
        // not have started.
        if (i == 7) continue;
        for (const auto& call : parts[i]->calls) EXPECT_NE(call.rfind("Start@", 0), 0u) << i;
    }
}

// Updates run in wake order, also for components switched off and on again, and for a started
// component switched on by another's Start or Update (from its LateUpdate of that frame on).
TEST_F(ObjectTest, UpdatesKeepWakeOrderAcrossDisableAndEnable) {
    class Ticker : public Component {
        RT_LOCAL_COMPONENT(Ticker, Component, "Test.Ticker")
    public:
        std::string name;
        // Must be set before the component's first frame, as Update and LateUpdate write through
        // it unchecked. The loop below does so right after AddComponent.
        std::vector<std::string>* out = nullptr;
        // Runs after the name has been written, so a change it makes to other components comes
        // after its own entry.
        std::function<void()> onUpdate;

    protected:
        void Update() override {
            out->push_back(name);
            if (onUpdate) onUpdate();
        }
        // The added apostrophe tells late updates from updates, so one list can show both passes
        // of a frame.
        void LateUpdate() override { out->push_back(name + "'"); }
    };
    std::vector<std::string> order;
    std::vector<Ref<Ticker>> t;
    for (const char* n : {"a", "b", "c", "d"}) {
        auto c = GameObject::Create(n)->AddComponent<Ticker>();
        c->name = n;
        c->out = &order;
        t.push_back(c);
    }
    Frames(1);
    // The first frame has started all four, so from here on the test deals with components that
    // are already started.
    order.clear();
    t[1]->SetEnabled(false);
    t[3]->SetEnabled(false);
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "a'", "c'"}));
    order.clear();
    // Enabled in the order d, b on purpose for the check: the updates must still run as a, b, c,
    // d, by wake order and not by enabling order.
    t[3]->SetEnabled(true);
    t[1]->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d", "a'", "b'", "c'", "d'"}));
    order.clear();
    t[0]->SetEnabled(false);
    // c switches a on after a's turn in the update pass has gone by. That frame therefore has a'
    // but no a, and the next frame runs all four in full: 7 entries, then 8.
    t[2]->onUpdate = [&] {
        t[0]->SetEnabled(true);
        t[2]->onUpdate = nullptr;
    };
    Frames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "d", "a'", "b'", "c'", "d'", "a", "b", "c", "d", "a'", "b'",
                                               "c'", "d'"}));
}

TEST_F(ObjectTest, ThrowingUpdateIsLoggedAndTheFrameGoesOn) {
    auto go = GameObject::Create("A");
    auto bad = go->AddComponent<Lifecycle>();
    bad->throwInUpdate = true;
    // Created after the thrower, so its updates come later in the frame and would be lost if the
    // exception ended the pass.
    auto after = GameObject::Create("B")->AddComponent<Lifecycle>();
    LogCapture log;
    Frames(2);
    // One entry for each of the two frames: a component that throws is not switched off and is
    // called again in the next frame.
    EXPECT_EQ(log.Count("Exception in Test.Lifecycle.Update: update failed"), 2);
    // The thrower's own late update and every later component still run, frame after frame.
    EXPECT_EQ(bad->calls.back(), "LateUpdate@2");
    EXPECT_EQ(after->calls.back(), "LateUpdate@2");
}

TEST_F(ObjectTest, TagsAndLayers) {
    auto a = GameObject::Create("A");
    auto b = GameObject::Create("B", a);
    auto c = GameObject::Create("C");
    EXPECT_EQ(a->tag(), "Untagged");
    EXPECT_EQ(a->layer(), 0);
    a->SetTag("Player");
    b->SetTag("Player");
    EXPECT_TRUE(b->CompareTag("Player"));
    EXPECT_FALSE(c->CompareTag("Player"));
    // The list is compared in order, parent before child; c, whose tag was not set, is left out.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player"), (std::vector<Ref<GameObject>>{a, b}));

    struct Case {
        int set;
        int read;
    };
    // Layers run from 0 to 31 and values outside are pulled to the nearer end: 32 reads back as 31
    // and -1 as 0.
    for (Case k : {Case{5, 5}, Case{31, 31}, Case{0, 0}, Case{32, 31}, Case{-1, 0}}) {
        c->SetLayer(k.set);
        EXPECT_EQ(c->layer(), k.read) << k.set;
    }
}

TEST_F(ObjectTest, MessagesUpwardsAndDownwardsSkipInactiveObjects) {
    auto root = GameObject::Create("R");
    root->AddComponent<Recorder>("root");
    auto mid = GameObject::Create("M", root);
    mid->AddComponent<Recorder>("mid");
    auto leaf = GameObject::Create("L", mid);
    leaf->AddComponent<Recorder>("leaf");
    auto off = GameObject::Create("Off", mid);
    off->AddComponent<Recorder>("off");
    off->SetActive(false);
    g_events.clear();

    // Upwards starts at the object itself and goes parent by parent to the root, so the order is
    // the reverse of a broadcast.
    EXPECT_EQ(leaf->SendMessageUpwards("Ping"), 3);
    EXPECT_EQ(g_events, (std::vector<std::string>{"leaf:Ping", "mid:Ping", "root:Ping"}));
    g_events.clear();
    // Four Recorders sit under the root but 3 are counted, as the inactive one is passed over.
    EXPECT_EQ(root->BroadcastMessage("Say", Value("x")), 3);
    EXPECT_EQ(g_events, (std::vector<std::string>{"root:Say x", "mid:Say x", "leaf:Say x"}));

    LogCapture log;
    // Starting at the inactive object itself reaches nobody, which counts as no receiver.
    EXPECT_EQ(off->BroadcastMessage("Ping", {}, true), 0);
    EXPECT_TRUE(log.Contains("BroadcastMessage Ping has no receiver!"));
}

TEST_F(ObjectTest, ScenesAreFoundByNameAndByBuildIndex) {
    SceneManager::Register("Boot", [] { GameObject::Create("boot"); }, 0);
    SceneManager::Register("Menu", [] { GameObject::Create("menu"); });     // the next free index
    SceneManager::Register("Play", [] { GameObject::Create("play"); }, 5);
    SceneManager::Register("Menu", [] { GameObject::Create("menu2"); }, 1);  // the same name replaces it
    std::vector<std::pair<std::string, int>> listed;
    // The list holds Menu once, at the index given by its second registration. Indexes may have
    // gaps, as between 1 and 5.
    for (const auto& s : SceneManager::Registered()) listed.emplace_back(s.name, s.buildIndex);
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, int>>{{"Boot", 0}, {"Menu", 1}, {"Play", 5}}));

    ASSERT_TRUE(SceneManager::LoadScene(5));
    Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Play");
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 5);
    ASSERT_TRUE(SceneManager::LoadScene(1));
    Frames(1);
    // "menu2" comes from the second builder, so registering the name again replaced what gets
    // built as well as the index.
    EXPECT_TRUE(GameObject::Find("menu2"));
    EXPECT_FALSE(GameObject::Find("play"));

    LogCapture log;
    // Index 3 lies in a gap, so nothing is queued: after another frame Menu is still the active
    // scene.
    EXPECT_FALSE(SceneManager::LoadScene(3));
    EXPECT_TRUE(log.Contains("Scene with build index 3 couldn't be loaded."));
    Frames(1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Menu");
}
