#pragma once
// The automation server's component. This is its placeholder: the automation area
// (src/tools/automation) replaces it with the server that registers its commands and listens
// while enabled, and registers the profile's automation factory itself. Until then the
// composition root registers this placeholder, so that tester mode makes the persisting
// "AppiumServer" object with it.
#include "runtime/kernel/Object.h"

namespace QTR {

class Server : public rt::Component {
    RT_COMPONENT(Server, rt::Component, "QTR.Server")
};

}  // namespace QTR
