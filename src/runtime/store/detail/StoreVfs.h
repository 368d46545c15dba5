#pragma once
// The file layer the store's connections use: SQLite's own Unix layer with two syncs left out
// that protect nothing in the store's case, and fewer writes.
//
// - A write-ahead journal that this process created and whose folder it synced (the new store's
//   empty journal) is opened as existing, so its first sync does not sync the folder again. Any
//   other journal keeps the folder sync: who made it may never have synced its name.
// - The header of a journal that was empty is not synced on its own before the first frames:
//   that sync keeps a restarted journal's new frames from being read under its old header, and
//   an empty journal has no old frames. The commit's sync, which covers the header, still comes
//   before the save returns.
//
// And one write where SQLite makes many: a commit's journal frames (each written as a header and
// a page) are gathered and go out as one run before the journal is read, sized, truncated,
// synced or closed. Nothing is in the file any later than the commit's sync.
//
// Every commit's sync stays, so a save that returned is on the disk.

#include <string>

namespace rt::detail {

// The registered layer's name for sqlite3_open_v2 (registered on first use, never the default).
const char* StoreVfsName();

// `walPath`'s name is durable: this process created the file and synced its folder since.
void NoteDurableJournal(const std::string& walPath);

}  // namespace rt::detail
