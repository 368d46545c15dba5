#pragma once
// The automation server's component. This is its placeholder: the automation tools replace it
// with the server that registers its commands and listens while enabled. Until then the
// profile's tester switch creates the persisting "AppiumServer" object with this component.
#include "runtime/kernel/Object.h"

namespace QTR {

class Server : public rt::Component {
    RT_COMPONENT(Server, rt::Component, "QTR.Server")
};

}  // namespace QTR
