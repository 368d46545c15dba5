#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TutorialFixture.h"
#include "puzzle/BubbleKinds.h"
#include "runtime/store/Store.h"

namespace {

using plk::test::RecordingPopup;
using plk::test::TutorialTest;
using Tutorial = TutorialInfo::Tutorial;

// The play screen's step routine on a real layout, with a recording stand-in for the popup.
class TutorialStepTest : public TutorialTest {
protected:
    void SetUp() override {
        TutorialTest::SetUp();
        BuildPlayScreen();
        recorder = AddRecordingPopup("TutorialPopup");
        InitScenes();
        StartPlay();
        LoadLevel(5);
    }
    // The routine for `step` on shown level `shown` (the loaded level renumbered).
    void Run(int32_t shown, int32_t step) {
        level->levelNumber = shown - 1;
        play->StartCoroutine(play->CoShowTutorial(step));
    }
    size_t Opened() const { return recorder->params.size(); }
    const rt::Value& LastParam() const { return recorder->params.back(); }
    bool CloseTop() { return recorder->CloseWith({}); }

    rt::Ref<RecordingPopup> recorder;
};

TEST_F(TutorialStepTest, GatedStepsWithoutTheirFlagOnlyReturnTheShooter) {
    // Shown levels that do have steps 1 to 4 (or none at all): the flag decides first.
    const struct { int32_t shown, step; } cases[] = {{2, 1}, {2, 2}, {6, 3}, {6, 4}, {5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shown) + "/" + std::to_string(c.step));
        pc->shooterState = ShooterState::Park;
        Run(c.shown, c.step);
        Frames(90);
        EXPECT_EQ(pc->shooterState, ShooterState::Stay);
        EXPECT_EQ(Opened(), 0u);
    }
}

TEST_F(TutorialStepTest, AGatedStepClearsItsFlagAndHoldsTheShooterWhileShown) {
    play->isShowTutorialStep2 = true;
    Run(2, 2);  // the bomb's second step: at the shooter
    EXPECT_FALSE(play->isShowTutorialStep2);
    ASSERT_EQ(Opened(), 1u);
    EXPECT_EQ(pc->shooterState, ShooterState::None);
    ASSERT_TRUE(CloseTop());
    EXPECT_EQ(pc->shooterState, ShooterState::Stay);
    EXPECT_EQ(CountLogs("error None"), 0);

    // Cleared: the next report of the step shows nothing.
    Run(2, 2);
    Frames(2);
    EXPECT_EQ(Opened(), 1u);
    EXPECT_EQ(pc->shooterState, ShooterState::Stay);
}

TEST_F(TutorialStepTest, NoStepForTheLevelOrEditModeShowsNothing) {
    pc->shooterState = ShooterState::Park;
    Run(5, 0);  // shown level 5 has no step
    EXPECT_EQ(pc->shooterState, ShooterState::Stay);
    EXPECT_EQ(Opened(), 0u);

    play->isEdit = true;
    pc->shooterState = ShooterState::Park;
    Run(11, 0);  // the metal card, but the editor is test-playing
    EXPECT_EQ(pc->shooterState, ShooterState::Stay);
    EXPECT_EQ(Opened(), 0u);

    play->isEdit = false;
    Run(11, 0);
    EXPECT_EQ(Opened(), 1u);
}

TEST_F(TutorialStepTest, StepOneWaitsASecondFirst) {
    play->isShowTutorialStep1 = true;
    Run(2, 1);
    Frames(55);
    EXPECT_EQ(Opened(), 0u);
    EXPECT_EQ(pc->shooterState, ShooterState::None);  // held from the start
    Frames(10);
    EXPECT_EQ(Opened(), 1u);
}

// The popup is told the step (its own copy), the camera the play screen is seen through and
// the object the step points at.
TEST_F(TutorialStepTest, OpensThePopupWithStepCameraAndTarget) {
    const struct {
        int32_t shown, step;
        bool* flag;
        rt::Ref<rt::GameObject> target;  // none: no target
    } cases[] = {
        {1, 0, nullptr, pc->currentPosition},
        {2, 1, &play->isShowTutorialStep1, rt::RefOf(&play->fire->gameObject())},
        {2, 2, &play->isShowTutorialStep2, pc->currentPosition},
        {3, 0, nullptr, play->boxTutorialPosition},
        {4, 0, nullptr, play->leftLine},
        {6, 3, &play->isShowTutorialStep3, rt::RefOf(&play->beam->gameObject())},
        {12, 0, nullptr, rt::RefOf(&play->rainbow->gameObject())},
        {19, 5, nullptr, rt::RefOf(&play->lightning->gameObject())},
        {11, 0, nullptr, {}},
        {641, 0, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shown) + "/" + std::to_string(c.step));
        if (c.flag) *c.flag = true;
        const size_t before = Opened();
        Run(c.shown, c.step);
        if (c.step == 1) Frames(61);
        ASSERT_EQ(Opened(), before + 1);
        const rt::Value& p = LastParam();
        ASSERT_TRUE(p.isArray());
        ASSERT_EQ(p.asArray().size(), 3u);
        auto shown = p[size_t{0}].asShared<Tutorial>();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->num, c.shown);
        EXPECT_EQ(shown->step, c.step);
        EXPECT_NE(shown.get(), TutorialInfo::GetTutorial(c.shown, c.step));
        ASSERT_TRUE(p[size_t{1}].isComponent());
        EXPECT_TRUE(p[size_t{1}].asComponent() == rt::Ref<rt::Component>(pc->viewCamera));
        if (c.target) {
            ASSERT_TRUE(p[size_t{2}].isObject());
            EXPECT_TRUE(p[size_t{2}].asObject() == c.target);
        } else {
            EXPECT_TRUE(p[size_t{2}].isNone());
        }
        ASSERT_TRUE(CloseTop());
        Frames(40);  // an item shot put on by a gift appears
    }
}

TEST_F(TutorialStepTest, ClosingGivesTheShooterBackAndReportsABusyOne) {
    const struct {
        ShooterState before, after;
        const char* error;  // nullptr: none
    } cases[] = {
        {ShooterState::Stay, ShooterState::Stay, nullptr},
        {ShooterState::None, ShooterState::Stay, nullptr},
        {ShooterState::Move, ShooterState::Move, "error Move"},
        {ShooterState::Park, ShooterState::Park, "error Park"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.before));
        logs.clear();
        pc->shooterState = c.before;
        Run(11, 0);
        ASSERT_EQ(pc->shooterState, c.before);  // an ungated step leaves it while shown
        ASSERT_TRUE(CloseTop());
        EXPECT_EQ(pc->shooterState, c.after);
        for (const char* e : {"error Stay", "error None", "error Move", "error Park"})
            EXPECT_EQ(CountLogs(e), c.error && std::string(c.error) == e ? 1 : 0) << e;
    }
    // A gated step remembers the state from before its hold.
    logs.clear();
    play->isShowTutorialStep4 = true;
    pc->shooterState = ShooterState::Park;
    Run(6, 4);
    EXPECT_EQ(pc->shooterState, ShooterState::None);
    ASSERT_TRUE(CloseTop());
    EXPECT_EQ(pc->shooterState, ShooterState::Park);
    EXPECT_EQ(CountLogs("error Park"), 1);
}

// The item's introduction step gives two of it once per player, and loads the item shot each
// time it is shown.
TEST_F(TutorialStepTest, ItemIntroductionGivesTwoOnceAndLoadsTheShot) {
    const struct {
        int32_t shown;
        const char* item;
        bool Data::UserDataRecord::*flag;
        BubbleType kind;
    } cases[] = {
        {19, "lightning", &Data::UserDataRecord::isUnlockLightningItem, BubbleType::Lightning},
        {12, "rainbow", &Data::UserDataRecord::isUnlockRainbowItem, BubbleType::Rainbow},
    };
    WakeWallet(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            LoadLevel(c.shown);  // a fresh attempt: no item shot yet
            ASSERT_EQ(pc->CurrentItemType(), 0);
            Run(c.shown, 0);
            ASSERT_TRUE(CloseTop());
            EXPECT_EQ(Vornhale::Wallet::GetItemCount(c.item), 2);
            EXPECT_TRUE(data->userdata->record().*(c.flag));
            EXPECT_EQ(pc->CurrentItemType(), ToInt(c.kind));
            Frames(40);
        }
    }
    // The flags reached the store.
    Data::UserDataRecord stored;
    ASSERT_TRUE(Data::RecordJson<Data::UserDataRecord>::Read(rt::Store::GetString("userdata"), stored).ok);
    EXPECT_TRUE(stored.isUnlockLightningItem);
    EXPECT_TRUE(stored.isUnlockRainbowItem);
    // Other steps of those levels give nothing.
    Run(19, 6);
    ASSERT_TRUE(CloseTop());
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("lightning"), 2);
}

TEST_F(TutorialStepTest, APlayerWhoHadTheGiftGetsOnlyTheShot) {
    WakeWallet(1);
    LoadLevel(19);
    data->userdata->record().isUnlockLightningItem = true;
    Run(19, 0);
    ASSERT_TRUE(CloseTop());
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("lightning"), 1);
    EXPECT_EQ(pc->CurrentItemType(), ToInt(BubbleType::Lightning));
}

// The whole road with the real popup: the lightning step opens, is closed by its button and
// leaves the gift and the item shot.
class TutorialStepWithPopupTest : public TutorialTest {
protected:
    void SetUp() override {
        TutorialTest::SetUp();
        BuildPlayScreen();
        BuildTutorialPopup();
        InitScenes();
        StartPlay();
        WakeWallet(0);
    }
};

TEST_F(TutorialStepWithPopupTest, LightningStepEndToEnd) {
    LoadLevel(19);
    play->StartCoroutine(play->CoShowTutorial(0));
    ASSERT_TRUE(popupMember->activeSelf());
    EXPECT_EQ(popup->smallMessage->text(), "New item, Lightning is unlocked.\nUnlimited use on this level only.");
    EXPECT_TRUE(popup->arrow->activeSelf());
    EXPECT_TRUE(popup->maskRoot->activeSelf());
    ASSERT_TRUE(FramesUntil([&] { return popup->isCloseable; }));
    popup->Close2();
    ASSERT_TRUE(FramesUntil([&] { return !popupMember->activeSelf(); }));
    EXPECT_EQ(pc->shooterState, ShooterState::Stay);
    EXPECT_EQ(Vornhale::Wallet::GetItemCount("lightning"), 2);
    EXPECT_EQ(pc->CurrentItemType(), ToInt(BubbleType::Lightning));
}

TEST_F(TutorialStepWithPopupTest, ACardWithoutTargetShowsNoArrowOrFinger) {
    LoadLevel(11);
    play->StartCoroutine(play->CoShowTutorial(0));
    ASSERT_TRUE(popupMember->activeSelf());
    EXPECT_TRUE(popup->full->activeSelf());
    EXPECT_EQ(popup->fullSprite->spriteName(), "metal-bubble-tutorial");
    EXPECT_FALSE(popup->arrow->activeSelf());
    EXPECT_FALSE(popup->finger->activeSelf());
    EXPECT_FALSE(popup->maskRoot->activeSelf());
    ASSERT_TRUE(FramesUntil([&] { return popup->isCloseable; }));
    popupMember->SendMessage("OnEscape");
    ASSERT_TRUE(FramesUntil([&] { return !popupMember->activeSelf(); }));
    EXPECT_EQ(pc->shooterState, ShooterState::Stay);
}

}  // namespace
