#pragma once
// The lucky spin's and the daily calendar's tests: the live-ops world (data set, frozen calendar
// at +09:00) with the shipped resources and the scene manager's roots, the two popups built, a
// recording "AlertPopup", the wallet of every item they pay, the sounds played, the advertising
// manager on demand and small helpers to open a popup and tap its buttons.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "liveops/DailyPopup.h"
#include "liveops/LiveopsFixture.h"
#include "liveops/LuckySpinPopup.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/TextMesh.h"
#include "runtime/services/AdMediation.h"
#include "runtime/services/Reachability.h"
#include "runtime/store/Store.h"
#include "screens/ScreensFixture.h"
#include "services/AdManager.h"
#include "services/LogEventManager.h"
#include "ui/GlimUIItem.h"
#include "ui/RecordingAudio.h"
#include "wallet/Wallet.h"

namespace plk::test {

class RewardPopupsTest : public LiveopsTest, protected ScreenWorld {
protected:
    void SetUp() override {
        LiveopsTest::SetUp();
        OpenWorld();
    }
    void TearDown() override {
        CloseWorld();
        LiveopsTest::TearDown();
    }

    // The screens, the popups and the wallet (of the store as it is).
    void OpenWorld() {
        OpenScreenWorld();
        audio = &RecordingAudio::Install();
        rt::Reachability::Set(rt::NetworkReachability::ReachableViaLocalAreaNetwork);
        WakeWallet();
        spin = LuckySpinPopupHandler::Build(popupRoot)->GetComponent<LuckySpinPopupHandler>();
        daily = DailyPopupHandler::Build(popupRoot)->GetComponent<DailyPopupHandler>();
        alert = BuildMember<RecordingPopup>(popupRoot, "AlertPopup", 10)->GetComponent<RecordingPopup>();
        InitScenes();
    }
    void CloseWorld() {
        RecordingAudio::Uninstall();
        CloseScreenWorld();
        results.clear();
    }

    static int32_t Count(const char* id) { return Vornhale::Wallet::GetItemCount(id); }
    static void SetCoins(int32_t coins) {
        const int32_t now = Count("coin");
        if (coins > now) Vornhale::Wallet::Gain("coin", coins - now, "test");
        if (coins < now) Vornhale::Wallet::Use("coin", now - coins, "test");
    }

    // The advertising manager, started; with the mediation stand-in its videos end with the
    // outcome a test sets (a few frames later), without it they answer "rewarded" at once.
    static rt::Ref<API::Ads::AdManager> AddAds(bool mediation = true) {
        rt::GameObject::Create("LogEventManager")->AddComponent<API::LogEvent::LogEventManager>(true);
        API::Ads::AdManager::SceneSettings s;
        if (mediation) {
            s.androidSetting.IsUseApplovin = true;
            s.androidSetting.SDK_KEY_APPLOVIN = "sdk-key";
            s.androidSetting.FULL_ID_APPLOVIN = "full-unit";
            s.androidSetting.REWARD_ID_APPLOVIN = "reward-unit";
        }
        auto m = rt::GameObject::Create("AdManager")->AddComponent<API::Ads::AdManager>(std::move(s));
        Frames(3);
        return m;
    }
    static rt::AdMediationStandIn& Mediation() { return *rt::AdMediation::StandIn(); }

    // Opens the popup and lets its show animation end.
    void Open(const char* name) {
        ASSERT_TRUE(Scene::ShowPopup(name, {}, [this](const rt::Value& r) { results.push_back(r); }));
        Frames(50);
    }
    static void Tap(const rt::Ref<rt::GameObject>& button) {
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->activeInHierarchy()) << button->name() << " is hidden";
        auto item = button->GetComponent<GlimUIItem>();
        ASSERT_TRUE(item) << button->name();
        item->SimulateClick();
    }
    static bool Shown(const rt::Ref<rt::GameObject>& go) { return go && go->activeInHierarchy(); }
    static std::string Text(const rt::Ref<rt::TextMesh>& t) { return t ? t->text() : "<none>"; }
    static void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
    // The local time as the stored texts write it.
    static std::string Stamp(TimePoint local) { return LuckySpinPopupHandler::FormatTime(local); }

    std::vector<std::string> Played(const std::vector<std::string>& keep) const {
        std::vector<std::string> out;
        for (const auto& c : audio->played)
            if (std::find(keep.begin(), keep.end(), c) != keep.end()) out.push_back(c);
        return out;
    }

    RecordingAudio* audio = nullptr;
    rt::Ref<LuckySpinPopupHandler> spin;
    rt::Ref<DailyPopupHandler> daily;
    rt::Ref<RecordingPopup> alert;
    std::vector<rt::Value> results;
};

}  // namespace plk::test
