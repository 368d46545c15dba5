#pragma once
// One countable item of the wallet: coins, a booster, or the marker of a bought offer.
#include <cstdint>
#include <string>

namespace Vornhale {

class InventoryItem {
public:
    // The largest int32 marks an infinite item (so does any negative count).
    static constexpr int32_t INFINITE_COUNT = 2147483647;
    // A finite count never grows past this: one more would read as infinite.
    static constexpr int32_t MAX_FINITE_COUNT = 2147483646;

    std::string id;
    std::string name;
    int32_t count = 0;
    bool consumable = false;
    bool hidden = true;

    InventoryItem() = default;
    // Copies the entry of the registered catalogue holder (Vornhale::Context::Tillmoor) with that
    // id, a negative catalogue count becoming INFINITE_COUNT; an id the catalogue lacks gives an
    // item with only the id set (count 0, not consumable, not hidden).
    explicit InventoryItem(std::string id);

    bool IsInfinite() const { return IsInfiniteCount(count); }
    static bool IsInfiniteCount(int64_t c) { return c == INFINITE_COUNT || c < 0; }
    // `c` forced into the finite range [0, MAX_FINITE_COUNT].
    static int32_t ClampFinite(int64_t c);
};

}  // namespace Vornhale
