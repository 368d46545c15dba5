#include "runtime/store/detail/SqliteStoreBackend.h"
#include "runtime/store/detail/StoreVfs.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <utility>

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

namespace {

constexpr int kPageSize = 1024;
constexpr const char* kCreateTable = "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER, value)";

// The first row of a one-column statement, or false with the error.
bool FirstText(sqlite3* db, const char* sql, std::string& out, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) out = ColumnText(stmt, 0);
    else if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

void BindRow(sqlite3_stmt* upsert, const std::string& key, const StoreValue& value) {
    sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (auto* s = std::get_if<std::string>(&value)) {
        sqlite3_bind_int(upsert, 2, SqliteStoreBackend::kString);
        sqlite3_bind_text64(upsert, 3, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
    } else if (auto* n = std::get_if<int32_t>(&value)) {
        sqlite3_bind_int(upsert, 2, SqliteStoreBackend::kInt);
        sqlite3_bind_int(upsert, 3, *n);
    } else {
        sqlite3_bind_int(upsert, 2, SqliteStoreBackend::kFloat);
        sqlite3_bind_double(upsert, 3, static_cast<double>(std::get<float>(value)));
    }
}

constexpr const char* kUpsert =
    "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

// The first save's rows into the file under construction (no journal, no syncs: the file is
// synced whole before it gets its name).
bool InsertRows(sqlite3* db, const StoreBackend::Changes& changes, std::string& error) {
    sqlite3_stmt* upsert = nullptr;
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, kUpsert, -1, &upsert, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < changes.written.size(); ++i) {
        BindRow(upsert, *changes.written[i].first, *changes.written[i].second);
        ok = sqlite3_step(upsert) == SQLITE_DONE;
        sqlite3_reset(upsert);
    }
    if (!ok) error = sqlite3_errmsg(db);
    sqlite3_finalize(upsert);
    if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        ok = false;
    }
    return ok;
}

bool IsCorruptionCode(int rc) { return (rc & 0xff) == SQLITE_CORRUPT; }

const char* kLeftAlone = "; it is left as it is";

}  // namespace

#ifdef PLK_STORE_TEST_HOOKS
// Test builds only: PLK_TEST_STORE_KILL="<n> before|after" kills the process with SIGKILL just
// before or just after its n-th store commit (the creation of a new file counts as one), so a
// test can stop a real run at every commit in turn. Player builds have no such hook.
void SqliteStoreBackend::CommitHook(bool after) {
    static const std::pair<long, bool> target = [] {
        const char* v = std::getenv("PLK_TEST_STORE_KILL");
        if (!v || !*v) return std::pair<long, bool>{0, false};
        char* end = nullptr;
        long n = std::strtol(v, &end, 10);
        return std::pair<long, bool>{n, end && std::string_view(end).find("after") != std::string_view::npos};
    }();
    static long commits = 0;
    if (target.first <= 0) return;
    if (!after) ++commits;
    if (commits == target.first && after == target.second) std::raise(SIGKILL);
}
#else
void SqliteStoreBackend::CommitHook(bool) {}
#endif

namespace {

bool PrepareJournal(const std::string& path, const std::string& temp) {
    struct stat st {};
    if (::stat(temp.c_str(), &st) != 0) return false;
    // Only while the store itself is missing (or empty): a live store's journal is never touched.
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && target.st_size > 0) {
        errno = EEXIST;
        return false;
    }
    ::unlink((path + "-shm").c_str());
    const std::string wal = path + "-wal";
    if (::unlink(wal.c_str()) != 0 && errno != ENOENT) return false;
    int fd = ::open(wal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

// The first save builds the store beside its final name without syncing each step (table,
// rows, WAL mode in the header), syncs it once and moves it into place with an empty journal
// beside it: the file either does not exist or is a complete store holding the first save, at
// the cost of two syncs (the file, its folder) for what would otherwise be a creation, a
// switch to WAL and a first commit that starts a journal. `created` is false when another
// process made the store first; the caller then writes into that one.
bool SqliteStoreBackend::CreateFile(const std::string& path, bool replaceEmpty, const Changes& first,
                                    bool& created, std::string& error) {
    created = false;
    // One fixed name, so that a creation cut short by a crash leaves nothing behind for good:
    // the next creation starts by removing it.
    const std::string temp = path + ".new";
    auto removeTemp = [&] {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((temp + suffix).c_str());
    };
    removeTemp();
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
        char* msg = nullptr;
        // Small pages: a save rewrites one page for each changed key (its row's leaf), and each goes
        // into the journal whole before the commit's sync, so the page size sets most of what a save
        // writes. Rows are short; 1 KiB pages keep a save of a few keys to a few KiB. The size is
        // fixed at creation: stores made with another size keep theirs.
        const std::string sql =
            std::string("PRAGMA page_size=") + std::to_string(kPageSize) + "; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; " +
            kCreateTable;
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) error = msg ? msg : sqlite3_errmsg(db);
        sqlite3_free(msg);
        if (rc == SQLITE_OK && !InsertRows(db, first, error)) rc = SQLITE_ERROR;
        // Last, so that the rows above go straight into the file rather than into a journal.
        if (rc == SQLITE_OK && sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, &msg) != SQLITE_OK) {
            rc = SQLITE_ERROR;
            error = msg ? msg : sqlite3_errmsg(db);
        }
        sqlite3_free(msg);
    } else {
        error = db ? sqlite3_errmsg(db) : "out of memory";
    }
    if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) {
        rc = SQLITE_ERROR;
        error = "cannot close the new file";
    }
    if (rc != SQLITE_OK) {
        removeTemp();
        return false;
    }
    CommitHook(false);
    int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = fd >= 0 && ::fdatasync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (ok) {
        // A journal left beside a store that was deleted would be read as this file's: its
        // frames would overwrite the new pages. In its place goes an empty journal, so that no
        // commit of this store has to create one (and sync the folder for it): the folder sync
        // below makes both names durable.
        ok = PrepareJournal(path, temp);
        if (!ok && errno == EEXIST) {
            removeTemp();
            return true;  // someone else's new store: write into that one
        }
    }
    if (ok) {
        // Never over a file another process has just created; an empty file is nobody's store.
        if (replaceEmpty) {
            ok = ::rename(temp.c_str(), path.c_str()) == 0;
        } else {
            ok = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0;
            // A file system without the flag: a hard link refuses an existing name just the same.
            if (!ok && errno == EINVAL && ::link(temp.c_str(), path.c_str()) == 0) {
                ::unlink(temp.c_str());
                ok = true;
            }
        }
        if (!ok && errno == EEXIST) {
            // Made empty since the open (a tool opening the name creates it): still nobody's.
            struct stat now {};
            if (::stat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_size == 0)
                ok = ::rename(temp.c_str(), path.c_str()) == 0;
            else
                errno = EEXIST;
        }
        if (!ok && errno == EEXIST) {
            removeTemp();
            return true;  // someone else's new store: write into that one
        }
    }
    if (!ok) {
        error = std::string("cannot create the file: ") + std::strerror(errno);
        removeTemp();
        return false;
    }
    std::string dir = std::filesystem::path(path).parent_path().string();
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        if (::fsync(dfd) == 0) detail::NoteDurableJournal(path + "-wal");
        ::close(dfd);
    }
    CommitHook(true);
    created = true;
    return true;
}

// Refuses, before writing anything, a file that is not ours: another program's database, a
// table of other columns, a damaged file. Such a file is left byte for byte as it is.
bool SqliteStoreBackend::CheckFile(std::string& error) {
    if (sqlite3_db_readonly(db_, "main") == 1) {
        error = "the file is read-only";
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT type, name FROM sqlite_schema", -1, &stmt, nullptr) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(db_);
        error = IsCorruptionCode(code) ? std::string("the file is damaged (") + LastError() + ")" + kLeftAlone
                                       : LastError();
        return false;
    }
    bool foreign = false, hasTable = false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const std::string type = ColumnText(stmt, 0), name = ColumnText(stmt, 1);
        if (type == "table" && name == "kv") hasTable = true;
        else if (!(type == "index" && name == "sqlite_autoindex_kv_1")) foreign = true;
    }
    const int code = sqlite3_extended_errcode(db_);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        error = IsCorruptionCode(code) ? std::string("the file is damaged (") + sqlite3_errstr(code) + ")" + kLeftAlone
                                       : std::string(sqlite3_errstr(code));
        return false;
    }
    if (!foreign && hasTable) {
        std::string columns, ignored;
        if (!FirstText(db_, "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('kv') ORDER BY cid)",
                       columns, error))
            return false;
        foreign = columns != "key,type,value";
    }
    if (foreign || !hasTable) {
        error = std::string("the file is not a store of this game") + kLeftAlone;
        return false;
    }
    std::string check;
    if (!FirstText(db_, "PRAGMA quick_check", check, error)) {
        error = std::string("the file is damaged (") + error + ")" + kLeftAlone;
        return false;
    }
    if (check != "ok") {
        error = "the file is damaged (" + check + ")" + kLeftAlone;
        return false;
    }
    return true;
}

std::unique_ptr<SqliteStoreBackend> SqliteStoreBackend::Open(const std::string& path, std::string& error) {
    if (path.empty() || path.find('\0') != std::string::npos) {
        error = "invalid path";
        return nullptr;
    }
    std::unique_ptr<SqliteStoreBackend> b(new SqliteStoreBackend);
    b->path_ = path;
    // A missing file, or an empty one we may write, becomes a new store at the first save;
    // everything else is opened as it is and checked.
    struct stat st {};
    bool missing = false, empty = false;
    if (::stat(path.c_str(), &st) != 0)
        missing = errno == ENOENT;
    else
        empty = S_ISREG(st.st_mode) && st.st_size == 0 && ::access(path.c_str(), W_OK) == 0;
    if (missing || empty) {
        // A store that could never be written is refused now, as an unwritable file is.
        const std::string dir = std::filesystem::path(path).parent_path().string();
        if (::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) != 0) {
            error = std::string("cannot create the file: ") + std::strerror(errno);
            return nullptr;
        }
        b->unborn_ = true;
        b->replaceEmpty_ = empty;
        return b;
    }
    if (!b->OpenExisting(error)) return nullptr;
    return b;
}

bool SqliteStoreBackend::OpenExisting(std::string& error) {
    // No CREATE: a store that vanished is not silently made again without its table.
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             detail::StoreVfsName());
    bool ok = rc == SQLITE_OK && OpenChecked(error);
    if (rc != SQLITE_OK) error = LastError();
    if (!ok) CloseDb();
    return ok;
}

void SqliteStoreBackend::CloseDb() {
    for (sqlite3_stmt** s : {&begin_, &commit_, &rollback_, &upsert_, &delete_, &deleteAll_, &selectAll_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqliteStoreBackend::OpenChecked(std::string& error) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    if (!CheckFile(error)) return false;

    // journal_mode answers the mode in effect; anything but "wal" means the file could not be
    // switched (for example a file system without shared memory), which we refuse rather than
    // silently run without the crash guarantees.
    std::string modeName;
    if (!FirstText(db_, "PRAGMA journal_mode=WAL", modeName, error)) return false;
    if (modeName != "wal") {
        error = "cannot use the write-ahead journal (journal mode is " + modeName + ")";
        return false;
    }

    // Every commit already syncs the journal, so a checkpoint at close adds two syncs and no
    // safety; the journal stays beside the file and the next open reads it, and commits fold it
    // back into the file once it is large.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    char* msg = nullptr;
    if (sqlite3_exec(db_, "PRAGMA synchronous=FULL;", nullptr, nullptr, &msg) != SQLITE_OK) {
        error = msg ? msg : LastError();
        sqlite3_free(msg);
        return false;
    }

    return Prepare("BEGIN IMMEDIATE", &begin_, error) && Prepare("COMMIT", &commit_, error) &&
           Prepare("ROLLBACK", &rollback_, error) && Prepare(kUpsert, &upsert_, error) &&
           Prepare("DELETE FROM kv WHERE key = ?1", &delete_, error) && Prepare("DELETE FROM kv", &deleteAll_, error) &&
           Prepare("SELECT key, type, value FROM kv", &selectAll_, error);
}

SqliteStoreBackend::~SqliteStoreBackend() { CloseDb(); }

bool SqliteStoreBackend::LoadAll(std::vector<std::pair<std::string, StoreValue>>& out, int& skipped,
                                 std::string& error) {
    skipped = 0;
    if (unborn_) return true;
    if (!db_ && !OpenExisting(error)) return false;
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
    if (unborn_) {
        bool created = false;
        if (!CreateFile(path_, replaceEmpty_, changes, created, error)) return false;
        unborn_ = false;
        // Our file holds the save: it is done even if opening it for the next one fails (that
        // save then tries again). Someone else's store gets the save as an ordinary commit.
        const bool opened = OpenExisting(error);
        if (created) return true;
        if (!opened) return false;
    } else if (!db_ && !OpenExisting(error)) {
        return false;
    }
    if (!Run(begin_, error)) return false;
    bool ok = true;
    if (changes.deleteAll) ok = Run(deleteAll_, error);
    for (size_t i = 0; ok && i < changes.deleted.size(); ++i) {
        const std::string& key = *changes.deleted[i];
        sqlite3_bind_text64(delete_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        ok = Run(delete_, error);
    }
    for (size_t i = 0; ok && i < changes.written.size(); ++i) {
        BindRow(upsert_, *changes.written[i].first, *changes.written[i].second);
        ok = Run(upsert_, error);
    }
    if (ok) {
        CommitHook(false);
        ok = Run(commit_, error);
        if (ok) CommitHook(true);
    }
    if (!ok && !sqlite3_get_autocommit(db_)) {
        std::string ignored;
        Run(rollback_, ignored);
    }
    return ok;
}

}  // namespace rt
