#pragma once
// The store in one SQLite file: table kv(key TEXT PRIMARY KEY, type INTEGER, value), WAL journal,
// full synchronisation, so a completed save survives a crash and a crash mid-save leaves the
// previous save intact. A file that is read-only, damaged (quick check) or not ours (other
// tables or columns) is refused before anything is written to it. A missing (or empty) file
// is created by the first save, whole, with that save in it.
#include <memory>
#include <string>

#include "runtime/store/detail/StoreBackend.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rt {

class SqliteStoreBackend final : public StoreBackend {
public:
    // Stored type codes of the `type` column.
    enum : int { kString = 0, kInt = 1, kFloat = 2 };

    static std::unique_ptr<SqliteStoreBackend> Open(const std::string& path, std::string& error);
    ~SqliteStoreBackend() override;
    SqliteStoreBackend(const SqliteStoreBackend&) = delete;
    SqliteStoreBackend& operator=(const SqliteStoreBackend&) = delete;

    bool LoadAll(std::vector<std::pair<std::string, StoreValue>>& out, int& skipped, std::string& error) override;
    bool Write(const Changes& changes, std::string& error) override;

private:
    SqliteStoreBackend() = default;
    static bool CreateFile(const std::string& path, bool replaceEmpty, const Changes& first, bool& created,
                           std::string& error);
    static void CommitHook(bool after);
    bool OpenExisting(std::string& error);
    bool OpenChecked(std::string& error);
    void CloseDb();
    bool CheckFile(std::string& error);
    bool Prepare(const char* sql, sqlite3_stmt** stmt, std::string& error);
    bool Run(sqlite3_stmt* stmt, std::string& error);  // steps to the end, then resets
    std::string LastError() const;

    std::string path_;
    bool unborn_ = false;        // no file yet: the first save creates it
    bool replaceEmpty_ = false;  // the file there is empty and ours to replace
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    sqlite3_stmt* selectAll_ = nullptr;
};

}  // namespace rt
