/*
 * Implements three scroll components. UScrollPage lays pages in a row and glides its content to
 * destination_, which jumps, moves and the end of a drag set; visibility and indicators are worked
 * out from the content's place and its goal. UScrollRect hands a drag across its own axis to its
 * ancestors. ScrollView polls the mouse, shifts itemRoot along the line between neighbouring items
 * and, on release, settles on one of them through SetScrollIndex, sending messages and events
 * along the way.
 */
#include "ui/CanvasScrollViews.h"

#include <cmath>

#include "runtime/canvas/EventSystem.h"
#include "runtime/canvas/Image.h"
#include "runtime/input/Input.h"
#include "runtime/kernel/Log.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/time/Time.h"

namespace {

// A world rectangle from the corners (bottom-left, top-left, top-right, bottom-right).
rt::Rect WorldRect(const rt::RectTransform& r) {
    const auto c = r.GetWorldCorners();
    const float w = c[2].x - c[1].x, h = c[1].y - c[0].y;
    return {c[1].x, c[1].y - h, w, h};
}

bool Overlaps(const rt::Rect& a, const rt::Rect& b) {
    // Strict comparisons: rectangles that just share an edge, such as x 0 to 10 and 10 to 20, do
    // not overlap.
    return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

}  // namespace

// --- UScrollPage -------------------------------------------------------------------------------

void UScrollPage::Awake() {
    scrollRect_ = GetComponent<rt::ScrollRect>();
    if (indicatorSelected) indicatorSize_ = {indicatorSelected->textureRect().width, indicatorSelected->textureRect().height};
    content_ = scrollRect_ ? scrollRect_->content : rt::Ref<rt::RectTransform>();
    if (!content_) {
        rt::Log::Error("UScrollPage.Start : Content is null.");
        return;
    }
    // Update does the moving after a drag, so the rect's own inertia and its limits are switched
    // off to keep them from working against it.
    scrollRect_->inertia = false;
    scrollRect_->movementType = rt::ScrollRect::MovementType::Unrestricted;
    // The pivot sits on the content's left edge and the pages are anchored to that edge, so a
    // page's local x is its distance from the content's origin. A content x of minus that distance
    // brings the page to the origin of the content's parent, which is the rule JumpTo, MoveTo and
    // ClosestPageTo rely on.
    content_->SetPivot({0, 0.5f});
    content_->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    for (auto& child : content_->gameObject().children()) {
        auto r = rt::RectTransform::Of(*child);
        r->SetPivot({0.5f, 0.5f});
        r->SetAnchors({0, 0.5f}, {0, 0.5f});
        pages_.push_back(r);
    }
    Arrange();
    if (useIndicator) BuildIndicators();
}

void UScrollPage::Start() {
    // OnEnable runs before Start the first time and leaves the check to it; later enables, with
    // started_ set, check at once.
    started_ = true;
    CheckVisibility();
}

void UScrollPage::OnEnable() {
    if (scrollRect_) valueId_ = scrollRect_->onValueChanged.AddListener([this](rt::Vec2) { CheckVisibility(); });
    if (started_) CheckVisibility();
}

void UScrollPage::OnDisable() {
    if (scrollRect_) scrollRect_->onValueChanged.RemoveListener(valueId_);
    valueId_ = 0;
}

void UScrollPage::Update() {
    if (dragging_ || !content_) return;
    rt::Transform& t = content_->transform();
    const rt::Vec3 p = t.localPosition();
    if (p == destination_) return;
    const float dt = rt::Time::deltaTime();
    // The step is a share of the remaining distance: with transferSpeed 10 and a 0.02 s frame it
    // is 20 percent, so the content slows as it nears. The clamp makes a long frame land on the
    // target instead of passing it.
    rt::Vec3 next = rt::Vec3::Lerp(p, destination_, rt::mathf::Clamp01(transferSpeed * dt));
    // Shrinking steps would approach without arriving, so the last hundredth of a unit is skipped.
    if ((next - destination_).Length() < 0.01f) next = destination_;
    t.SetLocalPosition(next);
}

void UScrollPage::SizeContent() {
    if (!content_ || !scrollRect_) return;
    const rt::Rect view = scrollRect_->viewRect().rect();
    if (pages_.empty()) {
        content_->SetAnchoredPosition({0, 0});
        content_->SetSizeDelta({view.width, view.height});
        // With no pages the content rests here; otherwise Update would pull it to an old
        // destination.
        destination_ = content_->transform().localPosition();
        return;
    }
    // Leaves half a view beyond the last page's position: a 400 wide view and a last page at x
    // 1000 give a width of 1200.
    content_->SetSizeDelta({view.width / 2 + pages_.back()->anchoredPosition().x, view.height});
}

void UScrollPage::Arrange() {
    if (!content_ || !scrollRect_) return;
    // Starting at half the view width, each position advances by the previous page's width plus
    // pageGap: a 400 wide view, 300 wide pages and a gap of 20 give x = 200, 520, 840.
    float x = scrollRect_->viewRect().rect().width / 2;
    for (size_t i = 0; i < pages_.size(); ++i) {
        auto& p = pages_[i];
        if (!p) continue;
        if (i > 0) x += static_cast<float>(pageGap);
        p->SetAnchoredPosition({x, 0});
        x += p->rect().width;
    }
    SizeContent();
    if (!pages_.empty()) JumpTo(ClosestPage());
}

int UScrollPage::ClosestPage() const {
    if (!content_ || pages_.empty()) return -1;
    return ClosestPageTo(content_->transform().localPosition());
}

int UScrollPage::ClosestPageTo(rt::Vec3 contentPosition) const {
    // Content and page positions mirror each other in x: content at -520 shows the page at 520.
    const rt::Vec3 at{-contentPosition.x, contentPosition.y, contentPosition.z};
    int best = 0;
    float bestD = INFINITY;
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (!pages_[i]) continue;
        const float d = (pages_[i]->transform().localPosition() - at).SqrLength();
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void UScrollPage::JumpTo(int index) {
    if (index < 0 || index >= PageCount() || !content_) return;
    const rt::Vec3 p = pages_[static_cast<size_t>(index)]->transform().localPosition();
    // destination_ changes together with the position; otherwise Update would glide back to the
    // old page.
    destination_ = {-p.x, p.y, p.z};
    content_->transform().SetLocalPosition(destination_);
    UpdateIndicators();
}

int UScrollPage::CurrentIndex() {
    if (!content_) {
        rt::Log::Error("UScrollPage.CurrentIndex : Content is null.");
        return -1;
    }
    // Measured from where the content is now, so during a glide this can still be the page being
    // left.
    return ClosestPage();
}

void UScrollPage::SetCurrentIndex(int index) {
    if (index < 0 || index >= PageCount()) return;
    JumpTo(index);
}

void UScrollPage::AddPage(const rt::Ref<rt::RectTransform>& page) {
    if (!page || !content_ || !scrollRect_) return;
    const float x = pages_.empty() ? scrollRect_->viewRect().rect().width / 2
                                   : pages_.back()->anchoredPosition().x + pages_.back()->rect().width + pageGap;
    page->gameObject().SetParent(content_->gameObjectRef(), false);
    page->SetPivot({0.5f, 0.5f});
    page->SetAnchors({0, 0.5f}, {0, 0.5f});
    page->SetAnchoredPosition({x, 0});
    pages_.push_back(page);
    SizeContent();
    if (useIndicator) BuildIndicators();
    // The first page is jumped to; later additions leave the scroll position as it is.
    if (pages_.size() == 1) JumpTo(0);
}

rt::Ref<rt::RectTransform> UScrollPage::RemovePage(int index) {
    if (index < 0 || index >= PageCount()) {
        rt::Log::Error("UScrollPage.RemovePage : Out of index");
        return {};
    }
    auto page = pages_[static_cast<size_t>(index)];
    pages_.erase(pages_.begin() + index);
    // The page is detached, not destroyed; the caller receives it and decides what becomes of it.
    if (page) page->gameObject().SetParent({}, false);
    Arrange();
    if (useIndicator) BuildIndicators();
    return page;
}

void UScrollPage::MoveTo(int index) {
    if (pages_.empty() || index < 0 || index >= PageCount() || !content_) return;
    const rt::Vec3 p = pages_[static_cast<size_t>(index)]->transform().localPosition();
    if (rt::mathf::Approximately(content_->transform().localPosition().x, -p.x)) return;
    // Unlike JumpTo, this sets just the goal and lets Update glide there.
    destination_ = {-p.x, p.y, p.z};
    UpdateIndicators();
}

void UScrollPage::MoveNext() {
    const int i = CurrentIndex();
    if (i >= 0 && i + 1 < PageCount()) JumpTo(i + 1);
}

void UScrollPage::MovePrev() {
    const int i = CurrentIndex();
    if (i > 0) JumpTo(i - 1);
}

void UScrollPage::OnBeginDrag(rt::PointerEventData&) {
    if (!content_) return;
    dragging_ = true;
    // OnEndDrag compares the release with the values stored here; real time keeps the elapsed time
    // independent of the time scale.
    beginDragIndex_ = ClosestPage();
    downValue_ = content_->transform().localPosition().x;
    pressTime_ = rt::Time::realtimeSinceStartup();
}

void UScrollPage::OnEndDrag(rt::PointerEventData&) {
    dragging_ = false;
    if (!content_ || pages_.empty()) return;
    const int closest = ClosestPage();
    const float elapsed = static_cast<float>(rt::Time::realtimeSinceStartup() - pressTime_);
    if (closest == beginDragIndex_ && elapsed < swipeTimeThreshold) {
        // A quick swipe that did not reach the next page's centre; a release at the press time
        // measures no speed.
        const float v = elapsed > 0 ? rt::Time::deltaTime() * (content_->transform().localPosition().x - downValue_) / elapsed : 0;
        // v is the average movement per frame: -100 units in 0.2 s at 0.02 s a frame gives -10. A
        // negative v means the content went left, so the next page is chosen, held within the
        // first and last.
        if (std::fabs(v) > swipeMoveThreshold)
            MoveTo(v < 0 ? std::min(PageCount() - 1, beginDragIndex_ + 1) : std::max(0, beginDragIndex_ - 1));
        return;  // too slow: back to the old destination
    }
    MoveTo(closest);
}

void UScrollPage::BuildIndicators() {
    if (!scrollRect_) return;
    rt::RectTransform& view = scrollRect_->viewRect();
    if (!indicatorRoot_) {
        // Parented beside the view, not inside the content, so the row of marks stays put while
        // pages scroll. It is made once and reused by later rebuilds.
        auto go = rt::GameObject::Create("Indicators", view.gameObject().parent());
        auto r = rt::RectTransform::Of(*go);
        const float h = view.rect().height;
        // A view 600 high with indicatorFromScroll 20 gives -320 for BOTTOM and 320 otherwise,
        // before the view's own offset is added.
        const float y = indicatorPosition == INDICATOR_POSITION::BOTTOM ? -(h / 2) - indicatorFromScroll : h / 2 + indicatorFromScroll;
        r->SetAnchoredPosition({0, y + view.anchoredPosition().y});
        indicatorRoot_ = go->AddComponent<rt::ToggleGroup>();
    }
    while (indicators_.size() > pages_.size()) {
        if (auto t = indicators_.back()) rt::Destroy(t->gameObjectRef());
        indicators_.pop_back();
    }
    while (indicators_.size() < pages_.size()) {
        auto go = rt::GameObject::Create("Indicator", indicatorRoot_->gameObjectRef());
        rt::RectTransform::Of(*go)->SetSizeDelta(indicatorSize_);
        auto bg = rt::GameObject::Create("Background", go)->AddComponent<rt::Image>();
        bg->SetSprite(indicatorUnselected);
        bg->SetPreserveAspect(true);
        bg->SetNativeSize();
        auto mark = rt::GameObject::Create("Mark", bg->gameObjectRef())->AddComponent<rt::Image>();
        mark->SetSprite(indicatorSelected);
        mark->SetPreserveAspect(true);
        mark->SetNativeSize();
        auto t = go->AddComponent<rt::Toggle>();
        t->SetInteractable(false);
        t->transition = rt::Toggle::Transition::None;
        t->SetGraphic(rt::Ref<rt::Graphic>(mark));
        t->SetGroup(indicatorRoot_);
        indicators_.push_back(t);
    }
    const float n = static_cast<float>(indicators_.size());
    // Spaces the marks one width apart, starting half the row's width left of the middle: width 20
    // and three pages give x = -30, -10, 10.
    for (size_t k = 0; k < indicators_.size(); ++k)
        if (auto& t = indicators_[k])
            rt::RectTransform::Of(t->gameObject())->SetAnchoredPosition({indicatorSize_.x * k - indicatorSize_.x * n * 0.5f, 0});
    UpdateIndicators();
}

void UScrollPage::UpdateIndicators() {
    if (indicators_.empty() || !content_) return;
    // The page the content is heading for (a destroyed page is never the current one).
    const int current = ClosestPageTo(destination_);
    for (size_t k = 0; k < indicators_.size(); ++k)
        if (auto& t = indicators_[k]) t->SetIsOnWithoutNotify(static_cast<int>(k) == current);
}

void UScrollPage::CheckVisibility() {
    if (!scrollRect_ || !content_) return;
    const rt::Rect view = WorldRect(scrollRect_->viewRect());
    std::vector<int> now;
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i] && Overlaps(WorldRect(*pages_[i]), view)) now.push_back(static_cast<int>(i));
    // Just the changes since the last check are reported: going from pages 0 and 1 to 1 and 2,
    // page 2 appears, page 0 disappears and page 1 is silent.
    for (int i : now)
        if (std::find(visiblePages_.begin(), visiblePages_.end(), i) == visiblePages_.end())
            onAppearPage.Invoke(i, pages_[static_cast<size_t>(i)].get());
    // An index kept from before a removal can lie past the end now, hence the PageCount check.
    for (int i : visiblePages_)
        if (std::find(now.begin(), now.end(), i) == now.end() && i < PageCount())
            onDisappearPage.Invoke(i, pages_[static_cast<size_t>(i)].get());
    visiblePages_ = std::move(now);
    UpdateIndicators();
}

// --- UScrollRect -------------------------------------------------------------------------------

template <class T, class F>
void UScrollRect::ToAncestors(F&& fn) {
    for (rt::GameObject* g = gameObject().parentPtr(); g; g = g->parentPtr()) rt::ExecuteEvent<T>(*g, fn);
}

void UScrollRect::OnInitializePotentialDrag(rt::PointerEventData& e) {
    // The drag's direction is not known yet, so ancestors are prepared as well as this rect.
    ToAncestors<rt::IInitializePotentialDragHandler>([&](rt::IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
    rt::ScrollRect::OnInitializePotentialDrag(e);
}

void UScrollRect::OnBeginDrag(rt::PointerEventData& e) {
    const float dx = std::fabs(e.delta.x), dy = std::fabs(e.delta.y);
    // Decided once per drag, from its first movement: a list that scrolls vertically only passes a
    // delta of (8, 3) up and keeps (3, 8). Equal parts stay here.
    routeToParent = (!horizontal && dx > dy) || (!vertical && dx < dy);
    if (routeToParent) ToAncestors<rt::IBeginDragHandler>([&](rt::IBeginDragHandler& h) { h.OnBeginDrag(e); });
    else rt::ScrollRect::OnBeginDrag(e);
}

void UScrollRect::OnDrag(rt::PointerEventData& e) {
    if (routeToParent) ToAncestors<rt::IDragHandler>([&](rt::IDragHandler& h) { h.OnDrag(e); });
    else rt::ScrollRect::OnDrag(e);
}

void UScrollRect::OnEndDrag(rt::PointerEventData& e) {
    if (routeToParent) ToAncestors<rt::IEndDragHandler>([&](rt::IEndDragHandler& h) { h.OnEndDrag(e); });
    else rt::ScrollRect::OnEndDrag(e);
    routeToParent = false;
}

// --- ScrollView --------------------------------------------------------------------------------

void ScrollView::Awake() {
    if (itemRoot) {
        if (itemRoot->parentPtr() != &gameObject()) rt::Log::Warning("Item Root's Parent must be ScrollView!!!");
        if (itemRoot->transform().localScale() != rt::Vec3::One()) rt::Log::Warning("Item Root's LocalScale must be Vector3.one!!!");
        for (auto& it : items)
            if (it && it->parentPtr() != itemRoot.get()) rt::Log::Warning("Scroll Items Root's Parent must be ItemRoot!!!");
        // The root's resting place, from which SetScrollIndex and the settling time are computed.
        // The checks above warn but stop nothing.
        initPosition_ = itemRoot->transform().localPosition();
    }
    if (!viewCamera) viewCamera = rt::Camera::main();
}

void ScrollView::Send(const std::string& name) {
    if (targetObject && !name.empty()) targetObject->SendMessage(name, rt::Value(gameObjectRef()), true);
}

bool ScrollView::RayHitsMe() const {
    auto own = GetComponent<rt::Collider>();
    if (!own || !viewCamera) return false;
    const rt::Vec3 s = rt::Input::mousePosition();
    auto hit = rt::Physics::Raycast(viewCamera->ScreenPointToRay(s));
    // When the ray reports another collider, the view ignores the pointer.
    return hit && hit->collider.get() == own.get();
}

rt::Vec3 ScrollView::PointerWorld() const {
    const rt::Vec3 s = rt::Input::mousePosition();
    // ScreenToWorldPoint needs a distance from the camera; this one puts the point on the view's
    // own z plane, for a camera looking along z.
    const float depth = transform().position().z - viewCamera->transform().position().z;
    return viewCamera->ScreenToWorldPoint({s.x, s.y, depth});
}

void ScrollView::Update() {
    if (rt::Time::timeScale() == 0 || rt::Time::deltaTime() == 0 || !viewCamera) return;
    if (!viewCamera->gameObject().activeInHierarchy() || !viewCamera->enabled()) return;
    auto own = GetComponent<rt::Collider>();
    if (!own || !own->enabled()) return;
    // buttonDown_ pairs a press with one release; a later frame that reports the release goes to
    // Release, not Drag.
    if (rt::Input::GetMouseButtonDown(0) && !buttonDown_) {
        buttonDown_ = true;
        Press();
    } else if (rt::Input::GetMouseButton(0) && !rt::Input::GetMouseButtonUp(0) && buttonDown_) {
        Drag();
    } else if (rt::Input::GetMouseButtonUp(0) && buttonDown_) {
        buttonDown_ = false;
        Release();
    }
}

void ScrollView::Press() {
    if (!RayHitsMe() || !itemRoot) return;
    // Finishes a snap still running, so rootPosition_ is taken at its end and not halfway.
    if (tween_.IsActive()) tween_.Complete(true);
    marginLock = true;
    downPosition_ = PointerWorld();
    rootPosition_ = itemRoot->transform().localPosition();
    Send(messageScrollBegin);
    onScrollBegin.Invoke(*this);
}

void ScrollView::Drag() {
    if (!RayHitsMe() || !itemRoot) return;
    currentPosition_ = PointerWorld();
    const rt::Vec3 d0 = currentPosition_ - downPosition_;
    const rt::Vec3 move{d0.x * scrollSensitivity, d0.y * scrollSensitivity, 0};
    if (move == rt::Vec3{}) return;
    const float len = move.Length();
    // Movement within margin is ignored until it has been exceeded once; from then on this press
    // scrolls freely, even back near the start.
    if (len <= margin) {
        if (marginLock) return;
    } else {
        if (marginLock) {
            Send(messageScroll);
            onScroll.Invoke(*this);
        }
        marginLock = false;
    }
    const int count = static_cast<int>(items.size());
    if (count == 0) return;
    currentIndex_ = std::min(currentIndex_, count - 1);
    const rt::Vec3 m = move.Normalized();
    auto pos = [this](int i) { return items[static_cast<size_t>(i)] ? items[static_cast<size_t>(i)]->transform().localPosition() : rt::Vec3{}; };
    if (count >= 2) {
        if (currentIndex_ == 0) targetIndex_ = 1;
        else if (currentIndex_ == count - 1) targetIndex_ = count - 2;
        else {
            const rt::Vec3 a = (pos(currentIndex_ - 1) - pos(currentIndex_)).Normalized();
            const rt::Vec3 b = (pos(currentIndex_ + 1) - pos(currentIndex_)).Normalized();
            // Picks the neighbour lying opposite to the drag: with the next item to the right, b =
            // (1, 0), the previous to the left, a = (-1, 0), and a drag left, m = (-1, 0), b + m
            // is 0 and a + m is 2 long, so the next item is taken.
            targetIndex_ = (b + m).SqrLength() > (a + m).SqrLength() ? currentIndex_ - 1 : currentIndex_ + 1;
        }
    }
    rt::Vec3 d{defaultDirection.x, defaultDirection.y, 0};
    // Counts when there is no neighbour to aim at: pointing against the drag keeps c from being
    // positive, so a lone item follows at half rate.
    if (rt::Vec3::Dot(d, move) > 0) d = -d;
    if (targetIndex_ != currentIndex_) d = pos(currentIndex_) - pos(targetIndex_);
    const float c = rt::Vec3::Dot(d.Normalized(), m);
    // Drags more than 60 degrees off the line of movement are ignored, as their cosine is under
    // 0.5.
    if (std::fabs(c) < 0.5f) return;
    const float f = c >= 0 ? c : c * 0.5f;
    itemRoot->transform().SetLocalPosition(rootPosition_ + d.Normalized() * (f * len));
    // Dragged further than the gap to the neighbour: it becomes current at once and the drag is
    // measured anew from here, so one press can cross several items.
    if (f > 0 && d.SqrLength() < move.SqrLength()) {
        SetScrollIndex(targetIndex_, 0);
        downPosition_ = currentPosition_;
        rootPosition_ = itemRoot->transform().localPosition();
    }
}

void ScrollView::Release() {
    const int count = static_cast<int>(items.size());
    if (count == 0 || !itemRoot) return;
    currentIndex_ = std::min(currentIndex_, count - 1);
    targetIndex_ = std::min(targetIndex_, count - 1);
    auto pos = [this](int i) { return items[static_cast<size_t>(i)] ? items[static_cast<size_t>(i)]->transform().localPosition() : rt::Vec3{}; };
    const rt::Vec3 delta = pos(currentIndex_) - pos(targetIndex_);
    const rt::Vec3 move = (currentPosition_ - downPosition_) * scrollSensitivity;
    int index = currentIndex_;
    // With items 100 apart and bounceBackRate 0.3, a drag of 40 towards the neighbour moves on and
    // one of 20 falls back.
    if (rt::Vec3::Dot(delta, move) > 0 && move.Length() > delta.Length() * bounceBackRate) index = targetIndex_;
    float time = 0;
    // The square root keeps long ways short: 100 units left at bounceBackSpeed 20 take 10 / 20 =
    // 0.5 s.
    if (bounceBackSpeed > 0) time = std::sqrt((itemRoot->transform().localPosition() - initPosition_ + pos(index)).Length()) / bounceBackSpeed;
    SetScrollIndex(index, time);
}

void ScrollView::SetScrollIndex(int index, float time) {
    if (tween_.IsActive()) tween_.Complete(true);
    const int count = static_cast<int>(items.size());
    // Too high an index becomes the last item; a negative one, or an empty list, ends here after a
    // running tween was completed.
    index = std::min(count - 1, index);
    if (index < 0) return;
    if (index != currentIndex_) {
        Send(messageScroll);
        onScroll.Invoke(*this);
    }
    currentIndex_ = targetIndex_ = index;
    auto item = items[static_cast<size_t>(index)];
    if (!item || !itemRoot) return;
    // Shifts the root by the opposite of the item's offset, so the item lands where the root
    // rests: an item 300 to the right moves the root 300 left.
    rt::Vec3 p = initPosition_ + (itemRoot->transform().position() - item->transform().position());
    if (haveExpendSlot) p.y -= 2;
    if ((p.y > 10 || index > 0) && p.x >= 0) p.y += 1;
    // Written this way so that a time that is not a number also places the root at once. This path
    // calls End directly, the tween on completion.
    if (!(time > 0)) {
        itemRoot->transform().SetLocalPosition(p);
        End();
        return;
    }
    tween_ = rt::Tweens::LocalMove(itemRoot->transform(), p, time).SetEase(rt::Ease::InOutCubic).OnComplete([this] { End(); });
}

void ScrollView::End() {
    Send(messageScrollEnd);
    onScrollEnd.Invoke(*this);
}
