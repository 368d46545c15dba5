#pragma once
// The outcome popups' tests: the screens fixture with every outside service fresh, a wallet of
// the shipped catalogue, the advertising manager on demand, the sounds played in order, and
// small helpers to open a popup, tap its buttons and read its close results.
#include <algorithm>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "runtime/kernel/Resets.h"
#include "runtime/render/TextMesh.h"
#include "runtime/services/AdMediation.h"
#include "services/AdManager.h"
#include "services/LogEventManager.h"
#include "ui/GlimUIItem.h"
#include "ui/RecordingAudio.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

namespace plk::test {

class OutcomePopupTest : public ScreensTest {
protected:
    void SetUp() override {
        rt::Resets::Reset();
        ScreensTest::SetUp();
        audio = &RecordingAudio::Install();
        results.clear();
    }
    void TearDown() override {
        RecordingAudio::Uninstall();
        ScreensTest::TearDown();
        rt::Resets::Reset();
    }

    // The shipped catalogue's wallet with exactly `coins` coins.
    static void WakeWallet(int32_t coins) {
        TillmoorContext::CreateHolder();
        SetCoins(coins);
    }
    static void SetCoins(int32_t coins) {
        const int32_t now = Vornhale::Wallet::GetItemCount("coin");
        if (coins > now) Vornhale::Wallet::Gain("coin", coins - now, "test");
        if (coins < now) Vornhale::Wallet::Use("coin", now - coins, "test");
    }
    static int32_t Coins() { return Vornhale::Wallet::GetItemCount("coin"); }

    // The advertising manager, started: without the mediation service its videos answer
    // "rewarded" at once and its interstitials answer on the next frame; with it, the stand-in
    // shows them with the outcome a test sets.
    static rt::Ref<API::Ads::AdManager> AddAds(bool mediation) {
        rt::GameObject::Create("LogEventManager")->AddComponent<API::LogEvent::LogEventManager>(true);
        API::Ads::AdManager::SceneSettings s;
        if (mediation) {
            s.androidSetting.IsUseApplovin = true;
            s.androidSetting.SDK_KEY_APPLOVIN = "sdk-key";
            s.androidSetting.FULL_ID_APPLOVIN = "full-unit";
            s.androidSetting.REWARD_ID_APPLOVIN = "reward-unit";
        }
        s.isAutoLoadFull = true;
        auto m = rt::GameObject::Create("AdManager")->AddComponent<API::Ads::AdManager>(std::move(s));
        Frames(3);
        return m;
    }
    static rt::AdMediationStandIn& Mediation() { return *rt::AdMediation::StandIn(); }

    // Opens the popup and runs its show animation to the end.
    void Open(const std::string& name, const rt::Value& param = {}) {
        ASSERT_TRUE(Scene::ShowPopup(name, param, [this](const rt::Value& r) { results.push_back(r); }));
        Frames(50);
    }
    // Taps the button at `path` under the popup member `popup`.
    static void Tap(const std::string& popup, const std::string& path) {
        rt::Ref<rt::GameObject> member = Scene::FindPopupMember(popup);
        ASSERT_TRUE(member) << popup;
        rt::Ref<rt::GameObject> button = member->FindChild(path);
        ASSERT_TRUE(button) << path;
        ASSERT_TRUE(button->activeInHierarchy()) << path << " is hidden";
        auto item = button->GetComponent<GlimUIItem>();
        ASSERT_TRUE(item) << path;
        item->SimulateClick();
    }
    static rt::Ref<rt::GameObject> Child(const std::string& popup, const std::string& path) {
        rt::Ref<rt::GameObject> member = Scene::FindPopupMember(popup);
        return member ? member->FindChild(path) : rt::Ref<rt::GameObject>();
    }
    static std::string Text(const std::string& popup, const std::string& path) {
        auto go = Child(popup, path);
        auto t = go ? go->GetComponent<rt::TextMesh>() : rt::Ref<rt::TextMesh>();
        return t ? t->text() : "<none>";
    }
    // The clips played so far that `keep` accepts, in order.
    std::vector<std::string> Played(const std::vector<std::string>& keep) const {
        std::vector<std::string> out;
        for (const auto& c : audio->played)
            if (std::find(keep.begin(), keep.end(), c) != keep.end()) out.push_back(c);
        return out;
    }
    static std::vector<int32_t> Ints(const std::vector<rt::Value>& values) {
        std::vector<int32_t> out;
        for (const auto& v : values) out.push_back(v.isInt32() ? v.asInt32() : -100);
        return out;
    }

    RecordingAudio* audio = nullptr;
    std::vector<rt::Value> results;
};

}  // namespace plk::test
