#pragma once
// The player's wallet: the items in the order they were added, kept in the key-value store as
// one JSON array under "wallet_inventory": ["coin", 150, "fire", 2].
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/kernel/Object.h"

class TillmoorContext;

namespace Vornhale {

class InventoryItem;
class ShopItem;

class WalletInstance {
public:
    using ItemPtr = std::shared_ptr<InventoryItem>;
    static constexpr const char* STORE_KEY = "wallet_inventory";

    // One item per consumable catalogue entry of `holder`, in catalogue order, at its starting count.
    explicit WalletInstance(rt::Ref<TillmoorContext> holder);

    const rt::Ref<TillmoorContext>& holder() const { return holder_; }
    bool loaded() const { return loaded_; }

    // Reads "wallet_inventory" and applies it; fires loadingDoneCallback. Always true.
    bool Load();
    // Writes every item, id then count, and flushes the store. False before Load, when the
    // store's save failed, and (without writing) when the holder's catalogue did not load.
    bool Save();
    // Loaded, with a catalogue that did load.
    bool CanSave() const;

    ItemPtr Get(std::string_view id) const;
    int32_t GetItemCount(std::string_view id) const;
    const std::vector<ItemPtr>& inventory() const;
    bool hasNonConsumable() const;

    void Gain(const std::string& inventoryItemId, int32_t count, std::string_view where = {});
    void Gain(const ShopItem& shopItem, std::string_view where = {});
    // Spending more than the count succeeds and leaves 0: callers test GetItemCount first.
    bool Use(const std::string& id, int32_t count, std::string_view where = {});
    void Refund(const ShopItem& shopItem);
    void MigrationFromBalanceToInventory(const std::string& inventoryItemId);

    // Applies the text of a stored array (the work of Load, without the loaded flag). Pairs that
    // decode are kept even when others in the array do not.
    void Apply(std::string_view storedText);
    // The stored text of the current items.
    std::string Encode() const;

private:
    void CheckLoaded() const;
    ItemPtr Find(std::string_view id) const;
    ItemPtr FindOrAdd(const std::string& id);
    static void Changed(const ItemPtr& item, int64_t delta);

    rt::Ref<TillmoorContext> holder_;
    std::vector<ItemPtr> items_;
    bool loaded_ = false;
};

}  // namespace Vornhale
