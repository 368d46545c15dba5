#include "runtime/kernel/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <utility>

#include "runtime/kernel/Guarded.h"

namespace rt {
namespace {

struct SinkEntry {
    int id;
    Log::Sink sink;
};

// One lock serialises every line, so lines from different threads never interleave and a sink
// sees them in the order they were written. It is recursive so that a sink may log (or remove
// itself) without deadlocking; the depth guard stops a sink that logs from recursing forever.
struct LogState {
    std::recursive_mutex mutex;
    std::vector<SinkEntry> sinks;
    int nextId = 1;
};

LogState& State() {
    static LogState* state = new LogState;  // never destroyed: logging stays usable during exit
    return *state;
}

std::atomic<bool> g_enabled{true};
std::atomic<bool> g_stderr{true};
thread_local int t_depth = 0;

// Stored values and outside input end up in log lines; written raw, their control characters
// could move the cursor, overwrite a line, recolour or retitle the player's terminal.
void AppendEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\t') {
            // Layout of the game's own multi-line texts (the start-up banner).
            out += static_cast<char>(c);
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // U+0080..U+009F in UTF-8: the C1 controls (a lone CSI among them).
            const auto c1 = static_cast<unsigned char>(text[++i]);
            out += "\\u00";
            out += kHex[c1 >> 4];
            out += kHex[c1 & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

void WriteStderr(LogLevel level, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 10);
    if (level == LogLevel::Warning) line += "Warning: ";
    if (level == LogLevel::Error) line += "Error: ";
    AppendEscaped(line, text);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void LogException(std::string_view what, std::exception_ptr error) {
    const std::string where = "Exception in " + std::string(what);
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error(where + ": " + e.what());
    } catch (...) {
        Log::Error(where);
    }
}

void Log::Write(LogLevel level, std::string_view text) {
    // The switch is the game's debug log; a warning or an error always gets through.
    if (level == LogLevel::Info && !g_enabled.load(std::memory_order_relaxed)) return;
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (t_depth > 2) return;
    ++t_depth;
    if (g_stderr.load(std::memory_order_relaxed)) WriteStderr(level, text);
    if (!s.sinks.empty()) {
        const LogLine line{level, std::string(text)};
        // By index: a sink may remove itself while it runs.
        for (size_t i = 0; i < s.sinks.size(); ++i) {
            Sink sink = s.sinks[i].sink;
            try {
                sink(line);
            } catch (...) {
                // A failing sink must not take the caller down with it.
            }
        }
    }
    --t_depth;
}

void Log::SetEnabled(bool on) { g_enabled.store(on); }
bool Log::Enabled() { return g_enabled.load(); }
void Log::SetStderr(bool on) { g_stderr.store(on); }

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.sinks.push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.sinks, [id](const SinkEntry& e) { return e.id == id; });
}

// ---------------------------------------------------------------------------------------------
LogCapture::LogCapture() {
    id_ = Log::AddSink([this](const LogLine& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
}

// Removing the sink takes the log's lock, so no line is still being delivered to this capture
// once the destructor returns.
LogCapture::~LogCapture() { Log::RemoveSink(id_); }

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> LogCapture::texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

bool LogCapture::Contains(std::string_view text) const { return IndexOf(text) >= 0; }

bool LogCapture::ContainsPart(std::string_view part) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(part) != std::string::npos; });
}

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

int LogCapture::IndexOf(std::string_view text, int from) const {
    std::lock_guard lock(mutex_);
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < lines_.size(); ++i)
        if (lines_[i].text == text) return static_cast<int>(i);
    return -1;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace rt
