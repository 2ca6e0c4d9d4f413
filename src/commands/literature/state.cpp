/*
 * Spaces out requests and remembers search results for threads that share one state. Each class
 * guards its data with its own lock, and the cache drops entries when they are looked up too late
 * or when room is needed.
 */
#include "commands/literature/state.h"

#include <algorithm>

namespace orvanta::literature {
namespace {

constexpr Duration kCacheLifetime = 180s;
constexpr size_t kCacheCapacity = 64;

}  // namespace

void RequestSpacer::await_turn(const std::stop_token& stop) {
  std::unique_lock lock(mutex_);
  // Waiting releases the mutex, so another thread may take the turn and move next_turn_ on. The
  // loop then waits again for the new time.
  while (!stop.stop_requested() && Clock::now() < next_turn_) {
    const Clock::time_point turn = next_turn_;
    // The predicate is constantly false, so the wait ends at the turn or on a stop request.
    stopped_.wait_until(lock, stop, turn, [] { return false; });
  }
  if (stop.stop_requested()) throw Cancelled();
  // Counted from the actual start, so a late caller still leaves a full interval behind it.
  next_turn_ = Clock::now() + interval_;
}

std::optional<paper::FoundPapers> SearchCache::find(const std::string& key, Clock::time_point now) {
  const auto entries = entries_.lock();
  const auto entry = entries->find(key);
  if (entry == entries->end()) return std::nullopt;
  if (now - entry->second.stored_at < kCacheLifetime) return entry->second.found;
  // The entry is at least 180 seconds old here.
  entries->erase(entry);
  return std::nullopt;
}

void SearchCache::store(const std::string& key, paper::FoundPapers found, Clock::time_point now) {
  const auto entries = entries_.lock();
  if (entries->size() >= kCacheCapacity) {
    entries->erase(std::ranges::min_element(*entries, {}, [](const auto& entry) { return entry.second.stored_at; }));
  }
  entries->insert_or_assign(key, Entry{now, std::move(found)});
}

}  // namespace orvanta::literature
