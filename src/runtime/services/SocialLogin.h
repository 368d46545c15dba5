#pragma once
// Social sign-in stand-in. No provider is linked into the game: every sign-in request is
// answered exactly once, on the next frame, by default with a failure. The answer carries no
// token: sign-in secrets never pass through the game's plain key-value store.
#include <functional>
#include <string>
#include <vector>

namespace rt {

struct SocialLoginRequest {
    std::string provider;
    std::vector<std::string> permissions;
};

class SocialLogin {
public:
    using Callback = std::function<void(bool success)>;

    static void SignIn(std::string provider, std::vector<std::string> permissions, Callback done);

    // Tests: the answer given to later requests (default false) and the requests seen.
    static void SetAnswer(bool success);
    static const std::vector<SocialLoginRequest>& Requests();
    static void Reset();
};

}  // namespace rt
