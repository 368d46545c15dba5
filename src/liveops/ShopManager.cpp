// Stub: pack contents and the purchase path; replaced wholesale by the shop's owner.
#include "liveops/ShopManager.h"

#include "runtime/kernel/Resets.h"

namespace {
[[maybe_unused]] const bool kReset = rt::Resets::Add("ShopManager", [] { ShopManager::Reset(); });
}  // namespace

void IAPManager::PurchaseReward(const API::IAP::IAPInfo&) {}
void IAPManager::GainCoin(int32_t) {}
void IAPManager::GainItem(int32_t) {}

void ShopManager::Awake() { Ins = rt::RefOf(this); }
void ShopManager::OnCompletePuchase(int32_t) { OnBuyInAppComplete.Invoke(true); }
void ShopManager::Reset() {
    Ins = {};
    OnBuyInAppComplete = {};
}

namespace Liveops::Shop {
void Buy(const std::string&, std::function<void(bool)> done) {
    if (done) done(false);
}
}  // namespace Liveops::Shop
