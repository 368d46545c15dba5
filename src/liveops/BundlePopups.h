#pragma once
// The bundle offer ("BundlePackPopup": the rookie, expert or master pack, opened with the pack's
// id, its contents read from the catalogue) and the ads-free offer ("AdsFreePopup", which counts
// its showings and from the fourth on lets the player tick "don't show again").
#include <map>
#include <string>

#include "liveops/OfferPopups.h"

class BundlePackPopupHandler : public OfferPopupBase {
    RT_COMPONENT(BundlePackPopupHandler, rt::Component, "BundlePackPopupHandler")
public:
    static constexpr const char* kName = "BundlePackPopup";

    // Per pack id: the pack's coin picture, the crossed-out price and the popup-state key (the
    // map overlay's bundle state, 2 once bought).
    std::map<std::string, std::string> COIN_ICONS;
    std::map<std::string, std::string> ORIGIN_PRICES;
    std::map<std::string, std::string> STATE_KEYS;
    static constexpr int32_t kPurchased = 2;

    BundlePackPopupHandler();

    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<BundlePackPopupHandler>(h);
        IPopupWnd::Bind<BundlePackPopupHandler>(h);
        h.Add("OnClickItem", &BundlePackPopupHandler::OnClickItem);
        h.Add("OnClickClose", &BundlePackPopupHandler::OnClickClose);
        h.Add("OnEscape", &BundlePackPopupHandler::OnEscape);
    }

    // The parameter: the pack id ("rookiepack", "expertpack", "masterpack").
    void OnEnterPopup(const rt::Value& param) override;
    void OnClickItem();

    void SetTextAndIcon();
    // Stores 2 under the pack's popup-state key (nothing for a pack without one).
    void SaveBundlePurchased();

    std::string packName;
    rt::Ref<rt::TextMesh> titleText, originPriceText, salePriceText;
    rt::Ref<rt::SpriteRenderer> packIcon;
    // Everything of the pack (hidden for an id the catalogue lacks) and the crossed-out price
    // with its strike (hidden for a pack without a reference price).
    rt::Ref<rt::GameObject> packRoot, originPrice;
    // For an id the catalogue lacks: the ribbon goes and a notice says why the card is empty.
    rt::Ref<rt::GameObject> ribbon, unavailable;

protected:
    void OnBuyComplete(bool success) override;
};

class AdsFreePopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(AdsFreePopupHandler, rt::Component, "AdsFreePopupHandler")
public:
    static constexpr const char* kName = "AdsFreePopup";
    static constexpr const char* kProduct = "adfree";
    // From this many earlier showings on, the player may tick "don't show again".
    static constexpr int32_t kShowingsBeforeDontShow = 3;

    static void BindHandlers(rt::HandlerTable& h) {
        IHandlerBase::Bind<AdsFreePopupHandler>(h);
        IPopupWnd::Bind<AdsFreePopupHandler>(h);
        h.Add("OnClickDontShow", &AdsFreePopupHandler::OnClickDontShow);
        h.Add("OnClickBuy", &AdsFreePopupHandler::OnClickBuy);
        h.Add("OnClickClose", &AdsFreePopupHandler::OnClickClose);
        h.Add("OnEscape", &AdsFreePopupHandler::OnEscape);
    }

    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value& param) override;
    void OnLeavePopup() override;
    void OnClickDontShow();
    void OnClickBuy();
    void OnClickClose();
    void OnEscape();

    bool IsListening() const { return completionHandler_ != 0; }

    bool dontShow = false;
    rt::Ref<rt::GameObject> checkIcon, dontShowUI, xmasDeco;
    rt::Ref<rt::TextMesh> priceText;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void StopListening();
    void Close();
    int completionHandler_ = 0;
};

namespace Liveops {
rt::Ref<rt::GameObject> BuildBundlePackPopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildAdsFreePopup(const rt::Ref<rt::GameObject>& root);
}  // namespace Liveops
