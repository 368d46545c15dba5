/*
 * Answers the shop's questions about one catalogue entry: whether it can be sold now, whether its
 * reward is infinite, and which button, object and message an action item names. Ownership is
 * looked up through the current wallet on each call, so the sellable answer changes as items are
 * gained or used. The action texts are cut from the product id each time, and a malformed id is
 * logged and gives an empty text.
 */
#include "wallet/ShopItem.h"

#include <string_view>

#include "runtime/kernel/Log.h"
#include "wallet/InventoryItem.h"
#include "wallet/Wallet.h"

namespace Vornhale {

namespace {

// The parts of `s` split at every `sep`, empty parts kept.
std::vector<std::string_view> Split(std::string_view s, char sep) {
    // There is one part more than there are separators: "a@b" gives two, "a@" gives "a" and an
    // empty part, and an empty text gives one empty part. The views point into the caller's text,
    // which must outlive them.
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t at = s.find(sep, start);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace

bool ShopItem::Package::IsInfinite() const { return InventoryItem::IsInfiniteCount(count); }

std::shared_ptr<InventoryItem> ShopItem::Package::GetItem() const { return Wallet::Get(itemId); }

bool ShopItem::IsInfinite() const {
    if (rewards.empty()) {
        rt::Log::Error("ShopItem \"" + id + "\" rewards is not set");
        return false;
    }
    return rewards.front().IsInfinite();
}

// Only the first reward decides. A consumable can be bought again, a non-consumable only while its
// count is zero, and an infinite item not at all; an entry without rewards or with an item the
// wallet does not give stays sellable.
bool ShopItem::IsSellable() const {
    if (!enabled) return false;
    if (rewards.empty()) return true;
    auto item = Wallet::Get(rewards.front().itemId);
    if (!item) return true;
    if (item->IsInfinite()) return false;
    return item->consumable || item->count <= 0;
}

void ShopItem::LogMalformedAction() const {
    rt::Log::Error("Action ShopItem \"" + id +
                   "\" PriceID is mal formrmed \n Valid Format : [ButtonName]@[ObjectName].[MessageName]");
}

std::string ShopItem::GetBuyButtonName() const {
    if (IsCashPrice()) return "buy";
    // Exactly one '@' is required; a second one gives three parts and is refused.
    auto parts = Split(productId, '@');
    if (parts.size() != 2) {
        LogMalformedAction();
        return {};
    }
    return std::string(parts[0]);
}

std::string ShopItem::GetActionTarget() const {
    if (IsCashPrice()) return "buy";
    auto parts = Split(productId, '@');
    if (parts.size() != 2) {
        LogMalformedAction();
        return {};
    }
    auto inner = Split(parts[1], '.');
    if (inner.size() != 2) {
        LogMalformedAction();
        return {};
    }
    return std::string(inner[0]);
}

std::string ShopItem::GetActionMethod() const {
    if (IsCashPrice()) return "buy";
    auto parts = Split(productId, '.');
    if (parts.size() != 2) {
        LogMalformedAction();
        return {};
    }
    return std::string(parts[1]);
}

}  // namespace Vornhale
