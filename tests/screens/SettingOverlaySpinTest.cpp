// The map overlay's lucky spin icon: open, and a tap opens the wheel by its name.
#include <gtest/gtest.h>

#include "LevelMapFixture.h"
#include "screens/SettingOverlayHandler.h"
#include "ui/GlimUIItem.h"

namespace plk::test {
namespace {

class SettingOverlaySpinTest : public LevelMapTest {};

TEST_F(SettingOverlaySpinTest, TheSpinIconOpensTheWheel) {
    MakeTree(5);
    StoreProgress(0);
    auto wallet = MakeWallet({{"coin", 0}});
    auto overlay = SettingOverlayHandler::Build(overlayRoot)->GetComponent<SettingOverlayHandler>();
    auto wheel = AddRecordingPopup("LuckySpinPopup");
    InitScenes();
    Scene::ShowOverlay("SettingOverlay");
    Frames(1);

    ASSERT_TRUE(overlay->luckySpin->activeInHierarchy());
    EXPECT_FALSE(overlay->luckySpin->FindChild("lock")) << "no padlock on a working icon";
    // The tap goes through the icon's own GlimUIItem, so its click wiring is tested too, not just
    // a handler method called directly.
    auto item = overlay->luckySpin->GetComponent<GlimUIItem>();
    ASSERT_TRUE(item);
    item->SimulateClick();
    Frames(50);
    ASSERT_TRUE(Scene::IsPopupOpen("LuckySpinPopup"));
    EXPECT_EQ(wheel->params.size(), 1u);
    ASSERT_TRUE(wheel->CloseWith({}));
    Frames(50);
    EXPECT_FALSE(Scene::IsPopupOpen());
    EXPECT_TRUE(overlay->luckySpin->activeInHierarchy());
}

}  // namespace
}  // namespace plk::test
