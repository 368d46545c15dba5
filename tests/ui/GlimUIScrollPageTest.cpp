// The paged scroller on a horizontal scroll area: swipes to the next and previous page, the
// tween's length, "OnCompleteSwipe" and the recycled pages.
#include <gmock/gmock.h>

#include <vector>

#include "UIKitFixture.h"
#include "runtime/render/Camera2D.h"
#include "ui/GlimUIBuilders.h"
#include "ui/GlimUIScrollPage.h"
#include "ui/GlimUIScrollableArea.h"

using ::testing::ElementsAre;

namespace {

std::vector<int>& Swipes() {
    static std::vector<int> v;
    return v;
}

class SwipeListener : public rt::Component, public IScrollPage {
    RT_COMPONENT(SwipeListener, rt::Component, "Test.SwipeListener")
public:
    static void BindHandlers(rt::HandlerTable& h) { h.Add("OnCompleteSwipe", &SwipeListener::OnCompleteSwipe); }
    void OnCompleteSwipe(const rt::Value& v) { Swipes().push_back(v.isInt32() ? v.asInt32() : -99); }
    void OnChangedPage(GlimUIScrollPage&, rt::GameObject*, int index) override { changed.push_back(index); }
    void OnUpdatePage(GlimUIScrollPage&, rt::GameObject*, int index) override { updated.push_back(index); }
    std::vector<int> changed, updated;
};

class ScrollPageTest : public plk::test::UIKitTest {
protected:
    // Five screen-long pages (6.4 units: 640 native pixels at 100 a unit, fit to the 720-wide
    // screen), starting on page 2.
    void BuildPages(bool recycled = false, int iconAlign = 0) {
        Build([this, recycled, iconAlign] {
            auto tk = camObject_->AddComponent<rt::Camera2D>();
            auto listenerObj = rt::GameObject::Create("Listener");
            listener_ = listenerObj->AddComponent<SwipeListener>();
            parts_ = ui::MakeScrollPage({}, {.pageCount = 5, .recycled = recycled, .pageCamera = tk,
                                             .backgroundSize = {6, 8}, .eventListener = listenerObj, .startPage = 2,
                                             .iconAlign = iconAlign});
        });
        Swipes().clear();
    }
    GlimUIScrollPage& Pages() { return *parts_.pages; }
    GlimUIScrollableArea& Area() { return *parts_.area.area; }
    // A slow drag of `value` (positive: towards later pages) over 30 frames, held 5 frames, released.
    int SlowDrag(float value) {
        const float units = value * 25.6f;
        const int f = Next();
        DragBy(f, {0, 0, 0}, {-units / 30, 0, 0}, 30);
        Release(f + 36);
        return f;
    }

    ui::ScrollPageParts parts_;
    rt::Ref<SwipeListener> listener_;
};

TEST_F(ScrollPageTest, PagesAreLaidOutScreenLongAndStartWhereAsked) {
    BuildPages();
    EXPECT_NEAR(Area().visibleAreaLength, 6.4f, 1e-4f);
    EXPECT_NEAR(Area().contentLength, 32.0f, 1e-3f);
    EXPECT_FLOAT_EQ(Pages().valuePerPage(), 0.25f);
    EXPECT_FLOAT_EQ(Pages().threshold(), 0.05f);
    EXPECT_EQ(Pages().PageIndex(), 2);
    EXPECT_FLOAT_EQ(Area().Value(), 0.5f);
    EXPECT_EQ(Pages().designPages()[3]->name(), "Page3");
    EXPECT_NEAR(Pages().designPages()[3]->transform().localPosition().x, 3 * 6.4f, 1e-4f);
    // Only the current page and its neighbours are active.
    EXPECT_FALSE(Pages().designPages()[0]->activeSelf());
    EXPECT_TRUE(Pages().designPages()[1]->activeSelf());
    EXPECT_TRUE(Pages().designPages()[3]->activeSelf());
    EXPECT_FALSE(Pages().designPages()[4]->activeSelf());
}

TEST_F(ScrollPageTest, ASlowDragPastTheThresholdTurnsToTheNextPage) {
    BuildPages();
    SlowDrag(0.06f);
    Frames(37);
    EXPECT_EQ(Pages().PageIndex(), 3);  // the index changes at the start of the move
    EXPECT_NEAR(Pages().lastTweenDuration(), 0.5f * (1 - 0.06f / 0.25f), 1e-3f);  // 0.38 s
    EXPECT_TRUE(Pages().IsTweening());
    EXPECT_TRUE(Swipes().empty());
    Frames(23);
    EXPECT_FALSE(Pages().IsTweening());
    EXPECT_FLOAT_EQ(Area().Value(), 0.75f);
    // The index the previous completed move ended on: the jump to page 2 was no move, so 0.
    EXPECT_THAT(Swipes(), ElementsAre(0));
    EXPECT_EQ(Pages().prevPageIndex(), 3);
    SlowDrag(-0.06f);  // and back: this move reports page 3
    Frames(60);
    EXPECT_EQ(Pages().PageIndex(), 2);
    EXPECT_THAT(Swipes(), ElementsAre(0, 3));
    EXPECT_THAT(listener_->changed, ElementsAre(2, 3, 2));
}

TEST_F(ScrollPageTest, ASlowDragBelowTheThresholdGoesBack) {
    BuildPages();
    SlowDrag(-0.04f);
    Frames(37);
    EXPECT_EQ(Pages().PageIndex(), 2);
    EXPECT_NEAR(Pages().lastTweenDuration(), 0.5f * (1 - 0.04f / 0.25f), 1e-3f);  // 0.42 s
    Frames(26);
    EXPECT_FLOAT_EQ(Area().Value(), 0.5f);
    EXPECT_THAT(Swipes(), ElementsAre(0));
}

TEST_F(ScrollPageTest, AQuickFlickTurnsToThePreviousPage) {
    BuildPages();
    const int f = Next();
    DragBy(f, {0, 0, 0}, {0.2f, 0, 0}, 6);  // 1.2 units right in 0.1 s: 0.047 of the value
    Release(f + 7);
    Frames(8);
    EXPECT_EQ(Pages().PageIndex(), 1);
    Frames(40);
    EXPECT_FLOAT_EQ(Area().Value(), 0.25f);
    EXPECT_THAT(Swipes(), ElementsAre(0));
}

TEST_F(ScrollPageTest, ATapOnAPageAtRestMovesNothingAndSendsNothing) {
    BuildPages();
    const int f = Next();
    PressAt(f, {0, 0, 0});
    Release(f + 3);
    Frames(10);
    EXPECT_FALSE(Pages().IsTweening());
    EXPECT_TRUE(Swipes().empty());
    EXPECT_FLOAT_EQ(Area().Value(), 0.5f);
}

TEST_F(ScrollPageTest, DraggingMoreThanAPageTurnsOneAndMovesThereAtOnce) {
    BuildPages();
    SlowDrag(0.3f);
    Frames(37);
    EXPECT_EQ(Pages().PageIndex(), 3);
    EXPECT_FLOAT_EQ(Area().Value(), 0.75f);
    EXPECT_THAT(Swipes(), ElementsAre(0));
}

TEST_F(ScrollPageTest, NextAndPreviousPageByCodeAndTheLastPageStops) {
    BuildPages();
    Pages().GoToNextPage();
    Frames(31);
    EXPECT_FLOAT_EQ(Area().Value(), 0.75f);
    Pages().ChangePage(4, false, 0);
    EXPECT_FLOAT_EQ(Area().Value(), 1.0f);
    Pages().GoToNextPage();  // on the last page: a refresh and nothing else
    EXPECT_FALSE(Pages().IsTweening());
    EXPECT_EQ(Pages().PageIndex(), 4);
}

TEST_F(ScrollPageTest, RecycledPagesStandForThePreviousCurrentAndNextPage) {
    BuildPages(true);
    const auto& p = Pages().pages();
    EXPECT_EQ(p[0]->name(), "Page1");
    EXPECT_EQ(p[1]->name(), "Page2");
    EXPECT_EQ(p[2]->name(), "Page3");
    EXPECT_NEAR(p[2]->transform().localPosition().x, 3 * 6.4f, 1e-4f);
    Pages().ChangePage(4, false, 0);
    EXPECT_EQ(p[1]->name(), "Page4");
    EXPECT_FALSE(p[2]->activeSelf());  // page 5 does not exist
}

TEST_F(ScrollPageTest, WithoutAPageGapThePositionMeansPageZero) {
    BuildPages();
    Pages().pageLengthIsScreen = false;
    Pages().pageGap = 0;
    // A slow drag forward that would ask the position for its page.
    SlowDrag(0.08f);
    Frames(37);
    EXPECT_EQ(Pages().PageIndex(), 0);
}

TEST_F(ScrollPageTest, PageIconsStandInACentredRowWithTheActiveOneOnTheCurrentPage) {
    BuildPages(false, 2);
    const auto& icons = Pages().pageIcons();
    ASSERT_EQ(icons.size(), 5u);
    EXPECT_EQ(icons[2], Pages().activeIcon());
    for (size_t k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(icons[k]->transform().localPosition().x, 0.5f * k - 1.0f);
    EXPECT_FLOAT_EQ(icons[0]->parentPtr()->transform().localPosition().y, -1.0f);  // below, by the margin
    Pages().ChangePage(4, false, 0);
    EXPECT_EQ(Pages().pageIcons()[4], Pages().activeIcon());
    EXPECT_FLOAT_EQ(Pages().activeIcon()->transform().localPosition().x, 1.0f);
}

}  // namespace
