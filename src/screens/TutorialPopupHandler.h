#pragma once
// "TutorialPopup": one tutorial step over the play screen. A small message box or a full card
// (title, picture, message), and around the step's target a spotlight, a bobbing arrow and a
// finger that taps or, for the two aiming lessons, draws the aim line by moving along a path.
//
// Parameter: an array {the step (shared TutorialInfo::Tutorial), the play screen's camera, the
// target object or none}. Closes with none.
//
// The pointer parts (mask, arrow, finger) live in the "pointer" stage, whose local space is the
// scene camera's local space: a target's position in that camera's space places them directly,
// and the finger's local position is what the controller's guide aims at. The stage is scaled by
// the ratio of the two cameras' sizes so that the parts sit over the target on screen.
#include <memory>
#include <string>
#include <vector>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/kernel/Value.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/render/TextMesh.h"
#include "scene/IHandlerBase.h"
#include "screens/TutorialInfo.h"

class GlimSlicedSprite;
class PopupAnimation;

class TutorialPopupHandler : public rt::Component, public IHandlerBase, public IPopupWnd {
    RT_COMPONENT(TutorialPopupHandler, rt::Component, "TutorialPopupHandler")
public:
    static void BindHandlers(rt::HandlerTable& h);

    // Tween ids of the two looping animations.
    static constexpr const char* kArrowAnimation = "StartArrowAnimation";
    static constexpr const char* kFingerAnimation = "StartFingerAnimation";

    // --- the popup's objects (Build makes them) -----------------------------------------------
    rt::Ref<rt::GameObject> small, smallBg;
    rt::Ref<rt::TextMesh> smallMessage;
    rt::Ref<rt::BoxCollider> smallBtnBoxCollider;
    rt::Ref<rt::GameObject> smallBtnDown, smallBtnClick;
    rt::Ref<rt::GameObject> full;
    rt::Ref<rt::TextMesh> fullTitle, fullMessage;
    rt::Ref<rt::SpriteRenderer> fullSprite;
    rt::Ref<rt::GameObject> pointer;  // the stage of the parts below
    rt::Ref<rt::GameObject> maskRoot, mask;
    rt::Ref<rt::GameObject> arrow, arrowImg;
    rt::Ref<rt::GameObject> finger, fingerImg;
    rt::Ref<rt::GameObject> curtainBg;
    rt::Ref<PopupAnimation> popupAnimation;
    rt::Ref<rt::GameObject> xmasDeco;
    rt::Ref<rt::Camera> cam;
    rt::Ref<rt::GameObject> curtain;

    // --- state ----------------------------------------------------------------------------------
    std::shared_ptr<TutorialInfo::Tutorial> tutorial;
    rt::Vec3 tutorialPosition{};  // the target in the scene camera's local space
    rt::Ref<rt::Camera> sceneCamera;
    bool isGuide = false;  // the finger drives the controller's aim line
    bool isCloseable = false;

    void DoDataExchange() override {}
    void OnEnterPopup(const rt::Value& param) override;
    void OnDidEnterPopup();
    void OnLeavePopup() override;
    void OnEscape();
    // Close without a sound (the box's tap area and the back key), Close2 with the button sound.
    void Close();
    void Close2();

    void StartArrow(ArrowDirection direction);
    void StopArrow();
    void StartFinger();
    void StopFinger();
    void StartGuide();
    void StartGuide2();

    // The arrow's turn about z for a direction (None: 0, the arrow is hidden then).
    static float ArrowAngle(ArrowDirection direction);

    // The popup's member under the "PopupWnd" root, its layout and the wired handler.
    static rt::Ref<rt::GameObject> Build(const rt::Ref<rt::GameObject>& root);

protected:
    void Awake() override;
    void LateUpdate() override;

private:
    void CloseNow(bool withSound);
    // Loops the finger along `points` (local to the stage), `seconds` per pass.
    void StartGuidePath(const std::vector<rt::Vec3>& points, float seconds);
    void FitStage();
    // The cover's mesh for a mask drawn at `unitsPerMaskUnit` popup units per unit of its own.
    void BuildSpotlight(float unitsPerMaskUnit);
    static void Layout(const rt::Ref<rt::GameObject>& member);
    void FitBox(const std::string& message);

    rt::Ref<GlimSlicedSprite> smallPanel_;
};
