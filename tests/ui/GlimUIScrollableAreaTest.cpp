// The scroll area and its bar, driven by scripted touches on the fixed-step clock.
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Material.h"
#include "runtime/time/Time.h"
#include "UIKitFixture.h"
#include "ui/GlimUIBuilders.h"
#include "ui/GlimUIScrollableArea.h"
#include "ui/GlimUIScrollbarExt.h"

using ::testing::ElementsAre;

namespace {

constexpr float kDt = 1.0f / 60;

class ScrollAreaTest : public plk::test::UIKitTest {
protected:
    // A vertical area at the origin: window 8, content 20 (range 12), background 4 x 8.
    void BuildArea(ui::ScrollAreaSetup s = {}, const std::function<void()>& extra = {}) {
        s.visibleLength = s.visibleLength == 1 ? 8 : s.visibleLength;
        s.contentLength = s.contentLength == 1 ? 20 : s.contentLength;
        s.backgroundSize = {4, 8};
        Build([this, s, extra] {
            parts_ = ui::MakeScrollableArea({}, s);
            if (extra) extra();
        });
    }
    GlimUIScrollableArea& Area() { return *parts_.area; }
    float Offset() { return Area().ContentContainerOffset().y; }

    ui::ScrollAreaParts parts_;
};

TEST_F(ScrollAreaTest, ADragBelowTheThresholdMovesNothing) {
    BuildArea();
    const float t = GlimUIManager::scrollBeginThreshold;
    const int f = Next();
    DragBy(f, {0, 0, 0}, {0, t * 0.3f, 0}, 3);  // 0.9 of the threshold
    Release(f + 4);
    Frames(4);
    EXPECT_TRUE(Area().isBackgroundButtonDown());
    EXPECT_FALSE(Area().IsMovingScroll());
    EXPECT_EQ(Offset(), 0);
    Frames(1);
    EXPECT_FALSE(Area().isRegistered());
    EXPECT_EQ(Area().Value(), 0);
}

TEST_F(ScrollAreaTest, ADragPastTheThresholdMovesTheContentWithTheFinger) {
    BuildArea();
    const float t = GlimUIManager::scrollBeginThreshold;
    const int f = Next();
    DragBy(f, {0, 0, 0}, {0, t * 0.6f, 0}, 5);
    Frames(2);
    EXPECT_EQ(Offset(), 0);  // 0.6 mm: not yet
    Frames(1);
    EXPECT_TRUE(Area().IsMovingScroll());
    EXPECT_NEAR(Offset(), t * 1.2f, 1e-4f);  // the whole distance from the press, not from the threshold
    Frames(3);
    EXPECT_NEAR(Offset(), t * 3.0f, 1e-4f);
    EXPECT_NEAR(Area().Value(), t * 3.0f / 12, 1e-5f);
}

TEST_F(ScrollAreaTest, AFlingCoastsWithDampingAndStopsBelowTheStopSpeed) {
    BuildArea();
    const int f = Next();
    DragBy(f, {0, 0, 0}, {0, 0.05f, 0}, 10);
    Release(f + 11);
    Frames(11);
    const float v0 = Area().velocity();
    EXPECT_NEAR(v0, 3.0f, 0.01f);  // 0.05 a frame at 60 frames a second
    float p = Offset();
    EXPECT_NEAR(p, 0.5f, 1e-4f);
    // Each update: v -= 2 v dt, then p += v dt, until |v| < 0.005.
    float v = v0;
    int frames = 0;
    std::vector<float> expected;
    while (true) {
        v -= 2 * v * kDt;
        p += v * kDt;
        expected.push_back(p);
        ++frames;
        if (std::fabs(v) < 0.005f) break;
    }
    EXPECT_GT(frames, 150);  // the speed halves about every 0.35 s
    for (size_t i = 0; i < expected.size(); ++i) {
        Frames(1);
        ASSERT_NEAR(Offset(), expected[i], 2e-4f) << "coast frame " << i;
        ASSERT_EQ(Area().isRegistered(), i + 1 < expected.size()) << "coast frame " << i;
    }
    const float stop = Offset();
    Frames(5);
    EXPECT_EQ(Offset(), stop);
    EXPECT_NEAR(stop, 0.5f + v0 * 29 / 60, 0.005f);  // the damped coast covers about v0 / 2
}

TEST_F(ScrollAreaTest, AFlickFasterThanTheLimitStartsAtSevenVisibleLengthsASecond) {
    BuildArea();
    const int f = Next();
    DragBy(f, {0, -3, 0}, {0, 1.5f, 0}, 3);  // 90 units a second
    Frames(4);
    EXPECT_FLOAT_EQ(Area().velocity(), 7 * 8.0f);
}

TEST_F(ScrollAreaTest, PulledPastTheStartItStretchesSoftlyAndSpringsBackWithoutPassingIt) {
    BuildArea();
    const int f = Next();
    DragBy(f, {0, 3.5f, 0}, {0, -1, 0}, 7);  // 7 units down from the start
    Release(f + 8);
    Frames(8);
    const float pulled = Offset();
    EXPECT_LT(pulled, -1.0f);
    EXPECT_GT(pulled, -0.4f * 8);  // never beyond 0.4 visible lengths
    EXPECT_LT(Area().percent(), 0);
    EXPECT_EQ(Area().Value(), 0);  // the value stays in 0..1
    // The finger's last speed carries it a little further out first; then it comes back and
    // never passes the start.
    for (int i = 0; i < 120 && Area().isRegistered(); ++i) {
        Frames(1);
        ASSERT_LE(Offset(), 0.0f);
    }
    EXPECT_FALSE(Area().isRegistered());
    EXPECT_NEAR(Offset(), 0, 0.005f);
    EXPECT_EQ(Area().Value(), 0);
}

TEST_F(ScrollAreaTest, PulledPastTheEndItSpringsBackToTheEnd) {
    BuildArea();
    Area().SetValue(1);
    EXPECT_FLOAT_EQ(Offset(), 12);
    const int f = Next();
    DragBy(f, {0, -3.5f, 0}, {0, 1, 0}, 6);
    Release(f + 7);
    Frames(7);
    EXPECT_GT(Offset(), 12.5f);
    EXPECT_LT(Offset(), 12 + 0.4f * 8);
    for (int i = 0; i < 120 && Area().isRegistered(); ++i) {
        Frames(1);
        ASSERT_GE(Offset(), 12.0f);
    }
    EXPECT_FALSE(Area().isRegistered());
    EXPECT_NEAR(Offset(), 12, 0.005f);  // the spring ends once it is slower than 0.005 a second
    EXPECT_FLOAT_EQ(Area().Value(), 1);
}

TEST_F(ScrollAreaTest, LimitedRangeStopsDeadAtTheEnds) {
    BuildArea({.limitRange = true});
    const int f = Next();
    DragBy(f, {0, 3.5f, 0}, {0, -1, 0}, 4);
    Release(f + 5);
    Frames(5);
    EXPECT_EQ(Offset(), 0);
    Frames(2);
    EXPECT_FALSE(Area().isRegistered());
    EXPECT_EQ(Area().percent(), 0);
}

TEST_F(ScrollAreaTest, AHorizontalAreaMovesItsContentLeftAsTheValueGrows) {
    BuildArea({.axis = GlimUIScrollableArea::Axes::XAxis});
    const int f = Next();
    DragBy(f, {1, 0, 0}, {-0.25f, 0, 0}, 4);  // finger to the left
    Frames(5);
    EXPECT_NEAR(parts_.content->transform().localPosition().x, -1.0f, 1e-4f);
    EXPECT_NEAR(Area().Value(), 1.0f / 12, 1e-5f);
}

TEST_F(ScrollAreaTest, ADragThatStartsOnAButtonInsideTakesTheTouchAwayFromIt) {
    std::vector<std::string> log;
    BuildArea({}, [this, &log] {
        auto btnObj = rt::GameObject::Create("Button", parts_.content);
        // In front of the background also once the pressed background's box has come 0.1 closer.
        btnObj->transform().SetLocalPosition({0, 0, -0.3f});
        // A delayed press, as buttons inside a scrolled list have.
        auto btn = ui::AddTouchItem(btnObj, {.hover = false, .childOfAnotherItem = true});
        btn->OnDown.Add([&log] { log.push_back("down"); });
        btn->OnUp.Add([&log] { log.push_back("up"); });
        btn->OnClick.Add([&log] { log.push_back("click"); });
    });
    const int f = Next();
    const float t = GlimUIManager::scrollBeginThreshold;
    PressAt(f, {0, 0, 0});
    for (int i = 1; i <= 4; ++i) MoveTo(f + 4 + i, {0, t * 0.6f * static_cast<float>(i), 0});
    Release(f + 9);
    Frames(5);  // held still for 0.05 s: the delayed press fires
    EXPECT_THAT(log, ElementsAre("down"));
    Frames(1);
    EXPECT_THAT(log, ElementsAre("down"));
    Frames(1);  // 1.2 mm: the area starts moving and the button goes up
    EXPECT_THAT(log, ElementsAre("down", "up"));
    EXPECT_TRUE(Area().IsMovingScroll());
    Frames(3);
    EXPECT_THAT(log, ElementsAre("down", "up"));  // no click follows
}

TEST_F(ScrollAreaTest, SettingTheValueWhileDraggingEndsTheDrag) {
    BuildArea();
    const int f = Next();
    DragBy(f, {0, 0, 0}, {0, 0.2f, 0}, 3);
    Frames(3);
    ASSERT_TRUE(Area().IsMovingScroll());
    Area().SetValue(0.5f);
    EXPECT_FALSE(Area().isRegistered());
    EXPECT_FALSE(Area().isBackgroundButtonDown());
    EXPECT_FLOAT_EQ(Offset(), 6);
    Frames(2);
    EXPECT_FLOAT_EQ(Offset(), 6);
}

TEST_F(ScrollAreaTest, ContentNoLongerThanTheWindowStartsNoDrag) {
    BuildArea({.visibleLength = 8, .contentLength = 8});
    const int f = Next();
    DragBy(f, {0, 0, 0}, {0, 0.5f, 0}, 3);
    Frames(4);
    EXPECT_FALSE(Area().isRegistered());
    EXPECT_EQ(Area().Value(), 0);
}

TEST_F(ScrollAreaTest, LengthChangesKeepTheContentWhereItIs) {
    BuildArea();
    Area().SetValue(0.5f);  // offset 6 of range 12
    Area().SetContentLength(32);  // range 24
    EXPECT_FLOAT_EQ(Area().Value(), 0.25f);
    EXPECT_FLOAT_EQ(Offset(), 6);
    Area().SetContentLength(8);  // no range left: value 0
    EXPECT_EQ(Area().Value(), 0);
    EXPECT_EQ(Offset(), 0);
}

// Divisions by zero: a frame without UI time, a range that vanishes during a coast and a value
// that is not a number never put NaN or infinity into the content.
TEST_F(ScrollAreaTest, ZeroFrameDeltaAndVanishedRangeKeepPositionsFinite) {
    BuildArea();
    const int f = Next();
    DragBy(f, {0, 0, 0}, {0, 0.1f, 0}, 6);
    Release(f + 7);
    Frames(4);
    auto& clock = static_cast<rt::FixedStepClock&>(rt::Time::clock());
    clock.SetStep(0);  // frames of no time: the UI delta is 0
    Frames(2);
    EXPECT_TRUE(std::isfinite(Area().velocity()));
    EXPECT_TRUE(std::isfinite(Offset()));
    clock.SetStep(1.0 / 60);
    Frames(3);  // released: coasting
    ASSERT_TRUE(Area().isRegistered());
    Area().contentLength = Area().visibleAreaLength;  // scene data shrinks the content mid-coast
    for (int i = 0; i < 200 && Area().isRegistered(); ++i) {
        Frames(1);
        ASSERT_TRUE(std::isfinite(Offset()));
        ASSERT_TRUE(std::isfinite(Area().percent()));
    }
    EXPECT_EQ(Area().Value(), 0);
    Area().SetValue(std::nanf(""));
    EXPECT_EQ(Area().Value(), 0);
    EXPECT_EQ(Offset(), 0);
}

TEST_F(ScrollAreaTest, TheValueMessageGoesToTheBackgroundTarget) {
    struct Receiver : rt::Component {
        RT_LOCAL_COMPONENT(Receiver, rt::Component, "Test.ScrollReceiver")
    public:
        static void BindHandlers(rt::HandlerTable& h) { h.Add("OnListScroll", &Receiver::OnListScroll); }
        void OnListScroll(const rt::Value&) { ++count; }
        int count = 0;
    };
    rt::Ref<Receiver> rec;
    Build([&] {
        auto target = rt::GameObject::Create("Handler");
        rec = target->AddComponent<Receiver>();
        parts_ = ui::MakeScrollableArea({}, {.visibleLength = 8, .contentLength = 20, .backgroundSize = {4, 8},
                                             .messageTarget = target, .onScroll = "OnListScroll"});
    });
    Area().SetValue(0.25f);
    Area().SetValue(0.25f);
    EXPECT_EQ(rec->count, 1);
}

// --- the bar ------------------------------------------------------------------------------------

struct BarCase {
    float visible, content, value;
    float thumb, image, thumbY;
};

TEST_F(ScrollAreaTest, BarSizeAndThumbPositionFollowTheLengths) {
    const BarCase cases[] = {
        {8, 20, 0, 3.2f, 3.04f, 0},
        {8, 20, 0.5f, 3.2f, 3.04f, -2.4f},
        {8, 20, 1, 3.2f, 3.04f, -4.8f},
        {8, 100, 0.5f, 0.64f, 0.76f, -3.68f},  // a short thumb is drawn at least 0.1 bar lengths
        {8, 8, 0.3f, 8, 7.6f, 0},
        {8, 0, 0, 0, 0.76f, 0},  // no content: no division, a zero thumb
    };
    rt::Ref<GlimUIScrollbarExt> bar;
    Build([&] { bar = rt::GameObject::Create("Bar")->AddComponent<GlimUIScrollbarExt>(); });
    bar->InitScrollBar(8, 20);
    ASSERT_TRUE(bar->thumb());
    const float w = bar->Width();
    EXPECT_GT(w, 0);
    EXPECT_NEAR(bar->transform().position().x, 2.8125f - 2 * w, 1e-5f);  // at the right edge
    for (const BarCase& c : cases) {
        bar->UpdateScrollBar(c.visible, c.content);
        bar->SetValue(c.value);
        bar->PlaceThumb();
        SCOPED_TRACE(testing::Message() << c.visible << " of " << c.content << " at " << c.value);
        EXPECT_NEAR(bar->thumbLength(), c.thumb, 1e-5f);
        EXPECT_NEAR(bar->thumbImageLength(), c.image, 1e-5f);
        EXPECT_NEAR(bar->thumb()->transform().localPosition().y, c.thumbY, 1e-5f);
        EXPECT_NEAR(bar->centre()->transform().localScale().y, c.image, 1e-5f);
        EXPECT_NEAR(bar->top()->transform().localPosition().y, c.image / 2, 1e-5f);
        EXPECT_NEAR(bar->pivotRestY(), -(c.image / 2 + 0.05f * c.image * 0.5f), 1e-5f);
    }
}

TEST_F(ScrollAreaTest, AnAutomaticBarFadesInWhileMovingAndOutAfterItStops) {
    BuildArea({.autoScrollBar = true});
    ASSERT_TRUE(Area().scrollBar);
    EXPECT_EQ(Area().scrollBar->gameObject().name(), "AutoScrollBar");
    EXPECT_EQ(Area().scrollBar->thumb()->name(), "Thumb");
    EXPECT_EQ(Area().scrollBar->pivot()->name(), "Pivot");
    auto mat = rt::Material::Shared("autoScrollMat");
    EXPECT_EQ(mat->color().a, 0);
    const int f = Next();
    DragBy(f, {0, 0, 0}, {0, 0.2f, 0}, 20);
    Frames(16);  // moving since the first move: 0.2 s of fade have passed
    EXPECT_NEAR(mat->color().a, 0.5f, 1e-4f);
    // Every bar shares the material: a second bar is just as visible.
    EXPECT_EQ(Area().scrollBar->material(), mat);
    Release(Next());
    for (int i = 0; i < 400 && Area().isRegistered(); ++i) Frames(1);
    EXPECT_NEAR(mat->color().a, 0.5f, 1e-4f);  // the fade out waits 0.35 s
    Frames(21 + 18);
    EXPECT_NEAR(mat->color().a, 0, 1e-4f);
}

TEST_F(ScrollAreaTest, TheBarSquashesWhileTheContentIsPulledPastAnEnd) {
    BuildArea({.autoScrollBar = true});
    auto& bar = *Area().scrollBar;
    const float image = bar.thumbImageLength();
    const int f = Next();
    DragBy(f, {0, 3.5f, 0}, {0, -1, 0}, 5);
    Frames(7);
    const float raw = bar.rawValue();
    ASSERT_LT(raw, 0);
    const float c = image - std::fabs(raw) * bar.barLength() / bar.thumbLength();
    EXPECT_NEAR(bar.centre()->transform().localScale().y, std::max(0.0f, c), 1e-4f);
    EXPECT_NEAR(bar.pivot()->transform().localPosition().y, (image - std::max(0.0f, c)) * 0.5f + bar.pivotRestY(), 1e-4f);
}

}  // namespace
