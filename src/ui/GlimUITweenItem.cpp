#include "ui/GlimUITweenItem.h"

#include "ui/GlimUIManager.h"

void GlimUITweenItem::Awake() { onUpScale = transform().localScale(); }

void GlimUITweenItem::OnEnable() {
    if (GlimUIItem* item = uiItem.get()) {
        subscribed_ = uiItem;
        downId_ = item->OnDown.Add([this] { ButtonDown(); });
        if (canButtonBeHeldDown) {
            upOnRelease_ = useOnReleaseInsteadOfOnUp_;
            upId_ = (upOnRelease_ ? item->OnRelease : item->OnUp).Add([this] { ButtonUp(); });
        }
    }
    internalTweenInProgress_ = false;
    tweenTimeElapsed_ = 0;
    transform().SetLocalScale(onUpScale);
}

void GlimUITweenItem::OnDisable() {
    if (GlimUIItem* item = subscribed_.get()) {
        item->OnDown.Remove(downId_);
        (upOnRelease_ ? item->OnRelease : item->OnUp).Remove(upId_);
    }
    subscribed_.reset();
    downId_ = upId_ = 0;
}

void GlimUITweenItem::StartScale() {
    if (internalTweenInProgress_) return;  // the running one takes the new path
    internalTweenInProgress_ = true;
    if (!StartCoroutine(ScaleRoutine())) internalTweenInProgress_ = false;
}

void GlimUITweenItem::ScaleTo(rt::Vec3 target) {
    if (tweenDuration > 0) {
        tweenTargetScale_ = target;
        tweenStartingScale_ = transform().localScale();
        StartScale();
    } else {
        transform().SetLocalScale(target);
    }
}

void GlimUITweenItem::ButtonDown() {
    // A tweened press always shrinks from the full size.
    if (tweenDuration > 0) transform().SetLocalScale(onUpScale);
    ScaleTo(onDownScale);
}

void GlimUITweenItem::ButtonUp() { ScaleTo(onUpScale); }

void GlimUITweenItem::ApplyColliderRate() {
    GlimUIItem* item = uiItem.get();
    const float x = transform().localScale().x;
    if (item && x != 0) item->SetColliderSize(onUpScale.x / x);
}

rt::Task GlimUITweenItem::ScaleRoutine() {
    tweenTimeElapsed_ = 0;
    while (tweenTimeElapsed_ < tweenDuration) {
        const float f = rt::mathf::Clamp01(tweenTimeElapsed_ / tweenDuration);
        transform().SetLocalScale(tweenStartingScale_ + (tweenTargetScale_ - tweenStartingScale_) * f);
        ApplyColliderRate();
        co_await rt::NextFrame{};
        tweenTimeElapsed_ += GlimUIManager::UIDeltaTime();
    }
    transform().SetLocalScale(tweenTargetScale_);
    ApplyColliderRate();
    internalTweenInProgress_ = false;
    // Grows back as soon as the shrinking ends, whether or not the finger is still down. Only
    // after a shrink: restarting after the growth too would keep an idle routine running for
    // good, and a later press would then join it part-way instead of shrinking in full.
    if (!canButtonBeHeldDown && tweenTargetScale_ != onUpScale) ScaleTo(onUpScale);
}
