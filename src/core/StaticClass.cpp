#include "core/StaticClass.h"

#include "core/UrlText.h"
#include "core/NativeInterface.h"
#include "core/PlatformLinks.h"
#include "runtime/services/LinkOpener.h"
#include "runtime/kernel/Log.h"
#include "runtime/render/Camera.h"
#include "runtime/store/Store.h"

std::string StaticClass::MoreGameLink() { return rt::Store::GetString(MORE_GAME); }
void StaticClass::SetMoreGameLink(const std::string& link) { rt::Store::SetString(MORE_GAME, link); }

bool StaticClass::IsIpad() {
    // The main camera's aspect, which a camera drawing into part of the screen, or one given an
    // aspect of its own, does not share with the screen. No main camera: not a tablet.
    const rt::Ref<rt::Camera> cam = rt::Camera::main();
    return cam && IsIpadAspect(cam->aspect());
}

bool StaticClass::IsIpadAspect(float aspect) { return aspect >= 1.3333334f && aspect < 1.775f; }

std::string StaticClass::StorePageLink() {
    return Vornhale::PlatformLinks::Load().storeWebHost + "/store/apps/details?id=" +
           Vornhale::UrlText::Escape(Vornhale::NativeInterface::GetBundleIdentifier());
}

void StaticClass::RateApp() {
    rt::LinkOpener::Open(StorePageLink());
    rt::Store::SetInt(RATE, 1);
}

void StaticClass::MoreGame() {
    // The link comes from remote configuration: the opener refuses anything but http and https.
    const std::string link = MoreGameLink();
    if (!link.empty())
        rt::LinkOpener::Open(link);
    else
        RateApp();
}

void StaticClass::ShareApp() {
    // No share sheet on this platform: the share is logged.
    rt::Log::Info("ShareApp: text/plain " + StorePageLink());
}
