// Hostile clients: random bytes, truncated and oversized requests, broken framing, slow clients.
// The server answers or closes each one, keeps serving well-formed requests in between, and
// the game goes on.
#include <gtest/gtest.h>

#include <random>

#include "../../../fuzz/automation_request_fuzz.h"
#include "ServerFixture.h"

namespace {

using plk::test::Action;
using plk::test::RawClient;
using plk::test::ServerTest;

// The request parser, the action JSON and the parameter readers on random inputs, so every
// test run exercises what the fuzz target does.
TEST(HttpRequestFuzzCase, RandomAndMutatedRequestsKeepWithinTheCaps) {
    // The fixed seed lets a test run draw the same inputs again, so the number printed on a
    // failure leads back to its input.
    std::mt19937 gen(20261227);
    const std::string seeds[] = {
        "POST /action HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 60\r\n\r\n"
        R"({"cmd":"action","action":"FindElement","params":{"x":"1"}})",
        "PUT /action HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"cmd\r\n0\r\n\r\n",
        R"({"cmd":"action","action":"A","params":{"multiple":"TRUE","x":1e39,"y":"nan","text":"\u00e9"}})",
    };
    for (int i = 0; i < 3000; ++i) {
        // The first byte is drawn on its own, and both branches below leave it alone by working
        // from index 1.
        std::string bytes(1, static_cast<char>(gen()));
        // Every third input is pure noise of 1 to 600 bytes. The other 2000 are a seed text with 0
        // to 5 random changes.
        if (i % 3 == 0) {
            bytes.resize(1 + gen() % 600);
            for (size_t k = 1; k < bytes.size(); ++k) bytes[k] = static_cast<char>(gen());
        } else {
            bytes += seeds[gen() % 3];
            for (int m = static_cast<int>(gen() % 6); m > 0; --m) {
                // The position runs from 1 to the last byte. The remainder needs at least two
                // bytes, which is why a text cut down to one gets an "x" added after each change.
                const size_t at = 1 + gen() % (bytes.size() - 1);
                switch (gen() % 3) {
                    case 0: bytes[at] = static_cast<char>(gen()); break;
                    // An erase that reaches past the end stops at the end.
                    case 1: bytes.erase(at, 1 + gen() % 8); break;
                    default: bytes.insert(at, std::string(1 + gen() % 40, static_cast<char>(gen()))); break;
                }
                if (bytes.size() < 2) bytes += "x";
            }
        }
        ASSERT_TRUE(plk::fuzz::RunRequestCase(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << "input " << i;
    }
}

// One hostile request, chosen by `kind`.
std::string HostileBytes(std::mt19937& gen, int kind) {
    // The sound base request: its 40 braces match the stated length.
    const std::string good = "POST /action HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 40\r\n\r\n" + std::string(40, '{');
    switch (kind) {
        case 0: {  // random bytes
            // The length runs from 0 to 2999, so the request can be empty.
            std::string s(gen() % 3000, '\0');
            for (auto& c : s) c = static_cast<char>(gen());
            return s;
        }
        // The cut leaves at least the last byte off, and may leave nothing at all.
        case 1: return good.substr(0, gen() % good.size());  // truncated
        case 2: return "GET /alive HTTP/1.1\r\nX-Big: " + std::string(40 * 1024 + gen() % 1000, 'h') + "\r\n\r\n";
        // Announces 5,000,000 bytes but sends fewer than 20,000.
        case 3: return "POST /action HTTP/1.1\r\nContent-Length: 5000000\r\n\r\n" + std::string(gen() % 20000, 'b');
        // Two lengths that contradict each other; the case after next does the same with a length
        // beside chunked framing.
        case 4: return "POST /action HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nabcdef";
        case 5: return "POST /action HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n";
        case 6: return "POST /action HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n3\r\nabc\r\n0\r\n\r\n";
        case 7: return "GET  /alive HTTP/1.1\r\n\r\n";
        case 8: return "GET /alive HTTP/9.9\r\n\r\n";
        case 9: return "GET /alive HTTP/1.1\r\n folded: header\r\n\r\n";
        case 10: return "POST /action HTTP/1.1\r\nContent-Length: -1\r\n\r\n";
        // The number has 23 digits, more than 64 bits can hold.
        case 11: return "POST /action HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\n";
        case 12: return "POST /action HTTP/1.1\r\nContent-Length: 30\r\n\r\n{\"cmd\":\"action\",\"action\":\"\xff\"}";
        // Thirteen hex digits f announce a chunk of 2^52 - 1 bytes, and no data follows.
        case 13: return "POST /action HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffff\r\n";
        default: return std::string(gen() % 50, '\n') + "\r\n\r\n";
    }
}

TEST_F(ServerTest, TenThousandHostileRequestsAreEachAnsweredOrClosedAndGoodOnesAreServedBetween) {
    MakeServer();
    const int port = Port();
    constexpr int kClients = 8;
    constexpr int kPerClient = 1250;  // 10,000 in all
    std::atomic<int> answered{0}, closed{0}, stuck{0}, goodServed{0}, goodWrong{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            // Each thread has its own generator, so nothing is shared and each client's sequence
            // depends only on its number.
            std::mt19937 gen(1000 + c);
            for (int i = 0; i < kPerClient; ++i) {
                RawClient client(port);
                // A refused connection counts as stuck, and the test allows none.
                if (!client.connected()) {
                    ++stuck;
                    continue;
                }
                client.Send(HostileBytes(gen, static_cast<int>(gen() % 15)));
                // Ends the sending side only: the server sees that no more bytes will come, while
                // its answer can still be read.
                client.HalfClose();
                std::string out;
                // Stuck means that the reading did not finish within 20 seconds. A finished
                // reading with no bytes counts as closed.
                if (!client.ReadAll(out, std::chrono::seconds(20))) {
                    ++stuck;
                } else if (out.empty()) {
                    ++closed;
                } else {
                    ++answered;
                }
                // Every so often a well-formed request between them.
                if (i % 125 == 0) {
                    RawClient good(port);
                    good.Send("GET /alive HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
                    std::string alive;
                    // The alive text is 30 bytes long, hence the chunk size 1e in the search
                    // below.
                    good.ReadAll(alive);
                    (alive.find("\r\n1e\r\nAppium-QTR Socket Server Ready\r\n0\r\n\r\n") != std::string::npos ? goodServed : goodWrong)++;
                }
            }
        });
    }
    // A few slow clients, each stalling past the read timeout.
    std::thread slow([&] {
        for (int i = 0; i < 4; ++i) {
            RawClient client(port);
            // One of ten body bytes is sent and the sending side stays open, so the server has to
            // end the wait by itself within the 20 seconds.
            client.Send("POST /action HTTP/1.1\r\nContent-Length: 10\r\n\r\n{");
            std::string out;
            if (!client.ReadAll(out, std::chrono::seconds(20)))
                ++stuck;
            else
                (out.empty() ? closed : answered)++;
        }
    });
    // Actions through the main thread while the flood goes on.
    int actions = 0, actionsOk = 0;
    // The joins wait on another thread because this one has to keep the frames running for the
    // actions. The flag is set after the last join, when the counts are final.
    auto flood = std::async(std::launch::async, [&] {
        for (auto& t : clients) t.join();
        slow.join();
        done = true;
    });
    while (!done) {
        auto a = WhileFrames([&] { return plk::test::CurlRequest(port, "/action", Action("TestEcho", R"({"text":"still here"})")); });
        ++actions;
        actionsOk += a.body == R"({"status":"0","value":"still here"})";
    }
    flood.get();
    EXPECT_EQ(stuck.load(), 0);
    // 8 * 1250 + 4 slow clients = 10,004. The good requests have counters of their own.
    EXPECT_EQ(answered + closed, kClients * kPerClient + 4);
    // Closing every connection would satisfy the sum above, so more than 5,000 must get an answer.
    EXPECT_GT(answered.load(), kClients * kPerClient / 2);
    EXPECT_EQ(goodWrong.load(), 0);
    EXPECT_EQ(goodServed.load(), kClients * kPerClient / 125);
    // Without this, a flood that ended before the first action would pass the next check with 0
    // equal to 0.
    EXPECT_GT(actions, 0);
    EXPECT_EQ(actionsOk, actions);
    EXPECT_EQ(server_->State(), QTR::Server::EServerState::STARTED);
    EXPECT_EQ(plk::test::CurlRequest(port, "/alive").body, "Appium-QTR Socket Server Ready");
}

}  // namespace
