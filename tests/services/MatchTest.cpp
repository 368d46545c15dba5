// The two-player match over a scripted transport: the packet codec's known types both ways and
// what it refuses, the ready, play, finish and rematch exchanges, closing, and the topic stubs.
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include <random>

#include "../../fuzz/match_packet_fuzz.h"
#include "runtime/kernel/Log.h"
#include "services/Match.h"
#include "services/TopicSubscription.h"
#include "support/EngineFixture.h"

namespace {

using namespace Vornhale::MultiPlayer;
using STATE = MatchImplBase::STATE;

// A transport that keeps every packet it is asked to send as bytes, answers the connection
// attempt only when told, and hands the test's bytes to the match as packets received.
class ScriptedTransport : public MatchImplBase {
public:
    // The first byte of each packet is the command and the rest is the encoded message.
    std::vector<std::vector<uint8_t>> sent;
    std::vector<int> opened;  // game variants asked for
    // The opponent flag of each close that reached the transport.
    std::vector<bool> closed;

    std::string TypeName() const override { return "Test.ScriptedTransport"; }
    // The opponent's side of the wire.
    bool Receive(PACKET command, const Message& message) {
        // Goes through the real encoder and the byte entry point, so a test packet meets the same
        // checks as one from the wire. False means that the match refused it.
        return OnRecvPacket(MatchCodec::ObjectToByteArray(command, message));
    }
    // The command and message of the n-th packet sent, read back through the codec.
    std::pair<uint8_t, Message> Sent(size_t n) const {
        // Throws when fewer packets were sent, so a missing packet fails the test instead of
        // reading past the end.
        const auto& bytes = sent.at(n);
        auto m = MatchCodec::ByteArrayToObject(bytes);
        // A packet that can't be decoded comes back as a default Message beside its real command
        // byte.
        return {bytes.at(0), m ? *m : Message{}};
    }

protected:
    // Only notes the request. The match stays in OPEN until the test calls OnOpenInternal with the
    // answer.
    void OpenImpl(int gameVariant, const Match::OpenCallback&) override { opened.push_back(gameVariant); }
    void CloseImpl(bool opponent) override { closed.push_back(opponent); }
    void SendInternalImpl(PACKET command, const Message& message) override {
        sent.push_back(MatchCodec::ObjectToByteArray(command, message));
    }
};

class MatchTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The match state is static and shared by all tests, so it is cleared before the new
        // transport goes in.
        Match::Reset();
        // The fixture and the facade both hold this transport, so it outlives a test that replaces
        // the active one.
        transport = std::make_shared<ScriptedTransport>();
        Match::SetActive(transport);
        sink_ = rt::Log::AddSink([this](const rt::LogLine& l) { log.push_back(l.text); });
    }
    void TearDown() override {
        // The sink captures this fixture, so it must be gone before the fixture is destroyed.
        rt::Log::RemoveSink(sink_);
        Match::Reset();
        EngineTest::TearDown();
    }
    // An opened match, master or not.
    void Opened(bool master) {
        Match::SetIsMaster(master);
        Match::Open(3, [this](bool ok) { openResults.push_back(ok); });
        // Plays the transport's part and answers the attempt, which takes the state from OPEN to
        // OPENED.
        transport->OnOpenInternal(true);
    }
    // Both sides ready: own Ready first, then the opponent's packet.
    void Playing(bool master) {
        Opened(master);
        // Own Ready is the first packet sent, so Sent(0) is READY and a test's first message after
        // Playing is Sent(1).
        Match::Ready(me, {11, 3}, [this](const Match::User& u, const Message& m) {
            readyUsers.push_back(u.userData);
            readyMessages.push_back(m);
        });
        // The opponent's packet completes the pair, so the match is in PLAY when this returns.
        transport->Receive(PACKET::READY, ReadyPacket{them, {22, 3}});
    }

    std::shared_ptr<ScriptedTransport> transport;
    std::vector<std::string> log;
    std::vector<bool> openResults;
    std::vector<UserData> readyUsers;
    std::vector<Message> readyMessages;
    const UserData me{"Ann", 12};
    const UserData them{"Bo", 40};

private:
    int sink_ = 0;
};

// --- the codec -------------------------------------------------------------------------------

TEST_F(MatchTest, EveryKnownMessageTypeCrossesTheWireUnchanged) {
    // The numbers include both ends of the 32-bit int; the lowest is written as a subtraction
    // because its positive literal doesn't fit an int. The fractions are exact in binary, so the
    // floats can be compared for equality.
    struct Case {
        PACKET command;
        Message message;
    } cases[] = {
        {PACKET::READY, ReadyPacket{{"Ann \"the\" ace", -5}, {2147483647, -2147483647 - 1}}},
        {PACKET::PLAY, PlayMessage{7, -33.25f, 1200}},
        {PACKET::FIN, FinishMessage{990, true}},
        {PACKET::REQFIN, FinishMessage{0, false}},
        {PACKET::REMATCH, int32_t{2}},
        {PACKET::PLAY, UserData{"\xed\x95\x9c\xea\xb8\x80", 1}},  // written as any type; read back as it
        {PACKET::PLAY, ReadyMessage{5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(TypeNameOf(c.message)));
        const auto bytes = MatchCodec::ObjectToByteArray(c.command, c.message);
        ASSERT_GT(bytes.size(), 1u);
        EXPECT_EQ(bytes[0], static_cast<uint8_t>(c.command));
        // The codec doesn't check that the message type suits the command: UserData under PLAY
        // reads back here. That fit is tested on the receiving side, in a later test.
        const auto back = MatchCodec::ByteArrayToObject(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c.message);
    }
}

TEST_F(MatchTest, TheReaderRefusesWhatIsNotOneOfItsTypes) {
    // Puts a valid command byte before hand-written JSON, so a refusal comes from the body alone.
    auto packet = [](const std::string& json) {
        std::vector<uint8_t> b{static_cast<uint8_t>(PACKET::PLAY)};
        b.insert(b.end(), json.begin(), json.end());
        return b;
    };
    const auto good = MatchCodec::ObjectToByteArray(PACKET::PLAY, PlayMessage{1, 2, 3});
    // Each body breaks one rule. 4294967296 is 2 to the power 32, which would turn into 0 if it
    // were cut to 32 bits, and 1e300 is far above the largest float, about 3.4e38. The deep
    // nesting must end in a refusal too, not in an exhausted stack.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"an unknown type", packet(R"({"$type":"System.Diagnostics.Process","FileName":"sh"})")},
        {"no type", packet(R"({"turn":1,"angle":2,"score":3})")},
        {"a type that is not text", packet(R"({"$type":3})")},
        {"not an object", packet(R"([1,2,3])")},
        {"a member missing", packet(R"({"$type":"MatchPlayMessage","turn":1,"angle":2})")},
        {"a member of the wrong kind", packet(R"({"$type":"MatchPlayMessage","turn":"1","angle":2,"score":3})")},
        {"an int past 32 bits", packet(R"({"$type":"Int32","value":4294967296})")},
        {"a float past its range", packet(R"({"$type":"MatchPlayMessage","turn":1,"angle":1e300,"score":3})")},
        {"a ready packet holding another type",
         packet(R"({"$type":"MatchImplBase+ReadyPacket","userData":{"$type":"Int32","value":1},)"
                R"("message":{"$type":"MatchReadyMessage","seed":1,"gameVariant":2}})")},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 3)},
        {"only the command", std::vector<uint8_t>(good.begin(), good.begin() + 1)},
        {"nothing", {}},
        {"deeply nested", packet(std::string(5000, '[') + std::string(5000, ']'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(MatchCodec::ByteArrayToObject(c.bytes));
        // The match's entry point must refuse the same bytes, not only the codec.
        EXPECT_FALSE(transport->OnRecvPacket(c.bytes));
    }
    // The uncut packet is read, so the "cut short" case fails because of its three lost bytes and
    // nothing else.
    EXPECT_TRUE(MatchCodec::ByteArrayToObject(good));
}

TEST_F(MatchTest, MutatedAndRandomPacketsAreReadOrRefusedWithoutHarm) {
    // A fixed seed gives the same packets on each run, so the index printed on a failure is enough
    // to repeat it.
    std::mt19937 gen(20261227);
    const std::vector<uint8_t> seeds[] = {
        MatchCodec::ObjectToByteArray(PACKET::READY, ReadyPacket{{"Ann", 3}, {9, 1}}),
        MatchCodec::ObjectToByteArray(PACKET::PLAY, PlayMessage{1, 2.5f, 3}),
        MatchCodec::ObjectToByteArray(PACKET::REMATCH, int32_t{1}),
    };
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint8_t> bytes = seeds[static_cast<size_t>(i) % std::size(seeds)];
        switch (i % 3) {
            case 0:  // a few bytes changed
                for (int k = 0; k < 3; ++k) bytes[gen() % bytes.size()] = static_cast<uint8_t>(gen());
                break;
            case 1:  // cut anywhere
                // The remainder is below the old size, so at least one byte goes and the packet
                // may become empty.
                bytes.resize(gen() % bytes.size());
                break;
            default:  // noise
                // Sizes run from 0 to 63 bytes, so empty input is possible here as well.
                bytes.resize(gen() % 64);
                for (auto& b : bytes) b = static_cast<uint8_t>(gen());
        }
        ASSERT_TRUE(plk::fuzz::RunMatchPacketCase(bytes.data(), bytes.size())) << i;
    }
}

// --- the exchanges ---------------------------------------------------------------------------

TEST_F(MatchTest, OpeningAsksTheTransportAndAnswersWithItsResult) {
    Match::Open(4, [this](bool ok) { openResults.push_back(ok); });
    // Open only starts the attempt; IsOpen stays false until the transport reports success.
    EXPECT_EQ(MatchImplBase::State(), STATE::OPEN);
    EXPECT_FALSE(Match::IsOpen());
    EXPECT_THAT(transport->opened, testing::ElementsAre(4));
    EXPECT_EQ(Match::gameVariant, 4);
    transport->OnOpenInternal(true);
    EXPECT_EQ(MatchImplBase::State(), STATE::OPENED);
    EXPECT_TRUE(Match::IsOpen());
    EXPECT_THAT(openResults, testing::ElementsAre(true));
    EXPECT_THAT(log, testing::Contains("Match101.Set state called : OPEN->OPENED"));
    transport->OnOpenInternal(true);  // the callback was used once
    EXPECT_EQ(openResults.size(), 1u);

    // Opening again needs no Close in between. The failed answer then takes the state to NONE
    // rather than back to OPENED.
    Match::Open(1, [this](bool ok) { openResults.push_back(ok); });
    transport->OnOpenInternal(false);
    EXPECT_EQ(MatchImplBase::State(), STATE::NONE);
    EXPECT_THAT(openResults, testing::ElementsAre(true, false));
    EXPECT_EQ(Match::TypeName(), "Test.ScriptedTransport");
}

TEST_F(MatchTest, OwnReadyFirstWaitsForTheOpponentsPacketAndThenCallsAtOnce) {
    Opened(true);
    Match::Ready(me, {11, 3}, [this](const Match::User& u, const Message& m) {
        readyUsers.push_back(u.userData);
        readyMessages.push_back(m);
    });
    // READY means that the own side is ready and the opponent's packet hasn't come yet.
    EXPECT_EQ(MatchImplBase::State(), STATE::READY);
    EXPECT_TRUE(Match::Me.ready);
    // The packet carries the user data together with the ready message, so the opponent learns
    // both at once.
    auto [command, message] = transport->Sent(0);
    EXPECT_EQ(command, static_cast<uint8_t>(PACKET::READY));
    EXPECT_EQ(message, Message(ReadyPacket{me, {11, 3}}));
    EXPECT_TRUE(readyUsers.empty());

    EXPECT_TRUE(transport->Receive(PACKET::READY, ReadyPacket{them, {22, 3}}));
    EXPECT_EQ(MatchImplBase::State(), STATE::PLAY);
    EXPECT_THAT(readyUsers, testing::ElementsAre(them));
    // The callback gets only the inner ReadyMessage; the user data arrives separately, through the
    // User argument.
    EXPECT_THAT(readyMessages, testing::ElementsAre(Message(ReadyMessage{22, 3})));
    EXPECT_EQ(Match::Opponent.userData, them);
}

TEST_F(MatchTest, TheOpponentsReadyFirstCallsBackOneFrameAfterOwnReady) {
    Opened(false);
    transport->Receive(PACKET::READY, ReadyPacket{them, {22, 3}});
    // An early packet doesn't move the state. It is kept in Opponent until the own side is ready.
    EXPECT_EQ(MatchImplBase::State(), STATE::OPENED);
    EXPECT_TRUE(Match::Opponent.ready);
    Match::Ready(me, {11, 3}, [this](const Match::User& u, const Message& m) {
        readyUsers.push_back(u.userData);
        readyMessages.push_back(m);
    });
    // The state changes inside Ready, but the callback doesn't run there, so the caller finishes
    // its own call first. In the other order the callback runs as the packet arrives.
    EXPECT_EQ(MatchImplBase::State(), STATE::PLAY);
    EXPECT_TRUE(readyUsers.empty());
    // Two frames leave room for a callback that is put off to the next one.
    Frames(2);
    EXPECT_THAT(readyUsers, testing::ElementsAre(them));
    EXPECT_THAT(readyMessages, testing::ElementsAre(Message(ReadyMessage{22, 3})));
}

TEST_F(MatchTest, PlayMessagesGoOutAsPlayAndComeInThroughTheFacade) {
    Playing(true);
    std::vector<Message> sentEvents, received;
    Match::OnSend.Add([&](const Message& m) { sentEvents.push_back(m); });
    Match::OnRecv.Add([&](const Message& m) { received.push_back(m); });
    // Sending raises OnSend on this side as well as passing the packet to the transport.
    Match::Send({3, 12.5f, 400});
    EXPECT_EQ(transport->Sent(1).first, static_cast<uint8_t>(PACKET::PLAY));
    EXPECT_THAT(sentEvents, testing::ElementsAre(Message(PlayMessage{3, 12.5f, 400})));
    transport->Receive(PACKET::PLAY, PlayMessage{4, -8, 500});
    EXPECT_THAT(received, testing::ElementsAre(Message(PlayMessage{4, -8, 500})));
}

TEST_F(MatchTest, AMessageThatDoesNotFitItsCommandOrAnUnknownCommandIsDropped) {
    Playing(true);
    std::vector<Message> received, finished;
    Match::OnRecv.Add([&](const Message& m) { received.push_back(m); });
    Match::OnFin.Add([&](const Message& m) { finished.push_back(m); });
    // Remembered to show at the end that none of the refused packets caused a reply.
    const size_t sent = transport->sent.size();
    EXPECT_FALSE(transport->Receive(PACKET::PLAY, FinishMessage{1, true}));
    EXPECT_FALSE(transport->Receive(PACKET::FIN, PlayMessage{1, 2, 3}));
    EXPECT_FALSE(transport->Receive(PACKET::REMATCH, ReadyMessage{1, 2}));
    // A rematch answer is yes (1) or no (2); another value taken in would stall the rematch.
    for (int32_t answer : {0, 3, -1, 7, 2147483647})
        EXPECT_FALSE(transport->Receive(PACKET::REMATCH, answer)) << answer;
    EXPECT_FALSE(transport->Receive(PACKET::READY, UserData{"x", 1}));
    auto bytes = MatchCodec::ObjectToByteArray(PACKET::PLAY, PlayMessage{1, 2, 3});
    // The body stays a valid PlayMessage, so only the unknown command can be the cause of the
    // refusal.
    bytes[0] = 9;
    EXPECT_FALSE(transport->OnRecvPacket(bytes));
    // This entry takes a message that is already decoded and returns nothing, so the unknown
    // command 0 shows only in the unchanged state below.
    transport->OnRecvInternal(0, PlayMessage{1, 2, 3});
    // A transport that decodes by itself is held to the same fit.
    transport->OnRecvInternal(static_cast<uint8_t>(PACKET::FIN), PlayMessage{1, 2, 3});
    // An empty message under READY must not replace the opponent's data or state.
    transport->OnRecvInternal(static_cast<uint8_t>(PACKET::READY), Message{});
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(MatchImplBase::State(), STATE::PLAY);
    // Zero stands for no answer yet, which is why it is no valid answer on the wire.
    EXPECT_EQ(Match::Opponent.rematchAnswer, 0);
    EXPECT_EQ(transport->sent.size(), sent);
}

TEST_F(MatchTest, TheMasterFinishesAndTheOtherSideAsksItTo) {
    // Only the master can end a match. Its Fin sends FIN and finishes at once, while the other
    // side sends REQFIN and stays in PLAY until the master's FIN arrives.
    struct Case {
        bool master;
        PACKET expectSent;
        STATE after;
    } cases[] = {{true, PACKET::FIN, STATE::FIN}, {false, PACKET::REQFIN, STATE::PLAY}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.master ? "master" : "other");
        // Each case needs a fresh match and transport, since the case before it ended in FIN.
        Match::Reset();
        transport = std::make_shared<ScriptedTransport>();
        Match::SetActive(transport);
        Playing(c.master);
        std::vector<Message> finished;
        Match::OnFin.Add([&](const Message& m) { finished.push_back(m); });
        Match::Fin({700, true});
        EXPECT_EQ(transport->Sent(transport->sent.size() - 1).first, static_cast<uint8_t>(c.expectSent));
        EXPECT_EQ(MatchImplBase::State(), c.after);
        EXPECT_EQ(finished.size(), c.master ? 1u : 0u);
        if (!c.master) {  // the master's FIN ends it
            transport->Receive(PACKET::FIN, FinishMessage{700, true});
            EXPECT_EQ(MatchImplBase::State(), STATE::FIN);
            EXPECT_THAT(finished, testing::ElementsAre(Message(FinishMessage{700, true})));
        }
    }
}

TEST_F(MatchTest, TheMasterAnswersAFinishRequestOnceAndWarnsOfALateOne) {
    Playing(true);
    std::vector<Message> finished;
    Match::OnFin.Add([&](const Message& m) { finished.push_back(m); });
    // The request makes the master finish as if it had called Fin itself: it raises OnFin, sends
    // FIN and changes state.
    transport->Receive(PACKET::REQFIN, FinishMessage{300, false});
    EXPECT_EQ(MatchImplBase::State(), STATE::FIN);
    EXPECT_EQ(transport->Sent(transport->sent.size() - 1).first, static_cast<uint8_t>(PACKET::FIN));
    // Both sides may want to end at nearly the same time, so a second request is harmless: one log
    // line and no second OnFin.
    transport->Receive(PACKET::REQFIN, FinishMessage{300, false});
    EXPECT_EQ(finished.size(), 1u);
    // Contains compares whole lines, so the odd spelling is part of what is expected and must
    // match the logged text exactly.
    EXPECT_THAT(log, testing::Contains("Match101.OnRealTimeMessageReceived : packet.reqfin dupplicatedFIN"));
}

TEST_F(MatchTest, RematchSettlesWhenBothAnswersAreKnown) {
    // The result is yes only when both said yes. With mine true and theirs 2 it is no, and with
    // mine false and theirs 1 it is no as well.
    struct Case {
        bool mine;
        int32_t theirs;
        bool theirsFirst;
        bool result;
    } cases[] = {{true, 1, false, true}, {true, 1, true, true}, {true, 2, false, false}, {false, 1, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mine) + "/" + std::to_string(c.theirs) + (c.theirsFirst ? " theirs first" : ""));
        Match::Reset();
        transport = std::make_shared<ScriptedTransport>();
        Match::SetActive(transport);
        Playing(true);
        std::vector<bool> results;
        if (c.theirsFirst) transport->Receive(PACKET::REMATCH, c.theirs);
        Match::ReMatch(c.mine, [&](bool ok) { results.push_back(ok); });
        // On the wire yes is 1 and no is 2, which leaves 0 free for an answer not given.
        EXPECT_EQ(transport->Sent(transport->sent.size() - 1).second, Message(int32_t{c.mine ? 1 : 2}));
        // When the opponent answered first, ReMatch settles within the call and REMATCH is already
        // left by the time it returns. Otherwise the match waits there and the callback hasn't
        // run.
        if (!c.theirsFirst) {
            EXPECT_EQ(MatchImplBase::State(), STATE::REMATCH);
            EXPECT_TRUE(results.empty());
            transport->Receive(PACKET::REMATCH, c.theirs);
        }
        EXPECT_THAT(results, testing::ElementsAre(c.result));
        // Either result leads back to OPENED. The connection stays, and a new Ready exchange can
        // begin.
        EXPECT_EQ(MatchImplBase::State(), STATE::OPENED);
        // Flags left over from the last round would make the next one start, or settle a rematch,
        // before both sides had answered.
        for (const Match::User* u : {&Match::Me, &Match::Opponent}) {
            EXPECT_FALSE(u->ready);
            EXPECT_EQ(u->rematchAnswer, 0);
        }
    }
}

TEST_F(MatchTest, CloseAnswersTheOpenCallbackRaisesOnCloseOnceAndForgetsTheCallbacks) {
    // The transport never answers this attempt, so the open callback is still waiting when Close
    // comes.
    Match::Open(2, [this](bool ok) { openResults.push_back(ok); });
    std::vector<bool> closes;
    Match::OnClose.Add([&](bool opponent) { closes.push_back(opponent); });
    const size_t lines = log.size();
    Match::Close(true);
    EXPECT_EQ(MatchImplBase::State(), STATE::NONE);
    // Close answers the waiting callback with false, so the caller isn't left without a result.
    EXPECT_THAT(openResults, testing::ElementsAre(false));
    EXPECT_THAT(closes, testing::ElementsAre(true));
    EXPECT_THAT(transport->closed, testing::ElementsAre(true));
    EXPECT_EQ(log.size(), lines);  // no state line for a close
    // The state is already NONE, so a second close reaches neither the handlers nor the transport.
    Match::Close(false);
    EXPECT_EQ(closes.size(), 1u);
    EXPECT_EQ(transport->closed.size(), 1u);
    // A late success from the transport finds no callback, because Close has used and dropped it.
    transport->OnOpenInternal(true);
    EXPECT_EQ(openResults.size(), 1u);
}

TEST_F(MatchTest, ANewImplementationTakesTheFacadesRelaysFromTheOld) {
    std::vector<Message> received;
    // Added once on the facade, before the change of transport; it keeps working without being
    // added again.
    Match::OnRecv.Add([&](const Message& m) { received.push_back(m); });
    auto next = std::make_shared<ScriptedTransport>();
    Match::SetActive(next);
    // The old transport is still alive through the fixture and can receive, but its messages no
    // longer reach the facade. Only the packet with turn 2 arrives.
    transport->Receive(PACKET::PLAY, PlayMessage{1, 0, 0});
    next->Receive(PACKET::PLAY, PlayMessage{2, 0, 0});
    EXPECT_THAT(received, testing::ElementsAre(Message(PlayMessage{2, 0, 0})));
    // Without an implementation opening answers no at once.
    Match::SetActive(nullptr);
    Match::Open(1, [this](bool ok) { openResults.push_back(ok); });
    EXPECT_THAT(openResults, testing::ElementsAre(false));
}

// A transport that notes when it is destroyed and when it is asked to close or send, in one
// list outside itself, so the order shows whether it was still alive when used.
class DisposableTransport : public ScriptedTransport {
public:
    // Static, so that the destructor can still write to it and the test can read it after the
    // transport is gone.
    static inline std::vector<std::string> events;
    bool closeOnSend = false;  // a send that finds the connection gone
    ~DisposableTransport() override { events.push_back("destroyed"); }

protected:
    void CloseImpl(bool opponent) override {
        // Noted before the base class does its work, so the order in the list is the order of the
        // calls.
        events.push_back("closed");
        ScriptedTransport::CloseImpl(opponent);
    }
    void SendInternalImpl(PACKET command, const Message& message) override {
        events.push_back("sent");
        ScriptedTransport::SendInternalImpl(command, message);
        // Closes while the facade's Send is still running, which is the deepest nesting tested:
        // send, close, handler, uninstall.
        if (closeOnSend) Close(true);
    }
};

// The facade is the transport's only owner and a handler of the call uninstalls it: the
// transport must outlive the call that raised the handler (the sanitizers' build reports the
// use after free; the plain build sees a close or send after the destruction).
TEST_F(MatchTest, AHandlerThatUninstallsTheTransportDoesNotFreeItMidCall) {
    // In each expected list "destroyed" comes last, so the transport lives until its outermost
    // call is done. The finish case has no "closed" entry, because Reset lets go of the transport
    // without closing it.
    struct Case {
        const char* what;
        void (*act)();
        bool closeOnSend;
        std::vector<std::string> events;
    } cases[] = {
        {"close, OnClose uninstalls", [] { Match::Close(false); }, false, {"closed", "destroyed"}},
        {"finish, OnFin resets", [] { Match::Fin({5, true}); }, false, {"sent", "destroyed"}},
        {"a send that closes, OnClose uninstalls", [] { Match::Send({1, 0, 0}); }, true,
         {"sent", "closed", "destroyed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Match::Reset();
        // Drops the fixture's hold on the transport of the test set-up or of the previous case.
        transport.reset();
        {
            auto only = std::make_shared<DisposableTransport>();
            Match::SetActive(only);
            transport = only;
            Playing(true);
            // Set only after Playing, because Playing sends a READY packet that would otherwise
            // close the match too early.
            only->closeOnSend = c.closeOnSend;
        }
        transport.reset();  // the facade holds the last reference
        // Proves the premise of the test: with a second owner the transport would survive and the
        // order would show nothing.
        ASSERT_EQ(Match::impl().use_count(), 1);
        // Playing has already noted a "sent" for its READY packet, which isn't part of the
        // expected order.
        DisposableTransport::events.clear();
        // The handlers release the facade's only reference while the transport's own method is
        // still on the stack.
        Match::OnClose.Add([](bool) { Match::SetActive(nullptr); });
        Match::OnFin.Add([](const Message&) { Match::Reset(); });
        c.act();
        EXPECT_EQ(DisposableTransport::events, c.events);
        EXPECT_FALSE(Match::impl());
    }
    // The list is static and would otherwise carry over into later use.
    DisposableTransport::events.clear();
}

TEST(TopicSubscription, TheDeviceFormDoesNothingAndTheMemoryFormRemembers) {
    auto device = VHCommon::TopicSubscription::Create();
    // Create is expected to give the device form here; the memory form is made directly below.
    ASSERT_TRUE(dynamic_cast<VHCommon::DeviceTopicSubscription*>(device.get()));
    // The device form shows no result to compare, so these calls only need to return.
    device->Subscribe("news");
    device->DoAction();
    VHCommon::MemoryTopicSubscription memory;
    memory.Subscribe("news");
    // Leaving a topic that was never joined is still recorded, as false.
    memory.UnSubscribe("sale");
    memory.UnSubscribe("news");
    memory.Subscribe("quest");
    // One entry per topic, in key order, holding the last call: "news" was joined and then left,
    // so it is false.
    EXPECT_THAT(memory.topics, testing::ElementsAre(testing::Pair("news", false), testing::Pair("quest", true),
                                                    testing::Pair("sale", false)));
}

}  // namespace
