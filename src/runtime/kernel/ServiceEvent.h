#pragma once
// Events of the outside services and of the game's own service objects (rt::Event: handlers in
// the order added, one added during a raise waits for the next, one removed meanwhile is
// skipped, a throwing handler is logged and ends only its own call).
//
// ServiceAnswers::Later hands a service's answer to the main thread a number of frames from now,
// the way a real service answers from its own thread on a later frame.
#include <functional>

#include "runtime/kernel/Event.h"

namespace rt {

// The services' events are the runtime's one multicast event (Event.h).
template <class... Args>
using ServiceEvent = Event<Args...>;

class ServiceAnswers {
public:
    // Runs `action` through the main-thread queue `frames` frames from now (0 or less: the
    // queue of the current frame, never inside this call). Pending answers are dropped by an
    // engine reset.
    static void Later(int frames, std::function<void()> action);
};

}  // namespace rt
