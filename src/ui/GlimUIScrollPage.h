#pragma once
// GlimUIScrollPage: turns a horizontal scroll area on the same object into a row of equally
// long pages that snap. The drag is free while the finger is down; on release the scroller
// tweens the area to a whole page chosen from the drag's distance (more than `threshold`, a
// fifth of a page by default), its speed (a release within 0.3 s of the press is a flick) and,
// for pages that are not screen-long, the content's position. The page index changes at the
// start of a move; when the move's tween ends, "OnCompleteSwipe" goes to the event listener
// with the index the previous completed move ended on.
// Pages are the scene's own (`customPages`) or three recycled pages standing for the previous,
// current and next page. A row of page icons shows the current page.
// Templates are names of the runtime's template registry (rt::Templates); an empty page
// template makes empty pages.
// Zero sizes and times have defined answers: a zero `pageGap` puts the content on page 0, a
// release at the very time of the press counts as a slow drag.
#include <array>
#include <string>
#include <vector>

#include "runtime/kernel/Math.h"
#include "runtime/kernel/Object.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera2D.h"
#include "runtime/tween/Tween.h"

class GlimUIScrollableArea;
class GlimUIScrollPage;

class IScrollPage {
public:
    virtual ~IScrollPage() = default;
    virtual void OnChangedPage(GlimUIScrollPage& scroller, rt::GameObject* page, int pageIndex) = 0;
    virtual void OnUpdatePage(GlimUIScrollPage& scroller, rt::GameObject* page, int pageIndex) = 0;
};

class IScrollLevel {
public:
    virtual ~IScrollLevel() = default;
    virtual void OnUpdateLevel(GlimUIScrollPage& scroller, rt::GameObject* level, int pageIndex, int levelIndex,
                               bool& enable) = 0;
};

// A level-package page: a grid of level slots centred on the page, rows from the top.
class PackagePage : public rt::Component {
    RT_COMPONENT(PackagePage, rt::Component, "PackagePage")
public:
    std::vector<rt::Ref<rt::GameObject>> levels;
    int packageWidth = 5;
    int packageHeight = 5;

    rt::Ref<rt::GameObject> Item(int index) const;
    void Reset(GlimUIScrollPage& scroller);
};

class GlimUIScrollPage : public rt::Component {
    RT_COMPONENT(GlimUIScrollPage, rt::Component, "GlimUIScrollPage")
public:
    enum class PAGE_ICON_ALIGN { DISABLE = 0, TOP = 1, BOTTOM = 2 };
    static constexpr float BASE_DURATION = 0.5f;

    // --- scene settings --------------------------------------------------------------------
    float pageGap = 0;
    float iconOffset = 0.5f;
    float iconMargin = 1;
    int packageWidth = 5;
    int packageHeight = 5;
    bool designInEditor = true;
    bool useLevelPackage = false;
    int preparePageCount = 0;
    bool autoDeactivePage = true;
    rt::Ref<rt::Camera2D> pageCamera;
    rt::Vec2 packageMargin{};
    rt::Vec2 packageOffset{};
    std::string pageTemplate;
    std::string levelTemplate;
    rt::Vec2 levelSize{};
    rt::Ref<rt::GameObject> eventListener;
    std::vector<rt::Ref<rt::GameObject>> customPages;
    std::string activePageIcon, deactivePageIcon;
    PAGE_ICON_ALIGN pageIconAlign = PAGE_ICON_ALIGN::DISABLE;
    bool pageLengthIsScreen = true;
    float movementSensitivity = 0.2f;
    float accelerationThresholdTime = 0.3f;
    float accelerationSensitivity = 0.5f;
    // Set by builders: the page count of recycled pages and the page shown, applied at wake.
    int startPageCount = 0;
    int startPageIndex = 0;

    int PageIndex() const { return pageIndex_; }
    void SetPageIndex(int i);
    int PageCount() const { return pageCount_; }
    void SetPageCount(int n);
    float PageGap() const { return pageGap; }
    void SetPageGap(float g);
    void ChangePage(int index, bool animate, float duration);
    void GoTo(int target, float duration);
    void GoToNextPage() { ChangePage(pageIndex_ + 1, true, BASE_DURATION); }
    void GoToPrevPage() { ChangePage(pageIndex_ - 1, true, BASE_DURATION); }
    void Invalidate();
    bool IsTweening() const { return tween_.IsActive(); }

    int prevPageIndex() const { return prevPageIndex_; }
    float valuePerPage() const { return valuePerPage_; }
    float threshold() const { return threshold_; }
    float lastTweenDuration() const { return lastTweenDuration_; }
    GlimUIScrollableArea* area() const { return area_.get(); }
    const std::vector<rt::Ref<rt::GameObject>>& designPages() const { return designPages_; }
    const std::array<rt::Ref<rt::GameObject>, 3>& pages() const { return pages_; }
    const std::vector<rt::Ref<rt::GameObject>>& pageIcons() const { return pageIcons_; }
    rt::Ref<rt::GameObject> activeIcon() const { return activeIcon_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float PageLength() const;
    void CreatePage(int n);
    rt::Ref<rt::GameObject> MakePage();
    void LayoutPages();
    void UpdateIcons();
    void UpdatePage(const rt::Ref<rt::GameObject>& page, int index);
    void OnPress();
    void OnRelease();
    void TweenPage(float duration, float destination);
    void CompleteSwipe();
    int NearestPageByPosition() const;
    rt::GameObject* CurrentPageObject() const;

    int pageIndex_ = 0;
    int pageCount_ = 0;
    int prevPageIndex_ = 0;
    float valuePerPage_ = 1;
    float threshold_ = 0.2f;
    float downValue_ = 0, upValue_ = 0;
    double pressTime_ = 0;
    float prevDestinationValue_ = -1;
    float lastTweenDuration_ = 0;
    rt::Tween tween_;
    rt::Ref<rt::GameObject> activeIcon_, iconParent_;
    IScrollPage* listener_ = nullptr;
    IScrollLevel* levelListener_ = nullptr;
    rt::Ref<rt::Component> listenerRef_;
    rt::Ref<GlimUIScrollableArea> area_;
    rt::Ref<rt::BoxCollider> box_;
    std::array<rt::Ref<rt::GameObject>, 3> pages_{};
    std::vector<rt::Ref<rt::GameObject>> designPages_;
    std::vector<rt::Ref<rt::GameObject>> pageIcons_;
    bool ready_ = false;

    rt::Ref<rt::Component> subscribed_;
    int downId_ = 0, releaseId_ = 0;
};
