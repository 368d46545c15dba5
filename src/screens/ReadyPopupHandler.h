#pragma once
// "ReadyPopup": the card the level map opens when the player picks a level. It shows the level's
// number, its star record and its mission, and closes with the player's choice:
// {"isPlay": true, "addMoveCount": 0} to play, {"isPlay": false} for the close button or the back
// key. Play also reports the level start to the attribution service.
//
// Parameter: the level to show, as rt::Value::Shared(std::shared_ptr<Data::Level>).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/kernel/Object.h"
#include "runtime/kernel/Value.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "scene/IHandlerBase.h"
#include "screens/ScreenKit.h"

namespace Data {
class Level;
}

class ReadyPopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(ReadyPopupHandler, rt::Component, "ReadyPopupHandler")
public:
    static void BindHandlers(rt::HandlerTable& h);

    // The mission line; {0} is the level's move count.
    static constexpr const char* kMissionFormat = "POP ALL BUBBLES IN {0} MOVES!";

    // --- the scene's objects (set by the builder) ------------------------------------------------
    std::vector<rt::Ref<rt::GameObject>> stars;  // the earned-star pictures, in order
    rt::Ref<rt::SpriteRenderer> background;
    std::vector<std::string> bgSprites;  // at least three
    ScreenKit::LevelDigits levelNumber;  // its three digit images and the ten digit sprites
    rt::Ref<rt::TextMesh> mission;
    rt::Ref<rt::GameObject> xmasDeco;
    rt::Ref<rt::Camera> cam;
    rt::Ref<rt::GameObject> curtain;

    // --- state -----------------------------------------------------------------------------------
    std::shared_ptr<Data::Level> level;
    bool isClickable = false;

    // --- messages ----------------------------------------------------------------------------------
    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value& param) override;
    void OnDidEnterPopup();
    void OnLeavePopup() override;
    void OnClickPlay();
    void OnClickClose();
    void OnEscape();

    // The shown level number (levelNumber + 1) in the digit images.
    void SetLevelImage(int32_t realLevel);
    // The background picture of the shown level.
    void SetLevelBackground(int32_t realLevel);
    // Which of bgSprites a shown level takes (0, 1 or 2).
    static int BackgroundIndex(int32_t realLevel);

    static std::string MissionText(int32_t moveCount);

    // Builds the popup's member under the "PopupWnd" root, its layout and the wired handler.
    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

protected:
    void Awake() override;

private:
    // Closes with `result` now, or as soon as the show animation has ended: the scene manager
    // refuses a close while a popup is still sliding in, and a tap must not be lost.
    void Finish(rt::Value result);

    bool hasChosen_ = false;              // one result per opening
    std::optional<rt::Value> pendingResult_;  // chosen during the show
};
