/*
 * Builds the consent settings from a JSON resource, completing site-relative links with the
 * support site from PlatformLinks. Members are read one by one, so a bad one leaves the others
 * intact.
 */
#include "consent/VHConsentSetting.h"

#include <nlohmann/json.hpp>

#include "core/PlatformLinks.h"
#include "runtime/store/Resources.h"

namespace {

void Read(const nlohmann::ordered_json& j, const char* name, std::string& field) {
    auto it = j.find(name);
    // A missing member or one that is not a string leaves the field as it was.
    if (it != j.end() && it->is_string()) field = it->get<std::string>();
}

void ReadLink(const nlohmann::ordered_json& j, const char* name, const std::string& site, std::string& field) {
    Read(j, name, field);
    // "/terms" becomes the site followed by "/terms"; other texts stay as given. The empty test
    // must come first, as front() needs a character.
    if (!field.empty() && field.front() == '/') field = site + field;
}

}  // namespace

bool VHConsentSetting::DidFillEverything() const {
    return !companyDisplayName.empty() && !termsOfServiceURL.empty() && !privacyPolicyURL.empty() &&
           !advertisingPartnersURL.empty() && !emailAddressForCRM.empty();
}

VHConsentSetting VHConsentSetting::Load(std::string_view companyName) {
    VHConsentSetting s;
    const auto j = rt::Resources::LoadSettings(std::string(kFolder) + std::string(companyName));
    const std::string site = Vornhale::PlatformLinks::Load().supportSite;
    Read(j, "companyDisplayName", s.companyDisplayName);
    ReadLink(j, "termsOfServiceURL", site, s.termsOfServiceURL);
    ReadLink(j, "privacyPolicyURL", site, s.privacyPolicyURL);
    ReadLink(j, "advertisingPartnersURL", site, s.advertisingPartnersURL);
    Read(j, "emailAddressForCRM", s.emailAddressForCRM);
    return s;
}
