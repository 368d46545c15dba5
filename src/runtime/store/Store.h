#pragma once
// The key-value store of the player's state: typed string / int / float values.
// Writes go to memory; Save() makes them durable in one transaction of only the changed keys.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class StoreBackend;

class Store {
public:
    // Opens the SQLite file at `path` and loads every key into memory. A missing (or empty)
    // file is created by the first save, whole and holding that save. Returns false (and logs)
    // when the file cannot be opened, or could never be created there; the store then stays in
    // memory.
    static bool OpenFile(const std::string& path);
    // A fresh, empty in-memory store (tests). Nothing survives Close.
    static void OpenMemory();
    // Saves nothing; drops the in-memory state and closes the backend.
    static void Close();
    // The default file: $XDG_DATA_HOME/<product folder>/store.db (or ~/.local/share/<product
    // folder>/store.db); the folder name is rt::Product's.
    static std::string DefaultPath();
    // The file of the open store; empty while the store is in memory.
    static std::string FilePath();

    static void SetString(std::string_view key, std::string_view value);
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    // A read of a key stored under another type answers the default, as the engine's store does.
    static std::string GetString(std::string_view key, std::string_view def = "");
    static int32_t GetInt(std::string_view key, int32_t def = 0);
    static float GetFloat(std::string_view key, float def = 0.0f);
    static bool HasKey(std::string_view key);
    // Every key that begins with `prefix`, in key order (the pending changes included).
    static std::vector<std::string> KeysWithPrefix(std::string_view prefix);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes the changed keys (and deletions) in one transaction. Returns false on failure
    // (logged); the changes then stay pending for the next save. Once it has returned true the
    // save survives a crash of the process, except inside a batch (below).
    static bool Save();

    // Saves asked for between BeginBatch and its EndBatch go out as one transaction at the
    // outermost EndBatch: a run of small saves (the start-up makes many) costs one sync instead
    // of one each, and the steps of the run are committed together. Inside a batch Save only
    // notes the request and answers true; nothing is durable before the batch ends.
    static void BeginBatch();
    // The batch's save (true when none was asked for, or still inside an outer batch).
    static bool EndBatch();
    class Batch {
    public:
        Batch() { BeginBatch(); }
        ~Batch() { EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    // For tests and diagnostics.
    static size_t PendingChanges();
    static size_t KeyCount();
};

}  // namespace rt
