// The connections to the library database. Each is opened when first needed, with foreign keys, the write-ahead log
// and the vector extension, and is then kept.
#pragma once

#include <condition_variable>
#include <functional>

#include "base/clock.h"
#include "commands/library/store/sqlite.h"

namespace orvanta::library {

/// A connection that goes back to its pool at the end of the scope.
using Lease = std::unique_ptr<Connection, std::function<void(Connection*)>>;

class ConnectionPool {
 public:
  static constexpr size_t kMaxConnections = 8;

  /// Opens the first connection, so that a file which is no database is found out here.
  explicit ConnectionPool(Path file);

  /// Waits while all connections are in use.
  Lease acquire(Duration patience = 30s);

 private:
  void open_connection();

  Path file_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> all_;
  std::vector<Connection*> idle_;
};

}  // namespace orvanta::library
