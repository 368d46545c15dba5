/*
 * SignIn records each request and starts a routine that delivers the preset result a frame later;
 * the result is read when SignIn runs, so requests already waiting keep theirs.
 */
#include "runtime/services/SocialLogin.h"

#include <utility>

#include "runtime/kernel/Log.h"
#include "runtime/time/Routine.h"
#include "runtime/kernel/Resets.h"

namespace rt {
namespace {

struct LoginState {
    bool answer = false;
    std::vector<SocialLoginRequest> requests;
};

LoginState& S() {
    static LoginState s;
    return s;
}

// The parameters are taken by value so that the coroutine owns them; references to SignIn's locals
// would dangle after the wait.
Task AnswerLater(std::string provider, SocialLogin::Callback done, bool success) {
    co_await NextFrame{};
    Log::Info("SocialLogin: " + provider + (success ? " signed in" : " sign-in failed"));
    if (done) done(success);
}

}  // namespace

void SocialLogin::SignIn(std::string provider, std::vector<std::string> permissions, Callback done) {
    std::string perms;
    // The comma goes before every entry but the first: "email" and "friends" give "email,friends".
    for (const auto& p : permissions) perms += (perms.empty() ? "" : ",") + p;
    Log::Info("SocialLogin: sign in with " + provider + " [" + perms + "]");
    // The provider is copied because the next line moves it into the routine; the permissions can
    // be moved, as their log text is already built.
    S().requests.push_back({provider, std::move(permissions)});
    Routines::Start(AnswerLater(std::move(provider), std::move(done), S().answer));
}

void SocialLogin::SetAnswer(bool success) { S().answer = success; }
const std::vector<SocialLoginRequest>& SocialLogin::Requests() { return S().requests; }
void SocialLogin::Reset() { S() = LoginState{}; }

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("SocialLogin", [] { SocialLogin::Reset(); });
}  // namespace

}  // namespace rt
