/*
 * Checks that a sign-in is answered through its callback on a later frame, not inside SignIn, and
 * only once; the answer is false unless SetAnswer has scripted another. The scripted answer and
 * the request list belong to SocialLogin, not to an instance, so the fixture resets it on both
 * sides of each test.
 */
#include "runtime/services/SocialLogin.h"
#include "support/EngineFixture.h"

using rt::SocialLogin;

namespace {

class SocialLoginTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SocialLogin::Reset();
    }
    void TearDown() override {
        SocialLogin::Reset();
        EngineTest::TearDown();
    }
};

TEST_F(SocialLoginTest, EverySignInIsAnsweredExactlyOnceOnTheNextFrame) {
    std::vector<bool> answers;
    rt::LogCapture log;
    SocialLogin::SignIn("fb", {"public_profile", "email"}, [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty());
    Frames(1);
    EXPECT_EQ(answers, std::vector<bool>{false});
    // Five more frames would expose a callback that stays queued and fires again.
    Frames(5);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(log.Contains("SocialLogin: sign in with fb [public_profile,email]"));
    ASSERT_EQ(SocialLogin::Requests().size(), 1u);
    EXPECT_EQ(SocialLogin::Requests()[0].permissions, (std::vector<std::string>{"public_profile", "email"}));
}

TEST_F(SocialLoginTest, ScriptedSuccessAnswersTrue) {
    SocialLogin::SetAnswer(true);
    int calls = 0;
    bool result = false;
    SocialLogin::SignIn("google", {}, [&](bool ok) {
        ++calls;
        result = ok;
    });
    Frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
}

}  // namespace
