#pragma once
// Web GETs of the message service. A request runs on the main thread without blocking it: the
// transfer is stepped once a frame by a routine on the shared runner, which hands the answer to
// the callback once the request has finished (never inside the starting call).
//
// TLS certificates and host names are always verified, only https is spoken (plain http only
// with this machine: 127.0.0.1, ::1 or localhost), redirects are not followed, an answer above
// 1 MiB fails, and every request ends within the configured time limit ("timeoutSeconds" of
// ControlCenterSetting).
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Vornhale {

class VornhaleRequest {
public:
    using Callback = std::function<void(const std::string&)>;

    class Request {
    public:
        explicit Request(const std::string& url, std::chrono::milliseconds timeout);
        ~Request();
        Request(const Request&) = delete;
        Request& operator=(const Request&) = delete;

        // Steps the transfer; true once it has finished (then it is never stepped again).
        bool Poll();
        bool isDone() const { return done_; }
        // A network failure or an HTTP status of 400 or more.
        bool failed() const { return failed_; }
        long status() const { return status_; }
        const std::string& error() const { return error_; }
        const std::string& body() const { return body_; }

    private:
        struct Handles;
        std::unique_ptr<Handles> h_;
        bool done_ = false;
        bool failed_ = false;
        long status_ = 0;
        std::string error_;
        std::string body_;
        void Fail(std::string why);
    };

    // The callback receives the decrypted answer (line ends and spaces around the Base64 text
    // are ignored), or the empty text after a network or server error, a failed decryption or
    // an empty result. Without a callback the request still runs
    // and no handle is returned.
    static std::shared_ptr<Request> GET(const std::string& url, Callback callback);
    // The same with the answer as it came; the empty text after an error.
    static std::shared_ptr<Request> GET_Plain(const std::string& url, Callback callback);

    static std::chrono::milliseconds Timeout();  // from the settings
};

}  // namespace Vornhale
