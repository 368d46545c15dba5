#pragma once
// The consent dialogs' settings: the company's name as players see it, the three pages the
// dialogs link to and the contact address. Shipped as the settings resource
// "VHConsentSetting/<company name>"; a link given as a path ("/terms") is a page of the support
// site of "PlatformLinks".
#include <string>
#include <string_view>

struct VHConsentSetting {
    static constexpr const char* kFolder = "VHConsentSetting/";

    std::string companyDisplayName;
    std::string termsOfServiceURL;
    std::string privacyPolicyURL;
    std::string advertisingPartnersURL;
    std::string emailAddressForCRM;

    // None of the five is empty.
    bool DidFillEverything() const;

    // The settings of that company; missing members stay empty.
    static VHConsentSetting Load(std::string_view companyName);
};
