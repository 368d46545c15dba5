#include "liveops/ShopManager.h"

#include <array>
#include <memory>
#include <string_view>
#include <utility>

#include "core/Context.h"
#include "core/StaticClass.h"
#include "data/DataContainer.h"
#include "data/Root.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/services/InAppPurchase.h"
#include "runtime/store/Store.h"
#include "services/AdManager.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

namespace {

[[maybe_unused]] const bool kReset = rt::Resets::Add("ShopManager", [] { ShopManager::Reset(); });

constexpr const char* kWhere = "iap";
constexpr std::array<const char*, 4> kBoosters{"beam", "rainbow", "lightning", "fire"};

// What each reward name of a pack description grants: coins, then this many of every booster.
struct RewardName {
    std::string_view name;
    int32_t coins;
    int32_t eachBooster;
};
constexpr RewardName kRewardNames[] = {
    {"Coin200", 200, 0},          {"Coin500", 500, 0},
    {"Coin2400", 2400, 0},        {"Coin5000", 5000, 0},
    {"Coin11000", 11000, 0},      {"PopBundle", 200, 3},
    {"GreatBundle", 500, 3},      {"MightyBundle", 2400, 6},
    {"SuperiorBundle", 5000, 12}, {"LegendaryBundle", 11000, 24},
};
constexpr std::string_view kAdFree = "AdFree";

// The shop's pack indices and the catalogue item each grants; index 6 switches adverts off.
constexpr int32_t kAdsOffIndex = 6;
constexpr std::array<const char*, 12> kPackItems{"200coins",    "500coins",     "1000coins",      "2400coins",
                                                 "5000coins",   "11000coins",   nullptr,          "popbundle",
                                                 "greatbundle", "mightybundle", "superiorbundle", "legendarybundle"};
// The store product that reaches index 6.
constexpr std::string_view kAdFreeProduct = "adfree";

bool AdsOn() {
    if (const auto& ads = API::Ads::AdManager::Ins) return ads->CanShowAds();
    return rt::Store::GetInt(StaticClass::REMOVE_ADS, 0) == 0;
}

void AdsOff() {
    if (const auto& ads = API::Ads::AdManager::Ins)
        ads->RemoveAds();
    else
        rt::Store::SetInt(StaticClass::REMOVE_ADS, 1);  // the flag the advert manager reads when it comes
}

std::shared_ptr<Vornhale::ShopItem> CatalogueItem(std::string_view id) {
    const auto& holder = Vornhale::Context::Tillmoor;
    return holder ? holder->GetShopItemByID(id) : nullptr;
}

Data::UserDataRecord* UserRecord() {
    auto root = DataContainer::HasData() ? DataContainer::Data() : nullptr;
    return root && root->userdata ? &root->userdata->record() : nullptr;
}

// Paid contents must survive a crash right after the purchase: the wallet save also flushes the
// store (and with it the adverts-off flag).
void SaveGrant() {
    if (!Vornhale::Wallet::Save()) {
        rt::Log::Error("ShopManager : the wallet could not be saved after a purchase");
        rt::Store::Save();
    }
}

// The end of every completed purchase: the announcement the offer popups wait for, then the
// first-purchase flag (and the holiday pack's own flag) in the user record, saved.
void FinishPurchase(bool holidayPack) {
    ShopManager::OnBuyInAppComplete.Invoke(true);
    Data::UserDataRecord* rec = UserRecord();
    if (!rec) {
        rt::Log::Warning("ShopManager : no user data; the purchase flags stay as they were");
        return;
    }
    bool changed = false;
    if (holidayPack && !rec->isBuyHolidayPack) {
        rec->isBuyHolidayPack = true;
        changed = true;
    }
    if (rec->isFirstBuyIAP) {
        rec->isFirstBuyIAP = false;
        changed = true;
    }
    if (!changed) return;
    DataContainer::Data()->userdata->SaveContext();
    rt::Store::Save();
}

// The products that do not complete through a pack index: their catalogue rewards, in order.
bool CompleteFromCatalogue(const std::string& id) {
    const auto item = CatalogueItem(id);
    if (!item) {
        rt::Log::Error("Shop.Buy : the catalogue lost \"" + id + "\" during its purchase; nothing granted");
        return false;
    }
    Vornhale::Wallet::Gain(*item, kWhere);
    SaveGrant();
    // A bundle holds no marker in the wallet: its popup-state key is what keeps the map from
    // offering it again, so it is stored here, whether or not the bundle's popup is still open
    // when the purchase completes.
    static const std::pair<const char*, const char*> kBundleStateKeys[] = {
        {"rookiepack", "ROOKIE_PACK_POPUP"}, {"expertpack", "EXPERT_PACK_POPUP"}, {"masterpack", "MASTER_PACK_POPUP"}};
    for (const auto& [bundle, key] : kBundleStateKeys)
        if (id == bundle) {
            rt::Store::SetInt(key, 2);
            rt::Store::Save();
        }
    FinishPurchase(id == Liveops::Shop::HOLIDAY_PACK);
    return true;
}

}  // namespace

// --- IAPManager --------------------------------------------------------------------------------

void IAPManager::GainCoin(int32_t n) { Vornhale::Wallet::Gain("coin", n, kWhere); }

void IAPManager::GainItem(int32_t n) {
    for (const char* id : kBoosters) Vornhale::Wallet::Gain(id, n, kWhere);
}

void IAPManager::PurchaseReward(const API::IAP::IAPInfo& pack) {
    for (const API::IAP::IAPRewardInfo& reward : pack.rewardInfos) {
        if (reward.itemName == kAdFree) {
            if (AdsOn()) AdsOff();
            continue;
        }
        bool known = false;
        for (const RewardName& r : kRewardNames) {
            if (r.name != reward.itemName) continue;
            known = true;
            GainCoin(r.coins);
            if (r.eachBooster > 0) GainItem(r.eachBooster);
            break;
        }
        if (!known)
            rt::Log::Warning("IAPManager.PurchaseReward : unknown reward " + reward.itemName + "; nothing granted");
    }
    SaveGrant();
}

// --- ShopManager -------------------------------------------------------------------------------

void ShopManager::Awake() {
    Ins = rt::RefOf(this);
    rt::DontDestroyOnLoad(gameObjectRef());
}

void ShopManager::OnCompletePuchase(int32_t index) { CompletePack(index); }

void ShopManager::CompletePack(int32_t index) {
    rt::Log::Info("ShopManager.OnCompletePuchase : " + std::to_string(index));
    if (index == kAdsOffIndex) {
        AdsOff();
    } else if (index >= 0 && index < static_cast<int32_t>(kPackItems.size())) {
        const char* id = kPackItems[static_cast<size_t>(index)];
        if (const auto item = CatalogueItem(id))
            Vornhale::Wallet::Gain(*item, kWhere);
        else
            rt::Log::Error(std::string("ShopManager.OnCompletePuchase : the catalogue has no item \"") + id +
                           "\"; nothing granted");
    } else {
        rt::Log::Warning("ShopManager.OnCompletePuchase : no pack has index " + std::to_string(index));
    }
    SaveGrant();
    FinishPurchase(false);
}

void ShopManager::Reset() {
    Ins = {};
    // Cleared, not replaced: ids keep rising, so a popup's stale id never removes a newer handler.
    OnBuyInAppComplete.Clear();
}

// --- the purchase path -------------------------------------------------------------------------

namespace Liveops::Shop {

int32_t PackIndexOf(const std::string& shopItemId) {
    if (shopItemId == kAdFreeProduct) return kAdsOffIndex;
    for (size_t i = 0; i < kPackItems.size(); ++i)
        if (kPackItems[i] && shopItemId == kPackItems[i]) return static_cast<int32_t>(i);
    return -1;
}

void Buy(const std::string& shopItemId, std::function<void(bool)> done) {
    const auto item = CatalogueItem(shopItemId);
    auto refuse = [&](const std::string& why) {
        rt::Log::Error("Shop.Buy : " + why + "; nothing is bought");
        if (done) done(false);
    };
    if (!item) return refuse("no catalogue item \"" + shopItemId + "\"");
    if (!item->IsCashPrice()) return refuse("\"" + shopItemId + "\" is not sold for money");
    // A one-time product the player owns already must not be paid for twice.
    bool owned = !item->consumable && !item->IsSellable();
    if (shopItemId == kAdFreeProduct) owned = !AdsOn();
    if (shopItemId == HOLIDAY_PACK) {
        const Data::UserDataRecord* rec = UserRecord();
        owned = rec && rec->isBuyHolidayPack;
    }
    if (owned) return refuse("\"" + shopItemId + "\" is owned already");

    rt::PurchaseRequest request{item->productId.empty() ? item->id : item->productId, item->name,
                                "$" + item->GetServerPrice()};
    rt::InAppPurchase::Purchase(std::move(request), [shopItemId, done = std::move(done)](const rt::PurchaseResult& r) {
        if (!r.success()) {
            rt::Log::Info("Shop.Buy : " + shopItemId + " not bought (" + rt::PurchaseStatusName(r.status) + ")");
            ShopManager::OnBuyInAppComplete.Invoke(false);
            if (done) done(false);
            return;
        }
        const int32_t index = PackIndexOf(shopItemId);
        bool completed = true;
        if (index < 0)
            completed = CompleteFromCatalogue(shopItemId);
        else if (ShopManager::Ins)
            ShopManager::Ins->OnCompletePuchase(index);
        else
            ShopManager::CompletePack(index);
        if (done) done(completed);
    });
}

}  // namespace Liveops::Shop
