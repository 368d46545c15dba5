#pragma once
// The challenge map "ChallengeScene": the week's five levels as five balls in slot order, the
// time left until the challenge closes, the coin count, and the store, settings and back
// buttons. Only the ball of the slot to play next reacts to a tap; it opens the level popup
// "ChallengePopup", whose PLAY starts the slot in "ChallengePlayScene". Every entry reads the
// week afresh; the scene keeps nothing between entries.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "challenge/ChallengeHelper.h"
#include "challenge/ChallengeTypes.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/Value.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "runtime/time/Routine.h"
#include "scene/IHandlerBase.h"

namespace Data {
class Level;
}

// One level ball of the challenge map.
class ChallengeLevelHandler : public rt::Component {
    RT_COMPONENT(ChallengeLevelHandler, rt::Component, "ChallengeLevelHandler")
public:
    static void BindHandlers(rt::HandlerTable& h);

    // The number's size on an open ball; a locked ball shows it at 0.9 of that.
    static constexpr float kNumberSize = 6.5f;

    rt::Ref<rt::GameObject> lockObj, unlockObj, curEffect;
    rt::Ref<rt::GameObject> clearMark;  // the star of a cleared slot
    rt::Ref<rt::SpriteRenderer> btnSprite;
    rt::Ref<rt::TextMesh> levelnum;
    rt::Ref<rt::BoxCollider> boxCollider;
    std::shared_ptr<Data::Level> level;
    int32_t num = 0;
    CHALLENGELEVEL_STATE state = CHALLENGELEVEL_STATE::LOCK;
    std::array<std::string, 6> colors{"green", "sky", "blue", "pink", "red", "orange"};
    float levelnumSize = kNumberSize;  // the size the number is shown at

    void SetData(std::shared_ptr<Data::Level> level, int32_t num, CHALLENGELEVEL_STATE state);
    void DoDataExchange();
    // The ball's tap: plays the click and, unless the ball is locked, opens its level popup.
    void OnClick_Self();
    // A development aid: the slots before `index` CLEAR and `index` UNLOCK, stored.
    static void Cheat(int32_t index);
};

class ChallengeSceneHandler : public rt::Component, public IHandlerBase, public IGameScene {
    RT_COMPONENT(ChallengeSceneHandler, rt::Component, "ChallengeSceneHandler")
public:
    static constexpr const char* kName = "ChallengeScene";
    static constexpr const char* kTimer = "CoChallengeTime";
    static constexpr int kSlots = 5;

    static void BindHandlers(rt::HandlerTable& h);

    // --- the scene's objects (set when the game is built) --------------------------------------
    rt::Ref<rt::Camera> cam;
    rt::Ref<rt::GameObject> curtain;
    rt::Ref<rt::GameObject> xmasDeco;
    rt::Ref<rt::GameObject> bottom;
    std::array<rt::Ref<ChallengeLevelHandler>, kSlots> levels;
    rt::Ref<rt::TextMesh> challengeTime;
    rt::Ref<rt::TextMesh> coincount;
    // What clearing the five pays, shown in the bottom bar.
    rt::Ref<rt::TextMesh> rewardCoinText;
    rt::Ref<rt::SpriteRenderer> rewardItemIcon;

    // --- run-time state ------------------------------------------------------------------------
    ChallengeHelper::SlotMap weekdaysLevels;
    rt::Ref<ChallengeLevelHandler> currentLevel;

    // Builds the member under the "GameScene" root with its layout and the wired handler.
    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

    void DoDataExchange() override {}
    // The parameter: true opens slot 0's level popup right after the entry.
    void OnEnterScene(const rt::Value& param) override;
    void OnLeaveScene() override;
    void SetLevel();
    void SetCoinText();
    void ReadyPopup(const rt::Ref<ChallengeLevelHandler>& ball);
    void OnClickLevel(const rt::Value& ball);
    void OnClickStore();
    void OnClickSetting();
    void OnClickQuit();
    void OnEscape();

protected:
    void Awake() override;

private:
    void SetReward();
    int walletHandler_ = 0;
};
