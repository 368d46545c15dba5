#pragma once
// In-app purchase. No app store is linked into the game: the stand-in asks the player to confirm
// each purchase with a modal native alert ("Simulated purchase: <name> for <price>"; headless
// runs answer it with the alert's automatic answer) and then completes or fails it on a later
// frame, the way a store reports a transaction. It knows products only by their store id, display
// name and price text. Every call and answer is logged with the prefix "InAppPurchase: ".
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rt {

struct PurchaseRequest {
    std::string productId;
    std::string name;   // shown to the player
    std::string price;  // shown as it stands ("$0.99")
};

enum class PurchaseStatus {
    Purchased,  // paid: the caller hands out the contents
    Cancelled,  // the player said no; nothing was paid
    Failed,     // the store refused (payment declined, another purchase still open, bad request)
};
const char* PurchaseStatusName(PurchaseStatus status);

struct PurchaseResult {
    std::string productId;
    PurchaseStatus status = PurchaseStatus::Failed;
    std::string transactionId;  // set when purchased
    std::string reason;         // why it did not complete
    bool success() const { return status == PurchaseStatus::Purchased; }
};

class PurchaseService {
public:
    using Callback = std::function<void(const PurchaseResult&)>;
    virtual ~PurchaseService() = default;
    // Starts a purchase; `done` is called exactly once, never inside this call.
    virtual void Purchase(const PurchaseRequest& request, Callback done) = 0;
};

// What the stand-in does once the player has confirmed.
enum class PurchaseOutcome { Complete, Decline };

class PurchaseStandIn : public PurchaseService {
public:
    // Settings (every member optional):
    //   {"title": "Purchase", "confirmButton": "Buy", "cancelButton": "Cancel",
    //    "outcome": "complete" | "decline", "answerDelayFrames": 1}
    // An unknown outcome word is logged and leaves the setting as it was.
    void Configure(const nlohmann::json& settings);

    void Purchase(const PurchaseRequest& request, Callback done) override;

    void SetOutcome(PurchaseOutcome outcome) { outcome_ = outcome; }
    void SetAnswerDelayFrames(int frames) { delay_ = frames < 1 ? 1 : frames; }
    // Every request seen, in order (tests).
    const std::vector<PurchaseRequest>& Requests() const { return requests_; }
    // A purchase is waiting for its confirmation or its answer.
    bool busy() const { return busy_; }

private:
    void Answer(PurchaseResult result, Callback done);

    std::string title_ = "Purchase";
    std::string confirm_ = "Buy";
    std::string cancel_ = "Cancel";
    PurchaseOutcome outcome_ = PurchaseOutcome::Complete;
    int delay_ = 1;
    bool busy_ = false;
    int64_t transactions_ = 0;
    std::vector<PurchaseRequest> requests_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class InAppPurchase {
public:
    static void Purchase(PurchaseRequest request, PurchaseService::Callback done);

    static PurchaseService& Service();
    static void SetService(std::shared_ptr<PurchaseService> service);  // none: the stand-in
    static PurchaseStandIn* StandIn();                                 // null when another is installed
    static void Configure(const nlohmann::json& settings);
    static void Reset();  // a fresh stand-in
};

}  // namespace rt
