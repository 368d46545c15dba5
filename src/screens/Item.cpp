// Stub: the play-screen helper replaces this file.
#include "screens/Item.h"

void Item::SetItemActive(bool, bool, bool, int32_t) {}
void Item::SetBooster() {}
rt::Ref<Item> Item::Build(const rt::Ref<rt::GameObject>& parent, const std::string& name, const std::string&, rt::Vec3 at,
                          const rt::Ref<rt::GameObject>&, const std::string&) {
    rt::Ref<rt::GameObject> go = rt::GameObject::Create(name, parent);
    go->transform().SetLocalPosition(at);
    return go->AddComponent<Item>();
}
