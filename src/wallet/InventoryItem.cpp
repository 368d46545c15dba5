/*
 * Fills a wallet item from the catalogue entry with the same id and narrows counts to the finite
 * range; the catalogue is consulted only during construction, so the holder must be registered
 * before.
 */
#include "wallet/InventoryItem.h"

#include "wallet/TillmoorContext.h"

namespace Vornhale {

InventoryItem::InventoryItem(std::string itemId) : id(std::move(itemId)), hidden(false) {
    TillmoorContext* holder = Context::Tillmoor.get();
    if (!holder) return;
    auto entry = holder->GetInventoryItemByID(id);
    if (!entry) return;
    name = entry->name;
    consumable = entry->consumable;
    hidden = entry->hidden;
    count = entry->count < 0 ? INFINITE_COUNT : entry->count;
}

// The 64-bit parameter lets a caller add or subtract two int32 counts without overflow before
// clamping.
int32_t InventoryItem::ClampFinite(int64_t c) {
    if (c < 0) return 0;
    if (c > MAX_FINITE_COUNT) return MAX_FINITE_COUNT;
    return static_cast<int32_t>(c);
}

}  // namespace Vornhale
