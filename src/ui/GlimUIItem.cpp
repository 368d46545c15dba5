/*
 * Carries the press state of nested touch items and turns it into events and messages. Press marks
 * an item or starts its delayed press, UpdateTouch counts the delay, CurrentOverUIItem decides who
 * keeps the touch as the finger moves, and Release ends it. Each of these climbs the parent links,
 * so one touch can press a whole chain of items. Raise sends each event to its subscribers first
 * and then as a message, which a static flag shared by all items can suppress.
 */
#include "ui/GlimUIItem.h"

#include <utility>

#include "runtime/physics/Collider.h"
#include "runtime/kernel/Guarded.h"
#include "runtime/kernel/Log.h"
#include "runtime/time/Routine.h"
#include "runtime/kernel/Resets.h"
#include "ui/GlimUIManager.h"
#include "util/TaskManager.h"

namespace {

// Clears the global message flag when the routine ends, also when it is stopped.
struct ExcuteFlag {
    ExcuteFlag() { GlimUIItem::SetIsExcuteButton(true); }
    ~ExcuteFlag() { GlimUIItem::SetIsExcuteButton(false); }
    ExcuteFlag(const ExcuteFlag&) = delete;
    ExcuteFlag& operator=(const ExcuteFlag&) = delete;
};

bool IsRoutineName(const std::string& name) { return name.rfind("CoOn", 0) == 0; }

rt::Task MessageRoutine(rt::Ref<GlimUIItem> item, std::string name) {
    // The flag object lives in the coroutine's frame, so each co_return, and destroying the
    // suspended frame, clears the global flag.
    ExcuteFlag flag;
    if (!item) co_return;
    const rt::Value arg{rt::Ref<rt::Component>(item)};
    if (!IsRoutineName(name)) {
        // Plain names go to the target object; names starting with "CoOn" are looked up in the
        // handler table of the target component instead.
        if (rt::Ref<rt::GameObject> target = item->sendMessageTarget) target->SendMessage(name, arg, true);
        co_return;
    }
    rt::Ref<rt::Component> comp = item->sendMessageTargetComponent;
    if (!comp) co_return;
    const rt::MessageHandler* handler = comp->type().handlers.Find(name);
    if (!handler) {
        rt::Log::Error("Coroutine '" + name + "' couldn't be started!");
        co_return;
    }
    if (handler->routine) {
        rt::Routine r = comp->StartCoroutine(handler->routine(*comp, arg), name);
        co_await r;  // a stopped routine counts as ended
        co_return;
    }
    rt::GuardedCall([&] { return comp->fullTypeName() + "." + name; }, [&] { handler->plain(*comp, arg); });
}

GlimUIItem* NearestAncestorItem(const rt::GameObject& go) {
    // The search starts at the parent, so an item never finds itself, and it passes over levels
    // that have no item.
    for (rt::GameObject* g = go.parentPtr(); g; g = g->parentPtr())
        if (auto item = g->GetComponent<GlimUIItem>()) return item.get();
    return nullptr;
}

}  // namespace

// --- lifecycle ---------------------------------------------------------------------------------

void GlimUIItem::Awake() {
    if (isChildOfAnotherUIItem) parentUIItem_ = rt::RefOf(NearestAncestorItem(gameObject()));
    if (rt::BoxCollider* box = Box()) {
        colliderSize_ = box->size();
        colliderCenter_ = box->center();
        colliderDownSize_ = colliderSize_;
    }
}

void GlimUIItem::Start() {
    if (!GlimUIManager::Instance())
        rt::Log::Error("Unable to find GlimUIManager. Please create a GlimUIManager in the scene before proceeding.");
    // A second try for a child whose ancestor item was not found in Awake.
    if (isChildOfAnotherUIItem && !parentUIItem_) UpdateParent();
}

rt::BoxCollider* GlimUIItem::Box() {
    // A failed look is remembered too: a box added after the first call is not picked up.
    if (!boxLooked_) {
        boxLooked_ = true;
        box_ = GetComponent<rt::Collider>().As<rt::BoxCollider>();
    }
    return box_.get();
}

// --- events and messages -----------------------------------------------------------------------

void GlimUIItem::Raise(Which which) {
    switch (which) {
        case Which::Down:
            OnDown.Raise();
            OnDownUIItem.Raise(*this);
            DoSendMessage(SendMessageOnDownMethodName);
            break;
        case Which::Up:
            OnUp.Raise();
            OnUpUIItem.Raise(*this);
            DoSendMessage(SendMessageOnUpMethodName);
            break;
        case Which::Click:
            OnClick.Raise();
            OnClickUIItem.Raise(*this);
            DoSendMessage(SendMessageOnClickMethodName);
            break;
        case Which::Release:
            OnRelease.Raise();
            OnReleaseUIItem.Raise(*this);
            DoSendMessage(SendMessageOnReleaseMethodName);
            break;
    }
}

void GlimUIItem::DoSendMessage(const std::string& name) {
    // While a routine message runs, every other message is dropped, not queued.
    if (!sendMessageTarget || name.empty() || isExcuteButton_) return;
    // The routine takes a reference to the item and its own copy of the name, so neither dangles
    // if it is suspended while the item goes away.
    TaskManager::StartRoutine(MessageRoutine(rt::RefOf(this), name));
}

// --- press, follow, release --------------------------------------------------------------------

void GlimUIItem::DownUIItem(bool updateCollider) {
    for (GlimUIItem* item = this; item; item = item->parentUIItem_.get()) {
        // An item that is already pressed ends the climb, so a second pressed child does not raise
        // down on the shared parent again.
        if (item->isPressed_) break;
        // Set before the event, so handlers already see the item as pressed.
        item->isPressed_ = true;
        if (updateCollider) item->BeginTracking();
        item->Raise(Which::Down);
    }
}

void GlimUIItem::UpUIItem(bool updateCollider, GlimUIItem* upRoot) {
    for (GlimUIItem* item = this; item;) {
        if (!item->isPressed_) break;
        item->isPressed_ = false;
        if (updateCollider) item->EndTracking();
        item->Raise(Which::Up);
        GlimUIItem* next = item->parentUIItem_.get();
        // The stop item and everything above it stay pressed. With a child in a list in a page and
        // the list as upRoot, only the child goes up.
        if (next == upRoot) break;
        item = next;
    }
}

bool GlimUIItem::Press(const GlimUITouch& touch, GlimUIItem* sender) {
    if (isPressed_) return false;
    touch_ = touch;
    // A press coming from a child counts here only with registerPressFromChildren, but the touch
    // is stored and passed on to the parent either way.
    if ((registerPressFromChildren || !sender) && enabled()) {
        if (!isChildOfAnotherUIItem || isHoverEnabled) {
            DownUIItem(true);
        } else {
            // A delayed press: pressed, but the down events wait for the finger to hold still.
            isPressed_ = true;
            // The wait starts at 0 and grows in UpdateTouch. With frames of 0.016 s it reaches
            // 0.048 after three still frames and 0.064 after the fourth, which raises down.
            stationarySec_ = 0;
        }
    }
    if (GlimUIItem* parent = parentUIItem_.get()) parent->Press(touch, this);
    return true;
}

bool GlimUIItem::DelayedPressApplies() const {
    return enabled() && isPressed_ && isChildOfAnotherUIItem && !isHoverEnabled &&
           stationarySec_ < DELAYED_PRESS_THRESHOLD;
}

void GlimUIItem::UpdateTouch(const GlimUITouch& touch) {
    if (DelayedPressApplies()) {
        bool added = false;
        const float dt = GlimUIManager::UIDeltaTime();
        if (touch.phase == rt::TouchPhase::Stationary) {
            stationarySec_ += dt;
            added = true;
        } else if (touch.phase == rt::TouchPhase::Moved) {
            // A small move still counts as holding. At 0.1 mm per pixel, a delta of 9 pixels is
            // 0.9 mm and adds time, while 12 pixels is 1.2 mm and restarts the wait.
            if (touch.deltaPosition.Length() * GlimUIManager::PIXEL_TO_MILLIMETER < 1) {
                stationarySec_ += dt;
                added = true;
            } else {
                stationarySec_ = 0;
            }
        } else {
            stationarySec_ = 0;
        }
        if (added && stationarySec_ >= DELAYED_PRESS_THRESHOLD) {
            // DownUIItem stops at a pressed item, so the provisional mark has to go first or no
            // down event would be raised.
            isPressed_ = false;
            DownUIItem(true);
        }
    }
    touch_ = touch;
    if (GlimUIItem* parent = parentUIItem_.get()) parent->UpdateTouch(touch);
}

GlimUIItem* GlimUIItem::CurrentOverUIItem(GlimUIItem* over) {
    GlimUIItem* parent = parentUIItem_.get();
    GlimUIItem* answer = nullptr;
    if (over == this) {
        // The finger came back: down again (the box is still expanded).
        if (!isPressed_ && isHoverEnabled) DownUIItem(false);
        answer = this;
    } else if (isPressed_ && CheckIsUIItemChildOfMe(over)) {
        // The finger is over a descendant, which counts as still being on this item.
        answer = this;
    } else if (isPressed_) {
        // The parents are asked before this item goes up, because the ancestor that takes the
        // touch over is where the up events must stop. With no taker the answer is null and the
        // whole pressed chain goes up.
        answer = parent ? parent->CurrentOverUIItem(over) : nullptr;
        UpUIItem(false, answer);
    } else {
        // An item that is not pressed raises nothing itself; without a parent it simply keeps the
        // touch.
        answer = parent ? parent->CurrentOverUIItem(over) : this;
    }
    // A hover item keeps the touch for itself until it ends.
    if (isHoverEnabled) answer = this;
    return answer;
}

void GlimUIItem::Release() {
    for (GlimUIItem* item = this; item; item = item->parentUIItem_.get()) {
        // The box is restored here, before the up event, since the UpUIItem call below leaves the
        // box alone.
        item->EndTracking();
        if (item->isPressed_) {
            // This takes the pressed ancestors up as well, so the loop then finds them unpressed.
            // With a child and its parent both pressed, both get up and release, but only the
            // child gets click.
            item->UpUIItem(false, nullptr);
            item->Raise(Which::Click);
        }
        item->Raise(Which::Release);
    }
}

void GlimUIItem::SimulateClick() {
    rt::Log::Info("SimulateClick");
    BeginTracking();
    Raise(Which::Down);
    EndTracking();
    Raise(Which::Up);
    Raise(Which::Click);
    Raise(Which::Release);
}

void GlimUIItem::Exit() {
    // No click or release follows, and an expanded box stays expanded until EndTracking.
    if (isPressed_) UpUIItem(false, nullptr);
}

bool GlimUIItem::CheckIsUIItemChildOfMe(const GlimUIItem* item) const {
    if (!item) return false;
    for (const GlimUIItem* p = item->parentUIItem_.get(); p; p = p->parentUIItem_.get())
        if (p == this) return true;
    return false;
}

// --- the box -----------------------------------------------------------------------------------

void GlimUIItem::BeginTracking() {
    if (!isHoverEnabled) return;
    rt::BoxCollider* box = Box();
    if (!box) return;
    const float grow = 2 * GlimUIManager::buttonExpandThreshold;
    // Growth starts from the recorded default size, so repeated calls do not add up. A threshold
    // of 0.05 turns a 1 by 0.4 box into 1.1 by 0.5.
    colliderDownSize_ = {colliderSize_.x + grow, colliderSize_.y + grow, colliderSize_.z};
    box->SetSize(colliderDownSize_);
    box->SetCenter(colliderCenter_ + rt::Vec3{0, 0, -0.1f});
}

void GlimUIItem::EndTracking() {
    if (!isHoverEnabled) return;
    rt::BoxCollider* box = Box();
    if (!box) return;
    box->SetCenter(colliderCenter_);
    box->SetSize(colliderSize_);
    colliderDownSize_ = colliderSize_;
}

void GlimUIItem::SetColliderSize(float rate) {
    if (!isHoverEnabled) return;
    rt::BoxCollider* box = Box();
    if (!box) return;
    // The rate applies to the recorded down size, not the current one: calling twice with 0.5
    // still gives half.
    box->SetSize({colliderDownSize_.x * rate, colliderDownSize_.y * rate, box->size().z});
}

void GlimUIItem::UpdateDefaultColliderSize() {
    rt::BoxCollider* box = Box();
    if (!box) return;
    // Takes the box as it is now, so call it while the box is not expanded; otherwise the expanded
    // size becomes the default.
    colliderSize_ = box->size();
    colliderCenter_ = box->center();
}

// --- parents -----------------------------------------------------------------------------------

void GlimUIItem::ManuallySetParent(GlimUIItem* item) { parentUIItem_ = rt::RefOf(item); }
void GlimUIItem::RemoveParent() { parentUIItem_.reset(); }
void GlimUIItem::UpdateParent() {
    // Without the flag the link is left alone, so a parent set by hand survives this call.
    if (isChildOfAnotherUIItem) parentUIItem_ = rt::RefOf(NearestAncestorItem(gameObject()));
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("GlimUIItem", [] {
    // If the flag stayed set, DoSendMessage would drop every message from then on.
    GlimUIItem::SetIsExcuteButton(false);
});
}  // namespace
