#pragma once
// A scene for the touch widgets: a main camera at (0, 0, -10) looking at z = 0 (10 units high,
// 5.625 wide on the 720 x 1280 screen), an interface camera on it and the touch dispatcher.
// Touches are scripted at world points through that camera.
#include <functional>

#include "runtime/input/Input.h"
#include "runtime/input/ScriptedInput.h"
#include "runtime/kernel/SceneManager.h"
#include "runtime/render/Camera.h"
#include "runtime/tween/Tween.h"
#include "support/EngineFixture.h"
#include "ui/GlimUIBuilders.h"
#include "ui/GlimUICamera.h"
#include "ui/GlimUIItem.h"
#include "ui/GlimUIManager.h"
#include "ui/GlimUISceneLink.h"

namespace plk::test {

class UIKitTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        rt::Tweens::KillAllNow();
        rt::Input::Reset();
        rt::ScriptedInput::Get().Clear();
        GlimUIItem::SetIsExcuteButton(false);
        GlimUISceneLink::Reset();
    }
    void TearDown() override {
        rt::Tweens::KillAllNow();
        GlimUISceneLink::Reset();
        EngineTest::TearDown();
    }
    // Builds the scene; `fill` adds the widgets (it runs inside the scene builder).
    void Build(const std::function<void()>& fill) {
        rt::SceneManager::Register("UIKit", [this, fill] {
            camObject_ = ui::MakeTouchCameraRig();
            if (fill) fill();
        });
        rt::SceneManager::LoadSceneNow("UIKit");
        cam_ = rt::GameObject::Find("UICamera")->GetComponent<rt::Camera>();
        Frames(1);
    }
    static int Next() { return rt::ScriptedInput::NextFrame(); }
    void PressAt(int frame, rt::Vec3 w, int finger = 0) { rt::ScriptedInput::Get().PressWorld(frame, cam_, w, finger); }
    void MoveTo(int frame, rt::Vec3 w, int finger = 0) { rt::ScriptedInput::Get().MoveWorld(frame, cam_, w, finger); }
    void ReleaseAt(int frame, rt::Vec3 w, int finger = 0) { rt::ScriptedInput::Get().ReleaseWorld(frame, cam_, w, finger); }
    void Release(int frame, int finger = 0) { rt::ScriptedInput::Get().Release(frame, finger); }
    // Press at `from`, then one move a frame by `step` for `steps` frames (no release).
    void DragBy(int frame, rt::Vec3 from, rt::Vec3 step, int steps) {
        PressAt(frame, from);
        for (int i = 1; i <= steps; ++i) MoveTo(frame + i, from + step * static_cast<float>(i));
    }

    rt::Ref<rt::Camera> cam_;
    rt::Ref<rt::GameObject> camObject_;  // set while the scene is built
};

}  // namespace plk::test
