#pragma once
// The static face of the wallet that every other part uses. Each call reads `current`; before
// the catalogue holder has woken there is none, and the call logs "Wallet.current is null" and
// answers 0, none or false.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/kernel/ServiceEvent.h"
#include "wallet/InventoryItem.h"
#include "wallet/ShopItem.h"
#include "wallet/WalletInstance.h"

namespace Vornhale {

class Wallet {
public:
    using ItemPtr = std::shared_ptr<InventoryItem>;

    // The wallet in use, or none (logged as an error).
    static std::shared_ptr<WalletInstance> current();
    // Saves the wallet in use first when it is loaded, then replaces it.
    static void SetCurrent(std::shared_ptr<WalletInstance> wallet);

    static const std::vector<ItemPtr>& inventory();
    static ItemPtr Get(std::string_view id);
    static int32_t GetItemCount(std::string_view id);
    // `where` names the source of the change ("clear", "iap", ...); it has no effect.
    static void Gain(const std::string& inventoryItemId, int32_t count, std::string_view where = {});
    static void Gain(const ShopItem& shopItem, std::string_view where = {});
    static bool Use(const std::string& id, int32_t count, std::string_view where = {});
    static void Refund(const ShopItem& shopItem);
    static bool Save();
    static void MigrationFromBalanceToInventory(const std::string& inventoryItemId);
    static bool hasNonConsumable();
    // A wallet is current and loaded (no log).
    static bool IsValid();

    // (item, signed amount of the change); fires only while a wallet is current. Screens add a
    // handler when they open and remove it by its id when they close.
    static inline rt::ServiceEvent<const ItemPtr&, int32_t> itemChangedCallback;
    static inline rt::ServiceEvent<> loadingDoneCallback;

    // Drops the current wallet without saving and removes every handler (tests, shutdown).
    static void Reset();
    // The current wallet without the null log.
    static WalletInstance* Peek();
};

}  // namespace Vornhale
