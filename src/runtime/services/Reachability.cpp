/*
 * Get returns the fixed answer if one is set, otherwise it scans the machine's network interfaces
 * again on that call.
 */
#include "runtime/services/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>

#include "runtime/kernel/Resets.h"

namespace rt {
namespace {

std::optional<NetworkReachability>& Fixed() {
    static std::optional<NetworkReachability> fixed;
    return fixed;
}

[[maybe_unused]] const bool kReset = Resets::Add("Reachability", [] { Reachability::Reset(); });

NetworkReachability AskMachine() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        // getifaddrs may list an interface without an address; such an entry does not count.
        if (!a->ifa_addr) continue;
        const unsigned flags = a->ifa_flags;
        // One matching interface ends the loop. Nothing is sent, so a local link without internet
        // access also counts as reachable.
        up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

}  // namespace

NetworkReachability Reachability::Get() { return Fixed() ? *Fixed() : AskMachine(); }
void Reachability::Set(std::optional<NetworkReachability> fixed) { Fixed() = fixed; }
void Reachability::Reset() { Fixed().reset(); }

}  // namespace rt
