/*
 * Checks the layout and behaviour of canvas elements: rectangles placed by anchors and pivots,
 * screen scaling, images, text, scrolling, toggles and event listeners. Layout values are read
 * straight after a setter, without a frame, while a screen change, the scroll events and a toggle
 * group's first choice need Frames before they show. Expected positions are worked out from the
 * parent's size, with y pointing up and the origin at the parent's centre.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <vector>

#include "runtime/canvas/Canvas.h"
#include "runtime/canvas/Image.h"
#include "runtime/canvas/RectTransform.h"
#include "runtime/render/Screen.h"
#include "runtime/canvas/ScrollRect.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/SpriteCollection.h"
#include "runtime/canvas/Text.h"
#include "runtime/render/Texture2D.h"
#include "runtime/canvas/Toggle.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

class RenderCanvasTest : public plk::test::EngineTest {
protected:
    // A panel of w x h under `parent`, anchored and pivoted at its centre.
    static Ref<RectTransform> Panel(const char* name, const Ref<GameObject>& parent, Vec2 size) {
        auto go = GameObject::Create(name, parent);
        auto r = go->AddComponent<RectTransform>();
        // Size delta equals the size only while both anchors are at one point. A test that later
        // stretches the anchors has to set the size or the offsets again.
        r->SetSizeDelta(size);
        return r;
    }
};

// Compares within 0.001, as positions pass through several float steps on the way to world space.
void ExpectVec(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}
void ExpectVec(Vec2 a, Vec2 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

}  // namespace

TEST_F(RenderCanvasTest, RectLayoutFromAnchorsPivotAndSize) {
    auto root = Panel("Root", {}, {400, 200});
    auto child = Panel("Child", root->gameObjectRef(), {100, 50});
    // Anchored at the parent's top-right corner, pivot at the child's own top-right.
    child->SetAnchors({1, 1}, {1, 1});
    child->SetPivot({1, 1});
    // The parent's top-right corner is at (200, 100) from its centre, so the offset puts the pivot
    // at (190, 80).
    child->SetAnchoredPosition({-10, -20});
    ExpectVec(child->transform().localPosition(), {190, 80, 0});
    // The rect is measured from the pivot, which is the top-right corner here, so it extends into
    // negative x and y.
    EXPECT_EQ(child->rect(), (Rect{-100, -50, 100, 50}));
    const auto c = child->GetWorldCorners();
    ExpectVec(c[0], {90, 30, 0});   // bottom-left
    ExpectVec(c[1], {90, 80, 0});   // top-left
    ExpectVec(c[2], {190, 80, 0});  // top-right
    ExpectVec(c[3], {190, 30, 0});  // bottom-right

    // Stretched over the parent with 10-unit margins.
    auto fill = Panel("Fill", root->gameObjectRef(), {0, 0});
    fill->SetAnchors({0, 0}, {1, 1});
    fill->SetOffsetMin({10, 10});
    fill->SetOffsetMax({-10, -10});
    EXPECT_EQ(fill->rect().width, 380);
    EXPECT_EQ(fill->rect().height, 180);
    // With stretched anchors the size delta is the size less the span of the anchors: 380 - 400
    // and 180 - 200.
    ExpectVec(fill->sizeDelta(), {-20, -20});

    // The parent grows: the anchored children follow at once, keeping their anchored positions.
    root->SetSizeDelta({600, 300});
    ExpectVec(child->transform().localPosition(), {290, 130, 0});
    ExpectVec(child->anchoredPosition(), {-10, -20});
    EXPECT_EQ(fill->rect().width, 580);
}

TEST_F(RenderCanvasTest, MovingTheTransformMovesTheAnchoredPosition) {
    auto root = Panel("Root", {}, {400, 200});
    auto child = Panel("Child", root->gameObjectRef(), {100, 50});
    child->SetAnchors({0, 0}, {0, 0});
    child->SetAnchoredPosition({50, 25});
    // The anchor is the parent's bottom-left corner, (-200, -100), and adding (50, 25) gives this.
    // At local position 0 the same sum gives an anchored position of (200, 100).
    ExpectVec(child->transform().localPosition(), {-150, -75, 0});
    child->transform().SetLocalPosition({0, 0, 0});  // as a tween of the local position would
    ExpectVec(child->anchoredPosition(), {200, 100});

    // Re-parenting without keeping the world position keeps the layout values.
    auto other = Panel("Other", {}, {1000, 1000});
    other->transform().SetLocalPosition({5000, 0, 0});
    child->gameObject().SetParent(other->gameObjectRef(), false);
    ExpectVec(child->anchoredPosition(), {200, 100});
    // The new parent's bottom-left corner is at (4500, -500). Adding (200, 100) gives the child's
    // centre, and taking off half its size, (50, 25), leaves (4650, -425).
    ExpectVec(child->GetWorldCorners()[0], {5000 - 500 + 150, -500 + 75, 0});
}

TEST_F(RenderCanvasTest, OverlayCanvasCoversTheScreenWithTheScalersFactor) {
    Screen::Set(720, 1280, 320);
    auto go = GameObject::Create("Canvas");
    auto scaler = go->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {360, 640};
    scaler->matchWidthOrHeight = 1;
    auto canvas = go->AddComponent<Canvas>();
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
    auto rt = go->GetComponent<RectTransform>();
    ASSERT_TRUE(rt);
    ExpectVec(rt->size(), {360, 640});
    // This is the middle of the screen in pixels, half of 720 x 1280. It matches the reference
    // resolution only because the factor is 2.
    ExpectVec(go->transform().position(), {360, 640, 0});
    ExpectVec(rt->GetWorldCorners()[2], {720, 1280, 0});

    // A screen change is picked up on the next frame.
    Screen::Set(1080, 1920, 320);
    Frames(1);
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 3);
    ExpectVec(rt->GetWorldCorners()[2], {1080, 1920, 0});

    struct Case {
        CanvasScaler::ScreenMatchMode mode;
        float match;
        float expected;
    };
    Screen::Set(800, 1200, 320);  // 2 x the width and 1.5 x the height of 400 x 800
    scaler->referenceResolution = {400, 800};
    const Case cases[] = {
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 2},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, 1.5f},
        {CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(3.0f)},
        {CanvasScaler::ScreenMatchMode::Expand, 0, 1.5f},
        {CanvasScaler::ScreenMatchMode::Shrink, 0, 2},
    };
    // Halfway between width and height is the geometric mean, sqrt(2 x 1.5). Expand takes the
    // smaller factor, so the whole reference area fits, and Shrink the larger.
    for (const Case& k : cases) {
        scaler->screenMatchMode = k.mode;
        scaler->matchWidthOrHeight = k.match;
        EXPECT_NEAR(scaler->ComputeScaleFactor(), k.expected, 1e-5f);
    }
    // A reference side of zero cannot be divided by, so the factor falls back to 1.
    scaler->referenceResolution = {0, 800};
    EXPECT_EQ(scaler->ComputeScaleFactor(), 1);
}

TEST_F(RenderCanvasTest, ImageFillAmountIsKeptInRangeAndNativeSizeFollowsTheSprite) {
    auto canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto go = GameObject::Create("Bar", canvas);
    auto image = go->AddComponent<Image>();
    // Adding an Image also provides the rect transform it needs.
    ASSERT_TRUE(go->GetComponent<RectTransform>());
    EXPECT_EQ(image->fillAmount(), 1);
    // Each pair is input and stored value. NaN needs a case of its own because it fails ordinary
    // comparisons and could slip through a plain clamp to 0..1.
    const float cases[][2] = {{0.25f, 0.25f}, {-1, 0}, {3, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (auto& k : cases) {
        image->SetFillAmount(k[0]);
        EXPECT_EQ(image->fillAmount(), k[1]);
    }
    image->SetImageType(Image::Type::Filled);
    image->SetFillMethod(Image::FillMethod::Horizontal);
    EXPECT_EQ(image->imageType(), Image::Type::Filled);

    auto tex = Texture2D::Create(64, 64);
    image->SetSprite(Sprite::Create(tex, {0, 0, 40, 20}, {0.5f, 0.5f}, 200));
    image->SetNativeSize();  // 200 pixels per unit against the reference 100: half size
    // 40 x 20 pixels times 100 / 200 gives 20 x 10.
    ExpectVec(image->rectTransform().size(), {20, 10});

    auto c = std::make_shared<SpriteCollection>("Icons", 128, 128);
    // The region is stored on its side, 32 wide and 48 high, so the sprite has to report the sides
    // swapped.
    c->AddRegion("star", {0, 0, 32, 48}, {0.5f, 0.5f}, SpriteFlipMode::Turned);
    auto star = Sprite::FromCollection(c, "star");
    ASSERT_TRUE(star);
    EXPECT_EQ(star->rect(), (Rect{0, 0, 48, 32}));  // upright size of the turned image
    EXPECT_EQ(star->name(), "star");
    EXPECT_FALSE(Sprite::FromCollection(c, "moon"));
}

TEST_F(RenderCanvasTest, BestFitTextTakesTheLargestSizeThatFits) {
    auto canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto go = GameObject::Create("Label", canvas);
    auto text = go->AddComponent<Text>();
    text->SetText("abcdefghij");  // 10 characters: 5 em wide
    text->rectTransform().SetSizeDelta({100, 100});
    EXPECT_EQ(text->appliedFontSize(), 14);
    text->SetResizeTextForBestFit(true);
    text->SetResizeTextMaxSize(30);
    // The text is 5 em wide, so a width of 100 allows size 20, below the maximum of 30. A width of
    // 10 would call for size 2, which is under the minimum.
    EXPECT_EQ(text->appliedFontSize(), 20);
    text->rectTransform().SetSizeDelta({10, 10});
    EXPECT_EQ(text->appliedFontSize(), 10);  // nothing fits: the minimum
}

namespace {

// Sets up a 200-unit-high view over content 1000 units high, which leaves 800 units to scroll.
// Tests read the reported positions from events.
class ScrollFixture : public RenderCanvasTest {
protected:
    void SetUp() override {
        RenderCanvasTest::SetUp();
        auto canvasGo = GameObject::Create("Canvas");
        canvasGo->AddComponent<Canvas>();
        viewGo = GameObject::Create("View", canvasGo);
        view = viewGo->AddComponent<RectTransform>();
        view->SetSizeDelta({200, 200});
        content = Panel("Content", viewGo, {200, 1000});
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        // Set again after the anchors: they now span the view's width, so an x of 0 means exactly
        // as wide as the view.
        content->SetSizeDelta({0, 1000});
        content->SetAnchoredPosition({0, 0});  // top edge at the view's top
        scroll = viewGo->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->horizontal = false;
        scroll->onValueChanged.AddListener([this](Vec2 v) { events.push_back(v); });
    }
    Ref<GameObject> viewGo;
    Ref<RectTransform> view, content;
    Ref<ScrollRect> scroll;
    std::vector<Vec2> events;
};

}  // namespace

TEST_F(ScrollFixture, NormalizedPositionAndValueChangedEvents) {
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1, 1e-5f);  // at the top
    Frames(2);
    EXPECT_TRUE(events.empty());  // nothing moved

    // Position 0 is the bottom: the content moves up by its hidden height, 1000 - 200 = 800.
    // Position 0.25 gives (1 - 0.25) x 800 = 600.
    scroll->SetVerticalNormalizedPosition(0);
    ExpectVec(content->anchoredPosition(), {0, 800});
    EXPECT_TRUE(events.empty());  // reported in LateUpdate
    Frames(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NEAR(events[0].y, 0, 1e-5f);
    // A frame without movement must not report the same position again.
    Frames(1);
    EXPECT_EQ(events.size(), 1u);

    scroll->SetVerticalNormalizedPosition(0.25f);
    ExpectVec(content->anchoredPosition(), {0, 600});
    Frames(1);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NEAR(events[1].y, 0.25f, 1e-5f);
    EXPECT_EQ(scroll->horizontalNormalizedPosition(), 0);  // content no wider than the view
}

TEST_F(ScrollFixture, DraggingMovesTheContentAndClampedEdgesHold) {
    scroll->movementType = ScrollRect::MovementType::Clamped;
    scroll->inertia = false;
    PointerEventData e;
    e.position = {100, 100};
    scroll->OnBeginDrag(e);
    EXPECT_TRUE(scroll->dragging());
    // The content follows the distance from where the drag began: 400 - 100 = 300.
    e.position = {130, 400};  // up by 300 (x ignored: not horizontal)
    scroll->OnDrag(e);
    ExpectVec(content->anchoredPosition(), {0, 300});
    e.position = {100, -500};  // down past the top end: clamped there
    scroll->OnDrag(e);
    ExpectVec(content->anchoredPosition(), {0, 0});
    scroll->OnEndDrag(e);
    EXPECT_FALSE(scroll->dragging());
    // The content went to 300 and back before LateUpdate compared positions, so the trip goes
    // unreported.
    Frames(1);
    EXPECT_EQ(events.size(), 0u);  // back where it started: no change to report

    // Elastic edges spring back after the drag.
    scroll->movementType = ScrollRect::MovementType::Elastic;
    e.position = {100, 100};
    scroll->OnBeginDrag(e);
    // Pulls 100 units past the top edge. Elastic movement gives way by part of that, so the
    // content ends up between -100 and 0.
    e.position = {100, 0};
    scroll->OnDrag(e);
    EXPECT_LT(content->anchoredPosition().y, 0);
    EXPECT_GT(content->anchoredPosition().y, -100);  // rubber band
    scroll->OnEndDrag(e);
    // One second is enough for the spring to come within half a unit of the edge.
    Frames(60);
    EXPECT_NEAR(content->anchoredPosition().y, 0, 0.5f);
}

TEST_F(RenderCanvasTest, ToggleEventsAndGroups) {
    auto root = GameObject::Create("Root");
    auto groupGo = GameObject::Create("Group", root);
    auto group = groupGo->AddComponent<ToggleGroup>();
    std::vector<Ref<Toggle>> toggles;
    std::vector<std::string> log;
    for (int i = 0; i < 3; ++i) {
        auto t = GameObject::Create("T" + std::to_string(i), root)->AddComponent<Toggle>();
        t->SetGroup(group);
        // The index is captured by value because the listener outlives the loop variable.
        t->onValueChanged.AddListener([&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    Frames(1);  // the group starts: one toggle must be on
    EXPECT_TRUE(toggles[0]->isOn());
    EXPECT_EQ(log, (std::vector<std::string>{"0+"}));

    log.clear();
    // The old toggle reports off before the new one reports on.
    toggles[2]->Click();
    EXPECT_EQ(log, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_EQ(group->GetFirstActiveToggle(), toggles[2]);

    log.clear();
    toggles[2]->Click();  // the only one on cannot be switched off: it reports itself on again
    EXPECT_TRUE(toggles[2]->isOn());
    EXPECT_EQ(log, (std::vector<std::string>{"2+"}));

    log.clear();

    // The silence covers the whole group: toggle 2 is switched off by this call, yet it reports
    // nothing either.
    toggles[1]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(toggles[2]->isOn());

    // Outside a group: a plain switch; not interactable, or under a closed canvas group, no clicks.
    auto solo = GameObject::Create("Solo")->AddComponent<Toggle>();
    int changes = 0;
    solo->onValueChanged.AddListener([&](bool) { ++changes; });
    // A new toggle is already off, so this is no change and raises no event.
    solo->SetIsOn(false);
    EXPECT_EQ(changes, 0);
    PointerEventData click;
    solo->OnPointerClick(click);
    EXPECT_TRUE(solo->isOn());
    solo->SetInteractable(false);
    solo->Click();
    EXPECT_TRUE(solo->isOn());
    solo->SetInteractable(true);
    auto cg = solo->gameObject().AddComponent<CanvasGroup>();
    cg->interactable = false;
    solo->Click();
    // Still the one change from the pointer click: neither blocked click got through.
    EXPECT_EQ(changes, 1);

    // The on-graphic shows the state.
    auto markGo = GameObject::Create("Mark", solo->gameObjectRef());
    auto mark = markGo->AddComponent<Image>();
    // The graphic takes on the current state as soon as it is assigned, without waiting for a
    // change.
    solo->SetGraphic(mark);
    EXPECT_EQ(mark->canvasAlpha(), 1);
    // The canvas group still blocks clicks, but setting the value from code works regardless.
    solo->SetIsOn(false);
    EXPECT_EQ(mark->canvasAlpha(), 0);
}

TEST_F(RenderCanvasTest, EventListenersMayRemoveThemselvesWhileRunning) {
    UIEvent<int> ev;
    std::vector<int> seen;
    int self = 0;
    // The id is captured by reference because it is known only once AddListener has returned.
    self = ev.AddListener([&](int v) {
        seen.push_back(v);
        ev.RemoveListener(self);
    });
    ev.AddListener([&](int v) { seen.push_back(v * 10); });
    ev.AddListener([](int) { throw std::runtime_error("listener failed"); });
    LogCapture log;
    // The first call records 1, then 10: removing the first listener midway must not skip the one
    // after it. The second call records just 20.
    ev.Invoke(1);
    ev.Invoke(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 10, 20}));
    // The listener that throws stays registered, and its exception is caught and logged on both
    // calls instead of reaching the caller.
    EXPECT_EQ(ev.listenerCount(), 2);
    EXPECT_EQ(log.Count("Exception in an event handler: listener failed"), 2);
}
