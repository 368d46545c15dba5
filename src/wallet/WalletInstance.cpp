/*
 * Keeps item counts in memory and moves them to and from one JSON array in the key-value store.
 * The constructor seeds the list from the catalogue, then Load lays the stored counts over it, so
 * an item missing from the stored text keeps its starting count. Gains, uses and refunds edit the
 * shared items in place and report through Changed to the static Wallet's event. None of them
 * writes to the store: a change lasts only once Save has run, and Save refuses until Load has been
 * called.
 */
#include "wallet/WalletInstance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "wallet/InventoryItem.h"
#include "wallet/ShopItem.h"
#include "wallet/TillmoorContext.h"
#include "wallet/Wallet.h"

namespace Vornhale {

namespace {

constexpr const char* kLoadWarning = "Error loading wallet_inventory : the stored text is damaged";
constexpr const char* kNewWallet = "wallet_inventory not stored yet : a new wallet at the starting counts";

// Brings a 64-bit delta into the event's int32 range. Using -2147483648 gives a delta of
// 2147483648, which is reported as 2147483647.
int32_t SaturateInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// A stored count as int32, or false when the element is no number or lies outside the int32
// range (such a count was never written by Save, and reading it as infinite would be a gift).
bool DecodeCount(const nlohmann::json& j, int32_t& out) {
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // The parser stores 150 as unsigned and -1 as signed, and is_number_integer holds for both, so
    // unsigned values are kept out of this branch and compared in their own type below.
    if (j.is_number_integer() && !j.is_number_unsigned()) {
        int64_t v = j.get<int64_t>();
        if (v < lo || v > hi) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    if (j.is_number_unsigned()) {
        uint64_t v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(hi)) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    if (j.is_number_float()) {
        // Fractions are rounded before the range check, so 149.6 is read as 150. The check comes
        // before the cast because casting an out-of-range double is undefined.
        double v = std::nearbyint(j.get<double>());
        if (!std::isfinite(v) || v < lo || v > hi) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    return false;
}

}  // namespace

WalletInstance::WalletInstance(rt::Ref<TillmoorContext> holder) : holder_(std::move(holder)) {
    // Reads holder_ because the parameter has already been moved from.
    if (TillmoorContext* h = holder_.get()) {
        for (const auto& entry : h->inventoryItems)
            if (entry && entry->consumable) items_.push_back(std::make_shared<InventoryItem>(entry->id));
    }
}

bool WalletInstance::Load() {
    // Set before Apply, whose change events may run handlers that read this wallet; otherwise
    // their reads would log an unloaded access.
    loaded_ = true;
    Apply(rt::Store::GetString(STORE_KEY, ""));
    if (Wallet::Peek()) Wallet::loadingDoneCallback.Invoke();
    return true;
}

void WalletInstance::Apply(std::string_view storedText) {
    if (storedText.empty()) {
        rt::Log::Info(kNewWallet);
        return;
    }
    // With exceptions off, bad JSON gives a discarded value, which is not an array, so damaged
    // text ends in the warning below with all counts untouched.
    nlohmann::json j = nlohmann::json::parse(storedText, nullptr, /*allow_exceptions=*/false);
    if (!j.is_array()) {
        rt::Log::Warning(kLoadWarning);
        return;
    }
    // An odd length means an id without a count. For ["coin", 150, "fire"] the loop applies coin,
    // stops before fire, and the warning is logged once at the end.
    bool malformed = j.size() % 2 != 0;
    for (size_t i = 0; i + 1 < j.size(); i += 2) {
        const auto& idj = j[i];
        int32_t count = 0;
        if (!idj.is_string() || !DecodeCount(j[i + 1], count)) {
            malformed = true;
            continue;
        }
        const std::string& id = idj.get_ref<const std::string&>();
        // An id that appears twice finds the same item again, so the later count wins and each
        // pair fires its own event.
        ItemPtr item = Find(id);
        if (!item) {
            TillmoorContext* h = holder_.get();
            // Only ids outside the seeded list get here, such as non-consumables. One the
            // catalogue does not know is dropped, so the next successful Save no longer contains
            // it.
            if (!h || !h->GetInventoryItemByID(id)) {
                rt::Log::Warning("Wallet.Load ItemID Not Found : " + id);
                continue;
            }
            item = std::make_shared<InventoryItem>(id);
            items_.push_back(item);
        }
        item->count = count;
        // Reports the whole loaded count, not the difference from the starting count.
        Changed(item, count);
    }
    if (malformed) rt::Log::Warning(kLoadWarning);
}

std::string WalletInstance::Encode() const {
    std::string out = "[";
    bool first = true;
    for (const auto& item : items_) {
        if (!first) out += ", ";
        first = false;
        // dump quotes and escapes the id; the replace handler substitutes invalid UTF-8, where the
        // default one would throw in the middle of a save.
        out += nlohmann::json(item->id).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += ", ";
        out += std::to_string(item->count);
    }
    out += "]";
    return out;
}

bool WalletInstance::CanSave() const {
    TillmoorContext* h = holder_.get();
    return loaded_ && !(h && h->catalogueFailed);
}

bool WalletInstance::Save() {
    if (!loaded_) {
        rt::Log::Error("Can't Save non initialized Wallet");
        return false;
    }
    if (!CanSave()) {
        // Without its catalogue the wallet dropped every stored item it could not place; saving
        // it would write that loss over the player's real wallet.
        rt::Log::Error("Wallet.Save : the catalogue did not load; the wallet is not saved and the stored "
                       "wallet_inventory stays as it was");
        return false;
    }
    // SetString only hands over the text; the result returned is that of the flush that follows.
    rt::Store::SetString(STORE_KEY, Encode());
    return rt::Store::Save();
}

// Only logs. The caller carries on and works with the starting counts.
void WalletInstance::CheckLoaded() const {
    if (!loaded_) rt::Log::Error("Accessing Unloaded Wallet");
}

WalletInstance::ItemPtr WalletInstance::Find(std::string_view id) const {
    for (const auto& item : items_)
        if (item->id == id) return item;
    return nullptr;
}

// Adds an unknown id without asking the catalogue, and the push_back may reallocate items_.
WalletInstance::ItemPtr WalletInstance::FindOrAdd(const std::string& id) {
    if (ItemPtr item = Find(id)) return item;
    auto item = std::make_shared<InventoryItem>(id);
    items_.push_back(item);
    return item;
}

// Peek is used rather than current so that a wallet changed before it is made current stays silent
// instead of logging an error.
void WalletInstance::Changed(const ItemPtr& item, int64_t delta) {
    if (Wallet::Peek()) Wallet::itemChangedCallback.Invoke(item, SaturateInt32(delta));
}

WalletInstance::ItemPtr WalletInstance::Get(std::string_view id) const {
    CheckLoaded();
    return Find(id);
}

int32_t WalletInstance::GetItemCount(std::string_view id) const {
    CheckLoaded();
    ItemPtr item = Find(id);
    return item ? item->count : 0;
}

const std::vector<WalletInstance::ItemPtr>& WalletInstance::inventory() const {
    CheckLoaded();
    // This is the live list, so iterators into it must not be held across a call that can add an
    // item, such as Gain.
    return items_;
}

bool WalletInstance::hasNonConsumable() const {
    return std::any_of(items_.begin(), items_.end(),
                       [](const ItemPtr& i) { return !i->consumable && i->count > 0; });
}

void WalletInstance::Gain(const std::string& inventoryItemId, int32_t count, std::string_view) {
    CheckLoaded();
    rt::Log::Info("wallet.Gain : " + inventoryItemId + "  count:" + std::to_string(count));
    ItemPtr item = FindOrAdd(inventoryItemId);
    // A finite count saturates: past the int32 range it would wrap negative, which reads as infinite.
    if (!item->IsInfinite()) item->count = InventoryItem::ClampFinite(int64_t{item->count} + count);
    // Fires with the requested count even when the item is infinite or the sum was clamped.
    Changed(item, count);
}

void WalletInstance::Gain(const ShopItem& shopItem, std::string_view) {
    CheckLoaded();
    rt::Log::Info("wallet.Gain : " + shopItem.id);
    for (const auto& pkg : shopItem.rewards) {
        ItemPtr item = FindOrAdd(pkg.itemId);
        // An infinite package overwrites the count, since its marker is not an amount to add. A
        // finite package leaves an infinite item as it is.
        if (pkg.IsInfinite())
            item->count = pkg.count;
        else if (!item->IsInfinite())
            item->count = InventoryItem::ClampFinite(int64_t{item->count} + pkg.count);
        Changed(item, pkg.count);
    }
}

bool WalletInstance::Use(const std::string& id, int32_t count, std::string_view) {
    CheckLoaded();
    ItemPtr item = Find(id);
    if (!item) {
        rt::Log::Error("Wallet Error : Use of non-existing item [" + id + "]");
        return false;
    }
    if (item->count == 0) return false;
    // An infinite item is never reduced, so this succeeds without firing an event.
    if (item->IsInfinite()) return true;
    item->count = InventoryItem::ClampFinite(int64_t{item->count} - count);
    // Reports the amount asked for: using 8 of 5 leaves 0 but reports -8. Widening before the
    // negation avoids int32 overflow.
    Changed(item, -int64_t{count});
    return true;
}

void WalletInstance::Refund(const ShopItem& shopItem) {
    CheckLoaded();
    rt::Log::Info("wallet.Refund : " + shopItem.id);
    for (const auto& pkg : shopItem.rewards) {
        ItemPtr item = Find(pkg.itemId);
        // Find rather than FindOrAdd, so a refund never adds an item to the wallet.
        if (!item) continue;
        if (pkg.IsInfinite()) {
            TillmoorContext* h = holder_.get();
            // The count from before an infinite grant is not kept, so the item goes back to its
            // catalogue count, or stays unchanged when there is no entry.
            if (auto entry = h ? h->GetInventoryItemByID(pkg.itemId) : nullptr) item->count = entry->count;
        } else if (!item->IsInfinite()) {
            item->count = InventoryItem::ClampFinite(int64_t{item->count} - pkg.count);
        }
        Changed(item, -int64_t{pkg.count});
    }
}

void WalletInstance::MigrationFromBalanceToInventory(const std::string& inventoryItemId) {
    ItemPtr item = Find(inventoryItemId);
    // Copies the old balance only into an item that exists and stands at exactly 0, so a count
    // already held is not overwritten. It fires no event and does not save.
    if (item && item->count == 0) item->count = rt::Store::GetInt("wallet_balance", 0);
}

}  // namespace Vornhale
