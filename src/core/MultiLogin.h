#pragma once
// The social-login state in the key-value store: which provider the player is signed in with,
// and the sign-out that clears it. Only the sentinels ("NONE", "none", empty) are ever written
// here: sign-in tokens never go into the plain store. Every sign-in request is answered
// exactly once, on a later frame.
#include <functional>
#include <string>

class MultiLogin {
public:
    using Callback = std::function<void(bool)>;

    static inline bool isDataSync = false;

    // "google", "fb" or "none".
    static std::string GetWhereLogin();
    // Signs in again with the second provider when that is the stored one; otherwise answers
    // false on the next frame.
    static void LoginDataSync(Callback callback);
    static void LoginFaceBook(bool isDataSync, Callback callback);
    static void LogOut();
};
