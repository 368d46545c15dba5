// Mouse events injected into the real window reach the touch dispatcher as a press and a release
// on an item, and the item's click runs.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/kernel/SceneManager.h"
#include "support/WindowFixture.h"
#include "ui/GlimUICamera.h"
#include "ui/GlimUIItem.h"
#include "ui/GlimUIManager.h"

namespace {

class WindowTouchTest : public plk::test::WindowTest {};

// Runs the whole path from a window mouse event through the camera and collider to an item's own
// handlers. The scene holds two items, so that a wrong conversion from window to world shows up as
// a missing or "left" entry.
TEST_F(WindowTouchTest, APressAndReleaseOnAnItemClickIt) {
    OpenWindow();  // 360 x 640: half the virtual screen
    std::vector<std::string> log;
    rt::SceneManager::Register("UI", [&log] {
        auto cam = rt::GameObject::Create("UICamera");
        cam->SetTag("MainCamera");
        cam->transform().SetPosition({0, 0, -10});
        cam->AddComponent<rt::Camera>();
        cam->AddComponent<GlimUICamera>();
        rt::GameObject::Create("GlimUIManager")->AddComponent<GlimUIManager>();
        for (auto [name, x] : {std::pair{"left", -2.0f}, std::pair{"right", 2.0f}}) {
            auto go = rt::GameObject::Create(name);
            go->transform().SetPosition({x, 1, 0});
            go->AddComponent<rt::BoxCollider>(rt::Vec3{1, 1, 0.2f});
            auto item = go->AddComponent<GlimUIItem>();
            // Each handler keeps its own copy of the name, while log is captured by reference, so
            // the entries of both items land in one list in the order they happen.
            const std::string n = name;
            item->OnDownUIItem.Add([&log, n](GlimUIItem&) { log.push_back(n + " down"); });
            item->OnUpUIItem.Add([&log, n](GlimUIItem&) { log.push_back(n + " up"); });
            item->OnClickUIItem.Add([&log, n](GlimUIItem&) { log.push_back(n + " click"); });
        }
    });
    rt::SceneManager::LoadSceneNow("UI");
    Frames(1);
    // World (2, 1) is virtual pixel (360 + 256, 640 + 128): window (308, 256).
    PushButton(true, 308, 256);
    Frames(2);
    EXPECT_THAT(log, ::testing::ElementsAre("right down"));
    PushButton(false, 308, 256);
    Frames(2);
    // The log is not cleared after the press, so this list is cumulative: it also shows that the
    // click comes after the up and that the press alone did not click.
    EXPECT_THAT(log, ::testing::ElementsAre("right down", "right up", "right click"));
}

}  // namespace
