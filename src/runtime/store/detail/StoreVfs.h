#pragma once
// The file layer the store's connections use: SQLite's own Unix layer with two syncs left out
// that protect nothing in the store's case.
//
// - A write-ahead journal that already exists is opened as existing, so its first sync in a
//   process does not also sync the folder (the folder entry of a file that was already there is
//   durable; a journal that has to be created still gets the folder sync).
// - The header of a journal that was empty is not synced on its own before the first frames:
//   that sync keeps a restarted journal's new frames from being read under its old header, and
//   an empty journal has no old frames. The commit's sync, which covers the header, still comes
//   before the save returns.
//
// Every commit's sync stays, so a save that returned is on the disk.

namespace rt::detail {

// The registered layer's name for sqlite3_open_v2 (registered on first use, never the default).
const char* StoreVfsName();

}  // namespace rt::detail
