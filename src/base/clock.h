// Time: stamps for stored records, deadlines for waits, and a sleep that a stop token ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stop_token>

namespace orvanta {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

int64_t unix_millis(std::chrono::system_clock::time_point time);
int64_t now_unix_millis();
int64_t now_unix_secs();
/// The calendar year, in UTC.
int current_year();

Duration elapsed_since(Clock::time_point start);

/// False when `stop` ended the sleep early.
bool sleep_unless_stopped(Duration duration, const std::stop_token& stop);

/// The end of a wait; without a limit it never comes.
class Deadline {
 public:
  explicit Deadline(std::optional<Duration> limit = std::nullopt);

  bool passed() const { return Clock::now() >= end_; }
  /// Rounded up, never negative and at most an hour, so it can go straight to poll(2).
  int poll_millis() const;

 private:
  Clock::time_point end_;
};

}  // namespace orvanta
