/*
 * Simulates store purchases through a confirmation alert and reports the result to the caller's
 * callback. A request is recorded, then either refused through Answer or put to the player; the
 * alert's handler cancels it or schedules the final result with AnswerAfter. Deliver is the common
 * end of these paths. busy_ spans the time from showing the alert to just before delivery, so one
 * purchase is open at a time.
 */
#include "runtime/services/InAppPurchase.h"

#include <utility>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/services/NativeAlert.h"
#include "runtime/services/ServiceSlot.h"
#include "runtime/time/Routine.h"

namespace rt {
namespace {

ServiceSlot<PurchaseService, PurchaseStandIn>& Slot() {
    static ServiceSlot<PurchaseService, PurchaseStandIn> slot;
    return slot;
}

// Logs before calling back, so the lines of a purchase started inside the callback come after this
// result. An empty callback is allowed.
void Deliver(const PurchaseResult& r, const PurchaseService::Callback& done) {
    switch (r.status) {
        case PurchaseStatus::Purchased:
            Log::Info("InAppPurchase: " + r.productId + " purchased (" + r.transactionId + ")");
            break;
        case PurchaseStatus::Cancelled: Log::Info("InAppPurchase: " + r.productId + " cancelled"); break;
        case PurchaseStatus::Failed: Log::Warning("InAppPurchase: " + r.productId + " failed: " + r.reason); break;
    }
    if (done) done(r);
}

// A store answers on a later frame, never inside the call that asked.
Task AnswerAfter(int frames, std::function<void()> answer) {
    // The answer is a by-value parameter, so it lives in the coroutine frame across the waits.
    // Zero frames would answer without waiting at all; SetAnswerDelayFrames keeps the delay at 1
    // or more.
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    answer();
}

}  // namespace

const char* PurchaseStatusName(PurchaseStatus status) {
    switch (status) {
        case PurchaseStatus::Purchased: return "Purchased";
        case PurchaseStatus::Cancelled: return "Cancelled";
        case PurchaseStatus::Failed: return "Failed";
    }
    // Reached only by a value outside the enumerators, which is named as a failure.
    return "Failed";
}

void PurchaseStandIn::Configure(const nlohmann::json& settings) {
    if (!settings.is_object()) return;
    // Copies a text setting only when it is present and a string; otherwise the current value
    // stays.
    auto text = [&](const char* key, std::string& out) {
        if (auto it = settings.find(key); it != settings.end() && it->is_string()) out = it->get<std::string>();
    };
    text("title", title_);
    text("confirmButton", confirm_);
    text("cancelButton", cancel_);
    if (auto it = settings.find("answerDelayFrames"); it != settings.end() && it->is_number_integer())
        SetAnswerDelayFrames(it->get<int>());
    // Unlike the other settings, a value of the wrong type is reported here: "outcome": 3 logs
    // "unknown outcome 3" and keeps the old outcome.
    if (auto it = settings.find("outcome"); it != settings.end()) {
        const std::string w = it->is_string() ? it->get<std::string>() : std::string();
        if (w == "complete")
            outcome_ = PurchaseOutcome::Complete;
        else if (w == "decline")
            outcome_ = PurchaseOutcome::Decline;
        else
            Log::Error("InAppPurchase: unknown outcome " + it->dump());
    }
}

void PurchaseStandIn::Answer(PurchaseResult result, Callback done) {
    Routines::Start(
        AnswerAfter(delay_, [result = std::move(result), done = std::move(done)] { Deliver(result, done); }));
}

void PurchaseStandIn::Purchase(const PurchaseRequest& request, Callback done) {
    Log::Info("InAppPurchase: purchase " + request.productId + " (" + request.name + " for " + request.price + ")");
    requests_.push_back(request);
    if (request.productId.empty()) {
        Answer({request.productId, PurchaseStatus::Failed, {}, "no product id"}, std::move(done));
        return;
    }
    // A store keeps one purchase open at a time; a second tap on a buy button must not charge twice.
    if (busy_) {
        Answer({request.productId, PurchaseStatus::Failed, {}, "another purchase is in progress"}, std::move(done));
        return;
    }
    busy_ = true;
    // The alert may answer after this stand-in was replaced (a test's reset): the shared flag
    // says whether it still stands.
    std::weak_ptr<bool> alive = alive_;
    // The handler compares the answer with the label the alert was shown with; confirm_ itself may
    // be reconfigured while the alert is open.
    const std::string confirm = confirm_;
    NativeAlert::Show({title_, "Simulated purchase: " + request.name + " for " + request.price, confirm_, cancel_},
                      [this, alive, confirm, id = request.productId, done = std::move(done)](const AlertAnswer& a) {
                          if (alive.expired()) return;
                          if (a.canceled || a.button != confirm) {
                              // Cleared before delivery so that the callback can start another
                              // purchase at once.
                              busy_ = false;
                              Deliver({id, PurchaseStatus::Cancelled, {}, "cancelled by the player"}, done);
                              return;
                          }
                          PurchaseResult r{id, PurchaseStatus::Failed, {}, "payment declined"};
                          // The outcome is read at confirmation, so SetOutcome still takes effect
                          // while the alert is open. Only completed purchases use up a number: the
                          // first is "standin-1", and a decline between two purchases leaves no
                          // gap.
                          if (outcome_ == PurchaseOutcome::Complete) {
                              r.status = PurchaseStatus::Purchased;
                              r.reason.clear();
                              r.transactionId = "standin-" + std::to_string(++transactions_);
                          }
                          Routines::Start(AnswerAfter(delay_, [this, alive, r, done] {
                              if (alive.expired()) return;
                              busy_ = false;
                              Deliver(r, done);
                          }));
                      });
}

void InAppPurchase::Purchase(PurchaseRequest request, PurchaseService::Callback done) {
    Service().Purchase(request, std::move(done));
}
PurchaseService& InAppPurchase::Service() { return Slot().service(); }
void InAppPurchase::SetService(std::shared_ptr<PurchaseService> service) { Slot().Install(std::move(service)); }
PurchaseStandIn* InAppPurchase::StandIn() { return Slot().standIn(); }
void InAppPurchase::Configure(const nlohmann::json& settings) { Slot().Configure(settings); }
void InAppPurchase::Reset() { Slot().Reset(); }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("InAppPurchase", [] { InAppPurchase::Reset(); });
}  // namespace

}  // namespace rt
