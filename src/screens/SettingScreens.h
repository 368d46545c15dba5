#pragma once
// The settings popup, the small popups and the loading screen.
namespace Screens {

// Adds "SettingPopup", "ExitPopup", "AlertPopup", "ToastPopup", "DataSyncFailPopup" and
// "DisconnectPopup" to the first scene's popups, and the consent dialogs' templates the
// settings popup opens.
void RegisterSettingScreens();

// Registers the engine scene "Loading" at build index 0; the engine scene that holds the
// director must then be build index 1, the one the loading screen loads.
void RegisterLoadingScene();

}  // namespace Screens
