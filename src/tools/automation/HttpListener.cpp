/*
 * Accepts HTTP/1.x clients on the loopback interface, reads one request from each and writes a
 * chunked answer. Accept hands out a connection; its Read feeds received bytes to a parser that
 * keeps them in one buffer and reports whether it needs more, is complete or refuses them;
 * WriteChunked and CloseGracefully then finish the exchange. Sockets are non-blocking, and every
 * wait on one goes through WaitFor, which polls it together with an eventfd that the listener
 * shares with its connections. Stop signals that eventfd, so the listener must outlive the
 * connections it returned.
 */
#include "tools/automation/HttpListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace QTR {
namespace {

using Clock = std::chrono::steady_clock;

// Folds ASCII letters only and ignores the locale, so header names compare the same everywhere and
// bytes above 0x7F stay as they are.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// The result is a view into the caller's bytes, valid only as long as they are. Only blanks and
// tabs are stripped, not CR or LF.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The characters of a method or a header name.
bool IsTokenChar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // strchr also matches the terminating zero of its list, so a NUL byte would pass as a token
    // character without the second test.
    return std::strchr("!#$%&'*+-.^_`|~", c) != nullptr && c != '\0';
}

// all_of is true for an empty range, hence the separate test for an empty name.
bool IsToken(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), IsTokenChar); }

// Milliseconds for poll, never negative, because poll takes a negative timeout as "wait forever".
// The cap of 60,000 keeps a far deadline, such as the time_point::max() of Accept, within an int;
// a wait can therefore report TimedOut before such a deadline, and Accept simply waits again.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

// Waits until `fd` is ready for `events`, the wake descriptor fires or the deadline passes.
enum class Wait { Ready, Woken, TimedOut, Failed };
// Ready means that poll reported something on `fd`, which includes an error or a hang-up; the
// caller's next recv, send or accept4 finds out which.
Wait WaitFor(int fd, short events, int wakeFd, Clock::time_point deadline) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        const int n = ::poll(fds, 2, RemainingMs(deadline));
        if (n < 0) {
            // A signal interrupted the wait. The next round works out the remaining time afresh,
            // so repeated signals do not extend the deadline.
            if (errno == EINTR) continue;
            return Wait::Failed;
        }
        // Tested before the socket, so a stop wins even when data is ready too.
        if (fds[1].revents != 0) return Wait::Woken;
        if (n == 0) return Wait::TimedOut;
        return Wait::Ready;
    }
}

// Bytes of ISO 8859-1 (and ASCII) as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // Two bytes carry the top two and the low six bits: 0xE9 becomes 0xC3 (0xC0 | 3) and
            // 0xA9 (0x80 | 0x29).
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

}  // namespace

// --- the request ---------------------------------------------------------------------------------

std::optional<std::string> HttpRequest::Header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (EqualsNoCase(n, name)) return v;
    return std::nullopt;
}

// The charset comes from the Content-Type parameters, and the last one named charset wins. UTF-8
// text is passed on without checking its sequences.
std::optional<std::string> HttpRequest::BodyText() const {
    std::string charset = "utf-8";
    if (auto type = Header("Content-Type")) {
        std::string_view rest(*type);
        size_t semi;
        // Each round drops everything up to the next semicolon, so the media type itself is
        // skipped first. For `text/plain; charset="latin1"` the one parameter seen is
        // `charset="latin1"`, and the quotes come off below.
        while ((semi = rest.find(';')) != std::string_view::npos) {
            rest.remove_prefix(semi + 1);
            std::string_view param = Trim(rest.substr(0, rest.find(';')));
            const size_t eq = param.find('=');
            if (eq == std::string_view::npos || !EqualsNoCase(Trim(param.substr(0, eq)), "charset")) continue;
            std::string_view value = Trim(param.substr(eq + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
            charset.assign(value.begin(), value.end());
        }
    }
    if (EqualsNoCase(charset, "utf-8") || EqualsNoCase(charset, "utf8")) {
        std::string_view text(body);
        // A leading byte order mark is not part of the text.
        if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        return std::string(text);
    }
    if (EqualsNoCase(charset, "us-ascii") || EqualsNoCase(charset, "ascii") || EqualsNoCase(charset, "iso-8859-1") ||
        EqualsNoCase(charset, "latin1") || EqualsNoCase(charset, "latin-1"))
        return Latin1ToUtf8(body);
    return std::nullopt;
}

// --- the parser ----------------------------------------------------------------------------------

HttpRequestParser::Status HttpRequestParser::Feed(std::string_view bytes) {
    // Any status but NeedMore is final: later bytes are neither stored nor parsed.
    if (status_ != Status::NeedMore) return status_;
    buffer_.append(bytes.data(), bytes.size());
    status_ = Parse();
    return status_;
}

// True only while the buffer ends exactly at the headers. Once a body byte has arrived the client
// is not waiting any more.
bool HttpRequestParser::WantsContinue() const {
    return headerEnd_ != 0 && expectContinue_ && status_ == Status::NeedMore && buffer_.size() == headerEnd_;
}

// Runs again over the whole buffer after each Feed. headerEnd_ doubles as the "headers done" flag:
// once set it is at least 4, so 0 can only mean that the empty line has not been found.
HttpRequestParser::Status HttpRequestParser::Parse() {
    if (headerEnd_ == 0) {
        const size_t end = buffer_.find("\r\n\r\n");
        if (end == std::string::npos) return buffer_.size() > limits_.maxHeaderBytes ? Status::TooLarge : Status::NeedMore;
        if (end + 4 > limits_.maxHeaderBytes) return Status::TooLarge;
        headerEnd_ = end + 4;
        chunkPos_ = headerEnd_;
        const Status head = ParseHeaders(std::string_view(buffer_).substr(0, end));
        // NeedMore from ParseHeaders means that the headers were accepted; the body is then tried
        // at once, since it may already be in the buffer.
        if (head != Status::NeedMore) return head;
    }
    if (chunked_) return ParseChunks();
    // Without a Content-Length the length is 0, so the request is complete as soon as its headers
    // are. Bytes past the declared length stay out of the body.
    if (buffer_.size() - headerEnd_ < contentLength_) return Status::NeedMore;
    request_.body = buffer_.substr(headerEnd_, contentLength_);
    return Status::Complete;
}

HttpRequestParser::Status HttpRequestParser::ParseHeaders(std::string_view head) {
    size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    // The request line: method SP target SP version.
    const size_t sp1 = line.find(' ');
    if (sp1 == std::string_view::npos) return Status::Malformed;
    const size_t sp2 = line.find(' ', sp1 + 1);
    // Exactly two spaces are allowed. In "GET /a HTTP/1.1" they are at 3 and 6, which gives "GET",
    // "/a" and "HTTP/1.1".
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) return Status::Malformed;
    const std::string_view method = line.substr(0, sp1);
    const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    const std::string_view version = line.substr(sp2 + 1);
    if (!IsToken(method) || method.size() > 64 || target.empty()) return Status::Malformed;
    for (unsigned char c : target)
        if (c <= 0x20 || c == 0x7F) return Status::Malformed;
    // The size is tested first, so that version[7] exists. Any minor version from 0 to 9 passes.
    if (version.size() != 8 || version.substr(0, 7) != "HTTP/1." || version[7] < '0' || version[7] > '9')
        return Status::Malformed;
    request_.method = method;
    request_.target = target;
    request_.version = version;

    // Optional rather than 0, so that a missing Content-Length differs from "Content-Length: 0" in
    // the conflict checks below.
    std::optional<size_t> length;
    bool sawEncoding = false;
    while (lineEnd != std::string_view::npos) {
        const size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        line = head.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
        // A folded line or a header without a name is refused rather than guessed at.
        if (line.empty() || line.front() == ' ' || line.front() == '\t') return Status::Malformed;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) return Status::Malformed;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trim(line.substr(colon + 1));
        for (unsigned char c : value)
            if ((c < 0x20 && c != '\t') || c == 0x7F) return Status::Malformed;
        request_.headers.emplace_back(std::string(name), std::string(value));
        if (EqualsNoCase(name, "Content-Length")) {
            // Eighteen digits always fit an unsigned long long, and only digits get through, so
            // stoull below cannot throw. Signs, lists and blanks inside the value are refused.
            if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return Status::Malformed;
            const size_t n = std::stoull(std::string(value));
            // Two lengths that disagree could make a front end and this server see different
            // requests in the same bytes.
            if (length && *length != n) return Status::Malformed;
            length = n;
        } else if (EqualsNoCase(name, "Transfer-Encoding")) {
            // Chunked is the only encoding ParseChunks can undo; any other value, a list or a
            // second such header would leave the body's end unknown.
            if (!EqualsNoCase(value, "chunked") || sawEncoding) return Status::Malformed;
            sawEncoding = true;
        } else if (EqualsNoCase(name, "Expect")) {
            if (EqualsNoCase(value, "100-continue")) expectContinue_ = true;
        }
    }
    // Each of the two headers gives its own end of the body, so a request carrying both is refused
    // instead of choosing one.
    if (length && sawEncoding) return Status::Malformed;
    // Decided from the declared length alone, before the body has been received.
    if (length && *length > limits_.maxBodyBytes) return Status::TooLarge;
    contentLength_ = length.value_or(0);
    chunked_ = sawEncoding;
    return Status::NeedMore;
}

// Resumes at chunkPos_, which moves only past a chunk that has arrived whole. A chunk cut off by
// the end of the buffer has its size line read again on the next call, and nothing of it is
// appended before then.
HttpRequestParser::Status HttpRequestParser::ParseChunks() {
    // The framing of tiny chunks may be several times the data; past that the client is only
    // sending bytes.
    if (buffer_.size() - headerEnd_ > 2 * limits_.maxBodyBytes + 64 * 1024) return Status::TooLarge;
    for (;;) {
        const size_t eol = buffer_.find("\r\n", chunkPos_);
        if (eol == std::string::npos) return buffer_.size() - chunkPos_ > 1024 ? Status::Malformed : Status::NeedMore;
        std::string_view sizeLine = std::string_view(buffer_).substr(chunkPos_, eol - chunkPos_);
        // Whatever follows a semicolon is a chunk extension and is ignored.
        sizeLine = Trim(sizeLine.substr(0, sizeLine.find(';')));
        // Fifteen hex digits are 60 bits, so the sum below cannot overflow a 64-bit size_t.
        if (sizeLine.empty() || sizeLine.size() > 15) return Status::Malformed;
        size_t size = 0;
        for (char c : sizeLine) {
            const char l = Lower(c);
            int digit;
            if (l >= '0' && l <= '9')
                digit = l - '0';
            else if (l >= 'a' && l <= 'f')
                digit = l - 'a' + 10;
            else
                return Status::Malformed;
            // "1a" gives 1, then 1 * 16 + 10 = 26.
            size = size * 16 + static_cast<size_t>(digit);
        }
        if (size == 0) {
            // Trailers, ignored, up to the empty line.
            size_t p = eol + 2;
            for (;;) {
                const size_t end = buffer_.find("\r\n", p);
                if (end == std::string::npos)
                    return buffer_.size() - p > limits_.maxHeaderBytes ? Status::TooLarge : Status::NeedMore;
                // An empty line right at `p` ends the trailers. chunkPos_ still points at the zero
                // chunk, so if this line is not here yet, the next call scans the trailers from
                // their start.
                if (end == p) return Status::Complete;
                p = end + 2;
            }
        }
        // The body never grows past the limit, so the subtraction cannot wrap; adding `size` to
        // the body's length instead could. It also keeps `size` small enough for the offsets
        // below.
        if (size > limits_.maxBodyBytes - request_.body.size()) return Status::TooLarge;
        const size_t dataStart = eol + 2;
        if (buffer_.size() < dataStart + size + 2) return Status::NeedMore;
        if (buffer_.compare(dataStart + size, 2, "\r\n") != 0) return Status::Malformed;
        request_.body.append(buffer_, dataStart, size);
        // For "5\r\nhello\r\n" at offset P the data starts at P + 3 and the next size line at P +
        // 3 + 5 + 2 = P + 10.
        chunkPos_ = dataStart + size + 2;
    }
}

// --- one connection ------------------------------------------------------------------------------

HttpConnection::~HttpConnection() {
    if (fd_ >= 0) ::close(fd_);
}

// A send may take only part of the bytes, so the view shrinks until it is empty. The deadline
// counts only when the socket's buffer is full and the code has to wait.
bool HttpConnection::SendAll(std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE, which by
        // default ends the process.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (WaitFor(fd_, POLLOUT, wakeFd_, deadline) != Wait::Ready) return false;
            continue;
        }
        return false;
    }
    return true;
}

// Tries recv first and waits only when there is nothing to read. `out` is assigned only when the
// result is Ok.
HttpConnection::ReadResult HttpConnection::Read(HttpRequest& out) {
    const auto deadline = Clock::now() + limits_.readTimeout;
    // The smaller of the two, so a header timeout set longer than the read timeout cannot extend
    // it. The wait below changes to the full deadline once the headers are complete.
    const auto headerDeadline = std::min(deadline, Clock::now() + limits_.headerTimeout);
    HttpRequestParser parser(limits_);
    bool continued = false;
    char buf[16 * 1024];
    for (;;) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            switch (WaitFor(fd_, POLLIN, wakeFd_, parser.HeadersComplete() ? deadline : headerDeadline)) {
                case Wait::Ready: continue;
                case Wait::TimedOut: return ReadResult::TimedOut;
                case Wait::Woken:
                case Wait::Failed: return ReadResult::Closed;
            }
        }
        if (n < 0) return ReadResult::Closed;
        // A client that stops sending in the middle of a request gets the error answer (it may
        // still be reading); one that sent nothing is gone.
        if (n == 0) return parser.Received() == 0 ? ReadResult::Closed : ReadResult::Malformed;
        switch (parser.Feed(std::string_view(buf, static_cast<size_t>(n)))) {
            case HttpRequestParser::Status::Complete: out = parser.Request(); return ReadResult::Ok;
            case HttpRequestParser::Status::Malformed: return ReadResult::Malformed;
            case HttpRequestParser::Status::TooLarge: return ReadResult::TooLarge;
            case HttpRequestParser::Status::NeedMore: break;
        }
        // Reached only on NeedMore. The interim answer goes out at most once, and a request that
        // was refused or is already complete gets none.
        if (!continued && parser.WantsContinue()) {
            continued = true;
            if (!SendAll("HTTP/1.1 100 Continue\r\n\r\n", deadline)) return ReadResult::Closed;
        }
    }
}

// `contentType` goes into the head as given, so it has to be a plain header value without line
// breaks. One deadline covers the head and all the pieces together.
bool HttpConnection::WriteChunked(std::string_view body, std::string_view contentType, bool withBody) {
    const auto deadline = Clock::now() + limits_.writeTimeout;
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: ";
    head.append(contentType);
    head += "\r\nTransfer-Encoding: chunked\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
    if (!SendAll(head, deadline)) return false;
    if (!withBody) return true;
    std::string piece;
    piece.reserve(kChunkBytes + 16);
    char size[24];
    // A body of 2500 bytes leaves as 1000, 1000 and 500, with the size lines "3e8", "3e8" and
    // "1f4". An empty body skips the loop and sends only the last chunk.
    for (size_t at = 0; at < body.size(); at += kChunkBytes) {
        const std::string_view data = body.substr(at, kChunkBytes);
        const int len = std::snprintf(size, sizeof size, "%zx\r\n", data.size());
        piece.assign(size, static_cast<size_t>(len));
        piece.append(data);
        piece += "\r\n";
        // One send a piece, and no delay on the socket: each piece leaves as it is written.
        if (!SendAll(piece, deadline)) return false;
    }
    return SendAll("0\r\n\r\n", deadline);
}

void HttpConnection::CloseGracefully() {
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_WR);
    // Closing a socket that still holds unread input can make the system send a reset, and the
    // client may then lose the answer. The wait is limited to 200 ms, and the byte cap ends the
    // loop for a client that keeps sending without a pause.
    const auto deadline = Clock::now() + std::chrono::milliseconds(200);
    char buf[16 * 1024];
    size_t drained = 0;
    while (drained < 4 * 1024 * 1024) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n > 0) {
            drained += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd_, POLLIN, wakeFd_, deadline) == Wait::Ready)
            continue;
        break;
    }
    ::close(fd_);
    // Keeps the destructor from closing the number again, which by then may belong to another
    // descriptor.
    fd_ = -1;
}

// --- the listener --------------------------------------------------------------------------------

HttpListener::HttpListener(int port, HttpLimits limits) : limits_(limits) {
    if (port < 0 || port > 65535) throw std::runtime_error("port " + std::to_string(port) + " is out of range");
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) {
        const int e = errno;
        ::close(wakeFd_);
        throw std::runtime_error(std::string("socket: ") + std::strerror(e));
    }
    // The server closes each connection itself, so its side keeps them in TIME_WAIT for a while:
    // without this a listener started again right after a stop could not bind the port.
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never the wildcard address
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, SOMAXCONN) != 0) {
        const int e = errno;
        ::close(fd_);
        ::close(wakeFd_);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(e));
    }
    // For port 0 the system picks the port at bind, so the real number has to be read back.
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
}

HttpListener::~HttpListener() {
    ::close(fd_);
    ::close(wakeFd_);
}

HttpConnection HttpListener::Accept() {
    for (;;) {
        if (stopped_) throw std::runtime_error("The listener was closed");
        // No deadline of its own: a TimedOut here only comes from the cap in RemainingMs and leads
        // to another round.
        const Wait w = WaitFor(fd_, POLLIN, wakeFd_, Clock::time_point::max());
        if (w == Wait::Woken || stopped_) throw std::runtime_error("The listener was closed");
        if (w == Wait::Failed) throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        if (w != Wait::Ready) continue;
        // The client may vanish between poll and accept4; as the listening socket is non-blocking,
        // that gives an error handled below instead of a hang.
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client >= 0) {
            // Otherwise Nagle's algorithm could hold back a small piece until the client has
            // acknowledged the one before.
            const int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            return HttpConnection(client, wakeFd_, limits_);
        }
        switch (errno) {
            case EAGAIN:
            case EINTR:
            case ECONNABORTED:
            case EPROTO: continue;
            // Out of descriptors or memory for a moment: a flood of clients must not end the
            // server, so wait a little and try again.
            case EMFILE:
            case ENFILE:
            case ENOBUFS:
            case ENOMEM: std::this_thread::sleep_for(std::chrono::milliseconds(10)); continue;
            default: throw std::runtime_error(std::string("accept: ") + std::strerror(errno));
        }
    }
}

// The flag is set before the write, so a thread woken by it already sees stopped_. The eventfd is
// never read, hence it stays readable and every later wait returns Woken too: a stop is final.
void HttpListener::Stop() {
    stopped_ = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

}  // namespace QTR
