/*
 * Turns an alert request into a dialog of one or two buttons, shows it in SDL's message box and
 * turns the result back into an answer. The button ids tie the steps together: MakeAlertDialog
 * assigns them, ShowAlertDialog returns the pressed one, and AnswerForButton reads it against the
 * same request.
 */
#include "runtime/backends/sdl_media/AlertDialog.h"

#include <SDL.h>

#include "runtime/kernel/Log.h"

namespace rt::sdl {

AlertDialog MakeAlertDialog(const AlertRequest& request) {
    AlertDialog d;
    d.title = request.title;
    d.message = request.message;
    if (!request.negativeButton.empty())
        d.buttons.push_back({AlertDialog::kNegative, request.negativeButton, false, true});
    // A dialog needs a button to be answered; an alert that names none still gets one to press.
    d.buttons.push_back(
        {AlertDialog::kPositive, request.positiveButton.empty() ? "OK" : request.positiveButton, true, false});
    return d;
}

AlertAnswer AnswerForButton(const AlertRequest& request, int buttonId) {
    // Answers with the request's own text: when that was empty the button read "OK", but the
    // answer's text stays empty.
    if (buttonId == AlertDialog::kPositive) return {false, request.positiveButton};
    if (buttonId == AlertDialog::kNegative && !request.negativeButton.empty()) return {false, request.negativeButton};
    return {true, {}};
}

int ShowAlertDialog(const AlertDialog& dialog, SDL_Window* parent) {
    std::vector<SDL_MessageBoxButtonData> buttons;
    buttons.reserve(dialog.buttons.size());
    for (const auto& b : dialog.buttons) {
        Uint32 flags = 0;
        if (b.returnKey) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.escapeKey) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        // SDL gets borrowed pointers into the dialog's strings, so the dialog must stay unchanged
        // until the blocking call returns.
        buttons.push_back({flags, b.id, b.text.c_str()});
    }
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = parent;
    data.title = dialog.title.c_str();
    data.message = dialog.message.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = AlertDialog::kClosed;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        Log::Error(std::string("NativeAlert: cannot show the dialog: ") + SDL_GetError());
        return AlertDialog::kFailed;
    }
    // Folds any negative id into kClosed, so kFailed comes only from the error path above.
    return pressed < 0 ? AlertDialog::kClosed : pressed;
}

}  // namespace rt::sdl
