// The diagnostics kept ready for a crash-report service: the error hook's rate limits and
// entries, the session table, and the memory-trim listener.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "core/LinuxExt.h"
#include "core/MemoryReporter.h"
#include "core/Platform.h"
#include "core/TraceListener.h"
#include "runtime/kernel/Log.h"
#include "runtime/store/Store.h"
#include "support/EngineFixture.h"

using Vornhale::MemoryReporter;
using Vornhale::Diagnostics::TraceListener;
using LogType = TraceListener::LogType;
using EventLog = TraceListener::EventLog;

namespace {

// The listener, the reporter and the device facts all keep static state, so each test starts and
// ends with a reset of all three. The clock and the reporter capture this fixture, so they must be
// dropped before it is destroyed.
class DiagnosticsTest : public plk::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        TraceListener::Reset();
        MemoryReporter::Reset();
        Vornhale::Native::LinuxExt::Reset();
        // Time stands still unless a test changes now, which makes the window edges exact.
        TraceListener::SetClock([this] { return now; });
        TraceListener::SetReporter([this](const std::string& s) { reports.push_back(s); });
    }
    void TearDown() override {
        TraceListener::Reset();
        MemoryReporter::Reset();
        Vornhale::Native::LinuxExt::Reset();
        EngineTest::TearDown();
    }
    // The tick comes second here but first in the entry; trace and type are fixed, so entries
    // differ only by text and time.
    static EventLog Item(const std::string& text, float tick) { return {tick, text, "trace", "Error"}; }
    static std::vector<std::string> Conditions() {
        std::vector<std::string> out;
        for (const auto& e : TraceListener::queueMsg()) out.push_back(e.condition);
        return out;
    }
    float now = 100;
    std::vector<std::string> reports;
};

TEST_F(DiagnosticsTest, RateLimitsRefuseRepeatsAndBursts) {
    // An identical message twice within 5 s; the third is refused by the duplicate filter.
    EXPECT_TRUE(TraceListener::FilterPolicyAdd(Item("same", now)));
    EXPECT_TRUE(TraceListener::FilterPolicyAdd(Item("same", now)));
    // Two equal entries already lie inside the window, so the third is refused although only two
    // messages are queued.
    EXPECT_FALSE(TraceListener::FilterPolicyAdd(Item("same", now)));
    // Past 5 s the same text is welcome again.
    now += 5.5f;
    // At 105.5 both earlier entries are 5.5 s old and no longer count as repeats.
    EXPECT_TRUE(TraceListener::FilterPolicyAdd(Item("same", now)));

    TraceListener::Reset();
    // The test clock is installed again after the reset, so the second half does not depend on it
    // surviving.
    TraceListener::SetClock([this] { return now; });
    // Five different messages within 5 s; the sixth is refused by the burst filter.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(TraceListener::FilterPolicyAdd(Item("m" + std::to_string(i), now)));
    // The text is new, so the refusal can only come from the number of messages: five are already
    // in the window.
    EXPECT_FALSE(TraceListener::FilterPolicyAdd(Item("m5", now)));
    EXPECT_EQ(TraceListener::queueMsg().size(), 5u);
    // Ten within 20 s: two more bursts of five, 6 s apart, fill the second window.
    now += 6;
    // The first burst was at 105.5 and this one is at 111.5, so the 5 s window is empty again and
    // all five are accepted.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(TraceListener::FilterPolicyAdd(Item("n" + std::to_string(i), now)));
    now += 6;
    // At 117.5 the bursts are 12 s and 6 s old. The 5 s window is empty, but the 20 s window holds
    // ten, so that one refuses.
    EXPECT_FALSE(TraceListener::FilterPolicyAdd(Item("o", now)));
}

TEST_F(DiagnosticsTest, CleanUpForgetsWhatNoFilterCountsAnyMore) {
    for (int i = 0; i < 4; ++i) TraceListener::FilterPolicyAdd(Item("a" + std::to_string(i), now));
    now += 6;  // older than the 5 s window, newer than the others
    TraceListener::FilterPolicyRemove();
    // The entries are 6 s old, past the shortest window but still counted by a longer one, so
    // removing them now would weaken that limit.
    EXPECT_EQ(Conditions(), (std::vector<std::string>{"a0", "a1", "a2", "a3"}));
    now += 320;  // older than every window
    TraceListener::FilterPolicyRemove();
    EXPECT_TRUE(TraceListener::queueMsg().empty());

    // A duration filter keeps its newest `count` messages inside its window, oldest first.
    std::vector<EventLog> queue;
    for (int i = 0; i < 4; ++i) queue.push_back(Item("q" + std::to_string(i), 10.0f + i));
    // The old entry goes in front because the queue is ordered oldest first.
    queue.insert(queue.begin(), Item("old", 0));
    // With a 5 s window at time 14, entries from tick 9 on are inside: q0 to q3, at 10 to 13. The
    // newest two stay and q0 and q1 go. The entry at tick 0 lies outside the window, so this
    // filter leaves it alone.
    TraceListener::Filter{5, 2, TraceListener::FilterType::Duration}.Remove(queue, 14);
    std::vector<std::string> kept;
    for (auto& e : queue) kept.push_back(e.condition);
    EXPECT_EQ(kept, (std::vector<std::string>{"old", "q2", "q3"}));
}

TEST_F(DiagnosticsTest, TheLogHookQueuesErrorsWithTheirTypes) {
    TraceListener::Connect();
    EXPECT_TRUE(TraceListener::IsConnected());
    rt::Log::Info("just a line");
    rt::Log::Warning("a warning");
    rt::Log::Error("NullReference: the board is missing");
    rt::Log::Error("Exception in a handler: bad value");
    // The handler is called directly here, since the plain log calls above pass neither a trace
    // nor a type.
    TraceListener::OnLogCallbackHandler("Assertion failed: x > 0\nat Board.cpp:12", "given trace", LogType::Assert);

    const auto queue = TraceListener::queueMsg();
    // The info line and the warning are not queued, which leaves the two errors and the assertion.
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[0].condition, "NullReference: the board is missing");
    EXPECT_EQ(queue[0].type, "Error");
    EXPECT_FALSE(queue[0].stacktrace.empty()) << "an empty trace is replaced by the current one";
    EXPECT_EQ(queue[0].tick, 100);
    // This was logged by the same call as the first error, so the type was taken from the text.
    EXPECT_EQ(queue[1].type, "Exception");
    EXPECT_EQ(queue[2].condition, "Assertion failed: x > 0");  // an assertion's first line only
    EXPECT_EQ(queue[2].stacktrace, "given trace");
    EXPECT_EQ(queue[2].type, "Assert");
    // A report is the part before the first colon, a dot, then the rest, with spaces turned into
    // underscores and a pair of brackets added.
    EXPECT_EQ(reports, (std::vector<std::string>{"NullReference.the_board_is_missing()",
                                                 "Exception_in_a_handler.bad_value()", "Assertion_failed.x_>_0()"}));
    EXPECT_EQ(queue[2].ToString(), "100:Assert\r\nAssertion failed: x > 0\r\ngiven trace");

    TraceListener::Disconnect();
    rt::Log::Error("after");
    EXPECT_EQ(TraceListener::queueMsg().size(), 3u);
}

TEST_F(DiagnosticsTest, TheHookIsNotConnectedUnlessAskedAndLeavesOtherSinksAlone) {
    EXPECT_FALSE(TraceListener::IsConnected());
    rt::LogCapture log;
    rt::Log::Error("NullReference: x");
    EXPECT_TRUE(TraceListener::queueMsg().empty());
    TraceListener::Connect();
    TraceListener::Connect();  // once only
    rt::Log::Error("E: y");
    // Two equal messages would pass the duplicate filter, so a hook connected twice would show up
    // here as two entries.
    EXPECT_EQ(TraceListener::queueMsg().size(), 1u);
    // The capture sees the line from before the connection and the one after it, so connecting
    // replaces no other sink.
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"NullReference: x", "E: y"}));
}

TEST_F(DiagnosticsTest, UncaughtFailuresOfTheBaseClassOnly) {
    TraceListener::OnUnresolvedExceptionHandler(std::make_exception_ptr(std::exception()));
    // A derived exception, a thrown number and a null pointer must all be ignored, so only the
    // first call leaves an entry.
    TraceListener::OnUnresolvedExceptionHandler(std::make_exception_ptr(std::runtime_error("derived")));
    TraceListener::OnUnresolvedExceptionHandler(std::make_exception_ptr(42));
    TraceListener::OnUnresolvedExceptionHandler(nullptr);
    const auto queue = TraceListener::queueMsg();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].type, "Exception");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(queue[0].stacktrace.rfind("std::exception: ", 0), 0u);
}

TEST_F(DiagnosticsTest, MessagePartsSplitAtTheFirstDelimiter) {
    using P = std::pair<std::string, std::string>;
    // Only the first colon splits, so the second stays in the text; both parts are trimmed.
    EXPECT_EQ(TraceListener::GetMessageParts(" Name : text: more ", ':'), (P{"Name", "text: more"}));
    // Without a delimiter the whole message becomes the second part and a default name fills the
    // first.
    EXPECT_EQ(TraceListener::GetMessageParts("no delimiter", ':'), (P{"Exception", "no delimiter"}));
    EXPECT_EQ(TraceListener::Summary("plain text"), "Exception.plain_text()");
}

TEST_F(DiagnosticsTest, TheSessionTableIsMadeOnce) {
    rt::LogCapture log;
    TraceListener::AddDefaultTable("level", "3");
    EXPECT_TRUE(log.Contains("AddDefaultTable defaultTable is null : level/3"));
    // Adding before Init only logs the pair; it does not create the table.
    EXPECT_FALSE(TraceListener::defaultTable());

    rt::Calendar::SetFixed(
        rt::Calendar::TimePoint(std::chrono::milliseconds(1709622489123)));  // 2024-03-05 07:08:09.123
    TraceListener::Init({{"build", "r1"}, {"session", "given"}});
    auto table = TraceListener::defaultTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->at("startup"), "2024-03-05 07:08:09.123");
    EXPECT_EQ(table->at("session"), "given");  // the parameters overwrite
    EXPECT_EQ(table->at("build"), "r1");

    TraceListener::Init({{"build", "r2"}});  // changes nothing
    TraceListener::AddDefaultTable("level", "4");
    table = TraceListener::defaultTable();
    EXPECT_EQ(table->at("build"), "r1");
    EXPECT_EQ(table->at("level"), "4");
    // The four entries are startup, session, build and level: the second Init added none.
    EXPECT_EQ(table->size(), 4u);

    TraceListener::Reset();
    TraceListener::Init();
    // With no parameters the session is a generated id, so only its form can be checked.
    EXPECT_TRUE(std::regex_match(TraceListener::defaultTable()->at("session"),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
}

TEST_F(DiagnosticsTest, InitInTheEuMigratesTheOlderTermsAgreement) {
    auto facts = Vornhale::Native::LinuxExt::Facts();
    // The facts are copied, changed in one field and set back whole, so the others keep their
    // values.
    facts.localeId = "DE";
    Vornhale::Native::LinuxExt::SetFacts(facts);
    rt::Store::SetInt("GDPR_Agreed", 1);
    TraceListener::Init();
    // The older agreement is an integer and the newer one a string, so 1 has to be stored as yes.
    EXPECT_EQ(rt::Store::GetString("TOS_Agreed"), "yes");
}

TEST_F(DiagnosticsTest, MemoryReporterStartsOnceAndLogsEachTrim) {
    rt::LogCapture log;
    EXPECT_EQ(MemoryReporter::Instance(), nullptr);
    MemoryReporter::StartReporting();
    Vornhale::MemoryListener* listener = MemoryReporter::Instance();
    ASSERT_NE(listener, nullptr);
    MemoryReporter::StartReporting();
    EXPECT_TRUE(log.Contains("MemoryReporter aleady running..."));
    // The second start only logs; the pointer is unchanged, so no new listener replaced the first.
    EXPECT_EQ(MemoryReporter::Instance(), listener);

    listener->onTrimMemory(15, "123");
    const int64_t total = MemoryReporter::SystemMemoryMB();
    EXPECT_GT(total, 0);
    // The total is read from the running machine, so the expected line holds whatever memory it
    // has.
    EXPECT_TRUE(log.Contains("MemoryReporter.OnTrimMemory(15) : 123/" + std::to_string(total) + "mb"));
}

}  // namespace
