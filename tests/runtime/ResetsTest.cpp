// The reset registry: owners register once, the engine's reset runs the world's resets, a process
// reset runs both, and one failing reset does not keep the others from running.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "support/EngineFixture.h"

namespace {

int g_worldResets = 0;
int g_processResets = 0;
// Registration happens while the program's globals are set up, before a test runs. The bool exists
// so that there is something to initialise.
[[maybe_unused]] const bool kWorld = rt::Resets::Add("ResetsTest.World", [] { ++g_worldResets; }, rt::Resets::World);
// With no scope given, the owner lands in the process scope.
[[maybe_unused]] const bool kProcess = rt::Resets::Add("ResetsTest.Process", [] { ++g_processResets; });

bool Has(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

class ResetsTest : public plk::test::EngineTest {};

TEST_F(ResetsTest, OwnersRegisterOnceInTheirScope) {
    const auto world = rt::Resets::Owners(rt::Resets::World);
    const auto process = rt::Resets::Owners(rt::Resets::Process);
    EXPECT_TRUE(Has(world, "ResetsTest.World"));
    EXPECT_FALSE(Has(world, "ResetsTest.Process"));
    EXPECT_TRUE(Has(process, "ResetsTest.Process"));
    // The runtime's own owners of both kinds.
    for (const char* owner : {"Physics", "Input", "Screen"}) EXPECT_TRUE(Has(world, owner)) << owner;
    for (const char* owner : {"SceneManager", "Templates", "AdMediation", "NativeAlert", "LinkOpener"})
        EXPECT_TRUE(Has(process, owner)) << owner;
}

TEST_F(ResetsTest, TheEngineResetForgetsTheWorldAndAProcessResetForgetsBoth) {
    // Earlier tests and fixtures may have run resets already, so the test compares with the counts
    // at its start instead of fixed numbers.
    const int world = g_worldResets, process = g_processResets;
    rt::Engine::Reset();
    EXPECT_EQ(g_worldResets, world + 1);
    EXPECT_EQ(g_processResets, process);
    rt::Resets::Reset();
    // The process reset runs the world's owners once more, hence 2 in all, while the process owner
    // has run once.
    EXPECT_EQ(g_worldResets, world + 2);
    EXPECT_EQ(g_processResets, process + 1);
}

TEST_F(ResetsTest, AFailingResetIsLoggedAndTheOthersStillRun) {
    static bool throwNow = false;
    static int after = 0;
    // Owners stay registered after the test ends, so the flag and the counter are static, and this
    // initialiser adds the pair once even if the test is repeated.
    static const bool added = [] {
        rt::Resets::Add("ResetsTest.Throwing", [] {
            if (throwNow) throw std::runtime_error("broken");
        });
        rt::Resets::Add("ResetsTest.After", [] { ++after; });
        return true;
    }();
    (void)added;
    throwNow = true;
    const int before = after;
    rt::LogCapture log;
    rt::Resets::Reset();
    // Turned off at once, or later process resets would hit the throwing owner again.
    throwNow = false;
    EXPECT_EQ(after, before + 1);
    EXPECT_TRUE(log.Contains("Reset of ResetsTest.Throwing failed: broken"));
}

}  // namespace
