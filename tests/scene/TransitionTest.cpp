// The transition kinds on their own, and the screen fader's veil.
#include <gmock/gmock.h>

#include "SceneTestKit.h"
#include "runtime/render/Screen.h"
#include "runtime/backends/headless/HeadlessBackend.h"
#include "runtime/kernel/Backend.h"
#include "runtime/render/DrawList.h"
#include "scene/GUISceneFader.h"
#include "util/TaskManager.h"

using namespace scene_test;

namespace {

class TransitionTest : public SceneTest {
protected:
    void TearDown() override {
        SpotlightTransitionBase::SetOverlay({}, {});
        SceneTest::TearDown();
    }
    static float FaderAlpha() {
        auto f = rt::FindObjectOfType<GUISceneFader>();
        return f ? f->fadeColor.a : -1;
    }
};

TEST_F(TransitionTest, DurationsOfEachKind) {
    struct Case {
        const char* name;
        float duration;
        int frames;  // frames until the half has ended
    };
    const Case cases[] = {
        {"Delay", 0.3f, 18},  {"Delay", 0, 0},          {"Delay", -1, 0},
        {"Interstitial", 5, 1}, {"Interstitial", 0, 1}, {"Fade", 0, 1},
        {"Fade", 0.5f, 30},   {"Custom", 0.3f, 18},
    };
    for (const Case& c : cases) {
        auto t = Scene::FindTransition(c.name);
        ASSERT_TRUE(t) << c.name;
        rt::Routine out = TaskManager::StartRoutine(t->CoTransitionOut(c.duration));
        EXPECT_EQ(FramesUntilDone(out), c.frames) << c.name << " out " << c.duration;
    }
}

TEST_F(TransitionTest, FadeOutEndsFullyBlackAndFadeInClearsIt) {
    auto fade = Scene::FindTransition("Fade");
    rt::Routine out = TaskManager::StartRoutine(fade->CoTransitionOut(0.5f));
    Frames(15);
    EXPECT_GT(FaderAlpha(), 0.3f);
    EXPECT_LT(FaderAlpha(), 1.0f);
    FramesUntilDone(out);
    EXPECT_FLOAT_EQ(FaderAlpha(), 1.0f);
    rt::Routine in = TaskManager::StartRoutine(fade->CoTransitionIn(0.5f));
    FramesUntilDone(in);
    EXPECT_FLOAT_EQ(FaderAlpha(), 0.0f);
    EXPECT_FALSE(rt::FindObjectOfType<GUISceneFader>()->CurrentVeil());
}

TEST_F(TransitionTest, FaderThatNeverFadedDrawsBlackAtAThirdOverTheWholeScreen) {
    auto go = rt::GameObject::Create("fader");
    auto fader = go->AddComponent<GUISceneFader>();
    Frames(1);
    auto veil = fader->CurrentVeil();
    ASSERT_TRUE(veil);
    EXPECT_EQ(veil->color, (rt::Color{0, 0, 0, 0.3f}));
    EXPECT_EQ(veil->depth, -1000);
    const auto w = static_cast<float>(rt::Screen::width()), h = static_cast<float>(rt::Screen::height());
    EXPECT_EQ(veil->rect, (rt::Rect{-10, -10, w + 10, h + 10}));
    ASSERT_TRUE(fader->background());
    EXPECT_EQ(fader->background()->width(), 32);
    EXPECT_EQ(fader->background()->GetPixel(31, 31), rt::Color::Black());
}

TEST_F(TransitionTest, TheVeilIsDrawnLastInTheGuiPassAndNotAtAlphaZero) {
    rt::HeadlessBackend::Options o;
    o.record = true;
    auto backend = std::make_unique<rt::HeadlessBackend>(o);
    auto* recorder = backend.get();
    rt::Backend::Install(std::move(backend));
    auto go = rt::GameObject::Create("fader");
    auto fader = go->AddComponent<GUISceneFader>();
    fader->fadeColor = {0, 0, 0, 0.75f};
    Frames(1);
    const rt::DrawList& l = recorder->last();
    ASSERT_FALSE(l.items.empty());
    const rt::DrawItem& veil = l.items.back();
    EXPECT_EQ(veil.objectId, go->GetInstanceID());
    EXPECT_EQ(veil.texture, fader->background());
    EXPECT_EQ(l.vertices[veil.firstVertex].color, (rt::Color{0, 0, 0, 0.75f}));
    const rt::Rect box = l.BoxOf(veil);
    EXPECT_LE(box.x, 0);
    EXPECT_LE(box.y, 0);
    EXPECT_GE(box.xMax(), static_cast<float>(rt::Screen::width()));
    EXPECT_GE(box.yMax(), static_cast<float>(rt::Screen::height()));
    fader->fadeColor.a = 0;
    Frames(1);
    EXPECT_TRUE(recorder->last().ItemsOf(go->GetInstanceID()).empty());
}

TEST_F(TransitionTest, CustomOpensTheSpotlightAfterAFifthOfASecond) {
    std::vector<std::string> calls;
    SpotlightTransitionBase::SetOverlay(
        [&](float s, const std::string& mode) { calls.push_back("show " + mode + " @" + std::to_string(rt::Time::frameCount()) + " " + std::to_string(s)); },
        [&](float s, const std::string& mode) { calls.push_back("hide " + mode + " @" + std::to_string(rt::Time::frameCount()) + " " + std::to_string(s)); });
    auto custom = Scene::FindTransition("Custom");
    TaskManager::StartRoutine(custom->CoTransitionOut(0.3f));
    Frames(20);
    rt::Routine in = TaskManager::StartRoutine(custom->CoTransitionIn(0.3f));
    EXPECT_EQ(FramesUntilDone(in), 30);
    EXPECT_EQ(calls, (std::vector<std::string>{"show Custom @0 0.300000", "hide Custom @32 0.300000"}));
}

// The fade is what a paying player sees with "Fade" configured: the new scene enters in the
// frame the veil has closed.
TEST_F(TransitionTest, FadeChangeCoversTheScreenBetweenTheHalves) {
    LoadScreens(Standard());
    Scene::SetTransitionName("Fade");
    Scene::SetSceneChangeTime(1);
    Scene::ChangeTo("A");
    Frames(40);
    Timeline().clear();
    Scene::ChangeTo("B");
    float before = 0;
    for (int i = 0; i < 29; ++i) {
        Frames(1);
        before = FaderAlpha();
    }
    EXPECT_GT(before, 0.99f);
    EXPECT_LT(before, 1.0f);
    EXPECT_EQ(FrameOf("B.DoDataExchange"), -1);
    // The frame that switches the scenes is drawn fully black: the out-half's fade has ended
    // before the waiting routine switches, and the in-half's fade first moves in the next frame.
    float drawn = -1;
    const int hook = rt::Engine::AddHook(rt::Phase::Render, [&] {
        auto veil = rt::FindObjectOfType<GUISceneFader>()->CurrentVeil();
        drawn = veil ? veil->color.a : 0;
    });
    Frames(1);
    rt::Engine::RemoveHook(hook);
    EXPECT_EQ(drawn, 1.0f);
    EXPECT_EQ(FrameOf("A.OnLeaveScene"), 70);
    EXPECT_EQ(FrameOf("B.DoDataExchange"), 70);
    Frames(31);
    EXPECT_FLOAT_EQ(FaderAlpha(), 0.0f);
    EXPECT_EQ(FrameOf("B.OnDidEnterScene"), 100);
}

}  // namespace
