// Stub: a helper replaces this file.
#include "scene/ScreenMember.h"
#include "screens/ScreensArea.h"

namespace Screens {

rt::Ref<rt::GameObject> BuildContinuePopup(const rt::Ref<rt::GameObject>& root) { return BuildMemberObject(root, "ContinuePopup", kPopupDepth); }

}  // namespace Screens
