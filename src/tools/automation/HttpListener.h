#pragma once
// The automation's HTTP listener: plain HTTP/1.1 on the loopback interface, one connection at a
// time, one request a connection, answers in chunked transfer encoding.
//
// Our own small server on POSIX sockets rather than a library: the driver may use any request
// method, every answer goes out in pieces of at most 1000 bytes with a flush after each, errors
// (also an oversized or malformed request) are answered with the automation's own JSON error and
// status 200, and requests are served strictly one after another.
//
// A client cannot hold the listener: reading one request has a deadline, writing has one too,
// header and body sizes are capped, and a stop wakes every wait at once.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QTR {

struct HttpLimits {
    size_t maxHeaderBytes = 32 * 1024;  // the request line and every header
    size_t maxBodyBytes = 1024 * 1024;
    std::chrono::milliseconds readTimeout{5000};   // for the whole request
    // For the request line and the headers: an idle connection must not hold the clients queued
    // behind it for the whole request's time.
    std::chrono::milliseconds headerTimeout{1000};
    std::chrono::milliseconds writeTimeout{5000};  // for the whole answer
};

struct HttpRequest {
    std::string method;
    std::string target;  // the raw request target, e.g. "/action?x=1"
    std::string version; // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (any letter case), value without surrounding blanks.
    std::optional<std::string> Header(std::string_view name) const;
    // The body as UTF-8 text, in the character set the Content-Type declares (UTF-8 when none);
    // none for a character set the game does not read.
    std::optional<std::string> BodyText() const;
};

// Reads one request from bytes as they arrive. Pure (no sockets), so the fuzz target drives it.
class HttpRequestParser {
public:
    enum class Status { NeedMore, Complete, Malformed, TooLarge };

    explicit HttpRequestParser(HttpLimits limits = {}) : limits_(limits) {}

    Status Feed(std::string_view bytes);
    Status status() const { return status_; }
    bool HeadersComplete() const { return headerEnd_ != 0; }
    // The request asked to be told to go on before it sends its body, and the body is not here.
    bool WantsContinue() const;
    const HttpRequest& Request() const { return request_; }
    // Bytes received so far (all of them, also past the request).
    size_t Received() const { return buffer_.size(); }

private:
    Status Parse();
    Status ParseHeaders(std::string_view head);
    Status ParseChunks();

    HttpLimits limits_;
    Status status_ = Status::NeedMore;
    std::string buffer_;
    size_t headerEnd_ = 0;  // offset of the body, once the headers are complete
    size_t contentLength_ = 0;
    bool chunked_ = false;
    bool expectContinue_ = false;
    size_t chunkPos_ = 0;   // the next chunk's size line (chunked bodies)
    HttpRequest request_;
};

class HttpListener;

// One accepted client. Closed when it goes out of scope.
class HttpConnection {
public:
    enum class ReadResult {
        Ok,
        Closed,    // the client sent nothing and went away, or the listener stopped
        TimedOut,  // the request was not complete within the read timeout
        Malformed,
        TooLarge,
    };

    HttpConnection(HttpConnection&& o) noexcept : fd_(std::exchange(o.fd_, -1)), wakeFd_(o.wakeFd_), limits_(o.limits_) {}
    HttpConnection& operator=(HttpConnection&&) = delete;
    ~HttpConnection();

    // Reads one whole request, answering "100 Continue" when the client waits for it.
    ReadResult Read(HttpRequest& out);
    // Writes a 200 answer with chunked transfer encoding: pieces of at most kChunkBytes, one
    // write (a flush) each, then the last chunk. `withBody` false sends the head only (HEAD).
    // False when the client went away, stalled past the write timeout or the listener stopped.
    bool WriteChunked(std::string_view body, std::string_view contentType, bool withBody = true);
    // Closes after an answer to a request whose body may not have been read: stops sending,
    // then reads what the client still sends for a short while, so that the client reads the
    // answer rather than a reset.
    void CloseGracefully();

    static constexpr size_t kChunkBytes = 1000;

private:
    friend class HttpListener;
    HttpConnection(int fd, int wakeFd, HttpLimits limits) : fd_(fd), wakeFd_(wakeFd), limits_(limits) {}
    bool SendAll(std::string_view bytes, std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    int wakeFd_ = -1;
    HttpLimits limits_;
};

class HttpListener {
public:
    // Binds 127.0.0.1:port (0: any free port) and listens. Throws std::runtime_error when it
    // cannot.
    HttpListener(int port, HttpLimits limits);
    ~HttpListener();
    HttpListener(const HttpListener&) = delete;
    HttpListener& operator=(const HttpListener&) = delete;

    // The port bound (the chosen one when asked for any).
    int Port() const { return port_; }
    const HttpLimits& Limits() const { return limits_; }

    // Blocks until a client connects. Throws std::runtime_error once the listener is stopped or
    // accepting fails.
    HttpConnection Accept();
    // Any thread: wakes Accept and every read or write of a connection of this listener.
    void Stop();
    bool Stopped() const { return stopped_.load(); }

private:
    int fd_ = -1;
    int wakeFd_ = -1;
    int port_ = 0;
    HttpLimits limits_;
    std::atomic<bool> stopped_{false};
};

}  // namespace QTR
