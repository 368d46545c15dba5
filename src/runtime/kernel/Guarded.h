#pragma once
// The one guard around a callback the engine does not own (a handler, a hook, a listener, a
// queued action): whatever it throws is logged as "Exception in <what>: <message>" and ends only
// that call. Nothing escapes, exceptions of any type included.
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace rt {

// Logs the exception held by `error` as thrown in `what`.
void LogException(std::string_view what, std::exception_ptr error);

// Runs fn(); true when it returned normally. `what` names the call for the log: a text, or a
// function giving one (called only when something was thrown, so that a busy call site builds no
// text for its normal path).
template <class What, class F>
bool GuardedCall(const What& what, F&& fn) noexcept {
    try {
        std::forward<F>(fn)();
        return true;
    } catch (...) {
        try {
            if constexpr (std::is_invocable_v<const What&>) {
                LogException(std::string(what()), std::current_exception());
            } else {
                LogException(std::string_view(what), std::current_exception());
            }
        } catch (...) {
            // Out of memory while describing the failure: the call has still ended.
        }
        return false;
    }
}

}  // namespace rt
