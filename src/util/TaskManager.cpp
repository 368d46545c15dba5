#include "util/TaskManager.h"

#include <utility>

#include "runtime/kernel/Engine.h"

rt::Routine TaskManager::StartRoutine(rt::Task routine) { return rt::Routines::Start(std::move(routine)); }

void TaskManager::DoNextFrame(Action act, int32_t yieldCount) {
    StartRoutine(yieldThenAction(std::move(act), yieldCount));
}

void TaskManager::DoSecondsAfter(Action act, float sec) { StartRoutine(waitThenAction(std::move(act), sec)); }

void TaskManager::ExecuteOnMainThread(Action act) {
    if (act) rt::MainThread::Post(std::move(act));  // an absent action would only be skipped
}

// Coroutine parameters are taken by value: the frame keeps its own copies.
rt::Task TaskManager::yieldThenAction(Action act, int32_t yieldCount) {
    for (int32_t counter = 0; counter < yieldCount; ++counter) co_await rt::NextFrame{};
    if (act) act();
}

rt::Task TaskManager::waitThenAction(Action act, float waitSec) {
    // NaN would compare as neither short nor long; treat it as no wait (the next frame).
    co_await rt::WaitSeconds{waitSec == waitSec ? waitSec : 0.0f};
    if (act) act();
}
