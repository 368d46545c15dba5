#pragma once
// Web addresses of the store and the makers' support site, from the settings resource
// "PlatformLinks" (members "storeWebHost" and "supportSite": scheme and host, no trailing
// slash). Only the paths and query keys are fixed in code.
#include <string>

namespace Vornhale {

struct PlatformLinks {
    static constexpr const char* kResource = "PlatformLinks";
    static constexpr const char* kDefaultStoreWebHost = "https://play.google.com";
    static constexpr const char* kDefaultSupportSite = "https://support.vornhale.example";

    std::string storeWebHost = kDefaultStoreWebHost;
    std::string supportSite = kDefaultSupportSite;

    // Read on each use: the links are opened rarely and a tester may change the file.
    static PlatformLinks Load();
};

}  // namespace Vornhale
