#pragma once
// Minimal face of the per-install profile; the platform work fills in the rest.
#include <string>

namespace Vornhale {

class Profile {
public:
    // The advertising id: the device bridge's advertiser id, or the install's own GUID when
    // the device gives none. Cached after the first read.
    static std::string ADID();
};

}  // namespace Vornhale
