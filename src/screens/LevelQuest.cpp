/*
 * Keeps one process-wide set of hooks and forwards each call to its slot, answering false, 0,
 * empty facts or nothing while that slot is empty.
 */
#include "screens/LevelQuest.h"

#include <utility>

#include "runtime/kernel/Resets.h"

namespace LevelQuest {
namespace {

// The set is built on first use, so installing during static initialisation works in whatever
// order the source files are initialised.
Hooks& Slots() {
    static Hooks hooks;
    return hooks;
}

[[maybe_unused]] const bool kReset = rt::Resets::Add("LevelQuest", [] { Reset(); });

}  // namespace

// Merges into the current set: a second call replaces just the slots it fills, and the others keep
// their earlier function.
void Install(Hooks hooks) {
    Hooks& s = Slots();
    if (hooks.init) s.init = std::move(hooks.init);
    if (hooks.resetCount) s.resetCount = std::move(hooks.resetCount);
    if (hooks.saveCollect) s.saveCollect = std::move(hooks.saveCollect);
    if (hooks.isShowWeekendQuest) s.isShowWeekendQuest = std::move(hooks.isShowWeekendQuest);
    if (hooks.count) s.count = std::move(hooks.count);
    if (hooks.facts) s.facts = std::move(hooks.facts);
    if (hooks.buildBanner) s.buildBanner = std::move(hooks.buildBanner);
}

void Reset() { Slots() = Hooks{}; }

void Init() {
    if (Slots().init) Slots().init();
}
void ResetCount() {
    if (Slots().resetCount) Slots().resetCount();
}
void SaveCollect() {
    if (Slots().saveCollect) Slots().saveCollect();
}
bool IsShowWeekendQuest() { return Slots().isShowWeekendQuest ? Slots().isShowWeekendQuest() : false; }
int32_t Count() { return Slots().count ? Slots().count() : 0; }
Facts GetFacts() { return Slots().facts ? Slots().facts() : Facts{}; }
void BuildBanner(const rt::Ref<rt::GameObject>& parent) {
    if (Slots().buildBanner) Slots().buildBanner(parent);
}

}  // namespace LevelQuest
