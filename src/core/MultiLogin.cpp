#include "core/MultiLogin.h"

#include <vector>

#include "runtime/time/Routine.h"
#include "runtime/services/SocialLogin.h"
#include "runtime/store/Store.h"
#include "runtime/kernel/Resets.h"

namespace {

constexpr const char* kNone = "NONE";

rt::Task AnswerNextFrame(MultiLogin::Callback callback, bool result) {
    co_await rt::NextFrame{};
    if (callback) callback(result);
}

}  // namespace

std::string MultiLogin::GetWhereLogin() {
    if (rt::Store::GetString("GOOGLE_ID_TOKEN", kNone) != kNone) return "google";
    if (rt::Store::GetString("FB_TOKEN", kNone) != kNone) return "fb";
    return "none";
}

void MultiLogin::LoginDataSync(Callback callback) {
    if (GetWhereLogin() == "fb") {
        LoginFaceBook(true, std::move(callback));
        return;
    }
    // Nothing to sign in again with; the caller still gets its one answer.
    rt::Routines::Start(AnswerNextFrame(std::move(callback), false));
}

void MultiLogin::LoginFaceBook(bool dataSync, Callback callback) {
    isDataSync = dataSync;
    // A new sign-in asks for the read permissions; a stored session is renewed as it is.
    std::vector<std::string> permissions;
    if (rt::Store::GetString("FB_TOKEN", kNone) == kNone) permissions = {"public_profile", "email"};
    rt::SocialLogin::SignIn("fb", std::move(permissions), std::move(callback));
}

void MultiLogin::LogOut() {
    rt::Store::SetInt("DATA_SYNC_FIREBASE", 0);
    rt::Store::SetString("GOOGLE_ID_TOKEN", kNone);
    rt::Store::SetString("GOOGLE_ACCESS_TOKEN", kNone);
    rt::Store::SetString("FB_TOKEN", kNone);
    rt::Store::SetString("DATASYNC_FB_USERID", "none");
    rt::Store::SetString("PICTURE", "");
    rt::Store::SetString("FB_EMAIL", "");
    rt::Store::Save();
}

namespace {
// What a new start of the process would not remember.
[[maybe_unused]] const bool kReset = rt::Resets::Add("MultiLogin", [] {
    MultiLogin::isDataSync = false;
});
}  // namespace
