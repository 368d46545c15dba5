#include "services/VornhaleRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <string_view>
#include <mutex>
#include <optional>

#include "runtime/kernel/Log.h"
#include "runtime/time/Routine.h"
#include "services/ControlCenterSetting.h"
#include "services/Encryptor.h"
#include "util/TaskManager.h"

namespace Vornhale {
namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// An answer of the message service is a short text; a server that sends more is not one.
constexpr size_t kMaxBody = size_t{1} << 20;

struct BodySink {
    std::string* body = nullptr;
    bool tooLarge = false;
};

// Returning less than was handed over ends the transfer as a failure.
size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t n = size * count;
    if (n > kMaxBody - sink->body->size()) {
        sink->tooLarge = true;
        return 0;
    }
    sink->body->append(data, n);
    return n;
}

bool IsWebAddress(const std::string& url) { return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0; }

// The answers' cipher does not show a text changed on the way, so plain http is only spoken
// with this machine itself (a local server for tests and development). The host is read by
// the web client's own parser, so the check sees the host the request would go to. Empty when
// the address may be fetched, else the reason.
std::string PlainHttpRefusal(const std::string& url) {
    if (url.rfind("http://", 0) != 0) return {};
    std::string why = "plain http is only allowed to this machine, not " + url;
    CURLU* u = curl_url();
    if (!u) return why;
    char* host = nullptr;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
        std::string h(host);
        std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (h == "127.0.0.1" || h == "[::1]" || h == "::1" || h == "localhost") why.clear();
    }
    curl_free(host);
    curl_url_cleanup(u);
    return why;
}

// Servers and editors add line ends or spaces around the text; inside it the decoder stays strict.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

rt::Task Await(std::shared_ptr<VornhaleRequest::Request> request, VornhaleRequest::Callback callback, bool decrypt) {
    do {
        co_await rt::NextFrame{};
    } while (!request->Poll());
    if (!callback) co_return;
    if (request->failed()) {
        callback(std::string());
        co_return;
    }
    if (!decrypt) {
        callback(request->body());
        co_return;
    }
    // A text that does not decrypt cannot be told from an empty answer by the caller.
    std::optional<std::string> plain = Encryptor::Decrypt(Trimmed(request->body()));
    callback(plain ? *plain : std::string());
}

std::shared_ptr<VornhaleRequest::Request> Start(const std::string& url, VornhaleRequest::Callback callback,
                                                bool decrypt) {
    auto request = std::make_shared<VornhaleRequest::Request>(url, VornhaleRequest::Timeout());
    const bool answer = static_cast<bool>(callback);
    TaskManager::StartRoutine(Await(request, std::move(callback), decrypt));
    return answer ? request : nullptr;
}

}  // namespace

struct VornhaleRequest::Request::Handles {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    BodySink sink;
    ~Handles() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }
};

VornhaleRequest::Request::Request(const std::string& url, std::chrono::milliseconds timeout) {
    if (url.empty()) {
        // No server is configured: the request fails without leaving the game.
        Fail("no address");
        return;
    }
    if (!IsWebAddress(url)) {
        Fail("not an http or https address");
        return;
    }
    GlobalInit();
    if (std::string why = PlainHttpRefusal(url); !why.empty()) {
        Fail(std::move(why));
        rt::Log::Warning("VornhaleRequest : " + error_);
        return;
    }
    h_ = std::make_unique<Handles>();
    h_->easy = curl_easy_init();
    h_->multi = curl_multi_init();
    if (!h_->easy || !h_->multi) {
        Fail("the web client could not start");
        return;
    }
    const long ms = static_cast<long>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 1));
    CURL* e = h_->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, ms);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, h_->errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    h_->sink.body = &body_;
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &h_->sink);
    if (curl_multi_add_handle(h_->multi, e) != CURLM_OK) {
        Fail("the request could not start");
        return;
    }
    int running = 0;
    curl_multi_perform(h_->multi, &running);
}

VornhaleRequest::Request::~Request() = default;

void VornhaleRequest::Request::Fail(std::string why) {
    done_ = true;
    failed_ = true;
    error_ = std::move(why);
    body_.clear();
}

bool VornhaleRequest::Request::Poll() {
    if (done_) return true;
    int running = 0;
    if (curl_multi_perform(h_->multi, &running) != CURLM_OK) {
        Fail("the web client failed");
        return true;
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(h_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE || msg->easy_handle != h_->easy) continue;
        const CURLcode result = msg->data.result;
        if (result != CURLE_OK) {
            if (h_->sink.tooLarge)
                Fail("the answer is larger than " + std::to_string(kMaxBody) + " bytes");
            else
                Fail(h_->errorText[0] ? std::string(h_->errorText) : std::string(curl_easy_strerror(result)));
            rt::Log::Warning("VornhaleRequest : " + error_);
            return true;
        }
        curl_easy_getinfo(h_->easy, CURLINFO_RESPONSE_CODE, &status_);
        if (status_ >= 400) {
            Fail("HTTP status " + std::to_string(status_));
            rt::Log::Warning("VornhaleRequest : " + error_);
            return true;
        }
        done_ = true;
        return true;
    }
    return false;
}

std::shared_ptr<VornhaleRequest::Request> VornhaleRequest::GET(const std::string& url, Callback callback) {
    return Start(url, std::move(callback), true);
}

std::shared_ptr<VornhaleRequest::Request> VornhaleRequest::GET_Plain(const std::string& url, Callback callback) {
    return Start(url, std::move(callback), false);
}

std::chrono::milliseconds VornhaleRequest::Timeout() {
    const double seconds = std::min(ControlCenterSetting::Current().timeoutSeconds, 3600.0);
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
}

}  // namespace Vornhale
