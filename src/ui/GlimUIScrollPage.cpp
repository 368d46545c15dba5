/*
 * Snaps a scroll area to whole pages. The area's value from 0 to 1 is divided evenly between the
 * pages, which are either a hand-placed list or three objects reused around the current index. A
 * press on the background item stops the running tween and notes value and time; the release picks
 * a target page from speed or distance, tweens the value there and updates the index. An index
 * change moves the reused pages, has the listener fill the current page and its neighbours, and
 * rearranges the icons. Releases are ignored until Awake has passed its checks.
 */
#include "ui/GlimUIScrollPage.h"

#include <cmath>

#include "runtime/kernel/Log.h"
#include "runtime/render/Renderer.h"
#include "runtime/store/Resources.h"
#include "runtime/time/Time.h"
#include "ui/GlimUIItem.h"
#include "ui/GlimUISceneLink.h"
#include "ui/GlimUIScrollableArea.h"

// --- PackagePage -------------------------------------------------------------------------------

rt::Ref<rt::GameObject> PackagePage::Item(int index) const {
    if (levels.empty() || index < 0 || index >= static_cast<int>(levels.size())) return {};
    return levels[static_cast<size_t>(index)];
}

void PackagePage::Reset(GlimUIScrollPage& s) {
    packageWidth = s.packageWidth;
    packageHeight = s.packageHeight;
    const int want = packageWidth * packageHeight;
    for (int i = static_cast<int>(levels.size()); i < want; ++i) {
        rt::Ref<rt::GameObject> slot = s.levelTemplate.empty() ? rt::Ref<rt::GameObject>() : rt::Templates::Instantiate(s.levelTemplate);
        if (!slot) slot = rt::GameObject::Create("Level");
        slot->SetParent(gameObjectRef(), false);
        levels.push_back(slot);
    }
    const rt::Vec2 size = s.levelSize, margin = s.packageMargin, offset = s.packageOffset;
    const float totalW = size.x * packageWidth + margin.x * (packageWidth - 1);
    const float totalH = size.y * packageHeight + margin.y * (packageHeight - 1);
    for (int row = 0; row < packageHeight; ++row)
        for (int col = 0; col < packageWidth; ++col) {
            auto slot = Item(row * packageWidth + col);
            if (!slot) continue;
            // Slots run left to right and then downwards, each placed by its centre. With 3
            // columns of width 2 and a margin of 0.5 the grid is 7 wide, so at offset 0 the
            // columns sit at x = -2.5, 0 and 2.5.
            slot->transform().SetLocalPosition({offset.x + size.x / 2 + col * (size.x + margin.x) - totalW / 2,
                                                offset.y + totalH / 2 - size.y / 2 - row * (size.y + margin.y), -1});
        }
}

// --- GlimUIScrollPage --------------------------------------------------------------------------

float GlimUIScrollPage::PageLength() const {
    if (pageLengthIsScreen && pageCamera) return pageCamera->screenExtents().width;
    return pageGap;
}

void GlimUIScrollPage::Awake() {
    area_ = GetComponent<GlimUIScrollableArea>();
    box_ = GetComponent<rt::BoxCollider>();
    if (!area_) {
        rt::Log::Warning("Can't find 'GlimUIScrollableArea' component.");
        return;
    }
    if (!box_) {
        rt::Log::Warning("Can't find 'BoxCollider' component.");
        return;
    }
    if (!pageCamera) {
        rt::Log::Warning("'Page Camera' must be set.");
        return;
    }
    if (eventListener) {
        for (auto& c : eventListener->components()) {
            if (c->isDestroyed()) continue;
            if (useLevelPackage) {
                // With level packages one component has to implement both interfaces: the first
                // that offers IScrollLevel decides, and if it lacks IScrollPage the setup ends
                // here.
                if (auto* lv = dynamic_cast<IScrollLevel*>(c.get())) {
                    auto* pg = dynamic_cast<IScrollPage*>(c.get());
                    if (!pg) {
                        rt::Log::Warning("Event Listener must inherit 'IScrollLevel'");
                        return;
                    }
                    levelListener_ = lv;
                    listener_ = pg;
                    listenerRef_ = rt::Ref<rt::Component>(c);
                    break;
                }
            } else if (auto* pg = dynamic_cast<IScrollPage*>(c.get())) {
                listener_ = pg;
                listenerRef_ = rt::Ref<rt::Component>(c);
                break;
            }
        }
        if (useLevelPackage && !listener_) {
            rt::Log::Warning("Event Listener must inherit 'IScrollLevel'");
            return;
        }
    }
    ready_ = true;
    // The length has to be set first, because SetPageCount lays the pages out by the area's
    // visible length and derives the content length from it.
    area_->SetVisibleAreaLength(PageLength());
    if (designInEditor) {
        designPages_ = customPages;
        SetPageCount(static_cast<int>(designPages_.size()));
    } else {
        designPages_.clear();
        CreatePage(3);
        SetPageCount(startPageCount);
    }
    if (startPageIndex != 0) ChangePage(startPageIndex, false, 0);
}

void GlimUIScrollPage::OnEnable() {
    if (!area_) area_ = GetComponent<GlimUIScrollableArea>();
    if (!area_ || !area_->backgroundUIItem) return;
    GlimUIItem& item = *area_->backgroundUIItem;
    // Keeps the very item the handlers were added to, so OnDisable removes them from that one even
    // if the area has been given another background item since.
    subscribed_ = rt::Ref<rt::Component>(area_->backgroundUIItem);
    downId_ = item.OnDown.Add([this] { OnPress(); });
    releaseId_ = item.OnRelease.Add([this] { OnRelease(); });
}

void GlimUIScrollPage::OnDisable() {
    if (auto item = subscribed_.As<GlimUIItem>()) {
        item->OnDown.Remove(downId_);
        item->OnRelease.Remove(releaseId_);
    }
    subscribed_.reset();
    downId_ = releaseId_ = 0;
}

rt::Ref<rt::GameObject> GlimUIScrollPage::MakePage() {
    rt::Ref<rt::GameObject> page = pageTemplate.empty() ? rt::Ref<rt::GameObject>() : rt::Templates::Instantiate(pageTemplate);
    if (!page) page = rt::GameObject::Create("Page");
    if (area_ && area_->contentContainer) page->SetParent(area_->contentContainer, false);
    if (useLevelPackage) {
        auto pp = page->GetComponent<PackagePage>();
        if (!pp) pp = page->AddComponent<PackagePage>();
        pp->Reset(*this);
    }
    return page;
}

void GlimUIScrollPage::CreatePage(int n) {
    if (designInEditor) {
        for (int i = 0; i < n; ++i) designPages_.push_back(MakePage());
        return;
    }
    if (pages_[0] && pages_[1] && pages_[2]) return;
    for (auto& p : pages_) p = MakePage();
}

void GlimUIScrollPage::SetPageCount(int n) {
    if (n == pageCount_) return;
    if (n < 0) n = 0;
    pageCount_ = n;
    // The step in scroll value from one page to the next: 5 pages give 0.25, so index 3 rests at
    // 0.75. With fewer than two pages the step is 1, which avoids a division by zero.
    valuePerPage_ = n >= 2 ? 1.0f / static_cast<float>(n - 1) : 1.0f;
    threshold_ = std::min(1.0f, valuePerPage_ * movementSensitivity);
    pageIndex_ = 0;
    LayoutPages();
    if (area_) {
        area_->SetValue(0);
        area_->SetContentLength(area_->visibleAreaLength * static_cast<float>(n));
    }
    if (pageIconAlign != PAGE_ICON_ALIGN::DISABLE) UpdateIcons();
}

void GlimUIScrollPage::SetPageGap(float g) {
    if (g == pageGap) return;
    pageGap = g;
    if (!area_) return;
    area_->SetVisibleAreaLength(g);
    LayoutPages();
    area_->SetValue(0);
    area_->SetContentLength(g * static_cast<float>(pageCount_));
}

rt::GameObject* GlimUIScrollPage::CurrentPageObject() const {
    if (designInEditor) {
        if (pageIndex_ >= 0 && pageIndex_ < static_cast<int>(designPages_.size())) return designPages_[static_cast<size_t>(pageIndex_)].get();
        return nullptr;
    }
    return pages_[1].get();
}

void GlimUIScrollPage::SetPageIndex(int i) {
    i = std::clamp(i, 0, std::max(0, pageCount_ - 1));
    if (i == pageIndex_) {
        Invalidate();
        return;
    }
    pageIndex_ = i;
    // Layout comes before Invalidate because it sets each page's active state, which would
    // otherwise undo a listener's choice to hide a page.
    if (!designInEditor) LayoutPages();
    Invalidate();
    if (pageIconAlign != PAGE_ICON_ALIGN::DISABLE) UpdateIcons();
    if (listener_ && listenerRef_) listener_->OnChangedPage(*this, CurrentPageObject(), pageIndex_);
}

void GlimUIScrollPage::Invalidate() {
    if (pageCount_ == 0) return;
    if (pageIndex_ >= pageCount_) {
        rt::Log::Warning("Wrong page index.");
        return;
    }
    if (designInEditor) {
        if (autoDeactivePage)
            for (auto& p : designPages_)
                if (p) p->SetActive(false);
        auto at = [this](int k) { return k >= 0 && k < static_cast<int>(designPages_.size()) ? designPages_[static_cast<size_t>(k)] : rt::Ref<rt::GameObject>(); };
        UpdatePage(at(pageIndex_), pageIndex_);
        if (pageIndex_ > 0) UpdatePage(at(pageIndex_ - 1), pageIndex_ - 1);
        if (pageIndex_ < pageCount_ - 1) UpdatePage(at(pageIndex_ + 1), pageIndex_ + 1);
    } else {
        UpdatePage(pages_[1], pageIndex_);
        if (pageIndex_ > 0) UpdatePage(pages_[0], pageIndex_ - 1);
        if (pageIndex_ < pageCount_ - 1) UpdatePage(pages_[2], pageIndex_ + 1);
    }
}

void GlimUIScrollPage::LayoutPages() {
    const float length = area_ ? area_->visibleAreaLength : 0;
    if (!designInEditor) {
        for (int k = 0; k < 3; ++k) {
            auto& p = pages_[static_cast<size_t>(k)];
            if (!p) continue;
            // The three objects stand for the previous, current and next index. At index 4 and a
            // length of 10 they lie at x = 30, 40 and 50; at index 0 the first stands for page -1
            // and is switched off.
            const int index = pageIndex_ - 1 + k;
            p->SetName("Page" + std::to_string(index));
            p->transform().SetLocalPosition({index * length, 0, 0});
            p->SetActive(index >= 0 && index < pageCount_);
        }
        return;
    }
    while (static_cast<int>(designPages_.size()) < pageCount_) designPages_.push_back(MakePage());
    for (size_t k = 0; k < designPages_.size(); ++k) {
        auto& p = designPages_[k];
        if (!p) continue;
        p->SetName("Page" + std::to_string(k));
        p->transform().SetLocalPosition({static_cast<float>(k) * length, 0, 0});
        p->SetActive(static_cast<int>(k) < pageCount_);
    }
}

void GlimUIScrollPage::UpdateIcons() {
    if (pageIconAlign == PAGE_ICON_ALIGN::DISABLE) return;
    if (!iconParent_) {
        iconParent_ = rt::GameObject::Create("PageIcons", gameObjectRef());
        float m = iconMargin;
        rt::GameObject* page = designInEditor ? CurrentPageObject() : nullptr;
        bool hasRenderer = false;
        if (page) page->Walk(false, [&](const rt::GameObject& g) { hasRenderer = hasRenderer || g.GetComponent<rt::Renderer>(); });
        if (page && hasRenderer) m += GlimUISceneLink::GetRenderBound(*page).size().y / 2;
        else if (useLevelPackage) m += (levelSize.y * packageHeight + packageMargin.y * (packageHeight - 1)) / 2;
        iconParent_->transform().SetLocalPosition({0, pageIconAlign == PAGE_ICON_ALIGN::TOP ? m : -m, 0});
    }
    auto make = [this](const std::string& name) {
        rt::Ref<rt::GameObject> icon = name.empty() ? rt::Ref<rt::GameObject>() : rt::Templates::Instantiate(name);
        if (!icon) icon = rt::GameObject::Create(name.empty() ? "PageIcon" : name);
        // The scale is put back after the icon gets its parent, so that attaching it cannot change
        // the icon's local scale.
        const rt::Vec3 scale = icon->transform().localScale();
        icon->SetParent(iconParent_, false);
        icon->transform().SetLocalScale(scale);
        return icon;
    };
    if (!activeIcon_) {
        activeIcon_ = make(activePageIcon);
        pageIcons_.push_back(activeIcon_);
    }
    while (static_cast<int>(pageIcons_.size()) < pageCount_) pageIcons_.push_back(make(deactivePageIcon));
    // The active icon moves to the current page's place in the list.
    for (size_t k = 0; k < pageIcons_.size(); ++k)
        if (pageIcons_[k] == activeIcon_) {
            pageIcons_.erase(pageIcons_.begin() + static_cast<long>(k));
            break;
        }
    const size_t at = std::min(pageIcons_.size(), static_cast<size_t>(std::max(0, pageIndex_)));
    pageIcons_.insert(pageIcons_.begin() + static_cast<long>(at), activeIcon_);
    for (size_t k = 0; k < pageIcons_.size(); ++k) {
        auto& icon = pageIcons_[k];
        if (!icon) continue;
        icon->SetActive(static_cast<int>(k) < pageCount_);
        // Centres the row: 4 icons with an offset of 2 lie at x = -3, -1, 1 and 3.
        icon->transform().SetLocalPosition({iconOffset * k - iconOffset * (pageCount_ - 1) / 2.0f, 0, 0});
    }
}

void GlimUIScrollPage::UpdatePage(const rt::Ref<rt::GameObject>& page, int index) {
    if (!page) return;
    page->SetActive(true);
    if (listener_ && listenerRef_) listener_->OnUpdatePage(*this, page.get(), index);
    if (designInEditor || !useLevelPackage || !levelListener_ || !listenerRef_) return;
    auto pp = page->GetComponent<PackagePage>();
    if (!pp) return;
    for (int row = 0; row < pp->packageHeight; ++row)
        for (int col = 0; col < pp->packageWidth; ++col) {
            auto slot = pp->Item(row * pp->packageWidth + col);
            if (!slot) continue;
            bool enable = true;
            // Levels are numbered on across pages, row by row. With 3 by 2 levels a page, index 2,
            // row 1, column 0 gives 2 * 6 + 3 + 0 = 15.
            const int levelIndex = index * pp->packageWidth * pp->packageHeight + row * pp->packageWidth + col;
            levelListener_->OnUpdateLevel(*this, slot.get(), index, levelIndex, enable);
            // Applied after the listener has run, so it overrides any active state set directly on
            // the slot.
            slot->SetActive(enable);
        }
}

void GlimUIScrollPage::ChangePage(int index, bool animate, float duration) {
    index = std::clamp(index, 0, std::max(0, pageCount_ - 1));
    if (index == pageIndex_) {
        Invalidate();
        return;
    }
    if (animate) {
        // The tween has to start before SetPageIndex, because GoTo does nothing once the target is
        // the current page.
        GoTo(index, duration);
    } else {
        // A tween still running would go on writing its own values over this one.
        tween_.Kill();
        if (area_) area_->SetValue(valuePerPage_ * static_cast<float>(index));
    }
    SetPageIndex(index);
}

void GlimUIScrollPage::GoTo(int target, float duration) {
    target = std::clamp(target, 0, std::max(0, pageCount_ - 1));
    if (target != pageIndex_) TweenPage(duration, valuePerPage_ * static_cast<float>(target));
}

void GlimUIScrollPage::OnPress() {
    if (!area_ || pageCount_ < 2) return;
    // Stops the snap so that it does not pull against the finger; the value and time noted here
    // are what OnRelease measures the drag from.
    tween_.Kill();
    downValue_ = area_->Value();
    pressTime_ = rt::Time::realtimeSinceStartup();
}

// The content moves to negative x as the pages advance, hence the division by the negated gap: x =
// -23 with a gap of 10 gives 2.3, so page 2. Only the lower end is limited here; OnRelease clamps
// the upper one.
int GlimUIScrollPage::NearestPageByPosition() const {
    if (!area_ || !area_->contentContainer || pageGap == 0) return 0;  // no page length: page 0
    const float x = area_->contentContainer->transform().localPosition().x / -pageGap;
    return std::max(0, rt::mathf::RoundToInt(std::isfinite(x) ? x : 0.0));
}

// A press shorter than accelerationThresholdTime is judged by speed alone, a longer one by
// distance alone. Both limits derive from threshold_, and a movement below them keeps the current
// page as the target.
void GlimUIScrollPage::OnRelease() {
    if (!area_ || !ready_) return;
    upValue_ = area_->Value();
    const float delta = upValue_ - downValue_;
    const float elapsed = static_cast<float>(rt::Time::realtimeSinceStartup() - pressTime_);
    int target = pageIndex_;
    const int last = std::max(0, pageCount_ - 1);
    if (elapsed > 0 && elapsed < accelerationThresholdTime) {
        const float dt = rt::Time::deltaTime();
        // With a positive frame time dt cancels out of the test, which leaves speed. With
        // threshold_ 0.05 and an acceleration sensitivity of 2 the limit is 0.1 per second: a drag
        // of 0.03 in 0.15 s makes 0.2 and turns the page, though 0.03 is below the distance
        // threshold.
        const float s = delta / elapsed * dt;
        if (std::fabs(s) > threshold_ * accelerationSensitivity * dt) {
            if (pageLengthIsScreen) {
                target = s > 0 ? pageIndex_ + 1 : pageIndex_ - 1;
            } else {
                target = NearestPageByPosition();
                if (target == pageIndex_) target += s > 0 ? 1 : -1;
            }
        }
    } else if (std::fabs(delta) > threshold_) {
        target = pageLengthIsScreen ? (delta > 0 ? pageIndex_ + 1 : pageIndex_ - 1) : NearestPageByPosition();
    }
    target = std::clamp(target, 0, last);
    if (delta != 0) {
        // The longer the drag, the less is left to move: with 0.25 per page, a drag of 0.1 takes
        // 0.6 of BASE_DURATION. A full page or more gives zero or less, and TweenPage then jumps.
        const float duration = valuePerPage_ > 0 ? BASE_DURATION * (1 - std::fabs(delta) / valuePerPage_) : 0;
        TweenPage(duration, valuePerPage_ * static_cast<float>(target));
        if (target != pageIndex_) SetPageIndex(target);
    } else {
        // The value has not moved, but the press may have stopped a tween between two pages. The
        // move to the current page is finished here, in a time proportional to the distance left.
        const float here = valuePerPage_ * static_cast<float>(pageIndex_);
        if (upValue_ != here && valuePerPage_ > 0)
            TweenPage(BASE_DURATION * std::fabs(upValue_ - here) / valuePerPage_, here);
    }
}

// Reports the page that was stored at the previous completion, and only then stores the current
// index for next time.
void GlimUIScrollPage::CompleteSwipe() {
    if (eventListener) eventListener->SendMessage("OnCompleteSwipe", rt::Value(static_cast<int32_t>(prevPageIndex_)), false);
    prevPageIndex_ = pageIndex_;
}

// Moves to a scroll value, keeping at most one tween. A new destination replaces the running one;
// the same destination lets it carry on, with the new duration ignored.
void GlimUIScrollPage::TweenPage(float duration, float destination) {
    if (!area_) return;
    if (destination != prevDestinationValue_) tween_.Kill();
    if (tween_.IsActive()) return;
    prevDestinationValue_ = destination;
    lastTweenDuration_ = duration;
    auto area = area_;
    if (!(duration > 0)) {  // no time left for the move: there at once
        area->SetValue(destination);
        CompleteSwipe();
        return;
    }
    // The value callbacks hold their own reference to the area and cope with it being gone, while
    // the completion callback uses a bare this, so the tween is linked to this component.
    tween_ = rt::Tweens::FloatTo([area] { return area ? area->Value() : 0.0f; },
                                 [area](float v) {
                                     if (area) area->SetValue(v);
                                 },
                                 destination, duration)
                 .SetEase(rt::Ease::OutQuad)
                 .SetLink(rt::Ref<rt::Component>(rt::RefOf(this)))
                 .OnComplete([this] { CompleteSwipe(); });
}
