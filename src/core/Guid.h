#pragma once
// Random GUID texts for install and device ids.
#include <string>

namespace Vornhale {

class Guid {
public:
    // A new random GUID: 32 lower-case hexadecimal digits grouped 8-4-4-4-12, joined by "-".
    static std::string NewText();
};

}  // namespace Vornhale
