/*
 * Each alert takes one of three routes, and all of them end in Deliver. An installed presenter
 * comes first; without one, the Hold setting queues the alert until AnswerHeld, and the other
 * settings start a routine that answers after a frame. The presenter, the setting and the queue
 * live in one shared state object. Show reads the setting once, so a later change does not affect
 * an alert that is already queued or being answered.
 */
#include "runtime/services/NativeAlert.h"

#include <deque>
#include <utility>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/time/Routine.h"
#include "runtime/kernel/Resets.h"

namespace rt {
namespace {

struct Held {
    AlertRequest request;
    NativeAlert::Callback done;
};

struct AlertState {
    AlertAutoAnswer autoAnswer = AlertAutoAnswer::Positive;
    NativeAlert::Presenter presenter;
    std::deque<Held> held;
};

AlertState& S() {
    static AlertState s;
    return s;
}

// An empty callback is allowed: the answer is still logged and nothing is called.
void Deliver(const NativeAlert::Callback& done, const AlertAnswer& answer) {
    Log::Info(answer.canceled ? std::string("NativeAlert: canceled") : "NativeAlert: pressed " + answer.button);
    if (done) done(answer);
}

// A real dialog answers after at least one frame; so does the stand-in.
Task AnswerLater(NativeAlert::Callback done, AlertAnswer answer) {
    // Without this wait the callback could run while Show is still on the stack.
    co_await NextFrame{};
    Deliver(done, answer);
}

// With the buttons "Yes" and "", Positive gives {false, "Yes"} and Negative gives {true, ""}.
AlertAnswer AutomaticAnswer(const AlertRequest& r, AlertAutoAnswer a) {
    switch (a) {
        case AlertAutoAnswer::Positive:
            return {false, r.positiveButton};
        case AlertAutoAnswer::Negative:
            // A one-button alert has no negative button: dismissing it is the nearest answer.
            if (r.negativeButton.empty()) return {true, {}};
            return {false, r.negativeButton};
        // Cancel lands here. Hold would too, but Show queues those alerts before asking for an
        // automatic answer.
        default:
            return {true, {}};
    }
}

}  // namespace

void NativeAlert::Show(AlertRequest request, Callback done) {
    Log::Info("NativeAlert: " + request.title + " / " + request.message + " [" + request.positiveButton +
              (request.negativeButton.empty() ? "" : "|" + request.negativeButton) + "]");
    AlertState& s = S();
    if (s.presenter) {
        // The presenter may answer inside its call (a blocking modal box) or from another
        // thread; the answer always reaches the caller through the main-thread queue.
        s.presenter(request, [done](const AlertAnswer& a) { MainThread::Post([done, a] { Deliver(done, a); }); });
        return;
    }
    if (s.autoAnswer == AlertAutoAnswer::Hold) {
        s.held.push_back({std::move(request), std::move(done)});
        return;
    }
    // The answer is worked out now and owns its button text, so the routine does not need the
    // request after Show returns.
    Routines::Start(AnswerLater(std::move(done), AutomaticAnswer(request, s.autoAnswer)));
}

void NativeAlert::SetAutoAnswer(AlertAutoAnswer answer) { S().autoAnswer = answer; }
AlertAutoAnswer NativeAlert::autoAnswer() { return S().autoAnswer; }

void NativeAlert::Configure(const nlohmann::json& settings) {
    if (!settings.is_object()) return;
    auto it = settings.find("autoAnswer");
    if (it == settings.end()) return;
    if (!it->is_string()) {
        Log::Error("NativeAlert: autoAnswer must be a word");
        return;
    }
    // get_ref throws on a type mismatch, so the string check above must stay in front of it.
    const std::string& w = it->get_ref<const std::string&>();
    if (w == "positive")
        SetAutoAnswer(AlertAutoAnswer::Positive);
    else if (w == "negative")
        SetAutoAnswer(AlertAutoAnswer::Negative);
    else if (w == "cancel")
        SetAutoAnswer(AlertAutoAnswer::Cancel);
    else if (w == "hold")
        SetAutoAnswer(AlertAutoAnswer::Hold);
    else
        Log::Error("NativeAlert: unknown autoAnswer " + w);
}

void NativeAlert::SetPresenter(Presenter presenter) { S().presenter = std::move(presenter); }

size_t NativeAlert::HeldCount() { return S().held.size(); }

bool NativeAlert::AnswerHeld(const AlertAnswer& answer) {
    AlertState& s = S();
    if (s.held.empty()) return false;
    // The alert leaves the queue before its callback runs. The callback may then call Show,
    // AnswerHeld or Reset without disturbing the entry being answered, which is a local by now.
    Held h = std::move(s.held.front());
    s.held.pop_front();
    Deliver(h.done, answer);
    return true;
}

// Held alerts are dropped with the old state, and their callbacks are not called.
void NativeAlert::Reset() { S() = AlertState{}; }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("NativeAlert", [] { NativeAlert::Reset(); });
}  // namespace

}  // namespace rt
