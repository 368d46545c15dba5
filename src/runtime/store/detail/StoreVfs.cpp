#include "runtime/store/detail/StoreVfs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <mutex>
#include <system_error>
#include <set>
#include <string>

namespace rt::detail {
namespace {

constexpr int kWalHeaderBytes = 32;
// The most a journal's gathered frames may hold before they go out (a save of a few keys at the
// store's page size is a few KiB).
constexpr int kGatherBytes = 64 * 1024;

// Our file record, followed in the same allocation by the Unix layer's own.
struct File {
    sqlite3_file base;
    sqlite3_file* real;
    bool wal;
    // The header of an empty journal was just written and nothing else since: the next sync is
    // the header's own one.
    bool headerOfEmptyJournal;
    // Journal frames written since the last flush, contiguous from `gatheredAt`: SQLite writes
    // each frame as two pieces (its header, its page), and a commit's frames go out in one write
    // instead, before anything reads, measures, truncates or syncs the journal.
    char* gathered;
    int gatheredBytes;
    sqlite3_int64 gatheredAt;
};
static_assert(sizeof(File) % 8 == 0, "the Unix layer's record follows ours and wants 8-byte alignment");

std::mutex durableMutex;
std::set<std::string> durableJournals;

// SQLite names the journal by the store's full path with links resolved; the store may have
// been named otherwise.
std::string Canonical(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : p.string();
}

bool IsDurableJournal(const char* name) {
    const std::string canonical = Canonical(name);
    std::lock_guard lock(durableMutex);
    return durableJournals.count(canonical) > 0;
}

sqlite3_vfs* Root(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }
File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real; }
const sqlite3_io_methods* M(sqlite3_file* f) { return Of(f)->real->pMethods; }

// Writes the gathered frames. A failure is the failure of whatever call needed them written.
int Flush(File* file) {
    if (file->gatheredBytes == 0) return SQLITE_OK;
    const int n = file->gatheredBytes;
    file->gatheredBytes = 0;
    return file->real->pMethods->xWrite(file->real, file->gathered, n, file->gatheredAt);
}

int Close(sqlite3_file* f) {
    File* file = Of(f);
    const int flushed = Flush(file);
    delete[] file->gathered;
    file->gathered = nullptr;
    const int rc = M(f)->xClose(Real(f));
    return flushed != SQLITE_OK ? flushed : rc;
}

int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
    if (const int rc = Flush(Of(f)); rc != SQLITE_OK) return rc;
    return M(f)->xRead(Real(f), p, n, off);
}

int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
    File* file = Of(f);
    if (file->wal && off >= kWalHeaderBytes && n <= kGatherBytes) {
        // A frame piece: gathered when it continues the gathered run, else it starts a new one.
        file->headerOfEmptyJournal = false;
        if (file->gatheredBytes > 0 &&
            (off != file->gatheredAt + file->gatheredBytes || file->gatheredBytes + n > kGatherBytes)) {
            if (const int rc = Flush(file); rc != SQLITE_OK) return rc;
        }
        if (!file->gathered) file->gathered = new (std::nothrow) char[kGatherBytes];
        if (file->gathered) {
            if (file->gatheredBytes == 0) file->gatheredAt = off;
            std::memcpy(file->gathered + file->gatheredBytes, p, static_cast<size_t>(n));
            file->gatheredBytes += n;
            return SQLITE_OK;
        }
    }
    if (const int rc = Flush(file); rc != SQLITE_OK) return rc;
    bool headerOfEmpty = false;
    if (file->wal && off == 0 && n == kWalHeaderBytes) {
        sqlite3_int64 size = -1;
        headerOfEmpty = M(f)->xFileSize(Real(f), &size) == SQLITE_OK && size == 0;
    }
    const int rc = M(f)->xWrite(Real(f), p, n, off);
    // Any other write (the frames) ends the window, so a commit's sync is never the one skipped.
    file->headerOfEmptyJournal = headerOfEmpty && rc == SQLITE_OK;
    return rc;
}

int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    Of(f)->headerOfEmptyJournal = false;
    if (const int rc = Flush(Of(f)); rc != SQLITE_OK) return rc;
    return M(f)->xTruncate(Real(f), size);
}

int Sync(sqlite3_file* f, int flags) {
    File* file = Of(f);
    if (const int rc = Flush(file); rc != SQLITE_OK) return rc;
    if (file->headerOfEmptyJournal) {
        file->headerOfEmptyJournal = false;
        return SQLITE_OK;
    }
    return M(f)->xSync(Real(f), flags);
}

int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    if (const int rc = Flush(Of(f)); rc != SQLITE_OK) return rc;
    return M(f)->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) { return M(f)->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return M(f)->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return M(f)->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) {
    if (const int rc = Flush(Of(f)); rc != SQLITE_OK) return rc;
    return M(f)->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return M(f)->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return M(f)->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return M(f)->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) { return M(f)->xShmLock(Real(f), offset, n, flags); }
void ShmBarrier(sqlite3_file* f) { M(f)->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return M(f)->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out) { return M(f)->xFetch(Real(f), off, n, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return M(f)->xUnfetch(Real(f), off, p); }

// For a Unix layer of version 3 (every SQLite this game builds against).
const sqlite3_io_methods kMethods = {
    3,           Close,      Read,  Write,   Truncate, Sync,   FileSize, Lock,
    Unlock,      CheckReservedLock, FileControl, SectorSize, DeviceCharacteristics,
    ShmMap,      ShmLock,    ShmBarrier, ShmUnmap, Fetch,    Unfetch,
};

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    sqlite3_vfs* root = Root(vfs);
    File* file = Of(f);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->real->pMethods = nullptr;
    file->wal = (flags & SQLITE_OPEN_WAL) != 0;
    file->headerOfEmptyJournal = false;
    file->gathered = nullptr;
    file->gatheredBytes = 0;
    file->gatheredAt = 0;
    int rc = SQLITE_CANTOPEN;
    // The Unix layer syncs the folder on the first sync of any journal opened with the create
    // flag, whether or not it had to create it.
    if (file->wal && (flags & SQLITE_OPEN_CREATE) && name && IsDurableJournal(name) && ::access(name, F_OK) == 0) {
        rc = root->xOpen(root, name, file->real, flags & ~SQLITE_OPEN_CREATE, outFlags);
        if (rc != SQLITE_OK && file->real->pMethods) {
            file->real->pMethods->xClose(file->real);
            file->real->pMethods = nullptr;
        }
    }
    if (rc != SQLITE_OK) rc = root->xOpen(root, name, file->real, flags, outFlags);  // gone since: create it
    if (file->real->pMethods) {
        if (file->real->pMethods->iVersion < 3) {
            file->real->pMethods->xClose(file->real);
            file->real->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
        file->base.pMethods = &kMethods;
    }
    return rc;
}

int Delete(sqlite3_vfs* v, const char* name, int syncDir) { return Root(v)->xDelete(Root(v), name, syncDir); }
int Access(sqlite3_vfs* v, const char* name, int flags, int* out) {
    return Root(v)->xAccess(Root(v), name, flags, out);
}
int FullPathname(sqlite3_vfs* v, const char* name, int n, char* out) {
    return Root(v)->xFullPathname(Root(v), name, n, out);
}
void* DlOpen(sqlite3_vfs* v, const char* name) { return Root(v)->xDlOpen(Root(v), name); }
void DlError(sqlite3_vfs* v, int n, char* out) { Root(v)->xDlError(Root(v), n, out); }
void (*DlSym(sqlite3_vfs* v, void* lib, const char* sym))(void) { return Root(v)->xDlSym(Root(v), lib, sym); }
void DlClose(sqlite3_vfs* v, void* lib) { Root(v)->xDlClose(Root(v), lib); }
int Randomness(sqlite3_vfs* v, int n, char* out) { return Root(v)->xRandomness(Root(v), n, out); }
int Sleep(sqlite3_vfs* v, int us) { return Root(v)->xSleep(Root(v), us); }
int CurrentTime(sqlite3_vfs* v, double* out) { return Root(v)->xCurrentTime(Root(v), out); }
int GetLastError(sqlite3_vfs* v, int n, char* out) {
    return Root(v)->xGetLastError ? Root(v)->xGetLastError(Root(v), n, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out) { return Root(v)->xCurrentTimeInt64(Root(v), out); }

}  // namespace

void NoteDurableJournal(const std::string& walPath) {
    std::string canonical = Canonical(walPath);
    std::lock_guard lock(durableMutex);
    durableJournals.insert(std::move(canonical));
}

const char* StoreVfsName() {
    static constexpr const char* kName = "plk-store";
    static sqlite3_vfs vfs{};
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* root = sqlite3_vfs_find("unix");
        if (!root || root->iVersion < 2) return;  // none: the connections use the default layer
        vfs.iVersion = 2;
        vfs.szOsFile = static_cast<int>(sizeof(File)) + root->szOsFile;
        vfs.mxPathname = root->mxPathname;
        vfs.zName = kName;
        vfs.pAppData = root;
        vfs.xOpen = Open;
        vfs.xDelete = Delete;
        vfs.xAccess = Access;
        vfs.xFullPathname = FullPathname;
        vfs.xDlOpen = DlOpen;
        vfs.xDlError = DlError;
        vfs.xDlSym = DlSym;
        vfs.xDlClose = DlClose;
        vfs.xRandomness = Randomness;
        vfs.xSleep = Sleep;
        vfs.xCurrentTime = CurrentTime;
        vfs.xGetLastError = GetLastError;
        vfs.xCurrentTimeInt64 = CurrentTimeInt64;
        if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) vfs.zName = nullptr;
    });
    return vfs.zName;  // null: SQLite's default
}

}  // namespace rt::detail
