#pragma once
// Diagnostics kept ready for a crash-report service: a hook for the log's errors and for
// failures nobody caught, a rate-limiting queue of the recent error messages, and a table of
// session values. Nothing connects it at start-up; Connect() plugs the hook into rt::Log for a
// build that wants it (and Disconnect() takes it out again).
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vornhale::Diagnostics {

class TraceListener {
public:
    // The engine's log entry types.
    enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };
    static const char* TypeName(LogType type);

    struct EventLog {
        float tick = 0;  // seconds since the process started, when the entry was made
        std::string condition;
        std::string stacktrace;
        std::string type;
        // The tick does not count: the same message at another time is the same message.
        bool operator==(const EventLog& o) const {
            return condition == o.condition && stacktrace == o.stacktrace && type == o.type;
        }
        // "<tick>:<type>\r\n<condition>\r\n<stacktrace>"
        std::string ToString() const;
    };

    enum class FilterType { Duration = 0, Duplicate = 1 };
    struct Filter {
        float time = 0;
        int32_t count = 0;
        FilterType type = FilterType::Duration;
        // Refuses when `count` queued messages (equal ones for Duplicate) are at most `time` old.
        bool IsFiltered(const std::vector<EventLog>& queue, const EventLog& item, float now) const;
        // Duration filters drop what they no longer need to count; Duplicate filters keep all.
        void Remove(std::vector<EventLog>& queue, float now) const;
    };

    static constexpr const char* KEY_LAST_EventLog = "debuger_EventLog";
    static inline bool enableLocalLog = false;

    static const std::vector<Filter>& filters();
    static std::vector<EventLog> queueMsg();
    // None before Init.
    static std::optional<std::map<std::string, std::string>> defaultTable();

    // Only when no table exists yet: "startup" (UTC "yyyy-MM-dd HH:mm:ss.fff"), "session" (a new
    // GUID), then every entry of param; in an EU country the terms flag is read for its migration.
    static void Init(const std::vector<std::pair<std::string, std::string>>& param = {});
    static void AddDefaultTable(const std::string& key, const std::string& val);

    static bool FilterPolicyAdd(const EventLog& item);
    static void FilterPolicyRemove();

    // The log hook: errors, assertions and exceptions are processed, the rest ignored. An empty
    // stack trace is replaced by the current one.
    static void OnLogCallbackHandler(const std::string& condition, const std::string& stacktrace, LogType type);
    // The uncaught-failure hook: only a failure of the base exception class itself is processed.
    static void OnUnresolvedExceptionHandler(std::exception_ptr failure);

    // Splits at the first delimiter into two trimmed parts; ("Exception", message) otherwise.
    static std::pair<std::string, std::string> GetMessageParts(std::string_view message, char delim);
    // The one-line form the report step makes of an entry's condition.
    static std::string Summary(std::string_view condition);

    // The hook on rt::Log: info lines come as Log, warnings as Warning, errors as Error, and the
    // runtime's caught exceptions ("Exception in ...") as Exception.
    static void Connect();
    static void Disconnect();
    static bool IsConnected();

    // Where a crash-report service would take the summaries; none by default (tests).
    static void SetReporter(std::function<void(const std::string&)> reporter);
    // The clock of the ticks (seconds since start); a steady clock by default (tests).
    static void SetClock(std::function<float()> clock);

    static void Reset();
};

}  // namespace Vornhale::Diagnostics
