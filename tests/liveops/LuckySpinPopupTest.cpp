/*
 * Drives the prize wheel's popup through its buttons and handler methods: the weighted draw, the
 * turn onto the drawn slot, the claim with or without a video, and the wait until the next spin.
 * What ties these together is one text in the store under `kSpinKey`: absent before the first
 * claimed spin, "NONE" when a spin is free, otherwise the local time at which the wait ends. Tests
 * write that text and the coins before opening, since the popup reads both as it opens. The
 * calendar stands still while frames run, so stored times and countdowns can be compared exactly.
 */
#include "liveops/LuckySpinPopup.h"

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "liveops/Alarm.h"
#include "liveops/RewardKit.h"
#include "liveops/RewardPopupsFixture.h"
#include "runtime/render/SpriteCollection.h"
#include "util/SpriteNames.h"
#include "util/VHTool.h"

namespace {

using plk::test::RewardPopupsTest;
using namespace std::chrono;
using Spin = LuckySpinPopupHandler;

// The helpers pin down the two inputs that would vary between runs, the random draw and the clock,
// and read the popup's state from what is shown and stored.
class LuckySpinTest : public RewardPopupsTest {
protected:
    void SetUp() override {
        RewardPopupsTest::SetUp();
        // Wednesday 8 May 2024, 10:00:00.5 local: the half second makes a fresh 12 hour wait
        // read 11:59:59, as it does on a running clock.
        now = Local(2024, 5, 8, 10) + milliseconds(500);
        SetNow(now);
    }
    Spin& H() { return *spin; }

    // Seeds the draw so that the next spin (not a first one) lands on `slot` with `coins` coins.
    void SeedForSlot(int32_t slot, int32_t coins) {
        // Must be the row the popup itself picks for these coins: 99 takes the first, 100 the
        // second. With the wrong row the seed found here would land on another slot.
        const Spin::Weights& row = H().probByCoin[coins < 100 ? 0 : 1];
        // Tries seeds until the first draw after seeding falls in the wanted slot. This holds only
        // if the popup's own draw is also the first one taken after the seed.
        for (int32_t seed = 1; seed < 100000; ++seed) {
            VHCommon::VHTool::SetSeed(seed);
            if (Spin::SlotOf(VHCommon::VHTool::Rand(0, 32), row) != slot) continue;
            // The check above has used up the draw, so the same seed is set again for the popup to
            // repeat it.
            VHCommon::VHTool::SetSeed(seed);
            return;
        }
        // Ends only this helper: the test is marked failed, but the caller carries on and opens
        // the popup.
        FAIL() << "no seed draws slot " << slot;
    }
    // Opens the wheel with `coins` coins and the next spin seeded onto `slot`.
    void OpenOn(int32_t slot, int32_t coins = 0) {
        SetCoins(coins);
        // With the key absent, the draw gives slot 0 whatever the seed; "NONE" means a free spin
        // that is not the first, so the weights count.
        rt::Store::SetString(Spin::kSpinKey, "NONE");
        SeedForSlot(slot, coins);
        Open(Spin::kName);
    }
    // Spins and waits for the turn, the prize's pop-in and the claim button.
    void SpinToPrize() {
        Tap(H().stopBtn);
        // 5.0 is the length of the turn, the time at which Progress reaches 1; the 0.9 after it
        // covers the pop-in.
        Seconds(5.0 + 0.9);
    }
    float WheelAngle() { return H().wheel->transform().localEulerAngles().z; }
    // Where slot i's picture stands, seen from the wheel's centre (world units).
    rt::Vec3 SlotOffset(int32_t i) {
        return H().slotIcons[static_cast<size_t>(i)]->transform().position() - H().wheel->transform().position();
    }
    // The default tells a key that was never written from one holding "NONE", two states the draw
    // treats differently.
    std::string StoredSpin() { return rt::Store::GetString(Spin::kSpinKey, "<absent>"); }
    // The claim button must be hidden too, so that a prize still to be claimed does not pass for a
    // wait.
    bool Waiting() { return Shown(H().againText) && !Shown(H().stopBtn) && !Shown(H().claimBtn); }
    bool FreeSpin() { return Shown(H().stopBtn) && !Shown(H().againText); }

    TimePoint now;
};

TEST_F(LuckySpinTest, EveryPictureOfTheWheelAndTheCalendarIsInTheAtlas) {
    auto ui = rt::SpriteCollection::Load("UI");
    ASSERT_TRUE(ui);
    for (std::string_view name : plk::SpriteNames::REWARD_POPUPS) EXPECT_NE(ui->FindDefinition(name), nullptr) << name;
    Open(Spin::kName);
    // Two checks for each slot: its picture's name exists in the atlas, and the icon at that index
    // shows that same name.
    for (size_t i = 0; i < Spin::MAX_COUNT; ++i) {
        EXPECT_NE(ui->FindDefinition(H().itemSpriteNames[i]), nullptr) << H().itemSpriteNames[i];
        EXPECT_EQ(H().slotIcons[i]->spriteName(), H().itemSpriteNames[i]);
    }
}

// ---- the draw ---------------------------------------------------------------------------------

TEST_F(LuckySpinTest, TheDrawPicksTheFirstSlotWhoseRunningWeightPassesIt) {
    // Both rows must add up to 32, the bound of the draw: with a smaller sum the highest draws
    // would pass no slot's running weight. Draw 4 shows the rule: the first row's sums 2, 5 give
    // slot 1, the second row's 1, 3, 7 give slot 2.
    const Spin::Weights few = H().probByCoin[0], many = H().probByCoin[1];
    int32_t sumFew = 0, sumMany = 0;
    for (int i = 0; i < Spin::MAX_COUNT; ++i) sumFew += few[i], sumMany += many[i];
    EXPECT_EQ(sumFew, 32);
    EXPECT_EQ(sumMany, 32);
    struct Case {
        int32_t draw, fewSlot, manySlot;
    } cases[] = {
        // Running sums: fewer than 100 coins 2 5 12 15 22 24 27 32; 100 or more 1 3 7 9 17 18 26 32.
        {0, 0, 0},  {1, 0, 1},  {2, 1, 1},  {4, 1, 2},  {5, 2, 2},  {11, 2, 4},
        {12, 3, 4}, {17, 4, 5}, {24, 6, 6}, {26, 6, 7}, {27, 7, 7}, {31, 7, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Spin::SlotOf(c.draw, few), c.fewSlot) << c.draw;
        EXPECT_EQ(Spin::SlotOf(c.draw, many), c.manySlot) << c.draw;
    }
    // The row follows the coins held when the wheel opens.
    for (const auto& [coins, row] : {std::pair{99, 0}, std::pair{100, 1}, std::pair{0, 0}, std::pair{5000, 1}}) {
        SetCoins(coins);
        Open(Spin::kName);
        EXPECT_EQ(H().probabilities, H().probByCoin[row]) << coins << " coins";
        H().OnClickClose();
        Frames(40);
        ASSERT_FALSE(Scene::IsPopupOpen());
    }
}

TEST_F(LuckySpinTest, AFirstSpinAlwaysWinsTheBigCoinPrizeAndLaterOnesFollowTheWeights) {
    SetCoins(150);
    Open(Spin::kName);
    // Opening must not write the key, because its absence is what marks the first spin.
    ASSERT_FALSE(rt::Store::HasKey(Spin::kSpinKey));
    for (int32_t seed = 1; seed <= 50; ++seed) {
        VHCommon::VHTool::SetSeed(seed);
        EXPECT_EQ(H().GetRandomElement(), 0) << seed;
    }
    // Once a spin was claimed the draw is by weight over the whole row, the last slot included.
    rt::Store::SetString(Spin::kSpinKey, "NONE");
    VHCommon::VHTool::SetSeed(7);
    std::vector<int> hits(Spin::MAX_COUNT, 0);
    constexpr int kDraws = 32000;
    for (int i = 0; i < kDraws; ++i) ++hits[static_cast<size_t>(H().GetRandomElement())];
    for (size_t s = 0; s < hits.size(); ++s) {
        // Each unit of weight is worth 1000 of the 32000 draws. With 150 coins the second row
        // applies: slot 0 has weight 1, so 1000 hits give or take 180; slot 7 has weight 6, so
        // 6000 give or take 930.
        const double expected = kDraws * H().probByCoin[1][s] / 32.0;
        EXPECT_NEAR(hits[s], expected, expected * 0.15 + 30) << "slot " << s;
    }
}

// ---- the turn ---------------------------------------------------------------------------------

TEST_F(LuckySpinTest, TheTurnGoesForwardOneToTwoTurnsAndEndsOnTheSlot) {
    // The expected turn is one full circle plus the forward distance to the target, so at least
    // 360 and below 720. From 90 to 45 the way forward is 315, which makes 675; from 0 to 0 it is
    // the bare 360.
    struct Case {
        float start, target, turn;
    } cases[] = {
        {350, 45, 415}, {90, 45, 675}, {0, 0, 360}, {0, 315, 675}, {315, 0, 405}, {180, 0, 540}, {359.5f, 0, 360.5f},
    };
    for (const Case& c : cases) {
        const float turn = Spin::TotalTurn(c.start, c.target);
        EXPECT_NEAR(turn, c.turn, 1e-3) << c.start << " -> " << c.target;
        EXPECT_NEAR(std::fmod(c.start + turn, 360.0f), c.target, 1e-3);
    }
    // Eased out: fast at first, gently onto the end, never past it.
    EXPECT_FLOAT_EQ(H().Progress(0), 0);
    // Half the time covers about 0.835 of the turn. Times beyond 5 s stay at 1, so a late frame
    // cannot push the wheel past its slot.
    EXPECT_NEAR(H().Progress(2.5f), 1 - std::pow(0.5f, 2.6f), 1e-6);
    EXPECT_FLOAT_EQ(H().Progress(5), 1);
    EXPECT_FLOAT_EQ(H().Progress(9), 1);
}

TEST_F(LuckySpinTest, ASpinTurnsTheWheelOntoTheDrawnSlotAndPaysItOnce) {
    OpenOn(3);  // lightning x1, a multiplier of 2 but no video to offer
    EXPECT_TRUE(FreeSpin());
    EXPECT_EQ(Played({"popup_in"}), std::vector<std::string>{"popup_in"});
    // Idle, the wheel turns once every 3 s.
    const float a = WheelAngle();
    Seconds(1.5);
    // Half of the 3 s circle is 180 degrees. Adding 360 before fmod keeps the difference positive
    // if the angle wrapped in between.
    EXPECT_NEAR(std::fmod(WheelAngle() - a + 360.0f, 360.0f), 180, 3);

    // Read just before the tap, because the final angle is worked out from where the wheel stood
    // when it was stopped.
    const float start = std::fmod(WheelAngle() + 360.0f, 360.0f);
    Tap(H().stopBtn);
    EXPECT_EQ(H().mForceReward, 3);
    EXPECT_FALSE(Shown(H().stopBtn));
    EXPECT_FALSE(H().closeCollider->enabled()) << "no closing while the wheel turns";
    H().OnClickStop();  // a second stop draws nothing new
    EXPECT_EQ(H().mForceReward, 3);
    Seconds(2.5);
    EXPECT_FALSE(H().isRewardAniStarted);
    Seconds(2.6);
    // The wheel stands exactly on slot 3, which is under the pointer straight above the centre.
    EXPECT_FLOAT_EQ(WheelAngle(), start + Spin::TotalTurn(start, 135));
    const rt::Vec3 off = SlotOffset(3);
    EXPECT_NEAR(off.x, 0, 1e-3);
    EXPECT_GT(off.y, 1.0f);
    EXPECT_TRUE(H().isRewardAniStarted);
    EXPECT_TRUE(H().closeCollider->enabled());
    Seconds(0.9);
    EXPECT_TRUE(Shown(H().rewardRoot));
    EXPECT_EQ(H().itemIcon->spriteName(), "special_ball_3");
    EXPECT_EQ(Text(H().itemCount), "1");
    EXPECT_EQ(Text(H().claimText), "Claim");
    EXPECT_FALSE(Shown(H().claimVideo));
    EXPECT_EQ(Played({"reward_spin", "reward_get"}), (std::vector<std::string>{"reward_spin", "reward_get"}));

    Tap(H().claimBtn);
    // The wallet and the stored time change at the claim itself; only the balance on show waits
    // for the prize to fly in.
    EXPECT_EQ(Count("lightning"), 1);
    EXPECT_EQ(StoredSpin(), "2024/05/08 22:00:00") << "stored with the prize: a quit now must not leave the spin free";
    EXPECT_EQ(Text(H().topItemText), "0") << "the balance before the prize";
    // Neither another claim nor the close button pays again, and the close does not close.
    H().OnClickClaim();
    H().OnClickClose();
    Seconds(2.6);
    EXPECT_EQ(Count("lightning"), 1);
    EXPECT_EQ(Text(H().topItemText), "1") << "the prize has arrived";
    EXPECT_EQ(H().topItemIcon->spriteName(), "special_ball_3");
    // The wait: twelve hours from the claim, stored, counted down, reminded of.
    EXPECT_EQ(StoredSpin(), "2024/05/08 22:00:00");
    EXPECT_TRUE(Waiting());
    // No advertising was added in this test, so OK stands where the watch button would be.
    EXPECT_TRUE(Shown(H().okBtn));
    EXPECT_FALSE(Shown(H().watchBtn)) << "no video to watch";
    // 22:00:00 less 10:00:00.5 leaves 11:59:59.5, and the fraction is cut off. The seconds of
    // frames run since the claim do not count, as the calendar is frozen.
    EXPECT_EQ(Text(H().timerText), "11:59:59");
    EXPECT_EQ(Text(H().timerText2), "11:59:59");
    EXPECT_TRUE(rt::Store::HasKey("ALARM_SpinAlarm"));
    Seconds(1);
    EXPECT_TRUE(Scene::IsPopupOpen(Spin::kName));
    EXPECT_TRUE(results.empty());
    // OK closes the popup.
    Tap(H().okBtn);
    Frames(40);
    EXPECT_FALSE(Scene::IsPopupOpen());
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(LuckySpinTest, TheVideoMultipliesTheSlotsThatOfferIt) {
    struct Case {
        const char* name;
        int32_t slot;
        rt::AdShowOutcome outcome;
        bool reachable;
        const char* label;
        // The wallet starts at 0, so this is the payout alone: 10 coins x 4 = 40 for slot 6, 15 x
        // 3 = 45 for slot 4. A skipped video still pays the plain 10 and closes the popup; offline
        // pays nothing, alerts, and leaves the prize on show.
        int32_t gained;     // coins
        const char* count;  // the prize's count text after the claim
        bool closes;
        size_t alerts;
    } cases[] = {
        {"slot 0 never offers it", 0, rt::AdShowOutcome::Complete, true, "Claim", 100, "100", false, 0},
        {"slot 6 watched", 6, rt::AdShowOutcome::Complete, true, "x 4", 40, "40", false, 0},
        {"slot 4 watched", 4, rt::AdShowOutcome::Complete, true, "x 3", 45, "45", false, 0},
        {"slot 6 skipped", 6, rt::AdShowOutcome::Skip, true, "x 4", 10, "10", true, 0},
        {"slot 6 offline", 6, rt::AdShowOutcome::Complete, false, "x 4", 0, "10", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AddAds();
        Mediation().SetShowOutcome(rt::AdFormat::Rewarded, c.outcome);
        OpenOn(c.slot);
        SpinToPrize();
        EXPECT_EQ(Text(H().claimText), c.label);
        EXPECT_EQ(Shown(H().claimVideo), std::string(c.label) != "Claim");
        rt::Reachability::Set(c.reachable ? rt::NetworkReachability::ReachableViaLocalAreaNetwork
                                          : rt::NetworkReachability::NotReachable);
        Tap(H().claimBtn);
        // Only a claim that really starts a video locks the scene; a plain claim and an offline
        // one do not.
        if (c.reachable && std::string(c.label) != "Claim") {
            EXPECT_TRUE(Scene::IsLocked()) << "locked for the video";
        }
        Seconds(1);
        EXPECT_FALSE(Scene::IsLocked());
        EXPECT_EQ(Count("coin"), c.gained);
        EXPECT_EQ(Text(H().itemCount), c.count);
        EXPECT_EQ(alert->params.size(), c.alerts);
        Seconds(3);
        EXPECT_EQ(Scene::IsPopupOpen(Spin::kName), !c.closes);
        EXPECT_EQ(results.size(), c.closes ? 1u : 0u);
        // Wallet, store, popup and results would carry over into the next row, so the whole world
        // is rebuilt. The framework's own TearDown matches the last SetUp.
        TearDown();
        SetUp();
    }
}

TEST_F(LuckySpinTest, TheCloseButtonPaysAPrizeOnTheWheelAtX1ThenCloses) {
    AddAds();
    SetCoins(20);
    Open(Spin::kName);  // a first spin: 100 coins, whatever the draw
    SpinToPrize();
    Tap(H().closeBtn);
    // Paid at the tap, 20 held plus the first spin's 100, before the popup has closed.
    EXPECT_EQ(Count("coin"), 120);
    Seconds(2.6);
    EXPECT_TRUE(Scene::IsPopupOpen(Spin::kName)) << "the fly-in and the wait show first";
    EXPECT_EQ(StoredSpin(), "2024/05/08 22:00:00");
    Seconds(1);
    EXPECT_FALSE(Scene::IsPopupOpen());
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(Count("coin"), 120);
}

// ---- the wait ---------------------------------------------------------------------------------

TEST_F(LuckySpinTest, TheStoredTimeSaysWhetherASpinIsFree) {
    struct Case {
        const char* name;
        const char* stored;  // nullptr: never claimed
        bool can;
        const char* after;    // the stored text afterwards
        // A time still ahead is the base the hours are added to, so 10:00:01 becomes 16:00:01; in
        // the other rows they count from now, with the half second dropped.
        const char* plusSix;  // SetSpinTime(6) from there
    } cases[] = {
        {"never claimed", nullptr, true, "<absent>", "2024/05/08 16:00:00"},
        {"NONE", "NONE", true, "NONE", "2024/05/08 16:00:00"},
        {"a second ahead", "2024/05/08 10:00:01", false, "2024/05/08 10:00:01", "2024/05/08 16:00:01"},
        {"come this second", "2024/05/08 10:00:00", true, "NONE", "2024/05/08 16:00:00"},
        {"yesterday", "2024/05/07 23:00:00", true, "NONE", "2024/05/08 16:00:00"},
        {"unreadable", "8.5.2024 garbage", true, "NONE", "2024/05/08 16:00:00"},
    };
    Open(Spin::kName);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rt::Store::DeleteKey(Spin::kSpinKey);
        if (c.stored) rt::Store::SetString(Spin::kSpinKey, c.stored);
        rt::LogCapture log;
        // CanSpin also tidies the store: a time that has passed or cannot be read becomes "NONE".
        // An absent key stays absent, which keeps the first spin's sure prize.
        EXPECT_EQ(Spin::CanSpin(), c.can);
        EXPECT_EQ(StoredSpin(), c.after);
        EXPECT_EQ(log.ContainsPart("unreadable"), std::string(c.name) == "unreadable");
        H().SetSpinTime(6);
        EXPECT_EQ(StoredSpin(), c.plusSix);
        ASSERT_TRUE(H().rewardTime);
        EXPECT_EQ(Stamp(*H().rewardTime), c.plusSix);
    }
    // An unreadable time met by SetSpinTime itself counts from now, logged.
    rt::Store::SetString(Spin::kSpinKey, "soon");
    rt::LogCapture log;
    // Called without CanSpin before it, which would have replaced the bad text by "NONE" and
    // hidden this path.
    H().SetSpinTime(12);
    EXPECT_EQ(StoredSpin(), "2024/05/08 22:00:00");
    EXPECT_TRUE(log.ContainsPart("unreadable"));
}

TEST_F(LuckySpinTest, AnUnreadableTimeOpensOnAFreeSpin) {
    // A complete date and time, but not in the slashed form the popup stores, so it counts as
    // unreadable rather than as a wait.
    rt::Store::SetString(Spin::kSpinKey, "2024-05-08T22:00:00Z");
    Open(Spin::kName);
    EXPECT_TRUE(FreeSpin());
    EXPECT_EQ(StoredSpin(), "NONE");
}

TEST_F(LuckySpinTest, EachVideoTakesSixHoursOffTheWaitAndTwoMakeTheSpinFree) {
    AddAds();
    rt::Store::SetString(Spin::kSpinKey, "2024/05/08 22:00:00");
    Open(Spin::kName);
    ASSERT_TRUE(Waiting());
    EXPECT_TRUE(Shown(H().watchBtn));
    EXPECT_FALSE(Shown(H().okBtn));
    EXPECT_EQ(Text(H().timerText), "11:59:59");

    Tap(H().watchBtn);
    EXPECT_FALSE(H().watchBtnCollider->enabled()) << "one video at a time";
    Seconds(1);
    EXPECT_EQ(StoredSpin(), "2024/05/08 16:00:00");
    EXPECT_TRUE(Waiting());
    EXPECT_TRUE(H().watchBtnCollider->enabled());
    EXPECT_EQ(Text(H().timerText), "05:59:59");
    // The spin reminder follows the new time.
    const int32_t id = rt::Store::GetInt("ALARM_SpinAlarm", -1);
    bool found = false;
    for (const auto& e : Alarm::entrys())
        if (e.index == id) {
            found = true;
            // Reminders are kept in universal time: 16:00 local at +09:00 is 07:00.
            EXPECT_EQ(e.date, Local(2024, 5, 8, 16) - kOffset);
        }
    EXPECT_TRUE(found);

    // The second video moves 16:00:00 back to 10:00:00, half a second before now, so the wait is
    // over and the text becomes "NONE".
    Tap(H().watchBtn);
    Seconds(1);
    EXPECT_TRUE(FreeSpin());
    EXPECT_EQ(StoredSpin(), "NONE");
}

TEST_F(LuckySpinTest, AWatchThatFailsChangesNothingButTheButtonComesBack) {
    struct Case {
        const char* name;
        bool ads, reachable;
        size_t alerts;
    } cases[] = {{"skipped", true, true, 0}, {"offline", true, false, 1}, {"no advertising", false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.ads) AddAds();
        Mediation().SetShowOutcome(rt::AdFormat::Rewarded, rt::AdShowOutcome::Skip);
        rt::Store::SetString(Spin::kSpinKey, "2024/05/08 22:00:00");
        Open(Spin::kName);
        rt::Reachability::Set(c.reachable ? rt::NetworkReachability::ReachableViaLocalAreaNetwork
                                          : rt::NetworkReachability::NotReachable);
        // Called directly, since without advertising the watch button is not shown and could not
        // be tapped.
        H().OnClickWatch({});
        Seconds(1);
        EXPECT_EQ(StoredSpin(), "2024/05/08 22:00:00");
        EXPECT_TRUE(H().watchBtnCollider->enabled());
        EXPECT_FALSE(Scene::IsLocked());
        EXPECT_EQ(alert->params.size(), c.alerts);
        TearDown();
        SetUp();
    }
}

TEST_F(LuckySpinTest, TheCountdownShowsTheHoursOfTheDayAndEndsInAFreeSpin) {
    // The device's clock was set back: thirty hours and five minutes to wait.
    rt::Store::SetString(Spin::kSpinKey, "2024/05/09 16:05:00");
    Open(Spin::kName);
    ASSERT_TRUE(Waiting());
    // 30:04:59.5 remain, and the hours are shown modulo 24: 30 becomes 06.
    EXPECT_EQ(Text(H().timerText), "06:04:59");
    EXPECT_EQ(Text(H().timerText2), "06:04:59");
    SetNow(Local(2024, 5, 9, 16, 4, 58));
    // The text changes only as frames run, so after moving the calendar the popup needs time to
    // read it again.
    Seconds(1);
    EXPECT_EQ(Text(H().timerText), "00:00:02");
    // Exactly the stored time already counts as come.
    SetNow(Local(2024, 5, 9, 16, 5, 0));
    Seconds(1);
    EXPECT_TRUE(FreeSpin());
    EXPECT_EQ(StoredSpin(), "NONE");

    using Liveops::RewardKit::CountdownText;
    using Liveops::RewardKit::HourForm;
    EXPECT_EQ(CountdownText(hours(25) + seconds(3), HourForm::HoursOfDay), "01:00:03");
    // A whole day left reads as zero in this form, so the text alone does not tell that a wait is
    // over.
    EXPECT_EQ(CountdownText(hours(24), HourForm::HoursOfDay), "00:00:00");
    EXPECT_EQ(CountdownText(hours(23) + minutes(59) + seconds(59), HourForm::HoursOfDay), "23:59:59");
    EXPECT_EQ(CountdownText(hours(25) + seconds(3), HourForm::TotalHours), "25:00:03");
    // A time already past is held at zero instead of showing negative parts.
    EXPECT_EQ(CountdownText(-seconds(4), HourForm::HoursOfDay), "00:00:00");
}

}  // namespace
