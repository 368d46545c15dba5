#pragma once
// The level flow's screens and popups: the play screen, the ready, continue, clear, fail and
// tutorial popups.

#include "runtime/kernel/Object.h"

namespace ScreensArea {

// Registers every screen and popup with the first scene's parts, in the order they are built.
void Register();

}  // namespace ScreensArea

namespace Screens {

// Popup builders: each makes its member under the "PopupWnd" root.
rt::Ref<rt::GameObject> BuildReadyPopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildReadyRibbonPopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildContinuePopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildClearPopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildFailPopup(const rt::Ref<rt::GameObject>& root);
rt::Ref<rt::GameObject> BuildTutorialPopup(const rt::Ref<rt::GameObject>& root);
void RegisterSettingOverlay();  // the map overlay, built under the "UIOverlay" root

// The camera depth every popup member is built with (the scene manager raises it when it opens).
inline constexpr float kPopupDepth = 10;

}  // namespace Screens
