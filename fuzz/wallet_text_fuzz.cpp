// Fuzzes the wallet's stored-text reader: no exception, no crash, counts stay in the int32 range,
// and what the wallet writes back reads back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "wallet/InventoryItem.h"
#include "wallet/TillmoorContext.h"
#include "wallet/WalletInstance.h"

namespace {

TillmoorCatalogue Catalogue() {
    TillmoorCatalogue c;
    for (const char* id : {"coin", "fire", "lightning", "rainbow", "beam", "adfree"}) {
        auto item = std::make_shared<Vornhale::InventoryItem>(id);
        item->count = 3;
        item->consumable = std::string(id) != "adfree";
        c.inventoryItems.push_back(item);
    }
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static rt::Ref<TillmoorContext> holder = [] {
        rt::Log::SetEnabled(false);
        rt::Store::OpenMemory();
        rt::Engine::Reset();
        return TillmoorContext::CreateHolder(Catalogue());
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        Vornhale::WalletInstance first(holder);
        first.Apply(text);
        const std::string saved = first.Encode();
        Vornhale::WalletInstance again(holder);
        again.Apply(saved);
        if (again.Encode() != saved) std::abort();
    } catch (...) {
        std::abort();  // a stored text must never throw out of the reader
    }
    return 0;
}
