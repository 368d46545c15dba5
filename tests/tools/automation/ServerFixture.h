#pragma once
// The automation server in the test process, on a free port of its own (tests in parallel
// processes never meet on 14813), with commands of the tests' own: one that answers at once, one
// that takes three frames, one that fails, one that never ends and one with a large answer.
// Clients are real: libcurl, or a raw socket where the bytes on the wire matter.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "support/EngineFixture.h"
#include "runtime/kernel/Resets.h"
#include "runtime/time/Time.h"
#include "tools/automation/Server.h"

namespace plk::test {

// A command whose step is a function of the test.
class ScriptedCommand : public QTR::JobRequest {
public:
    using Step = std::function<std::optional<QTR::JobResponse>(ScriptedCommand&)>;
    ScriptedCommand(QTR::Json params, std::string name, Step step)
        : JobRequest(std::move(params)), name_(std::move(name)), step_(std::move(step)) {}
    std::optional<QTR::JobResponse> Process() override {
        ++steps;
        return step_(*this);
    }
    std::string FullName() const override { return "QTR.Tests." + name_; }
    int steps = 0;

private:
    std::string name_;
    Step step_;
};

inline QTR::CommandClass Scripted(std::string name, ScriptedCommand::Step step) {
    return {name, [name, step](QTR::Json params) { return std::make_unique<ScriptedCommand>(std::move(params), name, step); }};
}

struct HttpAnswer {
    bool ok = false;  // the transfer completed
    long status = 0;
    std::string body;
    std::string headers;
};

inline size_t CurlAppend(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// One request with libcurl. `method` empty: GET without a body, POST with one.
inline HttpAnswer CurlRequest(int port, const std::string& path, const std::string& body = {}, const std::string& method = {},
                              const std::vector<std::string>& headers = {}) {
    HttpAnswer a;
    CURL* curl = curl_easy_init();
    if (!curl) return a;
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CurlAppend);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &a.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CurlAppend);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &a.headers);
    if (!body.empty() || method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    }
    if (!method.empty()) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_slist* list = nullptr;
    for (const auto& h : headers) list = curl_slist_append(list, h.c_str());
    if (list) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    a.ok = curl_easy_perform(curl) == CURLE_OK;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &a.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return a;
}

inline std::string Action(const std::string& name, const std::string& params = "{}") {
    return R"({"cmd":"action","action":")" + name + R"(","params":)" + params + "}";
}

// A raw client: connects, sends, optionally half-closes, then reads to the end (or a limit).
class RawClient {
public:
    explicit RawClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return connected_; }
    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    void HalfClose() { ::shutdown(fd_, SHUT_WR); }
    // Reads until the server closes, `stopAt` appears, or the time is up. False on a time-out.
    bool ReadAll(std::string& out, std::chrono::milliseconds limit = std::chrono::seconds(20), std::string_view stopAt = {}) {
        const auto end = std::chrono::steady_clock::now() + limit;
        char buf[8192];
        for (;;) {
            if (!stopAt.empty() && out.find(stopAt) != std::string::npos) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            if (left <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return true;  // closed (or reset)
            out.append(buf, static_cast<size_t>(n));
        }
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// The chunk sizes of a chunked body and the joined data; false when the framing is broken.
inline bool Dechunk(std::string_view wire, std::vector<size_t>& sizes, std::string& data) {
    const size_t headEnd = wire.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) return false;
    size_t p = headEnd + 4;
    for (;;) {
        const size_t eol = wire.find("\r\n", p);
        if (eol == std::string_view::npos) return false;
        const size_t size = std::stoul(std::string(wire.substr(p, eol - p)), nullptr, 16);
        sizes.push_back(size);
        if (size == 0) return wire.substr(eol + 2) == "\r\n";
        data.append(wire.substr(eol + 2, size));
        if (wire.substr(eol + 2 + size, 2) != "\r\n") return false;
        p = eol + 2 + size + 2;
    }
}

class ServerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        curl_global_init(CURL_GLOBAL_DEFAULT);
        QTR::Server::Settings settings;
        settings.port = 0;
        settings.limits.readTimeout = std::chrono::milliseconds(300);
        settings.limits.writeTimeout = std::chrono::milliseconds(2000);
        QTR::Server::SetSettingsForTests(settings);
        using QTR::JobResponse;
        QTR::Server::AddCommandClassForTests(Scripted("TestEcho", [](ScriptedCommand& c) {
            return std::optional<JobResponse>(QTR::Responses::StringResponse(c.Text("text").value_or("")));
        }));
        QTR::Server::AddCommandClassForTests(Scripted("TestThreeFrames", [](ScriptedCommand& c) -> std::optional<JobResponse> {
            if (c.steps < 3) return std::nullopt;
            return QTR::Responses::StringResponse("after " + std::to_string(c.steps));
        }));
        QTR::Server::AddCommandClassForTests(Scripted("TestFail", [](ScriptedCommand&) -> std::optional<JobResponse> {
            throw std::runtime_error("Could not find the element");
        }));
        QTR::Server::AddCommandClassForTests(
            Scripted("TestForever", [](ScriptedCommand&) -> std::optional<JobResponse> { return std::nullopt; }));
        QTR::Server::AddCommandClassForTests(Scripted("TestLarge", [](ScriptedCommand& c) {
            return std::optional<JobResponse>(QTR::Responses::StringResponse(std::string(static_cast<size_t>(c.Number("size")), 'x')));
        }));
    }
    void TearDown() override {
        EngineTest::TearDown();
        rt::Resets::Reset();
    }

    rt::Ref<QTR::Server> MakeServer() {
        auto object = rt::GameObject::Create(QTR::Server::kObjectName);
        server_ = object->AddComponent<QTR::Server>();
        return server_;
    }
    int Port() const { return server_ ? server_->Port() : 0; }

    // Runs `request` on a client thread and steps frames on this (the main) thread until it has
    // its answer; `frames` counts the frames it took.
    template <class F>
    auto WhileFrames(F request, int* frames = nullptr, int limit = 600) {
        auto future = std::async(std::launch::async, request);
        int n = 0;
        while (future.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready && n < limit) {
            Frames(1);
            ++n;
        }
        if (frames) *frames = n;
        return future.get();
    }

    HttpAnswer Post(const std::string& path, const std::string& body, int* frames = nullptr) {
        const int port = Port();
        return WhileFrames([=] { return CurlRequest(port, path, body); }, frames);
    }

    static std::string DefaultError() { return R"({"status":"13","value":""})"; }

    rt::Ref<QTR::Server> server_;
};

}  // namespace plk::test
