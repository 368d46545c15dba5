#pragma once
// Web servers on 127.0.0.1 for the message service's request tests: an HTTP (or TLS) server on
// a free port running its handlers on its own thread, a socket that takes connections and never
// answers, and a self-signed certificate made with the openssl command.
// The library is built with TLS support; its pkg-config flags say so (CPPHTTPLIB_OPENSSL_SUPPORT).
#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "runtime/kernel/Engine.h"

namespace plk::test {

class LocalWebServer {
public:
    // Plain HTTP.
    LocalWebServer() : server_(std::make_unique<httplib::Server>()) {}
    // TLS with the given certificate and key files.
    LocalWebServer(const std::string& cert, const std::string& key)
        : server_(std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str())) {}
    ~LocalWebServer() { Stop(); }

    httplib::Server& server() { return *server_; }

    // Binds a free port of `host` and serves on a thread of its own.
    int Start(const std::string& host = "127.0.0.1") {
        port_ = server_->bind_to_any_port(host);
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return port_;
    }
    void Stop() {
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    std::string Url(const std::string& scheme, const std::string& path) const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

// A listening socket that never accepts: a connection completes in the backlog and the request
// then waits for an answer that never comes.
class SilentPort {
public:
    SilentPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~SilentPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A self-signed certificate for 127.0.0.1 in a temporary folder; empty paths when the openssl
// command failed.
struct SelfSignedCertificate {
    std::filesystem::path dir, cert, key;
    bool Make() {
        dir = std::filesystem::temp_directory_path() / ("plk-tls-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        cert = dir / "cert.pem";
        key = dir / "key.pem";
        const std::string cmd =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
            "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            key.string() + "' -out '" + cert.string() + "' >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0 && std::filesystem::exists(cert);
    }
    ~SelfSignedCertificate() {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
};

// Steps frames (pausing a millisecond each, so that the server thread runs) until done() or
// the wall-clock limit; true when done.
template <class Pred>
bool StepUntil(Pred done, std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        rt::Engine::Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace plk::test
