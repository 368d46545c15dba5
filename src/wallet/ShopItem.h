#pragma once
// One entry of the shop catalogue and the reward packages it grants.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vornhale {

class InventoryItem;

enum class ItemType : int32_t {
    Cash2Item = 0,    // sold for money in the store
    Action2Item = 1,  // obtained by an action in the game
};

enum class PriceType : int32_t { Cash = 0, Action = 1 };

// A data record that nothing reads.
struct Price {
    std::string name;
    std::string priceID;
};

class ShopItem {
public:
    class Package {
    public:
        std::string itemId;
        int32_t count = 0;

        Package() = default;
        Package(std::string id, int32_t c) : itemId(std::move(id)), count(c) {}
        bool IsInfinite() const;
        // The wallet's item of that id (Vornhale::Wallet::Get), or none.
        std::shared_ptr<InventoryItem> GetItem() const;
    };

    std::string id;
    ItemType type = ItemType::Cash2Item;
    std::string icon;  // sprite name
    bool consumable = false;
    std::string name;
    std::string description;
    bool enabled = true;
    std::vector<Package> rewards;
    std::string price;
    std::string serverPrice;
    // The store product id; for an action item "Button@Object.Message".
    std::string productId;

    // With no rewards: logs an error and answers false; else whether the first package is infinite.
    bool IsInfinite() const;
    bool IsSellable() const;
    bool IsCashPrice() const { return type == ItemType::Cash2Item; }
    bool IsTangibleItem() const { return type == ItemType::Cash2Item; }
    bool IsActionPrice() const { return type == ItemType::Action2Item; }
    PriceType GetPriceType() const { return IsCashPrice() ? PriceType::Cash : PriceType::Action; }

    const std::string& GetPrice() const { return price; }
    const std::string& GetServerPrice() const { return serverPrice.empty() ? price : serverPrice; }
    void SetServerPrice(std::string text) { serverPrice = std::move(text); }
    const std::string& GetPriceID() const { return productId; }

    // "buy" for a cash item; for an action item the parts of "Button@Object.Message", or the empty
    // text (and an error log) when the product id does not have that form.
    std::string GetBuyButtonName() const;
    std::string GetActionTarget() const;
    std::string GetActionMethod() const;

private:
    void LogMalformedAction() const;
};

}  // namespace Vornhale
