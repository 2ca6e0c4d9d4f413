/*
 * Opens the library database on first use and hands out its connections. Both reader() and
 * writer() go through pool(), which creates the folder, the connection pool and the schema under
 * one lock.
 */
#include "commands/library/store/database.h"

#include "base/files.h"
#include "commands/library/store/schema.h"
#include "platform/folders.h"

namespace orvanta::library {
namespace {

std::unique_ptr<ConnectionPool> open_library_database(const LibraryPaths& paths) {
  attempt("Failed to create library dir: ", [&] { create_dirs(paths.folder); });
  auto pool = attempt("Failed to build SQLite connection pool: ",
                      [&] { return std::make_unique<ConnectionPool>(paths.database); });
  // The schema is applied before anyone else can see the pool; the lease ends with this statement.
  apply_library_schema(*pool->acquire());
  return pool;
}

}  // namespace

LibraryPaths library_paths() {
  const Path data = attempt("Failed to resolve app data dir: ", app_data_dir);
  const Path folder = data / "library";
  return {folder, folder / "pdfs", folder / "nerith_library.sqlite3", data / "workspaces"};
}

ConnectionPool& LibraryState::pool() {
  const auto pool = pool_.lock();
  // If opening throws, the pointer stays null. Once set it is not replaced, so the returned
  // reference outlives the lock.
  if (!*pool) *pool = open_library_database(library_paths());
  return **pool;
}

Lease LibraryState::reader() {
  ConnectionPool& connections = pool();
  return attempt("Failed to get SQLite connection: ", [&] { return connections.acquire(); });
}

// The turn comes first, so that writers in line do not use up the readers' connections.
Writer LibraryState::writer() { return {std::unique_lock(write_mutex_), reader()}; }

}  // namespace orvanta::library
