// Small tools for stating what a test expects.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "base/clock.h"
#include "base/error.h"
#include "base/json.h"

namespace orvanta {

inline Json operator""_json(const char* text, size_t length) { return Json::parse({text, length}); }

}  // namespace orvanta

namespace orvanta::test {

/// Generous, because it only matters when a test is about to fail.
inline constexpr Duration kPatience = 30s;

inline bool eventually(const std::function<bool()>& condition, Duration limit = kPatience) {
  for (const Deadline deadline(limit); !deadline.passed(); std::this_thread::sleep_for(5ms)) {
    if (condition()) return true;
  }
  return condition();
}

/// The text of the `Error` that `work` throws.
inline std::string error_of(const std::function<void()>& work) {
  try {
    work();
  } catch (const Error& error) {
    return error.what();
  }
  return "(no error)";
}

}  // namespace orvanta::test
