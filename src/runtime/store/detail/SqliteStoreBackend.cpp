#include "runtime/store/detail/SqliteStoreBackend.h"

#include <sqlite3.h>

#include <limits>

namespace rt {
namespace {

// Long enough to ride out a checkpoint by another connection (a tool reading the file),
// short enough that a stuck lock fails the save instead of freezing the game.
constexpr int kBusyTimeoutMs = 1000;

std::string ColumnText(sqlite3_stmt* s, int col) {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
    int n = sqlite3_column_bytes(s, col);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

}  // namespace

std::string SqliteStoreBackend::LastError() const {
    return db_ ? std::string(sqlite3_errmsg(db_)) : std::string("out of memory");
}

bool SqliteStoreBackend::Prepare(const char* sql, sqlite3_stmt** stmt, std::string& error) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
        error = LastError();
        return false;
    }
    return true;
}

bool SqliteStoreBackend::Run(sqlite3_stmt* stmt, std::string& error) {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    bool ok = rc == SQLITE_DONE;
    if (!ok) error = LastError();
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
}

std::unique_ptr<SqliteStoreBackend> SqliteStoreBackend::Open(const std::string& path, std::string& error) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        error = "invalid path";
        return nullptr;
    }
    std::unique_ptr<SqliteStoreBackend> b(new SqliteStoreBackend);
    int rc = sqlite3_open_v2(path.c_str(), &b->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        error = b->LastError();
        return nullptr;
    }
    sqlite3_extended_result_codes(b->db_, 1);
    sqlite3_busy_timeout(b->db_, kBusyTimeoutMs);

    // journal_mode answers the mode in effect; anything but "wal" means the file could not be
    // switched (for example a file system without shared memory), which we refuse rather than
    // silently run without the crash guarantees.
    sqlite3_stmt* mode = nullptr;
    if (!b->Prepare("PRAGMA journal_mode=WAL", &mode, error)) return nullptr;
    rc = sqlite3_step(mode);
    std::string modeName = rc == SQLITE_ROW ? ColumnText(mode, 0) : std::string();
    if (rc != SQLITE_ROW) error = b->LastError();
    sqlite3_finalize(mode);
    if (rc != SQLITE_ROW) return nullptr;
    if (modeName != "wal") {
        error = "cannot use the write-ahead journal (journal mode is " + modeName + ")";
        return nullptr;
    }

    char* msg = nullptr;
    rc = sqlite3_exec(b->db_,
                      "PRAGMA synchronous=FULL;"
                      "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type INTEGER, value);",
                      nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        error = msg ? msg : b->LastError();
        sqlite3_free(msg);
        return nullptr;
    }

    if (!b->Prepare("BEGIN IMMEDIATE", &b->begin_, error) || !b->Prepare("COMMIT", &b->commit_, error) ||
        !b->Prepare("ROLLBACK", &b->rollback_, error) ||
        !b->Prepare("INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
                    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                    &b->upsert_, error) ||
        !b->Prepare("DELETE FROM kv WHERE key = ?1", &b->delete_, error) ||
        !b->Prepare("DELETE FROM kv", &b->deleteAll_, error) ||
        !b->Prepare("SELECT key, type, value FROM kv", &b->selectAll_, error))
        return nullptr;
    return b;
}

SqliteStoreBackend::~SqliteStoreBackend() {
    for (sqlite3_stmt* s : {begin_, commit_, rollback_, upsert_, delete_, deleteAll_, selectAll_})
        sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

bool SqliteStoreBackend::LoadAll(std::vector<std::pair<std::string, StoreValue>>& out, int& skipped,
                                 std::string& error) {
    skipped = 0;
    int rc;
    while ((rc = sqlite3_step(selectAll_)) == SQLITE_ROW) {
        if (sqlite3_column_type(selectAll_, 0) == SQLITE_NULL) {
            ++skipped;
            continue;
        }
        std::string key = ColumnText(selectAll_, 0);
        int64_t type = sqlite3_column_int64(selectAll_, 1);
        if (type == kString) {
            out.emplace_back(std::move(key), ColumnText(selectAll_, 2));
        } else if (type == kInt && sqlite3_column_type(selectAll_, 2) == SQLITE_INTEGER) {
            int64_t v = sqlite3_column_int64(selectAll_, 2);
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
                ++skipped;
                continue;
            }
            out.emplace_back(std::move(key), static_cast<int32_t>(v));
        } else if (type == kFloat && sqlite3_column_type(selectAll_, 2) == SQLITE_NULL) {
            // SQLite stores a NaN as NULL.
            out.emplace_back(std::move(key), std::numeric_limits<float>::quiet_NaN());
        } else if (type == kFloat && (sqlite3_column_type(selectAll_, 2) == SQLITE_FLOAT ||
                                      sqlite3_column_type(selectAll_, 2) == SQLITE_INTEGER)) {
            out.emplace_back(std::move(key), static_cast<float>(sqlite3_column_double(selectAll_, 2)));
        } else {
            ++skipped;
        }
    }
    bool ok = rc == SQLITE_DONE;
    if (!ok) error = LastError();
    sqlite3_reset(selectAll_);
    return ok;
}

bool SqliteStoreBackend::Write(const Changes& changes, std::string& error) {
    if (!Run(begin_, error)) return false;
    bool ok = true;
    if (changes.deleteAll) ok = Run(deleteAll_, error);
    for (size_t i = 0; ok && i < changes.deleted.size(); ++i) {
        const std::string& key = *changes.deleted[i];
        sqlite3_bind_text64(delete_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        ok = Run(delete_, error);
    }
    for (size_t i = 0; ok && i < changes.written.size(); ++i) {
        const std::string& key = *changes.written[i].first;
        const StoreValue& value = *changes.written[i].second;
        sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (auto* s = std::get_if<std::string>(&value)) {
            sqlite3_bind_int(upsert_, 2, kString);
            sqlite3_bind_text64(upsert_, 3, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
        } else if (auto* n = std::get_if<int32_t>(&value)) {
            sqlite3_bind_int(upsert_, 2, kInt);
            sqlite3_bind_int(upsert_, 3, *n);
        } else {
            sqlite3_bind_int(upsert_, 2, kFloat);
            sqlite3_bind_double(upsert_, 3, static_cast<double>(std::get<float>(value)));
        }
        ok = Run(upsert_, error);
    }
    if (ok) ok = Run(commit_, error);
    if (!ok && !sqlite3_get_autocommit(db_)) {
        std::string ignored;
        Run(rollback_, ignored);
    }
    return ok;
}

}  // namespace rt
