#include "scene/ScreenMember.h"

#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "ui/GlimUICamera.h"

rt::Ref<rt::GameObject> BuildMemberObject(const rt::Ref<rt::GameObject>& root, const std::string& name, float depth) {
    auto member = rt::GameObject::Create(name, root);
    auto cam = rt::GameObject::Create("cam", member);
    cam->transform().SetLocalPosition({0, 0, -10});
    cam->AddComponent<rt::Camera>()->SetDepth(depth);
    cam->AddComponent<GlimUICamera>();
    auto curtain = rt::GameObject::Create("curtain", member);
    curtain->AddComponent<rt::BoxCollider>();
    return member;
}
