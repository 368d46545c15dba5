#pragma once
// "FreeCoinsPopup": 30 coins for watching a rewarded video. The coin store's openers show it when
// the store closes while the player still has fewer than 150 coins and a video is ready. Opened
// without a parameter, it closes without a result: after the coins have flown in, by the no
// button, or by the back key (which also ends a fly-in; the coins were granted when it began).
#include <array>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "scene/IHandlerBase.h"

class FreeCoinsPopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(FreeCoinsPopupHandler, rt::Component, "FreeCoinsPopupHandler")
public:
    static constexpr const char* kName = "FreeCoinsPopup";
    static constexpr int kCoins = 5;
    static constexpr int32_t kReward = 30;

    static void BindHandlers(rt::HandlerTable& h);

    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value& param) override;
    void OnLeavePopup() override;
    void OnClickOK();
    void OnClickNo();
    void OnEscape();
    // The reward: the grant and its save, then the coins fly to the counter and the popup closes.
    rt::Task CoRewardAnimation();

    bool isCloseable = false;
    rt::Ref<rt::TextMesh> coinText;
    rt::Ref<rt::SpriteRenderer> topCoinIcon;
    std::array<rt::Ref<rt::SpriteRenderer>, kCoins> coins;
    rt::Ref<rt::GameObject> xmasDeco;

    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

protected:
    void Awake() override;

private:
    std::array<rt::Vec3, kCoins> coinHome_{};  // where each coin stands between fly-ins
    void Close();
};

namespace Liveops {
rt::Ref<rt::GameObject> BuildFreeCoinsPopup(const rt::Ref<rt::GameObject>& root);
}  // namespace Liveops
