/*
 * Create gives the caller sole ownership through the base type.
 */
#include "services/TopicSubscription.h"

namespace VHCommon {

std::unique_ptr<TopicSubscription> TopicSubscription::Create() { return std::make_unique<DeviceTopicSubscription>(); }

}  // namespace VHCommon
