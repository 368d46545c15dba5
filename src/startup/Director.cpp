#include "startup/Director.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>

#include "audio/VHSound.h"
#include "audio/VHSoundHelper.h"
#include "core/DateText.h"
#include "core/Profile.h"
#include "data/DataContainer.h"
#include "data/DataSetLoader.h"
#include "data/Level.h"
#include "data/Package.h"
#include "data/Root.h"
#include "core/Context.h"
#include "core/NativeInterface.h"
#include "core/Platform.h"
#include "core/PlatformContext.h"
#include "runtime/input/Input.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/services/AdMediation.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"
#include "runtime/kernel/Resets.h"
#include "scene/Scene.h"
#include "services/AdManager.h"
#include "services/ControlCenter.h"
#include "services/RewardVideoAd.h"
#include "startup/MarrowdaleAlarm.h"
#include "ui/TextMeshEx.h"
#include "wallet/InventoryItem.h"
#include "wallet/ShopItem.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"
#include "wallet/WalletInstance.h"

namespace {

constexpr const char* kDataSetKey = "DataSet";
constexpr const char* kResetDataSetKey = "isResetDataSet1";
constexpr const char* kFirstRunKey = "first_run_time";
constexpr const char* kCoinMigrationKey = "CoinDataMigration";
constexpr const char* kHolidayEventKey = "HOLLYDAY_EVENT";
constexpr const char* kHolidayYearKey = "HOLLYDAY_YEAR";

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

std::shared_ptr<Data::Root> Tree() { return DataContainer::Data(); }

// The handler on the advertising service's interstitial close: the service it is on and the
// director that owns it (a second director, destroyed as a duplicate, leaves it alone).
struct InterstitialWatch {
    std::weak_ptr<rt::AdMediationService> service;
    int handler = 0;
    rt::Ref<Director> owner;
    void Stop() {
        if (auto s = service.lock(); s && handler) s->interstitial.hidden.Remove(handler);
        service.reset();
        handler = 0;
        owner = {};
    }
};
InterstitialWatch& Interstitials() {
    static InterstitialWatch watch;
    return watch;
}

std::shared_ptr<Data::Package> FirstPackage() {
    auto root = Tree();
    if (!root || !root->packages || root->packages->empty()) return nullptr;
    return root->packages->front();
}

std::shared_ptr<Data::Level> FirstLevelOf(const std::shared_ptr<Data::Package>& p) {
    if (!p || !p->levels || p->levels->empty()) return nullptr;
    return p->levels->front();
}

}  // namespace

// --- start-up ----------------------------------------------------------------------------------

void Director::Awake() {
    // The director's own wake handler: no singleton registration, no Init.
    rt::Input::SetMultiTouchEnabled(false);
    startSaves_.emplace();

    mergeHandler_ = DataSetLoader::OnMergeLevels.Add(
        [self = rt::RefOf(this)](const std::shared_ptr<Data::Root>& set, const std::shared_ptr<Data::Root>& master) {
            if (self) self->OnMergeLevels(set, master);
        });

    // Every interstitial the player closed counts towards the ads-free offer.
    if (!Interstitials().owner) {
        Interstitials().Stop();
        rt::AdMediationService& ads = rt::AdMediation::Service();
        Interstitials().service = ads.weak_from_this();
        Interstitials().owner = rt::RefOf(this);
        Interstitials().handler =
            ads.interstitial.hidden.Add([self = rt::RefOf(this)](const std::string&, const rt::AdInfo&) {
                if (self) self->OnCloseInterstitial();
            });
    }

    // One-time data-set reset for players who came from an older version.
    std::string storedSet = rt::Store::GetString(kDataSetKey, "");
    int32_t alreadyReset = rt::Store::GetInt(kResetDataSetKey, 0);
    bool oldUser = Vornhale::Profile::InstallVersion() != Vornhale::NativeInterface::GetBundleVersion();
    rt::Log::Info(fmt::format("Is he oldUser ? {} / Already Reset DataSet ? {} / dataset = {} /", TrueFalse(oldUser),
                              TrueFalse(alreadyReset != 0), storedSet));
    if (alreadyReset == 0 && oldUser) {
        rt::Store::SetInt(kResetDataSetKey, 1);
        rt::Store::SetString(kDataSetKey, "");
        rt::Store::Save();
        rt::Log::Info("Reset He's dataset O");
    } else {
        rt::Log::Info("Reset He's dataset X");
    }

    if (!DataSetLoader::Load()) {
        // The loader already named the missing resource; going on would only repeat that
        // error on every read of the tree.
        noLevelData_ = true;
        rt::Log::Error("Director : no level data; the start-up stops here.");
        return;
    }
    // The platform's start-up and its resumes from a game pause fetch the message service.
    Vornhale::Platform::SetControlCenterFetch([] { Vornhale::ControlCenter::GetControlCenterInfo(); });
    Vornhale::Platform::Init();

    Scene::SetTransitionName("Delay");
    Scene::SetSceneChangeTime(0.6f);
    Scene::SetEnableAndroidEscapeEvent(true);
    rt::Time::SetTargetFrameRate(60);

    InitLevelNumber();
    RewardVideoAd::Init();
    textMeshEx = GetComponent<TextMeshEx>();
    DataMigration();
    MoveToPlayScene();
}

void Director::MoveToPlayScene() {
    rt::Scene* loading = rt::SceneManager::GetSceneByName("Loading");
    rt::Log::Info(std::string("scene:") + (loading ? loading->name() : std::string("None")));
    if (loading && loading->isLoaded()) rt::SceneManager::UnloadScene("Loading");

    auto package = FirstPackage();
    auto level = FirstLevelOf(package);
    if (!package || !level) {
        // Without a data set there is nothing to play; the load already said why.
        rt::Log::Error("Director.MoveToPlayScene : no level data, no first screen.");
        return;
    }
    if (level->record().isClear) {
        BGMSetting();
        rt::Array param{rt::Value(false), rt::Value(false)};
        Scene::ChangeTo("LevelScene", rt::Value(std::move(param)));
        return;
    }
    auto root = Tree();
    root->currentPackage = package;
    root->currentLevel = level;
    rt::Dict param;
    param.Set("isEdit", rt::Value(false));
    param.Set("addMoveCount", rt::Value(int32_t{0}));
    Scene::ChangeTo("PlayScene", rt::Value(std::move(param)));
}

void Director::Start() {
    if (!noLevelData_) FirstFrame();
    EndStartSaves();
}

void Director::EndStartSaves() { startSaves_.reset(); }

void Director::FirstFrame() {
    clearCount = 0;
    SetMaxChannelForClip();
    // The device's native activity indicator has nothing to stop on this platform.

    walletHandler_ = Vornhale::Wallet::itemChangedCallback.Add(
        [self = rt::RefOf(this)](const std::shared_ptr<Vornhale::InventoryItem>& item, int32_t count) {
            if (self) self->OnChangedItem(item, count);
        });

    auto context = Vornhale::Context::VHPlatform;
    if (context && context->isFirstRun) {
        rt::Store::SetString(kFirstRunKey, Vornhale::DateText::Format(rt::Calendar::UtcNow()));
        rt::Store::Save();
    } else {
        std::string stored = rt::Store::GetString(kFirstRunKey, "");
        if (!stored.empty()) {
            auto when = Vornhale::DateText::Parse(stored);
            if (!when) {
                // An unreadable first-run time skips only the day event.
                rt::Log::Warning("Director : unreadable first_run_time \"" + stored + "\"");
            } else {
                auto days = std::chrono::duration_cast<std::chrono::hours>(rt::Calendar::UtcNow() - *when).count() / 24;
                if (days == 1 || days == 2 || days == 3 || days == 5 || days == 7) {
                    StartCoroutine(CoWaitAnalyticsInit([days] {
                        rt::Log::Info(fmt::format("Director : day {} event sent", days));
                    }));
                }
            }
        }
    }

    auto root = Tree();
    if (root && root->userdata) {
        auto& rec = root->userdata->record();
        if (!rec.isFirstPlay) {
            rec.isFirstPlay = true;
            root->userdata->SaveContext();
        }
    }

    // The package's unlock marks the level's as done: both are saved in the same commit, or a
    // crash between them would leave the first level locked for good.
    auto package = FirstPackage();
    if (package && package->record().locked) {
        if (auto level = FirstLevelOf(package)) {
            level->record().locked = false;
            level->SaveContext();
        }
        package->record().locked = false;
        package->SaveContext();
        rt::Store::Save();
    }
}

void Director::SetMaxChannelForClip() {
    VHSound::Instance().warnOnSkip = false;
    struct Cap {
        const char* clip;
        int voices;
    };
    static constexpr Cap caps[] = {
        {"bubble_pop1", 5},    {"bubble_fall", 3},    {"54_common fill", 3}, {"clear_bubbles1", 2},
        {"clear_bubbles2", 2}, {"clear_bubbles3", 2}, {"clear_bubbles4", 2}, {"clear_bubbles5", 2},
        {"clear_bubbles6", 2}, {"common_getcoin", 5}, {"reward_get", 1},     {"bubble_magic", 8},
    };
    for (const Cap& c : caps) VHSoundHelper::SetMaxChannelForClip(c.clip, c.voices);
}

rt::Task Director::CoWaitAnalyticsInit(std::function<void()> action) {
    while (!Vornhale::Platform::ServicesCheckFinished) co_await rt::NextFrame{};
    if (Vornhale::Platform::ServicesReady && action) action();
}

void Director::OnApplicationPause(bool paused) {
    // A pause before the first frame (the run stops, or the player leaves) saves what the wake
    // asked for with the pause's own saves.
    if (!paused) return;
    EndStartSaves();
    MarrowdaleAlarm::RegisterAlarm();
}

void Director::OnApplicationQuit() {
    EndStartSaves();
    SingletonComponent<Director>::OnApplicationQuit();
}

void Director::OnDestroy() {
    EndStartSaves();
    if (mergeHandler_) DataSetLoader::OnMergeLevels.Remove(mergeHandler_);
    if (walletHandler_) Vornhale::Wallet::itemChangedCallback.Remove(walletHandler_);
    mergeHandler_ = walletHandler_ = 0;
    if (Interstitials().owner.get() == this) Interstitials().Stop();
}

// --- holidays ----------------------------------------------------------------------------------

void Director::ResetHoliday() {
    if (rt::Store::HasKey(kHolidayYearKey)) rt::Store::DeleteKey(kHolidayYearKey);
    using namespace std::chrono;
    int year = static_cast<int>(year_month_day(floor<days>(rt::Calendar::LocalNow())).year());
    std::string now = std::to_string(year) + DirectorServices::HolidayTag();
    if (rt::Store::GetString(kHolidayEventKey, "") == now) return;
    auto root = Tree();
    if (root && root->userdata) {
        auto& rec = root->userdata->record();
        rec.isOpendHolidayPack = false;
        rec.isBuyHolidayPack = false;
        root->userdata->SaveContext();
    }
    rt::Store::SetString(kHolidayEventKey, now);
    rt::Store::Save();
}

// --- levels ------------------------------------------------------------------------------------

void Director::InitLevelNumber() {
    if (auto root = Tree()) DirectorServices::InitLevelNumber(*root);
}

std::shared_ptr<Data::Level> Director::GetLastLevel() {
    auto root = Tree();
    return root ? DirectorServices::GetLastLevel(*root) : std::make_shared<Data::Level>();
}

int32_t Director::GetLastLevelNumber() {
    auto root = Tree();
    return root ? DirectorServices::GetLastLevelNumber(*root) : 0;
}

void Director::OnMergeLevels(const std::shared_ptr<Data::Root>& target, const std::shared_ptr<Data::Root>& master) {
    DirectorServices::OnMergeLevels(target, master);
}

// --- migrations --------------------------------------------------------------------------------

void Director::DataMigration() {
    const std::string installVersion = Vornhale::Profile::InstallVersion();

    // Players of 1.0.1 and 1.0.2 past level 19 of the third package get the two levels before
    // it that an old data set could leave unplayable.
    // No mark to go with it: each level's own record says whether it was done, so a crash can
    // never apply it twice.
    if (installVersion == "1.0.1" || installVersion == "1.0.2") {
        auto root = Tree();
        auto level = [&](size_t packageIndex, size_t levelIndex) -> std::shared_ptr<Data::Level> {
            if (!root || !root->packages || root->packages->size() <= packageIndex) return nullptr;
            const auto& package = (*root->packages)[packageIndex];
            if (!package || !package->levels || package->levels->size() <= levelIndex) return nullptr;
            return (*package->levels)[levelIndex];
        };
        auto gate = level(2, 18);
        if (gate && !gate->record().locked) {
            for (size_t index : {size_t{17}, size_t{16}}) {
                auto skipped = level(2, index);
                if (!skipped) continue;
                auto& rec = skipped->record();
                if (rec.isClear) continue;
                rec.locked = false;
                rec.isClear = true;
                rec.starCount = 3;
                const auto& stars = skipped->boardCondition ? skipped->boardCondition->starScore : std::nullopt;
                rec.bestScore = stars && stars->size() > 2 ? (*stars)[2] : 0;
            }
        }
    }

    // Coins of old installs were worth a tenth: multiply them once. The key is set only when a
    // loaded wallet really took the gain; a wallet that is not there yet, or infinite coins,
    // leave the migration for a later start instead of marking it done with nothing gained.
    // The gain and its key are committed by the same save.
    if (GetVersionScore(installVersion) <= 10007 && rt::Store::GetInt(kCoinMigrationKey, 0) == 0) {
        auto coin = Vornhale::Wallet::IsValid() ? Vornhale::Wallet::Get("coin") : nullptr;
        const Vornhale::WalletInstance* wallet = Vornhale::Wallet::Peek();
        if (!Vornhale::Wallet::IsValid()) {
            rt::Log::Warning("Director.DataMigration : no wallet loaded, coin migration postponed.");
        } else if (!wallet->CanSave()) {
            rt::Log::Warning("Director.DataMigration : the wallet cannot be saved, coin migration postponed.");
        } else if (coin && coin->IsInfinite()) {
            rt::Log::Warning("Director.DataMigration : infinite coins are not migrated.");
        } else {
            // In 64 bits: nine times a large balance does not fit an int32. The balance stops at
            // the largest finite count, one below the value that reads as infinite.
            int64_t current = Vornhale::Wallet::GetItemCount("coin");
            int64_t target = std::min<int64_t>(current * 10, Vornhale::InventoryItem::MAX_FINITE_COUNT);
            int64_t gain = std::max<int64_t>(target - current, 0);
            Vornhale::Wallet::Gain("coin", static_cast<int32_t>(gain), "DATAMIGRATION");
            rt::Store::SetInt(kCoinMigrationKey, 1);
            Vornhale::Wallet::Save();
        }
    }

    ResetHoliday();
}

void Director::BGMSetting() {
    if (!VHSoundHelper::EnableBGM()) {
        VHSoundHelper::StopBGM(0, true, 0.5f);
    } else if (!VHSoundHelper::IsPlaying(bgmName)) {
        VHSoundHelper::PlayBGM(bgmName, 0, true, true);
    }
}

void Director::OnChangedItem(const std::shared_ptr<Vornhale::InventoryItem>& item, int32_t count) {
    if (!item) return;
    auto root = Tree();
    if (root && root->userdata) {
        auto& rec = root->userdata->record();
        if (rec.isFirstCoinPoor && item->id == "coin" && count < 0 && Vornhale::Wallet::GetItemCount("coin") < 100) {
            rec.isFirstCoinPoor = false;
            root->userdata->SaveContext();
        }
        if (rec.isFirstUseCoin && item->id == "coin" && count < 0) {
            rec.isFirstUseCoin = false;
            root->userdata->SaveContext();
        }
    }
    HandlePackageItem(item, count);
}

void Director::HandlePackageItem(const std::shared_ptr<Vornhale::InventoryItem>& item, int32_t) {
    if (!item || !item->id.ends_with("_pkg")) return;
    const std::string id = item->id;
    while (Vornhale::Wallet::GetItemCount(id) >= 1) {
        std::string shopId = id.substr(0, id.size() - 4);
        rt::Log::Info("shopItem: " + shopId);
        auto holder = Vornhale::Context::Tillmoor;
        auto shopItem = holder ? holder->GetShopItemByID(shopId) : nullptr;
        auto unit = Vornhale::Wallet::Get(id);
        // A conversion that cannot lower the count would never end: stop and keep the units.
        if (!shopItem) {
            rt::Log::Error("HandlePackageItem : no shop item " + shopId + "; the package stays in the wallet.");
            break;
        }
        if (unit && unit->IsInfinite()) {
            rt::Log::Error("HandlePackageItem : " + id + " is infinite and cannot be converted.");
            break;
        }
        for (const auto& reward : shopItem->rewards) Vornhale::Wallet::Gain(reward.itemId, reward.count, "PUSH_NOTIFICATION");
        Vornhale::Wallet::Use(id, 1, "PUSH_NOTIFICATION");
    }
    Vornhale::Wallet::Save();
}

void Director::SendAnalyticsLog(const std::string& message) {
    StartCoroutine(CoWaitAnalyticsInit([message] { rt::Log::Info("Director : analytics log sent : " + message); }));
}

void Director::OnCloseInterstitial(const rt::Value&, const rt::Value&) {
    auto ads = API::Ads::AdManager::Ins;
    if (!ads || !ads->CanShowAds()) return;
    ++closedInterstitials_;
    // A player who ticked "don't show again" is not asked any more.
    auto root = Tree();
    if (root && root->userdata && root->userdata->record().dontShowAdsFree) return;
    if (closedInterstitials_ == 2 || closedInterstitials_ == 5) Scene::QueuePopup("AdsFreePopup");
}

void Director::Reset() {
    textMeshEx.reset();
    clearCount = 0;
    closedInterstitials_ = 0;
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("Director", [] { Director::Reset(); });
}  // namespace
