// Stub: the outcome-popups helper replaces this file.
#include "scene/ScreenMember.h"
#include "screens/ScreensArea.h"

namespace Screens {

const std::vector<std::string>& StandInPopupNames() {
    static const std::vector<std::string> names{"ItemStorePopup", "MoreBubblesPopup", "StorePopup", "FreeCoinsPopup",
                                                "WeekendQuestAlertPopup", "SettingPopup", "AlertPopup"};
    return names;
}

rt::Ref<rt::GameObject> BuildStandInPopup(const rt::Ref<rt::GameObject>& root, const std::string& name) {
    return BuildMemberObject(root, name, kPopupDepth);
}

}  // namespace Screens
