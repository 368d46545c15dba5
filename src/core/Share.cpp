/*
 * Builds the support site's links and opens them in the browser. The feedback link joins the site
 * address from PlatformLinks with facts from the profile, the platform context and the native
 * bridge. Both opening methods finish the link, set a recover point and only then open it.
 */
#include "core/Share.h"

#include <vector>

#include "core/Profile.h"
#include "core/UrlText.h"
#include "core/Context.h"
#include "core/NativeInterface.h"
#include "core/Platform.h"
#include "core/PlatformContext.h"
#include "core/PlatformLinks.h"
#include "runtime/services/LinkOpener.h"
#include "runtime/kernel/Log.h"

namespace VHCommon {
namespace {

using Vornhale::UrlText;

// The result has at least one part, even for an empty text, so callers may read parts[0]
// unchecked. Empty parts are kept: "a..b" gives three.
std::vector<std::string> SplitAtDots(const std::string& s) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = s.find('.', start);
        parts.push_back(s.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

std::string AppIdWithoutSpaces() {
    std::string id;
    // Without a platform context the id stays empty.
    if (auto ctx = Vornhale::Context::VHPlatform) id = ctx->appID;
    std::erase(id, ' ');
    return id;
}

}  // namespace

std::string Share::PlatformName() { return "Android"; }

std::string Share::GetPubId() {
    rt::Log::Info("bundleId");
    return GetPubId(Vornhale::NativeInterface::GetBundleIdentifier());
}

std::string Share::GetPubId(const std::string& bundleIdentifier) {
    const auto parts = SplitAtDots(bundleIdentifier);
    // "kr.co.name.game" and "com.name.game" both give "name"; a bare "com" gives an empty text.
    if (parts[0] == "kr") return parts.size() > 2 ? parts[2] : std::string();
    if (parts[0] == "com") return parts.size() > 1 ? parts[1] : std::string();
    return {};
}

std::string Share::FeedbackLink() {
    const std::string pubId = GetPubId();
    rt::Log::Info("pubid : " + pubId);
    return Vornhale::PlatformLinks::Load().supportSite + "/faq/?adid=" + UrlText::Escape(Vornhale::Profile::ADID()) +
           "&appid=" + UrlText::Escape(AppIdWithoutSpaces()) +
           "&app_version=" + UrlText::Escape(Vornhale::NativeInterface::GetBundleVersion()) +
           "&os=" + UrlText::Escape(PlatformName()) + "&pubid=" + UrlText::Escape(pubId);
}

void Share::SendFeedback() {
    const std::string link = FeedbackLink();
    // Set before opening, because the browser can pause the game at once and PlatformContext
    // checks the name during that pause.
    Vornhale::Platform::SetRecoverPoint("support");
    rt::LinkOpener::Open(link);
}

std::string Share::PrivacyPolicyLink() {
    return Vornhale::PlatformLinks::Load().supportSite + "/faq/terms_private?os=" + UrlText::Escape(PlatformName());
}

void Share::ShowPrivacyPolicyNotice() {
    const std::string link = PrivacyPolicyLink();
    // The resume clears the name, so each visit has to set it again.
    Vornhale::Platform::SetRecoverPoint("privacypolicynotice");
    rt::LinkOpener::Open(link);
}

}  // namespace VHCommon
