#pragma once
// "ContinuePopup": offered each time a level runs out of moves. It shows the player's coins and
// sells five more moves for a fixed coin price, offers a rewarded video for the same (its button
// stays hidden), or lets the player give up. It spends the coins itself; the opener adds the
// moves by the result.
#include <cstdint>

#include "runtime/kernel/Object.h"
#include "runtime/render/TextMesh.h"
#include "scene/IHandlerBase.h"
#include "screens/PopupResults.h"

class ContinuePopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(ContinuePopupHandler, rt::Component, "ContinuePopupHandler")
public:
    using CONTINUEPOPUP_RESULT = ::CONTINUEPOPUP_RESULT;

    static void BindHandlers(rt::HandlerTable& h);

    // The parameter (the continues already taken in this attempt) is not read.
    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value& param) override;
    void OnLeavePopup() override;

    void OnClickOK();
    void OnClickStore();
    void OnClickWatchAndPlay();
    void OnClickNo();
    void OnEscape();

    // The coin price of a continue.
    const int32_t itemPrice = 150;

    rt::Ref<rt::TextMesh> coinCount;
    rt::Ref<rt::GameObject> watchAndPlay;
    rt::Ref<rt::GameObject> xmasDeco;

    // The member under the popup root with its layout.
    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ShowCoin();
    void Unsubscribe();
    // The coin store over this popup, and free coins after it while the coins still fall short.
    void OpenStore();
    // Closes this popup with `result` when it is the top popup and free to close.
    bool Close(CONTINUEPOPUP_RESULT result);
    bool CanClose() const;

    int walletHandler_ = 0;
};
