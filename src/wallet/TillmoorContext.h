#pragma once
// The catalogue holder: a scene component that holds the list of inventory items the wallet may
// hold (with their starting counts) and the shop items, builds and loads the wallet when it wakes
// and saves it when the application pauses or quits.
//
// It registers itself as Vornhale::Context::Tillmoor when it wakes.
//
// The catalogue is data: the shipped resource "Catalogue" (resources/Catalogue.json), read at wake
// unless the lists were given to the constructor.
//
// Wake order: the wallet must exist before anything spends or gains at start-up (the director's
// coin migration runs in its own wake). CreateHolder makes the holder the first root object of the
// scene being built, and roots wake in scene order, so the holder wakes first whatever order the
// scene builder creates the other objects in.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Context.h"
#include "runtime/kernel/Object.h"
#include "wallet/InventoryItem.h"
#include "wallet/ShopItem.h"

struct TillmoorCatalogue {
    std::vector<std::shared_ptr<Vornhale::InventoryItem>> inventoryItems;
    std::vector<std::shared_ptr<Vornhale::ShopItem>> shopItems;
};

class TillmoorContext : public rt::Component {
    RT_COMPONENT(TillmoorContext, rt::Component, "TillmoorContext")
public:
    static constexpr const char* DEFAULT_CATALOGUE = "Catalogue";

    TillmoorContext() = default;
    explicit TillmoorContext(TillmoorCatalogue catalogue);

    std::vector<std::shared_ptr<Vornhale::InventoryItem>> inventoryItems;
    std::vector<std::shared_ptr<Vornhale::ShopItem>> shopItems;
    // Resource read at wake when both lists are still empty; empty text: read nothing.
    std::string catalogueResource = DEFAULT_CATALOGUE;
    // The resource was read at wake and gave no inventory item (missing, unreadable, empty). The
    // wallet then keeps the stored wallet as it is: it is never saved in this run.
    bool catalogueFailed = false;

    // The first catalogue entry with that id, or none.
    std::shared_ptr<Vornhale::ShopItem> GetShopItemByID(std::string_view id) const;
    std::shared_ptr<Vornhale::InventoryItem> GetInventoryItemByID(std::string_view id) const;

    // A new root object "TillmoorContext" placed first among the roots of the scene being built
    // (or the active scene), carrying the holder.
    static rt::Ref<TillmoorContext> CreateHolder();
    static rt::Ref<TillmoorContext> CreateHolder(TillmoorCatalogue catalogue);

    // The catalogue of a resource: entries without a string id are skipped (logged), members of
    // the wrong type keep their defaults. A missing resource gives an empty catalogue (logged as
    // an error).
    static TillmoorCatalogue LoadCatalogue(std::string_view resourceName);
    static TillmoorCatalogue ParseCatalogue(const nlohmann::ordered_json& j, std::string_view source = {});

protected:
    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
};
