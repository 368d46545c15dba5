// The message service from the start-up: the director's platform start-up builds the install's
// parameters and fetches, and every resume from a game pause fetches again.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/UrlText.h"
#include "services/ControlCenter.h"
#include "services/ControlCenterSetting.h"
#include "services/Encryptor.h"
#include "support/StartupTestKit.h"

namespace {

using Vornhale::ControlCenter;
using Vornhale::ControlCenterSetting;

class MessageServiceStartupTest : public startup_test::StartupTest {
protected:
    static int FailedFetches(const rt::LogCapture& log) {
        int n = 0;
        for (const auto& line : log.lines()) n += line.text.rfind("VornhaleRequest : ", 0) == 0 ? 1 : 0;
        return n;
    }
    // Frames until `count` fetches have failed (a refused connection fails within a few frames).
    static bool UntilFailed(const rt::LogCapture& log, int count) {
        for (int i = 0; i < 2000 && FailedFetches(log) < count; ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return FailedFetches(log) == count;
    }
};

TEST_F(MessageServiceStartupTest, TheStartUpBuildsTheParametersAndEveryResumeFetchesAgain) {
    // A closed port stands in for the server, so that each fetch leaves a trace in the log.
    auto settings = ControlCenterSetting::Load();
    settings.messageUrl = "http://127.0.0.1:1/messages";
    ControlCenterSetting::Configure(settings);
    rt::LogCapture log;
    Start();

    const auto plain = Vornhale::Encryptor::Decrypt(Vornhale::UrlText::Unescape(ControlCenter::requestParam()));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->rfind("protocolVer=2.1&appId=plinkett&UUID=" + rt::Store::GetString("UUID") + "&", 0), 0u)
        << *plain;
    ASSERT_TRUE(UntilFailed(log, 1));

    rt::Engine::Pause(true);
    rt::Engine::Pause(false);
    ASSERT_TRUE(UntilFailed(log, 2));
    EXPECT_FALSE(ControlCenter::data());
    EXPECT_TRUE(rt::Store::KeysWithPrefix(ControlCenter::kUsedPrefix).empty());
}

TEST_F(MessageServiceStartupTest, TheShippedGameFetchesWithoutLeavingATrace) {
    rt::LogCapture log;
    Start();
    EXPECT_FALSE(ControlCenter::requestParam().empty());
    Frames(5);
    rt::Engine::Pause(true);
    rt::Engine::Pause(false);
    Frames(5);
    EXPECT_EQ(FailedFetches(log), 0);
    EXPECT_FALSE(log.ContainsPart("Encryptor"));
    EXPECT_FALSE(log.ContainsPart("fade2468cabe1357")) << "the key is never logged";
}

}  // namespace
