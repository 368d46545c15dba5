// The play screen's tutorial step: looks the step up for the shown level, opens "TutorialPopup"
// pointing at the step's target, and when it closes gives the shooter back and applies the
// step's swap or item gift.
#include <memory>
#include <string>

#include "data/DataContainer.h"
#include "data/Root.h"
#include "runtime/kernel/Log.h"
#include "scene/Scene.h"
#include "screens/Item.h"
#include "screens/PlaySceneHandler.h"
#include "screens/TutorialInfo.h"
#include "wallet/Wallet.h"

namespace {

const char* ShooterStateName(ShooterState s) {
    switch (s) {
        case ShooterState::Stay: return "Stay";
        case ShooterState::Move: return "Move";
        case ShooterState::Park: return "Park";
        case ShooterState::None: return "None";
    }
    return "Unknown";
}

// A null item yields an empty reference instead of being dereferenced, so a missing booster button
// simply leaves the tutorial without a target.
rt::Ref<rt::GameObject> ObjectOf(const rt::Ref<Item>& item) {
    return item ? rt::RefOf(&item->gameObject()) : rt::Ref<rt::GameObject>();
}

// The first unlock of an item on its introduction level gives two of it, once per player.
void GiftOnce(const std::string& item, bool Data::UserDataRecord::*flag) {
    const std::shared_ptr<Data::Root> root = DataContainer::HasData() ? DataContainer::Data() : nullptr;
    // Without loaded user data nothing is given and the flag stays unset, so a later showing can
    // still grant the gift.
    if (!root || !root->userdata) return;
    Data::UserDataRecord& record = root->userdata->record();
    if (record.*flag) return;
    // The gain and the flag belong together: the flag is what stops a replay of the level from
    // paying the two items again, and it lasts only once the context is saved.
    Vornhale::Wallet::Gain(item, 2, "clear");
    record.*flag = true;
    root->userdata->SaveContext();
}

}  // namespace

rt::Task PlaySceneHandler::CoShowTutorial(int32_t step) {
    rt::Ref<PuzzleCtrl> pc = puzzleCtrl;
    if (!pc) co_return;
    // Taken before the gate below can change the state, because the popup's close callback
    // restores this value.
    const ShooterState shooterState = pc->shooterState;

    // Steps 1 to 4 each need their flag raised beforehand, and a showing uses it up. Other steps,
    // such as the item introductions at step 0, have no gate and leave the shooter state alone
    // here.
    bool* gate = nullptr;
    switch (step) {
        case 1: gate = &isShowTutorialStep1; break;
        case 2: gate = &isShowTutorialStep2; break;
        case 3: gate = &isShowTutorialStep3; break;
        case 4: gate = &isShowTutorialStep4; break;
        default: break;
    }
    if (gate) {
        if (!*gate) {
            pc->shooterState = ShooterState::Stay;
            co_return;
        }
        *gate = false;
        pc->shooterState = ShooterState::None;
    }

    const Data::Level* level = currentlevel ? currentlevel.get() : pc->currentLevel;
    // Tutorials are keyed by the shown number, one above the stored one: levelNumber 18 looks up
    // level 19.
    const TutorialInfo::Tutorial* found = level ? TutorialInfo::GetTutorial(level->levelNumber + 1, step) : nullptr;
    // Stay must be set on this way out too, since a passed gate has already put the shooter in
    // None.
    if (!found || isEdit) {
        pc->shooterState = ShooterState::Stay;
        co_return;
    }
    // A shared copy, because the popup's callback still reads it after this coroutine has ended.
    auto tutorial = std::make_shared<TutorialInfo::Tutorial>(*found);

    rt::Ref<PlaySceneHandler> self = rt::RefOf(this);
    if (step == 1) {
        co_await rt::WaitSeconds{1.0f};
        // The handler or the controller may have gone during the one-second wait.
        if (!self || !pc) co_return;
    }

    const std::string& type = tutorial->arrowType;
    // Stays empty for an unlisted arrow type or a grid point without a view; the popup then
    // receives an empty value in the target's place.
    rt::Ref<rt::GameObject> target;
    if (type == "guide" || type == "shooter") {
        target = pc->currentPosition;
    } else if (type == "guide2") {
        target = leftLine;
    } else if (type == "point") {
        if (PuzzleCtrl::View view = pc->GetGridPointObject(tutorial->point)) target = rt::RefOf(&view->gameObject());
    } else if (type == "switch") {
        target = boxTutorialPosition;
    } else if (type == "fire") {
        target = ObjectOf(fire);
    } else if (type == "lightning") {
        target = ObjectOf(lightning);
    } else if (type == "rainbow") {
        target = ObjectOf(rainbow);
    } else if (type == "beam") {
        target = ObjectOf(beam);
    }

    // The popup maps its target through the camera that shows the board: the puzzle layout's
    // (the member's own camera draws nothing on this screen).
    rt::Ref<rt::Camera> boardCamera = puzzleCtrl && puzzleCtrl->viewCamera ? puzzleCtrl->viewCamera : cam;
    // The order is fixed: tutorial, camera, target.
    rt::Array param{rt::Value::Shared(tutorial), boardCamera ? rt::Value(rt::Ref<rt::Component>(boardCamera)) : rt::Value(),
                    target ? rt::Value(target) : rt::Value()};
    Scene::QueuePopup("TutorialPopup", rt::Value(std::move(param)),
                      [self, pc, tutorial, shooterState](const rt::Value&) {
                          if (!pc) return;
                          pc->shooterState = shooterState;
                          if (shooterState != ShooterState::Stay && shooterState != ShooterState::None)
                              rt::Log::Error(std::string("error ") + ShooterStateName(shooterState));
                          // None would leave the shooter as the gate set it, so it becomes Stay. A
                          // state of Move, by contrast, is logged and kept.
                          if (shooterState == ShooterState::None) pc->shooterState = ShooterState::Stay;

                          // Performs the swap through the same handler as a tap on the next
                          // bubble.
                          if (tutorial->arrowType == "switch" && self) self->OnClickBallChange();
                          if (tutorial->num == 19 && tutorial->step == 0) {
                              GiftOnce("lightning", &Data::UserDataRecord::isUnlockLightningItem);
                              // Runs on every showing of this step, even when the gift was already
                              // given.
                              pc->BallLightning(false);
                          }
                          if (tutorial->num == 12 && tutorial->step == 0) {
                              GiftOnce("rainbow", &Data::UserDataRecord::isUnlockRainbowItem);
                              pc->BallRainbow(false);
                          }
                      });
}
