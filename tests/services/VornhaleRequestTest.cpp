// The message service's web GETs against servers on 127.0.0.1: an answer, a server error, a
// server that never answers, a TLS server whose certificate nobody vouches for, and no address.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <atomic>
#include <optional>
#include <string>

#include "runtime/kernel/Log.h"
#include "runtime/store/Resources.h"
#include "services/ControlCenterSetting.h"
#include "services/Encryptor.h"
#include "services/LocalWebServer.h"
#include "services/VornhaleRequest.h"
#include "support/EngineFixture.h"

using Vornhale::ControlCenterSetting;
using Vornhale::Encryptor;
using Vornhale::VornhaleRequest;

namespace {

// Loads the settings from the test resources and shortens the timeout for each test. The settings
// are process-wide, so they are reset both before loading and after the test; otherwise the 0.3 s
// would leak into later tests.
class VornhaleRequestTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The roots must be set before Load, which finds its settings in the resources.
        rt::Resources::SetRoots({std::string(PLK_TEST_SOURCE_DIR) + "/resources"});
        ControlCenterSetting::Reset();
        auto s = ControlCenterSetting::Load();
        s.timeoutSeconds = 0.3;  // short, so that the test that waits it out stays fast
        ControlCenterSetting::Configure(s);
    }
    void TearDown() override {
        EngineTest::TearDown();
        ControlCenterSetting::Reset();
    }

    // Starts the GET and steps frames until its callback has run; none when it never did.
    static std::optional<std::string> Get(const std::string& url, bool plain = false) {
        // An optional keeps "no callback yet" apart from the empty text, which is the answer for a
        // failure.
        std::optional<std::string> answer;
        auto cb = [&answer](const std::string& text) { answer = text; };
        auto request = plain ? VornhaleRequest::GET_Plain(url, cb) : VornhaleRequest::GET(url, cb);
        EXPECT_TRUE(request);
        // Callers may rely on the callback coming in a later frame, even for an address that is
        // refused at once.
        EXPECT_FALSE(answer) << "the answer never comes inside the call";
        // If the wait gives up, the empty optional is returned and compares unequal to any text,
        // so the caller's check fails.
        plk::test::StepUntil([&] { return answer.has_value(); });
        return answer;
    }
};

TEST_F(VornhaleRequestTest, AnswersTheDecryptedOrThePlainBody) {
    plk::test::LocalWebServer web;
    const std::string cipher = Encryptor::Encrypt(R"({"protocolVer":"2.1"})");
    web.server().Get("/cipher",
                     [&](const httplib::Request&, httplib::Response& res) { res.set_content(cipher, "text/plain"); });
    web.server().Get("/garbage", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("not a cipher text", "text/plain");
    });
    web.Start();

    EXPECT_EQ(Get(web.Url("http", "/cipher")), R"({"protocolVer":"2.1"})");
    // The same route read plainly returns the cipher text untouched, which shows that decryption
    // happens on the client side.
    EXPECT_EQ(Get(web.Url("http", "/cipher"), true), cipher);
    // A body that does not decrypt reads as the empty text, as a failure does.
    EXPECT_EQ(Get(web.Url("http", "/garbage")), "");
    EXPECT_EQ(Get(web.Url("http", "/garbage"), true), "not a cipher text");
}

TEST_F(VornhaleRequestTest, SpaceAroundTheCipherTextIsIgnoredButNotInsideIt) {
    const std::string plain = R"({"protocolVer":"2.1"})";
    const std::string cipher = Encryptor::Encrypt(plain);
    // More than eight characters are needed so that the split below leaves text on both sides of
    // the line break.
    ASSERT_GT(cipher.size(), 8u);
    const std::string split = cipher.substr(0, 8) + "\n" + cipher.substr(8);
    // Leading and trailing blanks, tabs and line ends are stripped before decrypting. A break
    // inside the text is kept and makes decryption fail, and a body of nothing but space ends as
    // the empty text.
    const struct {
        std::string body;
        std::string answer;
    } cases[] = {
        {cipher + "\n", plain},       {cipher + "\r\n", plain}, {" \t" + cipher + " \r\n\n", plain},
        {"\n" + cipher, plain},       {split, ""},              {" \r\n\t", ""},
    };
    plk::test::LocalWebServer web;
    std::string body;
    // One route serves all cases by reading the body by reference. It's changed only between
    // requests, after the previous Get has returned.
    web.server().Get("/", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
    web.Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.body));
        body = c.body;
        EXPECT_EQ(Get(web.Url("http", "/")), c.answer);
    }
}

TEST_F(VornhaleRequestTest, AnAnswerAboveOneMebibyteFails) {
    // The limit is 1,048,576 bytes and is inclusive: exactly that many are accepted, and one more
    // fails the whole request.
    constexpr size_t kLimit = size_t{1} << 20;
    plk::test::LocalWebServer web;
    web.server().Get("/full", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(kLimit, 'a'), "text/plain");
    });
    web.server().Get("/over", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(kLimit + 1, 'a'), "text/plain");
    });
    web.Start();
    const auto full = Get(web.Url("http", "/full"), true);
    // Stops here when no answer came, since the next line dereferences the optional.
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), kLimit);
    rt::LogCapture log;
    std::optional<std::string> answer;
    // Called directly instead of through Get, because the handle is needed afterwards for the
    // failure flag, the body and the error text.
    auto request = VornhaleRequest::GET_Plain(web.Url("http", "/over"), [&](const std::string& t) { answer = t; });
    ASSERT_TRUE(plk::test::StepUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->size(), 0u);
    EXPECT_TRUE(request->failed());
    // The part received before the limit was crossed is discarded, so nobody can take a truncated
    // body for a complete one.
    EXPECT_EQ(request->body().size(), 0u);
    EXPECT_TRUE(log.ContainsPart("larger than")) << request->error();
}

// The cipher does not show a changed answer, so plain http goes only to this machine. The
// refused addresses all lead to a server that would answer (on 127.0.0.2, which is this
// machine but not one of the names allowed), so a fetch would show as a hit.
TEST_F(VornhaleRequestTest, PlainHttpIsRefusedExceptToThisMachine) {
    plk::test::LocalWebServer local, other;
    // Atomic, because the handlers count on the server's thread while the test reads the value on
    // its own.
    std::atomic<int> hits{0};
    for (auto* web : {&local, &other})
        web->server().Get("/", [&](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("hello", "text/plain");
        });
    const std::string localPort = std::to_string(local.Start());
    const std::string otherPort = std::to_string(other.Start("127.0.0.2"));
    // The third spelling shows that the host name is compared without regard to case.
    for (const std::string& url : {"http://127.0.0.1:" + localPort + "/", "http://localhost:" + localPort + "/",
                                   "http://LocalHost:" + localPort + "/"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(Get(url, true), "hello");
    }
    // Fixes the base count: three allowed addresses, three hits. The check after the refused ones
    // relies on it still being 3.
    ASSERT_EQ(hits.load(), 3);
    for (const std::string& url :
         {"http://127.0.0.2:" + otherPort + "/", "http://localhost@127.0.0.2:" + otherPort + "/",
          "http://127.0.0.2:" + otherPort + "/?to=http://127.0.0.1/", "http://127.0.0.2:" + otherPort + "#localhost"}) {
        SCOPED_TRACE(url);
        rt::LogCapture log;
        std::optional<std::string> answer;
        auto request = VornhaleRequest::GET_Plain(url, [&](const std::string& t) { answer = t; });
        // A refusal takes the same route as any failure: the callback still runs, with the empty
        // text, in a later frame.
        ASSERT_TRUE(plk::test::StepUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer, "");
        EXPECT_TRUE(request->failed());
        EXPECT_TRUE(log.ContainsPart("plain http is only allowed to this machine")) << request->error();
    }
    EXPECT_EQ(hits.load(), 3) << "a refused address was fetched";
}

TEST_F(VornhaleRequestTest, ServerErrorsAndRefusedConnectionsAnswerTheEmptyText) {
    plk::test::LocalWebServer web;
    web.server().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("u3UDHmvynsUbjMxNtWLuGw==", "text/plain");  // a body that would decrypt
    });
    web.Start();
    rt::LogCapture log;
    // The 500 answer carries a body, and plain mode would hand it over unchanged, so the empty
    // text shows that the status decides before the body is looked at.
    EXPECT_EQ(Get(web.Url("http", "/broken"), true), "");
    EXPECT_TRUE(log.Contains("VornhaleRequest : HTTP status 500"));
    // No route is registered under this path, so the server itself answers 404.
    EXPECT_EQ(Get(web.Url("http", "/missing")), "");
    EXPECT_TRUE(log.Contains("VornhaleRequest : HTTP status 404"));
    // The address is taken while the server is running, because it contains the port; after Stop
    // nothing listens there and the connection fails.
    const std::string closed = web.Url("http", "/broken");
    web.Stop();
    EXPECT_EQ(Get(closed), "");
}

TEST_F(VornhaleRequestTest, AServerThatNeverAnswersTimesOut) {
    plk::test::SilentPort silent;
    const auto started = std::chrono::steady_clock::now();
    std::shared_ptr<VornhaleRequest::Request> request;
    std::optional<std::string> answer;
    request = VornhaleRequest::GET_Plain("http://127.0.0.1:" + std::to_string(silent.port()) + "/",
                                         [&](const std::string& text) { answer = text; });
    ASSERT_TRUE(plk::test::StepUntil([&] { return answer.has_value(); }));
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(request->failed());
    // The configured timeout is 300 ms. The lower bound of 250 ms allows for coarse timing yet
    // rules out an immediate failure, and the upper one leaves room for a slow machine while still
    // catching a timeout that was ignored.
    EXPECT_GE(waited, std::chrono::milliseconds(250));
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
}

TEST_F(VornhaleRequestTest, ASelfSignedCertificateIsRefused) {
    plk::test::SelfSignedCertificate cert;
    // The certificate is made by an external command, so a machine without it stops here with a
    // clear message.
    ASSERT_TRUE(cert.Make()) << "the openssl command made no certificate";
    plk::test::LocalWebServer web(cert.cert.string(), cert.key.string());
    web.server().Get("/",
                     [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    web.Start();
    const std::string url = web.Url("https", "/");

    // The server itself works: a client that trusts this certificate gets the answer.
    {
        CURL* curl = curl_easy_init();
        std::string body;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // Naming the certificate as its own authority is what makes this client accept it. Without
        // this control step, a refusal below could just as well come from a broken server.
        curl_easy_setopt(curl, CURLOPT_CAINFO, cert.cert.c_str());
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 2000L);
        // The plus sign turns the lambda into a plain function pointer, which a variadic call such
        // as curl_easy_setopt needs; a closure object passed there wouldn't work.
        curl_easy_setopt(
            curl, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
                static_cast<std::string*>(u)->append(d, s * n);
                // curl treats any count other than the number of bytes handed over as a write
                // error and aborts the transfer.
                return s * n;
            });
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
        curl_easy_cleanup(curl);
        EXPECT_EQ(body, "hello");
    }

    rt::LogCapture log;
    std::optional<std::string> answer;
    auto request = VornhaleRequest::GET_Plain(url, [&](const std::string& text) { answer = text; });
    ASSERT_TRUE(plk::test::StepUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(request->failed());
    // The log must name the certificate, so that a timeout or a failed connection doesn't pass for
    // the expected refusal.
    EXPECT_TRUE(log.ContainsPart("certificate")) << request->error();
}

TEST_F(VornhaleRequestTest, NoAddressOrAnotherSchemeFailsWithoutARequest) {
    rt::LogCapture log;
    for (const std::string& url : {std::string(), std::string("file:///etc/passwd"), std::string("ftp://127.0.0.1/")}) {
        SCOPED_TRACE(url);
        // Get also checks that a handle is returned and that the empty answer arrives after the
        // call, so these addresses behave like a failed transfer to the caller.
        EXPECT_EQ(Get(url, true), "");
    }
    // The shipped game has no address: its failure says nothing.
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(VornhaleRequestTest, WithoutACallbackTheRequestStillRunsAndNoHandleComesBack) {
    plk::test::LocalWebServer web;
    std::atomic<int> hits{0};
    web.server().Get("/", [&](const httplib::Request&, httplib::Response& res) {
        ++hits;
        res.set_content("x", "text/plain");
    });
    web.Start();
    // A null callback gives a null handle, so the caller has no way to follow this request; the
    // server's hit count is the only sign that it ran.
    EXPECT_EQ(VornhaleRequest::GET(web.Url("http", "/"), nullptr), nullptr);
    EXPECT_TRUE(plk::test::StepUntil([&] { return hits.load() == 1; }));
    // A little longer, so that the routine ends the transfer and lets the server stop at once.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    // The condition only lets 100 ms pass while frames go on, so the result isn't checked.
    plk::test::StepUntil([&] { return std::chrono::steady_clock::now() > until; });
}

}  // namespace
