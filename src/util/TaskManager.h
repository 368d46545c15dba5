#pragma once
// Deferred work on the main thread: routines on the shared runner (they survive scene changes),
// actions a number of frames or seconds later, and actions handed over from other threads.
#include <cstdint>
#include <functional>

#include "runtime/time/Routine.h"

class TaskManager {
public:
    using Action = std::function<void()>;

    // Starts the routine on the shared runner; its first step runs inside this call. The handle
    // can be awaited by another routine; it is empty when the runner refused the start.
    static rt::Routine StartRoutine(rt::Task routine);
    // Runs act yieldCount frames from now; a count of 0 or below runs it before returning.
    static void DoNextFrame(Action act, int32_t yieldCount);
    // Runs act after sec seconds of scaled time, never inside this call (0: the next frame).
    static void DoSecondsAfter(Action act, float sec);
    // Appends act to the main-thread queue, drained once per frame. Any thread may call it.
    static void ExecuteOnMainThread(Action act);

    // The routines behind DoNextFrame and DoSecondsAfter, not yet started.
    static rt::Task yieldThenAction(Action act, int32_t yieldCount);
    static rt::Task waitThenAction(Action act, float waitSec);
};
