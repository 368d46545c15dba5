#pragma once
// "ClearPopup": closes every cleared level. It shows the level number, the score, the earned
// stars with their animation, a best-score mark, the coin balance and the weekend-quest line,
// reports the clear to attribution, and lets the player go on, replay or close, each after the
// advertising service's chance of an interstitial.
//
// The popup also carries a reward section (a coin gift, a doubled gift by video, a claim). It is
// hidden whenever the popup opens and nothing shows it again, so its objects are built for the
// layout but its buttons have no handlers.
#include <array>
#include <cstdint>
#include <memory>

#include "runtime/kernel/Object.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "scene/IHandlerBase.h"
#include "screens/PopupResults.h"
#include "screens/ScreenKit.h"

namespace Data {
class Level;
}
struct ScoreInfo;

class ClearPopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(ClearPopupHandler, rt::Component, "ClearPopupHandler")
public:
    using ClearType = ::ClearType;

    static void BindHandlers(rt::HandlerTable& h);

    void DoDataExchange() override {}
    // The parameter: an array [Data::Level (shared), ScoreInfo (shared), bool isFirstClear,
    // bool isEdit].
    void OnEnterPopup(const rt::Value& param) override;
    void OnLeavePopup() override;

    void OnClickNext();
    void OnClickReplay();
    void OnClickClose();
    void OnEscape();

    // Where the replay button sits with and without the next button beside it.
    static constexpr rt::Vec3 kRetryBesideNext{-1.03f, -2.35f, -0.02f};
    static constexpr rt::Vec3 kRetryAlone{0, -2.35f, -0.02f};

    ScreenKit::LevelDigits levelNumber;
    rt::Ref<rt::TextMesh> score;
    rt::Ref<rt::TextMesh> best;
    rt::Ref<rt::TextMesh> coinText;
    std::array<rt::Ref<rt::GameObject>, 3> stars;
    std::array<rt::Ref<rt::ParticleSystem>, 3> particle;
    rt::Ref<rt::GameObject> btnNext;
    rt::Ref<rt::GameObject> retryButton;
    rt::Ref<rt::GameObject> questNoti;
    rt::Ref<rt::SpriteRenderer> collectIcon;
    rt::Ref<rt::TextMesh> collectText;
    rt::Ref<rt::GameObject> xmasDeco;

    // The reward section (hidden).
    rt::Ref<rt::GameObject> top, topCoinIcon, box, progress, rewardCoinRoot, btnReward, btnDoubleReward, btnClaim,
        btnClaim2, btnNext2;
    std::array<rt::Ref<rt::GameObject>, 5> coins;
    rt::Ref<rt::TextMesh> rewardCoinText;

    // State of the opening.
    std::shared_ptr<Data::Level> level;
    std::shared_ptr<ScoreInfo> scoreInfo;
    bool isFirstClear = false;
    bool isEdit = false;
    bool isCloseable = false;
    bool isClaim = false;
    int32_t rewardCoin = 0;

    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

protected:
    void Awake() override;

private:
    // "LEVEL" and the digits as one centred row, however many digits show.
    void PlaceLevelRow(int32_t shownLevel);
    void SetQuestLine();
    void Choose(ClearType type);
    void CloseIfOpen(ClearType type);
    rt::Task CoStars();

    rt::Ref<rt::TextMesh> levelLabel_;
};
