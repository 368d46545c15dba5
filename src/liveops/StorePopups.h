#pragma once
// The three popups that sell to the player:
// - "StorePopup": coins for money (a remove-ads row while adverts can show, four coin packs),
//   each row bought through Liveops::Shop::Buy;
// - "ItemStorePopup": three of one booster for coins (closes with true when bought);
// - "MoreBubblesPopup": ten more moves for coins (closes with true when bought; the play screen
//   continues the level).
// The two coin-priced popups open the coin store when the player is short, and after it closes
// offer free coins to a player still below 150 coins while a rewarded video is ready.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "scene/IHandlerBase.h"

namespace Liveops {

// Adds "FreeCoinsPopup", "StorePopup", "ItemStorePopup" and "MoreBubblesPopup" to the main
// scene's popups.
void RegisterShop();

rt::Ref<rt::GameObject> BuildStorePopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildItemStorePopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildMoreBubblesPopup(const rt::Ref<rt::GameObject>& root);

// Below this balance a closed coin store is followed by the free-coins offer.
inline constexpr int32_t kFreeCoinsBelow = 150;
// Shows "StorePopup" on top; when it closes, "FreeCoinsPopup" follows for a player still below
// kFreeCoinsBelow coins while a rewarded video is ready.
void ShowStoreWithFreeCoins();

}  // namespace Liveops

// Keeps one wallet-change handler while a popup is open.
class WalletWatch {
public:
    ~WalletWatch() { Stop(); }
    // Replaces any earlier handler: `changed` runs after every wallet change until Stop.
    void Start(std::function<void()> changed);
    void Stop();

private:
    int id_ = 0;
};

class StorePopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(StorePopupHandler, rt::Component, "StorePopupHandler")
public:
    static constexpr const char* kName = "StorePopup";
    static constexpr int kCoins = 5;
    static constexpr int kRows = 5;
    // Row y of the first shown row, and the step down to each next one.
    static constexpr float kFirstRowY = 2.03f;
    static constexpr float kRowStep = 1.54f;

    struct Row {
        const char* objectName;  // removeads, coin15, ...
        const char* shopItemId;  // the catalogue item the row sells
    };
    static constexpr std::array<Row, kRows> kRowItems{{{"removeads", "adfree"},
                                                       {"coin15", "200coins"},
                                                       {"coin90", "1000coins"},
                                                       {"coin200", "2400coins"},
                                                       {"coin450", "11000coins"}}};

    static void BindHandlers(rt::HandlerTable& h);

    void DoDataExchange() override;
    void OnEnterPopup(const rt::Value& param) override;
    void OnLeavePopup() override;
    void OnEscape();
    void OnClickClose();
    // Row buttons, in the order of kRowItems.
    void OnClickRemoveAds() { OnClickRow(0); }
    void OnClickCoin15() { OnClickRow(1); }
    void OnClickCoin90() { OnClickRow(2); }
    void OnClickCoin200() { OnClickRow(3); }
    void OnClickCoin450() { OnClickRow(4); }

    // Places the shown rows from the top: the remove-ads row only while adverts can show.
    void SetItemList();

    std::array<rt::Ref<rt::GameObject>, kRows> rows;  // removeads, coin15, coin90, coin200, coin450
    std::array<rt::Ref<rt::GameObject>, kRows> coinsButton;
    std::array<rt::Ref<rt::SpriteRenderer>, kRows> rowIcons;
    rt::Ref<rt::TextMesh> coincount;
    rt::Ref<rt::SpriteRenderer> topCoinIcon;
    std::array<rt::Ref<rt::SpriteRenderer>, kCoins> coins;
    rt::Ref<rt::GameObject> xmasDeco;
    rt::Ref<rt::GameObject> panel, shortPanel;  // the card with and without the remove-ads row
    static inline bool isFirstEnter = true;     // until the first opening of the run

    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);
    static void ResetRun() { isFirstEnter = true; }

protected:
    void Awake() override;
    void OnDestroy() override { wallet_.Stop(); }

private:
    void OnClickRow(size_t row);
    void SetCoinCount();
    rt::Task CoFlyCoins(size_t row);
    WalletWatch wallet_;
    bool buying_ = false;
};

// What the booster store and the more-moves popup share: the coin counter kept current while
// open, the way to the coin store, and the close with a bought / not bought answer.
class CoinPricePopup : public rt::Component, public IHandlerBase, public IPopupWnd {
public:
    int32_t itemPrice = 0;
    rt::Ref<rt::TextMesh> coinCount;
    rt::Ref<rt::GameObject> xmasDeco;

    void DoDataExchange() override {}
    void OnLeavePopup() override;
    void OnClickStore();
    void OnClickClose();
    void OnEscape();

protected:
    template <class T>
    static void BindCommon(rt::HandlerTable& h);
    void Awake() override;
    void OnDestroy() override { wallet_.Stop(); }
    // Sounds, the counter and its subscription.
    void EnterCommon();
    // Pays itemPrice coins for `grant` and closes with true; short of coins opens the store.
    void Buy(const std::string& grantId, int32_t grantCount);
    bool CloseWith(bool bought);

private:
    void SetCoinCount();
    bool CanClose() const;
    WalletWatch wallet_;
};

class ItemStorePopupHandler : public CoinPricePopup {
    RT_COMPONENT(ItemStorePopupHandler, rt::Component, "ItemStorePopupHandler")
public:
    static constexpr const char* kName = "ItemStorePopup";
    static constexpr int32_t kBoughtCount = 3;

    // The booster chosen by the opener's BubbleItems value.
    struct Booster {
        int32_t item;       // BubbleItems
        int32_t listIndex;  // entry of `names` and `balls`
        const char* description;
        int32_t price;
        const char* id;  // the wallet item bought
    };
    static const Booster* BoosterOf(int32_t item);

    static void BindHandlers(rt::HandlerTable& h);
    // The parameter: the booster (BubbleItems as an integer).
    void OnEnterPopup(const rt::Value& param) override;
    void OnClickItem();

    int32_t item = 0;
    std::string storeItemName = "rainbow";
    rt::Ref<rt::TextMesh> itemName, text, price;
    rt::Ref<rt::SpriteRenderer> icon;
    // In the order fire, rainbow, lightning, beam.
    std::array<std::string, 4> names{"FIRE BOMB", "RAINBOW", "LIGHTNING", "BEAM"};
    std::array<std::string, 4> balls;

    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);
};

class MoreBubblesPopupHandler : public CoinPricePopup {
    RT_COMPONENT(MoreBubblesPopupHandler, rt::Component, "MoreBubblesPopupHandler")
public:
    static constexpr const char* kName = "MoreBubblesPopup";
    static constexpr int32_t kPrice = 150;

    static void BindHandlers(rt::HandlerTable& h);
    void OnEnterPopup(const rt::Value& param) override;
    void OnClickItem();

    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);
};
