/*
 * Checks the three ways a log line can go: to registered sinks, to standard error, or nowhere when
 * the log is disabled. LogCapture acts as a sink and keeps the bare text with its level, while
 * standard error adds prefixes and escapes control characters. The two switches are global, so the
 * fixture sets them before and after each test, and a test turns standard error on only while it
 * is capturing it.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "runtime/kernel/Log.h"

using namespace rt;

namespace {

// Needs no engine, so it builds on the plain test class. Standard error is off by default here to
// keep logged lines out of the test output.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        Log::SetEnabled(true);
    }
    void TearDown() override {
        Log::SetStderr(false);
        Log::SetEnabled(true);
    }
};

TEST_F(LogTest, CaptureGetsBareTextWithLevel) {
    LogCapture cap;
    Log::Info("one");
    Log::Warning("two");
    Log::Error("three");
    auto lines = cap.lines();
    // Stops the test here if the count is wrong, since the lines below index into the list.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[1].level, LogLevel::Warning);
    EXPECT_EQ(lines[2].level, LogLevel::Error);
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"one", "two", "three"}));
}

TEST_F(LogTest, StandardErrorPrefixesWarningsAndErrorsOnly) {
    struct Case {
        LogLevel level;
        const char* expected;
    } cases[] = {
        {LogLevel::Info, "Loaded 3 levels\n"},
        {LogLevel::Warning, "Warning: Loaded 3 levels\n"},
        {LogLevel::Error, "Error: Loaded 3 levels\n"},
    };
    for (const auto& c : cases) {
        Log::SetStderr(true);
        ::testing::internal::CaptureStderr();
        Log::Write(c.level, "Loaded 3 levels");
        std::string out = ::testing::internal::GetCapturedStderr();
        Log::SetStderr(false);
        EXPECT_EQ(out, c.expected);
    }
    ::testing::internal::CaptureStderr();
    Log::Error("quiet");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// The switch is the game's debug log: a failed save or a missing resource must still be said.
TEST_F(LogTest, DisabledLogDropsInformationButWarningsAndErrorsStillReachEverySink) {
    // The capture stays registered throughout, so it shows that the switch filters by level for
    // sinks and standard error alike. Only the information line logged while disabled is missing
    // at the end.
    LogCapture cap;
    Log::SetStderr(true);
    Log::SetEnabled(false);
    ::testing::internal::CaptureStderr();
    Log::Info("dropped");
    Log::Warning("kept warning");
    Log::Error("kept error");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Warning: kept warning\nError: kept error\n");
    Log::SetEnabled(true);
    Log::SetStderr(false);
    Log::Info("kept");
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"kept warning", "kept error", "kept"}));
}

// A stored value in a log line must not drive the player's terminal; sinks still get the text.
TEST_F(LogTest, StandardErrorEscapesControlCharacters) {
    struct Case {
        std::string text;
        const char* expected;
    } cases[] = {
        {"title\x1b]0;owned\x07", "title\\x1b]0;owned\\x07\n"},
        {"red \x1b[31mtext", "red \\x1b[31mtext\n"},
        {"over\rwrite", "over\\rwrite\n"},
        {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7f\n"},
        {"csi \xc2\x9b" "2J", "csi \\u009b2J\n"},
        {"banner\n\tline", "banner\n\tline\n"},  // the game's own layout stays
        {"caf\xc3\xa9 \xc2\xa0ok", "caf\xc3\xa9 \xc2\xa0ok\n"},  // other UTF-8 untouched
    };
    for (const auto& c : cases) {
        LogCapture cap;
        Log::SetStderr(true);
        ::testing::internal::CaptureStderr();
        Log::Info(c.text);
        std::string out = ::testing::internal::GetCapturedStderr();
        Log::SetStderr(false);
        EXPECT_EQ(out, c.expected);
        // The sink gets the original bytes, so the escaping happens on the way to standard error
        // and not in the stored line.
        EXPECT_EQ(cap.texts(), std::vector<std::string>{c.text});
    }
}

// Contains compares whole lines, so b does not match "b: detail"; ContainsPart does. IndexOf takes
// a start index: a sits at 0 and 2, so starting at 3 gives -1, and a negative start counts as the
// beginning.
TEST_F(LogTest, CaptureQueries) {
    LogCapture cap;
    for (const char* t : {"a", "b: detail", "a", "c"}) Log::Info(t);
    EXPECT_TRUE(cap.Contains("a"));
    EXPECT_FALSE(cap.Contains("b"));
    EXPECT_TRUE(cap.ContainsPart("b:"));
    EXPECT_EQ(cap.Count("a"), 2);
    EXPECT_EQ(cap.IndexOf("a"), 0);
    EXPECT_EQ(cap.IndexOf("a", 1), 2);
    EXPECT_EQ(cap.IndexOf("a", 3), -1);
    EXPECT_EQ(cap.IndexOf("c", -5), 3);
    cap.Clear();
    EXPECT_TRUE(cap.lines().empty());
}

// The plain sink hears "both" and "outer only" but not "nobody", hence 2. The inner capture ends
// with its block, before the second line is written.
TEST_F(LogTest, RemovedSinksHearNothingAndNestedCapturesBothHear) {
    int calls = 0;
    int id = Log::AddSink([&](const LogLine&) { ++calls; });
    {
        LogCapture outer;
        {
            LogCapture inner;
            Log::Info("both");
            EXPECT_TRUE(inner.Contains("both"));
        }
        Log::Info("outer only");
        EXPECT_EQ(outer.texts(), (std::vector<std::string>{"both", "outer only"}));
    }
    Log::RemoveSink(id);
    Log::Info("nobody");
    EXPECT_EQ(calls, 2);
}

TEST_F(LogTest, SinkMayLogAndRemoveItselfWithoutDeadlock) {
    LogCapture cap;
    int id = 0;
    // The id is captured by reference because it is known only once AddSink returns. The nested
    // line reaches this sink again, but its text differs from the trigger, so the recursion stops
    // there. Holding a lock while calling sinks would hang here.
    id = Log::AddSink([&](const LogLine& line) {
        if (line.text == "trigger") {
            Log::Info("from sink");
            Log::RemoveSink(id);
        }
    });
    Log::Info("trigger");
    Log::Info("after");
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"trigger", "from sink", "after"}));
}

// Four threads write 500 lines each, 2000 in all. The count per thread also shows that no text was
// mixed up or delivered twice in place of another.
TEST_F(LogTest, ConcurrentWritersLoseNoLine) {
    LogCapture cap;
    constexpr int kThreads = 4, kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) Log::Info("t" + std::to_string(t));
        });
    // All writers must be done before the capture is read, or the totals could still be growing.
    for (auto& th : threads) th.join();
    EXPECT_EQ(cap.lines().size(), static_cast<size_t>(kThreads * kLines));
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(cap.Count("t" + std::to_string(t)), kLines);
}

}  // namespace
