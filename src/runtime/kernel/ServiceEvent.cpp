/*
 * Delays an action by counting frames in a routine, then posts it to the main-thread queue.
 */
#include "runtime/kernel/ServiceEvent.h"

#include "runtime/kernel/Engine.h"
#include "runtime/time/Routine.h"

namespace rt {
namespace {

// The action is taken by value so that the coroutine owns it across frames.
Task PostAfter(int frames, std::function<void()> action) {
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    MainThread::Post(std::move(action));
}

}  // namespace

void ServiceAnswers::Later(int frames, std::function<void()> action) {
    if (!action) return;
    if (frames <= 0) {
        MainThread::Post(std::move(action));
        return;
    }
    Routines::Start(PostAfter(frames, std::move(action)), nullptr, "ServiceAnswer");
}

}  // namespace rt
