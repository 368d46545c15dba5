#pragma once
// The start-up director's tests run whole "processes" inside one test: a small first scene with
// the catalogue holder, the two first screens and the director, on a real SQLite store file.
// Restart() ends the process (only what was saved survives) and the next Start() begins a new one
// on the same file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/VHSound.h"
#include "audio/VHSoundHelper.h"
#include "data/ContextHolder.h"
#include "data/DataSetLoader.h"
#include "core/Context.h"
#include "core/LinuxExt.h"
#include "core/NativeInterface.h"
#include "core/Platform.h"
#include "core/Profile.h"
#include "data/DataContainer.h"
#include "data/Root.h"
#include "support/PlaceholderScreens.h"
#include "runtime/input/Input.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/store/Resources.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/services/ServiceStandIns.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "scene/ScreenMember.h"
#include "startup/Director.h"
#include "startup/MarrowdaleAlarm.h"
#include "ui/TextMeshEx.h"
#include "support/EngineFixture.h"
#include "wallet/InventoryItem.h"
#include "wallet/Tillmoor.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

namespace startup_test {

using TimePoint = rt::Calendar::TimePoint;

inline TimePoint Utc(int y, unsigned m, unsigned d, int hour = 0, int minute = 0) {
    using namespace std::chrono;
    return TimePoint(sys_days(year_month_day(year(y), month(m), day(d)))) + hours(hour) + minutes(minute);
}

inline std::shared_ptr<Vornhale::InventoryItem> Item(std::string id, int32_t count, bool consumable = true) {
    auto i = std::make_shared<Vornhale::InventoryItem>();
    i->id = std::move(id);
    i->name = i->id;
    i->count = count;
    i->consumable = consumable;
    i->hidden = false;
    return i;
}

inline std::shared_ptr<Vornhale::ShopItem> Shop(std::string id, std::vector<Vornhale::ShopItem::Package> rewards) {
    auto s = std::make_shared<Vornhale::ShopItem>();
    s->id = std::move(id);
    s->rewards = std::move(rewards);
    return s;
}

// 50 starting coins and 3 fire; "gift_pkg" turns into 100 coins and 1 fire, "lost_pkg" has no
// shop item, "forever_pkg" is infinite.
inline TillmoorCatalogue TestCatalogue() {
    TillmoorCatalogue c;
    c.inventoryItems = {Item("coin", 50), Item("fire", 3), Item("gift_pkg", 0), Item("lost_pkg", 0),
                        Item("forever_pkg", Vornhale::InventoryItem::INFINITE_COUNT)};
    c.shopItems = {Shop("gift", {{"coin", 100}, {"fire", 1}}), Shop("forever", {{"coin", 100}})};
    return c;
}

struct StartOptions {
    bool withWallet = true;
    TillmoorCatalogue catalogue = TestCatalogue();
    // More objects of the scene, made after the three roots and before the director.
    std::function<void()> extra;
    // Loaded beside the scenes already loaded instead of replacing them.
    bool additive = false;
};

class StartupTest : public plk::test::EngineTest {
protected:
    static constexpr const char* kSceneName = "StartupTest";

    void SetUp() override {
        EngineTest::SetUp();
        rt::Store::Close();
        ResetProcess();
        rt::Resources::SetRoots({std::string(PLK_TEST_BINARY_DIR) + "/resources",
                                 std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
        // A plain day outside both holiday windows, unless a test says otherwise.
        rt::Calendar::SetFixed(Utc(2025, 3, 12, 10));
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string leaf = "plk-startup-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name();
        for (char& ch : leaf)
            if (ch == '/') ch = '_';
        dir_ = std::filesystem::temp_directory_path() / leaf;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        OpenStore();
    }

    void TearDown() override {
        rt::Engine::Reset();
        ResetProcess();
        EngineTest::TearDown();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // What a new start of the process forgets.
    static void ResetProcess() { rt::Resets::Reset(); }

    void OpenStore() { ASSERT_TRUE(rt::Store::OpenFile(StorePath())); }
    std::string StorePath() const { return (dir_ / "store.db").string(); }

    // The first scene of a test process: catalogue holder, the three roots with the two first
    // screens, and the director (with its counter component) last.
    void Start(StartOptions options = {}) {
        rt::SceneManager::Register(kSceneName, [options] {
            if (options.withWallet) TillmoorContext::CreateHolder(options.catalogue);
            auto scenes = rt::GameObject::Create("GameScene");
            BuildMember<PlaceholderSceneHandler>(scenes, "LevelScene", 1);
            BuildMember<PlaceholderSceneHandler>(scenes, "PlayScene", 1);
            rt::GameObject::Create("PopupWnd");
            rt::GameObject::Create("UIOverlay");
            if (options.extra) options.extra();
            auto director = rt::GameObject::Create("Director");
            director->AddComponent<TextMeshEx>();
            director->AddComponent<Director>();
        });
        ASSERT_TRUE(options.additive ? rt::SceneManager::LoadSceneAdditiveNow(kSceneName)
                                     : rt::SceneManager::LoadSceneNow(kSceneName));
    }

    // Ends the process the way the game's binary does (a pause, the quit, a save of the store),
    // then opens the same store file for the next one.
    void Restart() {
        rt::Engine::Pause(true);
        rt::Engine::Quit();
        rt::Store::Save();
        rt::Engine::Reset();
        rt::Store::Close();
        ResetProcess();
        OpenStore();
    }

    // Ends the process without any save: only what was saved already survives.
    void Crash() {
        rt::Engine::Reset();
        rt::Store::Close();
        ResetProcess();
        OpenStore();
    }

    static void SetBundleVersion(const std::string& v) {
        auto f = Vornhale::Native::LinuxExt::Facts();
        f.bundleVersion = v;
        Vornhale::Native::LinuxExt::SetFacts(f);
    }

    static std::shared_ptr<Data::Package> Package(size_t i) {
        auto root = DataContainer::Data();
        return root && root->packages && root->packages->size() > i ? (*root->packages)[i] : nullptr;
    }
    static std::shared_ptr<Data::Level> LevelOf(size_t package, size_t level) {
        auto p = Package(package);
        return p && p->levels && p->levels->size() > level ? (*p->levels)[level] : nullptr;
    }

    // The stored wallet text, as the next start would read it.
    static std::string StoredWallet() { return rt::Store::GetString("wallet_inventory", ""); }

    std::filesystem::path dir_;
};

}  // namespace startup_test
