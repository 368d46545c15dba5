#include "scene/ScreenMember.h"

#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "ui/GlimUICamera.h"

rt::Ref<rt::GameObject> BuildMemberObject(const rt::Ref<rt::GameObject>& root, const std::string& name, float depth) {
    auto member = rt::GameObject::Create(name, root);
    auto cam = rt::GameObject::Create("cam", member);
    cam->transform().SetLocalPosition({0, 0, -10});
    auto camera = cam->AddComponent<rt::Camera>();
    camera->SetDepth(depth);
    // Every screen lives in the one world: each member's camera draws and touches only its own
    // objects, and a popup or an overlay draws over what is under it instead of clearing it.
    camera->SetRenderRoot(member);
    const std::string& rootName = root ? root->name() : std::string();
    if (rootName.find("GameScene") == std::string::npos) camera->SetClearFlags(rt::CameraClearFlags::Depth);
    cam->AddComponent<GlimUICamera>();
    auto curtain = rt::GameObject::Create("curtain", member);
    curtain->AddComponent<rt::BoxCollider>();
    return member;
}
