/*
 * Exercises the static Store against real SQLite files: typed reads, pending changes, saves,
 * batches, refused files and recovery after a kill. A write changes the pending state first and
 * reaches the disk only through Save, or at the end of the outermost Batch if a save was asked for
 * inside it. Tests therefore close and reopen the file, or look through a separate SQLite
 * connection, to tell what is stored from what is merely remembered. The Store is shared by the
 * whole process, so the fixture closes it around each test and gives each one a folder of its own.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/kernel/Log.h"
#include "runtime/kernel/Product.h"
#include "runtime/store/Store.h"

using namespace rt;
namespace fs = std::filesystem;

namespace {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        std::string tmpl = (fs::temp_directory_path() / "plk-store-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the final folder name is in tmpl only
        // after this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        path_ = (dir_ / "store.db").string();
        Store::Close();
    }
    void TearDown() override {
        // The store lets go of its files before the folder under them is removed.
        Store::Close();
        fs::remove_all(dir_);
    }
    void Reopen() {
        // Closing drops whatever was not saved, so reads after the reopening show what the file
        // holds.
        Store::Close();
        ASSERT_TRUE(Store::OpenFile(path_));
    }
    // A second connection, as another process would have.
    static void Exec(const std::string& path, const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    fs::path dir_;
    std::string path_;
};

TEST_F(StoreTest, ReadsAreTypedAndAnotherTypeAnswersTheDefault) {
    Store::OpenMemory();
    Store::SetString("s", "text");
    Store::SetInt("i", 5);
    Store::SetFloat("f", 1.5f);
    EXPECT_EQ(Store::GetString("s"), "text");
    EXPECT_EQ(Store::GetInt("i"), 5);
    EXPECT_EQ(Store::GetFloat("f"), 1.5f);
    EXPECT_EQ(Store::GetInt("s", 7), 7);
    EXPECT_EQ(Store::GetFloat("s", 7.5f), 7.5f);
    EXPECT_EQ(Store::GetString("i", "def"), "def");
    EXPECT_EQ(Store::GetFloat("i", 2.0f), 2.0f);
    EXPECT_EQ(Store::GetInt("f", 3), 3);
    // A missing key and a key of another type both answer with the caller's default; numbers are
    // not converted between int and float either.
    EXPECT_EQ(Store::GetInt("missing", -1), -1);
    EXPECT_TRUE(Store::HasKey("s"));
    EXPECT_FALSE(Store::HasKey("missing"));
    Store::SetInt("s", 9);  // a write of another type replaces the entry
    EXPECT_EQ(Store::GetString("s", "def"), "def");
    EXPECT_EQ(Store::GetInt("s"), 9);
    EXPECT_EQ(Store::KeyCount(), 3u);
}

TEST_F(StoreTest, MemoryStoreKeepsNothingAcrossClose) {
    Store::OpenMemory();
    Store::SetInt("a", 1);
    EXPECT_TRUE(Store::Save());
    EXPECT_EQ(Store::PendingChanges(), 0u);
    Store::Close();
    Store::OpenMemory();
    EXPECT_FALSE(Store::HasKey("a"));
}

TEST_F(StoreTest, SavedValuesSurviveReopeningTheFile) {
    ASSERT_TRUE(Store::OpenFile(path_));
    // The explicit length 7 keeps the NUL and what follows it; a plain C string would end after
    // "nul" and lose the rest of the key.
    const std::string nulKey("nul\0key", 7);
    // This text would end the statement early if keys or values were pasted into the SQL, so it
    // checks both places.
    const std::string injection = "x'); DROP TABLE kv; --";
    Store::SetString(injection, injection);
    Store::SetString(nulKey, std::string("v\0w", 3));
    Store::SetString("Profile.name", "Åsa 한국어");
    Store::SetString("empty", "");
    Store::SetInt("min", std::numeric_limits<int32_t>::min());
    Store::SetInt("max", std::numeric_limits<int32_t>::max());
    Store::SetFloat("third", 1.0f / 3.0f);
    // SQLite turns a bound NaN into NULL, so a NaN does not come back as a plain column value by
    // itself.
    Store::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    Store::SetString("long", std::string(100000, 'z'));
    ASSERT_TRUE(Store::Save());
    Reopen();
    EXPECT_EQ(Store::KeyCount(), 9u);
    EXPECT_EQ(Store::GetString(injection), injection);
    EXPECT_EQ(Store::GetString(nulKey), std::string("v\0w", 3));
    EXPECT_EQ(Store::GetString("Profile.name"), "Åsa 한국어");
    EXPECT_TRUE(Store::HasKey("empty"));
    // An empty string is a stored value, not a missing one, so the default must not appear.
    EXPECT_EQ(Store::GetString("empty", "def"), "");
    EXPECT_EQ(Store::GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Store::GetInt("max"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(Store::GetFloat("third"), 1.0f / 3.0f);
    EXPECT_TRUE(std::isnan(Store::GetFloat("nan")));
    EXPECT_EQ(Store::GetString("long").size(), 100000u);
    EXPECT_EQ(Store::PendingChanges(), 0u);
}

TEST_F(StoreTest, KeysWithAPrefixComeFromDiskAndFromThePendingChanges) {
    ASSERT_TRUE(Store::OpenFile(path_));
    // The neighbours probe the edges of the range: "ALARM" is shorter than the prefix, "ALARL_x"
    // sorts just before it, "ALARM_~" sits near its upper end and "Alarm" differs only in case.
    for (const char* key : {"ALARM_DailyAlarm0", "ALARM_SpinAlarm", "ALARM", "ALARL_x", "ALARM_~", "Alarm", "B"})
        Store::SetInt(key, 1);
    ASSERT_TRUE(Store::Save());
    Reopen();
    Store::SetInt("ALARM_QuestAlarm7", 2);  // pending, not saved
    Store::DeleteKey("ALARM_SpinAlarm");    // pending deletion
    // The result is in byte order, D before Q before ~, so the pending key has to be merged
    // between the two from disk, and the pending deletion must hide a row that is still in the
    // file.
    EXPECT_EQ(Store::KeysWithPrefix("ALARM_"),
              (std::vector<std::string>{"ALARM_DailyAlarm0", "ALARM_QuestAlarm7", "ALARM_~"}));
    EXPECT_TRUE(Store::KeysWithPrefix("none").empty());
    EXPECT_EQ(Store::KeysWithPrefix("").size(), Store::KeyCount());
}

TEST_F(StoreTest, UnsavedWritesAreLostOnReopen) {
    ASSERT_TRUE(Store::OpenFile(path_));
    Store::SetInt("saved", 1);
    ASSERT_TRUE(Store::Save());
    Store::SetInt("saved", 2);
    Store::SetInt("unsaved", 3);
    // The pending deletion is dropped together with the pending writes, so the saved value 1
    // returns.
    Store::DeleteKey("saved");
    Reopen();
    EXPECT_EQ(Store::GetInt("saved"), 1);
    EXPECT_FALSE(Store::HasKey("unsaved"));
}

TEST_F(StoreTest, DeletionsArePersisted) {
    ASSERT_TRUE(Store::OpenFile(path_));
    for (const char* k : {"a", "b", "c"}) Store::SetInt(k, 1);
    ASSERT_TRUE(Store::Save());
    Store::DeleteKey("a");
    Store::DeleteKey("b");
    // The write has to cancel the pending deletion of the same key, or the save would remove the
    // row it should replace.
    Store::SetString("b", "back");  // deleted, then written again before the save
    EXPECT_FALSE(Store::HasKey("a"));
    ASSERT_TRUE(Store::Save());
    Reopen();
    EXPECT_FALSE(Store::HasKey("a"));
    EXPECT_EQ(Store::GetString("b"), "back");
    EXPECT_TRUE(Store::HasKey("c"));

    // The wipe and the later write go out in one save: the old rows must go and "d" must stay.
    Store::DeleteAll();
    Store::SetInt("d", 4);
    EXPECT_EQ(Store::KeyCount(), 1u);
    ASSERT_TRUE(Store::Save());
    Reopen();
    EXPECT_EQ(Store::KeyCount(), 1u);
    EXPECT_EQ(Store::GetInt("d"), 4);
}

TEST_F(StoreTest, SaveWritesOnlyTheChangedKeys) {
    ASSERT_TRUE(Store::OpenFile(path_));
    Store::SetString("untouched", "mine");
    Store::SetInt("same", 5);
    Store::SetInt("changed", 1);
    ASSERT_TRUE(Store::Save());
    // Changed behind the store's back: a save that rewrote every key would undo this.
    Exec(path_, "UPDATE kv SET value = 'theirs' WHERE key = 'untouched'");
    Store::SetInt("same", 5);  // the same value again is no change
    EXPECT_EQ(Store::PendingChanges(), 0u);
    Store::SetInt("changed", 2);
    EXPECT_EQ(Store::PendingChanges(), 1u);
    ASSERT_TRUE(Store::Save());
    Reopen();
    EXPECT_EQ(Store::GetString("untouched"), "theirs");
    EXPECT_EQ(Store::GetInt("changed"), 2);
}

TEST_F(StoreTest, FailedSaveKeepsTheChangesPending) {
    ASSERT_TRUE(Store::OpenFile(path_));
    Store::SetInt("a", 1);
    ASSERT_TRUE(Store::Save());
    Store::SetInt("a", 2);
    // The deletion overrides the pending value 2, while the file still holds 1 until a save
    // succeeds.
    Store::DeleteKey("a");
    Store::SetInt("b", 3);
    const size_t pending = Store::PendingChanges();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the database's write lock at once, so the store's save cannot commit
    // until the rollback below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        LogCapture cap;
        EXPECT_FALSE(Store::Save());
        EXPECT_TRUE(cap.ContainsPart("Store: save to " + path_ + " failed: "));
    }
    EXPECT_EQ(Store::PendingChanges(), pending);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The same pending changes now go through without being made again by the caller.
    ASSERT_TRUE(Store::Save());
    Reopen();
    EXPECT_FALSE(Store::HasKey("a"));
    EXPECT_EQ(Store::GetInt("b"), 3);
}

TEST_F(StoreTest, FileThatIsNotAStoreIsLeftAloneAndTheStoreRunsInMemory) {
    // 4096 bytes of one letter lack the header a SQLite file starts with.
    const std::string junk(4096, 'j');
    std::ofstream(path_, std::ios::binary) << junk;
    LogCapture cap;
    EXPECT_FALSE(Store::OpenFile(path_));
    EXPECT_TRUE(cap.ContainsPart("Store: cannot open " + path_ + ": "));
    Store::SetInt("a", 1);
    // After the refused open the store is still usable, and a save succeeds without touching the
    // file.
    EXPECT_TRUE(Store::Save());
    EXPECT_EQ(Store::GetInt("a"), 1);
    std::stringstream content;
    content << std::ifstream(path_, std::ios::binary).rdbuf();
    EXPECT_EQ(content.str(), junk);
}

// Write-protects a file; root writes through permission bits, so it gets the immutable flag.
bool Protect(const std::string& path, bool on) {
    if (::geteuid() != 0) {
        // fs::permissions replaces the whole mode by default, so the file is left with just the
        // bits named here.
        fs::permissions(path, on ? fs::perms::owner_read : fs::perms::owner_read | fs::perms::owner_write);
        return true;
    }
    // A read-only descriptor is enough to change inode flags, and it can still be opened once the
    // file is immutable.
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Starting from the flags just read keeps the others as they were; if that read failed, the
    // next line skips the write.
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

std::string FileBytes(const std::string& path) {
    std::stringstream content;
    content << std::ifstream(path, std::ios::binary).rdbuf();
    return content.str();
}

// Each file is refused with its reason, byte for byte untouched, and the run goes on in memory.
TEST_F(StoreTest, ReadOnlyDamagedAndForeignFilesAreRefusedAndLeftUntouched) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;
    };
    // Builds a store of 400 rows with 200 characters each, about 80,000 bytes of values, so that
    // the file has many pages to damage.
    auto storeWithRows = [](const std::string& path) {
        ASSERT_TRUE(Store::OpenFile(path));
        for (int i = 0; i < 400; ++i) Store::SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
        ASSERT_TRUE(Store::Save());
        Store::Close();
        Exec(path, "PRAGMA wal_checkpoint(TRUNCATE)");  // every row in the main file
    };
    const Case cases[] = {
        {"read-only",
         [&](const std::string& path) {
             storeWithRows(path);
             ASSERT_TRUE(Protect(path, true)) << "cannot write-protect the file";
         },
         "the file is read-only"},
        {"truncated inside a page",
         [&](const std::string& path) {
             storeWithRows(path);
             // SQLite page sizes are powers of two from 512 up, and 6000 is a multiple of none of
             // them, so the cut falls inside a page.
             fs::resize_file(path, fs::file_size(path) - 6000);
         },
         "the file is damaged"},
        {"another program's database",
         [](const std::string& path) { Exec(path, "CREATE TABLE notes(id INTEGER PRIMARY KEY, body TEXT)"); },
         "the file is not a store of this game"},
        {"kv with other columns",
         [](const std::string& path) { Exec(path, "CREATE TABLE kv(name TEXT, data BLOB)"); },
         "the file is not a store of this game"},
        {"a store with a table more",
         [&](const std::string& path) {
             storeWithRows(path);
             // Leaving WAL mode first puts the new table into the main file itself, so removing
             // the journal files below does not lose it.
             Exec(path, "PRAGMA journal_mode=DELETE; CREATE TABLE extra(x)");
         },
         "the file is not a store of this game"},
        {"not a database", [](const std::string& path) { std::ofstream(path, std::ios::binary) << std::string(4096, 'j'); },
         "file is not a database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir_ / (std::string(c.name) + ".db")).string();
        c.make(path);
        // What another opener would add beside the file is not the file; compare the file itself.
        for (const char* suffix : {"-wal", "-shm"}) fs::remove(path + suffix);
        // The snapshot is taken after the removal, so it stands for what the store finds when it
        // opens the file.
        const std::string before = FileBytes(path);
        ASSERT_FALSE(before.empty());
        LogCapture cap;
        EXPECT_FALSE(Store::OpenFile(path));
        EXPECT_TRUE(cap.ContainsPart("Store: cannot open " + path + ": " + c.reason)) << ::testing::PrintToString(cap.texts());
        Store::SetInt("a", 1);
        EXPECT_TRUE(Store::Save());
        EXPECT_EQ(Store::GetInt("a"), 1);
        // The comparison waits for the close, since closing a SQLite connection can write to the
        // file as well.
        Store::Close();
        EXPECT_EQ(FileBytes(path), before);
        EXPECT_FALSE(fs::exists(path + "-wal") && fs::file_size(path + "-wal") > 0);
        // Lifts the protection before TearDown, because an immutable file cannot be deleted, not
        // even by root. For the unprotected cases it changes nothing that matters here.
        Protect(path, false);
    }
}

// A new store appears whole or not at all, and an empty file (a touch) becomes one.
TEST_F(StoreTest, NewFileIsCreatedWholeWithNothingLeftBeside) {
    for (bool emptyFirst : {false, true}) {
        SCOPED_TRACE(emptyFirst ? "empty file" : "no file");
        const std::string path = (dir_ / (emptyFirst ? "empty.db" : "new.db")).string();
        if (emptyFirst) std::ofstream(path, std::ios::binary).close();
        ASSERT_TRUE(Store::OpenFile(path));
        Store::SetString("k", "v");
        ASSERT_TRUE(Store::Save());
        Store::Close();
        // The names are gathered after the close, so a temporary ".new" file left by creating the
        // store would show up here.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        for (const auto& n : names) EXPECT_EQ(n.find(".new"), std::string::npos) << n;
        ASSERT_TRUE(Store::OpenFile(path));
        EXPECT_EQ(Store::GetString("k"), "v");
        Store::Close();
        fs::remove(path);
    }
}

// The first save makes the file, with that save in it; until then nothing is on the disk.
TEST_F(StoreTest, AMissingFileIsCreatedByTheFirstSaveWithThatSaveInIt) {
    ASSERT_TRUE(Store::OpenFile(path_));
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_TRUE(Store::Save());  // nothing to save: still no file
    EXPECT_FALSE(fs::exists(path_));
    Store::SetInt("a", 1);
    Store::SetString("b", "two");
    // Deleting a key that does not exist must neither fail the first save nor leave a row behind.
    Store::DeleteKey("never-there");
    ASSERT_TRUE(Store::Save());
    ASSERT_TRUE(fs::exists(path_));
    // The journal beside it is there from the start (empty until the next commit).
    EXPECT_TRUE(fs::exists(path_ + "-wal"));
    Store::SetInt("a", 3);
    ASSERT_TRUE(Store::Save());
    Store::Close();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // The inner query fixes the order of the rows so that the joined text can be compared as one
    // string. The 3 shows that the second save replaced the value from the first.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT group_concat(key || '=' || value, ',') FROM (SELECT * FROM kv ORDER BY key)",
                                 -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "a=3,b=two");
    sqlite3_finalize(st);
    // WAL mode is recorded in the database file, so a fresh connection reports it without having
    // set it.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// A save's journal frames go to the file in one write; another connection (a tool) must see each
// save whole as soon as it returns, also across the journal's checkpoints (which read frames back)
// and for values larger than the gathered run (long strings spill over many pages).
TEST_F(StoreTest, EverySaveIsWholeForAnotherConnectionAcrossCheckpoints) {
    constexpr int kKeys = 300;
    std::vector<int> values(kKeys, 0);
    ASSERT_TRUE(Store::OpenFile(path_));
    for (int i = 0; i < kKeys; ++i) Store::SetInt("k" + std::to_string(i), 0);
    ASSERT_TRUE(Store::Save());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // One read transaction each: what another process sees once the save has returned.
    auto query = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return std::string(sqlite3_errmsg(db));
        if (sqlite3_step(st) == SQLITE_ROW)
            out = std::to_string(sqlite3_column_int64(st, 0)) + "/" + std::to_string(sqlite3_column_int64(st, 1));
        else
            out = sqlite3_errmsg(db);
        sqlite3_finalize(st);
        return out;
    };
    for (int save = 1; save <= 150; ++save) {
        for (int j = 0; j < 10; ++j) {
            // The offsets run from 0 to 261, less than 300, so each save touches ten different
            // keys. Save 10 starts at 70 and its last key wraps from 331 to 31.
            const int k = (save * 7 + j * 29) % kKeys;
            values[static_cast<size_t>(k)] = save;
            Store::SetInt("k" + std::to_string(k), save);
        }
        // A long value each save, every tenth one past the size a save's frames are gathered in.
        const int len = save % 10 == 0 ? 100000 : 3000 + save;
        Store::SetString("long", std::string(static_cast<size_t>(len), static_cast<char>('a' + save % 26)));
        ASSERT_TRUE(Store::Save());
        int64_t sum = 0;
        for (int v : values) sum += v;
        // The count stays at 300 because saves replace rows, and the sum would differ if just part
        // of a save were visible. Type 1 marks the ints, which leaves "long" out.
        EXPECT_EQ(query("SELECT count(*), sum(value) FROM kv WHERE type = 1"), "300/" + std::to_string(sum))
            << "save " << save;
        // Length and first letter together identify the save: save 10 must read "100000/107",
        // since 'a' is 97.
        EXPECT_EQ(query("SELECT length(value), unicode(value) FROM kv WHERE key = 'long'"),
                  std::to_string(len) + "/" + std::to_string('a' + save % 26))
            << "save " << save;
    }
    sqlite3_close(db);
    Reopen();
    // Save 150 is the last and a tenth one, so the value is 100000 characters long, all 'u', as
    // 150 % 26 is 20.
    EXPECT_EQ(Store::GetString("long"), std::string(100000, static_cast<char>('a' + 150 % 26)));
    for (int i = 0; i < kKeys; ++i) EXPECT_EQ(Store::GetInt("k" + std::to_string(i)), values[static_cast<size_t>(i)]) << i;
}

// A folder the store can never be written to is refused at the open, not at the first save.
TEST_F(StoreTest, AMissingFileInAFolderThatCannotBeWrittenIsRefusedAtTheOpen) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes anywhere";
    const fs::path locked = dir_ / "locked";
    fs::create_directories(locked);
    // Read and execute allow listing and entering the folder but not creating a file in it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture cap;
    EXPECT_FALSE(Store::OpenFile((locked / "store.db").string()));
    EXPECT_TRUE(cap.ContainsPart("cannot create the file"));
    // Without its write permission back, the folder could keep TearDown from removing it.
    fs::permissions(locked, fs::perms::owner_all);
}

// A store deleted without its journal (a player resetting the game by hand) leaves frames whose
// pages would be read into the next new file under that name.
TEST_F(StoreTest, AJournalLeftByADeletedStoreIsNotReadIntoTheNewOne) {
    ASSERT_TRUE(Store::OpenFile(path_));
    Store::SetInt("first", 1);
    ASSERT_TRUE(Store::Save());
    // Saving after each key makes twenty separate commits, so the journal holds frames of many
    // versions of the pages.
    for (int i = 0; i < 20; ++i) {
        Store::SetString("old" + std::to_string(i), std::string(500, 'o'));
        ASSERT_TRUE(Store::Save());
    }
    Store::Close();
    ASSERT_GT(fs::file_size(path_ + "-wal"), 0u);  // the commits are still in the journal
    // Only the main file goes; the journal stays under the name the next store will use.
    fs::remove(path_);

    ASSERT_TRUE(Store::OpenFile(path_));
    EXPECT_EQ(Store::KeyCount(), 0u);
    Store::SetInt("new", 2);
    ASSERT_TRUE(Store::Save());
    Reopen();
    EXPECT_EQ(Store::KeyCount(), 1u);
    EXPECT_EQ(Store::GetInt("new"), 2);
    Store::Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // Stale pages could leave the keys readable and still break the file's structure, so SQLite
    // checks the whole file too.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// A file another program made between the open and the first save is written into, not
// replaced; one that is still empty is nobody's and is replaced.
TEST_F(StoreTest, AFileMadeBetweenTheOpenAndTheFirstSaveIsKept) {
    ASSERT_TRUE(Store::OpenFile(path_));
    // This table has the layout the store accepts, and its row is marked with type 1 so that
    // GetInt can read the 7.
    Exec(path_, "PRAGMA journal_mode=WAL; CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER, value); "
                "INSERT INTO kv VALUES('theirs', 1, 7);");
    Store::SetInt("ours", 8);
    ASSERT_TRUE(Store::Save());
    Reopen();
    EXPECT_EQ(Store::GetInt("theirs"), 7);
    EXPECT_EQ(Store::GetInt("ours"), 8);
    Store::Close();

    const std::string other = (dir_ / "other.db").string();
    ASSERT_TRUE(Store::OpenFile(other));
    // Creates the file with zero bytes, after the open had found none.
    std::ofstream(other, std::ios::binary).close();
    Store::SetInt("ours", 9);
    ASSERT_TRUE(Store::Save());
    Store::Close();
    ASSERT_TRUE(Store::OpenFile(other));
    EXPECT_EQ(Store::GetInt("ours"), 9);
}

TEST_F(StoreTest, SavesInsideABatchGoOutTogetherAtItsEnd) {
    ASSERT_TRUE(Store::OpenFile(path_));
    auto onDisk = [&](const char* key) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM kv WHERE key = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        // Before the first save there is no kv table, so the prepare fails and st stays null;
        // sqlite3_step then reports misuse instead of a row, n is -1 and the key counts as absent.
        int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return n == 1;
    };
    {
        Store::Batch outer;
        Store::SetInt("a", 1);
        // Inside a batch, true means that the save was accepted, not that it is on the disk.
        EXPECT_TRUE(Store::Save());
        {
            Store::Batch inner;
            Store::SetInt("b", 2);
            EXPECT_TRUE(Store::Save());
        }
        EXPECT_FALSE(onDisk("a"));  // an inner batch's end is not the commit
        EXPECT_FALSE(onDisk("b"));
        EXPECT_EQ(Store::PendingChanges(), 2u);
    }
    EXPECT_TRUE(onDisk("a"));
    EXPECT_TRUE(onDisk("b"));
    EXPECT_EQ(Store::PendingChanges(), 0u);
    // A batch in which no save was asked for writes nothing.
    {
        Store::Batch quiet;
        Store::SetInt("c", 3);
    }
    // The batch ended without a save, so "c" remains an ordinary pending change that a later Save
    // would write.
    EXPECT_FALSE(onDisk("c"));
    EXPECT_EQ(Store::PendingChanges(), 1u);
}

TEST_F(StoreTest, DefaultPathFollowsTheDataHome) {
    auto restore = [](const char* name, const char* old) {
        if (old) setenv(name, old, 1);
        else unsetenv(name);
    };
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // setenv may invalidate what getenv returned, so the values are copied. The old pointers later
    // serve just to tell a variable that was unset from one that was empty.
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    const Product saved = Product::Get();
    Product product;
    product.folderName = "game-of-the-test";
    Product::Set(product);
    setenv("XDG_DATA_HOME", (dir_ / "xdg").c_str(), 1);
    // The folders did not exist before, so the directory check below shows that DefaultPath
    // creates them.
    EXPECT_EQ(Store::DefaultPath(), (dir_ / "xdg/game-of-the-test/store.db").string());
    EXPECT_TRUE(fs::is_directory(dir_ / "xdg/game-of-the-test"));

    // A relative XDG_DATA_HOME is ignored, and the path falls back to .local/share under HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    setenv("HOME", (dir_ / "home").c_str(), 1);
    EXPECT_EQ(Store::DefaultPath(), (dir_ / "home/.local/share/game-of-the-test/store.db").string());
    EXPECT_TRUE(fs::is_directory(dir_ / "home/.local/share/game-of-the-test"));

    // A program that names no product keeps its data under its executable's name.
    Product::Set(Product{});
    EXPECT_EQ(Store::DefaultPath(), (dir_ / "home/.local/share/test_runtime/store.db").string());
    // Product and environment belong to the whole process, so both are put back for the tests that
    // follow.
    Product::Set(saved);

    restore("XDG_DATA_HOME", oldXdg ? savedXdg.c_str() : nullptr);
    restore("HOME", oldHome ? savedHome.c_str() : nullptr);
}

// A child process saves over and over and is killed at an arbitrary moment, eight times over.
// Each reopening must find the file readable, every save the child finished, and the keys of
// one save together: never half of a save.
TEST_F(StoreTest, KilledDuringSavesKeepsTheLastCompletedSave) {
    // Carried from round to round, because each child goes on counting from the file the last one
    // left.
    int lastReported = 0;
    for (int round = 0; round < 8; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The parent's store is closed here, in the first round by SetUp and later by the end of
        // the loop, so the child does not inherit an open SQLite connection, which must not be
        // used across a fork.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Log::SetStderr(false);
            // _exit skips the exit handlers and test teardown copied from the parent. The
            // differing codes show up in the status and tell which step failed.
            if (!Store::OpenFile(path_)) _exit(2);
            int n = Store::GetInt("counter", 0);
            for (int i = 0; i < 20000; ++i) {
                ++n;
                // The values written in a round all follow from n, so the parent can work out from
                // the counter alone what the other keys must hold.
                Store::SetInt("counter", n);
                Store::SetString("check", std::to_string(n));
                Store::SetFloat("half", static_cast<float>(n) * 0.5f);
                Store::SetString("slot" + std::to_string(n % 50), std::string(300, static_cast<char>('a' + n % 26)));
                // The deleted slot lies 25 away from the one just written, so a save never removes
                // its own slot.
                if (n % 7 == 0) Store::DeleteKey("slot" + std::to_string((n + 25) % 50));
                if (!Store::Save()) _exit(3);
                // The number is sent only after Save has returned, so a number the parent reads
                // stands for a finished save. An int is far below the size up to which pipe writes
                // are atomic, so it arrives whole.
                if (write(fds[1], &n, sizeof n) != sizeof n) _exit(4);
            }
            _exit(0);
        }
        // With the parent's copy of the write end closed, read reports the end of the pipe once
        // the child is gone, instead of waiting forever.
        close(fds[1]);
        // The kill comes after 40 reported saves in the first round and 131 in the last, so the
        // journal is at a different length each time.
        const int target = 40 + 13 * round;
        int n = 0, got = 0;
        while (got < target && read(fds[0], &n, sizeof n) == sizeof n) {
            ++got;
            lastReported = n;
        }
        // The delays are 0, 379, 758, 1137, 16, 395, 774 and 1153 microseconds.
        usleep(static_cast<useconds_t>((round * 379) % 1500));  // lands at a different step of a save
        kill(pid, SIGKILL);
        int status = 0;
        // Waiting until the child is gone also means that its file locks are released before the
        // parent opens the store.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        while (read(fds[0], &n, sizeof n) == sizeof n) lastReported = n;  // reported before the kill
        close(fds[0]);
        ASSERT_EQ(got, target) << "the child stopped early, status " << status;
        // Confirms that the signal ended the child and that it had not already run through its
        // 20000 saves.
        ASSERT_TRUE(WIFSIGNALED(status));

        ASSERT_TRUE(Store::OpenFile(path_));
        const int counter = Store::GetInt("counter", -1);
        // If 57 was the last number reported, the file may hold 57 or 58: save 58 can be complete
        // although the child died before reporting it.
        EXPECT_GE(counter, lastReported);
        EXPECT_LE(counter, lastReported + 1);  // at most the save that was under way
        EXPECT_EQ(Store::GetString("check"), std::to_string(counter));
        EXPECT_EQ(Store::GetFloat("half"), static_cast<float>(counter) * 0.5f);
        EXPECT_EQ(Store::GetString("slot" + std::to_string(counter % 50)),
                  std::string(300, static_cast<char>('a' + counter % 26)));
        Store::Close();
        // The next child starts from the counter in the file, which may be one ahead of the last
        // report.
        lastReported = counter;
    }
}

}  // namespace
