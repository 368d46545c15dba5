#include "runtime/services/InAppPurchase.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/services/NativeAlert.h"
#include "runtime/services/ServiceStandIns.h"
#include "runtime/store/Resources.h"
#include "support/EngineFixture.h"

using namespace rt;

namespace {

class InAppPurchaseTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InAppPurchase::Reset();
        NativeAlert::Reset();
    }
    void TearDown() override {
        // The pending callback holds a pointer to this fixture, so it has to be dropped before the
        // fixture goes away.
        InAppPurchase::Reset();
        NativeAlert::Reset();
        EngineTest::TearDown();
    }
    // Starts a purchase of the test product; its answers land in `results`.
    void Buy(const std::string& id = "com.example.coins") {
        InAppPurchase::Purchase({id, "500 Coins", "$1.99"}, [this](const PurchaseResult& r) { results.push_back(r); });
    }
    std::vector<PurchaseResult> results;
};

// The outcome matters only once the player has agreed: with Negative or Cancel the store is set to
// complete, yet the result is still Cancelled.
TEST_F(InAppPurchaseTest, TheAlertsAnswerDecidesAndTheStoreAnswersOnALaterFrame) {
    struct Case {
        AlertAutoAnswer answer;
        PurchaseOutcome outcome;
        PurchaseStatus status;
        const char* reason;
    } cases[] = {
        {AlertAutoAnswer::Positive, PurchaseOutcome::Complete, PurchaseStatus::Purchased, ""},
        {AlertAutoAnswer::Positive, PurchaseOutcome::Decline, PurchaseStatus::Failed, "payment declined"},
        {AlertAutoAnswer::Negative, PurchaseOutcome::Complete, PurchaseStatus::Cancelled, "cancelled by the player"},
        {AlertAutoAnswer::Cancel, PurchaseOutcome::Complete, PurchaseStatus::Cancelled, "cancelled by the player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(PurchaseStatusName(c.status) + std::string(" ") + c.reason);
        InAppPurchase::Reset();
        NativeAlert::SetAutoAnswer(c.answer);
        InAppPurchase::StandIn()->SetOutcome(c.outcome);
        results.clear();
        // A fresh capture each round keeps the log lines of an earlier case from satisfying this
        // one.
        LogCapture log;
        Buy();
        EXPECT_TRUE(results.empty()) << "never inside the call";
        EXPECT_TRUE(log.Contains("InAppPurchase: purchase com.example.coins (500 Coins for $1.99)"));
        EXPECT_TRUE(log.Contains("NativeAlert: Purchase / Simulated purchase: 500 Coins for $1.99 [Buy|Cancel]"));
        Frames(3);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].productId, "com.example.coins");
        EXPECT_EQ(results[0].status, c.status);
        EXPECT_EQ(results[0].reason, c.reason);
        EXPECT_EQ(results[0].success(), c.status == PurchaseStatus::Purchased);
        // Only a completed purchase has a transaction id; a failed or cancelled one leaves it
        // empty.
        EXPECT_EQ(results[0].transactionId.empty(), c.status != PurchaseStatus::Purchased);
        EXPECT_FALSE(InAppPurchase::StandIn()->busy());
        // Extra frames give a second answer time to show itself.
        Frames(5);
        EXPECT_EQ(results.size(), 1u) << "answered once";
    }
}

TEST_F(InAppPurchaseTest, OnePurchaseAtATimeSoADoubleTapIsNotChargedTwice) {
    // Holding the alert keeps the first purchase open for as long as the test needs.
    NativeAlert::SetAutoAnswer(AlertAutoAnswer::Hold);
    Buy("first");
    Buy("second");
    Frames(2);
    // The second is refused at once; the first waits for the player.
    ASSERT_EQ(results.size(), 1u);
    // The refusal overtakes the first purchase, so results follow the order of answers and not of
    // requests.
    EXPECT_EQ(results[0].productId, "second");
    EXPECT_EQ(results[0].status, PurchaseStatus::Failed);
    EXPECT_EQ(results[0].reason, "another purchase is in progress");
    ASSERT_EQ(NativeAlert::HeldCount(), 1u);
    ASSERT_TRUE(NativeAlert::AnswerHeld({false, "Buy"}));
    Frames(2);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].productId, "first");
    EXPECT_TRUE(results[1].success());
    // Once answered, the next purchase is asked again.
    Buy("third");
    EXPECT_EQ(NativeAlert::HeldCount(), 1u);
    // The refused request is counted too, which makes three although only two alerts were shown.
    EXPECT_EQ(InAppPurchase::StandIn()->Requests().size(), 3u);
}

TEST_F(InAppPurchaseTest, AWindowsDialogAnswersThroughThePresenterAndTheTransactionsDiffer) {
    std::vector<AlertRequest> asked;
    NativeAlert::SetPresenter([&](const AlertRequest& r, NativeAlert::Callback done) {
        asked.push_back(r);
        // The presenter answers inside its own call, the earliest moment possible. It returns the
        // text of the positive button, which counts as agreeing.
        done({false, r.positiveButton});
    });
    Buy();
    Frames(3);
    Buy();
    Frames(3);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].title, "Purchase");
    EXPECT_EQ(asked[0].message, "Simulated purchase: 500 Coins for $1.99");
    EXPECT_EQ(asked[0].negativeButton, "Cancel");
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].success() && results[1].success());
    EXPECT_NE(results[0].transactionId, results[1].transactionId);
}

TEST_F(InAppPurchaseTest, AnEmptyProductIdFailsWithoutAskingThePlayer) {
    // This stays empty unless the presenter is called, so it doubles as the check that nobody was
    // asked.
    std::optional<AlertRequest> asked;
    NativeAlert::SetPresenter([&](const AlertRequest& r, NativeAlert::Callback) { asked = r; });
    Buy("");
    Frames(2);
    EXPECT_FALSE(asked);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].status, PurchaseStatus::Failed);
    EXPECT_EQ(results[0].reason, "no product id");
}

TEST_F(InAppPurchaseTest, AnAnswerThatComesAfterAResetReachesNobody) {
    NativeAlert::SetAutoAnswer(AlertAutoAnswer::Hold);
    Buy();
    InAppPurchase::Reset();
    // Only the store was reset, so the alert is still held and can be answered. That answer
    // belongs to a purchase the store has forgotten and must be dropped.
    ASSERT_TRUE(NativeAlert::AnswerHeld({false, "Buy"}));
    Frames(3);
    EXPECT_TRUE(results.empty());
}

TEST_F(InAppPurchaseTest, SettingsChangeTheDialogTheOutcomeAndTheDelay) {
    std::vector<AlertRequest> asked;
    NativeAlert::SetPresenter([&](const AlertRequest& r, NativeAlert::Callback done) {
        asked.push_back(r);
        done({false, r.positiveButton});
    });
    LogCapture log;
    InAppPurchase::Configure(nlohmann::json::parse(
        R"({"title": "Shop", "confirmButton": "Pay", "cancelButton": "No", "outcome": "decline", "answerDelayFrames": 4})"));
    // An unknown outcome is logged and changes nothing: the earlier "decline" still decides the
    // result below, and the titles and delay, not mentioned here, are kept as well.
    InAppPurchase::Configure(nlohmann::json::parse(R"({"outcome": "maybe"})"));
    EXPECT_TRUE(log.Contains("InAppPurchase: unknown outcome \"maybe\""));
    Buy();
    // The presenter's answer goes through the main-thread queue, then four frames pass.
    Frames(4);
    // After four frames the answer must still be out, and after six it must be in, which leaves a
    // frame of room for the queue.
    EXPECT_TRUE(results.empty());
    Frames(2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].reason, "payment declined");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Shop");
    EXPECT_EQ(asked[0].positiveButton, "Pay");
    EXPECT_EQ(asked[0].negativeButton, "No");
}

TEST_F(InAppPurchaseTest, TheShippedSettingsConfirmAndComplete) {
    // The resource roots are shared by the whole process, so they are put back as soon as the
    // settings have been read.
    const std::vector<std::string> saved = Resources::Roots();
    Resources::SetRoots({std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
    ServiceStandIns::ConfigureFromResources();
    Resources::SetRoots(saved);
    std::vector<AlertRequest> asked;
    NativeAlert::SetPresenter([&](const AlertRequest& r, NativeAlert::Callback done) {
        asked.push_back(r);
        done({false, r.positiveButton});
    });
    Buy();
    Frames(4);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].positiveButton, "Buy");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0].success());
    // The shipped settings were applied through ServiceStandIns, beyond the two services that
    // TearDown resets, so they are undone here to keep them out of later tests.
    ServiceStandIns::Reset();
}

}  // namespace
