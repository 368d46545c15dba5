#pragma once
// The game's one log. Every line goes through here so that a single switch can silence the
// game's debug log and tests can read back the exact texts that were written.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // The global switch of the debug log: while off, informational lines reach no sink.
    // Warnings and errors always do (a failed save must never go unsaid).
    static void SetEnabled(bool on);
    static bool Enabled();

    // Standard error is a sink from the start; tests turn it off to keep output short. Control
    // characters other than line feed and tab are written there escaped (\r, \x1b, \u009b);
    // other sinks get the text as is.
    static void SetStderr(bool on);

    using Sink = std::function<void(const LogLine&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

// Collects every line written while it lives. Thread-safe.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    std::vector<std::string> texts() const;
    bool Contains(std::string_view text) const;                 // a line equal to text
    bool ContainsPart(std::string_view part) const;             // a line containing part
    int Count(std::string_view text) const;                     // lines equal to text
    // Index of the first line equal to text at or after `from`, or -1.
    int IndexOf(std::string_view text, int from = 0) const;
    void Clear();

private:
    int id_;
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

}  // namespace rt
