/*
 * Assembles touch and canvas widgets from settings structs: a builder creates an object or takes
 * the caller's, adds components to it inside Configure, and hands back references to what it
 * added. Configure runs its lambda before it returns, which is why the builders can fill locals
 * captured by reference and return them right after. Larger widgets are built from smaller ones:
 * the scroll page starts from the scroll area, and both the area and the switch get their touch
 * handling from AddTouchItem. The builders keep no state between calls.
 */
#include "ui/GlimUIBuilders.h"

#include "runtime/physics/BoxCollider.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/render/SpriteRenderer.h"
#include "runtime/canvas/Image.h"
#include "runtime/canvas/ScrollRect.h"
#include "ui/ButtonEffects.h"
#include "ui/CanvasScrollViews.h"
#include "ui/GlimButton.h"
#include "ui/GlimUIColorUpDown.h"
#include "ui/GlimUICamera.h"
#include "ui/GlimUIItem.h"
#include "ui/GlimUIManager.h"
#include "ui/GlimUISound.h"
#include "ui/GlimUIScrollPage.h"
#include "ui/IOSSwitch.h"

namespace ui {

// With a null `go`, `fill` is not run at all, so a builder that assigns its result inside the
// lambda returns an empty reference. Calls may nest on one object: the inner call finds it already
// inactive and leaves it so, and only the outermost call switches it back on.
void Configure(const rt::Ref<rt::GameObject>& go, const std::function<void()>& fill) {
    if (!go) return;
    const bool was = go->activeSelf();
    go->SetActive(false);
    fill();
    go->SetActive(was);
}

// Works on active objects, without Configure, so the order of the lines counts: the camera is
// tagged, placed and given both of its components before the manager is added.
rt::Ref<rt::GameObject> MakeTouchCameraRig() {
    auto cam = rt::GameObject::Create("UICamera");
    cam->SetTag("MainCamera");
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<rt::Camera>();
    cam->AddComponent<GlimUICamera>();
    rt::GameObject::Create("GlimUIManager")->AddComponent<GlimUIManager>();
    return cam;
}

// Also runs nested, inside the Configure of MakeScrollableArea (same object) and of MakeIOSSwitch
// (a child object).
rt::Ref<GlimUIItem> AddTouchItem(const rt::Ref<rt::GameObject>& go, const ItemSetup& s) {
    if (!go) return {};
    rt::Ref<GlimUIItem> item;
    Configure(go, [&] {
        // A collider already on the object is kept and `s.size` is then ignored, so a caller can
        // shape the touch box itself by adding the collider first.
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

// The root carries both the area and its background item, while the content is a separate child,
// so it can move without moving the box that receives the touches.
ScrollAreaParts MakeScrollableArea(const rt::Ref<rt::GameObject>& parent, const ScrollAreaSetup& s) {
    ScrollAreaParts p;
    p.root = rt::GameObject::Create(s.name, parent);
    p.root->transform().SetLocalPosition(s.position);
    Configure(p.root, [&] {
        p.content = rt::GameObject::Create("Content", p.root);
        // The box is flat and takes its face from the setup: a backgroundSize of {6, 8} gives 6 x
        // 8 x 0.2. This nested call leaves the root inactive, so the area added below is still
        // configured before it wakes.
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

rt::Ref<GlimButton> MakeGlimButton(const rt::Ref<rt::GameObject>& parent, const GlimButtonSetup& s) {
    auto go = rt::GameObject::Create(s.name, parent);
    go->transform().SetLocalPosition(s.position);
    rt::Ref<GlimButton> b;
    Configure(go, [&] {
        // The sprite goes on before the button, so it is already on the object when GlimButton is
        // added. Without a collection the three image names are still stored on the button below.
        if (s.collection) go->AddComponent<rt::SpriteRenderer>(s.collection, s.upSprite);
        b = go->AddComponent<GlimButton>();
        b->buttonUpSprite = s.upSprite;
        b->buttonDownSprite = s.downSprite;
        b->buttonPressedSprite = s.pressedSprite;
        // Clips are looked up by name here, once, and the button keeps the results; AddItemSound
        // instead passes the names on.
        b->buttonDownSound = rt::AudioClip::Find(s.downSound);
        b->buttonUpSound = rt::AudioClip::Find(s.upSound);
        b->buttonPressedSound = rt::AudioClip::Find(s.pressedSound);
        b->targetObject = s.target;
        b->messageName = s.messageName;
        b->targetScale = s.targetScale;
        b->scaleTime = s.scaleTime;
        b->pressedWaitTime = s.pressedWaitTime;
    });
    return b;
}

rt::Ref<GlimUIColorUpDown> AddColorUpDown(const rt::Ref<rt::GameObject>& itemObject, const ColorUpDownSetup& s) {
    rt::Ref<GlimUIColorUpDown> c;
    Configure(itemObject, [&] {
        c = itemObject->AddComponent<GlimUIColorUpDown>();
        c->upColor = s.up;
        c->downColor = s.down;
        c->isChildTween = s.childTween;
        c->tweenDuration = s.duration;
        c->target = s.target;
    });
    return c;
}

// `item` is stored as given, not looked up on `go`, so the sound component may sit on a different
// object from the item it serves.
rt::Ref<GlimUISound> AddItemSound(const rt::Ref<rt::GameObject>& go, const rt::Ref<GlimUIItem>& item,
                                  const std::array<std::string, 4>& clips) {
    rt::Ref<GlimUISound> c;
    Configure(go, [&] {
        c = go->AddComponent<GlimUISound>();
        c->uiItem = item;
        c->buttonSounds = clips;
    });
    return c;
}

rt::Ref<GlimUISpriteButton> AddSpriteButton(const rt::Ref<rt::GameObject>& go, const rt::Ref<GlimUIItem>& item,
                                            std::string downSprite, std::string upSprite, bool onRelease) {
    rt::Ref<GlimUISpriteButton> c;
    Configure(go, [&] {
        c = go->AddComponent<GlimUISpriteButton>();
        c->uiItem = item;
        // The strings were taken by value and the lambda runs at most once, so moving them out
        // consumes only this function's own copies.
        c->buttonDownSprite = std::move(downSprite);
        c->buttonUpSprite = std::move(upSprite);
        c->InternalSetUseOnReleaseInsteadOfOnUp(onRelease);
    });
    return c;
}

// The parts are children of the inactive switch object, so they stay dormant until the switch has
// all its references, even though AddTouchItem restores the knob's own active flag earlier.
rt::Ref<IOSSwitch> MakeIOSSwitch(const rt::Ref<rt::GameObject>& parent, const SwitchSetup& s) {
    auto go = rt::GameObject::Create(s.name, parent);
    go->transform().SetLocalPosition(s.position);
    rt::Ref<IOSSwitch> sw;
    Configure(go, [&] {
        auto back = rt::GameObject::Create("BgBack", go)->AddComponent<rt::SpriteRenderer>(s.collection, s.backSprite);
        auto front = rt::GameObject::Create("BgFront", go)->AddComponent<rt::SpriteRenderer>(s.collection, s.frontSprite);
        // Small z steps keep the layers apart: the back at 0, the front at -0.01, the knob at
        // -0.02. Seen from a camera at z = -10, the knob is nearest, at 9.98 against 9.99 and 10.
        front->transform().SetLocalPosition({0, 0, -0.01f});
        auto knobObj = rt::GameObject::Create("Handler", go);
        knobObj->transform().SetLocalPosition({0, 0, -0.02f});
        auto knob = knobObj->AddComponent<GlimSlicedSprite>(s.collection, s.knobSprite);
        knob->SetDimensions(s.knobDimensions);
        // Read after SetDimensions, so the touch box is measured on the resized knob.
        // `knobDimensions` is in sprite pixels while the box needs local units, so the two can't
        // be swapped.
        const rt::Bounds kb = knob->localBounds();
        // The item sits on the knob but its message goes to `go`, where the IOSSwitch is added
        // next.
        auto item = AddTouchItem(knobObj, {.size = {kb.size().x, kb.size().y, 0.2f}, .target = go, .onClick = "Switch"});
        sw = go->AddComponent<IOSSwitch>();
        sw->bgBack = back;
        sw->bgFront = front;
        sw->handler = knob;
        sw->uiItem = item;
        sw->useOnOverlay = s.useOnOverlay;
        sw->cam = s.camera;
        sw->startState = s.on;
    });
    return sw;
}

// Works in two stages: the area is complete and has its active flag back when MakeScrollableArea
// returns, then the root is switched off again while the page component is added. The area's
// visible and content lengths are left at the setup default of 1.
ScrollPageParts MakeScrollPage(const rt::Ref<rt::GameObject>& parent, const ScrollPageSetup& s) {
    ScrollPageParts p;
    p.area = MakeScrollableArea(parent, {.name = s.name,
                                         .position = s.position,
                                         .axis = GlimUIScrollableArea::Axes::XAxis,
                                         .backgroundSize = s.backgroundSize});
    Configure(p.area.root, [&] {
        auto pages = p.area.root->AddComponent<GlimUIScrollPage>();
        pages->pageCamera = s.pageCamera;
        pages->eventListener = s.eventListener;
        // The two page modes exclude each other. With pageCount 5 and `recycled` false, five
        // "Page" objects are made and startPageCount is 0; with `recycled` true, none are made and
        // startPageCount is 5.
        pages->designInEditor = !s.recycled;
        if (!s.recycled)
            for (int i = 0; i < s.pageCount; ++i) pages->customPages.push_back(rt::GameObject::Create("Page", p.area.content));
        pages->startPageCount = s.recycled ? s.pageCount : 0;
        pages->startPageIndex = s.startPage;
        // The cast checks no range, so `iconAlign` must be one of the enum's values, 0 to 2.
        pages->pageIconAlign = static_cast<GlimUIScrollPage::PAGE_ICON_ALIGN>(s.iconAlign);
        pages->activePageIcon = s.activeIcon;
        pages->deactivePageIcon = s.inactiveIcon;
        p.pages = pages;
    });
    return p;
}

rt::Ref<ButtonTween> AddButtonTween(const rt::Ref<rt::GameObject>& go, const rt::Ref<GlimUIItem>& item,
                                    rt::Vec3 downScale, float duration, bool onRelease) {
    rt::Ref<ButtonTween> c;
    Configure(go, [&] {
        c = go->AddComponent<ButtonTween>();
        c->uiItem = item;
        c->onDownScale = downScale;
        c->tweenDuration = duration;
        c->InternalSetUseOnReleaseInsteadOfOnUp(onRelease);
    });
    return c;
}

// Three objects can be involved: `go` holds the component, `button` is the button it refers to and
// `target` is passed on as its target object.
rt::Ref<ColorButton> AddColorButton(const rt::Ref<rt::GameObject>& go, const rt::Ref<GlimButton>& button,
                                    const rt::Ref<rt::GameObject>& target, const ColorButtonSetup& s) {
    rt::Ref<ColorButton> c;
    Configure(go, [&] {
        c = go->AddComponent<ColorButton>();
        c->button = button;
        c->targetObject = target;
        c->downColor = s.down;
        c->upColor = s.up;
        c->upColorOriginal = s.upColorOriginal;
        c->randomColor = s.random;
    });
    return c;
}

// The content has no image of its own and its size is not set here; only the view and the pages
// get sizes.
CanvasPagesParts MakeCanvasPages(const rt::Ref<rt::GameObject>& canvasParent, const CanvasPagesSetup& s) {
    CanvasPagesParts p;
    auto go = rt::GameObject::Create(s.name, canvasParent);
    Configure(go, [&] {
        go->AddComponent<rt::Image>()->rectTransform().SetSizeDelta(s.viewSize);
        auto contentObj = rt::GameObject::Create("Content", go);
        p.content = rt::RectTransform::Of(*contentObj);
        // Pages become children in the order of `pageSizes`, named from "Page0". They get a size
        // but no position here, and an empty list leaves the content without children.
        for (size_t i = 0; i < s.pageSizes.size(); ++i) {
            auto page = rt::GameObject::Create("Page" + std::to_string(i), contentObj);
            page->AddComponent<rt::Image>()->rectTransform().SetSizeDelta(s.pageSizes[i]);
        }
        // The scroll rect is added and given its content before the page component joins it on the
        // same object.
        p.scrollRect = go->AddComponent<UScrollRect>();
        p.scrollRect->content = p.content;
        p.scrollRect->horizontal = true;
        p.scrollRect->vertical = false;
        p.pages = go->AddComponent<UScrollPage>();
        p.pages->pageGap = s.pageGap;
        p.pages->useIndicator = s.useIndicator;
    });
    return p;
}

// Unlike in MakeCanvasPages, the content here carries its own image and an explicit size, and no
// pages are made.
rt::Ref<UScrollRect> MakeUScrollRect(const rt::Ref<rt::GameObject>& parent, const std::string& name, rt::Vec2 viewSize,
                                     rt::Vec2 contentSize, bool horizontal, bool vertical) {
    auto go = rt::GameObject::Create(name, parent);
    rt::Ref<UScrollRect> r;
    Configure(go, [&] {
        go->AddComponent<rt::Image>()->rectTransform().SetSizeDelta(viewSize);
        auto content = rt::GameObject::Create("Content", go);
        content->AddComponent<rt::Image>()->rectTransform().SetSizeDelta(contentSize);
        r = go->AddComponent<UScrollRect>();
        r->content = rt::RectTransform::Of(*content);
        r->horizontal = horizontal;
        r->vertical = vertical;
    });
    return r;
}

// The collider goes on the view object itself, while the items hang under the separate "ItemRoot"
// child, so moving that root shifts them together and leaves the touch box in place.
rt::Ref<ScrollView> MakeScrollView(const rt::Ref<rt::GameObject>& parent, const ScrollViewSetup& s) {
    auto go = rt::GameObject::Create(s.name, parent);
    go->transform().SetLocalPosition(s.position);
    rt::Ref<ScrollView> v;
    Configure(go, [&] {
        go->AddComponent<rt::BoxCollider>(rt::Vec3{s.size.x, s.size.y, 0.2f});
        auto root = rt::GameObject::Create("ItemRoot", go);
        v = go->AddComponent<ScrollView>();
        v->itemRoot = root;
        // Object names, list order and positions share one index: `items[2]` is "Item2" at
        // `itemPositions[2]`.
        for (size_t i = 0; i < s.itemPositions.size(); ++i) {
            auto item = rt::GameObject::Create("Item" + std::to_string(i), root);
            item->transform().SetLocalPosition(s.itemPositions[i]);
            v->items.push_back(item);
        }
        v->viewCamera = s.camera;
        v->targetObject = s.target;
        v->messageScrollBegin = s.onBegin;
        v->messageScroll = s.onScroll;
        v->messageScrollEnd = s.onEnd;
        v->bounceBackSpeed = s.bounceBackSpeed;
    });
    return v;
}

}  // namespace ui
