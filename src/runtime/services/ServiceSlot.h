#pragma once
// The one place an outside service is installed: a slot that always holds a service, its
// stand-in unless a real one (or a test's fake) was set. Setting none, or Reset, puts a fresh
// stand-in back, so callers never meet an empty slot.
#include <memory>
#include <utility>

namespace rt {

template <class Service, class StandIn>
class ServiceSlot {
public:
    Service& service() const { return *installed_; }
    void Install(std::shared_ptr<Service> service) {
        installed_ = service ? std::move(service) : std::make_shared<StandIn>();
    }
    // The stand-in when it is the installed service, else null.
    StandIn* standIn() const { return dynamic_cast<StandIn*>(installed_.get()); }
    // Settings reach only the stand-in; a real service has its own.
    template <class Settings>
    void Configure(const Settings& settings) const {
        if (auto* s = standIn()) s->Configure(settings);
    }
    void Reset() { installed_ = std::make_shared<StandIn>(); }

private:
    std::shared_ptr<Service> installed_ = std::make_shared<StandIn>();
};

}  // namespace rt
