#pragma once
// The canvas scroll views and the world-space carousel.
//  - UScrollPage pages a horizontal canvas scroll rect: the content's children are laid side by
//    side as pages, a drag moves the content freely, and after it the content glides to the
//    nearest page (or the next one after a quick swipe). Optional toggle indicators show the
//    current page; pages coming into or leaving the view are announced.
//  - UScrollRect is a canvas scroll rect that hands drags across its own axis to every drag
//    handler of its ancestors, so a horizontal list inside a vertical one lets the outer scroll.
//  - ScrollView is a world-space carousel driven by the pointer: items stand anywhere under an
//    item root, a drag moves the root towards the neighbouring item, and on release it snaps to
//    an item with a tween.
#include <string>
#include <vector>

#include "runtime/canvas/CanvasEvent.h"
#include "runtime/canvas/RectTransform.h"
#include "runtime/canvas/ScrollRect.h"
#include "runtime/canvas/Toggle.h"
#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Sprite.h"
#include "runtime/tween/Tween.h"

class UScrollPage : public rt::Component, public rt::IBeginDragHandler, public rt::IEndDragHandler {
    RT_COMPONENT(UScrollPage, rt::Component, "UScrollPage")
public:
    enum class INDICATOR_POSITION { TOP = 0, BOTTOM = 1 };

    int pageGap = 0;
    float transferSpeed = 10;
    float swipeMoveThreshold = 5;
    float swipeTimeThreshold = 0.3f;
    bool useIndicator = false;
    float indicatorFromScroll = 10;
    INDICATOR_POSITION indicatorPosition = INDICATOR_POSITION::BOTTOM;
    std::shared_ptr<rt::Sprite> indicatorSelected, indicatorUnselected;
    rt::UIEvent<int, rt::RectTransform*> onAppearPage, onDisappearPage;

    // The page nearest the content's position (-1 without content or pages); setting jumps there.
    int CurrentIndex();
    void SetCurrentIndex(int index);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    void AddPage(const rt::Ref<rt::RectTransform>& page);
    rt::Ref<rt::RectTransform> RemovePage(int index);
    void MoveTo(int index);
    void MoveNext();
    void MovePrev();

    void OnBeginDrag(rt::PointerEventData& e) override;
    void OnEndDrag(rt::PointerEventData& e) override;

    bool dragging() const { return dragging_; }
    rt::Vec3 destination() const { return destination_; }
    const std::vector<rt::Ref<rt::RectTransform>>& pages() const { return pages_; }
    const std::vector<int>& visiblePages() const { return visiblePages_; }
    const std::vector<rt::Ref<rt::Toggle>>& indicators() const { return indicators_; }

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Arrange();
    void SizeContent();
    void JumpTo(int index);
    int ClosestPage() const;
    int ClosestPageTo(rt::Vec3 contentPosition) const;
    void BuildIndicators();
    void UpdateIndicators();
    void CheckVisibility();

    bool dragging_ = false;
    float downValue_ = 0;
    double pressTime_ = 0;
    int beginDragIndex_ = 0;
    rt::Vec3 destination_{};
    rt::Vec2 indicatorSize_{};
    rt::Ref<rt::ScrollRect> scrollRect_;
    rt::Ref<rt::RectTransform> content_;
    rt::Ref<rt::ToggleGroup> indicatorRoot_;
    std::vector<int> visiblePages_;
    std::vector<rt::Ref<rt::RectTransform>> pages_;
    std::vector<rt::Ref<rt::Toggle>> indicators_;
    int valueId_ = 0;
    bool started_ = false;
};

class UScrollRect : public rt::ScrollRect {
    RT_COMPONENT(UScrollRect, rt::ScrollRect, "UScrollRect")
public:
    bool routeToParent = false;

    void OnInitializePotentialDrag(rt::PointerEventData& e) override;
    void OnBeginDrag(rt::PointerEventData& e) override;
    void OnDrag(rt::PointerEventData& e) override;
    void OnEndDrag(rt::PointerEventData& e) override;

private:
    template <class T, class F>
    void ToAncestors(F&& fn);
};

class ScrollView : public rt::Component {
    RT_COMPONENT(ScrollView, rt::Component, "ScrollView")
public:
    rt::Ref<rt::Camera> viewCamera;
    bool haveExpendSlot = false;
    rt::Ref<rt::GameObject> itemRoot;
    std::vector<rt::Ref<rt::GameObject>> items;
    float margin = 0;
    bool marginLock = true;
    float scrollSensitivity = 1;
    float bounceBackSpeed = 1;
    float bounceBackRate = 0.25f;
    rt::Vec2 defaultDirection{1, 0};
    rt::Ref<rt::GameObject> targetObject;
    std::string messageScrollBegin, messageScroll, messageScrollEnd;
    rt::UIEvent<ScrollView&> onScrollBegin, onScroll, onScrollEnd;

    void SetScrollIndex(int index, float time);
    int GetScrollIndex() const { return currentIndex_; }
    int targetIndex() const { return targetIndex_; }
    rt::Vec3 initPosition() const { return initPosition_; }

protected:
    void Awake() override;
    void Start() override { SetScrollIndex(currentIndex_, 0); }
    void Update() override;

private:
    bool RayHitsMe() const;
    rt::Vec3 PointerWorld() const;
    void Press();
    void Drag();
    void Release();
    void End();
    void Send(const std::string& name);

    int currentIndex_ = 0;
    int targetIndex_ = 0;
    rt::Vec3 initPosition_{};
    rt::Vec3 rootPosition_{};
    rt::Vec3 downPosition_{}, currentPosition_{};
    bool buttonDown_ = false;
    rt::Tween tween_;
};
