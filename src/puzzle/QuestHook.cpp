/*
 * Keeps two replaceable callbacks and forwards Collect and GetColor to them, answering false and 0
 * while a slot is empty.
 */
#include "puzzle/QuestHook.h"

#include <utility>

#include "runtime/kernel/Resets.h"

namespace {

// Created on the first call, so the slot is usable even during static initialisation.
QuestHook::CollectFn& CollectSlot() {
    static QuestHook::CollectFn slot;
    return slot;
}

QuestHook::ColorFn& ColorSlot() {
    static QuestHook::ColorFn slot;
    return slot;
}

// Initialising this constant performs the registration; its value is not read here.
[[maybe_unused]] const bool kReset = rt::Resets::Add("QuestHook", [] { QuestHook::Reset(); });

}  // namespace

namespace QuestHook {

void SetCollect(CollectFn collect) { CollectSlot() = std::move(collect); }
void SetGetColor(ColorFn getColor) { ColorSlot() = std::move(getColor); }

bool Collect(int32_t blockNumber, int32_t color) {
    const CollectFn& f = CollectSlot();
    return f ? f(blockNumber, color) : false;
}

int32_t GetColor(int32_t blockNumber, int32_t color) {
    const ColorFn& f = ColorSlot();
    return f ? f(blockNumber, color) : 0;
}

void Reset() {
    CollectSlot() = nullptr;
    ColorSlot() = nullptr;
}

}  // namespace QuestHook
