/*
 * Lends out database connections and opens further ones on demand up to the limit. all_ owns the
 * connections and idle_ points to those not lent out; after construction both are used under
 * mutex_.
 */
#include "commands/library/store/connection_pool.h"

#include "platform/folders.h"

namespace orvanta::library {
namespace {

// The busy timeout, in milliseconds, and the foreign key check belong to a connection, not to the
// file, so each new connection runs this script.
constexpr char kConnectionSettings[] = R"(
  PRAGMA busy_timeout = 5000;
  PRAGMA foreign_keys = ON;
  PRAGMA journal_mode = WAL;
  PRAGMA synchronous = NORMAL;
)";

/// Without the extension everything but vectors still works.
void load_vector_extension(Connection& db) try {
  db.load_extension(bundled_resources_dir() / "vec0.so", "sqlite3_vec_init");
} catch (const Error& error) {
  warn("could not load the vector extension: {}", error.what());
}

}  // namespace

ConnectionPool::ConnectionPool(Path file) : file_(std::move(file)) { open_connection(); }

void ConnectionPool::open_connection() {
  auto db = std::make_unique<Connection>(file_, Connection::Mode::read_write);
  db->run_script(kConnectionSettings);
  load_vector_extension(*db);
  idle_.push_back(all_.emplace_back(std::move(db)).get());
}

Lease ConnectionPool::acquire(Duration patience) {
  std::unique_lock lock(mutex_);
  if (idle_.empty() && all_.size() < kMaxConnections) open_connection();
  // The wait releases the mutex, so that a returning lease can get in.
  if (!returned_.wait_for(lock, patience, [this] { return !idle_.empty(); })) fail("timed out waiting for connection");
  Connection* db = idle_.back();
  idle_.pop_back();
  // The deleter closes nothing and captures the pool, which must therefore outlive its leases.
  return Lease(db, [this](Connection* done) {
    const std::lock_guard returning(mutex_);
    idle_.push_back(done);
    returned_.notify_one();
  });
}

}  // namespace orvanta::library
