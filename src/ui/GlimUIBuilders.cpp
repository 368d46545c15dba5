#include "ui/GlimUIBuilders.h"

#include "runtime/physics/BoxCollider.h"
#include "ui/GlimUIItem.h"

namespace ui {

void Configure(const rt::Ref<rt::GameObject>& go, const std::function<void()>& fill) {
    if (!go) return;
    const bool was = go->activeSelf();
    go->SetActive(false);
    fill();
    go->SetActive(was);
}

rt::Ref<GlimUIItem> AddTouchItem(const rt::Ref<rt::GameObject>& go, const ItemSetup& s) {
    if (!go) return {};
    rt::Ref<GlimUIItem> item;
    Configure(go, [&] {
        if (!go->GetComponent<rt::BoxCollider>()) go->AddComponent<rt::BoxCollider>(s.size);
        item = go->AddComponent<GlimUIItem>();
        item->sendMessageTarget = s.target;
        item->SendMessageOnDownMethodName = s.onDown;
        item->SendMessageOnUpMethodName = s.onUp;
        item->SendMessageOnClickMethodName = s.onClick;
        item->SendMessageOnReleaseMethodName = s.onRelease;
        item->isHoverEnabled = s.hover;
        item->isChildOfAnotherUIItem = s.childOfAnotherItem;
    });
    return item;
}

ScrollAreaParts MakeScrollableArea(const rt::Ref<rt::GameObject>& parent, const ScrollAreaSetup& s) {
    ScrollAreaParts p;
    p.root = rt::GameObject::Create(s.name, parent);
    p.root->transform().SetLocalPosition(s.position);
    Configure(p.root, [&] {
        p.content = rt::GameObject::Create("Content", p.root);
        p.background = AddTouchItem(p.root, {.size = {s.backgroundSize.x, s.backgroundSize.y, 0.2f},
                                             .target = s.messageTarget});
        p.area = p.root->AddComponent<GlimUIScrollableArea>();
        GlimUIScrollableArea& a = *p.area;
        a.contentLength = s.contentLength;
        a.visibleAreaLength = s.visibleLength;
        a.contentContainer = p.content;
        a.backgroundUIItem = p.background;
        a.scrollAxes = s.axis;
        a.allowSwipeScrolling = s.allowSwipe;
        a.createAutoScrollBar = s.autoScrollBar;
        a.autoContentAndVisibleLength = s.autoLengths;
        a.limitScrollRange = s.limitRange;
        a.SendMessageOnScrollMethodName = s.onScroll;
    });
    return p;
}

}  // namespace ui
