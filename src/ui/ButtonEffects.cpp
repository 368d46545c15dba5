/*
 * Hooks handlers to pointer or touch events and turns them into scale tweens or colour changes.
 * UButton tracks two flags, over and pressed, and calls its hover methods from their combinations.
 * ButtonTween subscribes while enabled and uses one tween id for press and release; ColorButton
 * subscribes from waking until it is destroyed, finds the target's renderers on waking and reads
 * their colour at Start.
 */
#include "ui/ButtonEffects.h"

#include <random>

// --- UButton -----------------------------------------------------------------------------------

void UButton::AddEvent(rt::EventTriggerType type, std::function<void(rt::PointerEventData&)> fn) {
    // The trigger is looked up on the first call and added to the object when it has none; later
    // calls reuse et.
    if (!et) et = GetComponent<rt::EventTrigger>();
    if (!et) et = gameObject().AddComponent<rt::EventTrigger>();
    et->Add(type, std::move(fn));
}

void UButton::Awake() {
    AddEvent(rt::EventTriggerType::PointerEnter, [this](rt::PointerEventData& e) { OnPointerEnter(e); });
    AddEvent(rt::EventTriggerType::PointerDown, [this](rt::PointerEventData& e) { OnPointerDown(e); });
    AddEvent(rt::EventTriggerType::PointerUp, [this](rt::PointerEventData& e) { OnPointerUp(e); });
    AddEvent(rt::EventTriggerType::PointerExit, [this](rt::PointerEventData& e) { OnPointerExit(e); });
    Initialize();
}

void UButton::OnPointerEnter(rt::PointerEventData&) {
    isIn = true;
    if (isDown) OnHoverOver();
}
void UButton::OnPointerDown(rt::PointerEventData&) {
    isDown = true;
    OnHoverOver();
}
void UButton::OnPointerUp(rt::PointerEventData&) {
    isDown = false;
    // A release outside calls nothing, because OnPointerExit already ran OnHoverOut when the
    // pointer left the pressed button.
    if (isIn) OnHoverOut();
}
void UButton::OnPointerExit(rt::PointerEventData&) {
    isIn = false;
    if (isDown) OnHoverOut();
}

// --- UButtonScale ------------------------------------------------------------------------------

void UButtonScale::TweenTo(rt::Vec3 scale) {
    // Two scale tweens must not pull on the same transform, so the old one goes first, even when
    // the scale is already right and no new one starts.
    if (tweener.IsActive()) tweener.Kill();
    tweener = {};
    if (transform().localScale() == scale) return;
    tweener = rt::Tweens::Scale(transform(), scale, tweenDuration).OnComplete([this] { tweener = {}; });
}

void UButtonScale::OnDisable() {
    if (tweener.IsActive()) tweener.Kill();
    tweener = {};
    // The killed tween may have stopped halfway, so the scale is set back by hand.
    transform().SetLocalScale(orgScale);
}

// --- ButtonTween -------------------------------------------------------------------------------

void ButtonTween::OnEnable() {
    if (auto* item = uiItem.get()) {
        subscribed_ = uiItem;
        // The item and the chosen event are remembered, since both settings can change while
        // enabled and OnDisable must remove the handlers from where they were added.
        upOnRelease_ = useOnReleaseInsteadOfOnUp_;
        downId_ = item->OnDown.Add([this] { ButtonDown(); });
        upId_ = (upOnRelease_ ? item->OnRelease : item->OnUp).Add([this] { ButtonUp(); });
    }
    internalTweenInProgress = false;
    transform().SetLocalScale(onUpScale);
}

void ButtonTween::OnDisable() {
    if (auto* item = subscribed_.get()) {
        item->OnDown.Remove(downId_);
        (upOnRelease_ ? item->OnRelease : item->OnUp).Remove(upId_);
    }
    subscribed_.reset();
    downId_ = upId_ = 0;
}

void ButtonTween::ButtonDown() {
    if (tweenDuration <= 0) {
        transform().SetLocalScale(onDownScale);
        return;
    }
    transform().SetLocalScale(onUpScale);
    tweenTargetScale = onDownScale;
    if (internalTweenInProgress) rt::Tweens::Complete(gameObject().name());
    TweenButton();
    // Set after Complete and TweenButton, so a completion callback of the previous tween cannot
    // leave the flag cleared while the new one runs.
    internalTweenInProgress = true;
}

void ButtonTween::ButtonUp() {
    if (tweenDuration <= 0) {
        transform().SetLocalScale(onUpScale);
        return;
    }
    tweenTargetScale = onUpScale;
    if (internalTweenInProgress) rt::Tweens::Complete(gameObject().name());
    TweenButton();
    internalTweenInProgress = true;
}

void ButtonTween::TweenButton() {
    rt::Transform& t = uiItem ? uiItem->transform() : transform();
    rt::Tweens::Scale(t, tweenTargetScale, tweenDuration)
        .SetId(gameObject().name())
        .SetEase(rt::Ease::OutElastic, 1.2f, 0.15f)
        .OnComplete([ref = rt::RefOf(this)] {
            if (ref) ref->OnCompleteTween();
        });
}

// --- ColorButton -------------------------------------------------------------------------------

rt::Color ColorButton::DrawColor() {
    static std::minstd_rand rng{std::random_device{}()};
    // Both bounds are inclusive, hence size - 1: with six colours the index runs from 0 to 5.
    return colors[std::uniform_int_distribution<size_t>(0, colors.size() - 1)(rng)];
}

void ColorButton::Awake() {
    if (auto* b = button.get()) {
        downId_ = b->ButtonDownEvent.Add([this](GlimButton& g) { OnMsgButtonDown(g); });
        upId_ = b->ButtonUpEvent.Add([this](GlimButton& g) { OnMsgButtonUp(g); });
    }
    if (auto* t = targetObject.get()) {
        slicedSprite = t->GetComponent<GlimSlicedSprite>();
        // A GlimSlicedSprite can turn up among the SpriteRenderers, so the cast filters it out and
        // sprite takes the first plain one.
        for (auto& s : t->GetComponents<rt::SpriteRenderer>())
            if (!dynamic_cast<GlimSlicedSprite*>(s.get())) {
                sprite = s;
                break;
            }
        textMesh = t->GetComponent<rt::TextMesh>();
    }
    if (randomColor) downColor = DrawColor();
}

void ColorButton::OnDestroy() {
    if (auto* b = button.get()) {
        b->ButtonDownEvent.Remove(downId_);
        b->ButtonUpEvent.Remove(upId_);
    }
}

void ColorButton::SetOriginalColor() {
    // Later lines overwrite earlier ones: with several renderers on the target the text mesh's
    // colour wins, then the sliced sprite's.
    if (sprite) originalColor = sprite->color();
    if (slicedSprite) originalColor = slicedSprite->color();
    if (textMesh) originalColor = textMesh->color();
}

void ColorButton::ChangeColor(rt::Color c) {
    if (sprite) sprite->SetColor(c);
    if (slicedSprite) slicedSprite->SetColor(c);
    if (textMesh) {
        textMesh->SetColor(c);
        textMesh->Commit();
    }
}

void ColorButton::OnMsgButtonDown(GlimButton&) {
    if (randomColor) downColor = DrawColor();
    ChangeColor(downColor);
}

void ColorButton::OnMsgButtonUp(GlimButton&) { ChangeColor(upColorOriginal ? originalColor : upColor); }
