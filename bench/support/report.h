// A benchmark measures ours beside a comparison in the same run and prints one row of JSON. The file that includes
// this defines `run_benchmarks`.
#pragma once

#include <functional>
#include <string>

#include "base/record.h"
#include "support/test_app.h"

namespace orvanta::bench {

struct Row {
  std::string name;
  double ours;
  std::string comparison;
  double theirs;
  /// The largest ratio of ours to theirs that meets the target.
  double target;
  std::string unit = "ms";
};
ORVANTA_RECORD(Row, snake_case, name, ours, comparison, theirs, target, unit)

void report(const Row& row);

/// The median time of `work`. `prepare` runs before each round and is not timed.
double median_millis(int rounds, const std::function<void()>& work, const std::function<void()>& prepare = nullptr);

/// The median time from a request's text to its reply's, as the page would wait for it.
double command_millis(test::TestApp& app, std::string_view command, const test::Args& args,
                      const std::function<void()>& prepare = nullptr, Reply::Kind expected = Reply::Kind::json);

void run_benchmarks();

}  // namespace orvanta::bench
