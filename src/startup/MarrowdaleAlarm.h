#pragma once
// The reminder schedule's entry point as the start-up director sees it. The live-operations
// area installs the real registration; until then a call only logs that it ran.
#include <functional>

class MarrowdaleAlarm {
public:
    // Cancels every reminder notification and registers them all again.
    static void RegisterAlarm();
    static void SetImplementation(std::function<void()> registerAlarm);
};
