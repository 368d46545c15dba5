/*
 * Moves the banner with two sequences and a timer, driven by QuestHelper's events. A collect
 * starts openSeq, whose last step launches the count-up, and restarts closeTimer_, which later
 * starts closeSeq. An active openSeq means the banner is still on its way in, so finished or
 * killed handles are emptied.
 */
#include "liveops/QuestNotification.h"

#include <cmath>

#include "liveops/QuestHelper.h"
#include "screens/ScreenKit.h"

void QuestNotification::OnEnable() {
    // The listeners hold a Ref and test it, since the banner may be destroyed before an event or
    // tween reaches it.
    rt::Ref<QuestNotification> self = rt::RefOf(this);
    resetId_ = QuestHelper::OnResetCount.Add([self] {
        if (self) self->OnResetCount();
    });
    collectId_ = QuestHelper::OnCollect.Add([self](std::string sprite, int32_t levelCount) {
        if (self) self->OnCollect(sprite, levelCount);
    });
}

void QuestNotification::OnDisable() {
    QuestHelper::OnResetCount.Remove(resetId_);
    QuestHelper::OnCollect.Remove(collectId_);
    resetId_ = collectId_ = 0;
    // Switched off mid-slide (the play screen left), it must not come back half shown.
    openSeq.Kill();
    closeSeq.Kill();
    closeTimer_.Kill();
    openSeq = closeSeq = {};
    closeTimer_ = {};
}

void QuestNotification::ShowCount() {
    // Build adds the component first and fills in the label afterwards, so it can still be null.
    if (collectCount) collectCount->SetText("+" + ScreenKit::Grouped(currentCount));
}

void QuestNotification::OnResetCount() {
    count = 0;
    currentCount = 0;
    StopCoroutine("CoUpdateCount");
    openSeq.Kill();
    closeSeq.Kill();
    closeTimer_.Kill();
    openSeq = closeSeq = {};
    closeTimer_ = {};
    ShowCount();
    // Comes after the slides are killed, or a running one would move the banner away again.
    transform().SetLocalPosition({0, 0, 0});
}

void QuestNotification::OnCollect(const std::string& sprite, int32_t levelCount) {
    // An empty name, which GetSpriteName returns for an unknown block, keeps the previous picture.
    if (image && !sprite.empty()) image->SetSprite(sprite);
    if (openSeq.IsActive()) {
        // Still sliding in: the count-up that starts when it arrives goes to the new total.
        count = levelCount;
    } else {
        closeSeq.Kill();
        closeSeq = {};
        rt::Ref<QuestNotification> self = rt::RefOf(this);
        openSeq = rt::Sequence::Create();
        openSeq.AppendInterval(0.5f)
            .Append(rt::Tweens::LocalMove(transform(), {kShownX, 0, 0}, 0.5f))
            .AppendCallback([self, levelCount] {
                if (!self) return;
                // Collects during the slide may have raised count already: opened at 3 and raised
                // to 5 on the way, it must stay 5.
                if (levelCount > self->count) self->count = levelCount;
                self->openSeq = {};
                self->StopCoroutine("CoUpdateCount");
                self->StartCoroutine(self->CoUpdateCount(), "CoUpdateCount");
            })
            .SetLink(gameObjectRef());
    }
    ScheduleClose();
}

void QuestNotification::ScheduleClose() {
    // One close, always 2.3 s after the latest collect.
    closeTimer_.Kill();
    rt::Ref<QuestNotification> self = rt::RefOf(this);
    // The slide in takes 1 s with its opening pause, so it is over before this fires. A delay
    // shorter than that would let both sequences move the banner at once.
    closeTimer_ = rt::Tweens::DelayedCall(kCloseDelay, [self] {
                      if (self) self->CloseNotification();
                  }).SetLink(gameObjectRef());
}

void QuestNotification::CloseNotification() {
    closeTimer_ = {};
    closeSeq.Kill();
    rt::Ref<QuestNotification> self = rt::RefOf(this);
    closeSeq = rt::Sequence::Create();
    closeSeq.Append(rt::Tweens::LocalMove(transform(), {0, 0, 0}, 0.5f))
        .AppendCallback([self] {
            if (self) self->closeSeq = {};
        })
        .SetLink(gameObjectRef());
}

int32_t QuestNotification::NextCount(int32_t current, int32_t target) {
    // The cast drops the fraction, so the step cannot overshoot: from 0 to 25 it is 2, and with 4
    // left the 0.4 becomes 1. Call it only while the two differ, because a rest of 0 would still
    // step by 1.
    float step = static_cast<float>(target - current) * 0.1f;
    if (std::fabs(step) < 1) step = step < 0 ? -1.0f : 1.0f;
    return current + static_cast<int32_t>(step);
}

rt::Task QuestNotification::CoUpdateCount() {
    // count is read again each frame, so a total that rises meanwhile extends the run.
    while (currentCount != count) {
        currentCount = NextCount(currentCount, count);
        ShowCount();
        co_await rt::NextFrame{};
    }
}

rt::Ref<QuestNotification> QuestNotification::Build(const rt::Ref<rt::GameObject>& parent) {
    using namespace ScreenKit;
    rt::Ref<rt::GameObject> go = Node("questNotification", parent, {});
    rt::Ref<QuestNotification> n = go->AddComponent<QuestNotification>();
    // Drawn at the play view's scale: board units, twice the popups' picture size.
    Panel(go, "back", "panel_dark", {4.4f, 1.5f}, {0, 0, 0}, kOrderText + 6);
    n->image = Image(go, "image", "bbl_red", {-1.2f, 0, -0.01f}, 1.0f, kOrderText + 7);
    n->collectCount =
        Label(go, "collectCount", "+0", {-0.4f, 0, -0.02f}, 0.8f, kGold, rt::TextAnchor::MiddleLeft, kOrderText + 8);
    return n;
}
