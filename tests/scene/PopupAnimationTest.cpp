// The popup slide: start and end points by direction, durations, and killed movements.
#include <gmock/gmock.h>

#include "SceneTestKit.h"
#include "runtime/canvas/RectTransform.h"
#include "scene/PopupAnimation.h"

using namespace scene_test;

namespace {

class PopupAnimationTest : public SceneTest {
protected:
    // A popup object with a target at rest at `rest`, woken with the given settings.
    rt::Ref<PopupAnimation> Make(rt::Vec3 rest, const std::function<void(PopupAnimation&)>& setup = {}) {
        auto popup = rt::GameObject::Create("Popup");
        popup->SetActive(false);
        auto target = rt::GameObject::Create("panel", popup);
        target->transform().SetLocalPosition(rest);
        auto anim = popup->AddComponent<PopupAnimation>();
        anim->target = target;
        if (setup) setup(*anim);
        popup->SetActive(true);  // wakes now: the resting position is taken
        return anim;
    }
    static rt::Vec3 Pos(const PopupAnimation& a) { return a.target->transform().localPosition(); }
};

// The waiting routine goes on in the frame the movement ends: 0.7 s at 1/60 s is 42 frames, and
// a close without movement ends on the next tween update.
TEST_F(PopupAnimationTest, DefaultsShowIn42FramesAndCloseOnTheNextTweenUpdate) {
    auto anim = Make({0, 0, 0});
    rt::Routine show = anim->StartCoroutine(anim->CoShowAnimation());
    EXPECT_EQ(FramesUntilDone(show), 42);
    EXPECT_EQ(Pos(*anim), (rt::Vec3{0, 0, 0}));
    rt::Routine close = anim->StartCoroutine(anim->CoHideAnimation());
    EXPECT_EQ(FramesUntilDone(close), 1);
    EXPECT_EQ(Pos(*anim), (rt::Vec3{0, 0, 0}));  // NONE: no movement
}

TEST_F(PopupAnimationTest, ShowStartsOffTheSideItComesFromAndEndsAtRest) {
    struct Case {
        DIRECTION dir;
        rt::Vec3 start;
    };
    const Case cases[] = {
        {DIRECTION::UP, {0, -720, 0}},
        {DIRECTION::DOWN, {0, 720, 0}},
        {DIRECTION::LEFT, {1280, 0, 0}},
        {DIRECTION::RIGHT, {-1280, 0, 0}},
    };
    for (const Case& c : cases) {
        auto anim = Make({2, 3, 4}, [&](PopupAnimation& a) { a.showDirection = c.dir; });
        anim->AnimateShow({});
        EXPECT_EQ(Pos(*anim), c.start) << static_cast<int>(c.dir);
        Frames(44);
        EXPECT_EQ(Pos(*anim), (rt::Vec3{2, 3, 4})) << static_cast<int>(c.dir);
    }
}

TEST_F(PopupAnimationTest, CloseEndsAtTheAbsoluteEndPointOfItsDirection) {
    struct Case {
        DIRECTION dir;
        rt::Vec3 end;
    };
    const Case cases[] = {
        {DIRECTION::UP, {0, 720, 0}},
        {DIRECTION::DOWN, {0, -720, 0}},
        {DIRECTION::LEFT, {-720, 0, 0}},
        {DIRECTION::RIGHT, {720, 0, 0}},
    };
    for (const Case& c : cases) {
        auto anim = Make({2, 3, 4}, [&](PopupAnimation& a) { a.closeDirection = c.dir; });
        bool done = false;
        anim->AnimateClose([&] { done = true; });
        Frames(20);
        EXPECT_TRUE(done);
        EXPECT_EQ(Pos(*anim), c.end) << static_cast<int>(c.dir);
    }
}

TEST_F(PopupAnimationTest, RandomEndsAtOneOfTheFourPoints) {
    const std::vector<rt::Vec3> allowed = {{0, 720, 0}, {0, -720, 0}, {-1280, 0, 0}, {1280, 0, 0}};
    for (int i = 0; i < 8; ++i) {
        auto anim = Make({0, 0, 0}, [](PopupAnimation& a) { a.closeDirection = DIRECTION::RANDOM; });
        anim->AnimateClose({});
        Frames(20);
        EXPECT_THAT(allowed, ::testing::Contains(Pos(*anim)));
    }
}

// UIMove preset on a target without a canvas rectangle: it moves by its local position.
TEST_F(PopupAnimationTest, RectangleFlagWithoutARectangleMovesTheLocalPosition) {
    auto anim = Make({1, 1, 0}, [](PopupAnimation& a) {
        a.UIMove = true;
        a.showDirection = DIRECTION::UP;
    });
    EXPECT_EQ(anim->screenSize(), (rt::Vec2{1280, 720}));
    anim->AnimateShow({});
    EXPECT_EQ(Pos(*anim), (rt::Vec3{0, -720, 0}));
    Frames(44);
    EXPECT_EQ(Pos(*anim), (rt::Vec3{1, 1, 0}));
}

TEST_F(PopupAnimationTest, NewMovementKillsTheRunningOneWithoutCompletingIt) {
    auto anim = Make({0, 0, 0}, [](PopupAnimation& a) { a.closeDirection = DIRECTION::UP; });
    bool closed = false;
    rt::Routine hide = anim->StartCoroutine(anim->CoHideAnimation());
    Frames(5);
    anim->AnimateShow([] {});
    anim->AnimateClose([&] { closed = true; });
    // The waiting routine ends although its own movement never reports completion.
    EXPECT_LE(FramesUntilDone(hide), 1);
    Frames(30);
    EXPECT_TRUE(closed);
}

TEST_F(PopupAnimationTest, CanvasRectangleMovesByItsAnchoredPositionWithExtentsFromItsSize) {
    auto popup = rt::GameObject::Create("Popup");
    popup->SetActive(false);
    auto panel = rt::GameObject::Create("panel", popup);
    auto rect = rt::RectTransform::Of(*panel);
    rect->SetSizeDelta({600, 800});
    auto anim = popup->AddComponent<PopupAnimation>();
    anim->target = panel;
    anim->showDirection = DIRECTION::UP;
    popup->SetActive(true);
    EXPECT_TRUE(anim->UIMove);
    EXPECT_EQ(anim->screenSize(), (rt::Vec2{660, 1040}));
    anim->AnimateShow({});
    EXPECT_EQ(rect->anchoredPosition(), (rt::Vec2{0, -1040}));
    Frames(44);
    EXPECT_EQ(rect->anchoredPosition(), (rt::Vec2{0, 0}));
}

// The arrival check reads the local position, also for a rectangle: a rectangle anchored away
// from its parent's centre rests far from its anchored position, and its show reports late.
TEST_F(PopupAnimationTest, ShowEndingFarFromRestReportsTwoFramesLate) {
    auto popup = rt::GameObject::Create("Popup");
    popup->SetActive(false);
    rt::RectTransform::Of(*popup)->SetSizeDelta({1000, 1000});
    auto panel = rt::GameObject::Create("panel", popup);
    auto rect = rt::RectTransform::Of(*panel);
    rect->SetAnchors({1, 1}, {1, 1});
    auto anim = popup->AddComponent<PopupAnimation>();
    anim->target = panel;
    popup->SetActive(true);
    rt::LogCapture log;
    bool done = false;
    anim->AnimateShow([&] { done = true; });
    Frames(42);
    EXPECT_TRUE(log.Contains("FIXME : PopupAnimation Wait 2 frame"));
    Frames(1);
    EXPECT_FALSE(done);
    Frames(1);
    EXPECT_TRUE(done);
    // The waiting routine sees the late report through.
    rt::Routine show = anim->StartCoroutine(anim->CoShowAnimation());
    const int frames = FramesUntilDone(show);
    // Reported in frame 44 by a routine that resumes after the waiting one: seen in frame 45.
    EXPECT_EQ(frames, 45);
}

TEST_F(PopupAnimationTest, AdjustedTimes) {
    auto anim = Make({0, 0, 0});
    EXPECT_FLOAT_EQ(anim->AdjustedCloseTime(), 0.4875f);
    EXPECT_FLOAT_EQ(anim->AdjustedShowTime(), 0.4375f);
    EXPECT_EQ(PopupAnimation::GetScreenSize(), (rt::Vec2{1280, 720}));
}

}  // namespace
