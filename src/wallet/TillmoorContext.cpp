/*
 * Turns catalogue JSON into inventory and shop items, and ties the wallet's life to that of a
 * scene component. On waking, the holder fills its lists if both are empty, registers itself, then
 * creates, installs and loads the wallet; pausing and quitting save it. Parsing is lenient: a bad
 * entry is dropped and a bad member falls back to its default, so one mistake does not lose the
 * rest of the catalogue. The lists are shared with callers by counted pointers, so a change to a
 * returned item changes the catalogue entry itself.
 */
#include "wallet/TillmoorContext.h"

#include <limits>

#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "wallet/Wallet.h"
#include "wallet/WalletInstance.h"

using Vornhale::InventoryItem;
using Vornhale::ShopItem;

namespace {

using Json = nlohmann::ordered_json;

std::string Text(const Json& o, const char* key, std::string def = {}) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : def;
}

bool Flag(const Json& o, const char* key, bool def) {
    auto it = o.find(key);
    return it != o.end() && it->is_boolean() ? it->get<bool>() : def;
}

// The limits are tested before the cast, because converting a double outside the int32 range is
// undefined. A fraction is cut toward zero, 2.9 giving 2, and a count at or above the largest
// int32 becomes that value, which InventoryItem reads as infinite.
int32_t Count(const Json& o, const char* key, int32_t def) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return def;
    double v = it->get<double>();
    if (v >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// The type may be written as the name "Action2Item" or as the integer 1; a missing or unknown
// value makes a cash item.
Vornhale::ItemType Type(const Json& o) {
    auto it = o.find("type");
    if (it == o.end()) return Vornhale::ItemType::Cash2Item;
    if (it->is_string() && it->get<std::string>() == "Action2Item") return Vornhale::ItemType::Action2Item;
    if (it->is_number_integer() && it->get<int64_t>() == 1) return Vornhale::ItemType::Action2Item;
    return Vornhale::ItemType::Cash2Item;
}

// The pointer leads into the given JSON value and is valid only while that value lives unchanged.
// A missing key and a member that is not an array both give null.
const Json* Array(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_array() ? &*it : nullptr;
}

}  // namespace

TillmoorContext::TillmoorContext(TillmoorCatalogue catalogue)
    : inventoryItems(std::move(catalogue.inventoryItems)), shopItems(std::move(catalogue.shopItems)) {}

std::shared_ptr<ShopItem> TillmoorContext::GetShopItemByID(std::string_view id) const {
    // A linear scan that passes over null entries; with duplicate ids the earlier entry hides the
    // later one.
    for (const auto& s : shopItems)
        if (s && s->id == id) return s;
    return nullptr;
}

std::shared_ptr<InventoryItem> TillmoorContext::GetInventoryItemByID(std::string_view id) const {
    for (const auto& i : inventoryItems)
        if (i && i->id == id) return i;
    return nullptr;
}

void TillmoorContext::Awake() {
    // One filled list is enough to prevent the read, so lists given to the constructor are not
    // replaced.
    if (inventoryItems.empty() && shopItems.empty() && !catalogueResource.empty()) {
        TillmoorCatalogue c = LoadCatalogue(catalogueResource);
        inventoryItems = std::move(c.inventoryItems);
        shopItems = std::move(c.shopItems);
        // Only inventory items count here: a catalogue with shop items alone is still a failure,
        // since the wallet would have no known items to match its stored counts against.
        catalogueFailed = inventoryItems.empty();
        if (catalogueFailed)
            rt::Log::Error("TillmoorContext : catalogue " + catalogueResource +
                           " has no inventory items; the wallet is not saved in this run");
    }
    auto self = rt::RefOf(this);
    // Registration comes before the wallet is built and loaded, because an InventoryItem made from
    // an id looks up its entry through this context.
    Vornhale::Context::Tillmoor = self;
    auto wallet = std::make_shared<Vornhale::WalletInstance>(self);
    // Installing the wallet first saves a loaded predecessor, so that save is done before the new
    // wallet loads. It also means that code reaching the wallet through the static Wallet calls
    // during the load finds this instance.
    Vornhale::Wallet::SetCurrent(wallet);
    wallet->Load();
}

void TillmoorContext::OnApplicationPause(bool paused) {
    // Only the start of a pause saves. The validity test keeps a wallet that has not finished
    // loading from being saved, and avoids the error logged when there is none.
    if (paused && Vornhale::Wallet::IsValid()) Vornhale::Wallet::Save();
}

void TillmoorContext::OnApplicationQuit() {
    if (Vornhale::Wallet::IsValid()) Vornhale::Wallet::Save();
}

// The empty catalogue leaves both lists empty, so the holder reads its default resource when it
// wakes.
rt::Ref<TillmoorContext> TillmoorContext::CreateHolder() { return CreateHolder(TillmoorCatalogue{}); }

rt::Ref<TillmoorContext> TillmoorContext::CreateHolder(TillmoorCatalogue catalogue) {
    auto go = rt::GameObject::Create("TillmoorContext");
    go->SetAsFirstSibling();
    return go->AddComponent<TillmoorContext>(std::move(catalogue));
}

TillmoorCatalogue TillmoorContext::LoadCatalogue(std::string_view resourceName) {
    auto j = rt::Resources::LoadJson(resourceName);
    if (!j) {
        rt::Log::Error("TillmoorContext : catalogue " + std::string(resourceName) + " not found");
        return {};
    }
    return ParseCatalogue(*j, resourceName);
}

TillmoorCatalogue TillmoorContext::ParseCatalogue(const Json& j, std::string_view source) {
    TillmoorCatalogue out;
    if (!j.is_object()) {
        rt::Log::Error("TillmoorContext : catalogue " + std::string(source) + " is not an object");
        return out;
    }
    // The index in the warning is the position in the JSON array, not in the output list, which
    // falls behind after each skipped entry.
    auto skip = [&](const char* list, size_t index) {
        rt::Log::Warning("TillmoorContext : " + std::string(source) + " " + list + "[" + std::to_string(index) +
                         "] has no id; skipped");
    };
    if (const Json* items = Array(j, "inventoryItems")) {
        for (size_t i = 0; i < items->size(); ++i) {
            const Json& e = (*items)[i];
            // The order of the tests matters: reading a missing key of a const JSON object with []
            // is not allowed, so the object and key tests must come first.
            if (!e.is_object() || !e.contains("id") || !e["id"].is_string()) {
                skip("inventoryItems", i);
                continue;
            }
            auto item = std::make_shared<InventoryItem>();
            item->id = e["id"].get<std::string>();
            item->name = Text(e, "name");
            // A negative count is kept as it is; -1 reads as infinite through IsInfinite and
            // becomes INFINITE_COUNT when an item is built from this entry.
            item->count = Count(e, "count", 0);
            item->consumable = Flag(e, "consumable", false);
            item->hidden = Flag(e, "hidden", true);
            out.inventoryItems.push_back(std::move(item));
        }
    }
    if (const Json* items = Array(j, "shopItems")) {
        for (size_t i = 0; i < items->size(); ++i) {
            const Json& e = (*items)[i];
            if (!e.is_object() || !e.contains("id") || !e["id"].is_string()) {
                skip("shopItems", i);
                continue;
            }
            auto s = std::make_shared<ShopItem>();
            s->id = e["id"].get<std::string>();
            s->type = Type(e);
            s->icon = Text(e, "icon");
            s->consumable = Flag(e, "consumable", false);
            s->name = Text(e, "name");
            s->description = Text(e, "description");
            s->enabled = Flag(e, "enabled", true);
            s->price = Text(e, "price");
            s->serverPrice = Text(e, "serverPrice");
            s->productId = Text(e, "productId");
            if (const Json* rewards = Array(e, "rewards")) {
                for (const Json& r : *rewards) {
                    // A reward without a text item id is dropped without a log. The others keep
                    // their order, which matters because ShopItem judges by the first reward; if
                    // that one is dropped, the second takes its place.
                    if (!r.is_object() || !r.contains("itemId") || !r["itemId"].is_string()) continue;
                    s->rewards.emplace_back(r["itemId"].get<std::string>(), Count(r, "count", 0));
                }
            }
            out.shopItems.push_back(std::move(s));
        }
    }
    return out;
}
