#include "liveops/QuestNotification.h"

#include <vector>

#include <gtest/gtest.h>

#include "liveops/LiveopsArea.h"
#include "liveops/WeekendQuestPopupFixture.h"
#include "screens/LevelQuest.h"

namespace {

using plk::test::WeekendQuestPopupTest;

class BannerTest : public WeekendQuestPopupTest {
protected:
    void SetUp() override {
        WeekendQuestPopupTest::SetUp();
        place = rt::GameObject::Create("bannerPlace");
        banner = QuestNotification::Build(place);
        Frames(1);
        QuestHelper::ResetCount();
    }
    float X() const { return banner->transform().localPosition().x; }
    static void Collect() { ASSERT_TRUE(QuestHelper::Collect(0, 0)); }
    std::string Shown() const { return banner->collectCount->text(); }

    rt::Ref<rt::GameObject> place;
    rt::Ref<QuestNotification> banner;
};

TEST_F(BannerTest, ItSlidesInCountsUpToTheLevelsTotalAndLeaves) {
    Collect();
    EXPECT_EQ(banner->image->spriteName(), "bbl_red");
    Frames(29);  // the first 0.5 s it waits
    EXPECT_FLOAT_EQ(X(), 0);
    Frames(31);  // then it moves in over 0.5 s
    EXPECT_FLOAT_EQ(X(), QuestNotification::kShownX);
    Frames(2);
    EXPECT_EQ(banner->count, 1);
    EXPECT_EQ(Shown(), "+1");
    // 2.3 s after the collect it starts back, and is home 0.5 s later.
    Frames(60 * 23 / 10 - 62 + 2);
    EXPECT_GT(X(), QuestNotification::kShownX);
    Frames(31);
    EXPECT_FLOAT_EQ(X(), 0);
    EXPECT_FALSE(banner->closeSeq.IsActive());
}

// One close timer: a second collect while the banner slides in moves the close to 2.3 s after
// it, and so does one after the banner is in.
TEST_F(BannerTest, EachCollectMovesTheOneCloseToTwoPointThreeSecondsLater) {
    struct Case {
        int secondAfter;  // frames from the first collect to the second
    } cases[] = {{12}, {90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondAfter);
        QuestHelper::ResetCount();
        Collect();
        Frames(c.secondAfter);
        Collect();
        const int closesAt = c.secondAfter + 138;  // 2.3 s after the second collect
        Frames(140 - c.secondAfter);               // past the first collect's 2.3 s
        EXPECT_FLOAT_EQ(X(), QuestNotification::kShownX);
        EXPECT_TRUE(banner->IsClosePending());
        Frames(closesAt - 140 + 3);
        EXPECT_GT(X(), QuestNotification::kShownX);
        EXPECT_FALSE(banner->IsClosePending());
        Frames(40);
        EXPECT_FLOAT_EQ(X(), 0);
        EXPECT_EQ(banner->count, 2);
        EXPECT_EQ(Shown(), "+2");
    }
}

TEST_F(BannerTest, TheCountUpTakesATenthOfTheRestAndEndsInStepsOfOne) {
    std::vector<int32_t> seen;
    for (int32_t n = 0; n != 35; n = QuestNotification::NextCount(n, 35)) seen.push_back(n);
    const std::vector<int32_t> head{0, 3, 6, 8, 10, 12, 14, 16, 17, 18, 19, 20, 21};
    ASSERT_GE(seen.size(), head.size());
    EXPECT_EQ(std::vector<int32_t>(seen.begin(), seen.begin() + static_cast<long>(head.size())), head);
    EXPECT_EQ(seen.back(), 34);
    EXPECT_EQ(QuestNotification::NextCount(40, 35), 39);  // down, too, by at least 1

    // In the banner: many goal bubbles at once, shown grouped, ending exactly on the total.
    for (int i = 0; i < 1234; ++i) Collect();
    Frames(62);
    Frames(120);
    EXPECT_EQ(banner->currentCount, 1234);
    EXPECT_EQ(Shown(), "+1,234");
}

TEST_F(BannerTest, ALevelStartPutsItBackAndDisabledItListensToNothing) {
    Collect();
    Frames(70);
    QuestHelper::ResetCount();
    EXPECT_FLOAT_EQ(X(), 0);
    EXPECT_EQ(banner->count, 0);
    EXPECT_EQ(Shown(), "+0");
    EXPECT_FALSE(banner->IsClosePending());
    Frames(200);
    EXPECT_FLOAT_EQ(X(), 0);

    banner->gameObject().SetActive(false);
    Collect();
    EXPECT_FALSE(banner->IsClosePending());
    EXPECT_FALSE(banner->openSeq.IsActive());
}

TEST_F(BannerTest, LiveOpsBuildsTheBannerThroughTheLevelFlowsSlot) {
    rt::Ref<rt::GameObject> parent = rt::GameObject::Create("playPlace");
    LevelQuest::BuildBanner(parent);
    EXPECT_EQ(parent->childCount(), 0);
    Liveops::Register();
    LevelQuest::BuildBanner(parent);
    ASSERT_TRUE(parent->FindChild("questNotification"));
    EXPECT_TRUE(parent->FindChild("questNotification")->GetComponent<QuestNotification>());
}

}  // namespace
