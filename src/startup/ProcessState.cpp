/*
 * Puts process-wide state back to its starting point so that the game can start again in the same
 * process. One function goes through the areas in turn: director and scene first, then tweens and
 * input, wallet, profile and platform, data, sound and hooks. The scene registry is cleared last,
 * so scenes have to be registered again before the next start.
 */
#include "startup/ProcessState.h"

#include "audio/VHSound.h"
#include "audio/VHSoundHelper.h"
#include "core/Profile.h"
#include "data/ContextHolder.h"
#include "data/DataContainer.h"
#include "data/DataSetLoader.h"
#include "core/Context.h"
#include "core/LinuxExt.h"
#include "core/NativeInterface.h"
#include "core/Platform.h"
#include "runtime/input/Input.h"
#include "runtime/store/Resources.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/services/ServiceStandIns.h"
#include "runtime/tween/Tween.h"
#include "scene/Scene.h"
#include "startup/Director.h"
#include "startup/MarrowdaleAlarm.h"
#include "wallet/Tillmoor.h"
#include "wallet/Wallet.h"

namespace Startup {

void ForgetProcessState() {
    Director::ResetForTests();
    Scene::Reset();
    rt::Tweens::KillAllNow();
    rt::Input::Reset();
    Vornhale::Wallet::Reset();
    Vornhale::Store::Tillmoor::Reset();
    Vornhale::Profile::Reset();
    Vornhale::NativeInterface::Reset();
    Vornhale::Native::LinuxExt::Reset();
    Vornhale::Platform::Reset();
    Vornhale::Context::VHPlatform.reset();
    Vornhale::Context::Tillmoor.reset();
    ContextPool::Reset();
    DataContainer::SetData(nullptr);
    DataContainer::SetPostfix("");
    DataSetLoader::OnMergeLevels.Clear();
    VHSound::ResetForTests();
    VHSoundHelper::Reset();
    // This empties the whole-schedule slot only; the other alarm slots are emptied by
    // MarrowdaleAlarm::Reset.
    MarrowdaleAlarm::SetImplementation(nullptr);
    rt::ServiceStandIns::Reset();
    rt::Templates::Clear();
    rt::SceneManager::ClearRegistry();
}

}  // namespace Startup
