#pragma once
// A native alert as a modal dialog. Building the dialog and reading its answer are plain
// functions; only ShowAlertDialog touches SDL, and it blocks until the dialog is closed.
//
// Buttons, left to right: the negative one (when the alert has one), then the positive one, the
// usual order of desktop dialogs. Return presses the positive button; Escape presses the negative
// one. Closing the dialog without a button (or Escape on a one-button alert, where the desktop
// allows it) answers "canceled", like the automatic Cancel answer.
#include <string>
#include <vector>

#include "runtime/services/NativeAlert.h"

struct SDL_Window;

namespace rt::sdl {

struct AlertDialog {
    static constexpr int kPositive = 0;
    static constexpr int kNegative = 1;
    static constexpr int kClosed = -1;  // closed without a button
    static constexpr int kFailed = -2;  // the dialog could not be shown

    struct Button {
        int id = kPositive;
        std::string text;
        bool returnKey = false;  // pressed by Return
        bool escapeKey = false;  // pressed by Escape
    };
    std::string title;
    std::string message;
    std::vector<Button> buttons;  // left to right
};

AlertDialog MakeAlertDialog(const AlertRequest& request);
// The answer for the id ShowAlertDialog returned: the pressed button's text as the request gave
// it, or canceled for a closed or failed dialog and any id the dialog does not have.
AlertAnswer AnswerForButton(const AlertRequest& request, int buttonId);

// Shows the dialog modal to `parent` (may be none) and waits for it. Returns the pressed button's
// id, kClosed, or kFailed (logged) when no dialog can be shown.
int ShowAlertDialog(const AlertDialog& dialog, SDL_Window* parent);

}  // namespace rt::sdl
