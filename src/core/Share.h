#pragma once
// The makers' support pages, opened in the browser with the facts support needs to identify
// the install. Query values are URL-escaped.
#include <string>

namespace VHCommon {

class Share {
public:
    // The FAQ page: <support site>/faq/?adid=..&appid=..&app_version=..&os=..&pubid=..
    static void SendFeedback();
    static std::string FeedbackLink();
    // The publisher part of the application identifier: the second part after "com", the
    // third after "kr", else empty.
    static std::string GetPubId();
    static std::string GetPubId(const std::string& bundleIdentifier);
    // The terms page: <support site>/faq/terms_private?os=..
    static void ShowPrivacyPolicyNotice();
    static std::string PrivacyPolicyLink();
    // The running platform's name as the support site knows it.
    static std::string PlatformName();
};

}  // namespace VHCommon
