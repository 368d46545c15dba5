#pragma once
// Native alert dialogs. A window backend installs a presenter (a modal dialog); without one the
// alert is answered automatically on a later frame, by default with the positive button, so
// that nothing waits for an answer that never comes. Every alert and answer is logged.
#include <cstddef>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace rt {

struct AlertRequest {
    std::string title;
    std::string message;
    std::string positiveButton;
    std::string negativeButton;  // empty: a one-button alert
};

struct AlertAnswer {
    bool canceled = false;  // dismissed without a button
    std::string button;     // the text of the pressed button
};

// The automatic answer of headless runs. Hold keeps the alert open until AnswerHeld.
enum class AlertAutoAnswer { Positive, Negative, Cancel, Hold };

class NativeAlert {
public:
    using Callback = std::function<void(const AlertAnswer&)>;
    using Presenter = std::function<void(const AlertRequest&, Callback)>;

    // Shows the alert; `done` is called once with the answer, never inside this call.
    static void Show(AlertRequest request, Callback done);

    static void SetAutoAnswer(AlertAutoAnswer answer);
    static AlertAutoAnswer autoAnswer();
    // Reads {"autoAnswer": "positive" | "negative" | "cancel" | "hold"}; other members are
    // ignored, an unknown word is logged and leaves the setting as it was.
    static void Configure(const nlohmann::json& settings);

    static void SetPresenter(Presenter presenter);  // none: the automatic answer

    // Alerts held open by AlertAutoAnswer::Hold, oldest first.
    static size_t HeldCount();
    // Answers the oldest held alert. False when none is held.
    static bool AnswerHeld(const AlertAnswer& answer);

    static void Reset();  // Positive, no presenter, nothing held (tests)
};

}  // namespace rt
