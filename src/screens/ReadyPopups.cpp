// Stub: a helper replaces this file.
#include "scene/ScreenMember.h"
#include "screens/ScreensArea.h"

namespace Screens {

rt::Ref<rt::GameObject> BuildReadyPopup(const rt::Ref<rt::GameObject>& root) { return BuildMemberObject(root, "ReadyPopup", kPopupDepth); }
rt::Ref<rt::GameObject> BuildReadyRibbonPopup(const rt::Ref<rt::GameObject>& root) { return BuildMemberObject(root, "ReadyRibbonPopup", kPopupDepth); }

}  // namespace Screens
