// The library's one database, and the only way to it. Readers run side by side and see what is committed; writers take
// turns. The file is opened and brought up to date on first use, and a failed opening is tried again by the next.
//
//   library.reader()->query<LibraryPaper>(...);
//   library.write([&](Connection& db) { ... });   // all or nothing
#pragma once

#include "commands/library/store/connection_pool.h"

namespace orvanta::library {

/// In the application's data folder. Nothing is created.
struct LibraryPaths {
  Path folder;
  Path pdfs;
  Path database;
  /// Where research projects without a folder of their own work.
  Path workspaces;
};

LibraryPaths library_paths();

/// A connection whose holder is the only writer, for work that goes on after a commit.
struct Writer {
  std::unique_lock<std::mutex> turn;
  Lease db;
};

class LibraryState {
 public:
  void open() { pool(); }

  Lease reader();
  Writer writer();

  /// Runs `work(db)` as the only writer, in one transaction.
  template <class Work>
  auto write(Work&& work) {
    return writer().db->transaction(std::forward<Work>(work));
  }

 private:
  ConnectionPool& pool();

  Guarded<std::unique_ptr<ConnectionPool>> pool_;
  std::mutex write_mutex_;
};

}  // namespace orvanta::library
