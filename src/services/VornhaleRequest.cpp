#include "services/VornhaleRequest.h"

#include <curl/curl.h>

#include <algorithm>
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

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

bool IsWebAddress(const std::string& url) { return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0; }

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
    std::optional<std::string> plain = Encryptor::Decrypt(request->body());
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
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &body_);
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
