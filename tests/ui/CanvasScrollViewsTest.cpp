// The canvas page scroller and cross-axis scroll rect driven through the canvas event system,
// and the world-space carousel, on scripted touches.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "UIKitFixture.h"
#include "runtime/canvas/Canvas.h"
#include "runtime/canvas/EventSystem.h"
#include "runtime/canvas/ScrollRect.h"
#include "ui/CanvasScrollViews.h"
#include "ui/GlimUIBuilders.h"

using ::testing::ElementsAre;

namespace {

// A function-local static shared by the receiver component and the tests, which read the order of
// the callbacks from it.
std::vector<std::string>& Msgs() {
    static std::vector<std::string> v;
    return v;
}

class ViewTarget : public rt::Component {
    RT_COMPONENT(ViewTarget, rt::Component, "Test.ViewTarget")
public:
    // Binds message names to methods. The strings must match the onBegin, onScroll and onEnd names
    // that the tests give to the scroll view, or no message arrives.
    static void BindHandlers(rt::HandlerTable& h) {
        h.Add("OnBegin", &ViewTarget::Begin);
        h.Add("OnScroll", &ViewTarget::Scroll);
        h.Add("OnEnd", &ViewTarget::End);
    }
    void Begin(const rt::Value&) { Msgs().push_back("begin"); }
    void Scroll(const rt::Value&) { Msgs().push_back("scroll"); }
    void End(const rt::Value&) { Msgs().push_back("end"); }
};

class CanvasViewsTest : public plk::test::UIKitTest {
protected:
    void SetUp() override {
        UIKitTest::SetUp();
        // The list outlives a test, so it has to be emptied before the next one.
        Msgs().clear();
    }
    // An overlay canvas (canvas units = screen pixels) with the event system and three pages
    // of 400 with a gap of 20 in a view 400 wide, at the screen's centre (360, 640).
    void BuildPages() {
        Build([this] {
            rt::GameObject::Create("EventSystem")->AddComponent<rt::EventSystem>();
            auto canvas = rt::GameObject::Create("Canvas");
            canvas->AddComponent<rt::Canvas>();
            // The sizes give round numbers for the checks below: one page fills the view exactly,
            // and neighbouring page centres are 400 + 20 = 420 apart.
            parts_ = ui::MakeCanvasPages(canvas, {.viewSize = {400, 300}, .pageSizes = {{400, 300}, {400, 300}, {400, 300}},
                                                  .pageGap = 20, .useIndicator = true});
        });
    }
    float ContentX() const { return parts_.content->transform().localPosition().x; }
    // A horizontal drag from the centre by `dx` pixels over `frames` frames, then the release.
    void DragX(int f, float dx, int frames) {
        // The press takes frame f, the moves f + 1 to f + frames, and the release the frame after.
        // A drag of 12 moves therefore needs Frames(14) to play to its end.
        auto& in = rt::ScriptedInput::Get();
        in.Press(f, {360, 640});
        for (int i = 1; i <= frames; ++i) in.Move(f + i, {360 + dx * i / frames, 640});
        in.Release(f + frames + 1);
    }
    ui::CanvasPagesParts parts_;
};

TEST_F(CanvasViewsTest, PagesStandSideBySideWithTheirGap) {
    BuildPages();
    const auto& p = parts_.pages->pages();
    ASSERT_EQ(p.size(), 3u);
    // Positions are page centres measured from the content's left edge: 200, then 200 + 420 = 620,
    // then 1040. The width is 3 * 400 + 2 * 20 = 1240.
    EXPECT_FLOAT_EQ(p[0]->anchoredPosition().x, 200);
    EXPECT_FLOAT_EQ(p[1]->anchoredPosition().x, 620);
    EXPECT_FLOAT_EQ(p[2]->anchoredPosition().x, 1040);
    EXPECT_FLOAT_EQ(parts_.content->rect().width, 1240);
    EXPECT_EQ(parts_.pages->CurrentIndex(), 0);
    // A page is centred when the content stands at minus that page's position, so page 0 gives
    // -200 and page 1 gives -620.
    EXPECT_FLOAT_EQ(ContentX(), -200);
    EXPECT_THAT(parts_.pages->visiblePages(), ElementsAre(0));
    ASSERT_EQ(parts_.pages->indicators().size(), 3u);
    EXPECT_TRUE(parts_.pages->indicators()[0]->isOn());
}

TEST_F(CanvasViewsTest, ADragMovesTheContentWithTheFingerAndReportsTheValue) {
    BuildPages();
    std::vector<float> values;
    parts_.scrollRect->onValueChanged.AddListener([&](rt::Vec2 v) { values.push_back(v.x); });
    auto& in = rt::ScriptedInput::Get();
    const int f = Next();
    in.Press(f, {360, 640});
    in.Move(f + 1, {348, 640});  // 12 px: past the 10 px drag threshold, the drag begins here
    in.Move(f + 2, {318, 640});
    in.Move(f + 3, {288, 640});
    // Frames f and f + 1 are played here, up to the move that starts the drag. The next two bring
    // the finger from 348 to 288, which is the 60 pixels seen in the content.
    Frames(2);
    EXPECT_TRUE(parts_.pages->dragging());
    EXPECT_FLOAT_EQ(ContentX(), -200);  // the begin point is where the drag started
    Frames(2);
    EXPECT_FLOAT_EQ(ContentX(), -260);  // then with the finger, pixel for pixel
    ASSERT_FALSE(values.empty());
    // Normalised: the content's left edge 60 further left of the view's, out of 840 hidden.
    EXPECT_NEAR(values.back(), (400.0f / 2 - 200 + 60) / (1240 - 400), 1e-4f);
    EXPECT_NEAR(parts_.scrollRect->horizontalNormalizedPosition(), 60.0f / 840, 1e-4f);
}

TEST_F(CanvasViewsTest, AQuickSwipeTurnsThePageAndASlowOneGlidesBack) {
    BuildPages();
    int f = Next();
    // A step is about 8.3 px, so the second move passes the 10 px threshold and about 83 px of
    // content movement remain. Over 12 frames that is about 6.9, above the limit of 5, and the
    // page turns although the drag covers only a quarter of its width.
    DragX(f, -100, 12);  // 0.2 s
    Frames(14);
    EXPECT_FALSE(parts_.pages->dragging());
    EXPECT_FLOAT_EQ(parts_.pages->destination().x, -620);
    Frames(60);
    EXPECT_FLOAT_EQ(ContentX(), -620);
    EXPECT_EQ(parts_.pages->CurrentIndex(), 1);
    EXPECT_TRUE(parts_.pages->indicators()[1]->isOn());
    // Frame numbers keep counting, so the second drag needs a fresh start frame.
    f = Next();
    DragX(f, -25, 12);  // 15 px of content movement in 0.2 s: about 1.25, below 5
    Frames(14);
    EXPECT_FLOAT_EQ(parts_.pages->destination().x, -620);
    Frames(60);
    EXPECT_FLOAT_EQ(ContentX(), -620);
}

TEST_F(CanvasViewsTest, PagesComingIntoViewAreAnnounced) {
    BuildPages();
    std::vector<std::string> log;
    // The listeners are added after the build, so page 0 being visible from the start is not
    // logged.
    parts_.pages->onAppearPage.AddListener([&](int i, rt::RectTransform*) { log.push_back("in " + std::to_string(i)); });
    parts_.pages->onDisappearPage.AddListener([&](int i, rt::RectTransform*) { log.push_back("out " + std::to_string(i)); });
    parts_.pages->MoveTo(1);
    Frames(60);
    // Page 1 starts 20 units past the view's right edge and so appears early in the move of 420.
    // Page 0 is gone only after 400, hence the order. Page 2 ends 20 units outside the view and is
    // not announced.
    EXPECT_THAT(log, ElementsAre("in 1", "out 0"));
}

TEST_F(CanvasViewsTest, RemovingAndAddingPagesKeepsTheRowInOrder) {
    BuildPages();
    // An index outside the row gives an empty result and leaves the pages as they are.
    EXPECT_FALSE(parts_.pages->RemovePage(5));
    // The removed page is handed back and stays usable. The others close up, so the old page 1 now
    // stands at 200.
    auto removed = parts_.pages->RemovePage(0);
    ASSERT_TRUE(removed);
    EXPECT_EQ(parts_.pages->PageCount(), 2);
    EXPECT_FLOAT_EQ(parts_.pages->pages()[0]->anchoredPosition().x, 200);
    // An added page goes to the end of the row, so the former first page returns at 1040 and the
    // indicators are back to three.
    parts_.pages->AddPage(removed);
    EXPECT_FLOAT_EQ(parts_.pages->pages()[2]->anchoredPosition().x, 1040);
    EXPECT_EQ(parts_.pages->indicators().size(), 3u);
}

// A vertical-only list inside a horizontal one: a mostly horizontal drag moves the outer list,
// an exactly diagonal one stays with the inner.
TEST_F(CanvasViewsTest, ACrossAxisDragGoesToTheOuterScrollRect) {
    rt::Ref<UScrollRect> outer, inner;
    Build([&] {
        rt::GameObject::Create("EventSystem")->AddComponent<rt::EventSystem>();
        auto canvas = rt::GameObject::Create("Canvas");
        canvas->AddComponent<rt::Canvas>();
        outer = ui::MakeUScrollRect(canvas, "Outer", {600, 600}, {2000, 600}, true, false);
        // Unrestricted movement takes the content's edges out of play, so the positions compared
        // below depend on the drags alone.
        outer->movementType = rt::ScrollRect::MovementType::Unrestricted;
        inner = ui::MakeUScrollRect(outer->content->gameObjectRef(), "Inner", {300, 300}, {300, 1000}, false, true);
        inner->movementType = rt::ScrollRect::MovementType::Unrestricted;
    });
    const rt::Vec2 outerStart = outer->content->anchoredPosition();
    const rt::Vec2 innerStart = inner->content->anchoredPosition();
    auto& in = rt::ScriptedInput::Get();
    int f = Next();
    in.Press(f, {360, 640});
    // In total 50 px sideways and 10 up. The threshold uses up the first 10 or so, so a limit of
    // 20 leaves room for where exactly the drag begins.
    for (int i = 1; i <= 5; ++i) in.Move(f + i, {360.0f - 10 * i, 640.0f + 2 * i});
    in.Release(f + 6);
    Frames(7);
    EXPECT_LT(outer->content->anchoredPosition().x, outerStart.x - 20);
    EXPECT_EQ(inner->content->anchoredPosition(), innerStart);
    const rt::Vec2 outerAfter = outer->content->anchoredPosition();
    f = Next();
    in.Press(f, {360, 640});
    // Both axes move 40 px, the tie that has to stay with the inner list. The outer list must not
    // move at all, so it is compared exactly.
    for (int i = 1; i <= 5; ++i) in.Move(f + i, {360.0f + 8 * i, 640.0f + 8 * i});
    in.Release(f + 6);
    Frames(7);
    EXPECT_EQ(outer->content->anchoredPosition(), outerAfter);
    EXPECT_GT(inner->content->anchoredPosition().y, innerStart.y + 20);
}

TEST_F(CanvasViewsTest, ACarouselSnapsToTheNeighbourItDraggedTowards) {
    rt::Ref<ScrollView> view;
    Build([&] {
        auto target = rt::GameObject::Create("Target");
        target->AddComponent<ViewTarget>();
        view = ui::MakeScrollView({}, {.size = {5, 4}, .itemPositions = {{0, 0, 0}, {3, 0, 0}, {6, 0, 0}},
                                       .target = target, .onBegin = "OnBegin", .onScroll = "OnScroll", .onEnd = "OnEnd"});
    });
    // Cleared after the build so that only messages caused by the gesture are counted.
    Msgs().clear();
    auto root = view->itemRoot;
    const int f = Next();
    PressAt(f, {1, 0, 0});
    MoveTo(f + 1, {0, 0, 0});
    MoveTo(f + 2, {-1, 0, 0});
    Release(f + 3);
    Frames(3);
    // The finger went from 1 to -1, so the root moved by -2. Item 1 is centred at -3 and item 0 at
    // 0, which makes item 1 the nearer one with a distance of 1 left to travel.
    EXPECT_NEAR(root->transform().localPosition().x, -2, 1e-4f);  // with the finger, towards item 1
    EXPECT_THAT(Msgs(), ElementsAre("begin", "scroll"));
    // The snap reports a scroll as soon as it starts, but "end" comes only when it arrives. At 60
    // frames a second the 1 s needs 60 frames, and one more is run to be past it.
    Frames(1);  // released: snap to item 1 over sqrt(1) / 1 = 1 s
    EXPECT_EQ(view->GetScrollIndex(), 1);
    EXPECT_THAT(Msgs(), ElementsAre("begin", "scroll", "scroll"));
    Frames(61);
    EXPECT_NEAR(root->transform().localPosition().x, -3, 1e-4f);
    EXPECT_THAT(Msgs(), ElementsAre("begin", "scroll", "scroll", "end"));
}

TEST_F(CanvasViewsTest, ATapAnywhereReappliesTheCurrentItem) {
    rt::Ref<ScrollView> view;
    Build([&] {
        auto target = rt::GameObject::Create("Target");
        target->AddComponent<ViewTarget>();
        // Only onEnd is given a name, so "end" is the one message that the list can receive.
        view = ui::MakeScrollView({}, {.size = {2, 2}, .itemPositions = {{0, 0, 0}}, .target = target, .onEnd = "OnEnd"});
    });
    Msgs().clear();
    PressAt(Next(), {2.5f, 4, 0});  // outside the view
    // No frame has run since the press was scripted, so Next() is unchanged and the release falls
    // one frame after it.
    Release(Next() + 1);
    Frames(3);
    EXPECT_THAT(Msgs(), ElementsAre("end"));
}

}  // namespace
