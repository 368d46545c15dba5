/*
 * Collects the touch items under the object, sorts them by height and plays one sequence that
 * scales them up from zero. Init fills the list that AnimateChainPop reads, and MakeTweener
 * supplies the tween for one item, whose completion starts AnimateLikePudding. The sequence
 * carries the object's name as its id, which lets the next run finish it first.
 */
#include "ui/ChainPopBuilder.h"

#include <algorithm>
#include <functional>

#include "runtime/tween/Sequence.h"
#include "ui/GlimUIItem.h"

void ChainPopBuilder::Init() {
    items.clear();
    std::function<void(const rt::Ref<rt::GameObject>&)> walk = [&](const rt::Ref<rt::GameObject>& go) {
        if (!go) return;
        if (go->GetComponent<GlimUIItem>() && std::find(items.begin(), items.end(), go) == items.end())
            items.push_back(go);
        for (const auto& child : go->children()) walk(child);
    };
    walk(gameObjectRef());
    // Runs after the walk, so ignoring an object by name leaves its descendants in the list.
    std::erase_if(items, [&](const rt::Ref<rt::GameObject>& item) {
        return std::any_of(ignoreList.begin(), ignoreList.end(), [&](const rt::Ref<rt::GameObject>& ignored) {
            return ignored && ignored->name() == item->name();
        });
    });
    const bool down = direction == Y_DIRECTION::DOWN;
    // Equal heights end up adjacent, which the row count in AnimateChainPop relies on, and keep
    // their hierarchy order.
    std::stable_sort(items.begin(), items.end(),
                     [down](const rt::Ref<rt::GameObject>& a, const rt::Ref<rt::GameObject>& b) {
                         const float ya = a->transform().position().y, yb = b->transform().position().y;
                         return down ? ya > yb : ya < yb;
                     });
}

rt::Task ChainPopBuilder::AnimateChainPop() {
    rt::Tweens::Complete(name());
    // A pop cut short leaves its settle running (or just begun at the squash scale); finished
    // now, the items are back at their full scale before it is taken again, so a panel shown
    // twice in quick succession never keeps its buttons squashed.
    for (const auto& item : items)
        if (item) rt::Tweens::CompleteTarget(&item->transform());
    if (items.empty()) {
        co_await rt::WaitSeconds{0.01f};
        Init();
    }
    rt::Sequence seq = rt::Sequence::Create().SetId(name());
    int rows = 0;
    int row = 0;
    float lastY = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const rt::Ref<rt::GameObject>& item = items[i];
        if (!item) continue;
        const float y = item->transform().position().y;
        // With heights 3, 3, 1 the rows are 0, 0, 1, so by default the pops start at 0, 0 and 0.03
        // s.
        if (i == 0 || y != lastY) row = rows++;
        lastY = y;
        seq.Insert(popIntervalSec * static_cast<float>(row) + delaySecOnStart, MakeTweener(item));
    }
}

rt::Tween ChainPopBuilder::MakeTweener(const rt::Ref<rt::GameObject>& item) {
    // Must be read before the zeroing below, since it is the goal of both the pop and the settle.
    const rt::Vec3 full = item->transform().localScale();
    item->transform().SetLocalScale({0, 0, 0});
    rt::Tween t = rt::Tweens::Scale(item->transform(), full, POP_SECONDS).SetEase(rt::Ease::InQuad);
    // An inactive item is switched on when its own tween starts, not when the sequence is built.
    t.OnStart([item] {
        if (item && !item->activeSelf()) item->SetActive(true);
    });
    t.OnComplete([item, full] { AnimateLikePudding(item, full); });
    return t;
}

void ChainPopBuilder::AnimateLikePudding(const rt::Ref<rt::GameObject>& item, rt::Vec3 fullScale) {
    if (!item) return;
    item->transform().SetLocalScale({SETTLE_SCALE, SETTLE_SCALE, SETTLE_SCALE});
    rt::Tweens::Scale(item->transform(), fullScale, POP_SECONDS).SetEase(rt::Ease::InOutBack);
}
