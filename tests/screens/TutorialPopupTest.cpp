/*
 * Opens the tutorial popup over a running play screen and checks its box, spotlight, arrow and
 * finger, how they move over time and when the popup may close. The first fixture builds both
 * screens and a second popup, and its Open helpers hand Scene::ShowPopup an array of step, scene
 * camera and target. Tests then let time pass with Frames and read popup, popupMember and pc. A
 * close is accepted only once isCloseable is set, so tests that close the popup call WaitShown
 * first. The last fixture builds the popup without a play screen, under a fixed date.
 */
#include <chrono>
#include <cmath>
#include <memory>

#include <date/date.h>
#include <gtest/gtest.h>

#include "TutorialFixture.h"
#include "audio/VHSoundHelper.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/time/Time.h"
#include "runtime/tween/Tween.h"
#include "scene/PopupAnimation.h"

namespace {

using plk::test::TutorialTest;
using Tutorial = TutorialInfo::Tutorial;

constexpr float kEps = 1e-3f;

// The popup over a started level (shown level 5: no tutorial of its own).
class TutorialPopupTest : public TutorialTest {
protected:
    void SetUp() override {
        TutorialTest::SetUp();
        BuildPlayScreen();
        BuildTutorialPopup();
        other = AddRecordingPopup("OtherPopup");
        InitScenes();
        StartPlay();
        LoadLevel(5);
    }
    rt::Ref<plk::test::RecordingPopup> other;

    // The step is copied into a shared object, so the popup never holds the caller's Tutorial or
    // the table's. The array order is fixed: step, camera, target, with an empty value when the
    // step points at nothing. A failed ASSERT in here ends only this helper, and the calling test
    // runs on.
    void Open(const Tutorial& t, const rt::Ref<rt::GameObject>& target) {
        rt::Array param{rt::Value::Shared(std::make_shared<Tutorial>(t)),
                        rt::Value(rt::Ref<rt::Component>(pc->viewCamera)), target ? rt::Value(target) : rt::Value()};
        ASSERT_TRUE(Scene::ShowPopup("TutorialPopup", rt::Value(std::move(param))));
    }
    void Open(int32_t num, int32_t step, const rt::Ref<rt::GameObject>& target) {
        const Tutorial* t = TutorialInfo::GetTutorial(num, step);
        ASSERT_NE(t, nullptr);
        Open(*t, target);
    }
    void WaitShown() {
        ASSERT_TRUE(FramesUntil([&] { return popup->isCloseable; }));
    }
    // The close animation is over and the popup switched off.
    bool Closed() {
        return FramesUntil([&] { return !popupMember->activeSelf(); });
    }
    // Gives the number of frames the popup stayed switched on, 0 if it was already off. The cap of
    // 600 keeps a popup that never closes from looping for ever.
    int FramesToClose() {
        int n = 0;
        while (popupMember->activeSelf() && n < 600) {
            Frames(1);
            ++n;
        }
        return n;
    }

    // Where the scene camera shows `target`, as the pointer stage's local position.
    rt::Vec3 InSceneCamera(const rt::Ref<rt::GameObject>& target) const {
        // Turns the world position into the camera's own space. The popup's stage is seen by
        // another camera, and the same local numbers put the pointer over the target there.
        return pc->viewCamera->transform().InverseTransformPoint(target->transform().position());
    }
    static void ExpectNear(rt::Vec3 a, rt::Vec3 b, float eps = kEps) {
        EXPECT_NEAR(a.x, b.x, eps);
        EXPECT_NEAR(a.y, b.y, eps);
        EXPECT_NEAR(a.z, b.z, eps);
    }
    static bool Shown(const rt::Ref<rt::GameObject>& go) { return go && go->activeSelf(); }
};

TEST_F(TutorialPopupTest, SmallStepShowsBoxSpotlightAndArrowOverItsTarget) {
    const rt::Ref<rt::GameObject> target = rt::RefOf(&play->fire->gameObject());
    Open(2, 1, target);  // the bomb: small, arrow down, mask of size 2, dark background

    EXPECT_TRUE(Shown(popup->small));
    EXPECT_FALSE(Shown(popup->full));
    EXPECT_EQ(popup->smallMessage->text(), "If you dropped 20+ bubbles,\nyou can get the bomb!");
    EXPECT_TRUE(Shown(popup->smallBtnClick));
    EXPECT_FALSE(Shown(popup->smallBtnDown));
    ExpectNear(popup->smallBtnBoxCollider->transform().localPosition(), {0, 0, 0});
    ExpectNear(popup->smallBtnBoxCollider->size(), {30, 30, 1});
    // posY is in the scene camera's units: 2 of its 12 half-height.
    EXPECT_NEAR(popup->smallBg->transform().localPosition().y, 2.0f * 5.0f / 12.0f, kEps);
    EXPECT_TRUE(Shown(popup->curtainBg));

    const rt::Vec3 at = InSceneCamera(target);
    ExpectNear(popup->tutorialPosition, at);
    ASSERT_TRUE(Shown(popup->maskRoot));
    ExpectNear(popup->maskRoot->transform().localPosition(), {at.x, at.y, 0});
    ExpectNear(popup->mask->transform().localScale(), {4, 4, 4});
    ASSERT_TRUE(Shown(popup->arrow));
    ExpectNear(popup->arrow->transform().localPosition(), {at.x, at.y, -10});
    EXPECT_NEAR(popup->arrow->transform().localEulerAngles().z, 180.0f, kEps);
    ExpectNear(popup->arrowImg->transform().localPosition(), {0, -2.5f, 0});
    EXPECT_TRUE(rt::Tweens::IsActive(TutorialPopupHandler::kArrowAnimation));
    EXPECT_FALSE(Shown(popup->finger));
    EXPECT_FALSE(rt::Tweens::IsActive(TutorialPopupHandler::kFingerAnimation));
    EXPECT_FALSE(popup->isGuide);
    // The popup has only just been opened, so a press would be ignored at this point; WaitShown
    // below brings the change to true.
    EXPECT_FALSE(popup->isCloseable);
    EXPECT_EQ(popup->popupAnimation->closeDirection, DIRECTION::UP);
    EXPECT_FLOAT_EQ(popup->popupAnimation->closeDuration, 0.3f);

    // On screen the spotlight sits on the button as the play screen shows it.
    const rt::Vec3 seen = pc->viewCamera->WorldToScreenPoint(target->transform().position());
    // Target and spotlight are seen by different cameras, so their world positions cannot be
    // compared. Both are projected to the screen and may differ by half a unit there.
    const rt::Vec3 spot = popup->cam->WorldToScreenPoint(popup->maskRoot->transform().position());
    EXPECT_NEAR(seen.x, spot.x, 0.5f);
    EXPECT_NEAR(seen.y, spot.y, 0.5f);

    WaitShown();
    EXPECT_TRUE(popup->isCloseable);
}

TEST_F(TutorialPopupTest, FullStepShowsTheCardAndNoPointer) {
    Open(12, 5, {});  // the rainbow card, pointing at nothing
    EXPECT_TRUE(Shown(popup->full));
    EXPECT_FALSE(Shown(popup->small));
    EXPECT_EQ(popup->fullTitle->text(), "New item!");
    EXPECT_EQ(popup->fullMessage->text(), "Rainbow Bubbles can be\nmatched with any color!");
    EXPECT_EQ(popup->fullSprite->spriteName(), "rainbowbubble-tutorial");
    ASSERT_TRUE(popup->fullSprite->collection());
    EXPECT_TRUE(Shown(popup->curtainBg));
    EXPECT_FALSE(Shown(popup->maskRoot));
    ExpectNear(popup->mask->transform().localScale(), {2, 2, 2});
    EXPECT_FALSE(Shown(popup->arrow));
    EXPECT_FALSE(Shown(popup->finger));
    EXPECT_FALSE(rt::Tweens::IsActive(TutorialPopupHandler::kArrowAnimation));
    EXPECT_FALSE(rt::Tweens::IsActive(TutorialPopupHandler::kFingerAnimation));
    EXPECT_EQ(popup->popupAnimation->closeDirection, DIRECTION::UP);
}

// Without a dark background the popup closes in place and the box shows the other cue, except
// for the wall-bounce lesson.
TEST_F(TutorialPopupTest, AimingLessonsOpenWithoutBackgroundAndWithTheGuideFinger) {
    struct Case {
        int32_t num;
        bool down, click;
        rt::Vec3 start;  // the finger's first point, from the target
    } cases[] = {
        {1, true, false, {-3, 3, -10}},
        {4, false, true, {1, 2, -10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.num);
        const rt::Ref<rt::GameObject> target = c.num == 1 ? pc->currentPosition : play->leftLine;
        Open(c.num, 0, target);
        EXPECT_FALSE(Shown(popup->curtainBg));
        EXPECT_EQ(popup->popupAnimation->closeDirection, DIRECTION::NONE);
        EXPECT_EQ(Shown(popup->smallBtnDown), c.down);
        EXPECT_EQ(Shown(popup->smallBtnClick), c.click);
        EXPECT_FALSE(Shown(popup->maskRoot));
        EXPECT_FALSE(Shown(popup->arrow));
        EXPECT_TRUE(popup->isGuide);
        ASSERT_TRUE(Shown(popup->finger));
        ExpectNear(popup->fingerImg->transform().localScale(), {1, 1, 1});
        ExpectNear(popup->finger->transform().localPosition(), popup->tutorialPosition + c.start);
        EXPECT_TRUE(rt::Tweens::IsActive(TutorialPopupHandler::kFingerAnimation));
        WaitShown();
        popup->Close();
        // Both cases use the same popup object, so the first must be fully closed before Open runs
        // again. That close also has to end the finger's tween and clear isGuide, or the second
        // case could pass on leftovers.
        ASSERT_TRUE(Closed());
        EXPECT_FALSE(rt::Tweens::IsActive(TutorialPopupHandler::kFingerAnimation));
        EXPECT_FALSE(popup->isGuide);
    }
}

TEST_F(TutorialPopupTest, ArrowTurnsByDirectionAndBobs) {
    Open(2, 1, rt::RefOf(&play->fire->gameObject()));
    struct Case {
        ArrowDirection d;
        float angle;
    } cases[] = {{ArrowDirection::Up, 0},
                 {ArrowDirection::Down, 180},
                 {ArrowDirection::RightUp, 315},
                 {ArrowDirection::RightDown, 215},
                 {ArrowDirection::Left, 90}};
    // The arrow is already up from Open, and each call sets its angle afresh instead of adding to
    // it: Down gives 180, and RightUp straight after gives 315, not 495.
    for (const Case& c : cases) {
        popup->StartArrow(c.d);
        ASSERT_TRUE(Shown(popup->arrow));
        EXPECT_NEAR(popup->arrow->transform().localEulerAngles().z, c.angle, kEps) << static_cast<int>(c.d);
    }
    popup->StartArrow(ArrowDirection::None);
    EXPECT_FALSE(Shown(popup->arrow));
    EXPECT_FALSE(rt::Tweens::IsActive(TutorialPopupHandler::kArrowAnimation));

    // Up by 1 in 0.5 s and back, linearly, for ever.
    popup->StartArrow(ArrowDirection::Down);
    const auto y = [&] { return popup->arrowImg->transform().localPosition().y; };
    // Sixty frames make one second. From -2.5 the image is at -2.0 after 15 frames, -1.5 after 30
    // and back at -2.5 after 60. The last stop is frame 150, two whole bobs of 60 and half of a
    // third, hence -1.5 again.
    Frames(15);
    EXPECT_NEAR(y(), -2.0f, 0.03f);
    Frames(15);
    EXPECT_NEAR(y(), -1.5f, 0.03f);
    Frames(30);
    EXPECT_NEAR(y(), -2.5f, 0.03f);
    Frames(90);
    EXPECT_NEAR(y(), -1.5f, 0.03f);
}

TEST_F(TutorialPopupTest, TappingFingerPulsesAtTheTarget) {
    // GetTutorial points into the shared table, so the flag is set on a copy and the table keeps
    // its step without a finger.
    Tutorial t = *TutorialInfo::GetTutorial(2, 2);  // the shooter step, given a finger
    t.isFinger = true;
    Open(t, pc->currentPosition);
    ASSERT_TRUE(Shown(popup->finger));
    EXPECT_FALSE(popup->isGuide);
    ExpectNear(popup->finger->transform().localPosition(), {popup->tutorialPosition.x, popup->tutorialPosition.y, -10});
    const auto s = [&] { return popup->fingerImg->transform().localScale().x; };
    // One pulse takes 60 frames: down to 0.8 at frame 30, back to full size at frame 60.
    Frames(30);
    EXPECT_NEAR(s(), 0.8f, 0.01f);
    Frames(30);
    EXPECT_NEAR(s(), 1.0f, 0.01f);
}

// The finger walks its path once in 6 s and starts over; every frame the controller aims at it.
TEST_F(TutorialPopupTest, GuideFingerDrivesTheAimLine) {
    Open(1, 0, pc->currentPosition);
    const rt::Vec3 p = popup->tutorialPosition;
    ExpectNear(p, InSceneCamera(pc->currentPosition));
    const auto at = [&] { return popup->finger->transform().localPosition(); };
    Frames(1);
    struct Stop {
        int frames;  // from the previous stop
        rt::Vec3 offset;
    } stops[] = {{90, {0, 4, -10}}, {90, {3, 3, -10}},  {45, {1.5f, 3.5f, -10}},
                 {45, {0, 4, -10}}, {90, {-3, 3, -10}}, {90, {0, 4, -10}}};
    // The path is (-3,3), (0,4), (3,3) and back, 90 frames a leg, so the first five stops add up
    // to 360 frames, or 6 s. The third stop falls halfway from (3,3) to (0,4), at (1.5,3.5), which
    // shows an even pace. The sixth is past the end and proves the restart.
    for (const Stop& s : stops) {
        Frames(s.frames);
        SCOPED_TRACE(s.offset.x);
        ExpectNear(at(), p + s.offset, 0.05f);
        // The aim follows the finger: from the shooter towards the finger's place in the world.
        ASSERT_TRUE(pc->shooter);
        // Adding the camera's position undoes the change to camera space, which holds for a camera
        // that is neither turned nor scaled.
        const rt::Vec3 world = at() + pc->viewCamera->transform().position();
        rt::Vec3 d = world - pc->shooter->transform().position();
        // The finger's depth must go before normalizing, or it would shrink x and y of the
        // direction.
        d.z = 0;
        d = d.Normalized();
        EXPECT_NEAR(pc->shooterDirection.x, d.x, 0.03f);
        EXPECT_NEAR(pc->shooterDirection.y, d.y, 0.03f);
        EXPECT_TRUE(pc->IsGuideShown());
    }
    // Closing ends the guide and takes the aim line away.
    WaitShown();
    popup->Close();
    EXPECT_FALSE(popup->isGuide);
    ASSERT_TRUE(Closed());
    EXPECT_FALSE(pc->IsGuideShown());
    EXPECT_FALSE(Shown(popup->finger));
}

TEST_F(TutorialPopupTest, WallBounceGuideRunsDownTheWallIn4Seconds) {
    Open(4, 0, play->leftLine);
    const rt::Vec3 p = popup->tutorialPosition;
    const auto at = [&] { return popup->finger->transform().localPosition(); };
    Frames(1);
    // The finger starts at (1,2) from the target. It moves 4 units down in 120 frames, so frame 60
    // is at (1,0) and frame 120 at (1,-2); 120 more bring it back to (1,2), which makes the 4 s
    // round.
    Frames(60);
    ExpectNear(at(), p + rt::Vec3{1, 0, -10}, 0.05f);
    Frames(60);
    ExpectNear(at(), p + rt::Vec3{1, -2, -10}, 0.05f);
    Frames(120);
    ExpectNear(at(), p + rt::Vec3{1, 2, -10}, 0.05f);
}

TEST_F(TutorialPopupTest, OpeningHidesTheAimLine) {
    pc->DirectionActive(true, pc->shooter);
    // The aim line is put up first and checked, otherwise the final check would pass without the
    // popup doing anything. Step 11 is opened with no target, so no guide finger draws the line
    // again.
    pc->TutorialGuide({0, 3, 0});
    ASSERT_TRUE(pc->IsGuideShown());
    Open(11, 0, {});
    EXPECT_FALSE(pc->IsGuideShown());
}

TEST_F(TutorialPopupTest, ClosesOnlyOnceItIsShown) {
    struct Case {
        const char* how;
        bool sound;
    } cases[] = {{"Close", false}, {"OnEscape", false}, {"Close2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        VHSoundHelper::Reset();
        Open(2, 1, rt::RefOf(&play->fire->gameObject()));
        popupMember->SendMessage(c.how);
        Frames(5);
        EXPECT_FALSE(VHSoundHelper::IsPlaying("common_button"));
        WaitShown();
        // The press while it was showing left nothing behind.
        Frames(30);
        EXPECT_TRUE(popupMember->activeSelf());
        EXPECT_TRUE(Scene::IsPopupOpen("TutorialPopup"));
        // The text is compared through std::string because == on two char pointers compares
        // addresses. Escape takes the scene's route this time, after the early press was sent to
        // the popup directly.
        if (std::string(c.how) == "OnEscape")
            Scene::Escape();
        else
            popupMember->SendMessage(c.how);
        EXPECT_EQ(VHSoundHelper::IsPlaying("common_button"), c.sound);
        ASSERT_TRUE(Closed());
        // Leaving stops the pointer.
        EXPECT_FALSE(Shown(popup->arrow));
        EXPECT_FALSE(rt::Tweens::IsActive(TutorialPopupHandler::kArrowAnimation));
    }
}

TEST_F(TutorialPopupTest, DarkStepsCloseUpwardOthersInPlace) {
    // With the background: the body leaves upwards in 0.3 s.
    Open(2, 1, rt::RefOf(&play->fire->gameObject()));
    WaitShown();
    const rt::Ref<rt::GameObject> body = popup->small->parent();
    popup->Close();
    // Nine frames are 0.15 s, half of the 0.3 s close, so the body must be well on its way. The
    // count that follows has to be at least the other nine.
    Frames(9);
    EXPECT_GT(std::fabs(body->transform().localPosition().y), 1.0f);
    EXPECT_GE(FramesToClose(), 9);

    // Without it: no movement, gone on the next frames.
    Open(1, 0, pc->currentPosition);
    WaitShown();
    const rt::Vec3 before = body->transform().localPosition();
    popup->Close();
    EXPECT_LE(FramesToClose(), 3);
    ExpectNear(body->transform().localPosition(), before);
}

// The spotlight's cover is the dark background while it shows; the plain shade comes back for
// a step without one.
TEST_F(TutorialPopupTest, SpotlightReplacesThePlainShade) {
    auto shade = popup->curtainBg->GetComponent<rt::MeshRenderer>();
    ASSERT_TRUE(shade);
    Open(2, 1, rt::RefOf(&play->fire->gameObject()));
    EXPECT_FALSE(shade->enabled());
    WaitShown();
    popup->Close();
    ASSERT_TRUE(Closed());
    Open(11, 0, {});
    EXPECT_TRUE(shade->enabled());
}

// A popup opened over the tutorial is not closed by the tutorial's own close.
TEST_F(TutorialPopupTest, CloseLeavesAPopupAboveItAlone) {
    Open(11, 0, {});
    WaitShown();
    ASSERT_TRUE(Scene::ShowPopup("OtherPopup"));
    popup->Close2();
    popup->OnEscape();
    // Thirty frames are longer than the 0.3 s close, so a close that had started by mistake would
    // show by now.
    Frames(30);
    EXPECT_EQ(other->leaves, 0);
    EXPECT_TRUE(Scene::IsPopupOpen("OtherPopup"));
    ASSERT_TRUE(other->CloseWith({}));
    popup->Close();
    ASSERT_TRUE(Closed());
}

class TutorialPopupDecoTest : public TutorialTest {
protected:
    // Noon keeps the calendar day the same under any offset of less than twelve hours.
    static rt::Calendar::TimePoint Utc(int y, unsigned m, unsigned d) {
        return std::chrono::time_point_cast<rt::Calendar::TimePoint::duration>(
            date::sys_days{date::year{y} / date::month{m} / date::day{d}} + std::chrono::hours(12));
    }
};

TEST_F(TutorialPopupDecoTest, ChristmasDecorationOnlyInTheSeason) {
    const struct {
        unsigned month, day;
        bool shown;
    } cases[] = {{12, 20, true}, {7, 1, false}, {11, 25, true}, {12, 27, false}};
    for (const auto& c : cases) {
        // The date is fixed before the popup is built, because the decoration is checked straight
        // after building with no frame in between.
        rt::Calendar::SetFixed(Utc(2025, c.month, c.day));
        auto member = Screens::BuildTutorialPopup(popupRoot);
        auto h = member->GetComponent<TutorialPopupHandler>();
        ASSERT_TRUE(h->xmasDeco);
        EXPECT_EQ(h->xmasDeco->activeSelf(), c.shown) << c.month << "/" << c.day;
        rt::DestroyImmediate(member);
    }
}

}  // namespace
