/*
 * Registers the settings popup, the small popups and the consent templates in one call, and the
 * loading scene in another. No popup is built here; each is handed over as a callback that builds
 * it under a given root.
 */
#include "screens/SettingScreens.h"

#include "consent/ConsentTemplates.h"
#include "core/GameParts.h"
#include "screens/LoadingHandler.h"
#include "screens/SettingPopupHandler.h"
#include "screens/SmallPopups.h"

namespace Screens {

void RegisterSettingScreens() {
    using Build = rt::Ref<rt::GameObject> (*)(const rt::Ref<rt::GameObject>&);
    const std::pair<const char*, Build> popups[] = {
        {"SettingPopup", &BuildSettingPopup},
        {"ExitPopup", &BuildExitPopup},
        {"AlertPopup", &BuildAlertPopup},
        {"ToastPopup", &BuildToastPopup},
        {"DataSyncFailPopup", &BuildDataSyncFailPopup},
        {"DisconnectPopup", &BuildDisconnectPopup},
    };
    // The lambda copies the function pointer, so it outlives this local table, and drops the
    // member the builder returns.
    for (const auto& [name, build] : popups)
        GameParts::AddPopup(name, [build](const rt::Ref<rt::GameObject>& root) { build(root); });
    // The settings popup's privacy button opens the consent flow's opt-out dialog.
    ConsentTemplates::Register();
}

void RegisterLoadingScene() { LoadingHandler::RegisterScene(); }

}  // namespace Screens
