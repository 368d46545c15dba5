#pragma once
// Messaging-topic subscriptions. The push settings would hold one; no topic service exists in
// this game, so the device's form does nothing and the in-memory form only remembers.
#include <map>
#include <memory>
#include <string>

namespace VHCommon {

class TopicSubscription {
public:
    virtual ~TopicSubscription() = default;
    virtual void Subscribe(const std::string& topic) { (void)topic; }
    virtual void UnSubscribe(const std::string& topic) { (void)topic; }
    virtual void DoAction() {}
    // The device's subscription.
    static std::unique_ptr<TopicSubscription> Create();
};

class DeviceTopicSubscription : public TopicSubscription {};

class MemoryTopicSubscription : public TopicSubscription {
public:
    std::map<std::string, bool> topics;
    void Subscribe(const std::string& topic) override { topics[topic] = true; }
    void UnSubscribe(const std::string& topic) override { topics[topic] = false; }
};

}  // namespace VHCommon
