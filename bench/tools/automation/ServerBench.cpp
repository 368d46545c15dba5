// The automation server's costs.
//
// Round trip: a client sends a simple query command while the game runs its frames at 60 a
// second on another thread; the answer comes after the next frame has stepped the job, so the
// round trip is at most one frame interval plus the server's own time. Its baseline in the same
// run is the frame interval itself (the real time one paced frame takes), and the target is at
// most one frame plus 1 ms.
//
// Chunked write: a 100 kB answer written in flushed pieces of 1000 bytes and read to the end by
// a loopback client, against the same bytes sent in one write on a plain loopback socket.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "runtime/kernel/Engine.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Object.h"
#include "runtime/store/Store.h"
#include "runtime/time/Time.h"
#include "tools/automation/Server.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::microseconds(16667);

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Sends the request and reads to the end; the bytes read.
size_t RoundTrip(int port, const std::string& request) {
    const int fd = Connect(port);
    if (fd < 0) return 0;
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    char buf[16384];
    size_t total = 0;
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) total += static_cast<size_t>(n);
    ::close(fd);
    return total;
}

class Query : public QTR::JobRequest {
public:
    using JobRequest::JobRequest;
    std::optional<QTR::JobResponse> Process() override {
        return QTR::Responses::StringResponse(std::to_string(rt::Time::frameCount()));
    }
    std::string FullName() const override { return "QTR.Bench.GetFrameCount"; }
};


// The game: the server on a free port and a frame loop at 60 frames a second on its own thread
// (the engine's main thread for the benchmark).
class Game {
public:
    Game() {
        rt::Log::SetStderr(false);
        rt::Log::SetEnabled(false);
        rt::Store::OpenMemory();
        rt::Engine::Reset();
        QTR::Server::Settings settings;
        settings.port = 0;
        QTR::Server::SetSettingsForTests(settings);
        QTR::Server::AddCommandClassForTests({"GetFrameCount", [](QTR::Json p) { return std::make_unique<Query>(std::move(p)); }});
        server_ = rt::GameObject::Create(QTR::Server::kObjectName)->AddComponent<QTR::Server>();
        port_ = server_->Port();
        loop_ = std::thread([this] {
            auto next = Clock::now();
            while (!stop_) {
                rt::Engine::Step();
                next += kFrame;
                std::this_thread::sleep_until(next);
            }
            rt::Engine::Reset();
        });
    }
    ~Game() {
        stop_ = true;
        loop_.join();
    }
    int port() const { return port_; }

private:
    rt::Ref<QTR::Server> server_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread loop_;
};

std::string ActionRequest(const std::string& name) {
    const std::string body = R"({"cmd":"action","action":")" + name + R"(","params":{}})";
    return "POST /action HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Baseline: one paced frame interval of real time.
void BM_FrameInterval(benchmark::State& state) {
    for (auto _ : state) std::this_thread::sleep_for(kFrame);
}
BENCHMARK(BM_FrameInterval)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_QueryRoundTrip(benchmark::State& state) {
    Game game;
    const std::string request = ActionRequest("GetFrameCount");
    for (auto _ : state) benchmark::DoNotOptimize(RoundTrip(game.port(), request));
}
BENCHMARK(BM_QueryRoundTrip)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(60);

// Answered on the HTTP side, without a frame: the server's own cost of a request.
void BM_AliveRoundTrip(benchmark::State& state) {
    Game game;
    const std::string request = "GET /alive HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (auto _ : state) benchmark::DoNotOptimize(RoundTrip(game.port(), request));
}
BENCHMARK(BM_AliveRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Reads everything from a client socket on its own thread while `write` sends on the server
// side of one loopback connection.
template <class Accept, class Write>
void OneLoopbackTransfer(int port, Accept accept, Write write) {
    size_t total = 0;
    std::thread reader([&] {
        const int fd = Connect(port);
        char buf[16384];
        ssize_t n;
        while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) total += static_cast<size_t>(n);
        ::close(fd);
    });
    write(accept());
    reader.join();
    benchmark::DoNotOptimize(total);
}

// Baseline for the chunked write: the same 100 kB answer in one write on a plain loopback
// socket.
void BM_PlainWrite100k(benchmark::State& state) {
    const std::string bytes(100'000 + 26, 'p');
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    for (auto _ : state) {
        OneLoopbackTransfer(
            port, [&] { return ::accept(listener, nullptr, nullptr); },
            [&](int fd) {
                size_t at = 0;
                while (at < bytes.size()) at += static_cast<size_t>(::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL));
                ::close(fd);
            });
    }
    ::close(listener);
}
BENCHMARK(BM_PlainWrite100k)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The listener's chunked write of the same answer: 101 pieces of at most 1000 bytes, one send
// each, and the last chunk.
void BM_ChunkedWrite100k(benchmark::State& state) {
    const std::string answer = QTR::Responses::StringResponse(std::string(100'000, 'p')).ToJsonText();
    QTR::HttpListener listener(0, {});
    for (auto _ : state) {
        OneLoopbackTransfer(
            listener.Port(), [&] { return listener.Accept(); },
            [&](QTR::HttpConnection connection) {
                connection.WriteChunked(answer, "application/json; charset=utf-8");
            });
    }
}
BENCHMARK(BM_ChunkedWrite100k)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
