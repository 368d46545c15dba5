#pragma once
// Whether the device can reach the internet, as the engine reports it. The desktop answer looks
// for a network interface that is up and not the loopback one; tests and a run's options can
// set the answer instead.
#include <optional>

namespace rt {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

class Reachability {
public:
    static NetworkReachability Get();
    static bool IsReachable() { return Get() != NetworkReachability::NotReachable; }
    // A fixed answer (none: ask the machine again).
    static void Set(std::optional<NetworkReachability> fixed);
    static void Reset();  // the machine's answer (registered with rt::Resets)
};

}  // namespace rt
