#pragma once
// Fixture of the profile and platform tests: a fresh process state for the profile, the device
// bridge and the platform facade, headless stand-ins, the shipped resources, a fixed calendar.
#include <chrono>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <date/date.h>

#include "core/Profile.h"
#include "core/LinuxExt.h"
#include "core/NativeInterface.h"
#include "core/Platform.h"
#include "runtime/services/LinkOpener.h"
#include "runtime/services/NativeAlert.h"
#include "runtime/store/Resources.h"
#include "runtime/render/Screen.h"
#include "runtime/services/SocialLogin.h"
#include "support/EngineFixture.h"

namespace plk::test {

class PlatformTest : public EngineTest {
protected:
    using TimePoint = rt::Calendar::TimePoint;

    void SetUp() override {
        EngineTest::SetUp();
        ResetProcess();
        rt::Resources::SetRoots({std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
        rt::Templates::Clear();
        rt::Screen::Reset();
        rt::LinkOpener::Reset();
        rt::NativeAlert::Reset();
        rt::SocialLogin::Reset();
        rt::Calendar::SetFixed(At(2024, 3, 5, 7, 8, 9));
    }
    void TearDown() override {
        EngineTest::TearDown();
        ResetProcess();
        rt::Templates::Clear();
        rt::LinkOpener::Reset();
        rt::NativeAlert::Reset();
        rt::SocialLogin::Reset();
        if (!storeFile.empty()) std::filesystem::remove_all(storeFile.parent_path());
    }
    // What a new start of the process forgets.
    static void ResetProcess() {
        Vornhale::Profile::Reset();
        Vornhale::NativeInterface::Reset();
        Vornhale::Platform::Reset();
    }
    static TimePoint At(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
        return date::sys_days(date::year(y) / mo / d) + std::chrono::hours(h) + std::chrono::minutes(mi) +
               std::chrono::seconds(s);
    }
    // The real SQLite store in a temporary file of this test.
    void OpenFileStore() {
        if (storeFile.empty()) {
            auto dir = std::filesystem::temp_directory_path() /
                       ("plk-platform-" + std::to_string(::getpid()) + "-" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::filesystem::remove_all(dir);
            std::filesystem::create_directories(dir);
            storeFile = dir / "store.db";
        }
        ASSERT_TRUE(rt::Store::OpenFile(storeFile.string()));
    }
    // Ends the "process" (only what was saved survives) and starts the next one on the same file.
    void Restart() {
        rt::Engine::Reset();
        rt::Store::Close();
        ResetProcess();
        OpenFileStore();
    }
    void SetBundleVersion(std::string v) {
        auto f = Vornhale::Native::LinuxExt::Facts();
        f.bundleVersion = std::move(v);
        Vornhale::Native::LinuxExt::SetFacts(f);
    }
    void SetLocale(std::string v) {
        auto f = Vornhale::Native::LinuxExt::Facts();
        f.localeId = std::move(v);
        Vornhale::Native::LinuxExt::SetFacts(f);
    }
    std::filesystem::path storeFile;
};

}  // namespace plk::test
