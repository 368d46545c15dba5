/*
 * Shows alerts without a real dialog and checks which answer comes back and when. Automatic
 * answers, and those from a presenter, arrive on the frame after Show, so each test runs Frames
 * before it looks at the counter. A held alert waits for AnswerHeld instead. The fixture counts
 * the answers and keeps the last one, and resets the global alert state around each test.
 */
#include <optional>

#include "runtime/services/NativeAlert.h"
#include "support/EngineFixture.h"

using rt::AlertAnswer;
using rt::AlertAutoAnswer;
using rt::NativeAlert;

namespace {

class NativeAlertTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        NativeAlert::Reset();
    }
    void TearDown() override {
        NativeAlert::Reset();
        EngineTest::TearDown();
    }
    // An empty negative text means an alert with one button. The callback refers to the fixture,
    // which has to outlive any pending answer.
    void Show(std::string negative) {
        NativeAlert::Show({"Title", "Body", "OK", std::move(negative)}, [this](const AlertAnswer& a) {
            ++answers;
            last = a;
        });
    }
    int answers = 0;
    // Empty until the first answer, so tests assert the count before they read it.
    std::optional<AlertAnswer> last;
};

TEST_F(NativeAlertTest, HeadlessAnswerIsThePositiveButtonOnTheNextFrameOnce) {
    Frames(1);
    Show("Cancel");
    EXPECT_EQ(answers, 0) << "never inside the call";
    Frames(1);
    ASSERT_EQ(answers, 1);
    EXPECT_FALSE(last->canceled);
    EXPECT_EQ(last->button, "OK");
    Frames(3);
    EXPECT_EQ(answers, 1);
}

struct AutoCase {
    AlertAutoAnswer mode;
    const char* negative;
    bool canceled;
    const char* button;
};

// Each row sets the mode before showing, then gives one frame for the answer. A dismissal sets
// canceled and leaves the button text empty. Asking for the negative button where there is none
// ends the same way.
TEST_F(NativeAlertTest, ConfiguredAutomaticAnswers) {
    const AutoCase cases[] = {
        {AlertAutoAnswer::Positive, "", false, "OK"},
        {AlertAutoAnswer::Negative, "Cancel", false, "Cancel"},
        {AlertAutoAnswer::Negative, "", true, ""},  // one button: dismissed
        {AlertAutoAnswer::Cancel, "Cancel", true, ""},
    };
    for (const auto& c : cases) {
        NativeAlert::SetAutoAnswer(c.mode);
        // The counter restarts for each row, so the assertion below speaks of this alert alone.
        answers = 0;
        Show(c.negative);
        Frames(1);
        ASSERT_EQ(answers, 1);
        EXPECT_EQ(last->canceled, c.canceled);
        EXPECT_EQ(last->button, c.button);
    }
}

// Ten frames pass with no answer. AnswerHeld then calls back at once, with no frame in between,
// and removes the alert, so a second call finds nothing and returns false.
TEST_F(NativeAlertTest, HoldKeepsTheAlertUntilAnswered) {
    NativeAlert::SetAutoAnswer(AlertAutoAnswer::Hold);
    Show("Cancel");
    Frames(10);
    EXPECT_EQ(answers, 0);
    EXPECT_EQ(NativeAlert::HeldCount(), 1u);
    EXPECT_TRUE(NativeAlert::AnswerHeld({false, "Cancel"}));
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(last->button, "Cancel");
    EXPECT_FALSE(NativeAlert::AnswerHeld({false, "OK"}));
}

// Starts from a valid choice so that the two bad values, an unknown word and a number, can be seen
// to leave it unchanged.
TEST_F(NativeAlertTest, SettingsChooseTheAnswerAndUnknownWordsAreRefused) {
    rt::LogCapture log;
    NativeAlert::Configure({{"autoAnswer", "negative"}});
    EXPECT_EQ(NativeAlert::autoAnswer(), AlertAutoAnswer::Negative);
    NativeAlert::Configure({{"autoAnswer", "always"}});
    EXPECT_EQ(NativeAlert::autoAnswer(), AlertAutoAnswer::Negative);
    EXPECT_TRUE(log.Contains("NativeAlert: unknown autoAnswer always"));
    NativeAlert::Configure({{"autoAnswer", 3}});
    EXPECT_EQ(NativeAlert::autoAnswer(), AlertAutoAnswer::Negative);
}

// This presenter calls done before Show has returned. The answer is still put off to the next
// frame, so callers can finish their own setup after Show whichever presenter is installed.
TEST_F(NativeAlertTest, PresenterAnswerInsideTheCallStillArrivesLater) {
    NativeAlert::SetPresenter([](const rt::AlertRequest& r, NativeAlert::Callback done) { done({false, r.negativeButton}); });
    Show("No");
    EXPECT_EQ(answers, 0);
    Frames(1);
    ASSERT_EQ(answers, 1);
    EXPECT_EQ(last->button, "No");
}

}  // namespace
