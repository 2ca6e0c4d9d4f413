/*
 * Reads the system clock for stamps and the year, and the steady clock for elapsed time and
 * deadlines, so setting the system time does not move a deadline.
 */
#include "base/clock.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace orvanta {

int64_t unix_millis(std::chrono::system_clock::time_point time) {
  // Rounds toward the past: half a millisecond before 1970 gives -1, where a cast would give 0.
  return std::chrono::floor<Duration>(time.time_since_epoch()).count();
}

int64_t now_unix_millis() { return unix_millis(std::chrono::system_clock::now()); }

int64_t now_unix_secs() { return now_unix_millis() / 1000; }

int current_year() {
  const std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
  return static_cast<int>(today.year());
}

Duration elapsed_since(Clock::time_point start) { return std::chrono::floor<Duration>(Clock::now() - start); }

bool sleep_unless_stopped(Duration duration, const std::stop_token& stop) {
  std::mutex mutex;
  std::unique_lock lock(mutex);
  // The predicate stays false, so a spurious wakeup does not end the sleep; only the full duration
  // or a stop request does.
  std::condition_variable_any().wait_for(lock, stop, duration, [] { return false; });
  return !stop.stop_requested();
}

Deadline::Deadline(std::optional<Duration> limit) {
  // A limit that came from outside may be large enough to overflow the clock.
  constexpr Duration kLongest = std::chrono::years(10);
  end_ = Clock::now() + std::min(limit.value_or(kLongest), kLongest);
}

int Deadline::poll_millis() const {
  // Rounding up keeps a remaining 0.3 ms from becoming a poll of 0, which would spin. After the
  // hour's cap the deadline may still lie ahead, so a caller has to check passed().
  return static_cast<int>(std::clamp<Duration>(std::chrono::ceil<Duration>(end_ - Clock::now()), 0ms, 1h).count());
}

}  // namespace orvanta
