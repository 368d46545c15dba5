/*
 * Turns error lines and uncaught exceptions into one-line summaries for a reporter, at a limited
 * rate. A line enters through the sink that Connect adds and is given a type; errors, assertions
 * and exceptions go on to Process, which stamps the entry, prunes the queue, asks the filters and
 * only then calls the reporter. Queue, session table, reporter, clock and sink handle share one
 * State behind one non-recursive mutex. Init has to run before AddDefaultTable, which otherwise
 * only logs an error.
 */
#include "core/TraceListener.h"

#include <execinfo.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <typeinfo>

#include <date/date.h>
#include <fmt/format.h>

#include "core/Guid.h"
#include "core/Platform.h"
#include "runtime/kernel/Log.h"
#include "runtime/kernel/Resets.h"
#include "runtime/time/Time.h"

namespace Vornhale::Diagnostics {
namespace {

// The first call fixes the zero point and returns a value near 0; later calls count from there.
float SteadySeconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
}

// The log's lines can come from any thread, so the state has a lock of its own. Nothing logs or
// calls out while holding it: a line written meanwhile would come back through the hook.
struct State {
    std::mutex mutex;
    std::vector<TraceListener::EventLog> queue;
    std::optional<std::map<std::string, std::string>> table;
    std::function<void(const std::string&)> reporter;
    std::function<float()> clock;
    // The handle of the sink on rt::Log; 0 stands for not connected.
    int sink = 0;
};

State& S() {
    static State* state = new State;  // the hook may run during exit
    return *state;
}

// Copies the clock under the lock and calls it after letting go, so a clock that uses this class
// does not block on the mutex. For the same reason a caller must not hold the mutex.
float Now() {
    std::function<float()> clock;
    {
        std::lock_guard lock(S().mutex);
        clock = S().clock;
    }
    return clock ? clock() : SteadySeconds();
}

std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(first, last - first + 1));
}

// `what` must not be empty: an empty text is found at every position and the loop would not end.
void RemoveAll(std::string& text, std::string_view what) {
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos)) text.erase(pos, what.size());
}

std::string CurrentStackTrace() {
    void* frames[48];
    // At most 48 frames, innermost first; callers further out are cut off.
    const int n = backtrace(frames, 48);
    std::string out;
    if (char** names = backtrace_symbols(frames, n)) {
        for (int i = 0; i < n; ++i) {
            if (i) out += '\n';
            out += names[i];
        }
        // The names and the array that holds them are one malloc block, so this single call
        // releases both.
        std::free(names);
    }
    RemoveAll(out, "   at ");
    return out;
}

void Process(std::string condition, std::string stacktrace, TraceListener::LogType type) {
    // An assertion keeps its first line only. Without a line break find gives npos and the whole
    // text stays.
    if (type == TraceListener::LogType::Assert) condition = condition.substr(0, condition.find('\n'));
    TraceListener::EventLog item{Now(), condition, std::move(stacktrace), TraceListener::TypeName(type)};
    // Pruning comes before the check, so the filters count over a short queue. A refused entry is
    // neither queued nor reported.
    TraceListener::FilterPolicyRemove();
    if (!TraceListener::FilterPolicyAdd(item)) return;
    std::function<void(const std::string&)> reporter;
    {
        std::lock_guard lock(S().mutex);
        // Copied out so that the reporter runs without the lock.
        reporter = S().reporter;
    }
    // No crash-report service is connected: without a reporter the summary goes nowhere.
    if (reporter) reporter(TraceListener::Summary(item.condition));
}

const std::vector<TraceListener::Filter> kFilters = {
    {5, 2, TraceListener::FilterType::Duplicate},    // the same message twice in 5 s
    {5, 5, TraceListener::FilterType::Duration},     // 5 messages in 5 s
    {20, 10, TraceListener::FilterType::Duration},   // 10 in 20 s
    {80, 15, TraceListener::FilterType::Duration},   // 15 in 80 s
    {320, 20, TraceListener::FilterType::Duration},  // 20 in 320 s
    {320, 0, TraceListener::FilterType::Duration},   // refuses nothing; forgets what is older than 320 s
};

}  // namespace

const char* TraceListener::TypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

std::string TraceListener::EventLog::ToString() const {
    return fmt::format("{0}:{1}\r\n{2}\r\n{3}", tick, type, condition, stacktrace);
}

// Counts queued entries only, not the new one, and an entry exactly `time` old still counts. With
// {5, 2, Duplicate} the same message at 10 and 11 s is queued twice; at 15 s both count and a
// third is refused, at 15.5 s only one does and it passes.
bool TraceListener::Filter::IsFiltered(const std::vector<EventLog>& queue, const EventLog& item, float now) const {
    if (count == 0) return false;
    int32_t n = 0;
    for (const auto& e : queue) {
        if (now - e.tick > time) continue;
        if (type == FilterType::Duplicate && !(e == item)) continue;
        ++n;
    }
    return n >= count;
}

// With a count, only entries inside the window beyond the newest `count` are dropped; older ones
// stay for the filters with longer windows. With count 0 the old entries go instead. Run in the
// order of kFilters, {320, 20} and then {320, 0} leave at most 20 entries.
void TraceListener::Filter::Remove(std::vector<EventLog>& queue, float now) const {
    if (type == FilterType::Duplicate) return;
    int32_t recent = 0;
    std::vector<EventLog> kept;
    kept.reserve(queue.size());
    // Newest first, as the counting goes; the kept ones are put back oldest first.
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
        const bool old = now - it->tick > time;
        if (count == 0) {
            if (!old) kept.push_back(*it);
        } else if (old || recent++ < count) {
            kept.push_back(*it);
        }
    }
    queue.assign(kept.rbegin(), kept.rend());
}

const std::vector<TraceListener::Filter>& TraceListener::filters() { return kFilters; }

std::vector<TraceListener::EventLog> TraceListener::queueMsg() {
    std::lock_guard lock(S().mutex);
    return S().queue;
}

std::optional<std::map<std::string, std::string>> TraceListener::defaultTable() {
    std::lock_guard lock(S().mutex);
    return S().table;
}

void TraceListener::Init(const std::vector<std::pair<std::string, std::string>>& param) {
    {
        std::lock_guard lock(S().mutex);
        // Leaves the whole function, so a second Init keeps the first session's values and does
        // not read the flag again.
        if (S().table) return;
        // Cut to milliseconds, which makes %S print three decimals.
        const auto now = std::chrono::floor<std::chrono::milliseconds>(rt::Calendar::UtcNow());
        std::map<std::string, std::string> table;
        table["startup"] = date::format("%Y-%m-%d %H:%M:%S", now);
        table["session"] = Guid::NewText();
        // Entered last, so a param named "startup" or "session" replaces the generated value.
        for (const auto& [key, val] : param) table[key] = val;
        S().table = std::move(table);
    }
    // Reading the flag moves an older agreement to its current key.
    if (Platform::IsEU()) Platform::IsTOSAgreed();
}

void TraceListener::AddDefaultTable(const std::string& key, const std::string& val) {
    {
        std::lock_guard lock(S().mutex);
        if (S().table) {
            (*S().table)[key] = val;
            return;
        }
    }
    // Logged after the lock is released, because a connected hook would take the same mutex for
    // this line.
    rt::Log::Error("AddDefaultTable defaultTable is null : " + key + "/" + val);
}

bool TraceListener::FilterPolicyAdd(const EventLog& item) {
    // Read before locking, since Now takes the same mutex.
    const float now = Now();
    std::lock_guard lock(S().mutex);
    for (const auto& f : kFilters)
        if (f.IsFiltered(S().queue, item, now)) return false;
    S().queue.push_back(item);
    return true;
}

void TraceListener::FilterPolicyRemove() {
    const float now = Now();
    std::lock_guard lock(S().mutex);
    for (const auto& f : kFilters) f.Remove(S().queue, now);
}

void TraceListener::OnLogCallbackHandler(const std::string& condition, const std::string& stacktrace, LogType type) {
    if (type == LogType::Warning || type == LogType::Log) return;
    Process(condition, stacktrace.empty() ? CurrentStackTrace() : stacktrace, type);
}

void TraceListener::OnUnresolvedExceptionHandler(std::exception_ptr failure) {
    if (!failure) return;
    try {
        // Rethrowing is how the object behind an exception_ptr is reached, so that its type can be
        // tested below.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        // Only the base class itself, as the hook was written: derived failures have their
        // own reports.
        if (typeid(e) != typeid(std::exception)) return;
        try {
            Process(e.what(), std::string("std::exception: ") + e.what() + "\n" + CurrentStackTrace(),
                    LogType::Exception);
        } catch (...) {
            rt::Log::Error("Debuger: Failed to resolve exception");
        }
    } catch (...) {}
}

// Later delimiters stay in the second part: "A: b: c" gives "A" and "b: c". Without a delimiter
// the message is returned untrimmed.
std::pair<std::string, std::string> TraceListener::GetMessageParts(std::string_view message, char delim) {
    const auto at = message.find(delim);
    if (at == std::string_view::npos) return {"Exception", std::string(message)};
    return {Trim(message.substr(0, at)), Trim(message.substr(at + 1))};
}

// "Load Error: bad value" becomes "Load_Error.bad_value()", and "Lost link", having no colon,
// "Exception.Lost_link()". Line breaks are removed without a space in their place.
std::string TraceListener::Summary(std::string_view condition) {
    auto [name, text] = GetMessageParts(condition, ':');
    std::string line = name + "." + text;
    std::replace(line.begin(), line.end(), ' ', '_');
    line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }), line.end());
    return line + "()";
}

void TraceListener::Connect() {
    if (IsConnected()) return;
    // Added outside the lock: the log holds its own lock while it calls the sink, which then
    // takes this one, so this one is never held while the log's is taken.
    const int sink = rt::Log::AddSink([](const rt::LogLine& line) {
        LogType type = LogType::Log;
        if (line.level == rt::LogLevel::Warning) type = LogType::Warning;
        // A prefix test: the words further inside the text leave the line an Error.
        if (line.level == rt::LogLevel::Error)
            type = line.text.rfind("Exception in ", 0) == 0 ? LogType::Exception : LogType::Error;
        OnLogCallbackHandler(line.text, "", type);
    });
    // Two threads can both pass the check at the top. The second to get here finds a handle stored
    // and takes its own sink out again, so lines are not processed twice.
    bool extra = false;
    {
        std::lock_guard lock(S().mutex);
        if (S().sink)
            extra = true;
        else
            S().sink = sink;
    }
    if (extra) rt::Log::RemoveSink(sink);
}

void TraceListener::Disconnect() {
    int sink = 0;
    {
        std::lock_guard lock(S().mutex);
        // Taken and cleared in one step, so only one of two concurrent calls removes the sink.
        sink = S().sink;
        S().sink = 0;
    }
    if (sink) rt::Log::RemoveSink(sink);
}

bool TraceListener::IsConnected() {
    std::lock_guard lock(S().mutex);
    return S().sink != 0;
}

void TraceListener::SetReporter(std::function<void(const std::string&)> reporter) {
    std::lock_guard lock(S().mutex);
    S().reporter = std::move(reporter);
}

// An empty function brings back the steady clock. Ticks already queued keep the old clock's values
// and are compared with the new one.
void TraceListener::SetClock(std::function<float()> clock) {
    std::lock_guard lock(S().mutex);
    S().clock = std::move(clock);
}

void TraceListener::Reset() {
    // Comes before the lock, which Disconnect takes itself.
    Disconnect();
    std::lock_guard lock(S().mutex);
    S().queue.clear();
    S().table.reset();
    S().reporter = nullptr;
    S().clock = nullptr;
}

namespace {
// Runs during static initialisation and registers Reset by name. After a Reset the hook is out and
// Init fills a new table.
[[maybe_unused]] const bool kReset = rt::Resets::Add("TraceListener", [] { TraceListener::Reset(); });
}  // namespace

}  // namespace Vornhale::Diagnostics
