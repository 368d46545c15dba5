#pragma once
// Pack contents: what a bought pack puts into the wallet, by the pack description's reward
// names (IAPManager) or by the shop's pack index through the catalogue (ShopManager, which also
// announces the completion the offer popups wait for). Liveops::Shop::Buy is how the game's
// buy buttons start a purchase: there is no app store here, so it goes through the runtime's
// purchase stand-in and then completes along the path the catalogue gives the product.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/kernel/Event.h"
#include "runtime/kernel/Object.h"

namespace API::IAP {

struct IAPRewardInfo {
    std::string itemName;
    int32_t itemNum = 0;  // not used by the grant: the amounts come from the reward name
};

struct IAPInfo {
    std::string productId;
    std::vector<IAPRewardInfo> rewardInfos;
};

}  // namespace API::IAP

class IAPManager {
public:
    // Grants every reward name of the pack in order (source "iap"). Does not save the wallet.
    static void PurchaseReward(const API::IAP::IAPInfo& pack);
    static void GainCoin(int32_t n);
    static void GainItem(int32_t n);  // n of each of "beam", "rainbow", "lightning", "fire"
};

class ShopManager : public rt::Component {
    RT_COMPONENT(ShopManager, rt::Component, "ShopManager")
public:
    static inline rt::Ref<ShopManager> Ins;
    static inline rt::Event<bool> OnBuyInAppComplete;

    void Awake() override;
    // Grants the catalogue item of pack index 0..11 (6: adverts off), saves the wallet, announces
    // the completion, clears the first-purchase flag.
    void OnCompletePuchase(int32_t index);
    // The same without a ShopManager in the scene (the purchase path completes through it).
    static void CompletePack(int32_t index);

    static void Reset();  // registered with rt::Resets
};

namespace Liveops::Shop {

// Starts the purchase of the catalogue's shop item `shopItemId` for money. `done` (optional) is
// called once with whether the purchase completed; a completed purchase has put the contents
// into the wallet, saved it and announced OnBuyInAppComplete(true) before `done` runs.
// A purchase that does not complete (cancelled, declined, unknown id) calls `done(false)` and
// grants nothing; one the store answered announces OnBuyInAppComplete(false) too.
void Buy(const std::string& shopItemId, std::function<void(bool)> done = {});

// The pack index a money product completes through (ShopManager::OnCompletePuchase), or -1 for
// the products that complete through their catalogue rewards.
int32_t PackIndexOf(const std::string& shopItemId);

// The holiday pack's catalogue id; its purchase also sets the user record's isBuyHolidayPack.
inline constexpr const char* HOLIDAY_PACK = "holidaypack";

}  // namespace Liveops::Shop
