/*
 * Keeps one process-wide map of typed values in memory and answers reads from it, while a backend,
 * when there is one, serves only for loading and saving. Opening a file replaces the whole state
 * with the rows read from it. Setters and deletes then change the map and record which keys differ
 * from the last save, and Save hands that record to the backend and clears it on success. Batches
 * hold back save requests until the outermost one ends. Methods that touch the shared state take
 * its mutex, which is not recursive, so none may call another locking method while holding it.
 */
#include "runtime/store/Store.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <system_error>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Product.h"
#include "runtime/store/detail/SqliteStoreBackend.h"
#include "runtime/store/detail/StoreBackend.h"

namespace rt {
namespace {

// The store is used from the main thread; the lock only keeps a stray call from another thread
// from corrupting the maps. Nothing is logged while it is held (a log sink may read the store).
struct StoreState {
    std::mutex mutex;
    // The transparent comparator lets a string_view be looked up without building a string; the
    // sorted order is what KeysWithPrefix relies on.
    std::map<std::string, StoreValue, std::less<>> values;
    // Pending for the next save. A key is never in both sets.
    std::set<std::string, std::less<>> dirty;
    std::set<std::string, std::less<>> deleted;
    // The next save empties the table before it writes the dirty keys. While this is set,
    // `deleted` stays empty.
    bool deleteAll = false;
    std::unique_ptr<StoreBackend> backend;  // none: in memory only
    std::string path;
    int batchDepth = 0;
    bool batchSaveAsked = false;
};

StoreState& State() {
    static StoreState state;
    return state;
}

// The caller must hold the mutex. Pending changes are discarded, not saved, and an open batch is
// forgotten along with its request.
void ResetLocked(StoreState& s) {
    s.values.clear();
    s.dirty.clear();
    s.deleted.clear();
    s.deleteAll = false;
    s.backend.reset();
    s.path.clear();
    s.batchDepth = 0;
    s.batchSaveAsked = false;
}

// Values compare by type as well as content, so int 1 replaced by float 1.0 counts as a change. A
// NaN never equals itself, so setting it again marks the key dirty every time.
void Put(std::string_view key, StoreValue value) {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.values.find(key);
    if (it != s.values.end()) {
        // Rewriting the same value (a common per-frame habit) leaves nothing to save.
        if (it->second == value) return;
        it->second = std::move(value);
        s.dirty.insert(it->first);
    } else {
        std::string k(key);
        s.values.emplace(k, std::move(value));
        // A key deleted and then set again before a save becomes a plain write, since the
        // backend's upsert replaces the old row.
        s.deleted.erase(k);
        s.dirty.insert(std::move(k));
    }
}

// The stored type must be exactly T: an int 3 read as float gives `def`, not 3.0.
template <class T>
T Read(std::string_view key, T def) {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.values.find(key);
    if (it == s.values.end()) return def;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return def;
}

}  // namespace

bool Store::OpenFile(const std::string& path) {
    std::string error;
    std::unique_ptr<StoreBackend> backend = SqliteStoreBackend::Open(path, error);
    std::vector<std::pair<std::string, StoreValue>> rows;
    int skipped = 0;
    // Loading happens before the lock is taken, and a backend that opened but could not be read is
    // dropped, so a partial load never reaches the map.
    if (backend && !backend->LoadAll(rows, skipped, error)) backend.reset();
    const bool opened = backend != nullptr;
    {
        StoreState& s = State();
        std::lock_guard lock(s.mutex);
        // The previous store is dropped even when the new one failed to open.
        ResetLocked(s);
        if (opened) {
            // Rows bypass Put so that freshly loaded values do not count as pending changes.
            for (auto& [k, v] : rows) s.values.insert_or_assign(std::move(k), std::move(v));
            s.backend = std::move(backend);
            s.path = path;
        }
    }
    if (!opened) {
        Log::Error("Store: cannot open " + path + ": " + error);
        return false;
    }
    if (skipped > 0)
        Log::Warning("Store: skipped " + std::to_string(skipped) + " unreadable entries in " + path);
    return true;
}

void Store::OpenMemory() {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    ResetLocked(s);
}

void Store::Close() { OpenMemory(); }

std::string Store::FilePath() {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    return s.path;
}

// Also creates the folder. If that fails the path is still returned, and the failure shows up when
// the store is opened.
std::string Store::DefaultPath() {
    namespace fs = std::filesystem;
    fs::path base;
    // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / ".local" / "share";
    else
        base = fs::current_path();
    fs::path dir = base / Product::FolderName();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) Log::Warning("Store: cannot create " + dir.string() + ": " + ec.message());
    return (dir / "store.db").string();
}

void Store::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }
void Store::SetInt(std::string_view key, int32_t value) { Put(key, value); }
void Store::SetFloat(std::string_view key, float value) { Put(key, value); }

std::string Store::GetString(std::string_view key, std::string_view def) {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.values.find(key);
    if (it != s.values.end())
        if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(def);
}

int32_t Store::GetInt(std::string_view key, int32_t def) { return Read<int32_t>(key, def); }
float Store::GetFloat(std::string_view key, float def) { return Read<float>(key, def); }

bool Store::HasKey(std::string_view key) {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    return s.values.find(key) != s.values.end();
}

std::vector<std::string> Store::KeysWithPrefix(std::string_view prefix) {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> keys;
    // Keys sharing a prefix are adjacent in the map: with "a", "a.x", "a.y" and "b", the prefix
    // "a." starts at "a.x" and stops at "b". An empty prefix gives every key.
    for (auto it = s.values.lower_bound(prefix); it != s.values.end() && it->first.starts_with(prefix); ++it)
        keys.push_back(it->first);
    return keys;
}

void Store::DeleteKey(std::string_view key) {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    auto it = s.values.find(key);
    if (it == s.values.end()) return;  // absent in memory means absent (or pending deletion) on disk
    if (auto d = s.dirty.find(key); d != s.dirty.end()) s.dirty.erase(d);
    // After a pending DeleteAll the row is gone on the next save anyway.
    if (!s.deleteAll) s.deleted.insert(it->first);
    // Must come last, because the insert above copies the key out of this entry.
    s.values.erase(it);
}

void Store::DeleteAll() {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    s.values.clear();
    s.dirty.clear();
    s.deleted.clear();
    s.deleteAll = true;
}

bool Store::Save() {
    std::string error, path;
    {
        StoreState& s = State();
        std::lock_guard lock(s.mutex);
        if (s.batchDepth > 0) {
            s.batchSaveAsked = true;
            return true;
        }
        bool ok = true;
        if (s.backend) {
            StoreBackend::Changes changes;
            changes.deleteAll = s.deleteAll;
            changes.deleted.reserve(s.deleted.size());
            // The changes hold pointers into the sets and the map, so the lock has to stay held
            // until Write returns.
            for (const auto& k : s.deleted) changes.deleted.push_back(&k);
            changes.written.reserve(s.dirty.size());
            // The lookup cannot miss: a dirty key is always in `values`, as both delete methods
            // take it out of `dirty` too.
            for (const auto& k : s.dirty) changes.written.emplace_back(&k, &s.values.find(k)->second);
            if (!changes.deleteAll && changes.deleted.empty() && changes.written.empty()) return true;
            ok = s.backend->Write(changes, error);
            path = s.path;
        }
        // Without a backend there is nothing to write, and the pending record is simply cleared.
        // After a failed write it is kept whole.
        if (ok) {
            s.dirty.clear();
            s.deleted.clear();
            s.deleteAll = false;
            return true;
        }
    }
    Log::Error("Store: save to " + path + " failed: " + error);
    return false;
}

void Store::BeginBatch() {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    ++s.batchDepth;
}

// With two nested batches, the inner call lowers the depth from 2 to 1 and returns; the outer one
// reaches 0 and saves if any Save was asked for. The inner block releases the mutex first because
// Save locks it again.
bool Store::EndBatch() {
    {
        StoreState& s = State();
        std::lock_guard lock(s.mutex);
        // A Close inside the batch has already dropped it.
        if (s.batchDepth == 0 || --s.batchDepth > 0 || !s.batchSaveAsked) return true;
        s.batchSaveAsked = false;
    }
    return Save();
}

// A pending DeleteAll counts as one however many keys it removed: clearing ten keys and then
// setting one gives 2.
size_t Store::PendingChanges() {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    return s.dirty.size() + s.deleted.size() + (s.deleteAll ? 1 : 0);
}

size_t Store::KeyCount() {
    StoreState& s = State();
    std::lock_guard lock(s.mutex);
    return s.values.size();
}

}  // namespace rt
