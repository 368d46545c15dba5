// The automation server over real HTTP: the answers' exact texts, the pump's frames, the chunks
// on the wire, the order of requests, start and stop.
#include <gtest/gtest.h>

#include <algorithm>

#include "ServerFixture.h"

namespace {

using plk::test::Action;
using plk::test::CurlRequest;
using plk::test::Dechunk;
using plk::test::HttpAnswer;
using plk::test::RawClient;
using plk::test::ServerTest;
using QTR::Server;

// Runs the automation server on a local port and talks to it with curl or a raw socket. The
// listener side answers /alive and refusals itself; an accepted /action body becomes a queued job,
// which the main thread's frames step while the client waits. A test therefore keeps frames going,
// through Post or WhileFrames, whenever a command has to answer, and calls CurlRequest directly on
// the main thread when none is needed. Special settings are put in place before the server starts.
// Connections are served one after another, so a slow client holds up the next.
TEST_F(ServerTest, StartsOnEnableWithItsEventsAndLogLinesAndStopsOnDisable) {
    rt::LogCapture log;
    auto object = rt::GameObject::Create(Server::kObjectName);
    // The object is inactive before the component is added, so the server doesn't start yet and
    // the handlers below are attached in time to count the first start.
    object->SetActive(false);
    server_ = object->AddComponent<Server>();
    int started = 0, stopped = 0;
    server_->Started.Add([&] { ++started; });
    server_->Stopped.Add([&] { ++stopped; });
    EXPECT_EQ(server_->State(), Server::EServerState::STOPPED);
    EXPECT_FALSE(server_->AcceptConnections());

    object->SetActive(true);
    EXPECT_EQ(server_->State(), Server::EServerState::STARTED);
    EXPECT_EQ(server_->StateTransition(), Server::EServerStateTransition::NONE);
    EXPECT_TRUE(server_->AcceptConnections());
    // The fixture asks for port 0, so the URI has to show the port really bound, not the one in
    // the settings.
    EXPECT_EQ(server_->ListenerURI(), "http://127.0.0.1:" + std::to_string(Port()));
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(log.Contains("Server: Started QTR Server"));

    object->SetActive(false);
    EXPECT_EQ(server_->State(), Server::EServerState::STOPPED);
    EXPECT_FALSE(server_->AcceptConnections());
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(log.Contains("Server: Stopped QTR Server"));

    rt::DestroyImmediate(object);
    EXPECT_TRUE(log.Contains("Server: Closing QTR Server"));
    EXPECT_EQ(stopped, 1);  // the destroy found it stopped
}

TEST_F(ServerTest, TheGameUsesPort14813OnTheLoopbackInterface) {
    // SetUp has already replaced the port with 0; the reset drops that override.
    rt::Resets::Reset();  // the game's own settings
    EXPECT_EQ(Server::CurrentSettings().port, 14813);
}

TEST_F(ServerTest, RegistersTheCommandsInOrdinalOrderOnceEach) {
    // The null step is harmless because these commands are only registered, never run.
    Server::AddCommandClassForTests(plk::test::Scripted("TestEcho", nullptr));  // a duplicate name
    Server::AddCommandClassForTests(plk::test::Scripted("Test_b", nullptr));
    Server::AddCommandClassForTests(plk::test::Scripted("TestZ", nullptr));
    MakeServer();
    // The game's commands and the tests' own, each once, in ordinal order ("TestZ" before "Test_b").
    std::vector<std::string> expected = {"TestEcho", "TestFail", "TestForever", "TestLarge", "TestThreeFrames", "TestZ", "Test_b"};
    for (const auto& c : QTR::Requests::AllCommands()) expected.push_back(c.name);
    // Sorting std::string compares bytes, which is the ordinal order wanted: Z is 0x5A and the
    // underscore 0x5F.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(server_->RequestCommands(), expected);
    EXPECT_EQ(Server::Find().get(), server_.get());
}

TEST_F(ServerTest, AliveIsAnsweredOnTheHttpSideForAnyMethodWithoutAFrame) {
    MakeServer();
    for (const char* method : {"GET", "POST", "PUT", "DELETE", "OPTIONS", "PATCH", "BREW"}) {
        // This call blocks the main thread, so no frame can run meanwhile. If /alive needed the
        // pump, it would hang until curl's time-out.
        HttpAnswer a = CurlRequest(Port(), "/alive", "", method);
        ASSERT_TRUE(a.ok) << method;
        EXPECT_EQ(a.status, 200) << method;
        EXPECT_EQ(a.body, "Appium-QTR Socket Server Ready") << method;
    }
    EXPECT_EQ(CurlRequest(Port(), "/alive/").body, "Appium-QTR Socket Server Ready");
    EXPECT_EQ(rt::Time::frameCount(), 0);
}

TEST_F(ServerTest, AnyOtherPathGetsTheDefaultErrorWithStatus200) {
    MakeServer();
    // /Alive and /act show that paths are compared with case and in full, not by prefix. The "{}"
    // body makes curl send a POST.
    for (const char* path : {"/", "/status", "/Alive", "/act", "/session/1/element"}) {
        HttpAnswer a = CurlRequest(Port(), path, "{}");
        ASSERT_TRUE(a.ok) << path;
        EXPECT_EQ(a.status, 200) << path;
        EXPECT_EQ(a.body, DefaultError()) << path;
    }
}

TEST_F(ServerTest, ACommandThatEndsInItsFirstStepAnswersInThatFrame) {
    MakeServer();
    rt::LogCapture log;
    int frames = 0;
    HttpAnswer a = Post("/action", Action("TestEcho", R"({"text":"hello \"you\""})"), &frames);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.body, R"({"status":"0","value":"hello \"you\""})");
    EXPECT_NE(a.headers.find("Transfer-Encoding: chunked"), std::string::npos) << a.headers;
    // The log is counted rather than the frames: frames go on until the client thread has its
    // answer, so more of them may run than the command took steps.
    EXPECT_EQ(log.Count("Process.QTR.Tests.TestEcho"), 1);
    EXPECT_EQ(server_->QueuedJobs(), 0u);
}

TEST_F(ServerTest, AThreeFrameCommandIsSteppedOnThreeFramesAndAnswersOnce) {
    MakeServer();
    rt::LogCapture log;
    // The trailing slash is accepted as the same path.
    HttpAnswer a = Post("/action/", Action("TestThreeFrames"));
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.body, R"({"status":"0","value":"after 3"})");
    // One line a frame the job ran, on consecutive frames.
    EXPECT_EQ(log.Count("Process.QTR.Tests.TestThreeFrames"), 3);
    EXPECT_EQ(server_->QueuedJobs(), 0u);
}

TEST_F(ServerTest, AFailingCommandAnswersStatus13WithItsMessageAndLeavesTheQueue) {
    MakeServer();
    HttpAnswer a = Post("/action", Action("TestFail"));
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, R"({"status":"13","value":"Could not find the element"})");
    // An exception counts as an answer, so the job must leave the queue just like a successful
    // one; otherwise it would block those behind it.
    EXPECT_EQ(server_->QueuedJobs(), 0u);
    // The server goes on serving.
    EXPECT_EQ(Post("/action", Action("TestEcho", R"({"text":"x"})")).body, R"({"status":"0","value":"x"})");
}

TEST_F(ServerTest, RefusedRequestsGetTheDefaultErrorAndQueueNothing) {
    MakeServer();
    struct Case {
        std::string body;
        std::string logLine;  // empty: no particular line
    };
    // The checks run in order: cmd first, with case, then the action's name, then params. A
    // missing field is logged as empty text, which is why two of the lines end in a space.
    const std::vector<Case> cases = {
        {R"({"cmd":"shell","action":"TestEcho","params":{}})", "Server: Cannot queue an action of unknown command type: shell"},
        {R"({"action":"TestEcho","params":{}})", "Server: Cannot queue an action of unknown command type: "},
        {R"({"cmd":"Action","action":"TestEcho","params":{}})", "Server: Cannot queue an action of unknown command type: Action"},
        {R"({"cmd":"action","action":"NoSuchCommand","params":{}})", "Server: unhandled action: NoSuchCommand"},
        {R"({"cmd":"action","params":{}})", "Server: unhandled action: "},
        {R"({"cmd":"action","action":"TestEcho"})", "Server: JobRequest cannot assign null data"},
        {R"({"cmd":"action","action":"TestEcho","params":"text"})", "Server: JobRequest cannot assign null data"},
        {R"({"cmd":"action","action":"TestEcho","params":[1]})", "Server: JobRequest cannot assign null data"},
        {"not json", ""},
        {"[1,2]", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps an earlier case's line from satisfying this one.
        rt::LogCapture log;
        // POST is named outright because CurlRequest would send a GET for the empty body.
        HttpAnswer a = CurlRequest(Port(), "/action", c.body, "POST");
        ASSERT_TRUE(a.ok) << c.body;
        EXPECT_EQ(a.body, DefaultError()) << c.body;
        if (!c.logLine.empty()) {
            EXPECT_TRUE(log.Contains(c.logLine)) << c.body;
        }
        EXPECT_EQ(server_->QueuedJobs(), 0u) << c.body;
    }
    // All the refusals came without a frame, so they were made before anything reached the pump.
    EXPECT_EQ(rt::Time::frameCount(), 0);
}

// The JSON reader and its copies recurse once per level: a body of a few kilobytes of brackets
// must be refused before it is read, and the server goes on serving.
TEST_F(ServerTest, DeeplyNestedBodiesGetTheDefaultErrorAndTheServerGoesOn) {
    MakeServer();
    const std::string open(20000, '['), close(20000, ']');
    // The depth sits once inside the params of a registered command, once in a field read earlier,
    // and once in objects that are never closed. A check that relied on matching brackets or on a
    // full parse would miss the last.
    const std::vector<std::string> bodies = {
        Action("GetSceneGraph", R"({"x":)" + open + close + "}"),
        R"({"cmd":)" + open + close + "}",
        R"({"cmd":)" + std::string(20000, '{'),
    };
    for (const auto& body : bodies) {
        HttpAnswer a = CurlRequest(Port(), "/action", body, "POST");
        // Only the start of the body goes into a failure message, as the whole runs to tens of
        // thousands of brackets.
        ASSERT_TRUE(a.ok) << body.substr(0, 60);
        EXPECT_EQ(a.body, DefaultError()) << body.substr(0, 60);
        EXPECT_EQ(server_->QueuedJobs(), 0u);
    }
    EXPECT_EQ(CurlRequest(Port(), "/alive").body, "Appium-QTR Socket Server Ready");
    // 64 levels are still read.
    const std::string params = R"({"text":"ok","deep":)" + std::string(62, '[') + std::string(62, ']') + "}";
    // The outer object and params are two levels and the 62 arrays bring it to 64, the deepest
    // that is accepted.
    EXPECT_EQ(Post("/action", Action("TestEcho", params)).body, R"({"status":"0","value":"ok"})");
}

TEST(JsonNestingDepth, CountsBracketsOutsideStringsOnly) {
    const struct {
        std::string text;
        int depth;
    } cases[] = {
        {"", 0},
        {"1", 0},
        {"{}", 1},
        {R"({"a":[{"b":[]}]})", 4},
        {R"({"a":"[[[[{{{{"})", 1},
        {R"({"a":"\"[[[","b":[]})", 2},
        {R"({"a":"\\","b":[[]]})", 3},
        {"]]]][[", 2},
    };
    // An escaped quote doesn't end a string, so the brackets after it don't count, while an
    // escaped backslash lets the next quote end it: that case gives 1 + 2 = 3. Closing brackets at
    // depth 0 don't go below it, so "]]]][[" gives 2, not a negative depth.
    for (const auto& c : cases) EXPECT_EQ(QTR::JsonNestingDepth(c.text), c.depth) << c.text;
    // With a limit of 64 the count stops at the first level beyond it, so 1000 brackets give 65
    // and a long body isn't scanned to its end.
    EXPECT_EQ(QTR::JsonNestingDepth(std::string(1000, '['), 64), 65);
}

TEST_F(ServerTest, ACommandThatNeverAnswersIsFailedAtTheAnswerLimitAndTheNextIsServed) {
    auto settings = Server::CurrentSettings();
    // The command never returns an answer, so this limit alone ends the request; 300 ms keeps the
    // test short.
    settings.answerTimeout = std::chrono::milliseconds(300);
    Server::SetSettingsForTests(settings);
    MakeServer();
    rt::LogCapture log;
    int frames = 0;
    HttpAnswer a = Post("/action", Action("TestForever"), &frames);
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.body, DefaultError());
    EXPECT_EQ(log.Count("Server: a command did not answer in time"), 1);
    // The time-out finishes the job but may leave it in the queue; it takes a frame for the pump
    // to find it finished and remove it.
    Frames(1);
    EXPECT_EQ(server_->QueuedJobs(), 0u);
    EXPECT_EQ(CurlRequest(Port(), "/alive").body, "Appium-QTR Socket Server Ready");
    EXPECT_EQ(Post("/action", Action("TestEcho", R"({"text":"next"})")).body, R"({"status":"0","value":"next"})");
}

// A server destroyed while still listening stops on the destroying thread; a listener thread
// woken at that moment must not run a second stop beside it.
TEST_F(ServerTest, ADestroyWhileTheListenerEndsStopsOnce) {
    for (int round = 0; round < 40; ++round) {
        // The server is built without a game object, so nothing calls Awake or starts it; both are
        // done by hand below.
        auto server = std::make_unique<Server>();
        server->Awake();
        // Atomic because the handler may run on the listener thread or on this one, whichever does
        // the stop.
        std::atomic<int> stopped{0};
        server->Stopped.Add([&] { ++stopped; });
        server->Transition(Server::EServerStateTransition::STARTING);
        ASSERT_EQ(server->State(), Server::EServerState::STARTED);
        // Ending the listener's loop makes its thread try to stop the server as well, which is the
        // race with the destructor.
        server->Listener()->Stop();
        // Even rounds destroy at once; odd ones wait from 50 to 1950 microseconds, so the
        // destructor meets the listener thread at different points of its ending.
        if (round % 2) std::this_thread::sleep_for(std::chrono::microseconds(50 * round));
        server.reset();
        ASSERT_EQ(stopped.load(), 1) << "round " << round;
    }
}

TEST_F(ServerTest, ALargeAnswerGoesOutInChunksOfAtMost1000Bytes) {
    MakeServer();
    // The value's 2,475 bytes make a 2,500-byte answer.
    const std::string body = Action("TestLarge", R"({"size":"2475"})");
    const std::string request = "POST /action HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + std::to_string(body.size()) +
                                "\r\n\r\n" + body;
    const int port = Port();
    std::string wire = WhileFrames([&] {
        std::string out;
        // curl would join the chunks unseen, so a raw socket keeps them visible. ReadAll runs
        // until the server closes, which it does after each answer.
        RawClient client(port);
        client.Send(request);
        client.ReadAll(out);
        return out;
    });
    ASSERT_TRUE(wire.starts_with("HTTP/1.1 200 OK\r\n")) << wire.substr(0, 200);
    std::vector<size_t> sizes;
    std::string data;
    ASSERT_TRUE(Dechunk(wire, sizes, data));
    // 2500 bytes split into two full chunks and a rest of 500; the 0 is the end mark, not data.
    EXPECT_EQ(sizes, (std::vector<size_t>{1000, 1000, 500, 0}));
    EXPECT_EQ(data, R"({"status":"0","value":")" + std::string(2475, 'x') + R"("})");

    // An answer of a few bytes is one chunk; the chunk lines are hexadecimal.
    std::string alive;
    RawClient small(port);
    small.Send("GET /alive HTTP/1.1\r\nHost: localhost\r\n\r\n");
    small.ReadAll(alive);
    // The text has 30 bytes, which is 1e in hexadecimal. In decimal the line would read 30 and a
    // client would wait for 48 bytes.
    EXPECT_NE(alive.find("\r\n\r\n1e\r\nAppium-QTR Socket Server Ready\r\n0\r\n\r\n"), std::string::npos) << alive;
}

TEST_F(ServerTest, AHeadRequestGetsTheHeadOnly) {
    MakeServer();
    std::string wire;
    RawClient client(Port());
    client.Send("HEAD /alive HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    client.ReadAll(wire);
    EXPECT_TRUE(wire.starts_with("HTTP/1.1 200 OK\r\n"));
    // The head's blank line has to be the last thing sent: body bytes after a HEAD answer would be
    // taken for the start of another one.
    EXPECT_TRUE(wire.ends_with("\r\n\r\n"));
    EXPECT_EQ(wire.find("Appium"), std::string::npos);
}

TEST_F(ServerTest, TwoRequestsAtOnceAreAnsweredOneAfterTheOtherInArrivalOrder) {
    MakeServer();
    rt::LogCapture log;
    const int port = Port();
    // Each client takes the next number when its answer is in, so the numbers give the order of
    // finishing.
    std::atomic<int> order{0};
    int firstDone = 0, secondDone = 0;
    auto both = WhileFrames([&] {
        auto first = std::async(std::launch::async, [&] {
            auto a = CurlRequest(port, "/action", Action("TestThreeFrames"));
            firstDone = ++order;
            return a;
        });
        // The second connects while the first waits for its frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        auto second = std::async(std::launch::async, [&] {
            auto a = CurlRequest(port, "/action", Action("TestEcho", R"({"text":"second"})"));
            secondDone = ++order;
            return a;
        });
        // Both results are awaited inside the client lambda, so WhileFrames keeps stepping until
        // the second is answered too.
        return std::make_pair(first.get(), second.get());
    });
    EXPECT_EQ(both.first.body, R"({"status":"0","value":"after 3"})");
    EXPECT_EQ(both.second.body, R"({"status":"0","value":"second"})");
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 2);
    // Read from the inside out: the first line's index, the next one after it, then the third,
    // which is the command's last step.
    const int lastOfFirst = log.IndexOf("Process.QTR.Tests.TestThreeFrames", log.IndexOf("Process.QTR.Tests.TestThreeFrames",
                                                                                         log.IndexOf("Process.QTR.Tests.TestThreeFrames") + 1) + 1);
    ASSERT_GE(lastOfFirst, 0);
    // Echo would need just one frame, so its line coming after the third step shows that it wasn't
    // slipped in between.
    EXPECT_GT(log.IndexOf("Process.QTR.Tests.TestEcho"), lastOfFirst);
}

TEST_F(ServerTest, DisablingWhileARequestWaitsAnswersItWithTheDefaultErrorAndEnablingListensAgain) {
    auto server = MakeServer();
    const int port = Port();
    // Started without WhileFrames, because this test decides itself how many frames run before the
    // stop.
    auto pending = std::async(std::launch::async, [port] { return CurlRequest(port, "/action", Action("TestForever")); });
    // Frames until the job has been stepped at least once.
    for (int i = 0; i < 500 && server->QueuedJobs() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // TestForever is still queued after these frames, so the stop below meets a job that is
    // already being stepped.
    Frames(2);
    ASSERT_EQ(server->QueuedJobs(), 1u);
    rt::LogCapture log;
    server->gameObject().SetActive(false);
    // The stop has to fail the job and let its answer go out before the connection is closed;
    // otherwise the client would see a broken transfer here.
    HttpAnswer a = pending.get();
    ASSERT_TRUE(a.ok);
    EXPECT_EQ(a.body, DefaultError());
    EXPECT_EQ(server->QueuedJobs(), 0u);
    EXPECT_FALSE(server->AcceptConnections());
    EXPECT_FALSE(CurlRequest(port, "/alive").ok);

    // Again on the same port.
    auto settings = Server::CurrentSettings();
    // The fixture's port 0 would pick any free port, so the old number is set to show that it can
    // be bound again right after the stop.
    settings.port = port;
    Server::SetSettingsForTests(settings);
    server->gameObject().SetActive(true);
    EXPECT_EQ(server->Port(), port);
    EXPECT_EQ(CurlRequest(port, "/alive").body, "Appium-QTR Socket Server Ready");
    EXPECT_EQ(Post("/action", Action("TestEcho", R"({"text":"back"})")).body, R"({"status":"0","value":"back"})");
    // The capture began after the first start, so it holds one stop and one start.
    EXPECT_EQ(log.Count("Server: Stopped QTR Server"), 1);
    EXPECT_EQ(log.Count("Server: Started QTR Server"), 1);
}

TEST_F(ServerTest, APortInUseLeavesTheServerStoppedWithTheCauseLogged) {
    MakeServer();
    auto settings = Server::CurrentSettings();
    settings.port = Port();  // taken by the first server
    Server::SetSettingsForTests(settings);
    rt::LogCapture log;
    // Made by hand rather than with MakeServer, which would replace server_ and make Port() refer
    // to this one.
    auto second = rt::GameObject::Create("Second")->AddComponent<Server>();
    EXPECT_EQ(second->State(), Server::EServerState::STOPPED);
    // Only part of the line is compared, as the system's own reason may follow.
    EXPECT_TRUE(log.ContainsPart("cannot listen on 127.0.0.1:" + std::to_string(Port())));
    EXPECT_EQ(CurlRequest(Port(), "/alive").body, "Appium-QTR Socket Server Ready");
}

// Host and Origin: a web page in the tester's browser must not drive the game.
TEST_F(ServerTest, RequestsFromWebPagesOrForOtherHostsGetTheDefaultError) {
    MakeServer();
    const std::string port = std::to_string(Port());
    struct Case {
        std::vector<std::string> headers;
        bool served;
    };
    // A Host given here replaces curl's own. The port may be left out but must match when present,
    // the name is compared whole and without regard to case. The Origin rows keep curl's correct
    // Host, so it is the Origin that gets them refused.
    const std::vector<Case> cases = {
        {{"Host: 127.0.0.1:" + port}, true},
        {{"Host: localhost:" + port}, true},
        {{"Host: LocalHost"}, true},
        {{"Host: 127.0.0.1"}, true},
        {{"Host: evil.example:" + port}, false},
        {{"Host: 127.0.0.1.evil.example"}, false},
        {{"Host: 127.0.0.1:1"}, false},
        {{"Origin: http://evil.example"}, false},
        {{"Origin: null"}, false},
    };
    for (const auto& c : cases) {
        HttpAnswer a = CurlRequest(Port(), "/alive", "", "GET", c.headers);
        ASSERT_TRUE(a.ok) << c.headers[0];
        EXPECT_EQ(a.body, c.served ? "Appium-QTR Socket Server Ready" : DefaultError()) << c.headers[0];
    }
}

TEST_F(ServerTest, BodiesInOtherCharacterSetsAreReadAsThatCharacterSet) {
    MakeServer();
    // The literal is put together from pieces because a raw string doesn't read \xE9 as an escape.
    // In ISO-8859-1 that single byte is an accented e, which comes back as the two UTF-8 bytes C3
    // A9.
    const std::string latin1 = std::string(R"({"cmd":"action","action":"TestEcho","params":{"text":"caf)") + "\xE9" + R"("}})";
    HttpAnswer a = WhileFrames([&, port = Port()] {
        return CurlRequest(port, "/action", latin1, "POST", {"Content-Type: application/json; charset=ISO-8859-1"});
    });
    EXPECT_EQ(a.body, "{\"status\":\"0\",\"value\":\"caf\xC3\xA9\"}");
    // An unknown character set is refused before a job is queued, so this call needs no frames.
    HttpAnswer unknown = CurlRequest(Port(), "/action", Action("TestEcho"), "POST", {"Content-Type: application/json; charset=klingon"});
    EXPECT_EQ(unknown.body, DefaultError());
}

TEST_F(ServerTest, OversizedHeadersAndBodiesGetTheDefaultError) {
    MakeServer();
    // The path is a valid one, so the default error can only come from the 40 KiB header.
    HttpAnswer bigHeader = CurlRequest(Port(), "/alive", "", "GET", {"X-Filler: " + std::string(40 * 1024, 'a')});
    ASSERT_TRUE(bigHeader.ok);
    EXPECT_EQ(bigHeader.body, DefaultError());
    // Over the body cap: answered without waiting for the body (curl asks to continue first).
    HttpAnswer bigBody = CurlRequest(Port(), "/action", std::string(2 * 1024 * 1024, ' '), "POST");
    ASSERT_TRUE(bigBody.ok);
    EXPECT_EQ(bigBody.body, DefaultError());
    // The same without asking first: the server answers and reads the rest away before closing.
    HttpAnswer noExpect = CurlRequest(Port(), "/action", std::string(1200 * 1024, ' '), "POST", {"Expect:"});
    // The empty Expect header switches off curl's question, so the body is already on its way.
    // Closing a socket with unread input can reset the connection and lose the answer, which would
    // make ok false.
    ASSERT_TRUE(noExpect.ok);
    EXPECT_EQ(noExpect.body, DefaultError());
    EXPECT_EQ(CurlRequest(Port(), "/alive").body, "Appium-QTR Socket Server Ready");
}

TEST_F(ServerTest, AClientWaitingToContinueIsToldToAndItsBodyIsRead) {
    MakeServer();
    const std::string body = Action("TestEcho", R"({"text":"continued"})");
    const int port = Port();
    std::string wire = WhileFrames([&] {
        RawClient client(port);
        std::string out;
        client.Send("POST /action HTTP/1.1\r\nHost: 127.0.0.1\r\nExpect: 100-continue\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n");
        // The client holds its body back until it sees this blank line. A server that waited for
        // the body first would leave both sides waiting.
        client.ReadAll(out, std::chrono::seconds(5), "\r\n\r\n");
        if (out != "HTTP/1.1 100 Continue\r\n\r\n") return "no continue: " + out;
        // Dechunk takes the first blank line as the end of the head, so the interim answer must be
        // removed before the real one is read.
        out.clear();
        client.Send(body);
        client.ReadAll(out);
        return out;
    });
    std::vector<size_t> sizes;
    std::string data;
    ASSERT_TRUE(Dechunk(wire, sizes, data)) << wire;
    EXPECT_EQ(data, R"({"status":"0","value":"continued"})");
}

TEST_F(ServerTest, AChunkedRequestBodyIsRead) {
    MakeServer();
    const int port = Port();
    std::string wire = WhileFrames([&] {
        RawClient client(port);
        std::string out;
        // The sizes are hexadecimal: 10, 1d, d and 1 stand for 16, 29, 13 and 1 bytes, 59 in all.
        // The cuts fall between JSON tokens, the extension after 1d and the trailer line have to
        // be skipped, and PUT is taken like POST.
        client.Send("PUT /action HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n"
                    "10\r\n{\"cmd\":\"action\",\r\n1d;ext=1\r\n\"action\":\"TestEcho\",\"params\":\r\n"
                    "d\r\n{\"text\":\"ok\"}\r\n1\r\n}\r\n0\r\nX-Trailer: 1\r\n\r\n");
        client.ReadAll(out);
        return out;
    });
    std::vector<size_t> sizes;
    std::string data;
    ASSERT_TRUE(Dechunk(wire, sizes, data)) << wire;
    EXPECT_EQ(data, R"({"status":"0","value":"ok"})");
}

TEST_F(ServerTest, AStalledClientIsDroppedAfterTheReadTimeoutAndTheNextOneIsServed) {
    MakeServer();
    RawClient stalled(Port());
    // 100 bytes are promised and 6 are sent, so the server waits for the rest until the fixture's
    // read time-out of 300 ms.
    stalled.Send("POST /action HTTP/1.1\r\nContent-Length: 100\r\n\r\n{\"cmd\"");
    const auto start = std::chrono::steady_clock::now();
    HttpAnswer a = CurlRequest(Port(), "/alive");  // waits behind the stalled one
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(a.body, "Appium-QTR Socket Server Ready");
    EXPECT_LT(waited, std::chrono::seconds(3));
    std::string rest;
    // True means that the server closed the connection; a time-out here would give false.
    EXPECT_TRUE(stalled.ReadAll(rest, std::chrono::seconds(2)));
    EXPECT_EQ(rest, "");  // closed without an answer
}

TEST_F(ServerTest, AnIdleConnectionDelaysTheNextRequestByTheHeaderTimeoutOnly) {
    auto settings = Server::CurrentSettings();
    // The two limits lie far apart so that the time measured tells which one ended the idle
    // connection: about 1 second for the headers, 5 for the whole request.
    settings.limits.readTimeout = std::chrono::milliseconds(5000);
    settings.limits.headerTimeout = std::chrono::milliseconds(1000);
    Server::SetSettingsForTests(settings);
    MakeServer();
    RawClient idle(Port());
    ASSERT_TRUE(idle.connected());
    const auto start = std::chrono::steady_clock::now();
    HttpAnswer a = CurlRequest(Port(), "/alive");
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(a.body, "Appium-QTR Socket Server Ready");
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
    // Once the headers are in, the body still has the whole request's time.
    RawClient slow(Port());
    slow.Send("POST /action HTTP/1.1\r\nContent-Length: " + std::to_string(Action("TestEcho").size()) + "\r\n\r\n");
    // 1300 ms is longer than the header limit but well within the request's 5 seconds, so the
    // connection must survive it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    slow.Send(Action("TestEcho"));
    std::string wire;
    // The reading moves to another thread because the echo needs frames and those have to run on
    // this one.
    auto reading = std::async(std::launch::async, [&] { return slow.ReadAll(wire, std::chrono::seconds(5)); });
    for (int i = 0; i < 600 && reading.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready; ++i) Frames(1);
    ASSERT_TRUE(reading.get());
    EXPECT_NE(wire.find(R"({"status":"0","value":""})"), std::string::npos) << wire;
}

// The listener's loop may end by itself (its socket closed) while the pump steps the head job:
// the stop on the listener thread answers the job once with the default error, and the
// command's own late answer is dropped.
TEST_F(ServerTest, AStopOnTheListenerThreadWhileTheJobRunsFinishesTheJobOnce) {
    auto server = MakeServer();
    std::shared_ptr<QTR::Job> job;
    bool sawStop = false;
    // The step runs on the main thread within a frame and stays there until the listener thread
    // has stopped the server. That stop must therefore not wait for the pump, or neither could go
    // on until the loop gives up after some 5 seconds.
    Server::AddCommandClassForTests(plk::test::Scripted("TestStopMidStep", [&](plk::test::ScriptedCommand&) {
        server->Listener()->Stop();
        for (int i = 0; i < 5000 && server->State() != Server::EServerState::STOPPED; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawStop = server->State() == Server::EServerState::STOPPED;
        return std::optional<QTR::JobResponse>(QTR::Responses::StringResponse("late"));
    }));
    // A fresh server registers the extra command when it wakes.
    rt::DestroyImmediate(rt::Ref<rt::GameObject>(server->gameObject().shared_from_this()));
    // The command refers to the variable server, not to an object, so its step acts on this new
    // server.
    server = MakeServer();
    rt::LogCapture log;
    // The job is queued directly, without a client, so the test can keep it and look at it after
    // the server has dropped it.
    job = server->QueueActionRequest(Action("TestStopMidStep"));
    ASSERT_TRUE(job);
    Frames(1);
    EXPECT_TRUE(sawStop);
    // The stop came first, so its error stands and the "late" text returned afterwards is ignored.
    EXPECT_EQ(job->State(), QTR::Job::EState::ERROR);
    EXPECT_EQ(job->Signals(), 1);
    ASSERT_TRUE(job->Response());
    EXPECT_EQ(job->Response()->ToJsonText(), DefaultError());
    EXPECT_EQ(server->QueuedJobs(), 0u);
    EXPECT_EQ(log.Count("Server: Stopped QTR Server"), 1);
    EXPECT_EQ(server->StateTransition(), Server::EServerStateTransition::NONE);
    // A stopped server queues nothing: no job would ever be stepped.
    EXPECT_FALSE(server->QueueActionRequest(Action("TestEcho")));
    // Disable and enable start it again.
    server->gameObject().SetActive(false);
    server->gameObject().SetActive(true);
    // The object stayed active while its server stopped by itself, which is why it had to be
    // disabled before enabling could have an effect.
    EXPECT_EQ(server->State(), Server::EServerState::STARTED);
    EXPECT_EQ(CurlRequest(Port(), "/alive").body, "Appium-QTR Socket Server Ready");
}

TEST_F(ServerTest, ThePumpSkipsAJobThatAStopHasFinished) {
    auto server = MakeServer();
    auto job = server->QueueActionRequest(Action("TestEcho", R"({"text":"never"})"));
    ASSERT_TRUE(job);
    // True says that this call finished the job; had it been finished already, Fail would return
    // false.
    EXPECT_TRUE(job->Fail(QTR::Responses::ErrorResponse()));
    rt::LogCapture log;
    Frames(1);
    // The pump has to look at the state before it steps: the command's work must not run once its
    // client has been answered. The job still leaves the queue in that frame.
    EXPECT_EQ(log.Count("Process.QTR.Tests.TestEcho"), 0);
    EXPECT_EQ(server->QueuedJobs(), 0u);
    EXPECT_EQ(job->Response()->ToJsonText(), DefaultError());
    EXPECT_EQ(job->Signals(), 1);
}

}  // namespace
