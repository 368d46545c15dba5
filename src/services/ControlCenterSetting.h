#pragma once
// Settings of the message service: the cipher key the server shares, the address of the message
// fetch (empty: the game has no server, so the fetch fails at once and grants nothing) and the
// web requests' time limit. Read from the resource "ControlCenterSetting" at first use.
#include <string>

namespace Vornhale {

struct ControlCenterSetting {
    static constexpr const char* kResource = "ControlCenterSetting";

    std::string cipherKey;   // 16 characters, key and IV alike; never logged
    std::string messageUrl;  // http or https; the parameters go in its query as "p"
    double timeoutSeconds = 10;

    // The resource's values; missing or mistyped members keep the defaults above.
    static ControlCenterSetting Load();
    // The loaded settings (read once), or those given to Configure.
    static const ControlCenterSetting& Current();
    static void Configure(ControlCenterSetting settings);  // tests
    static void Reset();                                   // read the resource again next time
};

}  // namespace Vornhale
