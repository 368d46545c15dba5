#pragma once
// The registry of the two holder components: the platform context and the catalogue holder.
// Each registers itself when it wakes; a destroyed holder reads as none.
#include "runtime/kernel/Object.h"

class PlatformContext;
class TillmoorContext;

namespace Vornhale {

class Context {
public:
    static inline rt::Ref<PlatformContext> VHPlatform;
    static inline rt::Ref<TillmoorContext> Tillmoor;
};

}  // namespace Vornhale
